/*
 * Opens and initialises one libobs module from an explicit path, and treats a module whose name is
 * already registered as a success without opening it again.
 */
#include "libobs-vto/load-plugin.h"

#include <obs-module.h>
#include <util/platform.h>

#include <string>

namespace {

// libobs names a module after its file up to the first ".".
std::string module_name(const char *bin_path)
{
	std::string file = bin_path;
	const size_t slash = file.find_last_of('/');
	if (slash != std::string::npos)
		file.erase(0, slash + 1);
	// For "/opt/x/foo.bar.so" the slash cut leaves "foo.bar.so" and this cut leaves "foo"; a file
	// called ".so" gives an empty name, which the caller turns down.
	const size_t dot = file.find('.');
	return dot == std::string::npos ? file : file.substr(0, dot);
}

} // namespace

bool vto_load_plugin(const char *bin_path, const char *data_path)
{
	if (!bin_path || !*bin_path || !os_file_exists(bin_path))
		return false;
	const std::string name = module_name(bin_path);
	if (name.empty())
		return false;
	if (obs_get_module(name.c_str()))
		return true;

	obs_module_t *module = nullptr;
	const int code = obs_open_module(&module, bin_path, data_path ? data_path : "");
	if (code != MODULE_SUCCESS || !module) {
		blog(LOG_WARNING, "[lab] module %s could not be opened (%d)", name.c_str(), code);
		return false;
	}
	if (!obs_init_module(module)) {
		blog(LOG_WARNING, "[lab] module %s failed to initialise", name.c_str());
		return false;
	}
	return true;
}
