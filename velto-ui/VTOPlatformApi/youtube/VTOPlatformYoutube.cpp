#include "VTOPlatformYoutube.h"

#include "VTOAPIYoutube.h"
#include "VTOLiveInfoYoutube.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOGpopData.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QCoreApplication>
#include <QDialog>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QTimer>
#include <QUrl>

#include <cmath>

using namespace channel_data;

namespace {

constexpr const char *k_module = "PlatformService";
constexpr const char *k_prepare_prefix = "prepare status: ";
constexpr int k_button_ok = 0x00000400;

template<class Enum> const char *youtube_key_of(Enum value)
{
	const char *key = QMetaEnum::fromType<Enum>().valueToKey(int(value));
	return key ? key : "";
}

QJsonObject json_object_of(const QByteArray &body, bool *ok)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	*ok = error.error == QJsonParseError::NoError && document.isObject();
	return document.object();
}

QString ingestion_address(const QJsonObject &info)
{
	for (const char *key : {"ingestionAddress", "rtmpsIngestionAddress", "rtmpIngestionAddress"})
		if (info.contains(QLatin1String(key)))
			return info.value(QLatin1String(key)).toString();
	return {};
}

// The refresh token may go to the back end only where it cannot be read on
// the way: https, or plain http to this machine (the local back end).
bool is_safe_backend_for_secrets(const QString &baseUrl)
{
	const QUrl url(baseUrl);
	if (!url.isValid())
		return false;
	const QString scheme = url.scheme().toLower();
	if (scheme == QLatin1String("https"))
		return true;
	if (scheme != QLatin1String("http"))
		return false;
	const QString host = url.host();
	if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
		return true;
	const QHostAddress address(host);
	return !address.isNull() && address.isLoopback();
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
	m_privacyNames = {lookup_text("youtube.privacy.public"), lookup_text("youtube.privacy.unlisted"),
			  lookup_text("youtube.privacy.private")};
	m_privacyKeys = {QStringLiteral("Public"), QStringLiteral("Unlisted"), QStringLiteral("Private")};

	m_statusTimer = new QTimer(this);
	m_statusTimer->setInterval(5000);
	m_healthTickPeriod = int(std::ceil(VTOGpopData::instance()->getYoutubeStatusIntervalS() / 5.0));
	// TODO(VTOPlatformYoutube status polling): the status tick of the running live.
	connect(m_statusTimer, &QTimer::timeout, this, [] {});

	VTOPlatformApi *api = VTOPlatformApi::instance();
	connect(api, &VTOPlatformApi::channelRemoved, this, [this](const QVariantMap &info) {
		if (info.value(QStringLiteral("channel_name")).toString() == QLatin1String("YouTube") &&
		    info.value(g_data_type, int(RTMPType)).toInt() == ChannelType)
			reInitLiveInfoData();
	});
	connect(
		api, &VTOPlatformApi::liveEnded, this,
		[this](bool, bool) {
			// TODO(VTOPlatformYoutube liveEnded): re-arming the rehearsal's data after the live.
			const std::list<QString> &uuids = VTOPlatformApi::instance()->getLiveChannelUuids();
			if (std::find(uuids.begin(), uuids.end(), getChannelUUID()) != uuids.end())
				log_info(false, k_module, __FILE__, __LINE__,
					 "Youtube get liveEnded signals to reinit liveinfo data");
		},
		Qt::DirectConnection);
}

VTOPlatformYoutube::~VTOPlatformYoutube() = default;

// ---- Channel-record helpers ----------------------------------------------------------

bool VTOPlatformYoutube::isPrivateStatus() const
{
	QString privacy = channelInfo.value(g_displayLine2).toString();
	if (privacy.isEmpty())
		privacy = channelInfo.value(g_catogry).toString();
	return privacy == QLatin1String("Private");
}

