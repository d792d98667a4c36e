// The sign-up page in the login window's page stack, against the local back
// end: what it sends, the terms step, the alerts of refused sign-ups, the
// form's limits and where its buttons lead.

#include "session-test-support.hpp"

#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/ui/LoginBackgroundView.h"
#include "velto-login/ui/SignupWithEmailView.h"
#include "velto-login/ui/VTOLoginView.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"
#include "velto-login/ui/VTOTermsOfAgreeView.h"

#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>
#include <velto-backend/email-accounts.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace std::chrono_literals;
using vto::backend::ScriptedReply;

namespace login_test {
namespace {

// signups() and waitForSignups() count requests by this path, and scripted replies are queued
// under it, so both sides change together.
const QString k_signup_page_path = "/velto_pc/velto-auth-api/auth/email/v2/simple/join";
// Scripted with status 202, this body brings up the terms dialog.
const QByteArray k_signup_terms_reply = R"({"code":10000,"message":"terms"})";
// The token is the part that makes this a sign-up: the test of 200 answers without it expects the
// same failure as a refusal.
const QByteArray k_signup_ok_reply =
	R"({"userCode":"4242","hashedUserCode":"Hs-4242","token":"tok-signup-77aa","authType":"email"})";
// Only the name=value part is expected in the saved record, as "QUIB_SES=ses-signup-5b5b"; the
// Path attribute is dropped.
const QList<QPair<QByteArray, QByteArray>> k_signup_cookie{{"Set-Cookie", "QUIB_SES=ses-signup-5b5b; Path=/"}};

// Answers each terms dialog as it shows, with the next answer of a list
// (the last one repeats).
class SignupTermsAnswers {
public:
	// Polls every 20 ms, because a modal dialog holds up the code that opened it, while timers
	// still fire in the dialog's event loop. The timer is a member, so polling ends with the
	// object; create it before the step that opens the dialog.
	explicit SignupTermsAnswers(QList<int> answers) : answers(std::move(answers))
	{
		QObject::connect(&timer, &QTimer::timeout, [this] {
			for (QWidget *widget : QApplication::topLevelWidgets()) {
				auto *terms = qobject_cast<VTOTermsOfAgreeView *>(widget);
				// A terms view that exists but is hidden, or was closed by an earlier tick, must
				// not use up an answer or be counted twice.
				if (!terms || !terms->isVisible() || !terms->isModal())
					continue;
				// The index is clamped to the last entry. With {1, 0} the first dialog gets 1, the
				// second 0 and a third min(2, 1) = 1, so 0 again. An empty list gives index -1,
				// for which value() returns 0, the answer of a closed dialog. The this-> is needed
				// because the constructor's parameter has the same name.
				const int answer =
					this->answers.value(std::min<qsizetype>(shown, this->answers.size() - 1));
				++shown;
				// One dialog is answered per tick. done() can change the set of top-level widgets,
				// so the loop leaves the list it was walking right after.
				terms->done(answer);
				return;
			}
		});
		timer.start(20);
	}
	int shown = 0;

private:
	QList<int> answers;
	QTimer timer;
};

// Owns the window and keeps shortcuts to the sign-up page's widgets. Tests type through type(),
// count what arrived through signups(), and use the button's blocked signals to tell whether a
// request is pending.
class SignupPageTest : public SessionTest {
protected:
	void SetUp() override
	{
		SessionTest::SetUp();
		useBackend();
		// Outside Korea no terms dialog comes before the page, and this is also the country the
		// first test expects in the x-velto-cc header.
		set_country_code("US");
		// Comes last, once back end and country are set. A failed ASSERT in it is a fatal failure
		// of SetUp, so the test body does not run with null widgets.
		makeWindow();
	}
	void TearDown() override
	{
		// The window goes first, while the back end and the base fixture it may still use are up.
		// Network state and country outlive a fixture, so they are put back for the next test.
		window.reset();
		vto::NetworkState::instance()->reportAvailability(true);
		set_country_code("KR");
		SessionTest::TearDown();
	}

