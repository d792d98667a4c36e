/*
 * Answers HTTP requests on a loopback port from a table of scripted replies and keeps a record of
 * what was asked. Bytes gather per connection until serve finds a whole request; it then checks
 * the signature, records the request, looks up the reply by path and closes the connection.
 * Sockets are driven by Qt signals, so the stub's thread must run an event loop, and a reply must
 * be set before its request arrives.
 */
#include "session-gateway-stub.hpp"

#include <velto-backend/backend.h>

#include <QTcpSocket>
#include <QUrl>

namespace login_test {

namespace {

const char *status_reason(int status)
{
	switch (status) {
	case 200:
		return "OK";
	case 201:
		return "Created";
	case 204:
		return "No Content";
	case 401:
		return "Unauthorized";
	case 404:
		return "Not Found";
	default:
		return "Status";
	}
}

} // namespace

GatewayStub::GatewayStub(const QByteArray &key) : key(key)
{
	QObject::connect(&server, &QTcpServer::newConnection, [this] {
		while (QTcpSocket *socket = server.nextPendingConnection()) {
			QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
			QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
				// Dropped before the socket goes, so a later socket at the same address cannot
				// inherit old bytes.
				pending.remove(socket);
				socket->deleteLater();
			});
		}
	});
	// Port 0 lets the system pick a free port, which baseUrl then reports.
	server.listen(QHostAddress::LocalHost, 0);
}

GatewayStub::~GatewayStub()
{
	server.close();
	// Connections still open are the server's children and would be deleted
	// after the members: their "disconnected" must not reach a gone map.
	for (QTcpSocket *socket : server.findChildren<QTcpSocket *>()) {
		QObject::disconnect(socket, nullptr, nullptr, nullptr);
		delete socket;
	}
}

QString GatewayStub::baseUrl() const
{
	return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

void GatewayStub::answer(const QString &path, const StubAnswer &value)
{
	answers.insert(path, value);
}

QList<StubRequest> GatewayStub::requestsTo(const QString &path) const
{
	QList<StubRequest> out;
	for (const StubRequest &request : seen)
		if (request.path == path)
			out.append(request);
	return out;
}

void GatewayStub::serve(QTcpSocket *socket)
{
	QByteArray &buffer = pending[socket];
	buffer += socket->readAll();
	const qsizetype end = buffer.indexOf("\r\n\r\n");
	if (end < 0)
		return;
	// Splitting at the line feed leaves a carriage return that trimmed() removes.
	const QList<QByteArray> lines = buffer.left(end).split('\n');
	StubRequest request;
	const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
	request.method = first.value(0);
	const QByteArray target = first.value(1);
	for (qsizetype i = 1; i < lines.size(); ++i) {
		const qsizetype colon = lines[i].indexOf(':');
		if (colon > 0)
			request.headers.insert(lines[i].left(colon).trimmed().toLower(),
					       lines[i].mid(colon + 1).trimmed());
	}
	const qsizetype length = request.headers.value("content-length").toLongLong();
	// The body may come in later pieces: with end at 100 and a length of 20, parsing starts afresh
	// on each read until 124 bytes are there.
	if (buffer.size() < end + 4 + length)
		return;
	request.body = buffer.mid(end + 4, length);
	buffer.clear();
	request.url = baseUrl().toUtf8() + target;
	request.path = QUrl(QString::fromUtf8(request.url)).path();
	request.signatureOk = vto::backend::signatureValid(request.url, key);
	seen.append(request);

	const auto found = answers.constFind(request.path);
	const StubAnswer value = found == answers.constEnd() ? StubAnswer{404, {}, "text/plain", {}} : *found;
	QByteArray head = "HTTP/1.1 " + QByteArray::number(value.status) + ' ' + status_reason(value.status) + "\r\n";
	// A 204 has no body, so a scripted one is not sent.
	if (value.status != 204) {
		head += "Content-Type: " + value.contentType + "\r\n";
		head += "Content-Length: " + QByteArray::number(value.body.size()) + "\r\n";
	}
	for (const QByteArray &line : value.headers)
		head += line + "\r\n";
	head += "Connection: close\r\n\r\n";
	socket->write(head + (value.status == 204 ? QByteArray() : value.body));
	// Closes only after the written bytes have gone out.
	socket->disconnectFromHost();
}

} // namespace login_test
