// The Facebook Graph client against the fake Graph API: what each request
// sends, what its callback gets (the records of the error table's Facebook
// rows among them), the long-lived token exchange kept out of addresses and
// logs, the old avatar removed only from the image cache, the newer game
// search replacing the older one, and no callback while exiting.

#include "facebook-cache-guard.hpp"
#include "fake-facebook.h"
#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/facebook/VTOAPIFacebook.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace facebook_api_test {
namespace {

using namespace std::chrono_literals;
using vto::services::FacebookFault;
using vto::services::FacebookGroup;
using vto::services::FacebookPage;
using vto::services::FacebookSeenRequest;
using vto::services::FacebookUser;
using vto::services::FakeFacebook;
namespace route = vto::services::facebook_route;
using RetData = VTOErrorHandler::RetData;

// The folder sits in a function-local static because the config hook is a plain function pointer
// with no object to hold state. SetUp assigns a new folder for each case, and
// config_in_case_folder reads it at call time.
QString &config_folder()
{
	static QString folder;
	return folder;
}

// Returns what snprintf returns: the length the whole path needs without its terminator, so a
// result of size or more means the buffer holds a cut path. The temporary from toUtf8() lives
// until the end of the full expression, so constData() stays valid through the call.
int config_in_case_folder(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", config_folder().toUtf8().constData(), name);
}

// Each list pairs a complete entry with one that lacks something: the second group ends up without
// a picture address and the second page has no access token. The list test relies on both still
// being listed, with the lacking field empty.
FacebookUser seeded_user()
{
	FacebookUser user;
	user.groups = {{"55501", "Harbor Runners", true}, {"55502", "Quiet Readers", false}};
	user.pages = {{"77701", "Mina Plays", "EAApage-one-4m8w"}, {"77702", "Mina Cooks", ""}};
	return user;
}

// What one callback delivered. calls tells "not yet answered" (0) from "answered once" (1), which
// the values alone could not, since an empty string is a valid result on failure. The helpers hold
// it in a shared_ptr that the callback copies, so a callback arriving after a timed-out wait still
// writes to live memory.
template<typename... Values> struct Outcome {
	int calls = 0;
	RetData data;
	std::tuple<Values...> values;
};

// gtest builds a new fixture object for each case, but the platform registry and the client are
// reached through instance() and outlive it. What SetUp installs globally (settings file, config
// hook, channel) therefore has to be taken back in TearDown, or it would leak into the next case.
class FacebookApiTest : public testing::Test {
protected:
	// Declared first, so its snapshot of the cache folder is taken before SetUp runs and its
	// destructor comes last, after TearDown and after the other members are gone. Pictures
	// downloaded during the case are then missing from the snapshot and get removed.
	TmpCacheGuard cacheGuard;
	// The order matters: the fake starts and writes its settings before useFile points the client
	// at them, and the config folder exists before the platform is built. A failed ASSERT here
	// makes gtest skip the test body, but TearDown still runs.
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_TRUE(fake.start());
		fake.setUser(seeded_user());
		settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(fake.writeSettings(settingsPath));
		vto::settings::useFile(settingsPath);
		config_folder() = vto::test::makeTempDir("config");
		ASSERT_TRUE(QDir().mkpath(config_folder() + "/VeltoCast"));
		vto_set_config_path(config_in_case_folder);
		// qobject_cast gives null for an object of another class as well as for a null one, so the
		// next assertion covers both a failed build and a wrong platform type.
		platform = qobject_cast<VTOPlatformFacebook *>(VTOPlatformApi::instance()->buildPlatform(3));
		ASSERT_NE(platform, nullptr);
		ASSERT_EQ(VTOPlatformApi::instance()->getPlatformFacebook(), platform);
		// The channel starts with the short-lived token. The exchange sends it as
		// fb_exchange_token, and the other requests are expected to carry it as access_token
		// unless a case replaces it.
		platform->initChannelInfo({{"access_token", fake.user().shortToken}});
	}

	void TearDown() override
	{
		// Releasing comes first because a case can stop at a failed ASSERT between holdNext and
		// its own release, which would leave a request held while the channel is cleared and the
		// server stopped.
		fake.release();
		VTOPlatformApi::instance()->onClearChannel();
		platform = nullptr;
		vto::settings::useFile({});
		vto_set_config_path(nullptr);
		fake.stop();
	}

