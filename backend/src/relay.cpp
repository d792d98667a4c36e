/*
 * Runs nginx as a child process that takes one stream on a loopback port and pushes it to several
 * channels, and works out which of them are on air. Relay::start() resolves the destinations and
 * fills targets, the state the rest works on; launch() then writes the configuration and starts
 * nginx, blocking its caller. After that the event loop drives it: nginx's publish questions go to
 * answerNotice(), its log to readLog(), and a timer runs poll(), whose page passes through
 * readStatistics() to evaluate(), which emits the changes or ends the relay.
 */
#include "relay.h"
#include "owned-child.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace vto::backend {

const char *relayFaultCode(RelayFault fault)
{
	switch (fault) {
	case RelayFault::None:
		return "";
	case RelayFault::Refused:
		return "REFUSED";
	case RelayFault::NoAnswer:
		return "NO_ANSWER";
	case RelayFault::Unreachable:
		return "UNREACHABLE";
	case RelayFault::Closed:
		return "CLOSED";
	case RelayFault::Lost:
		return "LOST";
	case RelayFault::NotFound:
		return "NOT_FOUND";
	case RelayFault::NotRelayable:
		return "NOT_RELAYABLE";
	}
	// Reached by a value that is none of the enumerators; with no default case above, a compiler
	// can warn when a new enumerator is left out.
	return "";
}

namespace {

constexpr int k_relay_resolve_ms = 2000;
constexpr int k_relay_ready_ms = 5000;
// A port found free can be taken by another program before nginx binds it, hence more than one
// try.
constexpr int k_relay_port_attempts = 3;
// A status told before the studio has subscribed to its live would be lost.
constexpr int k_relay_tell_after_ms = 2500;
// nginx names a failed push by its address in the log for this long.
constexpr qint64 k_relay_log_reason_ms = 10000;
constexpr qsizetype k_relay_page_bound = 1 << 20;
constexpr qsizetype k_relay_notice_bound = 1 << 14;
constexpr int k_relay_notice_ms = 5000;
constexpr qsizetype k_relay_log_line_bound = 1 << 16;
// Unix socket paths are bounded by sockaddr_un.
constexpr qsizetype k_relay_socket_path_bound = 100;

// The text is twice as long as the count: 16 bytes give 32 characters. Hex digits need no escaping
// in a URL, a file name or nginx's configuration, and the callers rely on that.
QByteArray relay_random_hex(int bytes)
{
	QByteArray raw(bytes, Qt::Uninitialized);
	QRandomGenerator::system()->generate(raw.begin(), raw.end());
	return raw.toHex();
}

// Refuses control bytes but lets UTF-8 through. Without the cast, bytes from 0x80 up would be
// negative where char is signed, and would count as below 0x20.
bool relay_plain_text(const QByteArray &text)
{
	for (const char c : text)
		if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
			return false;
	return true;
}

// A token of nginx's configuration, whatever it holds.
QByteArray relay_quoted(const QByteArray &text)
{
	// Escaping keeps a quote inside the text from ending the token early: a"b becomes "a\"b", and
	// a single backslash is doubled.
	QByteArray out = "\"";
	for (const char c : text) {
		if (c == '"' || c == '\\')
			out += '\\';
		out += c;
	}
	return out + '"';
}

struct RelayDestination {
	RelayFault fault = RelayFault::None;
	QString host;
	int port = 1935;
	QByteArray app;
	QString address; // the resolved address, as nginx connects to it
};

RelayDestination relay_destination(const RelayChannel &channel)
{
	RelayDestination d;
	const QUrl url(channel.streamUrl.trimmed(), QUrl::StrictMode);
	QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
	while (path.startsWith('/'))
		path.remove(0, 1);
	while (path.endsWith('/'))
		path.chop(1);
	if (!url.isValid() || url.scheme().compare(QLatin1String("rtmp"), Qt::CaseInsensitive) != 0 ||
	    url.host().isEmpty() || path.isEmpty() || !relay_plain_text(path) || channel.streamKey.isEmpty() ||
	    !relay_plain_text(channel.streamKey) || !url.query().isEmpty()) {
		d.fault = RelayFault::NotRelayable;
		return d;
	}
	d.host = url.host();
	d.port = url.port(1935);
	d.app = path;
	return d;
}

// The IPv4 address (else IPv6) of each name, waiting at most bound for all;
// an empty text for a name not found in time.
QMap<QString, QString> relay_resolve(const QStringList &names, int boundMs)
{
	// Shared by pointer because a detached lookup can finish after this function has returned; it
	// then still has a live mutex and map to write to.
	struct Shared {
		std::mutex mutex;
		std::condition_variable done;
		QMap<QString, QString> found;
		int left = 0;
	};
	auto shared = std::make_shared<Shared>();
	QMap<QString, QString> result;
	QStringList lookups;
	for (const QString &name : names) {
		const QHostAddress literal(name);
		if (!literal.isNull())
			result.insert(name, literal.toString());
		else if (!lookups.contains(name))
			lookups.append(name);
	}
	shared->left = int(lookups.size());
	for (const QString &name : lookups) {
		// Detached: a resolver that hangs past the bound answers no one.
		std::thread([shared, name] {
			addrinfo hints{};
			hints.ai_socktype = SOCK_STREAM;
			addrinfo *list = nullptr;
			QString v4, v6;
			if (::getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &list) == 0) {
				for (addrinfo *it = list; it; it = it->ai_next) {
					const QHostAddress address(it->ai_addr);
					if (address.protocol() == QAbstractSocket::IPv4Protocol && v4.isEmpty())
						v4 = address.toString();
					else if (address.protocol() == QAbstractSocket::IPv6Protocol && v6.isEmpty())
						v6 = address.toString();
				}
				::freeaddrinfo(list);
			}
			// Locked only for the result, so the lookups run side by side. A failed lookup also
			// counts down, with an empty text, so it does not hold up the wait.
			std::lock_guard lock(shared->mutex);
			shared->found.insert(name, v4.isEmpty() ? v6 : v4);
			--shared->left;
			shared->done.notify_all();
		}).detach();
	}
	std::unique_lock lock(shared->mutex);
	// Returns at once when nothing is left to look up, as when each name was an address already.
	// The lock is held again afterwards, so a late thread cannot change the map while it is read;
	// names it lacks come out empty.
	shared->done.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return shared->left == 0; });
	for (const QString &name : lookups)
		result.insert(name, shared->found.value(name));
	return result;
}

