// The back-end live session against the local back end: the signed start
// and end requests of direct and relayed lives, every row of the start
// failure table, dual output keeping the side that started, and a platform
// switched off during a relayed live.

#include "journal-records.hpp"
#include "live-fixture.hpp"

#include "VTOPlatformApi/rtmp/VTOPlatformRtmp.h"
#include "VTOPlatformApi/velto/VTOVeltoLiveReply.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "velto-login/VTOLoginMainView.h"

#include <velto-backend/backend.h>

#include <harness/http-server.h>

#include <host-api/frontend-events.h>
#include <host-api/settings.h>
#include <host-api/toast.h>

#include <QDialog>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace live_test {
namespace {

using vto::backend::ReceivedRequest;
using vto::backend::ScriptedReply;

// Has to stay well below the 10 s that goLive() waits, so that the silent row of the failure table
// reaches its timeout and ends the start within that wait.
constexpr int k_timeout_ms = 1500;
// These values are looked for in two places, the request headers and the journal files, so they
// must be distinct enough not to turn up in a log by chance.
constexpr const char *k_session = "ses-cookie-value";
constexpr const char *k_check = "chk-cookie-value";
constexpr const char *k_stream_key = "sk-solo-7a7a9b9b";

// Builds the text an alert or toast is compared with: arg() puts the studio's name in place of the
// lowest-numbered marker of the localized string.
QString named_alert(const char *key)
{
	return lookup_text(key).arg("VELTO");
}

// Each case follows one path: add channels, goLive(), read what the local back end received,
// finish(). The expectations compare three views of the same live: the back end's request list,
// the state of the platform core, and the alerts and toasts a user would see.
class BackendLiveTest : public LiveTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		// A journal file below the case's HOME, which the cases scan.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// A failed ASSERT leaves SetUp() at once; gtest then skips the case's body but still runs
		// TearDown().
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settings, k_timeout_ms));
		vto::settings::useFile(settings);
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", k_session}, {"QUIB_CHK", k_check}});
		// The back end's own sessions, as a sign-in would have given them.
		for (const char *session : {k_session, "ses-stored-7f3a", "ses-host-55"})
			ASSERT_TRUE(backend.signInAs("live-user@example.com", session));
		// The settings file, the cookies and the back end's sessions are in place before the base
		// fixture sets up, so that nothing it starts can meet a state without them.
		LiveTest::SetUp();
		api->setPlatformFactory(
			[](int type) -> VTOPlatformBase * { return type == 0 ? new VTOPlatformRtmp : nullptr; });
		// The callback holds the fixture's pointer, so TearDown() has to clear the presenter
		// before the fixture is destroyed.
		vto::toasts::setPresenter(
			{[this](const vto::toasts::ToastRequest &request) { toasts << request.message; }, {}, {}});
		// Counts expiries from here on. It is held by pointer so that TearDown() can end it before
		// the base fixture is taken down.
		expired = std::make_unique<QSignalSpy>(VTOPlatformVelto::instance(),
						       &VTOPlatformVelto::veltoTokenExpired);
	}
	// Undoes SetUp() from the observers inwards: the spy and the presenter go first, so teardown
	// work is not counted or shown, and the back end stops last, so a request sent during teardown
	// still finds it.
	void TearDown() override
	{
		expired.reset();
		vto::toasts::clearPresenter();
		LiveTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		backend.stop();
	}

	// Returns true as soon as the start has any outcome, Living or ended, so true alone does not
	// mean that the live runs. Cases that expect a live assert the status afterwards; the failure
	// cases rely on the second half of the condition. liveEndedCount is not reset here, so going
	// live twice in one case needs it set to 0 in between.
	bool goLive()
	{
		emit store->sigTrySetBroadcastState(LiveGo);
		return vto::test::waitUntil(
			[&] { return api->getLiveStatus() == VTOPlatformApi::Living || liveEndedCount > 0; }, 10s);
	}
	// The ended signal alone is not enough for checks that something did not happen, so settle()
	// runs after it before the caller looks at requests and alerts.
	bool finish()
	{
		emit store->sigTrySetBroadcastState(LiveStopGo);
		return vto::test::waitUntil([&] { return liveEndedCount > 0; }, 10s) && settle();
	}
	// The outcome of the wait is dropped on purpose of the return value: the caller gets the list
	// as it stands and asserts its size, so a missing request shows as a count that is too small
	// and a surplus one as a count that is too large.
	QList<ReceivedRequest> waitFor(const QString &path, int count)
	{
		vto::test::waitUntil([&] { return backend.requestsTo(path).size() >= count; }, 10s);
		return backend.requestsTo(path);
	}

	vto::backend::Backend backend;
	QStringList toasts;
	std::unique_ptr<QSignalSpy> expired;
};