	// Every job queued on the main thread before this call has run.
	static bool drainMainThread()
	{
		bool reached = false;
		vto_async_invoke(QCoreApplication::instance(), [&reached] { reached = true; });
		return vto::test::waitUntil([&reached] { return reached; }, 5s);
	}

	// Ends at the first callback and returns false after ten seconds without one. The lambda
	// copies the shared_ptr, so the outcome lives at least as long as the wait.
	template<typename O> static bool waitFor(const std::shared_ptr<O> &outcome)
	{
		return vto::test::waitUntil([outcome] { return outcome->calls > 0; }, 10s);
	}

	// Runs one exchange to its end with the token now stored in the channel. The wait is checked
	// with EXPECT because gtest's ASSERT needs a function returning void. A timeout therefore
	// still returns an outcome, with calls at 0, which is why the cases assert calls == 1 before
	// reading the rest.
	std::shared_ptr<Outcome<QString>> exchange()
	{
		auto outcome = std::make_shared<Outcome<QString>>();
		VTOAPIFacebook::instance()->getLongLiveUserAccessToken(
			platform, [outcome](const RetData &data, const QString &token) {
				++outcome->calls;
				outcome->data = data;
				outcome->values = {token};
			});
		EXPECT_TRUE(waitFor(outcome));
		return outcome;
	}

	// Same pattern as exchange(). The tuple keeps the callback's order, so get<0> is the name,
	// get<1> the path of the downloaded picture and get<2> the id.
	std::shared_ptr<Outcome<QString, QString, QString>> userInfo()
	{
		auto outcome = std::make_shared<Outcome<QString, QString, QString>>();
		VTOAPIFacebook::instance()->getUserInfo(platform, [outcome](const RetData &data, const QString &name,
									    const QString &path, const QString &id) {
			++outcome->calls;
			outcome->data = data;
			outcome->values = {name, path, id};
		});
		EXPECT_TRUE(waitFor(outcome));
		return outcome;
	}

	// Reads the journal afresh at each call and searches all its records, so a message from an
	// earlier round of the same case counts too. A negative index means not found.
	static bool logged(const std::string &message)
	{
		return vto::test::indexOfMessage(vto::test::journalRecords(), message) >= 0;
	}

	FakeFacebook fake;
	QString settingsPath;
	VTOPlatformFacebook *platform = nullptr;
};

// ---- The long-lived token exchange ----

TEST_F(FacebookApiTest, TheExchangeIsAPostFormAndNoSecretReachesAnAddressOrALog)
{
	const auto outcome = exchange();
	ASSERT_EQ(outcome->calls, 1);
	EXPECT_EQ(outcome->data.veltoCode, 0);
	EXPECT_EQ(std::get<0>(outcome->values), fake.user().longToken);

	const QList<FacebookSeenRequest> seen = fake.requests(route::exchange);
	ASSERT_EQ(seen.size(), 1);
	const FacebookSeenRequest &request = seen.first();
	EXPECT_EQ(request.method, "POST");
	EXPECT_TRUE(request.contentType.startsWith("application/x-www-form-urlencoded")) << request.contentType.data();
	// Anything in the query would be part of the request's address, so the credentials must travel
	// in the form body alone.
	EXPECT_TRUE(request.query.isEmpty()) << request.query.toString().toStdString();
	// The whole map is compared, so an additional, missing or renamed form field fails the test
	// just as a wrong value does.
	const QMap<QString, QString> form{{"client_id", vto::services::FacebookApp().clientId},
					  {"client_secret", vto::services::FacebookApp().secret},
					  {"grant_type", "fb_exchange_token"},
					  {"fb_exchange_token", fake.user().shortToken}};
	EXPECT_EQ(request.form, form);

	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIGetLongLiveUserAccessToken start request url : " +
			   (fake.graphBaseUrl() + "oauth/access_token").toStdString()));
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIGetLongLiveUserAccessToken request success, get long time access "
			   "token is success"));
	EXPECT_EQ(vto::test::secretsInJournals({{"the app secret", vto::services::FacebookApp().secret.toStdString()},
						{"the short-lived token", fake.user().shortToken.toStdString()},
						{"the long-lived token", fake.user().longToken.toStdString()}}),
		  std::vector<std::string>{});
}

