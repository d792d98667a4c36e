// The studio's web pages and the platform core: requests sent through the
// front-end API as a page's bridge sends them, the events each page gets,
// and the chat lines written to a local back end. A page that is not one of
// the studio's own may ask for nothing and never sees a token.

#include "live-checks-fixture.hpp"
#include "live-fixture.hpp"

#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"

#include <harness/http-server.h>

#include <host-api/frontend-events.h>
#include <host-api/settings.h>

#include <libwidgetkit/ChannelDefines.h>
#include <velto-backend/backend.h>

#include <QFile>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>

namespace live_test {
namespace {

// A service whose chat the pages may write to.
class ChatPlatform : public FakePlatform {
public:
	ChatPlatform(int type, const char *token, int started) : FakePlatform(type, &none)
	{
		setChannelInfo({{"access_token", token}});
		liveStartResult = started;
	}
	bool canSendWebChat() const override { return true; }
	std::map<std::string, Script> none;
};

struct PageGot {
	QString event;
	QJsonObject message;
};

class WebChannelTest : public LiveTest {
public:
	void SetUp() override
	{
		LiveTest::SetUp();
		ASSERT_GT(backend.start(), 0);
		settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);
		vto_set_velto_cookie_value("QUIB_SES", "Session-Cookie-777");
		own = vto_frontend_add_page_sink(
			{"chat", true, [this](const QString &e, const QString &m) {
				 ownGot.push_back({e, QJsonDocument::fromJson(m.toUtf8()).object()});
			 }});
		foreign = vto_frontend_add_page_sink(
			{"custom dock", false, [this](const QString &e, const QString &m) {
				 foreignGot.push_back({e, QJsonDocument::fromJson(m.toUtf8()).object()});
			 }});
		VTOPlatformVelto::instance()->setLiveSeq(false, 61);
	}
	void TearDown() override
	{
		vto_frontend_remove_page_sink(own);
		vto_frontend_remove_page_sink(foreign);
		vto_set_velto_cookie_value("QUIB_SES", {});
		api->setActivePlatformsForTesting({}, {});
		api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		VTOPlatformVelto::instance()->setLiveSeq(false, 0);
		VTOPlatformVelto::instance()->setLiveSeq(true, 0);
		vto::settings::useFile({});
		LiveTest::TearDown();
	}
	// As a page's bridge hands a request on; handled on this thread.
	void request(int page, const QByteArray &text)
	{
		vto_frontend_web_invoke(page, QString::fromUtf8(text));
		ASSERT_TRUE(vto::test::drainEvents(2));
	}
	static std::vector<QString> types(const std::vector<PageGot> &got)
	{
		std::vector<QString> out;
		for (const PageGot &r : got)
			out.push_back(r.message.value("type").toString());
		return out;
	}

	// The studio's own YouTube platform, as the channel store makes it.
	VTOPlatformYoutube *addYoutube(const QString &uuid, const QVariantMap &values)
	{
		api->setPlatformFactory({});
		addChannel(uuid, "Tube", 1, 0, QStringLiteral("YouTube"));
		for (auto it = values.begin(); it != values.end(); ++it)
			store->setChannelInfoValue(uuid, it.key(), it.value());
		EXPECT_TRUE(settle());
		auto *youtube = qobject_cast<VTOPlatformYoutube *>(api->getExistedPlatformById(uuid));
		if (youtube)
			youtube->syncChannelInfo();
		return youtube;
	}