QString VTOPlatformYoutube::buildShareUrl(bool isLiving, bool isMasked) const
{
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
	if (value) {
		resetViewersAndLikes();
		return;
	}
	// Broadcasts inserted for this attempt do not stay upcoming on YouTube.
	completeOrphanBroadcast();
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
	if (VTOPlatformApi::instance()->getLiveStatus() != VTOPlatformApi::PrepareLive)
		return;
	m_ingestionType = VTOYoutubeLiveinfoData::IngestionType::Rtmps;
	if (VTOPlatformApi::instance()->activePlatformCount() >= 2) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "preLive to check ingestionType, for set rtmp, because is multi broadcast");
		return;
	}
	QString service;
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
	for (const VTOYoutubeLiveinfoData &scheduled : m_scheduleList)
		if (scheduled.id == m_tempSelectID)
			return scheduled;
	return m_tempNormalData;
}

void VTOPlatformYoutube::initTempData()
{
	if (m_selectData.isNormalLive && m_selectData.title.isEmpty()) {
		createNormalData();
		m_selectData = m_normalData;
	}
	m_tempSelectID = m_selectData.id;
	m_tempNormalData = m_normalData;
	// TODO(VTOPlatformYoutube thumbnails): the cached pictures of the selected broadcast.
}

void VTOPlatformYoutube::setSelectData(VTOYoutubeLiveinfoData data)
{
	const QString oldPrivacy = m_selectData.privacyStatus;
	const bool oldForKids = m_selectData.isForKids;
	const QString oldId = m_selectData.id;

	if (data.id.isEmpty())
		data.thumbnailUrl.clear();
	m_tempSelectID = data.id;
	m_selectData = data;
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
	store->setChannelInfoValue(uuid, g_shareUrlTemp, buildShareUrl(status == VTOPlatformApi::Living, false));
	if (m_selectData.isNormalLive)
		store->setChannelInfoValue(uuid, g_youtube_latency, int(m_selectData.latency));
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
	const bool wasPrivate = oldPrivacy.compare(QLatin1String("private"), Qt::CaseInsensitive) == 0;
	if ((wasPrivate && oldPrivacy.compare(m_selectData.privacyStatus, Qt::CaseInsensitive) != 0) ||
	    (!m_selectData.isNormalLive && oldId == m_selectData.id && oldForKids != m_selectData.isForKids))
		emit privateChangedToOther();
}

void VTOPlatformYoutube::createNormalData()
{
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

// ---- Saving ---------------------------------------------------------------------------

void VTOPlatformYoutube::saveSettings(const Callback &callback, bool isNeedUpdate, const VTOYoutubeLiveinfoData &data,
				      const QObject *receiver)
{
	m_isUploadImage = false;
	m_trySaveData = data;
	const int status = VTOPlatformApi::instance()->getLiveStatus();
	if (status == VTOPlatformApi::PrepareLive) {
		m_isTestStarted = false;
		m_isRehearsalToLive.exchange(false);
		m_savedStart = m_trySaveData.startData;
		if (m_isRehearsal)
			m_trySaveData.startData = {false, false, true};
	}
	log_info(false, k_module, __FILE__, __LINE__, "Youtube call saveSettings");
	if (status == VTOPlatformApi::PrepareLive) {
		checkIngestionTypeBeforeLive();
		log_info(false, k_module, __FILE__, __LINE__, "youtube set ingestionType:%s",
			 youtube_enum_key(m_ingestionType));
	}

	QPointer<VTOPlatformYoutube> self(this);
	const auto complete = [self, callback](bool ok) {
		if (!self)
			return;
		if (ok) {
			self->setSelectData(self->m_trySaveData);
			emit self->receiveVideoId(self->m_selectData.isNormalLive, self->m_selectData.id);
		}
		// TODO(VTOPlatformYoutube thumbnails): the upload of the chosen picture and its re-download.
		if (callback)
			callback(ok);
	};

	if (!m_trySaveData.isNormalLive) {
		saveTheScheduleSetting(complete, isNeedUpdate, receiver);
	} else if (status == VTOPlatformApi::PrepareLive) {
		requestStartToInsertLiveBroadcasts(complete, receiver);
	} else if (status == VTOPlatformApi::Living && !m_trySaveData.id.isEmpty() && isNeedUpdate) {
		requestUpdateVideoData(complete, m_trySaveData, receiver);
	} else {
		complete(true);
	}
}

void VTOPlatformYoutube::saveTheScheduleSetting(const Callback &callback, bool isNeedUpdate, const QObject *receiver)
{
	QPointer<VTOPlatformYoutube> self(this);
	const auto last = [self, callback, receiver](bool ok) {
		if (!self)
			return;
		if (ok && VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive)
			self->checkDuplicateStreamKey(callback, receiver);
		else if (callback)
			callback(ok);
	};
	const auto next = [self, last, receiver](bool ok) {
		if (!self)
			return;
		const int status = VTOPlatformApi::instance()->getLiveStatus();
		bool writeStart = false;
		if (ok && !self->m_trySaveData.isNormalLive && status != VTOPlatformApi::Living) {
			const VTOYoutubeStart &saved = self->m_savedStart;
			if (self->m_isRehearsal && status == VTOPlatformApi::PrepareLive &&
			    (saved.enableAutoStart || saved.enableAutoStop || !saved.enableMonitorStream))
				writeStart = true;
			else
				writeStart = self->isLatencyChanged(self->m_trySaveData);
		}
		if (!writeStart) {
			last(ok);
			return;
		}
		// A broadcast's options written right after its video update are
		// not always taken: a second later they are.
		QTimer::singleShot(1000, receiver ? receiver : self.data(), [self, last] {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__,
				 "VTOPlatformYoutube::saveTheScheduleSetting singleShot to request live update");
			self->requestLiveBroadcastsUpdate(self->m_trySaveData.startData, last);
		});
	};
	if (isNeedUpdate)
		requestUpdateVideoData(next, m_trySaveData, receiver);
	else
		next(true);
}

