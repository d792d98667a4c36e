/*
 * Lets a browser on the network control streaming, recording, scenes and muting. A plain TCP
 * server reads each request head, serves the page, or checks a one-time token or session secret
 * and passes the socket to a WebSocket server that never listens itself. Sessions outlive their
 * sockets for a grace period, so a reloaded page can return. Messages act on the studio and are
 * answered with a status, which a timer also sends to connected pages. HTTP requests and messages
 * draw on one rate limit per peer address.
 */
#include "remote-control-server.h"

#include "host-api/frontend-events.h"
#include "host-api/live-controls.h"
#include "host-api/remote-control.h"

#include <obs-compat/obs-compat.h>
#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace vto::remote_control {

namespace {

// 128 bits from the system's CSPRNG, as 32 hex digits.
QString random_secret()
{
	quint32 words[4];
	QRandomGenerator::system()->fillRange(words);
	return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
}

// A device name a page sends: printable, short.
QString clean_name(const QString &name)
{
	QString out;
	// The cut to 40 comes before the filter, so dropped characters are not made up for by later
	// ones.
	for (const QChar c : name.left(40))
		if (c.isPrint())
			out += c;
	out = out.trimmed();
	return out.isEmpty() ? QStringLiteral("Browser") : out;
}

QString text_of(const char *text)
{
	return QString::fromUtf8(text ? text : "");
}

// Seconds an output has run, by the frames it has taken.
int output_seconds(obs_output_t *output)
{
	obs_video_info ovi = {};
	// A missing or inactive output, or no video settings, counts as 0 seconds; the fps_num test
	// also prevents a division by zero.
	if (!output || !obs_output_active(output) || !obs_get_video_info(&ovi) || ovi.fps_num == 0)
		return 0;
	// Widened to 64 bits before multiplying, as frames times fps_den can exceed 32 bits. At
	// 30000/1001 fps, 1800 frames give 1800 * 1001 / 30000 = 60 seconds.
	return int(qint64(obs_output_get_total_frames(output)) * ovi.fps_den / ovi.fps_num);
}

// The audio sources the mixer shows: the output channels and every audio
// source on program.
std::vector<OBSSource> mixer_sources()
{
	std::vector<OBSSource> found;
	for (uint32_t channel = 1; channel <= 6; ++channel)
		if (OBSSourceAutoRelease source = obs_get_output_source(channel))
			found.emplace_back(source.Get());
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			auto *list = static_cast<std::vector<OBSSource> *>(data);
			// Global sources must be active and produce audio. Those already found on an output
			// channel are skipped so that the mixer lists them once.
			if ((obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO) && obs_source_active(source) &&
			    std::none_of(list->begin(), list->end(),
					 [&](const OBSSource &known) { return known.Get() == source; }))
				list->emplace_back(source);
			return true;
		},
		&found);
	return found;
}

std::vector<OBSSource> scene_sources()
{
	obs_frontend_source_list list = {};
	obs_frontend_get_scenes(&list);
	std::vector<OBSSource> scenes;
	// Each OBSSource holds its own reference, which keeps the scenes valid after the frontend list
	// is freed below.
	for (size_t i = 0; i < list.sources.num; ++i)
		scenes.emplace_back(list.sources.array[i]);
	obs_frontend_source_list_free(&list);
	return scenes;
}

