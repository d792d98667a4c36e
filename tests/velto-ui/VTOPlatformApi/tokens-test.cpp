// The back-end session's heartbeat and token registration against a local
// server that checks signatures: the refresh cases of each service, the
// MQTT path's single refresh, retry and expiry, the vertical session's
// number, two heartbeats per tick, and the expired sign-in's alert.

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/gavo/VTOPlatformGavo.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "VTOPlatformApi/youtube/VTOAPIYoutube.h"
#include "VTOPlatformApi/zrb2b/VTOPlatformZRB2B.h"
#include "channels/ChannelsDataApi/ChannelExpiry.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginMainView.h"

#include <harness/engine.h>
#include <harness/events.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <velto-backend/backend.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;

namespace tokens_test {
namespace {

// The service type decides how a token is refreshed, so each test passes its own: 1 with Twitch, 2
// with YouTube and 3 with Facebook. GAVO and the cloud service use their real classes, which bring
// their own refresh.
class Platform : public VTOPlatformBase {
public:
	Platform(int type, QVariantMap record) : VTOPlatformBase(std::move(record)), type(type) {}
	int getServiceType() const override { return type; }
	int type;
};

// Searches the dumped JSON of each record, so a text hidden in any field is found. Quotes and
// backslashes are escaped in a dump, so a text with them would not match as written.
bool journal_has(const std::string &text)
{
	for (const auto &record : vto::test::journalRecords()) {
		if (record.dump().find(text) != std::string::npos)
			return true;
	}
	return false;
}

bool journal_prefix(const std::string &prefix)
{
	for (const auto &record : vto::test::journalRecords()) {
		// With 0 as the start position rfind can match only at the beginning, which makes this a
		// starts-with test. A record without a message counts as empty.
		if (record.value("message", "").rfind(prefix, 0) == 0)
			return true;
	}
	return false;
}

// The refresh token is made from the access token, so a test can work out the renewed one:
// "tok-1-secret" gives "rt-tok-1-secret", which the local endpoint turns into
// "renewed-rt-tok-1-secret".
QVariantMap channel_record(const QString &uuid, const QString &name, const QString &token, int output = 0)
{
	return {{g_channelUUID, uuid},
		{g_data_type, ChannelType},
		{QStringLiteral("channel_name"), name},
		{g_channelStatus, Valid},
		{g_channelUserStatus, Enabled},
		{g_channelDualOutput, output},
		{g_channelToken, token},
		{g_refreshToken, QStringLiteral("rt-") + token}};
}

// The token the local token endpoint hands out for a refresh token.
QString renewed_token(const QString &refreshToken)
{
	return QStringLiteral("renewed-") + refreshToken;
}

// One local server plays the back end and the token endpoints of YouTube and GAVO. Tests add the
// routes they need, start a refresh or heartbeat, then compare the recorded requests, the callback
// results, the toasts and the journal.
class TokensTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(1280, 720));
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// The server starts before the settings file is written, because the file needs the base
		// URL with the port just chosen.
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		// YouTube's token endpoint on the same server.
		ASSERT_TRUE(vto::test::writeFile(
			settings, "[backend]\nbase_url=" + server.baseUrl().toUtf8() +
					  "\ngateway_key=" + vto::backend::testGatewayKey() +
					  "\n[youtube]\ntoken_url=" + server.baseUrl().toUtf8() +
					  "/google/token\nclient_id=cid\nclient_secret=cs\n"
					  "[gavo]\nrefresh_token_url=" +
					  server.baseUrl().toUtf8() + "/gavo/token?refresh_token=%1\nclient_id=gid\n"));
		// Not through the environment: the engine's threads read it.
		vto::settings::useFile(settings);
		velto = VTOPlatformVelto::instance();
		// Session 101 is the horizontal live and 102 the vertical one. These numbers appear in the
		// paths the tests wait for, such as /live/101/token.
		velto->setLiveSeq(false, 101);
		velto->setLiveSeq(true, 102);
		// The callbacks capture the fixture, and this is also the key under which TearDown removes
		// them before the fixture is gone.
		vto::toasts::setPresenter({[this](const vto::toasts::ToastRequest &r) { toasts.push_back(r); }, [] {},
					   [] { return 0; }, this});
		answerTokenRefreshes();
	}
	void TearDown() override
	{
		vto::toasts::clearPresenter(this);
		VTOLoginUserInfo::instance()->clear();
		// Still null when SetUp stopped before it got this far.
		if (velto) {
			// The heartbeat timer belongs to a singleton and would go on ticking into the next
			// test.
			velto->stopHeartbeat();
			velto->setLiveSeq(false, 0);
			velto->setLiveSeq(true, 0);
		}
		VTOChannelDataAPI::instance()->clearAll();
		vto_set_dual_output_on(false);
		// The platforms are destroyed while the engine still runs.
		platforms.clear();
		if (started)
			vto::test::shutdownEngine();
	}

	// The token endpoint renews every refresh token it is sent.
	void answerTokenRefreshes()
	{
		server.route("/google/token", [](const QHttpServerRequest &request) {
			// The request body is form-encoded, so the refresh token is decoded before the reply
			// is made from it.
			const QString refresh = QUrlQuery(QString::fromUtf8(request.body()))
							.queryItemValue("refresh_token", QUrl::FullyDecoded);
			const QJsonObject reply{{"access_token", renewed_token(refresh)}, {"expires_in", 3600}};
			return QHttpServerResponse("application/json", QJsonDocument(reply).toJson());
		});
	}
	// Answers path with the statuses in turn, the last one from then on.
	void answer(const QString &path, std::vector<int> statuses)
	{
		// The list is shared through a pointer so that each request sees what the earlier ones
		// used up, even if the handler is copied. {500} answers 500 for ever; {500, 200} would
		// answer 500 once and 200 from then on. The list must not be empty, since front() is read
		// unchecked.
		auto left = std::make_shared<std::vector<int>>(std::move(statuses));
		server.route(path, [left](const QHttpServerRequest &) {
			const int status = left->front();
			if (left->size() > 1)
				left->erase(left->begin());
			return QHttpServerResponse("application/json", QByteArray("{}"),
						   QHttpServerResponse::StatusCode(status));
		});
	}
	QList<vto::test::RecordedRequest> requestsTo(const QString &path) const
	{
		QList<vto::test::RecordedRequest> found;
		for (const auto &r : server.requests())
			if (r.url.path() == path)
				found << r;
		return found;
	}
	// Puts one record into the store and into a platform object, so both share the same channel
	// id. The record goes last in the constructor call, after the extra arguments. The fixture
	// owns the object, and the returned pointer stays valid until TearDown.
	template<typename T = Platform, typename... Args> T *addPlatform(const QVariantMap &record, Args... args)
	{
		VTOChannelDataAPI::instance()->addChannelInfo(record, false);
		platforms.push_back(std::make_unique<T>(args..., record));
		return static_cast<T *>(platforms.back().get());
	}
	int storedStatus(const QString &uuid)
	{
		// The status write runs on the store's thread: wait for it to come round.
		vto::test::waitUntil([&] { return VTOChannelDataAPI::instance()->getChannelStatus(uuid) == Expired; },
				     2s);
		return VTOChannelDataAPI::instance()->getChannelStatus(uuid);
	}

	bool started = false;
	vto::test::LocalHttpServer server;
	VTOPlatformVelto *velto = nullptr;
	std::vector<vto::toasts::ToastRequest> toasts;
	std::vector<std::unique_ptr<VTOPlatformBase>> platforms;
};

