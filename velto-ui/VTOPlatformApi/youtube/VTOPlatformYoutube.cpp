// The YouTube platform object: construction, preparing through the
// dialog, the selection in the channel record, and the back end's item.

#include "VTOPlatformYoutube.h"

#include "VTOAPIYoutube.h"
#include "VTOLiveInfoYoutube.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"
#include "frontend-api/VTOGpopData.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/url-safety.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QDialog>
#include <QMetaEnum>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace channel_data;

namespace {

constexpr const char *k_module = "PlatformService";
constexpr const char *k_prepare_prefix = "prepare status: ";

// Qt returns null from valueToKey for a number that has no enumerator, and a Latency read from a
// data stream or a channel record is cast unchecked. The empty string keeps such a value printable
// with %s. The Enum type must be registered with Q_ENUM for fromType to compile.
template<class Enum> const char *youtube_key_of(Enum value)
{
	const char *key = QMetaEnum::fromType<Enum>().valueToKey(int(value));
	return key ? key : "";
}

} // namespace

const char *youtube_enum_key(VTOYoutubeLiveinfoData::Latency value)
{
	return youtube_key_of(value);
}

const char *youtube_enum_key(VTOYoutubeLiveinfoData::IngestionType value)
{
	return youtube_key_of(value);
}

// ---- Construction ----------------------------------------------------------------

VTOPlatformYoutube::VTOPlatformYoutube()
{
	// The names shown and the keys stored are parallel lists: index 1 is "Unlisted" in both. Keep
	// the order the same when adding an entry, and keep Public first, because createNormalData
	// takes the front key as the default.
	m_privacyNames = {lookup_text("youtube.privacy.public"), lookup_text("youtube.privacy.unlisted"),
			  lookup_text("youtube.privacy.private")};
	m_privacyKeys = {QStringLiteral("Public"), QStringLiteral("Unlisted"), QStringLiteral("Private")};

	m_statusTimer = new QTimer(this);
	m_statusTimer->setInterval(vto::clock::interval(5000));
	// Converts seconds into ticks of the nominal five-second timer, rounded up: an interval of 12
	// s gives ceil(2.4) = 3 ticks. Dividing by 5.0 rather than 5 keeps the fraction that ceil
	// needs.
	m_healthTickPeriod = int(std::ceil(VTOGpopData::instance()->getYoutubeStatusIntervalS() / 5.0));
	connect(m_statusTimer, &QTimer::timeout, this, &VTOPlatformYoutube::onStatusTick);

	VTOPlatformApi *api = VTOPlatformApi::instance();
	// Passing this as the context object makes Qt drop the connection when the platform is
	// destroyed, so the lambda cannot run on a dead object. A record without a type entry is read
	// as RTMPType.
	connect(api, &VTOPlatformApi::channelRemoved, this, [this](const QVariantMap &info) {
		if (info.value(QStringLiteral("channel_name")).toString() == QLatin1String("YouTube") &&
		    info.value(g_data_type, int(RTMPType)).toInt() == ChannelType)
			reInitLiveInfoData();
	});
	// With a direct connection the handler runs in the emitting thread and finishes before the
	// emit returns, so it must not assume a later turn of the event loop.
	connect(api, &VTOPlatformApi::liveEnded, this, &VTOPlatformYoutube::dealLiveEnded, Qt::DirectConnection);
}

VTOPlatformYoutube::~VTOPlatformYoutube() = default;

// ---- Channel-record helpers ----------------------------------------------------------

bool VTOPlatformYoutube::isPrivateStatus() const
{
	// The exact, case-sensitive comparison below relies on setSelectData, which writes this field
	// in the spelling of m_privacyKeys, whatever case YouTube sent.
	QString privacy = channelInfo.value(g_displayLine2).toString();
	if (privacy.isEmpty())
		privacy = channelInfo.value(g_catogry).toString();
	return privacy == QLatin1String("Private");
}

QString VTOPlatformYoutube::buildShareUrl(bool isLiving, bool isMasked) const
{
	// A running live or a scheduled broadcast has its own id to build the link from. A new
	// broadcast that is not live yet may have no id, so the link stored in the channel record is
	// returned instead.
	if (isLiving || !m_selectData.isNormalLive) {
		const QString id = isMasked ? vto_masking_person_info(m_selectData.id) : m_selectData.id;
		return m_isRehearsal ? vto::settings::youtubeRehearsalUrl(id) : vto::settings::youtubeShareUrl(id);
	}
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	return record.value(g_shareUrl).toString();
}

