// The YouTube platform while live: the start bookkeeping, the status timer
// (the bound stream's health and, in a rehearsal, its activity; the
// broadcast's life cycle), the rehearsal that YouTube turns into a live,
// ending or re-arming the broadcast, the token hand-over to the back end and
// the auto-start tip.

#include "VTOPlatformYoutube.h"

#include "VTOAPIYoutube.h"
#include "youtube-replies.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOServerStreamHandler.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"
#include "common/VTOWebPageOpener.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"

#include <host-api/frontend-events.h>
#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using namespace channel_data;

namespace {

constexpr const char *k_module = "PlatformService";
constexpr int k_ytl_status_interval_ms = 5000;
constexpr int k_ytl_toast_ms = 5000;
// The two failures of the testing transition a rehearsal outlives: the
// broadcast is in testing already, or YouTube moved it on itself.
constexpr int k_ytl_code_redundant_transition = 28008;
constexpr int k_ytl_code_invalid_transition = 28003;
// Marks that no health has been accepted since the live started. onAlLiveStarted restores it, and
// dealHealthStatus only swallows early "noData" replies while this value is still in place.
const QString k_ytl_default_health = QStringLiteral("default_status");
const QString k_ytl_channel_name = QStringLiteral("YouTube");

// A body that is not a JSON object gives false in isObject and an empty array, and an object
// without "items" gives true and an empty array. The pointer is written without a check, so
// callers must pass a valid one.
QJsonArray ytl_items_of(const QByteArray &body, bool *isObject)
{
	const QJsonDocument document = QJsonDocument::fromJson(body);
	*isObject = document.isObject();
	return document.object().value(QStringLiteral("items")).toArray();
}

bool ytl_is_live_channel(const QString &uuid)
{
	const std::list<QString> &uuids = VTOPlatformApi::instance()->getLiveChannelUuids();
	return std::find(uuids.begin(), uuids.end(), uuid) != uuids.end();
}

// The system's code of a YouTube error reply, 0 when it has none.
int ytl_code_of_reply(const QByteArray &body)
{
	// Maps the textual reason in the body to a numeric code. The result 0 means "keep the code the
	// error handler chose", as dealStartTestFailed overwrites that code only with a non-zero one.
	const QString reason = VTOAPIYoutube::errorReason(body);
	if (reason == QLatin1String("redundantTransition"))
		return k_ytl_code_redundant_transition;
	if (reason == QLatin1String("invalidTransition"))
		return k_ytl_code_invalid_transition;
	return 0;
}

} // namespace

// ---- Live start -------------------------------------------------------------------------

void VTOPlatformYoutube::onAlLiveStarted(bool value)
{
	// Everything below resets per-live state, so it runs only for a live that really started and
	// only when this channel takes part in it.
	if (!value || !isActive)
		return;
	isScheduled = !m_selectData.isNormalLive;

	const QString uuid = getChannelUUID();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	store->setChannelInfoValue(uuid, g_shareUrlTemp, buildShareUrl(true, false));
	emit store->channelModified(uuid);

	// Each live starts with no known health and two "noData" replies to forgive. Without this
	// reset, a second live would compare its first status with the last one of the previous live
	// and could stay silent. The tick count returns to 0 so that the first tick makes every
	// periodic check.
	m_healthStatus = k_ytl_default_health;
	m_ignoreNoDataCount = 2;
	m_statusTickCount = 0;

	// The vertical output's size counts only when dual output is on and this channel is assigned
	// to it. In all other cases the resolution of the main output is checked.
	const bool vertical =
		vto_is_dual_output_on() && store->getChannelInfoValue(uuid, g_channelDualOutput, 0) == VerticalOutput;
	const QString resolution = VTOServerStreamHandler::instance()->getOutputResolution(vertical);
	log_info(false, k_module, __FILE__, __LINE__, "youtube start with resolutionKey:%s latency:%s",
		 resolution.toUtf8().constData(), youtube_enum_key(m_selectData.latency));
	// The text is expected as width, "x", height. Without an "x" the split gives one part and the
	// size check is skipped.
	const QStringList sizes = resolution.split(QLatin1Char('x'));
	if (sizes.size() > 1) {
		const int width = sizes.at(0).toInt();
		const int height = sizes.at(1).toInt();
		// The shorter side decides, so orientation does not matter: 2560x1440 gives 1440 and
		// warns, while 1920x1080 and 1080x1920 both give 1080 and do not, as the limit itself is
		// allowed. The toast only informs; the live goes on.
		if (m_selectData.latency == VTOYoutubeLiveinfoData::Latency::UltraLow && std::min(width, height) > 1080)
			vto_toast_message(VTO_TOAST_WARNING, lookup_text("LiveInfo.latency.ultra.low.start.1080.toast"),
					  k_ytl_toast_ms);
	}

	// The speed of the test clock is read when the live starts.
	m_statusTimer->setInterval(vto::clock::interval(k_ytl_status_interval_ms));
	if (!m_statusTimer->isActive())
		m_statusTimer->start();

	// In a relay live the back end is asked to take the access token as soon as the live starts.
	// Later renewals during the live go through refreshTokenSucceed, which passes false where this
	// call passes true.
	if (VTOPlatformApi::instance()->isRelayLive()) {
		log_info(false, k_module, __FILE__, __LINE__, "%s %s requestRefreshAccessToken",
			 "prepare status: ", "VTOPlatformYoutube::onAlLiveStarted");
		VTOPlatformVelto::instance()->requestRefreshAccessToken(this, {}, true, 1);
	}
}

