// Google sign-in: the loopback listener that receives the browser's
// redirect, the code exchange with its PKCE verifier, the join-login with
// its terms step, and what is saved.

#include "journal-records.hpp"
#include "session-test-support.hpp"

#include "common/VTOWebPageOpener.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"
#include "velto-login/ui/VTOTermsOfAgreeView.h"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <velto-backend/backend.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

namespace login_test {
namespace {

// The stub serves the token exchange and the join-login under these two paths, so one server plays
// both the sign-in provider and the back end.
const QString k_token_path = "/token";
const QString k_join_path = "/velto_pc/velto-auth-api/auth/sns/v2/joinLogin";
const QByteArray k_client_id = "4242-abcdefghijklmnopqrstuvwxyz012345.apps.example";
const QByteArray k_client_secret = "Sx-test-secret-0123456789";
const QByteArray k_access_token = "ya29.google-access-5151";
// As the redirect carries it: percent-encoded.
const QByteArray k_code = "4%2F0AbcOAuth-code-7788";
// Both token and userCode are present; OtherJoinAndExchangeAnswersFail shows that a 200 without
// the token is refused.
const QByteArray k_join_reply =
	R"({"userCode":"7301","hashedUserCode":"Hg-7301cc","token":"tok-google-4444dddd","nickname":"gia"})";
// Two cookies of the same name on purpose: the saved record must hold the first one,
// ses-google-3333cccc. These are whole header lines, name included.
const QList<QByteArray> k_join_cookies{
	"Set-Cookie: QUIB_SES=ses-google-3333cccc; Path=/; HttpOnly",
	"Set-Cookie: QUIB_SES=ses-later-2222bbbb; Path=/",
};

// Answers the terms dialog when it shows: before with the test's change
// (such as the stub's next answer), then with the given result.
class TermsAnswerer {
public:
	// Polls from a timer, because the code under test waits inside the modal dialog and only its
	// event loop still runs. The object must exist before the dialog opens.
	TermsAnswerer(int result, std::function<void()> before = {}) : result(result), before(std::move(before))
	{
		QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
		timer.start(20);
	}
	int shown = 0;
	std::optional<QString> kind;

private:
	void poll()
	{
		for (QWidget *widget : QApplication::topLevelWidgets()) {
			auto *terms = qobject_cast<VTOTermsOfAgreeView *>(widget);
			// Skips views that are hidden or already closed, so one dialog is counted once.
			if (!terms || !terms->isVisible() || !terms->isModal())
				continue;
			++shown;
			// Runs before done(), since closing the dialog lets the waiting code send its next
			// request, and the stub must have the new answer by then.
			if (before)
				before();
			terms->done(result);
			return;
		}
	}
	int result;
	std::function<void()> before;
	QTimer timer;
};

// Runs the sign-in without a browser: opened URLs are collected in a list, the stub answers the
// HTTP calls, and send() plays the browser's redirect to the listener.
class GoogleLoginTest : public SessionTest {
protected:
	void SetUp() override
	{
		SessionTest::SetUp();
		// A throwaway install tree. The application directory is set to its bin/64bit, and the two
		// result pages lie under data/ of the same tree, so the code finds them as it would in an
		// installation.
		const QString install = vto::test::makeTempDir("install");
		ASSERT_TRUE(QDir().mkpath(install + "/bin/64bit"));
		vto_set_app_dir_override(install + "/bin/64bit");
		const QString pages = install + "/data/velto-studio/webpage/";
		// The placeholder stands twice in this page, so that replacing only its first occurrence
		// is noticed.
		ASSERT_TRUE(vto::test::writeFile(pages + "login.html", "<p>signed in, lang=$(lang)/$(lang)</p>"));
		ASSERT_TRUE(vto::test::writeFile(pages + "loginFail.html", "<p>not signed in, lang=$(lang)</p>"));
		setLanguage("ko-KR");
		useGoogle(QByteArray(k_client_secret));
		vto::NetworkState::instance()->reportAvailability(true);
		// Returning true tells the caller that the page was opened; the URL is kept for the test
		// to read the state and challenge from.
		vto::setWebPageOpener([this](const QUrl &url) {
			opened.append(url);
			return true;
		});
	}
	void TearDown() override
	{
		// The opener captures this fixture, so it is removed before the fixture is destroyed.
		vto::setWebPageOpener({});
		vto_set_app_dir_override(QString());
		SessionTest::TearDown();
	}

