/*
 * Starts an MQTT broker with one user and password and tries to publish to it with right and wrong
 * credentials, once in plain text and once over TLS. Each attempt is a row with the outcome
 * expected of mqttPublish(), and the TLS run adds clients that distrust or bypass the certificate.
 */
#include <harness/mqtt-broker.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QTcpSocket>

#include <chrono>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

bool brokerAccepts(int port)
{
	QTcpSocket socket;
	socket.connectToHost("127.0.0.1", port);
	return socket.waitForConnected(1000);
}

struct Attempt {
	const char *name;
	QString user;
	QString password;
	// 0 plain, 1 the broker's CA, 2 a CA that did not sign its certificate.
	int ca;
	bool taken;
};

class HarnessMqttBroker : public testing::TestWithParam<bool> {};

TEST_P(HarnessMqttBroker, TakesOnlyItsUserWithItsPassword)
{
	const bool tls = GetParam();
	MqttBroker broker;
	ASSERT_TRUE(broker.start("client", "right-pass", tls));
	// A second authority, made in its own folder, which has signed nothing the broker uses.
	const QString stranger = makeTestCa(makeTempDir("stranger"));
	ASSERT_FALSE(stranger.isEmpty());
	const std::vector<Attempt> attempts = {
		{"the user and its password", "client", "right-pass", tls ? 1 : 0, true},
		{"a wrong password", "client", "wrong-pass", tls ? 1 : 0, false},
		{"another user", "other", "right-pass", tls ? 1 : 0, false},
		{"anonymous", "", "", tls ? 1 : 0, false},
	};
	for (const Attempt &a : attempts) {
		// An empty path makes the client speak plain text; a file makes it use TLS and check the
		// broker against that authority.
		const QString ca = a.ca == 1 ? broker.caFile() : QString();
		EXPECT_EQ(mqttPublish(broker.port(), a.user, a.password, "t/1", "x", ca, 5s), a.taken) << a.name;
	}
	if (tls) {
		EXPECT_FALSE(mqttPublish(broker.port(), "client", "right-pass", "t/1", "x", {}, 3s))
			<< "plain text to the TLS listener";
		EXPECT_FALSE(mqttPublish(broker.port(), "client", "right-pass", "t/1", "x", stranger, 3s))
			<< "a CA that did not sign the broker";
	}
	broker.stop();
	// Connecting to the same port again shows that stop() closed the listener.
	EXPECT_FALSE(brokerAccepts(broker.port()));
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, HarnessMqttBroker, testing::Values(false, true));

} // namespace