TEST_F(FacebookApiTest, AnExchangeWithoutATokenOrRefusedGivesAFailureRecordAndNoToken)
{
	// With a fault set, the fake sends that reply whatever token it gets. Without one, it judges
	// storedToken by its own rules.
	struct Case {
		const char *name;
		std::optional<FacebookFault> fault;
		QString storedToken;
		int code;
		QString urlPath;
		const char *successLog; // nullptr: none
	};
	// The two origins of failure differ in urlPath. A 200 reply without a usable token gives 10515
	// and names the missing field, access_token. A refusal by the Graph gives 29003 and names the
	// request instead.
	const std::vector<Case> cases = {
		{"a reply without access_token", FacebookFault{200, R"({"token_type":"bearer","expires_in":5183944})"},
		 fake.user().shortToken, 10515, "access_token",
		 "VTOAPIFacebook VTOAPIGetLongLiveUserAccessToken request success, get long time access token is "
		 "false"},
		{"an empty access_token", FacebookFault{200, R"({"access_token":""})"}, fake.user().shortToken, 10515,
		 "access_token", nullptr},
		{"an expired user token", std::nullopt, "EAAexpired-token", 29003, "VTOAPIGetLongLiveUserAccessToken",
		 nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A fault serves a single request: the third case sets none and expects 29003, which it
		// could not get if the empty-token reply of the second round were still in force.
		if (c.fault)
			fake.fail(route::exchange, *c.fault);
		// The reference writes straight into the platform's channel data, and the value stays
		// there between rounds, so each round sets its own token.
		platform->getChannelInfoRef()["access_token"] = c.storedToken;
		const auto outcome = exchange();
		ASSERT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.errorCode, c.code);
		EXPECT_EQ(outcome->data.veltoCode, c.code) << "a failure never reads as success";
		EXPECT_EQ(outcome->data.urlPath, c.urlPath);
		EXPECT_TRUE(std::get<0>(outcome->values).isEmpty());
		if (c.successLog) {
			EXPECT_TRUE(logged(c.successLog));
		}
	}
}

TEST_F(FacebookApiTest, TheSecretIsNotSentToAPlainHttpHostElsewhere)
{
	// Overwrites the very file SetUp passed to useFile, so reload() is enough to switch the
	// address. The host comes from a range reserved for documentation, so it belongs to no real
	// server.
	ASSERT_TRUE(vto::test::writeFile(settingsPath, "[facebook]\ngraph_base_url=http://192.0.2.10/v18.0/\n"
						       "client_id=771234567890123\napp_secret=app-secret-5d1e0c9b\n"));
	vto::settings::reload();
	const auto outcome = exchange();
	ASSERT_EQ(outcome->calls, 1);
	EXPECT_NE(outcome->data.veltoCode, 0);
	EXPECT_TRUE(std::get<0>(outcome->values).isEmpty());
	// A connection that failed would also give a nonzero code and an empty token. This record is
	// what shows that the client declined before sending.
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIGetLongLiveUserAccessToken not sent, the Graph address is neither "
			   "https nor this machine"));
}

// ---- The user's name and picture ----

TEST_F(FacebookApiTest, TheUserInfoBringsTheNameAPictureInTheCacheAndTheId)
{
	const auto outcome = userInfo();
	ASSERT_EQ(outcome->calls, 1);
	EXPECT_EQ(outcome->data.veltoCode, 0);
	const auto &[name, path, id] = outcome->values;
	EXPECT_EQ(name, fake.user().name);
	EXPECT_EQ(id, fake.user().id);
	ASSERT_FALSE(path.isEmpty());
	// canonicalFilePath resolves symbolic links and ".." and is empty for a file that does not
	// exist, so the prefix check is made on real locations and not on how the paths are spelled.
	EXPECT_TRUE(QFileInfo(path).canonicalFilePath().startsWith(QFileInfo(getTmpCacheDir()).canonicalFilePath()));
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	// The first four bytes of the PNG signature show that a picture was stored and not, say, an
	// error page. The escape ends after 89 because P is no hex digit.
	EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));

	const QList<FacebookSeenRequest> seen = fake.requests(route::me);
	ASSERT_EQ(seen.size(), 1);
	EXPECT_EQ(seen.first().query.queryItemValue("access_token"), fake.user().shortToken);
	// Decoded before comparing, so the test does not depend on whether the client percent-encodes
	// the comma and the parentheses.
	EXPECT_EQ(seen.first().query.queryItemValue("fields", QUrl::FullyDecoded), "name,picture.type(large)");
	EXPECT_TRUE(
		logged("VTOAPIFacebook VTOAPIGetUserInfo request success, download the user avatar is succeed true"));
}

