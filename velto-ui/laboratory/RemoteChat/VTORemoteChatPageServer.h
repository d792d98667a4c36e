#pragma once
// The remote chat's page server: the lab package's pages over plain HTTP on
// the machine's local-network address, for a phone or tablet nearby.
//
// Every page address carries the opening's token as its first path segment
// ("/<token>/index.html"); an answer sets the token as an HttpOnly cookie,
// which the pages' WebSocket handshake then carries to the relay. A request
// without the token gets 403, a file outside the package or missing 404, a
// malformed request 400. Each connection answers one request and closes; a
// line longer than the line bound, or a connection idle past its time, is
// closed too.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

class VTORemoteChatPageServer : public QObject {
	Q_OBJECT
public:
	VTORemoteChatPageServer(const QString &folder, const QString &token, QObject *parent = nullptr);
	~VTORemoteChatPageServer() override;

	// Listens on address with a port the system picks.
	bool listen(const QHostAddress &address);
	QHostAddress address() const { return m_server.serverAddress(); }
	quint16 port() const { return m_server.serverPort(); }
	QString token() const { return m_token; }
	// The bounds of one connection (tests shorten them).
	void setLimits(int lineBytes, int connectionMs);

	// The first address that is not 127.0.0.1 and is IPv4 (an IPv6 address
	// reads as zero); null when there is none.
	static QHostAddress chooseAddress(const QList<QHostAddress> &addresses);
	// 128 random bits, as 32 hex digits.
	static QString newToken();
	static QString cookieName();

private:
	void onNewConnection();
	void handle(QTcpSocket *socket);
	void serve(QTcpSocket *socket, const QString &requestLine);
	void answer(QTcpSocket *socket, const QByteArray &head, const QByteArray &body = {});

	QTcpServer m_server;
	QString m_folder;
	QString m_token;
	int m_lineBytes = 8 * 1024;
	int m_connectionMs = 10 * 1000;
};
