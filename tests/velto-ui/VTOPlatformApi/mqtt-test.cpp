// The MQTT clients of a live against a private mosquitto on 127.0.0.1: the
// six topics of a dual-output live reach the platform core with their
// output, a refused password stays out of the log, TLS verifies the broker,
// stopping never waits on the main thread, no broker means no MQTT, and the
// time-out toast.

#include "live-fixture.hpp"

#include "VTOPlatformApi/mqtt/VTOMosquitto.h"
#include "locale.hpp"
#include "main/VTOOutputHandler.h"

#include <harness/events.h>
#include <harness/mqtt-broker.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libjournal/journal.h>

#include <QPointer>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <thread>
#include <tuple>

namespace live_test {
namespace {

// Test brokers are started with this password, and most tests hand the same one to the clients
// through the settings. Its text is distinctive, so finding it in a log record means the password
// itself was written there.
constexpr const char *k_password = "Broker-Pass-3141";

// Every record the journal is given, with the thread that wrote it.
class LogCapture {
public:
	// The thread number tells the clients apart: their records carry the same text, but each
	// client writes from a thread of its own.
	struct Entry {
		unsigned thread;
		std::string message;
	};
	// Records written before construction are not seen, so a test creates its capture before it
	// starts the clients it wants to hear. The journal holds a pointer to this object until the
	// destructor resets the handler.
	LogCapture() { vto_set_log_handler(&LogCapture::handle, this); }
	~LogCapture() { vto_reset_log_handler(); }

	// Returns copies made under the lock, because client threads may be appending meanwhile and a
	// growing vector would invalidate references into it.
	std::vector<Entry> containing(const std::string &text) const
	{
		std::lock_guard lock(mutex);
		std::vector<Entry> found;
		for (const Entry &e : entries)
			if (e.message.find(text) != std::string::npos)
				found.push_back(e);
		return found;
	}
	// Compares the whole message, unlike containing(), so a longer record that merely includes the
	// text does not raise the count.
	size_t exactly(const std::string &text) const
	{
		std::lock_guard lock(mutex);
		size_t count = 0;
		for (const Entry &e : entries)
			count += e.message == text ? 1 : 0;
		return count;
	}
	// A snapshot whose positions stay fixed while clients go on logging, which lets a test compare
	// the order of two records.
	std::vector<Entry> all() const
	{
		std::lock_guard lock(mutex);
		return entries;
	}
	// The writers of the records holding the text, one each.
	size_t threadsWith(const std::string &text) const
	{
		// The set folds repeated records of one thread into one: three matches from threads 7, 7
		// and 9 give 2. The mutex is not recursive and containing() locks it, so it must not be
		// held here.
		std::set<unsigned> threads;
		for (const Entry &e : containing(text))
			threads.insert(e.thread);
		return threads.size();
	}

private:
	// Runs on whichever thread writes the record, hence the lock. The object comes back through
	// param, as the constructor registered it. A null message is stored as empty text, since a
	// std::string cannot be built from null.
	static bool handle(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned thread, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<LogCapture *>(param);
		std::lock_guard lock(self->mutex);
		self->entries.push_back({thread, message ? message : ""});
		return true;
	}

