// The main window's global hotkeys: libobs key names, routing every event to
// the main thread, the output and view hotkeys, and their saved bindings.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "window-basic-main-output-handlers.hpp"

#include "log/log-wrappers.hpp"

#include "profiling-scope.hpp"
#include <obs-frontend-api.h>

#include <QMetaObject>
#include <QPushButton>

namespace {

// libobs copies the texts; the QByteArrays only need to outlive the call.
struct Texts {
	// Registers the window's hotkeys with libobs and loads their bindings from the profile.
	// InitHotkeys hands over the key names and sets up routing, after which an event travels from
	// libobs through route_hotkey to ProcessHotkey on the window's thread, and from there to the
	// callback registered in CreateHotkeys. Callbacks test the current state first and then call
	// the window directly or queue one of its slots. The ids live in members of the window, which
	// ClearHotkeys unregisters and resets; ShutdownHotkeys also takes the routing down.
	std::vector<QByteArray> held;
	// Growing the vector may move the QByteArrays but not the characters they point to, so texts
	// handed out earlier stay valid as long as this object lives. That is what lets one call take
	// several t(...) arguments.
	const char *operator()(const char *key)
	{
		held.push_back(lookup_text(key).toUtf8());
		return held.back().constData();
	}
};

OBSBasic *window_of(void *data)
{
	// Correct only for a pointer that was an OBSBasic pointer when it became void; the
	// registrations here pass this from OBSBasic methods.
	return static_cast<OBSBasic *>(data);
}

void hotkey_log(const char *text)
{
	// The text goes in as an argument, so a percent sign in it is not read as a format.
	blog(LOG_INFO, "%s", text);
}

bool streaming_active(OBSBasic *main)
{
	// Two steps are checked before the call: the pointer returned by OutputHandler and the handler
	// it leads to. Either one missing counts as not streaming.
	return main->OutputHandler() && *main->OutputHandler() && main->OutputHandler()->StreamingActive();
}

bool recording_active(OBSBasic *main)
{
	// Only the horizontal handler is asked. The recording callbacks check channelsRecording beside
	// it.
	return main->OutputHandler() && *main->OutputHandler() &&
	       main->OutputHandler()->horizontalHandler()->RecordingActive();
}

void invoke(OBSBasic *main, const char *slot)
{
	// The slot is found by name at run time, so renaming one without changing the string here
	// still compiles but no longer runs it. Being queued, it runs after the hotkey callback has
	// returned.
	QMetaObject::invokeMethod(main, slot, Qt::QueuedConnection);
}

void route_hotkey(void *data, obs_hotkey_id id, bool pressed)
{
	// With no connection type given, Qt calls directly on the window's own thread and queues from
	// any other, which is how events from the libobs hotkey thread change threads. Press and
	// release both go through.
	QMetaObject::invokeMethod(window_of(data), "ProcessHotkey", Q_ARG(obs_hotkey_id, id), Q_ARG(bool, pressed));
}

} // namespace

void OBSBasic::ProcessHotkey(obs_hotkey_id id, bool pressed)
{
	// Second half of the route: libobs looks up the callback registered for the id and runs it
	// here, on the window's thread. The callbacks below rely on this when they touch widgets.
	obs_hotkey_trigger_routed_callback(id, pressed);
}

