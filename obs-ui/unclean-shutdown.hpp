#pragma once
// An empty marker that lives while the program runs: found at the next
// start, it shows that the last run did not end cleanly. Also the pruning of
// folders of time-stamped files under the configuration folder.

#include <cstdint>
#include <string>

void create_unclean_shutdown_sentinel();
void remove_unclean_shutdown_sentinel();
// Empty when the configuration folder is unknown.
std::string unclean_shutdown_sentinel_path();

// The time stamp of a "YYYY-MM-DD HH-MM-SS..." name as one number
// (20230102101112); 0 when the name does not match or the number does not fit.
// With `hasPrefix` a leading run of letters is skipped.
uint64_t convert_log_name(bool hasPrefix, const char *name);

// Deletes the oldest time-stamped file of a folder under the configuration
// folder once there are more than General "MaxLogs" of them; one per call.
void rotate_logs(bool hasPrefix, const char *relativeFolder);
