// The MQTT clients of a live: one per output, started when the stream has
// started and stopped with the live or with one output's live; the time-out
// toast when no message came; the first look at each message; a broadcast
// its service ended.

#include "VTOPlatformApi.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"
#include "mqtt/VTOMosquitto.h"
#include "mqtt/VTOMqttMessages.h"
#include "velto/VTOPlatformVelto.h"

#include <host-api/frontend-events.h>
#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libwidgetkit/VTOAlertView.h>

#include "afreecatv/VTOPlatformAfreecaTV.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <host-api/host-api.h>
#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <obs-frontend-api.h>

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

constexpr const char *k_module = "PlatformService";
constexpr const char *k_flow = "LiveStatus";
constexpr int k_toast_ms = 5000;

// Gives the index into the per-output arrays. Only DualOutputVertical maps to 1; DualOutputBoth
// falls to 0 like the horizontal output, so code that means both outputs has to address the two
// slots itself, as stopMqtt does.
int slot_of(DualOutputType output)
{
	return output == DualOutputVertical ? 1 : 0;
}

} // namespace

// Null until startMqttOfOutput has filled the slot and again after stopMqtt, so callers must check
// the result. With DualOutputBoth it returns the client in slot 0.
VTOMosquitto *VTOPlatformApi::getMqttClient(DualOutputType output) const
{
	return mqttClients[slot_of(output)].data();
}

// Replaces the client of one output: a client still in the slot is stopped first, then a new one
// is connected and started with that output's live sequence number. Without a broker host the slot
// stays as it is.
void VTOPlatformApi::startMqttOfOutput(DualOutputType output)
{
	if (vto::settings::mqttBroker().host.isEmpty()) {
		// exchange returns the former value, so the line is logged on the first call only and not
		// for each output or each live while the flag stays set.
		if (!mqttOffLogged.exchange(true))
			log_info(false, k_module, __FILE__, __LINE__,
				 "MQTT status: no MQTT broker configured; live messages are off");
		return;
	}
	// A reference, so that the assignment below changes the member itself. The slot is a QPointer:
	// it does not own the client and turns null by itself if the client is destroyed.
	QPointer<VTOMosquitto> &slot = mqttClients[slot_of(output)];
	if (slot)
		slot->stop();
	auto *client = new VTOMosquitto(output);
	slot = client;
	// Connected before start, so that no message can be emitted while nobody listens.
	connect(client, &VTOMosquitto::onMessage, this, &VTOPlatformApi::onMqttMessage);
	client->start(VTOPlatformVelto::instance()->liveSeq(output == DualOutputVertical));
}

// Stops one output's client, or both, and empties the slot. The empty slot matters as much as the
// stop: onMqttMessage and showMqttTimeoutToast take two null slots to mean that MQTT is off.
void VTOPlatformApi::stopMqtt(DualOutputType output)
{
	if (output == DualOutputHorizontal || output == DualOutputBoth) {
		if (mqttClients[0])
			mqttClients[0]->stop();
		mqttClients[0] = nullptr;
	}
	if (output == DualOutputVertical || output == DualOutputBoth) {
		if (mqttClients[1])
			mqttClients[1]->stop();
		mqttClients[1] = nullptr;
	}
	// The timer is shared by both outputs, so it goes on while one client is left. With both
	// running, stopping the horizontal one keeps the timer; stopping the vertical one after it
	// ends the wait.
	if (output == DualOutputBoth || (!mqttClients[0] && !mqttClients[1]))
		mqttTimer.stop();
}

// Shows at most one toast, however many platforms are active, because the loop returns after the
// first platform that counts.
void VTOPlatformApi::showMqttTimeoutToast()
{
	// Without a client (MQTT off) no message was to be waited for.
	if (!mqttClients[0] && !mqttClients[1])
		return;
	// A lone platform of service type 2 gets no toast, while type 2 next to another platform does
	// count in the loop below.
	const VTOPlatformList active = getActivePlatforms();
	if (active.size() == 1 && active.front()->getServiceType() == 2)
		return;
	for (VTOPlatformBase *platform : active) {
		// Types 6 and 0 do not count. Active types 6, 0 and 1 give a toast on reaching 1; types 6
		// and 0 alone, or an empty list, give none.
		const int type = platform->getServiceType();
		if (type == 6 || type == 0)
			continue;
		log_info(false, k_module, __FILE__, __LINE__, "no MQTT message in %d ms of the live",
			 mqttTimer.interval());
		vto_toast_message(VTO_TOAST_ERROR, lookup_text("MQTT.Timeout"), k_toast_ms);
		return;
	}
}