// Collects each answer and not just the last, so a callback run twice shows up as two results. The
// callback captures this object, which therefore has to outlive the request.
struct Answers {
	std::vector<bool> results;
	bool done() const { return !results.empty(); }
	std::function<void(bool)> callback()
	{
		return [this](bool ok) { results.push_back(ok); };
	}
};

TEST_F(TokensTest, ARefreshedTokenIsRegisteredForItsOutputsSession)
{
	// The cloud platform's token is renewed at the gateway's refresh first.
	const QString cloudToken = QStringLiteral("renewed-cloud-token-5d1");
	server.route("/velto_pc/velto-auth-api/oauth/zorp/refresh", [cloudToken](const QHttpServerRequest &) {
		const QJsonObject reply{
			{"access_token", cloudToken}, {"refresh_token", "rt-next"}, {"expires_in", 3600}};
		return QHttpServerResponse("application/json", QJsonDocument(reply).toJson());
	});
	answer("/live/101/token", {200});
	answer("/live/102/token", {200});
	// Needed for the vertical cases: with dual output off there is one session to register for.
	ASSERT_TRUE(vto_set_dual_output_on(true, 720, 1280));

	const struct {
		const char *name;
		int type;
		int output;
		const char *path;
		const char *code;
	} cases[] = {
		{"horizontal YouTube", 2, HorizontalOutput, "/live/101/token", "YOUTUBE"},
		{"vertical YouTube", 2, VerticalOutput, "/live/102/token", "YOUTUBE"},
		{"vertical cloud B2B", 11, VerticalOutput, "/live/102/token", "ZORP"},
	};
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Each case has its own token, so a match in the requests or the journal can come from
		// this case alone.
		const QString token = QStringLiteral("tok-%1-secret").arg(++n);
		const QVariantMap record = channel_record(QStringLiteral("{c%1}").arg(n), c.name, token, c.output);
		// The two branches give different types, so the first is cast to the common base. The
		// cloud service needs its real class for the refresh at the gateway.
		VTOPlatformBase *platform =
			c.type == 11 ? static_cast<VTOPlatformBase *>(addPlatform<VTOPlatformZRB2B>(record))
				     : addPlatform(record, c.type);
		platform->simulcastSeq = 40 + n;
		// Two cases register at /live/102/token, so the test expects one request more than before
		// and not a fixed total.
		const int before = int(requestsTo(c.path).size());
		Answers answers;
		velto->requestRefreshAccessToken(platform, answers.callback(), true, 0);
		ASSERT_TRUE(vto::test::waitUntil([&] { return answers.done(); }, 10s));
		EXPECT_EQ(answers.results, std::vector<bool>{true});

		const auto sent = requestsTo(c.path);
		ASSERT_EQ(sent.size(), before + 1);
		const auto &request = sent.last();
		EXPECT_EQ(request.method, "POST");
		// The signature is checked on the encoded URL, the form in which it was sent.
		EXPECT_TRUE(vto::backend::signatureValid(request.url.toEncoded(), vto::backend::testGatewayKey()));
		EXPECT_EQ(request.headers.value("content-type"), "application/json;charset=UTF-8");
		const QJsonObject body = QJsonDocument::fromJson(request.body).object();
		// YouTube's and the cloud's tokens are renewed at their endpoints first.
		const QString registered = c.type == 2 ? renewed_token("rt-" + token) : cloudToken;
		// The objects are compared whole, so a surplus field fails as well as a wrong one. For the
		// first case simulcastSeq is 41.
		EXPECT_EQ(
			body,
			(QJsonObject{{"simulcastSeq", 40 + n}, {"livePlatform", c.code}, {"accessToken", registered}}));
		EXPECT_EQ(platform->tokenRefreshState, 0) << "a direct refresh leaves the state alone";
		// Neither the old token nor the renewed one may appear in any record.
		EXPECT_FALSE(journal_has(token.toStdString()));
		EXPECT_FALSE(journal_has(registered.toStdString()));
	}
}

