#pragma once
// An empty marker that lives while the program runs: found at the next
// start, it shows that the last run did not end cleanly.

#include <string>

void create_unclean_shutdown_sentinel();
void remove_unclean_shutdown_sentinel();
// Empty when the configuration folder is unknown.
std::string unclean_shutdown_sentinel_path();
