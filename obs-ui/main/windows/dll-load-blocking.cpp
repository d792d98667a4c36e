#include "dll-load-blocking.hpp"

#include <util/base.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

namespace {

// Debian's Qt 5 front-end modules would load a second Qt into the process.
// The Windows names of the table could never match a Linux module file.
std::array<BlockedModule, 4> g_table{{
	{"/frontend-tools.so"},
	{"/obs-websocket.so"},
	{"/decklink-output-ui.so"},
	{"/decklink-captions.so"},
}};

std::atomic<bool> g_installed{false};

bool tail_matches(std::string_view lowered, const BlockedModule &entry)
{
	const size_t length = entry.length ? entry.length : std::strlen(entry.name);
	if (lowered.size() < length)
		return false;
	const std::string_view tail = lowered.substr(lowered.size() - length);
	for (size_t i = 0; i < length; ++i) {
		if (tail[i] != static_cast<char>(std::tolower(static_cast<unsigned char>(entry.name[i]))))
			return false;
	}
	return true;
}

void lower(std::string &path)
{
	std::transform(path.begin(), path.end(), path.begin(),
		       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

} // namespace

std::span<BlockedModule> blocked_module_table()
{
	return g_table;
}

void install_dll_blocklist(std::span<BlockedModule> table)
{
	for (BlockedModule &entry : table) {
		entry.length = std::strlen(entry.name);
		entry.blockedCount.store(0);
	}
}

void install_dll_blocklist()
{
	install_dll_blocklist(g_table);
	g_installed.store(true);
}

bool is_module_blocked(std::string &path, uint32_t timestamp, std::span<BlockedModule> table)
{
	lower(path);
	BlockedModule *allowOnly = nullptr;
	for (BlockedModule &entry : table) {
		if (!tail_matches(path, entry))
			continue;
		bool blocked = false;
		switch (entry.rule) {
		case TimestampRule::Ignore:
			blocked = true;
			break;
		case TimestampRule::Equal:
			blocked = timestamp == entry.timestamp;
			break;
		case TimestampRule::OlderThan:
			blocked = timestamp < entry.timestamp;
			break;
		case TimestampRule::NewerThan:
			blocked = timestamp > entry.timestamp;
			break;
		case TimestampRule::AllowOnly:
			if (timestamp == entry.timestamp)
				return false;
			if (!allowOnly)
				allowOnly = &entry;
			continue;
		}
		if (blocked) {
			entry.blockedCount.fetch_add(1);
			return true;
		}
	}
	if (allowOnly) {
		allowOnly->blockedCount.fetch_add(1);
		return true;
	}
	return false;
}

bool is_module_blocked(std::string &path, uint32_t timestamp)
{
	return is_module_blocked(path, timestamp, g_table);
}

bool dll_load_blocked(const char *module_path, std::span<BlockedModule> table)
{
	if (!module_path || !*module_path)
		return false;
	struct stat info {};
	// A file that cannot be read has no stamp; the name rules still apply.
	const uint32_t stamp = ::stat(module_path, &info) == 0 ? static_cast<uint32_t>(info.st_mtime) : 0;
	std::string path(module_path);
	return is_module_blocked(path, stamp, table);
}

bool dll_load_blocked(const char *module_path)
{
	return g_installed.load() && dll_load_blocked(module_path, g_table);
}

bool is_listed_module(const std::string &path)
{
	std::string lowered = path;
	lower(lowered);
	return std::any_of(g_table.begin(), g_table.end(),
			   [&](const BlockedModule &entry) { return tail_matches(lowered, entry); });
}

void report_blocked_dlls(std::span<const BlockedModule> table)
{
	for (const BlockedModule &entry : table) {
		const uint64_t count = entry.blockedCount.load();
		if (count)
			blog(LOG_WARNING, "Blocked loading of '%s' %llu time%s.", entry.name,
			     static_cast<unsigned long long>(count), count == 1 ? "" : "s");
	}
}

void report_blocked_dlls()
{
	report_blocked_dlls(g_table);
}
