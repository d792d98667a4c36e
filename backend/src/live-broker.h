#pragma once
// The broker of the lives' messages: a mosquitto of the back end's own on
// 127.0.0.1, with a password for the studio (which may only read the lives'
// topics) and one for the back end, both made anew at every start. The back
// end tells the studio through it what its relay does with each channel.

#include <QByteArray>
#include <QProcess>
#include <QString>

struct mosquitto;

namespace vto::backend {

class LiveBroker {
public:
	LiveBroker();
	~LiveBroker();
	LiveBroker(const LiveBroker &) = delete;
	LiveBroker &operator=(const LiveBroker &) = delete;

	// Starts mosquitto with its files in folder (made owner-only) and
	// connects to it. False (with why) when it cannot.
	bool start(const QString &folder, QString *why = nullptr);
	void stop();
	bool running() const { return client != nullptr; }
	int port() const { return brokerPort; }
	qint64 processId() const { return broker.processId(); }

	// At least once; retained messages are what a later subscriber gets first.
	bool publish(const QByteArray &topic, const QByteArray &payload, bool retain = false);

	// The "[mqtt]" group that points the studio here.
	QByteArray serviceSettings() const;

private:
	QProcess broker;
	struct mosquitto *client = nullptr;
	QString folder;
	QByteArray studioPassword;
	int brokerPort = 0;
};

} // namespace vto::backend