	vto::backend::Backend backend;
	QString settings;
	int own = 0;
	int foreign = 0;
	std::vector<PageGot> ownGot;
	std::vector<PageGot> foreignGot;
};

TEST_F(WebChannelTest, AnOwnPageReadyDuringALiveGetsInitWithTheStartedPlatformsAndOthersNothing)
{
	ChatPlatform twitch(1, "twitch-token-1", 1), facebook(3, "fb-token-2", 0), rtmp(0, "", 1);
	api->setActivePlatformsForTesting({&twitch, &facebook, &rtmp}, {});
	api->setLiveStatusForTesting(VTOPlatformApi::Prepared);
	request(own, R"({"type":"onReady"})");
	EXPECT_TRUE(ownGot.empty()) << "not live yet";

	api->setLiveStatusForTesting(VTOPlatformApi::Living);
	request(foreign, R"({"type":"onReady"})");
	EXPECT_TRUE(ownGot.empty() && foreignGot.empty()) << "a foreign page asks for nothing";
	request(own, R"({"type":"onReady"})");
	ASSERT_EQ(ownGot.size(), 1u);
	EXPECT_EQ(ownGot.front().event, "velto_events");
	const QJsonObject expected{
		{"type", "init"},
		{"data", QJsonObject{{"hasRtmp", false},
				     {"videoSeq", 61},
				     {"videoSeqs", QJsonArray{61}},
				     {"platforms", QJsonArray{QJsonObject{{"name", "TWITCH"},
									  {"accessToken", "twitch-token-1"},
									  {"videoSeq", 61}}}}}}};
	EXPECT_EQ(ownGot.front().message, expected);
	EXPECT_TRUE(foreignGot.empty()) << "the init event carries tokens";

	// Dual output: both sequences, even one that is 0.
	vto_set_dual_output_on(true);
	ownGot.clear();
	request(own, R"({"type":"onReady"})");
	ASSERT_EQ(ownGot.size(), 1u);
	EXPECT_EQ(ownGot.front().message.value("data").toObject().value("videoSeqs").toArray(), (QJsonArray{61, 0}));
}

TEST_F(WebChannelTest, ATokenRequestOfAnOwnPageRefreshesAndAFailedOneClosesThatChat)
{
	ChatPlatform twitch(1, "twitch-token-1", 1);
	addChannel("{w}", "Twitchy", 1, 0, QStringLiteral("Twitch"));
	VTOPlatformBase *platform = api->getExistedPlatformById(QStringLiteral("{w}"));
	ASSERT_TRUE(platform);
	request(foreign, R"({"type":"token","data":"{\"platform\":\"twitch\"}"})");
	EXPECT_EQ(platform->tokenRefreshState, 0) << "a foreign page refreshes nothing";
	EXPECT_TRUE(foreignGot.empty());

	// Twitch cannot renew during a live: the pages close its chat.
	request(own, R"({"type":"token","data":"{\"platform\":\"twitch\"}"})");
	EXPECT_EQ(platform->tokenRefreshState, 2);
	ASSERT_EQ(types(ownGot), std::vector<QString>{"platform_close"});
	EXPECT_EQ(ownGot.front().message.value("data").toObject(), (QJsonObject{{"platform", "TWITCH"}}));
	EXPECT_EQ(types(foreignGot), std::vector<QString>{"platform_close"}) << "no token in it";
	ownGot.clear();
	request(own, R"({"type":"Token","data":{"platform":"twitch"}})");
	EXPECT_TRUE(ownGot.empty()) << "the type is compared exactly";

	// A granted token goes to the own pages alone.
	foreignGot.clear();
	api->sendWebToken(&twitch);
	ASSERT_EQ(types(ownGot), std::vector<QString>{"token"});
	EXPECT_EQ(ownGot.front().message.value("data").toObject(),
		  (QJsonObject{{"platform", "TWITCH"}, {"token", "twitch-token-1"}}));
	EXPECT_TRUE(foreignGot.empty());
}

TEST_F(WebChannelTest, ATokenRequestWhoseRefreshSucceedsGivesTheNewTokenToOwnPagesAlone)
{
	// YouTube's token endpoint on a local server.
	vto::test::LocalHttpServer google;
	google.route("/token", [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json",
					   QByteArray(R"({"access_token":"renewed-yt-token-4","expires_in":3600})"));
	});
	ASSERT_GT(google.start(), 0);
	{
		QFile file(settings);
		ASSERT_TRUE(file.open(QIODevice::Append));
		file.write("[youtube]\ntoken_url=" + google.baseUrl().toUtf8() +
			   "/token\nclient_id=cid\nclient_secret=cs\n");
	}
	vto::settings::reload();
	// Live 61 was never started at this back end: it takes the token as for a live of its own.
	backend.script("/live/61/token", {{200, R"({"code":0})"}});
	VTOPlatformYoutube *youtube =
		addYoutube("{y}", {{g_channelToken, "old-yt-token"}, {g_refreshToken, "rt-yt-token"}});
	ASSERT_TRUE(youtube);
	youtube->simulcastSeq = 311;

