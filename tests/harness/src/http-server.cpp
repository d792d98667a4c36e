/*
 * Answers HTTP requests on a loopback port with handlers chosen by path, and keeps a record of
 * each request. Requests enter through the server's missing-handler hook, which passes them to
 * Impl::answer(); there they are recorded first, then matched and answered, with 404 when no route
 * fits. Routes and records share one mutex and outlive stop(), so they can be set up before
 * start() and read after the server has ended.
 */
#include "harness/http-server.h"
#include "harness/test-env.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpSocket>

namespace vto::test {

struct LocalHttpServer::Impl {
	std::unique_ptr<QHttpServer> server;
	int port = 0;
	// Guards routes and requests; mutable so that the const requests() can lock it.
	mutable QMutex mutex;
	QMap<QString, Handler> routes;
	QList<RecordedRequest> requests;

	void answer(const QHttpServerRequest &request, QHttpServerResponder &&responder)
	{
		RecordedRequest recorded;
		recorded.method = methodName(request.method());
		recorded.url = request.url();
		for (const auto &[name, value] : request.headers()) {
			const QString key = QString::fromLatin1(name).toLower();
			// Names are lower-cased for lookup, and a repeated header is joined in order: values a
			// and b become "a, b".
			auto it = recorded.headers.find(key);
			if (it == recorded.headers.end())
				recorded.headers.insert(key, value);
			else
				*it += ", " + value;
		}
		recorded.body = request.body();

		Handler handler;
		{
			QMutexLocker lock(&mutex);
			requests.append(recorded);
			// A copy is taken, so a route replaced meanwhile does not affect this answer; an
			// unknown path gives an empty handler.
			handler = routes.value(recorded.url.path());
		}
		// QHttpServer keeps every connection open, also when the client asked
		// for its close: nginx's notifications read the answer until then.
		const bool close = recorded.headers.value("connection").toLower() == "close";
		// Fetched before the responder is moved away. The QPointer turns null if the socket is
		// deleted while the answer is written.
		const QPointer<QTcpSocket> socket = responder.socket();
		// The handler runs unlocked: it may call requests() or route().
		if (handler)
			handler(request).write(std::move(responder));
		else
			responder.write(QHttpServerResponder::StatusCode::NotFound);
		if (close && socket)
			socket->disconnectFromHost();
	}

	static QString methodName(QHttpServerRequest::Method method)
	{
		const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
		return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
	}
};

LocalHttpServer::LocalHttpServer() : d(std::make_unique<Impl>()) {}

LocalHttpServer::~LocalHttpServer()
{
	stop();
}

// Returns the port, or 0 on failure; a second call returns the running server's port. Listening on
// port 0 lets the system pick a free one.
int LocalHttpServer::start()
{
	if (d->server)
		return d->port;
	if (!QCoreApplication::instance())
		app();
	auto server = std::make_unique<QHttpServer>();
	// Every request comes here: routes can then change at any time, and
	// unrouted ones are recorded like the rest.
	server->setMissingHandler(
		[impl = d.get()](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
			impl->answer(request, std::move(responder));
		});
	const int port = server->listen(QHostAddress::LocalHost, 0);
	if (port <= 0)
		return 0;
	// Kept only once it listens, so a failed start() leaves no server behind and can be repeated.
	d->server = std::move(server);
	d->port = port;
	return port;
}

void LocalHttpServer::stop()
{
	d->server.reset();
	d->port = 0;
}

int LocalHttpServer::port() const
{
	return d->port;
}

QString LocalHttpServer::baseUrl() const
{
	return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

// Matches the exact path without the query: "/a" also serves "/a?x=1". The same path again
// replaces its handler.
void LocalHttpServer::route(const QString &path, Handler handler)
{
	QMutexLocker lock(&d->mutex);
	d->routes.insert(path, std::move(handler));
}

QList<RecordedRequest> LocalHttpServer::requests() const
{
	QMutexLocker lock(&d->mutex);
	return d->requests;
}

} // namespace vto::test
