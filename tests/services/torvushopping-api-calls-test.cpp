// The live-commerce client's calls against the fake service: the schedule
// list's pages and "presetting" filter, the stop call's flag, the replies
// each call reads or ignores, the user information with its token and
// profile image, the store-login address, the logout's token and the image
// downloads.

#include "torvushopping-api-fixture.hpp"

#include "journal-records.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "frontend-api/RUZOriravAPI.h"

#include <harness/test-env.h>
#include <host-api/device-id.h>
#include <libbasekit/basekit.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <optional>

using namespace std::chrono_literals;
using vto::services::TorvuShoppingReply;
using vto::services::TorvuShoppingSeenRequest;
using API = VTOTorvuShoppingLIVEAPI;

namespace torvushopping_test {
namespace {

const QString k_schedules = QStringLiteral("/v1/broadcasts/schedules");
const QString k_refresh = QStringLiteral("/v1/broadcaster");
const QString k_store_login = QStringLiteral("/v1/quillbay/login-url");

// Page and total start at -1, so a 0 in an answer is one the client reported and not a field
// nobody filled.
struct ScheduleAnswer {
	VTOAPITorvuShoppingType kind = VTOSuccess;
	QList<API::ScheduleInfo> list;
	int page = -1;
	int total = -1;
	QByteArray body;
};

struct UserAnswer {
	VTOAPITorvuShoppingType kind = VTOSuccess;
	API::TorvuShoppingUserInfo user;
	int status = 0;
};

// Turns the client's callbacks into calls that return: each helper sends its request, waits, and
// hands back what the callback got. An empty optional means no answer came in time, so the cases
// assert has_value before they read it.
class TorvuShoppingCallsTest : public TorvuShoppingApiTest {
protected:
	std::optional<ScheduleAnswer> schedules(int page, bool silent)
	{
		// Shared with the callback, because a reply may arrive after the wait gave up; it then
		// writes to memory the callback still owns, not to a dead local.
		auto answer = std::make_shared<std::optional<ScheduleAnswer>>();
		API::getScheduleList(platform.get(), page, silent,
				     [answer](VTOAPITorvuShoppingType kind, const QList<API::ScheduleInfo> &list, int p,
					      int total, const QByteArray &body) {
					     *answer = ScheduleAnswer{kind, list, p, total, body};
				     },
				     &receiver, {});
		waitFor([answer] { return answer->has_value(); });
		return *answer;
	}
	// Takes the account as an argument, so a case can ask with other credentials than the
	// fixture's platform has. The reply's body and network error are dropped.
	std::optional<UserAnswer> userInfo(const RecordingPlatform *target)
	{
		auto answer = std::make_shared<std::optional<UserAnswer>>();
		API::refreshChannelToken(target,
					 [answer](VTOAPITorvuShoppingType kind, const API::TorvuShoppingUserInfo &user,
						  const QByteArray &, int status, QNetworkReply::NetworkError) {
						 *answer = UserAnswer{kind, user, status};
					 },
					 &receiver, {});
		waitFor([answer] { return answer->has_value(); });
		return *answer;
	}
	// ok's address or fail's body.
	std::optional<std::pair<bool, QString>> storeLogin()
	{
		auto answer = std::make_shared<std::optional<std::pair<bool, QString>>>();
		// Lives until the wait is over, since the request is made on its behalf.
		QWidget widget;
		API::getStoreLoginUrl(
			&widget,
			[answer](const QString &address) {
				*answer = std::pair{true, address};
			},
			[answer](const QByteArray &body) {
				*answer = std::pair{false, QString::fromUtf8(body)};
			});
		waitFor([answer] { return answer->has_value(); });
		return *answer;
	}
};

TEST_F(TorvuShoppingCallsTest, ScheduleListKeepsPresetEntriesAndAsksTheGivenPage)
{
	// One entry for each form "presetting" may take. Kept are true, the text "1" and the number 2;
	// dropped are a missing value, false and the text "true". So a text counts by its number and
	// not by its word.
	const QJsonArray list{
		QJsonObject{{"id", 1}, {"title", "not preset"}},
		QJsonObject{{"id", 2}, {"title", "preset true"}, {"presetting", true}},
		QJsonObject{{"id", 3}, {"title", "preset text one"}, {"presetting", "1"}},
		QJsonObject{{"id", 4}, {"title", "preset text true"}, {"presetting", "true"}},
		QJsonObject{{"id", 5}, {"title", "preset false"}, {"presetting", false}},
		QJsonObject{{"id", 6}, {"title", "preset number"}, {"presetting", 2}},
	};
	// The total of 41 matches neither the six entries sent nor the three kept, which shows that it
	// is read from the reply and not counted.
	fake.setReply("GET", k_schedules, TorvuShoppingReply::json({{"list", list}, {"page", 3}, {"totalCount", 41}}));
	const std::optional<ScheduleAnswer> answer = schedules(3, false);
	ASSERT_TRUE(answer.has_value());
	EXPECT_EQ(answer->kind, VTOSuccess);
	QStringList ids;
	for (const API::ScheduleInfo &schedule : answer->list)
		ids << schedule.id;
	// The ids are numbers in the reply and texts in the record, still in the order the service
	// sent them.
	EXPECT_EQ(ids, (QStringList{"2", "3", "6"}));
	EXPECT_EQ(answer->page, 3);
	EXPECT_EQ(answer->total, 41);
	const TorvuShoppingSeenRequest seen = lastRequest();
	EXPECT_TRUE(seen.signatureOk);
	EXPECT_EQ(seen.query.queryItemValue("pageNum"), "3");
	EXPECT_EQ(seen.query.queryItemValue("pageSize"), "20");

	// Without "page" and "totalCount" both read 0.
	fake.setReply("GET", k_schedules, TorvuShoppingReply::json({{"list", QJsonArray{}}}));
	const std::optional<ScheduleAnswer> bare = schedules(1, true);
	ASSERT_TRUE(bare.has_value());
	EXPECT_EQ(bare->kind, VTOSuccess);
	EXPECT_EQ(bare->page, 0);
	EXPECT_EQ(bare->total, 0);
}

TEST_F(TorvuShoppingCallsTest, SilentScheduleListFailureIsNamedAsTheFilterAsksNoAlertNorExpiryAndKeepsItsKind)
{
	// Both rounds get the same 401 reply, so each difference below comes from the silent flag
	// alone.
	for (const bool silent : {false, true}) {
		// The platform lives through both rounds; without this the second would find two handled
		// errors.
		platform->handled.clear();
		fake.setReply("GET", k_schedules, TorvuShoppingReply::json({{"errorCode", "S1"}}, 401));
		const std::optional<ScheduleAnswer> answer = schedules(1, silent);
		ASSERT_TRUE(answer.has_value());
		// Silent, nothing handles it for the caller: the caller keeps the kind.
		EXPECT_EQ(answer->kind, silent ? VTOTokenExpired : VTOErrorHandled);
		EXPECT_TRUE(answer->list.isEmpty());
		EXPECT_EQ(answer->page, 0);
		EXPECT_EQ(answer->total, 0);
		// The service's body reaches the caller unchanged, even when the error was already
		// handled.
		EXPECT_EQ(answer->body, R"({"errorCode":"S1"})");
		// The platform is told of the failure once in either round. What differs is the type of
		// the request and the properties that go with it.
		ASSERT_EQ(platform->handled.size(), 1u);
		const HandledError &handled = platform->handled[0];
		EXPECT_EQ(handled.urlType, silent ? API::VTOGetScheduleListFilter : API::VTOGetScheduleList);
		// The filter's properties turn off both the alert and the expiry handling, so a list
		// fetched in the background cannot interrupt the user.
		EXPECT_EQ(API::isShowApiAlert(handled.kind, handled.properties), !silent);
		EXPECT_EQ(API::isHandleTokenExpire(handled.kind, handled.properties), !silent);
	}
}

TEST_F(TorvuShoppingCallsTest, StopSendsTheRealFlagAndReportsOnlyTrueOrFalse)
{
	platform->setLivingId("88");
	// The flag is the last part of the path, and the two paths answer differently: 1 succeeds and
	// 0 fails. A call that sent the wrong flag would also report the wrong result.
	fake.setReply("PATCH", "/v1/broadcasts/88/end/1", TorvuShoppingReply::json({}));
	fake.setReply("PATCH", "/v1/broadcasts/88/end/0", TorvuShoppingReply::json({{"errorCode", "X"}}, 500));
	for (const auto &[real, expected] : {std::pair{true, true}, std::pair{false, false}}) {
		auto result = std::make_shared<std::optional<bool>>();
		API::stopLiving(platform.get(), real, [result](bool ok) { *result = ok; }, &receiver, {});
		ASSERT_TRUE(waitFor([result] { return result->has_value(); }));
		// The first star reads the shared pointer, the second the optional inside it.
		EXPECT_EQ(**result, expected);
		const TorvuShoppingSeenRequest seen = lastRequest();
		EXPECT_EQ(seen.method, "PATCH");
		EXPECT_EQ(seen.path, real ? "/v1/broadcasts/88/end/1" : "/v1/broadcasts/88/end/0");
		EXPECT_TRUE(seen.signatureOk);
		// The token goes along as a header of its own, and the account's cookie stays out of this
		// request.
		EXPECT_EQ(seen.header("X-LIVE-COMMERCE-AUTH"), k_token.toUtf8());
		EXPECT_FALSE(seen.hasHeader("cookie"));
		EXPECT_TRUE(seen.body.isEmpty());
	}
	// A stop that failed with 500 reaches the caller as false and nothing more: no error for the
	// platform to handle and no alert.
	EXPECT_TRUE(platform->handled.empty());
	EXPECT_TRUE(alerts.empty());
	// The journal is the place where the two outcomes leave a trace besides the callback, so both
	// lines are looked for.
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "Torvu Shopping Live stop torvushopping living success"), 0);
	EXPECT_GE(vto::test::indexOfMessage(records, "Torvu Shopping Live stop torvushopping living failed"), 0);
}

