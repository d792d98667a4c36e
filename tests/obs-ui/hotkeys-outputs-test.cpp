// The main window's hotkeys with the real engine: bindings from the profile,
// events injected through libobs, and the requests they send to the channel
// store, which starts and stops the outputs through the main window.

#include "outputs-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "obs-app.hpp"

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>

#include <util/dstr.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// The studio's application object, for the global settings the stream's
// follow-up rules read. Made for the hotkey suites only: the program holds
// other groups' cases, which must not get one.
class StudioApp {
public:
	// Makes the studio application in place of the one the test program already holds. Qt allows a
	// single application object at a time, so releaseApp() has to come before the new one is
	// constructed. The ASSERT macros return from this function on failure, which is why it returns
	// void.
	static void start()
	{
		// Qt keeps a reference to argc and the argv pointer for as long as the application object
		// lives, so these are static and outlast this call.
		static int argc = 1;
		static char name[] = "obsui-hotkeys-test";
		static char *argv[] = {name, nullptr};
		vto::test::releaseApp();
		app = std::make_unique<OBSApp>(argc, argv, nullptr);
		// The folder is made before InitGlobalConfig(), so that the global settings have a place
		// under the test's own XDG_CONFIG_HOME.
		QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast");
		ASSERT_TRUE(app->InitGlobalConfig());
		ASSERT_TRUE(app->InitGlobalConfigDefaults());
	}
	static void stop() { app.reset(); }

	// Null before start() and after stop(). Callers test for that, since a teardown can run when
	// the application was never made.
	static config_t *global() { return app ? app->GlobalConfig() : nullptr; }

private:
	// Owned here and dropped by stop() at the end of the suite, not left to static destruction at
	// process exit, when Qt's own statics may already be gone.
	static inline std::unique_ptr<OBSApp> app;
};

// Builds the JSON a profile stores for one hotkey: "OBS_KEY_F9" gives
// {"bindings":[{"key":"OBS_KEY_F9"}]}. The key is pasted in without escaping, so pass plain key
// names. No modifiers are written, which matches what combo() injects.
std::string binding(const char *key)
{
	return std::string("{\"bindings\":[{\"key\":\"") + key + "\"}]}";
}

// The zeroed structure leaves the modifier bits at 0, so the injected event agrees with the
// bindings made by binding(), which name no modifiers.
obs_key_combination_t combo(obs_key_t key)
{
	obs_key_combination_t combination = {};
	combination.key = key;
	return combination;
}

// A case first calls bind() for its keys, then registerHotkeys(), which loads those bindings, and
// then presses keys. watchReleases() replaces the routing function, so it comes after
// registerHotkeys(). tapAndLetGo() depends on it, because routeAndNote() is what fills the set of
// releases it waits on.
class HotkeysTest : public OutputsEngineTest {
protected:
	static void SetUpTestSuite() { StudioApp::start(); }
	static void TearDownTestSuite() { StudioApp::stop(); }

	void SetUp() override
	{
		OutputsEngineTest::SetUp();
		// The studio's status bar answers the store's requests through it.
		panel = std::make_unique<GoLivePannel>();
	}
	// Undoes the process-wide state a case leaves behind: libobs's routing function and the
	// store's two flags outlive the fixture.
	void TearDown() override
	{
		// The panel goes first: destroying a QObject drops its connections, so the state changes
		// below no longer reach it through the store's signals.
		panel.reset();
		// The window can be null when the base setup failed, and TearDown() runs even then.
		if (window)
			window->ClearHotkeys();
		// After watchReleases() libobs holds a raw pointer to this fixture. Clearing the function
		// keeps its hotkey thread from calling into a destroyed object.
		obs_hotkey_set_callback_routing_func(nullptr, nullptr);
		obs_hotkey_enable_callback_rerouting(false);
		// The store is a singleton, so a flag left set would make the next case start as if live
		// or recording. The streaming request case, for one, leaves living set to true.
		VTOChannelDataAPI::instance()->setLiving(false);
		VTOChannelDataAPI::instance()->setRecording(false);
		OutputsEngineTest::TearDown();
	}