	// Mutable so that the const searches can lock it.
	mutable std::mutex mutex;
	std::vector<Entry> entries;
};

// One message as the core's signal delivers it; output is 0 for horizontal and 1 for vertical. The
// ordering exists for std::multiset and compares the same three fields as the equality, so the two
// agree on what a duplicate is.
struct Received {
	QString topic;
	QString payload;
	int output;
	bool operator<(const Received &o) const
	{
		return std::tie(topic, payload, output) < std::tie(o.topic, o.payload, o.output);
	}
	bool operator==(const Received &o) const
	{
		return topic == o.topic && payload == o.payload && output == o.output;
	}
};

class MqttTest : public LiveTest {
public:
	void SetUp() override
	{
		LiveTest::SetUp();
		// A fresh directory for each test, so no settings carry over from the one before.
		settingsPath = vto::test::makeTempDir("service") + "/service-settings.ini";
		vto::settings::useFile(settingsPath);
		// With api as the context object the lambda runs on the thread api lives in, even if a
		// client thread emits the signal, so the vector needs no lock.
		connections << QObject::connect(api, &VTOPlatformApi::mqttMessageReceived, api,
						[this](const QString &topic, const QString &payload, int output) {
							received.push_back({topic, payload, output});
						});
		// Toasts are collected instead of shown. The last argument identifies the owner, and
		// TearDown clears the presenter with the same pointer.
		vto::toasts::setPresenter({[this](const vto::toasts::ToastRequest &r) { toasts.push_back(r); }, [] {},
					   [] { return 0; }, this});
	}
	void TearDown() override
	{
		// Stopped clients finish on their own threads: not past the end of the test.
		QPointer<VTOMosquitto> wide = api->getMqttClient(DualOutputHorizontal);
		QPointer<VTOMosquitto> tall = api->getMqttClient(DualOutputVertical);
		// The two pointers above must be taken first: once stopped, a client can no longer be
		// fetched from the core, though it still exists for a while.
		api->stopMqtt(DualOutputBoth);
		EXPECT_TRUE(vto::test::waitUntil([&] { return !wide && !tall; }, 10s));
		// The fake platforms are locals of the test bodies and are already destroyed here, so the
		// core must not keep their addresses.
		api->setActivePlatformsForTesting({}, {});
		vto::toasts::clearPresenter(this);
		// The platform is a singleton that outlives the test, so both sequence numbers are put
		// back: false selects the horizontal live, true the vertical one.
		VTOPlatformVelto::instance()->setLiveSeq(false, 0);
		VTOPlatformVelto::instance()->setLiveSeq(true, 0);
		vto::settings::useFile({});
		LiveTest::TearDown();
	}

	// The [mqtt] group of the service settings; keys not given keep their defaults.
	void configure(const std::map<QString, QString> &values)
	{
		QByteArray text = "[mqtt]\n";
		for (const auto &[key, value] : values)
			text += key.toUtf8() + "=" + value.toUtf8() + "\n";
		// A failed ASSERT here returns from this helper alone; the calling test carries on.
		ASSERT_TRUE(vto::test::writeFile(settingsPath, text));
		// SetUp pointed the settings at this path before the file had this content, and a test may
		// rewrite it between clients, so it has to be read again.
		vto::settings::reload();
	}

	// Looks at what has been captured up to the call, so it belongs after the actions whose
	// records matter.
	void expectNoSecretInTheLog(const LogCapture &log, const char *secret)
	{
		for (const auto &e : log.all()) {
			EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;
			// A logged secret reaches the journal masked: the mask shows it was logged.
			EXPECT_EQ(e.message.find("****"), std::string::npos) << e.message;
		}
	}

	// The clients' own records, for a failure's message.
	static std::string clientStory(const LogCapture &log)
	{
		std::string story = "clients:";
		for (const auto &e : log.containing("MQTT status"))
			story += "\n" + std::to_string(e.thread) + " " + e.message;
		return story;
	}