	void useGoogle(const QByteArray &secret)
	{
		// Points the back end, the token URL and the authorization page at the stub. The request
		// timeout of 5 seconds stays below the 10 seconds the tests wait for a result. An empty
		// secret still writes its key, with no value.
		useSettings("[backend]\nbase_url=" + stub->baseUrl().toUtf8() +
			    "\ngateway_key=" + vto::backend::testGatewayKey() +
			    "\nnet_request_timeout_ms=5000\n[google]\ntoken_url=" + stub->baseUrl().toUtf8() +
			    "/token\nauth_url=" + stub->baseUrl().toUtf8() +
			    "/o/oauth2/v2/auth\nclient_id=" + k_client_id + "\nclient_secret=" + secret + "\n");
	}

	// The full success path by default. Tests that expect a failure earlier on also use it, so a
	// request that should not happen would succeed and be noticed.
	void answerTokenAndJoin(int joinStatus = 200, const QByteArray &joinBody = k_join_reply)
	{
		stub->answer(k_token_path, {200, R"({"access_token":")" + k_access_token + R"(","expires_in":3599})"});
		stub->answer(k_join_path, {joinStatus, joinBody, "application/json", k_join_cookies});
	}

	// One request line (and the headers a browser sends) to the listener;
	// what came back once the listener closed the connection, or nullopt
	// when it stayed open for waitMs.
	std::optional<QByteArray> send(const QString &address, const QByteArray &requestLine, int waitMs = 3000)
	{
		QTcpSocket socket;
		// value() returns an empty string for a missing part, so an empty address, as after the
		// listener has ended, becomes port 0 and ends in the marker below.
		const QStringList hostPort = address.split(':');
		socket.connectToHost(hostPort.value(0), quint16(hostPort.value(1).toUInt()));
		// qWaitFor keeps the event loop running, so objects living in the test's thread can accept
		// and answer the connection in the meantime.
		if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000))
			return QByteArray("<not connected>");
		socket.write(requestLine + "\r\nHost: " + address.toUtf8() + "\r\nAccept: text/html\r\n\r\n");
		QByteArray answer;
		const bool closed = QTest::qWaitFor(
			[&] {
				// Read on each turn of the wait, so that the data is collected while the
				// connection is still open.
				answer += socket.readAll();
				return socket.state() == QAbstractSocket::UnconnectedState;
			},
			waitMs);
		answer += socket.readAll();
		// The two silent outcomes differ: nullopt means that the connection stayed open for
		// waitMs, an empty array that it was closed without an answer.
		if (!closed)
			return std::nullopt;
		return answer;
	}

	QList<QUrl> opened;
};