TEST_F(FacebookApiTest, TheOldAvatarGoesOnlyWhenItIsACachedCopyOtherThanTheNewOne)
{
	QTemporaryDir outside;
	ASSERT_TRUE(outside.isValid());
	const QString outsideFile = outside.path() + "/important.txt";
	const QString cachedFile = getTmpCacheDir() + "/old-avatar-of-a-test.png";
	// The new picture's own cache file, named by the first download.
	const QString newFile = std::get<1>(userInfo()->values);
	// The case "the new picture itself" needs this path. It also relies on later downloads of the
	// same picture landing in the same file; under another name this one would count as an old
	// cached copy and be removed.
	ASSERT_FALSE(newFile.isEmpty());

	struct Case {
		const char *name;
		QString oldPath;
		bool pictureFails;
		bool oldKept;
	};
	// The climbing path begins with the cache folder's name but leads out of it, in the form
	// cache/../../other/important.txt, so a check of the text prefix alone would delete the
	// outside file. The last case keeps even a cached copy, because no new picture replaces it.
	const std::vector<Case> cases = {
		{"a cached copy", cachedFile, false, false},
		{"a file outside the cache", outsideFile, false, true},
		{"a path climbing out of the cache",
		 getTmpCacheDir() + "/" + QDir(getTmpCacheDir()).relativeFilePath(outsideFile), false, true},
		{"the new picture itself", newFile, false, true},
		{"a cached copy, the download failing", cachedFile, true, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Both files are written again in each round, since the first case deletes the cached one
		// and the last case needs it back.
		ASSERT_TRUE(vto::test::writeFile(outsideFile, "keep me"));
		ASSERT_TRUE(vto::test::writeFile(cachedFile, "old avatar"));
		platform->getChannelInfoRef()[channel_data::g_userIconCachePath] = c.oldPath;
		if (c.pictureFails)
			fake.fail(route::picture, {404, "missing"});
		const auto outcome = userInfo();
		ASSERT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.veltoCode, 0) << "a picture that fails is no failure of the request";
		EXPECT_EQ(std::get<1>(outcome->values).isEmpty(), c.pictureFails);
		EXPECT_EQ(std::get<0>(outcome->values), fake.user().name);
		EXPECT_EQ(QFileInfo::exists(c.oldPath), c.oldKept);
		EXPECT_TRUE(QFileInfo::exists(outsideFile));
	}
}

TEST_F(FacebookApiTest, ABodyThatIsNoObjectGivesTheRecordOf10515WithTheAddressPath)
{
	// The first body is valid JSON but an array, the second is no JSON at all. Both arrive with
	// status 200, so the HTTP status cannot reveal the failure and the client must look at the
	// body.
	for (const QByteArray body : {QByteArray("[{\"name\":\"Mina Park\"}]"), QByteArray("<html>oops</html>")}) {
		SCOPED_TRACE(body.constData());
		fake.fail(route::me, {200, body});
		const auto outcome = userInfo();
		ASSERT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.errorCode, 10515);
		EXPECT_EQ(outcome->data.veltoCode, 10515);
		// Here the record carries the path of the address, whereas a refusal by the Graph carries
		// the request's name, as AFailedRequestGivesTheHandlersRecordNamingTheRequest checks.
		EXPECT_EQ(outcome->data.urlPath, "/v18.0/me");
		const auto &[name, path, id] = outcome->values;
		EXPECT_TRUE(name.isEmpty() && path.isEmpty() && id.isEmpty());
	}
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIGetUserInfo is not object"));
}

// ---- Failures and the Graph's error codes ----

