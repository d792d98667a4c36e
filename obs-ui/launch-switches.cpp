/*
 * Fills the launch_switches variables from the command line and from marker files. scan_switches
 * looks each argument up in two tables, one of flags and one of names that take a value.
 * apply_marker_files is meant to follow it and touches only flags that are still false, so what a
 * switch turned on stays on. Each of the two passes the portable choice to set_portable_mode when
 * it reaches its end. The tables point straight at the variables, so a match is stored at once.
 */
#include "launch-switches.hpp"

#include "obs-app.hpp"
#include "portable-mode.hpp"

#include <libbasekit/basekit.h>

#include <util/platform.h>

#include <cstring>
#include <initializer_list>

namespace {

constexpr const char *k_product_label = "VeltoCast";

struct FlagSwitch {
	const char *name;
	bool *flag;
	bool value;
};

struct ValueSwitch {
	const char *name;
	std::string *value;
};

bool is(const char *arg, std::initializer_list<const char *> names)
{
	for (const char *name : names) {
		if (std::strcmp(arg, name) == 0)
			return true;
	}
	return false;
}

bool apply_flag_switch(const char *arg)
{
	using namespace launch_switches;
	// Nothing turns safe mode on: the two switches naming it store false.
	const FlagSwitch switches[] = {
		{"--multi", &disable_shutdown_check, true},
		{"-m", &disable_shutdown_check, true},
		{"--portable", &portable_mode, true},
		{"-p", &portable_mode, true},
		{"--safe-mode", &safe_mode, false},
		{"--only-bundled-plugins", &first_party_plugins_only, false},
		{"--disable-shutdown-check", &disable_shutdown_check, true},
		{"--always-on-top", &always_on_top, true},
		{"--startstreaming", &start_streaming, true},
		{"--startrecording", &start_recording, true},
		{"--startreplaybuffer", &start_replay_buffer, true},
		{"--startvirtualcam", &start_virtual_camera, true},
		{"--minimize-to-tray", &minimize_to_tray, true},
		{"--studio-mode", &studio_mode, true},
		{"--allow-opengl", &allow_opengl, true},
		{"--disable-updater", &disable_updater, true},
		{"--disable-missing-files-check", &disable_missing_files_check, true},
		{"--steam", &steam, true},
	};
	for (const FlagSwitch &entry : switches) {
		// The whole string must match: "--multi=1" is not "--multi" and goes on as an unknown
		// argument.
		if (std::strcmp(arg, entry.name) == 0) {
			*entry.flag = entry.value;
			return true;
		}
	}
	return false;
}

ValueSwitch *find_value_switch(const char *arg)
{
	using namespace launch_switches;
	// Static because a pointer to a row is returned and must outlive the call.
	static ValueSwitch switches[] = {
		{"--collection", &starting_collection},
		{"--profile", &starting_profile},
		{"--scene", &starting_scene},
	};
	for (ValueSwitch &entry : switches) {
		if (std::strcmp(arg, entry.name) == 0)
			return &entry;
	}
	return nullptr;
}

// Existence is enough; the content is not read. With the program in /opt/x/bin/64bit, the names
// are looked for in /opt/x.
bool any_marker_exists(std::initializer_list<const char *> names)
{
	// Beside the installation, whatever the current directory is.
	const std::string base = vto_get_app_dir().toStdString() + "/../../";
	for (const char *name : names) {
		if (os_file_exists((base + name).c_str()))
			return true;
	}
	return false;
}

} // namespace

// Covers the variables only: what set_portable_mode was last given stays until the next scan or
// marker pass. A variable added to the header needs its own reset here.
void launch_switches::reset()
{
	start_time = {};
	start_directory.clear();
	portable_mode = safe_mode = first_party_plugins_only = disable_shutdown_check = false;
	always_on_top = start_streaming = start_recording = start_replay_buffer = start_virtual_camera = false;
	starting_collection.clear();
	starting_profile.clear();
	starting_scene.clear();
	minimize_to_tray = studio_mode = allow_opengl = false;
	disable_updater = disable_missing_files_check = steam = started_by_daemon = false;
}

// Goes from left to right, so a repeated value switch keeps its last value, and an argument that
// nothing here knows is passed over silently. On an early return the switches before --help or
// --version are already stored, but set_portable_mode has not been called.
switch_scan_outcome scan_switches(int argc, char **argv)
{
	for (int i = 1; i < argc; ++i) {
		const char *arg = argv[i];
		if (!arg || is(arg, {"--verbose", "--unfiltered_log"}))
			continue;
		if (apply_flag_switch(arg))
			continue;
		if (ValueSwitch *entry = find_value_switch(arg)) {
			// The next argument is taken as it stands, dashes or not: "--scene --multi" asks for a
			// scene named "--multi" and leaves the flag alone. With nothing after the switch the
			// old value stays, and the extra step ends the loop.
			if (i + 1 < argc && argv[i + 1])
				*entry->value = argv[i + 1];
			++i;
			continue;
		}
		if (is(arg, {"--help", "-h"}))
			return switch_scan_outcome::exit_help;
		if (is(arg, {"--version", "-V"}))
			return switch_scan_outcome::exit_version;
	}
	set_portable_mode(launch_switches::portable_mode);
	return switch_scan_outcome::proceed;
}

void apply_marker_files()
{
	using namespace launch_switches;
	// Without this test a missing marker would turn off what a switch had turned on.
	if (!portable_mode)
		portable_mode = any_marker_exists(
			{"portable_mode", "obs_portable_mode", "portable_mode.txt", "obs_portable_mode.txt"});
	if (!disable_updater)
		disable_updater = any_marker_exists({"disable_updater", "disable_updater.txt"});
	if (!disable_missing_files_check)
		disable_missing_files_check =
			any_marker_exists({"disable_missing_files_check", "disable_missing_files_check.txt"});
	// Passed on again, because a marker may have turned portable mode on since the scan.
	set_portable_mode(portable_mode);
}

std::string help_text()
{
	// Written by hand apart from the switch tables, so a new switch appears here only when its
	// line is added.
	return "--help, -h: Get list of available commands.\n"
	       "\n"
	       "--startstreaming: Automatically start streaming.\n"
	       "--startrecording: Automatically start recording.\n"
	       "--startreplaybuffer: Start replay buffer.\n"
	       "--startvirtualcam: Start virtual camera (if available).\n"
	       "\n"
	       "--collection <string>: Use specific scene collection.\n"
	       "--profile <string>: Use specific profile.\n"
	       "--scene <string>: Start with specific scene.\n"
	       "\n"
	       "--studio-mode: Enable studio mode.\n"
	       "--minimize-to-tray: Minimize to system tray.\n"
	       "--portable, -p: Use portable mode.\n"
	       "--multi, -m: Don't warn when launching multiple instances.\n"
	       "\n"
	       "--safe-mode: Run in Safe Mode (disables third-party plugins, scripting, and WebSockets).\n"
	       "--only-bundled-plugins: Only load included (first-party) plugins\n"
	       "--disable-shutdown-check: Disable unclean shutdown detection.\n"
	       "--verbose: Make log more verbose.\n"
	       "--always-on-top: Start in 'always on top' mode.\n"
	       "\n"
	       "--unfiltered_log: Make log unfiltered.\n"
	       "\n"
	       "--disable-updater: Disable built-in updater (Windows/Mac only)\n"
	       "\n"
	       "--disable-missing-files-check: Disable the missing files dialog which can appear on startup.\n"
	       "\n";
}

std::string version_line()
{
	return std::string(k_product_label) + " - " + OBSApp::VersionString(false);
}
