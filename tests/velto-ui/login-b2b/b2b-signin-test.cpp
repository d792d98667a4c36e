// The cloud-B2B sign-in against a stub gateway: the service name and id
// reach their URLs percent-encoded, a failing step gives one alert and the
// failure callback, and the cloud token is asked only at the service's own
// callback address.

#include "b2b-test-support.hpp"
#include "journal-records.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginCommon.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace login_test {
namespace {

using namespace b2b_test;
using namespace std::chrono_literals;

const QString k_signin_callback_path = "/zorp/callback";
// Distinctive values, so that finding one of them in the journals at the end of the token test
// cannot be a coincidence.
const QString k_code = "zc-oauth-code-1717";
const QString k_state = "zs-oauth-state-2828";

// The redirect address is itself a URL, so it is percent-encoded to stay a single query value. The
// handler later compares callbacks with the address it reads back out of this parameter.
QString signin_auth_url(const QString &redirect)
{
	return "https://auth.example/authorize?client_id=velto&redirect_uri=" +
	       QString::fromLatin1(QUrl::toPercentEncoding(redirect));
}

QByteArray signin_auth_reply(const QString &authUrl)
{
	return QJsonDocument(QJsonObject{{"oauthAuthorizeUrl", authUrl}}).toJson(QJsonDocument::Compact);
}

class ZRB2BSignInTest : public SessionTest {
protected:
	void SetUp() override
	{
		SessionTest::SetUp();
		useStub();
	}