	// Writes to the profile's "Hotkeys" section. Bindings are loaded when the hotkeys are created,
	// so this has to come before registerHotkeys().
	void bind(const char *name, const char *key) { set("Hotkeys", name, binding(key).c_str()); }
	void registerHotkeys()
	{
		// Start-up is over: the front-end events the store's states follow pass.
		window->DeferSaveEnd();
		window->ResetOutputs();
		window->InitHotkeys();
		followOutputEventsWhile(window.get());
		window->CreateHotkeys();
	}
	// Injecting calls the routing function at once, which posts the work to the window. The
	// processEvents() call then runs what was posted, so the hotkey's direct effect can be checked
	// on return. Whatever depends on an output or another thread still has to be waited for.
	void press(obs_key_t key, bool pressed = true)
	{
		obs_hotkey_inject_event(combo(key), pressed);
		QCoreApplication::processEvents();
	}
	// A full stroke without waiting for libobs to agree that the key is up. Enough when the other
	// half of a pair is not pressed next.
	void tap(obs_key_t key)
	{
		press(key, true);
		press(key, false);
	}
	// libobs lets go of a key from its own thread, polling the X server; until
	// then a pair refuses its other half. Waits until the release of the
	// hotkey has run on the main thread.
	void tapAndLetGo(obs_key_t key, const char *hotkey)
	{
		// at() throws when no front-end hotkey has this name, so a misspelt name fails the test
		// instead of waiting for the timeout.
		const obs_hotkey_id id = frontendHotkeys().at(hotkey);
		{
			// Forgets an earlier release of the same hotkey, which would otherwise end the wait at
			// once. The lock ends with this block because tap() processes events, and the queued
			// note takes the same mutex on this thread: holding it across tap() would deadlock.
			std::lock_guard lock(routedMutex);
			released.erase(id);
		}
		tap(key);
		// The ASSERT returns from this helper and not from the test, so callers that cannot go on
		// without the release wrap the call in ASSERT_NO_FATAL_FAILURE.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				std::lock_guard lock(routedMutex);
				return released.count(id) != 0;
			},
			5s))
			<< hotkey << " was never let go";
	}
	// Runs what the hotkeys injected so far have queued for the main thread:
	// a call queued after them runs after them.
	void runQueuedCalls()
	{
		// The flag is shared and not a plain local: if the wait times out, the queued call may
		// still run after this function has returned, and its copy of the pointer keeps the flag
		// alive.
		auto ran = std::make_shared<bool>(false);
		QMetaObject::invokeMethod(
			window.get(), [ran] { *ran = true; }, Qt::QueuedConnection);
		ASSERT_TRUE(vto::test::waitUntil([ran] { return *ran; }, 5s));
	}
	// Routes as the window does, and notes each release once it has run.
	void watchReleases() { obs_hotkey_set_callback_routing_func(routeAndNote, this); }
	// May be called on libobs's hotkey thread, so it touches the window through queued calls
	// alone. Two calls are posted for a release, ProcessHotkey and then the note. Qt delivers
	// events posted to one object from one thread in order, so an id enters the set after its
	// release has been handled.
	static void routeAndNote(void *data, obs_hotkey_id id, bool pressed)
	{
		auto *self = static_cast<HotkeysTest *>(data);
		OBSBasic *main = self->window.get();
		QMetaObject::invokeMethod(main, "ProcessHotkey", Qt::QueuedConnection, Q_ARG(obs_hotkey_id, id),
					  Q_ARG(bool, pressed));
		// Presses are passed on but not noted, as tapAndLetGo() waits for releases.
		if (pressed)
			return;
		// The window is the receiver, so a note still queued when the window is destroyed is
		// dropped with it.
		QMetaObject::invokeMethod(
			main,
			[self, id] {
				std::lock_guard lock(self->routedMutex);
				self->released.insert(id);
			},
			Qt::QueuedConnection);
	}
	// Held for each access to the set below, and for nothing longer than that access.
	std::mutex routedMutex;
	// Hotkeys whose release has run since tapAndLetGo() last erased them. As it is a set, a
	// release reported by both the injected event and libobs's own thread counts once.
	std::set<obs_hotkey_id> released;
	std::unique_ptr<GoLivePannel> panel;

	// Maps names to ids for the hotkeys registered by the front end. Those of sources, outputs and
	// services are left out, since libobs enumerates them together. Two hotkeys of one name would
	// share an entry, so count() on the result tells present from absent and does not reveal
	// duplicates.
	static std::map<std::string, obs_hotkey_id> frontendHotkeys()
	{
		std::map<std::string, obs_hotkey_id> found;
		obs_enum_hotkeys(
			[](void *data, obs_hotkey_id id, obs_hotkey_t *hotkey) {
				if (obs_hotkey_get_registerer_type(hotkey) == OBS_HOTKEY_REGISTERER_FRONTEND)
					(*static_cast<std::map<std::string, obs_hotkey_id> *>(
						data))[obs_hotkey_get_name(hotkey)] = id;
				// Returning true goes on to the next hotkey; false would end the enumeration.
				return true;
			},
			&found);
		return found;
	}
};

