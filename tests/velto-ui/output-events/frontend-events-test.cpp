// The controller's output counter, the state names it sends to the host,
// the runtime statistics of output events, the chat pages' settings (which
// carry the session cookie) and the diagnostics workers.

#include "relay-fixture.hpp"

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/rtmp/VTOPlatformRtmp.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "main/VTOInfoCollector.h"
#include "main/frontend-event-state.hpp"

#include <harness/test-env.h>

#include <host-api/frontend-events.h>
#include <obs-host-api/obs-host-api.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace relay_test {
namespace {

// Puts the journal under the relay fixture and, after each test, takes back what outlives a
// window: the dump hook, the page sinks, the two store states and the cookie. Tests in the same
// process would otherwise start with the leftovers of the one before.
class FrontendEventsTest : public RelayTest {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		RelayTest::SetUp();
	}
	void TearDown() override
	{
		VTOInfoCollector::setDumpHookForTesting({});
		// The sinks refer to locals of the test that has just ended, so they go before the state
		// changes below can send anything.
		for (int id : pages)
			vto_frontend_remove_page_sink(id);
		VTOChannelDataAPI::instance()->setBroadcastState(0);
		VTOChannelDataAPI::instance()->setRecordState(0);
		vto_set_velto_cookie_value("QUIB_SES", {});
		RelayTest::TearDown();
	}

	// Ids of the sinks a test has added; a test must put each one here to have it removed.
	std::vector<int> pages;
};

TEST_F(FrontendEventsTest, OutputCounterTellsActivityOnceEachWay)
{
	struct Step {
		int delta;
		int count;
		std::vector<bool> told;
	};
	// Only the steps from 0 to 1 and from 1 to 0 are told. The count does not go below 0: the
	// fifth step takes one away from 0, stays at 0 and tells nothing, so the next +1 counts as a
	// start again.
	const Step steps[] = {
		{+1, 1, {true}}, {+1, 2, {}}, {-1, 1, {}}, {-1, 0, {false}}, {-1, 0, {}}, {+1, 1, {true}},
	};
	// Keeps every signal and not just the last, so a repeated one shows as an extra entry.
	std::vector<bool> told;
	QObject::connect(window.get(), &VTOBasic::sigOutputActiveChanged, window.get(),
			 [&](bool active) { told.push_back(active); });
	for (const Step &step : steps) {
		SCOPED_TRACE(testing::Message() << "delta " << step.delta << " to " << step.count);
		told.clear();
		window->changeOutputCount(step.delta);
		EXPECT_EQ(window->countedOutputCount(), step.count);
		EXPECT_EQ(told, step.told);
	}
}

TEST_F(FrontendEventsTest, StoreStatesReachTheHostByName)
{
	std::vector<std::pair<int, QString>> heard;
	// Captures nothing, so it can serve as a plain function pointer; the list travels through
	// `data`. Removal at the end names the same pair.
	auto listener = [](int event, const QVariantList &parameters, void *data) {
		static_cast<std::vector<std::pair<int, QString>> *>(data)->emplace_back(event,
											parameters.value(0).toString());
	};
	ASSERT_TRUE(vto_frontend_add_event_callback(listener, &heard));

	using Heard = std::vector<std::pair<int, QString>>;
	struct Case {
		bool live;
		int state;
		// A step that cannot go on falls back, and the host hears that too.
		Heard heard;
	};
	// Live states arrive as event 16 and record states as 17. A state without a name, such as live
	// 10 or record 7, is still sent, with an empty string. Live 9 is heard twice: "streamEnd",
	// then "readyState" as it falls back.
	const Case cases[] = {
		{true, 1, {{16, "broadcastGo"}, {16, "readyState"}}},
		{true, 4, {{16, "streamStarted"}}},
		{true, 9, {{16, "streamEnd"}, {16, "readyState"}}},
		{true, 10, {{16, ""}}},
		{true, -1, {{16, ""}}},
		{false, 0, {{17, "recordReady"}}},
		{false, 3, {{17, "recordStarted"}}},
		{false, 6, {{17, "recordStopped"}, {17, "recordReady"}}},
		{false, 7, {{17, ""}}},
	};
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// Moves the record state away from 0 ahead of the loop, so that the case setting 0 is a real
	// change.
	store->setRecordState(5);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (c.live ? "live " : "record ") << c.state);
		heard.clear();
		if (c.live)
			store->setBroadcastState(c.state);
		else
			store->setRecordState(c.state);
		EXPECT_EQ(heard, c.heard);
	}
	// The last record case set 7, which has no name.
	EXPECT_EQ(window->currentRecordStateName(), "");
	// 7 holds only after 6: from anywhere else the state falls back at once.
	store->setBroadcastState(7);
	EXPECT_EQ(window->currentStreamStateName(), "readyState");
	vto_frontend_remove_event_callback(listener, &heard);
}

