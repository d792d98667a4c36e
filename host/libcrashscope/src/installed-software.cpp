/*
 * Reads a dpkg status file and reports the installed packages whose names match a block list. The
 * parser collects one paragraph at a time into a Package, and take() turns it into a SoftInfo when
 * it is installed and a pattern fits. vto_installed_software() picks the file and the list, either
 * of which can be overridden under sourceMutex, and hands both to the parser.
 */
#include "libcrashscope/installed-software.h"

#include <fnmatch.h>

#include <fstream>
#include <mutex>
#include <optional>

namespace {

constexpr const char *kDpkgStatus = "/var/lib/dpkg/status";

std::mutex sourceMutex;
std::string statusOverride;
// An engaged but empty list is still an override: nothing matches then.
std::optional<std::vector<SoftBlockEntry>> blockListOverride;

struct Package {
	std::string name;
	std::string status;
	std::string version;
	std::string maintainer;
};

bool installed(const Package &package)
{
	// "want flag status": only the last word says whether it is there.
	const size_t space = package.status.rfind(' ');
	// "install ok installed" gives "installed"; "deinstall ok config-files" gives "config-files"
	// and does not count.
	const std::string state = space == std::string::npos ? package.status : package.status.substr(space + 1);
	return state == "installed";
}

const SoftBlockEntry *match(const Package &package, const std::vector<SoftBlockEntry> &blockList)
{
	// The first match wins, so the order of the list decides the key. A pattern has to cover the
	// whole name: "fasoo*" takes "Fasoo-agent" but not "libfasoo".
	for (const SoftBlockEntry &entry : blockList) {
		if (fnmatch(entry.packagePattern.c_str(), package.name.c_str(), FNM_CASEFOLD) == 0)
			return &entry;
	}
	return nullptr;
}

void take(const Package &package, const std::vector<SoftBlockEntry> &blockList, std::vector<SoftInfo> &found)
{
	if (package.name.empty() || !installed(package))
		return;
	if (const SoftBlockEntry *entry = match(package, blockList))
		found.push_back({entry->key, package.name, package.version, package.maintainer});
}

} // namespace

const std::vector<SoftBlockEntry> &vto_software_block_list()
{
	// Screen-capture blocking DRM and document-security agents: with them
	// running, captures come out black.
	static const std::vector<SoftBlockEntry> list = {
		{"fasoo", "fasoo*"},
		{"softcamp", "softcamp*"},
		{"markany", "markany*"},
		{"drm-capture-guard", "*screen*capture*block*"},
	};
	return list;
}

std::vector<SoftInfo> vto_installed_software_in(const std::string &statusPath,
						const std::vector<SoftBlockEntry> &blockList)
{
	std::vector<SoftInfo> found;
	std::ifstream in(statusPath);
	if (!in)
		return found;

	Package package;
	for (std::string line; std::getline(in, line);) {
		if (line.empty()) {
			take(package, blockList, found);
			package = {};
			continue;
		}
		// Continuation lines of multi-line fields start with a blank.
		const size_t colon = line.find(':');
		if (line[0] == ' ' || line[0] == '\t' || colon == std::string::npos)
			continue;
		// Only the first colon splits: "Version: 1:2.3" gives "1:2.3".
		const std::string field = line.substr(0, colon);
		const size_t begin = line.find_first_not_of(' ', colon + 1);
		const std::string value = begin == std::string::npos ? std::string() : line.substr(begin);
		if (field == "Package")
			package.name = value;
		else if (field == "Status")
			package.status = value;
		else if (field == "Version")
			package.version = value;
		else if (field == "Maintainer")
			package.maintainer = value;
	}
	// The last paragraph may end without a blank line; after one, the package is empty and take()
	// drops it.
	take(package, blockList, found);
	return found;
}

std::vector<SoftInfo> vto_installed_software()
{
	std::string path = kDpkgStatus;
	std::vector<SoftBlockEntry> list;
	{
		std::lock_guard lock(sourceMutex);
		if (!statusOverride.empty())
			path = statusOverride;
		// Copied under the lock, so that the file can be read without holding it.
		list = blockListOverride ? *blockListOverride : vto_software_block_list();
	}
	return vto_installed_software_in(path, list);
}

void vto_set_installed_software_source_for_testing(const std::string &statusPath,
						   const std::vector<SoftBlockEntry> *blockList)
{
	std::lock_guard lock(sourceMutex);
	statusOverride = statusPath;
	if (blockList)
		blockListOverride = *blockList;
	else
		blockListOverride.reset();
}