TEST_F(TokensTest, ServicesThatCannotRefreshAnswerFalse)
{
	Platform *facebook = addPlatform(channel_record("{fb}", "Facebook", "fb-token"), 3);
	Answers answers;
	velto->requestRefreshAccessToken(facebook, answers.callback(), true, 1);
	// No wait comes before this check, so the callback has to run inside the call itself.
	EXPECT_EQ(answers.results, std::vector<bool>{false}) << "at once";
	const auto records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "start refresh Facebook token"), 0);

	// A YouTube refresh the token endpoint refuses fails, and is tried once more.
	answer("/google/token", {400});
	Platform *youtube = addPlatform(channel_record("{yt}", "YouTube", "yt-token"), 2);
	Answers failed;
	velto->requestRefreshAccessToken(youtube, failed.callback(), true, 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return failed.done(); }, 10s));
	EXPECT_EQ(failed.results, std::vector<bool>{false});
	// With 1 as the last argument a refused refresh is tried once more, which makes two requests,
	// and the caller still gets one answer.
	EXPECT_EQ(requestsTo("/google/token").size(), 2);
	EXPECT_TRUE(requestsTo("/live/101/token").isEmpty()) << "nothing is registered without a fresh token";
}

TEST_F(TokensTest, TwoFailedRegistrationsGiveOneRetryThenTheChannelExpires)
{
	// The token endpoint keeps answering, so the renewal works and the failure lies in the
	// registration alone.
	answer("/live/101/token", {500});
	Platform *youtube = addPlatform(channel_record("{yt}", "YouTube", "yt-token"), 2);

	Answers answers;
	velto->mqttRequestRefreshToken(youtube, answers.callback());
	// tokenRefreshState is 1 while a refresh runs, 0 once it has succeeded and 2 when the token
	// has expired. It is set before the call returns, which is what lets a second request be
	// noticed.
	EXPECT_EQ(youtube->tokenRefreshState, 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers.done(); }, 10s));
	EXPECT_EQ(answers.results, std::vector<bool>{false});
	EXPECT_EQ(requestsTo("/live/101/token").size(), 2) << "the first try and one retry";
	EXPECT_EQ(youtube->tokenRefreshState, 2);
	EXPECT_EQ(storedStatus("{yt}"), Expired);
	// Two registrations failed, but the user is told once, when the channel expires.
	ASSERT_EQ(toasts.size(), 1u);
	EXPECT_EQ(toasts.front().type, VTO_TOAST_WARNING);
	EXPECT_EQ(toasts.front().autoCloseMs, 5000);

	// An expired token is refused at once, without asking anyone.
	Answers later;
	velto->mqttRequestRefreshToken(youtube, later.callback());
	EXPECT_EQ(later.results, std::vector<bool>{false});
	// The count is still 2, so state 2 alone was enough to refuse the request.
	EXPECT_EQ(requestsTo("/live/101/token").size(), 2);
	EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(TokensTest, ARunningRefreshSwallowsASecondRequest)
{
	answer("/live/101/token", {200});
	Platform *youtube = addPlatform(channel_record("{yt}", "YouTube", "yt-token"), 2);

	Answers first, second;
	velto->mqttRequestRefreshToken(youtube, first.callback());
	// This call meets state 1 and is dropped: its callback is neither run nor kept for the end of
	// the running refresh. A caller must not wait for it.
	velto->mqttRequestRefreshToken(youtube, second.callback());
	ASSERT_TRUE(vto::test::waitUntil([&] { return first.done(); }, 10s));
	EXPECT_EQ(first.results, std::vector<bool>{true});
	EXPECT_EQ(youtube->tokenRefreshState, 0);
	// The two counts prove that the second request started no work of its own.
	EXPECT_EQ(requestsTo("/google/token").size(), 1) << "one refresh";
	EXPECT_EQ(requestsTo("/live/101/token").size(), 1);
	EXPECT_TRUE(toasts.empty());
	// Nothing else is on its way: a later request is answered, the second never.
	Answers third;
	velto->mqttRequestRefreshToken(youtube, third.callback());
	// The third answer marks a point by which a late answer to the second request would have had
	// time to arrive.
	ASSERT_TRUE(vto::test::waitUntil([&] { return third.done(); }, 10s));
	EXPECT_TRUE(second.results.empty());
}