void OBSBasic::InitHotkeys()
{
	ProfilingScope profile("OBSBasic::InitHotkeys");
	// A queued call has to copy its arguments, and Qt can do that for obs_hotkey_id only once the
	// type is registered under the name used in route_hotkey.
	qRegisterMetaType<obs_hotkey_id>("obs_hotkey_id");

	Texts t;
	// Cleared first so that any field not filled below is null and not garbage.
	obs_hotkeys_translations names = {};
	names.insert = t("Hotkeys.Insert");
	names.del = t("Hotkeys.Delete");
	names.home = t("Hotkeys.Home");
	names.end = t("Hotkeys.End");
	names.page_up = t("Hotkeys.PageUp");
	names.page_down = t("Hotkeys.PageDown");
	names.num_lock = t("Hotkeys.NumLock");
	names.scroll_lock = t("Hotkeys.ScrollLock");
	names.caps_lock = t("Hotkeys.CapsLock");
	names.backspace = t("Hotkeys.Backspace");
	names.tab = t("Hotkeys.Tab");
	names.print = t("Hotkeys.Print");
	names.pause = t("Hotkeys.Pause");
	names.left = t("Hotkeys.Left");
	names.right = t("Hotkeys.Right");
	names.up = t("Hotkeys.Up");
	names.down = t("Hotkeys.Down");
	names.meta = t("Hotkeys.Windows");
	names.menu = t("Hotkeys.Menu");
	names.space = t("Hotkeys.Space");
	names.numpad_num = t("Hotkeys.NumpadNum");
	names.numpad_divide = t("Hotkeys.NumpadDivide");
	names.numpad_multiply = t("Hotkeys.NumpadMultiply");
	names.numpad_minus = t("Hotkeys.NumpadSubtract");
	names.numpad_plus = t("Hotkeys.NumpadAdd");
	names.numpad_decimal = t("Hotkeys.NumpadDecimal");
	names.apple_keypad_num = t("Hotkeys.AppleKeypadNum");
	names.apple_keypad_divide = t("Hotkeys.AppleKeypadDivide");
	names.apple_keypad_multiply = t("Hotkeys.AppleKeypadMultiply");
	names.apple_keypad_minus = t("Hotkeys.AppleKeypadSubtract");
	names.apple_keypad_plus = t("Hotkeys.AppleKeypadAdd");
	names.apple_keypad_decimal = t("Hotkeys.AppleKeypadDecimal");
	names.apple_keypad_equal = t("Hotkeys.AppleKeypadEqual");
	names.mouse_num = t("Hotkeys.MouseButton");
	names.escape = t("Hotkeys.Escape");
	// The size tells libobs how much of the structure this program knows about.
	obs_hotkeys_set_translations_s(&names, sizeof(names));

	obs_hotkeys_set_audio_hotkeys_translations(t("Mute"), t("Unmute"), t("Push-to-mute"), t("Push-to-talk"));
	obs_hotkeys_set_sceneitem_hotkeys_translations(t("SceneItemShow"), t("SceneItemHide"));

	// From here libobs passes events to the routing function instead of running callbacks on its
	// own thread. Both calls are needed: with rerouting on and no function set, events go nowhere.
	obs_hotkey_enable_callback_rerouting(true);
	obs_hotkey_set_callback_routing_func(route_hotkey, this);
	// Tells ShutdownHotkeys that there is a route to take down.
	hotkeysRouted = true;
}

OBSDataArrayAutoRelease OBSBasic::LoadHotkeyBindings(const char *name)
{
	// The stored value is JSON text with the key list under "bindings". Null comes back when there
	// is no profile, no or an empty value, or text that does not parse. The array returned holds
	// its own reference, so releasing data does not end it.
	config_t *config = ProfileConfig();
	const char *text = config ? config_get_string(config, "Hotkeys", name) : nullptr;
	if (!text || !*text)
		return nullptr;
	OBSDataAutoRelease data = obs_data_create_from_json(text);
	if (!data)
		return nullptr;
	return obs_data_get_array(data, "bindings");
}

void OBSBasic::LoadHotkey(obs_hotkey_id id, const char *name)
{
	// The name is the profile key and, for the callers here, also the name the hotkey is
	// registered under. Changing it leaves bindings that users have already saved behind.
	OBSDataArrayAutoRelease bindings = LoadHotkeyBindings(name);
	obs_hotkey_load(id, bindings);
}

