// The login window on its own: where a failed installer download leads, and
// the pages it keeps between its runs.

#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/VTOLoginView.h"
#include "velto-login/ui/VTOUpdateTipView.h"

#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The texts live in bytes and argv only points into them, so the pointers are taken in a second
// loop, once bytes has stopped growing. An empty list still passes one argument, the program name.
void set_command_line(const QStringList &args)
{
	std::vector<QByteArray> bytes{"VeltoCast"};
	for (const QString &arg : args)
		bytes.push_back(arg.toUtf8());
	std::vector<char *> argv;
	for (QByteArray &b : bytes)
		argv.push_back(b.data());
	vto_set_cmdline_args(static_cast<int>(argv.size()), argv.data());
}

class LoginWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		VTOLoginMainView::setAnswerForTesting(VTOLoginMainView::k_wait_for_user);
	}
	// Puts back the process-wide state that a test may have changed. The user record is cleared
	// before refreshVeltoToken(), so that the handler's view of the token follows from the emptied
	// record and not from the last test's login.
	void TearDown() override
	{
		if (VTOLoginMainView *window = VTOLoginMainView::instance())
			delete window;
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		VTOLoginUserInfo::instance()->clear();
		VTOLoginDataHandler::instance()->refreshVeltoToken();
		set_command_line({});
	}
};

TEST_F(LoginWindowTest, AFailedDownloadEndsTheWindowUnlessALoginIsWanted)
{
	const struct {
		const char *label;
		bool signedIn;
		QStringList args;
		bool ends;
	} cases[] = {
		{"a valid session", true, {}, true},
		{"a valid session, update launch", true, {"--type=3"}, true},
		{"signed out, update launch", false, {"--type=3"}, true},
		{"signed out", false, {}, false},
		{"signed out, after a log-out", false, {"--type=1"}, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		if (c.signedIn)
			VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"token", "tok-9c1d"}});
		else
			VTOLoginUserInfo::instance()->clear();
		// Without a back end a stored token stands.
		VTOLoginDataHandler::instance()->refreshVeltoToken();
		// Checks the starting state of the row before any window exists: a wrong session state
		// would make the outcome below meaningless.
		ASSERT_EQ(VTOLoginDataHandler::instance()->isTokenInvalid(), !c.signedIn);
		set_command_line(c.args);

		// The QPointer turns null when the window is destroyed, which is how the waits below see
		// the deletion. The spy is attached before the download starts, so an early finish is
		// counted too.
		QPointer<VTOLoginMainView> window = VTOLoginMainView::instance();
		QSignalSpy finished(window.data(), &QDialog::finished);
		window->changeView(VTOLoginMainView::k_installer_download);
		// Refused before anything is fetched: it fails as a download would.
		window->startdownloadNewInstallPackage("file:///tmp/VeltoCast-4.5.deb", "KR");
		window->show();
		if (c.ends) {
			// The result 0 is that of a rejected dialog. The finish and the deletion are waited
			// for separately, because the window may outlive its own signal for a while.
			ASSERT_TRUE(vto::test::waitUntil([&] { return finished.count() > 0; }, 5s));
			EXPECT_EQ(finished.count(), 1);
			EXPECT_EQ(finished.first().value(0).toInt(), 0);
			ASSERT_TRUE(vto::test::waitUntil([&] { return window.isNull(); }, 5s)) << "not deleted";
		} else {
			// Reached by the rows that are signed out and carry no --type=3. The finish count of 0
			// shows that the same window moved on to the login page instead of ending.
			ASSERT_TRUE(vto::test::waitUntil(
				[&] { return window->windowType() == VTOLoginMainView::k_login; }, 5s));
			EXPECT_EQ(window->currentPage()->objectName(), "loginView");
			EXPECT_EQ(finished.count(), 0);
			window->close();
			// The next row asks instance() for a window again, so this one has to be gone first or
			// that row could start on a used window.
			ASSERT_TRUE(vto::test::waitUntil([&] { return window.isNull(); }, 5s));
		}
	}
}

