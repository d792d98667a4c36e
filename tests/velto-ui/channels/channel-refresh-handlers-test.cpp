// The Twitch and YouTube channel handlers against local fakes of the two
// services' APIs, on the real store: requests and their headers, the mapped
// record, the avatar, the failures and their statuses, YouTube's step order,
// and the token endpoint's form bodies. Also the handlers' registration and
// the token and channel-list readers they share.

#include "channel-store-fixture.hpp"

#include "../journal-records.hpp"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ChannelHandlerFunctions.h"
#include "channels/ChannelsDataApi/ChannelUpdate.h"
#include "channels/ChannelsDataApi/TwitchDataHandler.h"
#include "channels/ChannelsDataApi/YoutubeHandler.h"

#include <harness/events.h>
#include <harness/http-server.h>
#include <host-api/settings.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSignalSpy>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace channel_test {
namespace {

// Runs the channel handlers against a local HTTP server whose routes build their answers from
// fixture fields, so a case sets the statuses and bodies first and then starts a refresh. A
// settings file written in SetUp points the service addresses at that server. The answer reaches a
// case as the records given to the refresh callback, while the server's request log shows which
// steps ran, in which order and with which token. That log grows through a case, so loops over
// several rows remember its size before each refresh and look only at what was added.
constexpr const char *k_twitch_token = "tw-access-7f3a";
// A second account: the fakes answer its token with its own user and channel.
constexpr const char *k_twitch_second_token = "tw-access-second-51c0";
constexpr const char *k_yt_second_token = "yt-access-second-77e2";
constexpr const char *k_client_id = "velto-twitch-client";
constexpr const char *k_yt_secret = "yt-secret-9c1d";
constexpr const char *k_yt_refresh = "yt-refresh-55aa";
constexpr const char *k_yt_code = "yt-code-31bf";

// Error replies are JSON too, so a handler under test has to go by the HTTP status and not by
// whether the body parses.
QHttpServerResponse json(const QJsonObject &object, int status = 200)
{
	return QHttpServerResponse("application/json", QJsonDocument(object).toJson(QJsonDocument::Compact),
				   QHttpServerResponder::StatusCode(status));
}

// A one-pixel PNG drawn here, for the avatar.
QByteArray avatar_png()
{
	// Drawn and encoded anew on every call. The avatar case compares the cached file with a fresh
	// call, so the drawing must give the same bytes each time.
	QImage image(1, 1, QImage::Format_ARGB32);
	image.fill(Qt::red);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

class ChannelRefreshHandlersTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		if (HasFatalFailure())
			return;
		// Started before the first request, so that the later search for secrets covers everything
		// the case logs.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// The server has to run before the settings are written, because they contain its base
		// URL.
		ASSERT_GT(server.start(), 0);
		const QString base = server.baseUrl();
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		// Each place marker is filled wherever it occurs, so the one base URL serves both
		// services. The Twitch site root ends in a slash and the YouTube dashboard address does
		// not; the share URLs expected below depend on that.
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[twitch]\napi_base_url=%1\nclient_id=%2\n"
						 "[pages]\ntwitch_site_root=%1/tv/\n"
						 "youtube_dashboard_url=%1/yt\n"
						 "[youtube]\ntoken_url=%1/token\napi_host=%1/youtube/v3\n"
						 "client_id=yt-client\nclient_secret=%3\n")
					  .arg(base, k_client_id, k_yt_secret)
					  .toUtf8()));
		// The override holds beyond this fixture, so TearDown sets it back with an empty path.
		vto::settings::useFile(settings);
		server.route("/avatar.png",
			     [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", avatar_png()); });
		routeTwitch();
		routeYoutube();
	}
	void TearDown() override
	{
		// Stopped first: the routes use this fixture's fields and must not run while it is being
		// taken down.
		server.stop();
		vto::settings::useFile({});
		ChannelStoreTest::TearDown();
	}

	void routeTwitch()
	{
		server.route("/helix/users", [this](const QHttpServerRequest &request) {
			QMutexLocker lock(&mutex);
			// Checked before the token, so a failing status applies to both accounts.
			if (usersStatus != 200)
				return json({{"error", "Unauthorized"}, {"status", usersStatus}, {"message", "no"}},
					    usersStatus);
			// With emptyUsers set the first account gets status 200 and an empty list: a
			// successful answer that names no user.
			QJsonArray data;
			if (request.value("Authorization") == QByteArray("Bearer ") + k_twitch_second_token)
				data.append(QJsonObject{{"id", "5822"},
							{"login", "second_tester"},
							{"display_name", "Second Tester"},
							{"description", "paints things"},
							{"profile_image_url", server.baseUrl() + "/avatar.png"}});
			else if (!emptyUsers)
				data.append(QJsonObject{{"id", "4711"},
							{"login", "velto_tester"},
							{"display_name", "Velto Tester"},
							{"description", "plays things"},
							{"profile_image_url", server.baseUrl() + "/avatar.png"}});
			return json({{"data", data}});
		});
		server.route("/helix/channels", [this](const QHttpServerRequest &request) {
			QMutexLocker lock(&mutex);
			if (channelsStatus != 200)
				return json({{"error", "Server Error"}}, channelsStatus);
			// Any other id, an empty one included, gets the first account's channel. The case
			// without user data relies on this to see its second request succeed.
			if (QUrlQuery(request.url()).queryItemValue("broadcaster_id") == "5822")
				return json({{"data", QJsonArray{QJsonObject{{"broadcaster_id", "5822"},
									     {"game_name", "Art"}}}}});
			return json({{"data", QJsonArray{QJsonObject{{"broadcaster_id", "4711"},
								     {"game_name", "Just Chatting"}}}}});
		});
	}
	void routeYoutube()
	{
		server.route("/token", [this](const QHttpServerRequest &) {
			QMutexLocker lock(&mutex);
			// Only status 400 is worded as a refused grant; other failures look like a fault of
			// the service.
			if (tokenStatus != 200)
				return json({{"error", tokenStatus == 400 ? "invalid_grant" : "backend"}}, tokenStatus);
			// Both grant types get this answer. The token differs from the "yt-access" stored by
			// the cases, and 3599 from their 3600, so an assertion can tell renewed values from
			// old ones.
			return json({{"access_token", "yt-access-new"},
				     {"token_type", "Bearer"},
				     {"expires_in", 3599},
				     {"refresh_token", k_yt_refresh}});
		});
		server.route("/youtube/v3/channels", [this](const QHttpServerRequest &request) {
			QMutexLocker lock(&mutex);
			// The second account is answered before channelListStatus is looked at, so that field
			// affects only the first one.
			if (request.value("Authorization") == QByteArray("Bearer ") + k_yt_second_token)
				return json({{"kind", "youtube#channelListResponse"},
					     {"items",
					      QJsonArray{QJsonObject{
						      {"id", "UCsecond17"},
						      {"snippet", QJsonObject{{"title", "Second on YouTube"}}}}}}});
			if (channelListStatus != 200)
				return json({{"error", QJsonObject{{"code", channelListStatus}, {"message", "no"}}}},
					    channelListStatus);
			return json(channelList);
		});
	}

	// Searches the requests of the whole case, not just the latest refresh; callers that loop over
	// rows therefore take the last entry.
	QList<vto::test::RecordedRequest> seen(const QString &path) const
	{
		QList<vto::test::RecordedRequest> out;
		for (const auto &r : server.requests())
			if (r.url.path() == path)
				out << r;
		return out;
	}
	QStringList paths() const
	{
		QStringList out;
		for (const auto &r : server.requests())
			out << r.url.path();
		return out;
	}

	// Runs one refresh and waits for its callback; every record it got.
	QList<QList<QVariantMap>> refresh(ChannelDataBaseHandler &handler, const QVariantMap &record)
	{
		// Shared with the callback, which may still run after the wait below has timed out and
		// this function has returned; references to locals would dangle then.
		auto calls = std::make_shared<QList<QList<QVariantMap>>>();
		auto callsMutex = std::make_shared<QMutex>();
		bool started = false;
		run(From::Store, [&] {
			started = handler.tryToUpdate(record, [calls, callsMutex](const QList<QVariantMap> &records) {
				QMutexLocker lock(callsMutex.get());
				calls->append(records);
			});
		});
		EXPECT_TRUE(started);
		EXPECT_TRUE(vto::test::waitUntil(
			[&] {
				QMutexLocker lock(callsMutex.get());
				return !calls->isEmpty();
			},
			5s));
		// A second callback would come from a reply already on its way.
		drainTwice();
		vto::test::drainEvents();
		QMutexLocker lock(callsMutex.get());
		return *calls;
	}

	QVariantMap youtubeRecord(const QString &uuid, const QVariantMap &extra) const
	{
		QVariantMap r =
			record(uuid, ChannelType, "YouTube", {{g_refreshToken, k_yt_refresh}, {g_tokenType, "Bearer"}});
		// Inserted last, so a case can override the default token fields as well as add new ones.
		for (auto it = extra.cbegin(); it != extra.cend(); ++it)
			r.insert(it.key(), it.value());
		return r;
	}

	vto::test::LocalHttpServer server;
	// The routes hold it while they read the fields below, so a case must hold it to change them
	// between refreshes.
	QMutex mutex;
	// Here and in the other status fields 200 selects the normal answer; another value becomes the
	// HTTP status of an error reply.
	int usersStatus = 200;
	bool emptyUsers = false;
	int channelsStatus = 200;
	int tokenStatus = 200;
	int channelListStatus = 200;
	// The thumbnail address is only a marker for the reader functions to hand back, not something
	// that can be downloaded.
	QJsonObject channelList{
		{"kind", "youtube#channelListResponse"},
		{"items",
		 QJsonArray{QJsonObject{
			 {"id", "UCvelto42"},
			 {"snippet", QJsonObject{{"title", "Velto on YouTube"},
						 {"thumbnails", QJsonObject{{"high", QJsonObject{{"url", "X"}}}}}}}}}}};
};

