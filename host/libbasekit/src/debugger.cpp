/*
 * Answers whether a process is traced by reading the TracerPid line of its /proc status file,
 * unless a test has fixed the answer for negative pids.
 */
#include "libbasekit/basekit-testing.h"
#include "libbasekit/basekit.h"

#include <atomic>
#include <fstream>
#include <string>

namespace {
std::atomic<int> g_present_for_testing{-1};
} // namespace

void vto_set_debugger_present_for_testing(int present)
{
	g_present_for_testing.store(present < 0 ? -1 : (present ? 1 : 0));
}

bool vto_is_debugger_present(qint64 pid)
{
	if (pid < 0) {
		const int injected = g_present_for_testing.load();
		if (injected >= 0)
			return injected == 1;
	}
	const std::string path =
		pid < 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status";
	std::ifstream status(path);
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("TracerPid:", 0) == 0) {
			try {
				// The label is 10 characters long and stol skips the blank after it: "TracerPid:"
				// followed by 0 means no tracer, any other number is the tracer's pid.
				return std::stol(line.substr(10)) != 0;
			} catch (...) {
				return false;
			}
		}
	}
	return false;
}
