// The TORVU TV channel records built from the account's channel list (with
// their emblems, downloaded with the login cookies only from the service's
// own origin), each failure's record, the user information's defaults, and
// the request frame's alerts and expiry reports.

#include "VTOPlatformApi/torvutv/torvutv-replies.h"
#include "torvutv-fixture.hpp"

#include "server-thread.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

#include <chrono>
#include <limits>
#include <vector>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::TorvuChannel;
using vto::services::TorvuFault;
namespace tv_route = vto::services::torvu_route;

namespace torvutv_test {
namespace {

using TorvuTVRecordsTest = TorvuTVTest;

TEST_F(TorvuTVRecordsTest, ChannelsBecomeRecordsWithTheirEmblemsAndTheCookieStaysAtHome)
{
	vto::services::ServerThread foreign;
	ASSERT_TRUE(foreign.start());
	QByteArray foreignCookie = "none yet";
	int foreignHits = 0;
	foreign.route("/cdn/emblem.png", [&](const QHttpServerRequest &request) {
		++foreignHits;
		foreignCookie = request.value("Cookie");
		return QHttpServerResponse("image/png", vto::services::torvuPng());
	});
	fake.setChannels({{"ch-1", "First", {}},
			  {"ch-2", "Second", QStringLiteral("{base}/emblems/missing.png")},
			  {"ch-3", "Third", foreign.baseUrl() + "/cdn/emblem.png"}});
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);

	const QList<QVariantMap> records = signIn(platform);

	ASSERT_EQ(records.size(), 3);
	const QStringList ids{"ch-1", "ch-2", "ch-3"};
	const QStringList names{"First", "Second", "Third"};
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		const QVariantMap &record = records[i];
		EXPECT_EQ(record.value(g_channelStatus).toInt(), 7);
		EXPECT_EQ(record.value(g_subChannelId).toString(), ids[i]);
		EXPECT_EQ(record.value(g_nickName).toString(), names[i]);
		EXPECT_EQ(record.value("channel_name").toString(), "TORVU TV");
		EXPECT_EQ(record.value("cookie"), source.value("cookie"));
		EXPECT_EQ(record.value("access_token").toString(), fake.accessToken());
		EXPECT_EQ(record.value(g_viewers).toString(), "0");
		EXPECT_TRUE(record.contains(g_shareUrl));
	}
	EXPECT_FALSE(records[1].contains(g_userIconCachePath));
	for (int i : {0, 2}) {
		const QString path = records[i].value(g_userIconCachePath).toString();
		EXPECT_TRUE(QFileInfo(path).fileName().startsWith("torvutv-")) << path.toStdString();
		QFile file(path);
		ASSERT_TRUE(file.open(QIODevice::ReadOnly));
		EXPECT_EQ(file.readAll(), vto::services::torvuPng());
		file.close();
		QFile::remove(path);
	}
	const auto emblems = fake.requests(tv_route::emblem);
	ASSERT_EQ(emblems.size(), 1);
	EXPECT_TRUE(emblems[0].accountCookie);
	EXPECT_EQ(foreignHits, 1);
	EXPECT_TRUE(foreignCookie.isEmpty()) << foreignCookie.constData();
	EXPECT_EQ(platform->nickName, "Mina Park");
	EXPECT_EQ(platform->profileImageUrl, fake.baseUrl() + "/img/mina.png");
}