TEST_F(BackendLiveTest, ADirectLiveOpensAndEndsItsSessionAtTheBackEnd)
{
	addChannel("{a}", "Solo", 1, 0, QStringLiteral("Custom RTMP"), k_stream_key);
	// Fixes the number of the next session, so that the end path and liveSeq() can be checked
	// against 301.
	backend.setFirstVideoSeq(301);
	ASSERT_TRUE(goLive());
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	EXPECT_FALSE(api->isRelayLive());
	EXPECT_EQ(VTOPlatformVelto::instance()->liveSeq(false), 301);

	const QList<ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(starts.size(), 1);
	const ReceivedRequest &start = starts.first();
	EXPECT_TRUE(start.signatureOk) << "signed with the live session's key";
	EXPECT_TRUE(start.headers.value("cookie").contains(QByteArray("QUIB_SES=") + k_session));
	EXPECT_TRUE(start.headers.value("cookie").contains(QByteArray("QUIB_CHK=") + k_check));
	EXPECT_EQ(start.json.value("title").toString(), "VELTO Live");
	// The publish address of a direct live is the channel's own address, a slash and the stream
	// key, while livePlatform below carries the two parts separately.
	EXPECT_EQ(start.json.value("publishUrl").toString(), QString("rtmp://127.0.0.1/live/") + k_stream_key);
	const QJsonObject platform = start.json.value("livePlatform").toObject();
	EXPECT_EQ(platform.value("platform").toString(), "CUSTOM");
	EXPECT_EQ(platform.value("streamUrl").toString(), "rtmp://127.0.0.1/live");
	EXPECT_EQ(platform.value("streamKey").toString(), k_stream_key);
	// Presence alone is checked here: a custom RTMP channel has nothing to fill these members
	// with, yet they must be in the body. accessToken, in contrast, must be absent.
	EXPECT_TRUE(platform.contains("id") && platform.contains("password") && platform.contains("simulcastChannel"));
	EXPECT_FALSE(platform.contains("accessToken"));
	// A direct start describes one platform in livePlatform; the list form belongs to the relayed
	// start.
	EXPECT_FALSE(start.json.contains("livePlatformList"));

	ASSERT_TRUE(finish());
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
	const QList<ReceivedRequest> ends = backend.requestsTo("/live/direct/v2/301/end");
	ASSERT_EQ(ends.size(), 1);
	EXPECT_TRUE(ends.first().signatureOk);
	// Compares the whole body, so an additional member would fail the case as well as a different
	// reason.
	EXPECT_EQ(ends.first().json, (QJsonObject{{"reason", "Click finish button"}}));
	EXPECT_EQ(VTOPlatformVelto::instance()->liveSeq(false), 0);
	EXPECT_TRUE(alerts.empty());
	// Runs after finish(), so the journals searched cover the start, the live and the end. The
	// expected result is an empty list of findings.
	EXPECT_EQ(vto::test::secretsInJournals({{"the stream key", k_stream_key},
						{"the session cookie", k_session},
						{"the check cookie", k_check},
						{"the gateway key", vto::backend::testGatewayKey().toStdString()}}),
		  std::vector<std::string>{});
}

