// The Facebook live-video requests against the fake Graph API: the start
// form with every field, the stream address, ids and share link of its
// reply, the page's own token, a start reply that cannot be streamed to,
// the end of the live video (never cancelled, on the main thread, nothing
// for an empty id or while exiting), the update and the read-backs.

#include "facebook-cache-guard.hpp"
#include "fake-facebook.h"
#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/facebook/VTOAPIFacebook.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace facebook_live_test {
namespace {

using namespace std::chrono_literals;
using vto::services::FacebookFault;
using vto::services::FacebookLiveVideo;
using vto::services::FacebookSeenRequest;
using vto::services::FacebookUser;
using vto::services::FakeFacebook;
namespace route = vto::services::facebook_route;
using RetData = VTOErrorHandler::RetData;
using Api = VTOAPIFacebook::VTOAPI;

// The page's own token. It must differ from the user's token, because the cases tell by it which
// of the two a request carried.
const QString k_page_token = QStringLiteral("EAApage-one-4m8w");

// Read by the config callback, which has no fixture to ask. SetUp points it to a new folder for
// each case.
QString &config_folder()
{
	static QString folder;
	return folder;
}

int config_in_case_folder(char *buffer, size_t size, const char *name)
{
	// The UTF-8 copy lives until the call has returned. snprintf never writes past size, and a
	// result of size or more means that the path was cut.
	return std::snprintf(buffer, size, "%s/%s", config_folder().toUtf8().constData(), name);
}

// Collects what one callback delivered. It is held through a shared_ptr that the callback also
// owns, so an answer that comes after a wait has given up still writes to live memory.
template<typename... Values> struct Outcome {
	// A count and not a flag, so that an answer given twice shows up as 2.
	int calls = 0;
	// Filled in only by stop(); in the other outcomes it stays false and says nothing.
	bool onMainThread = false;
	RetData data;
	std::tuple<Values...> values;
};

using StartOutcome = Outcome<QString, QString, QString, QString>;

QByteArray json(const QJsonObject &object)
{
	return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Runs the API without a dialog. The cases set the platform's record, call the API singleton and
// compare the answer with what the fake saw and kept.
class FacebookLiveTest : public testing::Test {
protected:
	TmpCacheGuard cacheGuard;
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_TRUE(fake.start());
		FacebookUser user;
		user.groups = {{"55501", "Harbor Runners", true}};
		user.pages = {{"77701", "Mina Plays", k_page_token}};
		fake.setUser(user);
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(fake.writeSettings(settingsPath));
		vto::settings::useFile(settingsPath);
		config_folder() = vto::test::makeTempDir("config");
		ASSERT_TRUE(QDir().mkpath(config_folder() + "/VeltoCast"));
		vto_set_config_path(config_in_case_folder);
		platform = qobject_cast<VTOPlatformFacebook *>(VTOPlatformApi::instance()->buildPlatform(3));
		ASSERT_NE(platform, nullptr);
		platform->initChannelInfo({{"access_token", fake.user().longToken}});
	}

	void TearDown() override
	{
		// Reset first, since the exit flag is process-wide and would silence the answers of the
		// cases that follow.
		vto_set_app_exiting(false);
		// Lets go of a reply that a case held with holdNext() and did not release because an
		// assertion ended it early.
		fake.release();
		VTOPlatformApi::instance()->onClearChannel();
		platform = nullptr;
		vto::settings::useFile({});
		vto_set_config_path(nullptr);
		fake.stop();
	}

	// Queues a marker on the main thread and waits for it. Calls queued there earlier have run by
	// then, so a second or late answer would already be counted.
	static bool drainMainThread()
	{
		bool reached = false;
		vto_async_invoke(QCoreApplication::instance(), [&reached] { reached = true; });
		return vto::test::waitUntil([&reached] { return reached; }, 5s);
	}

	template<typename O> static bool waitFor(const std::shared_ptr<O> &outcome)
	{
		return vto::test::waitUntil([outcome] { return outcome->calls > 0; }, 10s);
	}

	static bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

	static bool logged(const std::string &message)
	{
		return vto::test::indexOfMessage(vto::test::journalRecords(), message) >= 0;
	}

	// The platform's choices for a destination, as the dialog leaves them.
	void choose(const QString &type, const QString &secondId, const QString &title, const QString &description,
		    const QString &gameName = {}, const QString &gameId = {})
	{
		// Starts from an empty record, so nothing from an earlier round, such as a live id,
		// carries over.
		FacebookLivingInfo info;
		info.firstObjectName = type;
		info.secondObjectId = secondId;
		// The made-up name lets the log checks tell the second name from the id: 55501 is logged
		// as "Second 55501".
		info.secondObjectName = secondId.isEmpty() ? QString() : QStringLiteral("Second ") + secondId;
		info.title = title;
		info.description = description;
		info.gameName = gameName;
		info.gameId = gameId;
		platform->setLivingInfo(info);
		// Gives the platform the page with its token. The update call receives no token, yet must
		// send this one for a page.
		platform->setPageInfos({{"77701", "Mina Plays", k_page_token}});
	}

	std::shared_ptr<StartOutcome> start(Api api, const QString &target, const QString &privacy,
					    const QString &token)
	{
		auto outcome = std::make_shared<StartOutcome>();
		VTOAPIFacebook::instance()->startLiving(
			platform, api, target, privacy, token,
			[outcome](const RetData &data, const QString &streamUrl, const QString &liveId,
				  const QString &videoId, const QString &shareLink) {
				++outcome->calls;
				outcome->data = data;
				outcome->values = {streamUrl, liveId, videoId, shareLink};
			});
		// Not an ASSERT, because the function returns a value. After a timeout the caller gets an
		// outcome with calls at 0, so cases check that count before the rest.
		EXPECT_TRUE(waitFor(outcome));
		return outcome;
	}

	// A timeline live video at the fake, with this privacy.
	FacebookLiveVideo startTimeline(const QString &privacy)
	{
		choose(VTOPlatformFacebook::timelineTypeName(), privacy, "Evening run", "Along the harbour");
		const auto outcome =
			start(VTOAPIFacebook::VTOAPIStartTimelineLiving, "me", privacy, fake.user().longToken);
		EXPECT_EQ(outcome->data.veltoCode, 0);
		const QList<FacebookLiveVideo> lives = fake.liveVideos();
		// An empty video instead of last() on an empty list, which Qt does not allow. Callers can
		// check the id.
		return lives.isEmpty() ? FacebookLiveVideo() : lives.last();
	}

	// Returns without waiting, unlike start(), so a case can have two ends in flight or check that
	// no answer came yet.
	std::shared_ptr<Outcome<>> stop(const QString &liveId)
	{
		auto outcome = std::make_shared<Outcome<>>();
		VTOAPIFacebook::instance()->stopFacebookLiving(platform, liveId, [outcome](const RetData &data) {
			++outcome->calls;
			// Noted inside the callback, since the thread can be known only while it runs.
			outcome->onMainThread = onMainThread();
			outcome->data = data;
		});
		return outcome;
	}

	std::shared_ptr<Outcome<QString>> privacyOf(const QString &videoId)
	{
		auto outcome = std::make_shared<Outcome<QString>>();
		VTOAPIFacebook::instance()->getTimelinePrivacyRequest(platform, videoId,
								      [outcome](const RetData &data, QString privacy) {
									      ++outcome->calls;
									      outcome->data = data;
									      outcome->values = {privacy};
								      });
		EXPECT_TRUE(waitFor(outcome));
		return outcome;
	}

	FakeFacebook fake;
	VTOPlatformFacebook *platform = nullptr;
};

// ---- Starting ----

TEST_F(FacebookLiveTest, TheStartSendsEveryFieldAndGivesTheStreamTheIdsAndTheShareLink)
{
	struct Case {
		const char *name;
		Api api;
		QString type;
		QString target;
		QString privacy;
		QString token;
		QString title, description, gameName, gameId;
		std::string startLog;
	};
	const QString user = fake.user().longToken;
	const std::vector<Case> cases = {
		{"the timeline, no description and no game", VTOAPIFacebook::VTOAPIStartTimelineLiving,
		 VTOPlatformFacebook::timelineTypeName(), "me", FacebookPrivacyAllFriends, user, "Evening run", "", "",
		 "",
		 "VTOAPIFacebook VTOAPIStartTimelineLiving start request url : " + fake.graphBaseUrl().toStdString() +
			 "me/live_videos, first name is " + VTOPlatformFacebook::timelineTypeName().toStdString() +
			 ", second name is Second {value:'ALL_FRIENDS'}, title is Evening run, description is empty, "
			 "privacy is {value:'ALL_FRIENDS'}, gameName is empty"},
		{"a group with a game and no privacy", VTOAPIFacebook::VTOAPIStartGroupLiving,
		 VTOPlatformFacebook::groupTypeName(), "55501", "", user, "", "Chess night", "Moon Chess", "1003",
		 "VTOAPIFacebook VTOAPIStartGroupLiving start request url : " + fake.graphBaseUrl().toStdString() +
			 "55501/live_videos, first name is " + VTOPlatformFacebook::groupTypeName().toStdString() +
			 ", second name is Second 55501, title is empty, description is Chess night, privacy is empty, "
			 "gameName is Moon Chess"},
		{"a page with the page's own token", VTOAPIFacebook::VTOAPIStartPageLiving,
		 VTOPlatformFacebook::pageTypeName(), "77701", "", k_page_token, "Cooking", "Bread", "", "",
		 "VTOAPIFacebook VTOAPIStartPageLiving start request url : " + fake.graphBaseUrl().toStdString() +
			 "77701/live_videos, first name is " + VTOPlatformFacebook::pageTypeName().toStdString() +
			 ", second name is Second 77701, title is Cooking, description is Bread, privacy is empty, "
			 "gameName is empty"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// For the timeline the second choice is the privacy, for a group or page it is the
		// target's id. So the first log line reads "Second {value:'ALL_FRIENDS'}" and the second
		// "Second 55501".
		choose(c.type, c.privacy.isEmpty() ? c.target : c.privacy, c.title, c.description, c.gameName,
		       c.gameId);
		const auto outcome = start(c.api, c.target, c.privacy, c.token);
		ASSERT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.veltoCode, 0);

		const QList<FacebookSeenRequest> seen = fake.requests(route::liveVideos);
		ASSERT_FALSE(seen.isEmpty());
		const FacebookSeenRequest &request = seen.last();
		EXPECT_EQ(request.method, "POST");
		EXPECT_EQ(request.path, "/v18.0/" + c.target + "/live_videos");
		// Everything goes in the body, so the access token is not part of the request's address.
		EXPECT_TRUE(request.query.isEmpty());
		EXPECT_TRUE(request.contentType.startsWith("application/x-www-form-urlencoded"));
		// The whole map is compared, so empty fields such as a missing description or game must
		// still be sent, and an extra field would fail.
		const QMap<QString, QString> form{
			{"status", "LIVE_NOW"},         {"title", c.title},
			{"description", c.description}, {"privacy", c.privacy},
			{"access_token", c.token},      {"fields", "embed_html,secure_stream_url,video"},
			{"game_id", c.gameId}};
		EXPECT_EQ(request.form, form);

		const FacebookLiveVideo live = fake.liveVideos().last();
		const auto &[streamUrl, liveId, videoId, shareLink] = outcome->values;
		EXPECT_EQ(liveId, live.id);
		EXPECT_EQ(videoId, live.videoId);
		// Only the beginning is fixed: the host, the port and the live video's id. What follows
		// the id is up to the fake.
		EXPECT_TRUE(streamUrl.startsWith("rtmps://live-api-s.facebook.com:443/rtmp/FB-" + live.id + "-"))
			<< streamUrl.toStdString();
		EXPECT_EQ(shareLink, fake.shareLinkFor(c.target, live.videoId));
		EXPECT_TRUE(logged(c.startLog)) << c.startLog;
		EXPECT_TRUE(logged("VTOAPIFacebook " + std::string(VTOAPIFacebook::getApiName(c.api)) +
				   " request success, liveId: " + live.id.toStdString() +
				   ", videoId: " + live.videoId.toStdString()));
	}
	// The tokens travel in the form only, never in a log line.
	EXPECT_EQ(vto::test::secretsInJournals({{"the page token", k_page_token.toStdString()},
						{"the user token", fake.user().longToken.toStdString()}}),
		  std::vector<std::string>{});
}

TEST_F(FacebookLiveTest, APageStartWithTheUsersTokenIsRefusedAndGivesFourEmptyTexts)
{
	choose(VTOPlatformFacebook::pageTypeName(), "77701", "Cooking", "");
	const auto outcome = start(VTOAPIFacebook::VTOAPIStartPageLiving, "77701", "", fake.user().longToken);
	ASSERT_EQ(outcome->calls, 1);
	// The fake's refusal of the user's token on a page comes back as 29003, the same code as an
	// expired token, and no live video may be left behind.
	EXPECT_EQ(outcome->data.veltoCode, 29003);
	EXPECT_EQ(outcome->data.extraValues.value("requestType"), "StartLiving");
	EXPECT_EQ(outcome->values, std::make_tuple(QString(), QString(), QString(), QString()));
	EXPECT_TRUE(fake.liveVideos().isEmpty());
}

TEST_F(FacebookLiveTest, TheShareLinkIsTheHrefOfTheEmbedCodesPlayerAddress)
{
	// Expectations written by hand from the embed codes.
	struct Case {
		const char *name;
		std::optional<QString> embed; // nullopt: no "embed_html"
		QString link;
	};
	// The href value is percent-encoded inside the player address: "%3A" becomes ":" and "%2F"
	// becomes "/". The key is matched in any letter case, but the src attribute only in small
	// letters. A link that cannot be read gives an empty text.
	const std::vector<Case> cases = {
		{"the key in capitals",
		 R"(<iframe src="https://www.facebook.com/plugins/video.php?height=314&HREF=https%3A%2F%2Fwww.facebook.com%2F10221987654321%2Fvideos%2F123%2F&width=560" width="560"></iframe>)",
		 "https://www.facebook.com/10221987654321/videos/123/"},
		{"href last, the attribute's quote stuck to it",
		 R"(<iframe src="https://www.facebook.com/plugins/video.php?width=560&href=https%3A%2F%2Fwww.facebook.com%2Fmina%2Fvideos%2F456%2F" width="560"></iframe>)",
		 "https://www.facebook.com/mina/videos/456/"},
		{"two players, the second wins",
		 R"(<iframe src="https://www.facebook.com/plugins/video.php?href=https%3A%2F%2Fwww.facebook.com%2Fa%2Fvideos%2F1%2F&t=0"></iframe> <iframe src="https://www.facebook.com/plugins/video.php?href=https%3A%2F%2Fwww.facebook.com%2Fb%2Fvideos%2F2%2F&t=0"></iframe>)",
		 "https://www.facebook.com/b/videos/2/"},
		{"the attribute name in capitals is not read",
		 R"(<iframe SRC="https://www.facebook.com/plugins/video.php?href=https%3A%2F%2Fwww.facebook.com%2Fa%2Fvideos%2F1%2F"></iframe>)",
		 ""},
		{"a player without href",
		 R"(<iframe src="https://www.facebook.com/plugins/video.php?width=560"></iframe>)", ""},
		{"no embed code", std::nullopt, ""},
	};
	choose(VTOPlatformFacebook::timelineTypeName(), FacebookPrivacyEveryone, "t", "d");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QJsonObject reply{{"id", "41001"},
				  {"secure_stream_url", "rtmps://live-api-s.facebook.com:443/rtmp/FB-41001-0-Key"},
				  {"video", QJsonObject{{"id", "91001"}}}};
		if (c.embed)
			reply.insert("embed_html", *c.embed);
		// A fault with status 200 replaces the fake's normal reply, so the embed code is exactly
		// the one in the table and the token "any-token" does not matter.
		fake.fail(route::liveVideos, {200, json(reply)});
		const auto outcome =
			start(VTOAPIFacebook::VTOAPIStartTimelineLiving, "me", FacebookPrivacyEveryone, "any-token");
		ASSERT_EQ(outcome->calls, 1);
		// The share link is optional: a start without one still succeeds and delivers its ids.
		EXPECT_EQ(outcome->data.veltoCode, 0);
		EXPECT_EQ(std::get<3>(outcome->values), c.link) << std::get<3>(outcome->values).toStdString();
		EXPECT_EQ(std::get<1>(outcome->values), "41001");
	}
}

TEST_F(FacebookLiveTest, AStartThatCannotBeStreamedToFailsWithFourEmptyTexts)
{
	const QJsonObject whole{{"id", "41001"},
				{"secure_stream_url", "rtmps://live-api-s.facebook.com:443/rtmp/FB-41001-0-Key"},
				{"video", QJsonObject{{"id", "91001"}}},
				{"embed_html", "<iframe></iframe>"}};
	// Works on a copy, so each case lacks exactly one field and whole stays complete for the next.
	const auto without = [&whole](const char *key) {
		QJsonObject reply = whole;
		reply.remove(key);
		return json(reply);
	};
	QJsonObject emptyVideo = whole;
	emptyVideo.insert("video", QJsonObject{});
	struct Case {
		const char *name;
		FacebookFault fault;
		int code;
		QString urlPath;
		QString requestType; // null: none in the record
	};
	// For an unusable 200 reply, urlPath names the field at fault. A video object without its id
	// is reported as "video", and a reply that is no object by the request's path. Only the server
	// error carries a requestType.
	const std::vector<Case> cases = {
		{"no stream address", {200, without("secure_stream_url")}, 10515, "secure_stream_url", {}},
		{"no live video id", {200, without("id")}, 10515, "id", {}},
		{"no video", {200, without("video")}, 10515, "video", {}},
		{"a video without its id", {200, json(emptyVideo)}, 10515, "video", {}},
		{"not an object", {200, "[1,2]"}, 10515, "/v18.0/me/live_videos", {}},
		{"a server error", {500, "{}"}, -1, "VTOAPIStartTimelineLiving", "StartLiving"},
	};
	choose(VTOPlatformFacebook::timelineTypeName(), FacebookPrivacyEveryone, "t", "d");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Each fault serves one request, so it is set again before every start.
		fake.fail(route::liveVideos, c.fault);
		const auto outcome = start(VTOAPIFacebook::VTOAPIStartTimelineLiving, "me", FacebookPrivacyEveryone,
					   fake.user().longToken);
		ASSERT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.veltoCode, c.code) << "a start without a stream never reads as success";
		EXPECT_EQ(outcome->data.urlPath, c.urlPath);
		EXPECT_EQ(outcome->data.extraValues.value("requestType", QString()), c.requestType);
		// All four texts stay empty even where the reply held some of them. With "video" missing,
		// for example, neither the stream address nor the live id is passed on.
		EXPECT_EQ(outcome->values, std::make_tuple(QString(), QString(), QString(), QString()));
	}
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIStartTimelineLiving reply has no secure_stream_url"));
}