TEST_F(FrontendEventsTest, OutputEventsReportTheirRuntimeStatistics)
{
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_STREAMING_STARTED);
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_RECORDING_STARTED);
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_RECORDING_STOPPED);
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_STREAMING_STOPPED);
	// Lets the workers these events set off finish before the journal is read.
	ASSERT_TRUE(window->awaitDiagnostics(5s));

	std::vector<std::string> types;
	for (const vto::test::Record &record : vto::test::journalRecords())
		if (record.value("kind", "") == "stats")
			types.push_back(record["fields"].value("statType", ""));
	// The order is that of the events and not of the numbers: streaming reports 3 and 4 around the
	// recording's 5 and 6.
	EXPECT_EQ(types, (std::vector<std::string>{"3", "5", "6", "4"}));
}

TEST_F(FrontendEventsTest, TheSessionCookieReachesOnlyOurOwnPagesAndNeverTheLog)
{
	// A value that no other log text is likely to contain, so finding it in a record means that it
	// leaked.
	const QByteArray cookie = "QS-7f3a9c0e51b24d";
	vto_set_velto_cookie_value("QUIB_SES", cookie);
	struct Heard {
		QString page, event, message;
	};
	std::vector<Heard> heard;
	for (const auto &[name, own] : {std::pair{"chat", true}, std::pair{"plugin page", false}})
		pages.push_back(vto_frontend_add_page_sink(
			{name, own, [&heard, name = QString(name)](const QString &event, const QString &message) {
				 heard.push_back({name, event, message});
			 }}));

	obs_host_dispatch_event(OBS_FRONTEND_EVENT_STREAMING_STARTING);

	std::vector<std::string> delivered;
	for (const Heard &h : heard) {
		const QJsonObject message = QJsonDocument::fromJson(h.message.toUtf8()).object();
		delivered.push_back((h.page + " " + h.event + " " + message.value("type").toString()).toStdString());
		if (message.value("type") == "setting") {
			EXPECT_EQ(message["data"]["QUIB_SES"].toString().toUtf8(), cookie);
		}
	}
	// The own page gets its settings before the first liveStart. The plugin page hears the same
	// two liveStart messages but no setting, which is the message with the cookie.
	EXPECT_EQ(delivered,
		  (std::vector<std::string>{"chat chatEvent setting", "chat chatEvent liveStart",
					    "plugin page chatEvent liveStart", "chat viewerCountEvent liveStart",
					    "plugin page viewerCountEvent liveStart"}));

	// Guards against an empty success: if the setting were never logged, the search for the cookie
	// would pass without having tested the masking.
	bool logged = false;
	for (const vto::test::Record &record : vto::test::journalRecords()) {
		// The whole record as text, so a cookie in one of its fields is found as well as one in
		// the message.
		const std::string text = record.dump();
		EXPECT_EQ(text.find(cookie.toStdString()), std::string::npos) << text;
		const std::string message = record.value("message", "");
		if (message.rfind("chatEvent:", 0) == 0 && message.find("setting") != std::string::npos) {
			logged = true;
			EXPECT_NE(message.find("\"QUIB_SES\": \"****\""), std::string::npos) << message;
		}
	}
	EXPECT_TRUE(logged) << "the chat-setting message was not logged";
}

// A worker holds its dump until the test lets it go.
struct HeldDump {
	std::mutex mutex;
	std::condition_variable changed;
	bool entered = false;
	bool released = false;

	// Runs on the worker: reports that it has entered, then sleeps until released. The limit of 10
	// s keeps a failed test from holding the worker forever, and the condition covers a release
	// that came before the wait.
	void hold()
	{
		std::unique_lock lock(mutex);
		entered = true;
		changed.notify_all();
		changed.wait_for(lock, 10s, [this] { return released; });
	}
	// False if no worker has reached the dump within 5 s. An entry made before the call counts
	// too, since the flag is checked and not only the wake-up.
	bool waitEntered()
	{
		std::unique_lock lock(mutex);
		return changed.wait_for(lock, 5s, [this] { return entered; });
	}
	void release()
	{
		std::lock_guard lock(mutex);
		released = true;
		changed.notify_all();
	}
};

