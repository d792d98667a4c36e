#include "libbasekit/basekit-process.h"
#include "process-private.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::atomic<bool> g_exit_state_claimed{false};

int open_pidfd(pid_t pid)
{
	return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

unsigned code_for_wait_status(int status)
{
	if (WIFSIGNALED(status))
		return vto_exit_code_signal_flag | static_cast<unsigned>(WTERMSIG(status));
	return static_cast<unsigned>(WEXITSTATUS(status));
}

bool poll_end(int fd, int timeoutMs)
{
	pollfd item{fd, POLLIN, 0};
	for (;;) {
		const int ready = ::poll(&item, 1, timeoutMs < 0 ? -1 : timeoutMs);
		if (ready < 0 && errno == EINTR)
			continue;
		return ready > 0;
	}
}

// The kernel's copy of the executable name stops at 15 bytes.
constexpr qsizetype k_comm_length = 15;

QByteArray read_proc_line(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return {};
	return file.readLine(256).trimmed();
}

bool proc_is_zombie(const QString &folder)
{
	// "pid (comm) S ...": the state follows the last parenthesis, as comm may hold one.
	const QByteArray stat = read_proc_line(folder + QStringLiteral("/stat"));
	const qsizetype close = stat.lastIndexOf(')');
	return close < 0 || close + 2 >= stat.size() || stat.at(close + 2) == 'Z';
}

bool proc_runs_name(const QString &folder, const QByteArray &name)
{
	const QByteArray comm = read_proc_line(folder + QStringLiteral("/comm"));
	if (name.size() <= k_comm_length) {
		if (comm != name)
			return false;
	} else {
		if (comm != name.left(k_comm_length))
			return false;
		const QString exe = QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget();
		if (QFileInfo(exe).fileName().toUtf8() != name)
			return false;
	}
	return !proc_is_zombie(folder);
}

} // namespace

bool vto_is_process_running(const std::wstring &processName, int &pid)
{
	pid = 0;
	const QByteArray name = QString::fromStdWString(processName).toUtf8();
	if (name.isEmpty() || name.contains('/'))
		return false;
	const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
	for (const QString &entry : entries) {
		bool number = false;
		const int id = entry.toInt(&number);
		if (!number || id <= 0)
			continue;
		if (proc_runs_name(QStringLiteral("/proc/") + entry, name)) {
			pid = id;
			return true;
		}
	}
	return false;
}

