#include "libbasekit/basekit.h"
#include "process-private.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

thread_local int t_last_error = 0;

// What the forked sides tell the caller through the pipe.
struct Message {
	int kind; // k_pid or k_errno
	int value;
};
constexpr int k_pid = 1;
constexpr int k_errno = 2;

// Only async-signal-safe calls from here on: the caller may have threads.
void report_message(int fd, int kind, int value)
{
	const Message message{kind, value};
	ssize_t written;
	do {
		written = ::write(fd, &message, sizeof(message));
	} while (written < 0 && errno == EINTR);
}

void mark_descriptors_cloexec(int limit)
{
	if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
		return;
	for (int fd = 3; fd < limit; ++fd) {
		const int flags = ::fcntl(fd, F_GETFD);
		if (flags >= 0)
			::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
	}
}

[[noreturn]] void run_grandchild(const char *program, char *const *argv, const char *dir, int null_fd, int report,
				 int fd_limit)
{
	sigset_t none;
	sigemptyset(&none);
	::sigprocmask(SIG_SETMASK, &none, nullptr);
	::signal(SIGPIPE, SIG_DFL);
	if (null_fd >= 0) {
		::dup2(null_fd, STDIN_FILENO);
		::dup2(null_fd, STDOUT_FILENO);
		::dup2(null_fd, STDERR_FILENO);
	}
	// The program's sockets and files are none of the new process's business.
	mark_descriptors_cloexec(fd_limit);
	if (dir && *dir && ::chdir(dir) != 0) {
		report_message(report, k_errno, errno);
		::_exit(127);
	}
	::execve(program, argv, environ);
	report_message(report, k_errno, errno);
	::_exit(127);
}

} // namespace

vto_process_t *vto_process_create(const QString &program, const QStringList &args, const QString &workingDir,
				  bool detached)
{
	if (program.isEmpty()) {
		t_last_error = EINVAL;
		return nullptr;
	}

	// Everything the forked sides need is made before the fork.
	const QByteArray path = QFile::encodeName(program);
	const QByteArray dir = QFile::encodeName(workingDir);
	std::vector<QByteArray> bytes;
	bytes.reserve(args.size());
	for (const QString &arg : args)
		bytes.push_back(arg.toLocal8Bit());
	std::vector<char *> argv;
	argv.push_back(const_cast<char *>(path.constData()));
	for (QByteArray &b : bytes)
		argv.push_back(b.data());
	argv.push_back(nullptr);

	rlimit files{};
	const int fd_limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536
				     ? static_cast<int>(files.rlim_cur)
				     : 65536;

	int null_fd = -1;
	if (detached)
		null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);

	int pipe_fds[2];
	if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
		t_last_error = errno;
		if (null_fd >= 0)
			::close(null_fd);
		return nullptr;
	}

	// Forked twice so that the new process is never our child: nobody here
	// has to wait for it, and it lives on after we end.
	const pid_t middle = ::fork();
	if (middle < 0) {
		t_last_error = errno;
		::close(pipe_fds[0]);
		::close(pipe_fds[1]);
		if (null_fd >= 0)
			::close(null_fd);
		return nullptr;
	}
	if (middle == 0) {
		::close(pipe_fds[0]);
		if (detached)
			::setsid();
		const pid_t child = ::fork();
		if (child < 0) {
			report_message(pipe_fds[1], k_errno, errno);
			::_exit(1);
		}
		if (child == 0)
			run_grandchild(path.constData(), argv.data(), dir.constData(), null_fd, pipe_fds[1], fd_limit);
		report_message(pipe_fds[1], k_pid, child);
		::_exit(0);
	}

	::close(pipe_fds[1]);
	if (null_fd >= 0)
		::close(null_fd);
	int status = 0;
	while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
	}

	// The pipe ends when the program replaced the grandchild or it gave up.
	qint64 pid = 0;
	int error = 0;
	Message message{};
	for (;;) {
		const ssize_t got = ::read(pipe_fds[0], &message, sizeof(message));
		if (got < 0 && errno == EINTR)
			continue;
		if (got != static_cast<ssize_t>(sizeof(message)))
			break;
		if (message.kind == k_pid)
			pid = message.value;
		else if (message.kind == k_errno)
			error = message.value;
	}
	::close(pipe_fds[0]);

	if (error != 0 || pid <= 0) {
		t_last_error = error != 0 ? error : ECHILD;
		return nullptr;
	}
	auto *process = new vto_process;
	process->pid = pid;
	return process;
}

void vto_process_destroy(vto_process_t *process)
{
	if (process && process->pidfd >= 0)
		::close(process->pidfd);
	delete process;
}

qint64 vto_process_id(const vto_process_t *process)
{
	return process ? process->pid : 0;
}

int vto_last_error()
{
	return t_last_error;
}

qint64 vto_current_process_id()
{
	return ::getpid();
}

void vto_set_last_error(int error)
{
	t_last_error = error;
}