// The user-info store keeps each cookie as the sign-in's Set-Cookie gave it,
// name included; every request sends it once, by its name once.
TEST_F(BackendLiveTest, EachRequestSendsTheStoredCookiesOnceByName)
{
	// Here the stored values already carry their cookie name, whereas SetUp() stores bare values.
	// Putting the name in front without looking would send QUIB_SES=QUIB_SES=ses-stored-7f3a.
	VTOLoginUserInfo::instance()->setUserInfo(
		QJsonObject{{"QUIB_SES", "QUIB_SES=ses-stored-7f3a"}, {"QUIB_CHK", "QUIB_CHK=chk-stored-91b2"}});
	// YouTube's token endpoint on a server of its own: it signs nothing.
	vto::test::LocalHttpServer google;
	ASSERT_GT(google.start(), 0);
	google.route("/token", [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json",
					   QByteArray(R"({"access_token":"yt-renewed","expires_in":3600})"));
	});
	const QString settings = vto::test::makeTempDir("youtube-settings") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeLiveServiceSettings(settings, k_timeout_ms));
	// Writes the back end's settings again with a [youtube] group added at the end, then useFile()
	// below points the studio at the completed file.
	ASSERT_TRUE(vto::test::writeFile(settings, vto::test::readFile(settings) + "\n[youtube]\ntoken_url=" +
							   google.baseUrl().toUtf8() + "/token\n"));
	vto::settings::useFile(settings);
	VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	// Splits the header at the semicolons, trims the parts and sorts them. The order of the
	// cookies thus makes no difference, while a cookie sent twice still shows as an extra entry.
	const auto cookies_of = [](const ReceivedRequest &r) {
		QList<QByteArray> sent = r.headers.value("cookie").split(';');
		for (QByteArray &one : sent)
			one = one.trimmed();
		std::sort(sent.begin(), sent.end());
		return sent;
	};
	const QList<QByteArray> stored{"QUIB_CHK=chk-stored-91b2", "QUIB_SES=ses-stored-7f3a"};
	// The sign-in's session cookie of the host, when there is one, stands in
	// for the stored one on the back-end session's requests, not on analytics.
	const QList<QByteArray> host{"QUIB_CHK=chk-stored-91b2", "QUIB_SES=ses-host-55"};

	addChannel("{a}", "Solo", 1);
	for (const bool hostSession : {false, true}) {
		SCOPED_TRACE(hostSession ? "with the host's session cookie" : "stored cookies only");
		// The back end keeps the requests of both rounds, so each path must hold one entry after
		// the first round and two after the second, and the last entry is the current round's.
		const int round = hostSession ? 2 : 1;
		vto_set_velto_cookie_value("QUIB_SES", hostSession ? QByteArray("ses-host-55") : QByteArray());
		// Both rounds get session 301, which lets the expected paths below be fixed strings.
		backend.setFirstVideoSeq(301);
		// Without this the second goLive() would return at once, because the first round's end is
		// still counted.
		liveEndedCount = 0;
		ASSERT_TRUE(goLive());
		ASSERT_EQ(velto->liveSeq(false), 301) << "the back end took the start";
		velto->heartbeat();
		// The platform and the flag are locals of this round and the refresh callback writes to
		// the flag by reference, so the wait for registered further down must come before the
		// round ends.
		live_test::FakePlatform youtube(2, &scripts);
		bool registered = false;
		// Two steps hang on this call: the token endpoint hands out a new access token, then that
		// token is registered at the back end under /live/301/token. The callback's flag is what
		// the case waits for.
		velto->requestRefreshAccessToken(
			&youtube, [&](bool ok) { registered = ok; }, true, 0);
		velto->sendAnalog("/veltopc/source", "{}", false);
		velto->sendAction(R"([{"action":"cookies"}])");
		// All these requests are awaited while the live still runs, because ending it puts the
		// session number, which is part of two of the paths, back to 0.
		ASSERT_EQ(waitFor("/live/direct/v2/301/heartbeat", round).size(), round);
		ASSERT_TRUE(vto::test::waitUntil([&] { return registered; }, 10s)) << "the token was not registered";
		ASSERT_EQ(waitFor("/veltopc/source", round).size(), round);
		ASSERT_EQ(waitFor("/veltopc/action", round).size(), round);
		ASSERT_TRUE(finish());

		// In the first round both lists are the stored cookies. In the second the host's cookie
		// replaces QUIB_SES on five of the six paths, and /veltopc/source keeps the stored one.
		const QList<QByteArray> session = hostSession ? host : stored;
		const std::pair<const char *, QList<QByteArray>> expected[] = {
			{"/live/direct/v2/start", session}, {"/live/direct/v2/301/heartbeat", session},
			{"/live/301/token", session},       {"/live/direct/v2/301/end", session},
			{"/veltopc/action", session},       {"/veltopc/source", stored},
		};
		for (const auto &[path, cookies] : expected) {
			const QList<ReceivedRequest> sent = backend.requestsTo(path);
			ASSERT_EQ(sent.size(), round) << path;
			EXPECT_EQ(cookies_of(sent.last()), cookies)
				<< path << ": " << sent.last().headers.value("cookie").toStdString();
		}
	}
	// Takes the host's cookie back, so that a later case starts from the stored cookies again.
	vto_set_velto_cookie_value("QUIB_SES", {});
	ASSERT_EQ(google.requests().size(), 2) << "one refresh a round";
	for (const auto &refresh : google.requests())
		EXPECT_FALSE(refresh.headers.contains("cookie")) << "no studio cookie goes to the token endpoint";
}