// Port 0 lets the system choose. The probe closes on return, which frees the port for nginx but
// does not reserve it; 0 means none was found.
int relay_free_port()
{
	QTcpServer probe;
	return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool relay_accepts(int port)
{
	QTcpSocket socket;
	socket.connectToHost(QHostAddress::LocalHost, quint16(port));
	return socket.waitForConnected(100);
}

// Goes through the whole length even after a difference, so the time taken does not tell how many
// leading bytes matched. Two empty texts do not count as the same, so an unset secret admits no
// one.
bool relay_same_secret(const QByteArray &a, const QByteArray &b)
{
	if (a.size() != b.size() || a.isEmpty())
		return false;
	unsigned char differ = 0;
	for (qsizetype i = 0; i < a.size(); ++i)
		differ |= static_cast<unsigned char>(a[i] ^ b[i]);
	return differ == 0;
}

// The numbers are Linux errno values in the form nginx logs them, as in "(111: Connection
// refused)". A line with no known reason gives None, which readLog() skips.
RelayFault relay_fault_of_log_line(const QByteArray &line)
{
	if (line.contains("(111: "))
		return RelayFault::Refused;
	if (line.contains("(110: ") || line.contains("timed out"))
		return RelayFault::NoAnswer;
	if (line.contains("(113: ") || line.contains("(101: "))
		return RelayFault::Unreachable;
	return RelayFault::None;
}

} // namespace

Relay::Relay(int videoSeq, const Options &options) : seq(videoSeq), options(options)
{
	// The times kept in targets and for the publisher are milliseconds on this clock, so the limit
	// for the first publish counts from here.
	clock.start();
}

