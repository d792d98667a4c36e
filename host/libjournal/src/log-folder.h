#pragma once
// The log folder and file name: private to the user, never a path escape.

#include <string>

namespace vto::journal {

// mkdir -p where every folder made is 0700. False when a part of the path is
// not a folder or cannot be made.
bool makePrivateFolders(const std::string &folder);
// "<session>.log" with anything but [A-Za-z0-9._-] replaced.
std::string logFileName(const std::string &session);

} // namespace vto::journal
