// The TORVU TV schedules against the fake: the window's dates at UTC+9 in
// any zone and without touching the locale, the list read in the service's
// order with its thumbnails, the refresh, the one-time notice of the
// nearest schedule, the comment options, the chat parameters (no signing
// key, no login cookie), the cookie text and the image upload.

#include "torvutv-fixture.hpp"

#include "VTOPlatformApi/VTOScheLiveNotice.h"
#include "common/VTOClock.h"
#include "journal-records.hpp"

#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::TorvuFault;
using vto::services::TorvuSeenRequest;
namespace tv_route = vto::services::torvu_route;
using LiveInfo = VTOPlatformTorvuTV::LiveInfo;

namespace torvutv_test {
namespace {

// 2024-05-01 12:00:00 UTC.
constexpr qint64 k_now = 1714564800;

struct Lives {
	bool done = false;
	bool ok = false;
	int code = -1;
	QList<LiveInfo> lives;
};

class TorvuTVSchedulesTest : public TorvuTVTest {
protected:
	void SetUp() override
	{
		TorvuTVTest::SetUp();
		vto::clock::setNowForTesting([] { return k_now; });
	}
	void TearDown() override
	{
		vto::clock::setNowForTesting({});
		TorvuTVTest::TearDown();
	}

	Lives fetch(VTOPlatformTorvuTV *platform)
	{
		auto result = std::make_shared<Lives>();
		platform->getScheLives(VTOPlatformTorvuTV::ScheLivesCodeCallback(
					       [result](bool ok, int code, const QList<LiveInfo> &lives) {
						       *result = {true, ok, code, lives};
					       }),
				       platform, false, false, false);
		EXPECT_TRUE(vto::test::waitUntil([result] { return result->done; }, 10s));
		return *result;
	}

	void serveThumbnail(const QString &path)
	{
		fake.route(
			path, "thumbnail",
			[](const TorvuSeenRequest &) {
				return QHttpServerResponse("image/png", vto::services::torvuPng());
			},
			true);
	}
};

class ZoneGuard {
public:
	explicit ZoneGuard(const char *zone)
	{
		if (const char *old = std::getenv("TZ"))
			saved = old;
		setenv("TZ", zone, 1);
		tzset();
	}
	~ZoneGuard()
	{
		if (saved.empty())
			unsetenv("TZ");
		else
			setenv("TZ", saved.c_str(), 1);
		tzset();
	}

private:
	std::string saved;
};

TEST_F(TorvuTVSchedulesTest, TheWindowIsSentAsServiceWallClockInAnyZoneWithoutTouchingTheLocale)
{
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	const std::string localeBefore = std::setlocale(LC_TIME, nullptr);
	for (const char *zone : {"UTC", "Asia/Seoul", "America/Los_Angeles", "Pacific/Kiritimati"}) {
		SCOPED_TRACE(zone);
		ZoneGuard guard(zone);
		fake.clearRequests();

		const Lives result = fetch(platform);

		ASSERT_TRUE(result.ok);
		const auto seen = fake.requests(tv_route::lives);
		ASSERT_EQ(seen.size(), 1);
		EXPECT_EQ(seen[0].query.queryItemValue("channelId"), "ch-1001");
		EXPECT_TRUE(seen[0].rawQuery.contains(
			"fromDate=2024-05-01T20%3A30%3A00%2B09%3A00&toDate=2024-05-04T21%3A00%3A00%2B09%3A00"))
			<< seen[0].rawQuery.toStdString();
		EXPECT_TRUE(seen[0].signatureOk);
		EXPECT_TRUE(seen[0].accountCookie);
		EXPECT_EQ(std::string(std::setlocale(LC_TIME, nullptr)), localeBefore);
	}
}

TEST_F(TorvuTVSchedulesTest, TheListKeepsTheServicesOrderAndAFailedThumbnailOnlyLosesItsFile)
{
	serveThumbnail("/thumbs/a.png");
	serveThumbnail("/thumbs/c.png");
	fake.setLivesReply(QStringLiteral(R"({"meta":[
		{"liveNo":3,"oliveId":901,"startDate":1714568400999.9,"endDate":1714572000000,"title":"Morning",
		 "status":"READY","channelId":"ch-1001","categoryCode":"GAME","openYn":"Y","notice":"n1",
		 "thumbnailImageUrl":"%1/thumbs/a.png"},
		{"title":"No ids","thumbnailImageUrl":"%1/thumbs/missing.png"},
		{"oliveId":903,"title":"Evening","thumbnailImageUrl":"%1/thumbs/c.png?type=f1"}]})")
				   .arg(fake.baseUrl())
				   .toUtf8());
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);

	const Lives result = fetch(platform);

	ASSERT_TRUE(result.ok);
	EXPECT_EQ(result.code, 0);
	ASSERT_EQ(result.lives.size(), 3);
	const LiveInfo &first = result.lives[0];
	EXPECT_TRUE(first.isScheLive);
	EXPECT_FALSE(first.isRehearsal);
	EXPECT_EQ(first.liveNo, 3);
	EXPECT_EQ(first.oliveId, 901);
	EXPECT_EQ(first.startDate, 1714568400999);
	EXPECT_EQ(first.endDate, 1714572000000);
	EXPECT_EQ(first.title, "Morning");
	EXPECT_EQ(first.status, "READY");
	EXPECT_EQ(first.categoryCode, "GAME");
	EXPECT_EQ(first.openYn, "Y");
	EXPECT_EQ(first.notice, "n1");
	EXPECT_EQ(first.thumbnailImageUrl, fake.baseUrl() + "/thumbs/a.png");
	EXPECT_EQ(result.lives[1].oliveId, 0);
	EXPECT_EQ(result.lives[1].liveNo, 0);
	EXPECT_TRUE(result.lives[1].thumbnailPath.isEmpty());
	EXPECT_EQ(result.lives[2].title, "Evening");
	for (int i : {0, 2}) {
		QFile file(result.lives[i].thumbnailPath);
		ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << i;
		EXPECT_EQ(file.readAll(), vto::services::torvuPng());
		file.close();
		QFile::remove(result.lives[i].thumbnailPath);
	}
	const auto thumbnails = fake.requests("thumbnail");
	ASSERT_EQ(thumbnails.size(), 2);
	EXPECT_EQ(thumbnails[0].query.queryItemValue("type"), "f880_495");
	EXPECT_EQ(thumbnails[1].query.queryItemValue("type"), "f1");
}