// Null (with why) when the relay as a whole cannot start. A channel that cannot be relayed does
// not stop the others: it stays in targets with its fault and configured false, so that states()
// and evaluate() can still report it.
std::unique_ptr<Relay> Relay::start(int videoSeq, const QList<RelayChannel> &channels, const QString &root,
				    const Options &options, QString *why)
{
	const auto fail = [why](const QString &text) {
		if (why)
			*why = text;
		return nullptr;
	};
	if (!QFile::exists(options.nginx))
		return fail(QStringLiteral("nginx is not installed (Debian's nginx-light)"));
	if (!QFile::exists(options.rtmpModule))
		return fail(QStringLiteral("nginx's RTMP module is not installed (Debian's libnginx-mod-rtmp)"));

	std::unique_ptr<Relay> relay(new Relay(videoSeq, options));
	relay->key = relay_random_hex(16);
	// The random path lets answerNotice() tell nginx's questions from requests other local
	// programs might send to that port.
	relay->noticePath = "/" + relay_random_hex(16) + "/publish";
	QList<RelayDestination> destinations;
	QStringList hosts;
	for (const RelayChannel &channel : channels) {
		destinations.append(relay_destination(channel));
		if (destinations.last().fault == RelayFault::None)
			hosts.append(destinations.last().host);
	}
	const QMap<QString, QString> addresses = relay_resolve(hosts, k_relay_resolve_ms);
	for (qsizetype i = 0; i < channels.size(); ++i) {
		Target target;
		target.channel = channels[i];
		// Numbered by place in the list, faulty channels included: when the second of three is not
		// found, nginx gets c1 and c3.
		target.app = "c" + QByteArray::number(i + 1);
		target.secret = relay_random_hex(16);
		RelayDestination &d = destinations[i];
		if (d.fault == RelayFault::None) {
			d.address = addresses.value(d.host);
			if (d.address.isEmpty())
				d.fault = RelayFault::NotFound;
		}
		target.fault = d.fault;
		target.configured = d.fault == RelayFault::None;
		if (target.configured) {
			// Brackets keep an IPv6 address's colons apart from the port's. readLog() compares
			// this whole text with the address in nginx's log, so its form must stay the one nginx
			// is given to push to.
			const QString ip = d.address.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(d.address)
										: d.address;
			target.address = QStringLiteral("%1:%2/%3").arg(ip).arg(d.port).arg(QString::fromUtf8(d.app));
			// Rebuilt with the port written out and outer slashes gone. It keeps the host's name,
			// not the address, because it becomes the tcUrl the destination sees, and
			// configuration() takes the app back out of its path.
			target.channel.streamUrl =
				QStringLiteral("rtmp://%1:%2/%3")
					.arg(d.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(d.host)
									       : d.host)
					.arg(d.port)
					.arg(QString::fromUtf8(d.app));
		}
		relay->targets.append(target);
	}
	if (!relay->launch(root, why))
		return nullptr;
	return relay;
}

