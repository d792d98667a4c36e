// The live-commerce client's request frame against the fake service: the
// headers each method carries (token, device id, routing key, cookie only on
// the sign-in paths), the signature, the token a GET reply rotates, the
// failure kinds and the error handler's place before the caller, the
// request properties, and no secret in any log line.

#include "torvushopping-api-fixture.hpp"

#include "journal-records.hpp"

#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>

#include <QNetworkReply>

using namespace std::chrono_literals;
using vto::services::TorvuShoppingReply;
using vto::services::TorvuShoppingSeenRequest;
using API = VTOTorvuShoppingLIVEAPI;

namespace torvushopping_test {
namespace {

const QString k_living_path = QStringLiteral("/v1/broadcasts/4242");
const QString k_refresh_path = QStringLiteral("/v1/broadcaster");

class TorvuShoppingFrameTest : public TorvuShoppingApiTest {};

TEST_F(TorvuShoppingFrameTest, TokenGetCarriesTokenDeviceAndRoutingHeadersSignedAndNoCookie)
{
	fake.setReply("GET", k_living_path, TorvuShoppingReply::json({{"id", 4242}, {"title", "Spring sale"}}));
	platform->setLivingId("4242");
	auto living = std::make_shared<std::optional<API::TorvuShoppingLivingInfo>>();
	auto kind = std::make_shared<int>(-1);
	API::getLivingInfo(platform.get(), false,
			   [living, kind](VTOAPITorvuShoppingType k, const API::TorvuShoppingLivingInfo &info) {
				   *kind = k;
				   *living = info;
			   },
			   &receiver, {});
	ASSERT_TRUE(waitFor([living] { return living->has_value(); }));
	EXPECT_EQ(*kind, VTOSuccess);
	EXPECT_EQ((*living)->title, "Spring sale");
	EXPECT_EQ((*living)->id, "4242");

	const TorvuShoppingSeenRequest seen = lastRequest();
	EXPECT_EQ(seen.method, "GET");
	EXPECT_TRUE(seen.signatureOk) << seen.url.toStdString();
	EXPECT_EQ(seen.header("X-LIVE-COMMERCE-AUTH"), k_token.toUtf8());
	EXPECT_EQ(seen.header("X-LIVE-COMMERCE-DEVICE-ID"), platform->getDeviceId().toUtf8());
	EXPECT_FALSE(platform->getDeviceId().isEmpty());
	EXPECT_EQ(seen.header("apigw-routing-key"), k_routing_key);
	EXPECT_FALSE(seen.hasHeader("cookie"));
	EXPECT_EQ(seen.header("user-agent"),
		  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/75.0.3770.100 "
		  "Safari/537.36 TORVU(pc; velto; velto-pc; "
		  "VTO_RELEASE_CANDIDATE_MAJOR.VTO_RELEASE_CANDIDATE_MINOR.VTO_RELEASE_CANDIDATE_PATCH;)");
}

TEST_F(TorvuShoppingFrameTest, CookieGoesOnlyOnTheUserInfoPathWithATokenAndAlwaysWithoutOne)
{
	const struct {
		const char *name;
		QString path;
		bool useToken;
		bool cookie;
		bool token;
	} cases[] = {
		{"token, user-info path", k_refresh_path, true, true, true},
		{"token, other path", k_living_path, true, false, true},
		{"no token, other path", k_living_path, false, true, false},
	};
	for (const auto &c : cases) {
		fake.clearRequests();
		fake.setReply("GET", c.path, TorvuShoppingReply::json({}));
		auto outcome = std::make_shared<FrameOutcome>();
		TorvuShoppingFrameAccess::get(platform.get(), c.path, c.useToken, okInto(outcome), failInto(outcome),
					      &receiver);
		ASSERT_TRUE(waitFor([outcome] { return outcome->done(); })) << c.name;
		EXPECT_EQ(outcome->oks, 1) << c.name;
		const TorvuShoppingSeenRequest seen = lastRequest();
		EXPECT_TRUE(seen.signatureOk) << c.name;
		EXPECT_EQ(seen.header("cookie"), c.cookie ? k_cookie.toUtf8() : QByteArray()) << c.name;
		EXPECT_EQ(seen.hasHeader("X-LIVE-COMMERCE-AUTH"), c.token) << c.name;
		EXPECT_EQ(seen.hasHeader("X-LIVE-COMMERCE-DEVICE-ID"), c.token) << c.name;
		EXPECT_EQ(seen.header("apigw-routing-key"), k_routing_key) << c.name;
	}
}

TEST_F(TorvuShoppingFrameTest, BodyAndVerbRequestsCarryTheTokenNeverTheCookie)
{
	platform->setLivingId("77");
	fake.setReply("POST", "/v1/broadcasts", TorvuShoppingReply::json({{"id", 77}}));
	fake.setReply("PUT", "/v1/broadcasts/77", TorvuShoppingReply::json({}));
	fake.setReply("PATCH", "/v1/broadcasts/31/onair", TorvuShoppingReply::json({{"id", 78}}));
	fake.setReply("DELETE", "/v1/broadcasts/77", TorvuShoppingReply::json({}));
	int answers = 0;
	const QJsonObject body{{"title", "Night market"}, {"searchable", true}};
	API::createNowLiving(platform.get(), body,
			     [&answers](VTOAPITorvuShoppingType, const API::TorvuShoppingLivingInfo &,
					const QByteArray &) { ++answers; },
			     &receiver, {});
	API::updateNowLiving(platform.get(), "77", body,
			     [&answers](VTOAPITorvuShoppingType, const QByteArray &) { ++answers; }, &receiver, {});
	API::createScheduleLiving(platform.get(), "31",
				  [&answers](VTOAPITorvuShoppingType, const API::TorvuShoppingLivingInfo &,
					     const QByteArray &) { ++answers; },
				  &receiver, {});
	auto removed = std::make_shared<FrameOutcome>();
	TorvuShoppingFrameAccess::remove(platform.get(), "/v1/broadcasts/77", okInto(removed), failInto(removed),
					 &receiver);
	ASSERT_TRUE(waitFor([&answers, removed] { return answers == 3 && removed->done(); }));

	const QList<TorvuShoppingSeenRequest> seen = fake.requests();
	ASSERT_EQ(seen.size(), 4);
	for (const TorvuShoppingSeenRequest &request : seen) {
		const std::string name = request.method.toStdString();
		EXPECT_TRUE(request.signatureOk) << name;
		EXPECT_FALSE(request.hasHeader("cookie")) << name;
		EXPECT_EQ(request.header("X-LIVE-COMMERCE-AUTH"), k_token.toUtf8()) << name;
		EXPECT_EQ(request.header("X-LIVE-COMMERCE-DEVICE-ID"), platform->getDeviceId().toUtf8()) << name;
		EXPECT_EQ(request.header("apigw-routing-key"), k_routing_key) << name;
		const bool withBody = request.method == "POST" || request.method == "PUT";
		EXPECT_EQ(request.json, withBody ? body : QJsonObject()) << name;
		EXPECT_EQ(request.header("content-type").startsWith("application/json"), withBody) << name;
	}
}

TEST_F(TorvuShoppingFrameTest, GetReplyRotatesTheTokenEvenWhenItsBodyFailsOtherMethodsNever)
{
	TorvuShoppingReply rotating;
	rotating.body = "<html>not json</html>";
	rotating.headers.insert("X-LIVE-COMMERCE-AUTH", "tok-rotated-b2");
	fake.setReply("GET", k_living_path, rotating);
	auto outcome = std::make_shared<FrameOutcome>();
	TorvuShoppingFrameAccess::get(platform.get(), k_living_path, true, okInto(outcome), failInto(outcome),
				      &receiver);
	ASSERT_TRUE(waitFor([outcome] { return outcome->done(); }));
	EXPECT_EQ(outcome->fails, 1);
	EXPECT_EQ(outcome->kind, VTOFailed);
	EXPECT_EQ(platform->refreshed, QStringList{"tok-rotated-b2"});

	// The next request sends the rotated token.
	fake.setReply("GET", k_living_path, TorvuShoppingReply::json({}));
	auto next = std::make_shared<FrameOutcome>();
	TorvuShoppingFrameAccess::get(platform.get(), k_living_path, true, okInto(next), failInto(next), &receiver);
	ASSERT_TRUE(waitFor([next] { return next->done(); }));
	EXPECT_EQ(lastRequest().header("X-LIVE-COMMERCE-AUTH"), "tok-rotated-b2");

	TorvuShoppingReply put = TorvuShoppingReply::json({});
	put.headers.insert("X-LIVE-COMMERCE-AUTH", "tok-never-c3");
	fake.setReply("PUT", "/v1/broadcasts/9", put);
	fake.setReply("DELETE", "/v1/broadcasts/9", put);
	bool updated = false;
	API::updateNowLiving(platform.get(), "9", {},
			     [&updated](VTOAPITorvuShoppingType, const QByteArray &) { updated = true; }, &receiver,
			     {});
	auto removed = std::make_shared<FrameOutcome>();
	TorvuShoppingFrameAccess::remove(platform.get(), "/v1/broadcasts/9", okInto(removed), failInto(removed),
					 &receiver);
	ASSERT_TRUE(waitFor([&updated, removed] { return updated && removed->done(); }));
	EXPECT_EQ(platform->refreshed, QStringList{"tok-rotated-b2"});
}

// How a failure is classified: the kind the error handler is given, and
// what the caller gets after it.
TEST_F(TorvuShoppingFrameTest, FailureKindsTable)
{
	const struct {
		const char *name;
		int status;
		QByteArray body;
		QNetworkReply::NetworkError error;
		VTOAPITorvuShoppingType kind;
	} cases[] = {
		{"network error 99", 0, "", QNetworkReply::UnknownNetworkError, VTONetworkError},
		{"connection refused", 0, "", QNetworkReply::ConnectionRefusedError, VTONetworkError},
		{"no network error, 500", 500, "{}", QNetworkReply::NoError, VTOFailed},
		{"error 100, 500", 500, "{}", QNetworkReply::NetworkError(100), VTOFailed},
		{"401 no live right, number", 401, R"({"errorCode":1031})", QNetworkReply::AuthenticationRequiredError,
		 VTOFailed},
		{"401 no live right, text", 401, R"({"errorCode":"1031"})", QNetworkReply::AuthenticationRequiredError,
		 VTOFailed},
		{"401 other code", 401, R"({"errorCode":1030})", QNetworkReply::AuthenticationRequiredError,
		 VTOTokenExpired},
		{"401 empty", 401, "", QNetworkReply::AuthenticationRequiredError, VTOTokenExpired},
	};
	for (const auto &c : cases) {
		events.clear();
		platform->handled.clear();
		auto outcome = std::make_shared<FrameOutcome>();
		API::processRequestFailCallback(platform.get(), c.status, c.body, API::VTOGetLivingInfo, c.error,
						"/v1/broadcasts/1", &receiver, {}, failInto(outcome), {});
		ASSERT_TRUE(waitFor([outcome] { return outcome->done(); })) << c.name;
		ASSERT_EQ(platform->handled.size(), 1u) << c.name;
		EXPECT_EQ(platform->handled[0].kind, c.kind) << c.name;
		EXPECT_EQ(platform->handled[0].urlType, API::VTOGetLivingInfo) << c.name;
		EXPECT_EQ(platform->handled[0].data.extraValues.value("logContent"), "VTOGetLivingInfo") << c.name;
		EXPECT_EQ(platform->handled[0].data.urlPath, "/v1/broadcasts/1") << c.name;
		EXPECT_EQ(outcome->kind, VTOErrorHandled) << c.name;
		EXPECT_EQ(outcome->body, c.body) << c.name;
		EXPECT_EQ(events, (std::vector<std::string>{"handler", "fail"})) << c.name;
	}
	// Without a platform to hand it to, the caller gets the kind itself.
	auto outcome = std::make_shared<FrameOutcome>();
	API::processRequestFailCallback(nullptr, 401, "", API::VTOGetLivingInfo,
					QNetworkReply::AuthenticationRequiredError, "/v1/broadcasts/1", &receiver, {},
					failInto(outcome), {});
	ASSERT_TRUE(waitFor([outcome] { return outcome->done(); }));
	EXPECT_EQ(outcome->kind, VTOTokenExpired);
}

TEST_F(TorvuShoppingFrameTest, RealRepliesReachTheHandlerWithTheirKind)
{
	const struct {
		const char *name;
		TorvuShoppingReply reply;
		bool handled;
		VTOAPITorvuShoppingType kind;
	} cases[] = {
		{"500", TorvuShoppingReply::json({{"errorCode", "E500"}}, 500), true, VTOFailed},
		{"401 no live right", TorvuShoppingReply::json({{"errorCode", 1031}}, 401), true, VTOFailed},
		{"401 expired", TorvuShoppingReply::json({}, 401), true, VTOTokenExpired},
		{"204 without a body", TorvuShoppingReply{204, "", {}, 0, "application/json"}, false, VTONoContent},
		{"200 not json", TorvuShoppingReply{200, "plain", {}, 0, "text/plain"}, false, VTOFailed},
	};
	for (const auto &c : cases) {
		platform->handled.clear();
		fake.setReply("GET", k_living_path, c.reply);
		auto outcome = std::make_shared<FrameOutcome>();
		TorvuShoppingFrameAccess::get(platform.get(), k_living_path, true, okInto(outcome), failInto(outcome),
					      &receiver);
		ASSERT_TRUE(waitFor([outcome] { return outcome->done(); })) << c.name;
		EXPECT_EQ(outcome->fails, 1) << c.name;
		ASSERT_EQ(platform->handled.size(), c.handled ? 1u : 0u) << c.name;
		if (c.handled) {
			EXPECT_EQ(platform->handled[0].kind, c.kind) << c.name;
			EXPECT_EQ(outcome->kind, VTOErrorHandled) << c.name;
		} else {
			EXPECT_EQ(outcome->kind, c.kind) << c.name;
		}
	}
	// A 401 is an expired login for the handler's alert record.
	fake.setReply("GET", k_living_path, TorvuShoppingReply::json({}, 401));
	platform->handled.clear();
	auto outcome = std::make_shared<FrameOutcome>();
	TorvuShoppingFrameAccess::get(platform.get(), k_living_path, true, okInto(outcome), failInto(outcome),
				      &receiver);
	ASSERT_TRUE(waitFor([outcome] { return outcome->done(); }));
	ASSERT_EQ(platform->handled.size(), 1u);
	EXPECT_EQ(platform->handled[0].data.errorType, VTOErrorHandler::k_error_type_expired_login);
}

TEST_F(TorvuShoppingFrameTest, ConnectionRefusedIsANetworkError)
{
	fake.stop();
	auto outcome = std::make_shared<FrameOutcome>();
	TorvuShoppingFrameAccess::get(platform.get(), k_living_path, true, okInto(outcome), failInto(outcome),
				      &receiver);
	ASSERT_TRUE(waitFor([outcome] { return outcome->done(); }));
	ASSERT_EQ(platform->handled.size(), 1u);
	EXPECT_EQ(platform->handled[0].kind, VTONetworkError);
}

TEST_F(TorvuShoppingFrameTest, RequestPropertyLookupsTable)
{
	const QVariantMap noAlert{{ApiPropertyShowAlert, false}};
	const QVariantMap alertNoExpiry{{ApiPropertyShowAlert, true}, {ApiPropertyHandleTokenExpire, false}};
	const struct {
		const char *name;
		VTOTorvuShoppingApiProperties properties;
		VTOAPITorvuShoppingType kind;
		bool showAlert;
		bool handleExpiry;
	} cases[] = {
		{"empty map", {}, VTOFailed, true, true},
		{"empty entry for every kind", {{VTOAllTypes, {}}}, VTOFailed, false, true},
		{"empty entry for every kind, expired", {{VTOAllTypes, {}}}, VTOTokenExpired, false, true},
		{"every kind wins over the kind's own",
		 {{VTOAllTypes, noAlert}, {VTOFailed, alertNoExpiry}},
		 VTOFailed,
		 false,
		 true},
		{"the kind's own entry", {{VTOTokenExpired, alertNoExpiry}}, VTOTokenExpired, true, false},
		{"another kind's entry", {{VTOTokenExpired, alertNoExpiry}}, VTOFailed, true, true},
		{"empty entry of the kind", {{VTOFailed, {}}}, VTOFailed, false, true},
		{"fully silent",
		 {{VTOAllTypes, {{ApiPropertyShowAlert, false}, {ApiPropertyHandleTokenExpire, false}}}},
		 VTOTokenExpired,
		 false,
		 false},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(API::isShowApiAlert(c.kind, c.properties), c.showAlert) << c.name;
		EXPECT_EQ(API::isHandleTokenExpire(c.kind, c.properties), c.handleExpiry) << c.name;
	}
}

TEST_F(TorvuShoppingFrameTest, TheHandlerGetsTheCallersPropertiesAndNothingRunsForAGoneReceiver)
{
	fake.setReply("GET", k_living_path, TorvuShoppingReply::json({}, 500));
	const VTOTorvuShoppingApiProperties silent{{VTOAllTypes, {{ApiPropertyShowAlert, false}}}};
	auto outcome = std::make_shared<FrameOutcome>();
	TorvuShoppingFrameAccess::get(platform.get(), k_living_path, true, okInto(outcome), failInto(outcome),
				      &receiver, silent);
	ASSERT_TRUE(waitFor([outcome] { return outcome->done(); }));
	ASSERT_EQ(platform->handled.size(), 1u);
	EXPECT_EQ(platform->handled[0].properties, silent);

	// A receiver destroyed before the answer: neither the caller nor the handler hears of it.
	platform->handled.clear();
	TorvuShoppingReply slow = TorvuShoppingReply::json({}, 500);
	slow.delayMs = 300;
	fake.setReply("GET", k_living_path, slow);
	auto late = std::make_shared<FrameOutcome>();
	auto gone = std::make_unique<QObject>();
	TorvuShoppingFrameAccess::get(platform.get(), k_living_path, true, okInto(late), failInto(late), gone.get());
	gone.reset();
	// The fake answers one request at a time: the marker's answer comes after the first one's.
	fake.setReply("GET", k_refresh_path, TorvuShoppingReply::json({}));
	auto marker = std::make_shared<FrameOutcome>();
	TorvuShoppingFrameAccess::get(platform.get(), k_refresh_path, true, okInto(marker), failInto(marker),
				      &receiver);
	ASSERT_TRUE(waitFor([marker] { return marker->done(); }));
	EXPECT_FALSE(late->done());
	EXPECT_TRUE(platform->handled.empty());
}

TEST_F(TorvuShoppingFrameTest, ErrorBodyReaderTakesTheFirstKeyPresent)
{
	const struct {
		const char *body;
		const char *code;
		const char *message;
	} cases[] = {
		{R"({"code": 12, "rtn_msg": "store busy"})", "12", "store busy"},
		{R"({"errorCode": "E7", "code": "C1", "errorMessage": "first", "message": "second"})", "E7", "first"},
		{R"({"rtn_cd": "R3", "message": "later"})", "R3", "later"},
		{"not json", "(before)", "(before)"},
	};
	for (const auto &c : cases) {
		QString code = "(before)", message = "(before)";
		API::getErrorCodeMessage(c.body, code, message);
		EXPECT_EQ(code, c.code) << c.body;
		EXPECT_EQ(message, c.message) << c.body;
	}
}

TEST_F(TorvuShoppingFrameTest, SuccessLinesNameTheCallAndNoLineHoldsATokenCookieOrDeviceId)
{
	fake.setReply("GET", k_living_path, TorvuShoppingReply::json({}));
	fake.setReply("GET", k_refresh_path, TorvuShoppingReply::json({}, 401));
	for (const auto &[path, type] :
	     {std::pair{k_living_path, API::VTOGetLivingInfo}, std::pair{k_living_path, API::VTOProductSearchByTag},
	      std::pair{k_refresh_path, API::VTORefreshToken}}) {
		auto outcome = std::make_shared<FrameOutcome>();
		TorvuShoppingFrameAccess::get(platform.get(), path, true, okInto(outcome), failInto(outcome), &receiver,
					      {}, type);
		ASSERT_TRUE(waitFor([outcome] { return outcome->done(); }));
	}
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "Torvu Shopping Live get living info success"), 0);
	// A search logs with an empty name: two blanks.
	EXPECT_GE(vto::test::indexOfMessage(records, "Torvu Shopping Live  success"), 0);
	EXPECT_GE(vto::test::indexOfMessage(records,
					    "Torvu Shopping Live get torvushopping user info invalid access token"),
		  0);
	EXPECT_EQ(vto::test::secretsInJournals({{"token", k_token.toStdString()},
						{"cookie", k_cookie.toStdString()},
						{"device id", platform->getDeviceId().toStdString()}}),
		  std::vector<std::string>{});
}

} // namespace
} // namespace torvushopping_test
