// The log-out through the main menu and through the host library: what the
// back end receives, what is left of the session on disk and in the stores,
// and the program started again at the login window.

#include "exit-fixture.hpp"
#include "journal-records.hpp"

#include "channels/ChannelsDataApi/ChannelExpiry.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "main/restart-app.hpp"
#include "obs-app.hpp"
#include "velto-login/VTOLoginMainView.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/logout.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <util/config-file.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <atomic>

using namespace std::chrono_literals;

namespace exit_test {
namespace {

using vto::backend::Backend;

// The files signIn() leaves. A declined log-out has to keep every one of them and an accepted one
// has to remove every one.
const QStringList k_session_files{"user/email", "user/veltoThumbnail.png", "user/velto-virtualcam.txt", "user/cache",
				  "sticker/recent/heart.png"};

// The logged field also chooses the branch: null means that nothing may have changed, and a text
// is the journal message expected from the back end's success or failure.
struct LogoutCase {
	const char *name;
	int answer;
	bool backendUp;
	const char *logged; // null: nothing is logged out
};

// Found by the test library through argument-dependent lookup, so a failure names the case instead
// of dumping the struct's bytes.
void PrintTo(const LogoutCase &c, std::ostream *os)
{
	*os << c.name;
}

class LogoutMenuTest : public ExitTest, public testing::WithParamInterface<LogoutCase> {};

// Drives the log-out from the menu action to the relaunch. A declined question ends the test
// early; an accepted one has to clear the session in the same way whether or not the back end can
// be reached.
TEST_P(LogoutMenuTest, TheAnswerDecidesAndTheSessionEndsWhateverTheBackEndSays)
{
	const LogoutCase &c = GetParam();
	start();
	signIn();
	const QString backup = vto_config_path("VeltoCast/global.bak");
	// The backup differs from the running configuration in its scene collection and sets DontShow,
	// so the values read later tell whether it was brought back.
	ASSERT_TRUE(vto::test::writeFile(backup,
					 "[Basic]\nSceneCollection=FromBackup\nSceneCollectionFile=from_backup\n"
					 "[LauncherConfig]\nDontShow=true\n"));
	config_set_string(app->GlobalConfig(), "Basic", "SceneCollection", "Current");
	const QString globalIni = vto_config_path("VeltoCast/global.ini");
	// Read when the request ends: a restore after the log-out would come
	// only once the request was over.
	std::atomic<bool> restoredBeforeReply = false;
	vto::http::monitor({}, [&](const vto::http::Request &request, const vto::http::Reply &) {
		// Other requests may end while the monitor is on; without the path check one of them could
		// overwrite the flag with a reading from the wrong moment.
		if (request.url().path().endsWith("/auth/logout"))
			restoredBeforeReply = vto::test::readFile(globalIni).contains("SceneCollection=FromBackup");
	});
	// Stopped only after signIn(), which needs it running, so that the log-out request is what
	// fails.
	if (!c.backendUp)
		backend.stop();

	std::vector<vto::alerts::AlertRequest> asked;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		asked.push_back(request);
		return c.answer;
	});
	ASSERT_NE(studio->getLogoutAction(), nullptr);
	studio->getLogoutAction()->trigger();
	// The monitor's function refers to locals of this test, so it is taken off as soon as the
	// action returns. The checks that follow have no wait either: they rely on the log-out having
	// run inside trigger().
	vto::http::unmonitor({});

	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0].title, lookup_text("Confirm"));
	EXPECT_EQ(asked[0].message, lookup_text("main.message.logout_alert"));
	EXPECT_EQ(asked[0].buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));

	// Covers No and a question closed without a choice, which arrives as Cancel. Both must leave
	// files, stores, configuration and frame as they were, with no request sent and no restart
	// arranged.
	if (!c.logged) {
		for (const QString &file : k_session_files)
			EXPECT_TRUE(QFile::exists(userFile(file))) << file.toStdString();
		EXPECT_FALSE(VTOLoginUserInfo::instance()->getToken().isEmpty());
		EXPECT_FALSE(VTOChannelDataAPI::instance()->isEmpty());
		EXPECT_STREQ(config_get_string(app->GlobalConfig(), "Basic", "SceneCollection"), "Current");
		EXPECT_TRUE(backend.requests().isEmpty());
		EXPECT_FALSE(restart_pending());
		EXPECT_TRUE(frame->isVisible());
		return;
	}

	const auto records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, c.logged), 0) << c.logged;
	const int cleared = vto::test::indexOfMessage(records, "clear velto info success");
	ASSERT_GE(cleared, 0);
	// Only the records from the clearing onward count, because an empty cache written earlier
	// would not show that the cleared store was saved. The index is asserted first, since a
	// negative one would put the iterator before the beginning.
	const std::vector<vto::test::Record> after(records.begin() + cleared, records.end());
	EXPECT_GE(vto::test::indexOfMessage(after, "channel cache written with 0 channels"), 0)
		<< "the emptied store is written";
	// With the back end down there is no request to inspect and no reply to time the restore by;
	// the checks after this block hold for both cases.
	if (c.backendUp) {
		const QList<vto::backend::ReceivedRequest> sent = backend.requestsTo(Backend::logoutPath());
		ASSERT_EQ(sent.size(), 1);
		EXPECT_EQ(sent[0].method, "POST");
		EXPECT_TRUE(sent[0].signatureOk);
		// The cookie is expected to carry the record's token under the QUIB_SES name, not the
		// value the record keeps under that key.
		EXPECT_TRUE(sent[0].headers.value("cookie").contains("QUIB_SES=tok-logout-7c1d"))
			<< sent[0].headers.value("cookie").toStdString();
		EXPECT_TRUE(restoredBeforeReply);
	}
	EXPECT_STREQ(config_get_string(app->GlobalConfig(), "Basic", "SceneCollection"), "FromBackup");
	EXPECT_TRUE(config_get_bool(app->GlobalConfig(), "LauncherConfig", "DontShow"));
	for (const QString &file : k_session_files)
		EXPECT_FALSE(QFile::exists(userFile(file))) << file.toStdString();
	// The folder itself has to go, not only the one sticker signIn() put in it.
	EXPECT_FALSE(QDir(userFile("sticker")).exists());
	EXPECT_TRUE(VTOLoginUserInfo::instance()->getToken().isEmpty());
	EXPECT_TRUE(VTOChannelDataAPI::instance()->isEmpty());
	OBSDataAutoRelease settings = obs_service_get_settings(studio->GetService());
	EXPECT_STREQ(obs_data_get_string(settings, "server"), "");

	ASSERT_TRUE(frameGone(20s)) << "the studio ends";
	// Read now, because applicationFilePath() needs the application object that endApplication()
	// destroys.
	const QString program = QCoreApplication::applicationFilePath();
	endApplication();
	const std::optional<QStringList> relaunched = relaunchedWith(10s);
	ASSERT_TRUE(relaunched.has_value()) << "the program is started again once the application is gone";
	// The recorder writes "started" itself and then its arguments from index 1, so this list means
	// that exactly one argument was passed.
	EXPECT_EQ(*relaunched, (QStringList{"started", "--type=1"}));
	EXPECT_EQ(launchedProgram, program);
}