TEST_F(BackendLiveTest, ARelayedLiveSendsEachAcceptedPlatformOnceAndStreamsToThePublishAddress)
{
	addChannel("{a}", "First", 1);
	addChannel("{b}", "Second", 2);
	addChannel("{c}", "Copy", 3);
	// The server's query belongs in the key; the copy points where the first does.
	store->setChannelInfoValue<QString>("{a}", g_channelRtmpUrl, "rtmp://127.0.0.1/live?token=7");
	// Address and key must both equal those of the first channel to make this one a duplicate; the
	// same address with another key is a separate destination.
	store->setChannelInfoValue<QString>("{c}", g_channelRtmpUrl, "rtmp://127.0.0.1/live?token=7");
	store->setChannelInfoValue<QString>("{c}", g_streamKey, "First");
	ASSERT_TRUE(settle());
	backend.setPublishUrl("rtmp://127.0.0.1:1935/app/sub/relay-key");
	ASSERT_TRUE(goLive());
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	EXPECT_TRUE(api->isRelayLive());

	const QList<ReceivedRequest> starts = backend.requestsTo("/live/start");
	ASSERT_EQ(starts.size(), 1);
	const QJsonArray list = starts.first().json.value("livePlatformList").toArray();
	ASSERT_EQ(list.size(), 2) << "the duplicate address is left out";
	EXPECT_EQ(list[0].toObject().value("streamUrl").toString(), "rtmp://127.0.0.1/live");
	// The query moves from the address to the key: an address ending in live?token=7 with the key
	// First goes out as the address up to live and the key First?token=7.
	EXPECT_EQ(list[0].toObject().value("streamKey").toString(), "First?token=7");
	EXPECT_EQ(list[1].toObject().value("streamKey").toString(), "Second");
	EXPECT_FALSE(starts.first().json.contains("publishUrl"));
	EXPECT_FALSE(starts.first().json.contains("livePlatform"));

	// The back end's answer numbers the platforms in list order (201, 202).
	EXPECT_EQ(api->getExistedPlatformById("{a}")->simulcastSeq, 201) << "matched as it was sent, query in the key";
	EXPECT_EQ(api->getExistedPlatformById("{b}")->simulcastSeq, 202);
	EXPECT_EQ(VTOPlatformVelto::instance()->publishUrl(0), "rtmp://127.0.0.1:1935/app/sub/relay-key");

	// Read before finish(), since ending the live resets the number and the end path is built from
	// it.
	const int seq = VTOPlatformVelto::instance()->liveSeq(false);
	ASSERT_TRUE(finish());
	EXPECT_EQ(backend.requestsTo(QStringLiteral("/live/%1/end").arg(seq)).size(), 1);
	// Relayed and direct sessions have end paths of their own, and the live must be ended on the
	// one that matches its start.
	EXPECT_TRUE(backend.requestsTo(QStringLiteral("/live/direct/v2/%1/end").arg(seq)).isEmpty());
}

TEST_F(BackendLiveTest, APlatformWithoutPushIsLeftOutOfTheStartAndOfTheDuplicateCheck)
{
	addChannel("{a}", "First", 1);
	addChannel("{b}", "Second", 2);
	addChannel("{c}", "Again", 3);
	store->setChannelInfoValue<QString>("{c}", g_streamKey, "First");
	ASSERT_TRUE(settle());
	// The order of the two filters is what counts. {a} and {c} share address and key, so looking
	// for duplicates first would drop {c} as a copy of {a}, then {a} for its missing push, and
	// First would reach no platform at all.
	api->getExistedPlatformById("{a}")->pushAllowed = false;
	ASSERT_TRUE(goLive());
	const QList<ReceivedRequest> starts = backend.requestsTo("/live/start");
	ASSERT_EQ(starts.size(), 1);
	const QJsonArray list = starts.first().json.value("livePlatformList").toArray();
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list[0].toObject().value("streamKey").toString(), "Second");
	EXPECT_EQ(list[1].toObject().value("streamKey").toString(), "First") << "no duplicate of a platform left out";
	ASSERT_TRUE(finish());
}

// One row holds a scripted reply and what both kinds of start must make of it. The analytics code
// may differ between relayed and direct, whereas the alert and the piece of the failure reason are
// the same for both.
struct StartFailureCase {
	const char *name;
	ScriptedReply reply;
	// The analytics code of the relayed and of the direct start.
	int relayCode;
	int directCode;
	const char *alertKey;
	const char *detailPart;
};

// gtest finds this by argument-dependent lookup and prints the row's name in a failure message.
void PrintTo(const StartFailureCase &c, std::ostream *os)
{
	*os << c.name;
}

// The second tuple member picks the kind of start: true for relayed, false for direct.
class StartFailureTest : public BackendLiveTest,
			 public testing::WithParamInterface<std::tuple<StartFailureCase, bool>> {};