TEST_F(TokensTest, ATwitchTokenExpiresAtOnceWithOneToast)
{
	Platform *twitch = addPlatform(channel_record("{tw}", "Twitch", "tw-token"), 1);
	Answers first, second;
	velto->mqttRequestRefreshToken(twitch, first.callback());
	velto->mqttRequestRefreshToken(twitch, second.callback());
	// Twitch has no refresh, so both callbacks have run before the calls return. The first sets
	// state 2 and shows the toast; the second finds that state and adds no toast.
	EXPECT_EQ(first.results, std::vector<bool>{false});
	EXPECT_EQ(second.results, std::vector<bool>{false});
	EXPECT_EQ(twitch->tokenRefreshState, 2);
	EXPECT_EQ(storedStatus("{tw}"), Expired);
	ASSERT_EQ(toasts.size(), 1u);
	EXPECT_EQ(toasts.front().type, VTO_TOAST_WARNING);
	EXPECT_EQ(toasts.front().autoCloseMs, 5000);
	// The token expires without a request to the token endpoint or to the back end.
	EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TokensTest, ACommunityServiceRefreshRegistersOrExpires)
{
	answer("/live/101/token", {200});
	// The success comes first and leaves one registration behind. The failing round must not add
	// to it, which the totals after the loop check.
	for (const bool refreshes : {true, false}) {
		SCOPED_TRACE(refreshes);
		// Each round judges its own toasts: none after a renewal, one after an expiry.
		toasts.clear();
		// The community service renews with a token, or answers 200 without one.
		server.route("/gavo/token", [refreshes](const QHttpServerRequest &) {
			const QJsonObject reply = refreshes ? QJsonObject{{"access_token", "gavo-token"},
									  {"refresh_token", "gavo-refresh"},
									  {"expires_in", 3600}}
							    : QJsonObject{{"result_code", 1}};
			return QHttpServerResponse("application/json", QJsonDocument(reply).toJson());
		});
		// The channel of the first round stays in the store, so the second round needs another id.
		const QString uuid = refreshes ? "{ok}" : "{expired}";
		auto *gavo = addPlatform<VTOPlatformGavo>(channel_record(uuid, "GAVO", "gavo-token"));
		Answers answers;
		velto->mqttRequestRefreshToken(gavo, answers.callback());
		ASSERT_TRUE(vto::test::waitUntil([&] { return answers.done(); }, 10s));
		EXPECT_EQ(answers.results, std::vector<bool>{refreshes});
		EXPECT_EQ(gavo->tokenRefreshState, refreshes ? 0 : 2);
		if (refreshes) {
			// The registration is waited for on its own, because the callback's answer is no proof
			// that the request has reached the server.
			ASSERT_TRUE(
				vto::test::waitUntil([&] { return !requestsTo("/live/101/token").isEmpty(); }, 10s));
			const QJsonObject body =
				QJsonDocument::fromJson(requestsTo("/live/101/token").last().body).object();
			EXPECT_EQ(body.value("livePlatform"), "GAVO");
			EXPECT_EQ(body.value("accessToken"), "gavo-token");
			EXPECT_TRUE(toasts.empty());
		} else {
			EXPECT_EQ(storedStatus(uuid), Expired);
			ASSERT_EQ(toasts.size(), 1u);
			EXPECT_EQ(toasts.front().autoCloseMs, 5000);
		}
	}
	// A reply without an access token counts as a failed refresh even with status 200, and nothing
	// is registered for it.
	EXPECT_EQ(requestsTo("/live/101/token").size(), 1);
	EXPECT_EQ(requestsTo("/gavo/token").size(), 2) << "the back end's ask always renews";
}