void OBSBasic::LoadHotkeyPair(obs_hotkey_pair_id id, const char *name0, const char *name1, const char *oldName)
{
	config_t *config = ProfileConfig();
	// Moves a binding saved for a single toggle to both halves of the pair that replaced it. A key
	// once stored for the toggle then enables when off and disables when on.
	if (config && oldName) {
		if (const char *old = config_get_string(config, "Hotkeys", oldName)) {
			// Copied because old points into storage owned by the config, which the writes below
			// change.
			const std::string value = old;
			config_set_string(config, "Hotkeys", name0, value.c_str());
			config_set_string(config, "Hotkeys", name1, value.c_str());
			// Without the removal every later start would overwrite the two new bindings with the
			// old one again.
			config_remove_value(config, "Hotkeys", oldName);
			config_save(config);
		}
	}
	// Read only after the move above, so that bindings just carried over take effect in this same
	// run.
	OBSDataArrayAutoRelease first = LoadHotkeyBindings(name0);
	OBSDataArrayAutoRelease second = LoadHotkeyBindings(name1);
	obs_hotkey_pair_load(id, first, second);
}

// A pair's callback returns true only when it acted. libobs then holds back the other half until
// the key is released, so one key can be bound to both: a press that starts the stream does not
// stop it at once, and the next press does. Returning true without acting would block the half
// that should run. Each hotkey is registered before its bindings are loaded, because loading needs
// the id.
void OBSBasic::CreateHotkeys()
{
	ProfilingScope profile("OBSBasic::CreateHotkeys");
	Texts t;

	auto startStreaming = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		// Starting needs the output and the channels both idle, and stopping needs both live. When
		// only one of them is, neither half acts.
		if (!pressed || streaming_active(main) || main->channelsLive())
			return false;
		hotkey_log("Starting stream due to hotkey");
		main->startChannelsLive();
		return true;
	};
	auto stopStreaming = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		if (!pressed || !streaming_active(main) || !main->channelsLive())
			return false;
		hotkey_log("Stopping stream due to hotkey");
		main->stopChannelsLive();
		return true;
	};
	streamingHotkeys = obs_hotkey_pair_register_frontend("VTOBasic.StartStreaming", t("Basic.Main.StartStreaming"),
							     "VTOBasic.StopStreaming", t("Basic.Main.StopStreaming"),
							     startStreaming, stopStreaming, this, this);
	LoadHotkeyPair(streamingHotkeys, "VTOBasic.StartStreaming", "VTOBasic.StopStreaming");

	// Asks only the output and not channelsLive, so it still works when the stop half above
	// declines because the two disagree.
	auto forceStop = [](void *data, obs_hotkey_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		if (pressed && streaming_active(main))
			main->ForceStopStreaming();
	};
	forceStreamingStopHotkey = obs_hotkey_register_frontend("VTOBasic.ForceStopStreaming",
								t("Basic.Main.ForceStopStreaming"), forceStop, this);
	LoadHotkey(forceStreamingStopHotkey, "VTOBasic.ForceStopStreaming");

	auto startRecording = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		// Same rule as for streaming: start when neither the output nor the channels record, stop
		// when both do.
		if (!pressed || recording_active(main) || main->channelsRecording())
			return false;
		hotkey_log("Starting recording due to hotkey");
		main->startChannelsRecord();
		return true;
	};
	auto stopRecording = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		if (!pressed || !recording_active(main) || !main->channelsRecording())
			return false;
		hotkey_log("Stopping recording due to hotkey");
		main->stopChannelsRecord();
		return true;
	};
	recordingHotkeys = obs_hotkey_pair_register_frontend("VTOBasic.StartRecording", t("Basic.Main.StartRecording"),
							     "VTOBasic.StopRecording", t("Basic.Main.StopRecording"),
							     startRecording, stopRecording, this, this);
	LoadHotkeyPair(recordingHotkeys, "VTOBasic.StartRecording", "VTOBasic.StopRecording");

	auto pauseRecording = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		// The button's checked state stands for "paused". With no button there is nothing to
		// pause, and both halves decline.
		QPushButton *button = main->RecordPauseButton();
		if (!pressed || !button || button->isChecked())
			return false;
		hotkey_log("Pausing recording due to hotkey");
		main->PauseRecording();
		return true;
	};
	auto unpauseRecording = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		QPushButton *button = main->RecordPauseButton();
		if (!pressed || !button || !button->isChecked())
			return false;
		hotkey_log("Unpausing recording due to hotkey");
		main->UnpauseRecording();
		return true;
	};
	pauseHotkeys = obs_hotkey_pair_register_frontend("VTOBasic.PauseRecording", t("Basic.Main.PauseRecording"),
							 "VTOBasic.UnpauseRecording", t("Basic.Main.UnpauseRecording"),
							 pauseRecording, unpauseRecording, this, this);
	LoadHotkeyPair(pauseHotkeys, "VTOBasic.PauseRecording", "VTOBasic.UnpauseRecording");

	// A plain hotkey has no return value to hold anything back, so the release has to be filtered
	// out here or each key stroke would split twice.
	auto splitFile = [](void *, obs_hotkey_id, obs_hotkey_t *, bool pressed) {
		if (pressed)
			obs_frontend_recording_split_file();
	};
	splitFileHotkey =
		obs_hotkey_register_frontend("VTOBasic.SplitFile", t("Basic.Main.SplitFile"), splitFile, this);
	LoadHotkey(splitFileHotkey, "VTOBasic.SplitFile");

	// Chapter markers need the hybrid MP4 output, which libobs 29 lacks: no
	// hotkey is offered that would do nothing. A stored binding stays in the
	// profile untouched, for a studio that has the output.

	auto startReplay = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		if (!pressed || main->ReplayBufferActive())
			return false;
		hotkey_log("Starting replay buffer due to hotkey");
		main->StartReplayBuffer();
		return true;
	};
	auto stopReplay = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		if (!pressed || !main->ReplayBufferActive())
			return false;
		hotkey_log("Stopping replay buffer due to hotkey");
		main->StopReplayBuffer();
		return true;
	};
	replayBufHotkeys = obs_hotkey_pair_register_frontend(
		"VTOBasic.StartReplayBuffer", t("Basic.Main.StartReplayBuffer"), "VTOBasic.StopReplayBuffer",
		t("Basic.Main.StopReplayBuffer"), startReplay, stopReplay, this, this);
	LoadHotkeyPair(replayBufHotkeys, "VTOBasic.StartReplayBuffer", "VTOBasic.StopReplayBuffer");

	// Without a virtual camera the pair is not registered and vcamHotkeys keeps its value, one
	// reason why ClearHotkeys tests ids before unregistering them.
	if (vcamEnabled) {
		auto startVcam = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
			// Reads the shared activity flag, not the window. True is returned as soon as the
			// start is queued, before the camera runs.
			if (!pressed || output_activity().virtualCam.load())
				return false;
			hotkey_log("Starting virtual camera due to hotkey");
			invoke(window_of(data), "StartVirtualCam");
			return true;
		};
		auto stopVcam = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
			if (!pressed || !output_activity().virtualCam.load())
				return false;
			hotkey_log("Stopping virtual camera due to hotkey");
			invoke(window_of(data), "StopVirtualCam");
			return true;
		};
		vcamHotkeys = obs_hotkey_pair_register_frontend(
			"VTOBasic.StartVirtualCam", t("Basic.Main.StartVirtualCam"), "VTOBasic.StopVirtualCam",
			t("Basic.Main.StopVirtualCam"), startVcam, stopVcam, this, this);
		LoadHotkeyPair(vcamHotkeys, "VTOBasic.StartVirtualCam", "VTOBasic.StopVirtualCam");
	}

	// These call the window directly, which is fine because the routing has already brought them
	// to its thread.
	auto enablePreview = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		if (!pressed || main->PreviewEnabled())
			return false;
		hotkey_log("Enabling preview due to hotkey");
		main->EnablePreview();
		return true;
	};
	auto disablePreview = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		if (!pressed || !main->PreviewEnabled())
			return false;
		hotkey_log("Disabling preview due to hotkey");
		main->DisablePreview();
		return true;
	};
	togglePreviewHotkeys = obs_hotkey_pair_register_frontend(
		"VTOBasic.EnablePreview", t("Basic.Main.PreviewConextMenu.Enable"), "VTOBasic.DisablePreview",
		t("Basic.Main.Preview.Disable"), enablePreview, disablePreview, this, this);
	LoadHotkeyPair(togglePreviewHotkeys, "VTOBasic.EnablePreview", "VTOBasic.DisablePreview");

	// Decides now but switches later: the mode is tested in the callback, while the change itself
	// is queued.
	auto enableStudio = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		if (!pressed || window_of(data)->IsPreviewProgramMode())
			return false;
		hotkey_log("Enabling preview program due to hotkey");
		invoke(window_of(data), "EnablePreviewProgram");
		return true;
	};
	auto disableStudio = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		if (!pressed || !window_of(data)->IsPreviewProgramMode())
			return false;
		hotkey_log("Disabling preview program due to hotkey");
		invoke(window_of(data), "DisablePreviewProgram");
		return true;
	};
	togglePreviewProgramHotkeys = obs_hotkey_pair_register_frontend(
		"OBSBasic.EnablePreviewProgram", t("Basic.EnablePreviewProgramMode"), "OBSBasic.DisablePreviewProgram",
		t("Basic.DisablePreviewProgramMode"), enableStudio, disableStudio, this, this);
	// The last name is the old single toggle, whose saved binding LoadHotkeyPair moves to both
	// halves. These keys start with "OBSBasic" unlike the others, and saved bindings depend on
	// that spelling.
	LoadHotkeyPair(togglePreviewProgramHotkeys, "OBSBasic.EnablePreviewProgram", "OBSBasic.DisablePreviewProgram",
		       "OBSBasic.TogglePreviewProgram");

	auto showContextBar = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		if (!pressed || main->ContextBarVisible())
			return false;
		hotkey_log("Showing Context Bar due to hotkey");
		main->ShowContextBar();
		return true;
	};
	auto hideContextBar = [](void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed) {
		OBSBasic *main = window_of(data);
		if (!pressed || !main->ContextBarVisible())
			return false;
		hotkey_log("Hiding Context Bar due to hotkey");
		main->HideContextBar();
		return true;
	};
	contextBarHotkeys = obs_hotkey_pair_register_frontend("VTOBasic.ShowContextBar", t("Basic.Main.ShowContextBar"),
							      "VTOBasic.HideContextBar", t("Basic.Main.HideContextBar"),
							      showContextBar, hideContextBar, this, this);
	LoadHotkeyPair(contextBarHotkeys, "VTOBasic.ShowContextBar", "VTOBasic.HideContextBar");

	// Each of these only asks its slot, on the next turn of the event loop.
	auto registerQueued = [this](obs_hotkey_id &id, const char *name, const char *description,
				     obs_hotkey_func callback) {
		// Writes the id into the member passed by reference, so that ClearHotkeys finds it later.
		// The callbacks capture nothing, as they must to convert to a plain function pointer, and
		// get the window through data.
		id = obs_hotkey_register_frontend(name, description, callback, this);
		LoadHotkey(id, name);
	};
	registerQueued(transitionHotkey, "VTOBasic.Transition", t("Transition"),
		       [](void *data, obs_hotkey_id, obs_hotkey_t *, bool pressed) {
			       if (pressed)
				       invoke(window_of(data), "TransitionClicked");
		       });
	registerQueued(statsHotkey, "VTOBasic.ResetStats", t("Basic.Stats.ResetStats"),
		       [](void *data, obs_hotkey_id, obs_hotkey_t *, bool pressed) {
			       if (pressed)
				       invoke(window_of(data), "ResetStatsHotkey");
		       });
	registerQueued(screenshotHotkey, "VTOBasic.Screenshot", t("Screenshot"),
		       [](void *data, obs_hotkey_id, obs_hotkey_t *, bool pressed) {
			       if (pressed)
				       invoke(window_of(data), "Screenshot");
		       });
	registerQueued(sourceScreenshotHotkey, "VTOBasic.SelectedSourceScreenshot", t("Screenshot.SourceHotkey"),
		       [](void *data, obs_hotkey_id, obs_hotkey_t *, bool pressed) {
			       if (pressed)
				       invoke(window_of(data), "ScreenshotSelectedSource");
		       });

	// Named after the region source; a build without that module names it itself.
	const char *regionName = obs_source_get_display_name("velto_region_source");
	// The direct connection runs the slot inside the callback, on the calling thread, so it
	// depends on the routing having moved the event to the window's thread.
	registerQueued(regionCaptureHotkey, "VTOBasic.RegionCapture",
		       regionName ? regionName : t("Basic.Main.RegionCapture"),
		       [](void *data, obs_hotkey_id, obs_hotkey_t *, bool) {
			       // Press and release alike: the controller ignores a second open.
			       QMetaObject::invokeMethod(window_of(data), "OpenRegionCapture", Qt::DirectConnection);
		       });
}

