// The YouTube Data API client against a local server standing in for the
// Data API, the upload host and the token endpoint: the token step and what
// it stores, each channel's own bearer, where the client secret and the API
// key go, the catalogue's requests and bodies, the stop request, the
// thumbnail upload, the error-reply log and the latency texts.

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/youtube/VTOAPIYoutube.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/events.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <host-api/source-names.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace channel_data;

namespace youtube_api_test {
namespace {

using Latency = VTOYoutubeLiveinfoData::Latency;

constexpr const char *k_secret = "yt-client-secret-5Qv";
constexpr const char *k_client_id = "yt-client-id-17";
// 2026-01-01T00:00:00Z.
constexpr qint64 k_fixed_now = 1767225600;

// A form body as a form reader takes it: "+" is a blank, then percent-decoding.
std::map<QString, QString> read_form(const QByteArray &body)
{
	std::map<QString, QString> values;
	for (const QByteArray &pair : body.split('&')) {
		const qsizetype equals = pair.indexOf('=');
		QByteArray key = pair.left(equals), value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
		key.replace('+', ' ');
		value.replace('+', ' ');
		values[QString::fromUtf8(QByteArray::fromPercentEncoding(key))] =
			QString::fromUtf8(QByteArray::fromPercentEncoding(value));
	}
	return values;
}

QString query_value(const vto::test::RecordedRequest &request, const QString &key)
{
	return QUrlQuery(request.url).queryItemValue(key, QUrl::FullyDecoded);
}

QJsonObject json_of(const vto::test::RecordedRequest &request)
{
	return QJsonDocument::fromJson(request.body).object();
}

std::vector<std::string> messages_starting(const std::string &prefix)
{
	std::vector<std::string> found;
	for (const auto &record : vto::test::journalRecords()) {
		const std::string message = record.value("message", "");
		if (message.rfind(prefix, 0) == 0)
			found.push_back(message);
	}
	return found;
}

struct Outcome {
	int succeeded = 0;
	int failed = 0;
	QByteArray body;
	int status = -1;
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	bool done() const { return succeeded + failed > 0; }
	VTOAPIYoutube::SucceedCallback onSucceed()
	{
		return [this](const QByteArray &b) {
			++succeeded;
			body = b;
		};
	}
	VTOAPIYoutube::FailedCallback onFailed()
	{
		return [this](int s, const QByteArray &b, QNetworkReply::NetworkError e) {
			++failed;
			status = s;
			body = b;
			error = e;
		};
	}
};

class YoutubeApiTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(server.start(), 0);
		useSettings({});
		api = VTOPlatformApi::instance();
		api->setPlatformFactory(
			[](int type) -> VTOPlatformBase * { return type == 2 ? new VTOPlatformYoutube : nullptr; });
		for (const char *path : {"/yt/v3/liveBroadcasts", "/yt/v3/liveBroadcasts/bind",
					 "/yt/v3/liveBroadcasts/transition", "/yt/v3/liveStreams", "/yt/v3/videos",
					 "/yt/v3/videoCategories", "/upload/youtube/v3/thumbnails/set"})
			answer(path, 200, "{}");
	}
	void TearDown() override
	{
		VTOAPICommon::setClockForTesting({});
		VTOChannelDataAPI::instance()->clearAll();
		api->setPlatformFactory({});
		vto::settings::useFile({});
	}

	void useSettings(const QByteArray &extra)
	{
		const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
		const QByteArray base = server.baseUrl().toUtf8();
		ASSERT_TRUE(
			vto::test::writeFile(path, "[youtube]\napi_host=" + base + "/yt/v3\ngoogle_api_host=" + base +
							   "\ntoken_url=" + base + "/token\nclient_id=" + k_client_id +
							   "\nclient_secret=" + k_secret + "\n" + extra));
		vto::settings::useFile(path);
	}
	void answer(const QString &path, int status, const QByteArray &body)
	{
		server.route(path, [status, body](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", body, QHttpServerResponse::StatusCode(status));
		});
	}
	// A stored YouTube channel and its platform, as the platform core builds it.
	VTOPlatformYoutube *addChannel(const QString &uuid, const QString &token, const QString &refreshToken,
				       int storedSecsAgo = 100, int expiresIn = 3420)
	{
		const QVariantMap record{{g_channelUUID, uuid},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("YouTube")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("YouTube")},
					 {g_channelStatus, Valid},
					 {QStringLiteral("access_token"), token},
					 {g_refreshToken, refreshToken},
					 {g_createTime, QDateTime::currentDateTime().addSecs(-storedSecsAgo)},
					 {g_expires_in, expiresIn}};
		VTOChannelDataAPI::instance()->addChannelInfo(record, false);
		auto *platform = qobject_cast<VTOPlatformYoutube *>(api->getPlatformById(uuid, record));
		if (!platform)
			ADD_FAILURE() << "no YouTube platform for " << uuid.toStdString();
		return platform;
	}
	QVariantMap stored(const QString &uuid) const { return VTOChannelDataAPI::instance()->getChannelInfo(uuid); }
	QList<vto::test::RecordedRequest> requestsTo(const QString &path) const
	{
		QList<vto::test::RecordedRequest> found;
		for (const auto &r : server.requests())
			if (r.url.path() == path)
				found << r;
		return found;
	}
	// The last request to path; an empty one (and a failure) when none came.
	vto::test::RecordedRequest lastTo(const QString &path) const
	{
		const auto found = requestsTo(path);
		if (found.isEmpty()) {
			ADD_FAILURE() << "nothing was sent to " << path.toStdString();
			return {};
		}
		return found.last();
	}
	// Sends one schedule-list request for platform and waits for its answer.
	bool scheduleList(VTOPlatformYoutube *platform, Outcome &outcome, int refreshType)
	{
		VTOAPIYoutube::requestScheduleList(platform, platform, outcome.onSucceed(), outcome.onFailed(),
						   refreshType);
		return vto::test::waitUntil([&] { return outcome.done(); }, 10s);
	}
	void tokenAnswer(const QByteArray &body, int status = 200) { answer("/token", status, body); }

	vto::test::LocalHttpServer server;
	VTOPlatformApi *api = nullptr;
};