QByteArray read_resource(const QString &path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Server::Server(QObject *parent) : QObject(parent)
{
	tokenTimer.setSingleShot(true);
	connect(&tokenTimer, &QTimer::timeout, this, [this] {
		log(QString(), QString(), QStringLiteral("pairing code expired; a new one is shown"));
		mintToken();
	});
	statusTimer.setInterval(1000);
	connect(&statusTimer, &QTimer::timeout, this, &Server::tick);
}

Server::~Server()
{
	stop();
}

bool Server::start(const QHostAddress &host, const QString &logPath, QString *error)
{
	// Starting again replaces a running server, ending its sessions and its token.
	stop();
	// One concrete address is needed: it goes into the pairing URL, and the Host and Origin checks
	// compare against it. A wildcard address would match neither.
	if (host.isNull() || host == QHostAddress::Any || host == QHostAddress::AnyIPv4 ||
	    host == QHostAddress::AnyIPv6) {
		if (error)
			*error = QStringLiteral("no address of this computer was chosen");
		return false;
	}
	tcp = new QTcpServer(this);
	tcp->setMaxPendingConnections(bounds.maxHttpConnections);
	// Port 0 lets the system pick a free port, which port() reads back later.
	if (!tcp->listen(host, 0)) {
		if (error)
			*error = tcp->errorString();
		delete tcp;
		// A null tcp is what stop() and isRunning() take to mean "not running", so a failed start
		// must restore it.
		tcp = nullptr;
		return false;
	}
	listenHost = host;
	ws = new QWebSocketServer(QStringLiteral("VeltoCast"), QWebSocketServer::NonSecureMode, this);
	ws->setHandshakeTimeout(int(bounds.requestHeadTimeout.count()));
	connect(tcp, &QTcpServer::newConnection, this, &Server::onNewConnection);
	connect(ws, &QWebSocketServer::newConnection, this, &Server::onWebSocket);

	if (!logPath.isEmpty()) {
		QDir().mkpath(QFileInfo(logPath).absolutePath());
		logFile.setFileName(logPath);
		// A log file that cannot be opened does not stop the server; log() then writes to the OBS
		// log alone.
		if (logFile.open(QIODevice::Append | QIODevice::Text))
			logFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
	}
	// With the clock invalid, the first tick has no earlier sample and reports 0 kbps instead of a
	// rate measured against an old run.
	lastBytes = 0;
	lastBytesAt.invalidate();
	kbps = 0;
	log(QString(), QString(),
	    QStringLiteral("server started on %1:%2").arg(listenHost.toString()).arg(tcp->serverPort()));
	mintToken();
	return true;
}

void Server::stop()
{
	if (!tcp)
		return;
	tokenTimer.stop();
	statusTimer.stop();
	// An empty token makes tokenValid() refuse everything and pairingUrl() return nothing.
	token.clear();
	upgrades.clear();
	// Sessions end first so that no socket outlives the listener.
	auto ending = std::move(sessions);
	sessions.clear();
	for (auto &[secret, session] : ending)
		if (session->socket) {
			// Detached before the abort, because the disconnected signal would otherwise run
			// onSocketGone() in the middle of the teardown.
			session->socket->disconnect(this);
			session->socket->abort();
			session->socket->deleteLater();
		}
	// The keys are copied and the table emptied first, so no handler can find a socket that is
	// being torn down.
	const auto open = requests.keys();
	requests.clear();
	for (QTcpSocket *socket : open) {
		socket->disconnect(this);
		socket->abort();
		socket->deleteLater();
	}
	tcp->close();
	delete tcp;
	tcp = nullptr;
	ws->close();
	delete ws;
	ws = nullptr;
	peers.clear();
	log(QString(), QString(), QStringLiteral("server stopped"));
	logFile.close();
	// Runs after the sessions are gone, so the studio is told that no device is connected.
	publishClient();
}

bool Server::isRunning() const
{
	return tcp && tcp->isListening();
}

quint16 Server::port() const
{
	return isRunning() ? tcp->serverPort() : 0;
}

QString Server::pairingUrl() const
{
	if (!isRunning() || token.isEmpty())
		return {};
	return QStringLiteral("http://%1:%2/?token=%3").arg(listenHost.toString()).arg(port()).arg(token);
}

void Server::mintToken()
{
	// Replaces the token, so the earlier code stops working at once. Called at start, on expiry
	// and after each pairing; the timer restarts so that every token gets its full lifetime.
	token = random_secret();
	tokenExpiry = QDeadlineTimer(tokenLifetime);
	tokenTimer.start(tokenLifetime);
	emit tokenChanged();
}

bool Server::tokenValid(const QString &offered) const
{
	// The empty test matters because an empty offer would otherwise equal a cleared token. Equal
	// lengths keep both indexes in the loop below within range.
	if (token.isEmpty() || tokenExpiry.hasExpired() || offered.size() != token.size())
		return false;
	// Every character compared, so the time taken says nothing of the token.
	ushort differs = 0;
	for (qsizetype i = 0; i < token.size(); ++i)
		differs |= token.at(i).unicode() ^ offered.at(i).unicode();
	return differs == 0;
}

Server::Session *Server::sessionBySecret(const QString &secret)
{
	auto found = sessions.find(secret);
	// Null for an empty or unknown secret. onWebSocket() relies on this when a credential has no
	// entry in upgrades.
	return secret.isEmpty() || found == sessions.end() ? nullptr : found->second.get();
}

bool Server::blocked(const QString &peer)
{
	// Uses find, not the index operator, so that merely asking does not create a bucket for the
	// address.
	auto found = peers.find(peer);
	return found != peers.end() && !found->blockedUntil.hasExpired();
}

// Token bucket for one address: a request costs one token, and elapsed time puts tokens back up to
// the burst size. Running dry blocks the address for blockFor instead of just failing that one
// request.
bool Server::allow(const QString &peer)
{
	Bucket &bucket = peers[peer];
	if (!bucket.blockedUntil.hasExpired())
		return false;
	// An address seen for the first time starts with a full bucket.
	if (!bucket.refilled.isValid()) {
		bucket.tokens = bounds.burst;
		bucket.refilled.start();
	} else {
		// restart() returns the milliseconds since the last refill and begins the next span. With
		// perSecond at 8, a gap of 250 ms adds 250 * 8 / 1000 = 2 tokens. Blocked calls return
		// earlier without restarting, so the blocked time counts towards the next refill.
		bucket.tokens = std::min<double>(bounds.burst,
						 bucket.tokens + bucket.refilled.restart() * bounds.perSecond / 1000.0);
	}
	if (bucket.tokens < 1) {
		bucket.blockedUntil = QDeadlineTimer(bounds.blockFor);
		return false;
	}
	bucket.tokens -= 1;
	return true;
}

void Server::refuse(const QString &peer)
{
	Bucket &bucket = peers[peer];
	// The window is fixed, not sliding: it opens at the first refusal and the count returns to
	// zero once 60 seconds have passed.
	if (!bucket.refusalWindow.isValid() || bucket.refusalWindow.hasExpired(60000)) {
		bucket.refusalWindow.start();
		bucket.refusals = 0;
	}
	if (++bucket.refusals >= bounds.maxRefusals)
		bucket.blockedUntil = QDeadlineTimer(bounds.blockFor);
}

void Server::onNewConnection()
{
	while (QTcpSocket *socket = tcp->nextPendingConnection()) {
		const QString peer = socket->peerAddress().toString();
		// Counts table values, which are peer addresses, and so gives the number of this peer's
		// connections still waiting for an answer or upgrade.
		const auto fromPeer = std::count(requests.cbegin(), requests.cend(), peer);
		if (blocked(peer) || requests.size() >= bounds.maxHttpConnections ||
		    fromPeer >= bounds.maxHttpConnectionsPerPeer) {
			socket->abort();
			socket->deleteLater();
			continue;
		}
		requests.insert(socket, peer);
		connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequestData(socket); });
		connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
			// Only a socket still in the table is deleted here; one that was answered or upgraded
			// belongs to other handlers.
			if (requests.remove(socket))
				socket->deleteLater();
		});
		// A head that never ends holds no slot for long, and counts against
		// its address as a refusal does: a few addresses cannot keep every
		// slot taken.
		QTimer::singleShot(bounds.requestHeadTimeout, socket, [this, socket] {
			// An empty result means that answer() or the upgrade already took the socket over, so
			// the timer has nothing to do. With the socket as context, the timer is also dropped
			// if the socket is destroyed first.
			const QString peer = requests.take(socket);
			if (peer.isEmpty())
				return;
			refuse(peer);
			log(peer, QString(), QStringLiteral("refused: no complete request in time"));
			socket->abort();
			socket->deleteLater();
		});
	}
}

