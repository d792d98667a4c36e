#include "VTOMosquitto.h"

#include "log/log-wrappers.hpp"
#include "main/VTOOutputHandler.h"

#include <libbasekit/basekit.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>

#include <mosquitto.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr const char *k_module = "mqtt";
constexpr const char *k_flow = "LiveStatus";
constexpr int k_keep_alive_s = 10;
// A disconnect that meets the library's own reconnection can be lost: ask again.
constexpr int k_disconnect_retry_ms = 500;
// The library's own delay between two attempts.
constexpr int k_fatal_retry_ms = 1000;
constexpr int k_stop_look_ms = 20;

int thread_id()
{
	return static_cast<int>(::gettid());
}

} // namespace

#define MQTT_LOG(module, format, ...)                                                                                  \
	log_live_flow(false, VTO_LOG_INFO, module, k_flow, videoSeqs.c_str(), __FILE__, __LINE__, format, ##__VA_ARGS__)

VTOMosquitto::VTOMosquitto(DualOutputType outputType)
	: QObject(nullptr), mosqpp::mosquittopp(nullptr, true), output(outputType), broker(vto::settings::mqttBroker())
{
	const QByteArray user = broker.user.toUtf8();
	username_pw_set(user.constData(), broker.password.isEmpty() ? nullptr : broker.password.constData());
	threaded_set(true);
	if (!broker.tlsCaFile.isEmpty()) {
		const QByteArray ca = broker.tlsCaFile.toLocal8Bit();
		int rc = tls_set(ca.constData());
		if (rc == MOSQ_ERR_SUCCESS)
			rc = tls_opts_set(1 /* verify the peer */);
		if (rc == MOSQ_ERR_SUCCESS)
			rc = tls_insecure_set(false);
		tlsReady = rc == MOSQ_ERR_SUCCESS;
		if (!tlsReady)
			log_error(false, "PlatformService", __FILE__, __LINE__,
				  "MQTT status: the broker's CA file %s is not usable (%d); not connecting",
				  ca.constData(), rc);
	}
}

VTOMosquitto::~VTOMosquitto() = default;

QString VTOMosquitto::topicOf(int seq, const char *kind)
{
	const char *format = qstrcmp(kind, "status") == 0 ? "velto/live/%1/priv/%2" : "velto/live/%1/pub/%2";
	return QString::fromLatin1(format).arg(seq).arg(QLatin1String(kind));
}

void VTOMosquitto::start(int seq)
{
	liveSeq = seq;
	videoSeqs = std::to_string(seq);
	MQTT_LOG(k_module, "MQTT status: mqtt start main thread call connnect,Thread=%d ", thread_id());
	networkThread = QThread::create([this] { runNetworkThread(); });
	networkThread->start(QThread::InheritPriority);
}

void VTOMosquitto::runNetworkThread()
{
	MQTT_LOG(k_module, "MQTT status: mqtt start child thread call connnect,Thread=%d ", thread_id());
	brokerHost = broker.host;
	if (!broker.tlsCaFile.isEmpty() && !tlsReady) {
		// Never fall back to plain text: the password would travel in the clear.
		connectSemaphore.release();
		return;
	}
	const QByteArray host = brokerHost.toUtf8();
	const int rc = mosqpp::mosquittopp::connect(host.constData(), broker.port, k_keep_alive_s);
	if (vto_get_app_exiting())
		return;
	if (rc != MOSQ_ERR_SUCCESS)
		MQTT_LOG("PlatformService", "MQTT status: start connected mqtt error");
	MQTT_LOG(k_module, "MQTT status: mqtt start child thread loop.start,Thread=%d connect retCode: %d,mqttUrl=%s",
		 thread_id(), rc, host.constData());
	connectSemaphore.release();
	// Keeps the connection alive, retries a failed first attempt and
	// reconnects after a loss; returns once disconnect() was called. It
	// also returns at an error it takes for fatal, a refused TLS handshake
	// among them, which it then leaves unretried: the client goes on
	// trying until it is stopped, as after a failed first attempt.
	for (bool logged = false;;) {
		const int loopRc = loop_forever(-1, 1);
		if (loopRc == MOSQ_ERR_SUCCESS || stopping || vto_get_app_exiting())
			break;
		if (!std::exchange(logged, true))
			MQTT_LOG("PlatformService", "MQTT status: mqtt loop ended by error %d (%s), connecting again",
				 loopRc, mosquitto_strerror(loopRc));
		const QDeadlineTimer retry(k_fatal_retry_ms);
		while (!retry.hasExpired() && !stopping)
			QThread::msleep(k_stop_look_ms);
		if (stopping || vto_get_app_exiting())
			break;
		// The failed connection may still hold its socket: a new one, as
		// the library's own retry would make.
		reconnect();
	}
	if (!vto_get_app_exiting())
		MQTT_LOG(k_module, "MQTT status: mqtt start child thread loop.end,Thread=%d", thread_id());
}

void VTOMosquitto::on_connect(int rc)
{
	const QByteArray host = brokerHost.toUtf8();
	MQTT_LOG(k_module, "MQTT status: mqtt on_connect,Thread=%d,mqttUrl=%s,status=%d", thread_id(), host.constData(),
		 rc);
	if (stopping) {
		mosqpp::mosquittopp::disconnect();
		return;
	}
	subscribeAll();
}

void VTOMosquitto::subscribeAll()
{
	const QByteArray host = brokerHost.toUtf8();
	MQTT_LOG(k_module, "MQTT status: mqtt subscribe all ,Thread=%d,mqttUrl=%s", thread_id(), host.constData());
	for (const char *kind : {"stat", "status", "chat"}) {
		const QByteArray topic = topicOf(liveSeq, kind).toUtf8();
		subscribe(nullptr, topic.constData(), 0);
	}
}

void VTOMosquitto::on_disconnect(int rc)
{
	const QByteArray host = brokerHost.toUtf8();
	MQTT_LOG(k_module, "MQTT status: mqtt on_disconnect,Thread=%d,mqttUrl=%s,status=%d", thread_id(),
		 host.constData(), rc);
}

void VTOMosquitto::on_message(const struct mosquitto_message *message)
{
	if (!message || stopping)
		return;
	const QString topic = QString::fromUtf8(message->topic ? message->topic : "");
	const QByteArray payload(static_cast<const char *>(message->payload),
				 message->payload ? message->payloadlen : 0);
	emit onMessage(topic, QString::fromUtf8(payload), output);
}

void VTOMosquitto::stop()
{
	MQTT_LOG(k_module, "MQTT status: mqtt start stop,Thread=%d", thread_id());
	stopping = true;
	if (!networkThread) {
		deleteLater();
		return;
	}
	// std::thread raises std::system_error when it cannot start or detach.
	std::thread([this] {
		connectSemaphore.acquire();
		mosqpp::mosquittopp::disconnect();
		if (vto_get_app_exiting())
			return;
		while (!networkThread->wait(QDeadlineTimer(k_disconnect_retry_ms))) {
			if (vto_get_app_exiting())
				return;
			mosqpp::mosquittopp::disconnect();
		}
		MQTT_LOG(k_module, "MQTT status: mqtt end stop,Thread=%d", thread_id());
		// Nothing of this object is touched after these.
		networkThread->deleteLater();
		deleteLater();
	}).detach();
}
