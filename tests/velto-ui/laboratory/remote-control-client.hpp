#pragma once
// A phone's side of the remote control for tests: what the panel's QR code
// says (read by zbarimg), a WebSocket client of the remote page's protocol,
// and raw HTTP requests.

#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <optional>

namespace remote_control_test {

// zbarimg's reading of the label's image; empty when unreadable.
QString decode_qr(const QLabel *label);

class RemoteClient {
public:
	RemoteClient();
	~RemoteClient();
	// Opens "ws://<host>:<port>/ws?<query>" and waits, bounded, until it is
	// open (true) or refused or closed (false).
	bool open(const QUrl &page, const QString &query);
	bool isOpen() const { return socket.state() == QAbstractSocket::ConnectedState; }
	bool waitClosed(std::chrono::milliseconds timeout);
	void send(const QJsonObject &message);
	void sendText(const QString &text);
	// The next message of this op after those read so far.
	std::optional<QJsonObject> waitFor(const QString &op, std::chrono::milliseconds timeout);
	// The first status after now that satisfies `pred`.
	std::optional<QJsonObject> waitForStatus(const std::function<bool(const QJsonObject &)> &pred,
						 std::chrono::milliseconds timeout);
	QWebSocketProtocol::CloseCode closeCode() const { return socket.closeCode(); }

	QWebSocket socket;
	QList<QJsonObject> received;
	qsizetype read = 0;
	bool closed = false;
};

// The status code of a plain GET of `target` at host:port, with the Host
// header given (the address itself when empty); 0 when nothing answered.
struct HttpAnswer {
	int code = 0;
	QByteArray body;
};
HttpAnswer http_get(const QString &host, quint16 port, const QString &target, const QString &hostHeader = {});

// The pairing token a page address carries.
QString token_of(const QString &url);

} // namespace remote_control_test