bool VTOPlatformYoutube::isLatencyChanged(const VTOYoutubeLiveinfoData &data) const
{
	bool changed = false;
	for (const VTOYoutubeLiveinfoData &scheduled : m_scheduleList)
		if (scheduled.id == data.id)
			changed = scheduled.latency != data.latency;
	return changed;
}

void VTOPlatformYoutube::requestUpdateVideoData(const Callback &callback, const VTOYoutubeLiveinfoData &data,
						const QObject *receiver)
{
	const QString name = VTOYoutubeRequest::videosUpdate;
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestUpdateVideoData(
		this, receiver,
		[self, callback, name](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "requestUpdateVideoData succeed");
			bool ok = false;
			json_object_of(body, &ok);
			if (!ok) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "requestUpdateVideoData failed, doc is not object");
				self->showCustomNameAlert(VTOErrCustomKey_UpdateLiveInfoFailed, name,
							  QStringLiteral("body not json"));
			}
			if (callback)
				callback(ok);
		},
		[self, callback, name](int statusCode, const QByteArray &body, int networkError) {
			if (!self)
				return;
			self->showNetworkAlert(statusCode, body, networkError, VTOErrCustomKey_UpdateLiveInfoFailed,
					       name, {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh, data);
}

void VTOPlatformYoutube::requestStopLive(const std::function<void()> &callback)
{
	if (VTOPlatformYoutube *first = VTOPlatformApi::instance()->getPlatformYoutube())
		first->m_isStreamChecked = false;
	m_isStreamChecked = false;
	if (m_isRehearsal && !m_selectData.isNormalLive) {
		// TODO(VTOPlatformYoutube rehearsal re-arm): a rehearsed scheduled broadcast gets a new stream.
		log_info(false, k_module, __FILE__, __LINE__, "youtube rehearsal re-arm requested; not available yet");
		if (callback)
			callback();
		return;
	}
	VTOAPIYoutube::requestStopLive(this, this, {});
	if (callback)
		callback();
}

void VTOPlatformYoutube::resetViewersAndLikes()
{
	const QString uuid = getChannelUUID();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QVariantMap record = store->getChannelInfo(uuid);
	if (record.isEmpty())
		return;
	if (m_isRehearsal) {
		record.remove(g_viewers);
		record.remove(g_likes);
	} else {
		record.insert(g_viewers, 0);
		record.insert(g_likes, 0);
	}
	store->setChannelInfo(record, false, false);
}

void VTOPlatformYoutube::reInitLiveInfoData()
{
	// TODO(VTOPlatformYoutube reInitLiveInfoData): the new-broadcast entry after a removed channel or an ended live.
	log_info(false, k_module, __FILE__, __LINE__, "youtube live info re-init requested; not available yet");
}

// ---- Start chain of a new broadcast ---------------------------------------------------

void VTOPlatformYoutube::requestStartToInsertLiveBroadcasts(const Callback &callback, const QObject *receiver)
{
	// A broadcast inserted by an earlier try whose stream step failed is
	// used again when it carries the same start options; one that does not
	// is completed, and a fresh one inserted.
	if (!m_orphanBroadcast.id.isEmpty() && m_trySaveData.isNormalLive) {
		if (m_orphanBroadcast.startData == m_trySaveData.startData &&
		    m_orphanBroadcast.latency == m_trySaveData.latency) {
			log_info(false, k_module, __FILE__, __LINE__,
				 "requestStartToInsertLiveBroadcasts reuses the broadcast of the last try");
			m_trySaveData.id = m_orphanBroadcast.id;
			m_trySaveData.contentDetailsJson = m_orphanBroadcast.contentDetailsJson;
			m_trySaveData.thumbnailUrl = m_orphanBroadcast.thumbnailUrl;
			requestStartToInsertLiveStreams(callback, receiver);
			return;
		}
		completeOrphanBroadcast();
	}

	const QString name = VTOYoutubeRequest::broadcastsInsert;
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestLiveBroadcastsInsert(
		this, receiver,
		[self, callback, receiver, name](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "requestStartToInsertLiveBroadcasts succeed");
			bool ok = false;
			const QJsonObject root = json_object_of(body, &ok);
			if (!ok) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "requestStartToInsertLiveBroadcasts failed, doc is not object");
				self->showCustomNameAlert(self->getStartFailedErrName(), name,
							  QStringLiteral("body not json"));
				if (callback)
					callback(false);
				return;
			}
			VTOYoutubeLiveinfoData &data = self->m_trySaveData;
			data.id = root.value(QStringLiteral("id")).toString();
			data.thumbnailUrl = root.value(QStringLiteral("snippet"))
						    .toObject()
						    .value(QStringLiteral("thumbnails"))
						    .toObject()
						    .value(QStringLiteral("medium"))
						    .toObject()
						    .value(QStringLiteral("url"))
						    .toString();
			data.contentDetailsJson = root.value(QStringLiteral("contentDetails")).toObject();
			if (data.isNormalLive && !data.id.isEmpty())
				self->m_orphanBroadcast = data;
			self->requestStartToInsertLiveStreams(callback, receiver);
		},
		[self, callback, name](int statusCode, const QByteArray &body, int networkError) {
			if (!self)
				return;
			self->showNetworkAlert(statusCode, body, networkError, self->getStartFailedErrName(), name, {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh);
}

void VTOPlatformYoutube::requestStartToInsertLiveStreams(const Callback &callback, const QObject *receiver)
{
	const QString name = VTOYoutubeRequest::liveStreamsInsert;
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestLiveStreamsInsert(
		this, receiver,
		[self, callback, receiver, name](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "requestStartToInsertLiveStreams succeed");
			bool ok = false;
			const QJsonObject root = json_object_of(body, &ok);
			if (!ok) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "requestStartToInsertLiveStreams failed, doc is not object");
				self->showCustomNameAlert(self->getStartFailedErrName(), name,
							  QStringLiteral("body not json"));
				if (callback)
					callback(false);
				return;
			}
			const QJsonObject info = root.value(QStringLiteral("cdn"))
							 .toObject()
							 .value(QStringLiteral("ingestionInfo"))
							 .toObject();
			VTOYoutubeLiveinfoData &data = self->m_trySaveData;
			data.boundStreamId = root.value(QStringLiteral("id")).toString();
			data.streamKey = info.value(QStringLiteral("streamName")).toString();
			data.streamUrl = ingestion_address(info);
			data.streamJson = root;
			self->requestStartToBindTwo(callback, receiver);
		},
		[self, callback, name](int statusCode, const QByteArray &body, int networkError) {
			if (!self)
				return;
			self->showNetworkAlert(statusCode, body, networkError, self->getStartFailedErrName(), name, {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh);
}

void VTOPlatformYoutube::requestStartToBindTwo(const Callback &callback, const QObject *receiver)
{
	const QString name = VTOYoutubeRequest::broadcastsBind;
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestLiveBroadcastsBindOrUnbind(
		this, receiver, m_trySaveData, true,
		[self, callback, receiver, name](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "requestStartToBindTwo succeed");
			bool ok = false;
			json_object_of(body, &ok);
			if (!ok) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "requestStartToBindTwo failed, doc is not object");
				self->showCustomNameAlert(self->getStartFailedErrName(), name,
							  QStringLiteral("body not json"));
				if (callback)
					callback(false);
				return;
			}
			if (!self->m_trySaveData.isNormalLive) {
				if (callback)
					callback(true);
				return;
			}
			self->requestUpdateVideoData(
				[self, callback](bool updated) {
					// Once the whole chain went through, the broadcast is the selection's.
					if (self && updated)
						self->m_orphanBroadcast = VTOYoutubeLiveinfoData();
					if (callback)
						callback(updated);
				},
				self->m_trySaveData, receiver);
		},
		[self, callback, name](int statusCode, const QByteArray &body, int networkError) {
			if (!self)
				return;
			self->showNetworkAlert(statusCode, body, networkError, self->getStartFailedErrName(), name, {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh);
}

void VTOPlatformYoutube::requestUnBindStream(const Callback &callback, const QObject *receiver)
{
	const QString name = VTOYoutubeRequest::broadcastsBind;
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestLiveBroadcastsBindOrUnbind(
		this, receiver, m_trySaveData, false,
		[self, callback, name](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "requestUnBindStream succeed");
			bool ok = false;
			json_object_of(body, &ok);
			if (!ok) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "requestUnBindStream failed, doc is not object");
				self->showCustomNameAlert(VTOErrCustomKey_LoadLiveInfoFailed, name,
							  QStringLiteral("body not json"));
			}
			if (callback)
				callback(ok);
		},
		[self, callback, name](int statusCode, const QByteArray &body, int networkError) {
			if (!self)
				return;
			self->showNetworkAlert(statusCode, body, networkError, VTOErrCustomKey_LoadLiveInfoFailed, name,
					       {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh);
}

void VTOPlatformYoutube::completeOrphanBroadcast()
{
	if (m_orphanBroadcast.id.isEmpty())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "youtube completes the broadcast of a failed try");
	// The client ends the selected broadcast and reads its id as it sends.
	const QString selected = m_selectData.id;
	m_selectData.id = m_orphanBroadcast.id;
	VTOAPIYoutube::requestStopLive(this, this, {});
	m_selectData.id = selected;
	m_orphanBroadcast = VTOYoutubeLiveinfoData();
}