INSTANTIATE_TEST_SUITE_P(
	Answers, LogoutMenuTest,
	testing::Values(LogoutCase{"Yes", QDialogButtonBox::Yes, true, "velto logout/signout api success"},
			LogoutCase{"No", QDialogButtonBox::No, true, nullptr},
			LogoutCase{"Closed", QDialogButtonBox::Cancel, true, nullptr},
			LogoutCase{"YesBackEndDown", QDialogButtonBox::Yes, false, "velto logout/signout api failed"}),
	[](const testing::TestParamInfo<LogoutCase> &info) { return std::string(info.param.name); });

// The end field is a plain function pointer, so one test body can run either host library call.
// The sent field is the number of requests expected at the path: 0 for the log-out, 1 for the
// sign-out.
struct CameraSessionCase {
	const char *name;
	void (*end)();
	const char *path;
	int sent;
};

void PrintTo(const CameraSessionCase &c, std::ostream *os)
{
	*os << c.name;
}

class LogoutCameraSessionTest : public ExitTest, public testing::WithParamInterface<CameraSessionCase> {};

TEST_P(LogoutCameraSessionTest, OnlyTheSignOutReachesTheBackEnd)
{
	const CameraSessionCase &c = GetParam();
	start();
	// Signs in as adopted from the camera app, which adds isCam to the record.
	signIn(false);
	GetParam().end();

	EXPECT_EQ(backend.requestsTo(QString::fromLatin1(c.path)).size(), c.sent);
	const auto records = vto::test::journalRecords();
	// The message and the request exclude each other: with sent at 0 the message must be there,
	// with sent at 1 it must be missing.
	EXPECT_EQ(vto::test::indexOfMessage(records, "vleto user info from velto cam, no call logout api") >= 0,
		  c.sent == 0);
	EXPECT_FALSE(QFile::exists(userFile("user/velto-virtualcam.txt")));
	EXPECT_TRUE(VTOLoginUserInfo::instance()->getToken().isEmpty());
	EXPECT_TRUE(frameGone(20s));
	// The application still exists here, so the relaunch has not run and its arguments are read
	// from the pending restart instead.
	EXPECT_EQ(pending_restart_arguments(), QStringList{"--type=1"});
}