	// The login view in a dialog, its sign-up page current and shown.
	void makeWindow()
	{
		// The old window is destroyed before the new one is built. Assigning straight from
		// make_unique would have both alive for a moment, since the new dialog is constructed
		// before the old one is released.
		window.reset();
		window = std::make_unique<QDialog>();
		// The dialog owns the view as its Qt parent, so window.reset() deletes the view, its pages
		// and the fields found below.
		view = new VTOLoginView(window.get());
		stack = view->pageStack();
		page = stack->findChild<SignupWithEmailView *>("SignupWithEmailView");
		ASSERT_NE(page, nullptr);
		// Goes straight to the page, past the platform page with its terms and network checks.
		// Tests of those steps switch back to the background page themselves.
		stack->setCurrentWidget(page);
		window->show();
		email = page->findChild<QLineEdit *>("signEmailAddressLineEdit");
		nickname = page->findChild<QLineEdit *>("signUsernameLineEdit");
		password = page->findChild<QLineEdit *>("lineEdit");
		create = page->findChild<QPushButton *>("createNewAccountBtn");
		tips = page->findChild<QLabel *>("signTipsLabel");
		ASSERT_TRUE(email && nickname && password && create && tips);
	}

	void type(const QString &mail, const QString &name, const QString &secret)
	{
		// Typed key by key, so the page's edit handling and length limits run for each character.
		// The keys add to what a field already holds, so a test that wants exact text starts from
		// a fresh makeWindow().
		QTest::keyClicks(email, mail);
		QTest::keyClicks(nickname, name);
		QTest::keyClicks(password, secret);
	}

	// The list grows over the whole test and a new window does not reset it. Tests with several
	// rounds note the size first and look only at what follows.
	QList<vto::backend::ReceivedRequest> signups() const { return backend.requestsTo(k_signup_page_path); }
	bool waitForSignups(int count)
	{
		// Uses >= so that a surplus request does not turn into a timeout; the exact number is
		// asserted by the caller.
		return vto::test::waitUntil([&] { return signups().size() >= count; }, 10s);
	}
	// The answer handled: the button takes clicks again.
	bool waitUntilUsable()
	{
		// While a request is pending the page blocks the button's signals instead of disabling it.
		// They are also unblocked before anything is sent, so wait first for a sign that the
		// sign-up was handled, such as an alert, and only then for this.
		return vto::test::waitUntil([&] { return !create->signalsBlocked(); }, 10s);
	}
	void answerAlerts(int button)
	{
		// Records the alert and returns the button as the user's choice, so no real dialog has to
		// be clicked.
		vto::alerts::setHandler([this, button](const vto::alerts::AlertRequest &request) {
			alerts.append(request);
			return button;
		});
	}

