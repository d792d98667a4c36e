// Runs a program as a debugger would: traced from its first instruction.
// Prints "pid <n>" once it runs, and exits with the program's status (128 +
// the signal when a signal ended it). The program dies with this process.

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
	if (argc < 2) {
		std::fprintf(stderr, "usage: ptrace-run <program> [arguments...]\n");
		return 125;
	}
	const pid_t child = ::fork();
	if (child < 0)
		return 125;
	if (child == 0) {
		::prctl(PR_SET_PDEATHSIG, SIGKILL);
		if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
			::_exit(126);
		::execv(argv[1], argv + 1);
		::_exit(127);
	}
	std::printf("pid %d\n", child);
	std::fflush(stdout);

	bool execStop = true;
	for (;;) {
		int status = 0;
		if (::waitpid(child, &status, 0) < 0) {
			if (errno == EINTR)
				continue;
			return 125;
		}
		if (WIFEXITED(status))
			return WEXITSTATUS(status);
		if (WIFSIGNALED(status))
			return 128 + WTERMSIG(status);
		if (WIFSTOPPED(status)) {
			int signal = WSTOPSIG(status);
			// The stop after execv is ours, not the program's.
			if (execStop && signal == SIGTRAP) {
				signal = 0;
				execStop = false;
			}
			::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void *>(static_cast<long>(signal)));
		}
	}
}
