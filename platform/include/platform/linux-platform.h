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

// True when the process runs with administrator rights (euid 0).
bool runningAsAdministrator();

} // namespace vto::platform