// ---- The token step ----------------------------------------------------------------------

TEST_F(YoutubeApiTest, TheTokenStepRefreshesOnlyWhenTheTypeAndTheStoredLifetimeSaySo)
{
	tokenAnswer(R"({"access_token":"fresh-token-1","expires_in":3600})");
	const struct {
		const char *name;
		int refreshType;
		int storedSecsAgo;
		int expiresIn;
		bool refreshes;
	} cases[] = {
		{"valid: 3320 s left", VTOAPICommon::ValidRefresh, 100, 3420, false},
		{"valid check: only 170 s left", VTOAPICommon::ValidRefresh, 100, 270, true},
		{"not refreshed even when expired", VTOAPICommon::NotRefresh, 4000, 270, false},
		{"forced although valid", VTOAPICommon::ForceRefresh, 100, 3420, true},
	};
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const QString uuid = QStringLiteral("{yt-%1}").arg(++n);
		VTOPlatformYoutube *platform =
			addChannel(uuid, "old-token", "refresh-" + QString::number(n), c.storedSecsAgo, c.expiresIn);
		ASSERT_NE(platform, nullptr);
		const int tokensBefore = int(requestsTo("/token").size());
		const int listsBefore = int(requestsTo("/yt/v3/liveBroadcasts").size());
		bool started = false;
		VTOAPIYoutube::refreshYoutubeTokenBeforeRequest(platform, c.refreshType, [&] { started = true; },
								platform, {}, {});
		EXPECT_EQ(started, !c.refreshes) << "without a refresh the step runs before the call returns";

		ASSERT_TRUE(vto::test::waitUntil([&] { return started; }, 10s));
		Outcome outcome;
		ASSERT_TRUE(scheduleList(platform, outcome, c.refreshType));
		EXPECT_EQ(outcome.succeeded, 1);
		const auto tokens = requestsTo("/token");
		// A check after the refresh finds the new token valid; a forced refresh renews it again.
		const int refreshes = !c.refreshes ? 0 : c.refreshType == VTOAPICommon::ForceRefresh ? 2 : 1;
		ASSERT_EQ(tokens.size() - tokensBefore, refreshes);
		const auto lists = requestsTo("/yt/v3/liveBroadcasts");
		ASSERT_EQ(lists.size(), listsBefore + 1);
		EXPECT_EQ(lists.last().headers.value("authorization"),
			  c.refreshes ? "Bearer fresh-token-1" : "Bearer old-token");
		if (c.refreshes) {
			EXPECT_EQ(read_form(tokens.last().body)[QStringLiteral("refresh_token")],
				  "refresh-" + QString::number(n));
			EXPECT_EQ(stored(uuid).value(g_expires_in).toInt(), 3420) << "3600 less 180";
			EXPECT_EQ(platform->getChannelToken(), "fresh-token-1") << "the platform sees its new token";
		}
	}
}

TEST_F(YoutubeApiTest, ATokenReplyIsStoredOrRefused)
{
	const struct {
		const char *name;
		int status;
		const char *body;
		// Expectations when stored: the token and the lifetime.
		std::optional<std::pair<const char *, int>> stores;
		int failStatus;
	} cases[] = {
		{"a full reply", 200, R"({"access_token":"tok-a","expires_in":3600})", {{"tok-a", 3420}}, 0},
		{"no lifetime: expired at once", 200, R"({"access_token":"tok-b"})", {{"tok-b", -180}}, 0},
		{"no token: an empty one", 200, R"({"expires_in":600})", {{"", 420}}, 0},
		{"not JSON", 200, "<html>busy</html>", std::nullopt, 1999},
		{"refused", 400, R"({"error":"invalid_grant"})", std::nullopt, 400},
	};
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		tokenAnswer(c.body, c.status);
		const QString uuid = QStringLiteral("{store-%1}").arg(++n);
		VTOPlatformYoutube *platform = addChannel(uuid, "old-token", "rt");
		const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
		const int listsBefore = int(requestsTo("/yt/v3/liveBroadcasts").size());
		Outcome outcome;
		ASSERT_TRUE(scheduleList(platform, outcome, VTOAPICommon::ForceRefresh));
		const QVariantMap record = stored(uuid);
		if (c.stores) {
			EXPECT_EQ(outcome.succeeded, 1);
			EXPECT_EQ(record.value("access_token").toString(), c.stores->first);
			EXPECT_EQ(record.value(g_expires_in).toInt(), c.stores->second);
			EXPECT_GE(record.value(g_createTime).toDateTime(), before);
			EXPECT_EQ(requestsTo("/yt/v3/liveBroadcasts").size(), listsBefore + 1);
		} else {
			EXPECT_EQ(outcome.failed, 1);
			EXPECT_EQ(outcome.status, c.failStatus);
			EXPECT_EQ(outcome.body, QByteArray(c.body));
			if (c.failStatus == 1999) {
				EXPECT_EQ(outcome.error, QNetworkReply::InternalServerError);
			}
			EXPECT_EQ(record.value("access_token").toString(), "old-token");
			EXPECT_EQ(requestsTo("/yt/v3/liveBroadcasts").size(), listsBefore) << "the request is not sent";
			EXPECT_FALSE(messages_starting("refreshYoutubeTokenBeforeRequest failed").empty());
		}
	}
	// A stored -180 makes the next check refresh again.
	VTOPlatformYoutube *expired = addChannel("{store-2b}", "tok", "rt", 0, -180);
	tokenAnswer(R"({"access_token":"tok-c","expires_in":3600})");
	const int tokensBefore = int(requestsTo("/token").size());
	Outcome outcome;
	ASSERT_TRUE(scheduleList(expired, outcome, VTOAPICommon::ValidRefresh));
	EXPECT_EQ(requestsTo("/token").size(), tokensBefore + 1);
}

