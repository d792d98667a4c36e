#pragma once
// Modules that must never be loaded into this process. On Linux our module
// loader asks here before it opens a module; refusals are counted.

#include <cstdint>
#include <string>
#include <vector>

void install_dll_load_blocking();
// True (and counted) when the file's name is on the block list.
bool dll_load_blocked(const char *module_path);
void log_dll_block_counts();

struct BlockedModuleCount {
	std::string name;
	uint64_t count;
};
std::vector<BlockedModuleCount> dll_block_counts();