QString VTOPlatformYoutube::getShareUrl() const
{
	return buildShareUrl(VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::Living, false);
}

QString VTOPlatformYoutube::getShareUrlMasked() const
{
	return buildShareUrl(VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::Living, true);
}

// ---- Preparing ----------------------------------------------------------------------

void VTOPlatformYoutube::onPrepareLive(bool value)
{
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "%s %s show liveinfo value(%s)", k_prepare_prefix,
		 "VTOPlatformYoutube::onPrepareLive", "true");
	const QString uuid = getChannelUUID();
	const QVariantMap record = syncChannelInfo();
	// The platform can be deleted while the dialog runs. The guarded pointer then turns null, and
	// the method has to return without touching a member; uuid and record are local copies for the
	// same reason.
	QPointer<VTOPlatformYoutube> self(this);
	const int result = execLiveInfoDialogOfRow<VTOLiveInfoYoutube>(uuid, record, VTOBasic::instance());
	if (!self)
		return;
	// A channel removed while its dialog ran has left the platform core's
	// lists (its object goes only after the live): no go-ahead then.
	const bool removed = VTOPlatformApi::instance()->getExistedPlatformById(uuid) != this;
	const bool accepted = result == QDialog::Accepted && !removed;
	log_info(false, k_module, __FILE__, __LINE__, "%s %s close liveinfo value(%s)", k_prepare_prefix,
		 "VTOPlatformYoutube::onPrepareLive", accepted ? "true" : "false");
	if (m_isRehearsal)
		emit VTOChannelDataAPI::instance()->rehearsalBegin();
	prepareLiveCallback(accepted);
}

void VTOPlatformYoutube::onAllPrepareLive(bool value)
{
	// A successful prepare only resets the counters. The rest of the method undoes a failed or
	// cancelled one, so that the next attempt does not pick up a finished broadcast.
	if (value) {
		resetViewersAndLikes();
		return;
	}
	// Broadcasts inserted for this attempt do not stay upcoming on YouTube.
	completeOrphanBroadcast();
	// An id on the new-broadcast entry means it was already inserted on YouTube. It is stopped
	// first, while it is still the selected one; then its id, stream binding, address and key are
	// cleared. Title, description and privacy stay, so the user's input survives for the next
	// attempt.
	if (m_selectData.isNormalLive && !m_selectData.id.isEmpty()) {
		requestStopLive([] {});
		m_normalData.streamUrl.clear();
		m_normalData.streamKey.clear();
		m_normalData.boundStreamId.clear();
		m_normalData.id.clear();
		setSelectData(m_normalData);
		return;
	}
	if (m_isStreamChecked)
		requestStopLive([] {});
	else
		resetViewersAndLikes();
}

void VTOPlatformYoutube::checkIngestionTypeBeforeLive()
{
	// Outside the preparing phase the type chosen earlier stays as it is, so a call during a
	// running live cannot change it.
	if (VTOPlatformApi::instance()->getLiveStatus() != VTOPlatformApi::PrepareLive)
		return;
	// RTMPS is the default that each path below falls back to: two or more active platforms, no
	// streaming service, or a service with another name. Only a single platform using the HLS
	// service changes it.
	m_ingestionType = VTOYoutubeLiveinfoData::IngestionType::Rtmps;
	if (VTOPlatformApi::instance()->activePlatformCount() >= 2) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "preLive to check ingestionType, for set rtmp, because is multi broadcast");
		return;
	}
	QString service;
	// OBS lends the frontend's service without adding a reference, so it is not released here. The
	// settings object does come with a reference, which OBSDataAutoRelease gives back; the name is
	// copied into a QString before that happens.
	if (obs_service_t *current = obs_frontend_get_streaming_service()) {
		OBSDataAutoRelease settings = obs_service_get_settings(current);
		service = QString::fromUtf8(obs_data_get_string(settings, "service"));
	}
	if (service == QLatin1String("YouTube - HLS"))
		m_ingestionType = VTOYoutubeLiveinfoData::IngestionType::Hls;
	log_info(false, k_module, __FILE__, __LINE__, "preLive to check ingestionType, service:%s \tgenerate type:%s",
		 service.toUtf8().constData(), youtube_enum_key(m_ingestionType));
}