// The S256 transform of PKCE: SHA-256 of the verifier in URL-safe base64 without padding. The
// 32-byte digest always becomes 43 characters.
QByteArray s256(const QByteArray &verifier)
{
	return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
		.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Matches the dynamic property "name", not the object name, and returns null if no button carries
// it.
QPushButton *platform_button(QWidget *view, const QString &name)
{
	for (QPushButton *button : view->findChildren<QPushButton *>()) {
		if (button->property("name").toString() == name)
			return button;
	}
	return nullptr;
}

TEST_F(GoogleLoginTest, TheRedirectWithCodeAndStateSignsInAndEndsTheLoginDialog)
{
	answerTokenAndJoin();
	QDialog loginDialog;
	auto *stack = new QStackedWidget(&loginDialog);
	VTOSelectLoginPlatformView view;
	// The stack belongs to the login dialog, and through it the view can end that dialog once the
	// sign-in is complete.
	view.setPageStack(stack);
	QPushButton *google = platform_button(&view, "Google");
	ASSERT_NE(google, nullptr);
	google->click();

	// Address and state are read right after the click, while the listener is up; the address is
	// empty again once the sign-in is over.
	const QString address = view.loopbackAddress();
	ASSERT_TRUE(address.startsWith("127.0.0.1:")) << address.toStdString();
	const QString state = view.loopbackState();
	// At least 128 random bits in URL-safe text.
	EXPECT_GE(state.size(), 22);
	EXPECT_FALSE(state.contains(QRegularExpression("[^A-Za-z0-9_-]")));

	ASSERT_EQ(opened.size(), 1);
	const QUrl authorize = opened[0];
	EXPECT_EQ(authorize.path(), "/o/oauth2/v2/auth");
	// The encoded text is needed to see how the blank travels: as %20 and not as a plus sign.
	const QString rawQuery = authorize.query(QUrl::FullyEncoded);
	EXPECT_TRUE(rawQuery.contains("scope=profile%20email")) << rawQuery.toStdString();
	const QUrlQuery query(authorize);
	EXPECT_EQ(query.queryItemValue("client_id", QUrl::FullyDecoded), k_client_id);
	// The port is part of the redirect address, so it has to be the one the listener really has.
	EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
		  "http://" + address + "/oauth2/callback/google");
	EXPECT_EQ(query.queryItemValue("response_type"), "code");
	EXPECT_EQ(query.queryItemValue("state", QUrl::FullyDecoded), state);
	EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");
	const QString challenge = query.queryItemValue("code_challenge", QUrl::FullyDecoded);
	// This URL is opened in a browser, so the secret may only appear in the later exchange, which
	// goes directly to the token URL.
	EXPECT_FALSE(query.hasQueryItem("client_secret"));

	const std::optional<QByteArray> answer =
		send(address, "GET /oauth2/callback/google?code=" + k_code + "&state=" + state.toUtf8() + " HTTP/1.1");
	ASSERT_TRUE(answer.has_value());
	// Compared as a whole, so nothing may stand before or after the page. "ko-KR" becomes "ko" in
	// both placeholders.
	EXPECT_EQ(*answer, "HTTP/1.1 200 OK\nContent-Type: text/html; charset=UTF-8\n\n"
			   "<p>signed in, lang=ko/ko</p>");

	// 1 is QDialog::Accepted. It comes after the browser has its page, since exchange and
	// join-login still follow the redirect.
	ASSERT_TRUE(QTest::qWaitFor([&] { return loginDialog.result() == 1; }, 10000));

	const auto exchanges = stub->requestsTo(k_token_path);
	ASSERT_EQ(exchanges.size(), 1);
	const StubRequest &exchange = exchanges[0];
	EXPECT_EQ(exchange.method, "POST");
	// Nothing of the exchange travels in its URL.
	EXPECT_EQ(QUrl(QString::fromLatin1(exchange.url)).path(), "/token");
	EXPECT_FALSE(QUrl(QString::fromLatin1(exchange.url)).hasQuery());
	EXPECT_EQ(exchange.headers.value("content-type"), "application/x-www-form-urlencoded");
	// The body is form-encoded, which has the shape of a URL query, so QUrlQuery can take it
	// apart.
	QUrlQuery form(QString::fromLatin1(exchange.body));
	// The redirect carries "4%2F0..." and the exchange must stand for "4/0...". A code encoded a
	// second time would arrive as "4%252F0..." and decode to the wrong text.
	EXPECT_EQ(form.queryItemValue("code", QUrl::FullyDecoded), QUrl::fromPercentEncoding(k_code));
	EXPECT_EQ(form.queryItemValue("client_id", QUrl::FullyDecoded), k_client_id);
	EXPECT_EQ(form.queryItemValue("client_secret", QUrl::FullyDecoded), k_client_secret);
	// OAuth requires the same redirect address here as in the authorization request, so it is
	// compared with the same expression as above.
	EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded),
		  "http://" + address + "/oauth2/callback/google");
	EXPECT_EQ(form.queryItemValue("grant_type"), "authorization_code");
	const QByteArray verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded).toLatin1();
	// 43 characters is the shortest verifier PKCE allows.
	EXPECT_GE(verifier.size(), 43);
	// Ties both halves together: the challenge from the opened URL must be the hash of the
	// verifier sent with the exchange.
	EXPECT_EQ(QString::fromLatin1(s256(verifier)), challenge);

	const auto joins = stub->requestsTo(k_join_path);
	ASSERT_EQ(joins.size(), 1);
	EXPECT_TRUE(joins[0].signatureOk);
	const QJsonObject joinBody = QJsonDocument::fromJson(joins[0].body).object();
	// The first join-login carries no agreement; that field is added only after the terms step.
	EXPECT_EQ(joinBody, (QJsonObject{{"accessToken", QString(k_access_token)}, {"snsCd", "google"}}));

	const QJsonObject saved = userCacheOnDisk();
	EXPECT_EQ(fileMode(userCachePath()), 0600);
	EXPECT_EQ(saved.value("QUIB_SES").toString(), "QUIB_SES=ses-google-3333cccc");
	EXPECT_EQ(saved.value("login_name").toString(), "Google");
	EXPECT_EQ(saved.value("token").toString(), "tok-google-4444dddd");
	for (const QString &key : saved.keys())
		EXPECT_FALSE(key.startsWith("ZORP_")) << key.toStdString();
	EXPECT_EQ(VTOLoginUserInfo::instance()->getToken(), "tok-google-4444dddd");
	EXPECT_EQ(handler()->getLoginName(), "Google");
	// An empty address shows that the listener is gone, so a repeated redirect finds nobody.
	EXPECT_TRUE(view.loopbackAddress().isEmpty());

	// The code is searched for in its decoded form, while state, verifier and tokens are plain
	// text already. The expected result is an empty list.
	EXPECT_EQ(vto::test::secretsInJournals({{"the code", QUrl::fromPercentEncoding(k_code).toStdString()},
						{"the state", state.toStdString()},
						{"the client secret", k_client_secret.toStdString()},
						{"the access token", k_access_token.toStdString()},
						{"the verifier", verifier.toStdString()},
						{"the session cookie", "ses-google-3333cccc"},
						{"the login token", "tok-google-4444dddd"}}),
		  std::vector<std::string>{});
}

