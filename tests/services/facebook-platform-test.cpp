// The Facebook platform with the real channel store against the fake Graph
// API: the back end's item by destination and privacy (and the token kept
// from a back end reached over plain http), the privacy Facebook applied
// read back with its toast and web event, the share link at the live's
// start, and what the channel shows again once the live has ended. No
// translations are loaded, so every translated text is its key.

#include "facebook-cache-guard.hpp"
#include "fake-facebook.h"
#include "live-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"

#include <harness/test-env.h>
#include <host-api/frontend-events.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

namespace facebook_platform_test {
namespace {

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FacebookFault;
using vto::services::FacebookUser;
using vto::services::FakeFacebook;
namespace route = vto::services::facebook_route;
using RetData = VTOErrorHandler::RetData;

// One id ties the fixture together: seed() stores the record under it, the platform is fetched by
// it, and record() reads the store back with it.
constexpr const char *k_uuid = "{facebook-platform}";
const QString k_page_token = QStringLiteral("EAApage-one-4m8w");
const QString k_timeline = QStringLiteral("facebook.channel.type.timeline");
const QString k_group = QStringLiteral("facebook.channel.type.group");
const QString k_page = QStringLiteral("facebook.channel.type.page");
// On the timeline, the second id of the living info holds one of these whole strings. The fake
// answers the bare word, so "ALL_FRIENDS" read back has to become {value:'ALL_FRIENDS'}, and the
// tests compare it character by character, quotes included.
const QString k_everyone = QStringLiteral("{value:'EVERYONE'}");
const QString k_friends = QStringLiteral("{value:'ALL_FRIENDS'}");
const QString k_self = QStringLiteral("{value:'SELF'}");

// Fixture for one seeded Facebook channel. A test picks a destination with choose(), sends a
// request through run(), then looks at three places: the platform's own copy and living info, the
// store's record(), and the toasts and page events collected here.
class FacebookPlatformTest : public live_test::LiveTest {
protected:
	// As a member, it is built before SetUp() runs and destroyed after TearDown() has returned, so
	// it spans everything the platform does in a test.
	TmpCacheGuard cacheGuard;
	void SetUp() override
	{
		// A failed ASSERT in the base SetUp() returns from that function alone, so the check after
		// it is what keeps this one from going on with a half-built fixture.
		LiveTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// The fake is started and given its user first, because the later steps read from it:
		// useBackend() writes its settings text and seed() takes the user's long token.
		ASSERT_TRUE(fake.start());
		FacebookUser user;
		user.groups = {{"55501", "Harbor Runners", true}};
		user.pages = {{"77701", "Mina Plays", k_page_token}};
		fake.setUser(user);
		settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		// A loopback address, for which the platform keeps the access token in the back end's
		// item. Tests that look at the token rely on this default and call useBackend() to change
		// it.
		useBackend(QStringLiteral("http://127.0.0.1:1"));
		api->setPlatformFactory({});
		// Toasts are collected instead of shown. The callbacks capture the fixture, and the last
		// value, this, is what TearDown() passes to take the presenter away again.
		vto::toasts::setPresenter(
			{[this](const vto::toasts::ToastRequest &request) { toasts.push_back(request); }, [] {},
			 [] { return 0; }, this});
		// Each event that reaches this sink is stored as it comes, whatever its kind;
		// permissionEvents() does the filtering. The returned number is kept because removing the
		// sink needs it.
		pageSink = vto_frontend_add_page_sink({"chat", true, [this](const QString &event, const QString &text) {
							       events.push_back({event, text});
						       }});
		seed();
	}

	void TearDown() override
	{
		// The sink and the presenter both call into this fixture, so they go first; an event or
		// toast raised during the rest of the teardown then no longer reaches the vectors here.
		vto_frontend_remove_page_sink(pageSink);
		vto::toasts::clearPresenter(this);
		fake.release();
		LiveTest::TearDown();
		vto::settings::useFile({});
		// Stopped last, so a request still made while the base class tears down finds the fake's
		// server running.
		fake.stop();
	}

