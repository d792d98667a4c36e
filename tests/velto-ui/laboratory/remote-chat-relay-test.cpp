// The remote chat's WebSocket relay with real QWebSocket pages on 127.0.0.1:
// who is let in, the order of the first messages, chat items between pages,
// the common terms on disk, and the bounds of a message.
#include "lab-fixture.hpp"

#include "laboratory/RemoteChat/VTORemoteChatPageServer.h"
#include "laboratory/RemoteChat/VTORemoteChatWebSocketServer.h"
#include "laboratory/VTORemoteChatManage.h"

#include <harness/test-env.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QWebSocket>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace lab_test {
namespace {

// A page: its socket and what it received.
struct Page {
	QWebSocket socket;
	QList<QJsonObject> received;
	bool closed = false;
	QWebSocketProtocol::CloseCode closeCode = QWebSocketProtocol::CloseCodeNormal;

	// Both handlers capture this, so a Page must stay where it was built, which the unique_ptr
	// from openPage ensures.
	Page()
	{
		QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
			// Text that is not a JSON object is recorded as an empty object, so it still counts in
			// received and shows as an empty type.
			received.append(QJsonDocument::fromJson(text.toUtf8()).object());
		});
		QObject::connect(&socket, &QWebSocket::disconnected, [this] {
			closed = true;
			closeCode = socket.closeCode();
		});
	}
	QStringList types() const
	{
		QStringList list;
		for (const QJsonObject &message : received)
			list.append(message.value("type").toString());
		return list;
	}
};

// Runs a real relay wired to VTORemoteChatManage by the handlers in SetUp, so a page's text
// travels from the socket through the relay's signal to the manager, and saved terms end up under
// root().
class RemoteChatRelayTest : public LabTest {
protected:
	void SetUp() override
	{
		LabTest::SetUp();
		token = VTORemoteChatPageServer::newToken();
		relay = std::make_unique<VTORemoteChatWebSocketServer>("RC_WebSocketServer", token);
		relay->setPageOrigin("http://127.0.0.1:4321");
		QJsonObject terms;
		VTORemoteChatManage::instance()->readCommonTerms(terms);
		relay->setCommonTerms(QJsonObject{{"hello", "Hello!"}}, [](const QJsonObject &saved) {
			VTORemoteChatManage::instance()->saveCommonTerms(saved);
		});
		// What the manager does for a new page and for what pages send.
		QObject::connect(relay.get(), &VTORemoteChatWebSocketServer::signal_conncted, [this] {
			// The terms are expected ahead of this event, so the relay must have sent storageData
			// by the time it raises the signal.
			relay->sendEvent("liveStatus", QJsonObject{{"isLiving", false}});
		});
		QObject::connect(relay.get(), &VTORemoteChatWebSocketServer::signal_textMessageReceived,
				 [this](const QString &, uint, const QString &message) {
					 VTORemoteChatManage::instance()->onClientTextMessage(relay.get(), message);
				 });
		// Listening comes last, when the origin, the terms and both handlers are in place for the
		// first page.
		ASSERT_TRUE(relay->startServer(QHostAddress::LocalHost));
	}
	void TearDown() override
	{
		// The relay's handlers use the manager and save under root(), so it goes before the base
		// fixture is torn down.
		relay.reset();
		LabTest::TearDown();
	}

	// Opens a page with the given cookie, query and origin.
	std::unique_ptr<Page> openPage(const QByteArray &cookie, const QString &query = {},
				       const QByteArray &origin = "http://127.0.0.1:4321")
	{
		auto page = std::make_unique<Page>();
		// The query is pasted in as it is, so it has to bring its own question mark.
		QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/%2").arg(relay->port()).arg(query)));
		if (!cookie.isEmpty())
			request.setRawHeader("Cookie", cookie);
		if (!origin.isEmpty())
			request.setRawHeader("Origin", origin);
		// Returns before the handshake is done; callers wait on received or closed.
		page->socket.open(request);
		return page;
	}
	// The token stands behind another cookie, so the relay has to find it by name and not at the
	// start of the header.
	QByteArray cookie() const { return "theme=dark; veltoRemoteChatToken=" + token.toUtf8(); }