TEST_F(TorvuTVSchedulesTest, TheRefreshReplacesTheListOnlyOnSuccessAndAlwaysSignals)
{
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	QSignalSpy finished(platform, &VTOPlatformBase::scheduleListUpdateFinished);
	fake.setLivesReply("{\"meta\":[{\"oliveId\":7,\"title\":\"Kept\"}]}");
	platform->updateScheduleList();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.size() == 1; }, 10s));
	ASSERT_EQ(platform->scheLiveInfos.size(), 1);

	fake.fail(tv_route::lives, TorvuFault{500, "{}"});
	platform->updateScheduleList();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.size() == 2; }, 10s));
	ASSERT_EQ(platform->scheLiveInfos.size(), 1);
	EXPECT_EQ(platform->scheLiveInfos[0].title, "Kept");

	fake.setLivesReply("{\"code\":0}");
	platform->updateScheduleList();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.size() == 3; }, 10s));
	EXPECT_TRUE(platform->scheLiveInfos.isEmpty());
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(TorvuTVSchedulesTest, TheNoticeShowsTheNearestScheduleOnceAndAFailedFetchLetsTheNextTry)
{
	const qint64 nowMs = k_now * 1000;
	fake.setLivesReply(QStringLiteral(R"({"meta":[
		{"oliveId":1,"title":"Far","startDate":%1},
		{"oliveId":2,"title":"Near before","startDate":%2},
		{"oliveId":3,"title":"Near after","startDate":%3}]})")
				   .arg(nowMs + 1500000)
				   .arg(nowMs - 60000)
				   .arg(nowMs + 60000)
				   .toUtf8());
	fake.fail(tv_route::lives, TorvuFault{500, "{}"});
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	QStringList shown;
	QTimer watcher;
	QObject::connect(&watcher, &QTimer::timeout, [&shown] {
		if (auto *notice = qobject_cast<VTOScheLiveNotice *>(QApplication::activeModalWidget())) {
			shown << notice->fullTitle();
			notice->reject();
		}
	});
	watcher.start(20);

	platform->onActive();
	ASSERT_TRUE(vto::test::waitUntil([this] { return fake.requests(tv_route::lives).size() == 1; }, 10s));
	EXPECT_FALSE(platform->scheLiveNoticeShown);

	platform->onActive();
	ASSERT_TRUE(vto::test::waitUntil([&shown] { return !shown.isEmpty(); }, 10s));
	EXPECT_EQ(shown, QStringList{"Near before"});
	EXPECT_TRUE(platform->scheLiveNoticeShown);
	const auto seen = fake.requests(tv_route::lives);
	ASSERT_EQ(seen.size(), 2);
	// The next 30 minutes.
	EXPECT_TRUE(seen[1].rawQuery.contains(
		"fromDate=2024-05-01T21%3A00%3A00%2B09%3A00&toDate=2024-05-01T21%3A30%3A00%2B09%3A00"))
		<< seen[1].rawQuery.toStdString();

	// A third activation: its queued check returns before any request.
	platform->onActive();
	bool flushed = false;
	QMetaObject::invokeMethod(
		platform, [&flushed] { flushed = true; }, Qt::QueuedConnection);
	ASSERT_TRUE(vto::test::waitUntil([&flushed] { return flushed; }, 5s));
	int checks = 0;
	for (const auto &record : vto::test::journalRecords())
		if (record.value("message", "").rfind("Torvu TV check schedule live notice", 0) == 0)
			++checks;
	EXPECT_EQ(checks, 4); // two activations, each line twice
	EXPECT_EQ(fake.requests(tv_route::lives).size(), 2);
	EXPECT_EQ(shown.size(), 1);
}