bool VTOPlatformYoutube::isStatusTimerActive() const
{
	return m_statusTimer->isActive();
}

int VTOPlatformYoutube::getStatusTimerInterval() const
{
	return m_statusTimer->interval();
}

void VTOPlatformYoutube::statusTickForTesting()
{
	onStatusTick();
}

void VTOPlatformYoutube::stopStatusTimerForTesting()
{
	m_statusTimer->stop();
}

// ---- The status tick ---------------------------------------------------------------------

void VTOPlatformYoutube::onStatusTick()
{
	// The count is taken before it is raised, so tick 0 satisfies both modulo tests and the first
	// tick asks for everything. With a health period of 3, health is checked on ticks 0, 3, 6 and
	// so on. The lower bound of 1 keeps a period of 0 from dividing by zero.
	const int tick = m_statusTickCount;
	const int period = std::max(1, m_healthTickPeriod);
	requestLiveStreamStatus(tick % period == 0);
	++m_statusTickCount;
	// An ordinary live polls only its stream. The counts and the life cycle are polled in a
	// rehearsal, and go on being polled after YouTube has turned that rehearsal into a live.
	if (!m_isRehearsal && !m_isRehearsalToLive)
		return;
	// This returns at once while m_isRehearsal is set, so the counts are really fetched only after
	// the switch to live. The life cycle is asked for on every third tick, which is how the switch
	// gets noticed.
	requestStatisticsInfo();
	if (tick % 3 == 0)
		requestLiveBroadcastStatus();
}

// One request serves two purposes: the health check on its own period, and, on every tick of a
// rehearsal, the wait for the stream to become active. When neither is due nothing is sent. The
// QPointer guards in the callbacks let a late reply find the platform gone.
void VTOPlatformYoutube::requestLiveStreamStatus(bool isCheckHealth)
{
	if (!isCheckHealth && !(m_isRehearsal && !m_isTestStarted))
		return;
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestLiveStream(
		this, {m_selectData.boundStreamId}, this,
		[self, isCheckHealth](const QByteArray &body) {
			if (self)
				self->dealLiveStreamStatusSucceed(body, isCheckHealth);
		},
		[self](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (self)
				self->dealLiveStreamStatusFailed(statusCode, body, int(error));
		},
		VTOAPICommon::ValidRefresh, QStringLiteral("status"), VTOYoutubeRequest::liveStreamsInLoop);
}