TEST_P(StartFailureTest, AFailedStartReportsItsRecordAlertsAndReturnsToIdle)
{
	const auto &[c, relay] = GetParam();
	// The number of channels decides the kind of start: one channel goes direct, a second one
	// makes the live relayed.
	addChannel("{a}", "First", 1);
	if (relay)
		addChannel("{b}", "Second", 2);
	const QString path = relay ? "/live/start" : "/live/direct/v2/start";
	backend.script(path, {c.reply});
	// True here because the failed start counts as an ended live; the status is checked after
	// settle().
	ASSERT_TRUE(goLive());
	ASSERT_TRUE(settle());

	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
	EXPECT_EQ(store->currentBroadcastState(), LiveReady);
	EXPECT_EQ(api->isRelayLive(), relay);
	const QList<ReceivedRequest> records = waitFor("/veltopc/liverecord", 1);
	ASSERT_EQ(records.size(), 1);
	EXPECT_TRUE(records.first().signatureOk) << "reports are signed with the live session's key too";
	const QJsonObject record = records.first().json;
	// The fallback is true, so a record that lacks the member fails the check too.
	EXPECT_FALSE(record.value("isSuccess").toBool(true));
	EXPECT_EQ(record.value("failCode").toInt(), relay ? c.relayCode : c.directCode);
	EXPECT_TRUE(record.value("failReason").toString().contains(c.detailPart))
		<< record.value("failReason").toString().toStdString();
	EXPECT_TRUE(record.value("failReason").toString().contains(path));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 5s));
	EXPECT_EQ(alerts, (std::vector<QString>{named_alert(c.alertKey)}));
	// A failed start marks every platform that took part: both of a relayed live, the single one
	// of a direct live.
	EXPECT_EQ(api->getFailedPlatforms().size(), relay ? 2u : 1u);
	EXPECT_EQ(VTOPlatformVelto::instance()->liveSeq(false), 0);
	EXPECT_EQ(expired->count(), 0);
	// The end request belongs to an opened session, so after a failed start none may be sent on
	// any path, relayed or direct.
	for (const ReceivedRequest &r : backend.requests())
		EXPECT_FALSE(r.path.endsWith("/end")) << "no session was opened: " << r.path.toStdString();
}

// The rows fall into groups. An unanswered request ends by its timeout. A failure body in JSON
// passes its own code, 4321, to the record. A body that is no JSON gives the same pair of codes
// whether the status is 502 or 200. A JSON answer fails on a non-zero error_code, as text or as a
// number and even with a videoSeq beside it, and also when videoSeq is missing.
const StartFailureCase k_start_failures[] = {
	{"silence", {200, {}, 0, true}, 9001, 9025, "Live.Error.TimeoutTryAgain", "timeout"},
	{"a JSON failure body",
	 {500, R"({"code": 4321, "message": "busy"})"},
	 4321,
	 4321,
	 "Live.Error.ServerErrorTryAgain",
	 "response json is"},
	{"a failure body that is no JSON",
	 {502, "<html>bad gateway</html>"},
	 9000,
	 9002,
	 "Live.Error.FailedToStartLive",
	 "not json object"},
	{"a success body that is no JSON",
	 {200, "started"},
	 9000,
	 9002,
	 "Live.Error.FailedToStartLive",
	 "not json object"},
	{"an error code as text",
	 {200, R"({"error_code": "17", "videoSeq": 5})"},
	 9008,
	 9003,
	 "Live.Error.FailedToStartLive",
	 "errorCode is 17"},
	{"an error code as a number",
	 {200, R"({"error_code": 17, "videoSeq": 5})"},
	 9008,
	 9003,
	 "Live.Error.FailedToStartLive",
	 "errorCode is 17"},
	{"no videoSeq", {200, R"({"error_code": 0})"}, 9008, 9003, "Live.Error.FailedToStartLive", "errorCode is 0"},
};

// Seven rows times two kinds of start give 14 cases.
INSTANTIATE_TEST_SUITE_P(Table, StartFailureTest,
			 testing::Combine(testing::ValuesIn(k_start_failures), testing::Bool()),
			 [](const testing::TestParamInfo<std::tuple<StartFailureCase, bool>> &info) {
				 std::string name = std::string(std::get<0>(info.param).name) +
						    (std::get<1>(info.param) ? "_relay" : "_direct");
				 // gtest accepts letters, digits and underscores in a test name, so "a JSON
				 // failure body" becomes a_JSON_failure_body_relay. The cast matters because
				 // isalnum() is undefined for negative char values.
				 for (char &ch : name)
					 if (!std::isalnum(static_cast<unsigned char>(ch)))
						 ch = '_';
				 return name;
			 });