// Goes through one recording by hotkey alone: refused while idle, started, refused again while
// running, paused, resumed and stopped. Each step waits for the state the next one depends on.
TEST_F(HotkeysTest, RecordingHotkeysStartAndStopThroughTheChannelStore)
{
	bind("VTOBasic.StartRecording", "OBS_KEY_F9");
	bind("VTOBasic.StopRecording", "OBS_KEY_F10");
	bind("VTOBasic.PauseRecording", "OBS_KEY_F7");
	bind("VTOBasic.UnpauseRecording", "OBS_KEY_F8");
	registerHotkeys();
	// Start and stop, pause and unpause are pairs: each key is let go before
	// the other half of its pair is pressed.
	watchReleases();
	// Counts the requests themselves, which tells a hotkey that asked for nothing from a request
	// that had no effect yet.
	QSignalSpy startRequests(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::toStartRecord);

	press(OBS_KEY_F9, false);
	press(OBS_KEY_F10);
	// Drains the window's queue before checking that nothing happened. Without this the zero below
	// could just mean that the calls had not run.
	ASSERT_NO_FATAL_FAILURE(runQueuedCalls());
	EXPECT_EQ(startRequests.count(), 0) << "a release, or stop while idle, does nothing";
	EXPECT_FALSE(window->has("RecordingStart"));

	ASSERT_NO_FATAL_FAILURE(tapAndLetGo(OBS_KEY_F9, "VTOBasic.StartRecording"));
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	EXPECT_EQ(startRequests.count(), 1);
	// The store follows the recording by its front-end events.
	EXPECT_TRUE(vto::test::waitUntil([] { return VTOChannelDataAPI::instance()->isRecording(); }, 5s));
	ASSERT_NO_FATAL_FAILURE(tapAndLetGo(OBS_KEY_F9, "VTOBasic.StartRecording"));
	EXPECT_EQ(startRequests.count(), 1) << "already recording";

	ASSERT_NE(window->RecordPauseButton(), nullptr);
	// A borrowed pointer, used up to the stop and not released here.
	obs_output_t *file = window->OutputHandler()->horizontalHandler()->fileOutput;
	ASSERT_TRUE(vto::test::waitUntil([file] { return obs_output_get_total_frames(file) > 0; }, 5s))
		<< "libobs can pause a recording only once frames flow";
	ASSERT_NO_FATAL_FAILURE(tapAndLetGo(OBS_KEY_F7, "VTOBasic.PauseRecording"));
	EXPECT_TRUE(window->RecordPauseButton()->isChecked());
	EXPECT_TRUE(obs_output_paused(file));
	// libobs ends a pause only once it has begun on a frame.
	ASSERT_TRUE(waitForMoreEngineFrames(3));
	ASSERT_NO_FATAL_FAILURE(tapAndLetGo(OBS_KEY_F8, "VTOBasic.UnpauseRecording"));
	EXPECT_FALSE(window->RecordPauseButton()->isChecked());
	EXPECT_FALSE(obs_output_paused(file));

	// The recording goes on after the pause before it stops.
	const int framesAtUnpause = obs_output_get_total_frames(file);
	// Three frames beyond the count taken at the unpause: if that was 40, this waits for 43, which
	// shows that the output is writing again.
	ASSERT_TRUE(waitForOutputFrames(file, framesAtUnpause + 3));
	ASSERT_NO_FATAL_FAILURE(tapAndLetGo(OBS_KEY_F10, "VTOBasic.StopRecording"));
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
	EXPECT_TRUE(vto::test::waitUntil([] { return !VTOChannelDataAPI::instance()->isRecording(); }, 5s));
	// The stop event and the window's own state are separate facts, so the state gets a short wait
	// of its own.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->RecordingActive(); }, 2s));
}

