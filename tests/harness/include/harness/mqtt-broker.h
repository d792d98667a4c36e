#pragma once
// A private MQTT broker for tests: mosquitto on 127.0.0.1 on a free port,
// with a password file and no anonymous access, plain or over TLS with a
// certificate for 127.0.0.1 from a CA made for it. mosquitto is a child of
// the thread that calls start() and is killed if that thread ends. Also a
// publisher on the broker through mosquittopp.

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <utility>

namespace vto::test {

class MqttBroker {
public:
	MqttBroker();
	~MqttBroker(); // stops the broker

	// Starts mosquitto and waits (bounded) until it accepts connections.
	bool start(const QString &user, const QString &password, bool tls = false);
	void stop();
	int port() const;
	// The CA that signed the broker's certificate; empty without TLS.
	QString caFile() const;
	// The broker's log: connections, refusals and subscriptions.
	QByteArray log() const;
	// Waits (events run) until some client's subscription to the topic was taken.
	bool waitSubscribed(const QString &topic, std::chrono::milliseconds bound) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

// Publishes one message at QoS 1 on 127.0.0.1:port and waits for the
// broker's acknowledgement; false when it was refused or not acknowledged
// within the bound. An empty user connects anonymously. caFile set: over
// TLS, verified against it.
bool mqttPublish(int port, const QString &user, const QString &password, const QString &topic,
		 const QByteArray &payload, const QString &caFile = {},
		 std::chrono::milliseconds bound = std::chrono::seconds(5));

// A client of a broker that takes every message of a topic filter (QoS 1)
// on a thread of its own, from start until it is destroyed.
class MqttSubscriber {
public:
	MqttSubscriber();
	~MqttSubscriber();
	MqttSubscriber(const MqttSubscriber &) = delete;
	MqttSubscriber &operator=(const MqttSubscriber &) = delete;
	// Connects and waits (bounded) until the subscription is taken.
	bool start(int port, const QString &user, const QString &password, const QString &filter);
	// (topic, payload) of what came, in order.
	QList<std::pair<QString, QByteArray>> messages() const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

// A self-signed CA (dir/ca.crt, dir/ca.key) made with openssl; the
// certificate's path, empty on failure.
QString makeTestCa(const QString &dir);

} // namespace vto::test
