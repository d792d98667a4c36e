// The main window's hotkeys with the real engine: bindings from the profile,
// events injected through libobs, and the requests they send to the channel
// store, which starts and stops the outputs through the main window.

#include "outputs-fixture.hpp"

#include "channels/VTOChannelDataAPI.h"

#include <harness/test-env.h>

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>

#include <map>
#include <thread>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

std::string binding(const char *key)
{
	return std::string("{\"bindings\":[{\"key\":\"") + key + "\"}]}";
}

obs_key_combination_t combo(obs_key_t key)
{
	obs_key_combination_t combination = {};
	combination.key = key;
	return combination;
}

class HotkeysTest : public OutputsEngineTest {
protected:
	void TearDown() override
	{
		if (window)
			window->ClearHotkeys();
		obs_hotkey_set_callback_routing_func(nullptr, nullptr);
		obs_hotkey_enable_callback_rerouting(false);
		VTOChannelDataAPI::getInstance()->setLiving(false);
		VTOChannelDataAPI::getInstance()->setRecording(false);
		OutputsEngineTest::TearDown();
	}

	void bind(const char *name, const char *key) { set("Hotkeys", name, binding(key).c_str()); }
	void registerHotkeys()
	{
		window->ResetOutputs();
		window->InitHotkeys();
		window->CreateHotkeys();
	}
	void press(obs_key_t key, bool pressed = true)
	{
		obs_hotkey_inject_event(combo(key), pressed);
		QCoreApplication::processEvents();
	}
	void tap(obs_key_t key)
	{
		press(key, true);
		press(key, false);
	}
	// libobs lets go of a key from its own thread, polling the X server; until
	// then a pair refuses its other half.
	void tapAndLetGo(obs_key_t key)
	{
		tap(key);
		vto::test::waitUntil([] { return false; }, 300ms);
	}

	static std::map<std::string, obs_hotkey_id> frontendHotkeys()
	{
		std::map<std::string, obs_hotkey_id> found;
		obs_enum_hotkeys(
			[](void *data, obs_hotkey_id id, obs_hotkey_t *hotkey) {
				if (obs_hotkey_get_registerer_type(hotkey) == OBS_HOTKEY_REGISTERER_FRONTEND)
					(*static_cast<std::map<std::string, obs_hotkey_id> *>(data))[obs_hotkey_get_name(
						hotkey)] = id;
				return true;
			},
			&found);
		return found;
	}
};

TEST_F(HotkeysTest, RecordingHotkeysStartAndStopThroughTheChannelStore)
{
	bind("VTOBasic.StartRecording", "OBS_KEY_F9");
	bind("VTOBasic.StopRecording", "OBS_KEY_F10");
	bind("VTOBasic.PauseRecording", "OBS_KEY_F7");
	bind("VTOBasic.UnpauseRecording", "OBS_KEY_F8");
	registerHotkeys();
	QSignalSpy startRequests(VTOChannelDataAPI::getInstance(), &VTOChannelDataAPI::toStartRecord);

	press(OBS_KEY_F9, false);
	press(OBS_KEY_F10);
	vto::test::waitUntil([] { return false; }, 300ms);
	EXPECT_EQ(startRequests.count(), 0) << "a release, or stop while idle, does nothing";
	EXPECT_FALSE(window->has("RecordingStart"));

	tap(OBS_KEY_F9);
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	EXPECT_EQ(startRequests.count(), 1);
	EXPECT_TRUE(VTOChannelDataAPI::getInstance()->isRecording());
	tap(OBS_KEY_F9);
	EXPECT_EQ(startRequests.count(), 1) << "already recording";

	ASSERT_NE(window->RecordPauseButton(), nullptr);
	obs_output_t *file = window->OutputHandler()->horizontalHandler()->fileOutput;
	ASSERT_TRUE(vto::test::waitUntil([file] { return obs_output_get_total_frames(file) > 0; }, 5s))
		<< "libobs can pause a recording only once frames flow";
	tap(OBS_KEY_F7);
	EXPECT_TRUE(window->RecordPauseButton()->isChecked());
	EXPECT_TRUE(obs_output_paused(file));
	// libobs ends a pause only once it has begun on a frame.
	vto::test::waitUntil([] { return false; }, 500ms);
	tap(OBS_KEY_F8);
	EXPECT_FALSE(window->RecordPauseButton()->isChecked());
	EXPECT_FALSE(obs_output_paused(file));

	vto::test::waitUntil([] { return false; }, 1s);
	tap(OBS_KEY_F10);
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
	EXPECT_FALSE(VTOChannelDataAPI::getInstance()->isRecording());
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->RecordingActive(); }, 2s));
}