TEST_F(HotkeysTest, StreamingHotkeyRequestsReachTheStreamingSlots)
{
	bind("VTOBasic.StartStreaming", "OBS_KEY_F11");
	registerHotkeys();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// The spy has its own connection to the signal. The disconnect below names the panel as
	// receiver, so it leaves the spy counting. That call returns false when nothing was connected,
	// so its check also proves that the panel was listening.
	QSignalSpy requests(store, &VTOChannelDataAPI::toStartBroadcast);
	// The requests become live states; the live itself is not started here
	// (its own tests do that).
	EXPECT_TRUE(QObject::disconnect(store, SIGNAL(toStartBroadcast()), panel.get(), nullptr));

	press(OBS_KEY_F11, false);
	EXPECT_EQ(requests.count(), 0) << "a release starts nothing";
	tap(OBS_KEY_F11);
	EXPECT_EQ(requests.count(), 1);

	// Sets the state a running broadcast would leave, without a stream. The next tap must then add
	// no request, so the count stays at 1. TearDown() resets it.
	store->setLiving(true);
	tap(OBS_KEY_F11);
	EXPECT_EQ(requests.count(), 1) << "a broadcast is already being set up";
}

// The name becomes the last part of the test's name, so it must be unique and made of letters,
// digits or underscores. The flag is both the setting written and the choice of what is checked
// after the stop.
struct StreamStopCase {
	const char *name;
	bool keepRecording;
};

// Streams to the local RTMP server with "RecordWhenStreaming" on and ends the
// stream with the stop hotkey.
class StreamStopHotkeyTest : public HotkeysTest, public testing::WithParamInterface<StreamStopCase> {
protected:
	// The application and its global settings last for the whole suite, so the user values are
	// removed and the defaults apply again for the next case.
	void TearDown() override
	{
		if (config_t *global = StudioApp::global()) {
			config_remove_value(global, "BasicWindow", "RecordWhenStreaming");
			config_remove_value(global, "BasicWindow", "KeepRecordingWhenStreamStops");
		}
		HotkeysTest::TearDown();
	}
};