// ---- Ending ----

TEST_F(FacebookLiveTest, TheEndPostsItsQueryAndAnswersOnTheMainThread)
{
	const FacebookLiveVideo live = startTimeline(FacebookPrivacyEveryone);
	ASSERT_FALSE(live.id.isEmpty());
	// A second end while the first is in flight: neither replaces the other.
	fake.holdNext(route::liveVideo);
	const auto first = stop(live.id);
	// The second end is sent only when the first has reached the fake and is held there, so the
	// two really overlap.
	ASSERT_TRUE(vto::test::waitUntil([this] { return fake.requests(route::liveVideo).size() == 1; }, 10s));
	const auto second = stop(live.id);
	fake.release();
	ASSERT_TRUE(waitFor(first));
	ASSERT_TRUE(waitFor(second));
	// Both have answered by now. This gives a doubled answer time to arrive before the counts are
	// compared with 1.
	ASSERT_TRUE(drainMainThread());
	for (const auto &outcome : {first, second}) {
		EXPECT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.veltoCode, 0);
		EXPECT_TRUE(outcome->onMainThread);
	}

	const QList<FacebookSeenRequest> seen = fake.requests(route::liveVideo);
	ASSERT_EQ(seen.size(), 2);
	for (const FacebookSeenRequest &request : seen) {
		EXPECT_EQ(request.method, "POST");
		EXPECT_EQ(request.path, "/v18.0/" + live.id);
		// Unlike the start, the end carries its fields in the query and leaves the form empty.
		EXPECT_EQ(request.query.queryItemValue("end_live_video"), "true");
		EXPECT_EQ(request.query.queryItemValue("access_token"), fake.user().longToken);
		EXPECT_TRUE(request.form.isEmpty());
		EXPECT_EQ(request.status, 200);
	}
	// Two ends of the same video do no harm: both get status 200 and the video ends up as a
	// recording.
	EXPECT_EQ(fake.liveVideos().last().status, "VOD");
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIStopFacebookLiving request success"));
}

