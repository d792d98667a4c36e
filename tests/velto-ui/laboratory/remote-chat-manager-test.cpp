// Opening and closing the remote chat with the lab installed from a local
// lab host: the window's guide address, a page that loads from the page
// server and joins the relay with its cookie, one opening at a time, the
// pages closed with 1000 when the window goes, and the failure alert.
#include "lab-fixture.hpp"

#include "laboratory/RemoteChat/VTORemoteChatPageServer.h"
#include "laboratory/RemoteChat/VTORemoteChatView.h"
#include "laboratory/RemoteChat/VTORemoteChatWebSocketServer.h"
#include "laboratory/VTORemoteChatManage.h"
#include "locale.hpp"

#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/frontend-callbacks.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include <gmock/gmock.h>

#include <chrono>

using namespace std::chrono_literals;

namespace lab_test {
namespace {

// Notes each status change as text, "1096:off" for example, so that order and number of the calls
// can be compared in one list.
class StatusSpy : public vto_frontend_callbacks {
public:
	void vto_set_laboratory_status(const QString &labId, bool checked) override
	{
		statuses.append(labId + (checked ? ":on" : ":off"));
	}
	QStringList statuses;
};

// The chat manager is one instance for the whole program, so whatever a case opens or sets must be
// undone before the next one. The handlers capture this fixture and must not outlast it.
class RemoteChatTest : public LabTest {
protected:
	void SetUp() override
	{
		LabTest::SetUp();
		vto_frontend_set_callbacks_internal(&spy);
		// Takes the place of the alert dialog: the request is noted and answered with Ok at once,
		// so no case waits for a click.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.append(request);
			return int(QDialogButtonBox::Ok);
		});
		// An empty widget stands in for the web page. The address it was to load is all that the
		// cases need.
		VTORemoteChatView::setPageFactory([this](const QString &url, QWidget *parent) {
			shownUrl = url;
			return new QWidget(parent);
		});
		// 127.0.0.2 stands for the local-network address: 127.0.0.1 is never chosen.
		chat()->setAddressesForTesting(
			{QHostAddress::LocalHost, QHostAddress("::1"), QHostAddress("127.0.0.2")});
	}
	void TearDown() override
	{
		// Closing comes first, and its queued events run here, while the handlers and the spy they
		// may reach are still in place.
		chat()->closeRemoteChat();
		QCoreApplication::processEvents();
		chat()->setAddressesForTesting({});
		VTORemoteChatView::setPageFactory({});
		vto::alerts::clearHandler();
		vto_frontend_set_callbacks_internal(nullptr);
		LabTest::TearDown();
	}
	static VTORemoteChatManage *chat() { return VTORemoteChatManage::instance(); }

	// Both pages lie in the package's top folder, which the install drops, so the page server
	// finds them directly in the lab's folder.
	void installRemoteChat()
	{
		serve("/pkg/remoteChat.zip", makeZip({{"remoteChat/guidePage.html", "<html>guide</html>"},
						      {"remoteChat/index.html", "<html>chat</html>"}}));
		useCatalogue(
			{entry(1096, "ZIPType", "1.0.0", QJsonObject{{"downloadUrl", url("/pkg/remoteChat.zip")}})});
		ASSERT_TRUE(install("1096").ok);
	}