	request(foreign, R"({"type":"token","data":"{\"platform\":\"youtube\"}"})");
	ASSERT_TRUE(vto::test::drainEvents(4));
	EXPECT_TRUE(google.requests().isEmpty()) << "a foreign page refreshes nothing";

	request(own, R"({"type":"token","data":"{\"platform\":\"youtube\"}"})");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !ownGot.empty(); }, 10s));
	ASSERT_EQ(types(ownGot), std::vector<QString>{"token"});
	EXPECT_EQ(ownGot.front().message.value("data").toObject(),
		  (QJsonObject{{"platform", "YOUTUBE"}, {"token", "renewed-yt-token-4"}}));
	EXPECT_TRUE(foreignGot.empty()) << "the token event is for the studio's own pages";
	EXPECT_EQ(youtube->tokenRefreshState, 0);
	// The renewed token was registered for the live before the pages got it.
	const QList<vto::backend::ReceivedRequest> registered = backend.requestsTo("/live/61/token");
	ASSERT_EQ(registered.size(), 1);
	EXPECT_EQ(registered.first().json.value("accessToken").toString(), "renewed-yt-token-4");
	EXPECT_EQ(registered.first().json.value("simulcastSeq").toInt(), 311);
}

TEST_F(WebChannelTest, APrivateYouTubeBroadcastIsLeftOutOfTheChatWrites)
{
	ChatPlatform twitch(1, "twitch-token-1", 1);
	twitch.simulcastSeq = 301;
	VTOPlatformYoutube *youtube =
		addYoutube("{y}", {{g_channelToken, "yt-token-3"}, {g_displayLine2, QStringLiteral("Private")}});
	ASSERT_TRUE(youtube);
	ASSERT_TRUE(youtube->isPrivateStatus());
	youtube->simulcastSeq = 303;
	youtube->liveStartResult = 1;
	api->setActivePlatformsForTesting({&twitch, youtube}, {});
	api->setLiveStatusForTesting(VTOPlatformApi::Living);
	const QString path = QStringLiteral("/chat/61/write");
	const auto platforms = [&](size_t count) {
		QStringList names;
		EXPECT_TRUE(vto::test::waitUntil([&] { return size_t(backend.requestsTo(path).size()) >= count; }, 5s));
		if (backend.requestsTo(path).size() < qsizetype(count))
			return names;
		for (const QJsonValue &message : backend.requestsTo(path).last().json.value("messages").toArray())
			names << message.toObject().value("platform").toString();
		return names;
	};

	request(own, R"({"type":"send","data":{"message":"hello"}})");
	EXPECT_EQ(platforms(1), QStringList{"TWITCH"});
	request(own, R"({"type":"send","data":{"message":"only you","platform":"youtube"}})");
	EXPECT_EQ(platforms(2), QStringList{}) << "named alone it still writes nothing to it";

	// The same broadcast made public takes the line.
	youtube->setChannelInfo([&] {
		QVariantMap info = youtube->getChannelInfo();
		info.insert(g_displayLine2, QStringLiteral("Public"));
		return info;
	}());
	request(own, R"({"type":"send","data":{"message":"now"}})");
	EXPECT_EQ(platforms(3), (QStringList{"TWITCH", "YOUTUBE"}));
}