	QString settingsPath;
	// Grows for the whole test unless the test clears it.
	std::vector<Received> received;
	std::vector<vto::toasts::ToastRequest> toasts;
};

TEST_F(MqttTest, EachOfTheSixTopicsOfADualOutputLiveReachesTheCoreWithItsOutput)
{
	// Declared before the log and the clients' start because its port and user go into the
	// settings that the clients read.
	vto::test::MqttBroker broker;
	ASSERT_TRUE(broker.start("client", k_password));
	// No user given: the default "client" must be the broker's user.
	configure({{"host", "127.0.0.1"}, {"port", QString::number(broker.port())}, {"password", k_password}});
	vto_set_dual_output_on(true);
	// The sequence number becomes part of the topic: 101 gives velto/live/101/pub/stat for the
	// horizontal output, and 102 gives velto/live/102/pub/stat for the vertical one.
	VTOPlatformVelto::instance()->setLiveSeq(false, 101);
	VTOPlatformVelto::instance()->setLiveSeq(true, 102);
	LogCapture log;

	api->startMqttOfOutput(DualOutputHorizontal);
	api->startMqttOfOutput(DualOutputVertical);
	ASSERT_TRUE(api->getMqttClient(DualOutputHorizontal));
	ASSERT_TRUE(api->getMqttClient(DualOutputVertical));
	// QoS 0 loses what is published before a subscription is in place.
	ASSERT_TRUE(vto::test::waitUntil([&] { return log.threadsWith("MQTT status: mqtt subscribe all") == 2; }, 10s))
		<< broker.log().toStdString();

	// The last column is the output each message must arrive with: 0 for the topics of live 101, 1
	// for those of live 102.
	const std::vector<Received> expected = {
		{"velto/live/101/pub/stat", R"({"youtube":{"viewCount":7}})", 0},
		{"velto/live/101/priv/status", R"({"statusType":"BROADCAST_STATUS"})", 0},
		{"velto/live/101/pub/chat", R"([{"livePlatform":"twitch","text":"안녕"}])", 0},
		{"velto/live/102/pub/stat", R"({"twitch":{"viewCount":3}})", 1},
		{"velto/live/102/priv/status", R"({"statusType":"SIMULCAST_UNSTABLE"})", 1},
		// An empty payload still comes with its topic.
		{"velto/live/102/pub/chat", "", 1},
	};
	// The clients' log tells that they asked for the subscriptions; this waits until the broker
	// itself has each topic, which is what a QoS 0 publish depends on.
	for (const Received &message : expected)
		ASSERT_TRUE(broker.waitSubscribed(message.topic, 5s)) << message.topic.toStdString();
	for (const Received &message : expected)
		ASSERT_TRUE(vto::test::mqttPublish(broker.port(), "client", k_password, message.topic,
						   message.payload.toUtf8()));

	// The wait ends at the sixth message, so the events still queued are drained next; a duplicate
	// delivery would then show up as a seventh.
	ASSERT_TRUE(vto::test::waitUntil([&] { return received.size() >= expected.size(); }, 10s))
		<< received.size() << " of " << expected.size();
	ASSERT_TRUE(vto::test::drainEvents());
	// Two clients deliver independently, so the order between them is not fixed. A multiset
	// ignores order but still counts repeats.
	EXPECT_EQ(std::multiset<Received>(received.begin(), received.end()),
		  std::multiset<Received>(expected.begin(), expected.end()));
	// One line of each kind, stat, status and chat, taken across both outputs.
	for (const char *line : {"mqtt-stat: velto/live/101/pub/stat", "mqtt-status: velto/live/102/priv/status",
				 "mqtt-chat: velto/live/102/pub/chat"})
		EXPECT_FALSE(log.containing(line).empty()) << line;

	// Stopping clears the core's clients at once; each deletes itself later.
	QPointer<VTOMosquitto> wide = api->getMqttClient(DualOutputHorizontal);
	QPointer<VTOMosquitto> tall = api->getMqttClient(DualOutputVertical);
	api->stopMqtt(DualOutputHorizontal);
	EXPECT_FALSE(api->getMqttClient(DualOutputHorizontal));
	EXPECT_TRUE(api->getMqttClient(DualOutputVertical)) << "the other output's client runs on";
	api->stopMqtt(DualOutputVertical);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !wide && !tall; }, 10s));
	// Counted after both clients are gone, because each writes this record from its own thread
	// some time after stopMqtt has returned.
	EXPECT_EQ(log.threadsWith("MQTT status: mqtt end stop"), 2u);
	expectNoSecretInTheLog(log, k_password);
}

TEST_F(MqttTest, AWrongPasswordIsRefusedAndNeverLogged)
{
	vto::test::MqttBroker broker;
	ASSERT_TRUE(broker.start("client", k_password));
	// Differs from the real password so that the log can be searched for each of them separately.
	const char *wrong = "Not-The-Pass-2718";
	configure({{"host", "127.0.0.1"}, {"port", QString::number(broker.port())}, {"password", wrong}});
	VTOPlatformVelto::instance()->setLiveSeq(false, 303);
	LogCapture log;

	api->startMqttOfOutput(DualOutputHorizontal);
	// The broker's answer comes back as the connection's status: 5, not authorised.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !log.containing("mqtt on_connect").empty(); }, 10s));
	EXPECT_NE(log.containing("mqtt on_connect").front().message.find("status=5"), std::string::npos)
		<< log.containing("mqtt on_connect").front().message;
	// The broker keeps its own log, which may lag behind the client's record, so it gets a wait of
	// its own.
	ASSERT_TRUE(vto::test::waitUntil([&] { return broker.log().contains("not authorised"); }, 5s))
		<< broker.log().toStdString();
	EXPECT_FALSE(broker.log().contains("velto/live/303/")) << "a refused client subscribed nothing";
	// Shows that the refusal comes from the broker's rules and not from something peculiar to the
	// client.
	EXPECT_FALSE(vto::test::mqttPublish(broker.port(), "client", wrong, "velto/live/303/pub/stat", "{}"))
		<< "the broker takes no one without the password";

	api->stopMqtt(DualOutputHorizontal);
	expectNoSecretInTheLog(log, wrong);
	expectNoSecretInTheLog(log, k_password);
}

