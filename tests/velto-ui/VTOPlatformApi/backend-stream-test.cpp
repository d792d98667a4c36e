// Going live for real: the main window, the channel store and the platform
// core on the engine, custom RTMP channels, the local back end and nginx.
// Dual output pushes each canvas itself; a relayed live streams once to
// the address the back end gives; closing the studio ends the sessions.

#include "outputs-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "journal-records.hpp"

#include <velto-backend/backend.h>

#include <harness/ffprobe.h>
#include <harness/mqtt-broker.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <set>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::backend::ReceivedRequest;

namespace outputs_test {
namespace {

// Joins three servers of its own with the real window: the back end that takes the signed
// requests, nginx that records what is pushed, and in some cases an MQTT broker. A case checks a
// live from both ends, by the requests the studio sent and by the video that arrived.
class BackendStreamTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
		vto::settings::useFile(settingsPath);
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "ses-1"}, {"QUIB_CHK", "chk-1"}});
		// The back end must know the same session value that the user-info store sends as its
		// cookie.
		ASSERT_TRUE(backend.signInAs("studio-user@example.com", "ses-1"));
		ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
		// The window is made by the base fixture, so the settings, the sign-in and the servers it
		// may turn to are ready before this call.
		OutputsEngineTest::SetUp();
		// Start-up done: the window's front-end events reach their listeners.
		window->DeferSaveEnd();
		window->ResetOutputs();
		// A lost server ends the stream at once rather than after minutes of retries.
		set("Output", "Reconnect", int64_t(0));
		// Stands in for the user: the text is kept for the checks and every alert is answered with
		// OK. It holds the fixture's pointer, so TearDown() clears it.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
		api = VTOPlatformApi::instance();
		store = VTOChannelDataAPI::instance();
		// The store's own state requests, as the channels area wires them at start-up.
		// Wired for each case: the store is unwired as each case starts.
		store->connectUIsignals();
		// The states the go-live panel and the exit ask for, as the window wires them.
		followOutputEventsWhile(window.get());
		// The studio's status bar answers the store's stop requests through it.
		panel = std::make_unique<GoLivePannel>();
		ASSERT_TRUE(api->initialize());
	}
	void TearDown() override
	{
		// api is still null when SetUp() stopped early. A live that a failed case left running is
		// ended here, while the window and the servers still exist.
		if (api && api->getLiveStatus() != VTOPlatformApi::Normal)
			finish();
		// The interval is a static setting, so a case that shortened it would otherwise change the
		// pace of the next one.
		VTOPlatformVelto::setHeartbeatIntervalMs(0);
		vto::alerts::clearHandler();
		// The panel goes before the base fixture takes the window down, the reverse of the order
		// in which they were made.
		panel.reset();
		OutputsEngineTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		backend.stop();
	}

	void addChannel(const QString &uuid, const QString &name, const QString &url, const QString &key, int output)
	{
		store->addChannelInfo(QVariantMap{{g_channelUUID, uuid},
						  {g_data_type, RTMPType},
						  {"channel_name", name},
						  {g_channelStatus, Valid},
						  {g_channelUserStatus, Enabled},
						  {g_channelDualOutput, output},
						  {g_channelRtmpUrl, url},
						  {g_streamKey, key}},
				      false);
		// The platform is activated below by its uuid, so the store must list the channel first.
		ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(uuid); }, 5s));
		// Written once more after the add, so that the case's output holds whatever the store
		// chose while adding.
		store->setChannelInfoValue<int>(uuid, g_channelDualOutput, output);
		api->onActive(uuid);
	}
	// Waits for Living alone, so unlike a wait for any outcome it returns false after a failed
	// start. The limit is long because real outputs have to connect first.
	bool goLive()
	{
		emit store->sigTrySetBroadcastState(LiveGo);
		return vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Living; }, 30s);
	}
	// What the studio logged, for a failure message.
	std::string liveLog() const
	{
		std::string text;
		for (const vto::test::Record &record : vto::test::journalRecords()) {
			const std::string module = record.value("module", "");
			text += module + ": " + record.value("message", "") + "\n";
		}
		return text;
	}
	// Three parts reach the idle state separately: the platform core, the channel store and the
	// window's stream output. Waiting for one of them could let the next step run into a stream
	// that is still stopping.
	bool finish()
	{
		emit store->sigTrySetBroadcastState(LiveStopGo);
		return vto::test::waitUntil(
			[&] {
				return api->getLiveStatus() == VTOPlatformApi::Normal &&
				       store->currentBroadcastState() == LiveReady && !window->StreamingActive();
			},
			30s);
	}
	// The [mqtt] group joins the live settings the back end wrote.
	bool useBroker(int port)
	{
		// Appends to the file, so the back end's groups stay in place. The file is already in use,
		// which is why reload() is needed, and the port read back confirms that the new group took
		// effect.
		QFile file(settingsPath);
		if (!file.open(QIODevice::Append))
			return false;
		file.write("[mqtt]\nhost=127.0.0.1\nport=" + QByteArray::number(port) +
			   "\npassword=" + k_broker_password + "\n");
		file.close();
		vto::settings::reload();
		return vto::settings::mqttBroker().port == port;
	}
	// Counts records, not occurrences: a message that contains the text twice adds one.
	static size_t journal_count(const char *text)
	{
		size_t count = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			if (record.value("message", "").find(text) != std::string::npos)
				++count;
		return count;
	}
	bool recorded(const QString &key, const QString &application)
	{
		// A recording that does not exist yet has size 0, so one condition covers both the start
		// of the file and its growth to a size worth probing.
		return vto::test::waitUntil(
			[&] { return QFileInfo(server.recordingPath(key, application)).size() > 20000; }, 20s);
	}
	// Gives null when the probe failed or found no video. The pointer leads into the result kept
	// in probes, so use it before the next call, which may move the vector's elements.
	const vto::test::ProbedStream *video(const QString &key, const QString &application)
	{
		probes.push_back(vto::test::ffprobe(server.recordingPath(key, application)));
		return probes.back() ? probes.back()->firstOf("video") : nullptr;
	}

	static constexpr const char *k_broker_password = "brokerpass-stream";
	QString settingsPath;
	vto::backend::Backend backend;
	vto::test::RtmpServer server;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<GoLivePannel> panel;
	QStringList alerts;
	std::vector<std::optional<vto::test::ProbeResult>> probes;
};