TEST_F(YoutubeApiTest, FormValuesWithPlusAmpersandAndEqualsArriveIntact)
{
	const QString refreshToken = QStringLiteral("1//rt+a&b=c/d%2B");
	const QString secret = QStringLiteral("se+cr&et=9");
	// The client of this case replaces the fixture's.
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	const QByteArray base = server.baseUrl().toUtf8();
	ASSERT_TRUE(vto::test::writeFile(path, "[youtube]\napi_host=" + base + "/yt/v3\ntoken_url=" + base +
						       "/token\nclient_id=id+1\nclient_secret=\"" + secret.toUtf8() +
						       "\"\n"));
	vto::settings::useFile(path);
	ASSERT_EQ(vto::settings::youtubeClientSecret(), secret.toUtf8());
	tokenAnswer(R"({"access_token":"t","expires_in":3600})");
	VTOPlatformYoutube *platform = addChannel("{form}", "old", refreshToken);

	Outcome outcome;
	ASSERT_TRUE(scheduleList(platform, outcome, VTOAPICommon::ForceRefresh));
	ASSERT_EQ(requestsTo("/token").size(), 1);
	const auto token = requestsTo("/token").first();
	EXPECT_EQ(token.headers.value("content-type"), "application/x-www-form-urlencoded;charset=UTF-8");
	const auto form = read_form(token.body);
	EXPECT_EQ(form, (std::map<QString, QString>{{"refresh_token", refreshToken},
						    {"client_id", "id+1"},
						    {"client_secret", secret},
						    {"grant_type", "refresh_token"}}));
}

TEST_F(YoutubeApiTest, EachChannelIsAuthorisedAndRefreshedWithItsOwnRecord)
{
	VTOPlatformYoutube *first = addChannel("{yt-a}", "token-of-a", "refresh-of-a", 4000, 270);
	VTOPlatformYoutube *second = addChannel("{yt-b}", "token-of-b", "refresh-of-b");
	ASSERT_NE(first, second);

	Outcome b;
	ASSERT_TRUE(scheduleList(second, b, VTOAPICommon::ValidRefresh));
	EXPECT_EQ(lastTo("/yt/v3/liveBroadcasts").headers.value("authorization"), "Bearer token-of-b");

	// The first one's token has run out: its own refresh token renews its own record.
	tokenAnswer(R"({"access_token":"renewed-a","expires_in":3600})");
	Outcome a;
	ASSERT_TRUE(scheduleList(first, a, VTOAPICommon::ValidRefresh));
	ASSERT_EQ(requestsTo("/token").size(), 1);
	EXPECT_EQ(read_form(requestsTo("/token").first().body)[QStringLiteral("refresh_token")], "refresh-of-a");
	EXPECT_EQ(lastTo("/yt/v3/liveBroadcasts").headers.value("authorization"), "Bearer renewed-a");
	EXPECT_EQ(stored("{yt-a}").value("access_token").toString(), "renewed-a");
	EXPECT_EQ(stored("{yt-b}").value("access_token").toString(), "token-of-b");

	Outcome again;
	ASSERT_TRUE(scheduleList(second, again, VTOAPICommon::ValidRefresh));
	EXPECT_EQ(lastTo("/yt/v3/liveBroadcasts").headers.value("authorization"), "Bearer token-of-b");
}

TEST_F(YoutubeApiTest, TheSecretGoesOnlyIntoTheTokenFormAndTheKeyOnlyWhenSet)
{
	for (const bool withKey : {false, true}) {
		SCOPED_TRACE(withKey ? "api_key set" : "no api_key");
		useSettings(withKey ? "api_key=yt-api-key-8Rw\n" : "");
		tokenAnswer(R"({"access_token":"tok-after-refresh-3k","expires_in":3600})");
		const QString uuid = withKey ? "{keyed}" : "{plain}";
		VTOPlatformYoutube *platform = addChannel(uuid, "tok-before-refresh-2j", "refresh-tok-7m");
		const int seen = int(server.requests().size());
		Outcome outcome;
		ASSERT_TRUE(scheduleList(platform, outcome, VTOAPICommon::ForceRefresh));
		Outcome stop;
		VTOAPIYoutube::requestStopLive(platform, platform, [&] { ++stop.succeeded; });
		ASSERT_TRUE(vto::test::waitUntil([&] { return stop.done(); }, 10s));

		const auto all = server.requests().mid(seen);
		ASSERT_EQ(all.size(), 3);
		for (const auto &request : all) {
			SCOPED_TRACE(request.url.path().toStdString());
			EXPECT_FALSE(request.url.toString().contains(k_secret));
			const bool isToken = request.url.path() == "/token";
			EXPECT_EQ(request.body.contains(k_secret), isToken);
			EXPECT_EQ(QUrlQuery(request.url).hasQueryItem("key"), withKey && !isToken);
			if (isToken) {
				EXPECT_FALSE(request.headers.contains("authorization")) << "the old bearer stays home";
			} else {
				EXPECT_EQ(request.headers.value("authorization"), "Bearer tok-after-refresh-3k");
				if (withKey) {
					EXPECT_EQ(query_value(request, "key"), "yt-api-key-8Rw");
				}
			}
		}
		EXPECT_EQ(vto::test::secretsInJournals({{"the client secret", k_secret},
							{"the API key", "yt-api-key-8Rw"},
							{"the old token", "tok-before-refresh-2j"},
							{"the new token", "tok-after-refresh-3k"},
							{"the refresh token", "refresh-tok-7m"}}),
			  std::vector<std::string>{});
	}
}

