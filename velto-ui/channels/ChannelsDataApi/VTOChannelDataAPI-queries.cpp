// The store's read side: queries, the display order and the dual-output
// assignment, and the tables taken from the policy.

#include "VTOChannelDataAPI.h"

#include "ChannelCommonFunctions.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "log/log-wrappers.hpp"
#include "main/app-version.hpp"

#include <QDateTime>
#include <QRegularExpression>
#include <QVersionNumber>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace channel_data;

namespace {

// Module tag of the log lines written from these queries.
constexpr const char *k_module = "Channels";

bool is_selected(const QVariantMap &record)
{
	return VTOChannelDataAPI::readValue<int>(record, g_channelUserStatus, 0) == Enabled;
}

int data_type(const QVariantMap &record)
{
	return VTOChannelDataAPI::readValue<int>(record, g_data_type, NoType);
}

QString channel_name(const QVariantMap &record)
{
	return VTOChannelDataAPI::readValue<QString>(record, QStringLiteral("channel_name"), {});
}

// Lower-cases the text and strips what is not a letter, digit or underscore, so spelling variants
// meet: "My-Platform 2" and "myplatform2" give the same key. The pattern is used without Unicode
// properties, so non-ASCII letters are dropped as well.
QString normalized_key(const QString &text)
{
	static const QRegularExpression nonWord(QStringLiteral("\\W+"));
	return text.toLower().remove(nonWord);
}

} // namespace

int VTOChannelDataAPI::getChannelUserStatus(const QString &uuid) const
{
	return getChannelInfoValue<int>(uuid, g_channelUserStatus, NotExist);
}

bool VTOChannelDataAPI::isChannelDisplayed(const QString &uuid) const
{
	return getChannelInfoValue<bool>(uuid, g_displayState, true);
}

int VTOChannelDataAPI::currentSelectedChannelsCount() const
{
	QReadLocker locker(&channelsLock);
	return static_cast<int>(std::count_if(channels.cbegin(), channels.cend(), is_selected));
}

int VTOChannelDataAPI::currentSelectedValidOrExpiredCount() const
{
	QReadLocker locker(&channelsLock);
	return static_cast<int>(std::count_if(channels.cbegin(), channels.cend(), [](const QVariantMap &record) {
		const int status = readValue<int>(record, g_channelStatus, 0);
		return is_selected(record) && (status == Expired || status == Valid);
	}));
}

// NoType means no restriction by type. The matching itself is left to getChannelsByFilter, so the
// result is keyed by channel UUID.
QMap<QString, QVariantMap> VTOChannelDataAPI::getCurrentSelectedChannels(int dataType) const
{
	// The cast puts a plain int into the filter, not a value of the enum's own type, because
	// QVariant compares types as well as values.
	QVariantMap filter{{g_channelUserStatus, QVariant(static_cast<int>(Enabled))}};
	if (dataType != NoType)
		filter.insert(g_data_type, QVariant(dataType));
	return getChannelsByFilter(filter);
}

// Returns copies of the records in which every filter entry is present with an equal value. An
// empty filter passes all records; a key the record lacks reads as an invalid QVariant and fails
// against a set value.
QMap<QString, QVariantMap> VTOChannelDataAPI::getChannelsByFilter(const QVariantMap &filter) const
{
	QMap<QString, QVariantMap> result;
	QReadLocker locker(&channelsLock);
	for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
		bool passes = true;
		for (auto f = filter.cbegin(); f != filter.cend() && passes; ++f) {
			QVariant value = it.value().value(f.key());
			// A value may have been stored as a QVariant inside a QVariant. The outer layer is
			// taken off first, or the comparison would see the wrapper and not the value.
			if (value.metaType() == QMetaType::fromType<QVariant>())
				value = value.value<QVariant>();
			passes = value == f.value();
		}
		if (passes)
			result.insert(it.key(), it.value());
	}
	return result;
}