bool Relay::launch(const QString &root, QString *why)
{
	if (!QDir().mkpath(root) || ::chmod(QFile::encodeName(root).constData(), S_IRWXU) != 0) {
		if (why)
			*why = QStringLiteral("cannot make the relay folder %1").arg(root);
		return false;
	}
	// Kept in the member before the folder is made, so the destructor also removes one that was
	// only half set up.
	folder = root + QStringLiteral("/live-%1-%2").arg(seq).arg(QString::fromLatin1(relay_random_hex(4)));
	if (!QDir().mkpath(folder + QStringLiteral("/tmp")) ||
	    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0) {
		if (why)
			*why = QStringLiteral("cannot make the relay folder %1").arg(folder);
		return false;
	}
	// A root too deep for a socket path gets a short second folder, which mkdtemp makes for the
	// owner alone. controlSocket() then points there; the rest stays in folder.
	if (QString(folder + QStringLiteral("/control.sock")).size() > k_relay_socket_path_bound) {
		QByteArray temporary = QFile::encodeName(QDir::tempPath()) + "/velto-relay-XXXXXX";
		if (!::mkdtemp(temporary.data())) {
			if (why)
				*why = QStringLiteral("cannot make a folder for the relay's socket");
			return false;
		}
		socketFolder = QFile::decodeName(temporary);
	}

	// nginx's questions: it waits for the answer's end, which a plain
	// HTTP/1.0 exchange closed after one answer gives it at once.
	notices = new QTcpServer(this);
	// Must listen before configuration() runs, which writes the port chosen here into nginx's
	// on_publish address.
	if (!notices->listen(QHostAddress::LocalHost, 0)) {
		if (why)
			*why = QStringLiteral("no free port on 127.0.0.1");
		return false;
	}
	connect(notices, &QTcpServer::newConnection, this, [this] {
		while (QTcpSocket *socket = notices->nextPendingConnection()) {
			connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answerNotice(socket); });
			connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
			// nginx asks at once; a connection that says nothing holds nothing for long.
			QTimer::singleShot(k_relay_notice_ms, socket, [socket] { socket->abort(); });
		}
	});

	nginx.setProgram(options.nginx);
	// The folder as prefix keeps relative paths inside it, and "-e stderr" sends what nginx says
	// before it has read its configuration to the same pipe as its later log.
	nginx.setArguments({QStringLiteral("-p"), folder + QLatin1Char('/'), QStringLiteral("-c"),
			    folder + QStringLiteral("/nginx.conf"), QStringLiteral("-e"), QStringLiteral("stderr")});
	nginx.setStandardOutputFile(QProcess::nullDevice());
	// It must not outlive the back end, however that ends.
	ownChild(nginx);
	connect(&nginx, &QProcess::readyReadStandardError, this, &Relay::readLog);

	QString failure;
	for (int attempt = 0; attempt < k_relay_port_attempts; ++attempt) {
		rtmpPort = relay_free_port();
		if (rtmpPort <= 0) {
			failure = QStringLiteral("no free port on 127.0.0.1");
			continue;
		}
		// The permissions are set before the write because the file holds the stream keys. The
		// flush brings out a failed write, such as on a full disk, which close() would not report.
		QFile conf(folder + QStringLiteral("/nginx.conf"));
		if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
		    !conf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
		    conf.write(configuration()) < 0 || !conf.flush()) {
			failure = QStringLiteral("cannot write the relay's configuration");
			break;
		}
		conf.close();
		logTail.clear();
		nginx.start();
		if (!nginx.waitForStarted(k_relay_ready_ms)) {
			failure = QStringLiteral("nginx did not start");
			break;
		}
		QElapsedTimer waited;
		waited.start();
		bool ready = false;
		// Both listeners must be there, since poll() needs the control socket as much as the
		// studio needs the port. waitForFinished(20) is the pause between tries, and also lets
		// QProcess notice an early exit, which ends the loop before the time is up.
		while (!ready && waited.elapsed() < k_relay_ready_ms && nginx.state() == QProcess::Running) {
			ready = relay_accepts(rtmpPort) && QFile::exists(controlSocket());
			if (!ready)
				nginx.waitForFinished(20);
		}
		if (ready) {
			// nginx has read it: the keys stay on disk no longer.
			QFile::remove(folder + QStringLiteral("/nginx.conf"));
			break;
		}
		const QByteArray said = nginx.readAllStandardError();
		if (nginx.state() == QProcess::Running) {
			nginx.kill();
			nginx.waitForFinished(2000);
		}
		failure = QStringLiteral("nginx did not listen");
		for (const QByteArray &line : said.split('\n'))
			if (line.contains("[emerg]"))
				failure =
					QStringLiteral("nginx did not start: %1").arg(QString::fromUtf8(masked(line)));
		rtmpPort = 0;
		if (!said.contains("Address already in use"))
			break;
	}
	if (rtmpPort <= 0) {
		if (why)
			*why = failure;
		return false;
	}
	// Connected only now, so that the exit of a failed attempt does not end the relay before it
	// has begun.
	connect(&nginx, &QProcess::finished, this, [this] { finish(); });
	pollTimer = new QTimer(this);
	connect(pollTimer, &QTimer::timeout, this, &Relay::poll);
	pollTimer->start(options.pollMs);
	return true;
}