// The channel list's failures, each as one copy of the asking record.
TEST_F(TorvuTVRecordsTest, AFailedOrEmptyChannelListGivesOneRecordWithItsStatus)
{
	struct Case {
		const char *name;
		std::function<void()> script;
		int status;
		bool errorRecord;
		const char *failedText;
		bool tokenKept;
	};
	const Case cases[] = {
		{"empty", [this] { fake.setChannels({}); }, 4, false, "", true},
		{"no channel",
		 [this] {
			 fake.fail(tv_route::channels, TorvuFault{400, "{\"code\":32001}"});
		 },
		 4, false, "", true},
		{"expired",
		 [this] {
			 fake.fail(tv_route::channels, TorvuFault{401, "{}"});
		 },
		 5, true, "", false},
		{"server error",
		 [this] {
			 fake.fail(tv_route::channels, TorvuFault{500, "{}"});
		 },
		 0, true, "Get Channel List Failed", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fake.setChannels({{"ch-1", "First", {}}});
		c.script();
		VTOPlatformTorvuTV *platform = makePlatform();
		ASSERT_NE(platform, nullptr);

		const QList<QVariantMap> records = signIn(platform);

		ASSERT_EQ(records.size(), 1);
		EXPECT_EQ(records[0].value(g_channelStatus).toInt(), c.status);
		EXPECT_EQ(records[0].value(g_channelUUID), source.value(g_channelUUID));
		EXPECT_EQ(records[0].contains(g_errorRetdata), c.errorRecord);
		EXPECT_EQ(records[0].value("channelSreLoginFailed").toString(), c.failedText);
		EXPECT_EQ(savedValue("access_token").isEmpty(), !c.tokenKept);
		EXPECT_TRUE(alerts.isEmpty());
	}
}

TEST_F(TorvuTVRecordsTest, FailedUserInformationFallsBackAndTheRecordsStillArrive)
{
	struct Case {
		const char *name;
		std::function<void()> script;
	};
	const Case cases[] = {
		{"server error",
		 [this] {
			 fake.fail(tv_route::user, TorvuFault{500, "{}"});
		 }},
		{"not json", [this] { fake.setUserInfoReply("<html>oops</html>"); }},
		{"empty and wrong kinds", [this] { fake.setUserInfoReply("{\"nick_name\":\"\",\"image_url\":42}"); }},
	};
	fake.setChannels({{"ch-1", "First", {}}});
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		c.script();
		VTOPlatformTorvuTV *platform = makePlatform();
		ASSERT_NE(platform, nullptr);

		const QList<QVariantMap> records = signIn(platform);

		ASSERT_EQ(records.size(), 1);
		EXPECT_EQ(records[0].value(g_channelStatus).toInt(), 7);
		EXPECT_EQ(platform->nickName, "No Name");
		EXPECT_EQ(platform->profileImageUrl, fake.defaultHeadImageUrl());
		EXPECT_TRUE(alerts.isEmpty());
		fake.setUserInfoReply(QByteArray());
	}
}

TEST_F(TorvuTVRecordsTest, EmblemsOfAnEmptyListAnswerAtOnce)
{
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	bool answered = false;
	platform->getChannelEmblem(
		{}, nullptr, [&answered](const QList<QPair<bool, QString>> &files) { answered = files.isEmpty(); });
	EXPECT_TRUE(answered);
}

// The frame's reactions by the kind of failure and its flags.
TEST_F(TorvuTVRecordsTest, TheFrameAlertsAndReportsByFailureAndFlags)
{
	QTcpServer closed;
	ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
	const QUrl refused(QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort()));
	closed.close();
	fake.route("/tv/frame", "frame", [](const vto::services::TorvuSeenRequest &) {
		return QHttpServerResponse("application/json", "{\"code\":\"E500\"}",
					   QHttpServerResponse::StatusCode(500));
	});
	const QUrl serverError(fake.baseUrl() + "/tv/frame");
	const QUrl expired(fake.baseUrl() + "/tv/expired");
	fake.route("/tv/expired", "expired", [](const vto::services::TorvuSeenRequest &) {
		return QHttpServerResponse("application/json", "{}", QHttpServerResponse::StatusCode(401));
	});
	const QString tempText = "A temporary error occurred at TORVU TV. Please try again.";
	const QString unknownText = "TORVU TV reported an unknown error. Please try again later.";
	struct Case {
		const char *name;
		QUrl url;
		VTOPlatformTorvuTV::ApiId apiId;
		bool notifyExpired;
		bool showAlert;
		int code; // 0: the custom name's, not checked
		bool expiredFlag;
		QString alertText; // empty: no alert
		int expiredReports;
		bool toAsk;
	};
	using Api = VTOPlatformTorvuTV::ApiId;
	const Case cases[] = {
		{"network, no alert asked", refused, Api::Common, false, false, 10000, false,
		 "The network is unavailable. Please check your connection and try again.", 0, false},
		{"server error, kind 1", serverError, Api::Common, false, true, 0, false, tempText, 0, false},
		{"server error, kind 0", serverError, Api::LiveOpen, false, true, 0, false, unknownText, 0, false},
		{"server error, no alert asked", serverError, Api::Common, false, false, 0, false, {}, 0, false},
		{"expired, report without alert", expired, Api::Common, true, false, 10002, true, {}, 1, true},
		{"expired, alert then report", expired, Api::Common, true, true, 10002, true,
		 "The sign-in of TORVU TV has expired. Please sign in to TORVU TV again.", 1, false},
		{"expired, neither", expired, Api::Common, false, false, 10002, true, {}, 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		saveToken("to-be-dropped");
		VTOPlatformTorvuTV *platform = makePlatform();
		ASSERT_NE(platform, nullptr);
		QSignalSpy reports(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::channelExpired);
		QSignalSpy failed(platform, &VTOPlatformTorvuTV::apiRequestFailed);
		QSignalSpy closes(platform, &VTOPlatformTorvuTV::closeDialogByExpired);
		struct Result {
			bool done = false;
			bool expired = false;
			int code = 0;
		};
		auto result = std::make_shared<Result>();
		TorvuTVTestAccess::getJson(
			platform, c.url, c.apiId, c.notifyExpired, c.showAlert, true,
			[result](const QJsonDocument &) { result->done = true; },
			[result](bool tokenExpired, int code, const VTOErrorHandler::RetData &) {
				*result = {true, tokenExpired, code};
			},
			platform);
		ASSERT_TRUE(vto::test::waitUntil([result] { return result->done; }, 15s));
		if (c.code > 0) {
			EXPECT_EQ(result->code, c.code);
		}
		EXPECT_EQ(result->expired, c.expiredFlag);
		ASSERT_EQ(failed.size(), 1);
		EXPECT_EQ(failed[0][0].toBool(), c.expiredFlag);
		if (c.alertText.isEmpty()) {
			EXPECT_TRUE(alerts.isEmpty());
		} else {
			ASSERT_EQ(alerts.size(), 1);
			EXPECT_EQ(alerts[0].message, c.alertText);
		}
		ASSERT_TRUE(vto::test::waitUntil([&] { return reports.size() >= c.expiredReports; }, 5s));
		EXPECT_EQ(reports.size(), c.expiredReports);
		if (c.expiredReports) {
			EXPECT_EQ(reports[0][0].toString(), platform->getChannelUUID());
			EXPECT_EQ(reports[0][1].toBool(), c.toAsk);
		}
		EXPECT_EQ(closes.size(), c.code == 10002 ? 1 : 0);
		EXPECT_EQ(savedValue("access_token").isEmpty(), c.code == 10002);
		EXPECT_EQ(platform->getScheduleSelection().isEmpty(), c.code != 10000 && c.code != 10002);
	}
}