void Server::answer(QTcpSocket *socket, int code, const QByteArray &reason, const QByteArray &body,
		    const QByteArray &type)
{
	QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n";
	head += "Content-Type: " + type + "\r\n";
	head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
	head += "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n";
	head += "X-Frame-Options: DENY\r\n";
	// The page may open a WebSocket to this address and port and load nothing from elsewhere;
	// inline style and script are allowed because page() embeds both.
	if (type.startsWith("text/html"))
		head += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; "
			"script-src 'unsafe-inline'; connect-src ws://" +
			listenHost.toString().toLatin1() + ':' + QByteArray::number(port()) + "\r\n";
	head += "Connection: close\r\n\r\n";
	// Leaving the table disarms the head timeout, and dropping the connections to this object
	// keeps later input away from onRequestData().
	requests.remove(socket);
	socket->disconnect(this);
	// Closing with unread input resets the connection and the peer could
	// lose the answer: what it still sends is read and dropped.
	socket->readAll();
	connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
	socket->write(head + body);
	// The close waits until the queued answer has been written, unlike abort(), which discards it.
	socket->disconnectFromHost();
	connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
	// A peer that never reads its answer does not hold the socket.
	QTimer::singleShot(bounds.requestHeadTimeout, socket, &QTcpSocket::abort);
}