Relay::~Relay()
{
	// Set first: aborting the poll below can still lead to evaluate() and finish(), which then
	// returns without emitting ended().
	finished = true;
	if (pollTimer)
		pollTimer->stop();
	if (statSocket)
		statSocket->abort();
	// Keeps nginx's last output and exit from calling into an object being destroyed. The waits
	// below can hold the caller for up to about four seconds, two after each signal.
	disconnect(&nginx, nullptr, this, nullptr);
	if (nginx.state() != QProcess::NotRunning) {
		nginx.terminate();
		if (!nginx.waitForFinished(2000)) {
			nginx.kill();
			nginx.waitForFinished(2000);
		}
	}
	if (!folder.isEmpty())
		QDir(folder).removeRecursively();
	if (!socketFolder.isEmpty())
		QDir(socketFolder).removeRecursively();
}

QString Relay::controlSocket() const
{
	return (socketFolder.isEmpty() ? folder : socketFolder) + QStringLiteral("/control.sock");
}

// For nginx's own messages, which can quote the configuration: takes out the publish key, the
// channels' secrets and their stream keys before the text reaches a caller.
QByteArray Relay::masked(QByteArray text) const
{
	text.replace(key, "***");
	for (const Target &target : targets) {
		text.replace(target.secret, "***");
		if (!target.channel.streamKey.isEmpty())
			text.replace(target.channel.streamKey, "***");
	}
	return text;
}

