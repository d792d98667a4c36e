// The login after a browser sign-in, the terms-agreement join and the saving
// of a login into the user cache.

#include "journal-records.hpp"
#include "session-test-support.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/ui/VTOTermsOfAgreeView.h"

#include <harness/test-env.h>
#include <libwebfetch/request.h>
#include <velto-backend/backend.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>

namespace login_test {
namespace {

const QString k_join_path = "/velto_pc/velto-auth-api/auth/zorp/v1/joinLogin";
const QByteArray k_login_reply =
	R"({"userCode":"5521","hashedUserCode":"Hr-5521bb","token":"tok-login-6666ffff","nickname":"ann"})";
// Only the second line may be taken: the first has the name in lower case and the third repeats
// it. Ignoring case or keeping the last match would therefore save a wrong value.
const QList<QByteArray> k_login_cookies{
	"Set-Cookie: quib_ses=lower-case-not-it; Path=/",
	"Set-Cookie: QUIB_SES=ses-first-7777gggg; Path=/; HttpOnly",
	"Set-Cookie: QUIB_SES=ses-second-8888hhhh; Path=/",
};

// What the service's redirect handed the browser.
const QString k_code = "sc-oauth-code-4545";
const QString k_state = "ss-oauth-state-5656";

// The tests compare the resulting Cookie header as one string, so the order here matters.
QList<QNetworkCookie> browser_cookies()
{
	return {QNetworkCookie("SSO", "sso-9999iiii"), QNetworkCookie("lang", "ko")};
}

// Sends the same login through five replies and checks the request, the alerts and the saved cache
// each time. The 201 reply has the same good body as the 200, so its status alone must make it
// fail; "[1,2]" is valid JSON but not an object.
TEST_F(SessionTest, OnlyStatus200CompletesTheBrowserLogin)
{
	struct Case {
		const char *what;
		int status;
		QByteArray body;
		bool ok;
		int alertsShown;
	};
	const Case cases[] = {
		{"200", 200, k_login_reply, true, 0},
		{"201", 201, k_login_reply, false, 1},
		{"204", 204, {}, false, 1},
		{"500", 500, R"({"code":1,"message":"down"})", false, 1},
		{"200 that is no JSON object", 200, "[1,2]", false, 1},
	};
	useStub();
	handler()->setLoginName("TORVU Cloud B2B");
	// Set once for all cases: clearing the stored login in the loop must not take away the access
	// token and service id that each request body has to carry.
	handler()->setZRB2BSignIn(
		"svc-31", "Acme Cloud", "https://auth.invalid/acme",
		{{"access_token", "zat-aaaa1111"}, {"refresh_token", "zrt-bbbb2222"}, {"expires_in", 3600}});
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The cases after the 200 expect no cache file, so the login it saved must be gone by
		// then.
		VTOLoginUserInfo::instance()->clearLoginInfo();
		alerts.clear();
		// Failing replies carry the session cookie as well, which would expose a handler that
		// saved it before looking at the status.
		stub->answer(k_join_path, {c.status, c.body, "application/json", k_login_cookies});
		// The stub's record grows across the cases. Skipping the earlier requests leaves those of
		// this call, and the size check below also rules out a silent retry.
		const int before = int(stub->requestsTo(k_join_path).size());

		// The address carries the code and the state so that the journal search at the end has
		// something to find. The fragment must be dropped before signing, since it is not part of
		// an HTTP request and the stub checks the signature over what it received.
		const bool ok = handler()->getVeltoUserInfoFromRemote(browser_cookies(),
								      stub->baseUrl() + k_join_path +
									      "?from=browser&code=" + k_code +
									      "&state=" + k_state + "#fragment",
								      vto::http::Request::Post);

		EXPECT_EQ(ok, c.ok);
		EXPECT_EQ(alerts.size(), c.alertsShown);
		const QList<StubRequest> sent = stub->requestsTo(k_join_path).mid(before);
		ASSERT_EQ(sent.size(), 1);
		EXPECT_EQ(sent[0].method, "POST");
		EXPECT_TRUE(sent[0].signatureOk) << "signed without the fragment: " << sent[0].url.toStdString();
		EXPECT_EQ(QUrlQuery(QUrl(QString::fromUtf8(sent[0].url))).queryItemValue("from"), "browser");
		EXPECT_EQ(sent[0].headers.value("cookie"), "SSO=sso-9999iiii; lang=ko");
		EXPECT_EQ(sent[0].headers.value("content-type"), "application/json");
		EXPECT_EQ(sent[0].headers.value("x-velto-device"), "Linux OS");
		EXPECT_EQ(sent[0].headers.value("x-velto-cc"), "KR");
		// Compared as objects, so the order of the keys does not matter, but agreement must be the
		// boolean false and not a text.
		EXPECT_EQ(
			QJsonDocument::fromJson(sent[0].body).object(),
			(QJsonObject{{"accessToken", "zat-aaaa1111"}, {"serviceId", "svc-31"}, {"agreement", false}}));

		if (!c.ok) {
			EXPECT_FALSE(QFileInfo::exists(userCachePath())) << "nothing saved";
			continue;
		}
		const QJsonObject saved = userCacheOnDisk();
		EXPECT_EQ(saved.value("token").toString(), "tok-login-6666ffff");
		EXPECT_EQ(saved.value("QUIB_SES").toString(), "QUIB_SES=ses-first-7777gggg");
		EXPECT_EQ(saved.value("login_name").toString(), "TORVU Cloud B2B");
		EXPECT_EQ(VTOLoginUserInfo::instance()->getToken(), "tok-login-6666ffff");
	}
	// One success over all five cases: a failing reply must not log it too.
	EXPECT_EQ(countMessages("get velto user info success!"), 1);
	// Searched after the loop so that the lines logged by failures are covered as well as those of
	// the successful login.
	EXPECT_EQ(vto::test::secretsInJournals({{"the code", k_code.toStdString()},
						{"the state", k_state.toStdString()},
						{"the browser's cookie", "sso-9999iiii"},
						{"the session cookie", "ses-first-7777gggg"},
						{"the login token", "tok-login-6666ffff"},
						{"the cloud access token", "zat-aaaa1111"},
						{"the cloud refresh token", "zrt-bbbb2222"}}),
		  std::vector<std::string>{});
}

// Each failure returns false, sends one signed GET and leaves no cache file. Declined terms and a
// time-out are only logged, while another back-end code shows one alert; its null log text means
// that no message is checked.
TEST_F(SessionTest, TheSocialLoginIsAGetAndItsFailuresEndQuietlyOrWithTheirAlert)
{
	useBackend(500);
	handler()->setLoginName("Twitch");
	const QString path = "/velto_pc/velto-auth-api/auth/sns/twitch/login";
	struct Case {
		const char *what;
		vto::backend::ScriptedReply reply;
		int alertsShown;
		const char *logged;
	};
	const Case cases[] = {
		{"terms not agreed", {400, R"({"code":11504})"}, 0, "http respose error! user need agree term"},
		{"time-out", {200, {}, 0, true}, 0, "request login init info time out"},
		{"another back-end code", {400, R"({"code":11001})"}, 1, nullptr},
	};
	// The terms the first case asks for are declined.
	QTimer decline;
	// The terms window opens during the login call, so it has to be closed from the event loop
	// running inside that call. The timer repeats because the moment the window appears is not
	// known.
	QObject::connect(&decline, &QTimer::timeout, [] {
		for (QWidget *widget : QApplication::topLevelWidgets()) {
			// Windows that are not visible are passed over; a result of 0 is what QDialog calls
			// rejected.
			if (auto *terms = qobject_cast<VTOTermsOfAgreeView *>(widget); terms && terms->isVisible())
				terms->done(0);
		}
	});
	decline.start(20);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		// Clearing first keeps a reply left from one case from answering the next.
		backend.clearScripts();
		backend.script(path, {c.reply});
		const int before = int(backend.requestsTo(path).size());

		EXPECT_FALSE(handler()->getVeltoUserInfoFromRemote(browser_cookies(), backend.baseUrl() + path,
								   vto::http::Request::Get));

		const auto sent = backend.requestsTo(path).mid(before);
		ASSERT_EQ(sent.size(), 1);
		EXPECT_EQ(sent[0].method, "GET");
		EXPECT_TRUE(sent[0].signatureOk);
		EXPECT_EQ(alerts.size(), c.alertsShown);
		if (c.logged) {
			EXPECT_TRUE(hasMessage(c.logged));
		}
		EXPECT_FALSE(QFileInfo::exists(userCachePath()));
	}
	// Exactly one refusal, so the other two cases never asked for the terms.
	EXPECT_EQ(countMessages("user select donot agree term."), 1);
}

