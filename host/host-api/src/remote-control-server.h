#pragma once
// The remote-control server: one HTTP and WebSocket listener on the address
// the user picked. A phone pairs once with the one-time token of the QR code
// and gets a session; the page it gets and every request after that go
// through the session, which ends when the server stops or a short while
// after its page went away.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace vto::remote_control {

// Bounds against floods and oversized input.
struct Limits {
	int maxHttpConnections = 16;
	int maxHttpConnectionsPerPeer = 4;
	int maxSessions = 4;
	int maxRequestHead = 8 * 1024;
	int maxMessage = 4 * 1024;
	// Requests and messages a peer may send at once, and per second after that.
	int burst = 20;
	int perSecond = 10;
	// Refused pairings a peer may make in a minute before it is shut out.
	int maxRefusals = 10;
	std::chrono::milliseconds blockFor{30000};
	std::chrono::milliseconds requestHeadTimeout{5000};
	// How long a session whose page went away may come back.
	std::chrono::milliseconds sessionGrace{30000};
};

class Server : public QObject {
	Q_OBJECT

public:
	explicit Server(QObject *parent = nullptr);
	~Server() override;

	// Listens on `host` (an address of this computer), on a port the system
	// picks. False with the reason when it cannot.
	bool start(const QHostAddress &host, const QString &logPath, QString *error);
	// Closes every connection and the listener; every session and token ends.
	void stop();
	bool isRunning() const;
	quint16 port() const;
	QHostAddress host() const { return listenHost; }
	// "http://<host>:<port>/?token=<one-time token>", empty while stopped.
	QString pairingUrl() const;

	void setTokenLifetime(std::chrono::milliseconds lifetime) { tokenLifetime = lifetime; }
	Limits &limits() { return bounds; }

	// Ends every session (the panel's disconnect button).
	void dropSessions();

signals:
	// A fresh token is on offer (started, used, or expired).
	void tokenChanged();

private:
	struct Session {
		QString secret;
		QString name;
		QString peer;
		QPointer<QWebSocket> socket;
		// Since its socket went; invalid while it has one.
		QElapsedTimer gone;
	};
	struct Bucket {
		double tokens = 0;
		QElapsedTimer refilled;
		int refusals = 0;
		QElapsedTimer refusalWindow;
		QDeadlineTimer blockedUntil;
	};

	void onNewConnection();
	void onRequestData(QTcpSocket *socket);
	void onWebSocket();
	void onMessage(Session *session, const QString &text);
	void onSocketGone(QWebSocket *socket);
	// Ends the sessions whose page stayed away past the grace.
	void pruneSessions();
	// Room for one more pairing: the session longest without a page goes
	// when every slot is taken; false when every session has its page.
	bool makeRoom();
	void answer(QTcpSocket *socket, int code, const QByteArray &reason, const QByteArray &body,
		    const QByteArray &type = "text/plain; charset=utf-8");
	QByteArray page() const;
	void mintToken();
	bool tokenValid(const QString &token) const;
	Session *sessionBySecret(const QString &secret);
	bool allow(const QString &peer);
	bool blocked(const QString &peer);
	void refuse(const QString &peer);
	void sendStatus(QWebSocket *socket);
	QJsonObject status();
	void tick();
	void publishClient();
	void log(const QString &peer, const QString &name, const QString &what);

	QTcpServer *tcp = nullptr;
	QWebSocketServer *ws = nullptr;
	QHostAddress listenHost;
	Limits bounds;
	std::chrono::milliseconds tokenLifetime{10 * 60 * 1000};
	QString token;
	QDeadlineTimer tokenExpiry;
	QTimer tokenTimer;
	QTimer statusTimer;
	QHash<QString, Bucket> peers;
	QHash<QTcpSocket *, QString> requests;
	// Upgrades that passed the check, by the credential their request
	// carried, until their WebSocket is open.
	QHash<QString, QString> upgrades;
	std::map<QString, std::unique_ptr<Session>> sessions;
	QFile logFile;
	qint64 lastBytes = 0;
	QElapsedTimer lastBytesAt;
	int kbps = 0;
	QString shownName;
	bool shownConnected = false;
};

} // namespace vto::remote_control