TEST_F(HotkeysTest, StreamingHotkeyRequestsReachTheStreamingSlots)
{
	bind("VTOBasic.StartStreaming", "OBS_KEY_F11");
	registerHotkeys();
	VTOChannelDataAPI *store = VTOChannelDataAPI::getInstance();
	QSignalSpy requests(store, &VTOChannelDataAPI::toStartBroadcast);
	// The requests are wired to the main window's own slots; the stream
	// itself is not started here (its own tests do that).
	EXPECT_TRUE(QObject::disconnect(store, &VTOChannelDataAPI::toStartBroadcast, window.get(),
					&OBSBasic::StartStreaming));

	press(OBS_KEY_F11, false);
	EXPECT_EQ(requests.count(), 0) << "a release starts nothing";
	tap(OBS_KEY_F11);
	EXPECT_EQ(requests.count(), 1);

	store->setLiving(true);
	tap(OBS_KEY_F11);
	EXPECT_EQ(requests.count(), 1) << "a broadcast is already being set up";

	EXPECT_TRUE(QObject::disconnect(store, &VTOChannelDataAPI::toStartRecord, window.get(),
					&OBSBasic::StartRecording));
	EXPECT_TRUE(QObject::disconnect(store, &VTOChannelDataAPI::toStopRecord, window.get(),
					&OBSBasic::StopRecording));
}

TEST_F(HotkeysTest, RegistersTheFrontendHotkeysAndMigratesTheStudioModeToggle)
{
	const std::string old = binding("OBS_KEY_F12");
	set("Hotkeys", "OBSBasic.TogglePreviewProgram", old.c_str());
	bind("VTOBasic.StartReplayBuffer", "OBS_KEY_F5");
	registerHotkeys();

	EXPECT_STREQ(config_get_string(profile, "Hotkeys", "OBSBasic.EnablePreviewProgram"), old.c_str());
	EXPECT_STREQ(config_get_string(profile, "Hotkeys", "OBSBasic.DisablePreviewProgram"), old.c_str());
	EXPECT_FALSE(config_has_user_value(profile, "Hotkeys", "OBSBasic.TogglePreviewProgram"));
	const QByteArray saved = vto::test::readFile(folder + "/basic.ini");
	EXPECT_TRUE(saved.contains("OBSBasic.EnablePreviewProgram")) << "the profile was saved";
	EXPECT_FALSE(saved.contains("OBSBasic.TogglePreviewProgram"));

	const auto hotkeys = frontendHotkeys();
	for (const char *name : {"VTOBasic.StartStreaming", "VTOBasic.StopStreaming", "VTOBasic.ForceStopStreaming",
				 "VTOBasic.StartRecording", "VTOBasic.StopRecording", "VTOBasic.PauseRecording",
				 "VTOBasic.UnpauseRecording", "VTOBasic.SplitFile", "OBSBasic.AddChapterMarker",
				 "VTOBasic.StartReplayBuffer", "VTOBasic.StopReplayBuffer", "VTOBasic.EnablePreview",
				 "VTOBasic.DisablePreview", "OBSBasic.EnablePreviewProgram", "OBSBasic.DisablePreviewProgram",
				 "VTOBasic.ShowContextBar", "VTOBasic.HideContextBar", "VTOBasic.Transition",
				 "VTOBasic.ResetStats", "VTOBasic.Screenshot", "VTOBasic.SelectedSourceScreenshot",
				 "VTOBasic.RegionCapture"})
		EXPECT_EQ(hotkeys.count(name), 1u) << name;
	EXPECT_EQ(hotkeys.count("VTOBasic.StartVirtualCam"), window->vcamEnabled ? 1u : 0u);

	// Bindings loaded from the migrated value.
	OBSDataArrayAutoRelease bindings = obs_hotkey_save(hotkeys.at("OBSBasic.EnablePreviewProgram"));
	ASSERT_EQ(obs_data_array_count(bindings), 1u);
	OBSDataAutoRelease first = obs_data_array_item(bindings, 0);
	EXPECT_STREQ(obs_data_get_string(first, "key"), "OBS_KEY_F12");

	// Without a replay buffer in the profile the hotkey starts nothing.
	tap(OBS_KEY_F5);
	EXPECT_FALSE(window->ReplayBufferActive());

	window->ClearHotkeys();
	EXPECT_TRUE(frontendHotkeys().empty());
}