// The stream takes two hops: the studio publishes to live, which pushes to each channel's own
// application (c1, c2 and so on) on the same port, and that pushes to the destination. The
// separate application is what lets stopChannel() drop one channel and readStatistics() tell them
// apart. The first hop is a publish too, so nginx asks about it as well.
QByteArray Relay::configuration() const
{
	const QByteArray dir = QFile::encodeName(folder);
	const QByteArray notify =
		relay_quoted("http://127.0.0.1:" + QByteArray::number(notices->serverPort()) + noticePath);
	const QByteArray local = "rtmp://127.0.0.1:" + QByteArray::number(rtmpPort);
	QByteArray conf;
	conf += "load_module " + relay_quoted(QFile::encodeName(options.rtmpModule)) + ";\n";
	// Keeps nginx the very process QProcess started, with no workers beside it, so that its state,
	// its signals and its end are those of the whole relay.
	conf += "daemon off;\nmaster_process off;\n";
	conf += "pid " + relay_quoted(dir + "/nginx.pid") + ";\n";
	conf += "error_log stderr info;\n";
	conf += "events { worker_connections 512; }\n";
	conf += "http {\n\taccess_log off;\n";
	// Otherwise nginx would use the folders built into it, which the back end's user may not be
	// allowed to write.
	for (const char *kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
		conf += "\t" + QByteArray(kind) + "_temp_path " + relay_quoted(dir + "/tmp") + ";\n";
	conf += "\tserver {\n\t\tlisten " + relay_quoted("unix:" + QFile::encodeName(controlSocket())) + ";\n";
	conf += "\t\tlocation /stat { rtmp_stat all; }\n\t\tlocation /control { rtmp_control all; }\n\t}\n}\n";
	conf += "rtmp {\n\tserver {\n\t\tlisten 127.0.0.1:" + QByteArray::number(rtmpPort) + ";\n";
	conf += "\t\tnotify_method post;\n";
	conf += "\t\tapplication live {\n\t\t\tlive on;\n\t\t\tdeny play all;\n";
	conf += "\t\t\ton_publish " + notify + ";\n";
	for (const Target &target : targets)
		if (target.configured)
			conf += "\t\t\tpush " + relay_quoted(local + "/" + target.app + "/" + target.secret) + ";\n";
	conf += "\t\t\tpush_reconnect 1s;\n\t\t}\n";
	for (const Target &target : targets) {
		if (!target.configured)
			continue;
		const QUrl url(target.channel.streamUrl);
		const QByteArray app = url.path(QUrl::FullyEncoded).toUtf8().mid(1);
		conf += "\t\tapplication " + target.app + " {\n\t\t\tlive on;\n\t\t\tdeny play all;\n";
		conf += "\t\t\ton_publish " + notify + ";\n";
		// nginx connects to the address resolved at the start and looks up no name itself; app,
		// playPath and tcUrl carry what the destination expects to be asked for.
		conf += "\t\t\tpush " + relay_quoted("rtmp://" + target.address.toUtf8()) + " " +
			relay_quoted("app=" + app) + " " + relay_quoted("playPath=" + target.channel.streamKey) + " " +
			relay_quoted("tcUrl=" + target.channel.streamUrl.toUtf8()) + ";\n";
		conf += "\t\t\tpush_reconnect 2s;\n\t\t}\n";
	}
	conf += "\t}\n}\n";
	return conf;
}

QString Relay::publishUrl() const
{
	return QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(rtmpPort).arg(QString::fromLatin1(key));
}

qint64 Relay::processId() const
{
	return nginx.processId();
}

// A stopped channel is refused even with the right secret. That is what keeps it stopped, because
// live's push tries again after a second.
bool Relay::admits(const QByteArray &app, const QByteArray &name) const
{
	if (finished)
		return false;
	if (app == "live")
		return relay_same_secret(name, key);
	for (const Target &target : targets)
		if (target.configured && app == target.app)
			return !target.stopped && relay_same_secret(name, target.secret);
	return false;
}

bool Relay::stopChannel(int simulcastSeq)
{
	for (Target &target : targets) {
		if (target.channel.simulcastSeq != simulcastSeq)
			continue;
		// Set before the drop is sent, so the reconnect that follows is already refused and
		// evaluate() no longer judges the channel. A channel that was never configured has no
		// publisher to drop, but still counts as found.
		target.stopped = true;
		if (target.configured)
			control("/control/drop/publisher?app=" + target.app + "&name=" + target.secret);
		return true;
	}
	return false;
}

QList<RelayChannelState> Relay::states() const
{
	QList<RelayChannelState> all;
	for (const Target &target : targets)
		all.append({target.channel.simulcastSeq, target.channel.platform, target.onAir, target.fault});
	return all;
}

// Runs again for each piece that arrives. Until the request is whole, its bytes wait in the
// socket's "request" property; one above the bound is cut off unanswered.
void Relay::answerNotice(QTcpSocket *socket)
{
	QByteArray request = socket->property("request").toByteArray() + socket->readAll();
	if (request.size() > k_relay_notice_bound) {
		socket->abort();
		return;
	}
	const qsizetype head = request.indexOf("\r\n\r\n");
	if (head < 0) {
		socket->setProperty("request", request);
		return;
	}
	qsizetype length = 0;
	for (const QByteArray &line : request.left(head).split('\n'))
		if (line.trimmed().toLower().startsWith("content-length:"))
			length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
	// The 4 is the blank line after the head: a head of 120 bytes with a Content-Length of 80 is
	// complete at 204. Without that header the length is 0.
	if (request.size() < head + 4 + length) {
		socket->setProperty("request", request);
		return;
	}
	socket->setProperty("request", QByteArray());
	const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
	bool admitted = false;
	if (first.size() == 3 && first[0] == "POST" && relay_same_secret(first[1], noticePath)) {
		const QUrlQuery form(QString::fromUtf8(request.mid(head + 4, length)));
		admitted = admits(form.queryItemValue(QStringLiteral("app"), QUrl::FullyDecoded).toUtf8(),
				  form.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded).toUtf8());
	}
	// nginx lets the publisher in on a 2xx answer and turns it away on the 403. Closing the
	// connection marks the end of the answer.
	socket->write(admitted ? "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"
			       : "HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
	socket->disconnectFromHost();
}

// Sends one request and drops the answer; the socket deletes itself on close or error. A failure
// is not reported, so callers must not count on the command having been carried out.
void Relay::control(const QByteArray &path)
{
	auto *socket = new QLocalSocket(this);
	connect(socket, &QLocalSocket::connected, socket,
		[socket, path] { socket->write("GET " + path + " HTTP/1.0\r\nHost: relay\r\n\r\n"); });
	connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
	connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
	connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
	socket->connectToServer(controlSocket());
}

void Relay::poll()
{
	// One question at a time: a tick that comes while the last answer is still under way is
	// skipped, so two answers cannot mix in statPage.
	if (finished || statSocket)
		return;
	statPage.clear();
	statSocket = new QLocalSocket(this);
	QLocalSocket *socket = statSocket;
	connect(socket, &QLocalSocket::connected, this,
		[socket] { socket->write("GET /stat HTTP/1.0\r\nHost: relay\r\n\r\n"); });
	connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
		statPage += socket->readAll();
		if (statPage.size() > k_relay_page_bound)
			socket->abort();
	});
	const auto done = [this, socket] {
		// An error and a disconnect can both arrive for one socket; the first clears statSocket
		// and the second stops here. As the exchange is HTTP/1.0, the close is also what marks the
		// page complete.
		if (statSocket != socket)
			return;
		statSocket = nullptr;
		socket->deleteLater();
		const qsizetype body = statPage.indexOf("\r\n\r\n");
		if (body >= 0 && statPage.size() <= k_relay_page_bound)
			readStatistics(statPage.mid(body + 4));
	};
	connect(socket, &QLocalSocket::disconnected, this, done);
	connect(socket, &QLocalSocket::errorOccurred, this, done);
	socket->connectToServer(controlSocket());
}