// Matches by substring, so an empty platform name takes every selected channel. The result is
// keyed by channel name, not by UUID: when two selected records share a name, the one later in the
// map replaces the earlier.
QMap<QString, QVariantMap> VTOChannelDataAPI::getCurrentSelectedPlatformChannels(const QString &platformName,
										 int dataType) const
{
	QMap<QString, QVariantMap> result;
	QReadLocker locker(&channelsLock);
	for (const QVariantMap &record : channels) {
		const QString name = channel_name(record);
		if (!name.contains(platformName) || !is_selected(record))
			continue;
		if (dataType != NoType && data_type(record) != dataType)
			continue;
		result.insert(name, record);
	}
	return result;
}

// Takes the first match in map order. Unlike the list variant below, the type must match exactly:
// NoType is no wildcard here.
const QVariantMap VTOChannelDataAPI::getChannelInfoByPlatform(const QString &platformName, int dataType) const
{
	const QString name = getChannelNameOfPlatform(platformName);
	QReadLocker locker(&channelsLock);
	for (const QVariantMap &record : channels) {
		if (channel_name(record) == name && data_type(record) == dataType)
			return record;
	}
	return {};
}

QList<QVariantMap> VTOChannelDataAPI::getAllChannelInfoByPlatform(const QString &platformName, int dataType) const
{
	const QString name = getChannelNameOfPlatform(platformName);
	QList<QVariantMap> result;
	QReadLocker locker(&channelsLock);
	for (const QVariantMap &record : channels) {
		if (channel_name(record) == name && (dataType == NoType || data_type(record) == dataType))
			result.append(record);
	}
	return result;
}

// The default covers a missing channel or a missing key. A key that is present but holds something
// without a text form gives an empty string instead.
QString VTOChannelDataAPI::getValueOfChannel(const QString &uuid, const QString &key, const QString &defaultValue) const
{
	QReadLocker locker(&channelsLock);
	const auto it = channels.constFind(uuid);
	if (it == channels.constEnd())
		return defaultValue;
	const auto value = it.value().constFind(key);
	return value == it.value().constEnd() ? defaultValue : value.value().toString();
}

// Appends to the lists without clearing them, so callers pass empty ones. Channels with no output
// set land in neither, and the user status is not looked at: a disabled channel that still has an
// output is listed too.
void VTOChannelDataAPI::getChannelUuidsByDualOutput(QStringList &horizontal, QStringList &vertical) const
{
	QReadLocker locker(&channelsLock);
	for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
		const int output = readValue<int>(it.value(), g_channelDualOutput, NoSet);
		if (output == HorizontalOutput)
			horizontal.append(it.key());
		else if (output == VerticalOutput)
			vertical.append(it.key());
	}
}

QStringList VTOChannelDataAPI::getSrtAndRistChannels() const
{
	QStringList uuids;
	{
		// The inner scope ends the read lock before the log call, so writers do not wait for
		// logging.
		QReadLocker locker(&channelsLock);
		for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
			const int type = data_type(it.value());
			if (type == SRTType || type == RISTType)
				uuids.append(it.key());
		}
	}
	log_info(false, k_module, __FILE__, __LINE__, "get size of SRT or RIST is %d", static_cast<int>(uuids.size()));
	return uuids;
}

// ---- Order --------------------------------------------------------------------