	// Writes the settings file anew with the given back end and selects it again. The fake's
	// settings have to be added each time, since the write replaces the whole file; the newline
	// ends the base_url line before they begin. The choice holds until the next call.
	void useBackend(const QString &baseUrl)
	{
		ASSERT_TRUE(vto::test::writeFile(settingsPath, "[backend]\nbase_url=" + baseUrl.toUtf8() + "\n" +
								       fake.settingsText()));
		vto::settings::useFile(settingsPath);
	}

	// Puts the same record in two places: the store, which record() reads, and the platform's
	// working copy, which getChannelInfoRef() returns. The tests check them separately, because a
	// request may change one and not the other.
	void seed()
	{
		const QVariantMap record{{g_channelUUID, k_uuid},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("Facebook")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("Facebook")},
					 {g_channelStatus, Valid},
					 {g_channelUserStatus, Enabled},
					 {g_nickName, QStringLiteral("Mina Park")},
					 {g_userIconCachePath, QStringLiteral("/tmp/old-picture.png")},
					 {QStringLiteral("access_token"), fake.user().longToken}};
		// The platform is asked for after the store reports the channel, with up to 5 seconds
		// allowed for that.
		store->addChannelInfo(record, false);
		ASSERT_TRUE(vto::test::waitUntil([this] { return store->isChannelInfoExists(k_uuid); }, 5s));
		// The cast gives null for a platform of another type, so the assertion below also proves
		// that the factory setting in SetUp() leads to the real Facebook class.
		platform = qobject_cast<VTOPlatformFacebook *>(api->getPlatformById(k_uuid, record));
		ASSERT_NE(platform, nullptr);
		platform->initChannelInfo(record);
	}

	// Sets the destination as if the user had chosen it. For the timeline secondId is a privacy
	// string such as k_everyone, for a group or page its id. An empty secondName leaves the
	// struct's own default in place.
	void choose(const QString &type, const QString &secondId, const QString &secondName = {},
		    const QString &gameName = {}, const QString &gameId = {})
	{
		FacebookLivingInfo info;
		info.firstObjectName = type;
		info.secondObjectId = secondId;
		if (!secondName.isEmpty())
			info.secondObjectName = secondName;
		info.title = QStringLiteral("Evening run");
		info.gameName = gameName;
		info.gameId = gameId;
		// A live id is present before anything has started, so the start item has one to report. A
		// test that needs to begin without it clears it after this call.
		info.liveId = QStringLiteral("LV-42");
		platform->setLivingInfo(info);
		// The same page id appears twice with different tokens on purpose: the back end's item
		// takes the first, k_page_token, while starting the live takes the last, "later-token".
		// Swapping the entries would break the tests of both.
		platform->setPageInfos({{"77701", "Mina Plays", k_page_token}, {"77701", "Mina Plays", "later-token"}});
	}

	// Runs a request of the platform and waits for its one answer.
	std::optional<RetData> run(const std::function<void(const VTOPlatformFacebook::Callback &)> &request)
	{
		// The answer and the counter are shared with the callback, not locals captured by
		// reference, so an answer arriving after the wait has given up still writes to live
		// memory.
		auto result = std::make_shared<std::optional<RetData>>();
		auto calls = std::make_shared<int>(0);
		request([result, calls](const RetData &data) {
			++*calls;
			*result = data;
		});
		// The wait's own result is not needed: after 10 seconds without an answer the optional is
		// still empty, and callers assert on that before they read it.
		vto::test::waitUntil([&] { return result->has_value(); }, 10s);
		// Zero is allowed here so that a timeout is reported once, by the caller; a second answer
		// received by this point fails the test.
		EXPECT_LE(*calls, 1);
		return *result;
	}

	// A copy of the store's record at the time of the call. Take a new one after each step, as an
	// earlier copy does not follow later changes.
	QVariantMap record() const { return store->getChannelInfo(k_uuid); }