TEST_F(HotkeysTest, PreviewAndContextBarPairsSwitchToTheirOtherHalf)
{
	bind("VTOBasic.EnablePreview", "OBS_KEY_F1");
	bind("VTOBasic.DisablePreview", "OBS_KEY_F2");
	bind("VTOBasic.ShowContextBar", "OBS_KEY_F3");
	bind("VTOBasic.HideContextBar", "OBS_KEY_F4");
	registerHotkeys();
	auto *previewArea = window->findChild<QWidget *>("previewContainer");
	auto *disabledNote = window->findChild<QWidget *>("previewDisabledWidget");
	auto *contextBar = window->findChild<QWidget *>("contextContainer");
	auto *contextToggle = window->findChild<QAction *>("toggleContextBar");
	ASSERT_TRUE(previewArea && disabledNote && contextBar && contextToggle);
	ASSERT_TRUE(window->PreviewEnabled());
	contextBar->show();
	contextToggle->setChecked(true);

	tapAndLetGo(OBS_KEY_F1);
	EXPECT_TRUE(window->PreviewEnabled()) << "enabling a shown preview changes nothing";
	press(OBS_KEY_F2, false);
	EXPECT_TRUE(window->PreviewEnabled()) << "a release does nothing";
	tapAndLetGo(OBS_KEY_F2);
	EXPECT_FALSE(window->PreviewEnabled());
	EXPECT_TRUE(previewArea->isHidden());
	EXPECT_FALSE(disabledNote->isHidden());
	tapAndLetGo(OBS_KEY_F1);
	EXPECT_TRUE(window->PreviewEnabled());
	EXPECT_FALSE(previewArea->isHidden());
	EXPECT_TRUE(disabledNote->isHidden());

	tapAndLetGo(OBS_KEY_F4);
	EXPECT_TRUE(contextBar->isHidden());
	EXPECT_FALSE(contextToggle->isChecked()) << "the View toggle follows the hotkey";
	tapAndLetGo(OBS_KEY_F4);
	EXPECT_TRUE(contextBar->isHidden());
	tapAndLetGo(OBS_KEY_F3);
	EXPECT_FALSE(contextBar->isHidden());
	EXPECT_TRUE(contextToggle->isChecked());
}

TEST_F(HotkeysTest, EventsFromAnotherThreadRunOnTheMainThread)
{
	bind("VTOBasic.StartRecording", "OBS_KEY_F9");
	registerHotkeys();
	QSignalSpy requests(VTOChannelDataAPI::getInstance(), &VTOChannelDataAPI::toStartRecord);
	Qt::HANDLE requestThread = nullptr;
	QObject::connect(VTOChannelDataAPI::getInstance(), &VTOChannelDataAPI::toStartRecord, window.get(),
			 [&] { requestThread = QThread::currentThreadId(); });

	std::thread other([] {
		obs_hotkey_inject_event(combo(OBS_KEY_F9), true);
		obs_hotkey_inject_event(combo(OBS_KEY_F9), false);
	});
	other.join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return requests.count() == 1; }, 5s));
	EXPECT_EQ(requestThread, QThread::currentThreadId());
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
}

} // namespace
} // namespace outputs_test
