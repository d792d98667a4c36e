#include "rtmp-connect-wait.hpp"

#include <platform/child-processes.h>

#include <dirent.h>

#include <string>
#include <thread>

namespace {

// The thread's name, as the kernel keeps it: its first 15 bytes.
constexpr char k_connect_thread_name[] = "rtmp-stream: co";

bool has_connect_name(const char *task)
{
	// A thread that ended since the folder was read reads as nothing.
	return vto::platform::readWholeFile(std::string("/proc/self/task/") + task + "/comm")
		       .rfind(k_connect_thread_name, 0) == 0;
}

} // namespace

int vto_rtmp_connect_threads()
{
	DIR *tasks = ::opendir("/proc/self/task");
	if (!tasks)
		return 0;
	int count = 0;
	while (const dirent *entry = ::readdir(tasks)) {
		if (entry->d_name[0] != '.' && has_connect_name(entry->d_name))
			++count;
	}
	::closedir(tasks);
	return count;
}

bool vto_wait_for_rtmp_connect_threads(std::chrono::milliseconds bound)
{
	const auto deadline = std::chrono::steady_clock::now() + bound;
	while (vto_rtmp_connect_threads() > 0) {
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}