TEST_F(TorvuTVSchedulesTest, CommentOptionsFillTheOpenLiveAndTheChatGetsNoSecrets)
{
	fake.setCommentOptionsReply(
		R"({"groupId":"g-1","ticketId":"t-2","objectId":"o-3","templateId":"tp-4","idNo":"u-5","manager":true})");
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	EXPECT_EQ(platform->getWebChatInitParams(), QJsonObject({{"name", "TORVUTV"}}));
	EXPECT_FALSE(platform->isChatAvailable());

	auto answer = std::make_shared<std::pair<bool, int>>(false, -1);
	platform->getCommentOptions([answer](bool ok, int code) { *answer = {ok, code}; });
	ASSERT_TRUE(vto::test::waitUntil([answer] { return answer->second != -1; }, 10s));
	EXPECT_TRUE(answer->first);
	ASSERT_EQ(fake.requests(tv_route::commentOptions).size(), 1);
	EXPECT_EQ(fake.requests(tv_route::commentOptions)[0].query.queryItemValue("liveId"), "-1");
	ASSERT_TRUE(platform->currentLive);
	EXPECT_EQ(platform->currentLive->ticketId, "t-2");
	EXPECT_TRUE(platform->currentLive->manager);

	const QJsonObject params = platform->getWebChatInitParams();
	EXPECT_EQ(params.value("objectId").toString(), "o-3");
	EXPECT_EQ(params.value("groupId").toString(), "g-1");
	EXPECT_EQ(params.value("ticket").toString(), "t-2");
	EXPECT_EQ(params.value("templateId").toString(), "tp-4");
	EXPECT_EQ(params.value("userId").toString(), "u-5");
	EXPECT_EQ(params.value("userType").toString(), "MANAGER");
	EXPECT_EQ(params.value("lang").toString(), "ko");
	EXPECT_EQ(params.value("GLOBAL_URI").toString(), fake.baseUrl());
	EXPECT_TRUE(params.value("disable").toBool());
	EXPECT_FALSE(params.value("isRehearsal").toBool());
	// The signing key and the login cookies stay out of the page's data.
	for (const char *key : {"HMAC_SALT", "hmac_salt", "KVID_SES", "kvid_inf", "KVID_AUT", "access_token"})
		EXPECT_FALSE(params.contains(key)) << key;
	const QString text = QString::fromUtf8(QJsonDocument(params).toJson());
	EXPECT_FALSE(text.contains(QString::fromUtf8(fake.hmacKey())));
	for (const QString &pair : fake.cookieHeader().split("; "))
		EXPECT_FALSE(text.contains(pair.section('=', 1))) << pair.toStdString();

	platform->currentLive->liveId = 0;
	EXPECT_FALSE(platform->isChatAvailable());
	EXPECT_FALSE(platform->getWebChatInitParams().value("disable").toBool());
	platform->currentLive->liveId = 5;
	EXPECT_TRUE(platform->isChatAvailable());
}