	// Sole owner of the widgets below. The raw pointers hold only until the next makeWindow() or
	// window.reset().
	std::unique_ptr<QDialog> window;
	VTOLoginView *view = nullptr;
	QStackedWidget *stack = nullptr;
	// A QPointer turns null when the page is deleted, which lets a test prove that the page went
	// with its window.
	QPointer<SignupWithEmailView> page;
	QLineEdit *email = nullptr;
	QLineEdit *nickname = nullptr;
	QLineEdit *password = nullptr;
	QPushButton *create = nullptr;
	QLabel *tips = nullptr;
};

TEST_F(SignupPageTest, ASignUpSendsTheFormAsTypedAndSignsTheNewUserIn)
{
	type("new.user@example.com", "New User", "Velto#2024");
	ASSERT_TRUE(create->isEnabled());
	QTest::mouseClick(create, Qt::LeftButton);

	// The page reports success by accepting the dialog around it, so the result is the signal that
	// the whole sign-up is done, the saved record included.
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->result() == QDialog::Accepted; }, 15s));
	const auto sent = signups();
	ASSERT_EQ(sent.size(), 1);
	EXPECT_EQ(sent[0].method, "POST");
	EXPECT_TRUE(sent[0].signatureOk);
	// Compares the whole object, so an extra field fails as surely as a missing one. The agreement
	// is a JSON boolean, not the text "true".
	EXPECT_EQ(sent[0].json, (QJsonObject{{"email", "new.user@example.com"},
					     {"password", "Velto#2024"},
					     {"nickname", "New User"},
					     {"agreement", true}}));
	EXPECT_EQ(sent[0].headers.value("x-velto-cc"), "US");
	EXPECT_TRUE(sent[0].headers.value("content-type").startsWith("application/json"));

	// The local back end made the account, and the record is its answer.
	EXPECT_TRUE(backend.accounts().hasAccount("new.user@example.com"));
	// Read back from the file, not from memory. No reply is scripted in this test, so the values
	// come from the back end's own account handling.
	const QJsonObject record = userCacheOnDisk();
	EXPECT_EQ(record.value("login_name").toString(), "sign email");
	EXPECT_EQ(record.value("authType").toString(), "email");
	EXPECT_EQ(record.value("email").toString(), "new.user@example.com");
	EXPECT_EQ(record.value("nickname").toString(), "New User");
	EXPECT_TRUE(record.value("QUIB_SES").toString().startsWith("QUIB_SES="));
	EXPECT_FALSE(record.value("token").toString().isEmpty());
	// An octal mode: the owner may read and write, and nobody else has access, since the file
	// holds the session cookie and token.
	EXPECT_EQ(fileMode(userCachePath()), 0600);
	EXPECT_EQ(VTOLoginDataHandler::instance()->getLoginName(), "sign email");
	// Checks the user held in memory against the file, so both must come from the same answer.
	EXPECT_EQ(VTOLoginUserInfo::instance()->getUserCode(), record.value("userCode").toString());
	// The text is matched letter by letter with what is logged, spelling included; the test of the
	// late answer looks for the same text.
	EXPECT_TRUE(hasMessage("signup with eamil success"));
	EXPECT_TRUE(alerts.isEmpty());

	const std::string journal = journalText();
	// The password is looked for as typed and percent-encoded, where "#" becomes "%23", because a
	// logged URL or form would show the second form.
	for (const char *secret : {"Velto#2024", "Velto%232024"})
		EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
	// "QUIB_SES=" is 9 characters long, so mid(9) leaves the bare cookie value; the cookie's name
	// may appear in the journal. An empty value would be found at position 0 and fail the check.
	EXPECT_EQ(journal.find(record.value("QUIB_SES").toString().mid(9).toStdString()), std::string::npos);
}

