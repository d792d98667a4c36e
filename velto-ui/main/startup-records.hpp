#pragma once
// Log records of the start-up: its duration and installed software known to
// get in the way.

#include <string>

// The local time as "yyyy-MM-dd hh:mm:ss.zzz".
std::string current_time_text();
// Logs the seconds since main started ("launchDuration"); clears
// launch_duration_pending.
void log_launch_duration();
// Logs each block-listed installed package (or that there is none); true
// when some were found.
bool log_blacklisted_software(const std::string &stage);