bool vto_is_valid_process_id(unsigned pid)
{
	if (pid == 0 || pid == 0xFFFFFFFFu || pid > 0x3FFFFFFFu)
		return false;
	return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

vto_process_t *vto_process_create(unsigned pid)
{
	if (!vto_is_valid_process_id(pid)) {
		vto_set_last_error(ESRCH);
		return nullptr;
	}
	const int fd = open_pidfd(static_cast<pid_t>(pid));
	if (fd < 0) {
		vto_set_last_error(errno);
		return nullptr;
	}
	auto *process = new vto_process;
	process->pid = pid;
	process->pidfd = fd;
	return process;
}

void vto_process_close_inherited_fds(QProcess &process)
{
	const std::function<void()> previous = process.childProcessModifier();
	process.setChildProcessModifier([previous] {
		if (previous)
			previous();
		// On exec only: QProcess reports a failed exec through a pipe of its own.
		::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
	});
}

vto_process_t *vto_process_spawn(const QString &program, const QStringList &args, const QString &workingDir)
{
	if (program.isEmpty()) {
		vto_set_last_error(EINVAL);
		return nullptr;
	}
	const QByteArray path = QFile::encodeName(program);
	const QByteArray dir = QFile::encodeName(workingDir);
	std::vector<QByteArray> bytes;
	for (const QString &arg : args)
		bytes.push_back(arg.toLocal8Bit());
	std::vector<char *> argv{const_cast<char *>(path.constData())};
	for (QByteArray &b : bytes)
		argv.push_back(b.data());
	argv.push_back(nullptr);

	const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
	int report[2];
	if (::pipe2(report, O_CLOEXEC) != 0) {
		vto_set_last_error(errno);
		if (null_fd >= 0)
			::close(null_fd);
		return nullptr;
	}
	const pid_t child = ::fork();
	if (child < 0) {
		vto_set_last_error(errno);
		::close(report[0]);
		::close(report[1]);
		if (null_fd >= 0)
			::close(null_fd);
		return nullptr;
	}
	if (child == 0) {
		// Only async-signal-safe calls here.
		::setsid();
		sigset_t none;
		sigemptyset(&none);
		::sigprocmask(SIG_SETMASK, &none, nullptr);
		::signal(SIGPIPE, SIG_DFL);
		if (null_fd >= 0) {
			::dup2(null_fd, STDIN_FILENO);
			::dup2(null_fd, STDOUT_FILENO);
			::dup2(null_fd, STDERR_FILENO);
		}
		::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
		int error = 0;
		if (!dir.isEmpty() && ::chdir(dir.constData()) != 0) {
			error = errno;
		} else {
			::execve(path.constData(), argv.data(), environ);
			error = errno;
		}
		[[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof(error));
		::_exit(127);
	}
	::close(report[1]);
	if (null_fd >= 0)
		::close(null_fd);
	int error = 0;
	ssize_t got;
	do {
		got = ::read(report[0], &error, sizeof(error));
	} while (got < 0 && errno == EINTR);
	::close(report[0]);
	if (got == static_cast<ssize_t>(sizeof(error))) {
		while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
		}
		vto_set_last_error(error);
		return nullptr;
	}
	auto *process = new vto_process;
	process->pid = child;
	process->child = true;
	process->pidfd = open_pidfd(child);
	return process;
}

bool vto_process_wait(vto_process_t *process, int timeoutMs)
{
	if (!process)
		return false;
	if (process->reaped)
		return true;
	if (process->child) {
		if (process->pidfd >= 0 && !poll_end(process->pidfd, timeoutMs))
			return false;
		int status = 0;
		pid_t done;
		do {
			done = ::waitpid(static_cast<pid_t>(process->pid), &status, process->pidfd >= 0 ? WNOHANG : 0);
		} while (done < 0 && errno == EINTR);
		if (done != static_cast<pid_t>(process->pid))
			return false;
		process->exitCode = code_for_wait_status(status);
		process->reaped = true;
		return true;
	}
	if (process->pidfd < 0 || !poll_end(process->pidfd, timeoutMs))
		return false;
	const vto_daemon_exit_state state =
		vto_parse_daemon_exit_state(vto_get_temp_sharememory(shared_values::k_daemon_sm_key));
	process->exitCode = state.hasStatus ? static_cast<unsigned>(state.status) : vto_exit_code_died;
	process->reaped = true;
	return true;
}

unsigned vto_process_exit_code(vto_process_t *process, unsigned defaultCode)
{
	if (!process || !vto_process_wait(process, 0))
		return defaultCode;
	return process->exitCode;
}

bool vto_is_repull_exit_code(int code)
{
	const auto value = static_cast<unsigned>(code);
	if (value == 201u || value == vto_exit_code_died)
		return true;
	if ((value & vto_exit_code_signal_flag) == 0)
		return false;
	switch (static_cast<int>(value & ~vto_exit_code_signal_flag)) {
	case SIGSEGV:
	case SIGBUS:
	case SIGILL:
	case SIGFPE:
	case SIGABRT:
		return true;
	default:
		return false;
	}
}

QString vto_bool_2_string(bool value)
{
	return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool vto_is_os_sys_macos()
{
	return false;
}

QVariant vto_velto_get_qsetting_value(const QString &key, const QVariant &defaultValue)
{
	QSettings settings(vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/VeltoCast.ini"),
			   QSettings::IniFormat);
	return settings.value(key, defaultValue);
}

void vto_claim_daemon_exit_state()
{
	vto_set_temp_sharememory(shared_values::k_daemon_sm_key, QByteArray());
	g_exit_state_claimed = true;
}

void vto_record_exit_status(int status)
{
	if (!g_exit_state_claimed)
		return;
	const vto_daemon_exit_state state =
		vto_parse_daemon_exit_state(vto_get_temp_sharememory(shared_values::k_daemon_sm_key));
	QByteArray text = state.mark;
	if (!text.isEmpty())
		text += '\n';
	text += "exit:" + QByteArray::number(status);
	vto_set_temp_sharememory(shared_values::k_daemon_sm_key, text);
}

vto_daemon_exit_state vto_parse_daemon_exit_state(const QByteArray &text)
{
	vto_daemon_exit_state state;
	QList<QByteArray> marks;
	for (const QByteArray &line : text.split('\n')) {
		bool ok = false;
		const int status = line.startsWith("exit:") ? line.mid(5).toInt(&ok) : 0;
		if (ok) {
			state.hasStatus = true;
			state.status = status;
		} else if (!line.isEmpty()) {
			marks.append(line);
		}
	}
	state.mark = marks.join('\n');
	return state;
}