TEST_F(WebChannelTest, SendWritesOneSignedPutPerOutputWithTheSessionAndForeignPagesWriteNothing)
{
	ChatPlatform twitch(1, "twitch-token-1", 1), torvu(5, "torvu-token-2", 1), waiting(3, "fb", 0);
	twitch.simulcastSeq = 301;
	torvu.simulcastSeq = 302;
	api->setActivePlatformsForTesting({&twitch, &torvu, &waiting}, {});
	api->setLiveStatusForTesting(VTOPlatformApi::Living);
	const QString path = QStringLiteral("/chat/61/write");

	request(foreign, R"({"type":"send","data":{"message":"hi","platform":""}})");
	ASSERT_TRUE(vto::test::drainEvents(4));
	EXPECT_TRUE(backend.requestsTo(path).isEmpty()) << "a foreign page posts no chat as the user";

	const auto written = [&](size_t count) {
		EXPECT_TRUE(vto::test::waitUntil([&] { return size_t(backend.requestsTo(path).size()) >= count; }, 5s));
		return backend.requestsTo(path).last();
	};
	request(own, R"({"type":"send","data":{"message":"안녕","platform":""}})");
	vto::backend::ReceivedRequest sent = written(1);
	EXPECT_EQ(sent.method, "PUT");
	EXPECT_TRUE(sent.signatureOk);
	EXPECT_TRUE(sent.headers.value("cookie").contains("QUIB_SES=Session-Cookie-777"));
	EXPECT_EQ(sent.json.value("messages").toArray(), (QJsonArray{QJsonObject{{"platform", "TWITCH"},
										 {"simulcastSeq", 301},
										 {"message", "안녕"},
										 {"accessToken", "twitch-token-1"}},
								     QJsonObject{{"platform", "TORVUTV"},
										 {"simulcastSeq", 302},
										 {"message", "안녕"},
										 {"accessToken", "torvu-token-2"}}}));

	request(own, R"({"type":"send","data":"{\"message\":\"one\",\"platform\":\"torvutv\"}"})");
	sent = written(2);
	ASSERT_EQ(sent.json.value("messages").toArray().size(), 1);
	EXPECT_EQ(sent.json.value("messages").toArray().first().toObject().value("platform").toString(), "TORVUTV");

	// Before any platform has started the write still goes, empty.
	twitch.liveStartResult = torvu.liveStartResult = 0;
	request(own, R"({"type":"send","data":{"message":"early"}})");
	sent = written(3);
	EXPECT_EQ(sent.json.value("messages").toArray(), QJsonArray{});

	// Dual output: one write per output's live.
	twitch.liveStartResult = torvu.liveStartResult = 1;
	vto_set_dual_output_on(true);
	VTOPlatformVelto::instance()->setLiveSeq(true, 62);
	api->setActivePlatformsForTesting({&twitch}, {&torvu});
	request(own, R"({"type":"send","data":{"message":"both"}})");
	written(4);
	ASSERT_TRUE(vto::test::waitUntil([&] { return backend.requestsTo("/chat/62/write").size() == 1; }, 5s));
	EXPECT_EQ(backend.requestsTo("/chat/62/write").first().json.value("messages").toArray().size(), 1);
	EXPECT_EQ(backend.requestsTo(path).last().json.value("messages").toArray().size(), 1);
}

TEST_F(WebChannelTest, PageLogsOfAnyLetterCaseWriteTwoRecordsAndBadRequestsNothing)
{
	LogLines log;
	request(own,
		R"({"type":"WEBPAGELOGS","data":{"module":"chat-page","level":"warning","value":"plain line","valueKr":"personal line"}})");
	EXPECT_EQ(log.count("plain line"), 1u);
	EXPECT_EQ(log.count("personal line"), 1u);
	request(foreign, R"({"type":"webPageLogs","data":{"module":"x","value":"from a dock"}})");
	EXPECT_EQ(log.count("from a dock"), 0u);
	for (const char *bad : {"not json", "[1,2]", R"({"type":"unknown"})", R"({"type":"send","data":7})"})
		request(own, bad);
	EXPECT_TRUE(foreignGot.empty());
}

} // namespace
} // namespace live_test