void OBSBasic::ClearHotkeys()
{
	// Walks pointers to the members so that each id can be reset after it is unregistered. The
	// reset makes a second call harmless and leaves the members ready for CreateHotkeys. A pair
	// added there must be listed in one of these loops too, or its callback would outlive the
	// window it points to.
	for (obs_hotkey_pair_id *pair : {&streamingHotkeys, &recordingHotkeys, &pauseHotkeys}) {
		if (*pair != OBS_INVALID_HOTKEY_PAIR_ID)
			obs_hotkey_pair_unregister(*pair);
		*pair = OBS_INVALID_HOTKEY_PAIR_ID;
	}
	if (splitFileHotkey != OBS_INVALID_HOTKEY_ID)
		obs_hotkey_unregister(splitFileHotkey);
	splitFileHotkey = OBS_INVALID_HOTKEY_ID;
	for (obs_hotkey_pair_id *pair : {&replayBufHotkeys, &vcamHotkeys, &togglePreviewHotkeys, &contextBarHotkeys,
					 &togglePreviewProgramHotkeys}) {
		if (*pair != OBS_INVALID_HOTKEY_PAIR_ID)
			obs_hotkey_pair_unregister(*pair);
		*pair = OBS_INVALID_HOTKEY_PAIR_ID;
	}
	// The single hotkeys have their own invalid value and unregister call, so they cannot share
	// the loops for pairs.
	for (obs_hotkey_id *hotkey : {&forceStreamingStopHotkey, &transitionHotkey, &statsHotkey, &screenshotHotkey,
				      &sourceScreenshotHotkey, &regionCaptureHotkey}) {
		if (*hotkey != OBS_INVALID_HOTKEY_ID)
			obs_hotkey_unregister(*hotkey);
		*hotkey = OBS_INVALID_HOTKEY_ID;
	}
}

void OBSBasic::ShutdownHotkeys()
{
	// Callbacks go first, then the route that leads to them.
	ClearHotkeys();
	if (hotkeysRouted) {
		// The routing function was given this as its data, so it has to be withdrawn before the
		// window is destroyed. The flag skips this step when InitHotkeys never ran or the route is
		// already down.
		obs_hotkey_set_callback_routing_func(nullptr, nullptr);
		hotkeysRouted = false;
	}
}
