#pragma once
// The remote chat's WebSocket relay: the pages on the local network connect
// here, get the common terms and the live status, and pass chat items to
// one another and to the broadcast.
//
// A page is let in only with the opening's token, from the page server's
// cookie or a "token" query, and only from the page server's origin when its
// handshake names one. Messages above 64 KiB, and common terms above
// 256 KiB, are refused.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class QWebSocket;
class QWebSocketServer;
class QHostAddress;

class VTORemoteChatWebSocketServer : public QObject {
	Q_OBJECT
public:
	VTORemoteChatWebSocketServer(const QString &serverName, const QString &token, QObject *parent = nullptr);
	~VTORemoteChatWebSocketServer() override;

	bool startServer(const QHostAddress &address);
	bool closeServer();
	void sendTextMessageToAll(const QString &text);
	void sendLocalUserData();
	void sendStorageData();
	// Sends {"type": type, "data": data} to every page, indented.
	void sendEvent(const QString &type, const QJsonValue &data);

	QString ip() const { return m_ip; }
	unsigned int port() const { return m_port; }
	bool isRunning() const { return m_isRunning; }
	int clientCount() const { return int(m_clients.size()); }
	// The origin pages come from ("http://<address>:<port>" of the page
	// server); a handshake naming another one is refused.
	void setPageOrigin(const QString &origin) { m_pageOrigin = origin; }
	// Where the common terms are kept.
	using TermsStore = std::function<void(const QJsonObject &terms)>;
	void setCommonTerms(const QJsonObject &terms, TermsStore store);
	QJsonObject commonTerms() const { return m_commonTerms; }

	static constexpr qint64 k_max_message_bytes = 64 * 1024;
	static constexpr qint64 k_max_terms_bytes = 256 * 1024;

signals:
	void signal_conncted(const QString &ip, int port);
	void signal_disconncted(const QString &ip, int port);
	void signal_close();
	void signal_textMessageReceived(const QString &ip, uint port, const QString &message);

private:
	void slot_newConnection();
	void slot_textMessageReceived(QWebSocket *socket, const QString &message);
	void slot_disconnected(QWebSocket *socket);
	bool isAdmitted(QWebSocket *socket) const;

	QString m_serverName;
	QString m_token;
	QString m_pageOrigin;
	QWebSocketServer *m_server = nullptr;
	bool m_isRunning = false;
	QString m_ip;
	unsigned int m_port = 0;
	QList<QWebSocket *> m_clients;
	QMap<QWebSocket *, QJsonObject> m_localUsers;
	QJsonObject m_commonTerms;
	TermsStore m_storeTerms;
};
