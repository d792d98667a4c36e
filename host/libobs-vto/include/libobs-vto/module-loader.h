#pragma once
// Loads libobs modules one file at a time. libobs 29 cannot refuse a module by
// name, and its search list only grows, so the folders are listed here and
// every module file is asked about before its library is opened.

#include <functional>
#include <string>
#include <vector>

struct vto_module_folder {
	std::string bin_path;  // folder holding the module files
	std::string data_path; // data folder; "%module%" stands for the module name
};

// Asked with the module file's path before it is opened; false refuses it.
using vto_module_filter = std::function<bool(const char *bin_path)>;

// Called with the module file's path just before its library is opened and
// right after its initialisation returned (crash bookkeeping).
using vto_module_load_hook = std::function<void(const char *bin_path)>;

struct vto_module_load_options {
	std::vector<vto_module_folder> folders; // searched in this order
	bool system_folder = true;              // then Debian's engine modules
	vto_module_filter filter;
	// Asked first about every file, the Qt 5 modules included; true refuses.
	vto_module_filter blocked;
	vto_module_load_hook before_load;
	vto_module_load_hook after_load;
};

struct vto_refused_module {
	std::string name;
	std::string bin_path;
	std::string reason;
};

struct vto_module_load_result {
	std::vector<std::string> loaded; // module names, in load order
	std::vector<vto_refused_module> refused;
	// Modules that could not be opened or whose initialisation failed.
	std::vector<std::string> failed;
	std::vector<std::string> skipped_folders; // already searched, or missing
};

// Debian's engine modules and their data.
vto_module_folder vto_system_module_folder();

// The modules whose library links Qt 5; never loaded into this process.
bool vto_is_qt5_frontend_module(const std::string &name);

// Loads every module of the folders, then lets all modules finish loading
// (obs_post_load_modules). A folder is searched once per process, whatever
// path names it. Needs a started engine.
vto_module_load_result vto_load_modules(const vto_module_load_options &options);

// The module files of the folders in the order vto_load_modules meets them
// (Debian's folder last when system_folder), each folder once, minus the Qt 5
// front-end modules and the files skip names. Opens nothing.
std::vector<std::string> vto_module_files(const std::vector<vto_module_folder> &folders, bool system_folder,
					  const vto_module_filter &skip);

// The result of every call so far, merged.
vto_module_load_result vto_loaded_modules_so_far();

// The file name of the library that answers, in place of Debian's
// libcurl-gnutls, an engine module's transfers to hosts other than this
// machine: they fail at once and nothing is sent (module-fetch-guard.c).
inline constexpr const char *k_vto_module_fetch_guard = "vto-module-fetch-guard.so";

// From now on no engine module asks a host other than this machine through
// Debian's libcurl-gnutls (rtmp-services, for its update check): loads the
// guard of folder into the global scope. To be called before any module
// library is opened; false (with why) when it could not be loaded.
bool vto_keep_module_fetches_local(const std::string &folder, std::string *why = nullptr);