// Keeps the open elements in path so that equal names can be told apart: a stream has a name as
// well, but only the one directly under application sets app. That name has to come before the
// clients judged by it.
void Relay::readStatistics(const QByteArray &page)
{
	QXmlStreamReader xml(page);
	QList<QByteArray> path;
	QByteArray app;
	bool publisher = false;
	QList<QByteArray> onAir;
	struct Client {
		QByteArray flashver;
		bool publishing = false;
		bool active = false;
	} client;
	while (!xml.atEnd()) {
		const QXmlStreamReader::TokenType token = xml.readNext();
		if (token == QXmlStreamReader::StartElement) {
			const QByteArray name = xml.name().toUtf8();
			const QByteArray parent = path.isEmpty() ? QByteArray() : path.last();
			path.append(name);
			if (name == "application")
				app.clear();
			else if (name == "client")
				client = Client();
			else if (name == "name" && parent == "application")
				app = xml.readElementText().toUtf8();
			else if (name == "flashver" && parent == "client")
				client.flashver = xml.readElementText().toUtf8();
			else if (name == "publishing" && parent == "client")
				client.publishing = true;
			else if (name == "active" && parent == "client")
				client.active = true;
			// readElementText consumed the end of the element.
			if (xml.tokenType() == QXmlStreamReader::EndElement)
				path.removeLast();
		} else if (token == QXmlStreamReader::EndElement) {
			// Judged at the client's end, when its fields have all been read. In live a publishing
			// client is the studio; in a channel's application, an active client that does not
			// publish and calls itself ngx-local-relay is the push to the destination.
			if (!path.isEmpty() && path.last() == "client") {
				if (app == "live" && client.publishing)
					publisher = true;
				else if (app != "live" && client.flashver == "ngx-local-relay" && !client.publishing &&
					 client.active)
					onAir.append(app);
			}
			if (!path.isEmpty())
				path.removeLast();
		}
	}
	// A page cut short is thrown away, since the channels missing from it would look as if they
	// had gone off air.
	if (xml.hasError())
		return;
	evaluate(publisher, onAir);
}

