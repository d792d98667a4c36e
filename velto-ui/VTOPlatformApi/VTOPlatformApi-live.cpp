// The live status machine: the go-live click to the end page, through the
// prepare, start, finish, stop and end chains of the active platforms.

#include "VTOPlatformApi.h"
#include "VTOServerStreamHandler.h"
#include "VTOSyncServerManager.h"
#include "app-access.hpp"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"
#include "obs-app.hpp"
#include "rtmp/VTOPlatformRtmp.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto/VTOPlatformVelto.h"

#include <host-api/frontend-events.h>
#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <host-api/toast.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>

#include <util/config-file.h>

#include <obs.hpp>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

using namespace channel_data;

namespace {

// Carries a live from the go-live click to its end by moving liveStatus through guarded steps. A
// step usually calls the first active platform, and the matching callback here checks liveStatus
// before it moves on, so a late or repeated answer is dropped; with no active platform the step
// calls the callback itself or reports failure. libobs events enter through onFrontendEvent and
// lead into the start and stop steps. apiPreparedResult and apiStartedResult keep the two outcomes
// until liveEnded reports them.
constexpr const char *k_module = "PlatformService";
constexpr const char *k_prefix = "prepare status: ";

void dispatch_host_event(int event)
{
	VTOBasic::withInstance([event](VTOBasic &window) {
		if (OBSFrontendCallbacks *api = window.Api())
			api->dispatchHostEvent(event, {});
	});
}

} // namespace

// The field is written before the signal goes out, so a listener that reads liveStatus sees the
// new value. The host's "living" event belongs to LiveStarted, not to Living.
void VTOPlatformApi::setLiveStatus(int status)
{
	liveStatus = status;
	// Platform release waits for Normal, when no step of a live is under way, and happens before
	// listeners hear of the change.
	if (status == Normal)
		releaseRemovedPlatforms();
	emit liveStatusChanged(status);
	if (status == LiveStarted) {
		dispatch_host_event(VTO_FRONTEND_EVENT_LIVE_STATUS_LIVING);
		emit hostFrontendEvent(VTO_FRONTEND_EVENT_LIVE_STATUS_LIVING);
	} else if (status == Normal && !recordingActive) {
		// While a recording goes on this is held back, and onRecordStopped sends it later. A
		// failed preparation also passes here, so the event can come without a "living" event
		// before it.
		dispatch_host_event(VTO_FRONTEND_EVENT_LIVE_ENDED);
		emit hostFrontendEvent(VTO_FRONTEND_EVENT_LIVE_ENDED);
	}
}