// First reports the health if this poll was meant to, then, in a rehearsal that has not begun
// testing, looks for the bound stream among the items. An unusable or empty reply changes nothing,
// and a later tick asks again.
void VTOPlatformYoutube::dealLiveStreamStatusSucceed(const QByteArray &body, bool isCheckHealth)
{
	bool isObject = false;
	const QJsonArray items = ytl_items_of(body, &isObject);
	if (!isObject || items.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "dealLiveStreamStatusSucceed failed, item count is zero or data is not object");
		return;
	}
	QString healthText;
	if (isCheckHealth) {
		const QString status = youtube_replies::readStream(items.first().toObject()).healthStatus;
		healthText = QStringLiteral("\t with status: %1").arg(status);
		dealHealthStatus(status);
	}
	log_info(false, k_module, __FILE__, __LINE__, "dealLiveStreamStatusSucceed succeed.%s",
		 healthText.toUtf8().constData());

	if (!m_isRehearsal || m_isTestStarted)
		return;
	for (const QJsonValue &value : items) {
		if (m_isTestStarted)
			break;
		const youtube_replies::Stream stream = youtube_replies::readStream(value.toObject());
		// YouTube accepts the testing transition only once the bound stream is receiving data, so
		// both the id and the "active" state must match before the request goes out.
		if (stream.id != m_selectData.boundStreamId || stream.streamStatus != QLatin1String("active"))
			continue;
		log_info(false, k_module, __FILE__, __LINE__, "dealLiveStreamStatusSucceed ready go");
		// Set before the request is sent, so that the next tick does not send a second transition
		// while the first is still awaiting its reply. It stays set if the request fails;
		// saveSettings clears it when the next live is prepared.
		m_isTestStarted = true;
		requestStartTest();
	}
}

// Only an expired login has an effect here. Any other failure of the poll is dropped without an
// alert, since the timer is still running and the next due tick repeats the request.
void VTOPlatformYoutube::dealLiveStreamStatusFailed(int statusCode, const QByteArray &body, int networkError)
{
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, networkError);
	VTOErrorHandler *handler = VTOErrorHandler::instance();
	VTOErrorHandler::RetData result =
		handler->getAlertString(net, getChannelName(), VTOErrCustomKey_LoadLiveInfoFailed,
					createAlertExtraData(VTOYoutubeRequest::liveStreamsInLoop));
	// The reply itself can overrule the handler's classification: an expired login recognised in
	// the body is treated as one whatever error type the handler returned.
	if (VTOAPIYoutube::isExpiredLoginReply(statusCode, body))
		result.errorType = VTOErrorHandler::k_error_type_expired_login;
	if (result.errorType != VTOErrorHandler::k_error_type_expired_login)
		return;

	handler->printLog(result, true);
	const QString uuid = getChannelUUID();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// Read before the status is overwritten below. It tells whether the channel was already known
	// to be expired, in which case the user is not shown the toast again. A rehearsal gets no
	// toast either, though its timer stops and its channel is marked all the same.
	const int oldStatus = store->getChannelStatus(uuid);
	m_statusTimer->stop();
	store->setChannelStatus(uuid, Expired);
	if (m_isRehearsal || oldStatus == Expired)
		return;
	vto_toast_message(VTO_TOAST_WARNING,
			  lookup_text("MQTT.Token.Expired").replace(QLatin1String("%1"), getChannelName()),
			  k_ytl_toast_ms);
}

// Toasts a change of health once. The same status on later polls returns at the top, so a stream
// that stays "bad" produces one toast and not one per check.
void VTOPlatformYoutube::dealHealthStatus(const QString &status)
{
	if (status == m_healthStatus)
		return;
	// Data may take a moment to reach YouTube after the start. With a count of 2, the first two
	// "noData" replies are swallowed and the third is shown. The stored status stays at the
	// default meanwhile, so the later reply still counts as a change. Once any other status has
	// been accepted, "noData" is reported at once.
	if (m_healthStatus == k_ytl_default_health && status == QLatin1String("noData") && m_ignoreNoDataCount > 0) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "the youtube health status ignore nodata, current count: %d", m_ignoreNoDataCount);
		--m_ignoreNoDataCount;
		return;
	}
	const QString old = m_healthStatus;
	// Stored before the text is looked up, so an unknown status is logged once when it arrives and
	// not on every poll that repeats it.
	m_healthStatus = status;
	const char *key = nullptr;
	if (status == QLatin1String("noData"))
		key = "LiveInfo.live.health.status.nodata";
	else if (status == QLatin1String("bad"))
		key = "LiveInfo.live.health.status.bad";
	else if (status == QLatin1String("ok"))
		key = "LiveInfo.live.health.status.ok";
	else if (status == QLatin1String("good"))
		key = "LiveInfo.live.health.status.good";
	if (!key) {
		log_error(false, k_module, __FILE__, __LINE__, "the youtube health status is error key: %s",
			  status.toUtf8().constData());
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "the youtube health status is from %s switch to %s",
		 old.toUtf8().constData(), status.toUtf8().constData());
	vto_toast_message(VTO_TOAST_WARNING, lookup_text(key), k_ytl_toast_ms);
}