QList<QVariantMap> VTOChannelDataAPI::getSortedChannels()
{
	// Works on copies: the keys are built and sorted without holding channelsLock, which is taken
	// again briefly for each position written back.
	const QList<QVariantMap> copies = getAllChannelInfo().values();
	const QStringList defaults = getDefaultPlatforms();
	// Read once: a comparator that asks the clock is no order at all.
	const qint64 now = QDateTime::currentMSecsSinceEpoch();

	// Platform channels by type, platform order, name and first display
	// line; address channels after them, newest first. The UUID settles
	// what the rules leave equal.
	using Key = std::tuple<int, qint64, QString, QString, QString>;
	std::vector<std::pair<Key, int>> keys;
	keys.reserve(static_cast<size_t>(copies.size()));
	for (int i = 0; i < copies.size(); ++i) {
		const QVariantMap &record = copies.at(i);
		const int type = data_type(record);
		const QString uuid = readValue<QString>(record, g_channelUUID, {});
		// Address types share the single rank RTMPType, so RTMP, SRT and RIST channels are mixed
		// by creation time and not grouped by type.
		if (type >= RTMPType) {
			const auto it = record.constFind(g_createTime);
			// A record without a creation time counts as created now and leads the address
			// channels. One with an unreadable time gets 0 and goes to their end.
			qint64 created = now;
			if (it != record.constEnd()) {
				const QDateTime time = readValue<QDateTime>(record, g_createTime, {});
				created = time.isValid() ? time.toMSecsSinceEpoch() : 0;
			}
			// The time is negated because the sort ascends: creation times 1000 and 2000 become
			// -1000 and -2000, and the newer one comes first.
			keys.push_back({Key(RTMPType, -created, QString(), QString(), uuid), i});
		} else {
			const QString name = channel_name(record);
			// A name missing from the defaults has index -1 and so sorts ahead of the listed
			// platforms of its type, which start at 0.
			keys.push_back({Key(type, defaults.indexOf(name), name,
					    readValue<QString>(record, g_displayLine1, {}), uuid),
					i});
		}
	}
	// Tuples compare field by field from the left, so a later field counts just where the earlier
	// ones are equal. The index beside the key takes no part.
	std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

	QList<QVariantMap> sorted;
	sorted.reserve(copies.size());
	for (int position = 0; position < static_cast<int>(keys.size()); ++position) {
		const QVariantMap &record = copies.at(keys[static_cast<size_t>(position)].second);
		// The copy was made before the new position is stored, so read the order from the list
		// itself and not from g_displayOrder in the returned records.
		sorted.append(record);
		const QString uuid = readValue<QString>(record, g_channelUUID, {});
		{
			// The record is looked up again because it may have been removed since the copies were
			// taken. The lock is released before the signal, so a directly connected slot can
			// query the store.
			QWriteLocker locker(&channelsLock);
			auto it = channels.find(uuid);
			if (it != channels.end())
				it.value().insert(g_displayOrder, position);
		}
		emit channelModified(uuid);
	}
	return sorted;
}

// Relies on the positions getSortedChannels stored. A channel that has none yet reads as -1 and
// comes first; equal positions are settled by UUID, the second half of the pair.
QStringList VTOChannelDataAPI::getSortedChannelUuids() const
{
	std::vector<std::pair<int, QString>> orders;
	{
		QReadLocker locker(&channelsLock);
		for (auto it = channels.cbegin(); it != channels.cend(); ++it)
			orders.emplace_back(readValue<int>(it.value(), g_displayOrder, -1), it.key());
	}
	std::sort(orders.begin(), orders.end());
	QStringList uuids;
	uuids.reserve(static_cast<qsizetype>(orders.size()));
	for (const auto &entry : orders)
		uuids.append(entry.second);
	return uuids;
}

// Hands the free outputs to enabled channels that have none, in display order, and disables those
// left over. With three such channels A, B and C, none exclusive and both outputs free, A gets
// horizontal, B vertical, and C is switched off.
void VTOChannelDataAPI::assignDualOutputs()
{
	QStringList horizontalList, verticalList;
	getChannelUuidsByDualOutput(horizontalList, verticalList);
	// An output counts as taken whatever the user status of the channel holding it.
	bool horizontal = !horizontalList.isEmpty();
	bool vertical = !verticalList.isEmpty();

	for (const QString &uuid : getSortedChannelUuids()) {
		const int output = getChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
		const int status = getChannelInfoValue<int>(uuid, g_channelUserStatus, NotExist);
		// Channels that already have an output, or are not enabled, stay as they are.
		if (output != NoSet || status != Enabled)
			continue;
		// An exclusive channel is never given an output here; it falls through to being disabled
		// even while one is free.
		if (!isExclusiveChannel(uuid)) {
			if (!horizontal) {
				setChannelInfoValue<int>(uuid, g_channelDualOutput, HorizontalOutput);
				emit sigSetChannelDualOutput(uuid, HorizontalOutput);
				horizontal = true;
				continue;
			}
			if (!vertical) {
				setChannelInfoValue<int>(uuid, g_channelDualOutput, VerticalOutput);
				emit sigSetChannelDualOutput(uuid, VerticalOutput);
				vertical = true;
				continue;
			}
		}
		setChannelInfoValue<int>(uuid, g_channelUserStatus, Disabled);
		emit channelActiveChanged(uuid, false);
	}
}