void VTOPlatformApi::showAlert(const char *textKey)
{
	// Sent first because the warning blocks until the user answers.
	emit alertShown(QString::fromUtf8(textKey));
	VTOAlertView::warning(VTOBasic::instance(), lookup_text("Alert.Title"), lookup_text(textKey),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void VTOPlatformApi::showMultiplePlatformGreater1080pAlert()
{
	// While recording or on the virtual camera the resolution cannot change:
	// the alert only tells.
	const bool recording = recordingActive || virtualCamActive;
	const char *key =
		recording ? "Live.Check.Internal.Greater.1080.Recording" : "Live.Check.Multicast.Greater.1080";
	emit alertShown(QString::fromUtf8(key));
	const VTOAlertView::Button answer =
		VTOAlertView::warning(VTOBasic::instance(), lookup_text("Alert.Title"), lookup_text(key),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	log_info(false, k_module, __FILE__, __LINE__, "%s %s present 1080p alert isRecording(%s)", k_prefix,
		 "VTOPlatformApi::showMultiplePlatformGreater1080pAlert", recording ? "true" : "false");
	// The attempt is closed before the guide opens, so the user changes the resolution with the
	// status back at Normal.
	prepareLiveCallback(false);
	if (answer == QDialogButtonBox::Ok && !recording)
		ResolutionGuidePage::showResolutionGuide(VTOBasic::instance(), {},
							 &ResolutionGuidePage::confirmApplyResolution);
}

// Reorders platformList under listMutex. Dual output puts horizontal platforms before the others;
// otherwise the display order counts. The sort is stable, so platforms that compare equal keep
// their places. The order matters because the chains begin with the front of the active list.
void VTOPlatformApi::sortPlatforms()
{
	QMutexLocker locker(&listMutex);
	// stable_sort needs random-access iterators, so the work is done in a vector and written back.
	std::vector<VTOPlatformBase *> sorted(platformList.begin(), platformList.end());
	if (vto_is_dual_output_on())
		std::stable_sort(sorted.begin(), sorted.end(), [](VTOPlatformBase *a, VTOPlatformBase *b) {
			// For V1, H1, V2, H2 the result is H1, H2, V1, V2.
			return isHorizontalPlatform(a) && !isHorizontalPlatform(b);
		});
	else
		std::stable_sort(sorted.begin(), sorted.end(), [](VTOPlatformBase *a, VTOPlatformBase *b) {
			return a->getDisplayOrder() < b->getDisplayOrder();
		});
	platformList.assign(sorted.begin(), sorted.end());
}

// Numbers the services from 1 and leaves out type 0: with types 0, 3 and 6, type 3 gets 1 and type
// 6 gets 2.
void VTOPlatformApi::resetPlatformsForLive()
{
	serviceCounter = 0;
	for (VTOPlatformBase *platform : getActivePlatforms()) {
		platform->resetForLive();
		if (platform->getServiceType() != 0)
			platform->serviceIndex = ++serviceCounter;
	}
}

// Types 6 and 8 each get a timer of their own, while all other platforms share one general timer.
// A single active platform of type 11 means that no timer is started at all.
void VTOPlatformApi::startMaxLiveTimers()
{
	const VTOPlatformList active = getActivePlatforms();
	// The cloud-B2B service tells its own limit over MQTT, for the whole live.
	for (const VTOPlatformBase *platform : active)
		if (platform->getServiceType() == 11)
			return;
	VTOPlatformBase *community = nullptr;
	VTOPlatformBase *shopping = nullptr;
	bool general = false;
	for (VTOPlatformBase *platform : active) {
		const int type = platform->getServiceType();
		if (type == 6)
			community = platform;
		else if (type == 8)
			shopping = platform;
		else
			general = true;
	}
	VTOSyncServerManager *policy = VTOSyncServerManager::instance();
	if (community) {
		// The policy is asked separately for direct and relayed lives; the first argument is true
		// when the stream is pushed directly.
		const auto limit = policy->getPlatformLiveTimeLimit(!relayLive, QStringLiteral("GAVO"));
		log_info(false, "main/end", __FILE__, __LINE__,
			 "mqtt max live time status: start gavo platform max live timer, maxLiveMinutes is %d",
			 limit.maxLiveMinutes);
		community->setupMaxLiveTimer(limit.maxLiveMinutes, limit.countdownReminderMinutesList);
	}
	if (shopping) {
		const auto limit = policy->getPlatformLiveTimeLimit(!relayLive, QStringLiteral("Torvu Shopping LIVE"));
		log_info(false, "main/end", __FILE__, __LINE__,
			 "mqtt max live time status: start torvushopping platform max live timer, maxLiveMinutes is %d",
			 limit.maxLiveMinutes);
		shopping->setupMaxLiveTimer(limit.maxLiveMinutes, limit.countdownReminderMinutesList);
	}
	// Started once, however many general platforms there are.
	if (general)
		startGeneralMaxLiveTimer();
}

// Handles a notice from a platform's limit timer. Zero minutes left ends something, any other
// value only shows a toast. A general platform at zero ends the whole live; one of type 6, 8 or 11
// does so only when it is the sole active platform.
void VTOPlatformApi::onMaxLiveTimeNotice(VTOPlatformBase *platform, int maxMinutes, int leftMinutes)
{
	if (!platform)
		return;
	const int type = platform->getServiceType();
	const bool special = type == 6 || type == 8 || type == 11;
	const bool isGeneral = !special;
	log_info(false, k_module, __FILE__, __LINE__,
		 "mqtt max live time status: notifyLiveLeftMinutes channel name is %s , maxLiveTime is %d , "
		 "leftMinutes is %d",
		 platform_display_utf8(platform).constData(), maxMinutes, leftMinutes);
	emit maxLiveTimeNotice(platform, maxMinutes, leftMinutes);
	const QString display = translatePlatformName(platform->getChannelName());
	if (isGeneral) {
		if (leftMinutes == 0) {
			// MQTT is stopped ahead of the output; onLiveStopped repeats the call later. The stop
			// request also goes out before the alert, so the end of the live does not wait for the
			// user.
			stopMqtt(DualOutputBoth);
			requestStopLive(QStringLiteral("end live because %1 live reach max live time").arg(display), 4,
					DualOutputBoth);
			vto_alert_error_message(VTOBasic::instance(), lookup_text("Alert.Title"),
						lookup_text("MQTT.Max.Live.Time.General.Platform.End.Live"),
						QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		} else {
			vto_toast_message(
				VTO_TOAST_WARNING,
				lookup_text("MQTT.Max.Live.Time.General.Platform.Left.Minute").arg(leftMinutes), 5000);
		}
		return;
	}
	if (leftMinutes != 0) {
		// The text takes the limit in whole hours: 120 minutes with 10 left gives the name, 2 and
		// 10.
		vto_toast_message(VTO_TOAST_WARNING,
				  lookup_text("MQTT.Max.Live.Time.Gavo.TorvuShopping.Left.Minute")
					  .arg(display)
					  .arg(maxMinutes / 60)
					  .arg(leftMinutes),
				  5000);
		return;
	}
	const QString endText = lookup_text("MQTT.Max.Live.Time.Gavo.TorvuShopping.End.Live").arg(display);
	if (getActivePlatforms().size() == 1) {
		stopMqtt(DualOutputBoth);
		// Kind 1 makes setLiveEndReason put "MQTT message " before the text; the general branch
		// uses kind 4, which keeps the text as it is.
		requestStopLive(QStringLiteral("end live because %1 live reach max live time").arg(display), 1,
				DualOutputBoth);
		vto_alert_error_message(VTOBasic::instance(), lookup_text("Alert.Title"), endText, QDialogButtonBox::Ok,
					QDialogButtonBox::Ok);
		return;
	}
	// Other platforms are still live, so only this one's channel changes its status and no stop is
	// requested.
	VTOChannelDataAPI::instance()->setChannelStatus(platform->getChannelUUID(), LoginError);
	vto_toast_message(VTO_TOAST_WARNING, endText, 5000);
}

// The counterpart of onMaxLiveTimeNotice for a limit that arrives as a message rather than from a
// local timer.
void VTOPlatformApi::notifyZrb2bLiveLeftMinutes(const QJsonObject &notice)
{
	// An absent or non-numeric field reads as 0, and a leftMinutes of 0 takes the branch that ends
	// the live.
	const int left = notice.value(QLatin1String("leftMinutes")).toInt(0);
	const int limit = notice.value(QLatin1String("liveLimitMinutes")).toInt(0);
	VTOPlatformBase *platform = getActivePlatformZRB2B();
	if (!platform) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "mqtt max live time status: notifyLiveLeftMinutes channel name is invalid , maxLiveTime is %d "
			 ", "
			 "leftMinutes is %d",
			 limit, left);
		return;
	}
	// Kept in a local because the log call needs its pointer, and reused in the end reason.
	const QByteArray service = platform_display_utf8(platform);
	log_info(false, k_module, __FILE__, __LINE__,
		 "mqtt max live time status: notifyLiveLeftMinutes channel name is %s , maxLiveTime is %d , "
		 "leftMinutes is %d",
		 service.constData(), limit, left);
	const QString display = translatePlatformName(platform->getChannelName());
	if (left < 1) {
		// The analytics call comes before the stop request, while the live is still up.
		sendLiveAnalog(true, {}, 0);
		stopMqtt(DualOutputBoth);
		requestStopLive(QStringLiteral("end live because %1 receive mqtt NOTICE_LONG_BROADCAST")
					.arg(QString::fromUtf8(service)),
				1, DualOutputBoth);
		VTOAlertView::warning(nullptr, lookup_text("Alert.Title"),
				      lookup_text("MQTT.Max.Live.Time.Gavo.TorvuShopping.End.Live").arg(display),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	vto_toast_message(
		VTO_TOAST_WARNING,
		lookup_text("MQTT.Max.Live.Time.Gavo.TorvuShopping.Left.Minute").arg(display).arg(limit / 60).arg(left),
		5000);
}

// Stores why the live ends. Kind 4 keeps the text, 1 and 3 add a prefix, and any other kind
// changes only the number and leaves an earlier text standing. onPrepareFinish fills in a default
// if the text is still empty.
void VTOPlatformApi::setLiveEndReason(const QString &text, int kind)
{
	liveEndReasonKind = kind;
	if (kind == 4)
		liveEndReason = text;
	else if (kind == 1)
		liveEndReason = QStringLiteral("MQTT message ") + text;
	else if (kind == 3)
		liveEndReason = QStringLiteral("OBS message ") + text;
}

void VTOPlatformApi::applyStreamUrlOverride()
{
	const VTOPlatformList active = getActivePlatforms();
	// An override applies only to a sole active platform whose type is not 0; otherwise
	// streamServer keeps its value.
	if (active.size() != 1 || active.front()->getServiceType() == 0)
		return;
	const QString url = urlOverrides.value(platform_settings_name(active.front()->getServiceType()));
	if (!url.isEmpty())
		active.front()->streamServer = url.toStdString();
}

void VTOPlatformApi::startGeneralMaxLiveTimer()
{
	// Frees an earlier holder first; overwriting the pointer would leak it and leave its timer
	// running.
	stopGeneralMaxLiveTimer();
	const VTOSyncServerManager::LiveTimeLimit limit = VTOSyncServerManager::instance()->getPlatformLiveTimeLimit(
		!relayLive, QStringLiteral("General_Platform"));
	log_info(false, "main/end", __FILE__, __LINE__,
		 "mqtt max live time status: start general platform max live timer, maxLiveMinutes is %d",
		 limit.maxLiveMinutes);
	// This object exists only to carry the shared timer and is not added to platformList.
	// generalMaxLiveHolder owns it until stopGeneralMaxLiveTimer deletes it.
	generalMaxLiveHolder = new VTOPlatformRtmp;
	// Brought to this object's thread before its timer is set up.
	generalMaxLiveHolder->moveToThread(thread());
	generalMaxLiveHolder->setupMaxLiveTimer(limit.maxLiveMinutes, limit.countdownReminderMinutesList);
}

// A null holder means that no timer runs, so repeated calls do nothing.
void VTOPlatformApi::stopGeneralMaxLiveTimer()
{
	if (!generalMaxLiveHolder)
		return;
	generalMaxLiveHolder->stopMaxLiveTimer();
	delete generalMaxLiveHolder;
	generalMaxLiveHolder = nullptr;
}

// ---- Prepare ----------------------------------------------------------------------------

void VTOPlatformApi::onPrepareLive()
{
	changeOutputCount(1);
	// Must come before the checks: a refusal calls prepareLiveCallback(false), which does nothing
	// unless the status is PrepareLive.
	setLiveStatus(PrepareLive);
	// In both results 0 means undecided, 1 success and 2 failure. checkAllPlatformsLiveStarted
	// relies on the 0 to decide only once per live.
	apiPreparedResult = 0;
	apiStartedResult = 0;
	liveEndReason.clear();
	liveEndReasonKind = 0;
	relayLive = true;
	stepCount = 0;
	mqttStarted = false;
	urlOverrides.clear();
	failedStarts.clear();
	// A payload of the last live must not hide the same order in this one.
	lastMqttStat.clear();
	lastMqttStatus.clear();
	ignoreBroadcastEnd = false;

	VTOBasic *main = VTOBasic::instance();
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	const int cx = profile ? int(config_get_uint(profile, "Video", "OutputCX")) : 0;
	const int cy = profile ? int(config_get_uint(profile, "Video", "OutputCY")) : 0;
	// The shorter side counts: 1920x1080 and 1080x1920 both pass, 2560x1440 does not. Without a
	// profile both sides are 0 and pass.
	if (std::min(cx, cy) > 1080) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "%s output resolution greater 1080p(%dx%d) or contains kmova channel", k_prefix, cx, cy);
		relayLive = false;
	}
	// Several platforms need the relay, so above the limit they are refused; a single platform may
	// still go on with a direct push.
	if (!relayLive && getActivePlatforms().size() > 1) {
		showMultiplePlatformGreater1080pAlert();
		return;
	}

	sortPlatforms();
	const VTOPlatformList active = getActivePlatforms();
	// Everything below, up to active.front() at the end, relies on at least one platform.
	if (active.empty()) {
		log_info(false, k_module, __FILE__, __LINE__, "%s %s ActiveChannel list is Empty", k_prefix,
			 "VTOPlatformApi::onPrepareLive");
		prepareLiveCallback(false);
		return;
	}
	// Each dialog shows its step among the services; custom RTMP shows none.
	for (VTOPlatformBase *platform : active) {
		if (platform->getServiceType() != 0)
			platform->stepIndex = ++stepCount;
	}
	liveChannelUuids.clear();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	for (VTOPlatformBase *platform : active) {
		// resetLiveStatistics goes through this list once the stream has started.
		liveChannelUuids.push_back(platform->getChannelUUID());
		// What a relay did in an earlier live says nothing of this one.
		store->setChannelInfoValue(platform->getChannelUUID(), g_relayResult, 0);
		store->setChannelInfoValue(platform->getChannelUUID(), g_relayReason, QString());
		store->setChannelInfoValue(platform->getChannelUUID(), g_relaySetAside, false);
		log_info(false, k_module, __FILE__, __LINE__,
			 "%s Actived Platform channel uuid is %s , channel type name is %s , channel name is %s",
			 k_prefix, platform->getChannelUUID().toUtf8().constData(),
			 platform_display_utf8(platform).constData(), platform->getChannelName().toUtf8().constData());
	}
	// One platform needs no relay, even at a resolution the relay would accept.
	if (relayLive && active.size() == 1) {
		log_info(false, k_module, __FILE__, __LINE__, "%s single platform direct push streaming", k_prefix);
		relayLive = false;
	}
	QString message;
	if (!VTOServerStreamHandler::instance()->checkResolutionAndFps(message)) {
		emit alertShown(message);
		VTOAlertView::Button answer =
			VTOAlertView::warning(VTOBasic::instance(), lookup_text("Alert.Title"), message,
					      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		// The resolution cannot change while recording.
		if (recordingActive)
			answer = QDialogButtonBox::Cancel;
		// The warning ran an event loop, and the application may have begun to close during it;
		// nothing further is touched then.
		if (vto_get_app_exiting())
			return;
		VTOServerStreamHandler *handler = VTOServerStreamHandler::instance();
		log_info(false, k_module, __FILE__, __LINE__,
			 "%s %s resolution(%s|%s) and fps(%s) not support, isRecording(%s)", k_prefix,
			 "VTOPlatformApi::onPrepareLive", handler->getOutputResolution(false).toUtf8().constData(),
			 handler->getOutputResolution(true).toUtf8().constData(),
			 handler->getOutputFps().toUtf8().constData(), recordingActive ? "true" : "false");
		// Ends the attempt before the guide opens, as in the 1080p alert.
		prepareLiveCallback(false);
		if (answer == QDialogButtonBox::Ok)
			ResolutionGuidePage::showResolutionGuide(VTOBasic::instance(), {},
								 &ResolutionGuidePage::confirmApplyResolution);
		return;
	}
	const size_t horizontalCount = getActivePlatformsOfHorizontal().size();
	// The bitrate maximum matters only if one output feeds two or more platforms. The check has
	// already alerted and called prepareLiveCallback(false) when it returns false, hence the bare
	// return; the next two checks work the same way.
	if ((horizontalCount > 1 || getActivePlatformsOfVertical().size() >= 2) && !checkOutputBitrateValid())
		return;
	if (!checkNetworkConnected())
		return;
	if (!checkTokensReachBackendSafely())
		return;
	resetPlatformsForLive();
	// This check only alerts, so the attempt is ended here.
	if (!checkZrb2bResources()) {
		prepareLiveCallback(false);
		return;
	}

	const bool dual = vto_is_dual_output_on();
	if (dual) {
		// Dual output pushes each canvas directly, and therefore needs exactly one platform on
		// each: two horizontal and one vertical are refused.
		relayLive = false;
		if (getActivePlatformsOfHorizontal().size() != 1 || getActivePlatformsOfVertical().size() != 1) {
			showAlert("DualOutput.Streaming.No.Platform");
			prepareLiveCallback(false);
			return;
		}
	}
	failedPlatforms.clear();
	// requestStopLive remembers here which output was asked to stop. A value left from the last
	// live would make the first single-output stop end both outputs.
	stopRequested[0] = stopRequested[1] = false;
	log_info(false, "main/output", __FILE__, __LINE__, "Is dualOutput mode: %s", dual ? "true" : "false");
	// Only the first platform is called; the outcome comes back through prepareLiveCallback.
	active.front()->onPrepareLive(true);
}

// Returns 0 when the profile, the encoder file or its settings cannot be read.
// checkOutputBitrateValid lets 0 pass, so an unknown bitrate does not block a live.
int VTOPlatformApi::getCurrentVideoBitrate() const
{
	VTOBasic *main = VTOBasic::instance();
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	if (!profile)
		return 0;
	const char *mode = config_get_string(profile, "Output", "Mode");
	if (mode && strcmp(mode, "Advanced") == 0) {
		char path[512];
		if (main->ProfileFilePath(path, sizeof(path), "streamEncoder.json") <= 0)
			return 0;
		// The "bak" argument lets libobs fall back to the backup copy when the main file cannot be
		// loaded. The wrapper releases the settings on return.
		OBSDataAutoRelease settings = obs_data_create_from_json_file_safe(path, "bak");
		return settings ? int(obs_data_get_int(settings, "bitrate")) : 0;
	}
	// Any mode other than "Advanced", an unset one included, reads the simple output's value.
	return int(config_get_int(profile, "SimpleOutput", "VBitrate"));
}

bool VTOPlatformApi::checkOutputBitrateValid()
{
	const int maximum = VTOSyncServerManager::instance()->getMultiplePlatformMaxBitrate();
	// Reaching the maximum is allowed: with a maximum of 6000, 6000 passes and 6001 is refused.
	const int current = getCurrentVideoBitrate();
	// A policy without a maximum (0 or less) limits nothing.
	if (maximum <= 0 || current <= maximum)
		return true;
	log_info(false, k_module, __FILE__, __LINE__, "%s %s max bitrate error, current bitrate: %d, max bitrate: %d",
		 k_prefix, "VTOPlatformApi::checkOutputBitrateValid", current, maximum);
	const QString text = lookup_text("Broadcast.Bitrate.Too.High").arg(maximum);
	// The finished text is emitted here, not the lookup key, because it contains the maximum.
	emit alertShown(text);
	VTOAlertView::warning(VTOBasic::instance(), lookup_text("Alert.Title"), text, QDialogButtonBox::Ok,
			      QDialogButtonBox::Ok);
	prepareLiveCallback(false);
	return false;
}

bool VTOPlatformApi::checkNetworkConnected()
{
	// A back end on this machine answers whatever the system says of the network.
	if (vto_backend_reachable())
		return true;
	log_info(false, k_module, __FILE__, __LINE__, "%s %s current network environment diabled", k_prefix,
		 "VTOPlatformApi::checkNetworkConnected");
	emit alertShown(QStringLiteral("login.check.note.network"));
	VTOAlertView::warning(VTOBasic::instance(), lookup_text("Alert.Title"), lookup_text("login.check.note.network"),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	// Puts the status back to Normal, so the caller only has to return.
	prepareLiveCallback(false);
	return false;
}

bool VTOPlatformApi::checkTokensReachBackendSafely()
{
	VTOPlatformList refused;
	// Collects all refused platforms first, so that one alert can name them together.
	for (VTOPlatformBase *platform : getActivePlatforms())
		if (platform->isTokenWithheldFromBackend())
			refused.push_back(platform);
	if (refused.empty())
		return true;
	const QString names = platform_channel_names_text(refused);
	log_warn(false, k_module, __FILE__, __LINE__,
		 "%s the back end is neither https nor this machine: no live without the sign-in of %s", k_prefix,
		 names.toUtf8().constData());
	emit alertShown(QStringLiteral("Live.Check.Token.Needs.Https"));
	VTOAlertView::warning(VTOBasic::instance(), lookup_text("Alert.Title"),
			      lookup_text("Live.Check.Token.Needs.Https").arg(names), QDialogButtonBox::Ok,
			      QDialogButtonBox::Ok);
	prepareLiveCallback(false);
	return false;
}

namespace {
config_t *g_global_config_for_testing = nullptr;
}

void VTOPlatformApi::setGlobalConfigForTesting(config_t *config)
{
	// The pointer is only borrowed; null brings back the real config.
	g_global_config_for_testing = config;
}

config_t *VTOPlatformApi::globalConfig()
{
	if (g_global_config_for_testing)
		return g_global_config_for_testing;
	return global_config();
}

// Checks the watermark and outro files for one kind of channel, and only if it is the sole active
// platform; other set-ups pass unchecked. On failure it alerts and returns false, and the caller
// ends the attempt.
bool VTOPlatformApi::checkZrb2bResources()
{
	const VTOPlatformList active = getActivePlatforms();
	if (active.size() != 1)
		return true;
	const VTOPlatformBase *platform = active.front();
	const QString name = platform->getFixPlatformName();
	if (name != QLatin1String("TORVU Cloud B2B") || platform->getChannelType() != ChannelType)
		return true;
	config_t *global = globalConfig();
	// The application's default: the watermark is on.
	const bool watermark = !global || config_get_bool(global, "General", "Watermark");
	VTOServerStreamHandler *handler = VTOServerStreamHandler::instance();
	// Passes when the outro is valid and the watermark is either off or valid. With the watermark
	// off, an invalid outro still fails.
	if (!(watermark && !handler->isWatermarkResourceValid(name)) && handler->isOutroResourceValid(name))
		return true;
	// Requests the files again before the alert, so that a later attempt may find them.
	VTOLoginDataHandler::instance()->reDownloadWaterMark();
	emit alertShown(QStringLiteral("Zrb2b.Watermark.Resource.Not.Existed"));
	VTOAlertView::warning(nullptr, lookup_text("Alert.Title"), lookup_text("Zrb2b.Watermark.Resource.Not.Existed"),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	return false;
}

void VTOPlatformApi::resetLiveStatistics()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	for (const QString &uuid : liveChannelUuids) {
		for (const QString &key : {g_viewers, g_likes, g_comments, g_totalViewers}) {
			// A key the service never reports stays absent: no "0" shown for it.
			if (store->getChannelInfo(uuid).contains(key))
				store->setChannelInfoValue(uuid, key, QStringLiteral("0"));
		}
	}
}

void VTOPlatformApi::prepareLiveCallback(bool value)
{
	// Several paths may report the same attempt; only the first finds PrepareLive, so the outcome
	// is decided once.
	if (liveStatus != PrepareLive)
		return;
	apiPreparedResult = value ? 1 : 2;
	log_info(false, k_module, __FILE__, __LINE__, "%s VTOPlatformApi call prepareLiveCallback method, value is %s",
		 k_prefix, value ? "true" : "false");
	// The status changes before the platforms are told, so code they run in onAllPrepareLive
	// already sees Prepared or Normal.
	setLiveStatus(value ? Prepared : Normal);
	for (VTOPlatformBase *platform : getActivePlatforms()) {
		platform->onAllPrepareLive(value);
		log_info(false, k_module, __FILE__, __LINE__,
			 "%s %s getApiPrepared() value is %d , channelLiveSeq is %d", k_prefix,
			 platform_display_utf8(platform).constData(), platform->getApiPrepared(),
			 platform->simulcastSeq);
	}
	if (!value) {
		// What the back end refused, told once per message.
		for (const auto &failed : failedStarts)
			VTOAlertView::warning(
				VTOBasic::instance(), lookup_text("Alert.Title"),
				QStringLiteral("%1: %2").arg(platform_channel_names_text(failed.second), failed.first));
		failedStarts.clear();
		// A failed preparation never reaches onLiveEnded, so the end is announced here, with both
		// outcomes false. livePrepared(false) follows it.
		emit liveEnded(false, false);
	}
	emit livePrepared(value);
}

// ---- Front-end events -------------------------------------------------------------------

void VTOPlatformApi::onFrontendEvent(enum obs_frontend_event event, void *registry)
{
	// A static callback for libobs; registry must be the VTOPlatformApi object itself, since it is
	// cast back unchecked.
	auto *api = static_cast<VTOPlatformApi *>(registry);
	const char *text = nullptr;
	void (VTOPlatformApi::*action)() = nullptr;
	switch (event) {
	case OBS_FRONTEND_EVENT_STREAMING_STARTED:
		text = "receive obs start streaming callback message";
		action = &VTOPlatformApi::onLiveStarted;
		break;
	case OBS_FRONTEND_EVENT_STREAMING_STOPPED:
		text = "receive obs stop streaming callback message";
		action = &VTOPlatformApi::onLiveStopped;
		break;
	case OBS_FRONTEND_EVENT_RECORDING_STARTED:
		text = "receive obs start recording callback message";
		action = &VTOPlatformApi::onRecordStarted;
		break;
	case OBS_FRONTEND_EVENT_RECORDING_STOPPED:
		text = "receive obs stop recording callback message";
		action = &VTOPlatformApi::onRecordStopped;
		break;
	case OBS_FRONTEND_EVENT_REPLAY_BUFFER_STARTED:
		text = "[LiveInfo] receive obs start replaybuffer callback message";
		action = &VTOPlatformApi::onReplayBufferStarted;
		break;
	case OBS_FRONTEND_EVENT_REPLAY_BUFFER_STOPPED:
		text = "[LiveInfo] receive obs stop replaybuffer callback message";
		action = &VTOPlatformApi::onReplayBufferStopped;
		break;
	case OBS_FRONTEND_EVENT_VIRTUALCAM_STARTED:
		text = "receive obs start virtual camera callback message";
		action = &VTOPlatformApi::onVirtualCamStarted;
		break;
	case OBS_FRONTEND_EVENT_VIRTUALCAM_STOPPED:
		text = "receive obs stop virtual camera callback message";
		action = &VTOPlatformApi::onVirtualCamStopped;
		break;
	default:
		// Other events leave without a log line and without outputStateChanged.
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "%s", text);
	(api->*action)();
	// Sent after the action, so listeners find the flags and the status already updated.
	emit api->outputStateChanged();
}

void VTOPlatformApi::onRecordStarted()
{
	recordingActive = true;
	sendRecordAnalog(true, {}, 0);
	// A recording alone also counts as "living" for the host, so its start sends the same event as
	// a live's.
	dispatch_host_event(VTO_FRONTEND_EVENT_LIVE_STATUS_LIVING);
	emit hostFrontendEvent(VTO_FRONTEND_EVENT_LIVE_STATUS_LIVING);
}

void VTOPlatformApi::onRecordStopped()
{
	recordingActive = false;
	// During a live the host must not hear "ended" yet. Since recordingActive is now false,
	// setLiveStatus sends it when the live returns to Normal.
	if (liveStatus != Normal)
		return;
	dispatch_host_event(VTO_FRONTEND_EVENT_LIVE_ENDED);
	emit hostFrontendEvent(VTO_FRONTEND_EVENT_LIVE_ENDED);
	// outputStopped tells that the last of live, recording, replay buffer and virtual camera has
	// ended; ensureStopOutput waits for it at exit. Each stop handler therefore tests the other
	// three.
	if (!replayBufferActive && !virtualCamActive)
		emit outputStopped();
}

void VTOPlatformApi::onReplayBufferStarted()
{
	replayBufferActive = true;
}

void VTOPlatformApi::onReplayBufferStopped()
{
	replayBufferActive = false;
	// No "ended" event for the host here: the replay buffer did not send a "living" event either.
	if (liveStatus == Normal && !recordingActive && !virtualCamActive)
		emit outputStopped();
}

void VTOPlatformApi::onVirtualCamStarted()
{
	virtualCamActive = true;
}

void VTOPlatformApi::onVirtualCamStopped()
{
	virtualCamActive = false;
	// With a recording still active nothing is emitted, and onRecordStopped does it later.
	if (liveStatus == Normal && !recordingActive && !replayBufferActive)
		emit outputStopped();
}

// ---- Start --------------------------------------------------------------------------------

void VTOPlatformApi::onLiveStarted()
{
	const VTOPlatformList active = getActivePlatforms();
	// A stream started outside the chain (controls dock, --startstreaming,
	// a plug-in) with nothing active is no live of ours: the store follows
	// the output by its events.
	if (active.empty() && liveStatus == Normal) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "receive obs push stream message, but the current active platform list is empty");
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "set platformApi live status is livestarted");
	// Set before the platforms are told, because checkAllPlatformsLiveStarted ignores answers in
	// any other status.
	setLiveStatus(LiveStarted);
	if (active.empty()) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "receive obs push stream message, but the current active platform list is empty");
		// Here a live was under way but has no platform left, so the start counts as failed.
		onAlLiveStarted(false);
		return;
	}
	for (VTOPlatformBase *platform : active)
		platform->onLiveStarted();
	resetLiveStatistics();
	// A rehearsal gets neither MQTT nor a time limit.
	if (!VTOChannelDataAPI::instance()->isRehearsal()) {
		VTOPlatformVelto *velto = VTOPlatformVelto::instance();
		if (vto_is_dual_output_on()) {
			// In dual output only an output with a live sequence above 0 gets its MQTT connection.
			if (velto->liveSeq(false) > 0)
				startMqttOfOutput(DualOutputHorizontal);
			if (velto->liveSeq(true) > 0)
				startMqttOfOutput(DualOutputVertical);
		} else {
			startMqttOfOutput(DualOutputHorizontal);
		}
		log_info(false, k_module, __FILE__, __LINE__, "start up platformApi living mqtt");
		mqttTimer.start();
		mqttStarted = true;
		startMaxLiveTimers();
	}
	// Covers platforms that had their result ready without reporting it; if the answers above
	// already settled the start, the call returns at once.
	checkAllPlatformsLiveStarted();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// The channels of platforms that failed during preparation are marked only now, when the
	// stream runs with the others.
	for (VTOPlatformBase *platform : failedPlatforms)
		store->setChannelStatus(platform->getChannelUUID(), LoginError);
	for (const auto &failed : failedStarts)
		vto_toast_message(
			VTO_TOAST_ERROR,
			QStringLiteral("%1: %2").arg(platform_channel_names_text(failed.second), failed.first), 5000);
	// Cleared so that each message is told once; a failed preparation shows the same list as
	// alerts instead.
	failedStarts.clear();
}