TEST_F(TorvuShoppingCallsTest, EachCallReadsOrIgnoresItsReplyBody)
{
	platform->setLivingId("90");
	// Four calls with a path each, so they can be in flight together and the replies cannot be
	// mixed up. Two of the replies are empty with status 200, and the calls judge that
	// differently.
	fake.setReply("PATCH", "/v1/broadcasts/12/onair", TorvuShoppingReply{200, "", {}, 0, "application/json"});
	fake.setReply("GET", "/v1/broadcasts/90/push", TorvuShoppingReply{200, "", {}, 0, "application/json"});
	fake.setReply("PUT", "/v1/broadcasts/90", TorvuShoppingReply::json({{"title", "ignored"}}));
	fake.setReply("PUT", "/v1/broadcasts/13", TorvuShoppingReply::json({{"id", 13}, {"title", "Edited"}}));

	auto created = std::make_shared<std::optional<std::pair<int, API::TorvuShoppingLivingInfo>>>();
	API::createScheduleLiving(
		platform.get(), "12",
		[created](VTOAPITorvuShoppingType kind, const API::TorvuShoppingLivingInfo &info, const QByteArray &) {
			*created = std::pair{int(kind), info};
		},
		&receiver, {});
	auto pushed = std::make_shared<FrameOutcome>();
	API::sendPushNotification(platform.get(), &receiver, okInto(pushed), failInto(pushed), {});
	auto updated = std::make_shared<std::optional<std::pair<int, QByteArray>>>();
	API::updateNowLiving(platform.get(), "90", {{"title", "New"}},
			     [updated](VTOAPITorvuShoppingType kind, const QByteArray &body) {
				     *updated = std::pair{int(kind), body};
			     },
			     &receiver, {});
	auto schedule = std::make_shared<std::optional<API::ScheduleInfo>>();
	API::updateScheduleInfo(platform.get(), "13", {{"title", "Edited"}},
				[schedule](VTOAPITorvuShoppingType, const API::ScheduleInfo &info, const QByteArray &) {
					*schedule = info;
				},
				&receiver, {});
	// One wait for all four, as the order in which the replies come does not matter. It captures
	// by reference because it runs only within this statement.
	ASSERT_TRUE(waitFor([&] {
		return created->has_value() && pushed->done() && updated->has_value() && schedule->has_value();
	}));

	// An empty success body is no broadcast; the record is a default one.
	EXPECT_EQ((*created)->first, VTOFailed);
	EXPECT_EQ((*created)->second.externalExposeAgreementStatus, "NONE");
	// The same empty body that fails the creation is a success for the push, which needs no
	// document and passes on a null one.
	EXPECT_EQ(pushed->oks, 1);
	EXPECT_TRUE(pushed->document.isNull());
	EXPECT_EQ(fake.requests("GET", "/v1/broadcasts/90/push").value(0).query.queryItemValue("categoryType"),
		  "LIVE_ONAIR");
	// The reply had a title, but the caller gets an empty body: this call goes by the status and
	// does not hand on what the service wrote.
	EXPECT_EQ((*updated)->first, VTOSuccess);
	EXPECT_TRUE((*updated)->second.isEmpty());
	// This call does read its reply: the number 13 comes back as the text "13", with the title
	// beside it.
	EXPECT_EQ((*schedule)->id, "13");
	EXPECT_EQ((*schedule)->title, "Edited");
}