TEST_F(YoutubeApiTest, WithoutARecordNoCredentialsAreSent)
{
	useSettings({});
	auto *platform = new VTOPlatformYoutube;
	std::unique_ptr<VTOPlatformYoutube> owner(platform);
	platform->setChannelInfo({{g_channelUUID, "{not-stored}"}});
	Outcome outcome;
	ASSERT_TRUE(scheduleList(platform, outcome, VTOAPICommon::NotRefresh));
	const auto sent = requestsTo("/yt/v3/liveBroadcasts");
	ASSERT_EQ(sent.size(), 1);
	EXPECT_FALSE(sent.first().headers.contains("authorization"));
	EXPECT_FALSE(QUrlQuery(sent.first().url).hasQueryItem("key"));
}

// ---- The catalogue -----------------------------------------------------------------------

TEST_F(YoutubeApiTest, EachOperationSendsItsVerbPathAndQuery)
{
	VTOPlatformYoutube *platform = addChannel("{cat}", "tok", "rt");
	VTOYoutubeLiveinfoData selected;
	selected.id = "bcast-sel-42";
	platform->setSelectData(selected);
	VTOYoutubeLiveinfoData bound;
	bound.id = "bcast-bind-7";
	bound.boundStreamId = "stream-9";
	using Query = std::map<QString, QString>;
	const auto no = VTOAPICommon::NotRefresh;
	struct Case {
		const char *name;
		std::function<void(Outcome &)> send;
		const char *method;
		const char *path;
		Query query;
	};
	const std::vector<Case> cases = {
		{"schedule list",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestScheduleList(platform, platform, o.onSucceed(), o.onFailed(), no);
		 },
		 "GET",
		 "/yt/v3/liveBroadcasts",
		 {{"part", "contentDetails,snippet,status"}, {"broadcastStatus", "upcoming"}, {"maxResults", "51"}}},
		{"selected broadcast",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestCurrentSelectData(platform, platform, o.onSucceed(), o.onFailed(), no);
		 },
		 "GET",
		 "/yt/v3/liveBroadcasts",
		 {{"part", "contentDetails,snippet,status"}, {"id", "bcast-sel-42"}}},
		{"status poll",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestLiveBroadcastStatus(platform, platform, o.onSucceed(), o.onFailed(), no);
		 },
		 "GET",
		 "/yt/v3/liveBroadcasts",
		 {{"id", "bcast-sel-42"}, {"part", "id,status,contentDetails,snippet"}}},
		{"bind",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestLiveBroadcastsBindOrUnbind(platform, platform, bound, true,
									  o.onSucceed(), o.onFailed(), no);
		 },
		 "POST",
		 "/yt/v3/liveBroadcasts/bind",
		 {{"id", "bcast-bind-7"}, {"part", "id,contentDetails,status"}, {"streamId", "stream-9"}}},
		{"unbind: no stream id",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestLiveBroadcastsBindOrUnbind(platform, platform, bound, false,
									  o.onSucceed(), o.onFailed(), no);
		 },
		 "POST",
		 "/yt/v3/liveBroadcasts/bind",
		 {{"id", "bcast-bind-7"}, {"part", "id,contentDetails,status"}}},
		{"rehearsal",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestTestLive(platform, platform, o.onSucceed(), o.onFailed(), no);
		 },
		 "POST",
		 "/yt/v3/liveBroadcasts/transition",
		 {{"broadcastStatus", "testing"}, {"id", "bcast-sel-42"}, {"part", "status,snippet,contentDetails"}}},
		{"streams",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestLiveStream(platform, {"s1", "s2"}, platform, o.onSucceed(), o.onFailed(),
							  no, "status", VTOYoutubeRequest::liveStreamsInLoop);
		 },
		 "GET",
		 "/yt/v3/liveStreams",
		 {{"part", "status"}, {"id", "s1,s2"}, {"maxResults", "50"}}},
		{"stream deletion",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestDeleteStream(platform, platform, "stream-9", o.onSucceed(), o.onFailed(),
							    no);
		 },
		 "DELETE",
		 "/yt/v3/liveStreams",
		 {{"id", "stream-9"}}},
		{"video statistics",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestVideoStatus(platform, platform, o.onSucceed(), o.onFailed(), no);
		 },
		 "GET",
		 "/yt/v3/videos",
		 {{"part", "statistics, liveStreamingDetails"}, {"id", "bcast-sel-42"}}},
		{"one video's category",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestCategoryID(platform, platform, o.onSucceed(), o.onFailed(), no,
							  "bcast-one");
		 },
		 "GET",
		 "/yt/v3/videos",
		 {{"id", "bcast-one"}, {"part", "snippet,status"}}},
		{"categories",
		 [&](Outcome &o) {
			 VTOAPIYoutube::requestCategoryList(platform, platform, o.onSucceed(), o.onFailed(), no);
		 },
		 "GET",
		 "/yt/v3/videoCategories",
		 {{"hl", vto_get_current_language()}, {"regionCode", "US"}, {"part", "snippet"}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const int before = int(server.requests().size());
		Outcome outcome;
		c.send(outcome);
		ASSERT_TRUE(vto::test::waitUntil([&] { return outcome.done(); }, 10s));
		EXPECT_EQ(outcome.succeeded, 1);
		EXPECT_EQ(outcome.body, "{}");
		ASSERT_EQ(server.requests().size(), before + 1);
		const auto sent = server.requests().last();
		EXPECT_EQ(sent.method, c.method);
		EXPECT_EQ(sent.url.path(), c.path);
		Query query;
		for (const auto &[key, value] : QUrlQuery(sent.url).queryItems(QUrl::FullyDecoded))
			query[key] = value;
		EXPECT_EQ(query, c.query);
		EXPECT_EQ(sent.headers.value("authorization"), "Bearer tok");
	}
	EXPECT_EQ(vto::test::secretsInJournals({{"the selected id", "bcast-sel-42"}, {"the bound id", "bcast-bind-7"}}),
		  std::vector<std::string>{});
}

