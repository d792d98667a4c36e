// The TORVU TV platform's lives: preparing one while the live-information
// dialog is open, the quick start of an immediate live, the publishing check
// and the open of a scheduled one, the end, one status poll and the change
// of title and thumbnail.

#include "VTOPlatformTorvuTV.h"

#include "VTOLiveInfoTorvuTV.h"
#include "torvutv-common.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "main/studio-widget.hpp"

#include <host-api/gpop-connection.h>
#include <host-api/live-controls.h>
#include <host-api/net-url-values.h>
#include <libwebfetch/request.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <atomic>

using namespace channel_data;
using torvutv::Personal;

namespace {

constexpr const char *k_service_module = "PlatformService";
constexpr const char *k_prepare_prefix = "prepare status: ";
constexpr int k_check_publishing_limit = 15;
constexpr int k_local_failure = -10000;
constexpr const char *k_abort_by_platform = "live abort because live platform stop";

std::atomic<int> g_check_publishing_pause_ms{5000};

QString api_base()
{
	return vto_get_gpop_connection().apiBase;
}

// A URL pattern of the live calls with the API base and one id.
vto::http::Url live_url(const QString &pattern, const QString &id, bool maskId, bool allowAbort)
{
	const QString base = api_base();
	const QUrl url(pattern.arg(base, id));
	const QString logText = maskId ? pattern.arg(base, vto_masking_person_info(id)) : QString();
	return vto::http::Url(url, logText, allowAbort);
}

void log_start_success()
{
	const vto_log_fields_t fields = {{"platformName", torvutv::k_tv_platform_name}, {"startLiveStatus", "Success"}};
	log_ex(false, VTO_LOG_INFO, torvutv::k_tv_module, __FILE__, __LINE__, fields, "Torvu TV start live success");
}

void log_start_failed(const char *reason)
{
	const vto_log_fields_t fields = {{"platformName", torvutv::k_tv_platform_name},
					 {"startLiveStatus", "Failed"},
					 {"startLiveFailed", reason}};
	log_ex(false, VTO_LOG_ERROR, torvutv::k_tv_module, __FILE__, __LINE__, fields, "Torvu TV start live failed");
}

void set_channel_value(const QString &uuid, const QString &key, const QString &value)
{
	VTOChannelDataAPI::instance()->setChannelInfoValue(uuid, key, value);
}

} // namespace

void VTOPlatformTorvuTV::setCheckPublishingPauseMs(int ms)
{
	g_check_publishing_pause_ms = ms > 0 ? ms : 5000;
}

int VTOPlatformTorvuTV::checkPublishingPauseMs()
{
	return g_check_publishing_pause_ms.load();
}

// ---- The broadcast records ----------------------------------------------------------------

const VTOPlatformTorvuTV::LiveInfo *VTOPlatformTorvuTV::findScheLiveInfo(int oliveId) const
{
	for (const LiveInfo &info : scheLiveInfos)
		if (info.oliveId == oliveId)
			return &info;
	return nullptr;
}

const VTOPlatformTorvuTV::LiveInfo &VTOPlatformTorvuTV::getSelectedLiveInfo()
{
	if (const LiveInfo *info = findScheLiveInfo(selectedScheLiveId))
		return *info;
	return getImmediateLiveInfo();
}

const VTOPlatformTorvuTV::LiveInfo &VTOPlatformTorvuTV::getImmediateLiveInfo()
{
	if (immediateLiveInfo.title.isEmpty())
		initImmediateLiveTitle();
	return immediateLiveInfo;
}

void VTOPlatformTorvuTV::initImmediateLiveTitle()
{
	immediateLiveInfo.title = tr("LiveInfo.live.title.suffix").arg(getLogChannelName());
}

VTOPlatformTorvuTV::LiveInfo *VTOPlatformTorvuTV::resetPrepareLiveInfo()
{
	prepareLiveInfo = std::make_unique<LiveInfo>(getSelectedLiveInfo());
	isScheduled = prepareLiveInfo->isScheLive;
	return prepareLiveInfo.get();
}

VTOPlatformTorvuTV::LiveInfo *VTOPlatformTorvuTV::getPrepareLiveInfo()
{
	return prepareLiveInfo ? prepareLiveInfo.get() : resetPrepareLiveInfo();
}