TEST_F(LoginWindowTest, AnUnknownTypeKeepsThePageAndAClosedWindowComesBackOnItsFirstPage)
{
	QPointer<VTOLoginMainView> window = VTOLoginMainView::instance();
	EXPECT_EQ(window->currentPage()->objectName(), "noticeView");
	ASSERT_NE(window->changeView(VTOLoginMainView::k_login), nullptr);
	EXPECT_EQ(window->currentPage(), window->loginView());
	EXPECT_FALSE(window->windowTitle().isEmpty());
	// A type without a page gives null and leaves the page alone, yet the number is still stored.
	// After this call windowType() is 6 while the login page is showing, so the type alone does
	// not tell which page is up.
	EXPECT_EQ(window->changeView(6), nullptr);
	EXPECT_EQ(window->windowType(), 6);
	EXPECT_EQ(window->currentPage(), window->loginView());
	// The login pages: the background page first, in the fixed order.
	QStackedWidget *pages = window->loginView()->pageStack();
	ASSERT_EQ(pages->count(), 3);
	EXPECT_EQ(pages->currentIndex(), 0);
	EXPECT_EQ(pages->widget(0)->metaObject()->className(), std::string("LoginBackgroundView"));
	EXPECT_EQ(pages->widget(1)->objectName(), "LoginWithEmailView");
	EXPECT_EQ(pages->widget(2)->objectName(), "SignupWithEmailView");

	window->show();
	QSignalSpy finished(window.data(), &QDialog::finished);
	window->close();
	// Checked without a wait: finished has to be emitted inside close(). Only the deletion comes
	// later, through the event loop.
	ASSERT_EQ(finished.count(), 1);
	EXPECT_EQ(finished.first().value(0).toInt(), 0);
	ASSERT_TRUE(vto::test::waitUntil([&] { return window.isNull(); }, 5s));

	VTOLoginMainView *again = VTOLoginMainView::instance();
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(again->currentPage()->objectName(), "noticeView");
	// The fresh window reports the login type although it shows the notice page, and the 6 stored
	// in the old window is not carried over.
	EXPECT_EQ(again->windowType(), VTOLoginMainView::k_login);
}

// Dismisses every update tip as the Escape key would.
class Dismisser : public QObject {
public:
	int dismissed = 0;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::Show)
			if (auto *tip = qobject_cast<VTOUpdateTipView *>(watched)) {
				++dismissed;
				// Queued, because the filter runs while the show event is still being delivered.
				// The rejection then happens from the event loop, once the tip is up.
				QMetaObject::invokeMethod(tip, &QDialog::reject, Qt::QueuedConnection);
			}
		// Returning false lets the tip receive its own show event.
		return false;
	}
};

TEST_F(LoginWindowTest, ATipDismissedWithoutAChoiceEndsAForcedUpdateAndLeadsAnOtherToTheLogin)
{
	for (const bool forced : {true, false}) {
		SCOPED_TRACE(forced ? "forced" : "optional");
		VTOLoginDataHandler::instance()->resetUpdateState();
		VTOLoginDataHandler::instance()->parseUpdateInfo(
			QJsonDocument(QJsonObject{{"version", "4.4.3"},
						  {"fileUrl", "https://127.0.0.1/VeltoCast-4.4.3.700.deb"},
						  {"updateType", forced ? "FORCE" : "NORMAL"}}));
		// Both kinds of update have to give 1 here, so the rounds differ in nothing but
		// updateType.
		ASSERT_EQ(VTOLoginDataHandler::instance()->getUpdateResult(), 1);

		Dismisser user;
		qApp->installEventFilter(&user);
		QPointer<VTOLoginMainView> window = VTOLoginMainView::instance();
		QSignalSpy finished(window.data(), &QDialog::finished);
		window->showUpdateTipOrLogin();
		qApp->removeEventFilter(&user);
		// Can be checked right after the call, since showUpdateTipOrLogin() comes back only when
		// the tip has been shown and its queued rejection delivered.
		EXPECT_EQ(user.dismissed, 1);
		window->show();
		if (forced) {
			ASSERT_TRUE(vto::test::waitUntil([&] { return finished.count() > 0; }, 5s));
			EXPECT_EQ(finished.first().value(0).toInt(), 0);
		} else {
			EXPECT_EQ(window->currentPage()->objectName(), "loginView");
			// Delivers what is already queued, so that a finish posted by the dismissal would be
			// counted before the check for 0.
			QCoreApplication::processEvents();
			EXPECT_EQ(finished.count(), 0);
			window->close();
		}
		ASSERT_TRUE(vto::test::waitUntil([&] { return window.isNull(); }, 5s));
	}
	// TearDown() does not touch the update state, so the last round's offer is dropped here.
	VTOLoginDataHandler::instance()->resetUpdateState();
}

} // namespace