void Server::onRequestData(QTcpSocket *socket)
{
	const QString peer = requests.value(socket);
	// Peeked, not read, because the WebSocket server must parse the same bytes again during its
	// handshake. The one extra byte tells a head at the limit from one over it.
	const QByteArray seen = socket->peek(bounds.maxRequestHead + 1);
	const qsizetype end = seen.indexOf("\r\n\r\n");
	if (end < 0) {
		if (seen.size() > bounds.maxRequestHead)
			answer(socket, 431, "Request Header Fields Too Large", "request too large\n");
		// The head is incomplete but within bounds: wait for more data or for the timeout.
		return;
	}
	// Charged only when the head is complete, so a request arriving in several packets costs one
	// token, not several.
	if (!allow(peer)) {
		log(peer, QString(), QStringLiteral("refused: too many requests"));
		answer(socket, 429, "Too Many Requests", "too many requests\n");
		return;
	}
	const QList<QByteArray> lines = seen.left(end).split('\n');
	const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
	QHash<QByteArray, QByteArray> headers;
	for (qsizetype i = 1; i < lines.size(); ++i) {
		// Trimming removes the carriage return that splitting at the line feed leaves behind.
		const QByteArray line = lines[i].trimmed();
		const qsizetype colon = line.indexOf(':');
		if (colon > 0)
			headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
	}
	if (request.size() != 3 || request[0] != "GET" || !request[2].startsWith("HTTP/1.")) {
		answer(socket, 405, "Method Not Allowed", "only GET is served\n");
		return;
	}
	// Only the address the page was given: a name that resolves here by
	// another road (DNS rebinding) is not this server.
	const QByteArray expectedHost = listenHost.toString().toLatin1() + ':' + QByteArray::number(port());
	if (headers.value("host") != expectedHost) {
		answer(socket, 421, "Misdirected Request", "wrong host\n");
		return;
	}
	const QUrl url(QString::fromLatin1(request[1]));
	const QUrlQuery query(url);
	const QString offeredToken = query.queryItemValue(QStringLiteral("token"));
	const QString offeredSession = query.queryItemValue(QStringLiteral("session"));
	const bool upgrade = headers.value("upgrade").toLower() == "websocket";

	if (url.path() == QLatin1String("/ws") && upgrade) {
		const QByteArray origin = headers.value("origin");
		// Browsers name the page's origin in a WebSocket handshake, so a foreign page is turned
		// away here. A client that sends no Origin goes on to the credential check.
		if (!origin.isEmpty() && origin != "http://" + expectedHost) {
			log(peer, QString(), QStringLiteral("refused: a page of another site"));
			answer(socket, 403, "Forbidden", "wrong origin\n");
			return;
		}
		QString credential;
		// A session comes before a token: an unknown session is refused even when a valid token
		// stands beside it.
		if (Session *session = sessionBySecret(offeredSession)) {
			credential = QStringLiteral("session:") + offeredSession;
			// Records that this credential passed, for onWebSocket() to collect once the handshake
			// is done.
			upgrades.insert(credential, session->secret);
		} else if (!offeredSession.isEmpty()) {
			refuse(peer);
			log(peer, QString(), QStringLiteral("refused: unknown or ended session"));
			answer(socket, 403, "Forbidden", "session ended\n");
			return;
		} else if (tokenValid(offeredToken)) {
			// Checked before the session is made and the token replaced, so a device turned away
			// for lack of room can try the same code again.
			if (!makeRoom()) {
				log(peer, QString(), QStringLiteral("refused: every device slot is in use"));
				answer(socket, 503, "Service Unavailable", "too many devices\n");
				return;
			}
			// Used once: the QR code moves on to a new token now.
			auto session = std::make_unique<Session>();
			session->secret = random_secret();
			session->name = clean_name(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded));
			session->peer = peer;
			// Counted as gone until its socket opens: a pairing whose socket
			// never comes gives its slot back too.
			session->gone.start();
			credential = QStringLiteral("token:") + offeredToken;
			// Keyed by the token as it was offered. The handshake finishes later, when mintToken()
			// has already replaced the current one.
			upgrades.insert(credential, session->secret);
			log(peer, session->name, QStringLiteral("paired"));
			sessions.emplace(session->secret, std::move(session));
			mintToken();
		} else {
			refuse(peer);
			log(peer, QString(),
			    offeredToken.isEmpty() ? QStringLiteral("refused: no pairing code")
						   : QStringLiteral("refused: a used, expired or wrong pairing code"));
			// 401 when no code was sent, 403 when one was sent but not accepted.
			answer(socket, offeredToken.isEmpty() ? 401 : 403,
			       offeredToken.isEmpty() ? "Unauthorized" : "Forbidden", "pairing code needed\n");
			return;
		}
		// From here the socket belongs to the WebSocket server. It leaves the table first, or the
		// head timeout would abort a live connection.
		requests.remove(socket);
		socket->disconnect(this);
		ws->handleConnection(socket);
		return;
	}

	if (url.path() != QLatin1String("/")) {
		answer(socket, 404, "Not Found", "not found\n");
		return;
	}
	// Loading the page does not use up the token; only the WebSocket upgrade does. A session is
	// accepted too, so a paired page can reload after its token has been replaced.
	if (!tokenValid(offeredToken) && !sessionBySecret(offeredSession)) {
		refuse(peer);
		log(peer, QString(), QStringLiteral("refused: the page without a valid pairing code"));
		answer(socket, offeredToken.isEmpty() && offeredSession.isEmpty() ? 401 : 403,
		       offeredToken.isEmpty() && offeredSession.isEmpty() ? "Unauthorized" : "Forbidden",
		       "pairing code needed: scan the code in the studio's Remote control panel\n");
		return;
	}
	answer(socket, 200, "OK", page(), "text/html; charset=utf-8");
}

