// The password-reset dialog run modally against the fake back end: the
// request it sends, the alert it ends with, and the session it must not
// replace.

#include "email-page-fixture.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/ui/VTOResetPasswordEmailView.h"

#include <harness/test-env.h>
#include <velto-backend/backend.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using email_test::k_email_reset_path;
using vto::backend::ScriptedReply;

namespace {

// Puts the reset dialog on the fake back end without opening the login window. The dialog runs its
// own modal loop, so everything a test does to it happens in timers started before exec().
class ResetPasswordTest : public login_test::SessionTest {
protected:
	void SetUp() override
	{
		SessionTest::SetUp();
		if (HasFatalFailure())
			return;
		useBackend(5000);
		email_test::useShippedTexts();
	}
	void TearDown() override
	{
		// Undone in the reverse order of SetUp(): the texts go before the base class clears up.
		email_test::dropShippedTexts();
		SessionTest::TearDown();
	}

	// Runs the dialog modally; act types and clicks once it runs, then
	// whenDone (if given) runs each 20 ms until it returns true. Bounded.
	int runDialog(const QString &address, std::function<bool(VTOResetPasswordEmailView &)> whenDone = {})
	{
		VTOResetPasswordEmailView dialog;
		// A zero timer fires only once exec() has started the event loop, so the typing and
		// clicking reach a running dialog. The assertion inside leaves only this lambda; the
		// dialog then stays open until the time limit ends it.
		QTimer::singleShot(0, &dialog, [&] {
			auto *field = dialog.findChild<QLineEdit *>("emailAddressLineEdit");
			auto *ok = dialog.findChild<QPushButton *>("okBtn");
			ASSERT_TRUE(field && ok);
			EXPECT_FALSE(ok->isEnabled()) << "nothing typed yet";
			QTest::keyClicks(field, address);
			EXPECT_TRUE(ok->isEnabled());
			QTest::mouseClick(ok, Qt::LeftButton);
			// A second press while it is pending sends nothing.
			QTest::mouseClick(ok, Qt::LeftButton);
		});
		auto *poll = new QTimer(&dialog);
		// Without a whenDone function the timer ticks without effect, and the dialog must end by
		// itself.
		QObject::connect(poll, &QTimer::timeout, &dialog, [&, poll] {
			if (whenDone && whenDone(dialog))
				poll->stop();
		});
		poll->start(20);
		// Keeps a dialog that never finishes from blocking the run. Its result of -1 differs from
		// the 1 of a sent request and the 0 of a cancel.
		QTimer::singleShot(20s, &dialog, [&] {
			ADD_FAILURE() << "the dialog did not end";
			dialog.done(-1);
		});
		return dialog.exec();
	}

	QList<vto::backend::ReceivedRequest> resets() const { return backend.requestsTo(k_email_reset_path); }
};

TEST_F(ResetPasswordTest, TheAddressGoesSignedInTheQueryAndAfterTheNoticeTheDialogAnswers1)
{
	backend.script(k_email_reset_path, {{200, R"({"code":0})"}});
	// The plus sign may stand in a query as itself or as %2B. The fully decoded value compared
	// below is a plus sign either way, so the test checks the address and not its encoding.
	const QString address = "ann.lee+reset@example.com";
	bool shownWhileOpen = false;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) -> int {
		alerts.append(request);
		// Looked up while the alert is being answered, since the dialog is gone once runDialog()
		// returns. The cast makes sure that the modal widget is the reset dialog and not some
		// other window.
		shownWhileOpen = QApplication::activeModalWidget() &&
				 qobject_cast<VTOResetPasswordEmailView *>(QApplication::activeModalWidget());
		return int(QDialogButtonBox::Ok);
	});
	EXPECT_EQ(runDialog(address), 1);

	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "information");
	EXPECT_EQ(alerts[0].message, "login.velto.sent.reset.password.link");
	EXPECT_TRUE(shownWhileOpen) << "the notice comes before the dialog ends";
	const auto sent = resets();
	ASSERT_EQ(sent.size(), 1);
	EXPECT_EQ(sent[0].method, "GET");
	EXPECT_EQ(sent[0].query.queryItemValue("email", QUrl::FullyDecoded), address);
	EXPECT_TRUE(sent[0].signatureOk) << "signed over its query: " << sent[0].url.toStdString();
	EXPECT_TRUE(sent[0].body.isEmpty());
	EXPECT_TRUE(login_test::hasMessage("reset password with email success"));
	const std::string journal = login_test::journalText();
	EXPECT_EQ(journal.find("ann.lee"), std::string::npos) << "the address is never logged";
}

