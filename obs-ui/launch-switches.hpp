#pragma once
// Process-wide choices made at start: command-line switches and the marker
// files beside the installation. Written on the main thread before the event
// loop runs, read without locking afterwards.

#include <chrono>
#include <string>

namespace launch_switches {

inline std::chrono::steady_clock::time_point start_time;
// The current directory when the process started, before anything changes it.
inline std::string start_directory;

inline bool portable_mode = false;
inline bool safe_mode = false;
inline bool first_party_plugins_only = false;
inline bool disable_shutdown_check = false;
inline bool always_on_top = false;
inline bool start_streaming = false;
inline bool start_recording = false;
inline bool start_replay_buffer = false;
inline bool start_virtual_camera = false;
inline std::string starting_collection;
inline std::string starting_profile;
inline std::string starting_scene;
inline bool minimize_to_tray = false;
inline bool studio_mode = false;
inline bool allow_opengl = false;
inline bool disable_updater = false;
inline bool disable_missing_files_check = false;
inline bool steam = false;
inline bool started_by_daemon = false;

// Back to the values of process start (tests).
void reset();

} // namespace launch_switches

enum class switch_scan_outcome { proceed, exit_help, exit_version };

// Applies the switches in argv[1..argc-1]; stops at --help or --version.
switch_scan_outcome scan_switches(int argc, char **argv);
// Sets the flags still false from marker files two levels above the program.
void apply_marker_files();

std::string help_text();
// "VeltoCast - " and the engine version, without the platform.
std::string version_line();