// ---- The selection --------------------------------------------------------------------

const VTOYoutubeLiveinfoData &VTOPlatformYoutube::getTempSelectData() const
{
	// The result refers directly to an element of m_scheduleList or to m_tempNormalData. It must
	// not be held across a rebuild of the list. An id that is empty or no longer listed ends at
	// the new-broadcast entry.
	for (const VTOYoutubeLiveinfoData &scheduled : m_scheduleList)
		if (scheduled.id == m_tempSelectID)
			return scheduled;
	return m_tempNormalData;
}

void VTOPlatformYoutube::initTempData()
{
	// An empty title marks a new-broadcast entry that has not been filled yet. The selection is
	// assigned directly, not through setSelectData, so opening the dialog writes nothing to the
	// channel record and emits no signal.
	if (m_selectData.isNormalLive && m_selectData.title.isEmpty()) {
		createNormalData();
		m_selectData = m_normalData;
	}
	m_tempSelectID = m_selectData.id;
	m_tempNormalData = m_normalData;
	// The picture chosen or seen last for the selected broadcast.
	const auto cached = m_thumbnailCache.find(m_selectData.id);
	if (!m_selectData.id.isEmpty() && cached != m_thumbnailCache.end()) {
		m_selectData.pixmap = cached->second.pixmap;
		// getTempSelectData looks the record up by m_tempSelectID, so both temporary members must
		// be set before this line. The cast only lifts the const of the accessor: the record
		// belongs to this object, which is not const here.
		const_cast<VTOYoutubeLiveinfoData &>(getTempSelectData()).pixmap = cached->second.pixmap;
	}
}

// Makes a record the current selection and carries it to each place that mirrors it: the lists,
// the channel record, and the title, key and server. The parameter is a copy on purpose, since
// callers pass m_normalData, which is itself assigned below.
void VTOPlatformYoutube::setSelectData(VTOYoutubeLiveinfoData data)
{
	// The old values are taken before the overwrite, because the signals at the end depend on what
	// changed.
	const QString oldPrivacy = m_selectData.privacyStatus;
	const bool oldForKids = m_selectData.isForKids;
	const QString oldId = m_selectData.id;

	if (data.id.isEmpty())
		data.thumbnailUrl.clear();
	m_tempSelectID = data.id;
	m_selectData = data;
	// Choosing a scheduled broadcast leaves m_normalData alone, so the new-broadcast entry is
	// still there to return to. If no list entry has the id, the list stays unchanged.
	if (data.isNormalLive) {
		m_normalData = data;
		m_tempNormalData = data;
	} else {
		for (VTOYoutubeLiveinfoData &scheduled : m_scheduleList)
			if (scheduled.id == data.id)
				scheduled = data;
	}

	const QString uuid = getChannelUUID();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const int status = VTOPlatformApi::instance()->getLiveStatus();
	store->setChannelInfoValue(uuid, g_broadcastID, m_selectData.id);
	// buildShareUrl reads m_selectData, so this has to follow the assignment above.
	store->setChannelInfoValue(uuid, g_shareUrlTemp, buildShareUrl(status == VTOPlatformApi::Living, false));
	// Only the new-broadcast entry's latency is remembered; createNormalData reads it back as the
	// default for the next one.
	if (m_selectData.isNormalLive)
		store->setChannelInfoValue(uuid, g_youtube_latency, int(m_selectData.latency));
	// Stores the key's own spelling: "private" from YouTube is written as "Private". A status that
	// matches no key leaves the stored value as it was.
	for (const QString &key : m_privacyKeys) {
		if (key.compare(m_selectData.privacyStatus, Qt::CaseInsensitive) != 0)
			continue;
		store->setChannelInfoValue(uuid, g_displayLine2, key);
		if (status == VTOPlatformApi::Normal || status == VTOPlatformApi::PrepareLive)
			emit store->channelModified(uuid);
		break;
	}

	setLiveTitle(m_selectData.title.toStdString());
	streamKey = m_selectData.streamKey.toStdString();
	streamServer = m_selectData.streamUrl.toStdString();

	if (oldId != m_selectData.id)
		emit selectIDChanged();
	// Going from "private" to "Public" emits the signal; "private" to "Private" does not, nor does
	// "public" to "unlisted". A changed kids setting counts only for the same scheduled broadcast,
	// not when another one is selected.
	const bool wasPrivate = oldPrivacy.compare(QLatin1String("private"), Qt::CaseInsensitive) == 0;
	if ((wasPrivate && oldPrivacy.compare(m_selectData.privacyStatus, Qt::CaseInsensitive) != 0) ||
	    (!m_selectData.isNormalLive && oldId == m_selectData.id && oldForKids != m_selectData.isForKids))
		emit privateChangedToOther();
}