	// The raw answer to a GET; "no connection: ..." when none was made.
	QByteArray get(const QUrl &address)
	{
		// A bare socket shows the answer as sent, with its status line and line ends, which an
		// HTTP client would have taken apart.
		QTcpSocket socket;
		// A device on the network reaches the studio directly.
		socket.setProxy(QNetworkProxy::NoProxy);
		socket.connectToHost(address.host(), address.port());
		if (!socket.waitForConnected(2000))
			return socket.errorString().toUtf8().prepend("no connection: ");
		// Without scheme and authority only the path and query remain, as a request line needs
		// them.
		socket.write("GET " + address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\n\n");
		QByteArray reply;
		// The page server runs in this same thread, so the wait must turn the event loop for it to
		// answer. It ends when the server closes the connection, or after 3 s with what has come
		// so far.
		vto::test::waitUntil(
			[&] {
				reply += socket.readAll();
				return socket.state() == QAbstractSocket::UnconnectedState;
			},
			3s);
		return reply + socket.readAll();
	}

	StatusSpy spy;
	QList<vto::alerts::AlertRequest> alerts;
	QString shownUrl;
};

TEST_F(RemoteChatTest, OpensOnceWithItsGuidePageAndClosesEveryPageWhenItsWindowGoes)
{
	installRemoteChat();
	chat()->openRemoteChat();
	ASSERT_NE(chat()->view(), nullptr);
	ASSERT_NE(chat()->relay(), nullptr);
	ASSERT_NE(chat()->pageServer(), nullptr);
	EXPECT_TRUE(alerts.isEmpty());
	const QString token = chat()->pageServer()->token();
	// Only the length is checked; the value is read from the server and compared with the
	// addresses below.
	EXPECT_EQ(token.size(), 32);

	const QUrl guide(shownUrl);
	EXPECT_EQ(guide.host(), "127.0.0.2");
	EXPECT_EQ(guide.path(), "/" + token + "/guidePage.html");
	const QUrlQuery query(guide);
	// The chat page's address is itself a value within the guide's query, so it is encoded there
	// and needs full decoding before it can be parsed.
	const QUrl chatPage(query.queryItemValue("chatPageUrl", QUrl::FullyDecoded));
	EXPECT_EQ(chatPage.path(), "/" + token + "/index.html");
	EXPECT_EQ(query.queryItemValue("wsip"), "127.0.0.2");
	EXPECT_EQ(query.queryItemValue("wsport").toUInt(), chat()->relay()->port());

	const QByteArray page = get(chatPage);
	EXPECT_THAT(page.toStdString(), testing::StartsWith("HTTP/1.1 200 OK\nContent-Type: text/html;\n"));
	EXPECT_TRUE(page.endsWith("<html>chat</html>"));

	// The page's handshake: the cookie it was given, its server's origin.
	QWebSocket socket;
	QList<QJsonObject> received;
	QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &text) {
		received.append(QJsonDocument::fromJson(text.toUtf8()).object());
	});
	QNetworkRequest handshake(QUrl(QStringLiteral("ws://127.0.0.2:%1/").arg(query.queryItemValue("wsport"))));
	handshake.setRawHeader("Cookie", (VTORemoteChatPageServer::cookieName() + "=" + token).toUtf8());
	// The port is that of the page server, since the origin names where the page came from; the
	// socket itself goes to the relay's port.
	handshake.setRawHeader("Origin", QStringLiteral("http://127.0.0.2:%1").arg(chatPage.port()).toUtf8());
	socket.open(handshake);
	// The relay speaks first: these two messages come without the page having sent anything, the
	// stored data before the live status.
	ASSERT_TRUE(vto::test::waitUntil([&] { return received.size() >= 2; }, 5s));
	EXPECT_EQ(received[0].value("type").toString(), "storageData");
	EXPECT_EQ(received[1].value("type").toString(), "liveStatus");
	EXPECT_FALSE(received[1].value("data").toObject().value("isLiving").toBool());

	VTORemoteChatView *first = chat()->view();
	chat()->openRemoteChat();
	EXPECT_EQ(chat()->view(), first) << "a second opening brings the window forward";
	// The same token also means that the page server was not started anew, which would have cut
	// off pages already open.
	EXPECT_EQ(chat()->pageServer()->token(), token);

	bool closed = false;
	QObject::connect(&socket, &QWebSocket::disconnected, [&] { closed = true; });
	chat()->closeRemoteChat();
	// The window and the socket both go through the event loop, so neither is gone when
	// closeRemoteChat() returns.
	ASSERT_TRUE(vto::test::waitUntil([&] { return closed && !chat()->view(); }, 5s));
	EXPECT_EQ(socket.closeCode(), QWebSocketProtocol::CloseCodeNormal);
	EXPECT_EQ(chat()->relay(), nullptr);
	EXPECT_EQ(chat()->pageServer(), nullptr);
	EXPECT_TRUE(get(chatPage).startsWith("no connection")) << "the page server is gone";
}

TEST_F(RemoteChatTest, WithoutALocalNetworkAddressOrTheLabItShowsTheFailureAlert)
{
	// Nothing is installed yet, so this opening fails although SetUp provides a usable address.
	chat()->openRemoteChat();
	ASSERT_EQ(alerts.size(), 1) << "the lab is not installed";
	EXPECT_EQ(alerts[0].message, lookup_text("laboratory.item.open.other.reason.failed.text"));
	// The lab's switch is set back as well, so it does not show as on after the failure.
	EXPECT_EQ(spy.statuses, QStringList{"1096:off"});

	installRemoteChat();
	// Now the lab is there and only the address is lacking, which tells this cause apart from the
	// first. Nothing may be left running after it.
	chat()->setAddressesForTesting({QHostAddress::LocalHost, QHostAddress("::1")});
	chat()->openRemoteChat();
	ASSERT_EQ(alerts.size(), 2) << "only the loopback";
	EXPECT_EQ(chat()->view(), nullptr);
	EXPECT_EQ(chat()->relay(), nullptr);
	EXPECT_EQ(chat()->pageServer(), nullptr);
}