TEST_F(FacebookLiveTest, AFailedEndStillAnswersWithTheFailureRecord)
{
	const FacebookLiveVideo live = startTimeline(FacebookPrivacyEveryone);
	fake.fail(route::liveVideo, {500, "{}"});
	const auto outcome = stop(live.id);
	ASSERT_TRUE(waitFor(outcome));
	EXPECT_EQ(outcome->calls, 1);
	EXPECT_TRUE(outcome->onMainThread);
	EXPECT_NE(outcome->data.veltoCode, 0);
	EXPECT_EQ(outcome->data.statusCode, 500);
	EXPECT_EQ(outcome->data.urlPath, "VTOAPIStopFacebookLiving");
	// The key is present with an empty value, unlike a failed start, which names "StartLiving".
	// Comparing the whole map checks both.
	EXPECT_EQ(outcome->data.extraValues, (QMap<QString, QString>{{"requestType", ""}}));
}

TEST_F(FacebookLiveTest, AnEndWithoutALiveVideoSendsNothingAndStillAnswers)
{
	const auto outcome = stop(QString());
	// Read before any event has run, so an answer given from inside the call would be caught here.
	EXPECT_EQ(outcome->calls, 0) << "the answer comes later, as a reply would";
	ASSERT_TRUE(waitFor(outcome));
	ASSERT_TRUE(drainMainThread());
	EXPECT_EQ(outcome->calls, 1);
	EXPECT_TRUE(outcome->onMainThread);
	// Must not be 0, or a caller would take the missing video for one that was ended.
	EXPECT_NE(outcome->data.veltoCode, 0) << "nothing was ended";
	EXPECT_TRUE(fake.requests().isEmpty()) << fake.requests().first().path.toStdString();
}

