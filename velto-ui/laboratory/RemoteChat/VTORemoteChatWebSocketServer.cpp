/*
 * Runs the WebSocket relay between the chat pages and the studio. startServer opens the port;
 * slot_newConnection then admits or refuses the waiting sockets, and an admitted one gets the
 * common terms at once. Incoming text goes through slot_textMessageReceived, which updates the
 * user list or the terms, broadcasts the change and hands the text on by signal. m_clients holds
 * the admitted sockets and m_localUsers those that have introduced themselves; both must lose a
 * socket when it disconnects. setPageOrigin and setCommonTerms belong before startServer, because
 * handling a new connection reads both values.
 */
#include "VTORemoteChatWebSocketServer.h"
#include "VTORemoteChatPageServer.h"

#include "laboratory/VTOLaboratoryManage.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

void relay_log(const QString &text)
{
	VTOLaboratoryManage::instance()->logStatus(text);
}

// Client addresses and message text go through this one; relay_log notes the same events without
// them.
void relay_log_private(const QString &text)
{
	VTOLaboratoryManage::instance()->logStatusPrivate(text);
}

QString indented(const QJsonObject &object)
{
	return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace

VTORemoteChatWebSocketServer::VTORemoteChatWebSocketServer(const QString &serverName, const QString &token,
							   QObject *parent)
	: QObject(parent), m_serverName(serverName), m_token(token)
{
	relay_log(QStringLiteral("VTORemoteChatWebSocketServer websocket server init"));
}

VTORemoteChatWebSocketServer::~VTORemoteChatWebSocketServer()
{
	relay_log(QStringLiteral("VTORemoteChatWebSocketServer websocket server released"));
}

// Sets the starting value and neither stores nor broadcasts it; pages already connected see it
// after sendStorageData.
void VTORemoteChatWebSocketServer::setCommonTerms(const QJsonObject &terms, TermsStore store)
{
	m_commonTerms = terms;
	m_storeTerms = std::move(store);
}

bool VTORemoteChatWebSocketServer::startServer(const QHostAddress &address)
{
	if (m_isRunning) {
		relay_log(QStringLiteral("start websocket server failed, because it's already running"));
		return false;
	}
	if (m_token.size() < 32)
		return false;
	// Made once and kept across closeServer, so a second start doesn't connect the signals twice.
	if (!m_server) {
		m_server = new QWebSocketServer(m_serverName, QWebSocketServer::NonSecureMode, this);
		connect(m_server, &QWebSocketServer::newConnection, this,
			&VTORemoteChatWebSocketServer::slot_newConnection);
		connect(m_server, &QWebSocketServer::closed, this, [this] {
			relay_log(QStringLiteral("websocket server closed"));
			for (QWebSocket *socket : std::as_const(m_clients))
				socket->close();
			m_clients.clear();
			m_localUsers.clear();
			emit signal_close();
		});
		relay_log(QStringLiteral("create websocket server object"));
	}
	if (address.isNull()) {
		relay_log(QStringLiteral("create websocket server failed, because web server ip address is empty"));
		return false;
	}
	// Port 0 lets the system choose a free port, so the real one is known only after listening and
	// is read back below.
	if (!m_server->listen(address, 0)) {
		relay_log(QStringLiteral("websocket server listen failed"));
		return false;
	}
	m_ip = m_server->serverAddress().toString();
	m_port = m_server->serverPort();
	m_isRunning = true;
	relay_log_private(QStringLiteral("websocket server listen success, listen info { host:%1 , port:%2 }")
				  .arg(m_ip)
				  .arg(m_port));
	relay_log(QStringLiteral("websocket server listen success"));
	return true;
}

bool VTORemoteChatWebSocketServer::closeServer()
{
	if (!m_isRunning) {
		relay_log(QStringLiteral("stop websocket server failed, because it's not running"));
		return false;
	}
	relay_log(QStringLiteral("call VTORemoteChatWebSocketServer close websocket server method"));
	// Cleared before close(), which emits closed on the spot, so a receiver of signal_close
	// already sees isRunning() as false.
	m_isRunning = false;
	m_server->close();
	return true;
}

// A named origin must match before the token is looked at; a handshake without an origin goes
// straight to the token, which may come from the query or the cookie. Until setPageOrigin is
// called, a handshake that names an origin is refused.
bool VTORemoteChatWebSocketServer::isAdmitted(QWebSocket *socket) const
{
	const QNetworkRequest request = socket->request();
	const QString origin = socket->origin();
	if (!origin.isEmpty() && origin != m_pageOrigin)
		return false;
	if (QUrlQuery(request.url()).queryItemValue(QStringLiteral("token")) == m_token)
		return true;
	// parseCookies expects Set-Cookie text, where a semicolon starts an attribute and a newline
	// starts the next cookie. Without the swap "a=1; b=2" would be one cookie with an attribute b;
	// with it, two cookies come out.
	const QList<QNetworkCookie> cookies =
		QNetworkCookie::parseCookies(request.rawHeader("Cookie").replace(';', '\n'));
	for (const QNetworkCookie &cookie : cookies) {
		if (QString::fromUtf8(cookie.name()).trimmed() == VTORemoteChatPageServer::cookieName() &&
		    QString::fromUtf8(cookie.value()) == m_token)
			return true;
	}
	return false;
}

void VTORemoteChatWebSocketServer::slot_newConnection()
{
	// One signal may stand for several waiting connections, so the queue is drained.
	while (QWebSocket *socket = m_server->nextPendingConnection()) {
		if (!isAdmitted(socket)) {
			relay_log(QStringLiteral(
				"websocket client refused: no token of this opening, or another origin"));
			// A refused socket never enters m_clients and has no handlers connected, so it is
			// freed here; an admitted one is freed in slot_disconnected.
			socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
			socket->deleteLater();
			continue;
		}
		socket->setMaxAllowedIncomingMessageSize(quint64(k_max_message_bytes));
		connect(socket, &QWebSocket::disconnected, this, [this, socket] { slot_disconnected(socket); });
		connect(socket, &QWebSocket::textMessageReceived, this,
			[this, socket](const QString &message) { slot_textMessageReceived(socket, message); });
		relay_log_private(
			QStringLiteral("websocket server receive new client connection, client info { host:%1 , "
				       "port:%2 }")
				.arg(socket->peerAddress().toString())
				.arg(socket->peerPort()));
		relay_log(QStringLiteral("websocket server receive new client connection"));
		relay_log(QStringLiteral("websocket server receive new client connection , send common term message"));
		socket->sendTextMessage(indented(QJsonObject{{QStringLiteral("type"), QStringLiteral("storageData")},
							     {QStringLiteral("data"), m_commonTerms}}));
		m_clients.append(socket);
		emit signal_conncted(socket->peerAddress().toString(), socket->peerPort());
	}
}

void VTORemoteChatWebSocketServer::slot_textMessageReceived(QWebSocket *socket, const QString &message)
{
	if (message.size() > k_max_message_bytes) {
		relay_log(QStringLiteral("websocket client message too large; dropped"));
		return;
	}
	// Text that isn't a JSON object gives an empty object and so an empty type: neither branch
	// runs, yet the text is still logged and emitted below.
	const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
	const QString type = object.value(QStringLiteral("type")).toString();
	if (type == QLatin1String("localUserAdd")) {
		// Keyed by socket, so a page that introduces itself again replaces its entry instead of
		// adding a second.
		m_localUsers.insert(socket, object.value(QStringLiteral("data")).toObject());
		sendLocalUserData();
	} else if (type == QLatin1String("storageUpdate")) {
		const QJsonObject terms = object.value(QStringLiteral("data")).toObject();
		if (QJsonDocument(terms).toJson(QJsonDocument::Compact).size() > k_max_terms_bytes) {
			relay_log(QStringLiteral("websocket client common terms too large; kept the current ones"));
		} else {
			// Set before the broadcast, which reads m_commonTerms; the sender gets the new terms
			// back too.
			m_commonTerms = terms;
			if (m_storeTerms)
				m_storeTerms(m_commonTerms);
			sendStorageData();
		}
	}
	relay_log_private(QStringLiteral("websocket server receive client send text is ") + message +
			  QStringLiteral("host is %1 , port is %2")
				  .arg(socket->peerAddress().toString())
				  .arg(socket->peerPort()));
	relay_log(QStringLiteral("websocket server receive client send text"));
	emit signal_textMessageReceived(socket->peerAddress().toString(), socket->peerPort(), message);
}

void VTORemoteChatWebSocketServer::slot_disconnected(QWebSocket *socket)
{
	relay_log(QStringLiteral("client websocket disconnected"));
	const QString ip = socket->peerAddress().toString();
	const int port = socket->peerPort();
	// Both removals come before the broadcast, so the remaining pages get a list without this user
	// and nothing is sent to the closed socket.
	m_clients.removeAll(socket);
	m_localUsers.remove(socket);
	socket->deleteLater();
	sendLocalUserData();
	emit signal_disconncted(ip, port);
}

void VTORemoteChatWebSocketServer::sendTextMessageToAll(const QString &text)
{
	for (QWebSocket *socket : std::as_const(m_clients))
		socket->sendTextMessage(text);
}

void VTORemoteChatWebSocketServer::sendEvent(const QString &type, const QJsonValue &data)
{
	relay_log(QStringLiteral("send websocket event, type is %1").arg(type));
	sendTextMessageToAll(indented(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("data"), data}}));
}

void VTORemoteChatWebSocketServer::sendLocalUserData()
{
	relay_log(QStringLiteral("websocket server send group member info"));
	QJsonArray users;
	// The map is ordered by socket pointer, so the list isn't in joining order; with no users an
	// empty array is sent.
	for (const QJsonObject &user : std::as_const(m_localUsers))
		users.append(user);
	sendEvent(QStringLiteral("localUserData"), users);
}

void VTORemoteChatWebSocketServer::sendStorageData()
{
	relay_log(QStringLiteral("websocket server send common term info"));
	sendEvent(QStringLiteral("storageData"), m_commonTerms);
}