// Sent without a token refresh and without a failure handler: a failed poll is simply skipped, and
// the next third tick asks again. Only a reply that arrives can end the live through
// dealLifeCycleStatus.
void VTOPlatformYoutube::requestLiveBroadcastStatus()
{
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestLiveBroadcastStatus(
		this, this,
		[self](const QByteArray &body) {
			if (self)
				self->dealLiveBroadcastStatusSucceed(body);
		},
		{}, VTOAPICommon::NotRefresh);
}

void VTOPlatformYoutube::dealLiveBroadcastStatusSucceed(const QByteArray &body)
{
	bool isObject = false;
	const QJsonArray items = ytl_items_of(body, &isObject);
	if (!isObject || items.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__,
			  "requestLiveBroadcastStatus failed, doc is not object or item count is zero");
		// A successful reply that lists no broadcast is passed on as a life cycle of its own, and
		// dealLifeCycleStatus ends the live for it just as for "complete".
		dealLifeCycleStatus(QStringLiteral("remote_empty"));
		return;
	}
	const QJsonObject status = items.first().toObject().value(QStringLiteral("status")).toObject();
	const QString lifeCycle = status.value(QStringLiteral("lifeCycleStatus")).toString();
	const QString privacy = status.value(QStringLiteral("privacyStatus")).toString();
	// Picks up a privacy change made on YouTube during the live. Letter case is ignored, so
	// "Private" and "private" are equal. The old value is tested before it is replaced, because
	// the signal is meant only for a broadcast that leaves "private", not for a change from
	// "unlisted" to "public".
	if (privacy.toLower() != m_selectData.privacyStatus.toLower()) {
		const bool wasPrivate = m_selectData.privacyStatus.toLower() == QLatin1String("private");
		m_selectData.privacyStatus = privacy;
		if (wasPrivate)
			emit privateChangedToOther();
	}
	dealLifeCycleStatus(lifeCycle);
}

// Reacts to two groups of states: those that show YouTube has taken a rehearsal live, and those
// after which the broadcast can no longer be streamed to. All other states, such as "testing",
// pass through without effect.
void VTOPlatformYoutube::dealLifeCycleStatus(const QString &status)
{
	if (m_isRehearsal && (status == QLatin1String("liveStarting") || status == QLatin1String("live")))
		switchRehearsalToLive();
	if (status != QLatin1String("complete") && status != QLatin1String("revoked") &&
	    status != QLatin1String("remote_empty"))
		return;
	// The broadcast is over on YouTube, so polling stops even if the check below finds the local
	// live outside its running states. That check keeps an end request from being raised before
	// the live has started or after it has stopped.
	m_statusTimer->stop();
	VTOPlatformApi *api = VTOPlatformApi::instance();
	const int liveStatus = api->getLiveStatus();
	if (liveStatus < VTOPlatformApi::LiveStarted || liveStatus > VTOPlatformApi::ToStop)
		return;
	// Without dual output the request covers both outputs. With it, only the output this channel
	// is assigned to is ended, and a channel not marked horizontal counts as vertical.
	DualOutputType output = DualOutputBoth;
	if (vto_is_dual_output_on())
		output = VTOChannelDataAPI::instance()->getChannelInfoValue(getChannelUUID(), g_channelDualOutput, 0) ==
					 HorizontalOutput
				 ? DualOutputHorizontal
				 : DualOutputVertical;
	api->onBroadcastEndRequest(this, output, QJsonObject());
}

