/*
 * Finds engine modules in folders, filters them and loads the rest into libobs, noting what became
 * of each. vto_load_modules takes the folders in the order given, the system one last, passes each
 * new one to load_folder and then has libobs run its post-load step. The searched folders and the
 * merged results last as long as the process, so a later call skips known folders and
 * vto_loaded_modules_so_far can report the sum. vto_module_files lists candidates without loading
 * them or touching that state.
 */
#include "libobs-vto/module-loader.h"

#include <obs.h>
#include <util/base.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char *k_system_bin = "/usr/lib/x86_64-linux-gnu/obs-plugins";
constexpr const char *k_system_data = "/usr/share/obs/obs-plugins/%module%";
constexpr std::string_view k_module_extension = ".so";

constexpr std::array<std::string_view, 4> k_qt5_frontend_modules{
	"frontend-tools",
	"obs-websocket",
	"decklink-output-ui",
	"decklink-captions",
};

// Guards the two variables below. It is held through a whole load, callbacks included, so the
// callbacks in the options must not call vto_load_modules or vto_loaded_modules_so_far.
std::mutex g_mutex;
std::set<std::string> g_searched_folders;
vto_module_load_result g_so_far;

std::string folder_key(const std::string &path)
{
	std::error_code ec;
	// Resolves links and dots so that two spellings of one folder share a key; on an error the
	// path is only tidied as text.
	const fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
	return ec ? fs::path(path).lexically_normal().string() : canonical.string();
}

std::string data_path_for(const std::string &pattern, const std::string &name)
{
	std::string path = pattern;
	static constexpr std::string_view token = "%module%";
	// The search resumes behind the inserted name, so a name that itself contains the token cannot
	// keep the loop going. With "foo", "/data/%module%" becomes "/data/foo".
	for (size_t at = path.find(token); at != std::string::npos; at = path.find(token, at + name.size()))
		path.replace(at, token.size(), name);
	return path;
}

std::vector<fs::path> module_files(const std::string &folder)
{
	std::vector<fs::path> files;
	std::error_code ec;
	// A folder that cannot be opened sets ec and gives an end iterator, hence an empty list.
	for (const auto &entry : fs::directory_iterator(folder, ec)) {
		std::error_code type_ec;
		if (entry.path().extension() == k_module_extension && entry.is_regular_file(type_ec))
			files.push_back(entry.path());
	}
	// Directory order is arbitrary; a fixed order keeps start-ups alike.
	std::sort(files.begin(), files.end());
	return files;
}

const char *open_error_text(int code)
{
	switch (code) {
	case MODULE_ERROR:
		return "open failed: library could not be loaded";
	case MODULE_FILE_NOT_FOUND:
		return "open failed: file not found";
	case MODULE_MISSING_EXPORTS:
		return "open failed: missing exports";
	case MODULE_INCOMPATIBLE_VER:
		return "open failed: incompatible version";
	default:
		return "open failed";
	}
}

void refuse(vto_module_load_result &result, const std::string &name, const std::string &bin_path,
	    const std::string &reason)
{
	blog(LOG_INFO, "module %s not loaded (%s): %s", name.c_str(), reason.c_str(), bin_path.c_str());
	result.refused.push_back({name, bin_path, reason});
}

void load_folder(const vto_module_folder &folder, const vto_module_load_options &options,
		 vto_module_load_result &result)
{
	for (const fs::path &file : module_files(folder.bin_path)) {
		const std::string name = file.stem().string();
		const std::string bin_path = file.string();

		// Asked before the Qt 5 test, so the callback sees each file's path, even one refused for
		// that other reason.
		const bool listed = options.blocked && options.blocked(bin_path.c_str());
		if (vto_is_qt5_frontend_module(name)) {
			refuse(result, name, bin_path, "Qt 5 front-end module");
			continue;
		}
		if (listed) {
			refuse(result, name, bin_path, "on the block list");
			continue;
		}
		if (options.filter && !options.filter(bin_path.c_str())) {
			refuse(result, name, bin_path, "refused by the load filter");
			continue;
		}
		// The first module of a name wins: one in an earlier folder, or loaded by other means,
		// keeps a later namesake out.
		if (obs_get_module(name.c_str())) {
			refuse(result, name, bin_path, "a module of that name is already loaded");
			continue;
		}

		obs_module_t *module = nullptr;
		const std::string data_path = data_path_for(folder.data_path, name);
		if (options.before_load)
			options.before_load(bin_path.c_str());
		const int code = obs_open_module(&module, bin_path.c_str(), data_path.c_str());
		// A module whose load fails stays open in libobs 29; it is not usable.
		const bool initialised = code == MODULE_SUCCESS && module && obs_init_module(module);
		// Failures are looked at only after this, so that a module that failed to open or
		// initialise still gets its after_load to match before_load.
		if (options.after_load)
			options.after_load(bin_path.c_str());
		if (code != MODULE_SUCCESS || !module) {
			refuse(result, name, bin_path, open_error_text(code));
			// Failed modules stand in both lists: refused carries the path and reason, failed the
			// name alone.
			result.failed.push_back(name);
			continue;
		}
		if (!initialised) {
			refuse(result, name, bin_path, "initialisation failed");
			result.failed.push_back(name);
			continue;
		}
		result.loaded.push_back(name);
	}
}

