/*
 * Runs a throwaway dbus-daemon for tests and plays logind on it. The constructor writes a config,
 * starts the daemon, reads the address it prints and puts that into DBUS_SYSTEM_BUS_ADDRESS; the
 * destructor restores the variable and ends the daemon. The fake logind joins that bus under a
 * connection name of its own, and its later calls find the same connection again by that name. The
 * bus therefore has to be up before a fake logind is made, and processes under test have to start
 * after it.
 */
#include "private-system-bus.hpp"

#include <harness/test-env.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>

#include <atomic>

using namespace std::chrono_literals;

namespace vto::test {

namespace {

constexpr const char *k_variable = "DBUS_SYSTEM_BUS_ADDRESS";

QByteArray bus_config(const QString &folder)
{
	// With unix:dir= the daemon picks the socket's name inside the folder itself, so the address
	// can't be known beforehand and is read from its output. The open policy lets an ordinary user
	// own org.freedesktop.login1.
	return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
	       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
	       "<busconfig><type>system</type><listen>unix:dir=" +
	       folder.toUtf8() +
	       "</listen><auth>EXTERNAL</auth>"
	       "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
	       "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
}

QDBusMessage bus_call(const QDBusConnection &connection, const QString &interface, const QString &method,
		      const QVariantList &arguments = {})
{
	QDBusMessage call =
		QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", interface, method);
	call.setArguments(arguments);
	return connection.call(call, QDBus::Block, 5000);
}

} // namespace

PrivateSystemBus::PrivateSystemBus()
{
	const QString folder = makeTempDir("bus");
	if (!writeFile(folder + "/bus.conf", bus_config(folder)))
		return;
	daemon_ = new QProcess;
	// Without forking, the daemon stays this QProcess's own child, so the destructor's kill
	// reaches it.
	daemon_->start("dbus-daemon", {"--config-file=" + folder + "/bus.conf", "--nofork", "--print-address=1"});
	if (!daemon_->waitForStarted(5000))
		return;
	QByteArray out;
	waitUntil(
		[&] {
			daemon_->waitForReadyRead(50);
			out += daemon_->readAllStandardOutput();
			return out.contains('\n');
		},
		10s);
	address_ = QString::fromUtf8(out.left(out.indexOf('\n')).trimmed());
	hadPrevious_ = qEnvironmentVariableIsSet(k_variable);
	previous_ = qgetenv(k_variable);
	if (!address_.isEmpty())
		qputenv(k_variable, address_.toUtf8());
}

PrivateSystemBus::~PrivateSystemBus()
{
	if (hadPrevious_)
		qputenv(k_variable, previous_);
	else
		qunsetenv(k_variable);
	if (daemon_) {
		daemon_->kill();
		daemon_->waitForFinished(5000);
		delete daemon_;
	}
}

FakeLogin1::FakeLogin1(const QString &address)
{
	static std::atomic<int> count{0};
	// Qt keeps connections by name, so each object takes a new one: fake-login1-1, then
	// fake-login1-2.
	name_ = QString("fake-login1-%1").arg(++count);
	QDBusConnection connection = QDBusConnection::connectToBus(address, name_);
	registered_ = connection.isConnected() && connection.registerService("org.freedesktop.login1");
}

FakeLogin1::~FakeLogin1()
{
	QDBusConnection::disconnectFromBus(name_);
}

void FakeLogin1::prepareForShutdown(bool starting)
{
	QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
							 "PrepareForShutdown");
	signal << starting;
	// The name is already known to Qt, which hands back the open connection; the empty address
	// isn't used.
	QDBusConnection(QDBusConnection::connectToBus(QString(), name_)).send(signal);
}

bool FakeLogin1::listenedToBy(qint64 pid)
{
	const QDBusConnection connection = QDBusConnection::connectToBus(QString(), name_);
	const QDBusMessage names = bus_call(connection, "org.freedesktop.DBus", "ListNames");
	if (names.arguments().isEmpty())
		return false;
	const QDBusMessage rules = bus_call(connection, "org.freedesktop.DBus.Debug.Stats", "GetAllMatchRules");
	if (rules.arguments().isEmpty())
		return false;
	const QDBusArgument map = rules.arguments().first().value<QDBusArgument>();
	QMap<QString, QStringList> byName;
	map >> byName;
	for (const QString &name : names.arguments().first().toStringList()) {
		// Match rules are listed under unique names such as :1.4; well-known names would only
		// repeat their owners.
		if (!name.startsWith(':'))
			continue;
		const QDBusMessage owner =
			bus_call(connection, "org.freedesktop.DBus", "GetConnectionUnixProcessID", {name});
		if (owner.arguments().isEmpty() || owner.arguments().first().toUInt() != quint64(pid))
			continue;
		for (const QString &rule : byName.value(name)) {
			if (rule.contains("PrepareForShutdown"))
				return true;
		}
	}
	return false;
}

} // namespace vto::test
