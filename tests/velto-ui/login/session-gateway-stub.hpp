#pragma once
// A small HTTP server on 127.0.0.1 for the session tests: it answers what the
// fake back end cannot (Set-Cookie headers, images, unsigned requests), one
// scripted answer per path, and records each request with whether its
// gateway signature holds for the key.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace login_test {

struct StubAnswer {
	int status = 200;
	QByteArray body;
	QByteArray contentType = "application/json";
	// Whole header lines, such as "Set-Cookie: QUIB_CHK=abc; Path=/".
	QList<QByteArray> headers;
};

struct StubRequest {
	QByteArray method;
	QString path;
	// The URL as the client sent it, query and signature included.
	QByteArray url;
	QMap<QByteArray, QByteArray> headers; // lower-case names
	QByteArray body;
	bool signatureOk = false;
};

class GatewayStub {
public:
	explicit GatewayStub(const QByteArray &key);
	~GatewayStub();

	bool listening() const { return server.isListening(); }
	QString baseUrl() const;
	// A path without an answer gets 404.
	void answer(const QString &path, const StubAnswer &answer);
	QList<StubRequest> requests() const { return seen; }
	QList<StubRequest> requestsTo(const QString &path) const;

private:
	void serve(QTcpSocket *socket);

	QByteArray key;
	QTcpServer server;
	QMap<QTcpSocket *, QByteArray> pending;
	QMap<QString, StubAnswer> answers;
	QList<StubRequest> seen;
};

} // namespace login_test