void VTOPlatformApi::onMqttMessage(const QString &topic, const QString &payload, DualOutputType outputType)
{
	// Any message ends the wait, whatever its topic or content, so this comes before every early
	// return.
	mqttTimer.stop();
	// Still queued when the live's clients were stopped.
	if (!mqttClients[0] && !mqttClients[1])
		return;
	// Emitted ahead of the topic switch and the repeat checks: receivers also get repeated
	// payloads and topics that nothing below handles.
	emit mqttMessageReceived(topic, payload, int(outputType));

	const std::string seqs = VTOPlatformVelto::instance()->getVideoSeqsText();
	const QByteArray topicText = topic.toUtf8();
	const QByteArray payloadText = payload.toUtf8();
	// Writes each message twice, to the personal record with topic and payload and to the general
	// one with the topic only. The first format therefore needs two %s and the second exactly one.
	const auto logBoth = [&](const char *withPayload, const char *withoutPayload) {
		// The payload may carry chat lines and names: personal records only.
		log_live_flow(true, VTO_LOG_INFO, k_module, k_flow, seqs.c_str(), __FILE__, __LINE__, withPayload,
			      topicText.constData(), payloadText.constData());
		log_live_flow(false, VTO_LOG_INFO, k_module, k_flow, seqs.c_str(), __FILE__, __LINE__, withoutPayload,
			      topicText.constData());
	};
	switch (mqtt_messages::topicKind(topic)) {
	case mqtt_messages::Topic::Stat:
		// Only the directly preceding payload is remembered, in one member for both outputs. The
		// sequence A, A, B, A is handled as A, B, A, and the same text coming from the other
		// output's client is dropped too.
		if (payload == lastMqttStat)
			return;
		logBoth("mqtt-stat: %s-%s", "mqtt-stat: %s");
		lastMqttStat = payload;
		onMqttStat(payloadText);
		break;
	case mqtt_messages::Topic::Status:
		if (payload == lastMqttStatus)
			return;
		logBoth("mqtt-status:%s-%s", "mqtt-status: %s");
		// Orders are acted on only while living: one sent before must still
		// count when it is sent again then.
		if (liveStatus == Living)
			lastMqttStatus = payload;
		onMqttStatus(payloadText, outputType);
		break;
	case mqtt_messages::Topic::Chat:
		// Chat has no repeat check, since two equal chat payloads may be two real messages.
		logBoth("mqtt-chat:%s-%s", "mqtt-chat: %s");
		onMqttChat(payload);
		break;
	case mqtt_messages::Topic::Other:
		break;
	}
}

namespace {

QString mqtt_display_name(const VTOPlatformBase *platform)
{
	return translatePlatformName(platform->getChannelName());
}

QByteArray mqtt_service_name(const VTOPlatformBase *platform)
{
	return platform_display_name(platform->getServiceType()).toUtf8();
}

// Asks the channel store afresh each time, because handling an earlier entry or message may have
// changed the status.
bool mqtt_is_valid(const VTOPlatformBase *platform)
{
	return VTOChannelDataAPI::instance()->getChannelStatus(platform->getChannelUUID()) == channel_data::Valid;
}

// Takes a channel out of the live's message handling without stopping the live: with LoginError,
// mqtt_is_valid is false from then on, until the status is set back to Valid.
void mqtt_reset_status(const VTOPlatformBase *platform)
{
	VTOChannelDataAPI::instance()->setChannelStatus(platform->getChannelUUID(), channel_data::LoginError);
}

// What the relay did with a channel, for its tile and the live's summary.
void mqtt_note_relay_missed(const VTOPlatformBase *platform, const QString &reason)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString uuid = platform->getChannelUUID();
	// A channel that was reached before becomes RelayLost, any other RelayNotReached. RelayLost
	// counts as reached, so a second failure in a row keeps RelayLost instead of falling back to
	// RelayNotReached. A missing value reads as 0.
	const int before = store->getChannelInfoValue<int>(uuid, channel_data::g_relayResult, 0);
	const bool reached = before == channel_data::RelayReached || before == channel_data::RelayLost;
	store->setChannelInfoValue(uuid, channel_data::g_relayResult,
				   reached ? channel_data::RelayLost : channel_data::RelayNotReached);
	store->setChannelInfoValue(uuid, channel_data::g_relayReason, reason);
	// Marks that the LoginError status set afterwards comes from the relay, which is what allows
	// mqtt_note_relay_reached to undo it.
	store->setChannelInfoValue(uuid, channel_data::g_relaySetAside, true);
}

