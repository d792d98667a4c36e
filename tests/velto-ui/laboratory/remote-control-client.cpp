/*
 * Plays the phone for the remote-control tests: it reads the panel's code, opens a WebSocket to
 * the server behind it and sends raw HTTP requests. The signal handlers set up in the constructor
 * fill received, and waitFor and waitForStatus take messages from it through one shared read
 * position. Waiting is bounded, and a failure comes back as false, an empty value or code 0
 * instead of failing the test here.
 */
#include "remote-control-client.hpp"

#include <harness/test-env.h>

#include <QJsonDocument>
#include <QPixmap>
#include <QProcess>
#include <QTcpSocket>
#include <QUrlQuery>

namespace remote_control_test {

using namespace std::chrono_literals;

QString decode_qr(const QLabel *label)
{
	const QString file = vto::test::makeTempDir(QStringLiteral("qr")) + QStringLiteral("/qr.png");
	if (label->pixmap().isNull() || !label->pixmap().save(file))
		return {};
	QProcess zbar;
	zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
	// waitForFinished is also false when zbarimg cannot be started, so a missing program looks the
	// same as an unreadable code.
	if (!zbar.waitForFinished(10000) || zbar.exitCode() != 0)
		return {};
	return QString::fromUtf8(zbar.readAllStandardOutput().trimmed());
}

RemoteClient::RemoteClient()
{
	QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
		received.append(QJsonDocument::fromJson(text.toUtf8()).object());
	});
	QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
}

RemoteClient::~RemoteClient()
{
	// socket is declared before received and closed and so is destroyed after them; without this a
	// late signal would write to members already gone.
	socket.disconnect();
	socket.abort();
}

bool RemoteClient::open(const QUrl &page, const QString &query)
{
	QUrl url;
	url.setScheme(QStringLiteral("ws"));
	// Only host and port come from the page address; its token is not carried over and has to be
	// in query.
	url.setHost(page.host());
	url.setPort(page.port());
	url.setPath(QStringLiteral("/ws"));
	url.setQuery(query);
	closed = false;
	bool failed = false;
	auto error = QObject::connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
				      [&](QAbstractSocket::SocketError) { failed = true; });
	socket.open(url);
	vto::test::waitUntil([&] { return isOpen() || failed || closed; }, 10s);
	// The handler writes to the local failed, so it must not outlive this call.
	QObject::disconnect(error);
	return isOpen();
}

bool RemoteClient::waitClosed(std::chrono::milliseconds timeout)
{
	// The state check also covers a socket that was not connected when the wait began, for which
	// closed may still be false.
	return vto::test::waitUntil([&] { return closed || socket.state() == QAbstractSocket::UnconnectedState; },
				    timeout);
}

void RemoteClient::send(const QJsonObject &message)
{
	sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void RemoteClient::sendText(const QString &text)
{
	socket.sendTextMessage(text);
	socket.flush();
}

std::optional<QJsonObject> RemoteClient::waitFor(const QString &op, std::chrono::milliseconds timeout)
{
	std::optional<QJsonObject> found;
	vto::test::waitUntil(
		[&] {
			while (read < received.size()) {
				// Messages passed over are used up too: with paired and status received, a wait
				// for status leaves read at 2 and that paired can no longer be found.
				const QJsonObject message = received.at(read++);
				if (message.value(QStringLiteral("op")).toString() == op) {
					found = message;
					return true;
				}
			}
			return false;
		},
		timeout);
	return found;
}

std::optional<QJsonObject> RemoteClient::waitForStatus(const std::function<bool(const QJsonObject &)> &pred,
						       std::chrono::milliseconds timeout)
{
	std::optional<QJsonObject> found;
	vto::test::waitUntil(
		[&] {
			while (read < received.size()) {
				const QJsonObject message = received.at(read++);
				if (message.value(QStringLiteral("op")).toString() == QLatin1String("status") &&
				    pred(message)) {
					found = message;
					return true;
				}
			}
			return false;
		},
		timeout);
	return found;
}

HttpAnswer http_get(const QString &host, quint16 port, const QString &target, const QString &hostHeader)
{
	QTcpSocket socket;
	socket.connectToHost(host, port);
	if (!socket.waitForConnected(5000))
		return {};
	const QString header = hostHeader.isEmpty() ? QStringLiteral("%1:%2").arg(host).arg(port) : hostHeader;
	socket.write(QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nConnection: close\r\n\r\n")
			     .arg(target, header)
			     .toLatin1());
	QByteArray all;
	vto::test::waitUntil(
		[&] {
			all += socket.readAll();
			return socket.state() == QAbstractSocket::UnconnectedState;
		},
		10s);
	all += socket.readAll();
	HttpAnswer answer;
	const QList<QByteArray> status = all.left(all.indexOf("\r\n")).split(' ');
	// HTTP/1.1 401 Unauthorized splits so that the code is at index 1; an empty reply gives a
	// single part and so 0.
	answer.code = status.size() >= 2 ? status[1].toInt() : 0;
	const qsizetype body = all.indexOf("\r\n\r\n");
	answer.body = body >= 0 ? all.mid(body + 4) : QByteArray();
	return answer;
}

QString token_of(const QString &url)
{
	return QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("token"));
}

} // namespace remote_control_test
