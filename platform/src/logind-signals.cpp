#include "platform/logind-signals.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

namespace vto::platform {

namespace {

const QString k_service = QStringLiteral("org.freedesktop.login1");
const QString k_path = QStringLiteral("/org/freedesktop/login1");
const QString k_interface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

LogindSignals::LogindSignals(QObject *parent) : LogindSignals(QDBusConnection::systemBus(), parent) {}

LogindSignals::LogindSignals(const QDBusConnection &connection, QObject *parent) : QObject(parent), bus(connection)
{
	connectSignals();
}

LogindSignals::~LogindSignals()
{
	releaseHold();
}

void LogindSignals::connectSignals()
{
	if (!bus.isConnected())
		return;
	// The sender is matched by the manager's name, so a manager that starts
	// later is heard as well.
	const bool shutdown = bus.connect(k_service, k_path, k_interface, QStringLiteral("PrepareForShutdown"), this,
					  SLOT(onPrepareForShutdown(bool)));
	const bool sleep = bus.connect(k_service, k_path, k_interface, QStringLiteral("PrepareForSleep"), this,
				       SLOT(onPrepareForSleep(bool)));
	listening = shutdown && sleep;
}

bool LogindSignals::holdBack(const QString &who, const QString &why)
{
	holdWho = who;
	holdWhy = why;
	if (!bus.isConnected() || holdFd >= 0)
		return holdFd >= 0;
	QDBusMessage call = QDBusMessage::createMethodCall(k_service, k_path, k_interface, QStringLiteral("Inhibit"));
	call << QStringLiteral("shutdown:sleep") << who << why << QStringLiteral("delay");
	// Asynchronous: start-up must not wait on the login manager.
	auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
	connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
		done->deleteLater();
		const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
		if (reply.isError() || !reply.value().isValid() || holdFd >= 0)
			return;
		holdFd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
	});
	return true;
}

bool LogindSignals::isHoldingBack() const
{
	return holdFd >= 0;
}

void LogindSignals::releaseHold()
{
	if (holdFd < 0)
		return;
	close(holdFd);
	holdFd = -1;
}

void LogindSignals::onPrepareForShutdown(bool starting)
{
	emit prepareForShutdown(starting);
	// The receivers are done: let the shutdown go on.
	if (starting)
		releaseHold();
	else if (!holdWho.isEmpty())
		holdBack(holdWho, holdWhy);
}

void LogindSignals::onPrepareForSleep(bool starting)
{
	emit prepareForSleep(starting);
	if (starting)
		releaseHold();
	else if (!holdWho.isEmpty())
		holdBack(holdWho, holdWhy);
}

} // namespace vto::platform