bool VTOPlatformTorvuTV::isRehearsing() const
{
	return prepareLiveInfo && prepareLiveInfo->isRehearsal;
}

VTOPlatformTorvuTV::CurrentLiveInfo *VTOPlatformTorvuTV::getCurrentLive()
{
	if (!currentLive)
		currentLive = std::make_unique<CurrentLiveInfo>();
	return currentLive.get();
}

int VTOPlatformTorvuTV::getLiveId() const
{
	return currentLive ? currentLive->liveId : -1;
}

void VTOPlatformTorvuTV::clearLive()
{
	TV_INFO("Torvu TV clear live, channel: %s", Personal{getLogChannelName()});
	currentLive.reset();
	scheLiveOpened = false;
}

void VTOPlatformTorvuTV::clearLiveInfo()
{
	TV_INFO("Torvu TV clear live info, channel: %s", Personal{getLogChannelName()});
	selectedScheLiveId = -1;
	prepareLiveInfo.reset();
}

bool VTOPlatformTorvuTV::isSelectedScheLiveChanged(int oliveId)
{
	return oliveId != getPrepareLiveInfo()->oliveId;
}

bool VTOPlatformTorvuTV::isLiveInfoModified(int oliveId, const QString &title, const QString &thumbnailPath)
{
	const LiveInfo *info = getPrepareLiveInfo();
	return oliveId != info->oliveId || title != info->title || thumbnailPath != info->thumbnailPath;
}

// ---- Steps of the platform core -------------------------------------------------------------

void VTOPlatformTorvuTV::onPrepareLive(bool value)
{
	clearLive();
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	log_info(false, k_service_module, __FILE__, __LINE__, "%s %s show liveinfo value(%s)", k_prepare_prefix,
		 "VTOPlatformTorvuTV::onPrepareLive", "true");
	const QPointer<VTOPlatformTorvuTV> self(this);
	const bool accepted = VTOLiveInfoTorvuTV::exec(this, studio_widget()) == 1;
	if (!self)
		return;
	log_info(false, k_service_module, __FILE__, __LINE__, "%s %s liveinfo closed value(%s)", k_prepare_prefix,
		 "VTOPlatformTorvuTV::onPrepareLive", accepted ? "true" : "false");
	prepareLiveCallback(accepted);
	if (!accepted || !self)
		return;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QVariantMap record = store->getChannelInfo(getChannelUUID());
	const bool rehearsing = isRehearsing();
	if (rehearsing)
		record.remove(g_viewers);
	else
		record.insert(g_viewers, QStringLiteral("0"));
	store->setChannelInfo(record, true, false);
	if (rehearsing)
		emit store->rehearsalBegin();
}

void VTOPlatformTorvuTV::onAllPrepareLive(bool value)
{
	if (value || getLiveId() < 0 || isRehearsing() || getPrepareLiveInfo()->isScheLive)
		return;
	// Preparing failed after the quick start made the live: it must not stay open.
	set_channel_value(getChannelUUID(), g_shareUrl, QString());
	liveClose([](bool) {});
}

void VTOPlatformTorvuTV::onLiveStarted()
{
	if (isRehearsing() || !getPrepareLiveInfo()->isScheLive) {
		liveStartedCallback(true);
		return;
	}
	const bool severalChannels = VTOChannelDataAPI::instance()->currentSelectedChannelsCount() >= 2;
	const QPointer<VTOPlatformTorvuTV> self(this);
	scheduleStartWithCheck([self, severalChannels](bool ok, int) {
		if (!self)
			return;
		if (ok) {
			log_start_success();
		} else {
			self->clearLive();
			if (severalChannels)
				VTOChannelDataAPI::instance()->setChannelStatus(self->getChannelUUID(), 0);
		}
		self->liveStartedCallback(ok);
	});
}

void VTOPlatformTorvuTV::onAlLiveStarted(bool) {}