TEST_F(ResetPasswordTest, AnUnknownAddressShowsItsAlertAndTheDialogStaysWithTheAddress)
{
	backend.script(k_email_reset_path, {{400, R"({"code":9010})"}});
	const QJsonObject row = email_test::emailTableRow("9010");
	ASSERT_EQ(row.value("veltoCode").toInt(), 25007);
	// 0 waits for the first alert and presses OK again; 1 waits for the second alert and cancels.
	int phase = 0;
	const int result = runDialog("nobody@example.com", [&](VTOResetPasswordEmailView &dialog) {
		auto *field = dialog.findChild<QLineEdit *>("emailAddressLineEdit");
		auto *ok = dialog.findChild<QPushButton *>("okBtn");
		if (phase == 0 && alerts.size() == 1) {
			EXPECT_TRUE(dialog.isVisible());
			EXPECT_EQ(field->text(), "nobody@example.com");
			// The alert freed OK again.
			QTest::mouseClick(ok, Qt::LeftButton);
			// Moves on at once, because the timer ticks every 20 ms while the second answer is on
			// its way and would otherwise press OK again.
			phase = 1;
		} else if (phase == 1 && alerts.size() == 2) {
			// Cancelling ends the dialog with 0, and returning true stops the timer.
			dialog.findChild<QPushButton *>("cancelBtn")->click();
			return true;
		}
		return false;
	});
	EXPECT_EQ(result, 0);
	ASSERT_EQ(alerts.size(), 2);
	EXPECT_EQ(alerts[0].message, row.value("msgText").toString());
	EXPECT_EQ(alerts[0].properties.value("errorCode").toInt(), 25007);
	// Two requests prove that the second press was really sent, so OK was usable again after the
	// first alert.
	EXPECT_EQ(resets().size(), 2);
	EXPECT_TRUE(login_test::hasMessage("reset password with email failed"));
}

// The reset page hands out an anonymous session cookie; a signed-in user
// keeps the session that was signed in.
TEST_F(ResetPasswordTest, TheReplysSessionCookieIsKeptOnlyWhileNobodyIsSignedIn)
{
	const struct {
		bool signedIn;
		QString expected;
	} cases[] = {
		{true, "QUIB_SES=ses-signed-in-91"},
		{false, "QUIB_SES=ses-anonymous-07"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.signedIn);
		// Each case starts signed out; otherwise the second would still hold the session stored by
		// the first and could not show the anonymous cookie being taken.
		VTOLoginUserInfo::instance()->clearLoginInfo();
		if (c.signedIn)
			login_test::storeSession(QJsonObject{{"token", "tok-signed-in"},
							     {"userCode", "u-91"},
							     {"QUIB_SES", "QUIB_SES=ses-signed-in-91"},
							     {"login_name", "email"}});
		ScriptedReply reply{200, R"({"code":0})"};
		reply.headers = {{"Set-Cookie", "QUIB_SES=ses-anonymous-07; Path=/"}};
		backend.clearScripts();
		backend.script(k_email_reset_path, {reply});
		EXPECT_EQ(runDialog("ann@example.com"), 1);
		// The cookie is checked in memory and on disk, so a change that updates only one of them
		// fails.
		EXPECT_EQ(VTOLoginUserInfo::instance()->getSessionCookie(), c.expected.toUtf8());
		EXPECT_EQ(login_test::userCacheOnDisk().value("QUIB_SES").toString(), c.expected);
		if (c.signedIn) {
			EXPECT_EQ(VTOLoginUserInfo::instance()->getToken(), "tok-signed-in");
		}
	}
}

} // namespace
