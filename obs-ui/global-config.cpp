// global.ini: opening, the one-time migrations of older versions, defaults.

#include "obs-app.hpp"

#include "config-paths.hpp"
#include "launch-switches.hpp"
#include "message-boxes.hpp"
#include "scene-collection-texts.hpp"

#include <util/base.h>
#include <util/platform.h>

#include <strings.h>

#include <sys/stat.h>

namespace {

constexpr uint32_t make_version(uint32_t major, uint32_t minor, uint32_t patch)
{
	return (major << 24) | (minor << 16) | patch;
}

struct PreVersionKey {
	const char *key;
	uint32_t version;
};

constexpr PreVersionKey k_pre_version_keys[] = {
	{"Pre19Defaults", make_version(19, 0, 0)},
	{"Pre21Defaults", make_version(21, 0, 0)},
	{"Pre23Defaults", make_version(23, 0, 0)},
	{"Pre24.1Defaults", make_version(24, 1, 0)},
};

// libobs aborts when asked to parse a folder, so anything but a file (or a
// missing one) counts as an open failure.
bool can_hold_config_file(const char *path)
{
	struct stat st {};
	if (::stat(path, &st) != 0)
		return true;
	return S_ISREG(st.st_mode);
}

} // namespace

bool OBSApp::InitGlobalConfig()
{
	char path[512];
	if (get_config_path(path, sizeof(path), "VeltoCast/global.ini") <= 0)
		return false;

	globalConfigFile.Close();
	const int errorcode =
		can_hold_config_file(path) ? globalConfigFile.Open(path, CONFIG_OPEN_ALWAYS) : CONFIG_ERROR;
	if (errorcode != CONFIG_SUCCESS) {
		globalConfigFile.Close();
		alert_error_formatted(nullptr, "Failed to open global.ini: %d", errorcode);
		return false;
	}

	bool changed = false;

	if (!launch_switches::starting_collection.empty()) {
		const std::string file = find_scene_collection_file(launch_switches::starting_collection.c_str());
		if (!file.empty()) {
			config_set_string(globalConfigFile, "Basic", "SceneCollection",
					  launch_switches::starting_collection.c_str());
			set_collection_file_setting(globalConfigFile, file.c_str());
			changed = true;
		}
	}

	if (!launch_switches::starting_profile.empty()) {
		const std::string dir = find_profile_dir(launch_switches::starting_profile.c_str());
		if (!dir.empty()) {
			config_set_string(globalConfigFile, "Basic", "Profile",
					  launch_switches::starting_profile.c_str());
			config_set_string(globalConfigFile, "Basic", "ProfileDir", dir.c_str());
			changed = true;
		}
	}

	const uint32_t last = static_cast<uint32_t>(config_get_uint(globalConfigFile, "General", "LastVersion"));
	// Each key is decided once, by the first version that knows it.
	for (const PreVersionKey &pre : k_pre_version_keys) {
		if (config_has_user_value(globalConfigFile, "General", pre.key))
			continue;
		config_set_bool(globalConfigFile, "General", pre.key, last != 0 && last < pre.version);
		changed = true;
	}

	if (config_has_user_value(globalConfigFile, "BasicWindow", "MultiviewLayout")) {
		const char *layout = config_get_string(globalConfigFile, "BasicWindow", "MultiviewLayout");
		changed |= SetMultiviewLayoutFromText(layout);
	}

	if (last != 0 && last < make_version(24, 0, 0)) {
		if (config_get_bool(globalConfigFile, "General", "DisableHotkeysInFocus"))
			config_set_string(globalConfigFile, "General", "HotkeyFocusType", "DisableHotkeysInFocus");
		changed = true;
	}
	if (changed)
		globalConfigFile.SaveSafe("tmp");

	return InitGlobalConfigDefaults();
}

bool OBSApp::InitGlobalConfigDefaults()
{
	config_t *c = globalConfigFile;
	config_set_default_uint(c, "General", "MaxLogs", 10);
	config_set_default_int(c, "General", "InfoIncrement", -1);
	config_set_default_string(c, "General", "ProcessPriority", "Normal");
	config_set_default_bool(c, "General", "EnableAutoUpdates", true);
	config_set_default_bool(c, "General", "ConfirmOnExit", true);
	config_set_default_bool(c, "General", "Watermark", true);

	// Kept for global.ini files shared with the Windows build; the renderer
	// is OpenGL whatever it says (RendererModule).
	config_set_default_string(c, "Video", "Renderer", "Direct3D 11");

	config_set_default_bool(c, "BasicWindow", "PreviewEnabled", true);
	config_set_default_bool(c, "BasicWindow", "VerticalPreviewEnabled", false);
	config_set_default_bool(c, "BasicWindow", "PreviewProgramMode", true);
	config_set_default_bool(c, "BasicWindow", "SceneDuplicationMode", true);
	config_set_default_bool(c, "BasicWindow", "SnappingEnabled", true);
	config_set_default_bool(c, "BasicWindow", "ScreenSnapping", true);
	config_set_default_bool(c, "BasicWindow", "SourceSnapping", true);
	config_set_default_bool(c, "BasicWindow", "CenterSnapping", false);
	config_set_default_double(c, "BasicWindow", "SnapDistance", 10.0);
	config_set_default_bool(c, "BasicWindow", "SpacingHelpersEnabled", true);
	config_set_default_bool(c, "BasicWindow", "RecordWhenStreaming", false);
	config_set_default_bool(c, "BasicWindow", "KeepRecordingWhenStreamStops", false);
	config_set_default_bool(c, "BasicWindow", "SysTrayEnabled", true);
	config_set_default_bool(c, "BasicWindow", "SysTrayWhenStarted", false);
	config_set_default_bool(c, "BasicWindow", "SaveProjectors", false);
	config_set_default_bool(c, "BasicWindow", "ShowTransitions", true);
	config_set_default_bool(c, "BasicWindow", "ShowStatusBar", true);
	config_set_default_bool(c, "BasicWindow", "ShowSourceIcons", true);
	config_set_default_bool(c, "BasicWindow", "ShowContextToolbars", true);
	config_set_default_bool(c, "BasicWindow", "StudioModeLabels", true);

	config_set_default_string(c, "General", "HotkeyFocusType", "NeverDisableHotkeys");

	config_set_default_bool(c, "BasicWindow", "VerticalVolControl", false);
	config_set_default_bool(c, "BasicWindow", "MultiviewMouseSwitch", true);
	config_set_default_bool(c, "BasicWindow", "MultiviewDrawNames", true);
	config_set_default_bool(c, "BasicWindow", "MultiviewDrawAreas", true);

	config_set_default_bool(c, "Audio", "DisableAudioDucking", true);
	config_set_default_bool(c, "General", "BrowserHWAccel", true);
	config_set_default_bool(c, "BasicWindow", "MediaControlsCountdownTimer", true);
	return true;
}

bool OBSApp::SetMultiviewLayoutFromText(const char *layout)
{
	if (!layout)
		return false;

	static constexpr const char *names[] = {"horizontaltop", "horizontalbottom", "verticalleft", "verticalright"};
	for (int value = 0; value < 4; ++value) {
		if (strcasecmp(layout, names[value]) == 0) {
			config_set_int(globalConfigFile, "BasicWindow", "MultiviewLayout", value);
			return true;
		}
	}
	return false;
}