TEST_P(StreamStopHotkeyTest, StopHotkeyEndsTheStreamAndTheRecordingFollowsTheSettings)
{
	config_t *global = StudioApp::global();
	ASSERT_NE(global, nullptr);
	// Both settings are written before the stream starts, as the start reads the first and the
	// stop reads the second.
	config_set_bool(global, "BasicWindow", "RecordWhenStreaming", true);
	config_set_bool(global, "BasicWindow", "KeepRecordingWhenStreamStops", GetParam().keepRecording);
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	bind("VTOBasic.StartStreaming", "OBS_KEY_F11");
	bind("VTOBasic.StopStreaming", "OBS_KEY_F12");
	registerHotkeys();
	watchReleases();
	// The stream goes where the one selected custom RTMP channel points.
	VTOPlatformApi *api = VTOPlatformApi::instance();
	ASSERT_TRUE(api->initialize());
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// The stream key here is also the name under which the server's recording is looked up after
	// the stop.
	store->addChannelInfo(QVariantMap{{channel_data::g_channelUUID, "{rtmp}"},
					  {channel_data::g_data_type, channel_data::RTMPType},
					  {"channel_name", "Custom RTMP"},
					  {channel_data::g_channelStatus, channel_data::Valid},
					  {channel_data::g_channelUserStatus, channel_data::Enabled},
					  {channel_data::g_channelRtmpUrl, server.url()},
					  {channel_data::g_streamKey, "hotkey"}},
			      false);
	// The channel may appear in the store later than the call returns, and onActive() below needs
	// it to be there.
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists("{rtmp}"); }, 5s));
	api->onActive("{rtmp}");
	ASSERT_EQ(api->activePlatformCount(), 1);

	ASSERT_NO_FATAL_FAILURE(tapAndLetGo(OBS_KEY_F11, "VTOBasic.StartStreaming"));
	ASSERT_TRUE(waitFor("StreamingStart", 15s)) << window->eventNames().join(",").toStdString();
	ASSERT_TRUE(waitFor("RecordingStart", 5s)) << "recording follows the stream";
	// The event, the platform status and the store's live flag are reached separately, so each has
	// its own wait before the stop key is pressed.
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Living; }, 5s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isLiving(); }, 5s));
	EXPECT_FALSE(api->isRelayLive()) << "one platform pushes directly";
	obs_output_t *file = window->OutputHandler()->horizontalHandler()->fileOutput;
	// On a loaded machine the encoder may not have sent a keyframe yet, and
	// a stream of one frame leaves nginx a file ffprobe cannot read.
	obs_output_t *stream = window->OutputHandler()->horizontalHandler()->streamOutput;
	ASSERT_TRUE(vto::test::waitUntil([stream] { return obs_output_get_total_frames(stream) > 10; }, 10s))
		<< "the stream sends frames";

	// A plain tap is enough, since the start key is not pressed again after it.
	tap(OBS_KEY_F12);
	ASSERT_TRUE(waitFor("StreamingStop", 15s)) << "the stream is still running";
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->StreamingActive(); }, 5s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 5s));
	EXPECT_TRUE(
		vto::test::waitUntil([&] { return store->currentBroadcastState() == channel_data::LiveReady; }, 5s));
	EXPECT_FALSE(store->isLiving());
	const QString recording = server.recordingPath("hotkey");
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(recording); }, 5s));
	// The probe result and its video stream are asserted before they are used, as either may be
	// missing for a file that cannot be read.
	auto probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe);
	ASSERT_NE(probe->firstOf("video"), nullptr);
	EXPECT_EQ(probe->firstOf("video")->codec, "h264");

	if (!GetParam().keepRecording) {
		EXPECT_TRUE(waitFor("RecordingStop", 10s));
		EXPECT_TRUE(vto::test::waitUntil([&] { return !window->RecordingActive(); }, 5s));
		return;
	}
	// Whatever the stops asked of the recording has reached the window once
	// an event queued after them has run.
	bool drained = false;
	QMetaObject::invokeMethod(
		window.get(), [&] { drained = true; }, Qt::QueuedConnection);
	ASSERT_TRUE(vto::test::waitUntil([&] { return drained; }, 5s));
	EXPECT_FALSE(window->has("RecordStopping"));
	EXPECT_TRUE(window->RecordingActive());
	// Asks for more than 15 further frames: from 100 the count must reach 116, so a frame or two
	// still in flight cannot pass for a running recording.
	const int frames = obs_output_get_total_frames(file);
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_output_get_total_frames(file) > frames + 15; }, 5s))
		<< "the recording goes on";
}

