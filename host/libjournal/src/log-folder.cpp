/*
 * Makes the log folder level by level for its owner alone and turns a session name into one plain
 * file name; no state is kept, and a failed folder shows only as false.
 */
#include "log-folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace vto::journal {

namespace {

bool isFolder(const std::string &path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeOne(const std::string &path)
{
	if (isFolder(path))
		return true;
	// Another process may make the folder between the check and mkdir, so EEXIST on a folder is
	// success.
	if (mkdir(path.c_str(), 0700) != 0)
		return errno == EEXIST && isFolder(path);
	// The umask may have taken bits away, never given any; be exact anyway.
	return chmod(path.c_str(), 0700) == 0;
}

} // namespace

bool makePrivateFolders(const std::string &folder)
{
	if (folder.empty())
		return false;
	// Starting at 1 skips a leading slash: "/a/b" makes "/a" here and "/a/b" after the loop.
	for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
		if (folder[slash - 1] == '/')
			continue;
		if (!makeOne(folder.substr(0, slash)))
			return false;
	}
	return makeOne(folder);
}

std::string logFileName(const std::string &session)
{
	std::string name = session;
	for (char &c : name) {
		const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
				  c == '.' || c == '_' || c == '-';
		if (!safe)
			c = '_';
	}
	if (name.empty() || name == "." || name == "..")
		name = "session";
	return name + ".log";
}

} // namespace vto::journal