// A hostile reply's numbers beyond qint64 once reached a cast C++ leaves
// undefined; they now stop at the nearest bound.
TEST(TorvuTVReplies, OnlyAnObjectIsAReplyAndAnythingElseSaysWhy)
{
	struct Case {
		const char *body;
		bool ok;
		const char *reason;
	};
	const std::vector<Case> cases = {
		{"{\"imageUrl\":\"https://x/y.png\"}", true, ""},
		{"[{\"imageUrl\":1}]", false, "not a JSON object"},
		{"<html>oops</html>", false, nullptr},
		{"", false, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.body);
		QJsonObject object;
		QString reason;
		EXPECT_EQ(torvutv::readObject(c.body, object, reason), c.ok);
		if (c.ok)
			EXPECT_EQ(object.value("imageUrl").toString(), "https://x/y.png");
		else if (c.reason)
			EXPECT_EQ(reason, QString::fromLatin1(c.reason));
		else
			EXPECT_FALSE(reason.isEmpty()) << "the parser's reason";
	}
}

TEST(TorvuTVReplies, CountersAndDatesBeyondQint64StopAtItsBounds)
{
	constexpr qint64 most = std::numeric_limits<qint64>::max();
	constexpr qint64 least = std::numeric_limits<qint64>::min();
	struct Case {
		const char *json;
		qint64 expected;
	};
	const std::vector<Case> cases = {
		{"42", 42},      {"1.5e3", 1500},   {"-2.9", -2},       {"1e19", most},
		{"1e308", most}, {"-1e300", least}, {"-9.3e18", least}, {"-9.2e18", -9200000000000000000LL},
		{"\"9\"", 0},    {"null", 0},       {"true", 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.json);
		const QByteArray value(c.json);
		const QJsonObject reply =
			QJsonDocument::fromJson("{\"pv\":" + value + ",\"likeCount\":" + value +
						",\"commentCount\":" + value + ",\"meta\":[{\"startDate\":" + value +
						",\"endDate\":" + value + "}]}")
				.object();
		ASSERT_FALSE(reply.isEmpty());
		const torvutv::LiveCounters counters = torvutv::liveCounters(reply);
		EXPECT_EQ(counters.pv, c.expected);
		EXPECT_EQ(counters.likeCount, c.expected);
		EXPECT_EQ(counters.commentCount, c.expected);
		const QList<torvutv::LiveInfo> lives = torvutv::scheduleLives(reply);
		ASSERT_EQ(lives.size(), 1);
		EXPECT_EQ(lives.first().startDate, c.expected);
		EXPECT_EQ(lives.first().endDate, c.expected);
	}
}

} // namespace
} // namespace torvutv_test