// ---- Start chain of a scheduled broadcast ---------------------------------------------

void VTOPlatformYoutube::requestLiveBroadcastsUpdate(const VTOYoutubeStart &start, const Callback &callback)
{
	log_info(false, k_module, __FILE__, __LINE__, "youtube start update live broadcasts");
	const QString name = VTOYoutubeRequest::broadcastsUpdate;
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestLiveBroadcastsUpdate(
		this, this, start,
		[self, callback, name](const QByteArray &body) {
			if (!self)
				return;
			bool ok = false;
			const QJsonObject root = json_object_of(body, &ok);
			if (!ok) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "dealLiveBroadcastsUpdateSucceed failed, doc is not object");
				self->showCustomNameAlert(VTOErrCustomKey_UpdateLiveInfoFailed, name,
							  QStringLiteral("body not json"));
				if (callback)
					callback(false);
				return;
			}
			self->dealLiveBroadcastsUpdateSucceed(root, callback);
		},
		[self, callback, name](int statusCode, const QByteArray &body, int networkError) {
			if (!self)
				return;
			self->showNetworkAlert(statusCode, body, networkError, VTOErrCustomKey_UpdateLiveInfoFailed,
					       name, {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh);
}

void VTOPlatformYoutube::dealLiveBroadcastsUpdateSucceed(const QJsonObject &root, const Callback &callback)
{
	log_info(false, k_module, __FILE__, __LINE__, "dealLiveBroadcastsUpdateSucceed succeed");
	const QJsonObject details = root.value(QStringLiteral("contentDetails")).toObject();
	VTOYoutubeStart &start = m_trySaveData.startData;
	start.enableAutoStart = details.value(QStringLiteral("enableAutoStart")).toBool();
	start.enableAutoStop = details.value(QStringLiteral("enableAutoStop")).toBool();
	start.enableMonitorStream = details.value(QStringLiteral("monitorStream"))
					    .toObject()
					    .value(QStringLiteral("enableMonitorStream"))
					    .toBool();
	VTOYoutubeLiveinfoData::Latency latency = VTOYoutubeLiveinfoData::Latency::Low;
	VTOAPIYoutube::getLatency(details, latency);
	if (latency == m_trySaveData.latency) {
		m_trySaveData.contentDetailsJson = details;
		if (callback)
			callback(true);
		return;
	}
	QJsonObject wanted;
	VTOAPIYoutube::setLatency(wanted, m_trySaveData.latency);
	log_error(false, k_module, __FILE__, __LINE__,
		  "dealLiveBroadcastsUpdateSucceed failed, latency not change succeed, want to %s, but is %s",
		  wanted.value(QStringLiteral("latencyPreference")).toString().toUtf8().constData(),
		  details.value(QStringLiteral("latencyPreference")).toString().toUtf8().constData());
	showCodeAlert(28012, VTOErrCustomKey_UpdateLiveInfoFailed, VTOYoutubeRequest::broadcastsUpdate,
		      QStringLiteral("latency change failed"));
	if (callback)
		callback(false);
}

void VTOPlatformYoutube::checkDuplicateStreamKey(const Callback &callback, const QObject *receiver)
{
	QPointer<VTOPlatformYoutube> self(this);
	requestLiveStreamKey(
		[self, callback, receiver](bool ok) {
			if (!self)
				return;
			if (!ok) {
				if (callback)
					callback(false);
				return;
			}
			self->dealStreamKeyChecked(callback, receiver);
		},
		receiver);
}

void VTOPlatformYoutube::requestLiveStreamKey(const Callback &callback, const QObject *receiver)
{
	const QString name = VTOYoutubeRequest::liveStreams;
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestLiveStream(
		this, {m_trySaveData.boundStreamId}, receiver,
		[self, callback, name](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "requestLiveStreamKey succeed");
			bool ok = false;
			const QJsonObject root = json_object_of(body, &ok);
			if (!ok) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "requestLiveStreamKey failed, doc is not object");
				self->showCustomNameAlert(VTOErrCustomKey_LoadLiveInfoFailed, name,
							  QStringLiteral("body not json"));
				if (callback)
					callback(false);
				return;
			}
			self->dealStreamKeySucceed(root, callback);
		},
		[self, callback, name](int statusCode, const QByteArray &body, int networkError) {
			if (!self)
				return;
			self->showNetworkAlert(statusCode, body, networkError, VTOErrCustomKey_LoadLiveInfoFailed, name,
					       {});
			if (callback)
				callback(false);
		},
		VTOAPICommon::ValidRefresh, QStringLiteral("snippet,cdn,contentDetails,status"),
		VTOYoutubeRequest::liveStreams);
}