TEST_F(BackendStreamTest, DualOutputPushesEachCanvasAndEndsBothSessions)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	set("Video", "OutputCXV", int64_t(180));
	set("Video", "OutputCYV", int64_t(320));
	// Applies the vertical size set above; the case later expects it in the start request and in
	// the recorded video.
	window->ResetOutputs();
	addChannel("{wide}", "Wide", server.url("live"), "wide", HorizontalOutput);
	addChannel("{tall}", "Tall", server.url("vertical"), "tall", VerticalOutput);
	// The broker has to run and be named in the settings before goLive(), as the clients connect
	// during the live's start.
	vto::test::MqttBroker broker;
	ASSERT_TRUE(broker.start("client", k_broker_password));
	ASSERT_TRUE(useBroker(broker.port()));
	std::vector<std::pair<QString, int>> messages;
	QObject::connect(
		api, &VTOPlatformApi::mqttMessageReceived, window.get(),
		[&](const QString &topic, const QString &, int output) { messages.emplace_back(topic, output); });
	// A scaled clock: a tick every 300 ms instead of every 10 s.
	VTOPlatformVelto::setHeartbeatIntervalMs(300);

	ASSERT_TRUE(goLive()) << alerts.join("; ").toStdString() << liveLog();
	EXPECT_FALSE(api->isRelayLive());
	VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	// The two starts may reach the back end in either order, so the numbers are compared as a set.
	EXPECT_EQ((QSet<int>{velto->liveSeq(false), velto->liveSeq(true)}), (QSet<int>{101, 102}));

	// Each output's client listens on its own session's topics; QoS 0 loses
	// anything published before both have subscribed.
	ASSERT_TRUE(vto::test::waitUntil([&] { return journal_count("MQTT status: mqtt subscribe all") == 2; }, 15s))
		<< broker.log().toStdString();
	// Two outputs times three topics make six pairs. Each topic holds the session number of its
	// own output, where 0 is horizontal and 1 vertical.
	std::vector<std::pair<QString, int>> expected;
	for (int output : {0, 1})
		for (const char *topic : {"pub/stat", "priv/status", "pub/chat"})
			expected.emplace_back(
				QStringLiteral("velto/live/%1/%2").arg(velto->liveSeq(output == 1)).arg(topic), output);
	for (const auto &[topic, output] : expected)
		ASSERT_TRUE(broker.waitSubscribed(topic, 5s)) << topic.toStdString();
	for (const auto &[topic, output] : expected)
		ASSERT_TRUE(vto::test::mqttPublish(broker.port(), "client", k_broker_password, topic, "{}"));
	// Waits for at least six messages, so the comparison below can still notice a surplus one.
	ASSERT_TRUE(vto::test::waitUntil([&] { return messages.size() >= expected.size(); }, 10s))
		<< messages.size() << " of " << expected.size();
	// Multisets leave the order of arrival open but count repeats, so a message delivered to both
	// clients or with the wrong output number fails.
	EXPECT_EQ(std::multiset(messages.begin(), messages.end()), std::multiset(expected.begin(), expected.end()));

	// Two heartbeats per tick, the horizontal session's first.
	const QString wideBeat = QStringLiteral("/live/direct/v2/%1/heartbeat").arg(velto->liveSeq(false));
	const QString tallBeat = QStringLiteral("/live/direct/v2/%1/heartbeat").arg(velto->liveSeq(true));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return backend.requestsTo(wideBeat).size() >= 2 && backend.requestsTo(tallBeat).size() >= 2; },
		10s));
	// Collects the session numbers in the order they were logged. The prefix is 22 characters
	// long, so for "heartbeat of videoSeq 101" substr(22) starts at 101, and stoi() stops at the
	// first character that is no digit.
	std::vector<int> beats;
	for (const vto::test::Record &record : vto::test::journalRecords()) {
		const std::string message = record.value("message", "");
		if (message.rfind("heartbeat of videoSeq ", 0) == 0)
			beats.push_back(std::stoi(message.substr(22)));
	}
	ASSERT_GE(beats.size(), 4u);
	// Goes through the beats in pairs. The bound leaves out a tick caught halfway: with five
	// beats, the pairs 0-1 and 2-3 are checked and the fifth is skipped.
	for (size_t i = 0; i + 1 < beats.size(); i += 2) {
		EXPECT_EQ(beats[i], velto->liveSeq(false)) << i;
		EXPECT_EQ(beats[i + 1], velto->liveSeq(true)) << i;
	}

	const QList<ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(starts.size(), 2);
	// Keyed by orientation because the order of the starts is open. A start without a proper
	// orientation leaves an empty object here, on which the checks below fail.
	QMap<QString, QJsonObject> byOrientation;
	for (const ReceivedRequest &start : starts) {
		EXPECT_TRUE(start.signatureOk);
		EXPECT_TRUE(start.headers.value("cookie").contains("QUIB_SES=ses-1"));
		EXPECT_TRUE(start.headers.value("cookie").contains("QUIB_CHK=chk-1"));
		byOrientation.insert(start.json.value("screenOrientation").toString(), start.json);
	}
	const QJsonObject wide = byOrientation.value("HORIZONTAL");
	const QJsonObject tall = byOrientation.value("VERTICAL");
	EXPECT_EQ(wide.value("resolution").toString(), "320x180");
	EXPECT_EQ(wide.value("preset").toString(), "simul_180p30fps");
	EXPECT_EQ(wide.value("framerate").toInt(), 30);
	// The fallback is true, so the flag must be present and false.
	EXPECT_FALSE(wide.value("abpFlag").toBool(true));
	EXPECT_EQ(wide.value("title").toString(), "VELTO Live");
	EXPECT_EQ(wide.value("publishUrl").toString(), server.url("live") + "/wide");
	EXPECT_EQ(wide.value("livePlatform").toObject().value("streamKey").toString(), "wide");
	EXPECT_EQ(tall.value("resolution").toString(), "180x320");
	// Same preset as the wide canvas: 320x180 and 180x320 both have 180 as the shorter side.
	EXPECT_EQ(tall.value("preset").toString(), "simul_180p30fps");
	EXPECT_EQ(tall.value("publishUrl").toString(), server.url("vertical") + "/tall");
	const QJsonObject tallPlatform = tall.value("livePlatform").toObject();
	EXPECT_EQ(tallPlatform.value("platform").toString(), "CUSTOM");
	EXPECT_EQ(tallPlatform.value("id").toString(), "");
	EXPECT_EQ(tallPlatform.value("simulcastChannel").toString(), "");

	// Video must have arrived at nginx before the live is ended, or the recordings would have too
	// little in them to probe.
	ASSERT_TRUE(recorded("wide", "live")) << server.errorLog().toStdString();
	ASSERT_TRUE(recorded("tall", "vertical")) << server.errorLog().toStdString();
	// Saved now, since the end requests are looked up after finish(), when the live's own numbers
	// no longer serve.
	const int wideSeq = velto->liveSeq(false);
	const int tallSeq = velto->liveSeq(true);

	ASSERT_TRUE(finish());
	EXPECT_FALSE(api->getMqttClient(DualOutputHorizontal));
	EXPECT_FALSE(api->getMqttClient(DualOutputVertical));
	EXPECT_FALSE(velto->isHeartbeatRunning());
	for (int seq : {wideSeq, tallSeq}) {
		const QList<ReceivedRequest> ends =
			backend.requestsTo(QStringLiteral("/live/direct/v2/%1/end").arg(seq));
		ASSERT_EQ(ends.size(), 1) << seq;
		EXPECT_EQ(ends.first().json, (QJsonObject{{"reason", "Click finish button"}}));
		EXPECT_TRUE(ends.first().signatureOk);
	}
	// Probed after finish(), when the streams have stopped and the recordings are no longer
	// written to.
	const auto *wideVideo = video("wide", "live");
	ASSERT_NE(wideVideo, nullptr);
	EXPECT_EQ(wideVideo->codec, "h264");
	EXPECT_EQ(wideVideo->width, 320);
	EXPECT_EQ(wideVideo->height, 180);
	const auto *tallVideo = video("tall", "vertical");
	ASSERT_NE(tallVideo, nullptr);
	EXPECT_EQ(tallVideo->codec, "h264");
	EXPECT_EQ(tallVideo->width, 180);
	EXPECT_EQ(tallVideo->height, 320);
	EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
}

