#include "unclean-shutdown.hpp"

#include "config-paths.hpp"
#include "launch-switches.hpp"

#include <util/platform.h>

#include <sys/stat.h>

void create_unclean_shutdown_sentinel()
{
	if (launch_switches::disable_shutdown_check)
		return;
	const std::string path = unclean_shutdown_sentinel_path();
	if (path.empty() || os_file_exists(path.c_str()))
		return;
	// On a first start the folder does not exist yet.
	const std::string folder = path.substr(0, path.find_last_of('/'));
	const int made = os_mkdirs(folder.c_str());
	if (made == MKDIR_ERROR)
		return;
	if (made == MKDIR_SUCCESS)
		chmod(folder.c_str(), 0700);
	os_quick_write_utf8_file(path.c_str(), "", 0, false);
}

void remove_unclean_shutdown_sentinel()
{
	const std::string path = unclean_shutdown_sentinel_path();
	if (!path.empty())
		os_unlink(path.c_str());
}

std::string unclean_shutdown_sentinel_path()
{
	return config_path_string("ruz-orirav/safe_mode");
}