void VTOPlatformTorvuTV::onLiveEnded()
{
	set_channel_value(getChannelUUID(), g_shareUrl, QString());
	checkPublishingCount = 0;
	delete checkPublishingTimer.data();
	// A schedule that never opened (the start failed before the stream ran)
	// stays planned on the service.
	const bool unopenedSchedule = prepareLiveInfo && prepareLiveInfo->isScheLive && !scheLiveOpened;
	if (isRehearsing() || getLiveId() < 0 || unopenedSchedule) {
		// The choice stays for the live that follows.
		liveEndedCallback();
		clearLive();
		return;
	}
	const QPointer<VTOPlatformTorvuTV> self(this);
	liveClose([self](bool) {
		if (!self)
			return;
		self->liveEndedCallback();
		if (self)
			self->clearLiveInfo();
	});
}

bool VTOPlatformTorvuTV::handleMqttMessage(int, const QJsonObject &)
{
	return true;
}

QString VTOPlatformTorvuTV::getShareUrl() const
{
	return currentLive ? currentLive->pcLiveUrl : QString();
}

QVariantMap VTOPlatformTorvuTV::getLiveLinkInfo() const
{
	return {{QStringLiteral("serviceLiveLink"), getShareUrl()}};
}

QJsonObject VTOPlatformTorvuTV::getLiveStartParams() const
{
	QJsonObject params = VTOPlatformBase::getLiveStartParams();
	params.insert(QStringLiteral("liveId"), getLiveId());
	params.insert(QStringLiteral("isRehearsal"), isRehearsing());
	params.insert(QStringLiteral("channelId"), channelInfo.value(g_subChannelId).toString());
	params.insert(QStringLiteral("scheduled"), isScheduled);
	params.insert(QStringLiteral("simulcastChannel"), getLogChannelName());
	return params;
}

// ---- Preparing from the dialog ------------------------------------------------------------

void VTOPlatformTorvuTV::updateLiveInfo(const QList<LiveInfo> &lives, int oliveId, bool isRehearsal,
					const QString &title, const QString &thumbnailPath,
					const CodeCallback &callback, const QString &customErrName)
{
	if (oliveId != selectedScheLiveId) {
		selectedScheLiveId = oliveId;
		scheLiveInfos = lives;
	}
	LiveInfo *info = resetPrepareLiveInfo();
	info->isRehearsal = isRehearsal;
	info->title = title.trimmed().isEmpty() ? getImmediateLiveInfo().title : title;
	if (thumbnailPath != info->thumbnailPath) {
		info->thumbnailPath = thumbnailPath;
		info->thumbnailImageUrl.clear();
	}
	setLiveTitle(info->title.toStdString());
	if (VTOPlatformApi::instance()->getLiveStatus() != VTOPlatformApi::PrepareLive) {
		callback(true, 0);
		return;
	}
	const QPointer<VTOPlatformTorvuTV> self(this);
	getStreamInfo(
		[self, callback](bool ok, bool, int code) {
			if (!self)
				return;
			if (!ok) {
				callback(false, code);
				log_start_failed("Get Stream Info Failed");
				return;
			}
			if (self->getPrepareLiveInfo()->isScheLive) {
				self->getCurrentLive()->liveId = self->getPrepareLiveInfo()->oliveId;
				callback(true, 0);
				return;
			}
			self->immediateStart([self, callback](bool started, int startCode) {
				if (!self)
					return;
				if (started) {
					log_start_success();
					callback(true, 0);
					return;
				}
				self->clearLive();
				log_start_failed("Immediate Start Failed");
				callback(false, startCode);
			});
		},
		"Torvu TV get stream key", false, customErrName);
}

void VTOPlatformTorvuTV::getStreamInfo(const StreamInfoCallback &callback, const char *logName, bool useDefaultErrName,
				       const QString &customErrName)
{
	TV_INFO("%s, channel: %s", logName, Personal{getLogChannelName()});
	const QString subChannelId = channelInfo.value(g_subChannelId).toString();
	const QPointer<VTOPlatformTorvuTV> self(this);
	getJson(
		live_url(VTONetUrlValues::CHANNEL_TORVUTV_GET_STREAM_INFO_ACT(), subChannelId, true, true), logName,
		[self, callback](const QJsonDocument &document) {
			if (!self)
				return;
			const QJsonObject reply = document.object();
			const QString key = reply.value(QStringLiteral("streamKey")).toString();
			const QString server = reply.value(QStringLiteral("serverUrl")).toString();
			const bool publishing = reply.value(QStringLiteral("publishing")).toBool();
			TV_INFO("Torvu TV stream info, stream key: %s, server url: %s, publishing: %s channel: %s",
				vto_masking_person_info(key).toUtf8(), server.toUtf8(), publishing ? "true" : "false",
				Personal{self->getLogChannelName()});
			self->streamKey = key.toStdString();
			self->streamServer = server.toStdString();
			callback(true, publishing, 0);
		},
		[callback](bool, int code, const VTOErrorHandler::RetData &) { callback(false, false, code); }, nullptr,
		ApiId::Common, {}, true, true, useDefaultErrName, false, customErrName);
}