INSTANTIATE_TEST_SUITE_P(
	Ends, LogoutCameraSessionTest,
	testing::Values(CameraSessionCase{"LogOut", &vto_velto_logout, "/velto_pc/velto-auth-api/auth/logout", 0},
			CameraSessionCase{"SignOut", &vto_velto_signout, "/velto_pc/velto-auth-api/auth/signout", 1}),
	[](const testing::TestParamInfo<CameraSessionCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace exit_test

namespace exit_test {
namespace {

using LogoutWithoutUserFolderTest = ExitTest;

TEST_F(LogoutWithoutUserFolderTest, TheChangeOverTouchesNothingOutsideIt)
{
	start();
	// Cleared only after the start, so that the change-over is the step that has to do without a
	// user folder.
	vto_set_config_path(nullptr);
	const QString here = vto::test::makeTempDir("cwd");
	ASSERT_TRUE(vto::test::writeFile(here + "/keep.txt", "x"));
	const QString before = QDir::currentPath();
	// A relative path is resolved against the working folder. Moving to a temporary one means that
	// a removal starting from an empty base would hit keep.txt and no real file.
	ASSERT_TRUE(QDir::setCurrent(here));
	studio->getApi()->vto_velto_change_over_login_view();
	QDir::setCurrent(before);
	EXPECT_TRUE(QFile::exists(here + "/keep.txt")) << "an unknown user folder is not the working folder";
}

} // namespace
} // namespace exit_test

namespace exit_test {
namespace {

using LogoutStoredTypeTest = ExitTest;

// The login type comes from stored data and names a file to remove.
TEST_F(LogoutStoredTypeTest, ALoginTypeThatIsNoPlainNameRemovesNothingOutsideTheUserFolder)
{
	start();
	// This file lies one level above the user folder, so "../keep.txt" taken from there names
	// exactly it, ".." names the folder that holds it, and "." the user folder itself.
	const QString outside = userFile("keep.txt");
	ASSERT_TRUE(vto::test::writeFile(outside, "x"));
	for (const char *type : {"../keep.txt", "..", "."}) {
		SCOPED_TRACE(type);
		// Set again in each round, so that every type is tried from a signed-in record.
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"token", "tok-1"}, {"authType", type}});
		studio->getApi()->vto_velto_change_over_login_view();
		EXPECT_TRUE(QFile::exists(outside));
	}
}

} // namespace
} // namespace exit_test

namespace exit_test {
namespace {

using ExpiredSignInTest = ExitTest;

// The back end's sign-in ran out: after its alert the studio closes and
// starts again at the login window, with the session's data gone, rather
// than showing the login over a studio that stays open.
TEST_F(ExpiredSignInTest, TheStudioClosesAndStartsAgainAtTheLogin)
{
	start();
	signIn();
	answerAlerts(QDialogButtonBox::Ok);
	VTOErrorHandler::RetData expired;
	expired.alertMsg = QStringLiteral("The sign-in has expired.");
	// The alert is answered at once by the handler, so nothing blocks here and the cleared session
	// can be checked as soon as the call returns.
	handleVeltoTokenExpired(expired);

	EXPECT_EQ(alertsSeen.size(), 1u) << "the expiry is told first";
	EXPECT_TRUE(VTOLoginUserInfo::instance()->getToken().isEmpty());
	EXPECT_TRUE(VTOChannelDataAPI::instance()->isEmpty());
	VTOLoginMainView *login = VTOLoginMainView::existing();
	// Passes when there is no login view at all as well as when one exists but is hidden.
	EXPECT_FALSE(login && login->isVisible()) << "no login over the studio";
	ASSERT_TRUE(frameGone(20s)) << "the studio ends";
	EXPECT_EQ(pending_restart_arguments(), QStringList{"--type=1"});
}

} // namespace
} // namespace exit_test