// ---- Rehearsal -----------------------------------------------------------------------------

void VTOPlatformYoutube::requestStartTest()
{
	// Success is only logged, since the progress of the rehearsal is read from the life cycle
	// polls. Failure goes to dealStartTestFailed, which decides whether it matters.
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::requestTestLive(
		this, this,
		[](const QByteArray &) {
			log_info(false, k_module, __FILE__, __LINE__, "youtube requestStartTest succeed");
		},
		[self](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (self)
				self->dealStartTestFailed(statusCode, body, int(error));
		},
		VTOAPICommon::ValidRefresh);
}

void VTOPlatformYoutube::dealStartTestFailed(int statusCode, const QByteArray &body, int networkError)
{
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, networkError);
	const VTOErrorHandler::ExtraData extra = createAlertExtraData(VTOYoutubeRequest::transitionTesting);
	VTOErrorHandler *handler = VTOErrorHandler::instance();
	VTOErrorHandler::RetData result =
		handler->getAlertString(net, getChannelName(), VTOErrCustomKey_StartRehearsalFailed, extra);
	// The code derived from the reply's reason replaces the handler's, so that the two tolerated
	// failures are recognised below: a "redundantTransition" body gives 28008 and returns without
	// an alert. A body with neither reason leaves the handler's code alone.
	if (const int code = ytl_code_of_reply(body))
		result.errorCode = code;
	if (result.errorCode == k_ytl_code_redundant_transition || result.errorCode == k_ytl_code_invalid_transition) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "youtube requestStartTest failed but the rehearsal can continue. the veltoCode is : %i",
			 result.errorCode);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "youtube requestStartTest failed");
	if (!isAlertAllowed())
		return;
	const VTOErrorHandler::RetData shown = handler->directShowAlert(result, nullptr, extra);
	dealAlertResult(shown, VTOYoutubeRequest::transitionTesting, QString());
}

// Turns the local state from rehearsal to live after YouTube has done so. The first flag is set
// before the second is cleared, so there is no moment when both are false, the state in which
// onStatusTick stops polling counts and life cycle. Clearing m_isRehearsal also keeps later "live"
// replies from running this again.
void VTOPlatformYoutube::switchRehearsalToLive()
{
	m_isRehearsalToLive.exchange(true);
	m_isRehearsal.exchange(false);
	log_info(false, k_module, __FILE__, __LINE__,
		 "the rehearsal mode. but the youtube remote status is switch to live");
	// The counts start over for the live, and the share address is rebuilt after the flags have
	// changed. This part runs even while the application is exiting; the event and the alert after
	// it do not.
	resetViewersAndLikes();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	store->setChannelInfoValue(getChannelUUID(), g_shareUrlTemp, buildShareUrl(true, false));
	store->setRehearsal(false);
	if (vto_get_app_exiting())
		return;
	VTOBasic::withInstance([](VTOBasic &window) {
		if (OBSFrontendCallbacks *api = window.Api())
			api->dispatchHostEvent(VTO_FRONTEND_EVENT_REHEARSAL_TO_LIVE, {});
	});
	// After the reply being handled now has returned.
	QMetaObject::invokeMethod(this, &VTOPlatformYoutube::showRehearsalSwitchedAlert, Qt::QueuedConnection);
}