TEST_F(SignupPageTest, TheTermsStepSendsTheSameSignUpAgainOnlyWhenAgreed)
{
	struct Case {
		const char *what;
		QList<ScriptedReply> replies;
		QList<int> termsAnswers;
		int requests;
		int termsShown;
		bool signedIn;
	};
	// In the second case the first request gets 202 and its dialog the answer 1; the repeat gets
	// 202 again and its dialog the answer 0, which ends the sign-up: two requests, two dialogs.
	// The one scripted reply has to serve both requests.
	const Case cases[] = {
		{"agreed, then made",
		 {{202, k_signup_terms_reply}, {200, k_signup_ok_reply, 0, false, k_signup_cookie}},
		 {1},
		 2,
		 1,
		 true},
		{"agreed, asked again, then closed", {{202, k_signup_terms_reply}}, {1, 0}, 2, 2, false},
		{"closed at once", {{202, k_signup_terms_reply}}, {0}, 1, 1, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Drops the 500 reply that the previous case scripted for its last click.
		backend.clearScripts();
		backend.script(k_signup_page_path, c.replies);
		makeWindow();
		const int before = int(signups().size());
		// Lives for one round of the loop, so its timer cannot answer the dialogs of the next case
		// with the wrong list.
		SignupTermsAnswers terms(c.termsAnswers);
		type("terms@example.com", "T", "Velto#2024");
		// Return in the password field sends the form too, so this test also covers the way
		// without the button.
		QTest::keyClick(password, Qt::Key_Return);

		if (c.signedIn) {
			ASSERT_TRUE(vto::test::waitUntil([&] { return window->result() == QDialog::Accepted; }, 15s));
		} else {
			// The dialogs are waited for first, because the button is usable before the sign-up
			// starts and that wait alone could pass too early.
			ASSERT_TRUE(vto::test::waitUntil([&] { return terms.shown == c.termsShown; }, 15s));
			ASSERT_TRUE(waitUntilUsable());
		}
		// Only the requests of this case; earlier cases left theirs in the list.
		const auto sent = signups().mid(before);
		ASSERT_EQ(sent.size(), c.requests);
		for (const auto &request : sent) {
			// The agreement is true in the first request already. The terms step repeats the same
			// sign-up and does not add a field to it.
			EXPECT_EQ(request.json.value("agreement"), QJsonValue(true));
			EXPECT_EQ(request.json.value("email").toString(), "terms@example.com");
			EXPECT_EQ(request.json.value("password").toString(), "Velto#2024");
		}
		EXPECT_EQ(terms.shown, c.termsShown);
		EXPECT_TRUE(alerts.isEmpty()) << "the terms step shows no alert";
		if (c.signedIn) {
			EXPECT_EQ(userCacheOnDisk().value("QUIB_SES").toString(), "QUIB_SES=ses-signup-5b5b");
			continue;
		}
		EXPECT_NE(window->result(), QDialog::Accepted);
		// The button works again: the next click sends.
		backend.script(k_signup_page_path, {{500, R"({"code":1})"}});
		QTest::mouseClick(create, Qt::LeftButton);
		// Counts from the start of the test: earlier requests, those of this case, and one for the
		// new click.
		ASSERT_TRUE(waitForSignups(before + c.requests + 1));
		ASSERT_TRUE(waitUntilUsable());
		// The 500 brings an alert of its own, which would break the next case's check that the
		// terms step shows none.
		alerts.clear();
	}
}

TEST_F(SignupPageTest, ARefusedSignUpShowsItsAlertAndTheButtonWorksAgain)
{
	// Creates the account directly in the back end, not over HTTP, so it does not count among the
	// three sign-up requests checked at the end.
	ASSERT_EQ(backend.accounts()
			  .signUp({{"email", "taken@example.com"},
				   {"password", "Taken#2024"},
				   {"nickname", "t"},
				   {"agreement", true}})
			  .status,
		  200);
	// toLoginPage and cleared are the two outcomes for a known address: Ok leads to the e-mail
	// login, Cancel empties the form. With both false the user stays on the page with the form as
	// it was.
	struct Case {
		const char *what;
		QString email;
		QString password;
		int button;
		QString message;
		bool toLoginPage;
		bool cleared;
	};
	const Case cases[] = {
		{"an address with an account, Ok", "taken@example.com", "Velto#2024", QDialogButtonBox::Ok,
		 lookup_text("login.velto.already.sign.up"), true, false},
		{"an address with an account, Cancel", "taken@example.com", "Velto#2024", QDialogButtonBox::Cancel,
		 lookup_text("login.velto.already.sign.up"), false, true},
		// The page lets a blank through; the back end's rule does not.
		{"a password the back end refuses", "other@example.com", "Velto 2024!", QDialogButtonBox::Ok,
		 lookup_text("login.velto.error.invalid.password"), false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		makeWindow();
		answerAlerts(c.button);
		alerts.clear();
		type(c.email, "Someone", c.password);
		QTest::mouseClick(create, Qt::LeftButton);
		// The alert comes first and the button after it, since the button would also count as
		// usable before the click had any effect.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 15s));
		ASSERT_TRUE(waitUntilUsable());
		ASSERT_EQ(alerts.size(), 1);
		EXPECT_EQ(alerts[0].message, c.message);
		// Only the alert of a known address offers a choice between two buttons. For the refused
		// password the buttons are left unchecked.
		if (c.toLoginPage || c.cleared) {
			EXPECT_EQ(alerts[0].buttons, int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
		}
		EXPECT_NE(window->result(), QDialog::Accepted);
		EXPECT_EQ(stack->currentWidget()->objectName(),
			  c.toLoginPage ? "LoginWithEmailView" : "SignupWithEmailView");
		if (c.cleared) {
			EXPECT_TRUE(email->text().isEmpty());
			EXPECT_TRUE(nickname->text().isEmpty());
			EXPECT_TRUE(password->text().isEmpty());
			EXPECT_FALSE(create->isEnabled());
			// The status property is kept next to the enabled flag, and the two have to change
			// together.
			EXPECT_EQ(create->property("status").toString(), "disable");
			EXPECT_TRUE(tips->text().isEmpty());
			EXPECT_EQ(window->focusWidget(), email);
		} else {
			// This also covers the Ok case, where the login page is in front but the sign-up form
			// behind it keeps its text.
			EXPECT_EQ(email->text(), c.email) << "the form is kept";
			EXPECT_EQ(password->text(), c.password);
		}
	}
	EXPECT_FALSE(backend.accounts().hasAccount("other@example.com"));
	// One request per case: a refused sign-up is not sent again on its own.
	EXPECT_EQ(backend.requestsTo(k_signup_page_path).size(), 3);
}

// A back end of ours that stopped is named with its address: the network is
// fine, so "check your connection" would send the user the wrong way.
TEST_F(SignupPageTest, ABackEndThatStoppedIsNamedNotTheNetwork)
{
	const vto::test::RefusingPort stopped;
	ASSERT_NE(stopped.port(), 0);
	// The same string goes into the settings and into the expected message, so the alert has to
	// name the address as configured, port included.
	const QString base = QStringLiteral("http://127.0.0.1:%1").arg(stopped.port());
	useSettings("[backend]\nbase_url=" + base.toUtf8() + "\ngateway_key=" + vto::backend::testGatewayKey() + "\n");
	makeWindow();
	answerAlerts(QDialogButtonBox::Ok);
	type("new@example.com", "Someone", "Velto#2024");
	QTest::mouseClick(create, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 15s));
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].message, lookup_text("Alert.Backend.Local.NoAnswer").arg(base));
	EXPECT_TRUE(waitUntilUsable());
	EXPECT_EQ(email->text(), "new@example.com") << "the form is kept";
}