	// Picks the data part of the permission events, in order of arrival. Text that is not JSON
	// parses to an empty object and so drops out at the type check.
	std::vector<QJsonObject> permissionEvents() const
	{
		std::vector<QJsonObject> found;
		for (const auto &[event, text] : events) {
			const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
			if (event == "velto_events" && object.value("type") == "permission")
				found.push_back(object.value("data").toObject());
		}
		return found;
	}

	FakeFacebook fake;
	QString settingsPath;
	VTOPlatformFacebook *platform = nullptr;
	std::vector<vto::toasts::ToastRequest> toasts;
	// Event name and raw text, in order. Tests clear it before the step they measure, because the
	// counts are exact.
	std::vector<std::pair<QString, QString>> events;
	int pageSink = 0;
};

// ---- Refresh and lists ----

TEST_F(FacebookPlatformTest, TheRefreshFillsTheWorkingCopyOrItsFailureKeys)
{
	struct Case {
		const char *name;
		bool fails;
	};
	const QByteArray oauthError =
		R"({"error":{"message":"Invalid OAuth access token","type":"OAuthException","code":190}})";
	for (const Case c : {Case{"refreshed", false}, Case{"refused", true}}) {
		SCOPED_TRACE(c.name);
		if (c.fails)
			fake.fail(route::exchange, {400, oauthError});
		// The record handed over carries the short token, so the long token expected below can
		// come from the exchange alone and not from what seed() stored.
		platform->initChannelInfo({{"access_token", fake.user().shortToken}, {g_channelUUID, k_uuid}});
		// Counted inside the loop because the fake keeps its requests across cases, and the
		// successful case before has already asked for the user.
		const int userRequests = fake.requests(route::me).size();
		const std::optional<RetData> result =
			run([this](const auto &done) { platform->getLongLivedUserAccessToken(done); });
		ASSERT_TRUE(result);
		const QVariantMap &copy = platform->getChannelInfoRef();
		if (!c.fails) {
			EXPECT_EQ(result->veltoCode, 0) << result->alertMsg.toStdString();
			EXPECT_EQ(copy.value("access_token").toString(), fake.user().longToken);
			EXPECT_EQ(copy.value(g_nickName).toString(), fake.user().name);
			EXPECT_EQ(copy.value(g_displayLine1).toString(), fake.user().name);
			EXPECT_EQ(copy.value(g_channelStatus).toInt(), 7);
			EXPECT_EQ(copy.value(g_catogry).toString(), "facebook.privacy.type.all");
			EXPECT_EQ(copy.value(g_displayLine2).toString(), "facebook.privacy.type.all");
			const QStringList counters{copy.value(g_likes).toString(), copy.value(g_viewers).toString(),
						   copy.value(g_comments).toString()};
			EXPECT_EQ(counters, QStringList({"0", "0", "0"}));
			EXPECT_FALSE(copy.value(g_userIconCachePath).toString().isEmpty());
			EXPECT_EQ(platform->getUserId(), fake.user().id);
			EXPECT_EQ(platform->getUserName(), fake.user().name);
			continue;
		}
		EXPECT_NE(result->veltoCode, 0);
		// A refused exchange leaves the token the channel came with; the failure is told through
		// the status and error keys checked next.
		EXPECT_EQ(copy.value("access_token").toString(), fake.user().shortToken);
		EXPECT_EQ(copy.value("channelSreLoginFailed").toString(),
			  QString("Get Channel List Failed, result:%1").arg(result->veltoCode));
		EXPECT_EQ(copy.value(g_channelStatus).toInt(), result->errorType == 0 ? 5 : 0);
		EXPECT_EQ(copy.value(g_errorString).toString(), result->alertMsg);
		// The complete result is kept in the record as a variant, beside the plain text, so it can
		// be taken out again with its code.
		EXPECT_EQ(copy.value(g_errorRetdata).value<RetData>().veltoCode, result->veltoCode);
		// No user information after a refused exchange.
		EXPECT_EQ(fake.requests(route::me).size(), userRequests);
	}
}

TEST_F(FacebookPlatformTest, AFailedGameSearchKeepsThePreviousList)
{
	// "Harbor" is found in the first two names and not in "Night Drive", which gives 1001 and
	// 1002. The ids are sorted before comparing, so the order of the list does not matter.
	fake.setGames({{"1001", "Star Harbor"}, {"1002", "Harbor Tales"}, {"2001", "Night Drive"}});
	const std::optional<RetData> found =
		run([this](const auto &done) { platform->getGameTagListByKeyword(done, "Harbor"); });
	ASSERT_TRUE(found);
	EXPECT_EQ(found->veltoCode, 0);
	QStringList ids = platform->getItemIds(FacebookGameItemType);
	ids.sort();
	EXPECT_EQ(ids, QStringList({"1001", "1002"}));

	// The second keyword would match 2001 had the search worked. Finding 1001 and 1002 still there
	// shows that a failed answer neither empties nor replaces the list.
	fake.fail(route::search, {500, "{}"});
	const std::optional<RetData> failed =
		run([this](const auto &done) { platform->getGameTagListByKeyword(done, "Night"); });
	ASSERT_TRUE(failed);
	EXPECT_NE(failed->veltoCode, 0);
	ids = platform->getItemIds(FacebookGameItemType);
	ids.sort();
	EXPECT_EQ(ids, QStringList({"1001", "1002"}));
}

// ---- The back end's item and the chat page's parameters ----

TEST_F(FacebookPlatformTest, TheStartItemFollowsTheDestinationAndPrivacy)
{
	// The optionals separate a key that is absent from one that is empty: an unknown page,
	// "00000", still sends accessToken with an empty text, while an unknown destination sends no
	// accessToken at all.
	struct Case {
		QString type;
		QString secondId;
		std::optional<QString> privacyStatus;
		std::optional<QString> target;
		std::optional<QString> token;
		// The two flags differ by design: the back end's is true for "SELF" alone, while the chat
		// page's is also true for friends and for a group.
		bool isPrivate;
		bool chatPrivate;
	};
	const QString user = fake.user().longToken;
	const std::vector<Case> cases = {
		{k_timeline, k_everyone, "PUBLIC", "TIMELINE", user, false, false},
		{k_timeline, k_friends, "FRIEND", "TIMELINE", user, false, true},
		{k_timeline, k_self, "PRIVATE", "TIMELINE", user, true, true},
		{k_timeline, "{value:'CUSTOM'}", std::nullopt, "TIMELINE", user, false, false},
		{k_group, "55501", std::nullopt, "GROUP", user, false, true},
		// The first page of that id, the one the back end reads.
		{k_page, "77701", std::nullopt, "PAGE", k_page_token, false, false},
		{k_page, "00000", std::nullopt, "PAGE", QString(), false, false},
		{"Somewhere else", k_self, std::nullopt, std::nullopt, std::nullopt, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE((c.type + " " + c.secondId).toStdString());
		choose(c.type, c.secondId);
		const QJsonObject item = platform->getLiveStartParams();
		EXPECT_EQ(item.contains("privacyStatus"), c.privacyStatus.has_value());
		EXPECT_EQ(item.value("privacyStatus").toString(), c.privacyStatus.value_or(QString()));
		EXPECT_EQ(item.contains("target"), c.target.has_value());
		EXPECT_EQ(item.value("target").toString(), c.target.value_or(QString()));
		EXPECT_EQ(item.contains("accessToken"), c.token.has_value());
		EXPECT_EQ(item.value("accessToken").toString(), c.token.value_or(QString()));
		// Comparing JSON values instead of calling toBool() also catches a missing key, which is
		// undefined and not equal to false.
		EXPECT_EQ(item.value("isPrivate"), QJsonValue(c.isPrivate));
		EXPECT_EQ(item.value("broadcastId").toString(), "LV-42");
		EXPECT_EQ(item.value("simulcastChannel").toString(), "Mina Park");
		const QJsonObject chat = platform->getWebChatInitParams();
		EXPECT_EQ(chat.value("name").toString(), "FACEBOOK");
		EXPECT_EQ(chat.value("isPrivate"), QJsonValue(c.chatPrivate));
	}
}

TEST_F(FacebookPlatformTest, TheTokenGoesToTheBackEndOnlyOverHttpsOrOnThisMachine)
{
	struct Case {
		const char *backend;
		bool sent;
	};
	const std::vector<Case> cases = {
		{"http://backend.example.test", false},
		{"https://backend.example.test", true},
		{"http://127.0.0.1:1", true},
	};
	for (const QString type : {k_timeline, k_page}) {
		choose(type, type == k_page ? QStringLiteral("77701") : k_everyone);
		for (const Case &c : cases) {
			SCOPED_TRACE((type + " " + c.backend).toStdString());
			// The same platform object is used for all addresses, so the item has to follow the
			// setting in force at each call, not one remembered from before.
			useBackend(QLatin1String(c.backend));
			const QJsonObject item = platform->getLiveStartParams();
			// The token alone is held back; the target is still sent to a plain http back end.
			EXPECT_EQ(item.contains("accessToken"), c.sent);
			EXPECT_EQ(item.value("target").toString(), type == k_page ? "PAGE" : "TIMELINE");
		}
	}
}

// ---- Starting and the privacy Facebook applied ----

TEST_F(FacebookPlatformTest, ThePrivacyReadBackFollowsFacebookAndToastsOnlyWhenItDiffers)
{
	// Asked is what the user chose, applied what Facebook reports. Asking for "SELF" and getting
	// "ALL_FRIENDS" must end as k_friends with a toast; a stricter answer than asked warns as
	// well.
	struct Case {
		QString asked;
		const char *applied; // what the video answers
		QString expected;
		QString expectedName;
		bool toast;
		bool chatPrivate;
	};
	const std::vector<Case> cases = {
		{k_self, "ALL_FRIENDS", k_friends, "facebook.privacy.type.all.friends", true, true},
		{k_everyone, "SELF", k_self, "facebook.privacy.type.self", true, true},
		{k_friends, "ALL_FRIENDS", k_friends, "facebook.privacy.type.all.friends", false, true},
		{k_everyone, "EVERYONE", k_everyone, "facebook.privacy.type.all", false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.asked.toStdString() + " -> " + c.applied);
		toasts.clear();
		events.clear();
		choose(k_timeline, c.asked);
		// Despite its name, fail() scripts any answer: here a status of 200 whose privacy value
		// takes the place of the fake's own.
		fake.fail(route::video,
			  {200, QJsonDocument(QJsonObject{{"privacy", QJsonObject{{"value", c.applied}}}}).toJson()});
		const std::optional<RetData> result = run([this](const auto &done) { platform->startLiving(done); });
		ASSERT_TRUE(result);
		EXPECT_EQ(result->veltoCode, 0) << result->alertMsg.toStdString();

		const FacebookLivingInfo &info = platform->getLivingInfoRef();
		EXPECT_EQ(info.secondObjectId, c.expected);
		EXPECT_EQ(info.secondObjectName, c.expectedName);
		EXPECT_EQ(platform->getLivingPrivacy(), c.expected);
		// The fake's address: everything after the last "/" is the key.
		const QString streamUrl = info.streamUrl;
		ASSERT_FALSE(streamUrl.isEmpty());
		// Joining both halves with one slash must give back the whole address, so the split loses
		// nothing else.
		EXPECT_EQ(QString::fromStdString(platform->streamServer) + "/" +
				  QString::fromStdString(platform->streamKey),
			  streamUrl);
		EXPECT_EQ(QString::fromStdString(platform->streamKey),
			  "FB-" + info.liveId + "-0-AbzKey" + info.videoId);
		EXPECT_EQ(platform->getLiveTitle(), "Evening run");

		// An assertion rather than an expectation, because front() below must not be called on an
		// empty vector.
		ASSERT_EQ(toasts.size(), c.toast ? 1u : 0u);
		if (c.toast) {
			EXPECT_EQ(toasts.front().type, VTO_TOAST_WARNING);
			EXPECT_EQ(toasts.front().message, "facebook.living.privacy.inconsistent.permissions");
			EXPECT_EQ(toasts.front().autoCloseMs, 5000);
		}
		const std::vector<QJsonObject> permissions = permissionEvents();
		// The web event is sent in each case, also when the privacy is as asked; the toast is what
		// depends on a difference.
		ASSERT_EQ(permissions.size(), 1u);
		EXPECT_EQ(permissions.front(), (QJsonObject{{"isPrivate", c.chatPrivate}, {"platform", "FACEBOOK"}}));

		// The user's own name and picture with the privacy as category.
		const QVariantMap shown = record();
		EXPECT_EQ(shown.value(g_nickName).toString(), fake.user().name);
		EXPECT_EQ(shown.value(g_displayLine1).toString(), fake.user().name);
		EXPECT_EQ(shown.value(g_catogry).toString(), c.expectedName);
		EXPECT_EQ(shown.value(g_displayLine2).toString(), c.expectedName);
		EXPECT_FALSE(shown.value(g_userIconCachePath).toString().isEmpty());
		EXPECT_EQ(platform->getUserName(), fake.user().name);
	}
}

TEST_F(FacebookPlatformTest, AGroupOrPageStartShowsItsNameAndTheReadBackAnswersTheTimelineAlert)
{
	struct Case {
		QString type;
		QString id;
		QString name;
		QString usedToken;
	};
	const std::vector<Case> cases = {
		{k_group, "55501", "Harbor Runners", fake.user().longToken},
		// The last page of that id gives the start its token.
		{k_page, "77701", "Mina Plays", "later-token"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type.toStdString());
		const int before = fake.requests(route::liveVideos).size();
		choose(c.type, c.id, c.name, "Star Harbor", "1001");
		platform->setPageInfos({{"77701", "Mina Plays", "first-token"}, {"77701", "Mina Plays", c.usedToken}});
		fake.fail(route::liveVideos,
			  {200, QJsonDocument(QJsonObject{{"id", "LV-" + c.id},
							  {"secure_stream_url", "rtmps://127.0.0.1:1/rtmp/k-" + c.id},
							  {"video", QJsonObject{{"id", "V-" + c.id}}}})
					.toJson()});
		const std::optional<RetData> started = run([this](const auto &done) { platform->startLiving(done); });
		ASSERT_TRUE(started);
		const QList<vto::services::FacebookSeenRequest> starts = fake.requests(route::liveVideos);
		ASSERT_EQ(starts.size(), before + 1);
		EXPECT_TRUE(starts.last().path.endsWith("/" + c.id + "/live_videos"))
			<< starts.last().path.toStdString();
		// The token may travel in the form or in the query; the form's value wins and the query's
		// is the fallback.
		const QString sentToken =
			starts.last().form.value("access_token", starts.last().query.queryItemValue("access_token"));
		EXPECT_EQ(sentToken, c.usedToken);
		EXPECT_TRUE(platform->getLivingPrivacy().isEmpty());
		EXPECT_EQ(platform->streamServer, "rtmps://127.0.0.1:1/rtmp");
		EXPECT_EQ(QString::fromStdString(platform->streamKey), "k-" + c.id);
		const QVariantMap shown = record();
		// With a group or page there is no privacy to show, so the category is the name of the
		// game passed to choose().
		EXPECT_EQ(shown.value(g_catogry).toString(), "Star Harbor");
		EXPECT_EQ(shown.value(g_displayLine2).toString(), "Star Harbor");

		events.clear();
		// With no timeline chosen the request must still call back, with an error and its text,
		// and must not send a permission event to the pages.
		const std::optional<RetData> readBack =
			run([this](const auto &done) { platform->getTimelinePrivacyRequest(done); });
		ASSERT_TRUE(readBack);
		EXPECT_EQ(readBack->veltoCode, 10515);
		EXPECT_EQ(readBack->urlPath, "TimelinePrivacy");
		EXPECT_FALSE(readBack->alertMsg.isEmpty());
		EXPECT_TRUE(permissionEvents().empty());
	}
}

// ---- While and after the live ----

TEST_F(FacebookPlatformTest, WhileLiveTheUpdateAndReadBacksFollowTheLiveVideo)
{
	choose(k_timeline, k_everyone);
	// Drops the id choose() put in, so the id the update uses later has to be the one the start
	// received.
	platform->getLivingInfoRef().liveId.clear();
	const std::optional<RetData> started = run([this](const auto &done) { platform->startLiving(done); });
	ASSERT_TRUE(started);
	ASSERT_EQ(started->veltoCode, 0) << started->alertMsg.toStdString();

	// A reference to the platform's own living info: edits made here are what updateLiving()
	// sends, and the checks further down see what the platform writes back.
	FacebookLivingInfo &info = platform->getLivingInfoRef();
	info.title = QStringLiteral("Later title");
	info.secondObjectId = k_friends;
	toasts.clear();
	events.clear();
	const std::optional<RetData> updated = run([this](const auto &done) { platform->updateLiving(done); });
	ASSERT_TRUE(updated);
	EXPECT_EQ(updated->veltoCode, 0) << updated->alertMsg.toStdString();
	// Still one live video: the update changes the running one and does not start another.
	ASSERT_EQ(fake.liveVideos().size(), 1);
	EXPECT_EQ(fake.liveVideos().first().title, "Later title");
	EXPECT_TRUE(fake.liveVideos().first().privacy.contains("ALL_FRIENDS"))
		<< fake.liveVideos().first().privacy.toStdString();
	// Facebook applied what was asked: the web event, no toast.
	EXPECT_TRUE(toasts.empty());
	EXPECT_EQ(permissionEvents().size(), 1u);
	EXPECT_EQ(record().value(g_catogry).toString(), "facebook.privacy.type.all.friends");

	// A local edit that is not sent. The read-back must overwrite it with "Later title", which the
	// update gave to the live video.
	info.title = QStringLiteral("edited here");
	const std::optional<RetData> titled =
		run([this](const auto &done) { platform->getLivingVideoTitleDescRequest(done); });
	ASSERT_TRUE(titled);
	EXPECT_EQ(titled->veltoCode, 0);
	EXPECT_EQ(info.title, "Later title");

	// This callback takes the privacy as a second argument, so it does not fit run(); the shared
	// result serves the same purpose here.
	auto privacy = std::make_shared<std::optional<QString>>();
	platform->getLivingTimelinePrivacyRequest([privacy](const RetData &, QString value) { *privacy = value; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return privacy->has_value(); }, 10s));
	EXPECT_EQ(**privacy, k_friends);
	// The events were not cleared since the update: one came from it and one from this read, so
	// reading the title in between sent none.
	EXPECT_EQ(permissionEvents().size(), 2u);

	// Resetting the privacy must not lose the id, which the running live is still addressed by.
	const QString liveId = info.liveId;
	platform->resetTimelinePrivacy();
	EXPECT_EQ(info.secondObjectId, k_everyone);
	EXPECT_EQ(info.secondObjectName, "facebook.privacy.type.all");
	EXPECT_EQ(info.liveId, liveId);
	EXPECT_EQ(record().value(g_catogry).toString(), "facebook.privacy.type.all");
	EXPECT_EQ(record().value(g_nickName).toString(), fake.user().name);
}

TEST_F(FacebookPlatformTest, TheLiveStartWritesTheShareLinkAndZeroCountersForAnActiveChannelOnly)
{
	struct Case {
		bool active;
		bool value;
		bool written;
	};
	const std::vector<Case> cases = {{true, true, true}, {false, true, false}, {true, false, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "active " << c.active << " value " << c.value);
		// Seeded again for each case, since the first one replaces these values with zeros. The
		// 12, 3 and 7 come back in the order viewers, likes, comments.
		QVariantMap seeded = record();
		seeded.insert(g_shareUrl, QStringLiteral("https://old.example/link"));
		seeded.insert(g_viewers, QStringLiteral("12"));
		seeded.insert(g_likes, QStringLiteral("3"));
		seeded.insert(g_comments, QStringLiteral("7"));
		store->setChannelInfo(seeded, false, false);
		choose(k_timeline, k_everyone);
		platform->getLivingInfoRef().shareLink = QStringLiteral("https://www.facebook.com/me/videos/V-1/");
		platform->isActive = c.active;
		platform->onAlLiveStarted(c.value);
		const QVariantMap shown = record();
		const QStringList counters{shown.value(g_viewers).toString(), shown.value(g_likes).toString(),
					   shown.value(g_comments).toString()};
		EXPECT_EQ(shown.value(g_shareUrl).toString(),
			  c.written ? "https://www.facebook.com/me/videos/V-1/" : "https://old.example/link");
		EXPECT_EQ(counters, c.written ? QStringList({"0", "0", "0"}) : QStringList({"12", "3", "7"}));
		// The link is the one in the store's record, so it stays the old one when the start wrote
		// nothing.
		EXPECT_EQ(platform->getServiceLiveLink(), shown.value(g_shareUrl).toString());
	}
	// The last case leaves the flag on; it is taken back before the fixture is torn down.
	platform->isActive = false;
}

TEST_F(FacebookPlatformTest, TheEndForTheUserInterfacePutsBackTheUserAndTheDefaultPrivacy)
{
	struct Case {
		QString name;
		QString picture;
	};
	// The second case has no known user: the name is then written empty, while the picture's key
	// is removed from the record altogether.
	const std::vector<Case> cases = {{"Mina Park", "/tmp/mina.png"}, {QString(), QString()}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name.toStdString());
		// The record is made to look like a page's during a live: its name, picture, game and
		// link. Each of them has to be gone afterwards.
		QVariantMap seeded = record();
		seeded.insert(g_nickName, QStringLiteral("Mina Plays"));
		seeded.insert(g_userIconCachePath, QStringLiteral("/tmp/page.png"));
		seeded.insert(g_catogry, QStringLiteral("Star Harbor"));
		seeded.insert(g_shareUrl, QStringLiteral("https://www.facebook.com/page/videos/1/"));
		store->setChannelInfo(seeded, false, false);
		platform->setUserInfo(c.name, c.picture, "10221987654321");
		choose(k_page, "77701", "Mina Plays");
		// The signal is raised by hand, with no live having run. The checks follow without
		// waiting, so the platform has to handle it before emit returns.
		emit api->liveEndedForUi();

		const QVariantMap shown = record();
		EXPECT_EQ(shown.value(g_nickName).toString(), c.name);
		EXPECT_EQ(shown.value(g_displayLine1).toString(), c.name);
		EXPECT_EQ(shown.contains(g_userIconCachePath), !c.picture.isEmpty());
		EXPECT_EQ(shown.value(g_userIconCachePath).toString(), c.picture);
		EXPECT_EQ(shown.value(g_catogry).toString(), "facebook.privacy.type.all");
		EXPECT_EQ(shown.value(g_displayLine2).toString(), "facebook.privacy.type.all");
		EXPECT_TRUE(shown.value(g_shareUrl).toString().isEmpty());
		const FacebookLivingInfo &info = platform->getLivingInfoRef();
		// The destination is back to the public timeline and the page list is empty, so nothing
		// chosen for this live carries over to the next.
		EXPECT_EQ(info.firstObjectName, k_timeline);
		EXPECT_EQ(info.secondObjectId, k_everyone);
		EXPECT_TRUE(info.liveId.isEmpty());
		EXPECT_TRUE(platform->getPageInfos().isEmpty());
	}
}

} // namespace
} // namespace facebook_platform_test