// A channel set aside for the relay's sake takes its place again once the
// relay reaches it (its server came up late, or came back).
void mqtt_note_relay_reached(const VTOPlatformBase *platform)
{
	// For BROADCAST_STATUS this runs before the validity check, so a channel restored here gets
	// that same message passed to its handler.
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString uuid = platform->getChannelUUID();
	const QVariantMap record = store->getChannelInfo(uuid);
	store->setChannelInfoValue(uuid, channel_data::g_relayResult, channel_data::RelayReached);
	store->setChannelInfoValue(uuid, channel_data::g_relayReason, QString());
	// Without the mark the status stays untouched: a LoginError with another cause must not be
	// cleared by the relay's success. A status that has meanwhile changed to something other than
	// LoginError is also kept, though the mark is removed.
	if (record.value(channel_data::g_relaySetAside).toBool()) {
		store->setChannelInfoValue(uuid, channel_data::g_relaySetAside, false);
		if (record.value(channel_data::g_channelStatus).toInt() == channel_data::LoginError)
			store->setChannelStatus(uuid, channel_data::Valid);
	}
}

QString mqtt_indented(const QJsonObject &object)
{
	return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// No is the answer that ends the live.
bool mqtt_ask_end(const QString &text)
{
	const VTOAlertView::ButtonMap buttons{
		{QDialogButtonBox::No, lookup_text("MQTT.Request.Broadcast.End.End.Button")},
		{QDialogButtonBox::Yes, lookup_text("MQTT.Request.Broadcast.End.Continue.Button")}};
	// Only an explicit No ends the live. Any other result, such as the dialog being closed without
	// that button, lets it go on.
	return VTOAlertView::warning(nullptr, lookup_text("Alert.Title"), text, buttons, QDialogButtonBox::NoButton) ==
	       QDialogButtonBox::No;
}

} // namespace

// Hands each service's counters to its active platform; entries without one are skipped. The
// handler's return value decides whether the counters also go into the channel store.
void VTOPlatformApi::onMqttStat(const QByteArray &payload)
{
	for (const mqtt_messages::Stat &stat : mqtt_messages::readStat(payload)) {
		VTOPlatformBase *platform = getActivePlatformByType(stat.serviceType);
		if (platform && platform->handleMqttMessage(1, stat.counters))
			updateStatCounters(platform, stat.counters);
	}
}

// Which counters are stored, and under which keys, depends on the service type; statValues makes
// that choice and this only writes the pairs.
void VTOPlatformApi::updateStatCounters(VTOPlatformBase *platform, const QJsonObject &counters)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString uuid = platform->getChannelUUID();
	for (const auto &[key, value] : mqtt_messages::statValues(platform->getServiceType(), counters))
		store->setChannelInfoValue(uuid, key, value);
}