TEST_F(TokensTest, EveryTickSendsOneHeartbeatPerSessionHorizontalFirst)
{
	answer("/live/direct/v2/101/heartbeat", {200});
	// The vertical session fails each time. It has to be asked again on later ticks all the same,
	// and must not hold back the horizontal one.
	answer("/live/direct/v2/102/heartbeat", {500});
	ASSERT_TRUE(vto_set_dual_output_on(true, 720, 1280));
	// A tick of 100 ms gets three rounds done quickly. Passing 0 afterwards brings back the
	// default of 10000 ms, which is checked once the timer has stopped.
	VTOPlatformVelto::setHeartbeatIntervalMs(100);
	velto->startHeartbeat();
	EXPECT_TRUE(velto->isHeartbeatRunning());
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return requestsTo("/live/direct/v2/101/heartbeat").size() >= 3 &&
			       requestsTo("/live/direct/v2/102/heartbeat").size() >= 3;
		},
		10s));
	velto->stopHeartbeat();
	VTOPlatformVelto::setHeartbeatIntervalMs(0);
	EXPECT_FALSE(velto->isHeartbeatRunning());
	EXPECT_EQ(VTOPlatformVelto::heartbeatIntervalMs(), 10000);

	// Looks at each request the server received, so a stray request from elsewhere would be held
	// to the same rules.
	for (const auto &request : server.requests()) {
		EXPECT_EQ(request.method, "POST");
		EXPECT_TRUE(request.body.isEmpty());
		EXPECT_TRUE(vto::backend::signatureValid(request.url.toEncoded(), vto::backend::testGatewayKey()));
	}
	// Each tick adds the horizontal session first.
	std::vector<std::string> order;
	// The order is taken from the journal and not from the server, where two requests sent
	// together may arrive in either order.
	for (const auto &record : vto::test::journalRecords()) {
		const std::string message = record.value("message", "");
		if (message.rfind("heartbeat of videoSeq ", 0) == 0)
			order.push_back(message.substr(22));
	}
	// Three ticks with two sessions give at least six entries. They are then read in pairs, 101
	// before 102, and an entry without a partner at the end is left out.
	ASSERT_GE(order.size(), 6u);
	for (size_t i = 0; i + 1 < order.size(); i += 2) {
		EXPECT_EQ(order[i], "101") << i;
		EXPECT_EQ(order[i + 1], "102") << i;
	}
	// The failure is logged after the reply has come in, so it may follow the stop of the timer
	// and has to be waited for.
	ASSERT_TRUE(vto::test::waitUntil([&] { return journal_prefix("request url:"); }, 5s))
		<< "a failed heartbeat is logged";
	EXPECT_TRUE(vto_is_dual_output_on()) << "and nothing else happens";
}