TEST_F(MqttTest, OverTlsTheBrokerMustChainToTheConfiguredCa)
{
	vto::test::MqttBroker broker;
	ASSERT_TRUE(broker.start("client", k_password, true));
	const QString port = QString::number(broker.port());
	// One capture spans all three clients below, so the counts at the end add up over them.
	LogCapture log;

	// The broker's own CA: messages come through.
	configure({{"host", "127.0.0.1"}, {"port", port}, {"password", k_password}, {"tls_ca", broker.caFile()}});
	// Each client gets its own sequence number, 404, 405 and 406, so a topic in the broker's log
	// points to one of them.
	VTOPlatformVelto::instance()->setLiveSeq(false, 404);
	api->startMqttOfOutput(DualOutputHorizontal);
	ASSERT_TRUE(broker.waitSubscribed("velto/live/404/pub/chat", 10s)) << broker.log().toStdString();
	ASSERT_TRUE(vto::test::mqttPublish(broker.port(), "client", k_password, "velto/live/404/pub/chat", "[]",
					   broker.caFile()));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !received.empty(); }, 10s));
	EXPECT_EQ(received.front(), (Received{"velto/live/404/pub/chat", "[]", 0}));
	api->stopMqtt(DualOutputHorizontal);

	// A CA that did not sign the broker's certificate: no session at all.
	const QString stranger = vto::test::makeTestCa(vto::test::makeTempDir("stranger"));
	ASSERT_FALSE(stranger.isEmpty());
	configure({{"host", "127.0.0.1"}, {"port", port}, {"password", k_password}, {"tls_ca", stranger}});
	VTOPlatformVelto::instance()->setLiveSeq(false, 405);
	api->startMqttOfOutput(DualOutputHorizontal);
	// The handshake fails in the first connect or in the loop, whichever
	// meets it; the client logs either, and goes on trying until stopped.
	const auto refused = [&] {
		return !log.containing("MQTT status: start connected mqtt error").empty() ||
		       !log.containing("MQTT status: mqtt loop ended by error").empty();
	};
	ASSERT_TRUE(vto::test::waitUntil(refused, 10s)) << clientStory(log) << "\nbroker:\n"
							<< broker.log().toStdString();
	// One alert would only prove the first refusal. A second one proves that the client tried
	// again.
	ASSERT_TRUE(vto::test::waitUntil([&] { return broker.log().count("alert unknown ca") >= 2; }, 10s))
		<< "the refused client gave up\n"
		<< clientStory(log) << "\nbroker:\n"
		<< broker.log().toStdString();
	EXPECT_FALSE(broker.log().contains("velto/live/405/"));
	for (const auto &e : log.containing("mqtt on_connect"))
		EXPECT_NE(e.message.find("status=0"), std::string::npos) << "only the first client was let in";
	// The single record is from the first client. The second fails in the TLS handshake, before
	// the broker could answer an MQTT connect.
	EXPECT_EQ(log.containing("mqtt on_connect").size(), 1u);
	// Its records are all written once it is gone.
	QPointer<VTOMosquitto> refusedClient = api->getMqttClient(DualOutputHorizontal);
	api->stopMqtt(DualOutputHorizontal);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !refusedClient; }, 10s));

	// A CA file that cannot be read: no connection, not even in plain text.
	configure({{"host", "127.0.0.1"}, {"port", port}, {"password", k_password}, {"tls_ca", stranger + ".gone"}});
	VTOPlatformVelto::instance()->setLiveSeq(false, 406);
	api->startMqttOfOutput(DualOutputHorizontal);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !log.containing("is not usable").empty(); }, 5s));
	QPointer<VTOMosquitto> unusable = api->getMqttClient(DualOutputHorizontal);
	api->stopMqtt(DualOutputHorizontal);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !unusable; }, 10s));
	// The first client and the one with the foreign CA account for one record each; a third would
	// mean that the client with the unreadable CA had tried to connect.
	EXPECT_TRUE(log.containing("connect retCode").size() == 2u) << "the unusable CA never connected";
	expectNoSecretInTheLog(log, k_password);
}