TEST_F(FrontendEventsTest, CloseWaitsForTheDiagnosticsWorkersWithABound)
{
	// Shared with the hook, because the worker may still be inside hold() when the test has
	// finished with it.
	auto held = std::make_shared<HeldDump>();
	VTOInfoCollector::setDumpHookForTesting([held] { held->hold(); });
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_RECORDING_STOPPED);
	// The worker must be inside its dump by now, or the wait below would not be measured against a
	// held one.
	ASSERT_TRUE(held->waitEntered());

	const auto before = std::chrono::steady_clock::now();
	EXPECT_FALSE(window->awaitDiagnostics(200ms)) << "a held worker passed for finished";
	// Far more than the 200 ms asked for, to leave room for a slow machine, yet well below the 10
	// s the worker could hold.
	EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);

	// Once let go after close, the worker reads nothing more of the engine.
	VTOInfoCollector::setDumpHookForTesting({});
	held->release();
	window.reset();
	// rfind with position 0 compares the beginning only; anything but 0 means that the message
	// does not start with this text.
	for (const vto::test::Record &record : vto::test::journalRecords())
		EXPECT_NE(record.value("message", "").rfind("[TRACE-MSG] Stop Recording", 0), 0u);
}

TEST_F(FrontendEventsTest, FinishedWorkersAreJoinedAtClose)
{
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
	auto dumped = [] {
		for (const vto::test::Record &record : vto::test::journalRecords())
			if (record.value("message", "").rfind("[TRACE-MSG] Scene Collection Changed Msg:", 0) == 0)
				return true;
		return false;
	};
	// The message shows that the dump has been written, so the wait that follows meets a worker
	// that is done or about to be.
	ASSERT_TRUE(vto::test::waitUntil(dumped, 5s));
	const auto before = std::chrono::steady_clock::now();
	EXPECT_TRUE(window->awaitDiagnostics(5s));
	// A finished worker is joined right away; taking the full 5 s would mean that the bound is
	// slept through.
	EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

} // namespace
} // namespace relay_test

namespace relay_test {
namespace {

// A source of the chat page's type, so that the probe can find one.
obs_source_info chat_source_info()
{
	obs_source_info info = {};
	info.id = "velto_chat_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = [](void *) { return "chat"; };
	// A null from create counts as a failure in libobs, so some other pointer is returned. No
	// callback here reads it.
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	return info;
}

TEST_F(FrontendEventsTest, StreamStartingNamesThePlatformsWithoutAChatSource)
{
	static const obs_source_info info = chat_source_info();
	obs_register_source(&info);
	const QString noSource = lookup_text("Chat.Toast.NoChatSource.WhenStreaming");
	const QString noChannel = lookup_text("Chat.Toast.ChatSource.NoSupportChannel.WhenStreaming");

	// Services with a chat page; custom RTMP has none.
	VTOPlatformRtmp later{{{"fix_platform_name", "Twitch"}, {"dataType", 1}, {"displayOrder", 2}}};
	VTOPlatformRtmp first{{{"fix_platform_name", "Facebook"}, {"dataType", 1}, {"displayOrder", 1}}};
	VTOPlatformRtmp b2b{{{"fix_platform_name", "TORVU Cloud B2B"}, {"dataType", 1}, {"displayOrder", 0}}};
	VTOPlatformRtmp custom{{{"fix_platform_name", "Custom RTMP"}, {"dataType", 3}, {"displayOrder", 3}}};
	struct Case {
		const char *name;
		VTOPlatformList horizontal, vertical;
		bool chatSource;
		QStringList toasts;
		bool singlePlatform;
	};
	// Naming and counting differ. Custom RTMP is neither named nor counted, so beside Twitch
	// singlePlatform is true; the cloud channel is not named but does count, so alone it gives
	// true as well. No platform at all gives false.
	const Case cases[] = {
		{"two platforms, no chat source: both named in display order",
		 {&later},
		 {&first},
		 false,
		 {"toast(3," + noSource.arg("Facebook,Twitch") + ",5000)"},
		 false},
		{"custom RTMP beside one: only the one is named",
		 {&custom, &later},
		 {},
		 false,
		 {"toast(3," + noSource.arg("Twitch") + ",5000)"},
		 true},
		{"only the cloud channel: nothing to name", {&b2b}, {}, false, {}, true},
		{"a chat source and no platform", {}, {}, true, {"toast(3," + noChannel + ",5000)"}, false},
		{"a chat source and a platform: all is well", {&first}, {}, true, {}, true},
	};

	QStringList settings;
	// Keeps only the setting messages, as the same page also hears liveStart.
	pages.push_back(vto_frontend_add_page_sink({"chat", true, [&](const QString &event, const QString &message) {
							    if (message.contains("\"setting\""))
								    settings << message;
						    }}));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VTOPlatformApi::instance()->setActivePlatformsForTesting(c.horizontal, c.vertical);
		OBSSourceAutoRelease chat =
			c.chatSource ? obs_source_create("velto_chat_source", "chat", nullptr, nullptr) : nullptr;
		window->calls.clear();
		settings.clear();
		obs_host_dispatch_event(OBS_FRONTEND_EVENT_STREAMING_STARTING);
		EXPECT_EQ(window->calls, c.toasts);
		// One own page, so one setting for each start. It has to be an ASSERT because the next
		// line reads the first entry.
		ASSERT_EQ(settings.size(), 1);
		const QJsonObject data = QJsonDocument::fromJson(settings[0].toUtf8()).object()["data"].toObject();
		EXPECT_EQ(data["singlePlatform"].toBool(), c.singlePlatform);
		// Takes the source away before the test's own reference ends with this turn, so that the
		// next case does not find it.
		if (chat)
			obs_source_remove(chat);
	}
}

TEST_F(FrontendEventsTest, TheChatSettingsListTheVerticalLiveOnlyWhenThereIsOne)
{
	struct Case {
		int seq, verticalSeq;
		QJsonArray seqs;
	};
	// A vertical number of 0 means no vertical live and is left out of the list. The horizontal
	// number is listed even when it is 0, so the list is not empty in any of the cases.
	const Case cases[] = {{41, 0, {41}}, {41, 42, {41, 42}}, {0, 0, {0}}};
	for (const Case &c : cases) {
		const QJsonObject root =
			QJsonDocument::fromJson(chat_setting_message(true, c.seq, c.verticalSeq, "cookie")).object();
		EXPECT_EQ(root["type"].toString(), "setting");
		EXPECT_EQ(root["data"]["videoSeq"].toInt(), c.seq);
		EXPECT_EQ(root["data"]["videoSeqs"].toArray(), c.seqs);
		EXPECT_EQ(root["data"]["QUIB_SES"].toString(), "cookie");
	}
}

} // namespace
} // namespace relay_test

