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