TEST_F(ChannelRefreshHandlersTest, EveryServiceHasOneHandlerUnderItsUpperCaseName)
{
	registerChannelHandlers();
	// The spellings mix upper and lower case on purpose: the lookup has to find a handler whatever
	// the case of the name.
	const struct {
		const char *name;
		bool multi;
	} services[] = {{"afreecaTV", false},
			{"Twitch", false},
			{"youtube", false},
			{"TORVU TV", true},
			{"GAVO", true},
			{"Facebook", false},
			{"Torvu Shopping LIVE", false},
			{"TORVU Cloud B2B", true},
			{"ZIBBO", true}};
	for (const auto &s : services) {
		SCOPED_TRACE(s.name);
		const auto handler = store->getHandler(QString::fromUtf8(s.name));
		ASSERT_TRUE(handler);
		EXPECT_EQ(handler->getPlatformName().toUpper(), QString::fromUtf8(s.name).toUpper());
		EXPECT_EQ(handler->isMultiChannelAccount(), s.multi);
	}
	// A record no platform takes is answered at once, once.
	int answers = 0;
	// The counter is read straight after the call, so the callback has to run before tryToUpdate
	// returns. An empty answer would fail the status check without a crash, since value(0) then
	// yields an empty map.
	EXPECT_TRUE(store->getHandler("Facebook")->tryToUpdate({}, [&answers](const QList<QVariantMap> &records) {
		++answers;
		EXPECT_EQ(records.value(0).value(g_channelStatus), QVariant(0));
	}));
	EXPECT_EQ(answers, 1);
	// Takes the registered handlers out of the store again, which other cases share.
	store->resetHandlers();
}