TEST_F(FacebookLiveTest, NoEndAnswersWhileTheApplicationExits)
{
	const FacebookLiveVideo live = startTimeline(FacebookPrivacyEveryone);
	// Set after the start, which still needs its answer, and before both ends.
	vto_set_app_exiting(true);
	const auto ended = stop(live.id);
	const auto empty = stop(QString());
	// The request must still reach the fake while the application exits; only the answer is
	// dropped. A status other than 0 shows that the fake has replied, so silence afterwards is not
	// just a slow reply.
	const bool answered = vto::test::waitUntil(
		[this] {
			const QList<FacebookSeenRequest> seen = fake.requests(route::liveVideo);
			return seen.size() == 1 && seen[0].status != 0;
		},
		10s);
	// Drained twice, so that an answer which queues one more call on the main thread would also
	// have run.
	const bool drained = drainMainThread() && drainMainThread();
	// Cleared before the assertions, so a failing one cannot leave the flag set for the rest of
	// this case.
	vto_set_app_exiting(false);
	ASSERT_TRUE(answered);
	ASSERT_TRUE(drained);
	EXPECT_EQ(ended->calls, 0);
	EXPECT_EQ(empty->calls, 0);
}

// ---- While live ----

TEST_F(FacebookLiveTest, AnUpdateSendsEveryFieldWithTheDestinationsTokenAndReadsBack)
{
	choose(VTOPlatformFacebook::pageTypeName(), "77701", "Cooking", "Bread");
	const auto started = start(VTOAPIFacebook::VTOAPIStartPageLiving, "77701", "", k_page_token);
	ASSERT_EQ(started->data.veltoCode, 0);
	const QString liveId = std::get<1>(started->values);

	// Same page, but with the title emptied and a game added. The update reads these from the
	// platform; only the live id and the privacy are passed in.
	choose(VTOPlatformFacebook::pageTypeName(), "77701", "", "Sourdough at home", "Star Harbor", "1001");
	auto updated = std::make_shared<Outcome<>>();
	VTOAPIFacebook::instance()->updateFacebookLiving(platform, liveId, "", [updated](const RetData &data) {
		++updated->calls;
		updated->data = data;
	});
	ASSERT_TRUE(waitFor(updated));
	EXPECT_EQ(updated->data.veltoCode, 0);
	const FacebookSeenRequest request = fake.requests(route::liveVideo).last();
	EXPECT_EQ(request.method, "POST");
	EXPECT_EQ(request.path, "/v18.0/" + liveId);
	// Like the start form but without "status", since the video is already running. The empty
	// title is sent too, because leaving it out could not clear "Cooking".
	const QMap<QString, QString> form{{"title", ""},
					  {"description", "Sourdough at home"},
					  {"privacy", ""},
					  {"access_token", k_page_token},
					  {"fields", "embed_html,secure_stream_url,video"},
					  {"game_id", "1001"}};
	EXPECT_EQ(request.form, form);
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIUpdateFacebookLiving start request url : " +
			   (fake.graphBaseUrl() + liveId).toStdString() + ", first public name " +
			   VTOPlatformFacebook::pageTypeName().toStdString() +
			   ", second public name Second 77701, title , description Sourdough at home, privacy , "
			   "gameName Star Harbor"));

	// The read-back goes with the user's token and sees the update.
	auto read = std::make_shared<Outcome<QString, QString>>();
	VTOAPIFacebook::instance()->getLiveVideoTitleDesRequest(
		platform, liveId, [read](const RetData &data, const QString &title, const QString &description) {
			++read->calls;
			read->data = data;
			read->values = {title, description};
		});
	ASSERT_TRUE(waitFor(read));
	EXPECT_EQ(read->data.veltoCode, 0);
	// The empty title comes back, so the update really removed the old one and did not skip the
	// empty field.
	EXPECT_EQ(read->values, std::make_tuple(QString(), QString("Sourdough at home")));
	const FacebookSeenRequest get = fake.requests(route::liveVideo).last();
	EXPECT_EQ(get.method, "GET");
	// Fully decoded, because the comma between the two names may be percent-encoded in the query.
	EXPECT_EQ(get.query.queryItemValue("fields", QUrl::FullyDecoded), "title,description");
	EXPECT_EQ(get.query.queryItemValue("access_token"), fake.user().longToken);
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIGetLiveVideoTitleDescRequest request success, title is empty, "
			   "description is Sourdough at home"));
}

