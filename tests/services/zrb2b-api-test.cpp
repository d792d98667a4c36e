// The cloud B2B client against the fake partner service: the token policy
// at the clock's edge, the refresh without credentials and the tokens it
// stores, a refresh that fails or answers no object; each request's method,
// address, signature, credentials and body; the ids masked in the log and
// the failure log lines.

#include "VTOPlatformApi/zrb2b/zrb2b-replies.h"
#include "zrb2b-fixture.hpp"

#include "VTOPlatformApi/zrb2b/VTOAPIZRB2B.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/test-env.h>

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using vto::services::Zrb2bScript;
using vto::services::Zrb2bSeenRequest;

namespace zrb2b_test {
namespace {

namespace zroute = vto::services::zrb2b_route;

// What one send reported. Callbacks are counted rather than flagged, so a client that answers
// twice shows as 2 and fails the tests' checks for 1. The status and error are written by the
// failure callback alone; after a success they keep their defaults.
struct Outcome {
	int oks = 0;
	int fails = 0;
	QByteArray body;
	int status = 0;
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	bool done() const { return oks + fails > 0; }
};

using Send = std::function<void(const QObject *receiver, const VTOAPIZRB2B::OkCallback &,
				const VTOAPIZRB2B::FailCallback &)>;

class Zrb2bApiTest : public Zrb2bTest {
protected:
	// Turns a callback request into a plain result: it sends, runs until the first callback or 10
	// s, then drains the main thread before copying the counts out. The receiver lives on this
	// stack frame, so it outlasts both waits and is destroyed on return.
	Outcome run(const Send &send)
	{
		QObject receiver;
		// Shared with both callbacks by value: one that arrives after the wait has timed out still
		// writes to live memory.
		auto outcome = std::make_shared<Outcome>();
		send(
			&receiver,
			[outcome](const QByteArray &body) {
				++outcome->oks;
				outcome->body = body;
			},
			[outcome](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
				++outcome->fails;
				outcome->status = status;
				outcome->body = body;
				outcome->error = error;
			});
		EXPECT_TRUE(vto::test::waitUntil([outcome] { return outcome->done(); }, 10s));
		// Gives a second callback that is already queued the chance to run and be counted before
		// the result is copied.
		drainMainThread();
		return *outcome;
	}

	// Wraps the channel list call for run(). The policy is captured by value because the returned
	// function outlives this parameter, while the platform is read from the fixture when the
	// request is sent.
	Send channelList(int policy)
	{
		return [this, policy](const QObject *receiver, const VTOAPIZRB2B::OkCallback &ok,
				      const VTOAPIZRB2B::FailCallback &fail) {
			VTOAPIZRB2B::requestChannelList(receiver, platform, ok, fail, policy);
		};
	}