TEST_F(GoogleLoginTest, WithoutASecretConfiguredTheExchangeSendsNone)
{
	// Replaces the settings of SetUp before the view is created.
	useGoogle({});
	answerTokenAndJoin();
	VTOSelectLoginPlatformView view;
	// Stays empty until the callback runs, which keeps "not called yet" apart from "called with
	// false".
	std::optional<bool> result;
	view.loginWithGoogle([&](bool ok, const QJsonObject &) { result = ok; });
	ASSERT_TRUE(send(view.loopbackAddress(),
			 "GET /oauth2/callback/google?code=abc&state=" + view.loopbackState().toUtf8() + " HTTP/1.1")
			    .has_value());
	ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
	EXPECT_TRUE(*result);
	const auto exchanges = stub->requestsTo(k_token_path);
	ASSERT_EQ(exchanges.size(), 1);
	// The field must be missing altogether; an empty client_secret would still be found here.
	EXPECT_FALSE(QUrlQuery(QString::fromLatin1(exchanges[0].body)).hasQueryItem("client_secret"));
}

TEST_F(GoogleLoginTest, ARedirectWithoutCodeOrMatchingStateGetsTheFailurePageAndNoExchange)
{
	// Both calls would succeed, so a redirect accepted by mistake shows as a request at the token
	// path or as a saved user.
	answerTokenAndJoin();
	struct Case {
		const char *what;
		QByteArray query; // %STATE% is the listener's state
	};
	// The first two fail on the state although they bring a code; the last two have the right
	// state but no usable code. Both parts are therefore checked on their own.
	const Case cases[] = {
		{"another state", "code=abc&state=not-the-one"},
		{"no state", "code=abc"},
		{"denied by the user", "error=access_denied&state=%STATE%"},
		{"empty code", "code=&state=%STATE%"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A failed redirect also ends the sign-in, so each case needs a listener of its own.
		VTOSelectLoginPlatformView view;
		std::optional<bool> result;
		view.loginWithGoogle([&](bool ok, const QJsonObject &) { result = ok; });
		QByteArray query = c.query;
		query.replace("%STATE%", view.loopbackState().toUtf8());
		const std::optional<QByteArray> answer =
			send(view.loopbackAddress(), "GET /oauth2/callback/google?" + query + " HTTP/1.1");
		ASSERT_TRUE(answer.has_value());
		// Only the end is compared: the blank line that closes the headers and then the failure
		// page with its language filled in.
		EXPECT_TRUE(answer->endsWith("\n\n<p>not signed in, lang=ko</p>")) << answer->toStdString();
		ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
		EXPECT_FALSE(*result);
	}
	EXPECT_TRUE(stub->requestsTo(k_token_path).isEmpty());
	EXPECT_FALSE(QFileInfo::exists(userCachePath()));
}

TEST_F(GoogleLoginTest, OtherRequestsGetNoAnswerAndTheListenerKeepsWaiting)
{
	answerTokenAndJoin();
	VTOSelectLoginPlatformView view;
	std::optional<bool> result;
	view.loginWithGoogle([&](bool ok, const QJsonObject &) { result = ok; });
	const QString address = view.loopbackAddress();
	const QByteArray state = view.loopbackState().toUtf8();
	// The last two carry a valid code and state, so it is the request line that rules them out: a
	// path that merely starts like the right one, and a second blank after GET.
	const QByteArray ignored[] = {
		"GET /favicon.ico HTTP/1.1",
		"GET /oauth2/callback/googlex?code=abc&state=" + state + " HTTP/1.1",
		"GET  /oauth2/callback/google?code=abc&state=" + state + " HTTP/1.1",
	};
	for (const QByteArray &line : ignored) {
		SCOPED_TRACE(line.toStdString());
		// Closed unanswered after its idle time; nothing is sent meanwhile.
		const std::optional<QByteArray> answer = send(address, line, 8000);
		ASSERT_TRUE(answer.has_value());
		EXPECT_EQ(*answer, QByteArray());
	}
	EXPECT_FALSE(result.has_value());
	// Still listening on the same port, and the state is still good: the request below uses both
	// and signs in.
	EXPECT_EQ(view.loopbackAddress(), address);

	const std::optional<QByteArray> answer =
		send(address, "GET /oauth2/callback/google?code=abc&state=" + state + " HTTP/1.1");
	ASSERT_TRUE(answer.has_value());
	EXPECT_TRUE(answer->endsWith("<p>signed in, lang=ko/ko</p>"));
	ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
	EXPECT_TRUE(*result);
}

TEST_F(GoogleLoginTest, ASecondClickReopensTheSamePageAndAFinishedListenerIsReplaced)
{
	answerTokenAndJoin();
	VTOSelectLoginPlatformView view;
	std::optional<bool> result;
	view.loginWithGoogle([&](bool ok, const QJsonObject &) { result = ok; });
	// While a listener waits, a second click opens the same URL again, state and challenge
	// included, so either browser tab can finish the sign-in.
	view.loginWithGoogle([&](bool ok, const QJsonObject &) { result = ok; });
	ASSERT_EQ(opened.size(), 2);
	EXPECT_EQ(opened[0], opened[1]);
	const QString first = view.loopbackAddress();
	// Has no code and a wrong state, so it fails the sign-in and ends this listener.
	ASSERT_TRUE(send(first, "GET /oauth2/callback/google?state=x HTTP/1.1").has_value());
	ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));

	view.loginWithGoogle([&](bool ok, const QJsonObject &) { result = ok; });
	ASSERT_EQ(opened.size(), 3);
	EXPECT_FALSE(view.loopbackAddress().isEmpty());
	// The states are compared and not the addresses, because the system may hand out the same port
	// again.
	EXPECT_NE(QUrlQuery(opened[2]).queryItemValue("state"), QUrlQuery(opened[0]).queryItemValue("state"));
}

