#pragma once
// For tests only: lets a test process start the journal afresh.

#include <chrono>
#include <cstddef>

// Closes the file, drops buffered records, the handler, the global fields,
// the secrets added and the set-up, and reads VELTOCAST_LOG_STDERR again.
void vto_log_reset_for_testing();
void vto_log_clear_secrets_for_testing();

// The counting of repeated lines: the window, the copies written in each,
// and how many lines (and bytes of their keys) are followed at most. The
// reset puts back the defaults.
void vto_log_set_repeat_limits_for_testing(std::chrono::milliseconds window, unsigned written, size_t max_keys,
					   size_t max_bytes);
// The clock windows are measured by; null for the steady clock. The reset
// puts back the steady clock.
void vto_log_set_repeat_clock_for_testing(std::chrono::steady_clock::time_point (*now)());
// The lines followed now, and the bytes they take.
size_t vto_log_repeat_keys_for_testing();
size_t vto_log_repeat_bytes_for_testing();