void VTOPlatformApi::checkAllPlatformsLiveStarted()
{
	// Answers given inside the start step already decided it: once only.
	if (liveStatus != LiveStarted || apiStartedResult != 0)
		return;
	const VTOPlatformList active = getActivePlatforms();
	if (active.empty()) {
		log_info(false, k_module, __FILE__, __LINE__, "live started callback current active platform is empty");
		onAlLiveStarted(false);
		return;
	}
	sendWebInitEvent();
	bool anyStarted = false;
	for (VTOPlatformBase *platform : active) {
		// 0 means no answer yet, so the decision waits for a later call. Results 1 and 2 together
		// start the live, 2 and 2 fail it, and 1 and 0 keep waiting.
		if (platform->getLiveStartResult() == 0)
			return;
		anyStarted = anyStarted || platform->getLiveStartResult() == 1;
	}
	onAlLiveStarted(anyStarted);
}

void VTOPlatformApi::onAlLiveStarted(bool value)
{
	// Written first, so that an answer given inside the loop below cannot decide the start a
	// second time.
	apiStartedResult = value ? 1 : 2;
	const VTOPlatformList active = getActivePlatforms();
	for (VTOPlatformBase *platform : active) {
		platform->onAlLiveStarted(value);
		// Undoes the timers that startMaxLiveTimers gave to single platforms.
		if (!value)
			platform->stopMaxLiveTimer();
		else
			log_info(false, k_module, __FILE__, __LINE__, "%s start living.",
				 platform_display_utf8(platform).constData());
	}
	if (value) {
		setLiveStatus(Living);
		log_info(false, k_module, __FILE__, __LINE__, "start living, streamType %s, liveStatus Start",
			 active.size() < 2 ? "singlePlatform" : "multiplePlatform");
	} else {
		// Both arguments are false: a live ended, and no page may open. If a recording goes on, a
		// toast can still appear.
		showEndView(false, false);
	}
	emit liveStarted(value);
}

