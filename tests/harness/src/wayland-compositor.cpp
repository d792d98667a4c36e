/*
 * Runs a headless Weston as a child process and reports it started only once its socket accepts a
 * connection. start() picks a fresh socket name and log path, forks, then polls; a failed wait
 * ends in terminate(), which stop() and the destructor also go through. The pid ties these
 * together: above zero there is a child still to be reaped, at zero start() may spawn and
 * terminate() does nothing.
 */
#include "harness/wayland-compositor.h"
#include "harness/test-env.h"

#include <QByteArray>
#include <QDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace vto::test {

namespace {

constexpr const char *westonProgram = "/usr/bin/weston";
constexpr auto readyBound = std::chrono::seconds(10);
constexpr auto termBound = std::chrono::seconds(5);

bool acceptsConnections(const QByteArray &path)
{
	sockaddr_un address{};
	// A path that fills sun_path is refused too: the copy below brings no terminator and relies on
	// the zeroed byte left after it.
	if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
		return false;
	const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	address.sun_family = AF_UNIX;
	std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
	const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
	::close(fd);
	return connected;
}

bool reapedWithin(pid_t pid, std::chrono::milliseconds bound)
{
	const auto deadline = std::chrono::steady_clock::now() + bound;
	for (;;) {
		const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
		// ECHILD means the child was already reaped, so it counts as gone; other errors are
		// retried until the deadline.
		if (r == pid || (r < 0 && errno == ECHILD))
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
}

} // namespace

struct WaylandCompositor::Impl {
	pid_t pid = 0;
	QString name;
	QString logPath;

	QByteArray socketPath() const { return (qEnvironmentVariable("XDG_RUNTIME_DIR") + "/" + name).toLocal8Bit(); }

	bool spawn()
	{
		// Everything the child needs is made before fork: only exec-safe calls after it.
		const QByteArray socket = ("--socket=" + name).toLocal8Bit();
		const QByteArray log = ("--log=" + logPath).toLocal8Bit();
		std::vector<char *> argv = {
			const_cast<char *>(westonProgram),   const_cast<char *>("--backend=headless-backend.so"),
			const_cast<char *>("--use-gl"),      const_cast<char *>("--shell=kiosk-shell.so"),
			const_cast<char *>("--idle-time=0"), const_cast<char *>(socket.constData()),
			const_cast<char *>(log.constData()), nullptr};
		const pid_t parent = ::getpid();
		const pid_t child = ::fork();
		if (child < 0)
			return false;
		if (child == 0) {
			::prctl(PR_SET_PDEATHSIG, SIGKILL);
			// If the parent died before prctl took effect, no death signal would come, so the
			// child checks and leaves by itself.
			if (::getppid() != parent)
				::_exit(127);
			const int in = ::open("/dev/null", O_RDWR);
			if (in >= 0) {
				::dup2(in, STDIN_FILENO);
				::dup2(in, STDOUT_FILENO);
				::dup2(in, STDERR_FILENO);
			}
			::execv(westonProgram, argv.data());
			::_exit(127);
		}
		pid = child;
		return true;
	}

	bool waitReady()
	{
		const QByteArray path = socketPath();
		const auto deadline = std::chrono::steady_clock::now() + readyBound;
		while (std::chrono::steady_clock::now() < deadline) {
			// A child that exits early, as when execv fails, ends the wait at once. This call
			// reaps it, so pid is cleared to keep terminate() from signalling a number the system
			// may reuse.
			if (::waitpid(pid, nullptr, WNOHANG) == pid) {
				pid = 0;
				return false;
			}
			if (acceptsConnections(path))
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		// On a timeout pid stays set, and start() must terminate the child.
		return false;
	}

	void terminate()
	{
		if (pid <= 0)
			return;
		::kill(pid, SIGTERM);
		// SIGKILL cannot be caught or ignored, so the wait after it needs no bound.
		if (!reapedWithin(pid, termBound)) {
			::kill(pid, SIGKILL);
			::waitpid(pid, nullptr, 0);
		}
		pid = 0;
	}
};

WaylandCompositor::WaylandCompositor() : d(std::make_unique<Impl>()) {}

WaylandCompositor::~WaylandCompositor()
{
	stop();
}

bool WaylandCompositor::start()
{
	if (d->pid > 0)
		return true;
	static std::atomic<int> count{0};
	// The pid separates processes and the counter separates starts within one: process 4242 gets
	// vto-wayland-4242-0, then vto-wayland-4242-1.
	d->name = QStringLiteral("vto-wayland-%1-%2").arg(::getpid()).arg(count++);
	d->logPath = makeTempDir("weston") + "/weston.log";
	if (!d->spawn())
		return false;
	if (d->waitReady())
		return true;
	d->terminate();
	return false;
}

void WaylandCompositor::stop()
{
	d->terminate();
}

QString WaylandCompositor::socketName() const
{
	return d->name;
}

QString WaylandCompositor::log() const
{
	// The path outlives stop() and a failed start(), so the log can still be read then.
	return QString::fromLocal8Bit(readFile(d->logPath));
}

} // namespace vto::test
