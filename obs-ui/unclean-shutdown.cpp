#include "unclean-shutdown.hpp"
#include "app-access.hpp"

#include "config-paths.hpp"
#include "launch-switches.hpp"
#include "obs-app.hpp"

#include "log/log-wrappers.hpp"

#include <util/bmem.h>
#include <util/platform.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr uint64_t k_default_max_logs = 10;

const char *skip_spaces(const char *p)
{
	while (std::isspace(static_cast<unsigned char>(*p)))
		++p;
	return p;
}

// Appends one run of digits to `digits`; false when there is none.
bool take_digits(const char *&p, std::string &digits)
{
	p = skip_spaces(p);
	const char *start = p;
	while (std::isdigit(static_cast<unsigned char>(*p)))
		++p;
	digits.append(start, p);
	return p != start;
}

bool take_dash(const char *&p)
{
	p = skip_spaces(p);
	if (*p != '-')
		return false;
	++p;
	return true;
}

uint64_t max_logs()
{
	config_t *config = global_config();
	return config ? config_get_uint(config, "General", "MaxLogs") : k_default_max_logs;
}

// The folder comes from the program, but it is joined to the configuration
// folder and files in it get deleted: keep it inside.
bool is_plain_relative_folder(const char *name)
{
	if (!name || !*name || name[0] == '/')
		return false;
	const std::string text = name;
	size_t start = 0;
	while (start <= text.size()) {
		const size_t end = std::min(text.find('/', start), text.size());
		if (text.compare(start, end - start, "..") == 0)
			return false;
		start = end + 1;
	}
	return true;
}

bool is_regular_file(const std::string &path)
{
	struct stat st {};
	return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void create_unclean_shutdown_sentinel()
{
	if (launch_switches::disable_shutdown_check)
		return;
	const std::string path = unclean_shutdown_sentinel_path();
	if (path.empty())
		return;
	if (os_file_exists(path.c_str())) {
		log_warn(false, "main/main-frame", __FILE__, __LINE__,
			 "the previous run did not end cleanly (unclean-shutdown sentinel found)");
		return;
	}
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

uint64_t convert_log_name(bool hasPrefix, const char *name)
{
	if (!name)
		return 0;
	const char *p = skip_spaces(name);
	if (hasPrefix) {
		while (std::isalpha(static_cast<unsigned char>(*p)))
			++p;
	}

	// year-month-day hour-minute-second; anything after the seconds is free.
	std::string digits;
	if (!take_digits(p, digits) || !take_dash(p) || !take_digits(p, digits) || !take_dash(p) ||
	    !take_digits(p, digits) || !take_digits(p, digits) || !take_dash(p) || !take_digits(p, digits) ||
	    !take_dash(p) || !take_digits(p, digits))
		return 0;

	uint64_t stamp = 0;
	for (const char c : digits) {
		const uint64_t digit = static_cast<uint64_t>(c - '0');
		if (stamp > (UINT64_MAX - digit) / 10)
			return 0;
		stamp = stamp * 10 + digit;
	}
	return stamp;
}

void rotate_logs(bool hasPrefix, const char *relativeFolder)
{
	if (!is_plain_relative_folder(relativeFolder))
		return;
	std::unique_ptr<char, decltype(&bfree)> folder(get_config_path_alloc(relativeFolder), bfree);
	if (!folder)
		return;
	const uint64_t limit = max_logs();

	os_dir_t *dir = os_opendir(folder.get());
	if (!dir)
		return;

	uint64_t counted = 0;
	uint64_t oldestStamp = UINT64_MAX;
	std::string oldest;
	while (struct os_dirent *entry = os_readdir(dir)) {
		if (entry->directory || entry->d_name[0] == '.')
			continue;
		const uint64_t stamp = convert_log_name(hasPrefix, entry->d_name);
		// Links and other special entries are neither counted nor removed.
		if (!stamp || !is_regular_file(std::string(folder.get()) + "/" + entry->d_name))
			continue;
		++counted;
		if (stamp < oldestStamp) {
			oldestStamp = stamp;
			oldest = entry->d_name;
		}
	}
	os_closedir(dir);

	if (counted > limit && !oldest.empty())
		os_unlink((std::string(folder.get()) + "/" + oldest).c_str());
}