// Sorts a status message by type: notices about the live as a whole are handled here, and every
// other type goes to onMqttStatusList, which works entry by entry.
void VTOPlatformApi::onMqttStatus(const QByteArray &payload, DualOutputType outputType)
{
	if (liveStatus != Living)
		return;
	const mqtt_messages::Status status = mqtt_messages::readStatus(payload);
	const QString &type = status.type;
	if (type == QLatin1String("NOTICE_LONG_BROADCAST")) {
		const int left = status.leftMinutes;
		const QString &live = status.noticePlatform;
		log_live_flow(false, VTO_LOG_INFO, k_module, k_flow,
			      VTOPlatformVelto::instance()->getVideoSeqsText().c_str(), __FILE__, __LINE__,
			      "Notice long leftMinutes is %d , livePlatform is %s, isLiving  is %s", left,
			      live.toUtf8().constData(), liveStatus == Living ? "true" : "false");
		// Zero minutes left makes onBroadcastEndRequest swallow the next end request; a notice
		// with, say, 10 minutes left clears the flag again. This holds for a notice of any
		// platform, not just the one tested below.
		ignoreBroadcastEnd = left == 0;
		if (live == QLatin1String("ZORP"))
			notifyZrb2bLiveLeftMinutes(status.notice);
	} else if (type == QLatin1String("LIVE_FINISHED_BY_PLATFORM")) {
		onLiveFinishedByPlatform(status);
	} else if (type == QLatin1String("AFREECATV_LIVE_CHAT_DISABLED")) {
		log_info(false, k_module, __FILE__, __LINE__, "mqtt receive afreecatv disabled chat message");
		if (VTOPlatformAfreecaTV *afreeca = getPlatformAfreecaTV()) {
			afreeca->m_IsChatDisabled = true;
			sendWebPermissionEvent(afreeca, afreeca->getIsChatDisabled());
		}
	} else if (type == QLatin1String("STAT_FINISHED_BY_NO_HEARTBEAT")) {
		log_info(false, k_module, __FILE__, __LINE__, "mqtt receive finished by no heartbeat message");
		// Only tells the user; the live itself is not stopped here.
		vto_toast_message(VTO_TOAST_ERROR, lookup_text("MQTT.FnishedByNoHeartbeat"), k_toast_ms);
	} else {
		onMqttStatusList(status, outputType);
	}
}

void VTOPlatformApi::onMqttStatusList(const mqtt_messages::Status &status, DualOutputType outputType)
{
	const QString &type = status.type;
	for (const mqtt_messages::StatusEntry &entry : status.entries) {
		// Entries are matched by simulcast sequence number, and one that belongs to no platform is
		// skipped without affecting the rest.
		VTOPlatformBase *platform = getPlatformBySimulcastSeq(entry.simulcastSeq);
		if (!platform)
			continue;
		// A handler may end the live: the entries after it find nothing to do.
		if (type == QLatin1String("REQUEST_BROADCAST_END")) {
			// The handler sees the entry first, and its true result asks for the general handling.
			// The same convention applies to the other message kinds whose result is tested.
			if (platform->handleMqttMessage(3, entry.entry))
				onBroadcastEndRequest(platform, outputType, status.reason);
		} else if (type == QLatin1String("REQUEST_ACCESS_TOKEN")) {
			// The handler runs before the validity test, so a channel that is no longer valid
			// still gets the message; only the token refresh is withheld.
			if (platform->handleMqttMessage(4, entry.entry) && mqtt_is_valid(platform))
				onRequestAccessToken(platform);
		} else if (type == QLatin1String("BROADCAST_STATUS")) {
			// The relay reached it: also a channel set aside for the relay's sake earlier.
			if (relayLive && parseBroadcastStatus(entry.broadcastStatus) == 1)
				mqtt_note_relay_reached(platform);
			// A channel no longer valid hears nothing of a broadcast's state.
			if (mqtt_is_valid(platform))
				platform->handleMqttMessage(6, entry.entry);
		} else if (type == QLatin1String("SIMULCAST_UNSTABLE")) {
			if (platform->handleMqttMessage(7, entry.entry) && mqtt_is_valid(platform)) {
				const int unstable = parseBroadcastStatus(entry.broadcastStatus);
				// Only this one leaves the others live: the channel is set aside.
				if (unstable == 5 && relayLive)
					mqtt_note_relay_missed(platform, entry.entry.value("failReason").toString());
				// Must follow the relay note: for status 5 this call sets the channel to
				// LoginError, and the note holds the mark that lets a later success restore it.
				onSimulcastUnstable(platform, unstable);
			}
		}
	}
}

