/*
 * Runs a private mosquitto process on a loopback port and publishes to it through a libmosquitto
 * client. start() writes the password, access and configuration files into one folder, launches
 * the broker, waits until it accepts connections and then connects. A non-null client marks a
 * finished start: publish() and serviceSettings() depend on it. stop() undoes all of this and also
 * clears up after a start that failed halfway.
 */
#include "live-broker.h"
#include "owned-child.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <mosquitto.h>

#include <mutex>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vto::backend {

namespace {

constexpr const char *k_broker = "/usr/sbin/mosquitto";
constexpr const char *k_passwd = "/usr/bin/mosquitto_passwd";
constexpr int k_broker_ready_ms = 5000;
constexpr const char *k_studio_user = "client";
constexpr const char *k_own_user = "relay";

QByteArray broker_password()
{
	// 24 bytes make exactly 32 Base64 characters. The URL alphabet has no ':' or line break,
	// either of which would split an entry of the password file.
	QByteArray raw(24, Qt::Uninitialized);
	QRandomGenerator::system()->generate(raw.begin(), raw.end());
	return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool broker_write_private(const QString &path, const QByteArray &bytes)
{
	QFile file(path);
	// Permissions are narrowed before the first byte is written, and the flush makes a late write
	// error count as failure.
	return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
	       file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
	       file.write(bytes) == bytes.size() && file.flush();
}

bool broker_fail(QString *why, const QString &text)
{
	if (why)
		*why = text;
	return false;
}

// Goes into the configuration's user line: mosquitto started as root otherwise switches to an
// account of its own, which could not read the owner-only files.
QByteArray broker_user_name()
{
	const passwd *entry = ::getpwuid(::geteuid());
	return entry && entry->pw_name ? QByteArray(entry->pw_name) : QByteArray("root");
}

void broker_init_library()
{
	static std::once_flag once;
	std::call_once(once, [] { mosquitto_lib_init(); });
}

} // namespace

LiveBroker::LiveBroker() = default;

LiveBroker::~LiveBroker()
{
	stop();
}

bool LiveBroker::start(const QString &where, QString *why)
{
	// Makes a repeated start begin afresh, without the previous broker, client or folder.
	stop();
	if (!QFile::exists(QLatin1String(k_broker)) || !QFile::exists(QLatin1String(k_passwd)))
		return broker_fail(why, QStringLiteral("mosquitto is not installed (Debian's mosquitto)"));
	// Remembered before anything is created, so stop() can remove what a failed start leaves. The
	// folder is deleted with all its contents, so it must hold nothing else of value.
	folder = where;
	if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0)
		return broker_fail(why, QStringLiteral("cannot make the broker's folder %1").arg(folder));
	studioPassword = broker_password();
	const QByteArray ownPassword = broker_password();
	const QString passwords = folder + QStringLiteral("/passwd");
	if (!broker_write_private(passwords, QByteArray(k_studio_user) + ':' + studioPassword + '\n' + k_own_user +
						     ':' + ownPassword + '\n'))
		return broker_fail(why, QStringLiteral("cannot write the broker's passwords"));
	// Hashed in place: the passwords never pass through an argument.
	QProcess hash;
	ownChild(hash);
	hash.start(QLatin1String(k_passwd), {QStringLiteral("-U"), passwords});
	if (!hash.waitForFinished(10000) || hash.exitStatus() != QProcess::NormalExit || hash.exitCode() != 0)
		return broker_fail(why, QStringLiteral("mosquitto_passwd could not hash the broker's passwords"));
	// The studio's user may just read below velto/live/, while this class's own user may also
	// publish there.
	const QByteArray acl = QByteArray("user ") + k_studio_user + "\ntopic read velto/live/#\n\nuser " + k_own_user +
			       "\ntopic readwrite velto/live/#\n";
	if (!broker_write_private(folder + QStringLiteral("/acl"), acl))
		return broker_fail(why, QStringLiteral("cannot write the broker's access list"));