TEST_F(TorvuShoppingCallsTest, UserInfoSendsCookieOrTokenAsTheAccountHasThem)
{
	// Each row gives the account's credentials and the headers that must follow. The cookie is
	// sent whenever there is one, also beside a token.
	const struct {
		const char *name;
		QString token;
		QString cookie;
		bool sendsCookie;
		bool sendsToken;
	} cases[] = {
		{"no token, a cookie", "", k_cookie, true, false},
		{"a token and a cookie", k_token, k_cookie, true, true},
		{"a token, no cookie", k_token, "", false, true},
	};
	fake.setReply("GET", k_refresh, TorvuShoppingReply::json({{"serviceId", "SELECTIVE"}}));
	for (const auto &c : cases) {
		// A new account for each row, so that no token or cookie of the row before can reach this
		// request.
		const std::unique_ptr<RecordingPlatform> account = makePlatform(c.token, c.cookie);
		// Cleared so that the first recorded request is this row's. If none was sent, value(0)
		// gives a default request and the checks fail instead of reading past the end.
		fake.clearRequests();
		const std::optional<UserAnswer> answer = userInfo(account.get());
		ASSERT_TRUE(answer.has_value()) << c.name;
		EXPECT_EQ(answer->kind, VTOSuccess) << c.name;
		const TorvuShoppingSeenRequest seen = fake.requests("GET", k_refresh).value(0);
		EXPECT_TRUE(seen.signatureOk) << c.name;
		EXPECT_EQ(seen.hasHeader("cookie"), c.sendsCookie) << c.name;
		EXPECT_EQ(seen.header("cookie"), c.sendsCookie ? k_cookie.toUtf8() : QByteArray()) << c.name;
		EXPECT_EQ(seen.hasHeader("X-LIVE-COMMERCE-AUTH"), c.sendsToken) << c.name;
		// The device id goes with the token: the row that has only a cookie sends neither.
		EXPECT_EQ(seen.hasHeader("X-LIVE-COMMERCE-DEVICE-ID"), c.sendsToken) << c.name;
		EXPECT_EQ(seen.header("apigw-routing-key"), k_routing_key) << c.name;
	}
}