// A listener whose accept queue is full: a connection attempt to it waits
// for the kernel's SYN retries, that is, seconds. Closing it refuses them.
class FullListener {
public:
	// Leaves port at 0 if any step fails, and the test asserts on that before using it.
	FullListener()
	{
		listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		// Zero-initialised, so the port is 0 and the kernel picks a free one at bind; getsockname
		// then writes the chosen port back into the same structure.
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t size = sizeof address;
		// On Linux a backlog of 0 still lets one finished connection wait in the queue. The filler
		// below takes that place.
		if (::bind(listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(listener, 0) != 0 ||
		    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
			return;
		port = ntohs(address.sin_port);
		// The kernel completes this connection without an accept, and since nobody accepts it, the
		// queue stays full.
		filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
			port = 0;
	}
	// Sockets are closed first, then the watchdog is joined: destroying a joinable std::thread
	// would terminate the process. The join can last for the rest of the watchdog's delay.
	~FullListener()
	{
		close();
		if (watchdog.joinable())
			watchdog.join();
	}
	// Called by the test, the watchdog and the destructor, so it must bear repetition. Setting
	// each descriptor to -1 under the lock keeps a later call from closing a number that the
	// process has since reused.
	void close()
	{
		std::lock_guard lock(mutex);
		for (int *fd : {&filler, &listener})
			if (*fd >= 0) {
				::close(*fd);
				*fd = -1;
			}
	}
	// Should the main thread block on the attempt, it still comes back.
	void closeAfter(std::chrono::milliseconds delay)
	{
		// Meant for one call per object, as assigning to a std::thread that is still joinable
		// terminates the process.
		watchdog = std::thread([this, delay] {
			std::this_thread::sleep_for(delay);
			close();
		});
	}
	int port = 0;

private:
	std::mutex mutex;
	int listener = -1;
	int filler = -1;
	std::thread watchdog;
};

TEST_F(MqttTest, StopRightAfterStartReturnsAtOnceAndDisconnectsAfterTheConnectionAttempt)
{
	FullListener hanging;
	ASSERT_GT(hanging.port, 0);
	configure({{"host", "127.0.0.1"}, {"port", QString::number(hanging.port)}, {"password", k_password}});
	LogCapture log;

	// Created directly, without the core, so start and stop can be timed alone. Nothing here
	// deletes it: the client deletes itself after the stop, and the QPointer turning null shows
	// when.
	QPointer<VTOMosquitto> client = new VTOMosquitto(DualOutputHorizontal);
	// If start or stop did block on the connection, the closing listener would release it after 3
	// s, and the time check would fail instead of the test hanging.
	hanging.closeAfter(3s);
	const auto before = std::chrono::steady_clock::now();
	client->start(505);
	client->stop();
	const auto spent = std::chrono::steady_clock::now() - before;
	// The limit is far below the watchdog's 3 s, so a call that waited for the connection attempt
	// cannot pass.
	EXPECT_LT(spent, 200ms) << "the main thread waited for the network";
	// This record is written once the connection attempt is over, so its absence proves that stop
	// was called in the middle of it.
	EXPECT_TRUE(log.containing("loop.start").empty()) << "the connection attempt had already ended";
	EXPECT_TRUE(client) << "deleted before its connection attempt ended";

	// The attempt ends (refused once the listener is gone); only then the stop goes on.
	hanging.close();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !client; }, 15s));
	const auto records = log.all();
	// Gives the position of the first record holding the text, or -1 if there is none.
	const auto index = [&](const char *text) {
		for (size_t i = 0; i < records.size(); ++i)
			if (records[i].message.find(text) != std::string::npos)
				return int(i);
		return -1;
	};
	ASSERT_GE(index("loop.start"), 0);
	// A missing stop record fails here too: its index would be -1, which is below that of any
	// record found.
	EXPECT_LT(index("loop.start"), index("MQTT status: mqtt end stop"));
	EXPECT_EQ(log.containing("subscribe all").size(), 0u);
}