	for (int attempt = 0; attempt < 3 && !client; ++attempt) {
		{
			// Port 0 lets the system choose a free port. The probe closes at the end of this block
			// so that mosquitto can bind it; another process may get there first, which is why
			// there are three attempts.
			QTcpServer probe;
			brokerPort = probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
		}
		if (brokerPort <= 0)
			continue;
		const QByteArray conf = "per_listener_settings false\nallow_anonymous false\npassword_file " +
					QFile::encodeName(passwords) + "\nacl_file " +
					QFile::encodeName(folder + QStringLiteral("/acl")) +
					"\npersistence false\nlog_dest none\nuser " + broker_user_name() +
					"\nlistener " + QByteArray::number(brokerPort) + " 127.0.0.1\n";
		if (!broker_write_private(folder + QStringLiteral("/mosquitto.conf"), conf))
			return broker_fail(why, QStringLiteral("cannot write the broker's configuration"));
		broker.setProgram(QLatin1String(k_broker));
		broker.setArguments({QStringLiteral("-c"), folder + QStringLiteral("/mosquitto.conf")});
		broker.setStandardOutputFile(QProcess::nullDevice());
		broker.setStandardErrorFile(QProcess::nullDevice());
		ownChild(broker);
		broker.start();
		if (!broker.waitForStarted(k_broker_ready_ms))
			return broker_fail(why, QStringLiteral("mosquitto did not start"));
		QElapsedTimer waited;
		waited.start();
		bool ready = false;
		while (!ready && waited.elapsed() < k_broker_ready_ms && broker.state() == QProcess::Running) {
			QTcpSocket socket;
			socket.connectToHost(QHostAddress::LocalHost, quint16(brokerPort));
			ready = socket.waitForConnected(100);
			// Besides pacing the loop, this lets QProcess notice an exit, so state() can end the
			// wait early without an event loop.
			if (!ready)
				broker.waitForFinished(20);
		}
		if (!ready) {
			broker.kill();
			// The process must be gone before the same QProcess can be started again.
			broker.waitForFinished(2000);
			continue;
		}
		broker_init_library();
		// With no id given, the library makes one up, which requires the clean session passed as
		// true.
		client = mosquitto_new(nullptr, true, nullptr);
		if (!client ||
		    mosquitto_username_pw_set(client, k_own_user, ownPassword.constData()) != MOSQ_ERR_SUCCESS ||
		    mosquitto_connect(client, "127.0.0.1", brokerPort, 30) != MOSQ_ERR_SUCCESS ||
		    mosquitto_loop_start(client) != MOSQ_ERR_SUCCESS) {
			if (client)
				mosquitto_destroy(client);
			client = nullptr;
			broker.kill();
			broker.waitForFinished(2000);
			return broker_fail(why, QStringLiteral("cannot connect to the broker"));
		}
	}
	if (!client)
		return broker_fail(why, QStringLiteral("mosquitto did not listen on 127.0.0.1"));
	return true;
}

void LiveBroker::stop()
{
	if (client) {
		// The disconnect comes first: loop_stop without force waits for the network thread, which
		// ends once the client has disconnected.
		mosquitto_disconnect(client);
		mosquitto_loop_stop(client, false);
		mosquitto_destroy(client);
		client = nullptr;
	}
	// The broker gets two seconds to end by itself before it is killed.
	if (broker.state() != QProcess::NotRunning) {
		broker.terminate();
		if (!broker.waitForFinished(2000)) {
			broker.kill();
			broker.waitForFinished(2000);
		}
	}
	// Removed last, after the broker that uses its files. Clearing the name makes a second stop()
	// harmless.
	if (!folder.isEmpty()) {
		QDir(folder).removeRecursively();
		folder.clear();
	}
	brokerPort = 0;
}

bool LiveBroker::publish(const QByteArray &topic, const QByteArray &payload, bool retain)
{
	if (!client)
		return false;
	// Sent with QoS 1. True means the library took the message, not that the broker has confirmed
	// it. An empty payload with retain clears the topic's retained message.
	return mosquitto_publish(client, nullptr, topic.constData(), int(payload.size()),
				 payload.isEmpty() ? nullptr : payload.constData(), 1, retain) == MOSQ_ERR_SUCCESS;
}

QByteArray LiveBroker::serviceSettings() const
{
	// Empty until start() has succeeded. Just the studio's read-only login is handed out; the
	// publishing password stays inside start().
	if (!client)
		return {};
	return "[mqtt]\nhost=127.0.0.1\nport=" + QByteArray::number(brokerPort) + "\nuser=" + k_studio_user +
	       "\npassword=" + studioPassword + "\n";
}

} // namespace vto::backend