void VTOPlatformYoutube::dealStreamKeySucceed(const QJsonObject &root, const Callback &callback)
{
	const QJsonArray items = root.value(QStringLiteral("items")).toArray();
	if (items.isEmpty())
		log_error(false, k_module, __FILE__, __LINE__, "dealStreamKeySucceed failed, item count is zero");
	QString streamStatus = QStringLiteral("active");
	QString ingestionType;
	const auto fill = [](VTOYoutubeLiveinfoData &data, const QJsonObject &item) {
		const QJsonObject info =
			item.value(QStringLiteral("cdn")).toObject().value(QStringLiteral("ingestionInfo")).toObject();
		data.streamKey = info.value(QStringLiteral("streamName")).toString();
		data.streamUrl = ingestion_address(info);
		data.streamJson = item;
	};
	for (const QJsonValue &value : items) {
		const QJsonObject item = value.toObject();
		const QString id = item.value(QStringLiteral("id")).toString();
		for (VTOYoutubeLiveinfoData &scheduled : m_scheduleList)
			if (id == scheduled.boundStreamId)
				fill(scheduled, item);
		// Matched apart from the schedule list: the broadcast being started
		// may not be in it (a schedule picked outside the dialog).
		if (!id.isEmpty() && id == m_trySaveData.boundStreamId) {
			ingestionType = item.value(QStringLiteral("cdn"))
						.toObject()
						.value(QStringLiteral("ingestionType"))
						.toString();
			streamStatus = item.value(QStringLiteral("status"))
					       .toObject()
					       .value(QStringLiteral("streamStatus"))
					       .toString();
			fill(m_trySaveData, item);
		}
	}
	log_info(false, k_module, __FILE__, __LINE__, "dealStreamKeySucceed streamStatus=%s \t ingestionType:%s",
		 streamStatus.toUtf8().constData(), ingestionType.toUtf8().constData());
	const QString type = ingestionType.toLower();
	const bool supported = type == QLatin1String("rtmp") || type == QLatin1String("hls");
	const QString name = VTOYoutubeRequest::liveStreams;
	if (streamStatus == QLatin1String("active") || streamStatus == QLatin1String("error")) {
		if (supported)
			showCodeAlert(28010, getStartFailedErrName(), name, QStringLiteral("remote status invalid"));
		else
			showCodeAlert(28011, getStartFailedErrName(), name,
				      QStringLiteral("ingestion type not support"));
		if (callback)
			callback(false);
		return;
	}
	if (!supported) {
		showCodeAlert(28011, getStartFailedErrName(), name, QStringLiteral("ingestion type not support"));
		if (callback)
			callback(false);
		return;
	}
	m_isStreamChecked = true;
	if (callback)
		callback(true);
}