TEST_F(TorvuShoppingCallsTest, UserInfoTakesTheTokenFromTheHeaderAndSurvivesAFailedImage)
{
	// 72 bytes in all, compared whole with the saved file further down, so a cut or altered
	// download would show.
	const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(64, 'p');
	const QString image = fake.setImage("/images/profile-7.png", png);
	// The rows pair a good image with a token in the header, and a missing image with no such
	// header. The second must still succeed with its name and id.
	const struct {
		const char *name;
		QString imageUrl;
		bool header;
		bool imageSaved;
	} cases[] = {
		{"image saved, token in header", image, true, true},
		{"image missing, no header", url("/images/none.png"), false, false},
	};
	for (const auto &c : cases) {
		TorvuShoppingReply reply = TorvuShoppingReply::json({{"broadcasterId", "caster-9"},
								     {"nickname", "Mina"},
								     {"profileImageUrl", c.imageUrl},
								     {"serviceId", "SELECTIVE"}});
		if (c.header)
			reply.headers.insert("X-LIVE-COMMERCE-AUTH", "tok-from-header-d4");
		fake.setReply("GET", k_refresh, reply);
		const std::optional<UserAnswer> answer = userInfo(platform.get());
		ASSERT_TRUE(answer.has_value()) << c.name;
		EXPECT_EQ(answer->kind, VTOSuccess) << c.name;
		EXPECT_EQ(answer->status, 200) << c.name;
		EXPECT_EQ(answer->user.broadcasterId, "caster-9") << c.name;
		EXPECT_EQ(answer->user.nickname, "Mina") << c.name;
		// The token is read from the reply's header alone. Without the header it stays empty and
		// does not fall back to the one the request was sent with.
		EXPECT_EQ(answer->user.accessToken, c.header ? "tok-from-header-d4" : "") << c.name;
		if (c.imageSaved) {
			// The answer comes only after the image has been dealt with, so the file can be read
			// at once. It lies directly in the cache folder under a prefixed name, not under the
			// name in its address.
			const QFileInfo saved(answer->user.profileImagePath);
			EXPECT_TRUE(saved.fileName().startsWith("TorvuShoppingLIVE-")) << c.name;
			EXPECT_EQ(saved.absolutePath(), QFileInfo(torvuShoppingCacheDir()).absoluteFilePath())
				<< c.name;
			QFile file(saved.absoluteFilePath());
			ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
			EXPECT_EQ(file.readAll(), png) << c.name;
		} else {
			EXPECT_TRUE(answer->user.profileImagePath.isEmpty()) << c.name;
		}
	}
	// The number at the end of the line tells the two rows apart: 1 for the saved image, 0 for the
	// missing one.
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(
			  records,
			  "Torvu Shopping Live refresh token and get user info success and image download succeed:1"),
		  0);
	EXPECT_GE(vto::test::indexOfMessage(
			  records,
			  "Torvu Shopping Live refresh token and get user info success and image download succeed:0"),
		  0);
	// Looked for after both rows, so the token that arrived in the header is covered as well as
	// the one sent.
	EXPECT_EQ(vto::test::secretsInJournals({{"token", k_token.toStdString()},
						{"rotated token", "tok-from-header-d4"},
						{"cookie", k_cookie.toStdString()},
						{"device id", platform->getDeviceId().toStdString()}}),
		  std::vector<std::string>{});
}

