// sysprobe <log file> <session> <event name>
//
// Notices the end of the user's session while the studio runs: logind's
// PrepareForShutdown on the system bus, or the SIGTERM/SIGHUP that end the
// session's processes at log-off. Each notice posts the named semaphore
// "/<event name>" and adds its lines to the log file, which each start
// empties. Exit codes: 0 ended by a signal, 1 wrong arguments, 2 log file
// not writable, 3 no system bus, 4 crashed. It ends with the process that
// started it (the studio), writing nothing; a semaphore it made goes with
// it then, and when it ends for want of a bus: a named semaphore outlives
// every process that has it open, and each start of the studio names a new one.

#include "sysprobe-time.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/prctl.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

int signal_pipe[2] = {-1, -1};

void on_signal(int number)
{
	const unsigned char byte = static_cast<unsigned char>(number);
	// Nothing else is safe in a handler; a full pipe drops the byte.
	[[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

[[noreturn]] void on_crash(int)
{
	::_exit(4);
}

QByteArray zone_text()
{
	::tzset();
	return sysprobe::zone_text(::timezone);
}

QByteArray time_text(const QByteArray &zone)
{
	timeval now{};
	::gettimeofday(&now, nullptr);
	tm local{};
	::localtime_r(&now.tv_sec, &local);
	return sysprobe::time_text(local, int(now.tv_usec / 1000), zone);
}

class Probe : public QObject {
	Q_OBJECT
public:
	Probe(std::FILE *log, sem_t *event, QByteArray session)
		: log(log), event(event), session(std::move(session)), zone(zone_text()), started(time_text(zone))
	{
	}

	// The session is ending (or a shutdown was called off): the lines of a
	// query and of its end.
	void sessionEnd(bool ending)
	{
		if (ending)
			write("WM_QUERYENDSESSION arrived");
		write(QByteArray("WM_ENDSESSION arrived, ending:") + (ending ? "YES" : "NO"));
	}

public slots:
	void prepareForShutdown(bool starting) { sessionEnd(starting); }

private:
	void write(const QByteArray &what)
	{
		if (event)
			::sem_post(event);
		if (!headerWritten) {
			std::fprintf(log, "\t %s velto session started: %s \n", started.constData(),
				     session.constData());
			headerWritten = true;
		}
		std::fprintf(log, "\t %s %s \n", time_text(zone).constData(), what.constData());
		std::fflush(log);
	}

	std::FILE *log;
	sem_t *event;
	QByteArray session;
	QByteArray zone;
	QByteArray started;
	bool headerWritten = false;
};

} // namespace

int main(int argc, char **argv)
{
	for (int number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
		std::signal(number, on_crash);
	if (argc != 4 || !argv[1] || !argv[2] || !argv[3])
		return 1;
	// Caught before the log file shows that the probe runs.
	if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
		return 2;
	struct sigaction action {};
	action.sa_handler = on_signal;
	sigemptyset(&action.sa_mask);
	for (int number : {SIGTERM, SIGHUP, SIGUSR1})
		sigaction(number, &action, nullptr);
	// The starter's end arrives as SIGUSR1 (in place of the SIGKILL the
	// studio asks for), so that the probe can remove its semaphore.
	const pid_t starter = ::getppid();
	::prctl(PR_SET_PDEATHSIG, SIGUSR1);
	if (::getppid() != starter)
		return 0;

	std::FILE *log = std::fopen(argv[1], "wb+");
	if (!log)
		return 2;
	// Opened when the studio made it, else made; without it the probe
	// still logs. A name with a slash is refused by sem_open itself.
	const QByteArray eventName = QByteArray("/") + argv[3];
	bool made = true;
	sem_t *event = ::sem_open(eventName.constData(), O_CREAT | O_EXCL, 0600, 0);
	if (event == SEM_FAILED && errno == EEXIST) {
		made = false;
		event = ::sem_open(eventName.constData(), 0);
	}
	if (event == SEM_FAILED)
		event = nullptr;
	// Whoever made the semaphore removes it; after a session end it stays
	// for whoever reads it.
	const auto removeMade = [&] {
		if (event && made)
			::sem_unlink(eventName.constData());
	};

	QCoreApplication app(argc, argv);
	QDBusConnection bus = QDBusConnection::systemBus();
	if (!bus.isConnected()) {
		removeMade();
		return 3;
	}
	Probe probe(log, event, argv[2]);
	bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
		    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"), &probe,
		    SLOT(prepareForShutdown(bool)));
	QSocketNotifier notifier(signal_pipe[0], QSocketNotifier::Read);
	bool starterEnded = false;
	QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&probe, &app, &starterEnded] {
		unsigned char byte = 0;
		if (::read(signal_pipe[0], &byte, 1) == 1) {
			if (byte == SIGUSR1) {
				starterEnded = true;
			} else {
				// The session's processes end at log-off.
				probe.sessionEnd(true);
			}
			app.exit(0);
		}
	});
	const int code = app.exec();
	std::fclose(log);
	if (starterEnded)
		removeMade();
	if (event)
		::sem_close(event);
	return code;
}

#include "sysprobe.moc"