QByteArray Server::page() const
{
	QByteArray html = read_resource(QStringLiteral(":/remote-control/remote.html"));
	html.replace("/*STYLE*/", read_resource(QStringLiteral(":/remote-control/remote.css")));
	html.replace("/*SCRIPT*/", read_resource(QStringLiteral(":/remote-control/remote.js")));
	return html;
}

void Server::onWebSocket()
{
	while (QWebSocket *socket = ws->nextPendingConnection()) {
		const QUrlQuery query(socket->requestUrl());
		const QString token = query.queryItemValue(QStringLiteral("token"));
		const QString session = query.queryItemValue(QStringLiteral("session"));
		// Must build the same key as onRequestData() did from the same URL, with a session again
		// taking precedence over a token.
		const QString credential =
			session.isEmpty() ? QStringLiteral("token:") + token : QStringLiteral("session:") + session;
		// take() makes the entry good for one upgrade. A missing entry gives an empty secret and
		// hence no owner.
		Session *owner = sessionBySecret(upgrades.take(credential));
		if (!owner) {
			socket->abort();
			socket->deleteLater();
			continue;
		}
		// Owned by this object from now on rather than by the WebSocket server.
		socket->setParent(this);
		socket->setMaxAllowedIncomingMessageSize(bounds.maxMessage);
		socket->setMaxAllowedIncomingFrameSize(bounds.maxMessage);
		// One socket a session: a reloaded page takes over.
		if (owner->socket) {
			// Detached first, so closing the old socket is neither logged as a disconnect nor
			// starts the session's grace period.
			owner->socket->disconnect(this);
			owner->socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("replaced"));
			owner->socket->deleteLater();
		}
		owner->socket = socket;
		// An invalid timer marks the session as in use, which keeps pruneSessions() and makeRoom()
		// away from it.
		owner->gone.invalidate();
		const QString secret = owner->secret;
		// Captures the secret, not the Session pointer, because the session may be erased while
		// the socket lives. The lookup then finds nothing and the message is dropped.
		connect(socket, &QWebSocket::textMessageReceived, this, [this, secret](const QString &text) {
			if (Session *s = sessionBySecret(secret))
				onMessage(s, text);
		});
		connect(socket, &QWebSocket::binaryMessageReceived, socket,
			[socket] { socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported); });
		connect(socket, &QWebSocket::disconnected, this, [this, socket] { onSocketGone(socket); });
		// The first message hands the page its session secret, which it needs to reconnect once
		// the token is spent.
		socket->sendTextMessage(
			QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("op"), QStringLiteral("paired")},
								    {QStringLiteral("session"), owner->secret},
								    {QStringLiteral("name"), owner->name}})
						  .toJson(QJsonDocument::Compact)));
		sendStatus(socket);
		if (!statusTimer.isActive())
			statusTimer.start();
		publishClient();
	}
}

