/*
 * Accepts connections and answers the first request line of each with a file from the folder or an
 * error status. Bytes pass from readyRead to handle, which looks for a GET or POST line, and on to
 * serve, which checks the target and reads the file; answer writes the reply and closes. The
 * "answered" property on the socket keeps handle from replying twice when more data arrives.
 */
#include "VTORemoteChatPageServer.h"

#include "laboratory/VTOLaboratoryManage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QByteArray k_bad_request = "HTTP/1.1 400 Bad Request\n\n";
const QByteArray k_forbidden = "HTTP/1.1 403 Forbidden\n\n";
const QByteArray k_not_found = "HTTP/1.1 404 Not Found\n\n";

void log_status(const QString &text)
{
	VTOLaboratoryManage::instance()->logStatus(text);
}

} // namespace

// The canonical path has its links resolved, as the comparisons in serve need; it is empty for a
// missing folder, and listen then refuses.
VTORemoteChatPageServer::VTORemoteChatPageServer(const QString &folder, const QString &token, QObject *parent)
	: QObject(parent), m_folder(QFileInfo(folder).canonicalFilePath()), m_token(token)
{
	connect(&m_server, &QTcpServer::newConnection, this, &VTORemoteChatPageServer::onNewConnection);
	connect(&m_server, &QTcpServer::acceptError, this, [](QAbstractSocket::SocketError error) {
		log_status(QStringLiteral("webserver status: webserver accept error %1").arg(int(error)));
	});
}

VTORemoteChatPageServer::~VTORemoteChatPageServer()
{
	m_server.close();
	log_status(QStringLiteral("webserver released"));
}

bool VTORemoteChatPageServer::listen(const QHostAddress &address)
{
	if (m_folder.isEmpty() || m_token.size() < 32 || address.isNull())
		return false;
	if (!m_server.listen(address, 0)) {
		log_status(QStringLiteral("webserver listen failed"));
		return false;
	}
	log_status(QStringLiteral("webserver listen success"));
	return true;
}

// The time applies to connections accepted later, the line bound also to the next read on open
// ones.
void VTORemoteChatPageServer::setLimits(int lineBytes, int connectionMs)
{
	m_lineBytes = lineBytes;
	m_connectionMs = connectionMs;
}

QHostAddress VTORemoteChatPageServer::chooseAddress(const QList<QHostAddress> &addresses)
{
	for (const QHostAddress &address : addresses) {
		if (address != QHostAddress(QHostAddress::LocalHost) && address.toIPv4Address() != 0)
			return QHostAddress(address.toIPv4Address());
	}
	return {};
}

QString VTORemoteChatPageServer::newToken()
{
	// Four 32-bit words are 16 bytes and so 32 hex digits, exactly the shortest token listen
	// accepts.
	quint32 words[4];
	QRandomGenerator::system()->fillRange(words);
	return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
}

QString VTORemoteChatPageServer::cookieName()
{
	return QStringLiteral("veltoRemoteChatToken");
}

void VTORemoteChatPageServer::onNewConnection()
{
	// One signal may stand for several waiting connections, so the queue is emptied.
	while (QTcpSocket *socket = m_server.nextPendingConnection()) {
		socket->setParent(&m_server);
		// A connection gets its time whatever it sends: a slow client holds
		// no socket for ever.
		QTimer::singleShot(m_connectionMs, socket, [socket] { socket->abort(); });
		connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
		connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
	}
}

void VTORemoteChatPageServer::answer(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
{
	socket->write(head);
	socket->write(body);
	socket->flush();
	socket->disconnectFromHost();
	socket->setProperty("answered", true);
}

void VTORemoteChatPageServer::handle(QTcpSocket *socket)
{
	if (socket->property("answered").toBool())
		return;
	while (socket->canReadLine()) {
		// The two extra bytes leave room for CR LF; a longer line comes back without its newline.
		const QByteArray raw = socket->readLine(qint64(m_lineBytes) + 2);
		if (!raw.endsWith('\n')) {
			answer(socket, k_bad_request);
			return;
		}
		const QString line = QString::fromUtf8(raw).trimmed();
		if (line.startsWith(QLatin1String("POST")) || line.startsWith(QLatin1String("GET"))) {
			serve(socket, line);
			return;
		}
	}
	// What is left has no newline yet: with the default bound, 8192 bytes may wait for more, while
	// 8193 get a 400.
	if (socket->bytesAvailable() > m_lineBytes)
		answer(socket, k_bad_request);
}

void VTORemoteChatPageServer::serve(QTcpSocket *socket, const QString &requestLine)
{
	const QStringList parts = requestLine.split(QLatin1Char(' '));
	if (parts.size() != 3) {
		answer(socket, k_bad_request);
		return;
	}
	QString target = parts[1].section(QLatin1Char('?'), 0, 0);
	if (target.isEmpty())
		target = parts[1];
	const QString prefix = QLatin1Char('/') + m_token + QLatin1Char('/');
	if (!target.startsWith(prefix)) {
		answer(socket, k_forbidden);
		return;
	}
	// Keeps the slash after the token: with token T, "/T/a/b.html" becomes the folder plus
	// "/a/b.html". Any ".." is folded here, before the comparison below.
	const QString path = QDir::cleanPath(m_folder + target.mid(prefix.size() - 1));
	const QFileInfo info(path);
	// Links are followed only as far as they stay in the package.
	const QString resolved = info.canonicalFilePath();
	// The slash after the folder keeps a neighbour such as "pages2" from matching "pages"; a
	// missing file has an empty canonical path and fails too.
	if (!path.startsWith(m_folder + QLatin1Char('/')) || !resolved.startsWith(m_folder + QLatin1Char('/')) ||
	    !info.isFile()) {
		answer(socket, k_not_found);
		return;
	}
	QFile file(resolved);
	if (!file.open(QIODevice::ReadOnly)) {
		answer(socket, k_not_found);
		return;
	}
	const QString type = QMimeDatabase().mimeTypeForFile(path).name();
	const QByteArray head = "HTTP/1.1 200 OK\n" + QStringLiteral("Content-Type: %1;\n").arg(type).toUtf8() +
				"Set-Cookie: " + cookieName().toUtf8() + "=" + m_token.toUtf8() +
				"; Path=/; HttpOnly; SameSite=Strict\n\n";
	// The head gives no length, so the close in answer marks the end of the body.
	answer(socket, head, file.readAll());
}
