#pragma once
// This process's own helper processes, found in /proc, and a handle that
// follows one of them by a pidfd, so a pid the kernel has given to another
// process since is never signalled.

#include <cstdint>
#include <string>
#include <vector>

namespace vto::platform {

struct ChildProcess {
	int pid = 0;
	// The command line, argv[0] first.
	std::vector<std::string> args;
};

// The whole of a file, or nothing when it cannot be opened or read to its
// end: a process's /proc files fail to read once it has gone, which happens
// between listing and reading whenever a process ends.
std::string readWholeFile(const std::string &path);

// The processes below this one (children, their children, ...) whose
// program name is `name`.
std::vector<ChildProcess> descendantsNamed(const std::string &name);

class ProcessHandle {
public:
	ProcessHandle() = default;
	explicit ProcessHandle(int pid);
	~ProcessHandle();
	ProcessHandle(ProcessHandle &&other) noexcept;
	ProcessHandle &operator=(ProcessHandle &&other) noexcept;
	ProcessHandle(const ProcessHandle &) = delete;
	ProcessHandle &operator=(const ProcessHandle &) = delete;

	bool valid() const { return fd >= 0; }
	int pid() const { return id; }
	// Not yet exited.
	bool alive() const;
	// Bytes it has read and written so far; -1 once it is gone.
	int64_t transferred() const;
	// SIGKILL; false when it had already exited.
	bool kill() const;

private:
	int fd = -1;
	int id = 0;
};

} // namespace vto::platform
