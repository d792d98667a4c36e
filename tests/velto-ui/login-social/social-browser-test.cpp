// A social login in the embedded browser: the gateway's login page sets a
// cookie and sends the browser to the platform's callback; only the
// configured callback ends the dialog, and its cookies complete the login.

#include "session-test-support.hpp"
#include "webview-test-support.h"

#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>
#include <velto-backend/backend.h>

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

namespace login_test {
namespace {

const QString k_login_path = "/velto_pc/velto-auth-api/auth/sns/v2/twitch";
const QString k_callback_path = "/velto_pc/velto-auth-api/auth/sns/twitch/callback";
const QByteArray k_login_reply =
	R"({"userCode":"8802","hashedUserCode":"Hb-8802","token":"tok-twitch-1212abab","nickname":"tia"})";

class SocialBrowserTest : public SessionTest {
protected:
	void SetUp() override
	{
		webview_test::webApp();
		SessionTest::SetUp();
		useStub(10000);
		vto::NetworkState::instance()->reportAvailability(true);
	}

	void configureCallback(const QString &callback)
	{
		const QJsonObject document{{"snsCallbackUrls", QJsonObject{{"twitch", callback}}}};
		VTOGpopData::instance()->initGpopData(QJsonDocument(document).toJson());
	}

	// The gateway's page sets the login cookie and sends the browser on.
	void loginPageRedirectsTo(const QString &target)
	{
		stub->answer(k_login_path, {302,
					    {},
					    "text/html",
					    {"Set-Cookie: SSO=sso-web-5656; Path=/", "Location: " + target.toUtf8()}});
	}

	// Runs the login with a bound: the open dialog is closed when stop says so
	// or after 30 s.
	bool runLogin(VTOSelectLoginPlatformView &view, const std::function<bool()> &stop)
	{
		QTimer poll;
		QObject::connect(&poll, &QTimer::timeout, [&] {
			if (!stop())
				return;
			for (QWidget *widget : QApplication::topLevelWidgets()) {
				if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
					dialog->reject();
			}
		});
		poll.start(20);
		QTimer bound;
		bound.setSingleShot(true);
		bool timedOut = false;
		QObject::connect(&bound, &QTimer::timeout, [&] {
			timedOut = true;
			for (QWidget *widget : QApplication::topLevelWidgets()) {
				if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
					dialog->reject();
			}
		});
		bound.start(30000);
		const bool ok = view.loginWithAccount(VTOSelectLoginPlatformView::Twitch, &view);
		EXPECT_FALSE(timedOut);
		return ok;
	}
};

TEST_F(SocialBrowserTest, TheConfiguredCallbackEndsTheDialogAndItsCookiesCompleteTheLogin)
{
	const QString callback = stub->baseUrl() + k_callback_path;
	configureCallback(callback);
	loginPageRedirectsTo(callback + "?code=tw-1&state=s");
	stub->answer(k_callback_path,
		     {200, k_login_reply, "application/json", {"Set-Cookie: QUIB_SES=ses-twitch-3434; Path=/"}});
	VTOSelectLoginPlatformView view;
	handler()->setLoginName("Twitch");

	EXPECT_TRUE(runLogin(view, [] { return false; }));

	const auto pages = stub->requestsTo(k_login_path);
	ASSERT_FALSE(pages.isEmpty());
	EXPECT_TRUE(pages[0].signatureOk);
	// The browser's visit and then the user-info request with the page's cookies.
	const auto calls = stub->requestsTo(k_callback_path);
	ASSERT_FALSE(calls.isEmpty());
	const StubRequest &info = calls.last();
	EXPECT_TRUE(info.headers.value("cookie").contains("SSO=sso-web-5656")) << info.headers.value("cookie").data();
	EXPECT_TRUE(info.signatureOk);
	EXPECT_EQ(userCacheOnDisk().value("QUIB_SES").toString(), "QUIB_SES=ses-twitch-3434");
	EXPECT_EQ(VTOLoginUserInfo::instance()->getToken(), "tok-twitch-1212abab");
}

TEST_F(SocialBrowserTest, ALookAlikeOfTheCallbackDoesNotEndTheDialog)
{
	const QString callback = stub->baseUrl() + k_callback_path;
	configureCallback(callback);
	const QString lookAlike = callback + "-evil";
	loginPageRedirectsTo(lookAlike + "?code=tw-1");
	stub->answer(k_callback_path + "-evil", {200, "<html><body>look-alike</body></html>", "text/html"});
	VTOSelectLoginPlatformView view;

	// Closed by the user once the look-alike page was reached.
	EXPECT_FALSE(runLogin(view, [&] { return !stub->requestsTo(k_callback_path + "-evil").isEmpty(); }));
	// The browser's visit alone: no login was sent to the look-alike.
	EXPECT_EQ(stub->requestsTo(k_callback_path + "-evil").size(), 1);
	EXPECT_TRUE(stub->requestsTo(k_callback_path).isEmpty());
	EXPECT_FALSE(QFileInfo::exists(userCachePath()));
}

} // namespace
} // namespace login_test