TEST_F(BackendLiveTest, AnExpiredSignInLeadsToTheTokenExpiryInsteadOfAnAlert)
{
	// Answers the login view in place of a user, so the case does not hang on an open dialog.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	auto loginShown = std::make_unique<QSignalSpy>(VTOLoginMainView::instance(), &QDialog::finished);
	addChannel("{a}", "Solo", 1);
	backend.script("/live/direct/v2/start", {{401, R"({"code": 11001})"}});
	ASSERT_TRUE(goLive());
	ASSERT_TRUE(vto::test::waitUntil([&] { return expired->count() == 1; }, 5s));
	ASSERT_TRUE(settle());
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
	// The expiry's own alert, which leads to the login view; no start-failure alert.
	const QString message = expired->at(0).at(0).toString();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 5s));
	ASSERT_TRUE(settle());
	// The second settle() gives a start-failure alert time to appear, so a list with exactly one
	// entry shows that the expiry replaced it.
	EXPECT_EQ(alerts, std::vector<QString>{message});
	ASSERT_TRUE(vto::test::waitUntil([&] { return loginShown->count() == 1; }, 5s));
	const QList<ReceivedRequest> records = waitFor("/veltopc/liverecord", 1);
	ASSERT_EQ(records.size(), 1);
	// The expiry is still reported to analytics, with the code from the back end's body and not
	// the HTTP status 401.
	EXPECT_EQ(records.first().json.value("failCode").toInt(), 11001);
	// Withdraws the prepared answer, so that it does not apply to later cases.
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
}

TEST_F(BackendLiveTest, InDualOutputAVerticalFailureKeepsTheHorizontalLive)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	// The last argument assigns the output: 1 for horizontal, 2 for vertical.
	addChannel("{w}", "Wide", 1, 1);
	addChannel("{t}", "Tall", 2, 2);
	backend.setFirstVideoSeq(101);
	// The last argument limits the scripted failure to the request whose body contains this text,
	// here the start of Tall. The start of Wide gets the ordinary answer and with it session 101.
	backend.script("/live/direct/v2/start", {{200, R"({"error_code": "31"})"}}, R"("streamKey":"Tall")");
	ASSERT_TRUE(goLive());
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	EXPECT_EQ(VTOPlatformVelto::instance()->liveSeq(false), 101);
	EXPECT_EQ(VTOPlatformVelto::instance()->liveSeq(true), 0);
	EXPECT_EQ(backend.requestsTo("/live/direct/v2/start").size(), 2);
	EXPECT_TRUE(alerts.empty()) << "kept, not shown";
	ASSERT_TRUE(vto::test::waitUntil([&] { return !toasts.isEmpty(); }, 5s));
	// With one side live, the other side's failure comes as a toast that names its channel, and no
	// alert interrupts the running live.
	EXPECT_EQ(toasts, QStringList{"Tall: " + named_alert("Live.Error.FailedToStartLive")});

	ASSERT_TRUE(finish());
	EXPECT_EQ(backend.requestsTo("/live/direct/v2/101/end").size(), 1);
	// The failed side has the session number 0, so an end sent for it by mistake would show up
	// under this path.
	EXPECT_TRUE(backend.requestsTo("/live/direct/v2/0/end").isEmpty());
}

TEST_F(BackendLiveTest, InDualOutputTwoFailuresAreShownTogetherWhenThePrepareFails)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	addChannel("{w}", "Wide", 1, 1);
	addChannel("{t}", "Tall", 2, 2);
	// There is no body filter here: both starts get an answer without a videoSeq, neither side
	// opens a session, and the go-live fails as a whole.
	backend.script("/live/direct/v2/start", {{200, R"({"error_code": 0})"}});
	ASSERT_TRUE(goLive());
	ASSERT_TRUE(settle());
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
	ASSERT_TRUE(vto::test::waitUntil([&] { return alerts.size() == 2; }, 5s));
	// The two answers may come in either order, so the alerts are sorted before they are compared.
	std::vector<QString> sorted = alerts;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(sorted, (std::vector<QString>{"Tall: " + named_alert("Live.Error.FailedToStartLive"),
						"Wide: " + named_alert("Live.Error.FailedToStartLive")}));
	EXPECT_EQ(waitFor("/veltopc/liverecord", 2).size(), 2);
}

