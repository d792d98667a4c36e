// The remote chat's page server over raw sockets on 127.0.0.1: the token in
// every page address, the answers for missing, outside and malformed
// requests, and the bounds of a line and of a connection.
#include "laboratory/RemoteChat/VTORemoteChatPageServer.h"
#include "laboratory/VTOLaboratoryManage.h"

#include <harness/test-env.h>

#include <QTcpSocket>

#include <gmock/gmock.h>

#include <chrono>

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

namespace remote_chat_test {
namespace {

// Gives each test its own package folder, token and listening server. The folder sits one level
// below the temporary base, so that there is a real file just outside it to ask for.
class PageServerTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		const QString base = vto::test::makeTempDir("remote");
		folder = base + "/package";
		ASSERT_TRUE(vto::test::writeFile(folder + "/index.html", "<html>chat</html>"));
		ASSERT_TRUE(vto::test::writeFile(folder + "/js/app.js", "var a = 1;"));
		// The file really exists, so a 404 for ../secret.txt shows that the path was refused, not
		// that nothing was there.
		ASSERT_TRUE(vto::test::writeFile(base + "/secret.txt", "secret"));
		// The link's own path is inside the package and only its target is outside, so a check of
		// the path text alone would serve it.
		ASSERT_TRUE(QFile::link(base + "/secret.txt", folder + "/leak.txt"));
		token = VTORemoteChatPageServer::newToken();
		server = std::make_unique<VTORemoteChatPageServer>(folder, token);
		ASSERT_TRUE(server->listen(QHostAddress::LocalHost));
	}

	// Sends data and reads until the server closes (bounded).
	QByteArray exchange(const QByteArray &data, bool *closed = nullptr)
	{
		QTcpSocket socket;
		socket.connectToHost(QHostAddress::LocalHost, server->port());
		if (!socket.waitForConnected(2000))
			return "not connected";
		socket.write(data);
		QByteArray reply;
		const bool ended = vto::test::waitUntil(
			[&] {
				reply += socket.readAll();
				return socket.state() == QAbstractSocket::UnconnectedState;
			},
			3s);
		reply += socket.readAll();
		if (closed)
			*closed = ended;
		return reply;
	}

	QString folder;
	QString token;
	std::unique_ptr<VTORemoteChatPageServer> server;
};

TEST_F(PageServerTest, ServesThePackageOnlyUnderItsToken)
{
	const QByteArray t = token.toUtf8();
	const QByteArray page = exchange("GET /" + t + "/index.html HTTP/1.1\nHost: x\n\n");
	EXPECT_THAT(page.toStdString(), StartsWith("HTTP/1.1 200 OK\nContent-Type: text/html;\n"));
	EXPECT_THAT(page.toStdString(), HasSubstr("Set-Cookie: veltoRemoteChatToken=" + t.toStdString() +
						  "; Path=/; HttpOnly; SameSite=Strict\n"));
	EXPECT_TRUE(page.endsWith("\n\n<html>chat</html>"));

	struct Case {
		QByteArray request;
		const char *status;
	};
	// Each request stops after its request line, with no headers or empty line, and must still be
	// answered. The 32 zeros have a token's length, so their 403 rests on the value. In
	// /js/../../secret.txt the first .. only undoes js and the second leaves the package. Leading
	// empty lines and a query are accepted, but a missing version or a second space is malformed.
	const Case cases[] = {
		{"GET /" + t + "/js/app.js?x=1 HTTP/1.1\n", "HTTP/1.1 200 OK\n"},
		{"\n\nPOST /" + t + "/index.html HTTP/1.1\n", "HTTP/1.1 200 OK\n"},
		{"GET /index.html HTTP/1.1\n", "HTTP/1.1 403 Forbidden\n"},
		{"GET /" + QByteArray(32, '0') + "/index.html HTTP/1.1\n", "HTTP/1.1 403 Forbidden\n"},
		{"GET /" + t + "/../secret.txt HTTP/1.1\n", "HTTP/1.1 404 Not Found\n"},
		{"GET /" + t + "/js/../../secret.txt HTTP/1.1\n", "HTTP/1.1 404 Not Found\n"},
		{"GET /" + t + "/leak.txt HTTP/1.1\n", "HTTP/1.1 404 Not Found\n"},
		{"GET /" + t + "/missing.html HTTP/1.1\n", "HTTP/1.1 404 Not Found\n"},
		{"GET /" + t + "/index.html\n", "HTTP/1.1 400 Bad Request\n"},
		{"GET  /" + t + "/index.html HTTP/1.1\n", "HTTP/1.1 400 Bad Request\n"},
	};
	for (const Case &c : cases) {
		bool closed = false;
		const QByteArray reply = exchange(c.request, &closed);
		EXPECT_THAT(reply.toStdString(), StartsWith(c.status)) << c.request.toStdString();
		EXPECT_TRUE(closed) << c.request.toStdString();
		// Some requested paths contain this word too, so an error answer that echoed the path
		// would also fail.
		EXPECT_THAT(reply.toStdString(), testing::Not(HasSubstr("secret"))) << c.request.toStdString();
	}
}

TEST_F(PageServerTest, ClosesLongLinesAndIdleConnections)
{
	server->setLimits(8 * 1024, 300);
	bool closed = false;
	// The 9221 bytes hold no newline, so the server has to give up once past 8192 instead of
	// waiting for the line to end.
	EXPECT_THAT(exchange("GET /" + QByteArray(9 * 1024, 'a'), &closed).toStdString(),
		    StartsWith("HTTP/1.1 400 Bad Request\n"));
	EXPECT_TRUE(closed);

	QTcpSocket idle;
	idle.connectToHost(QHostAddress::LocalHost, server->port());
	ASSERT_TRUE(idle.waitForConnected(2000));
	// An unfinished request line: nothing more is sent and the test does not close the socket, so
	// the end must come from the server.
	idle.write("GET /");
	EXPECT_TRUE(vto::test::waitUntil([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 3s));
}

// The order of the list decides: loop and v6 are passed over, and lan wins because it stands
// before other. When nothing is left the answer is a null address, not the loopback.
TEST(PageServerAddress, TakesTheFirstIPv4AddressBesideTheLoopback)
{
	const QHostAddress loop(QHostAddress::LocalHost);
	const QHostAddress lan("10.9.0.1");
	const QHostAddress other("192.168.1.4");
	const QHostAddress v6("fe80::1");
	EXPECT_EQ(VTORemoteChatPageServer::chooseAddress({loop, v6, lan, other}), lan);
	EXPECT_TRUE(VTORemoteChatPageServer::chooseAddress({loop, v6}).isNull());
	EXPECT_TRUE(VTORemoteChatPageServer::chooseAddress({}).isNull());
	EXPECT_EQ(VTORemoteChatPageServer::newToken().size(), 32);
	EXPECT_NE(VTORemoteChatPageServer::newToken(), VTORemoteChatPageServer::newToken());
}

} // namespace
} // namespace remote_chat_test