	// Built anew on each call, because it depends on the address of the stub currently in use.
	QString callbackBase() const { return stub->baseUrl() + k_signin_callback_path; }
	// Gives null after recording a failure when there is not exactly one alert, so callers must
	// check before reading. The pointer leads into the alert list and holds only until that list
	// changes.
	const vto::alerts::AlertRequest *onlyAlert() const
	{
		EXPECT_EQ(alerts.size(), 1);
		return alerts.size() == 1 ? &alerts.first() : nullptr;
	}
};

// Follows the chain from a typed name to an id and from that id to the authorize URL. Encoding
// happens only on the way into a URL; the handler keeps the raw forms.
TEST_F(ZRB2BSignInTest, NameAndIdReachTheirUrlsPercentEncodedAndTheAuthorizeUrlComesBack)
{
	struct Case {
		const char *what;
		QString name;
		QByteArray sentName;
		QByteArray id;
		QByteArray sentId;
	};
	// Each Hangul syllable is three UTF-8 bytes, so the first becomes %EA%B0%80. The newline after
	// "svc-3" is not trimmed but sent as %0A, and the slash in "../x" becomes %2F so that the id
	// stays one path segment.
	const Case cases[] = {
		{"a blank", "a b", "a%20b", "svc-1", "svc-1"},
		{"Hangul", QString::fromUtf8("가나다"), "%EA%B0%80%EB%82%98%EB%8B%A4", "svc-2", "svc-2"},
		{"an id with its trailing newline", "acme", "acme", "svc-3\n", "svc-3%0A"},
		{"an id with a question mark", "acme", "acme", "x?y", "x%3Fy"},
		{"an id with a slash", "acme", "acme", "../x", "..%2Fx"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The id is added to make the URL differ from row to row, so a URL left over from the row
		// before cannot pass.
		const QString authUrl = signin_auth_url(callbackBase()) + "&n=" + c.sentId;
		stub->answer(serviceIdPath(c.name), {200, c.id, "text/plain", {}});
		stub->answer(authUrlPath(QString::fromUtf8(c.id)), {200, signin_auth_reply(authUrl)});
		const qsizetype before = stub->requests().size();

		const ChainOutcome outcome = runChain(c.name);

		EXPECT_EQ(outcome.calls, 1);
		ASSERT_TRUE(outcome.authUrl.has_value());
		EXPECT_EQ(*outcome.authUrl, authUrl);
		const QList<StubRequest> sent = stub->requests().mid(before);
		// Exactly two requests, in this order: the second cannot be formed before the first has
		// delivered the id.
		ASSERT_EQ(sent.size(), 2);
		EXPECT_TRUE(sent[0].url.contains("/services/names/" + c.sentName + "/id?")) << sent[0].url.data();
		EXPECT_TRUE(sent[1].url.contains("/services/" + c.sentId + "/oauth?")) << sent[1].url.data();
		EXPECT_TRUE(sent[0].signatureOk);
		EXPECT_TRUE(sent[1].signatureOk);
		EXPECT_EQ(handler()->getZRB2BServiceName(), c.name) << "kept as typed";
		EXPECT_EQ(handler()->getZRB2BServiceId(), QString::fromUtf8(c.id)) << "kept as received";
		EXPECT_EQ(handler()->getZRB2BServiceAuthUrl(), authUrl);
	}
	EXPECT_TRUE(alerts.isEmpty());
}

// Breaks the chain at its first and then at its second step. The status of the failing step is
// what the callback reports, and a failed id request must keep the authorize URL from being asked
// for.
TEST_F(ZRB2BSignInTest, AFailingStepGivesOneAlertAndTheFailureCallbackWithItsStatus)
{
	struct Case {
		const char *what;
		int idStatus;
		int authStatus;
		int failedStatus;
		bool authAsked;
	};
	const Case cases[] = {
		{"the service id", 500, 200, 500, false},
		{"the authorize URL", 200, 404, 404, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		stub->answer(serviceIdPath("acme"), {c.idStatus, "svc-4", "text/plain", {}});
		stub->answer(
			authUrlPath("svc-4"),
			{c.authStatus, signin_auth_reply(signin_auth_url(callbackBase())), "application/json", {}});
		// Requests add up over the rows, so the difference from this count tells whether this row
		// asked.
		const qsizetype asked = stub->requestsTo(authUrlPath("svc-4")).size();

		const ChainOutcome outcome = runChain("acme");

		EXPECT_FALSE(outcome.authUrl.has_value());
		ASSERT_TRUE(outcome.failure.has_value());
		// The second number is the sub code, expected to be 0 here because neither body carries
		// one.
		EXPECT_EQ(*outcome.failure, std::make_pair(c.failedStatus, 0));
		EXPECT_EQ(stub->requestsTo(authUrlPath("svc-4")).size() - asked, c.authAsked ? 1 : 0);
		const vto::alerts::AlertRequest *alert = onlyAlert();
		ASSERT_NE(alert, nullptr);
		EXPECT_EQ(alert->message, QString::fromUtf8(vto_translate("Login.B2B.Login.Failed.Again")));
		EXPECT_EQ(alert->properties.value("args").toMap().value("logPlatformName").toString(),
			  "TORVU Cloud B2B");
	}
	// Counted over both rows together: each message appears once, so a row logs only the step that
	// failed in it.
	EXPECT_EQ(countMessages("get zorp serviceid failed."), 1);
	EXPECT_EQ(countMessages("get zorp auth url failed."), 1);
}

TEST_F(ZRB2BSignInTest, AnAuthorizeReplyWithoutItsUrlGivesAnEmptyOne)
{
	stub->answer(serviceIdPath("acme"), {200, "svc-5", "text/plain", {}});
	stub->answer(authUrlPath("svc-5"), {200, R"({"other":1})"});
	const ChainOutcome outcome = runChain("acme");
	// A missing field still counts as success. The optional holds an empty string, which differs
	// from an optional that was never filled.
	ASSERT_TRUE(outcome.authUrl.has_value());
	EXPECT_TRUE(outcome.authUrl->isEmpty());
	EXPECT_FALSE(outcome.failure.has_value());
}

// The reply gives a lifetime in seconds, but the store keeps a point in time. A reply without its
// fields is accepted and overwrites the tokens with empty strings, while a refused one leaves the
// store alone.
TEST_F(ZRB2BSignInTest, TheCallbackGivesTheTokensWithAnAbsoluteExpiry)
{
	struct Case {
		const char *what;
		StubAnswer answer;
		bool ok;
		QString access;
		QString refresh;
		qint64 expiresIn;
	};
	const Case cases[] = {
		{"a token",
		 {200, R"({"access_token":"zat-1111","refresh_token":"zrt-2222","expires_in":3600})"},
		 true,
		 "zat-1111",
		 "zrt-2222",
		 3600},
		{"a reply without its fields", {200, "{}"}, true, "", "", 0},
		{"refused by the service", {401, R"({"error":"invalid_grant"})"}, false, "", "", 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		// Old values are put in first, so that both overwriting and leaving alone can be seen.
		VTOLoginUserInfo::instance()->setZRB2BTokenInfo("old-access", "old-refresh", 7);
		handler()->setZRB2BSignIn("svc-6", "Acme", signin_auth_url(callbackBase()), {});
		stub->answer(k_signin_callback_path, c.answer);
		// The clock is read before and after the call, and the stored expiry must lie between the
		// two readings plus the lifetime. With 3600 that is an hour ahead; without the field it is
		// the current time.
		const qint64 before = QDateTime::currentSecsSinceEpoch();

		EXPECT_EQ(handler()->getZORPAccessToken(callbackBase() + "?code=" + k_code + "&state=" + k_state),
			  c.ok);

		const qint64 after = QDateTime::currentSecsSinceEpoch();
		const QList<StubRequest> asked = stub->requestsTo(k_signin_callback_path);
		ASSERT_FALSE(asked.isEmpty());
		// The list holds the requests of earlier rows as well, so the last one belongs to this
		// row.
		EXPECT_TRUE(asked.last().signatureOk);
		EXPECT_TRUE(asked.last().url.contains(("code=" + k_code).toUtf8()));
		const VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
		if (c.ok) {
			EXPECT_TRUE(alerts.isEmpty());
			EXPECT_EQ(store->getZORPAccessToken(), c.access);
			EXPECT_EQ(store->getZORPRefreshToken(), c.refresh);
			EXPECT_GE(store->getZORPExpiresIn(), before + c.expiresIn);
			EXPECT_LE(store->getZORPExpiresIn(), after + c.expiresIn);
			EXPECT_EQ(handler()->getZRB2BTokenObject(), QJsonDocument::fromJson(c.answer.body).object());
		} else {
			EXPECT_EQ(alerts.size(), 1);
			EXPECT_EQ(store->getZORPAccessToken(), "old-access") << "the stored values stay";
			EXPECT_EQ(store->getZORPExpiresIn(), 7);
		}
	}
	// Run after all rows, so the journals cover accepted and refused exchanges alike. An empty
	// result means that none of the four values was written there.
	EXPECT_EQ(vto::test::secretsInJournals({{"the code", k_code.toStdString()},
						{"the state", k_state.toStdString()},
						{"the access token", "zat-1111"},
						{"the refresh token", "zrt-2222"}}),
		  std::vector<std::string>{});
}

TEST_F(ZRB2BSignInTest, WithoutTheHandlersAuthorizeUrlTheStoredOneNamesTheCallback)
{
	// The handler is given no authorize URL of its own here, so the redirect address has to come
	// from the stored session.
	storeSession({{"token", "tok-1"}, {"ZORP_service_auth_url", signin_auth_url(callbackBase())}});
	stub->answer(k_signin_callback_path, {200, R"({"access_token":"zat-3333"})"});
	EXPECT_TRUE(handler()->getZORPAccessToken(callbackBase() + "?code=zc-2"));
	EXPECT_EQ(stub->requestsTo(k_signin_callback_path).size(), 1);
}

TEST_F(ZRB2BSignInTest, ACallbackElsewhereIsRefusedWithoutARequest)
{
	const QString port = QString::number(QUrl(stub->baseUrl()).port());
	// Only text for a URL. The callback is refused before a connection is tried, so it does not
	// matter whether something listens there.
	const QString otherPort = QString::number(QUrl(stub->baseUrl()).port() + 1);
	struct Case {
		const char *what;
		QString redirect;
		QString callback;
	};
	// Host, port and path must all match, and they are compared as written: "localhost" is not
	// taken for 127.0.0.1. In the user-info row everything before "@" is login data, so the host
	// is evil.example. The plain http row matches its redirect exactly and is still refused,
	// because http is accepted only on the loopback.
	const Case cases[] = {
		{"another host", callbackBase(), "https://evil.example/zorp/callback?code=1"},
		{"another port", callbackBase(), "http://127.0.0.1:" + otherPort + "/zorp/callback?code=1"},
		{"another name of the loopback", callbackBase(), "http://localhost:" + port + "/zorp/callback?code=1"},
		{"another path", callbackBase(), stub->baseUrl() + "/other?code=1"},
		{"user info before a host", callbackBase(),
		 "http://127.0.0.1:" + port + "@evil.example/zorp/callback?code=1"},
		{"plain http off the loopback", "http://auth.example/cb", "http://auth.example/cb?code=1"},
		{"no authorize URL at all", QString(), callbackBase() + "?code=1"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		handler()->setZRB2BSignIn("svc-7", "Acme",
					  c.redirect.isEmpty() ? QString() : signin_auth_url(c.redirect), {});
		EXPECT_FALSE(handler()->getZORPAccessToken(c.callback));
	}
	EXPECT_TRUE(stub->requests().isEmpty());
	EXPECT_TRUE(alerts.isEmpty());
}

// The plugin call goes through the handler's check and store. The refusal comes first, while the
// request list is still empty, and the accepted callback then shows that its token lands in the
// shared store.
TEST_F(ZRB2BSignInTest, APluginsTokenRequestPassesTheSameCheck)
{
	RUZOriravAPI api{nullptr};
	handler()->setZRB2BSignIn("svc-9", "Acme", signin_auth_url(callbackBase()), {});
	stub->answer(k_signin_callback_path, {200, R"({"access_token":"zat-4444"})"});

	EXPECT_FALSE(api.vto_get_zorp_access_token("https://evil.example/zorp/callback?code=1"));
	EXPECT_TRUE(stub->requests().isEmpty());
	EXPECT_TRUE(api.vto_get_zorp_access_token(callbackBase() + "?code=zc-4"));
	EXPECT_EQ(stub->requestsTo(k_signin_callback_path).size(), 1);
	EXPECT_EQ(VTOLoginUserInfo::instance()->getZORPAccessToken(), "zat-4444");
}

TEST_F(ZRB2BSignInTest, ASilentTokenServerGivesFalseAfterTheTimeOutWithTheAlert)
{
	// The standard wait of the login requests.
	useSettings("[backend]\n");
	// The settings hold a section without a value, so both readers must fall back to the same 15
	// seconds.
	EXPECT_EQ(vto::settings::netRequestTimeoutMs(), 15000);
	EXPECT_EQ(veltoNetRequestTimeout(), 15000);

	QTcpServer silent;
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
	QList<QTcpSocket *> held;
	// Connections are taken and kept open but never answered, so the request can end only by its
	// time-out. This lambda runs while the token call is waiting, which shows that the call keeps
	// the event loop going.
	QObject::connect(&silent, &QTcpServer::newConnection, [&] {
		while (QTcpSocket *socket = silent.nextPendingConnection())
			held.append(socket);
	});
	const int timeoutMs = 400;
	// The short limit has to be in place before the token request starts, or the test would wait
	// the full 15 seconds.
	useStub(timeoutMs);
	const QString callback = QStringLiteral("http://127.0.0.1:%1/zorp/callback").arg(silent.serverPort());
	handler()->setZRB2BSignIn("svc-8", "Acme", signin_auth_url(callback), {});

	QElapsedTimer clock;
	clock.start();
	EXPECT_FALSE(handler()->getZORPAccessToken(callback + "?code=zc-3"));
	// The request's timer is a coarse one: it may fire a little early.
	EXPECT_GE(clock.elapsed(), timeoutMs * 9 / 10);
	// The slack allows for a slow machine, yet 5400 ms stays well below the 15000 ms default, so
	// passing shows that the short limit was applied.
	EXPECT_LT(clock.elapsed(), timeoutMs + 5000);
	EXPECT_FALSE(held.isEmpty()) << "the request reached the server";
	EXPECT_EQ(alerts.size(), 1);
	EXPECT_TRUE(hasMessage("get zorp token failed."));
}

} // namespace
} // namespace login_test