void VTOPlatformYoutube::dealStreamKeyChecked(const Callback &callback, const QObject *receiver)
{
	if (isDuplicateBoundStreamId()) {
		log_info(false, k_module, __FILE__, __LINE__, "check have duplicate boundStreamID: %s",
			 vto_masking_person_info(m_trySaveData.boundStreamId).toUtf8().constData());
		requestStartToInsertLiveStreams(callback, receiver);
		return;
	}
	const QString &url = m_trySaveData.streamUrl;
	std::optional<VTOYoutubeLiveinfoData::IngestionType> type;
	if (url.startsWith(QLatin1String("http")))
		type = VTOYoutubeLiveinfoData::IngestionType::Hls;
	else if (url.startsWith(QLatin1String("rtmp")))
		type = VTOYoutubeLiveinfoData::IngestionType::Rtmps;
	if (!type || *type == m_ingestionType) {
		if (callback)
			callback(true);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__,
		 "ingestionType local is %s, is not support by local setting, so crate a new liveStream",
		 youtube_enum_key(*type));
	requestStartToInsertLiveStreams(callback, receiver);
}

bool VTOPlatformYoutube::isDuplicateBoundStreamId() const
{
	for (const VTOYoutubeLiveinfoData &scheduled : m_scheduleList)
		if (scheduled.id != m_trySaveData.id && scheduled.boundStreamId == m_trySaveData.boundStreamId)
			return true;
	return false;
}