void VTOPlatformTorvuTV::checkStreamPublishing(const StreamInfoCallback &callback)
{
	TV_INFO("Torvu TV check stream publishing, channel: %s", Personal{getLogChannelName()});
	getStreamInfo(callback, "Torvu TV check stream publishing", true, QString());
}

// ---- The immediate live -------------------------------------------------------------------

void VTOPlatformTorvuTV::immediateStart(const CodeCallback &callback)
{
	TV_INFO("Torvu TV immediate live, channel: %s", Personal{getLogChannelName()});
	LiveInfo *info = getPrepareLiveInfo();
	if (!info->needUploadThumbnail()) {
		quickStart(callback);
		return;
	}
	const QPointer<VTOPlatformTorvuTV> self(this);
	uploadImage(info->thumbnailPath, [self, callback](bool ok, const QString &imageUrl) {
		if (!self)
			return;
		if (!ok) {
			callback(false, k_local_failure);
			return;
		}
		self->getPrepareLiveInfo()->thumbnailImageUrl = imageUrl;
		self->quickStart(callback);
	});
}

void VTOPlatformTorvuTV::quickStart(const CodeCallback &callback)
{
	TV_INFO("Torvu TV quick start, channel: %s", Personal{getLogChannelName()});
	const LiveInfo *info = getPrepareLiveInfo();
	const QJsonObject body{{"title", info->title},
			       {"rehearsalYn", info->isRehearsal ? "Y" : "N"},
			       {"thumbnailImageUrl",
				info->thumbnailImageUrl.isEmpty() ? QStringLiteral("null") : info->thumbnailImageUrl}};
	const QString subChannelId = channelInfo.value(g_subChannelId).toString();
	const QPointer<VTOPlatformTorvuTV> self(this);
	postJson(
		live_url(VTONetUrlValues::CHANNEL_TORVUTV_QUICK_START_ACT(), subChannelId, true, true), body,
		"Post Torvu TV quick start",
		[self, callback](const QJsonDocument &document) {
			if (!self)
				return;
			CurrentLiveInfo *live = self->getCurrentLive();
			torvutv::readQuickStart(*live, document.object());
			set_channel_value(self->getChannelUUID(), g_shareUrl, live->pcLiveUrl);
			callback(true, 0);
		},
		[callback](bool, int code, const VTOErrorHandler::RetData &) { callback(false, code); }, nullptr,
		ApiId::Common, {}, true, true, false);
}

// ---- The scheduled live -------------------------------------------------------------------

void VTOPlatformTorvuTV::scheduleStartWithCheck(const CodeCallback &callback)
{
	TV_INFO("Torvu TV schedule live, channel: %s", Personal{getLogChannelName()});
	checkPublishingCount = 0;
	delete checkPublishingTimer.data();
	scheduleCheckStep(callback);
}

