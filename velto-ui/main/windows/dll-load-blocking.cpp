/*
 * Decides by file name alone whether a module may be opened, against a fixed list whose entries
 * count their refusals. Nothing is refused before install_dll_load_blocking has run. The flag and
 * the counters are atomics, so checks and reports take no lock.
 */
#include "dll-load-blocking.hpp"

#include "log/log-wrappers.hpp"

#include <array>
#include <atomic>
#include <string_view>

namespace {

struct BlockedModule {
	const char *name;
	std::atomic<uint64_t> count{0};
};

// Debian's Qt 5 front-end modules would load a second Qt into the process.
std::array<BlockedModule, 4> g_blocked{{
	{"frontend-tools"},
	{"obs-websocket"},
	{"decklink-output-ui"},
	{"decklink-captions"},
}};

std::atomic<bool> g_installed{false};

bool ends_with(std::string_view text, std::string_view tail)
{
	return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string_view file_name_of(std::string_view path)
{
	const size_t slash = path.find_last_of("/\\");
	return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

void install_dll_load_blocking()
{
	// Cleared before the flag goes up, so that the first installation wipes no refusal.
	for (BlockedModule &module : g_blocked)
		module.count.store(0);
	g_installed.store(true);
}

bool dll_load_blocked(const char *module_path)
{
	if (!g_installed.load() || !module_path)
		return false;
	// "plugins/obs-websocket.so" is cut to "obs-websocket", which is on the list. The comparison
	// is exact, letter case included.
	std::string_view name = file_name_of(module_path);
	if (ends_with(name, ".so"))
		name.remove_suffix(3);
	for (BlockedModule &module : g_blocked) {
		if (name == module.name) {
			module.count.fetch_add(1);
			return true;
		}
	}
	return false;
}

std::vector<BlockedModuleCount> dll_block_counts()
{
	std::vector<BlockedModuleCount> counts;
	for (const BlockedModule &module : g_blocked) {
		// Modules that were not refused are left out.
		if (const uint64_t count = module.count.load())
			counts.push_back({module.name, count});
	}
	return counts;
}

void log_dll_block_counts()
{
	for (const BlockedModuleCount &blocked : dll_block_counts()) {
		log_info(false, "main/main-frame", __FILE__, __LINE__, "Blocked loading of '%s' %llu time%s.",
			 blocked.name.c_str(), static_cast<unsigned long long>(blocked.count),
			 blocked.count == 1 ? "" : "s");
	}
}
