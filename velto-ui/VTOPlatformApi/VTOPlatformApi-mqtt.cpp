// The MQTT clients of a live: one per output, started when the stream has
// started and stopped with the live or with one output's live; the time-out
// toast when no message came; the first look at each message; a broadcast
// its service ended.

#include "VTOPlatformApi.h"

#include "VTOBasic.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOOutputHandler.h"
#include "mqtt/VTOMosquitto.h"
#include "velto/VTOPlatformVelto.h"

#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QDialogButtonBox>

namespace {

constexpr const char *k_module = "PlatformService";
constexpr const char *k_flow = "LiveStatus";
constexpr int k_toast_ms = 5000;

int slot_of(DualOutputType output)
{
	return output == DualOutputVertical ? 1 : 0;
}

} // namespace

VTOMosquitto *VTOPlatformApi::getMqttClient(DualOutputType output) const
{
	return mqttClients[slot_of(output)].data();
}

void VTOPlatformApi::startMqttOfOutput(DualOutputType output)
{
	if (vto::settings::mqttBroker().host.isEmpty()) {
		if (!mqttOffLogged.exchange(true))
			log_info(false, k_module, __FILE__, __LINE__,
				 "MQTT status: no MQTT broker configured; live messages are off");
		return;
	}
	QPointer<VTOMosquitto> &slot = mqttClients[slot_of(output)];
	if (slot)
		slot->stop();
	auto *client = new VTOMosquitto(output);
	slot = client;
	connect(client, &VTOMosquitto::onMessage, this, &VTOPlatformApi::onMqttMessage);
	client->start(VTOPlatformVelto::instance()->liveSeq(output == DualOutputVertical));
}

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
	if (output == DualOutputBoth || (!mqttClients[0] && !mqttClients[1]))
		mqttTimer.stop();
}

void VTOPlatformApi::showMqttTimeoutToast()
{
	// Without a client (MQTT off) no message was to be waited for.
	if (!mqttClients[0] && !mqttClients[1])
		return;
	const VTOPlatformList active = getActivePlatforms();
	if (active.size() == 1 && active.front()->getServiceType() == 2)
		return;
	for (VTOPlatformBase *platform : active) {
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
	mqttTimer.stop();
	// Still queued when the live's clients were stopped.
	if (!mqttClients[0] && !mqttClients[1])
		return;
	emit mqttMessageReceived(topic, payload, int(outputType));

	const std::string seqs = VTOPlatformVelto::instance()->getVideoSeqsText();
	const QByteArray topicText = topic.toUtf8();
	const QByteArray payloadText = payload.toUtf8();
	const auto logBoth = [&](const char *withPayload, const char *withoutPayload) {
		// The payload may carry chat lines and names: personal records only.
		log_live_flow(true, VTO_LOG_INFO, k_module, k_flow, seqs.c_str(), __FILE__, __LINE__, withPayload,
			      topicText.constData(), payloadText.constData());
		log_live_flow(false, VTO_LOG_INFO, k_module, k_flow, seqs.c_str(), __FILE__, __LINE__, withoutPayload,
			      topicText.constData());
	};
	if (topic.endsWith(QLatin1String("stat"))) {
		if (payload == lastMqttStat)
			return;
		logBoth("mqtt-stat: %s-%s", "mqtt-stat: %s");
		lastMqttStat = payload;
		// TODO(VTOPlatformApi MQTT handling): onMqttStat with the parsed object.
	} else if (topic.endsWith(QLatin1String("status"))) {
		if (payload == lastMqttStatus)
			return;
		logBoth("mqtt-status:%s-%s", "mqtt-status: %s");
		lastMqttStatus = payload;
		// TODO(VTOPlatformApi MQTT handling): onMqttStatus with the parsed object and the output; its
		// REQUEST_BROADCAST_END goes to onBroadcastEndRequest.
	} else if (topic.endsWith(QLatin1String("chat"))) {
		logBoth("mqtt-chat:%s-%s", "mqtt-chat: %s");
		// TODO(VTOPlatformApi MQTT handling): onMqttChat with the payload.
	}
}

void VTOPlatformApi::onBroadcastEndRequest(VTOPlatformBase *platform, DualOutputType output, const QJsonObject &message)
{
	const QString live = platform ? platform_display_name(platform->getServiceType()) : QString();
	const QByteArray liveText = live.toUtf8();
	if (ignoreBroadcastEnd) {
		ignoreBroadcastEnd = false;
		log_info(false, k_module, __FILE__, __LINE__,
			 "mqtt ignore REQUEST_BROADCAST_END message, livePlatform is %s", liveText.constData());
		return;
	}
	const QString displayName = platform ? platform->getChannelName() : QString();
	log_info(false, k_module, __FILE__, __LINE__,
		 "mqtt receive REQUEST_BROADCAST_END message, livePlatform is %s , displayPlatformName is %s , "
		 "zorpAlertContent is %s",
		 liveText.constData(), displayName.toUtf8().constData(),
		 message.value(QStringLiteral("alertContent")).toString().toUtf8().constData());

	const VTOAlertView::ButtonMap buttons{
		{QDialogButtonBox::Ok, lookup_text("MQTT.Request.Broadcast.End.End.Button")},
		{QDialogButtonBox::Cancel, lookup_text("MQTT.Request.Broadcast.End.Continue.Button")}};
	const VTOAlertView::Button answer = VTOAlertView::question(
		VTOBasic::instance(), lookup_text("Alert.Title"),
		lookup_text("MQTT.Request.Broadcast.End.Content").replace(QLatin1String("%1"), displayName), buttons,
		QDialogButtonBox::Cancel);
	// The live may have ended by other means while the question was open.
	if (answer != QDialogButtonBox::Ok || liveStatus < LiveStarted || liveStatus > ToStop)
		return;
	const QString reason =
		QStringLiteral("live abort because %1 receive mqtt REQUEST_BROADCAST_END message").arg(live);
	const QByteArray reasonText = reason.toUtf8();
	log_live_abort(false, VTO_LOG_WARN, k_module, k_flow, VTOPlatformVelto::instance()->getVideoSeqsText().c_str(),
		       reasonText.constData(), __FILE__, __LINE__, "%s", reasonText.constData());
	requestStopLive(reason, 4, output);
}