// ---- Back-end start item --------------------------------------------------------------

QJsonObject VTOPlatformYoutube::getLiveStartParams() const
{
	QJsonObject params = VTOPlatformBase::getLiveStartParams();
	params.insert(QStringLiteral("isRehearsal"), m_isRehearsal.load());
	if (is_safe_backend_for_secrets(vto::settings::backendBaseUrl())) {
		params.insert(QStringLiteral("refreshToken"), getChannelRefreshToken());
	} else if (!m_refreshTokenWithheldLogged.exchange(true)) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "youtube refresh token left out of the start request: the back end is not reached over https");
	}
	params.insert(QStringLiteral("broadcastId"), m_selectData.id);
	params.insert(QStringLiteral("privacyStatus"), m_selectData.privacyStatus.toUpper());
	params.insert(QStringLiteral("scheduled"), !m_selectData.isNormalLive);
	params.insert(QStringLiteral("simulcastChannel"), channelInfo.value(g_nickName).toString());
	return params;
}

// ---- Alerts ---------------------------------------------------------------------------

QString VTOPlatformYoutube::getStartFailedErrName() const
{
	return VTOPlatformApi::instance()->activePlatformCount() < 2 ? VTOErrCustomKey_StartLiveFailed_Single
								     : VTOErrCustomKey_StartLiveFailed_Multi;
}