// ---- Per platform -------------------------------------------------------------

bool VTOChannelDataAPI::isPlatformMultiChannelAccount(const QString &platformName) const
{
	const auto handler = getHandler(platformName);
	return handler && handler->isMultiChannelAccount();
}

bool VTOChannelDataAPI::isPlatformShowLiveEndData(const QString &platformName) const
{
	const auto handler = getHandler(platformName);
	return handler && handler->isShowLiveEndData();
}

// Live end data comes from a platform's handler, so address channels, and platforms without a
// handler, give an empty list.
QList<QPair<QString, QPixmap>> VTOChannelDataAPI::getChannelLiveEndData(const QVariantMap &record) const
{
	if (data_type(record) != ChannelType)
		return {};
	const auto handler = getHandler(channel_name(record));
	return handler ? handler->getLiveEndData(record) : QList<QPair<QString, QPixmap>>{};
}

// Rebuilds both tables from the sync server's list on each call. The map is ordered by stream
// name, while presetRtmpNames keeps the server's order. Destinations not marked for exposure are
// left out of both.
QMap<QString, QString> VTOChannelDataAPI::getPresetRtmpUrls()
{
	QMutexLocker locker(&presetMutex);
	presetRtmpUrls.clear();
	presetRtmpNames.clear();
	for (const VTOSyncServerManager::RtmpDestination &destination :
	     VTOSyncServerManager::instance()->getRtmpDestinations()) {
		if (!destination.exposure)
			continue;
		presetRtmpUrls.insert(destination.streamName, destination.rtmpUrl);
		presetRtmpNames.append(destination.streamName);
	}
	return presetRtmpUrls;
}

QStringList VTOChannelDataAPI::getPresetRtmpNames()
{
	// Refreshes the names first. The call takes presetMutex itself, so it must come before the
	// lock below, or this thread would lock the mutex twice.
	getPresetRtmpUrls();
	QMutexLocker locker(&presetMutex);
	return presetRtmpNames;
}

void VTOChannelDataAPI::rebuildPlatformFlags()
{
	const QStringList defaults = getDefaultPlatforms();
	QMutexLocker locker(&flagMutex);
	for (const QString &name : defaults)
		platformFlags.insert(getPlatformNameOfService(name), true);
}

bool VTOChannelDataAPI::getPlatformFlag(const QString &platformName) const
{
	QMutexLocker locker(&flagMutex);
	return platformFlags.value(platformName, true);
}

// The first value says whether an update is forced, the second whether the running version is high
// enough. A platform without an entry gives false and true, so it is not held back.
std::pair<bool, bool> VTOChannelDataAPI::checkPlatformVersion(const QString &platformName) const
{
	std::pair<bool, bool> result{false, true};
	const QVariantMap table = VTOSyncServerManager::instance()->getPlatformVersionInfo();
	const QString wanted = normalized_key(platformName);
	for (auto it = table.cbegin(); it != table.cend(); ++it) {
		if (normalized_key(it.key()) != wanted)
			continue;
		const QVariantMap entry = it.value().toMap();
		const QString required = entry.value(QStringLiteral("version")).toString();
		// Compared as version numbers, not as text: 5.9 is lower than 5.10. If 5.10 is required
		// and 5.9 runs, the second value turns false and the first follows needForceUpdate.
		if (QVersionNumber::fromString(QString::fromLatin1(k_app_version)) <
		    QVersionNumber::fromString(required)) {
			result.second = false;
			result.first = entry.value(QStringLiteral("needForceUpdate")).toBool();
		}
		break;
	}
	return result;
}

// Overwrites the given keys and keeps the rest. One write lock spans the loop, so no reader sees
// half of the values. An unknown UUID adds no channel, and no signal is sent from here.
bool VTOChannelDataAPI::mergeChannelValues(const QString &uuid, const QVariantMap &values)
{
	QWriteLocker locker(&channelsLock);
	auto it = channels.find(uuid);
	if (it == channels.end())
		return false;
	for (auto value = values.cbegin(); value != values.cend(); ++value)
		it.value().insert(value.key(), value.value());
	return true;
}