// Only an answer with the new session's token signs the user in; a 200
// without it fails as an unknown refusal does, with the same alert.
TEST_F(SignupPageTest, AnAnswerOf200WithoutTheSessionsTokenIsNoSignUp)
{
	answerAlerts(QDialogButtonBox::Ok);
	// Runs one sign-up against a single scripted reply and returns the text of its alert. A window
	// per call keeps the form of one reply out of the next.
	const auto alertFor = [&](const ScriptedReply &reply) -> QString {
		backend.clearScripts();
		backend.script(k_signup_page_path, {reply});
		makeWindow();
		alerts.clear();
		type("new.user@example.com", "New User", "Velto#2024");
		QTest::mouseClick(create, Qt::LeftButton);
		// An ASSERT cannot be used in a lambda that returns a value, so a missing alert comes back
		// as a marker that fails the caller's comparison.
		if (!vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 15s) || !waitUntilUsable())
			return "<no alert>";
		EXPECT_EQ(alerts.size(), 1);
		EXPECT_NE(window->result(), QDialog::Accepted);
		// Neither the file nor the user in memory may be touched, so a failed answer leaves no
		// half-made session behind.
		EXPECT_FALSE(QFileInfo::exists(userCachePath())) << "nothing saved";
		EXPECT_TRUE(VTOLoginUserInfo::instance()->getToken().isEmpty());
		return alerts.value(0).message;
	};
	// The reference for the loop below: the alert of a refusal with an unknown code. It must not
	// be empty, or equal texts would prove nothing.
	const QString refused = alertFor({500, R"({"code":9999})"});
	ASSERT_FALSE(refused.isEmpty());
	for (const QByteArray &body : {QByteArray("<html><body>welcome</body></html>"), QByteArray(),
				       QByteArray("[1,2]"), QByteArray(R"({"userCode":"4242","authType":"email"})"),
				       QByteArray(R"({"userCode":"4242","token":""})")}) {
		SCOPED_TRACE(body.toStdString());
		ScriptedReply reply{200, body};
		// The session cookie comes with each of these bodies, so it is the missing or empty token
		// that makes the sign-up fail, not a missing cookie.
		reply.headers = k_signup_cookie;
		EXPECT_EQ(alertFor(reply), refused);
	}
}