// The generator turns the two names into the test suffixes RecordingStops and RecordingKept.
INSTANTIATE_TEST_SUITE_P(FollowUp, StreamStopHotkeyTest,
			 testing::Values(StreamStopCase{"RecordingStops", false},
					 StreamStopCase{"RecordingKept", true}),
			 [](const testing::TestParamInfo<StreamStopCase> &info) { return info.param.name; });

TEST_F(HotkeysTest, RegistersTheFrontendHotkeysAndMigratesTheStudioModeToggle)
{
	const std::string old = binding("OBS_KEY_F12");
	set("Hotkeys", "OBSBasic.TogglePreviewProgram", old.c_str());
	bind("VTOBasic.StartReplayBuffer", "OBS_KEY_F5");
	registerHotkeys();

	// One old toggle binding becomes the same binding on both halves of the new pair, and the old
	// entry goes away.
	EXPECT_STREQ(config_get_string(profile, "Hotkeys", "OBSBasic.EnablePreviewProgram"), old.c_str());
	EXPECT_STREQ(config_get_string(profile, "Hotkeys", "OBSBasic.DisablePreviewProgram"), old.c_str());
	EXPECT_FALSE(config_has_user_value(profile, "Hotkeys", "OBSBasic.TogglePreviewProgram"));
	// Read from disk and not from the open profile, so values changed in memory alone would not
	// pass.
	const QByteArray saved = vto::test::readFile(folder + "/basic.ini");
	EXPECT_TRUE(saved.contains("OBSBasic.EnablePreviewProgram")) << "the profile was saved";
	EXPECT_FALSE(saved.contains("OBSBasic.TogglePreviewProgram"));

	const auto hotkeys = frontendHotkeys();
	for (const char *name : {"VTOBasic.StartStreaming",       "VTOBasic.StopStreaming",
				 "VTOBasic.ForceStopStreaming",   "VTOBasic.StartRecording",
				 "VTOBasic.StopRecording",        "VTOBasic.PauseRecording",
				 "VTOBasic.UnpauseRecording",     "VTOBasic.SplitFile",
				 "VTOBasic.StartReplayBuffer",    "VTOBasic.StopReplayBuffer",
				 "VTOBasic.EnablePreview",        "VTOBasic.DisablePreview",
				 "OBSBasic.EnablePreviewProgram", "OBSBasic.DisablePreviewProgram",
				 "VTOBasic.ShowContextBar",       "VTOBasic.HideContextBar",
				 "VTOBasic.Transition",           "VTOBasic.ResetStats",
				 "VTOBasic.Screenshot",           "VTOBasic.SelectedSourceScreenshot",
				 "VTOBasic.RegionCapture"})
		EXPECT_EQ(hotkeys.count(name), 1u) << name;
	// This hotkey exists only where the window has a virtual camera, so the expected count follows
	// that flag.
	EXPECT_EQ(hotkeys.count("VTOBasic.StartVirtualCam"), window->vcamEnabled ? 1u : 0u);
	EXPECT_EQ(hotkeys.count("OBSBasic.AddChapterMarker"), 0u) << "libobs 29 cannot add chapters";

	// Bindings loaded from the migrated value.
	OBSDataArrayAutoRelease bindings = obs_hotkey_save(hotkeys.at("OBSBasic.EnablePreviewProgram"));
	ASSERT_EQ(obs_data_array_count(bindings), 1u);
	OBSDataAutoRelease first = obs_data_array_item(bindings, 0);
	EXPECT_STREQ(obs_data_get_string(first, "key"), "OBS_KEY_F12");

	// Without a replay buffer in the profile the hotkey starts nothing.
	tap(OBS_KEY_F5);
	EXPECT_FALSE(window->ReplayBufferActive());

	// TearDown() clears the hotkeys once more, so clearing has to work on a window that has none
	// left.
	window->ClearHotkeys();
	EXPECT_TRUE(frontendHotkeys().empty());
}