// The channel's cookie text as the Cookie header the service receives.
TEST_F(TorvuTVSchedulesTest, TheCookieTextBecomesTheCookieHeader)
{
	fake.route(
		"/tv/echo", "echo",
		[](const TorvuSeenRequest &) { return QHttpServerResponse("application/json", "{}"); }, true);
	struct Case {
		const char *name;
		QString text;
		QMap<QString, QString> cookies;
	};
	const Case cases[] = {
		{"one pair", "KVID_SES=abc", {{"KVID_SES", "abc"}}},
		{"empty value left out", "kvid_inf=\nKVID_SES=s", {{"KVID_SES", "s"}}},
		{"nameless line skipped", "=orphan\nKVID_AUT=a", {{"KVID_AUT", "a"}}},
		{"value keeps its =", "KVID_AUT=a=b=c", {{"KVID_AUT", "a=b=c"}}},
		{"later name wins", "KVID_SES=old\n\nKVID_SES=new", {{"KVID_SES", "new"}}},
		{"no pair", "garbage", {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fake.clearRequests();
		VTOPlatformTorvuTV *platform = makePlatform({{"cookie", c.text}});
		ASSERT_NE(platform, nullptr);
		bool done = false;
		TorvuTVTestAccess::getJson(
			platform, QUrl(fake.baseUrl() + "/tv/echo"), VTOPlatformTorvuTV::ApiId::Common, false, false,
			false, [&done](const QJsonDocument &) { done = true; },
			[&done](bool, int, const VTOErrorHandler::RetData &) { done = true; });
		ASSERT_TRUE(vto::test::waitUntil([&done] { return done; }, 10s));
		const auto seen = fake.requests("echo");
		ASSERT_EQ(seen.size(), 1);
		QMap<QString, QString> received;
		const QString header = QString::fromUtf8(seen[0].headers.value("cookie"));
		for (const QString &part : header.split(';', Qt::SkipEmptyParts)) {
			const QString trimmed = part.trimmed();
			received.insert(trimmed.section('=', 0, 0), trimmed.section('=', 1));
		}
		EXPECT_EQ(received, c.cookies) << header.toStdString();
		EXPECT_FALSE(header.contains('\n'));
	}
}

TEST_F(TorvuTVSchedulesTest, TheUploadSendsTheFileAndAnswersTheImageAddress)
{
	const QString image = vto::test::makeTempDir("images") + "/thumb.png";
	QFile file(image);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(vto::services::torvuPng());
	file.close();
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	struct Case {
		const char *name;
		QByteArray reply; // null: the default answer
		bool fault;
		bool ok;
		QString url;
	};
	const Case cases[] = {
		{"image address", QByteArray(), false, true, fake.baseUrl() + "/images/1.png"},
		{"object without it", "{\"size\":3}", false, true, QString()},
		{"not an object", "[1]", false, false, QString()},
		{"server error", QByteArray(), true, false, QString()},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fake.clearRequests();
		fake.setUploadReply(c.reply);
		if (c.fault)
			fake.fail(tv_route::upload, TorvuFault{503, "{}"});
		auto answer = std::make_shared<std::optional<std::pair<bool, QString>>>();
		platform->uploadImage(image, [answer](bool ok, const QString &url) { *answer = {ok, url}; });
		ASSERT_TRUE(vto::test::waitUntil([answer] { return answer->has_value(); }, 10s));
		EXPECT_EQ((*answer)->first, c.ok);
		EXPECT_EQ((*answer)->second, c.url);
		const auto seen = fake.requests(tv_route::upload);
		ASSERT_EQ(seen.size(), 1);
		EXPECT_EQ(seen[0].query.queryItemValue("channelId"), "ch-1001");
		EXPECT_TRUE(seen[0].signatureOk);
		if (!c.fault) {
			EXPECT_EQ(seen[0].fileName, "thumb.png");
			EXPECT_EQ(seen[0].fileData, vto::services::torvuPng());
		}
	}
}

} // namespace
} // namespace torvutv_test
