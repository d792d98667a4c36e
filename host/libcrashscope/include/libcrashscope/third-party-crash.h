#pragma once
// Remembers plug-in modules that took the process down while they were being
// loaded, so the next start can refuse them.
//
// Around each module's open and initialisation the loader calls
// vto_begin_module_load / vto_end_module_load: a mark file names the module
// meanwhile, and a crash leaves it behind. The next process turns a left mark
// into a record kept in "crashed-modules.json". A module stays refused until
// its file changes (size or modification time), e.g. when it is updated.
//
// Files live in the folder given to vto_set_module_crash_dir, by default the
// crash-note folder; with neither, nothing is remembered.

#include <optional>
#include <string>
#include <vector>

struct ThirdPartyPlugin {
	std::string name;      // the module name (file name without extension)
	bool notified = false; // false: the user has not been told yet
	std::string path;      // the module file
};

void vto_set_module_crash_dir(const char *folder);
void vto_begin_module_load(const char *path);
void vto_end_module_load(const char *path);

namespace vto {
// A record when the module at `path` crashed an earlier start.
std::optional<ThirdPartyPlugin> check_third_party_crash(const char *path);
} // namespace vto

// Every remembered crash, oldest first.
std::vector<ThirdPartyPlugin> vto_crashed_modules();