TEST_F(ChannelRefreshHandlersTest, TheTokenRuleLeavesThreeMinutesOfLifetime)
{
	const QDateTime now = QDateTime::currentDateTime();
	// A token counts as valid while its age is below its lifetime less 180 s: 3600 - 180 = 3420,
	// so an age of 3419 passes and 3420 does not. The default row has 200 s left, just more than
	// the margin. Without a stored time the lifetime does not matter.
	const struct {
		const char *what;
		QVariantMap record;
		bool valid;
	} cases[] = {
		{"no stored time", {{g_expires_in, 1000000}}, false},
		{"3419 s of 3600", {{g_createTime, now.addSecs(-3419)}, {g_expires_in, 3600}}, true},
		{"3420 s of 3600", {{g_createTime, now.addSecs(-3420)}, {g_expires_in, 3600}}, false},
		{"no lifetime: the default", {{g_createTime, now.addSecs(-(g_defaultExpiresSeconds - 200))}}, true},
		{"a lifetime as text", {{g_createTime, now.addSecs(-100)}, {g_expires_in, "3600"}}, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(isTokenValid(c.record), c.valid);
	}
	// This overload looks the record up by UUID. No lifetime is given, so the default applies; an
	// unknown channel has no stored time and is therefore invalid.
	store->addChannelInfo(record("{tok}", ChannelType, "YouTube", {{g_createTime, now}}), false);
	EXPECT_TRUE(isTokenValid(QStringLiteral("{tok}")));
	EXPECT_FALSE(isTokenValid(QStringLiteral("{unknown}")));
}

TEST_F(ChannelRefreshHandlersTest, TheChannelListReadersTakeTheFirstItem)
{
	const QVariantMap full = channelList.toVariantMap();
	EXPECT_EQ(getYoutubeChannelId(full), "UCvelto42");
	EXPECT_EQ(getYoutubeChannelTitle(full), "Velto on YouTube");
	EXPECT_EQ(getYoutubeChannelThumbnail(full), "X");
	// The two checks ask different things: one whether the key exists, the other whether a usable
	// first item does. A list holding one empty map therefore has items and is empty at once. The
	// readers return an empty string in all three rows.
	const struct {
		const char *what;
		QVariantMap reply;
		bool has;
		bool empty;
	} cases[] = {
		{"no items", {{"kind", "x"}}, false, true},
		{"an empty list", {{"items", QVariantList{}}}, true, true},
		{"an empty first item", {{"items", QVariantList{QVariantMap{}}}}, true, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(hasYoutubeItems(c.reply), c.has);
		EXPECT_EQ(isYoutubeItemsEmpty(c.reply), c.empty);
		EXPECT_TRUE(getYoutubeChannelId(c.reply).isEmpty());
		EXPECT_TRUE(getYoutubeChannelTitle(c.reply).isEmpty());
		EXPECT_TRUE(getYoutubeChannelThumbnail(c.reply).isEmpty());
	}
}

TEST_F(ChannelRefreshHandlersTest, TwitchMapsTheUserAndChannelThenCachesTheAvatar)
{
	TwitchDataHandler handler;
	handler.initialize();
	const QVariantMap stored = record("{tw}", ChannelType, "Twitch", {{g_channelToken, k_twitch_token}});
	// The avatar's path is written to the stored channel later, so the record has to be in the
	// store and not only in the handler's hands.
	store->addChannelInfo(stored, false);
	drain();
	// Clears the signal from adding the channel, so that the single channelModified expected at
	// the end is the avatar's.
	log->take();
	const auto calls = refresh(handler, stored);
	ASSERT_EQ(calls.size(), 1);
	ASSERT_EQ(calls.first().size(), 1);
	const QVariantMap got = calls.first().first();
	EXPECT_EQ(got.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(got.value(g_broadcastID).toString(), "4711");
	EXPECT_EQ(got.value(g_userName).toString(), "velto_tester");
	EXPECT_EQ(got.value("display_name").toString(), "Velto Tester") << "mapped";
	EXPECT_EQ(got.value("description").toString(), "plays things") << "mapped";
	EXPECT_FALSE(got.contains("id")) << "members without a mapping are dropped";
	EXPECT_EQ(got.value(g_shareUrl).toString(), server.baseUrl() + "/tv/velto_tester");
	EXPECT_EQ(got.value(g_catogry).toString(), "Just Chatting");
	EXPECT_EQ(got.value(g_viewers).toString(), "0");
	EXPECT_EQ(got.value(g_profileThumbnailUrl).toString(), server.baseUrl() + "/avatar.png");

	// Only the first two requests are compared, because the avatar's download follows them in the
	// same log.
	ASSERT_EQ(paths().mid(0, 2), (QStringList{"/helix/users", "/helix/channels"}));
	for (const auto &r : seen("/helix/users") + seen("/helix/channels")) {
		SCOPED_TRACE(r.url.toString().toStdString());
		EXPECT_EQ(r.headers.value("client-id"), k_client_id);
		EXPECT_EQ(r.headers.value("authorization"), QByteArray("Bearer ") + k_twitch_token);
		EXPECT_EQ(r.headers.value("accept"), "application/vnd.twitchtv.v5+json");
	}
	// The id comes from the users answer, which is why the two requests cannot run side by side.
	EXPECT_EQ(QUrlQuery(seen("/helix/channels").first().url).queryItemValue("broadcaster_id"), "4711");

	// The avatar has a download of its own, so its path is awaited in the store and not expected
	// at the moment of the callback.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return !store->getChannelInfo("{tw}").value(g_userIconCachePath).toString().isEmpty(); }, 5s));
	const QString icon = store->getChannelInfo("{tw}").value(g_userIconCachePath).toString();
	QFile file(icon);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	EXPECT_EQ(file.readAll(), avatar_png());
	EXPECT_TRUE(vto::test::waitUntil([&] { return log->count("channelModified") == 1; }, 5s));
	EXPECT_EQ(vto::test::secretsInJournals({{"the Twitch token", k_twitch_token}}), std::vector<std::string>{});
}

TEST_F(ChannelRefreshHandlersTest, TwitchFailuresEndTheRefreshWithTheirStatus)
{
	// A failed user request ends the refresh at once: 401 gives Expired and 500 gives LoginError.
	// A failed channel request still leaves the status Valid, with only the failure text set. An
	// empty user list is no failure, so the channel request goes out as usual.
	const struct {
		const char *what;
		int users;
		bool emptyUsers;
		int channels;
		int status;
		const char *failed;
		QStringList paths;
	} cases[] = {
		{"expired token", 401, false, 200, int(Expired), "twitch get user info failed", {"/helix/users"}},
		{"server error", 500, false, 200, int(LoginError), "twitch get user info failed", {"/helix/users"}},
		{"channel fails",
		 200,
		 false,
		 500,
		 int(Valid),
		 "twitch get channels info failed",
		 {"/helix/users", "/helix/channels"}},
		{"empty data", 200, true, 200, int(Valid), "", {"/helix/users", "/helix/channels"}},
	};
	TwitchDataHandler handler;
	handler.initialize();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Index of the first request this row will add to the log.
		const int before = int(server.requests().size());
		{
			QMutexLocker lock(&mutex);
			usersStatus = c.users;
			emptyUsers = c.emptyUsers;
			channelsStatus = c.channels;
		}
		const auto calls =
			refresh(handler, record("{twf}", ChannelType, "Twitch", {{g_channelToken, k_twitch_token}}));
		ASSERT_EQ(calls.size(), 1) << "one callback";
		const QVariantMap got = calls.first().first();
		EXPECT_EQ(got.value(g_channelStatus).toInt(), c.status);
		EXPECT_EQ(got.value(g_channelSreLoginFailed).toString(), QString::fromUtf8(c.failed));
		QStringList asked;
		// Avatar downloads land in the same log at their own time, so only the API paths are
		// compared.
		for (const auto &r : server.requests().mid(before))
			if (r.url.path().startsWith("/helix"))
				asked << r.url.path();
		EXPECT_EQ(asked, c.paths);
		if (c.users != 200) {
			EXPECT_TRUE(got.value(g_errorRetdata).canConvert<VTOErrorHandler::RetData>());
			EXPECT_FALSE(got.value(g_errorString).toString().isEmpty());
		}
		// Without a user there is no login name, so the share URL is the bare site root with its
		// final slash. The id parameter is still sent, but empty.
		if (c.emptyUsers) {
			EXPECT_TRUE(got.value(g_shareUrl).toString().endsWith("/"));
			EXPECT_TRUE(got.value(g_broadcastID).toString().isEmpty());
			const auto channels = seen("/helix/channels");
			EXPECT_TRUE(QUrlQuery(channels.last().url).hasQueryItem("broadcaster_id"));
			EXPECT_TRUE(QUrlQuery(channels.last().url).queryItemValue("broadcaster_id").isEmpty());
		}
	}
}

TEST_F(ChannelRefreshHandlersTest, YoutubeRunsTheStepsItsTokenNeeds)
{
	const QDateTime now = QDateTime::currentDateTime();
	// Without token or time the login code is exchanged first and the refresh token is posted
	// after it. At 100 s of 3600 there are 3500 s left, so no token step runs. At 3420 s exactly
	// 180 are left, which no longer counts as valid, so only the refresh runs.
	const struct {
		const char *what;
		QVariantMap extra;
		QStringList grants;
	} cases[] = {
		{"no token, no stored time",
		 {{"channel_code", k_yt_code}, {"__goole_redirect_uri", "http://127.0.0.1/cb"}},
		 {"authorization_code", "refresh_token"}},
		{"100 s old of 3600",
		 {{g_channelToken, "yt-access"}, {g_createTime, now.addSecs(-100)}, {g_expires_in, 3600}},
		 {}},
		{"3420 s old of 3600",
		 {{g_channelToken, "yt-access"}, {g_createTime, now.addSecs(-3420)}, {g_expires_in, 3600}},
		 {"refresh_token"}},
	};
	YoutubeHandler handler;
	handler.initialize();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const int before = int(server.requests().size());
		const auto calls = refresh(handler, youtubeRecord("{yt}", c.extra));
		ASSERT_EQ(calls.size(), 1);
		const QVariantMap got = calls.first().first();
		QStringList grants;
		QStringList order;
		// Every request since the refresh began goes into the order; the form checks apply to
		// token requests alone.
		for (const auto &r : server.requests().mid(before)) {
			order << r.url.path();
			if (r.url.path() != "/token")
				continue;
			// Form bodies only: nothing of the exchange in the address.
			EXPECT_TRUE(r.url.query().isEmpty()) << r.url.toString().toStdString();
			EXPECT_EQ(r.method, "POST");
			EXPECT_TRUE(r.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
			const QUrlQuery form(QString::fromUtf8(r.body));
			EXPECT_EQ(form.queryItemValue("client_secret"), k_yt_secret);
			EXPECT_EQ(form.queryItemValue("client_id"), "yt-client");
			grants << form.queryItemValue("grant_type");
			if (form.queryItemValue("grant_type") == "authorization_code") {
				EXPECT_EQ(form.queryItemValue("code"), k_yt_code);
				// The address contains colons and slashes that may be percent-encoded in the form,
				// so it is fully decoded before the comparison.
				EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded),
					  "http://127.0.0.1/cb");
			} else {
				EXPECT_EQ(form.queryItemValue("refresh_token"), k_yt_refresh);
			}
		}
		EXPECT_EQ(grants, c.grants);
		ASSERT_FALSE(order.isEmpty());
		// The token requests come first, so their number is the index of the channel read: 2 after
		// both grants, 0 when none was needed.
		EXPECT_EQ(order.at(grants.size()), "/youtube/v3/channels") << "the channel read follows the tokens";
		EXPECT_EQ(got.value(g_channelStatus).toInt(), int(Valid));
		EXPECT_EQ(got.value(g_nickName).toString(), "Velto on YouTube");
		EXPECT_EQ(got.value(g_subChannelId).toString(), "UCvelto42");
		EXPECT_EQ(got.value(g_shareUrl).toString(), server.baseUrl() + "/yt/channel/UCvelto42");
		EXPECT_EQ(got.value(g_catogry).toString(), "Public");
		const auto channels = seen("/youtube/v3/channels");
		// Shows that the channel read uses the token just received, and the stored one only where
		// no token step ran.
		const QString bearer = c.grants.isEmpty() ? "yt-access" : "yt-access-new";
		EXPECT_EQ(channels.last().headers.value("authorization"), ("Bearer " + bearer).toUtf8());
		const QUrlQuery query(channels.last().url);
		EXPECT_EQ(query.queryItemValue("part"), "snippet");
		EXPECT_EQ(query.queryItemValue("mine"), "true");
		// A renewed token brings a new start time and the server's lifetime, 3599 in place of the
		// stored 3600.
		if (!c.grants.isEmpty()) {
			EXPECT_TRUE(got.value(g_createTime).toDateTime().secsTo(QDateTime::currentDateTime()) < 60);
			EXPECT_EQ(got.value(g_expires_in).toInt(), 3599);
		}
	}
	EXPECT_EQ(vto::test::secretsInJournals({{"the client secret", k_yt_secret},
						{"the refresh token", k_yt_refresh},
						{"the login code", k_yt_code}}),
		  std::vector<std::string>{});
}