TEST_F(TokensTest, ATickWithoutSessionsSendsNothing)
{
	// A sequence of 0 means that the output has no session. SetUp gave both outputs one, so both
	// are cleared.
	velto->setLiveSeq(false, 0);
	velto->setLiveSeq(true, 0);
	answer("/live/direct/v2/7/heartbeat", {200});
	// Called by hand without a session. The second call, with session 7, gives the test something
	// to wait for, since the absence of a request cannot be waited for by itself.
	velto->heartbeat();
	velto->setLiveSeq(false, 7);
	velto->heartbeat();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !server.requests().isEmpty(); }, 10s));
	// Pending events are given a chance to run after the first request, so an extra one would be
	// recorded before the count is taken.
	vto::test::drainEvents(4, 2s);
	ASSERT_EQ(server.requests().size(), 1);
	EXPECT_EQ(server.requests().first().url.path(), "/live/direct/v2/7/heartbeat");
}

TEST_F(TokensTest, AFailedActionPostIsLoggedUnderItsModule)
{
	// The local server has no action endpoint: 404.
	velto->sendAction(R"([{"action":"test"}])");
	// The post is asynchronous, and its failure reaches the journal only after the server has
	// answered.
	ASSERT_TRUE(vto::test::waitUntil([&] { return journal_prefix("send action log failed: "); }, 10s));
	for (const auto &record : vto::test::journalRecords()) {
		if (record.value("message", "").rfind("send action log failed: ", 0) == 0) {
			// The code in the message begins with the HTTP status of the reply, 404.
			EXPECT_EQ(record.value("message", ""), "send action log failed: 404-203");
			EXPECT_EQ(record.value("module", ""), "action-log");
		}
	}
	ASSERT_EQ(requestsTo("/veltopc/action").size(), 1);
	EXPECT_TRUE(vto::backend::signatureValid(requestsTo("/veltopc/action").first().url.toEncoded(),
						 vto::backend::testGatewayKey()));
}

TEST_F(TokensTest, AnExpiredSignInShowsTheAlertThenTheLoginView)
{
	// Both the alert handler and the login view write into this one list, so its order shows which
	// came first.
	std::vector<std::string> steps;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		steps.push_back("alert:" + request.message.toStdString());
		// The return value is the button the alert reports as pressed, so the flow goes on without
		// a user.
		return int(QDialogButtonBox::Ok);
	});
	// Gives the login view its result in advance, since nobody is there to close the dialog.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	VTOLoginMainView *view = VTOLoginMainView::instance();
	QObject::connect(view, &QDialog::finished, view, [&](int) { steps.push_back("login view"); });

	VTOErrorHandler::RetData expired;
	expired.veltoCode = VTOErrorHandler::k_velto_token_expired;
	expired.alertMsg = "Your sign-in has expired.";
	// Connects the store's signals to the user interface. It has to come before the emit, because
	// a signal without a receiver is lost.
	VTOChannelDataAPI::instance()->connectUIsignals();
	emit VTOChannelDataAPI::instance()->veltoTokenExpired(expired);
	ASSERT_TRUE(vto::test::waitUntil([&] { return steps.size() >= 2; }, 10s));
	EXPECT_EQ(steps, (std::vector<std::string>{"alert:Your sign-in has expired.", "login view"}));
	// Takes the prepared answer back, as the login view is a singleton that later tests would
	// share.
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	// The handler refers to the local list steps, so it is removed before the test returns.
	vto::alerts::clearHandler();
}

} // namespace
} // namespace tokens_test