void VTOPlatformYoutube::createNormalData()
{
	// The reset comes before the record is looked up, so a channel without a record ends with a
	// blank entry and not with old data.
	m_normalData = VTOYoutubeLiveinfoData();
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	if (record.isEmpty())
		return;
	m_normalData.description = QStringLiteral("This stream is created with #VeltoCast");
	m_normalData.title = lookup_text("LiveInfo.live.title.suffix")
				     .replace(QLatin1String("%1"), record.value(g_nickName).toString());
	m_normalData.privacyStatus = m_privacyKeys.front();
	m_normalData.categoryID = QStringLiteral("22");
	m_normalData.latency = VTOYoutubeLiveinfoData::Latency(VTOChannelDataAPI::readValue<int>(
		record, g_youtube_latency, int(VTOYoutubeLiveinfoData::Latency::Normal)));
}

void VTOPlatformYoutube::resetViewersAndLikes()
{
	const QString uuid = getChannelUUID();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QVariantMap record = store->getChannelInfo(uuid);
	if (record.isEmpty())
		return;
	// A rehearsal has the counters removed from the record, while a real live starts them at 0.
	// The map is a local copy, so nothing changes until setChannelInfo writes it back.
	if (m_isRehearsal) {
		record.remove(g_viewers);
		record.remove(g_likes);
	} else {
		record.insert(g_viewers, 0);
		record.insert(g_likes, 0);
	}
	store->setChannelInfo(record, false, false);
}

void VTOPlatformYoutube::resetLiveInfo()
{
	// A live being prepared or running needs the broadcast it has chosen:
	// the end of the live starts afresh by itself.
	const int status = VTOPlatformApi::instance()->getLiveStatus();
	if (status != VTOPlatformApi::Normal && status != VTOPlatformApi::LiveEnded) {
		log_info(false, k_module, __FILE__, __LINE__, "resetLiveInfo kept the broadcast of the live, status %d",
			 status);
		return;
	}
	reInitLiveInfoData();
}

void VTOPlatformYoutube::reInitLiveInfoData()
{
	// The rehearsal flag is cleared first because setSelectData below builds the share link from
	// it.
	setIsRehearsal(false);
	m_tempSelectID.clear();
	createNormalData();
	setSelectData(m_normalData);
	// setSelectData has just copied the entry into m_tempNormalData, so clearing it any earlier
	// would have no effect. initTempData fills it again when the dialog opens.
	m_tempNormalData = VTOYoutubeLiveinfoData();
}

// ---- Back-end start item --------------------------------------------------------------

QJsonObject VTOPlatformYoutube::getLiveStartParams() const
{
	QJsonObject params = VTOPlatformBase::getLiveStartParams();
	params.insert(QStringLiteral("isRehearsal"), m_isRehearsal.load());
	// The refresh token goes into the request only if the back end's address passes this check;
	// otherwise the key is left out entirely. exchange returns false just the first time, which
	// limits the warning to one per platform object.
	if (vto_is_safe_for_secrets(QUrl(vto::settings::backendBaseUrl()))) {
		params.insert(QStringLiteral("refreshToken"), getChannelRefreshToken());
	} else if (!m_refreshTokenWithheldLogged.exchange(true)) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "youtube refresh token left out of the start request: the back end is not reached over https");
	}
	params.insert(QStringLiteral("broadcastId"), m_selectData.id);
	// Upper-casing evens out the two spellings in use: "private" and "Private" are both sent as
	// "PRIVATE".
	params.insert(QStringLiteral("privacyStatus"), m_selectData.privacyStatus.toUpper());
	params.insert(QStringLiteral("scheduled"), !m_selectData.isNormalLive);
	params.insert(QStringLiteral("simulcastChannel"), channelInfo.value(g_nickName).toString());
	return params;
}