void append(vto_module_load_result &into, const vto_module_load_result &from)
{
	into.loaded.insert(into.loaded.end(), from.loaded.begin(), from.loaded.end());
	into.refused.insert(into.refused.end(), from.refused.begin(), from.refused.end());
	into.failed.insert(into.failed.end(), from.failed.begin(), from.failed.end());
	into.skipped_folders.insert(into.skipped_folders.end(), from.skipped_folders.begin(),
				    from.skipped_folders.end());
}

} // namespace

bool vto_keep_module_fetches_local(const std::string &folder, std::string *why)
{
	// Global: the modules' own calls find its names before their library's.
	const std::string path = folder + "/" + k_vto_module_fetch_guard;
	// RTLD_NOW makes a missing symbol fail here and not at some later call. The handle is not
	// kept, so the library stays loaded. This has to come before the modules concerned are opened,
	// as calls already bound do not move.
	if (dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL))
		return true;
	if (why)
		*why = dlerror();
	return false;
}

vto_module_folder vto_system_module_folder()
{
	return {k_system_bin, k_system_data};
}

bool vto_is_qt5_frontend_module(const std::string &name)
{
	// An exact, case-sensitive match, so the name must come without its ".so".
	return std::find(k_qt5_frontend_modules.begin(), k_qt5_frontend_modules.end(), name) !=
	       k_qt5_frontend_modules.end();
}

vto_module_load_result vto_load_modules(const vto_module_load_options &options)
{
	std::vector<vto_module_folder> folders = options.folders;
	if (options.system_folder)
		folders.push_back(vto_system_module_folder());

	std::lock_guard lock(g_mutex);
	vto_module_load_result result;
	for (const vto_module_folder &folder : folders) {
		std::error_code ec;
		// A missing folder is not entered in g_searched_folders, so a later call can still load
		// from it once it exists.
		if (!fs::is_directory(folder.bin_path, ec)) {
			blog(LOG_INFO, "module folder %s does not exist", folder.bin_path.c_str());
			result.skipped_folders.push_back(folder.bin_path);
			continue;
		}
		// A folder searched twice would register every module in it twice.
		if (!g_searched_folders.insert(folder_key(folder.bin_path)).second) {
			blog(LOG_INFO, "module folder %s was searched already", folder.bin_path.c_str());
			result.skipped_folders.push_back(folder.bin_path);
			continue;
		}
		load_folder(folder, options, result);
	}

	// Runs once per call, after the last folder, so that a module's post-load hook finds the
	// modules of all these folders present.
	obs_post_load_modules();
	append(g_so_far, result);
	return result;
}

vto_module_load_result vto_loaded_modules_so_far()
{
	std::lock_guard lock(g_mutex);
	// The copy is made under the lock, so the caller's result does not change with later loads.
	return g_so_far;
}

std::vector<std::string> vto_module_files(const std::vector<vto_module_folder> &folders, bool system_folder,
					  const vto_module_filter &skip)
{
	std::vector<vto_module_folder> searched = folders;
	if (system_folder)
		searched.push_back(vto_system_module_folder());
	std::vector<std::string> files;
	// Local to this call: it drops repeated folders, yet folders already loaded from are still
	// listed.
	std::set<std::string> folders_seen;
	for (const vto_module_folder &folder : searched) {
		if (!folders_seen.insert(folder_key(folder.bin_path)).second)
			continue;
		for (const fs::path &file : module_files(folder.bin_path)) {
			const std::string path = file.string();
			// Only the Qt 5 list and skip apply here. Names already loaded are not left out, so
			// the list can hold more than a load would take.
			if (!vto_is_qt5_frontend_module(file.stem().string()) && !(skip && skip(path.c_str())))
				files.push_back(path);
		}
	}
	return files;
}