TEST_F(TorvuShoppingCallsTest, UserInfoNotAnObjectAlertsTryAgainThenFailsAndAFailedRequestOnlyFails)
{
	// Valid JSON, but an array where an object is needed: the status is 200 and the call still
	// fails, with one alert.
	fake.setReply("GET", k_refresh, TorvuShoppingReply{200, "[1,2]", {}, 0, "application/json"});
	std::optional<UserAnswer> answer = userInfo(platform.get());
	ASSERT_TRUE(answer.has_value());
	EXPECT_EQ(answer->kind, VTOFailed);
	EXPECT_EQ(answer->status, 200);
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].message.toStdString(),
		  "A temporary error occurred at Torvu Shopping LIVE. Please try again.");

	// The alert of the first half has to go, or the check for none below would find it.
	alerts.clear();
	fake.setReply("GET", k_refresh, TorvuShoppingReply::json({{"errorCode", 1031}}, 401));
	answer = userInfo(platform.get());
	ASSERT_TRUE(answer.has_value());
	// An expired login is reported here as a plain failure, unlike in the silent schedule list,
	// where the same 401 gives VTOTokenExpired. The caller can still tell by the status.
	EXPECT_EQ(answer->kind, VTOFailed);
	EXPECT_EQ(answer->status, 401);
	EXPECT_TRUE(alerts.empty());
	EXPECT_TRUE(platform->handled.empty());
}

