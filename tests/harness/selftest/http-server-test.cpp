/*
 * Runs LocalHttpServer on a loopback port and talks to it through Qt's network classes, or a bare
 * socket where the connection itself matters. The fixture starts a server for each test, and
 * send() turns one request into a finished Reply by running the event loop until the answer is in.
 * Tests add routes, send requests and then compare both the answers and the server's own record of
 * what it received. The last test covers RefusingPort, which holds a port that refuses connections
 * for as long as the object lives.
 */
#include <harness/http-server.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

struct Reply {
	bool finished = false;
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	// Stays 0 when no HTTP answer came, since a missing status attribute converts to 0.
	int status = 0;
	QByteArray body;
};

class HarnessHttpServer : public testing::Test {
protected:
	void SetUp() override
	{
		// The application object must exist before a request is sent, because replies arrive
		// through its event loop.
		app();
		// Requests go straight to the loopback address, whatever proxy the application or the
		// system is set to.
		network.setProxy(QNetworkProxy::NoProxy);
		ASSERT_GT(server.start(), 0);
	}

	// Sends one request and waits up to 5 s for it. A timeout does not fail the test here: it
	// leaves finished false, so a caller that needs a clear failure asserts on that first. The
	// reply is deleted on return, so everything needed is copied into the result.
	Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {},
		   const QList<std::pair<QByteArray, QByteArray>> &headers = {})
	{
		QNetworkRequest request(QUrl(server.baseUrl() + path));
		for (const auto &[name, value] : headers)
			request.setRawHeader(name, value);
		std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
		Reply result;
		result.finished = waitUntil([&] { return reply->isFinished(); }, 5s);
		result.error = reply->error();
		result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
		result.body = reply->readAll();
		return result;
	}

	QNetworkAccessManager network;
	LocalHttpServer server;
};

TEST_F(HarnessHttpServer, AnswersRoutedPathsAndGives404ToOthers)
{
	server.route("/hello", [](const QHttpServerRequest &) { return QHttpServerResponse("hi"); });

	const Reply routed = send("GET", "/hello");
	ASSERT_TRUE(routed.finished);
	EXPECT_EQ(routed.status, 200);
	EXPECT_EQ(routed.body, "hi");

	// A route answers for its exact path and not for what lies below it, so /hello does not catch
	// /hello/more.
	const Reply unrouted = send("GET", "/hello/more?x=1");
	ASSERT_TRUE(unrouted.finished);
	EXPECT_EQ(unrouted.status, 404);

	const QList<RecordedRequest> seen = server.requests();
	ASSERT_EQ(seen.size(), 2) << "unrouted requests are recorded too";
	EXPECT_EQ(seen[0].url.path(), "/hello");
	EXPECT_EQ(seen[1].url.path(), "/hello/more");
	EXPECT_EQ(QUrlQuery(seen[1].url).queryItemValue("x"), "1");
}

TEST_F(HarnessHttpServer, RecordsMethodHeadersAndBody)
{
	server.route("/echo", [](const QHttpServerRequest &request) {
		return QHttpServerResponse("application/octet-stream", request.body());
	});
	const Reply reply =
		send("POST", "/echo", "payload", {{"X-Custom-Header", "Value1"}, {"Content-Type", "application/json"}});
	ASSERT_TRUE(reply.finished);
	EXPECT_EQ(reply.status, 200);
	EXPECT_EQ(reply.body, "payload");

	const QList<RecordedRequest> seen = server.requests();
	ASSERT_EQ(seen.size(), 1);
	EXPECT_EQ(seen[0].method, "POST");
	EXPECT_EQ(seen[0].body, "payload");
	EXPECT_EQ(seen[0].headers.value("x-custom-header"), "Value1");
	EXPECT_EQ(seen[0].headers.value("content-type"), "application/json");
	// The recorded names are looked up by exact case, so a test must ask for them in lower case,
	// however the client wrote them.
	EXPECT_FALSE(seen[0].headers.contains("X-Custom-Header")) << "names are lower-cased";
}