TEST_F(BackendStreamTest, ARelayedLiveStreamsOnceToThePublishAddressAsVelto)
{
	const QString url = server.url("live");
	// The four channels cover the choices of a relayed start: {a} has a query in its address, {b}
	// is plain, {c} repeats {b}, and {d} may not push. {a} and {b} alone belong in the request.
	addChannel("{a}", "First", url + "?x=1", "first-key-7781", NoSet);
	addChannel("{b}", "Second", url, "second-key-7782", NoSet);
	addChannel("{c}", "Copy", url, "second-key-7782", NoSet);
	addChannel("{d}", "Closed", url, "closed-key-7783", NoSet);
	api->getExistedPlatformById("{d}")->pushAllowed = false;
	backend.setPublishUrl(url + "/relayed-key-7784");

	ASSERT_TRUE(goLive()) << alerts.join("; ").toStdString() << liveLog();
	EXPECT_TRUE(api->isRelayLive());
	const QList<ReceivedRequest> starts = backend.requestsTo("/live/start");
	ASSERT_EQ(starts.size(), 1);
	EXPECT_TRUE(starts.first().signatureOk);
	const QJsonArray list = starts.first().json.value("livePlatformList").toArray();
	ASSERT_EQ(list.size(), 2) << "no duplicate, nothing that may not push";
	EXPECT_EQ(list[0].toObject().value("streamUrl").toString(), url);
	// The address is sent without ?x=1, which is attached to the key instead.
	EXPECT_EQ(list[0].toObject().value("streamKey").toString(), "first-key-7781?x=1");
	EXPECT_EQ(list[1].toObject().value("streamKey").toString(), "second-key-7782");
	EXPECT_EQ(api->getExistedPlatformById("{a}")->simulcastSeq, 201);
	EXPECT_EQ(api->getExistedPlatformById("{b}")->simulcastSeq, 202);
	// {c} was left out as a duplicate, so the answer has no number for it and it stays at 0.
	EXPECT_EQ(api->getExistedPlatformById("{c}")->simulcastSeq, 0);

	// One stream, through the service the back end's address was set on.
	OBSDataAutoRelease settings = obs_service_get_settings(window->GetService());
	EXPECT_STREQ(obs_service_get_id(window->GetService()), "rtmp_common");
	EXPECT_STREQ(obs_data_get_string(settings, "service"), "Velto");
	// The studio sends one stream, to the relay address. The local back end passes nothing on, so
	// a recording under a channel's own key would mean that the studio had pushed to that channel
	// directly as well.
	ASSERT_TRUE(recorded("relayed-key-7784", "live")) << server.errorLog().toStdString();
	EXPECT_FALSE(QFileInfo::exists(server.recordingPath("first-key-7781", "live")));
	EXPECT_FALSE(QFileInfo::exists(server.recordingPath("second-key-7782", "live")));

	const int seq = VTOPlatformVelto::instance()->liveSeq(false);
	ASSERT_TRUE(finish());
	EXPECT_EQ(backend.requestsTo(QStringLiteral("/live/%1/end").arg(seq)).size(), 1);
	const auto *relayed = video("relayed-key-7784", "live");
	ASSERT_NE(relayed, nullptr);
	EXPECT_EQ(relayed->codec, "h264");
	EXPECT_EQ(relayed->width, 320);
	// The start summary and every request line went out without a stream key.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return liveLog().find("VELTO Start Live Succeed") != std::string::npos; }, 5s));
	// Taken after the success summary has been logged, so the search covers that line too. {d}'s
	// key is included although it was not sent, since leaving a channel out must not log its key
	// either.
	const std::string log = liveLog();
	for (const char *key : {"first-key-7781", "second-key-7782", "closed-key-7783", "relayed-key-7784"})
		EXPECT_EQ(log.find(key), std::string::npos) << key;
}

