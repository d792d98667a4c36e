// The channel cache file between runs: the whole channel map as a Qt data
// stream of version 18 (Qt 5.12's layout), written whole after every change
// and read once at start-up. The records hold stream keys: the file is
// written like every secret (0600, a 0700 folder, replaced atomically) and
// nothing of its content reaches the log.

#include "VTOChannelDataAPI.h"

#include "ChannelCommonFunctions.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libbasekit/secret-file.h>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QStringList>
#include <QThread>
#include <QVariantHash>
#include <QVariantList>

#include <algorithm>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Channels";
constexpr QDataStream::Version k_cache_version = QDataStream::Qt_5_12;

// Whether the data stream can write the value, and so read it back: a value
// without stream operators would leave a record cut in the middle.
bool streamable(const QVariant &value)
{
	if (!value.isValid())
		return true;
	const QMetaType type = value.metaType();
	if (type == QMetaType::fromType<QVariantMap>()) {
		const QVariantMap map = value.toMap();
		return std::all_of(map.cbegin(), map.cend(), streamable);
	}
	if (type == QMetaType::fromType<QVariantHash>()) {
		const QVariantHash hash = value.toHash();
		return std::all_of(hash.cbegin(), hash.cend(), streamable);
	}
	if (type == QMetaType::fromType<QVariantList>()) {
		const QVariantList list = value.toList();
		return std::all_of(list.cbegin(), list.cend(), streamable);
	}
	return type.hasRegisteredDataStreamOperators();
}

// The map as written: values the stream cannot write are left out, by key
// name only in the log (values may be keys or tokens).
QMap<QString, QVariantMap> writable_channels(const QMap<QString, QVariantMap> &channels)
{
	QMap<QString, QVariantMap> out = channels;
	for (auto record = out.begin(); record != out.end(); ++record) {
		for (auto it = record.value().begin(); it != record.value().end();) {
			if (streamable(it.value())) {
				++it;
				continue;
			}
			log_warn(false, k_module, __FILE__, __LINE__, "channel cache leaves out \"%s\" of type %s",
				 it.key().toUtf8().constData(), it.value().metaType().name());
			it = record.value().erase(it);
		}
	}
	return out;
}

} // namespace

QByteArray VTOChannelDataAPI::encodeChannelCache(const QMap<QString, QVariantMap> &channels)
{
	QByteArray bytes;
	QDataStream out(&bytes, QIODevice::WriteOnly);
	out.setVersion(k_cache_version);
	out << writable_channels(channels);
	return out.status() == QDataStream::Ok ? bytes : QByteArray();
}

bool VTOChannelDataAPI::decodeChannelCache(const QByteArray &bytes, QMap<QString, QVariantMap> &channels)
{
	channels.clear();
	QDataStream in(bytes);
	in.setVersion(k_cache_version);
	quint32 count = 0;
	in >> count;
	for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
		QString uuid;
		QVariantMap record;
		in >> uuid >> record;
		if (in.status() == QDataStream::Ok)
			channels.insert(uuid, record);
	}
	// Whole or nothing: a short or damaged file gives no channel at all.
	if (in.status() != QDataStream::Ok || static_cast<quint32>(channels.size()) != count) {
		channels.clear();
		return false;
	}
	return true;
}

void VTOChannelDataAPI::saveData()
{
	if (!initialized)
		return;
	QReadLocker channelsLocker(&channelsLock);
	QWriteLocker locker(&saveLock);
	// A damaged file may still be read by hand or by a later build: it is
	// replaced only by a store that has channels, or one that changed.
	if (keepDamagedCache && channels.isEmpty()) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "the unreadable channel cache is kept until there is a channel to save");
		return;
	}
	const QString path = getChannelCacheFilePath();
	if (path.isEmpty())
		return;
	const QByteArray bytes = encodeChannelCache(channels);
	if (bytes.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "channel cache could not be encoded; the file is kept");
		return;
	}
	if (!vto_write_secret_file(path, bytes)) {
		log_warn(false, k_module, __FILE__, __LINE__, "channel cache could not be written; the file is kept");
		return;
	}
	keepDamagedCache = false;
	log_info(false, k_module, __FILE__, __LINE__, "channel cache written with %d channels",
		 static_cast<int>(channels.size()));
}

void VTOChannelDataAPI::delaySave()
{
	// Bursts of changes end in one write. The timer belongs to the store's
	// thread: a call from elsewhere is handed there.
	if (!initialized || exiting)
		return;
	if (QThread::currentThread() != thread()) {
		vto_async_call(this, [this]() { delaySave(); });
		return;
	}
	// A change: what the store holds now is what the user has.
	keepDamagedCache = false;
	saveTimer->start();
}

void VTOChannelDataAPI::loadData()
{
	const QString path = getChannelCacheFilePath();
	if (path.isEmpty() || !QFile::exists(path))
		return;

	QMap<QString, QVariantMap> loaded;
	QFile file(path);
	const bool read = file.open(QIODevice::ReadOnly) && decodeChannelCache(file.readAll(), loaded);
	if (!read) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "channel cache %s cannot be read; starting without cached channels",
			 QFileInfo(path).fileName().toUtf8().constData());
		keepDamagedCache = true;
	}
	if (loaded.isEmpty()) {
		emit channelRemovedForZibbo();
		return;
	}

	{
		QWriteLocker locker(&channelsLock);
		channels = loaded;
	}
	const QStringList defaults = getDefaultPlatforms();
	bool zibbo = false;
	for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
		const QString &uuid = it.key();
		{
			QWriteLocker locker(&channelsLock);
			auto stored = channels.find(uuid);
			if (stored == channels.end())
				continue;
			if (readValue<int>(stored.value(), g_channelStatus, 0) != Valid)
				stored.value().insert(g_channelStatus, static_cast<int>(Valid));
			stored.value().remove(g_shareUrlTemp);
		}
		if (readValue<int>(it.value(), g_data_type, NoType) != ChannelType)
			continue;
		const QString name = readValue<QString>(it.value(), QStringLiteral("channel_name"), {});
		QWriteLocker locker(&channelsLock);
		if (defaults.contains(name)) {
			const QString platform = getPlatformNameOfService(name);
			channels[uuid].insert(QStringLiteral("fix_platform_name"), platform);
			zibbo = zibbo || platform == QLatin1String("ZIBBO");
		} else {
			// Its service is no longer offered.
			channels.remove(uuid);
		}
	}
	log_info(false, k_module, __FILE__, __LINE__, "channel cache loaded with %d channels", channelCount());
	if (!zibbo)
		emit channelRemovedForZibbo();
}