TEST_F(FacebookLiveTest, AFailedUpdateOrReadBackGivesTheRecordAndEmptyTexts)
{
	const FacebookLiveVideo live = startTimeline(FacebookPrivacyEveryone);
	// The count of 2 covers both the update and the read-back below, which go to the same route.
	fake.fail(route::liveVideo, {500, "{}", 2});
	auto updated = std::make_shared<Outcome<>>();
	VTOAPIFacebook::instance()->updateFacebookLiving(platform, live.id, FacebookPrivacySelf,
							 [updated](const RetData &data) {
								 ++updated->calls;
								 updated->data = data;
							 });
	ASSERT_TRUE(waitFor(updated));
	EXPECT_NE(updated->data.veltoCode, 0);
	// The text is spelled this way in the record, so the comparison has to keep it.
	EXPECT_EQ(updated->data.extraValues.value("requestType"), "UpdatLiving");
	EXPECT_EQ(fake.liveVideos().last().privacy, FacebookPrivacyEveryone) << "the fake took no update";

	auto read = std::make_shared<Outcome<QString, QString>>();
	VTOAPIFacebook::instance()->getLiveVideoTitleDesRequest(
		platform, live.id, [read](const RetData &data, const QString &title, const QString &description) {
			++read->calls;
			read->data = data;
			read->values = {title, description};
		});
	ASSERT_TRUE(waitFor(read));
	EXPECT_NE(read->data.veltoCode, 0);
	EXPECT_EQ(read->data.urlPath, "VTOAPIGetLiveVideoTitleDescRequest");
	EXPECT_EQ(read->values, std::make_tuple(QString(), QString()));
}

