#pragma once
// Linux stand-ins for the Windows system calls of the front end.

#include <string>

namespace vto::platform {

enum class Priority { High, AboveNormal, Normal, BelowNormal, Idle };

// The nice value of a priority class (High -10 ... Idle 19).
int niceValueFor(Priority priority);
// Sets the process's nice value; false (logged once) when not permitted.
bool setProcessPriority(Priority priority);

// The user's videos folder, "" when there is none.
std::string videosFolder();
// A fresh home has no videos folder yet, though every profile names it by
// default: made when it is the folder named. Any other missing folder stays
// missing, as writing elsewhere than the user chose would hide the files.
// True when the folder named is the videos folder and is there now.
bool makeVideosFolderIfNamed(const std::string &folder);

// True when the process runs with administrator rights (euid 0).
bool runningAsAdministrator();

} // namespace vto::platform
