/*
 * Runs a real mosquitto broker as a child process on loopback, with a password file and optionally
 * TLS, and offers small MQTT clients to talk to it. MqttBroker::start() makes the directory,
 * password file and certificates, then tries ports until the broker's log and a connection show
 * that it is up. mqttPublish() drives its client's network loop on the calling thread, while
 * MqttSubscriber leaves that to a library thread and locks what both sides touch. The broker
 * writes to a log file, which is also how waitSubscribed() learns of other clients' subscriptions.
 */
#include "harness/mqtt-broker.h"
#include "harness/process.h"
#include "harness/test-env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <mosquitto.h>
#include <mosquittopp.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace vto::test {

namespace {

using namespace std::chrono_literals;

constexpr const char *brokerProgram = "/usr/sbin/mosquitto";
constexpr const char *passwdProgram = "/usr/bin/mosquitto_passwd";
constexpr const char *opensslProgram = "/usr/bin/openssl";
// freeLoopbackPort() gives its port up before the broker opens it, so another process can take it
// in between; a new attempt uses a new port.
constexpr int portAttempts = 3;
constexpr auto readyBound = 5s;
constexpr auto termBound = 5s;
constexpr auto toolBound = 30s;

bool acceptsConnections(int port)
{
	const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<uint16_t>(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
	::close(fd);
	return connected;
}

// Polls so that the wait has a bound, which a blocking waitpid() lacks. ECHILD counts as ended:
// there is no such child left to wait for.
bool reapedWithin(pid_t pid, std::chrono::milliseconds bound)
{
	const auto deadline = std::chrono::steady_clock::now() + bound;
	for (;;) {
		const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
		if (r == pid || (r < 0 && errno == ECHILD))
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(20ms);
	}
}

bool runTool(const QString &program, const QStringList &args)
{
	const ProcessResult result = runProcess(program, args, toolBound);
	if (result.exitCode == 0)
		return true;
	std::fprintf(stderr, "%s failed (%d): %s\n", qPrintable(program), result.exitCode, result.err.constData());
	return false;
}

// A key and a certificate for 127.0.0.1, signed by the CA in caDir.
bool makeServerCertificate(const QString &dir)
{
	// Clients that connect to an IP address check it against the subject alternative names, so the
	// common name alone would not do.
	const QString ext = dir + "/server.ext";
	if (!writeFile(ext, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"))
		return false;
	// First a key and a signing request, then the CA's signature. makeTestCa() must have put
	// ca.crt and ca.key in the same directory before.
	return runTool(opensslProgram, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/server.key", "-out",
					dir + "/server.csr", "-subj", "/CN=127.0.0.1"}) &&
	       runTool(opensslProgram,
		       {"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.crt", "-CAkey", dir + "/ca.key",
			"-CAcreateserial", "-out", dir + "/server.crt", "-days", "2", "-extfile", ext});
}

// Holds the broker's answers, -1 until they arrive. The callbacks run inside loop(), on the thread
// that calls it, so plain ints are enough.
class Publisher : public mosqpp::mosquittopp {
public:
	int connack = -1;
	int published = -1;
	void on_connect(int rc) override { connack = rc; }
	void on_publish(int mid) override { published = mid; }
};

} // namespace

// Returns the certificate's path, or an empty string on failure. The CA's key stays beside it as
// ca.key, where makeServerCertificate() looks for it.
QString makeTestCa(const QString &dir)
{
	if (!QDir().mkpath(dir))
		return {};
	const QString cert = dir + "/ca.crt";
	if (!runTool(opensslProgram,
		     {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/ca.key", "-out", cert,
		      "-days", "2", "-subj", "/CN=VeltoCast test CA", "-addext", "basicConstraints=critical,CA:TRUE",
		      "-addext", "keyUsage=critical,keyCertSign,cRLSign"}))
		return {};
	return cert;
}

struct MqttBroker::Impl {
	QString dir;
	int port = 0;
	// 0 when no broker runs; start(), terminate() and the destructor rely on that.
	pid_t pid = 0;
	bool tls = false;

	QString confPath() const { return dir + "/mosquitto.conf"; }
	QString logPath() const { return dir + "/mosquitto.log"; }
	QString passwordPath() const { return dir + "/passwd"; }

	bool writeConfig() const
	{
		// A broker started as root would otherwise switch to its own account, which may have no
		// access to the files in this directory.
		QString conf = QStringLiteral("per_listener_settings false\n"
					      "allow_anonymous false\n"
					      "password_file %1\n"
					      "persistence false\n"
					      "user root\n"
					      "log_dest file %2\n"
					      "log_type all\n"
					      "connection_messages true\n"
					      "listener %3 127.0.0.1\n")
				       .arg(passwordPath(), logPath())
				       .arg(port);
		// Appended after the listener line, since these options apply to the listener above them.
		if (tls)
			conf += QStringLiteral("cafile %1/ca.crt\ncertfile %1/server.crt\nkeyfile %1/server.key\n")
					.arg(dir);
		return writeFile(confPath(), conf.toUtf8());
	}

	bool spawn()
	{
		// All strings are built before the fork: in a process with several threads, the child may
		// not allocate until it has called exec.
		const QByteArray conf = confPath().toLocal8Bit();
		const QByteArray output = (dir + "/mosquitto.out").toLocal8Bit();
		std::vector<char *> argv = {const_cast<char *>(brokerProgram), const_cast<char *>("-c"),
					    const_cast<char *>(conf.constData()), nullptr};
		const pid_t parent = ::getpid();
		const pid_t child = ::fork();
		if (child < 0)
			return false;
		if (child == 0) {
			::prctl(PR_SET_PDEATHSIG, SIGKILL);
			// The death signal is sent only if the parent ends after prctl(). A parent that is
			// already gone shows as a different parent pid.
			if (::getppid() != parent)
				::_exit(127);
			const int out = ::open(output.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
			const int in = ::open("/dev/null", O_RDONLY);
			if (out >= 0) {
				::dup2(out, STDOUT_FILENO);
				::dup2(out, STDERR_FILENO);
			}
			if (in >= 0)
				::dup2(in, STDIN_FILENO);
			::execv(brokerProgram, argv.data());
			::_exit(127);
		}
		pid = child;
		return true;
	}

	// The log says "running" only once the listener is open: a connection
	// that succeeds earlier may be someone else's on that port.
	bool waitReady()
	{
		const auto deadline = std::chrono::steady_clock::now() + readyBound;
		while (std::chrono::steady_clock::now() < deadline) {
			// The broker ended by itself, for instance because the port was taken. waitpid() has
			// reaped it, so pid is cleared; terminate() could otherwise signal an unrelated
			// process that got the same number.
			if (::waitpid(pid, nullptr, WNOHANG) == pid) {
				pid = 0;
				return false;
			}
			if (readFile(logPath()).contains(" running") && acceptsConnections(port))
				return true;
			std::this_thread::sleep_for(20ms);
		}
		return false;
	}

	void terminate()
	{
		if (pid <= 0)
			return;
		::kill(pid, SIGTERM);
		// SIGTERM gives the broker termBound to end in order, then SIGKILL forces it. Both ways
		// reap the child, so no zombie stays.
		if (!reapedWithin(pid, termBound)) {
			::kill(pid, SIGKILL);
			::waitpid(pid, nullptr, 0);
		}
		pid = 0;
	}
};

MqttBroker::MqttBroker() : d(std::make_unique<Impl>()) {}

MqttBroker::~MqttBroker()
{
	stop();
}

// Returns true at once if a broker already runs, whatever the arguments. Otherwise each start gets
// a new directory, so the log, password and certificates of an earlier one are not mixed in.
bool MqttBroker::start(const QString &user, const QString &password, bool tls)
{
	if (d->pid > 0)
		return true;
	d->dir = makeTempDir("mqtt");
	d->tls = tls;
	if (d->dir.isEmpty())
		return false;
	// -b takes the password on the command line: a test password only.
	if (!runTool(passwdProgram, {"-c", "-b", d->passwordPath(), user, password}))
		return false;
	if (tls && (makeTestCa(d->dir).isEmpty() || !makeServerCertificate(d->dir)))
		return false;
	for (int attempt = 0; attempt < portAttempts; ++attempt) {
		d->port = freeLoopbackPort();
		// waitReady() looks for "running" in this file; a line left by an earlier attempt would
		// pass for the new broker's.
		QFile::remove(d->logPath());
		if (d->port <= 0 || !d->writeConfig() || !d->spawn())
			continue;
		if (d->waitReady())
			return true;
		d->terminate();
	}
	std::fprintf(stderr, "MqttBroker: mosquitto did not start; see %s\n", qPrintable(d->logPath()));
	d->port = 0;
	return false;
}

void MqttBroker::stop()
{
	d->terminate();
}

int MqttBroker::port() const
{
	return d->port;
}

QString MqttBroker::caFile() const
{
	return d->tls ? d->dir + "/ca.crt" : QString();
}

QByteArray MqttBroker::log() const
{
	return readFile(d->logPath());
}

// Waits until the broker has logged a subscription to exactly this topic text, so that a message
// published next is not lost. For topic a/b, a line such as "1700000000: client1 1 a/b" matches;
// the topic is escaped, so + and $ stand for themselves.
bool MqttBroker::waitSubscribed(const QString &topic, std::chrono::milliseconds bound) const
{
	// The broker's subscribe record: "<time>: <client id> <qos> <topic>".
	const QRegularExpression line(QStringLiteral("^\\d+: \\S+ [0-2] %1$").arg(QRegularExpression::escape(topic)),
				      QRegularExpression::MultilineOption);
	return waitUntil([&] { return line.match(QString::fromUtf8(log())).hasMatch(); }, bound);
}

// Returns true only when the broker has acknowledged the message within the bound. One deadline
// covers both the connection and the acknowledgement.
bool mqttPublish(int port, const QString &user, const QString &password, const QString &topic,
		 const QByteArray &payload, const QString &caFile, std::chrono::milliseconds bound)
{
	mosqpp::lib_init();
	Publisher publisher;
	const QByteArray userText = user.toUtf8();
	const QByteArray passwordText = password.toUtf8();
	// No user: an anonymous client.
	if (!user.isEmpty())
		publisher.username_pw_set(userText.constData(), passwordText.constData());
	if (!caFile.isEmpty() && publisher.tls_set(caFile.toLocal8Bit().constData()) != MOSQ_ERR_SUCCESS)
		return false;
	if (publisher.connect("127.0.0.1", port, 10) != MOSQ_ERR_SUCCESS)
		return false;
	const auto deadline = std::chrono::steady_clock::now() + bound;
	const auto within = [&] { return std::chrono::steady_clock::now() < deadline; };
	// No thread runs this client: loop() sends, receives and calls the callbacks, waiting up to 50
	// ms each time.
	while (publisher.connack < 0 && within())
		if (publisher.loop(50, 1) != MOSQ_ERR_SUCCESS)
			break;
	// 0 means accepted; -1 means no answer came, and other values are refusals such as a wrong
	// password.
	if (publisher.connack != 0)
		return false;
	int mid = -1;
	const QByteArray topicText = topic.toUtf8();
	// Sent with QoS 1, for which on_publish() comes with the broker's acknowledgement; with QoS 0
	// it would only mean that the message was sent.
	if (publisher.publish(&mid, topicText.constData(), int(payload.size()), payload.constData(), 1, false) !=
	    MOSQ_ERR_SUCCESS)
		return false;
	while (publisher.published != mid && within())
		if (publisher.loop(50, 1) != MOSQ_ERR_SUCCESS)
			break;
	const bool acknowledged = publisher.published == mid;
	publisher.disconnect();
	// One more turn of the loop lets the disconnect go out before the client is destroyed.
	publisher.loop(50, 1);
	return acknowledged;
}

// The callbacks run on the library's loop thread while the test reads from its own, hence the
// mutex around the list and the atomics for the two answers.
struct MqttSubscriber::Impl : mosqpp::mosquittopp {
	mutable std::mutex mutex;
	QList<std::pair<QString, QByteArray>> received;
	std::atomic<int> connack{-1};
	std::atomic<bool> subscribed{false};
	bool looping = false;

	void on_connect(int rc) override { connack = rc; }
	void on_subscribe(int, int, const int *) override { subscribed = true; }
	void on_message(const mosquitto_message *message) override
	{
		std::lock_guard lock(mutex);
		received.append({QString::fromUtf8(message->topic),
				 QByteArray(static_cast<const char *>(message->payload), message->payloadlen)});
	}
};

MqttSubscriber::MqttSubscriber() : d(std::make_unique<Impl>()) {}

MqttSubscriber::~MqttSubscriber()
{
	// disconnect() makes the loop thread finish and loop_stop(false) waits for it. Both must
	// happen before Impl is destroyed, as the thread calls into it.
	if (d->looping) {
		d->disconnect();
		d->loop_stop(false);
	}
}

bool MqttSubscriber::start(int port, const QString &user, const QString &password, const QString &filter)
{
	mosqpp::lib_init();
	const QByteArray userText = user.toUtf8();
	const QByteArray passwordText = password.toUtf8();
	d->username_pw_set(userText.constData(), passwordText.constData());
	if (d->connect("127.0.0.1", port, 10) != MOSQ_ERR_SUCCESS || d->loop_start() != MOSQ_ERR_SUCCESS)
		return false;
	// Set as soon as the thread runs, so the destructor stops it even when a later step of start()
	// fails.
	d->looping = true;
	if (!waitUntil([&] { return d->connack.load() >= 0; }, std::chrono::seconds(5)) || d->connack.load() != 0)
		return false;
	const QByteArray filterText = filter.toUtf8();
	// Waits for the broker's answer to the subscription, so what is published after start()
	// returns true reaches this client.
	return d->subscribe(nullptr, filterText.constData(), 1) == MOSQ_ERR_SUCCESS &&
	       waitUntil([&] { return d->subscribed.load(); }, std::chrono::seconds(5));
}

QList<std::pair<QString, QByteArray>> MqttSubscriber::messages() const
{
	std::lock_guard lock(d->mutex);
	return d->received;
}

} // namespace vto::test
