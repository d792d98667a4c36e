#pragma once
// A one-shot HTTP listener on 127.0.0.1 that receives an OAuth redirect from
// the system browser. It makes the request's state value and the PKCE code
// verifier when it starts, answers the first request line for its path with
// the page the handler gives, and then closes. Requests for other paths get
// no answer; their connection is closed after a while and listening goes on.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

class VTOLoginRedirectListener : public QObject {
	Q_OBJECT

public:
	// The page (HTML) sent back for the redirect's URL.
	using Handler = std::function<QByteArray(const QUrl &url)>;

	explicit VTOLoginRedirectListener(QObject *parent = nullptr);
	~VTOLoginRedirectListener() override;

	// Listens on a free loopback port for requests to path; false when it
	// cannot. The state and verifier are made anew.
	bool start(const QString &path, Handler handler);
	bool isListening() const;
	// "127.0.0.1:<port>"; empty while not listening.
	QString address() const { return m_address; }
	QString path() const { return m_path; }
	QString state() const { return m_state; }
	// Secret: never logged.
	QByteArray codeVerifier() const { return m_verifier; }
	// BASE64URL(SHA-256(verifier)) without padding (RFC 7636, S256).
	static QByteArray codeChallenge(const QByteArray &verifier);
	// Random bytes in URL-safe Base64 without padding.
	static QByteArray randomToken(int bytes);

	// How long a connection that sent no callback request is kept open.
	static constexpr int k_idle_close_ms = 5000;

signals:
	// The redirect was answered and the listener closed.
	void finished(const QUrl &url);

private:
	void readRequest(QTcpSocket *socket);
	void stop();

	QPointer<QTcpServer> m_server;
	Handler m_handler;
	QString m_path;
	QString m_address;
	QString m_state;
	QByteArray m_verifier;
};