// What the English locale file ships, read as a reader of the file would.
std::map<QString, QString> shipped_texts()
{
	std::map<QString, QString> texts;
	QFile file(vto::test::sourcePath("data/velto-studio/locale/en-US.ini"));
	// An unreadable file gives an empty map, which the caller asserts against.
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
		return texts;
	while (!file.atEnd()) {
		const QString line = QString::fromUtf8(file.readLine()).trimmed();
		const qsizetype eq = line.indexOf(QLatin1Char('='));
		// Takes lines of the form Key="Text". For Mute="Mute" the equals sign is at 4 and the size
		// is 11, so the text is the 4 characters from position 6. A line without an equals sign
		// gives -1 and is skipped. Testing for the closing quote first guarantees a character
		// after the equals sign. A repeated key keeps its last text.
		if (eq > 0 && line.endsWith(QLatin1Char('"')) && line.at(eq + 1) == QLatin1Char('"'))
			texts[line.left(eq)] = line.mid(eq + 2, line.size() - eq - 3);
	}
	return texts;
}

TEST_F(HotkeysTest, EveryHotkeyAndKeyNameHasAShippedText)
{
	const auto texts = shipped_texts();
	ASSERT_FALSE(texts.empty());
	registerHotkeys();
	// This process loads no locale: each text is its key, which the file must have.
	for (const auto &[name, id] : frontendHotkeys()) {
		obs_hotkey_t *hotkey = nullptr;
		// libobs's callback is a plain function with one pointer of context, so the id sought and
		// the place for the result travel as a pair.
		std::pair<obs_hotkey_id, obs_hotkey_t **> wanted(id, &hotkey);
		obs_enum_hotkeys(
			[](void *data, obs_hotkey_id found, obs_hotkey_t *each) {
				auto *want = static_cast<std::pair<obs_hotkey_id, obs_hotkey_t **> *>(data);
				if (found != want->first)
					return true;
				*want->second = each;
				// Found: returning false ends the enumeration early.
				return false;
			},
			&wanted);
		ASSERT_NE(hotkey, nullptr) << name;
		const QString description = QString::fromUtf8(obs_hotkey_get_description(hotkey));
		EXPECT_EQ(texts.count(description), 1u) << name << ": " << description.toStdString();
	}
	// Entries with %1 are keys whose text ends in a number put in by the engine; the others are
	// compared whole.
	const struct {
		obs_key_t key;
		const char *shown;
	} keys[] = {{OBS_KEY_PAGEUP, "Page Up"},
		    {OBS_KEY_NUM5, "Numpad %1"},
		    {OBS_KEY_ESCAPE, "Escape"},
		    {OBS_KEY_MOUSE4, "Mouse %1"},
		    {OBS_KEY_BACKSPACE, "Backspace"}};
	for (const auto &k : keys) {
		// Must start zeroed, because the engine writes into it as an existing string. Its array
		// can stay null, hence the check before the conversion, and it is freed after the text has
		// been copied.
		struct dstr text = {};
		obs_key_to_str(k.key, &text);
		const QString shown = QString::fromUtf8(text.array ? text.array : "");
		dstr_free(&text);
		// The engine puts the key's number where the text has %1.
		const QString key = shown.left(shown.lastIndexOf(QLatin1Char(' ')) > 0 &&
							       QString(k.shown).contains(QLatin1String("%1"))
						       ? shown.lastIndexOf(QLatin1Char(' '))
						       : shown.size());
		// Where the shipped text has %1, the last word has been cut off, so a result ending in "
		// 5" is looked up without it. The assertion comes first because at() throws on a missing
		// key.
		ASSERT_EQ(texts.count(key), 1u) << key.toStdString();
		EXPECT_EQ(texts.at(key), QString::fromUtf8(k.shown));
	}
	for (const char *item : {"SceneItemShow", "SceneItemHide", "Mute", "Unmute", "Push-to-mute", "Push-to-talk"})
		EXPECT_EQ(texts.count(QString::fromLatin1(item)), 1u) << item;
	window->ClearHotkeys();
}

