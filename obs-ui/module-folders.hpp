#pragma once
// Where the engine's plug-in modules are looked for, and which are refused.

#include <libobs-vto/module-loader.h>

#include <set>
#include <string>
#include <vector>

// OBS_PLUGINS_PATH with OBS_PLUGINS_DATA_PATH (both needed), then the
// machine-wide plug-in folder unless in portable mode.
std::vector<vto_module_folder> environment_module_folders(bool portable);
// Names of the build's safe-module list ("|"-separated) that safe mode, or
// first-party-only mode, allows.
std::vector<std::string> safe_module_names(const std::string &list, bool safe_mode, bool first_party_only);
// The folders of the system's own plug-ins beside the program.
std::vector<vto_module_folder> product_module_folders(const std::string &app_dir);
// "sl-browser-plugin" in any folder and any case.
bool is_refused_module_file(const char *bin_path);

// The module files start-up may open ahead of libobs: the system's own folder
// and Debian's, never a lab's or the environment's, nor a file refused, on
// the block list, recorded as having crashed a start, or of a name an
// earlier folder also holds. None in safe or first-party-only mode.
std::vector<std::string> preloadable_module_files(const std::string &app_dir, bool portable);
// Opens those files' libraries on a thread of its own (no module starts);
// module loading waits for it before its first open.
void start_module_preload(const std::string &app_dir, bool portable);
// Waits for the preload; with release, also lets go of its libraries.
void finish_module_preload(bool release);