TEST_F(YoutubeApiTest, TheBroadcastInsertStartsInTwentySecondsWithLowerCasePrivacy)
{
	VTOAPICommon::setClockForTesting([] { return k_fixed_now; });
	VTOPlatformYoutube *platform = addChannel("{ins}", "tok", "rt");
	VTOYoutubeLiveinfoData p;
	p.title = "Morning show";
	p.privacyStatus = "Unlisted";
	p.isForKids = true;
	p.startData = {true, false, true};
	p.latency = Latency::UltraLow;
	platform->setTrySaveDataForTesting(p);
	Outcome outcome;
	VTOAPIYoutube::requestLiveBroadcastsInsert(platform, platform, outcome.onSucceed(), outcome.onFailed(),
						   VTOAPICommon::NotRefresh);
	ASSERT_TRUE(vto::test::waitUntil([&] { return outcome.done(); }, 10s));
	const auto sent = lastTo("/yt/v3/liveBroadcasts");
	EXPECT_EQ(sent.method, "POST");
	EXPECT_EQ(query_value(sent, "part"), "snippet,status,contentDetails");
	EXPECT_EQ(sent.headers.value("content-type"), "application/json;charset=UTF-8");
	const QJsonObject expected{
		{"status", QJsonObject{{"privacyStatus", "unlisted"}, {"selfDeclaredMadeForKids", true}}},
		{"snippet", QJsonObject{{"title", "Morning show"}, {"scheduledStartTime", "2026-01-01T00:00:20Z"}}},
		{"contentDetails", QJsonObject{{"enableAutoStart", true},
					       {"enableAutoStop", false},
					       {"latencyPreference", "ultraLow"},
					       {"monitorStream", QJsonObject{{"enableMonitorStream", true}}}}}};
	EXPECT_EQ(json_of(sent), expected);
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    "requestLiveBroadcastsInsert start with start time: 2026-01-01T00:00:20Z"),
		  0);
}

