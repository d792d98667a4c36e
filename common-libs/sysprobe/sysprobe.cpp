// sysprobe <state file> <session> <event name>
//
// Records the end of the user's session: on SIGTERM, SIGHUP or logind's
// PrepareForShutdown it appends a time-stamped line to the state file (the
// session's line first, once) and creates the event file
// $XDG_RUNTIME_DIR/<event name>. Exit codes: 0 ended by a signal, 1 wrong
// arguments, 2 state file not writable. The studio starts it as its child
// and the kernel ends it with the studio.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signal_pipe[2] = {-1, -1};

void on_signal(int number)
{
	const unsigned char byte = static_cast<unsigned char>(number);
	// Nothing else is safe in a handler; a full pipe drops the byte.
	[[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

bool plain_name(const char *name)
{
	return *name && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
	       std::strcmp(name, "..") != 0;
}

class Probe : public QObject {
	Q_OBJECT
public:
	Probe(QString statePath, QString session, QString eventName)
		: statePath(std::move(statePath)), session(std::move(session)), eventName(std::move(eventName))
	{
	}

	void record(const char *what)
	{
		QFile file(statePath);
		if (!file.open(QIODevice::Append | QIODevice::Text))
			return;
		QByteArray text;
		if (!sessionWritten)
			text += "session: " + session.toUtf8() + '\n';
		sessionWritten = true;
		text += QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + what + '\n';
		file.write(text);
		file.close();
		setEvent();
	}

public slots:
	void prepareForShutdown(bool starting)
	{
		if (starting)
			record("PrepareForShutdown");
	}

private:
	void setEvent()
	{
		const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
		if (dir.isEmpty())
			return;
		QFile event(QFile::decodeName(dir) + '/' + eventName);
		if (event.open(QIODevice::WriteOnly))
			event.close();
	}

	QString statePath;
	QString session;
	QString eventName;
	bool sessionWritten = false;
};

} // namespace

int main(int argc, char **argv)
{
	if (argc != 4 || !*argv[1] || !*argv[2] || !plain_name(argv[3]))
		return 1;
	// Caught before the state file shows that the watcher runs.
	if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
		return 2;
	struct sigaction action {};
	action.sa_handler = on_signal;
	sigemptyset(&action.sa_mask);
	for (int number : {SIGTERM, SIGHUP})
		sigaction(number, &action, nullptr);
	{
		// Created afresh for this run.
		QFile state(QFile::decodeName(argv[1]));
		if (!state.open(QIODevice::WriteOnly | QIODevice::Truncate))
			return 2;
	}

	QCoreApplication app(argc, argv);
	Probe probe(QFile::decodeName(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
	// Without a system bus (a container, a test) the signals still count.
	QDBusConnection::systemBus().connect(
		QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
		QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"), &probe,
		SLOT(prepareForShutdown(bool)));
	QSocketNotifier notifier(signal_pipe[0], QSocketNotifier::Read);
	QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&probe, &app] {
		unsigned char byte = 0;
		while (::read(signal_pipe[0], &byte, 1) == 1) {
			probe.record(byte == SIGHUP ? "SIGHUP" : "SIGTERM");
			app.exit(0);
		}
	});
	return app.exec();
}

#include "sysprobe.moc"
