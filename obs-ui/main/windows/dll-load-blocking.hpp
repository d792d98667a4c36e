#pragma once
// Modules that must never be loaded into this process. On Linux our module
// loader asks here before it opens a module file; the file's modification
// time stands for the build stamp the rules compare. Refusals are counted
// and reported once, when the program ends.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

enum class TimestampRule : uint32_t {
	Ignore = 0,
	Equal = 1,
	OlderThan = 2,
	NewerThan = 3,
	AllowOnly = 4,
};

struct BlockedModule {
	// Tail of the file's path, beginning with "/"; case is ignored.
	const char *name;
	size_t length = 0;
	uint32_t timestamp = 0;
	TimestampRule rule = TimestampRule::Ignore;
	std::atomic<uint64_t> blockedCount{0};

	BlockedModule(const char *n, TimestampRule r = TimestampRule::Ignore, uint32_t stamp = 0)
		: name(n), timestamp(stamp), rule(r)
	{
	}
};

// The process's own table (Debian's Qt 5 front-end modules).
std::span<BlockedModule> blocked_module_table();

// Computes the name lengths and clears the counts; until it ran nothing is
// refused.
void install_dll_blocklist();
void install_dll_blocklist(std::span<BlockedModule> table);

// True when the image must be refused; counts the refusal on the deciding
// entry. The path is lower-cased in place.
bool is_module_blocked(std::string &path, uint32_t timestamp);
bool is_module_blocked(std::string &path, uint32_t timestamp, std::span<BlockedModule> table);

// The loader's question about a module file, with the file's modification
// time as its stamp.
bool dll_load_blocked(const char *module_path);
bool dll_load_blocked(const char *module_path, std::span<BlockedModule> table);

// True when the path's tail names an entry of the process's table; counts
// nothing (for libraries that were mapped in before any loader asked).
bool is_listed_module(const std::string &path);

// Logs a warning for each entry that refused something, in table order.
void report_blocked_dlls();
void report_blocked_dlls(std::span<const BlockedModule> table);