namespace relay_test {
namespace {

// An input that has audio and nothing else, so it can be given a monitoring type. It makes no
// sound, and its create returns a placeholder for the same reason as the chat source.
obs_source_info audio_source_info()
{
	obs_source_info info = {};
	info.id = "relay_test_audio";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_AUDIO;
	info.get_name = [](void *) { return "audio"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	return info;
}

TEST_F(FrontendEventsTest, MonitoredAudioIsToastedOnceUntilALiveEnds)
{
	static const obs_source_info info = audio_source_info();
	obs_register_source(&info);
	OBSSourceAutoRelease audio = obs_source_create("relay_test_audio", "monitored", nullptr, nullptr);
	ASSERT_NE(audio.Get(), nullptr);
	obs_source_set_monitoring_type(audio, OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT);
	const QString monitored = "toast(3," + lookup_text("living.rec.has.monitor") + ",5000)";

	struct Step {
		const char *name;
		bool liveEnds;
		QStringList toasts;
	};
	// The toast is given once and then held back over further recordings; the end of a live makes
	// it due again.
	const Step steps[] = {
		{"first recording", false, {monitored}},
		{"second recording, no live in between", false, {}},
		{"after a live ended", true, {monitored}},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		if (step.liveEnds)
			window->getApi()->dispatchHostEvent(VTO_FRONTEND_EVENT_LIVE_ENDED, {});
		// Cleared after the live-ended event, so that only what the recording start brings is
		// compared.
		window->calls.clear();
		obs_host_dispatch_event(OBS_FRONTEND_EVENT_RECORDING_STARTED);
		EXPECT_EQ(window->calls, step.toasts);
	}

	// A source hidden from the mixer is told of at the start as well.
	OBSDataAutoRelease priv = obs_source_get_private_settings(audio);
	// The mark sits in the source's private settings, apart from those its type defines.
	obs_data_set_bool(priv, "mixer_hidden", true);
	window->calls.clear();
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_RECORDING_STARTED);
	// The monitor toast does not come along, although the source is still monitored: it was
	// already given after the last live ended.
	EXPECT_EQ(window->calls, QStringList{"toast(3," + lookup_text("hide.audio.toast") + ",5000)"});
	// Otherwise the monitored and hidden source could bring toasts into later tests of the same
	// process.
	obs_source_remove(audio);
}

} // namespace
} // namespace relay_test