	QString token;
	std::unique_ptr<VTORemoteChatWebSocketServer> relay;
};

TEST_F(RemoteChatRelayTest, APageWithTheTokenGetsTheTermsThenTheLiveStatus)
{
	auto page = openPage(cookie());
	ASSERT_TRUE(vto::test::waitUntil([&] { return page->received.size() >= 2; }, 5s));
	EXPECT_EQ(page->types().mid(0, 2), (QStringList{"storageData", "liveStatus"}));
	EXPECT_EQ(page->received[0].value("data").toObject(), (QJsonObject{{"hello", "Hello!"}}));

	auto byQuery = openPage({}, "?token=" + token, {});
	EXPECT_TRUE(vto::test::waitUntil([&] { return byQuery->received.size() >= 2; }, 5s))
		<< "the token may come as a query, and a handshake without Origin is a device's";
}

TEST_F(RemoteChatRelayTest, PagesWithoutTheTokenOrFromAnotherOriginAreRefused)
{
	struct Case {
		const char *what;
		QByteArray cookie;
		QString query;
		QByteArray origin;
	};
	// Each row spoils one thing. The other token has the right length of 32, and in the last row
	// the token is right and only the port differs, 9 for 4321, so a valid token does not make up
	// for a foreign origin.
	const Case cases[] = {
		{"no token", {}, {}, "http://127.0.0.1:4321"},
		{"another token", "veltoRemoteChatToken=" + QByteArray(32, 'a'), {}, "http://127.0.0.1:4321"},
		{"another origin", cookie(), {}, "http://evil.example"},
		{"another origin with the query", {}, "?token=" + token, "http://127.0.0.1:9"},
	};
	for (const Case &c : cases) {
		auto page = openPage(c.cookie, c.query, c.origin);
		ASSERT_TRUE(vto::test::waitUntil([&] { return page->closed; }, 5s)) << c.what;
		EXPECT_TRUE(page->received.isEmpty()) << c.what;
	}
	EXPECT_EQ(relay->clientCount(), 0);
}

TEST_F(RemoteChatRelayTest, ChatItemsReachEveryPageAndTermsAreStored)
{
	auto a = openPage(cookie());
	auto b = openPage(cookie());
	// Both opening messages must be in before the lists are cleared, or a late one would take the
	// place of the chat item at received[0].
	ASSERT_TRUE(vto::test::waitUntil([&] { return a->received.size() >= 2 && b->received.size() >= 2; }, 5s));
	a->received.clear();
	b->received.clear();

	// The type a page sends differs from the one pages receive: localChatMessageSend comes back as
	// localChatMessage, to the sender as well.
	a->socket.sendTextMessage(R"({"type":"localChatMessageSend","data":{"text":"hi"},"from":"phone"})");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !a->received.isEmpty() && !b->received.isEmpty(); }, 5s));
	for (Page *page : {a.get(), b.get()}) {
		EXPECT_EQ(page->received[0].value("type").toString(), "localChatMessage");
		EXPECT_EQ(page->received[0].value("data").toObject().value("text").toString(), "hi");
		EXPECT_EQ(page->received[0].value("from").toString(), "phone") << "the page's own keys stay";
	}

	a->received.clear();
	b->received.clear();
	b->socket.sendTextMessage(R"({"type":"storageUpdate","data":{"bye":"Bye!"}})");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !a->received.isEmpty(); }, 5s));
	EXPECT_EQ(a->types(), QStringList{"storageData"});
	// The update replaces the stored terms instead of merging, so hello is gone. Nothing waits for
	// the file here, so it must be written by the time a hears of the change.
	EXPECT_EQ(QJsonDocument::fromJson(vto::test::readFile(root() + "/commonTerms.json")).object(),
		  (QJsonObject{{"bye", "Bye!"}}));

	QJsonObject big;
	// 307200 characters, well over the bound of 65536 bytes.
	big.insert("text", QString(300 * 1024, 'x'));
	const QByteArray before = vto::test::readFile(root() + "/commonTerms.json");
	auto c = openPage(cookie());
	ASSERT_TRUE(vto::test::waitUntil([&] { return c->received.size() >= 2; }, 5s));
	c->socket.sendTextMessage(QString::fromUtf8(
		QJsonDocument(QJsonObject{{"type", "storageUpdate"}, {"data", big}}).toJson(QJsonDocument::Compact)));
	EXPECT_TRUE(vto::test::waitUntil([&] { return c->closed; }, 5s)) << "a message over 64 KiB ends the page";
	// The message is dropped whole: had it been stored before the close, the file would hold big.
	EXPECT_EQ(vto::test::readFile(root() + "/commonTerms.json"), before);
}

