#pragma once
// The program's start-up and teardown around run_program; returns the
// process exit status.

int velto_main(int argc, char **argv);

// The check for the MSVC run-time library; there is none to check on Linux.
bool check_vc_runtime();
