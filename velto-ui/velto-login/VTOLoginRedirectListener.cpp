/*
 * Runs one loopback HTTP exchange for a browser sign-in. A successful start opens the server and
 * makes a new state and verifier; each accepted connection then feeds its bytes to readRequest.
 * The first request line with the expected path gets the handler's page, after which the server is
 * closed and finished is emitted with the full URL. State, verifier and path outlive the close, so
 * a slot on finished can still read them, while the address is cleared.
 */
#include "VTOLoginRedirectListener.h"

#include "log/log-wrappers.hpp"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr const char *k_module = "launcher/init";
// A request line is short; a peer that sends more without one is not a browser redirect.
constexpr qint64 k_max_request_bytes = 16 * 1024;

} // namespace

VTOLoginRedirectListener::VTOLoginRedirectListener(QObject *parent) : QObject(parent) {}

VTOLoginRedirectListener::~VTOLoginRedirectListener()
{
	stop();
}

QByteArray VTOLoginRedirectListener::randomToken(int bytes)
{
	QByteArray raw(bytes, Qt::Uninitialized);
	QRandomGenerator *random = QRandomGenerator::system();
	for (char &c : raw)
		c = char(random->bounded(256));
	// Base64 packs 3 bytes into 4 characters, so the 16 bytes of the state give 22 characters once
	// the padding is dropped.
	return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Hashes the verifier's text as sent, not the bytes it was encoded from, and encodes the raw
// 32-byte digest rather than its hex form.
QByteArray VTOLoginRedirectListener::codeChallenge(const QByteArray &verifier)
{
	return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
		.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool VTOLoginRedirectListener::isListening() const
{
	return m_server && m_server->isListening();
}

bool VTOLoginRedirectListener::start(const QString &path, Handler handler)
{
	stop();
	auto *server = new QTcpServer(this);
	// Port 0 lets the system pick a free port, which is why the address can only be built after
	// this call. On failure the members still hold the cleared server and address that stop left.
	if (!server->listen(QHostAddress::LocalHost, 0)) {
		log_warn(false, "launcher/login", __FILE__, __LINE__, "the loopback listener cannot listen");
		delete server;
		return false;
	}
	m_server = server;
	m_handler = std::move(handler);
	m_path = path;
	m_address = QStringLiteral("%1:%2").arg(server->serverAddress().toString()).arg(server->serverPort());
	m_state = QString::fromLatin1(randomToken(16));
	// 32 bytes give the 43 characters RFC 7636 asks at least.
	m_verifier = randomToken(32);

	connect(server, &QTcpServer::acceptError, this, [this] { stop(); });
	connect(server, &QTcpServer::newConnection, this, [this, server] {
		// One signal may stand for several waiting connections, so the queue is emptied each time.
		while (QTcpSocket *socket = server->nextPendingConnection()) {
			// The answer is still being sent when the server goes.
			socket->setParent(this);
			connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
			connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
			// Whatever this connection asks, it does not hold the listener.
			QTimer::singleShot(k_idle_close_ms, socket, [socket] { socket->abort(); });
		}
	});
	return true;
}

void VTOLoginRedirectListener::stop()
{
	if (m_server) {
		m_server->close();
		// Deletion is deferred because this can run inside one of the server's own signals, such
		// as acceptError.
		m_server->deleteLater();
	}
	m_server = nullptr;
	m_address.clear();
}

void VTOLoginRedirectListener::readRequest(QTcpSocket *socket)
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOSelectLoginPlatformView readyRead enter");
	// The mark is set at the first GET or POST line, even a refused one. Later headers or requests
	// on that connection are read and dropped.
	if (socket->property("vtoRequestLineSeen").toBool()) {
		socket->readAll();
		return;
	}
	while (socket->canReadLine()) {
		const QByteArray line = socket->readLine().trimmed();
		if (!line.startsWith("GET") && !line.startsWith("POST")) {
			log_info(false, k_module, __FILE__, __LINE__, "line invalid");
			continue;
		}
		socket->setProperty("vtoRequestLineSeen", true);
		// "GET /cb?code=1 HTTP/1.1" gives three parts, and the middle one is the target.
		const QList<QByteArray> parts = line.split(' ');
		if (parts.size() != 3)
			return;
		const QUrl url = QUrl(QStringLiteral("http://%1").arg(m_address) + QString::fromLatin1(parts[1]),
				      QUrl::StrictMode);
		// The path itself, not a prefix: "/oauth2/callback/googlex" is another page.
		if (!url.isValid() || url.path() != m_path || !parts[1].startsWith('/')) {
			log_info(false, k_module, __FILE__, __LINE__, "urls invalid");
			return;
		}
		const QByteArray page = m_handler ? m_handler(url) : QByteArray();
		socket->write("HTTP/1.1 200 OK\n");
		socket->write("Content-Type: text/html; charset=UTF-8\n");
		socket->write("\n");
		socket->write(page);
		socket->flush();
		// Closes only after the pending bytes are written. No length header is sent, so the end of
		// the connection marks the end of the page.
		socket->disconnectFromHost();
		// Closed before the signal, so a slot sees isListening() as false and may call start
		// again.
		stop();
		emit finished(url);
		return;
	}
	// Reached only while no request line has been seen; what is still buffered here is an
	// unfinished line.
	if (socket->bytesAvailable() > k_max_request_bytes)
		socket->abort();
}