void Server::onSocketGone(QWebSocket *socket)
{
	// A socket already replaced by a newer one matches no session, so the newer connection stays
	// untouched.
	for (auto &[secret, session] : sessions)
		if (session->socket == socket) {
			log(session->peer, session->name, QStringLiteral("disconnected"));
			session->socket = nullptr;
			session->gone.start();
		}
	socket->deleteLater();
	// A page that reloads comes back within the grace; one that does not
	// gives its slot back.
	QTimer::singleShot(bounds.sessionGrace + std::chrono::milliseconds(50), this, &Server::pruneSessions);
	publishClient();
}

void Server::pruneSessions()
{
	for (auto it = sessions.begin(); it != sessions.end();) {
		Session &session = *it->second;
		if (!session.socket && session.gone.isValid() &&
		    session.gone.elapsed() >= bounds.sessionGrace.count()) {
			log(session.peer, session.name, QStringLiteral("session ended: the page did not come back"));
			// erase() returns the next element, so the loop advances by hand only when it keeps a
			// session.
			it = sessions.erase(it);
		} else {
			++it;
		}
	}
}

// Ensures a free slot for a new pairing. Expired sessions go first; if that is not enough, the one
// whose page has been away longest is ended early. Of two sessions gone for 2 and 9 seconds, the
// second goes.
bool Server::makeRoom()
{
	pruneSessions();
	if (int(sessions.size()) < bounds.maxSessions)
		return true;
	auto oldest = sessions.end();
	for (auto it = sessions.begin(); it != sessions.end(); ++it) {
		const Session &session = *it->second;
		// A connected session is never evicted. If all are connected, no candidate remains and the
		// caller answers 503.
		if (session.socket || !session.gone.isValid())
			continue;
		if (oldest == sessions.end() || session.gone.elapsed() > oldest->second->gone.elapsed())
			oldest = it;
	}
	if (oldest == sessions.end())
		return false;
	log(oldest->second->peer, oldest->second->name, QStringLiteral("session ended: its slot went to a new phone"));
	sessions.erase(oldest);
	return true;
}

void Server::dropSessions()
{
	// The table is emptied before any socket closes, so the old secrets stop working at once and a
	// page that reconnects with one is refused.
	auto ending = std::move(sessions);
	sessions.clear();
	for (auto &[secret, session] : ending) {
		log(session->peer, session->name, QStringLiteral("disconnected by the studio"));
		if (session->socket) {
			session->socket->disconnect(this);
			session->socket->close(QWebSocketProtocol::CloseCodeNormal,
					       QStringLiteral("ended by the studio"));
			session->socket->deleteLater();
		}
	}
	publishClient();
}

