#pragma once
// Installed software known to get in the way of the studio (screen-capture
// blocking DRM agents and the like), found among dpkg's installed packages.

#include <string>
#include <vector>

struct SoftInfo {
	std::string key; // the block-list entry that matched
	std::string name;
	std::string version;
	std::string publisher;
};

// One block-list entry: a package name pattern (fnmatch, case-insensitive).
struct SoftBlockEntry {
	std::string key;
	std::string packagePattern;
};

// The installed packages of /var/lib/dpkg/status that the block list matches,
// in the order of the status file.
std::vector<SoftInfo> vto_installed_software();

// The same over any status file and block list.
std::vector<SoftInfo> vto_installed_software_in(const std::string &statusPath,
						const std::vector<SoftBlockEntry> &blockList);
const std::vector<SoftBlockEntry> &vto_software_block_list();

// Tests only: another status file and/or block list for vto_installed_software
// (empty path / null list: the real ones again).
void vto_set_installed_software_source_for_testing(const std::string &statusPath,
						   const std::vector<SoftBlockEntry> *blockList);