TEST_F(YoutubeApiTest, TheBroadcastUpdateAddsAStreamDelayOnlyToAMonitoredStreamWithoutOne)
{
	VTOPlatformYoutube *platform = addChannel("{upd}", "tok", "rt");
	const struct {
		const char *name;
		QJsonObject monitorStream;
		bool monitor;
		QJsonObject expected;
	} cases[] = {
		{"monitored, delay kept", QJsonObject{{"broadcastStreamDelayMs", 5000}, {"embedHtml", "<i>"}}, true,
		 QJsonObject{{"broadcastStreamDelayMs", 5000}, {"embedHtml", "<i>"}, {"enableMonitorStream", true}}},
		{"monitored, delay added", QJsonObject{{"embedHtml", "<i>"}}, true,
		 QJsonObject{{"broadcastStreamDelayMs", 0}, {"embedHtml", "<i>"}, {"enableMonitorStream", true}}},
		{"not monitored: nothing added", QJsonObject{}, false, QJsonObject{{"enableMonitorStream", false}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		VTOYoutubeLiveinfoData p;
		p.id = "bcast-upd-1";
		p.privacyStatus = "Private";
		p.latency = Latency::Low;
		p.contentDetailsJson = QJsonObject{{"boundStreamId", "s-1"},
						   {"enableLowLatency", true},
						   {"enableAutoStart", false},
						   {"monitorStream", c.monitorStream}};
		platform->setTrySaveDataForTesting(p);
		Outcome outcome;
		VTOAPIYoutube::requestLiveBroadcastsUpdate(platform, platform, VTOYoutubeStart{true, true, c.monitor},
							   outcome.onSucceed(), outcome.onFailed(),
							   VTOAPICommon::NotRefresh);
		ASSERT_TRUE(vto::test::waitUntil([&] { return outcome.done(); }, 10s));
		const auto sent = lastTo("/yt/v3/liveBroadcasts");
		EXPECT_EQ(sent.method, "PUT");
		EXPECT_EQ(query_value(sent, "part"), "contentDetails,status");
		const QJsonObject expected{{"id", "bcast-upd-1"},
					   {"status", QJsonObject{{"privacyStatus", "private"}}},
					   {"contentDetails", QJsonObject{{"boundStreamId", "s-1"},
									  {"enableAutoStart", true},
									  {"enableAutoStop", true},
									  {"latencyPreference", "low"},
									  {"monitorStream", c.expected}}}};
		EXPECT_EQ(json_of(sent), expected);
	}
}

TEST_F(YoutubeApiTest, AStreamInsertCopiesAScheduledStreamAndSendsRtmpForTheSecureIngest)
{
	VTOPlatformYoutube *platform = addChannel("{str}", "tok", "rt");
	ASSERT_EQ(platform->getIngestionType(), VTOYoutubeLiveinfoData::IngestionType::Rtmps);
	for (const bool isNew : {true, false}) {
		SCOPED_TRACE(isNew ? "new broadcast" : "scheduled broadcast");
		VTOYoutubeLiveinfoData p;
		p.isNormalLive = isNew;
		p.streamJson = QJsonObject{
			{"snippet", QJsonObject{{"title", "Old stream"}, {"description", "kept"}}},
			{"cdn",
			 QJsonObject{{"frameRate", "60fps"}, {"resolution", "1080p"}, {"ingestionType", "rtmp"}}},
			{"contentDetails", QJsonObject{{"isReusable", true}}}};
		platform->setTrySaveDataForTesting(p);
		Outcome outcome;
		VTOAPIYoutube::requestLiveStreamsInsert(platform, platform, outcome.onSucceed(), outcome.onFailed(),
							VTOAPICommon::NotRefresh);
		ASSERT_TRUE(vto::test::waitUntil([&] { return outcome.done(); }, 10s));
		const auto sent = lastTo("/yt/v3/liveStreams");
		EXPECT_EQ(sent.method, "POST");
		EXPECT_EQ(query_value(sent, "part"), "snippet,cdn,contentDetails,status");
		QJsonObject body = json_of(sent);
		if (isNew) {
			const QString title = body.value("snippet").toObject().value("title").toString();
			EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}$")
					    .match(title)
					    .hasMatch())
				<< title.toStdString();
			body.remove("snippet");
			EXPECT_EQ(body, (QJsonObject{{"cdn", QJsonObject{{"frameRate", "variable"},
									 {"ingestionType", "rtmp"},
									 {"resolution", "variable"}}},
						     {"contentDetails", QJsonObject{{"isReusable", false}}}}));
		} else {
			EXPECT_EQ(body, (QJsonObject{{"snippet",
						      QJsonObject{{"title", "Old stream"}, {"description", "kept"}}},
						     {"cdn", QJsonObject{{"frameRate", "60fps"},
									 {"ingestionType", "rtmp"},
									 {"resolution", "1080p"}}},
						     {"contentDetails", QJsonObject{{"isReusable", true}}}}));
		}
	}
}

TEST_F(YoutubeApiTest, TheVideoUpdateKeepsTheVideosOwnFieldsAndEmbedsOnlyANewBroadcast)
{
	VTOPlatformYoutube *platform = addChannel("{vid}", "tok", "rt");
	for (const bool isNew : {true, false}) {
		SCOPED_TRACE(isNew ? "new broadcast" : "scheduled broadcast");
		VTOYoutubeLiveinfoData d;
		d.id = "video-3";
		d.title = "Title";
		d.description = "About";
		d.categoryID = "22";
		d.privacyStatus = "Public";
		d.isForKids = false;
		d.isNormalLive = isNew;
		d.videoStatusJson = QJsonObject{{"license", "youtube"}, {"privacyStatus", "private"}};
		d.videoSnippetJson = QJsonObject{{"tags", QJsonArray{"a"}}, {"title", "Before"}};
		Outcome outcome;
		VTOAPIYoutube::requestUpdateVideoData(platform, platform, outcome.onSucceed(), outcome.onFailed(),
						      VTOAPICommon::NotRefresh, d);
		ASSERT_TRUE(vto::test::waitUntil([&] { return outcome.done(); }, 10s));
		const auto sent = lastTo("/yt/v3/videos");
		EXPECT_EQ(sent.method, "PUT");
		EXPECT_EQ(query_value(sent, "part"), "snippet,status");
		QJsonObject status{
			{"license", "youtube"}, {"privacyStatus", "public"}, {"selfDeclaredMadeForKids", false}};
		if (isNew)
			status.insert("embeddable", true);
		EXPECT_EQ(json_of(sent), (QJsonObject{{"id", "video-3"},
						      {"status", status},
						      {"snippet", QJsonObject{{"tags", QJsonArray{"a"}},
									      {"title", "Title"},
									      {"description", "About"},
									      {"categoryId", "22"}}}}));
	}
}

TEST_F(YoutubeApiTest, TheCategoriesOfEveryScheduleAreAskedAtOnceWithTheIdsMasked)
{
	VTOPlatformYoutube *platform = addChannel("{ids}", "tok", "rt");
	std::vector<VTOYoutubeLiveinfoData> schedules(3);
	schedules[0].id = "schedAAA1";
	schedules[2].id = "schedBBB2";
	platform->setScheduleListForTesting(schedules);
	Outcome outcome;
	VTOAPIYoutube::requestCategoryID(platform, platform, outcome.onSucceed(), outcome.onFailed(),
					 VTOAPICommon::NotRefresh, {});
	ASSERT_TRUE(vto::test::waitUntil([&] { return outcome.done(); }, 10s));
	EXPECT_EQ(query_value(lastTo("/yt/v3/videos"), "id"), "schedAAA1,schedBBB2");
	EXPECT_EQ(vto::test::secretsInJournals({{"the first id", "schedAAA1"}, {"the second id", "schedBBB2"}}),
		  std::vector<std::string>{});
	bool maskedLine = false;
	for (const auto &record : vto::test::journalRecords())
		maskedLine |= record.dump().find("s*******1") != std::string::npos &&
			      record.dump().find("s*******2") != std::string::npos;
	EXPECT_TRUE(maskedLine) << "the request is logged with both ids masked";
}