// Calls the join request through the test access, with a ready-made body and the cookies packed in
// a QVariant. With the Google login a bad status is only logged; with the cloud login the 500 also
// raises an alert, and its log line quotes the code and message of the reply.
TEST_F(SessionTest, OnlyStatus200CompletesTheTermsJoin)
{
	const QString path = "/velto_pc/velto-auth-api/auth/sns/v2/joinLogin";
	struct Case {
		const char *what;
		int status;
		QByteArray body;
		QString loginName;
		bool ok;
		int alertsShown;
		const char *logged;
	};
	const Case cases[] = {
		{"200", 200, k_login_reply, "Google", true, 0, "get velto user info success!"},
		{"201", 201, k_login_reply, "Google", false, 0, "velto login failed"},
		{"204", 204, {}, "Google", false, 0, "velto login failed"},
		{"500 of the cloud-B2B login", 500, R"({"code":7,"message":"busy"})", "TORVU Cloud B2B", false, 1,
		 "get velto user info error code =7, messgae = busy"},
	};
	useStub();
	// Compared byte for byte with what the stub receives, so the handler must pass it on without
	// parsing and rewriting it.
	const QByteArray body = R"({"accessToken":"g-token","snsCd":"google","agreement":"true"})";
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		VTOLoginUserInfo::instance()->clearLoginInfo();
		alerts.clear();
		handler()->setLoginName(c.loginName);
		stub->answer(path, {c.status, c.body, "application/json", k_login_cookies});
		const int before = int(stub->requestsTo(path).size());
		// "velto login failed" belongs to two cases, so by the third one the journal already holds
		// it. Only a rise of exactly one shows that this call logged it.
		const int logged = countMessages(c.logged);

		EXPECT_EQ(VTOLoginDataHandlerTestAccess::requestPrivacy(handler(), stub->baseUrl() + path, body,
									QVariant::fromValue(browser_cookies())),
			  c.ok);

		const QList<StubRequest> sent = stub->requestsTo(path).mid(before);
		ASSERT_EQ(sent.size(), 1);
		EXPECT_EQ(sent[0].method, "POST");
		EXPECT_TRUE(sent[0].signatureOk);
		EXPECT_EQ(sent[0].body, body);
		EXPECT_EQ(sent[0].headers.value("cookie"), "SSO=sso-9999iiii; lang=ko");
		EXPECT_EQ(alerts.size(), c.alertsShown);
		EXPECT_EQ(countMessages(c.logged), logged + 1);
		EXPECT_EQ(QFileInfo::exists(userCachePath()), c.ok);
	}
}

