// velto-dump CaptureDump <dump> <pid>
//
// Writes a core file of the process to the dump path with gdb's gcore, for
// the studio's hang watchdog. Exits 0 only when the core exists. The dump
// holds the process's whole memory: it is made 0600.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

enum ExitCode { k_ok = 0, k_usage = 2, k_no_gcore = 3, k_gcore_failed = 4, k_no_core = 5 };

bool parse_pid(const char *text, pid_t &pid)
{
	if (!text || !*text)
		return false;
	char *end = nullptr;
	errno = 0;
	const long value = std::strtol(text, &end, 10);
	if (errno || *end || value <= 0 || value > 0x7fffffff)
		return false;
	pid = static_cast<pid_t>(value);
	return true;
}

int usage(const char *why)
{
	std::fprintf(stderr, "velto-dump: %s\nusage: velto-dump CaptureDump <dump> <pid>\n", why);
	return k_usage;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 4 || std::strcmp(argv[1], "CaptureDump") != 0)
		return usage("unknown command");
	const std::string dump = argv[2];
	pid_t pid = 0;
	if (!parse_pid(argv[3], pid))
		return usage("the process id is not a number");
	if (dump.empty() || dump.front() != '/')
		return usage("the dump path must be absolute");

	umask(077);
	// gcore names its file <prefix>.<pid>; it is renamed once complete, so a
	// dump path never holds half a core.
	const std::string prefix = dump + ".part";
	const std::string written = prefix + "." + std::to_string(pid);
	::unlink(written.c_str());

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	const std::string pidText = std::to_string(pid);
	char gcore[] = "gcore";
	char output[] = "-o";
	char *args[] = {gcore, output, const_cast<char *>(prefix.c_str()), const_cast<char *>(pidText.c_str()),
			nullptr};
	pid_t child = 0;
	const int error = posix_spawnp(&child, "gcore", &actions, nullptr, args, environ);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0) {
		std::fprintf(stderr, "velto-dump: gcore cannot be run: %s\n", std::strerror(error));
		return k_no_gcore;
	}
	int status = 0;
	while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
	}
	struct stat info {};
	const bool made = ::stat(written.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		::unlink(written.c_str());
		std::fprintf(stderr, "velto-dump: gcore failed\n");
		return k_gcore_failed;
	}
	if (!made || ::chmod(written.c_str(), 0600) != 0 || ::rename(written.c_str(), dump.c_str()) != 0) {
		::unlink(written.c_str());
		std::fprintf(stderr, "velto-dump: no core was written\n");
		return k_no_core;
	}
	return k_ok;
}