TEST_F(SignupPageTest, TheButtonNeedsThreeFieldsAndLongNicknamesOrPasswordsAreCut)
{
	// Exactly at the limit: "a" to "t" is 20 letters. Adding "u" makes 21, of which the field
	// keeps the first 20.
	const QString twenty = "abcdefghijklmnopqrst";
	struct Case {
		const char *what;
		QString email, nickname, password;
		bool enabled;
		QString nicknameKept, passwordKept;
		const char *message; // null: none
	};
	const Case cases[] = {
		{"all three", "a@b.co", "n", "p", true, "n", "p", nullptr},
		{"no e-mail", "", "n", "p", false, "n", "p", nullptr},
		{"no nickname", "a@b.co", "", "p", false, "", "p", nullptr},
		{"no password", "a@b.co", "n", "", false, "n", "", nullptr},
		{"a blank counts", " ", " ", " ", true, " ", " ", nullptr},
		{"20 nickname characters", "a@b.co", twenty, "p", true, twenty, "p", nullptr},
		{"a 21st nickname character", "a@b.co", twenty + "u", "p", true, twenty, "p",
		 "login.velto.error.invalid.nickname"},
		{"a 21st password character", "a@b.co", "n", twenty + "u", true, "n", twenty,
		 "login.velto.error.invalid.password"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		makeWindow();
		// The field with the message last: the next edit within the limits clears it.
		QTest::keyClicks(email, c.email);
		// Compared as std::string, since == on two const char pointers compares addresses, not
		// text.
		if (c.message && std::string(c.message) == "login.velto.error.invalid.password") {
			QTest::keyClicks(nickname, c.nickname);
			QTest::keyClicks(password, c.password);
		} else {
			QTest::keyClicks(password, c.password);
			QTest::keyClicks(nickname, c.nickname);
		}
		// Enabling depends only on the three fields holding something; a cut field still counts,
		// and so does a single blank.
		EXPECT_EQ(create->isEnabled(), c.enabled);
		EXPECT_EQ(create->property("status").toString(), c.enabled ? "enable" : "disable");
		EXPECT_EQ(nickname->text(), c.nicknameKept);
		EXPECT_EQ(password->text(), c.passwordKept);
		EXPECT_EQ(tips->text(), c.message ? lookup_text(c.message) : QString());
	}

	// A message goes as soon as a field is edited within the limits.
	makeWindow();
	type("bad address", "n", "Velto#2024");
	QTest::mouseClick(create, Qt::LeftButton);
	// Read right after the click with no waiting, because the address is checked on the page
	// before anything is sent.
	EXPECT_EQ(tips->text(), lookup_text("login.velto.error.invalid.email"));
	// The message was about the address, yet an edit in the nickname field clears it: the fields
	// share one message label.
	QTest::keyClicks(nickname, "x");
	EXPECT_TRUE(tips->text().isEmpty());
	EXPECT_TRUE(signups().isEmpty());
}

TEST_F(SignupPageTest, TheAddressAndPasswordRulesStopTheRequestWithTheirMessage)
{
	struct Case {
		const char *what;
		QString email, password;
		const char *message;
	};
	// Blanks around the address are refused, not trimmed. "Vel#202" has a symbol but only seven
	// characters, so its length is what fails; "Velto2024" is longer but has no symbol.
	const Case cases[] = {
		{"a blank after the address", "user@example.com ", "Velto#2024", "login.velto.error.invalid.email"},
		{"a blank before the address", " user@example.com", "Velto#2024", "login.velto.error.invalid.email"},
		{"no domain", "user@", "Velto#2024", "login.velto.error.invalid.email"},
		{"no symbol", "user@example.com", "Velto2024", "login.velto.error.invalid.password"},
		{"seven characters", "user@example.com", "Vel#202", "login.velto.error.invalid.password"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		makeWindow();
		type(c.email, "n", c.password);
		EXPECT_TRUE(create->isEnabled()) << "the length limits let it through";
		QTest::mouseClick(create, Qt::LeftButton);
		EXPECT_EQ(tips->text(), lookup_text(c.message));
		// A rule that stops the request must leave the button unblocked, as no answer will come to
		// unblock it.
		EXPECT_FALSE(create->signalsBlocked());
	}
	EXPECT_TRUE(signups().isEmpty());
}

TEST_F(SignupPageTest, EnterSendsWithAnEmptyNicknameAndNothingMoreWhilePending)
{
	// The true holds the reply back, which heldCount() shows further down, so the sign-up stays
	// pending for the rest of the test.
	backend.script(k_signup_page_path, {{200, {}, 0, true}});
	type("quiet@example.com", "", "Velto#2024");
	ASSERT_FALSE(create->isEnabled());
	// Enter does not go through the button: it sends although the empty nickname keeps the button
	// disabled.
	QTest::keyClick(email, Qt::Key_Return);
	ASSERT_TRUE(waitForSignups(1));
	// The nickname is sent as an empty string. A field left out would read as undefined and fail
	// this comparison.
	EXPECT_EQ(signups()[0].json.value("nickname"), QJsonValue(""));
	EXPECT_TRUE(create->signalsBlocked());

	// Typing enables the button; neither Enter nor a click sends now.
	QTest::keyClicks(nickname, "q");
	// The button looks usable while the request is pending, since its enabled state follows the
	// fields only. Its blocked signals are what keeps the clicks below from sending.
	ASSERT_TRUE(create->isEnabled());
	QTest::keyClick(password, Qt::Key_Return);
	QTest::keyClick(nickname, Qt::Key_Enter);
	QTest::mouseClick(create, Qt::LeftButton);
	create->click();
	// A later request would have come by the time this one is held.
	ASSERT_TRUE(vto::test::waitUntil([&] { return backend.heldCount() == 1; }, 5s));
	QTest::qWait(300);
	EXPECT_EQ(signups().size(), 1);
}

TEST_F(SignupPageTest, AnAnswerAfterTheWindowIsGoneDoesNothing)
{
	// The reply is delayed by 600, which leaves time to destroy the window after the request has
	// arrived and before the answer does.
	backend.script(k_signup_page_path, {{200, k_signup_ok_reply, 600, false, k_signup_cookie}});
	type("late@example.com", "L", "Velto#2024");
	QTest::mouseClick(create, Qt::LeftButton);
	ASSERT_TRUE(waitForSignups(1));
	// Deletes the page with its request still open. The fixture's raw field pointers dangle from
	// here on and are not used again.
	window.reset();
	ASSERT_TRUE(page.isNull());
	// The answer comes and is read; nothing is saved from it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return backend.heldCount() == 0; }, 10s));
	// Gives the event loop time to deliver the answer, so that a handler that outlived the page
	// would show itself in the checks below.
	QTest::qWait(500);
	EXPECT_FALSE(QFile::exists(userCachePath()));
	EXPECT_FALSE(hasMessage("signup with eamil success"));
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(SignupPageTest, TheBackRowFollowsTheLanguageAndLeadsToThePlatformPage)
{
	struct Case {
		const char *locale;
		const char *shown;
		const char *hidden;
	};
	// The page has one link for each side of the label, and the language decides which of the two
	// is visible.
	const Case cases[] = {{"ko-KR", "signLoginBtn_2", "signLoginBtn"}, {"en-US", "signLoginBtn", "signLoginBtn_2"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.locale);
		// Set before makeWindow(), so that the page is built in the language of the case.
		setLanguage(c.locale);
		makeWindow();
		auto *shown = page->findChild<QToolButton *>(c.shown);
		auto *hidden = page->findChild<QToolButton *>(c.hidden);
		ASSERT_TRUE(shown && hidden);
		EXPECT_TRUE(shown->isVisible());
		EXPECT_FALSE(hidden->isVisible());
		auto *label = page->findChild<QLabel *>("signBackToLabel");
		ASSERT_NE(label, nullptr);
		// Positions are 0 until the layout has run, so comparing them earlier would say nothing
		// about the order on screen.
		ASSERT_TRUE(vto::test::waitUntil([&] { return label->x() > 0 && shown->x() > 0; }, 5s));
		// The link reads before the label in Korean, after it otherwise.
		EXPECT_EQ(shown->x() < label->x(), std::string(c.locale) == "ko-KR");
		QTest::mouseClick(shown, Qt::LeftButton);
		EXPECT_EQ(stack->currentWidget()->objectName(), "LoginBackgroundView");
	}
}

TEST_F(SignupPageTest, TheIconRowStartsThePlatformsLoginsOfThePlatformPage)
{
	const QList<LoginPlatformEntry> platforms = VTOSelectLoginPlatformView::loginPlatformList();
	ASSERT_FALSE(platforms.isEmpty());
	QList<QPushButton *> icons = page->findChildren<QPushButton *>("signBtn");
	// The loop uses one index for icons and platforms, so the sizes must agree before it starts.
	ASSERT_EQ(icons.size(), platforms.size());
	auto *select = view->backgroundPage()->selectPage();
	ASSERT_NE(select, nullptr);
	// The fixture registers no sign-in, so the platform page's buttons are
	// off, and the row with them; as sign-ins that can run, they start.
	for (QPushButton *own : select->findChildren<QPushButton *>())
		if (!own->property("name").toString().isEmpty())
			own->setEnabled(true);
	// Without a network the platform page stops at its warning, after it
	// took the platform.
	vto::NetworkState::instance()->reportAvailability(false);
	for (qsizetype i = 0; i < platforms.size(); ++i) {
		SCOPED_TRACE(platforms[i].name.toStdString());
		EXPECT_EQ(icons[i]->property("name").toString(), platforms[i].name);
		EXPECT_TRUE(icons[i]->isEnabled());
		alerts.clear();
		// The click on the row is passed on to the platform page: the platform is then read from
		// there, and the one alert is that page's network warning.
		icons[i]->click();
		EXPECT_EQ(select->currentLoginPlatform(), platforms[i].name);
		EXPECT_EQ(alerts.size(), 1);
	}
}

TEST_F(SignupPageTest, InKoreaTheTermsComeBeforeTheSignUpPage)
{
	struct Case {
		const char *country;
		int answer;
		int shown;
		bool onPage;
	};
	// In Korea answer 0 closes the terms and the user stays where they were, while 1 opens the
	// page. For US no dialog shows, so the 0 is never used.
	const Case cases[] = {{"KR", 0, 1, false}, {"KR", 1, 1, true}, {"US", 0, 0, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.country) + " " + std::to_string(c.answer));
		set_country_code(c.country);
		makeWindow();
		// makeWindow() leaves the sign-up page in front; without this switch the page would count
		// as opened before the link was clicked.
		stack->setCurrentWidget(view->backgroundPage());
		SignupTermsAnswers terms({c.answer});
		auto *link = view->backgroundPage()->selectPage()->findChild<QToolButton *>("defaultSignupBtn");
		ASSERT_NE(link, nullptr);
		// Returns only after the terms dialog was answered, as the dialog runs inside the click.
		// The checks below therefore need no wait.
		link->click();
		EXPECT_EQ(terms.shown, c.shown);
		EXPECT_EQ(stack->currentWidget() == page.data(), c.onPage);
	}
}

// On a machine the system calls offline, signing up with an e-mail still
// opens when the back end it goes to is this machine; with one elsewhere the
// page says to check the network.
TEST_F(SignupPageTest, OfflineTheSignUpPageOpensForABackEndOnThisMachine)
{
	struct Case {
		const char *base;
		bool onPage;
	};
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// Registered before the first change, so that an ASSERT that ends the test early cannot leave
	// its settings file or the offline state to the next test.
	vto::test::atCaseEnd([] {
		vto::settings::useFile({});
		vto::NetworkState::instance()->reportAvailability(true);
	});
	for (const Case &c : {Case{"http://127.0.0.1:9", true}, Case{"https://gateway.example", false}}) {
		SCOPED_TRACE(c.base);
		// The file is written anew for each base address and then handed to useFile() again,
		// before the window is made.
		ASSERT_TRUE(vto::test::writeFile(settings, QByteArray("[backend]\nbase_url=") + c.base + "\n"));
		vto::settings::useFile(settings);
		vto::NetworkState::instance()->reportAvailability(false);
		// With Korea as the country the terms dialog would come first and nothing here would
		// answer it.
		set_country_code("US");
		makeWindow();
		stack->setCurrentWidget(view->backgroundPage());
		alerts.clear();
		auto *link = view->backgroundPage()->selectPage()->findChild<QToolButton *>("defaultSignupBtn");
		ASSERT_NE(link, nullptr);
		link->click();
		EXPECT_EQ(stack->currentWidget() == page.data(), c.onPage);
		// The page opens without an alert, or stays closed with exactly one; opening it with a
		// warning would fail too.
		EXPECT_EQ(alerts.size(), c.onPage ? 0 : 1);
	}
}

} // namespace
} // namespace login_test
