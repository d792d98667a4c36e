// A fresh machine's start through the whole program entry in this process:
// no stored login, the gateway on the fake back end, and a user who signs in
// on the e-mail page by typing, as the login window offers it.

#include "journal-records.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "obs-app.hpp"
#include "velto-login/VTOLoginMainView.h"

#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>
#include <libbasekit/json-cbor.h>
#include <velto-backend/backend.h>
#include <velto-backend/email-accounts.h>

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>

using namespace std::chrono_literals;
using vto::test::Record;

namespace {

// Differs from the 0 and the 1 that these tests expect as the entry's status, so a run ended by
// the 90-second timer fails its status check instead of hanging.
constexpr int k_email_entry_timed_out = -1;
const QString k_entry_login_path = QStringLiteral("/velto_pc/velto-auth-api/auth/email/v2/simple/login");
const QString k_entry_address = QStringLiteral("first.user@example.com");
// The blank at the end is deliberate: the posted JSON is compared with this same constant, so
// trimming anywhere between the field and the request body fails the first test.
const QString k_entry_password = QStringLiteral("Str0ng!pass ");

// The user at the login window: the e-mail button of the platform list,
// then the two fields typed and the login button pressed, each step once
// its widget is on screen. What was done is kept for the test.
class EmailUser : public QObject {
public:
	explicit EmailUser(QString typedPassword = k_entry_password) : password(std::move(typedPassword)) {}

	// Also the state of step(): its size picks the next action. 0 looks for the e-mail button, 1
	// fills the fields, 2 presses the login button, 3 waits for an alert. Adding or removing an
	// entry therefore shifts the whole sequence, not just what the test compares.
	QStringList steps;
	// Set by the test's alert handler: the user leaves the window after the
	// first alert.
	int alertsSeen = 0;

protected:
	// Installed on the application object, so it sees the events of every widget and can catch a
	// login window that the test never gets a pointer to. It returns false throughout, so the
	// window still handles its own show event.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		// The check for a window already held keeps a second show of the same window from starting
		// a second timer, which would run step() twice per interval.
		if (event->type() == QEvent::Show && qobject_cast<VTOLoginMainView *>(watched) && !window) {
			window = qobject_cast<VTOLoginMainView *>(watched);
			// The window owns the timer, so polling ends when the window is destroyed.
			auto *poll = new QTimer(window);
			connect(poll, &QTimer::timeout, this, [this] { step(); });
			poll->start(50);
		}
		return false;
	}

private:
	// Does at most one action per tick and records it only once done. A widget that is not ready
	// leaves the steps as they are, and the next tick 50 ms later tries again.
	void step()
	{
		if (!window)
			return;
		if (steps.isEmpty()) {
			auto *button = window->findChild<QPushButton *>("defaultLoginWithEmailBtn");
			if (!button || !button->isVisible())
				return;
			QTest::mouseClick(button, Qt::LeftButton);
			steps << "email page";
			return;
		}
		if (steps.size() == 1) {
			auto *email = window->findChild<QLineEdit *>("loginEmailAddressLineEdit");
			auto *passwordField = window->findChild<QLineEdit *>("loginPasswordLineEdit");
			// findChild also returns hidden widgets, so finding the fields does not mean the
			// e-mail page is up; visibility decides that.
			if (!email || !passwordField || !email->isVisible())
				return;
			QTest::keyClicks(email, k_entry_address);
			QTest::keyClicks(passwordField, password);
			steps << "typed";
			return;
		}
		auto *login = window->findChild<QPushButton *>("loginBtn");
		// The button has to enable itself from the typed text. If it never does, the steps stay at
		// two entries until the 90-second timer ends the run.
		if (steps.size() == 2 && login && login->isEnabled()) {
			QTest::mouseClick(login, Qt::LeftButton);
			steps << "login pressed";
			return;
		}
		// Only the failed sign-in test raises alertsSeen, so in the others the list stops at three
		// entries. The window must still be visible here, which shows that the refused login did
		// not close it.
		if (steps.size() == 3 && alertsSeen > 0 && window->isVisible()) {
			steps << "still asked to sign in";
			window->close();
		}
	}

	QString password;
	QPointer<VTOLoginMainView> window;
};

// Closes the main frame as soon as it shows, telling the test it did.
int file_mode(const QString &path)
{
	// Returns -1 when the path cannot be read, a value no mode can equal. Otherwise the mask drops
	// the file type and keeps the permission bits: a regular file's 0100600 becomes 0600.
	struct stat st {};
	if (::stat(QFile::encodeName(path).constData(), &st) != 0)
		return -1;
	return static_cast<int>(st.st_mode & 07777);
}