TEST_F(FacebookApiTest, AFailedRequestGivesTheHandlersRecordNamingTheRequest)
{
	// Builds a Graph error body. A subcode of 0 leaves the field out: error(190) has just the
	// code, while error(100, 33) also gets "error_subcode":33.
	auto error = [](int code, int subcode = 0) {
		QJsonObject object{{"message", "x"}, {"type", "OAuthException"}, {"code", code}};
		if (subcode)
			object.insert("error_subcode", subcode);
		return QJsonDocument(QJsonObject{{"error", object}}).toJson(QJsonDocument::Compact);
	};
	struct Case {
		const char *name;
		FacebookFault fault;
		int code;         // the table's code; -1: no row
		int errorType;    // 0: the login expired
		QString alertMsg; // the key of the text
	};
	// The rows probe the edges of each match. Codes 200 and 299 both mean a missing permission
	// (29000), and 300 is just past them. Code 100 means a missing object (29004) with subcode 33
	// but not with 34. What matches no row gets -1 and the general text. Only the invalid token
	// has errorType 0, the mark of an expired login.
	const std::vector<Case> cases = {
		{"a server error", {500, "{}"}, -1, -1, "Live.Error.UpdateLiveInfoFailedNoService"},
		{"an invalid token", {400, error(190)}, 29003, 0, "Live.Error.ChannelLoginExpired"},
		{"a missing permission (10)", {403, error(10)}, 29000, -1, "Facebook.Error.PermissionDeclined"},
		{"a missing permission (200)", {403, error(200)}, 29000, -1, "Facebook.Error.PermissionDeclined"},
		{"a missing permission (299)", {403, error(299)}, 29000, -1, "Facebook.Error.PermissionDeclined"},
		{"code 300 is no permission row",
		 {400, error(300)},
		 -1,
		 -1,
		 "Live.Error.UpdateLiveInfoFailedNoService"},
		{"an object that does not exist", {400, error(100, 33)}, 29004, -1, "Facebook.Error.ObjectNotExist"},
		{"code 100 with another subcode",
		 {400, error(100, 34)},
		 -1,
		 -1,
		 "Live.Error.UpdateLiveInfoFailedNoService"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fake.fail(route::accounts, c.fault);
		auto outcome = std::make_shared<Outcome<QList<FacebookPageInfo>>>();
		VTOAPIFacebook::instance()->getMyPageListRequest(
			platform, [outcome](const RetData &data, const QList<FacebookPageInfo> &pages) {
				++outcome->calls;
				outcome->data = data;
				outcome->values = {pages};
			});
		ASSERT_TRUE(waitFor(outcome));
		EXPECT_EQ(outcome->data.errorCode, c.code);
		EXPECT_EQ(outcome->data.veltoCode, c.code) << "a failure never reads as success";
		EXPECT_EQ(outcome->data.errorType, c.errorType);
		// The expected text is looked up by the same key and filled in the same way, so the test
		// pins which text is chosen and not its wording.
		EXPECT_EQ(outcome->data.alertMsg,
			  QString::fromUtf8(vto_translate(c.alertMsg.toUtf8().constData())).replace("%1", "Facebook"));
		// The HTTP status passes through unchanged beside the mapped code: the invalid token gives
		// statusCode 400 together with errorCode 29003.
		EXPECT_EQ(outcome->data.statusCode, c.fault.status);
		EXPECT_EQ(outcome->data.urlPath, "VTOAPIGetMyPageListRequest");
		// The parentheses around the map are needed: braces and angle brackets do not shield
		// commas from the preprocessor, which would otherwise split this into too many macro
		// arguments.
		EXPECT_EQ(outcome->data.extraValues, (QMap<QString, QString>{{"requestType", ""}}));
		EXPECT_TRUE(std::get<0>(outcome->values).isEmpty());
	}
}

// ---- The lists ----

TEST_F(FacebookApiTest, TheListsComeFromTheFirstPageWithTheirQueries)
{
	auto groups = std::make_shared<Outcome<QList<FacebookGroupInfo>>>();
	VTOAPIFacebook::instance()->getMyGroupListRequest(
		platform, [groups](const RetData &data, const QList<FacebookGroupInfo> &l) {
			++groups->calls;
			groups->data = data;
			groups->values = {l};
		});
	ASSERT_TRUE(waitFor(groups));
	const QList<FacebookGroupInfo> &groupList = std::get<0>(groups->values);
	ASSERT_EQ(groupList.size(), 2);
	EXPECT_EQ(groups->data.veltoCode, 0);
	EXPECT_EQ(groupList[0].groupId, "55501");
	EXPECT_EQ(groupList[0].groupName, "Harbor Runners");
	EXPECT_EQ(groupList[0].groupPictureUrl, fake.pictureUrl("55501"));
	EXPECT_EQ(groupList[1].groupName, "Quiet Readers");
	EXPECT_TRUE(groupList[1].groupPictureUrl.isEmpty());

	auto pages = std::make_shared<Outcome<QList<FacebookPageInfo>>>();
	VTOAPIFacebook::instance()->getMyPageListRequest(
		platform, [pages](const RetData &data, const QList<FacebookPageInfo> &l) {
			++pages->calls;
			pages->data = data;
			pages->values = {l};
		});
	ASSERT_TRUE(waitFor(pages));
	const QList<FacebookPageInfo> &pageList = std::get<0>(pages->values);
	ASSERT_EQ(pageList.size(), 2);
	EXPECT_EQ(pageList[0].pageId, "77701");
	EXPECT_EQ(pageList[0].pageAccessToken, "EAApage-one-4m8w");
	EXPECT_EQ(pageList[1].pageName, "Mina Cooks");
	EXPECT_TRUE(pageList[1].pageAccessToken.isEmpty());

	auto games = std::make_shared<Outcome<QList<FacebookGameInfo>>>();
	VTOAPIFacebook::instance()->searchGameTagListByKeyword(
		platform,
		[games](const RetData &data, const QList<FacebookGameInfo> &l) {
			++games->calls;
			games->data = data;
			games->values = {l};
		},
		"star h");
	ASSERT_TRUE(waitFor(games));
	// The lower-case keyword with a space finds "Star Harbor" alone. The space also tests the
	// encoding, as q must come back as "star h" in the query check below.
	ASSERT_EQ(std::get<0>(games->values).size(), 1);
	EXPECT_EQ(std::get<0>(games->values)[0].gameId, "1001");
	EXPECT_EQ(std::get<0>(games->values)[0].gameName, "Star Harbor");

	struct Query {
		QString route;
		QMap<QString, QString> items;
	};
	const QString token = fake.user().shortToken;
	const std::vector<Query> queries = {
		{route::groups, {{"access_token", token}, {"fields", "name,picture"}}},
		{route::accounts, {{"access_token", token}}},
		{route::search, {{"access_token", token}, {"type", "game"}, {"q", "star h"}}},
	};
	for (const Query &q : queries) {
		SCOPED_TRACE(q.route.toStdString());
		const QList<FacebookSeenRequest> seen = fake.requests(q.route);
		// Exactly one request per list also shows that the client asked for no further page of
		// results.
		ASSERT_EQ(seen.size(), 1);
		EXPECT_EQ(seen.first().method, "GET");
		// Collecting the items in a map makes the comparison independent of their order in the
		// address, while an unexpected parameter still fails it.
		QMap<QString, QString> items;
		for (const auto &[key, value] : seen.first().query.queryItems(QUrl::FullyDecoded))
			items.insert(key, value);
		EXPECT_EQ(items, q.items);
	}
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIGetMyGroupListRequest request success, get my group count is 2"));
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIGetMyGameListRequest request success, get search game count is 1"));
	// The tokens travel in the queries; the request logs show them masked.
	EXPECT_EQ(vto::test::secretsInJournals(
			  {{"the user token", token.toStdString()}, {"the page token", "EAApage-one-4m8w"}}),
		  std::vector<std::string>{});
}

TEST_F(FacebookApiTest, APageDestinationsItemInfoGoesWithThePagesOwnToken)
{
	// The page's token is found in two steps: the living info says that the destination is a page
	// and gives its id, and the page list set below holds the token for that id. Both must be set
	// before the request.
	FacebookLivingInfo info;
	info.firstObjectName = VTOPlatformFacebook::pageTypeName();
	info.secondObjectId = "77701";
	platform->setLivingInfo(info);
	platform->setPageInfos({{"77701", "Mina Plays", "EAApage-one-4m8w"}});
	auto outcome = std::make_shared<Outcome<QString, QString>>();
	VTOAPIFacebook::instance()->getFacebookItemUserInfo(platform, "77701",
							    [outcome](const RetData &data, QString name, QString path) {
								    ++outcome->calls;
								    outcome->data = data;
								    outcome->values = {name, path};
							    });
	ASSERT_TRUE(waitFor(outcome));
	EXPECT_EQ(outcome->data.veltoCode, 0);
	EXPECT_EQ(std::get<0>(outcome->values), "Mina Plays");
	EXPECT_FALSE(std::get<1>(outcome->values).isEmpty());
	const QList<FacebookSeenRequest> seen = fake.requests(route::item);
	ASSERT_EQ(seen.size(), 1);
	EXPECT_EQ(seen.first().path, "/v18.0/77701");
	// The channel still holds the user's short-lived token from SetUp, so this value shows that
	// the page's token took its place.
	EXPECT_EQ(seen.first().query.queryItemValue("access_token"), "EAApage-one-4m8w");
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPIGetFacebookItemUserInfo request success, title: Mina Plays, download "
			   "image is succeed: 1"));
}