// ---- Stop, upload, receivers -------------------------------------------------------------

TEST_F(YoutubeApiTest, TheStopRequestFinishesOnceWithoutATokenStepAndOutlivesAnAbort)
{
	VTOPlatformYoutube *platform = addChannel("{stop}", "tok", "rt", 4000, 270);
	VTOYoutubeLiveinfoData selected;
	selected.id = "bcast-stop-5";
	platform->setSelectData(selected);
	for (const int status : {200, 500}) {
		SCOPED_TRACE(status);
		answer("/yt/v3/liveBroadcasts/transition", status,
		       R"({"error":{"errors":[{"reason":"redundantTransition","message":"m"}]}})");
		const int before = int(requestsTo("/yt/v3/liveBroadcasts/transition").size());
		int finished = 0;
		VTOAPIYoutube::requestStopLive(platform, platform, [&] { ++finished; });
		vto::http::abortAll();
		ASSERT_TRUE(vto::test::waitUntil([&] { return finished > 0; }, 10s));
		ASSERT_TRUE(vto::test::drainEvents());
		EXPECT_EQ(finished, 1);
		const auto sent = requestsTo("/yt/v3/liveBroadcasts/transition");
		ASSERT_EQ(sent.size(), before + 1) << "not aborted";
		EXPECT_EQ(query_value(sent.last(), "broadcastStatus"), "complete");
		EXPECT_EQ(query_value(sent.last(), "id"), "bcast-stop-5");
		EXPECT_EQ(query_value(sent.last(), "part"), "status");
	}
	EXPECT_TRUE(requestsTo("/token").isEmpty()) << "an expired token is not renewed for the stop";
	EXPECT_EQ(messages_starting("YouTube Post /liveBroadcasts/transition?broadcastStatus=complete failed."),
		  std::vector<std::string>{"YouTube Post /liveBroadcasts/transition?broadcastStatus=complete failed. "
					   "code:500 reason:redundantTransition \tmsg:m \textendedHelp:"});
	EXPECT_EQ(vto::test::secretsInJournals({{"the broadcast id", "bcast-stop-5"}}), std::vector<std::string>{});
}