// Handles one JSON request from a page. Each branch logs, then runs the action the studio
// registered or, without one, calls the OBS frontend directly. Failures return early with an
// error; accepted requests end in a fresh status.
void Server::onMessage(Session *session, const QString &text)
{
	QWebSocket *socket = session->socket;
	if (!socket)
		return;
	// Draws on the bucket that HTTP requests from this address use, so devices behind one address
	// share the allowance.
	if (!allow(session->peer)) {
		log(session->peer, session->name, QStringLiteral("refused: too many messages; connection closed"));
		socket->sendTextMessage(QStringLiteral(R"({"op":"error","error":"too many requests"})"));
		socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many requests"));
		return;
	}
	// Text that is not a JSON object parses to an empty one, whose empty op ends as "unknown
	// request".
	const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
	const QString op = message.value(QStringLiteral("op")).toString();
	auto fail = [&](const QString &why) {
		socket->sendTextMessage(
			QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("op"), QStringLiteral("error")},
								    {QStringLiteral("request"), op},
								    {QStringLiteral("error"), why}})
						  .toJson(QJsonDocument::Compact)));
	};
	// A missing or non-boolean value reads as false, which means stop.
	const bool start = message.value(QStringLiteral("start")).toBool();
	if (op == QLatin1String("stream")) {
		log(session->peer, session->name, start ? QStringLiteral("go live") : QStringLiteral("end live"));
		if (const auto &action = vto_get_remote_control_actions().stream) {
			action(start);
		} else {
			// The broadcast flow tells a remote request from a click by this.
			vto_set_broadcast_control(ControlSrcRemote);
			start ? obs_frontend_streaming_start() : obs_frontend_streaming_stop();
		}
	} else if (op == QLatin1String("record")) {
		log(session->peer, session->name,
		    start ? QStringLiteral("start recording") : QStringLiteral("stop recording"));
		if (const auto &action = vto_get_remote_control_actions().record)
			action(start);
		else
			start ? obs_frontend_recording_start() : obs_frontend_recording_stop();
	} else if (op == QLatin1String("scene")) {
		const QString uuid = message.value(QStringLiteral("uuid")).toString();
		OBSSource target;
		// Searches the list that status() publishes, so a page can pick only a scene it could have
		// been shown. The held reference keeps the scene alive through the switch.
		for (const OBSSource &scene : scene_sources())
			if (text_of(obs_source_get_uuid(scene)) == uuid)
				target = scene;
		if (!target)
			return fail(QStringLiteral("no such scene"));
		log(session->peer, session->name,
		    QStringLiteral("switch to scene \"%1\"").arg(text_of(obs_source_get_name(target))));
		if (const auto &action = vto_get_remote_control_actions().scene)
			action(target);
		else
			obs_frontend_set_current_scene(target);
	} else if (op == QLatin1String("mute")) {
		const QString uuid = message.value(QStringLiteral("uuid")).toString();
		const bool muted = message.value(QStringLiteral("muted")).toBool();
		OBSSource target;
		// Limited to the mixer's sources; the UUID of any other source gives an error.
		for (const OBSSource &source : mixer_sources())
			if (text_of(obs_source_get_uuid(source)) == uuid)
				target = source;
		if (!target)
			return fail(QStringLiteral("no such audio source"));
		log(session->peer, session->name,
		    QStringLiteral("%1 \"%2\"")
			    .arg(muted ? QStringLiteral("mute") : QStringLiteral("unmute"),
				 text_of(obs_source_get_name(target))));
		if (const auto &action = vto_get_remote_control_actions().mute)
			action(target, muted);
		else
			obs_source_set_muted(target, muted);
	} else if (op != QLatin1String("status")) {
		return fail(QStringLiteral("unknown request"));
	}
	sendStatus(socket);
}