// Saves the same reply twice, first as a Google login with a cookie list, then as a cloud login
// without one, and checks the cache file, the store and the journal.
TEST_F(SessionTest, ASavedLoginHoldsTheReplyItsSessionCookieAndForTheCloudItsTokens)
{
	const QJsonObject reply = QJsonDocument::fromJson(k_login_reply).object();
	const QList<QNetworkCookie> setCookie{QNetworkCookie("quib_ses", "lower-1111"),
					      QNetworkCookie("QUIB_SES", "ses-first-2222"),
					      QNetworkCookie("QUIB_SES", "ses-second-3333")};

	handler()->setLoginName("Google");
	handler()->saveVeltoUserInfo(reply, QVariant::fromValue(setCookie));
	// The file must equal the reply plus these two keys, so a cloud field saved for a Google login
	// would fail here.
	QJsonObject expected = reply;
	expected.insert("QUIB_SES", "QUIB_SES=ses-first-2222");
	expected.insert("login_name", "Google");
	EXPECT_EQ(userCacheOnDisk(), expected);
	// The file is open to its owner alone, and so is its folder.
	EXPECT_EQ(fileMode(userCachePath()), 0600);
	EXPECT_EQ(fileMode(QFileInfo(userCachePath()).path()), 0700);
	VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	EXPECT_EQ(store->getToken(), "tok-login-6666ffff") << "the store read it back";
	EXPECT_TRUE(store->isOwnLogin());

	handler()->setLoginName("TORVU Cloud B2B");
	handler()->setZRB2BSignIn(
		"svc-31", "Acme Cloud", "https://auth.invalid/acme",
		{{"access_token", "zat-aaaa1111"}, {"refresh_token", "zrt-bbbb2222"}, {"expires_in", 3600}});
	// The lifetime of 3600 seconds is saved as a point in time: saved at second 1000, it would
	// read 4600. The clock may tick during the save, hence a range from two readings.
	const qint64 before = QDateTime::currentSecsSinceEpoch();
	// A text in place of the cookie list must yield no session cookie. Its absence below also
	// shows that the one from the first save was not carried over.
	handler()->saveVeltoUserInfo(reply, QVariant(QStringLiteral("not a cookie list")));
	const qint64 after = QDateTime::currentSecsSinceEpoch();
	const QJsonObject cloud = userCacheOnDisk();
	EXPECT_FALSE(cloud.contains("QUIB_SES"));
	EXPECT_EQ(cloud.value("login_name").toString(), "TORVU Cloud B2B");
	EXPECT_EQ(cloud.value("ZORP_access_token").toString(), "zat-aaaa1111");
	EXPECT_EQ(cloud.value("ZORP_refresh_token").toString(), "zrt-bbbb2222");
	EXPECT_GE(cloud.value("ZORP_expires_in").toInteger(), before + 3600);
	EXPECT_LE(cloud.value("ZORP_expires_in").toInteger(), after + 3600);
	EXPECT_EQ(cloud.value("ZORP_service_id").toString(), "svc-31");
	EXPECT_EQ(cloud.value("ZORP_service_name").toString(), "Acme Cloud");
	EXPECT_EQ(cloud.value("ZORP_service_auth_url").toString(), "https://auth.invalid/acme");
	EXPECT_EQ(store->getZORPServiceName(), "Acme Cloud");

	// Later records name the user.
	logMarker("session test marker");
	const vto::test::Record marker = vto::test::findMessage(vto::test::journalRecords(), "session test marker");
	ASSERT_FALSE(marker.is_null());
	EXPECT_EQ(marker["global"]["userId"], "5521");
	EXPECT_EQ(marker["global"]["hashedUserId"], "Hr-5521bb");
	const std::string log = journalText();
	// Covers both saves: the session cookie comes from the first, the two cloud tokens from the
	// second.
	for (const char *secret : {"tok-login-6666ffff", "ses-first-2222", "zat-aaaa1111", "zrt-bbbb2222"})
		EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

} // namespace
} // namespace login_test
