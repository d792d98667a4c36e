#include "rtmp-connect-wait.hpp"

#include <platform/child-processes.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// The thread's name, as the kernel keeps it: its first 15 bytes.
constexpr char k_connect_thread_name[] = "rtmp-stream: co";

bool has_connect_name(const char *task)
{
	// A thread that ended since the folder was read reads as nothing.
	return vto::platform::readWholeFile(std::string("/proc/self/task/") + task + "/comm")
		       .rfind(k_connect_thread_name, 0) == 0;
}

// The socket calls a connect or a handshake waits in; the descriptor is
// their first argument.
bool is_socket_wait(long call)
{
	switch (call) {
	case SYS_connect:
	case SYS_recvfrom:
	case SYS_recvmsg:
	case SYS_sendto:
	case SYS_sendmsg:
	case SYS_read:
	case SYS_write:
		return true;
	default:
		return false;
	}
}

bool is_tcp_socket(int fd)
{
	struct stat info {};
	if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
		return false;
	int type = 0;
	socklen_t length = sizeof(type);
	if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
		return false;
	sockaddr_storage address{};
	length = sizeof(address);
	if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
		return false;
	return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

// The TCP socket the thread waits on, or -1: the kernel shows the call a
// thread is blocked in as "<number> <first argument> ...".
int waited_socket(int task)
{
	std::istringstream call(vto::platform::readWholeFile("/proc/self/task/" + std::to_string(task) + "/syscall"));
	long number = -1;
	std::string first;
	if (!(call >> number >> first) || !is_socket_wait(number))
		return -1;
	const long fd = std::strtol(first.c_str(), nullptr, 16);
	return fd >= 0 && is_tcp_socket(int(fd)) ? int(fd) : -1;
}

bool same_file(int a, int b)
{
	struct stat first {};
	struct stat second {};
	return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
	       first.st_ino == second.st_ino;
}

std::vector<int> own_connects(const std::vector<int> &before)
{
	std::vector<int> own = vto_rtmp_connect_thread_ids();
	own.erase(std::remove_if(own.begin(), own.end(),
				 [&](int id) { return std::find(before.begin(), before.end(), id) != before.end(); }),
		  own.end());
	return own;
}

} // namespace

std::vector<int> vto_rtmp_connect_thread_ids()
{
	std::vector<int> ids;
	DIR *tasks = ::opendir("/proc/self/task");
	if (!tasks)
		return ids;
	while (const dirent *entry = ::readdir(tasks)) {
		if (entry->d_name[0] != '.' && has_connect_name(entry->d_name))
			ids.push_back(std::atoi(entry->d_name));
	}
	::closedir(tasks);
	return ids;
}

bool vto_shut_rtmp_connect_socket(int task, const std::function<void()> &afterRead)
{
	const int shown = waited_socket(task);
	if (shown < 0)
		return false;
	if (afterRead)
		afterRead();
	// The number may name another socket by now: a socket of our own is held
	// first, and used only while the thread still waits on that number and
	// the number still names what is held.
	const int held = ::fcntl(shown, F_DUPFD_CLOEXEC, 0);
	if (held < 0)
		return false;
	const bool theThreads = waited_socket(task) == shown && same_file(held, shown);
	// The socket stays the engine's to close; a shut one only ends its waits.
	if (theThreads)
		::shutdown(held, SHUT_RDWR);
	::close(held);
	return theThreads;
}

int vto_rtmp_connect_threads()
{
	return int(vto_rtmp_connect_thread_ids().size());
}

bool vto_end_rtmp_connects(const std::vector<int> &before, std::chrono::milliseconds bound)
{
	const auto deadline = std::chrono::steady_clock::now() + bound;
	for (;;) {
		const std::vector<int> own = own_connects(before);
		if (own.empty())
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		for (int task : own)
			vto_shut_rtmp_connect_socket(task);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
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