TEST_F(TorvuShoppingCallsTest, StoreLoginUrlMustStartWithALowerCaseHttpScheme)
{
	// The check looks at the exact letters of the scheme, so both spellings in capitals are
	// refused although a URL scheme does not depend on case.
	const struct {
		const char *name;
		QJsonValue address;
		bool accepted;
	} cases[] = {
		{"https", "https://store.example/login?ticket=tk-secret-1", true},
		{"plain http", "http://store.example/login", true},
		{"capital scheme", "HTTP://store.example/login?ticket=tk-secret-2", false},
		{"capital secure scheme", "HTTPS://store.example/login", false},
		{"other scheme", "ftp://store.example/login", false},
		{"empty", "", false},
		{"missing", QJsonValue::Undefined, false},
	};
	for (const auto &c : cases) {
		QJsonObject body;
		// The "missing" row sends an object without the key, which is another case than the key
		// with an empty text.
		if (!c.address.isUndefined())
			body.insert("quillBayLoginUrl", c.address);
		fake.setReply("GET", k_store_login, TorvuShoppingReply::json(body));
		const auto answer = storeLogin();
		ASSERT_TRUE(answer.has_value()) << c.name;
		EXPECT_EQ(answer->first, c.accepted) << c.name;
		// An accepted address goes to the first callback. For a refused one the error callback
		// gets the whole reply as received: the missing address gives {}, the empty one
		// {"quillBayLoginUrl":""}.
		const QString expected =
			c.accepted ? c.address.toString()
				   : QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
		EXPECT_EQ(answer->second, expected) << c.name;
		const TorvuShoppingSeenRequest seen = lastRequest();
		EXPECT_TRUE(seen.signatureOk) << c.name;
		EXPECT_EQ(seen.header("X-LIVE-COMMERCE-DEVICE-ID"), vto_get_torvushopping_deviceId().toUtf8())
			<< c.name;
		// The call is given a widget and no platform, and the request names the device but no
		// account.
		EXPECT_FALSE(seen.hasHeader("X-LIVE-COMMERCE-AUTH")) << c.name;
		EXPECT_FALSE(seen.hasHeader("cookie")) << c.name;
	}
	// A failed request ends in the same error callback as a refused address, again with the
	// untouched body.
	fake.setReply("GET", k_store_login, TorvuShoppingReply::json({{"code", 30}}, 500));
	const auto failed = storeLogin();
	ASSERT_TRUE(failed.has_value());
	EXPECT_FALSE(failed->first);
	EXPECT_EQ(failed->second, R"({"code":30})");

	// The log names the refused address so that the failure can be understood, but the ticket in
	// its query must not get there.
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "Torvu Shopping Live get store login url failed, invalid login "
						     "url: HTTP://store.example/login"),
		  0);
	EXPECT_EQ(vto::test::secretsInJournals({{"ticket", "tk-secret-2"}}), std::vector<std::string>{});
}