TEST_F(BackendStreamTest, ABroadcastEndAnsweredWithEndIsRecordedAndUnpublishesTheStream)
{
	vto::test::MqttBroker broker;
	ASSERT_TRUE(broker.start("client", k_broker_password));
	ASSERT_TRUE(useBroker(broker.port()));
	const QString url = server.url("live");
	addChannel("{a}", "First", url, "first-key-7791", NoSet);
	addChannel("{b}", "Second", url, "second-key-7792", NoSet);
	backend.setPublishUrl(url + "/relayed-key-7793");
	ASSERT_TRUE(goLive()) << alerts.join("; ").toStdString() << liveLog();
	ASSERT_TRUE(api->isRelayLive());
	ASSERT_TRUE(recorded("relayed-key-7793", "live")) << server.errorLog().toStdString();
	const int seq = VTOPlatformVelto::instance()->liveSeq(false);
	const int simulcast = api->getExistedPlatformById("{a}")->simulcastSeq;
	// The broadcast-end message below names the platform by this number, so it must be a real one.
	ASSERT_GT(simulcast, 0);
	const QString topic = QStringLiteral("velto/live/%1/priv/status").arg(seq);
	// A message published before the studio has subscribed would be lost, and the case would then
	// wait for an end that does not come.
	ASSERT_TRUE(broker.waitSubscribed(topic, 10s)) << broker.log().toStdString();

	QStringList asked;
	// Replaces the handler of SetUp(), which would answer OK. The question is recorded so that the
	// case can check that it came exactly once.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		asked << request.message;
		return int(QDialogButtonBox::No); // "End"
	});
	// The %1 marker takes the number the back end gave {a}, which ties the status entry to a
	// channel of this live.
	const QByteArray order = QStringLiteral(R"({"statusType":"REQUEST_BROADCAST_END","reason":{"n":1},)"
						R"("statusList":[{"simulcastSeq":%1,"livePlatform":"X",)"
						R"("broadcastStatus":"END_BROADCAST"}]})")
					 .arg(simulcast)
					 .toUtf8();
	ASSERT_TRUE(vto::test::mqttPublish(broker.port(), "client", k_broker_password, topic, order));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return api->getLiveStatus() == VTOPlatformApi::Normal &&
			       store->currentBroadcastState() == LiveReady && !window->StreamingActive();
		},
		30s))
		<< "status " << api->getLiveStatus() << liveLog();
	ASSERT_EQ(asked.size(), 1) << "the studio asked before it ended";

	// Searches all records for the code, because other records may arrive before the abort's.
	const auto withCode = [&] {
		for (const ReceivedRequest &r : backend.requestsTo("/veltopc/liverecord"))
			if (r.json.value("failCode").toInt() == 9018)
				return true;
		return false;
	};
	EXPECT_TRUE(vto::test::waitUntil(withCode, 10s)) << "the abort's record, with its code";
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return !backend.requestsTo(QStringLiteral("/live/%1/end").arg(seq)).isEmpty(); }, 10s))
		<< "the back end's live ended";
	// nginx's own account: the client that published the key left.
	const auto unpublished = [&] {
		QFile file(server.errorLog());
		if (!file.open(QIODevice::ReadOnly))
			return false;
		const QByteArray log = file.readAll();
		const QRegularExpression publish(QStringLiteral(R"((\*\d+) publish: name='relayed-key-7793')"));
		const QRegularExpressionMatch match = publish.match(QString::fromUtf8(log));
		return match.hasMatch() && log.contains((match.captured(1) + " disconnect").toUtf8());
	};
	EXPECT_TRUE(vto::test::waitUntil(unpublished, 10s)) << "nginx saw the stream end";
}