void VTOPlatformTorvuTV::scheduleCheckStep(const CodeCallback &callback)
{
	const QPointer<VTOPlatformTorvuTV> self(this);
	const auto onOptions = [self, callback](bool ok, int code) {
		if (!self)
			return;
		if (ok) {
			callback(true, 0);
			return;
		}
		// No chat for the opened live: it is closed again.
		set_channel_value(self->getChannelUUID(), g_shareUrl, QString());
		self->liveClose([callback, code](bool) { callback(false, code); });
		if (!self)
			return;
		self->checkPublishingCount = 0;
		delete self->checkPublishingTimer.data();
	};
	const auto onOpen = [self, callback, onOptions](bool ok, int code) {
		if (!self)
			return;
		if (!ok) {
			callback(false, code);
			return;
		}
		self->getCommentOptions(onOptions);
	};
	checkStreamPublishing([self, callback, onOpen](bool ok, bool publishing, int code) {
		if (!self)
			return;
		if (!ok) {
			log_start_failed("Schedule Start Failed, Check Stream Publishing Failed");
			callback(false, code);
			return;
		}
		if (publishing) {
			self->liveOpen(onOpen);
			return;
		}
		if (self->checkPublishingCount >= k_check_publishing_limit) {
			log_start_failed("Schedule Start Failed, Check Stream Publishing Timeout");
			callback(false, k_local_failure);
			return;
		}
		TV_INFO("Torvu TV stream is not publishing, wait 5s and retry, channel: %s",
			Personal{self->getLogChannelName()});
		delete self->checkPublishingTimer.data();
		auto *timer = new QTimer(self);
		timer->setSingleShot(true);
		QObject::connect(timer, &QTimer::timeout, self, [self, callback] {
			if (self)
				self->scheduleCheckStep(callback);
		});
		self->checkPublishingTimer = timer;
		timer->start(checkPublishingPauseMs());
		++self->checkPublishingCount;
	});
}

void VTOPlatformTorvuTV::liveOpen(const CodeCallback &callback)
{
	TV_INFO("Torvu TV open live, channel: %s", Personal{getLogChannelName()});
	if (getLiveId() < 0) {
		TV_ERROR("Torvu TV open live failed, live id invalid, channel: %s", Personal{getLogChannelName()});
		log_start_failed("Schedule Start Failed, Invalid Schedule");
		callback(false, 0);
		return;
	}
	const QPointer<VTOPlatformTorvuTV> self(this);
	postJson(
		live_url(VTONetUrlValues::CHANNEL_TORVUTV_OPEN_ACT(), QString::number(getLiveId()), false, false),
		QJsonObject(), "Post Torvu TV live open",
		[self, callback](const QJsonDocument &document) {
			if (!self)
				return;
			self->scheLiveOpened = true;
			CurrentLiveInfo *live = self->getCurrentLive();
			torvutv::readLiveOpen(*live, document.object());
			set_channel_value(self->getChannelUUID(), g_shareUrl, live->pcLiveUrl);
			callback(true, 0);
		},
		[callback](bool, int code, const VTOErrorHandler::RetData &) {
			log_start_failed("Schedule Start Failed, Live Open Failed");
			callback(false, code);
		},
		nullptr, ApiId::LiveOpen, {}, true, true, true);
}

// ---- The end, the status, the change ------------------------------------------------------

void VTOPlatformTorvuTV::liveClose(const OkCallback &callback)
{
	TV_INFO("Torvu TV close live, channel: %s", Personal{getLogChannelName()});
	if (getLiveId() < 0) {
		TV_ERROR("Torvu TV close live failed, live id invalid, channel: %s", Personal{getLogChannelName()});
		callback(true);
		return;
	}
	// A failed start ends the platform and then reports the failed prepare:
	// the live is closed once.
	if (closingLiveId == getLiveId()) {
		TV_INFO("Torvu TV close live already requested, channel: %s", Personal{getLogChannelName()});
		callback(true);
		return;
	}
	closingLiveId = getLiveId();
	const QPointer<VTOPlatformTorvuTV> self(this);
	// Not abortable: the close must reach the service while the other requests are cut.
	postJson(
		live_url(VTONetUrlValues::CHANNEL_TORVUTV_CLOSE_ACT(), QString::number(getLiveId()), false, false),
		QJsonObject(), "Torvu TV close live",
		[self, callback](const QJsonDocument &) {
			if (!self)
				return;
			self->closingLiveId = -1;
			self->clearLive();
			callback(true);
		},
		[self, callback](bool, int, const VTOErrorHandler::RetData &) {
			if (self)
				self->closingLiveId = -1;
			callback(false);
		},
		nullptr, ApiId::Common, {}, false, false, true);
}