TEST_F(HotkeysTest, PreviewAndContextBarPairsSwitchToTheirOtherHalf)
{
	bind("VTOBasic.EnablePreview", "OBS_KEY_F1");
	bind("VTOBasic.DisablePreview", "OBS_KEY_F2");
	bind("VTOBasic.ShowContextBar", "OBS_KEY_F3");
	bind("VTOBasic.HideContextBar", "OBS_KEY_F4");
	registerHotkeys();
	watchReleases();
	// findChild() returns null for an unknown object name, so the four results are asserted before
	// use.
	auto *previewArea = window->findChild<QWidget *>("previewContainer");
	auto *disabledNote = window->findChild<QWidget *>("previewDisabledWidget");
	auto *contextBar = window->findChild<QWidget *>("contextContainer");
	auto *contextToggle = window->findChild<QAction *>("toggleContextBar");
	ASSERT_TRUE(previewArea && disabledNote && contextBar && contextToggle);
	ASSERT_TRUE(window->PreviewEnabled());
	// Puts the bar and its toggle into a known, matching state, since the hotkeys are judged by
	// the change they make.
	contextBar->show();
	contextToggle->setChecked(true);

	tapAndLetGo(OBS_KEY_F1, "VTOBasic.EnablePreview");
	EXPECT_TRUE(window->PreviewEnabled()) << "enabling a shown preview changes nothing";
	press(OBS_KEY_F2, false);
	EXPECT_TRUE(window->PreviewEnabled()) << "a release does nothing";
	tapAndLetGo(OBS_KEY_F2, "VTOBasic.DisablePreview");
	EXPECT_FALSE(window->PreviewEnabled());
	// isHidden() reports a widget that was itself hidden. isVisible() would also be false merely
	// because the window around it is not shown.
	EXPECT_TRUE(previewArea->isHidden());
	EXPECT_FALSE(disabledNote->isHidden());
	tapAndLetGo(OBS_KEY_F1, "VTOBasic.EnablePreview");
	EXPECT_TRUE(window->PreviewEnabled());
	EXPECT_FALSE(previewArea->isHidden());
	EXPECT_TRUE(disabledNote->isHidden());

	tapAndLetGo(OBS_KEY_F4, "VTOBasic.HideContextBar");
	EXPECT_TRUE(contextBar->isHidden());
	EXPECT_FALSE(contextToggle->isChecked()) << "the View toggle follows the hotkey";
	tapAndLetGo(OBS_KEY_F4, "VTOBasic.HideContextBar");
	EXPECT_TRUE(contextBar->isHidden());
	tapAndLetGo(OBS_KEY_F3, "VTOBasic.ShowContextBar");
	EXPECT_FALSE(contextBar->isHidden());
	EXPECT_TRUE(contextToggle->isChecked());
}

TEST_F(HotkeysTest, EventsFromAnotherThreadRunOnTheMainThread)
{
	bind("VTOBasic.StartRecording", "OBS_KEY_F9");
	registerHotkeys();
	QSignalSpy requests(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::toStartRecord);
	Qt::HANDLE requestThread = nullptr;
	QObject::connect(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::toStartRecord, window.get(),
			 [&] { requestThread = QThread::currentThreadId(); });

	// join() blocks the main thread until both events are injected. Nothing can have run there by
	// then, so the request can appear only once the wait below processes events. An injection that
	// waited for the main thread would hang here.
	std::thread other([] {
		obs_hotkey_inject_event(combo(OBS_KEY_F9), true);
		obs_hotkey_inject_event(combo(OBS_KEY_F9), false);
	});
	other.join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return requests.count() == 1; }, 5s));
	EXPECT_EQ(requestThread, QThread::currentThreadId());
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	// Stopped directly, as no stop key is bound in this case; the recording must be over before
	// the window is torn down.
	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
}

} // namespace
} // namespace outputs_test