// The service's own alerts, with the texts that ship.
TEST_F(TorvuShoppingCallsTest, ServiceErrorCodesShowTheirShippedTexts)
{
	// A row with an empty key finds its text by the number alone; the others pass a key as well.
	// The texts are compared in full, so a change of the shipped wording shows up here.
	const struct {
		int code;
		const char *key;
		const char *message;
	} cases[] = {
		{30003, "",
		 "The sign-in of Torvu Shopping LIVE has expired. Please sign in to Torvu Shopping LIVE again."},
		{30023, "", "The scheduled broadcast of Torvu Shopping LIVE could not be saved. Please try again."},
		{30025, "TempErrorTryAgain", "A temporary error occurred at Torvu Shopping LIVE. Please try again."},
		{30026, "", "Torvu Shopping LIVE ended the broadcast, so the live has stopped."},
		{30027, "VELTOLoginFailedAgain", "The store sign-in of Torvu Shopping LIVE failed. Please try again."},
	};
	for (const auto &c : cases) {
		// Each row must raise one alert of its own, and the ones before would be counted too.
		alerts.clear();
		const VTOErrorHandler::RetData shown =
			API::showApiErrorAlert(R"({"errorCode": "E-9", "errorMessage": "from the service"})", c.code,
					       "ignored", c.key, {}, nullptr);
		ASSERT_EQ(alerts.size(), 1u) << c.code;
		EXPECT_EQ(alerts[0].message.toStdString(), c.message) << c.code;
		EXPECT_EQ(shown.errorCode, c.code);
		EXPECT_EQ(shown.serviceName, "Torvu Shopping LIVE") << c.code;
		// The service's own code and message are kept as extra values for whoever reads the
		// record. The alert shows neither, and errorCode stays the number that was passed in.
		EXPECT_EQ(shown.extraValues.value("errorCode"), "E-9") << c.code;
		EXPECT_EQ(shown.extraValues.value("errorMessage"), "from the service") << c.code;
	}
	// Another service asking the same numbers keeps its own rows or the shared ones.
	EXPECT_EQ(VTOErrorHandler::instance()->getAlertStringByVeltoCode(30026, "TORVU TV", {}).alertMsg.toStdString(),
		  "TORVU TV reported an unknown error. Please try again later.");
	EXPECT_EQ(VTOErrorHandler::instance()
			  ->getAlertStringByVeltoCode(30003, "OutputStream", {})
			  .alertMsg.toStdString(),
		  "The server refused the stream. Check the stream key.");
	// A schedule's expired login is an expired login for whoever reads the record.
	EXPECT_EQ(VTOErrorHandler::instance()->getAlertStringByVeltoCode(30003, "Torvu Shopping LIVE", {}).errorType,
		  VTOErrorHandler::k_error_type_expired_login);
}

// The login plug-in's host calls reach the client.
TEST_F(TorvuShoppingCallsTest, FrontEndSlotsAskTheServiceAndReadItsErrorBody)
{
	fake.setReply("GET", k_store_login,
		      TorvuShoppingReply::json({{"quillBayLoginUrl", "https://store.example/in"}}));
	RUZOriravAPI table(nullptr);
	QWidget widget;
	auto address = std::make_shared<std::optional<QString>>();
	table.vto_torvushopping_get_store_login_url(
		&widget, [address](const QString &text) { *address = text; }, [](const QByteArray &) {});
	ASSERT_TRUE(waitFor([address] { return address->has_value(); }));
	EXPECT_EQ(**address, "https://store.example/in");
	// Exactly one request, so the host call reached the client and was not sent twice.
	EXPECT_EQ(fake.requests("GET", k_store_login).size(), 1);

	QString code, message;
	// The body's number 30 comes out as the text "30", and the message is taken from "rtn_msg".
	table.vto_torvushopping_get_error_code_message(R"({"code": 30, "rtn_msg": "store closed"})", code, message);
	EXPECT_EQ(code, "30");
	EXPECT_EQ(message, "store closed");
}