TEST(EmailLoginEntry, AFreshMachineSignsInByEmailAndTheMainWindowOpens)
{
	const QString cachePath = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/user/cache";
	// A stored login would make this something other than a first start, so the test stops here if
	// an earlier run left the record behind.
	ASSERT_FALSE(QFileInfo::exists(cachePath));
	qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";

	vto::backend::Backend backend;
	EmailUser user;
	bool frameShown = false;
	// The factory runs inside the program entry, once the application object exists, so whatever
	// needs qApp is set up here: the time limit, the back end, the event filter and the watcher
	// that closes the main window. It captures the test's locals by reference, which holds because
	// runProgramEntry() is called in the same scope.
	set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
		QTimer::singleShot(90s, qApp, [] { QCoreApplication::exit(k_email_entry_timed_out); });
		// The back end lives in the program's own application object;
		// the gateway points at it from here on.
		if (backend.start() <= 0 || !backend.writeServiceSettings(settings))
			ADD_FAILURE() << "no back end";
		// The login answer comes in two halves, the token in the body and the session in the
		// cookie header. The stored record is checked for both further down.
		vto::backend::ScriptedReply reply{
			200, R"({"token":"tok-first-1a","userCode":"u-first","hashedUserCode":"h-first",)"
			     R"("email":"first.user@example.com","authType":"email"})"};
		reply.headers = {{"Set-Cookie", "QUIB_SES=ses-first-9e8d; Path=/; HttpOnly"}};
		backend.script(k_entry_login_path, {reply});
		// The session the login made is the back end's own from then on.
		backend.script(vto::backend::Backend::sessionPath(),
			       {{200, R"({"token":"tok-first-1a","userCode":"u-first","authType":"email"})"}});
		vto::test::useServiceSettings(settings);
		// The back end is a local of the test and outlives the application object, so it is
		// stopped while that object is still there.
		QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&backend] { backend.stop(); });
		qApp->installEventFilter(&user);
		vto::test::closeMainWindowOnceShown(&frameShown);
		return new VTOBasic(parent);
	});
	const int status = vto::test::runProgramEntry();

	// An exact comparison: a fourth entry would mean that an alert was seen and the user had to
	// leave the window.
	EXPECT_EQ(user.steps, (QStringList{"email page", "typed", "login pressed"}));
	EXPECT_EQ(status, 0);
	EXPECT_TRUE(frameShown);

	const auto sent = backend.requestsTo(k_entry_login_path);
	ASSERT_EQ(sent.size(), 1);
	EXPECT_EQ(sent[0].method, "POST");
	EXPECT_TRUE(sent[0].signatureOk) << sent[0].url.toStdString();
	EXPECT_EQ(sent[0].json, (QJsonObject{{"email", k_entry_address}, {"password", k_entry_password}}));

	QJsonObject record;
	ASSERT_TRUE(vto_read_json_cbor(record, cachePath));
	EXPECT_EQ(file_mode(cachePath), 0600);
	EXPECT_EQ(record.value("login_name").toString(), "email");
	EXPECT_EQ(record.value("token").toString(), "tok-first-1a");
	// Only the name=value pair of the cookie is stored; the Path and HttpOnly attributes sent with
	// it must be gone.
	EXPECT_EQ(record.value("QUIB_SES").toString(), "QUIB_SES=ses-first-9e8d");

	const std::vector<Record> records = vto::test::runLogRecords();
	ASSERT_FALSE(records.empty()) << "the run wrote one log file";
	// The spelling has to match the logged text letter for letter.
	const int signedIn = vto::test::indexOfMessage(records, "login with eamil success");
	EXPECT_GE(signedIn, 0);
	// Checks order as well as presence. Without the check above, a missing sign-in message at -1
	// would let a start-up message at any index pass.
	EXPECT_GT(vto::test::indexOfMessageStartingWith(records, "==== Startup complete ===="), signedIn);
	EXPECT_EQ(vto::test::indexOfMessage(records, "the login window was left without a sign-in; start-up ends"), -1);
	EXPECT_EQ(vto::test::secretsInJournals({{"the password", QString(k_entry_password).toStdString()},
						{"the login token", "tok-first-1a"},
						{"the session cookie", "ses-first-9e8d"}}),
		  std::vector<std::string>{});
}