TEST_F(HarnessHttpServer, RecordsEachMethodByName)
{
	for (const char *method : {"GET", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
		SCOPED_TRACE(method);
		ASSERT_TRUE(send(method, "/m").finished);
		// last() must not be called on an empty list, so a missing record has to end the test
		// here.
		ASSERT_FALSE(server.requests().isEmpty());
		EXPECT_EQ(server.requests().last().method, method);
	}
}

TEST_F(HarnessHttpServer, RouteCanBeAddedWhileRunning)
{
	// The first request proves the path had no route, so the 200 below can come from nothing but
	// the route added in between.
	EXPECT_EQ(send("GET", "/late").status, 404);
	server.route("/late", [](const QHttpServerRequest &) { return QHttpServerResponse("now"); });
	const Reply reply = send("GET", "/late");
	EXPECT_EQ(reply.status, 200);
	EXPECT_EQ(reply.body, "now");
}

TEST_F(HarnessHttpServer, StopClosesThePort)
{
	// Taken before stop(), after which port() is 0 and the old address could no longer be built.
	const QString oldBase = server.baseUrl();
	server.stop();
	EXPECT_EQ(server.port(), 0);

	std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(oldBase + "/"))));
	ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 5s));
	EXPECT_EQ(reply->error(), QNetworkReply::ConnectionRefusedError);

	ASSERT_GT(server.start(), 0) << "a stopped server can start again";
	// The 404 is an answer from the restarted server; a failed connection would give status 0.
	EXPECT_EQ(send("GET", "/again").status, 404);
}

// nginx's notifications read their answer until the connection closes.
TEST_F(HarnessHttpServer, ClosesTheConnectionWhenTheClientAsksAndOnlyThen)
{
	server.route("/notify", [](const QHttpServerRequest &) { return QHttpServerResponse("ok"); });
	struct Case {
		const char *request;
		bool closed;
	};
	for (const Case &c : {Case{"POST /notify HTTP/1.0\r\nConnection: Close\r\nContent-Length: 0\r\n\r\n", true},
			      Case{"GET /notify HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", false}}) {
		SCOPED_TRACE(c.request);
		QTcpSocket socket;
		socket.connectToHost(QHostAddress::LocalHost, quint16(server.port()));
		ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5s));
		socket.write(c.request);
		QByteArray answer;
		// Polled by waitUntil(): each call collects the bytes that have come so far and tells
		// whether the server has closed the connection.
		const auto readAll = [&] {
			answer += socket.readAll();
			return socket.state() == QAbstractSocket::UnconnectedState;
		};
		// The closing case returns as soon as the socket drops, with 5 s as the upper bound. The
		// open case has to run out its whole wait to pass, so that one is kept to 500 ms.
		EXPECT_EQ(waitUntil(readAll, c.closed ? 5s : 500ms), c.closed);
		answer += socket.readAll();
		EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
		EXPECT_TRUE(answer.endsWith("ok")) << answer.toStdString();
	}
}

TEST(HarnessRefusingPort, RefusesAtOnceAndNoServerTakesItWhileItLives)
{
	app(); // the socket's signals need the event loop
	quint16 port = 0;
	{
		const RefusingPort refusing;
		port = refusing.port();
		ASSERT_NE(port, 0);
		EXPECT_EQ(refusing.url(), QStringLiteral("http://127.0.0.1:%1").arg(port));

		QTcpSocket socket;
		// This value stands for no error yet, and the wait below ends once the signal has replaced
		// it.
		QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
		QObject::connect(&socket, &QAbstractSocket::errorOccurred,
				 [&](QAbstractSocket::SocketError e) { error = e; });
		socket.connectToHost(QHostAddress::LocalHost, port);
		ASSERT_TRUE(waitUntil([&] { return error != QAbstractSocket::UnknownSocketError; }, 2s));
		EXPECT_EQ(error, QAbstractSocket::ConnectionRefusedError);

		QTcpServer named;
		EXPECT_FALSE(named.listen(QHostAddress::LocalHost, port)) << "a server took the port by its number";
		// The fault it mends: the ports handed to servers that ask for any.
		std::vector<std::unique_ptr<QTcpServer>> servers;
		// The servers stay in the vector, so each keeps its port and the system must find another
		// for the next one. Closing them in turn could hand out the same few ports again and prove
		// little.
		for (int i = 0; i < 200; ++i) {
			servers.push_back(std::make_unique<QTcpServer>());
			ASSERT_TRUE(servers.back()->listen(QHostAddress::LocalHost, 0));
			EXPECT_NE(servers.back()->serverPort(), port) << "the port went to a server asking for any";
		}
	}
	// The inner block has ended, so both the holder and the 200 servers are gone before this one
	// asks for the port by number.
	QTcpServer after;
	EXPECT_TRUE(after.listen(QHostAddress::LocalHost, port)) << "the port is free once it has gone";
}

} // namespace