void Relay::readLog()
{
	logTail += nginx.readAllStandardError();
	qsizetype end;
	while ((end = logTail.indexOf('\n')) >= 0) {
		const QByteArray line = logTail.left(end);
		logTail.remove(0, end + 1);
		// Only lines about a push carry both marks, with the destination between them; the 10
		// below is the length of ", client: ". A missing server mark is -1 and so also less than
		// at.
		const qsizetype at = line.indexOf(", client: ");
		const qsizetype server = line.indexOf(", server: ngx-relay");
		if (at < 0 || server < at)
			continue;
		const RelayFault fault = relay_fault_of_log_line(line);
		if (fault == RelayFault::None)
			continue;
		const QString address = QString::fromUtf8(line.mid(at + 10, server - at - 10));
		// No break: channels that push to the same address share the reason, as the line does not
		// say which of them it was.
		for (Target &target : targets)
			if (target.configured && target.address == address) {
				target.lastLogged = fault;
				target.loggedAt = clock.elapsed();
			}
	}
	if (logTail.size() > k_relay_log_line_bound)
		logTail.clear();
}

void Relay::evaluate(bool publisher, const QList<QByteArray> &onAirApps)
{
	const qint64 now = clock.elapsed();
	if (publisher) {
		if (publisherSince < 0)
			publisherSince = now;
		publisherLastSeen = now;
		everPublished = true;
	} else {
		publisherSince = -1;
		const qint64 since = everPublished ? publisherLastSeen : 0;
		// Before the first publish the wait counts from the clock's start against firstPublishMs;
		// afterwards from the last poll that saw the studio, against publisherGoneMs, so a short
		// break does not end the live.
		if (now - since > (everPublished ? options.publisherGoneMs : options.firstPublishMs)) {
			finish();
			return;
		}
	}
	for (Target &target : targets) {
		if (target.stopped)
			continue;
		const bool present = target.configured && onAirApps.contains(target.app);
		// Counts polls in a row, and two are needed for on air, so a connection the destination
		// drops straight away is not reported as a success. After just one sighting neither branch
		// below applies.
		target.seenPolls = present ? target.seenPolls + 1 : 0;
		if (present)
			target.lastSeen = now;
		// While the studio sends nothing there is nothing to judge.
		if (publisherSince < 0)
			continue;
		const qint64 sending = now - publisherSince;
		if (target.configured && target.seenPolls >= 2) {
			if (!target.onAir) {
				target.onAir = true;
				target.everOnAir = true;
				target.fault = RelayFault::None;
				target.told = false;
			}
		} else if (!present && target.configured) {
			// Gone a while, and its push's next attempt has said why (or is long overdue).
			const bool reasoned = target.loggedAt > target.lastSeen;
			// With a pollMs of 1000, a channel is lost 2 seconds after it was last seen if the log
			// has given a reason since, and after 6 seconds if not.
			const bool lost = target.onAir && now - target.lastSeen >= 2 * options.pollMs &&
					  (reasoned || now - target.lastSeen >= 6 * options.pollMs);
			const bool never =
				!target.onAir && target.fault == RelayFault::None && sending >= options.channelSettleMs;
			if (lost || never) {
				target.onAir = false;
				const bool logged =
					target.loggedAt >= 0 && now - target.loggedAt <= k_relay_log_reason_ms;
				// A recent log line gives the reason; without one, a channel that was on air
				// before is Lost and one that never was is Closed. nginx goes on trying, so a
				// later success can clear the fault again.
				target.fault = logged ? target.lastLogged
						      : (target.everOnAir ? RelayFault::Lost : RelayFault::Closed);
				target.told = false;
			}
		}
		// told is cleared at each change above, so a state is emitted once and not at every poll.
		// Faults found in start() also go out here, once the studio has been sending long enough.
		if (!target.told && sending >= k_relay_tell_after_ms &&
		    (target.onAir || target.fault != RelayFault::None))
			tell(target);
	}
}

void Relay::tell(Target &target)
{
	target.told = true;
	emit channelChanged(seq, RelayChannelState{target.channel.simulcastSeq, target.channel.platform, target.onAir,
						   target.fault});
}

void Relay::finish()
{
	// Both a studio that is gone and nginx's exit lead here, and the terminate below causes that
	// exit itself; the flag keeps ended() to one emission and makes admits() refuse everyone from
	// now on.
	if (finished)
		return;
	finished = true;
	if (pollTimer)
		pollTimer->stop();
	if (nginx.state() != QProcess::NotRunning)
		nginx.terminate();
	emit ended(seq);
}

} // namespace vto::backend