void VTOPlatformTorvuTV::liveModify(const QString &title, const QString &thumbnailImageUrl, const OkCallback &callback)
{
	TV_INFO("Torvu TV modify live info, channel: %s", Personal{getLogChannelName()});
	const QPointer<VTOPlatformTorvuTV> self(this);
	postJson(
		live_url(VTONetUrlValues::CHANNEL_TORVUTV_MODIFY_ACT(), QString::number(getLiveId()), false, true),
		QJsonObject{{"title", title}, {"thumbnailImageUrl", thumbnailImageUrl}}, "Torvu TV modify live info",
		[self, callback](const QJsonDocument &document) {
			if (!self)
				return;
			const QJsonObject reply = document.object();
			LiveInfo *info = self->getPrepareLiveInfo();
			info->title = reply.value(QStringLiteral("title")).toString();
			info->thumbnailImageUrl = reply.value(QStringLiteral("thumbnail")).toString();
			callback(true);
		},
		[callback](bool, int, const VTOErrorHandler::RetData &) { callback(false); }, nullptr, ApiId::Common,
		{}, true, true, true);
}

void VTOPlatformTorvuTV::liveStatus(const LiveStatusCallback &callback)
{
	if (getLiveId() < 0) {
		TV_ERROR("Torvu TV get live status failed, live id invalid, channel: %s",
			 Personal{getLogChannelName()});
		callback(false, 0, 0, 0, false);
		return;
	}
	const CurrentLiveInfo *live = getCurrentLive();
	const QVariantMap headers{{QStringLiteral("ticket"), live->ticketId},
				  {QStringLiteral("objectId"), live->objectId},
				  {QStringLiteral("templateId"), live->templateId},
				  {QStringLiteral("lang"), QStringLiteral("ko")}};
	const QPointer<VTOPlatformTorvuTV> self(this);
	getJson(
		live_url(VTONetUrlValues::CHANNEL_TORVUTV_STATUS_ACT(), QString::number(getLiveId()), false, true),
		"Torvu TV get live status",
		[self, callback](const QJsonDocument &document) {
			if (!self)
				return;
			const torvutv::LiveCounters counters = torvutv::liveCounters(document.object());
			CurrentLiveInfo *current = self->getCurrentLive();
			current->pv = counters.pv;
			current->likeCount = counters.likeCount;
			current->commentCount = counters.commentCount;
			set_channel_value(self->getChannelUUID(), g_viewers, QString::number(current->pv));
			callback(true, current->pv, current->likeCount, current->commentCount, counters.closed);
		},
		[callback](bool, int, const VTOErrorHandler::RetData &) { callback(false, 0, 0, 0, false); }, nullptr,
		ApiId::Common, headers, true, false, false, true, QString());
}

void VTOPlatformTorvuTV::onCheckStatus()
{
	const QPointer<VTOPlatformTorvuTV> self(this);
	liveStatus([self](bool ok, qint64, qint64, qint64, bool closed) {
		if (!self || !ok || !closed)
			return;
		self->checkPublishingCount = 0;
		delete self->checkPublishingTimer.data();
		// The live is gone on the service: nothing is left to close at the end.
		self->clearLiveInfo();
		self->clearLive();
		const vto_log_fields_t fields = {{"liveAbortService", torvutv::k_tv_platform_name},
						 {"liveAbortType", k_abort_by_platform}};
		log_ex(false, VTO_LOG_WARN, k_service_module, __FILE__, __LINE__, fields, "%s abort living.",
		       torvutv::k_tv_platform_name);
		const std::string videoSeq = VTOPlatformVelto::instance()->getVideoSeqsText();
		const QString nick = self->getLogChannelName();
		log_live_flow(true, VTO_LOG_INFO, torvutv::k_tv_module, "LiveStatus", videoSeq.c_str(), __FILE__,
			      __LINE__, "FinishedBy Torvu TV server end live, channel: %s", nick.toUtf8().constData());
		log_live_abort(false, VTO_LOG_INFO, k_service_module, "LiveStatus", videoSeq.c_str(),
			       k_abort_by_platform, __FILE__, __LINE__,
			       "FinishedBy Torvu TV server end live, channel: %s",
			       vto_masking_person_info(nick).toUtf8().constData());
		VTOPlatformApi *api = VTOPlatformApi::instance();
		api->sendLiveAnalog(false, QStringLiteral("live abort because torvutv stop streaming"), 9021);
		// The stream stops first: it must not go on into a live that no longer exists while the alert waits.
		api->requestStopLive(QStringLiteral("end live because Torvu TV server end live"), 4, 2);
		vto_alert_error_message(nullptr, tr("Alert.Title"),
					tr("LiveInfo.live.error.stoped.byRemote").arg(torvutv::platformName()),
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	});
}