TEST_F(ChannelRefreshHandlersTest, AYoutubeStepThatFailsEndsTheChainWithOneCallback)
{
	const QDateTime now = QDateTime::currentDateTime();
	const QVariantMap fresh{{g_channelToken, "yt-access"}, {g_createTime, now}, {g_expires_in, 3600}};
	// At 4000 s the token is past its 3600 s lifetime, so the chain has to begin with the token
	// request.
	const QVariantMap stale{
		{g_channelToken, "yt-access"}, {g_createTime, now.addSecs(-4000)}, {g_expires_in, 3600}};
	// The fresh rows go straight to the channel list, the stale ones stop at the token. A missing
	// items key and an empty list both give EmptyChannel, but only the first sets a failure text.
	// A refused refresh (400) and a refused list (401) both give Expired, a 500 gives LoginError.
	const struct {
		const char *what;
		QVariantMap extra;
		int token;
		int list;
		QJsonObject body;
		int status;
		QString failed;
		QStringList paths;
	} cases[] = {
		{"no items",
		 fresh,
		 200,
		 200,
		 QJsonObject{{"kind", "x"}},
		 int(EmptyChannel),
		 "refreshChannelList Failed, code:items is not exist",
		 {"/youtube/v3/channels"}},
		{"empty items",
		 fresh,
		 200,
		 200,
		 QJsonObject{{"items", QJsonArray{}}},
		 int(EmptyChannel),
		 "",
		 {"/youtube/v3/channels"}},
		{"refresh refused",
		 stale,
		 400,
		 200,
		 {},
		 int(Expired),
		 "YouTube Post /token?grant_type=refresh_token Failed",
		 {"/token"}},
		{"refresh server error",
		 stale,
		 500,
		 200,
		 {},
		 int(LoginError),
		 "YouTube Post /token?grant_type=refresh_token Failed",
		 {"/token"}},
		{"channels expired",
		 fresh,
		 200,
		 401,
		 {},
		 int(Expired),
		 "YouTube Get /channels Failed",
		 {"/youtube/v3/channels"}},
	};
	YoutubeHandler handler;
	handler.initialize();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		{
			QMutexLocker lock(&mutex);
			tokenStatus = c.token;
			channelListStatus = c.list;
			// Rows without a body keep the list of the row before. That does no harm to them,
			// since they fail at the token or get an error status in place of the list.
			if (!c.body.isEmpty())
				channelList = c.body;
		}
		const int before = int(server.requests().size());
		const auto calls = refresh(handler, youtubeRecord("{ytf}", c.extra));
		ASSERT_EQ(calls.size(), 1) << "one callback";
		const QVariantMap got = calls.first().first();
		EXPECT_EQ(got.value(g_channelStatus).toInt(), c.status);
		EXPECT_EQ(got.value(g_channelSreLoginFailed).toString(), c.failed);
		QStringList asked;
		// Unlike the Twitch case this compares all paths, so an avatar request after a failed step
		// would show up too.
		for (const auto &r : server.requests().mid(before))
			asked << r.url.path();
		EXPECT_EQ(asked, c.paths) << "the later steps, the avatar included, are dropped";
	}
}