// With one active platform the user is asked whether the whole live should end. With several, only
// this channel is set aside and the others stay live.
void VTOPlatformApi::onLiveFinishedByPlatform(const mqtt_messages::Status &status)
{
	constexpr const char *module = "main/end";
	const QJsonObject &reason = status.reason;
	const QJsonObject &message = status.message;
	const int seq = status.reasonSeq;
	const QByteArray live = status.reasonPlatform.toUtf8();
	VTOPlatformBase *platform = getPlatformBySimulcastSeq(seq);
	log_info(false, module, __FILE__, __LINE__,
		 "mqtt receive LIVE_FINISHED_BY_PLATFORM message, livePlatform is %s, channelLiveSeq is %d",
		 live.constData(), seq);
	if (!platform) {
		log_info(false, module, __FILE__, __LINE__, "mqtt platform is nullptr, simulcastSeq is %d", seq);
		return;
	}
	if (!mqtt_is_valid(platform)) {
		log_info(false, module, __FILE__, __LINE__, "mqtt platform is not valid, getChannelStatus() is %d",
			 VTOChannelDataAPI::instance()->getChannelStatus(platform->getChannelUUID()));
		return;
	}
	// Taken once before the handler and the status reset, so that neither can change which of the
	// two paths below is followed.
	const bool single = getActivePlatforms().size() == 1;
	if (single) {
		log_info(false, module, __FILE__, __LINE__,
			 "mqtt single platform receive LIVE_FINISHED_BY_PLATFORM message, livePlatform is %s, "
			 "channelLiveSeq is %d",
			 live.constData(), seq);
		// Makes a REQUEST_BROADCAST_END that follows be ignored once, so the user is not asked a
		// second time. It stays set even if the platform takes over below or the user chooses to
		// continue.
		ignoreBroadcastEnd = true;
	}
	// False means the platform deals with the end itself: no question, no toast and no status
	// change follow here.
	if (!platform->handleMqttMessage(2, message)) {
		log_info(false, module, __FILE__, __LINE__,
			 "mqtt platform itself control LIVE_FINISHED_BY_PLATFORM message, livePlatform is %s, "
			 "channelLiveSeq is %d",
			 live.constData(), seq);
		return;
	}
	const QString display = mqtt_display_name(platform);
	if (single) {
		if (!mqtt_ask_end(lookup_text("MQTT.Live.Finished.By.Platform.Content").arg(display, display)))
			return;
		// The live may have ended by other means while the question was open.
		if (liveStatus != Living)
			return;
		sendLiveAbortAnalog(getLiveAbortReason(7, {}),
				    getLiveAbortDetail(9, {{"jsonText", mqtt_indented(reason)}}), 9019);
		// Clients go before the stop request: with both slots empty, messages still queued are
		// dropped in onMqttMessage instead of acting on a live that is ending.
		stopMqtt(DualOutputBoth);
		requestStopLive(QStringLiteral("end live because %1 receive mqtt LIVE_FINISHED_BY_PLATFORM")
					.arg(platform->getChannelName()),
				1, DualOutputBoth);
		return;
	}
	vto_toast_message(VTO_TOAST_ERROR, lookup_text("MQTT.Live.Finished.By.Platform.Simulcast.Toast").arg(display),
			  k_toast_ms);
	const int type = platform->getServiceType();
	// The live goes on for the others, so a length limit timed for this platform must no longer
	// run.
	if (type == 6 || type == 8)
		platform->stopMaxLiveTimer();
	mqtt_reset_status(platform);
	// Kept in a local because the log fields below take a raw pointer into its bytes.
	const QByteArray service = mqtt_service_name(platform);
	log_ex(false, VTO_LOG_WARN, module, __FILE__, __LINE__,
	       {{"liveAbortService", service.constData()},
		{"liveAbortType", "live abort because mqtt LIVE_FINISHED_BY_PLATFORM"}},
	       "%s abort living.", service.constData());
	log_info(false, module, __FILE__, __LINE__, "mqtt multi platform receive %s LIVE_FINISHED_BY_PLATFORM",
		 platform->getChannelName().toUtf8().constData());
}

