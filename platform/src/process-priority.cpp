#include "platform/linux-platform.h"

#include <libjournal/journal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

namespace vto::platform {

namespace {

// On Linux the nice value belongs to each thread, so the engine's running
// threads are set one by one; threads made later inherit it from their maker.
bool setAllThreads(int nice)
{
	DIR *tasks = ::opendir("/proc/self/task");
	if (!tasks)
		return ::setpriority(PRIO_PROCESS, 0, nice) == 0;

	bool ok = true;
	int firstError = 0;
	while (const dirent *entry = ::readdir(tasks)) {
		char *end = nullptr;
		const long tid = std::strtol(entry->d_name, &end, 10);
		if (end == entry->d_name || *end != '\0' || tid <= 0)
			continue;
		// A thread that ended meanwhile is not a failure.
		if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0 && errno != ESRCH) {
			if (ok)
				firstError = errno;
			ok = false;
		}
	}
	::closedir(tasks);
	errno = firstError;
	return ok;
}

} // namespace

int niceValueFor(Priority priority)
{
	switch (priority) {
	case Priority::High:
		return -10;
	case Priority::AboveNormal:
		return -5;
	case Priority::Normal:
		return 0;
	case Priority::BelowNormal:
		return 5;
	case Priority::Idle:
		return 19;
	}
	return 0;
}

bool setProcessPriority(Priority priority)
{
	const int nice = niceValueFor(priority);
	if (setAllThreads(nice))
		return true;

	// Raising the priority needs privilege; an unprivileged user who chose
	// "High" would otherwise get this line at every output start.
	static std::atomic<bool> logged{false};
	const int error = errno;
	if (!logged.exchange(true))
		vto_warn(false, "main/platform", __FILE__, __LINE__, 2, "failed to set the process nice value %d: %s",
			 nice, std::strerror(error));
	return false;
}

} // namespace vto::platform
