// The back-end session's refresh: what each answer does to the stored login
// and to the log-in-again rule, and what the request carries.

#include "session-test-support.hpp"

#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/test-env.h>
#include <velto-backend/backend.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <optional>

namespace login_test {
namespace {

const QString k_session_path = "/velto_pc/velto-auth-api/auth/session";

const QJsonObject k_stored{
	{"userCode", "4471"},
	{"hashedUserCode", "Hr-4471aa"},
	{"token", "tok-old-1111aaaa"},
	{"QUIB_SES", "QUIB_SES=ses-old-2222bbbb"},
	{"QUIB_CHK", "QUIB_CHK=chk-old-3333cccc"},
	{"login_name", "Google"},
};

TEST_F(SessionTest, EachRefreshAnswerKeepsOrDropsTheStoredLogin)
{
	enum Server { None, Stub, Backend };
	struct Case {
		const char *what;
		Server server;
		int status;
		QByteArray body;
		QList<QByteArray> headers;
		bool silent;
		// Expected afterwards.
		bool loginNeeded;
		std::optional<QString> token; // nullopt: the cache file is gone
		QString checkCookie;
	};
	const Case cases[] = {
		{"no stored token", None, 0, {}, {}, false, true, std::nullopt, {}},
		{"200 with a new token",
		 Stub,
		 200,
		 R"({"token":"tok-new-4444dddd"})",
		 {"Set-Cookie: QUIB_CHK=chk-new-5555eeee; Path=/", "Set-Cookie: other=1"},
		 false,
		 false,
		 QString("tok-new-4444dddd"),
		 "QUIB_CHK=chk-new-5555eeee"},
		{"401", Backend, 401, R"({"code":11001})", {}, false, true, std::nullopt, {}},
		{"500",
		 Backend,
		 500,
		 R"({"code":1})",
		 {},
		 false,
		 false,
		 QString("tok-old-1111aaaa"),
		 "QUIB_CHK=chk-old-3333cccc"},
		{"time-out",
		 Backend,
		 200,
		 {},
		 {},
		 true,
		 false,
		 QString("tok-old-1111aaaa"),
		 "QUIB_CHK=chk-old-3333cccc"},
		{"200 without a token",
		 Backend,
		 200,
		 R"({"code":0})",
		 {},
		 false,
		 false,
		 QString("tok-old-1111aaaa"),
		 "QUIB_CHK=chk-old-3333cccc"},
	};
	constexpr int k_timeout_ms = 600;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		handler()->resetSessionState();
		VTOLoginUserInfo::instance()->clearLoginInfo();
		EXPECT_TRUE(handler()->isTokenInvalid()) << "no refresh has run yet";
		const int stubBefore = int(stub->requestsTo(k_session_path).size());
		const int backendBefore = int(backend.requestsTo(k_session_path).size());
		if (c.server == Stub) {
			useStub(k_timeout_ms);
			stub->answer(k_session_path, {c.status, c.body, "application/json", c.headers});
		} else {
			useBackend(k_timeout_ms);
			backend.clearScripts();
			backend.script(k_session_path, {{c.status, c.body, 0, c.silent}});
		}
		if (c.server != None)
			storeSession(k_stored);

		QElapsedTimer clock;
		clock.start();
		handler()->refreshVeltoToken();
		EXPECT_LT(clock.elapsed(), 5000) << "the wait ends with the request";

		EXPECT_EQ(handler()->isTokenInvalid(), c.loginNeeded);
		EXPECT_EQ(handler()->tokenRefreshed, c.server != None) << "set by a refresh that sends";
		const QList<StubRequest> toStub = stub->requestsTo(k_session_path).mid(stubBefore);
		const QList<vto::backend::ReceivedRequest> toBackend =
			backend.requestsTo(k_session_path).mid(backendBefore);
		ASSERT_EQ(toStub.size() + toBackend.size(), c.server == None ? 0 : 1);
		if (c.server == Stub) {
			EXPECT_EQ(toStub[0].method, "GET");
			EXPECT_TRUE(toStub[0].signatureOk);
			EXPECT_EQ(toStub[0].headers.value("cookie"), "QUIB_SES=ses-old-2222bbbb");
		} else if (c.server == Backend) {
			EXPECT_TRUE(toBackend[0].signatureOk);
			EXPECT_EQ(toBackend[0].headers.value("cookie"), "QUIB_SES=ses-old-2222bbbb");
		}

		if (!c.token) {
			EXPECT_FALSE(QFileInfo::exists(userCachePath()));
			EXPECT_TRUE(VTOLoginUserInfo::instance()->getToken().isEmpty());
			continue;
		}
		const QJsonObject onDisk = userCacheOnDisk();
		EXPECT_EQ(onDisk.value("token").toString(), *c.token);
		EXPECT_EQ(onDisk.value("QUIB_CHK").toString(), c.checkCookie);
		EXPECT_EQ(onDisk.value("QUIB_SES").toString(), "QUIB_SES=ses-old-2222bbbb");
		EXPECT_EQ(onDisk.value("userCode").toString(), "4471");
		EXPECT_EQ(fileMode(userCachePath()), 0600);
		EXPECT_EQ(VTOLoginUserInfo::instance()->getToken(), *c.token);
		EXPECT_EQ(QString::fromUtf8(VTOLoginUserInfo::instance()->getSessionCheckCookie()), c.checkCookie);
	}
	EXPECT_EQ(countMessages("velto token is invalid need login"), 1);
	EXPECT_EQ(countMessages("velto token refresh success"), 1);
	EXPECT_EQ(countMessages("velto token refresh failed, need login"), 1);
	EXPECT_EQ(countMessages("velto token refresh failed,but not experied, not need login"), 3);
}

TEST_F(SessionTest, TheRefreshTimeOutIsTheLoginRequestSetting)
{
	useBackend(300);
	backend.script(k_session_path, {{200, {}, 0, true}});
	storeSession(k_stored);
	QElapsedTimer clock;
	clock.start();
	handler()->refreshVeltoToken();
	const qint64 elapsed = clock.elapsed();
	EXPECT_GE(elapsed, 250);
	EXPECT_LT(elapsed, 3000) << "not the 15 s default";
	EXPECT_FALSE(handler()->isTokenInvalid());
	EXPECT_EQ(backend.heldCount(), 1) << "the request was sent and never answered";
}

TEST_F(SessionTest, AnUnreachableGatewayKeepsTheLogin)
{
	// Nothing listens there any more.
	const QString gone = stub->baseUrl();
	stub.reset();
	useSettings("[backend]\nbase_url=" + gone.toUtf8() + "\ngateway_key=k\nnet_request_timeout_ms=5000\n");
	storeSession(k_stored);
	QElapsedTimer clock;
	clock.start();
	handler()->refreshVeltoToken();
	EXPECT_LT(clock.elapsed(), 3000) << "a refused connection ends the wait at once";
	EXPECT_FALSE(handler()->isTokenInvalid());
	EXPECT_TRUE(handler()->tokenRefreshed);
	EXPECT_EQ(userCacheOnDisk().value("token").toString(), "tok-old-1111aaaa");
	EXPECT_EQ(countMessages("velto token refresh failed,but not experied, not need login"), 1);
}

TEST_F(SessionTest, WithoutABackEndTheStoredLoginStandsAndNothingIsSent)
{
	useSettings("[backend]\n");
	storeSession(k_stored);
	handler()->refreshVeltoToken();
	EXPECT_FALSE(handler()->isTokenInvalid());
	EXPECT_FALSE(handler()->tokenRefreshed) << "no request was sent";
	EXPECT_TRUE(hasMessage("no back end configured; the stored velto token is kept"));
	EXPECT_EQ(userCacheOnDisk().value("token").toString(), "tok-old-1111aaaa");
}

} // namespace
} // namespace login_test