TEST_F(BackendLiveTest, InDualOutputSwitchingOneSideOffEndsThatSideAloneAtTheBackEnd)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	addChannel("{w}", "Wide", 1, 1);
	addChannel("{t}", "Tall", 2, 2);
	// The store's own choice at adding may have left the switch off.
	store->setChannelUserStatus("{t}", Enabled, false);
	ASSERT_TRUE(settle());
	backend.setFirstVideoSeq(101);
	ASSERT_TRUE(goLive());
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	const int wide = velto->liveSeq(false);
	const int tall = velto->liveSeq(true);
	// Which output gets which number depends on the order of the two starts, so the pair is
	// compared as a set and the later checks use the numbers read here.
	ASSERT_EQ((std::set<int>{wide, tall}), (std::set<int>{101, 102}));

	store->setChannelUserStatus("{t}", Disabled, true);
	// Built from the saved number, because liveSeq(true) is 0 once this side has ended.
	const QString tallEnd = QStringLiteral("/live/direct/v2/%1/end").arg(tall);
	ASSERT_EQ(waitFor(tallEnd, 1).size(), 1);
	EXPECT_EQ(velto->liveSeq(true), 0);
	EXPECT_EQ(velto->liveSeq(false), wide) << "the horizontal session goes on";
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	EXPECT_TRUE(backend.requestsTo(QStringLiteral("/live/direct/v2/%1/end").arg(wide)).isEmpty());

	ASSERT_TRUE(finish());
	EXPECT_EQ(backend.requestsTo(QStringLiteral("/live/direct/v2/%1/end").arg(wide)).size(), 1);
	// finish() ends what is still open; the side that was switched off earlier must not get a
	// second end request.
	EXPECT_EQ(backend.requestsTo(tallEnd).size(), 1) << "not ended twice";
}

// A platform whose start failed in dual output takes its output's
// back-end session down with it; the other output's goes on.
TEST_F(BackendLiveTest, InDualOutputAFailedPlatformEndsItsOutputsSessionAlone)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	addChannel("{w}", "Wide", 1, 1);
	addChannel("{t}", "Tall", 2, 2);
	ASSERT_TRUE(settle());
	backend.setFirstVideoSeq(201);
	ASSERT_TRUE(goLive());
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	const int wide = velto->liveSeq(false);
	const int tall = velto->liveSeq(true);
	ASSERT_GT(tall, 0);
	const VTOPlatformList vertical = api->getActivePlatformsOfVertical();
	ASSERT_EQ(vertical.size(), 1u);

	// Reports the failure straight to the platform core, as if the vertical platform had broken
	// down while both outputs were live.
	api->addFailedPlatform(vertical);
	const QString tallEnd = QStringLiteral("/live/direct/v2/%1/end").arg(tall);
	ASSERT_EQ(waitFor(tallEnd, 1).size(), 1);
	EXPECT_EQ(velto->liveSeq(true), 0);
	EXPECT_EQ(velto->liveSeq(false), wide);
	EXPECT_EQ(api->getFailedPlatforms(), vertical);
	EXPECT_TRUE(backend.requestsTo(QStringLiteral("/live/direct/v2/%1/end").arg(wide)).isEmpty());

	ASSERT_TRUE(finish());
	EXPECT_EQ(backend.requestsTo(tallEnd).size(), 1) << "not ended twice";
}

struct SingleStopCase {
	const char *name;
	ScriptedReply reply;
	bool refused;
};

class SingleStopTest : public BackendLiveTest, public testing::WithParamInterface<SingleStopCase> {};

TEST_P(SingleStopTest, SwitchingAChannelOffInARelayedLiveAsksTheBackEndToDropIt)
{
	const SingleStopCase &c = GetParam();
	addChannel("{a}", "First", 1);
	addChannel("{b}", "Second", 2);
	ASSERT_TRUE(goLive());
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	const int seq = VTOPlatformVelto::instance()->liveSeq(false);
	const QString path = QStringLiteral("/live/%1/simulcast").arg(seq);
	// Scripted after goLive(), since the path contains the session number that the start has just
	// brought.
	backend.script(path, {c.reply});

	store->setChannelUserStatus("{b}", Disabled, true);
	const QList<ReceivedRequest> stops = waitFor(path, 1);
	ASSERT_EQ(stops.size(), 1);
	EXPECT_TRUE(stops.first().signatureOk);
	// {b} was second in the start's list and so has number 202; the request names the platform to
	// drop by that number.
	EXPECT_EQ(stops.first().json, (QJsonObject{{"simulcastSeq", 202}, {"livePlatform", "CUSTOM"}}));
	if (c.refused) {
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 5s));
		EXPECT_EQ(alerts, (std::vector<QString>{named_alert("Live.Error.TempErrorTryAgain")}));
		// A refusal leaves the platform streaming at the back end, so the switch has to return to
		// Enabled to show the true state.
		ASSERT_TRUE(vto::test::waitUntil([&] { return store->getChannelUserStatus("{b}") == Enabled; }, 5s))
			<< "the channel goes back on";
	} else {
		// Nothing is expected to happen here, so settle() gives a wrong alert or a switch turned
		// back the time to show before the checks.
		ASSERT_TRUE(settle());
		EXPECT_TRUE(alerts.empty());
		EXPECT_EQ(store->getChannelUserStatus("{b}"), Disabled);
	}
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living) << "the other platform stays live";
	ASSERT_TRUE(finish());
}