void VTOPlatformYoutube::showRehearsalSwitchedAlert()
{
	VTOAlertView::warning(nullptr, lookup_text("Alert.Title"), lookup_text("LiveInfo.rehearasl.switchto.live"),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

// ---- Ending ---------------------------------------------------------------------------------

void VTOPlatformYoutube::requestStopLive(const std::function<void()> &callback)
{
	// Its own check only: another YouTube channel may be live on.
	m_isStreamChecked = false;
	// A rehearsed scheduled broadcast must remain usable for its real live, so it is not completed
	// but given a new stream. There the callback runs after the requests are done, unlike the path
	// below, which does not wait for YouTube's reply.
	if (m_isRehearsal && !m_selectData.isNormalLive) {
		reArmRehearsedBroadcast(callback);
		return;
	}
	// Only a live that ran can be left running on YouTube: a failed prepare
	// completes a broadcast that never started. A broadcast that is complete
	// already, never went live, or is gone on YouTube is not left running.
	VTOAPIYoutube::FailedCallback failed;
	// The flag is set by onLiveEnded just before it calls this method and cleared in
	// dealLiveEnded. When it is not set, the failure handler stays empty and a failed completion
	// goes unreported.
	if (m_isLiveStopped) {
		QPointer<VTOPlatformYoutube> self(this);
		failed = [self](int statusCode, const QByteArray &body, QNetworkReply::NetworkError) {
			const QString reason = VTOAPIYoutube::errorReason(body);
			if (!self || statusCode == 404 || reason == QLatin1String("redundantTransition") ||
			    reason == QLatin1String("invalidTransition"))
				return;
			log_warn(false, k_module, __FILE__, __LINE__, "youtube broadcast may still be live on YouTube");
			vto_toast_message(VTO_TOAST_ERROR,
					  lookup_text("LiveInfo.youtube.end.failed")
						  .replace(QLatin1String("%1"), self->getChannelName()),
					  k_ytl_toast_ms);
		};
	}
	VTOAPIYoutube::requestStopLive(this, this, {}, {}, failed);
	if (callback)
		callback();
}

// Gives the broadcast a new stream, deletes the old one, then restores the start options the
// rehearsal had overridden. Each step starts only after the step it depends on. If the new stream
// cannot be made, the old one is kept and the callback still runs.
void VTOPlatformYoutube::reArmRehearsedBroadcast(const std::function<void()> &callback)
{
	log_info(false, k_module, __FILE__, __LINE__, "start to unbind and crate new live stream");
	m_trySaveData = m_selectData;
	// Copied now because the insertion puts the new stream's id into m_trySaveData. Read later,
	// the id would name the new stream, and that one would be deleted.
	const QString oldStreamId = m_trySaveData.boundStreamId;
	m_isIgnoreAlert = true;
	QPointer<VTOPlatformYoutube> self(this);
	// Every way out ends here, so alerts are switched on again and the caller always continues,
	// even if the platform is gone by then and only the callback is left to run.
	const auto finish = [self, callback] {
		if (self)
			self->m_isIgnoreAlert = false;
		if (callback)
			callback();
	};
	requestStartToInsertLiveStreams(
		[self, finish, oldStreamId](bool ok) {
			if (!self || !ok) {
				finish();
				return;
			}
			VTOAPIYoutube::requestDeleteStream(self, nullptr, oldStreamId, {}, {},
							   VTOAPICommon::NotRefresh);
			// The next live of this broadcast reads its new stream, not the deleted one.
			const VTOYoutubeLiveinfoData &tried = self->m_trySaveData;
			// Only the four stream fields are carried over, which leaves the rest of the selected
			// record, including its start options, as it was. For m_trySaveData itself the
			// assignment changes nothing.
			for (VTOYoutubeLiveinfoData *record : {&self->m_selectData, &self->m_trySaveData}) {
				record->boundStreamId = tried.boundStreamId;
				record->streamKey = tried.streamKey;
				record->streamUrl = tried.streamUrl;
				record->streamJson = tried.streamJson;
			}
			// saveSettings kept the user's options in m_savedStart before it replaced them for the
			// rehearsal. If the user had auto-start on, the two records differ and the options are
			// written back to YouTube. If they are equal, the request is spared.
			if (self->m_savedStart == self->m_trySaveData.startData) {
				finish();
				return;
			}
			self->requestLiveBroadcastsUpdate(self->m_savedStart, [self, finish](bool updated) {
				// The local record follows only when YouTube took the update, so it does not claim
				// options the broadcast does not have.
				if (self && updated)
					self->m_selectData.startData = self->m_savedStart;
				finish();
			});
		},
		this);
}

void VTOPlatformYoutube::onLiveEnded()
{
	// Must come before requestStopLive, which reads it to decide whether a failed completion is
	// worth a toast. The timer is stopped before the request too, so no new poll sees the
	// completed broadcast and asks for an end again.
	m_isLiveStopped = true;
	emit receiveLiveStop();
	m_isStreamChecked = false;
	if (m_statusTimer->isActive())
		m_statusTimer->stop();
	QPointer<VTOPlatformYoutube> self(this);
	requestStopLive([self] {
		if (self)
			self->liveEndedCallback();
	});
}

void VTOPlatformYoutube::dealLiveEnded(bool, bool apiStarted)
{
	// Cleared ahead of the early return, so the flag does not survive into the next prepare. The
	// record is then reset only if the live had started and this channel is among the live ones.
	m_isLiveStopped = false;
	if (!apiStarted || !ytl_is_live_channel(getChannelUUID()))
		return;
	log_info(false, k_module, __FILE__, __LINE__, "Youtube get liveEnded signals to reinit liveinfo data");
	if (m_isRehearsal)
		reInitRehearsalData();
	else
		reInitLiveInfoData();
}

// After a rehearsal of a normal live, what the user typed is kept for the next one. Everything not
// copied, such as the broadcast id, stream and start options, falls back to its default. A
// scheduled rehearsal keeps its record and only leaves the rehearsal mode.
void VTOPlatformYoutube::reInitRehearsalData()
{
	if (m_selectData.isNormalLive) {
		VTOYoutubeLiveinfoData fresh;
		fresh.title = m_selectData.title;
		fresh.description = m_selectData.description;
		fresh.privacyStatus = m_selectData.privacyStatus;
		fresh.categoryID = m_selectData.categoryID;
		fresh.latency = m_selectData.latency;
		fresh.isForKids = m_selectData.isForKids;
		fresh.isKidsChoiceMade = m_selectData.isKidsChoiceMade;
		// The picture is looked up under the id of the finished broadcast, so this has to happen
		// before setSelectData replaces the record that holds the id.
		fresh.pixmap = getCachedThumbnail(m_selectData.id);
		m_normalData = fresh;
		m_tempSelectID.clear();
		setSelectData(m_normalData);
		m_tempNormalData = VTOYoutubeLiveinfoData();
	}
	setIsRehearsal(false);
}

// ---- Tokens, chat and messages ---------------------------------------------------------------

void VTOPlatformYoutube::refreshTokenSucceed()
{
	// A renewed token matters to the back end only while this channel is live. Outside the Living
	// state nothing is handed over.
	if (VTOPlatformApi::instance()->getLiveStatus() != VTOPlatformApi::Living ||
	    !ytl_is_live_channel(getChannelUUID()))
		return;
	VTOPlatformVelto::instance()->requestRefreshAccessToken(this, {}, false, 1);
}

// The callback gets true or false once the reply is dealt with, and it runs even if the platform
// is gone. Only the alert on failure needs the object.
void VTOPlatformYoutube::forceToRefreshToken(const std::function<void(bool)> &callback)
{
	log_info(false, k_module, __FILE__, __LINE__, "forceToRefreshToken start");
	QPointer<VTOPlatformYoutube> self(this);
	VTOAPIYoutube::refreshYoutubeTokenBeforeRequest(
		this, VTOAPICommon::ForceRefresh, {}, this,
		[callback](const QByteArray &) {
			log_info(false, k_module, __FILE__, __LINE__, "forceToRefreshToken succeed");
			if (callback)
				callback(true);
		},
		[self, callback](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (self)
				self->showNetworkAlert(statusCode, body, int(error), VTOErrCustomKey_LoadLiveInfoFailed,
						       VTOYoutubeRequest::tokenRefresh, QString());
			if (callback)
				callback(false);
		});
}

QJsonObject VTOPlatformYoutube::getWebChatInitParams() const
{
	QJsonObject params = VTOPlatformBase::getWebChatInitParams();
	params.insert(QStringLiteral("name"), QStringLiteral("YOUTUBE"));
	params.insert(QStringLiteral("isPrivate"), isPrivateStatus());
	params.insert(QStringLiteral("isKids"), m_selectData.isForKids);
	return params;
}

// Reports each message as handled without looking at it.
bool VTOPlatformYoutube::handleMqttMessage(int, const QJsonObject &)
{
	return true;
}

// ---- The auto-start tip ---------------------------------------------------------------------

VTOYoutubeAutoStartTip VTOPlatformYoutube::buildAutoStartTip()
{
	// Decides from the active YouTube channels what to tell the user. An empty tipText means there
	// is nothing to show, and showAutoStartCheck relies on that.
	VTOYoutubeAutoStartTip tip;
	tip.pressKeyText =
		lookup_text("LiveInfo.live.Check.AutoStart.pressKey").replace(QLatin1String("%1"), k_ytl_channel_name);
	VTOPlatformYoutube *youtube = nullptr;
	for (VTOPlatformBase *platform : VTOPlatformApi::instance()->getActivePlatforms()) {
		if (platform->getChannelName() != k_ytl_channel_name)
			continue;
		// The service type tells the channels apart: 0 is one set up by stream key over RTMP, 2 is
		// one connected through the API. Only the latter has a record whose start options can be
		// read.
		if (platform->getServiceType() == 0) {
			tip.hasRtmpChannel = true;
		} else if (platform->getServiceType() == 2) {
			tip.hasApiChannel = true;
			youtube = qobject_cast<VTOPlatformYoutube *>(platform);
		}
	}
	const QString rtmpTip =
		lookup_text("LiveInfo.live.Check.AutoStart.Rrmp").replace(QLatin1String("%1"), k_ytl_channel_name);
	if (tip.hasRtmpChannel && !tip.hasApiChannel) {
		tip.tipText = rtmpTip;
		tip.isRtmpTip = true;
		return tip;
	}
	if (!youtube || youtube->m_isRehearsal)
		return tip;
	// With auto-start on, the API channel needs no action from the user, so only an RTMP channel
	// beside it still calls for a tip. With auto-start off, the link to the broadcast is added,
	// and the text depends on whether an RTMP channel is active as well.
	if (youtube->m_selectData.startData.enableAutoStart) {
		if (tip.hasRtmpChannel) {
			tip.tipText = rtmpTip;
			tip.isRtmpTip = true;
		}
		return tip;
	}
	tip.studioUrl = vto::settings::youtubeStudioManagerUrl(youtube->m_selectData.id);
	tip.tipText = lookup_text(tip.hasRtmpChannel ? "LiveInfo.live.Check.AutoStart.Both.ChannelAndRtmp"
						     : "LiveInfo.live.Check.AutoStart.Channel")
			      .replace(QLatin1String("%1"), k_ytl_channel_name);
	return tip;
}

void VTOPlatformYoutube::showAutoStartCheck()
{
	VTOYoutubeAutoStartTip tip = buildAutoStartTip();
	if (tip.tipText.isEmpty())
		return;
	// With several live channels a toast is used instead of a dialog that waits for an answer.
	// Where there is a link, it takes the place of the press-key phrase in the text; without one
	// the phrase is cleared so that the toast gets no link text.
	if (VTOPlatformApi::instance()->getLiveChannelUuids().size() > 1) {
		if (!tip.studioUrl.isEmpty())
			tip.tipText.replace(tip.pressKeyText, tip.studioUrl);
		else
			tip.pressKeyText.clear();
		vto_toast_message(VTO_TOAST_WARNING, tip.tipText, tip.studioUrl, tip.pressKeyText, k_ytl_toast_ms);
		return;
	}
	const QString title = lookup_text("Alert.Title");
	if (tip.isRtmpTip) {
		vto_alert_error_message(vto_get_main_view(), title, tip.tipText, QDialogButtonBox::Ok,
					QDialogButtonBox::Ok);
		return;
	}
	VTOAlertView::ButtonMap buttons{{QDialogButtonBox::Ok, lookup_text("OK")}};
	// The button to open the page is offered only when there is a link, so an RTMP tip or a
	// missing address leaves just OK.
	if (!tip.studioUrl.isEmpty())
		buttons.insert(QDialogButtonBox::Open, lookup_text("Live.Check.youtube.gotoPage"));
	const VTOAlertView::Button pressed =
		VTOAlertView::warning(vto_get_main_view(), title, tip.tipText, buttons, QDialogButtonBox::Ok);
	// Only a web page with a host: the link comes from a setting.
	if (pressed == QDialogButtonBox::Open && !tip.studioUrl.isEmpty())
		vto::openWebPage(QUrl(tip.studioUrl));
}
