#pragma once
// A local HTTP server on 127.0.0.1 (port chosen by the system) that records
// what it receives and answers with handlers a test sets.
//
// It serves from the event loop of the thread that calls start() (normally
// the test's main thread, with vto::test::app()), so a test must keep that
// loop turning while it waits for an answer, e.g. with vto::test::waitUntil().
// route() and requests() may be called from any thread; handlers run in the
// serving thread.

#include <QByteArray>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace vto::test {

struct RecordedRequest {
	QString method;
	QUrl url;
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
};

class LocalHttpServer {
public:
	using Handler = std::function<QHttpServerResponse(const QHttpServerRequest &)>;

	LocalHttpServer();
	~LocalHttpServer();

	// Starts listening; returns the port, 0 on failure.
	int start();
	void stop();
	int port() const;
	QString baseUrl() const; // "http://127.0.0.1:<port>"

	// Answers requests whose path equals `path`; other paths get 404.
	void route(const QString &path, Handler handler);
	QList<RecordedRequest> requests() const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::test