TEST(RemoteChatBodies, ChatTextsCarryOnlyTheMessageAndThePlatform)
{
	const QJsonObject sent{{"message", "hello"}, {"platform", "youtube"}, {"token", "steal"}, {"url", "x"}};
	EXPECT_EQ(VTORemoteChatManage::chatPostBody(sent),
		  (QJsonObject{{"message", "hello"}, {"platform", "youtube"}}));
	EXPECT_EQ(VTORemoteChatManage::noticePostBody(sent, "b7"),
		  (QJsonObject{{"message", "hello"}, {"platform", "youtube"}, {"broadcastId", "b7"}}));
	// A text over 500 characters is refused with an empty body, not cut; 500 itself passes.
	EXPECT_TRUE(VTORemoteChatManage::chatPostBody(QJsonObject{{"message", QString(501, 'a')}}).isEmpty());
	EXPECT_TRUE(VTORemoteChatManage::chatPostBody(QJsonObject{{"platform", "x"}}).isEmpty());
	// Two keys although only message was given: platform is in the body even when the page names
	// none.
	EXPECT_EQ(VTORemoteChatManage::chatPostBody(QJsonObject{{"message", QString(500, 'a')}}).size(), 2);
}

TEST(RemoteChatBodies, TheLiveStatusKeepsThePagesDataButNoPlatformSecret)
{
	const QJsonObject init{
		{"hasRtmp", false},
		{"videoSeq", 88},
		{"videoSeqs", QJsonArray{88, 89}},
		{"platforms",
		 QJsonArray{QJsonObject{{"name", "YOUTUBE"}, {"accessToken", "ya29.secret"}, {"videoSeq", 88}},
			    QJsonObject{{"name", "AFREECATV"},
					{"userId", "u1"},
					{"isPrivate", true},
					{"cookie", "PdboxTicket=secret"},
					{"streamKey", "live_secret"}}}}};
	// From the platform entries accessToken, cookie and streamKey are gone, while name, videoSeq,
	// userId and isPrivate stay; the entries keep their order and the other top-level values are
	// unchanged.
	const QJsonObject expected{
		{"hasRtmp", false},
		{"videoSeq", 88},
		{"videoSeqs", QJsonArray{88, 89}},
		{"platforms", QJsonArray{QJsonObject{{"name", "YOUTUBE"}, {"videoSeq", 88}},
					 QJsonObject{{"name", "AFREECATV"}, {"userId", "u1"}, {"isPrivate", true}}}}};
	EXPECT_EQ(VTORemoteChatManage::livePageData(init), expected);
	const QJsonObject none{{"hasRtmp", false}, {"videoSeq", 0}, {"videoSeqs", QJsonArray{0}}};
	EXPECT_EQ(VTORemoteChatManage::livePageData(none), none) << "no live, no platforms list";
}

} // namespace
} // namespace lab_test