// The join-login's answers: a terms step, a refusal, another status.
TEST_F(GoogleLoginTest, TheJoinLoginsTermsStepResendsWithTheAgreementAndTheFirstCookies)
{
	// The same code 10000 with status 202 that starts the terms step; with 10001 the join-login
	// simply fails.
	const QByteArray termsNeeded = R"({"code":10000,"message":"terms"})";
	const QList<QByteArray> firstCookies{"Set-Cookie: QUIB_CHK=chk-first-1111; Path=/"};
	struct Case {
		const char *what;
		int termsAnswer;
		StubAnswer resend;
		bool ok;
	};
	// A second request for the terms counts as a failure here and is not shown to the user again,
	// so the number of dialogs stays 1 in each case.
	const Case cases[] = {
		{"agreed, re-send 200", 1, {200, k_join_reply, "application/json", k_join_cookies}, true},
		{"agreed, re-send asks the terms again", 1, {202, termsNeeded}, false},
		{"agreed, re-send fails", 1, {500, R"({"code":1})"}, false},
		{"declined", 0, {200, k_join_reply}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// An earlier case may have signed in. Without clearing user and file, the check for a
		// saved file would see the previous case's record.
		VTOLoginUserInfo::instance()->clearLoginInfo();
		QFile::remove(userCachePath());
		alerts.clear();
		stub->answer(k_token_path, {200, R"({"access_token":")" + k_access_token + R"("})"});
		stub->answer(k_join_path, {202, termsNeeded, "application/json", firstCookies});
		const int before = int(stub->requestsTo(k_join_path).size());
		// The stub keeps one answer per path, so the answer for the second join is set while the
		// dialog is open, after the first join has had its 202.
		TermsAnswerer terms(c.termsAnswer, [&] { stub->answer(k_join_path, c.resend); });
		std::optional<bool> result;
		// Calls the handler directly, without a listener. The address with port 1 is only passed
		// along as text, and nothing connects to it.
		handler()->vto_google_user_info([&](bool ok, const QJsonObject &) { result = ok; },
						"http://127.0.0.1:1/oauth2/callback/google", "abc", "verifier-x");
		ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
		EXPECT_EQ(*result, c.ok);
		EXPECT_EQ(terms.shown, 1);
		EXPECT_EQ(QFileInfo::exists(userCachePath()), c.ok);
		EXPECT_TRUE(alerts.isEmpty());

		const auto joins = stub->requestsTo(k_join_path).mid(before);
		// Agreeing sends the join a second time; declining leaves it at the one that was refused.
		ASSERT_EQ(joins.size(), c.termsAnswer == 1 ? 2 : 1);
		if (c.termsAnswer != 1)
			continue;
		const QJsonObject body = QJsonDocument::fromJson(joins[1].body).object();
		// Here the agreement is the text "true", unlike the boolean that the cloud-B2B join sends;
		// the two must not be mixed up.
		EXPECT_EQ(body.value("agreement"), QJsonValue("true"));
		EXPECT_EQ(body.value("accessToken").toString(), k_access_token);
		EXPECT_EQ(body.value("snsCd").toString(), "google");
		// The cookie from the first answer goes back with the second join, name and value only,
		// without its Path attribute.
		EXPECT_EQ(joins[1].headers.value("cookie"), "QUIB_CHK=chk-first-1111");
		EXPECT_TRUE(joins[1].signatureOk);
		if (c.ok) {
			EXPECT_EQ(userCacheOnDisk().value("QUIB_SES").toString(), "QUIB_SES=ses-google-3333cccc");
		}
	}
	// Counted over the whole test: only the declined case writes this message.
	EXPECT_EQ(countMessages("user select donot agree term."), 1);
}

TEST_F(GoogleLoginTest, OtherJoinAndExchangeAnswersFail)
{
	struct Case {
		const char *what;
		StubAnswer token;
		StubAnswer join;
		int alertsShown;
		const char *logged;
	};
	// An answer without a code is reported as 0, and the message is taken from its "error" field:
	// {"error":"invalid_grant"} gives "code = 0; ...message:invalid_grant". A page or an object
	// without a token has neither, so the message stays empty. The 202 with another code is only
	// logged, without an alert.
	const Case cases[] = {
		{"202 with another code",
		 {200, R"({"access_token":"t"})"},
		 {202, R"({"code":10001})"},
		 0,
		 "google platform get cookie api failed, status code = 202."},
		{"join refused",
		 {200, R"({"access_token":"t"})"},
		 {400, R"({"code":11001,"error":"bad"})"},
		 1,
		 "code = 11001; velto login error;message:bad"},
		{"exchange refused",
		 {400, R"({"error":"invalid_grant"})"},
		 {200, k_join_reply},
		 1,
		 "code = 0; velto login error;message:invalid_grant"},
		// A 200 without its token is no answer to sign in with.
		{"exchange answered by a page",
		 {200, "<html>ok</html>"},
		 {200, k_join_reply},
		 1,
		 "code = 0; velto login error;message:"},
		{"exchange without the access token",
		 {200, R"({"expires_in":3599})"},
		 {200, k_join_reply},
		 1,
		 "code = 0; velto login error;message:"},
		{"join answered by a page",
		 {200, R"({"access_token":"t"})"},
		 {200, "<html>ok</html>"},
		 1,
		 "code = 0; velto login error;message:"},
		{"join without the session's token",
		 {200, R"({"access_token":"t"})"},
		 {200, R"({"userCode":"7301"})"},
		 1,
		 "code = 0; velto login error;message:"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		stub->answer(k_token_path, c.token);
		stub->answer(k_join_path, c.join);
		// Would agree if a dialog came up by mistake, so the test fails on the count below and
		// does not hang in a modal dialog.
		TermsAnswerer terms(1);
		std::optional<bool> result;
		handler()->vto_google_user_info([&](bool ok, const QJsonObject &) { result = ok; },
						"http://127.0.0.1:1/oauth2/callback/google", "abc", "verifier-x");
		ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
		EXPECT_FALSE(*result);
		EXPECT_EQ(terms.shown, 0);
		EXPECT_EQ(alerts.size(), c.alertsShown);
		EXPECT_TRUE(hasMessage(c.logged));
		EXPECT_FALSE(QFileInfo::exists(userCachePath()));
	}
}

// The user-info flow's terms step: the join goes to the social join, or for
// the cloud-B2B join to its own URL with the boolean agreement added.
TEST_F(GoogleLoginTest, TheUserInfoFlowsTermsStepJoinsWhereTheRefusedLoginBelongs)
{
	const QString socialPath = "/velto_pc/velto-auth-api/auth/sns/twitch/login";
	const QString zorpPath = "/velto_pc/velto-auth-api/auth/zorp/v1/joinLogin";
	// This flow signals missing terms with status 400 and code 11504, not with the 202 and 10000
	// of the Google join-login.
	const QByteArray refusal = R"({"code":11504,"message":"terms"})";
	struct Case {
		const char *what;
		QString loginName;
		QString loginPath;
		QString joinPath;
		int method;
	};
	// For the social login the refused request and the join have different paths; for cloud-B2B
	// they share one, which matters for the counting below.
	const Case cases[] = {
		{"social login", "Twitch", socialPath, k_join_path, vto::http::Request::Get},
		{"cloud-B2B join", "TORVU Cloud B2B", zorpPath, zorpPath, vto::http::Request::Post},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		VTOLoginUserInfo::instance()->clearLoginInfo();
		// Set after the clearing and before the call: the name chosen here is the one expected in
		// the saved record.
		handler()->setLoginName(c.loginName);
		stub->answer(c.loginPath, {400, refusal});
		const int before = int(stub->requestsTo(c.joinPath).size());
		// For cloud-B2B this replaces the refusal on the same path, so it must not happen before
		// the first request was answered.
		TermsAnswerer terms(1, [&] {
			stub->answer(c.joinPath, {200, k_join_reply, "application/json", k_join_cookies});
		});
		const QList<QNetworkCookie> cookies{QNetworkCookie("SSO", "sso-9999iiii")};
		// Returns only after the terms dialog and the join are finished, so the checks follow
		// without a wait.
		EXPECT_TRUE(handler()->getVeltoUserInfoFromRemote(cookies, stub->baseUrl() + c.loginPath, c.method));
		EXPECT_EQ(terms.shown, 1);

		const auto sent = stub->requestsTo(c.joinPath).mid(before);
		ASSERT_FALSE(sent.isEmpty());
		// For cloud-B2B the list holds the refused login and then the join, for the social login
		// just the join. The last entry is the join in both.
		const StubRequest &join = sent.last();
		EXPECT_EQ(join.method, "POST");
		// The cookies given for the refused login are sent along with the join as well.
		EXPECT_EQ(join.headers.value("cookie"), "SSO=sso-9999iiii");
		const QJsonObject body = QJsonDocument::fromJson(join.body).object();
		if (c.joinPath == zorpPath) {
			EXPECT_EQ(body.value("agreement"), QJsonValue(true));
		} else {
			// The refused login's answer goes back unchanged.
			EXPECT_EQ(join.body, refusal);
		}
		EXPECT_EQ(userCacheOnDisk().value("login_name").toString(), c.loginName);
	}
}

} // namespace
} // namespace login_test