// The local back end's own account, as `scripts/run` offers it: signed up
// there, then signed in by e-mail through the whole start, unscripted.
TEST(EmailLoginEntry, AnAccountOfTheLocalBackEndSignsInByEmail)
{
	const QString cachePath = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/user/cache";
	ASSERT_FALSE(QFileInfo::exists(cachePath));
	qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	const QString password = QStringLiteral("Str0ng!pass9");

	vto::backend::Backend backend;
	// Signs up directly on the accounts object before the back end is started, so the account is
	// already there when the login window posts to it.
	const vto::backend::AccountAnswer made = backend.accounts().signUp(QJsonObject{
		{"email", k_entry_address}, {"password", password}, {"nickname", "First"}, {"agreement", true}});
	ASSERT_EQ(made.status, 200);
	EmailUser user(password);
	bool frameShown = false;
	set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
		QTimer::singleShot(90s, qApp, [] { QCoreApplication::exit(k_email_entry_timed_out); });
		if (backend.start() <= 0 || !backend.writeServiceSettings(settings))
			ADD_FAILURE() << "no back end";
		vto::test::useServiceSettings(settings);
		QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&backend] { backend.stop(); });
		qApp->installEventFilter(&user);
		vto::test::closeMainWindowOnceShown(&frameShown);
		return new VTOBasic(parent);
	});
	const int status = vto::test::runProgramEntry();

	EXPECT_EQ(user.steps, (QStringList{"email page", "typed", "login pressed"}));
	EXPECT_EQ(status, 0);
	EXPECT_TRUE(frameShown);
	ASSERT_EQ(backend.requestsTo(k_entry_login_path).size(), 1);

	// The stored record is the back end's answer, and its session is one
	// the back end knows: the next start needs no sign-in.
	QJsonObject record;
	ASSERT_TRUE(vto_read_json_cbor(record, cachePath));
	EXPECT_EQ(record.value("login_name").toString(), "email");
	EXPECT_FALSE(record.value("token").toString().isEmpty());
	// Kept as the whole name=value pair, which is the form handed to refresh() below; a 200 from
	// there shows that the back end recognises the session.
	const QByteArray session = record.value("QUIB_SES").toString().toUtf8();
	ASSERT_TRUE(session.startsWith("QUIB_SES="));
	EXPECT_EQ(backend.accounts().refresh(session).status, 200);
	// The cookie's name is cut off before the search: for QUIB_SES=abc the text after the first
	// equals sign is abc. A journal line that holds the bare value is then found too.
	EXPECT_EQ(vto::test::secretsInJournals(
			  {{"the password", password.toStdString()},
			   {"the login token", record.value("token").toString().toStdString()},
			   {"the session cookie", session.mid(session.indexOf('=') + 1).toStdString()}}),
		  std::vector<std::string>{});
}

TEST(EmailLoginEntry, AFailedSignInKeepsTheWindowAndLeavingItEndsTheStart)
{
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	vto::backend::Backend backend;
	EmailUser user("wrong-Pass1");
	QStringList alerts;
	// Answers each alert with its own default button, so no one has to press anything, and raises
	// the counter that lets the user's last step close the window.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) -> int {
		alerts << request.message;
		++user.alertsSeen;
		return request.defaultButton;
	});
	bool mainWindowMade = false;
	set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
		QTimer::singleShot(90s, qApp, [] { QCoreApplication::exit(k_email_entry_timed_out); });
		if (backend.start() <= 0 || !backend.writeServiceSettings(settings))
			ADD_FAILURE() << "no back end";
		backend.script(k_entry_login_path, {{400, R"({"code":1210})"}});
		vto::test::useServiceSettings(settings);
		QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&backend] { backend.stop(); });
		qApp->installEventFilter(&user);
		// Latches: once the main frame has been seen visible, the flag stays true even if the
		// frame is gone by the time the test looks.
		auto *poll = new QTimer(qApp);
		QObject::connect(poll, &QTimer::timeout, poll, [&mainWindowMade] {
			// The timer can tick before there is a main frame, so both pointers are checked first.
			if (App() && App()->GetMainFrame() && App()->GetMainFrame()->isVisible())
				mainWindowMade = true;
		});
		poll->start(50);
		return new VTOBasic(parent);
	});
	const int status = vto::test::runProgramEntry();
	// The handler holds references to this test's locals, so it is removed before they go out of
	// scope.
	vto::alerts::clearHandler();

	EXPECT_EQ(user.steps, (QStringList{"email page", "typed", "login pressed", "still asked to sign in"}));
	EXPECT_EQ(alerts, QStringList{"The Email and password do not match."});
	EXPECT_EQ(status, 1);
	EXPECT_FALSE(mainWindowMade);
	EXPECT_EQ(backend.requestsTo(k_entry_login_path).size(), 1);
	EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/user/cache"));
	const std::vector<Record> records = vto::test::runLogRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "login with eamil failed"), 0);
	// Leaving the window must be logged after the refusal. The check before this one makes sure
	// that the refusal was logged at all.
	EXPECT_GT(vto::test::indexOfMessage(records, "the login window was left without a sign-in; start-up ends"),
		  vto::test::indexOfMessage(records, "login with eamil failed"));
	EXPECT_EQ(vto::test::indexOfMessageStartingWith(records, "==== Startup complete ===="), -1);
}

} // namespace