VTOErrorHandler::ExtraData VTOPlatformYoutube::createAlertExtraData(const QString &requestName) const
{
	VTOErrorHandler::ExtraData extra;
	extra.requestName = requestName;
	extra.args.insert(QStringLiteral("requestPath"), requestName);
	extra.args.insert(QStringLiteral("youtubeLiveId"),
			  m_trySaveData.id.isEmpty() ? m_selectData.id : m_trySaveData.id);
	return extra;
}

bool VTOPlatformYoutube::isAlertAllowed() const
{
	if (m_isIgnoreAlert) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "youtube ignore this alert, because m_isIgnoreAlert == true");
		return false;
	}
	return true;
}

void VTOPlatformYoutube::showNetworkAlert(int statusCode, const QByteArray &body, int networkError,
					  const QString &customErrName, const QString &requestName,
					  const QString &reason)
{
	if (!isAlertAllowed())
		return;
	VTOErrorHandler::NetworkData net;
	net.statusCode = statusCode;
	net.networkError = networkError;
	net.body = body;
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlert(
		net, getChannelName(), customErrName, createAlertExtraData(requestName), alertParent());
	dealAlertResult(result, requestName, reason);
}

void VTOPlatformYoutube::showCustomNameAlert(const QString &customErrName, const QString &requestName,
					     const QString &reason)
{
	if (!isAlertAllowed())
		return;
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlertByCustomErrName(
		customErrName, getChannelName(), createAlertExtraData(requestName), alertParent());
	dealAlertResult(result, requestName, reason);
}

void VTOPlatformYoutube::showCodeAlert(int code, const QString &customErrName, const QString &requestName,
				       const QString &reason)
{
	if (!isAlertAllowed())
		return;
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlertByVeltoCode(
		code, getChannelName(), customErrName, createAlertExtraData(requestName), alertParent());
	dealAlertResult(result, requestName, reason);
}

void VTOPlatformYoutube::dealAlertResult(const VTOErrorHandler::RetData &result, const QString &requestName,
					 const QString &reason)
{
	m_errorText = requestName + QLatin1Char(' ') + (reason.isEmpty() ? result.alertMsg : reason);
	if (result.errorType != VTOErrorHandler::k_error_type_expired_login)
		return;
	emit closeDialogByExpired();
	if (result.clickedBtn == k_button_ok)
		emit VTOChannelDataAPI::instance()->channelExpired(getChannelUUID(), false);
}

QWidget *VTOPlatformYoutube::alertParent() const
{
	if (m_liveInfoDialog)
		return m_liveInfoDialog;
	return VTOBasic::instance();
}

// ---- Slots ----------------------------------------------------------------------------

void VTOPlatformYoutube::refreshTokenSucceed()
{
	// TODO(VTOPlatformYoutube refreshTokenSucceed): the fresh token's hand-over to the back end while live.
	log_info(false, k_module, __FILE__, __LINE__, "youtube token hand-over requested; not available yet");
}

void VTOPlatformYoutube::updateScheduleList()
{
	// TODO(VTOPlatformYoutube updateScheduleList): the guide page's upcoming broadcasts.
	emit scheduleListUpdateFinished();
}