// ---- Finish, stop, end ----------------------------------------------------------------------

void VTOPlatformApi::onPrepareFinish()
{
	// Relies on the order of the status values: anything after Living means that finishing has
	// already begun, so a second click or request is ignored.
	if (liveStatus > Living)
		return;
	setLiveStatus(PrepareFinish);
	// A limit, a message or the exit has set its reason before this point; an empty one therefore
	// means the user's click.
	if (liveEndReason.isEmpty())
		liveEndReason = QStringLiteral("Click finish button");
	const VTOPlatformList active = getActivePlatforms();
	// front() needs a platform; with none left the step completes itself. The stop and end steps
	// below do the same.
	if (active.empty())
		prepareFinishCallback();
	else
		active.front()->onPrepareFinish();
}

void VTOPlatformApi::prepareFinishCallback()
{
	if (liveStatus != PrepareFinish)
		return;
	// The status comes first: a stop event that arrives while liveToStop is being handled must
	// find a status that onLiveStopped accepts.
	setLiveStatus(ToStop);
	emit liveToStop();
}

void VTOPlatformApi::sendWebPermissionEvent(const VTOPlatformBase *platform, bool isPrivate) const
{
	// A null platform gives an empty name. QJsonObject sorts its keys, so the text reads
	// {"data":{"isPrivate":true,"platform":"..."},"type":"permission"}.
	const QJsonObject data{{"isPrivate", isPrivate},
			       {"platform", platform ? platform_code(platform->getServiceType()) : QString()}};
	const QJsonObject event{{"type", "permission"}, {"data", data}};
	vto_frontend_call_dispatch_js_event_cb(QStringLiteral("velto_events"),
					       QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
}

void VTOPlatformApi::onLiveStopped()
{
	// Prepared is included because a stream can stop before it ever started; it then runs through
	// the same end steps. A second stop event finds LiveStopped or later and is dropped.
	if (liveStatus < Prepared || liveStatus > ToStop) {
		log_warn(false, k_module, __FILE__, __LINE__, "onLiveStopped Unexpected status, %d", liveStatus);
		return;
	}
	setLiveStatus(LiveStopped);
	vto_frontend_call_dispatch_js_event_cb(QStringLiteral("velto_events"), QStringLiteral("{\"type\": \"end\"}"));
	// Messages and the shared limit timer end before the platforms' stop steps, so neither can ask
	// for another stop of this live.
	stopMqtt(DualOutputBoth);
	stopGeneralMaxLiveTimer();
	const VTOPlatformList active = getActivePlatforms();
	if (active.empty())
		liveStoppedCallback();
	else
		active.front()->onLiveStopped();
}

void VTOPlatformApi::liveStoppedCallback()
{
	// Drops an answer that comes twice: the first one has already moved the status on to
	// LiveEnded.
	if (liveStatus != LiveStopped)
		return;
	onLiveEnded();
}

void VTOPlatformApi::onLiveEnded()
{
	const VTOPlatformList active = getActivePlatforms();
	// A failed start of a stream begun outside the chain: nothing to end.
	if (active.empty() && liveStatus == Normal) {
		log_info(false, k_module, __FILE__, __LINE__, "stream ended with no live under way");
		return;
	}
	// Apart from the case above there is no check of the status, so an aborted live can enter here
	// without passing LiveStopped.
	setLiveStatus(LiveEnded);
	if (active.empty())
		liveEndedCallback();
	else
		active.front()->onLiveEnded();
}

void VTOPlatformApi::liveEndedCallback()
{
	// Normal is accepted as well as LiveEnded; in any other status the call has no effect.
	if (liveStatus != Normal && liveStatus != LiveEnded)
		return;
	emit enterLivePrepareState(false);
	// A live that was prepared but never started reports (true, false).
	emit liveEnded(apiPreparedResult == 1, apiStartedResult == 1);
	emit liveEndedForUi();
	// Follows the signals, so their listeners still see the old status. It also sends the host's
	// "ended" event unless a recording goes on.
	setLiveStatus(Normal);
	// Comes last because ensureStopOutput, which listens for this signal, counts the live as over
	// only once its status allows it.
	if (!recordingActive && !replayBufferActive && !virtualCamActive)
		emit outputStopped();
}