void VTOPlatformApi::onRequestAccessToken(VTOPlatformBase *platform)
{
	// State 2 suppresses the request, so repeated messages do not each set off another refresh.
	if (platform->tokenRefreshState == 2)
		return;
	log_live_flow(false, VTO_LOG_INFO, k_module, k_flow, VTOPlatformVelto::instance()->getVideoSeqsText().c_str(),
		      __FILE__, __LINE__, "mqtt REQUEST_ACCESS_TOKEN status:  %s receive REQUEST_ACCESS_TOKEN message",
		      mqtt_service_name(platform).constData());
	VTOPlatformVelto::instance()->mqttRequestRefreshToken(platform, {});
}

void VTOPlatformApi::onSimulcastUnstable(VTOPlatformBase *platform, int status)
{
	log_live_flow(false, VTO_LOG_INFO, k_module, k_flow, VTOPlatformVelto::instance()->getVideoSeqsText().c_str(),
		      __FILE__, __LINE__,
		      "mqtt receive SIMULCAST_UNSTABLE message, livePlatform is %s, broadcastStatus is %d",
		      mqtt_service_name(platform).constData(), status);
	// Statuses outside 4 to 7 are only logged. Of those inside, 5 sets aside this one channel,
	// while 4, 6 and 7 end the live on both outputs.
	if (status >= 4 && status <= 7)
		stopLiveBySimulcastUnstable(platform, status);
}

void VTOPlatformApi::stopLiveBySimulcastUnstable(VTOPlatformBase *platform, int status)
{
	const QString display = mqtt_display_name(platform);
	if (status == 5) {
		// The key never reaches the screen: whoever sees the toast sees the address only.
		const QString address = QString::fromStdString(
			vto_log_mask_url(getStreamPushUrl(platform).toStdString(), VTO_URL_STREAM_SERVER));
		vto_toast_message(VTO_TOAST_ERROR,
				  lookup_text("MQTT.Simulcast.Unstable.Cannot.Connect.Server").arg(display, address),
				  k_toast_ms);
		// The live goes on without this channel; returning here keeps it from reaching the stop
		// below.
		mqtt_reset_status(platform);
		return;
	}
	sendLiveAbortAnalog(getLiveAbortReason(9, {}), getLiveAbortDetail(11, {}), 9026);
	stopMqtt(DualOutputBoth);
	requestStopLive(QStringLiteral("simulcast_unstable status is %1").arg(status), 1, DualOutputBoth);
	// Comes last because the alert waits for the user's answer, and the stop request should not
	// wait with it.
	VTOAlertView::warning(VTOBasic::instance(), lookup_text("Alert.Title"),
			      lookup_text("LiveInfo.live.error.stoped.byRemote").arg(display), QDialogButtonBox::Ok,
			      QDialogButtonBox::Ok);
}

// Collects the lines the active platforms accept and passes them on as one event, in the order
// they came.
void VTOPlatformApi::onMqttChat(const QString &payload)
{
	QJsonArray kept;
	for (const mqtt_messages::ChatLine &chat : mqtt_messages::readChat(payload.toUtf8())) {
		VTOPlatformBase *platform = getActivePlatformByCode(chat.livePlatform);
		if (!platform || !platform->acceptMqttChat(chat.line))
			continue;
		log_live_flow(false, VTO_LOG_INFO, k_module, k_flow,
			      VTOPlatformVelto::instance()->getVideoSeqsText().c_str(), __FILE__, __LINE__,
			      "mqtt-status: %s receive mqtt chat message", chat.livePlatform.toUtf8().constData());
		kept.append(chat.line);
	}
	// A payload whose lines were all refused, or that held none, sends no event at all.
	if (kept.isEmpty())
		return;
	// The message value is the array as JSON text, not a nested array, so a receiver has to parse
	// twice: first the event, then this string.
	const QJsonObject data{{"message", QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Indented))}};
	const QJsonObject event{{"type", "chat"}, {"data", data}};
	vto_frontend_call_dispatch_js_event_cb(QStringLiteral("velto_events"),
					       QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Indented)));
	// The signal carries only the data object, without the type wrapper that the script event has.
	emit sendWebChatDataJsonObject(data);
}