// ---- Requests in flight ----

TEST_F(FacebookApiTest, ASecondGameSearchCancelsTheFirst)
{
	// Each callback appends its names, so an answer from the cancelled search would show up as a
	// second entry instead of overwriting the first.
	auto answers = std::make_shared<std::vector<QStringList>>();
	const auto callback = [answers](const RetData &data, const QList<FacebookGameInfo> &games) {
		EXPECT_EQ(data.veltoCode, 0);
		QStringList names;
		for (const FacebookGameInfo &game : games)
			names << game.gameName;
		answers->push_back(names);
	};
	// Must come before the first search, so that "star" is the request held and is still
	// unanswered when "moon" is sent.
	fake.holdNext(route::search);
	VTOAPIFacebook::instance()->searchGameTagListByKeyword(platform, callback, "star");
	// Waiting until the fake has seen the first request makes sure it is really in flight.
	// Otherwise the second search could cancel it before it was sent, or be the one that gets
	// held.
	ASSERT_TRUE(vto::test::waitUntil([this] { return fake.requests(route::search).size() == 1; }, 10s));
	VTOAPIFacebook::instance()->searchGameTagListByKeyword(platform, callback, "moon");
	fake.release();
	ASSERT_TRUE(vto::test::waitUntil([answers] { return !answers->empty(); }, 10s));
	// Both searches answered by the fake, and everything queued delivered.
	ASSERT_TRUE(vto::test::waitUntil(
		[this] {
			const QList<FacebookSeenRequest> seen = fake.requests(route::search);
			return seen.size() == 2 && seen[0].status != 0 && seen[1].status != 0;
		},
		10s));
	// Drained twice because a job that runs before the first marker may queue another one behind
	// it. The second pass lets such a late callback run before the answers are counted.
	ASSERT_TRUE(drainMainThread());
	ASSERT_TRUE(drainMainThread());
	ASSERT_EQ(answers->size(), 1u);
	EXPECT_EQ(answers->front(), QStringList{"Moon Chess"});
}