TEST_F(BackendStreamTest, ClosingTheStudioWhileLiveStopsTheStreamAndWaitsForTheEndAnswers)
{
	addChannel("{solo}", "Solo", server.url("live"), "solo", NoSet);
	ASSERT_TRUE(goLive()) << alerts.join("; ").toStdString() << liveLog();
	ASSERT_TRUE(recorded("solo", "live"));
	const int seq = VTOPlatformVelto::instance()->liveSeq(false);
	ASSERT_GT(seq, 0);
	const QString end = QStringLiteral("/live/direct/v2/%1/end").arg(seq);
	// Delays the end answer by 1500 ms, so that closing has something to wait for. The session
	// number is part of the path, hence the script after goLive().
	backend.script(end, {{200, R"({"code": 0})", 1500}});

	// The main window's own close, confirmed.
	QElapsedTimer clock;
	clock.start();
	QCloseEvent event;
	// Returns after the exit has done its waiting, so everything below is checked without a wait
	// of its own.
	window->mainViewCloseEvent(&event);
	EXPECT_TRUE(event.isAccepted());
	// Staying under the exit limit shows that the answer ended the wait and not the limit running
	// out.
	EXPECT_LT(clock.elapsed(), VTOPlatformApi::k_exit_stop_timeout_ms);
	EXPECT_FALSE(window->StreamingActive());
	// Exactly one end request, and its reason below is the exit's own, different from the one sent
	// for the finish button.
	ASSERT_EQ(backend.requestsTo(end).size(), 1);
	EXPECT_EQ(backend.requestsTo(end).first().json.value("reason").toString(),
		  "end live because obs exit event causes stopping the push stream");
	EXPECT_EQ(backend.heldCount(), 0) << "the delayed answer was given before the wait ended";
	// No end request may still be open when the window is allowed to close, or its answer would
	// come to a studio that is already gone.
	EXPECT_EQ(VTOPlatformVelto::instance()->pendingEndCount(), 0);
}

} // namespace
} // namespace outputs_test