	// Keeps the client's own error lines out of everything the journal holds, in the journal's
	// order. Lines of earlier steps in the same test stay in the list, so a caller looks at the
	// end for the newest.
	static std::vector<std::string> errorMessages()
	{
		std::vector<std::string> lines;
		for (const vto::test::Record &record : vto::test::journalRecords())
			if (record.value("module", "") == "Platform/zrb2b" && record.value("level", "") == "error")
				lines.push_back(record.value("message", ""));
		return lines;
	}
};

TEST_F(Zrb2bApiTest, ThePolicyRefreshesOnlyWhenItsRuleSays)
{
	// The clock is frozen at k_now, which makes the edge exact: a token with 181 s left is still
	// used, one with 180 s left is already refreshed. The expired token under "never" shows that
	// the policy outranks the expiry, and the fresh one under "always" shows the same from the
	// other side.
	const struct {
		const char *name;
		int policy;
		qint64 secondsLeft;
		bool refreshes;
	} cases[] = {
		{"valid-only, 181 s left", 1, 181, false}, {"valid-only, 180 s left", 1, 180, true},
		{"valid-only, expired", 1, -30, true},     {"never, expired", 0, -600, false},
		{"always, fresh", 2, 3600, true},
	};
	// Differs from every secondsLeft in the table, so an expiry of k_now + 7200 can only come from
	// a refresh reply.
	fake.setExpiresIn(7200);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Read anew in each round, because a refresh in an earlier round has changed the fake's
		// tokens. The copies also keep the old values for the comparisons after the call.
		const QString access = fake.accessToken();
		const QString refreshToken = fake.refreshToken();
		setTokens(access, refreshToken, c.secondsLeft);
		// The fake keeps its requests across rounds, so a refresh is proved by the count growing
		// by one, not by its total.
		const int refreshesBefore = int(fake.requests(zroute::refresh).size());

		const Outcome outcome = run(channelList(c.policy));
		EXPECT_EQ(outcome.oks, 1);
		EXPECT_EQ(outcome.fails, 0);
		const QList<Zrb2bSeenRequest> refreshes = fake.requests(zroute::refresh);
		ASSERT_EQ(int(refreshes.size()), refreshesBefore + (c.refreshes ? 1 : 0));
		const Zrb2bSeenRequest list = fake.requests(zroute::channelList).last();
		EXPECT_EQ(list.status, 200) << "the fake took the request's token";
		VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
		// Without a refresh the old token must be both sent and kept, even in the row where it
		// expired 600 s ago.
		if (!c.refreshes) {
			EXPECT_EQ(QString::fromUtf8(list.headers.value("x-velto-access-token")), access);
			EXPECT_EQ(user->getZORPAccessToken(), access);
			continue;
		}
		const Zrb2bSeenRequest &sent = refreshes.last();
		EXPECT_EQ(sent.status, 200) << "signed, and without cookie or access token";
		EXPECT_EQ(sent.method, "POST");
		EXPECT_EQ(sent.path, "/velto_pc/velto-auth-api/oauth/zorp/refresh");
		EXPECT_EQ(sent.query.queryItemValue("serviceId"), k_service_id);
		EXPECT_FALSE(sent.headers.contains("cookie"));
		EXPECT_FALSE(sent.headers.contains("x-velto-access-token"));
		// Compared with the copy taken before the call, since the fake may hold a new refresh
		// token by now.
		EXPECT_EQ(sent.json, (QJsonObject{{"refreshToken", refreshToken}}));
		EXPECT_EQ(user->getZORPAccessToken(), fake.accessToken());
		EXPECT_NE(user->getZORPAccessToken(), access);
		EXPECT_EQ(user->getZORPRefreshToken(), fake.refreshToken());
		EXPECT_EQ(user->getZORPExpiresIn(), k_now + 7200) << "an absolute expiry";
		// Proves the order: the list request went out after the new token was stored, not with the
		// one it replaced.
		EXPECT_EQ(QString::fromUtf8(list.headers.value("x-velto-access-token")), fake.accessToken());
	}
}

TEST_F(Zrb2bApiTest, AFailedOrUnreadableRefreshDropsTheRequest)
{
	// One second past expiry, so ValidRefresh has to refresh before each of the two list requests
	// below.
	setTokens(fake.accessToken(), fake.refreshToken(), -1);
	const QString access = VTOLoginUserInfo::instance()->getZORPAccessToken();

	fake.script(zroute::refresh, Zrb2bScript{200, "[\"not\", \"an object\"]"});
	Outcome outcome = run(channelList(VTOAPIZRB2B::ValidRefresh));
	EXPECT_EQ(outcome.fails, 1);
	// The service answered 200, but a body that isn't an object counts as a failure, and the
	// caller sees 1999 in place of the 200. The body itself is passed on unchanged.
	EXPECT_EQ(outcome.status, 1999);
	EXPECT_EQ(int(outcome.error), 401);
	EXPECT_EQ(outcome.body, "[\"not\", \"an object\"]");
	EXPECT_EQ(VTOLoginUserInfo::instance()->getZORPAccessToken(), access) << "the tokens stay";

	fake.script(zroute::refresh, Zrb2bScript{503, R"({"code":503,"message":"down"})"});
	// The failed attempt left the old, expired token in the store, so this call refreshes again
	// and meets the second scripted answer. The outcome is replaced whole, so its counts start
	// from zero.
	outcome = run(channelList(VTOAPIZRB2B::ValidRefresh));
	EXPECT_EQ(outcome.fails, 1);
	EXPECT_EQ(outcome.status, 503);
	EXPECT_EQ(outcome.body, R"({"code":503,"message":"down"})");
	// Covers both attempts, as the fake has kept every request since the test began.
	EXPECT_TRUE(fake.requests(zroute::channelList).isEmpty()) << "no request after a failed refresh";
	EXPECT_EQ(VTOLoginUserInfo::instance()->getZORPAccessToken(), access);
}

TEST_F(Zrb2bApiTest, ARefreshWithoutARequestAnswersItsReplyOrNothingAtOnce)
{
	// Fresh: the success callback runs before the call returns, with no body.
	int calls = 0;
	// A value the client would not send, so an empty body afterwards proves that the callback
	// wrote it.
	QByteArray body = "unset";
	// SetUp left the token 3600 s to live, well above the 180 s edge, so nothing is refreshed.
	// Capturing locals by reference works because the callback has run by the time the call
	// returns.
	VTOAPIZRB2B::refreshTokenBeforeRequest(platform, VTOAPIZRB2B::ValidRefresh, {}, platform,
					       [&](const QByteArray &b) {
						       ++calls;
						       body = b;
					       },
					       {});
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(body.isEmpty());

	const Outcome outcome = run([this](const QObject *receiver, const VTOAPIZRB2B::OkCallback &ok,
					   const VTOAPIZRB2B::FailCallback &fail) {
		// The empty third argument means no request follows, so the success callback gets the
		// refresh's own reply. ForceRefresh is needed here, as the token is still fresh.
		VTOAPIZRB2B::refreshTokenBeforeRequest(platform, VTOAPIZRB2B::ForceRefresh, {}, receiver, ok, fail);
	});
	EXPECT_EQ(outcome.oks, 1);
	EXPECT_EQ(QJsonDocument::fromJson(outcome.body).object().value("access_token").toString(), fake.accessToken());
}

TEST_F(Zrb2bApiTest, EachRequestGoesToItsAddressWithItsBody)
{
	vto::services::Zrb2bLive live;
	live.liveId = QStringLiteral("zlive-known-5");
	live.channelId = QString::fromLatin1(k_channel_id);
	live.reservedAt = QStringLiteral("2030-03-01T10:00:00Z");
	// Update and get address this live by its id, so the fake has to know it before the cases run.
	fake.addLive(live);

	VTOZRB2BLiveinfoData data;
	data.liveId = live.liveId;
	data.title = QStringLiteral("Quarterly results");
	data.description = QStringLiteral("Live from the board room");
	data.scope = QStringLiteral("LIMITED");
	// Differs from the known live's time and from the clock, so the expected bodies tell which one
	// was used: create sends the clock plus 20 s and drops this value, update sends this value as
	// it is.
	data.reservedAt = QStringLiteral("2031-01-02T03:04:05Z");
	const QString base = QStringLiteral("/partner/zorp/service/") + k_service_id;
	// Computed apart from the client: the clock plus 20 s, in UTC.
	const QString createdAt = QDateTime::fromSecsSinceEpoch(k_now + 20, QTimeZone::utc())
					  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
				  QLatin1Char('Z');
	const int policy = VTOAPIZRB2B::NotRefresh;
	const struct {
		const char *name;
		Send send;
		QString route;
		QString method;
		QString path;
		// The expected status item of the query. It is empty for requests without one, because
		// queryItemValue answers an empty string for a missing item.
		QString status;
		QJsonObject body;
	} cases[] = {
		{"channel list", channelList(policy), zroute::channelList, "GET", base + "/channel/list", {}, {}},
		{"schedule list",
		 [&](const QObject *r, const auto &ok, const auto &fail) {
			 VTOAPIZRB2B::requestScheduleList(r, QString::fromLatin1(k_channel_id), platform, ok, fail,
							  policy);
		 },
		 zroute::scheduleList,
		 "GET",
		 base + "/" + k_channel_id + "/lives",
		 "RESERVED",
		 {}},
		{"create",
		 [&](const QObject *r, const auto &ok, const auto &fail) {
			 VTOAPIZRB2B::requestCreateLive(r, data, platform, ok, fail, policy);
		 },
		 zroute::createLive,
		 "POST",
		 base + "/" + k_channel_id + "/live",
		 {},
		 QJsonObject{{"title", data.title},
			     {"description", data.description},
			     {"scope", data.scope},
			     {"reservedAt", createdAt}}},
		{"update",
		 [&](const QObject *r, const auto &ok, const auto &fail) {
			 VTOAPIZRB2B::requestUpdateLive(r, data, platform, ok, fail, policy);
		 },
		 zroute::updateLive,
		 "PUT",
		 base + "/live/" + live.liveId,
		 {},
		 QJsonObject{{"title", data.title},
			     {"description", data.description},
			     {"scope", data.scope},
			     {"reservedAt", data.reservedAt}}},
		{"get",
		 [&](const QObject *r, const auto &ok, const auto &fail) {
			 VTOAPIZRB2B::requestGetLiveInfo(r, live.liveId, platform, ok, fail, policy);
		 },
		 zroute::liveInfo,
		 "GET",
		 base + "/live/" + live.liveId,
		 {},
		 {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Outcome outcome = run(c.send);
		EXPECT_EQ(outcome.oks, 1);
		const QList<Zrb2bSeenRequest> seen = fake.requests(c.route);
		// Each case has a route of its own, so exactly one request may be there. The assert also
		// guards first(), which must not be called on an empty list.
		ASSERT_EQ(seen.size(), 1);
		const Zrb2bSeenRequest &request = seen.first();
		EXPECT_EQ(request.status, 200) << "signed, with the session and the access token";
		EXPECT_EQ(request.method, c.method);
		EXPECT_EQ(request.path, c.path);
		EXPECT_EQ(request.headers.value("cookie"), k_session_cookie);
		EXPECT_EQ(request.headers.value("content-type"), "application/json;charset=UTF-8");
		EXPECT_EQ(request.query.queryItemValue("status"), c.status);
		EXPECT_EQ(request.json, c.body);
	}
	// The channel and live ids never reach the log as they are.
	EXPECT_EQ(vto::test::secretsInJournals({{"channel id", k_channel_id}, {"live id", live.liveId.toStdString()}}),
		  std::vector<std::string>{});
}

TEST_F(Zrb2bApiTest, AFailureIsLoggedWithWhatItsBodySays)
{
	// The first two answers differ in errorCode alone: 025 carries errorMessage into the line, 024
	// leaves msg empty. The logged code is the HTTP status 400, not the 0 in the body. The third
	// body can't be parsed and gets a line of its own.
	const struct {
		const char *name;
		Zrb2bScript answer;
		const char *line;
	} cases[] = {
		{"error 025 with its message",
		 {400,
		  R"({"code":0,"message":"","errorCode":"025","errorMessage":"quota reached","exception":"Quota"})"},
		 "requestChannelList failed. code:400 reason:Quota \tmsg:quota reached"},
		{"another error code",
		 {400,
		  R"({"code":0,"message":"","errorCode":"024","errorMessage":"quota reached","exception":"Quota"})"},
		 "requestChannelList failed. code:400 reason:Quota \tmsg:"},
		{"not JSON", {502, "<html>bad gateway</html>"}, "requestChannelList failed. with not object data."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		fake.script(zroute::channelList, c.answer);
		const Outcome outcome = run(channelList(VTOAPIZRB2B::NotRefresh));
		EXPECT_EQ(outcome.fails, 1);
		// Whatever the log line says, the caller gets the HTTP status and the raw body, also when
		// the body is HTML.
		EXPECT_EQ(outcome.status, c.answer.status);
		EXPECT_EQ(outcome.body, c.answer.body);
		const std::vector<std::string> lines = errorMessages();
		ASSERT_FALSE(lines.empty());
		// Lines of earlier cases are still in the journal, so only the last one belongs to this
		// case.
		EXPECT_EQ(lines.back(), c.line);
	}
}

// A refresh's lifetime near qint64's top once overflowed when the clock was
// added (undefined in C++); it is now held between now and ten years.
TEST(Zrb2bReplies, ARefreshedLifetimeIsHeldBetweenNowAndTenYears)
{
	constexpr qint64 now = 1700000000;
	// The bounds lie a year either side of ten, so the test holds the cap without depending on how
	// the ten years are counted, with or without leap days.
	constexpr qint64 nineYears = 9LL * 365 * 24 * 3600;
	constexpr qint64 elevenYears = 11LL * 365 * 24 * 3600;
	const auto expiresAt = [](const QByteArray &body) {
		zrb2b_replies::RefreshedToken token;
		EXPECT_TRUE(zrb2b_replies::readRefreshedToken(body, now, token)) << body.constData();
		return token.expiresAt;
	};
	EXPECT_EQ(expiresAt(R"({"access_token":"a","refresh_token":"r","expires_in":3600})"), now + 3600);
	// A lifetime sent as a string is read like a number, and a reply without either token is still
	// accepted.
	EXPECT_EQ(expiresAt(R"({"expires_in":"3600"})"), now + 3600);
	// A negative lifetime is raised to zero, so the token expires now rather than 5 s ago.
	EXPECT_EQ(expiresAt(R"({"expires_in":-5})"), now);
	const qint64 farthest =
		expiresAt(R"({"access_token":"a","refresh_token":"r","expires_in":9223372036854775807})");
	EXPECT_GT(farthest, now + nineYears);
	EXPECT_LT(farthest, now + elevenYears);

	zrb2b_replies::RefreshedToken token;
	EXPECT_FALSE(zrb2b_replies::readRefreshedToken("<html>", now, token));
	zrb2b_replies::RefreshedToken read;
	ASSERT_TRUE(zrb2b_replies::readRefreshedToken(R"({"access_token":"at-1","refresh_token":"rt-1"})", now, read));
	EXPECT_EQ(read.accessToken, "at-1");
	EXPECT_EQ(read.refreshToken, "rt-1");
	// No expires_in at all gives the same result as a lifetime of zero.
	EXPECT_EQ(read.expiresAt, now);
}

} // namespace
} // namespace zrb2b_test
