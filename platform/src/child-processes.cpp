/*
 * Takes a snapshot of the process table from /proc, then follows parent links in memory to pick
 * out this process's descendants. A pid found there can be given to a ProcessHandle, whose pidfd
 * tells whether the process still runs and carries the kill. Byte counts are looked up by pid
 * number instead, so they are read only after the pidfd has shown the process alive. A process
 * that vanishes midway shows up as an empty read or a skipped entry.
 */
#include "platform/child-processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace vto::platform {

std::string readWholeFile(const std::string &path)
{
	const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return {};
	std::string text;
	char buffer[4096];
	// /proc files report a size of 0, so the length is known only by reading until read returns 0.
	for (;;) {
		const ssize_t got = ::read(fd, buffer, sizeof(buffer));
		if (got > 0) {
			text.append(buffer, size_t(got));
			continue;
		}
		if (got < 0 && errno == EINTR)
			continue;
		// An error drops what was gathered, so half a file never passes for a whole one.
		if (got < 0)
			text.clear();
		break;
	}
	::close(fd);
	return text;
}

namespace {

struct ProcEntry {
	int parent = 0;
	std::string name;
};

// pid, name and parent from /proc/<pid>/stat; the name may hold spaces and
// parentheses, so it ends at the last ')'.
bool read_stat(int pid, ProcEntry &entry)
{
	const std::string text = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
	// "42 (a) b) S 7" gives the name "a) b", state S and parent 7.
	const size_t open = text.find('(');
	const size_t close = text.rfind(')');
	if (open == std::string::npos || close == std::string::npos || close < open)
		return false;
	entry.name = text.substr(open + 1, close - open - 1);
	std::istringstream rest(text.substr(close + 1));
	char state = 0;
	rest >> state >> entry.parent;
	return !rest.fail();
}

std::vector<std::string> read_args(int pid)
{
	const std::string text = readWholeFile("/proc/" + std::to_string(pid) + "/cmdline");
	std::vector<std::string> args;
	size_t start = 0;
	while (start < text.size()) {
		// Each argument ends in a NUL, so an empty argument is kept as an empty string.
		const size_t end = text.find('\0', start);
		args.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return args;
}

} // namespace

std::vector<ChildProcess> descendantsNamed(const std::string &name)
{
	std::map<int, ProcEntry> all;
	if (DIR *dir = ::opendir("/proc")) {
		while (const dirent *item = ::readdir(dir)) {
			char *end = nullptr;
			const long pid = std::strtol(item->d_name, &end, 10);
			ProcEntry entry;
			// Only all-digit names are processes: "self" yields 0.
			if (pid > 0 && end && *end == '\0' && read_stat(int(pid), entry))
				all.emplace(int(pid), std::move(entry));
		}
		::closedir(dir);
	}
	const int self = int(::getpid());
	std::vector<ChildProcess> found;
	for (const auto &[pid, entry] : all) {
		if (entry.name != name)
			continue;
		// Up the parents; a loop in a list read while it changes ends with the count.
		int parent = entry.parent;
		// With this process at 100, 300 whose parent is 200 whose parent is 100 is found; a parent
		// missing from the snapshot ends the walk at 0.
		for (size_t steps = 0; parent > 1 && parent != self && steps < all.size(); ++steps) {
			const auto it = all.find(parent);
			parent = it == all.end() ? 0 : it->second.parent;
		}
		if (parent == self)
			found.push_back({pid, read_args(pid)});
	}
	return found;
}

ProcessHandle::ProcessHandle(int pid) : id(pid)
{
	// The pid must still be the wanted process's here; afterwards the descriptor stays bound to
	// it. Failure leaves -1, an invalid handle.
	fd = int(::syscall(SYS_pidfd_open, pid, 0));
}

ProcessHandle::~ProcessHandle()
{
	if (fd >= 0)
		::close(fd);
}

ProcessHandle::ProcessHandle(ProcessHandle &&other) noexcept
	: fd(std::exchange(other.fd, -1)), id(std::exchange(other.id, 0))
{
}

ProcessHandle &ProcessHandle::operator=(ProcessHandle &&other) noexcept
{
	if (this != &other) {
		if (fd >= 0)
			::close(fd);
		fd = std::exchange(other.fd, -1);
		id = std::exchange(other.id, 0);
	}
	return *this;
}

bool ProcessHandle::alive() const
{
	if (fd < 0)
		return false;
	// A pidfd turns readable when its process exits.
	pollfd entry{fd, POLLIN, 0};
	// The zero timeout makes this a check without waiting.
	return ::poll(&entry, 1, 0) == 0;
}

int64_t ProcessHandle::transferred() const
{
	if (!alive())
		return -1;
	std::istringstream in(readWholeFile("/proc/" + std::to_string(id) + "/io"));
	int64_t total = 0;
	bool any = false;
	std::string key;
	int64_t value = 0;
	while (in >> key >> value) {
		if (key == "rchar:" || key == "wchar:") {
			total += value;
			any = true;
		}
	}
	// Tells a process that moved 0 bytes from one whose counters could not be read.
	return any ? total : -1;
}

bool ProcessHandle::kill() const
{
	return fd >= 0 && ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0;
}

} // namespace vto::platform