TEST_F(MqttTest, NoBrokerHostTurnsMqttOffAndSaysSoOnce)
{
	// The port and password are given but no host, so the missing host alone decides.
	configure({{"port", "1883"}, {"password", k_password}});
	vto_set_dual_output_on(true);
	VTOPlatformVelto::instance()->setLiveSeq(false, 101);
	VTOPlatformVelto::instance()->setLiveSeq(true, 102);
	LogCapture log;
	// Two lives with two outputs each make four starts, yet the notice below must appear once.
	for (int live = 0; live < 2; ++live) {
		api->startMqttOfOutput(DualOutputHorizontal);
		api->startMqttOfOutput(DualOutputVertical);
		EXPECT_FALSE(api->getMqttClient(DualOutputHorizontal));
		EXPECT_FALSE(api->getMqttClient(DualOutputVertical));
		api->stopMqtt(DualOutputBoth);
	}
	EXPECT_EQ(log.containing("no MQTT broker configured").size(), 1u);
	EXPECT_TRUE(log.containing("mqtt start main thread").empty());
	// Nothing was waited for: no time-out toast either.
	FakePlatform twitch(1, &scripts);
	// Twitch alone does raise the toast when MQTT is on, as the next test shows, so silence here
	// comes from MQTT being off.
	api->setActivePlatformsForTesting({&twitch}, {});
	api->showMqttTimeoutToast();
	EXPECT_TRUE(toasts.empty());
}

TEST_F(MqttTest, TheTimeOutToastNamesNoOneForYouTubeAloneAndOnceForAnyOtherService)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	// A client that keeps trying a closed port: MQTT is on, nothing arrives.
	configure({{"host", "127.0.0.1"}, {"port", QString::number(refusing.port())}});
	api->startMqttOfOutput(DualOutputHorizontal);
	ASSERT_TRUE(api->getMqttClient(DualOutputHorizontal));

	// The types are the platforms' numbers, as the names of the cases spell out: 0 custom RTMP, 1
	// Twitch, 2 YouTube, 3 Facebook, 6 GAVO. The last field is the number of toasts expected.
	struct Case {
		const char *name;
		std::vector<int> types;
		size_t toasts;
	};
	// YouTube alone gives no toast, but YouTube with custom RTMP gives one. Several services still
	// share a single toast, as with custom RTMP, GAVO and Facebook.
	const std::vector<Case> cases = {
		{"YouTube alone", {2}, 0},
		{"custom RTMP alone", {0}, 0},
		{"GAVO and custom RTMP", {6, 0}, 0},
		{"Twitch alone", {1}, 1},
		{"YouTube and custom RTMP", {2, 0}, 1},
		{"YouTube and Twitch", {2, 1}, 1},
		{"custom RTMP, GAVO and Facebook", {0, 6, 3}, 1},
	};
	for (const Case &c : cases) {
		// The active list holds raw pointers, so this vector keeps the platforms alive for the
		// round, and the list is emptied before the vector goes out of scope.
		std::vector<std::unique_ptr<FakePlatform>> owned;
		VTOPlatformList active;
		for (int type : c.types) {
			owned.push_back(std::make_unique<FakePlatform>(type, &scripts));
			active.push_back(owned.back().get());
		}
		api->setActivePlatformsForTesting(active, {});
		toasts.clear();
		// Called directly, so no real time-out has to pass.
		api->showMqttTimeoutToast();
		// An ASSERT, because the checks below read the first toast and need it to exist.
		ASSERT_EQ(toasts.size(), c.toasts) << c.name;
		if (c.toasts) {
			EXPECT_EQ(toasts.front().message, lookup_text("MQTT.Timeout")) << c.name;
			EXPECT_EQ(toasts.front().type, VTO_TOAST_ERROR) << c.name;
			EXPECT_EQ(toasts.front().autoCloseMs, 5000) << c.name;
		}
		api->setActivePlatformsForTesting({}, {});
	}
}