TEST_F(FacebookLiveTest, ATimelineVideosPrivacyComesBackAsOneOfTheThreeIds)
{
	// Through the fake's own video object: what the start asked for.
	for (const char *privacy : {FacebookPrivacyEveryone, FacebookPrivacyAllFriends, FacebookPrivacySelf}) {
		SCOPED_TRACE(privacy);
		const FacebookLiveVideo live = startTimeline(privacy);
		// Asked with the id of the video object, not the id of the live video; the start returns
		// both.
		const auto outcome = privacyOf(live.videoId);
		ASSERT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.veltoCode, 0);
		// The reply holds a bare word, as the log line "privacy:ALL_FRIENDS" shows, and the API
		// turns it back into the same id text that the start was given.
		EXPECT_EQ(std::get<0>(outcome->values), privacy);
		const FacebookSeenRequest request = fake.requests(route::video).last();
		EXPECT_EQ(request.query.queryItemValue("fields", QUrl::FullyDecoded), "privacy");
		EXPECT_EQ(request.query.queryItemValue("access_token"), fake.user().longToken);
	}
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIGetLiveVideoPrivacyRequest request success,  privacy:ALL_FRIENDS"));
}

TEST_F(FacebookLiveTest, AnUnknownOrMissingPrivacyReadsAsOnlyMe)
{
	const FacebookLiveVideo live = startTimeline(FacebookPrivacyEveryone);
	struct Case {
		const char *name;
		QByteArray body;
		const char *successLog; // nullptr: none
	};
	// The match is exact, so "everyone" in small letters is as unknown as "CUSTOM". Both fall back
	// to "only me", the narrowest choice, and never to a wider audience.
	const std::vector<Case> cases = {
		{"a value of another kind", R"({"id":"1","privacy":{"value":"CUSTOM","description":"Close friends"}})",
		 "VTOAPIFacebook VTOAPIGetLiveVideoPrivacyRequest request success,  privacy:CUSTOM"},
		{"a value in other letters", R"({"id":"1","privacy":{"value":"everyone"}})",
		 "VTOAPIFacebook VTOAPIGetLiveVideoPrivacyRequest request success,  privacy:everyone"},
		{"no privacy", R"({"id":"1"})", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A new journal for each round, so the success line of an earlier round cannot be found
		// when "no privacy" expects none.
		vto::test::startJournal(vto::test::makeTempDir("logs"));
		fake.fail(route::video, {200, c.body});
		const auto outcome = privacyOf(live.videoId);
		ASSERT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.veltoCode, 0);
		EXPECT_EQ(std::get<0>(outcome->values), FacebookPrivacySelf);
		// Searches by the start of the line, so a success line with any privacy value counts. The
		// result -1 means that there was none.
		const int line = vto::test::indexOfMessageStartingWith(
			vto::test::journalRecords(), "VTOAPIFacebook VTOAPIGetLiveVideoPrivacyRequest request success");
		if (c.successLog)
			EXPECT_TRUE(logged(c.successLog));
		else
			EXPECT_EQ(line, -1);
	}

	fake.fail(route::video, {500, "{}"});
	const auto failed = privacyOf(live.videoId);
	EXPECT_NE(failed->data.veltoCode, 0);
	// A failed request gives an empty text and not "only me", so a caller can tell "could not be
	// read" from a privacy that was read but is unknown.
	EXPECT_EQ(std::get<0>(failed->values), QString());
}

} // namespace
} // namespace facebook_live_test
