#pragma once
// For tests only: lets a test process start the journal afresh.

// Closes the file, drops buffered records, the handler, the global fields,
// the secrets added and the set-up, and reads VELTOCAST_LOG_STDERR again.
void vto_log_reset_for_testing();
void vto_log_clear_secrets_for_testing();
