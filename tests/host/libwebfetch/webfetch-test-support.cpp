/*
 * Records the outcome of HTTP requests for the tests and resets the HTTP library between them.
 * Calls::track() attaches recorders that share ownership of one Calls object; they append replies
 * under its mutex, and waitFinished() polls how many result callbacks have been recorded. The
 * readers return copies, so a test can inspect a list while late callbacks still append.
 * WebfetchTest starts a server for each test, and SilentServer stands for a peer that accepts but
 * does not answer.
 */
#include "webfetch-test-support.h"

#include <QHostAddress>

namespace webfetch_test {

vto::http::Request Calls::track(const std::shared_ptr<Calls> &calls, vto::http::Request request)
{
	return request.okResult([calls](const vto::http::Reply &reply) { calls->record(&Calls::okReplies, reply); })
		.failResult([calls](const vto::http::Reply &reply) { calls->record(&Calls::failReplies, reply); })
		.result([calls](const vto::http::Reply &reply) {
			calls->record(&Calls::anyReplies, reply);
			// record() has released the mutex by now. It is not recursive, so locking it before
			// that call would deadlock.
			std::lock_guard lock(calls->mutex);
			calls->callbackThreads.append(QThread::currentThread());
		});
}

void Calls::record(QList<vto::http::Reply> Calls::*list, const vto::http::Reply &reply)
{
	std::lock_guard lock(mutex);
	(this->*list).append(reply);
}

QList<vto::http::Reply> Calls::ok() const
{
	std::lock_guard lock(mutex);
	return okReplies;
}

QList<vto::http::Reply> Calls::fail() const
{
	std::lock_guard lock(mutex);
	return failReplies;
}

QList<vto::http::Reply> Calls::any() const
{
	std::lock_guard lock(mutex);
	return anyReplies;
}

QList<QThread *> Calls::threads() const
{
	std::lock_guard lock(mutex);
	return callbackThreads;
}

int Calls::finished() const
{
	std::lock_guard lock(mutex);
	return int(anyReplies.size());
}

bool Calls::waitFinished(int count, std::chrono::milliseconds timeout) const
{
	return vto::test::waitUntil([this, count] { return finished() >= count; }, timeout);
}

SilentServer::SilentServer()
{
	QObject::connect(&server, &QTcpServer::newConnection, [this] {
		// One signal may stand for several waiting connections, so they are taken until none is
		// left. The sockets stay children of the server, which deletes them.
		while (QTcpSocket *socket = server.nextPendingConnection())
			sockets.append(socket);
	});
	// Port 0 lets the system pick a free one, which port() reads back.
	server.listen(QHostAddress::LocalHost, 0);
}

int SilentServer::port() const
{
	return server.serverPort();
}

QUrl SilentServer::url(const QString &path) const
{
	return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

int SilentServer::connections() const
{
	return int(sockets.size());
}

void WebfetchTest::SetUp()
{
	vto::test::app();
	ASSERT_GT(server.start(), 0);
}

void WebfetchTest::TearDown()
{
	// Hooks, monitors and the headers factory are set through free functions, so destroying the
	// fixture would not remove them.
	vto::http::unhook({});
	vto::http::unmonitor({});
	for (const QString &id : vto::http::requestIds()) {
		vto::http::unhook(id);
		vto::http::unmonitor(id);
	}
	vto::http::setDefaultRequestHeadersFactory({});
	vto::http::shutdown();
}

QUrl WebfetchTest::url(const QString &path) const
{
	return QUrl(server.baseUrl() + path);
}

} // namespace webfetch_test
