#pragma once
// The log session identifiers of this process: given by the watchdog daemon
// on the command line, or made fresh.

#include <string>

void parse_launcher_arguments(int argc, char **argv);
const std::string &log_session_id();
const std::string &log_sub_session_id();
