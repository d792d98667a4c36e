/*
 * Turns termination signals into an action run by the event loop. The handler writes a byte to a
 * non-blocking pipe, whose notifier wakes the loop, empties the pipe and calls the action. Pipe,
 * notifier and action are shared by the whole process, so one installation is in force at a time.
 */
#include "signal-quit.hpp"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
QPointer<QSocketNotifier> g_notifier;
std::function<void()> g_action;

void on_signal(int number)
{
	// The interrupted code may be about to read errno, which write can change.
	const int saved_errno = errno;
	const char byte = static_cast<char>(number);
	// A full pipe already holds a pending close; nothing is lost.
	[[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
	errno = saved_errno;
}

bool open_pipe()
{
	if (g_pipe[0] >= 0)
		return true;
	if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
		g_pipe[0] = g_pipe[1] = -1;
		return false;
	}
	return true;
}

void drain()
{
	char buffer[64];
	// Signals that pile up before the loop wakes are emptied together and run the action once.
	while (::read(g_pipe[0], buffer, sizeof(buffer)) > 0) {
	}
}

void set_handlers(void (*handler)(int))
{
	struct sigaction sa = {};
	sa.sa_handler = handler;
	sigemptyset(&sa.sa_mask);
	sa.sa_flags = SA_RESTART;
	::sigaction(SIGTERM, &sa, nullptr);
	::sigaction(SIGINT, &sa, nullptr);
}

} // namespace

bool install_signal_quit(QObject *owner, std::function<void()> action)
{
	if (!owner || !open_pipe())
		return false;

	g_action = std::move(action);
	delete g_notifier;
	g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, owner);
	QObject::connect(g_notifier, &QSocketNotifier::activated, owner, [] {
		drain();
		if (g_action)
			g_action();
	});

	// Once nobody reads the pipe, a signal must end the process again.
	QObject::connect(g_notifier, &QObject::destroyed, [] { set_handlers(SIG_DFL); });

	// Must follow the delete above, which restores the default handlers.
	set_handlers(on_signal);
	return true;
}