TEST_F(MqttTest, AFailedPlatformStopsItsOutputsClientAndTheOtherRunsOn)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	configure({{"host", "127.0.0.1"}, {"port", QString::number(refusing.port())}});
	vto_set_dual_output_on(true);
	api->startMqttOfOutput(DualOutputHorizontal);
	api->startMqttOfOutput(DualOutputVertical);
	FakePlatform wide(0, &scripts);
	FakePlatform tall(0, &scripts);
	// Both fakes have the same type; this flag is what ties the second one to the vertical output.
	tall.isVerticalOutput = true;
	api->setActivePlatformsForTesting({&wide}, {&tall});
	api->setLiveStatusForTesting(VTOPlatformApi::LiveStarted);
	// Drops the calls recorded during the setup, so the comparison at the end sees just what the
	// failure causes.
	journal().clear();

	api->addFailedPlatform({&tall});
	api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	EXPECT_FALSE(api->getMqttClient(DualOutputVertical));
	EXPECT_TRUE(api->getMqttClient(DualOutputHorizontal));
	EXPECT_EQ(api->getFailedPlatforms(), VTOPlatformList{&tall});
	// One pair of entries means one platform was told. Had the horizontal one been stopped as
	// well, there would be more.
	EXPECT_EQ(journal(), (std::vector<std::string>{":stopped", ":ended"}))
		<< "the platform was told its live stopped";
}

TEST_F(MqttTest, RepeatedStatAndStatusPayloadsAreLoggedOnceAndNothingComesAfterTheStop)
{
	// The client runs but can receive nothing from a broker, so every message counted below is one
	// the test passes in by hand.
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	configure({{"host", "127.0.0.1"}, {"port", QString::number(refusing.port())}});
	LogCapture log;
	const DualOutputType wide = DualOutputHorizontal;
	api->onMqttMessage("velto/live/9/pub/stat", "{}", wide);
	EXPECT_TRUE(received.empty()) << "no client runs: a late message is dropped";

	api->startMqttOfOutput(wide);
	// Status orders count, and are filtered, while living.
	api->setLiveStatusForTesting(VTOPlatformApi::Living);
	struct Step {
		const char *topic;
		const char *payload;
	};
	// Stat payloads 1, 1, 2 give two log lines, the equal status payloads one, the equal chat
	// payloads two, and the unknown topic none. All eight still reach the signal.
	const std::vector<Step> steps = {
		{"velto/live/9/pub/stat", R"({"a":1})"},
		{"velto/live/9/pub/stat", R"({"a":1})"},
		{"velto/live/9/pub/stat", R"({"a":2})"},
		{"velto/live/9/priv/status", R"({"s":1})"},
		{"velto/live/9/priv/status", R"({"s":1})"},
		{"velto/live/9/pub/chat", "[]"},
		{"velto/live/9/pub/chat", "[]"},
		{"velto/live/9/pub/other", "x"},
	};
	for (const Step &step : steps)
		api->onMqttMessage(step.topic, step.payload, wide);
	EXPECT_EQ(received.size(), steps.size()) << "every message of a running client is seen";
	EXPECT_EQ(log.exactly("mqtt-stat: velto/live/9/pub/stat"), 2u) << "the repeat is dropped";
	EXPECT_EQ(log.exactly("mqtt-status: velto/live/9/priv/status"), 1u);
	EXPECT_EQ(log.exactly("mqtt-chat: velto/live/9/pub/chat"), 2u) << "chat lines are never dropped";
	EXPECT_TRUE(log.containing("velto/live/9/pub/other").empty());

	api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	QPointer<VTOMosquitto> client = api->getMqttClient(wide);
	api->stopMqtt(wide);
	// Emptied so that the eight earlier messages cannot hide whether the late one gets through.
	received.clear();
	api->onMqttMessage("velto/live/9/pub/chat", "[1]", wide);
	EXPECT_TRUE(received.empty()) << "queued before the stop, delivered after it";
	ASSERT_TRUE(vto::test::waitUntil([&] { return !client; }, 10s));
}

} // namespace
} // namespace live_test
