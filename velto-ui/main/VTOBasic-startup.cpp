#include "VTOBasic.h"

#include "log/log-wrappers.hpp"

#include <fstream>
#include <string>

namespace {

constexpr const char *k_module = "main/main-frame";

// A tracer (gdb, strace) shows as a non-zero TracerPid.
bool debugger_attached()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("TracerPid:", 0) == 0)
			return std::stol(line.substr(10)) != 0;
	}
	return false;
}

} // namespace

bool VTOBasic::runStartupWork()
{
	log_info(false, k_module, __FILE__, __LINE__, "debugger attached: %s", debugger_attached() ? "yes" : "no");
	// The watchdog daemon, the sign-in and the policy refresh come with
	// their own work; until then start-up goes on signed out.
	return true;
}

void VTOBasic::loadProfile(const char *savePath, const char *, bool)
{
	// A collection handed over at launch is opened by collection management.
	Load(savePath);
}
