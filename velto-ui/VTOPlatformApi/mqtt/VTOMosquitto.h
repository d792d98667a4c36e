#pragma once
// The MQTT client of one output's live: subscribes to the three topics of
// the back-end live sequence number and hands every message, unchanged, to
// the platform core. Connecting, the network loop and the waits of stopping
// all run off the main thread.

#include <host-api/settings.h>

#include <QObject>
#include <QSemaphore>
#include <QString>

#include <mosquittopp.h>

#include <atomic>
#include <string>

class QThread;

// 0 horizontal, 1 vertical, 2 both (main/VTOOutputHandler.h).
enum DualOutputType : int;

class VTOMosquitto : public QObject, public mosqpp::mosquittopp {
	Q_OBJECT
public:
	// Takes the broker settings of this run; no Qt parent: stop() deletes it.
	explicit VTOMosquitto(DualOutputType outputType);
	~VTOMosquitto() override;

	// Connects and loops on a thread of its own. Called once.
	void start(int liveSeq);
	// Returns at once: a detached thread disconnects after the connection
	// attempt, waits for the network thread, then deletes both.
	void stop();
	// Network thread.
	void subscribeAll();

	DualOutputType outputType() const { return output; }
	static QString topicOf(int liveSeq, const char *kind);

signals:
	// Network thread; reaches the main thread queued, in order.
	void onMessage(const QString &topic, const QString &payload, DualOutputType outputType);

private:
	void on_connect(int rc) override;
	void on_disconnect(int rc) override;
	void on_message(const struct mosquitto_message *message) override;
	void runNetworkThread();

	int liveSeq = 0;
	QString brokerHost;
	QThread *networkThread = nullptr;
	QSemaphore connectSemaphore{0};
	const DualOutputType output;

	vto::settings::MqttBroker broker;
	bool tlsReady = false;
	// Written before the network thread starts: the log lines' video sequence.
	std::string videoSeqs;
	// Set by stop(): late connections are dropped, late messages not emitted.
	std::atomic<bool> stopping{false};
};