INSTANTIATE_TEST_SUITE_P(Answers, SingleStopTest,
			 testing::Values(SingleStopCase{"accepted", {200, R"({"code": 0})"}, false},
					 SingleStopCase{"refused", {500, R"({"code": 500})"}, true}),
			 [](const testing::TestParamInfo<SingleStopCase> &info) { return info.param.name; });

TEST(CustomRtmpPlatform, OnlyAStartedLiveOnAChannelNamedExactlySoIsToasted)
{
	vto::test::app();
	QStringList toasts;
	// Works without the fixture, so the case sets its own presenter. The callback refers to the
	// local list and has to be cleared before the list goes.
	vto::toasts::setPresenter(
		{[&](const vto::toasts::ToastRequest &request) { toasts << request.message; }, {}, {}});
	struct Case {
		const char *name;
		bool ok;
		QStringList expected;
	};
	// The name is compared exactly, case included: "facebook" gives no toast although "Facebook"
	// does, and a start that failed gives none even with the right name.
	const Case cases[] = {
		{"Facebook", true, {lookup_text("MQTT.Facebook.OnBroadcast")}},
		{"GAVO", true, {lookup_text("Live.Check.Gavo.Rtmp.Living.Notice")}},
		{"facebook", true, {}},
		{"Facebook", false, {}},
		{"My server", true, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.name) + (c.ok ? " started" : " failed"));
		toasts.clear();
		VTOPlatformRtmp platform{{{"channel_name", c.name}}};
		platform.onAlLiveStarted(c.ok);
		EXPECT_EQ(toasts, c.expected);
	}
	vto::toasts::clearPresenter();
}

} // namespace
} // namespace live_test

TEST(VeltoLiveStartReply, NumbersAsTextAndDestinationsMatchedAsSent)
{
	// The body mixes the forms a number can take: " 0 " with blanks counts as no error, "41" as
	// 41, and 7.5 is refused and becomes 0.
	const VeltoLiveStart start =
		parseVeltoLiveStart(QJsonDocument::fromJson(R"({"error_code":" 0 ","videoSeq":"41","simulcastSeq":7.5,
			"publishUrl":"rtmp://relay.example/app/k3y",
			"livePlatformList":[{"streamUrl":"rtmp://a.example/live","streamKey":"key?x=1","simulcastSeq":"12"},
					    {"streamUrl":"","streamKey":"","simulcastSeq":13}, 5]})")
					    .object());
	EXPECT_TRUE(start.started());
	EXPECT_EQ(start.videoSeq, 41);
	EXPECT_EQ(start.simulcastSeq, 0) << "a fraction is no sequence number";
	// The last list entry is the bare number 5, no object. It still takes a place, as an empty
	// destination, so the positions stay those of the back end's list.
	ASSERT_EQ(start.destinations.size(), 3u);
	EXPECT_EQ(start.destinations[0].simulcastSeq, 12);
	// The part after the last slash is the key and the rest is the server; text without a slash
	// gives two empty strings.
	EXPECT_EQ(veltoSplitPublishUrl(start.publishUrl),
		  std::make_pair(std::string("rtmp://relay.example/app"), std::string("k3y")));
	EXPECT_EQ(veltoSplitPublishUrl("no-slash"), std::make_pair(std::string(), std::string()));

	// The channel's side is brought into the sent form before the comparison: the query of
	// live/?x=1 goes to the key, giving key?x=1, and the slash before it makes no difference.
	EXPECT_TRUE(veltoDestinationMatches(start.destinations[0], "rtmp://a.example/live/?x=1", "key"));
	EXPECT_FALSE(veltoDestinationMatches(start.destinations[0], "rtmp://b.example/live?x=1", "key"));
	// An answer naming no address matched every keyless channel.
	EXPECT_FALSE(veltoDestinationMatches(start.destinations[1], "rtmp://c.example/live", ""));
	EXPECT_FALSE(veltoDestinationMatches(start.destinations[2], "rtmp://c.example/live", ""));

	// A start needs a positive session number and no error code: 0, the text "x9", a videoSeq
	// beside the error code "3", and an empty object all count as not started.
	for (const char *body :
	     {R"({"videoSeq":0})", R"({"videoSeq":"x9"})", R"({"videoSeq":5,"error_code":"3"})", "{}"})
		EXPECT_FALSE(parseVeltoLiveStart(QJsonDocument::fromJson(body).object()).started()) << body;
}