// Two channels of one service refreshed together, as the store's refresh of
// every channel does: each answer is its own record's, asked with its own token.
TEST_F(ChannelRefreshHandlersTest, TwoChannelsOfOneServiceRefreshedTogetherEachGetTheirOwnAccount)
{
	const QDateTime now = QDateTime::currentDateTime();
	// Each row makes one handler that serves both records, so a token or name kept in the handler
	// instead of with the request would turn up in the wrong answer.
	const struct {
		const char *what;
		std::function<ChannelDataBaseHandler *()> make;
		QVariantMap first, second;
		QString path, nameKey, firstName, secondName;
		QByteArray firstBearer, secondBearer;
	} cases[] = {
		{"Twitch", [] { return new TwitchDataHandler; },
		 record("{tw-a}", ChannelType, "Twitch", {{g_channelToken, k_twitch_token}}),
		 record("{tw-b}", ChannelType, "Twitch", {{g_channelToken, k_twitch_second_token}}), "/helix/channels",
		 g_userName, "velto_tester", "second_tester", QByteArray("Bearer ") + k_twitch_token,
		 QByteArray("Bearer ") + k_twitch_second_token},
		{"YouTube", [] { return new YoutubeHandler; },
		 youtubeRecord("{yt-a}", {{g_channelToken, "yt-access"}, {g_createTime, now}, {g_expires_in, 3600}}),
		 youtubeRecord("{yt-b}",
			       {{g_channelToken, k_yt_second_token}, {g_createTime, now}, {g_expires_in, 3600}}),
		 "/youtube/v3/channels", g_nickName, "Velto on YouTube", "Second on YouTube", "Bearer yt-access",
		 QByteArray("Bearer ") + k_yt_second_token},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		std::unique_ptr<ChannelDataBaseHandler> handler(c.make());
		handler->initialize();
		const int before = int(server.requests().size());
		auto answers = std::make_shared<QMap<QString, QList<QVariantMap>>>();
		auto answersMutex = std::make_shared<QMutex>();
		// Files each answer under the UUID it carries. A swapped or repeated answer then shows as
		// a wrong count for that record.
		const auto keep = [answers, answersMutex](const QList<QVariantMap> &records) {
			QMutexLocker lock(answersMutex.get());
			for (const QVariantMap &one : records)
				(*answers)[one.value(g_channelUUID).toString()] << one;
		};
		bool started = false;
		// Both refreshes start inside one call, so the second does not wait for the first one's
		// answer.
		run(From::Store,
		    [&] { started = handler->tryToUpdate(c.first, keep) && handler->tryToUpdate(c.second, keep); });
		ASSERT_TRUE(started);
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				// The map has one entry per UUID, so two answers for the same record do not end
				// the wait.
				QMutexLocker lock(answersMutex.get());
				return answers->size() == 2;
			},
			5s));
		// Gives a surplus answer time to arrive before the answers are counted.
		drainTwice();
		vto::test::drainEvents();
		QMutexLocker lock(answersMutex.get());
		const QString firstUuid = c.first.value(g_channelUUID).toString();
		const QString secondUuid = c.second.value(g_channelUUID).toString();
		ASSERT_EQ(answers->value(firstUuid).size(), 1) << "one answer a record";
		ASSERT_EQ(answers->value(secondUuid).size(), 1);
		EXPECT_EQ(answers->value(firstUuid).first().value(c.nameKey).toString(), c.firstName);
		EXPECT_EQ(answers->value(secondUuid).first().value(c.nameKey).toString(), c.secondName);
		// The token must come back unchanged with its own record, or a later save would attach one
		// account's token to the other channel.
		EXPECT_EQ(answers->value(firstUuid).first().value(g_channelToken), c.first.value(g_channelToken));
		EXPECT_EQ(answers->value(secondUuid).first().value(g_channelToken), c.second.value(g_channelToken));
		QList<QByteArray> bearers;
		for (const auto &r : server.requests().mid(before))
			if (r.url.path() == c.path)
				bearers << r.headers.value("authorization");
		// Comparing the whole list also shows that each account's channels were asked for once, in
		// the order the refreshes were started.
		EXPECT_EQ(bearers, (QList<QByteArray>{c.firstBearer, c.secondBearer}));
	}
	// Twitch's category is read for each account's own broadcaster id.
	QStringList ids;
	// This reads the log of the whole case; the YouTube row adds nothing under this path, so
	// exactly two ids remain.
	for (const auto &r : seen("/helix/channels"))
		ids << QUrlQuery(r.url).queryItemValue("broadcaster_id");
	EXPECT_EQ(ids, (QStringList{"4711", "5822"}));
}

