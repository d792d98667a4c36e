// The platform page's own rules: login types, which URL ends a browser
// login, the policy's button images, and ending the login dialog.

#include "session-test-support.hpp"

#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"
#include "velto-login/ui/VTOTermsOfAgreeView.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libbasekit/network-state.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace login_test {
namespace {

using View = VTOSelectLoginPlatformView;

TEST(LoginPlatformTypes, NamesAndValuesConvertBothWays)
{
	struct Case {
		const char *name;
		int type;
	};
	const Case cases[] = {
		{"Facebook", 1},        {"Google", 2},  {"Twitch", 3},      {"TORVU", 4}, {"LINE", 5},
		{"TORVU Cloud B2B", 6}, {"twitch", -1}, {"Wumpaspace", -1}, {"", -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(View::loginTypeOf(c.name), c.type);
		if (c.type > 0) {
			QString key = c.name;
			EXPECT_EQ(View::loginTypeKey(c.type), key.replace(' ', '_'));
		}
	}
	EXPECT_TRUE(View::loginTypeKey(0).isNull());
	EXPECT_TRUE(View::loginTypeKey(7).isNull());
}

TEST(LoginCallbackUrl, OnlyTheConfiguredSchemeHostAndPathEndTheLogin)
{
	const QString callback = "https://auth.velto.example.com/auth/sns/v2/twitch/callback";
	struct Case {
		const char *what;
		QString url;
		QString callback;
		bool ends;
	};
	const Case cases[] = {
		{"the callback with its query", callback + "?code=1&state=2", callback, true},
		{"the callback with a fragment", callback + "#done", callback, true},
		{"explicit default port", "https://auth.velto.example.com:443/auth/sns/v2/twitch/callback", callback,
		 true},
		{"host in upper case", "https://AUTH.velto.example.com/auth/sns/v2/twitch/callback", callback, true},
		{"look-alike host prefix", "https://auth.velto.example.com.evil.test/auth/sns/v2/twitch/callback",
		 callback, false},
		{"longer path", callback + "x", callback, false},
		{"deeper path", callback + "/more", callback, false},
		{"user info before the host", "https://auth.velto.example.com@evil.test/auth/sns/v2/twitch/callback",
		 callback, false},
		{"plain http", "http://auth.velto.example.com/auth/sns/v2/twitch/callback", callback, false},
		{"another port", "https://auth.velto.example.com:8443/auth/sns/v2/twitch/callback", callback, false},
		{"the login page itself", "https://auth.velto.example.com/auth/sns/v2/twitch", callback, false},
		{"http callback on the loopback", "http://127.0.0.1:8080/cb?x=1", "http://127.0.0.1:8080/cb", true},
		{"http callback elsewhere", "http://auth.velto.example.com/cb", "http://auth.velto.example.com/cb",
		 false},
		{"no callback configured", callback, "", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(View::isLoginCallbackUrl(c.url, c.callback), c.ends);
	}
}

TEST(LoginCallbackUrl, AccessDeniedIsTheErrorItemAlone)
{
	EXPECT_TRUE(View::isAccessDenied("https://a.test/cb?error=access_denied&state=1"));
	EXPECT_FALSE(View::isAccessDenied("https://a.test/cb?code=access_denied"));
	EXPECT_FALSE(View::isAccessDenied("https://a.test/cb?error=server_error"));
}

class PlatformViewTest : public SessionTest {};

TEST_F(PlatformViewTest, APolicyImageIsTakenOnlyFromInsideItsLibrary)
{
	const QString library = vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC");
	ASSERT_FALSE(library.isEmpty());
	ASSERT_TRUE(vto::test::writeFile(library + "/icons/twitch.png", "png"));
	ASSERT_TRUE(vto::test::writeFile(library + "/../outside.png", "png"));
	ASSERT_TRUE(QDir().mkpath(library + "/folder.png"));
	const QString inside = QDir::cleanPath(library + "/icons/twitch.png");
	const QString fallback = ":/resource/images/velto-login/login-default.svg";
	struct Case {
		const char *what;
		QString iconFile;
		QString expected;
	};
	const Case cases[] = {
		{"downloaded", "icons/twitch.png", inside},
		{"downloaded, with a dot segment", "./icons/twitch.png", inside},
		{"named but not downloaded", "icons/missing.png", fallback},
		{"none named", "", fallback},
		{"climbs out of the library", "../outside.png", fallback},
		{"climbs out and back in", "icons/../../Library_Policy_PC/icons/twitch.png", fallback},
		{"absolute", QDir::cleanPath(library + "/../outside.png"), fallback},
		{"a folder", "folder.png", fallback},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(View::loginButtonIconPath("no-such-platform", c.iconFile), c.expected);
	}
	EXPECT_TRUE(QFileInfo::exists(fallback));
}

TEST_F(PlatformViewTest, ALoginEndsTheFirstDialogAboveThePageStack)
{
	QDialog outer;
	QDialog inner(&outer);
	QWidget holder(&inner);
	QStackedWidget stack(&holder);
	View::acceptLoginDialog(&stack, false);
	EXPECT_EQ(inner.result(), 0);
	View::acceptLoginDialog(&stack, true);
	EXPECT_EQ(inner.result(), 1);
	EXPECT_EQ(outer.result(), 0);
	View::acceptLoginDialog(nullptr, true);
	QStackedWidget alone;
	View::acceptLoginDialog(&alone, true);
}

TEST_F(PlatformViewTest, AnUnknownTypeIsRefusedAndNoNetworkOnlyWarns)
{
	View view;
	EXPECT_FALSE(view.loginWithAccount(-1, &view));
	EXPECT_FALSE(view.loginWithAccount(View::Google, &view));
	EXPECT_EQ(countMessages("invaild login button"), 2);

	vto::NetworkState::instance()->reportAvailability(false);
	QPushButton button("Twitch");
	button.setProperty("name", "Twitch");
	view.snsLoginHandler(View::Twitch, &button);
	button.click();
	vto::NetworkState::instance()->reportAvailability(true);
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(view.currentLoginPlatform(), "Twitch");
	EXPECT_FALSE(hasMessage("start request sns login url = %s"));
}

TEST_F(PlatformViewTest, SignUpInKoreaAsksForTheTermsFirst)
{
	struct Case {
		const char *country;
		int termsAnswer;
		int termsShown;
		bool signUpShown;
	};
	const Case cases[] = {
		{"KR", 0, 1, false},
		{"KR", 1, 1, true},
		{"US", 0, 0, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.country) + " " + std::to_string(c.termsAnswer));
		set_country_code(c.country);
		QStackedWidget stack;
		auto *first = new QWidget;
		auto *signUp = new QWidget;
		signUp->setObjectName("SignupWithEmailView");
		stack.addWidget(first);
		stack.addWidget(signUp);
		View view;
		view.setPageStack(&stack);
		int shown = 0;
		QTimer answer;
		QObject::connect(&answer, &QTimer::timeout, [&] {
			for (QWidget *widget : QApplication::topLevelWidgets()) {
				if (auto *terms = qobject_cast<VTOTermsOfAgreeView *>(widget);
				    terms && terms->isVisible()) {
					++shown;
					terms->done(c.termsAnswer);
				}
			}
		});
		answer.start(20);
		auto *button = view.findChild<QToolButton *>("defaultSignupBtn");
		ASSERT_NE(button, nullptr);
		button->click();
		EXPECT_EQ(shown, c.termsShown);
		EXPECT_EQ(stack.currentWidget() == signUp, c.signUpShown);
	}
	set_country_code("KR");
}

} // namespace
} // namespace login_test