QJsonObject Server::status()
{
	// The frontend getters add a reference, which the auto-release wrappers drop on every return
	// path.
	OBSOutputAutoRelease stream = obs_frontend_get_streaming_output();
	OBSOutputAutoRelease record = obs_frontend_get_recording_output();
	QJsonArray scenes;
	for (const OBSSource &scene : scene_sources())
		scenes.append(QJsonObject{{QStringLiteral("uuid"), text_of(obs_source_get_uuid(scene))},
					  {QStringLiteral("name"), text_of(obs_source_get_name(scene))}});
	OBSSourceAutoRelease current = obs_frontend_get_current_scene();
	QJsonArray sources;
	for (const OBSSource &source : mixer_sources())
		sources.append(QJsonObject{{QStringLiteral("uuid"), text_of(obs_source_get_uuid(source))},
					   {QStringLiteral("name"), text_of(obs_source_get_name(source))},
					   {QStringLiteral("muted"), obs_source_muted(source)}});
	const bool live = obs_frontend_streaming_active();
	// Stays an empty object unless live, so the key is always present for the page.
	QJsonObject health;
	if (live && stream) {
		health = QJsonObject{{QStringLiteral("kbps"), kbps},
				     {QStringLiteral("dropped"), obs_output_get_frames_dropped(stream)},
				     {QStringLiteral("frames"), obs_output_get_total_frames(stream)},
				     {QStringLiteral("congestion"), double(obs_output_get_congestion(stream))},
				     {QStringLiteral("reconnecting"), obs_output_reconnecting(stream)}};
	}
	return QJsonObject{{QStringLiteral("op"), QStringLiteral("status")},
			   {QStringLiteral("live"), live},
			   {QStringLiteral("liveSeconds"), live ? output_seconds(stream) : 0},
			   {QStringLiteral("recording"), obs_frontend_recording_active()},
			   {QStringLiteral("recordSeconds"), output_seconds(record)},
			   {QStringLiteral("scene"), current ? text_of(obs_source_get_uuid(current)) : QString()},
			   {QStringLiteral("scenes"), scenes},
			   {QStringLiteral("sources"), sources},
			   {QStringLiteral("health"), health}};
}

void Server::sendStatus(QWebSocket *socket)
{
	socket->sendTextMessage(QString::fromUtf8(QJsonDocument(status()).toJson(QJsonDocument::Compact)));
}

// Runs each second while a page is connected: measures the stream's bitrate, then sends one status
// to every connected page.
void Server::tick()
{
	OBSOutputAutoRelease stream = obs_frontend_get_streaming_output();
	const qint64 bytes = stream && obs_output_active(stream) ? qint64(obs_output_get_total_bytes(stream)) : 0;
	// A counter below the last sample means the output restarted, and no rate can be drawn from
	// it. The elapsed test prevents a division by zero.
	if (lastBytesAt.isValid() && bytes >= lastBytes && lastBytesAt.elapsed() > 0)
		kbps = int((bytes - lastBytes) * 8 / lastBytesAt.elapsed());
	else
		kbps = 0;
	lastBytes = bytes;
	lastBytesAt.start();

	bool any = false;
	// Built after kbps is updated and serialized once, so all pages get the same text.
	const QJsonObject now = status();
	const QString text = QString::fromUtf8(QJsonDocument(now).toJson(QJsonDocument::Compact));
	for (auto &[secret, session] : sessions)
		if (session->socket) {
			session->socket->sendTextMessage(text);
			any = true;
		}
	if (!any)
		statusTimer.stop();
}

void Server::publishClient()
{
	QString name;
	bool connected = false;
	for (auto &[secret, session] : sessions)
		if (session->socket) {
			// With several devices connected, the last one in the table's order gives the name.
			name = session->name;
			connected = true;
		}
	if (!connected)
		name = shownName;
	vto_set_remote_control_client(name, connected);
	// The client state above is set on every call, but the event is sent only when the name or the
	// connection changed.
	if (name == shownName && connected == shownConnected)
		return;
	shownName = name;
	shownConnected = connected;
	vto_on_frontend_event(static_cast<vto_frontend_event>(k_vto_remote_control_client_event),
			      QVariantList{name, connected});
}

void Server::log(const QString &peer, const QString &name, const QString &what)
{
	blog(LOG_INFO, "[remote control] %s%s%s", qUtf8Printable(peer.isEmpty() ? QString() : peer + QChar(' ')),
	     qUtf8Printable(name.isEmpty() ? QString() : QStringLiteral("(%1) ").arg(name)), qUtf8Printable(what));
	// Reached with the file closed when no path was given or opening failed; the OBS log has the
	// entry already.
	if (!logFile.isOpen())
		return;
	const QJsonObject record{{QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
				 {QStringLiteral("peer"), peer},
				 {QStringLiteral("device"), name},
				 {QStringLiteral("action"), what}};
	// Compact JSON keeps each record on a single line, and the flush gets it out of Qt's buffer
	// before a possible crash.
	logFile.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
	logFile.flush();
}

} // namespace vto::remote_control