TEST_F(ChannelRefreshHandlersTest, TheCacheKeepsWhatAFailedRefreshLeftAndWhatAGoodOneBrought)
{
	store->registerHandler(new YoutubeHandler);
	ASSERT_TRUE(vto_sync_invoke_for(
		store, [this] { store->setInitialized(true); }, 5s));
	// An age of 4000 s is beyond 3600 - 180, so a refresh has to pass the token request first and
	// tokenStatus decides how far it gets.
	const QDateTime stale = QDateTime::currentDateTime().addSecs(-4000);
	store->addChannelInfo(youtubeRecord("{yc}", {{g_channelToken, "yt-access"},
						     {g_createTime, stale},
						     {g_expires_in, 3600},
						     {g_nickName, "cached nick"},
						     {g_isUpdated, true}}),
			      false);
	drain();
	// Refreshes the channel, saves the store and decodes the cache file again, so the assertions
	// are about what reached the disk and not what is in memory. A channel missing from the file
	// comes back as an empty map.
	const auto refreshAndReadBack = [&] {
		run(From::Store, [&] { EXPECT_TRUE(updateChannelTypeFromNet("{yc}", true)); });
		EXPECT_TRUE(vto::test::waitUntil([&] { return store->isLocked(); }, 5s));
		drainTwice();
		EXPECT_TRUE(vto_sync_invoke_for(
			store, [this] { store->saveData(); }, 5s));
		QMap<QString, QVariantMap> cached;
		EXPECT_TRUE(
			VTOChannelDataAPI::decodeChannelCache(vto::test::readFile(getChannelCacheFilePath()), cached));
		return cached.value("{yc}");
	};

	{
		// The token request itself fails here, so the refresh ends before anything new is known
		// about the channel.
		QMutexLocker lock(&mutex);
		tokenStatus = 503;
	}
	QVariantMap cached = refreshAndReadBack();
	EXPECT_EQ(cached.value(g_nickName).toString(), "cached nick") << "a service that is down loses nothing";
	EXPECT_EQ(cached.value(g_createTime).toDateTime(), stale);

	{
		// The token is renewed this time, but the channel list is refused, so the chain fails one
		// step later and leaves an error record.
		QMutexLocker lock(&mutex);
		tokenStatus = 200;
		channelListStatus = 401;
	}
	cached = refreshAndReadBack();
	EXPECT_EQ(cached.value(g_channelStatus).toInt(), int(Expired));
	// The error is a structured value, not plain text, and has to survive encoding and decoding of
	// the cache with its type intact; its message is then compared with the one in the store.
	ASSERT_TRUE(cached.value(g_errorRetdata).canConvert<VTOErrorHandler::RetData>());
	const VTOErrorHandler::RetData error = cached.value(g_errorRetdata).value<VTOErrorHandler::RetData>();
	EXPECT_EQ(error.alertMsg,
		  store->getChannelInfo("{yc}").value(g_errorRetdata).value<VTOErrorHandler::RetData>().alertMsg);
	EXPECT_FALSE(error.alertMsg.isEmpty());
	EXPECT_EQ(error.errorKind, 2) << "the service answered an error";

	{
		QMutexLocker lock(&mutex);
		channelListStatus = 200;
	}
	// The refused refresh left the channel Expired. Status and time are set back so that the last
	// refresh renews the token again, and a time later than stale can only come from that renewal.
	store->setChannelStatus("{yc}", Valid);
	store->setChannelInfoValue<QDateTime>("{yc}", g_createTime, stale);
	cached = refreshAndReadBack();
	EXPECT_EQ(cached.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(cached.value(g_nickName).toString(), "Velto on YouTube");
	// The time must return from the file as a date and not as text that merely converts to one.
	EXPECT_EQ(cached.value(g_createTime).metaType(), QMetaType::fromType<QDateTime>());
	EXPECT_GT(cached.value(g_createTime).toDateTime(), stale) << "the renewed token's time";
	EXPECT_EQ(cached.value("items").toList().size(), 1) << "the channel list travels with the record";
	// A successful refresh sets the status back to Valid but does not clear this entry, so its
	// presence alone does not mean that the channel is failing now.
	EXPECT_EQ(cached.value(g_errorRetdata).value<VTOErrorHandler::RetData>().alertMsg, error.alertMsg)
		<< "the last error's record stays with the channel";
}

} // namespace
} // namespace channel_test