// Carries out a request to end the broadcast of one output. Whether the user is asked, alerted or
// just shown a toast depends on two things: whether this is the last output still live, and
// whether the error tables have a text for the given reason.
void VTOPlatformApi::onBroadcastEndRequest(VTOPlatformBase *platform, DualOutputType output, const QJsonObject &reason)
{
	constexpr const char *module = "main/end";
	const QString service = platform ? platform_display_name(platform->getServiceType()) : QString();
	const QByteArray serviceText = service.toUtf8();
	if (ignoreBroadcastEnd) {
		// The flag is good for one request: the first after it was set is dropped, the next one is
		// acted on.
		ignoreBroadcastEnd = false;
		log_info(false, module, __FILE__, __LINE__,
			 "mqtt ignore REQUEST_BROADCAST_END message, livePlatform is %s", serviceText.constData());
		return;
	}
	const QString display = platform ? mqtt_display_name(platform) : QString();
	VTOErrorHandler::ExtraData extra;
	const QString fixName = platform ? platform->getFixPlatformName() : QString();
	extra.extraValues.insert(QStringLiteral("platform"), fixName);
	extra.platforms = QStringList{display};
	// Looks up the server's reason as if it were a failed request's response, with the platform
	// names as extra values for the text.
	const VTOErrorHandler::RetData found = vto::service::failureRecord(
		0, QJsonDocument(reason).toJson(QJsonDocument::Indented), 0, QStringLiteral("mqtt"), extra);
	// Only a text the tables hold for the server's reason is its alert, not
	// the general "request failed" every lookup falls back to.
	const QString alertText = found.isExactMatch ? found.alertMsg : QString();

	bool lastOutput = true;
	if (vto_is_dual_output_on() && output != DualOutputBoth) {
		// The index of the opposite output. For a vertical request it is 0, and the vertical one
		// counts as last if the horizontal was already asked to stop or has no live sequence
		// number.
		const int other = output == DualOutputVertical ? 0 : 1;
		lastOutput = stopRequested[other] || VTOPlatformVelto::instance()->liveSeq(other == 1) == 0;
	}
	log_info(false, module, __FILE__, __LINE__,
		 "mqtt receive REQUEST_BROADCAST_END message, livePlatform is %s , displayPlatformName is %s , "
		 "zorpAlertContent is %s",
		 serviceText.constData(), display.toUtf8().constData(), alertText.toUtf8().constData());

	// The user is asked only when this is the last output and no specific text exists. In the
	// other cases the output ends without a question. After the answer the status is checked
	// again, since the live may have ended meanwhile; the range test relies on the enum order from
	// LiveStarted to Living.
	bool end = true;
	if (lastOutput && alertText.isEmpty())
		end = mqtt_ask_end(lookup_text("MQTT.Request.Broadcast.End.Content").arg(display, display)) &&
		      liveStatus >= LiveStarted && liveStatus <= Living;
	if (end) {
		sendLiveAbortAnalog(getLiveAbortReason(8, {}),
				    getLiveAbortDetail(10, {{"jsonText", mqtt_indented(reason)}}), 9018);
		// Only this output's client stops, so with dual output the other one keeps receiving its
		// messages.
		stopMqtt(output);
		requestStopLive(
			QStringLiteral("live abort because %1 receive mqtt REQUEST_BROADCAST_END message").arg(service),
			1, output);
	}
	if (alertText.isEmpty())
		return;
	// The alert waits for the user, which is acceptable once nothing is live any more. While the
	// other output still runs, a toast tells the same without holding anything up.
	if (lastOutput)
		VTOAlertView::warning(nullptr, lookup_text("Alert.Title"), alertText, QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
	else
		vto_toast_message(VTO_TOAST_ERROR, alertText, k_toast_ms);
}