TEST_F(FacebookApiTest, NoCallbackRunsWhileTheApplicationExits)
{
	auto calls = std::make_shared<int>(0);
	vto_set_app_exiting(true);
	VTOAPIFacebook::instance()->getUserInfo(
		platform, [calls](const RetData &, const QString &, const QString &, const QString &) { ++*calls; });
	// The first request succeeds and this one fails, so both the success path and the error path
	// must respect the exiting flag.
	fake.fail(route::groups, {500, "{}"});
	VTOAPIFacebook::instance()->getMyGroupListRequest(
		platform, [calls](const RetData &, const QList<FacebookGroupInfo> &) { ++*calls; });
	// The result is kept and asserted later. An ASSERT here would return at once and leave the
	// exiting flag set for the cases that follow in the same process. Waiting for both answers
	// matters too: without them, zero calls would prove nothing.
	const bool answered = vto::test::waitUntil(
		[this] {
			const QList<FacebookSeenRequest> me = fake.requests(route::me);
			const QList<FacebookSeenRequest> groups = fake.requests(route::groups);
			return me.size() == 1 && groups.size() == 1 && me[0].status && groups[0].status;
		},
		10s);
	const bool drained = drainMainThread() && drainMainThread();
	vto_set_app_exiting(false);
	ASSERT_TRUE(answered);
	ASSERT_TRUE(drained);
	EXPECT_EQ(*calls, 0);

	// The client answers again once the application no longer exits.
	EXPECT_EQ(userInfo()->calls, 1);
}

} // namespace
} // namespace facebook_api_test