TEST_F(YoutubeApiTest, AThumbnailGoesAsOneFilePartAndItsUrlIsRead)
{
	VTOPlatformYoutube *platform = addChannel("{thumb}", "tok", "rt");
	VTOYoutubeLiveinfoData p;
	p.id = "bcast-thumb-8";
	platform->setTrySaveDataForTesting(p);
	const QString picture = vto::test::makeTempDir("pictures") + "/cover \"1\".png";
	const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x01');
	ASSERT_TRUE(vto::test::writeFile(picture, bytes));
	const struct {
		const char *name;
		const char *reply;
		bool ok;
		const char *url;
	} cases[] = {
		{"a URL", R"({"items":[{"medium":{"url":"http://127.0.0.1/m.jpg"}}]})", true, "http://127.0.0.1/m.jpg"},
		{"no items", R"({"items":[]})", false, ""},
		{"not JSON", "oops", false, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		answer("/upload/youtube/v3/thumbnails/set", 200, c.reply);
		std::optional<std::pair<bool, QString>> result;
		VTOAPIYoutube::uploadImage(platform, platform, picture,
					   [&](bool ok, const QString &url) {
						   result = {ok, url};
					   },
					   {});
		ASSERT_TRUE(vto::test::waitUntil([&] { return result.has_value(); }, 10s));
		EXPECT_EQ(result->first, c.ok);
		EXPECT_EQ(result->second, c.url);
		const auto sent = lastTo("/upload/youtube/v3/thumbnails/set");
		EXPECT_EQ(sent.method, "POST");
		EXPECT_EQ(query_value(sent, "videoId"), "bcast-thumb-8");
		EXPECT_EQ(sent.headers.value("authorization"), "Bearer tok");
		const QByteArray type = sent.headers.value("content-type");
		ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.toStdString();
		QByteArray boundary = type.mid(type.indexOf('=') + 1);
		// The parameter may be quoted (RFC 2046).
		if (boundary.size() > 1 && boundary.startsWith('"') && boundary.endsWith('"'))
			boundary = boundary.mid(1, boundary.size() - 2);
		const QByteArray expected =
			"--" + boundary +
			"\r\nContent-Disposition: form-data; name=\"name\"; filename=\"cover _1_.png\""
			"\r\nContent-Type: image/png\r\n\r\n" +
			bytes + "\r\n--" + boundary + "--\r\n";
		EXPECT_EQ(sent.body, expected);
	}
	Outcome missing;
	VTOAPIYoutube::uploadImage(platform, platform, picture + ".gone", {}, missing.onFailed());
	EXPECT_EQ(missing.failed, 1) << "a picture that cannot be read is refused at once";
}

TEST_F(YoutubeApiTest, AGoneReceiverGetsNoCallbackAndItsRefreshStoresNothing)
{
	VTOPlatformYoutube *platform = addChannel("{gone}", "tok", "rt");
	tokenAnswer(R"({"access_token":"never-stored","expires_in":3600})");
	auto answered = std::make_shared<std::atomic<bool>>(false);
	vto::http::monitor({}, [answered](const vto::http::Request &request, const vto::http::Reply &) {
		if (request.url().path() == "/token")
			*answered = true;
	});
	auto receiver = std::make_unique<QObject>();
	Outcome outcome;
	VTOAPIYoutube::requestScheduleList(platform, receiver.get(), outcome.onSucceed(), outcome.onFailed(),
					   VTOAPICommon::ForceRefresh);
	receiver.reset();
	ASSERT_TRUE(vto::test::waitUntil([&] { return answered->load(); }, 10s));
	vto::http::unmonitor({});
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_FALSE(outcome.done());
	EXPECT_EQ(stored("{gone}").value("access_token").toString(), "tok");
	EXPECT_TRUE(requestsTo("/yt/v3/liveBroadcasts").isEmpty());
}

TEST_F(YoutubeApiTest, WhileTheApplicationExitsNothingStartsAndNoCallbackRuns)
{
	VTOPlatformYoutube *platform = addChannel("{exit}", "tok", "rt");
	auto answered = std::make_shared<std::atomic<bool>>(false);
	vto::http::monitor({}, [answered](const vto::http::Request &request, const vto::http::Reply &) {
		if (request.url().path() == "/yt/v3/liveBroadcasts")
			*answered = true;
	});
	Outcome inFlight;
	VTOAPIYoutube::requestScheduleList(platform, platform, inFlight.onSucceed(), inFlight.onFailed(),
					   VTOAPICommon::NotRefresh);
	vto_set_app_exiting(true);
	bool started = false;
	Outcome later;
	VTOAPIYoutube::refreshYoutubeTokenBeforeRequest(
		platform, VTOAPICommon::NotRefresh, [&] { started = true; }, platform, later.onSucceed(),
		later.onFailed());
	VTOAPIYoutube::refreshYoutubeTokenBeforeRequest(platform, VTOAPICommon::ForceRefresh, {}, platform,
							later.onSucceed(), later.onFailed());
	const bool replied = vto::test::waitUntil([&] { return answered->load(); }, 10s);
	const bool drained = vto::test::drainEvents();
	vto_set_app_exiting(false);
	vto::http::unmonitor({});
	ASSERT_TRUE(replied);
	ASSERT_TRUE(drained);
	EXPECT_FALSE(started);
	EXPECT_FALSE(later.done());
	EXPECT_FALSE(inFlight.done()) << "the reply came during the exit";
	EXPECT_TRUE(requestsTo("/token").isEmpty());
}

// ---- Error log and latency ---------------------------------------------------------------

TEST_F(YoutubeApiTest, TheErrorLogShowsTheFirstErrorOrTheFirst200BytesOfOtherText)
{
	QByteArray text;
	while (text.size() < 500)
		text += "0123456789";
	const struct {
		const char *name;
		QString requestName;
		QByteArray body;
		std::vector<std::string> lines;
	} cases[] = {
		{"first error of the list",
		 "YouTube Get /x",
		 R"({"error":{"errors":[{"reason":"quotaExceeded","message":"Too many","extendedHelp":"h"},{"reason":"b"}]}})",
		 {"YouTube Get /x failed. code:403 reason:quotaExceeded \tmsg:Too many \textendedHelp:h"}},
		{"no list", "YouTube Get /x", R"({"error":{"code":403}})", {}},
		{"not JSON: 200 bytes",
		 "YouTube Get /x",
		 text,
		 {"YouTube Get /x failed. with not object data. data:" + text.left(200).toStdString()}},
		{"no name: nothing", "", text, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		answer("/error", 403, c.body);
		std::optional<vto::http::Reply> failed;
		vto::http::Request request;
		request.url(QUrl(server.baseUrl() + "/error"))
			.workInMainThread()
			.failResult([&](const vto::http::Reply &reply) { failed = reply; });
		vto::http::request(request);
		ASSERT_TRUE(vto::test::waitUntil([&] { return failed.has_value(); }, 10s));
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		VTOAPIYoutube::parseErrorReply(c.requestName, *failed);
		std::vector<std::string> lines;
		for (const auto &record : vto::test::journalRecords())
			if (record.value("module", "") == "PlatformService")
				lines.push_back(record.value("message", ""));
		EXPECT_EQ(lines, c.lines);
	}
}

TEST_F(YoutubeApiTest, LatencyTextsReadAndWritten)
{
	const std::pair<QJsonObject, Latency> reads[] = {
		{{{"latencyPreference", "normal"}}, Latency::Normal},
		{{{"latencyPreference", "ultraLow"}}, Latency::UltraLow},
		{{{"latencyPreference", "low"}}, Latency::Low},
		{{{"latencyPreference", "Normal"}}, Latency::Low},
		{{}, Latency::Low},
	};
	for (const auto &[details, latency] : reads) {
		Latency read = Latency::UltraLow;
		if (latency == Latency::UltraLow)
			read = Latency::Normal;
		VTOAPIYoutube::getLatency(details, read);
		EXPECT_EQ(read, latency) << QJsonDocument(details).toJson().toStdString();
	}
	const std::pair<Latency, QJsonObject> writes[] = {
		{Latency::Low, {{"latencyPreference", "low"}, {"x", 1}}},
		{Latency::Normal, {{"latencyPreference", "normal"}, {"x", 1}}},
		{Latency::UltraLow, {{"latencyPreference", "ultraLow"}, {"x", 1}}},
		{Latency(7), {{"x", 1}}},
	};
	for (const auto &[latency, expected] : writes) {
		QJsonObject details{{"enableLowLatency", true}, {"x", 1}};
		VTOAPIYoutube::setLatency(details, latency);
		EXPECT_EQ(details, expected) << int(latency);
	}
}

} // namespace
} // namespace youtube_api_test