// The child half of the private-network cases: started by them inside
// `unshare -rn`, with VTO_LAB_NETNS naming the network it was given.
constexpr const char *k_netns_variable = "VTO_LAB_NETNS";

// Skipped in an ordinary run, where the variable is not set.
TEST_F(RemoteChatTest, NetworkChild)
{
	const QByteArray network = qgetenv(k_netns_variable);
	if (network.isEmpty())
		GTEST_SKIP() << "run by the private-network cases only";
	// Undoes the list from SetUp: with an empty one the addresses come from the network
	// interfaces, which is what this case is about.
	chat()->setAddressesForTesting({});
	installRemoteChat();
	chat()->openRemoteChat();
	if (network == "lo") {
		ASSERT_EQ(alerts.size(), 1);
		EXPECT_EQ(chat()->relay(), nullptr);
		EXPECT_EQ(chat()->pageServer(), nullptr);
		return;
	}
	ASSERT_TRUE(alerts.isEmpty());
	const QUrl guide(shownUrl);
	EXPECT_EQ(guide.host(), "10.9.0.1");
	const QUrlQuery query(guide);
	const QUrl chatPage(query.queryItemValue("chatPageUrl", QUrl::FullyDecoded));
	const QByteArray chatReply = get(chatPage);
	EXPECT_TRUE(chatReply.endsWith("<html>chat</html>")) << chatReply.toStdString();
	// Same host and port, but a path without the token in front.
	QUrl foreign = chatPage;
	foreign.setPath("/index.html");
	EXPECT_TRUE(get(foreign).startsWith("HTTP/1.1 403")) << "no token";

	QWebSocket socket;
	socket.setProxy(QNetworkProxy::NoProxy);
	QStringList types;
	QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &text) {
		types.append(QJsonDocument::fromJson(text.toUtf8()).object().value("type").toString());
	});
	QNetworkRequest handshake(QUrl(QStringLiteral("ws://10.9.0.1:%1/").arg(query.queryItemValue("wsport"))));
	// No origin is given here; the cookie with the token is enough to join.
	handshake.setRawHeader("Cookie",
			       (VTORemoteChatPageServer::cookieName() + "=" + chat()->pageServer()->token()).toUtf8());
	socket.open(handshake);
	ASSERT_TRUE(vto::test::waitUntil([&] { return types.size() >= 2; }, 5s));
	// Only the first two are compared, since more messages may have arrived by then.
	EXPECT_EQ(types.mid(0, 2), (QStringList{"storageData", "liveStatus"}));
	chat()->closeRemoteChat();
	EXPECT_TRUE(vto::test::waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5s));
	EXPECT_EQ(socket.closeCode(), QWebSocketProtocol::CloseCodeNormal);
}

TEST(RemoteChatNetwork, OnALocalNetworkOrOnlyTheLoopback)
{
	struct Case {
		const char *network;
		const char *setUp;
	};
	// The pair v0 and v1 lies entirely within the private network. Only v0 has an address, and
	// both ends are brought up because a veth end has no link while its peer is down.
	const Case cases[] = {
		{"veth", "ip link set lo up && ip link add v0 type veth peer name v1 && "
			 "ip addr add 10.9.0.1/24 dev v0 && ip link set v0 up && ip link set v1 up"},
		{"lo", "ip link set lo up"},
	};
	for (const Case &c : cases) {
		QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
		env.insert(k_netns_variable, c.network);
		// -r makes the user root within a new user namespace and -n gives it an empty network, so
		// the ip commands need no real privileges. After the script, sh takes the program as $0
		// and the filter as $1. exec replaces the shell, so the exit code is the test's own.
		const vto::test::ProcessResult child = vto::test::runProcess(
			"unshare",
			{"-rn", "sh", "-c", QString::fromLatin1(c.setUp) + " && exec \"$0\" \"$1\"",
			 // This program, whether or not a case before made the application.
			 QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
			 "--gtest_filter=RemoteChatTest.NetworkChild"},
			90s, env);
		ASSERT_TRUE(child.started) << c.network;
		EXPECT_EQ(child.exitCode, 0) << c.network << "\n" << child.out.right(3000).toStdString();
		// A skipped case, or a filter that matches nothing, also exits with 0 but reports no
		// passed test.
		EXPECT_TRUE(child.out.contains("[  PASSED  ] 1 test")) << c.network;
	}
}

} // namespace
} // namespace lab_test