TEST_F(TorvuShoppingCallsTest, LogoutSendsTheTokenGivenNotThePlatformsOwn)
{
	fake.setReply("DELETE", "/v1/broadcaster/token", TorvuShoppingReply::json({}));
	API::logoutTorvuShopping(platform.get(), "tok-at-logout-e5", nullptr);
	// The case passes no callback to the logout, so the line in the journal is the sign that the
	// reply has come.
	ASSERT_TRUE(vto::test::waitUntil(
		[] {
			return vto::test::indexOfMessage(vto::test::journalRecords(),
							 "Torvu Shopping Live delete token success") >= 0;
		},
		10s));
	const TorvuShoppingSeenRequest seen = lastRequest();
	EXPECT_EQ(seen.method, "DELETE");
	EXPECT_TRUE(seen.signatureOk);
	// The caller's token is sent although the platform has one of its own. The device id next to
	// it is still the platform's.
	EXPECT_EQ(seen.header("X-LIVE-COMMERCE-AUTH"), "tok-at-logout-e5");
	EXPECT_EQ(seen.header("X-LIVE-COMMERCE-DEVICE-ID"), platform->getDeviceId().toUtf8());
	EXPECT_FALSE(seen.hasHeader("cookie"));
	EXPECT_EQ(vto::test::secretsInJournals({{"logout token", "tok-at-logout-e5"}}), std::vector<std::string>{});
}

TEST_F(TorvuShoppingCallsTest, DataPathMakesItsFolderButNotTheItem)
{
	// Asking for the path of a file creates the folder above it, so a caller can write at once.
	// The file itself must not appear, or a first read would find an empty one.
	const QString path = torvuShoppingDataPath("recent_products.json");
	ASSERT_FALSE(path.isEmpty());
	EXPECT_TRUE(path.endsWith("/VeltoCast/torvu_shopping/recent_products.json")) << path.toStdString();
	EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir());
	EXPECT_FALSE(QFileInfo::exists(path));
	// The image cache is a folder beside the data files, under the same parent.
	EXPECT_EQ(torvuShoppingCacheDir(), QFileInfo(path).absolutePath() + "/Cache");
}

TEST_F(TorvuShoppingCallsTest, ImageBatchAnswersOncePerUrlInOrderAndTheManagerMapsTheSavedOnes)
{
	const QString first = fake.setImage("/images/a.png", "first-image");
	const QString second = fake.setImage("/images/b.jpg", "second-image");
	const QString missing = url("/images/missing.png");
	auto pairs = std::make_shared<std::optional<QList<std::pair<bool, QString>>>>();
	API::downloadImages(
		platform.get(), {first, missing, second},
		[pairs](const QList<std::pair<bool, QString>> &results) { *pairs = results; }, &receiver, {}, 5000);
	ASSERT_TRUE(waitFor([pairs] { return pairs->has_value(); }));
	ASSERT_EQ((*pairs)->size(), 3);
	EXPECT_TRUE((*pairs)->at(0).first);
	// A failed download keeps its place: position 1 is false, and position 2 still belongs to the
	// third address.
	EXPECT_FALSE((*pairs)->at(1).first);
	EXPECT_TRUE((*pairs)->at(2).first);
	QFile saved((*pairs)->at(2).second);
	ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
	EXPECT_EQ(saved.readAll(), "second-image");
	// Image servers get no signature, token or cookie.
	for (const TorvuShoppingSeenRequest &request : fake.requests()) {
		EXPECT_FALSE(request.url.contains("msgpad=")) << request.path.toStdString();
		EXPECT_FALSE(request.hasHeader("X-LIVE-COMMERCE-AUTH")) << request.path.toStdString();
		EXPECT_FALSE(request.hasHeader("cookie")) << request.path.toStdString();
	}

	auto map = std::make_shared<std::optional<QMap<QString, QString>>>();
	VTOTorvuShoppingLIVEDataManager::instance()->downloadImages(
		platform.get(), {first, missing}, [map](const QMap<QString, QString> &paths) { *map = paths; },
		&receiver, {}, 5000);
	ASSERT_TRUE(waitFor([map] { return map->has_value(); }));
	// The manager's answer is keyed by address and leaves the failed download out, where the
	// client's list kept it: two addresses asked, one entry back.
	EXPECT_EQ((*map)->keys(), QStringList{first});
}

} // namespace
} // namespace torvushopping_test
