// The wizard window: the start-up check box and its setting, showing and
// waking, the channel store's schedule messages, the crash notice a crashed
// process leaves, and the link rows.

#include "wizard-fixture.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frame-app.hpp"
#include "locale.hpp"
#include "widzardView/VTOWizardInfoView.h"

#include <harness/test-env.h>

#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libcrashscope/crashscope.h>
#include <libwidgetkit/ChannelDefines.h>

#include <util/config-file.h>
#include <util/util.hpp>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace channel_data;

namespace wizard_test {
namespace {

// Shared helpers for the tests below. Settings are checked by reading the stored configuration
// back rather than by asking the wizard, and label texts are read from the schedule row's form, so
// a test sees what a user would see.
class WizardWindowTest : public WizardTest {
protected:
	// False has several causes here: no file, no value, or a stored false. Pair it with
	// hasStoredDontShow() where the difference matters.
	static bool storedDontShow()
	{
		const ConfigFile file = frame_test::readGlobalConfigFile();
		return file && config_get_bool(file, "LauncherConfig", "DontShow");
	}
	// Asks whether a value was written, whatever it is. This is what tells a stored false from a
	// setting that was not touched.
	static bool hasStoredDontShow()
	{
		const ConfigFile file = frame_test::readGlobalConfigFile();
		return file && config_has_user_value(file, "LauncherConfig", "DontShow");
	}
	QString scheduleTitle() const { return wizardView->scheduleView()->form()->infoLabel->text(); }
	QString scheduleTime() const { return wizardView->scheduleView()->form()->timeLabel->text(); }
	// Calls the handler directly instead of going through the channel store, so its effect on the
	// labels can be checked on the next line without waiting.
	void message(int type, const QVariantMap &msg)
	{
		wizardView->handleInfoMessage({{"type", type}, {"msg", msg}});
	}

	// A QPointer becomes null when the wizard is destroyed, so the waiting lambdas must not
	// outlive a dropWizard() without a new assignment.
	QPointer<VTOLaunchWizardView> wizardView;
};

// The signed-in user as the front end knows them.
class Signed : public vto_frontend_callbacks {
public:
	Signed(QString nickname, QString email) : nickname(std::move(nickname)), email(std::move(email)) {}
	QString vto_get_velto_nickname() override { return nickname; }
	QString vto_get_velto_email() override { return email; }
	QString nickname;
	QString email;
};

// Greeted by name: the nickname, else the name part of the address (a
// profile no back end answered for), never "Hello, !".
TEST_F(WizardWindowTest, TheGreetingNamesTheUserByNicknameElseByTheAddress)
{
	struct Case {
		const char *nickname;
		const char *email;
		const char *greeting;
	};
	// The cases go down the order of choice: nickname first, then the part of the address before
	// the @, then no name. A nickname of two blanks counts as none, so with an empty address it
	// gives the bare "Hello!".
	const Case cases[] = {{"Mina", "mina@example.com", "Hello, Mina!"},
			      {"", "dj.kim@example.com", "Hello, dj.kim!"},
			      {"  ", "", "Hello!"},
			      {"", "", "Hello!"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.greeting);
		// Registered by its raw address, so it has to live until the callbacks are cleared at the
		// end of the same round.
		Signed user(QString::fromUtf8(c.nickname), QString::fromUtf8(c.email));
		vto_frontend_set_callbacks_internal(&user);
		wizardView = wizard();
		wizardView->firstShow();
		ASSERT_TRUE(vto::test::waitUntil([&] { return wizardView->isVisible(); }, 5s));
		EXPECT_EQ(wizardView->findChild<QLabel *>("nickNameLabel")->text(), c.greeting);
		dropWizard();
		// The user object ends with this round. Leaving it registered would give the next wizard a
		// dangling pointer.
		vto_frontend_set_callbacks_internal(nullptr);
	}
}

// Follows one setting through its life: unset reads as unticked, hiding stores true, closing
// stores false, and a new wizard starts from the last stored value.
TEST_F(WizardWindowTest, MadeHiddenShownAfterItsWaitAndHidingStoresTheCheckBox)
{
	wizardView = wizard();
	EXPECT_FALSE(wizardView->isVisible()) << "made hidden";
	EXPECT_FALSE(wizardView->hasShown());
	auto *box = wizardView->findChild<QCheckBox *>("checkBox");
	ASSERT_NE(box, nullptr);
	EXPECT_FALSE(box->isChecked()) << "no setting reads as unticked";
	EXPECT_EQ(wizardView->windowTitle(), lookup_text("VELTO Launcher"));

	wizardView->firstShow();
	// No events have run since firstShow(), so this catches a show made inside the call itself.
	EXPECT_FALSE(wizardView->isVisible()) << "not at once";
	ASSERT_TRUE(vto::test::waitUntil([&] { return wizardView->isVisible(); }, 5s));
	EXPECT_TRUE(wizardView->hasShown());
	EXPECT_EQ(wizardView->width(), 648);
	EXPECT_EQ(wizardView->property("type").toString(), "normal");
	EXPECT_TRUE(wizardView->findChild<QLabel *>("nickNameLabel")->text().startsWith("Hello"));

	box->setChecked(true);
	wizardView->findChild<QPushButton *>("hideButton")->click();
	EXPECT_FALSE(wizardView->isVisible());
	EXPECT_TRUE(storedDontShow());

	// Woken from the tray it comes back at once; closing stores the box too.
	wizardView->singletonWakeup();
	EXPECT_TRUE(wizardView->isVisible());
	box->setChecked(false);
	wizardView->close();
	EXPECT_FALSE(wizardView->isVisible());
	// Both checks are needed: the value would also read false if closing had removed it, and this
	// line rules that out.
	EXPECT_TRUE(hasStoredDontShow());
	EXPECT_FALSE(storedDontShow());

	// A new wizard reads what the last one stored.
	box->setChecked(true);
	// The window is already closed here, so the step also expects hideView() to store the box from
	// a hidden window.
	wizardView->hideView();
	dropWizard();
	wizardView = wizard();
	EXPECT_TRUE(wizardView->findChild<QCheckBox *>("checkBox")->isChecked());
}

TEST_F(WizardWindowTest, HidingWhileTheApplicationExitsStoresNothingAndWakingBeforeAShowShowsLater)
{
	wizardView = wizard();
	wizardView->findChild<QCheckBox *>("checkBox")->setChecked(true);
	// The flag is process-wide, so it is put back right after the one call under test. Left on, it
	// would change the rest of this test and those after it.
	vto_set_app_exiting(true);
	wizardView->hideView();
	vto_set_app_exiting(false);
	// Also shows that ticking the box stores nothing by itself: it was ticked above, and only
	// hiding or closing writes it.
	EXPECT_FALSE(hasStoredDontShow());

	// Unlike the wake in the test above, this wizard has not been shown yet, so waking goes
	// through the delayed first show.
	wizardView->singletonWakeup();
	EXPECT_FALSE(wizardView->isVisible()) << "the first show keeps its wait";
	EXPECT_TRUE(vto::test::waitUntil([&] { return wizardView->isVisible(); }, 5s));
	// A minimized window still counts as visible to Qt, so waking has to undo the minimizing and
	// not only check visibility.
	wizardView->showMinimized();
	wizardView->singletonWakeup();
	EXPECT_FALSE(wizardView->isMinimized());
}

TEST_F(WizardWindowTest, ScheduleMessagesColourTheTimeAndAnErrorAlertsOnlyAfterAUserRefresh)
{
	wizardView = wizard();
	wizardView->firstShow();
	ASSERT_TRUE(vto::test::waitUntil([&] { return wizardView->isVisible(); }, 5s));
	EXPECT_EQ(scheduleTitle(), lookup_text("WizardView.NoSchedule"));

	const QDateTime now = QDateTime::currentDateTime();
	// Keeps the "today" case on today's date. At 12:00 it uses 12:10, but at 23:55 ten minutes
	// more would be 00:05 tomorrow, so the current time is used instead.
	const QDateTime inTenMinutes = now.addSecs(600).date() == now.date() ? now.addSecs(600) : now;
	struct Case {
		const char *what;
		QDateTime start;
		const char *colour;
	};
	// The colour follows the calendar day, not the distance in time: a start later today is
	// highlighted, while the days before and after share one grey.
	const Case cases[] = {
		{"today", inTenMinutes, "#EFFC35"},
		{"tomorrow", now.addDays(1), "#BABABA"},
		{"yesterday", now.addDays(-1), "#BABABA"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The time stamp is in whole seconds. The lost milliseconds do not matter, since the label
		// is compared to the minute.
		message(1, {{g_timeStamp, c.start.toSecsSinceEpoch()},
			    {g_nickName, "Evening talk"},
			    {"channel_name", "Twitch"}});
		EXPECT_EQ(scheduleTitle(), "Evening talk");
		// The colour is part of the label's own text as an inline style, so it is looked for there
		// and not in the palette.
		EXPECT_TRUE(scheduleTime().contains(QString("color:%1;").arg(c.colour)))
			<< scheduleTime().toStdString();
		// The C locale fixes the month and AM/PM names, so the expected text does not depend on
		// the language of the machine.
		EXPECT_TRUE(scheduleTime().contains(QLocale::c().toString(c.start, "MMM dd, yyyy h:mm AP")));
	}
	// Without a channel name the platform line has to be emptied. The message before it named
	// Twitch, so a leftover text would show up here.
	message(1, {{g_timeStamp, now.toSecsSinceEpoch()}, {g_nickName, "No platform"}});
	EXPECT_TRUE(wizardView->scheduleView()->form()->tipLabel->text().isEmpty());

	// An error alone changes the text; after a refresh it also alerts, once.
	VTOErrorHandler::RetData failed;
	failed.alertMsg = "The schedule service failed";
	// Sent with the same type as a schedule. What makes it an error is its content: the error
	// string and the handler data that holds the alert text.
	const QVariantMap error{{g_errorString, "failed"}, {g_errorRetdata, QVariant::fromValue(failed)}};
	message(1, error);
	EXPECT_EQ(scheduleTitle(), lookup_text("WizardView.ScheduleError"));
	EXPECT_TRUE(alerts.isEmpty());
	// The spy is set up before the click, or a request sent at once would be missed.
	QSignalSpy asked(wizardView.data(), &VTOLaunchWizardView::sigTryGetScheduleList);
	wizardView->scheduleView()->findChild<QPushButton *>("refreshBtn")->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return asked.count() == 1; }, 5s)) << "queued to the store";
	// A schedule arriving between the refresh and the error must not use up the refresh mark: the
	// error after it is still expected to alert.
	message(1, {{g_timeStamp, now.addDays(1).toSecsSinceEpoch()}, {g_nickName, "Later"}});
	EXPECT_TRUE(alerts.isEmpty()) << "a schedule raises nothing";
	message(1, error);
	EXPECT_EQ(alerts.size(), 1) << "the refresh mark stayed until an error came";
	message(1, error);
	EXPECT_EQ(alerts.size(), 1) << "no second alert without a new refresh";
	// Hidden before the new refresh is asked for, so the count must stay at 1 although a refresh
	// came before this error.
	wizardView->hide();
	wizardView->scheduleClicked();
	message(1, error);
	EXPECT_EQ(alerts.size(), 1) << "nothing while hidden";
}

// Goes through the store's own notify calls, unlike message(), so each effect is waited for before
// it is checked.
TEST_F(WizardWindowTest, TheStoreReachesTheWizardAndItsLoadingStateRunsTheRowsAnimation)
{
	wizardView = wizard();
	VTOWizardInfoView *row = wizardView->scheduleView();
	VTOChannelDataAPI::instance()->notifyWizardRefreshState(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return row->loadingTimer()->isActive(); }, 5s));
	// The wizard is not shown in this test, so isVisible() would be false for every child.
	// isVisibleTo() asks whether the row's part would appear once the wizard does.
	EXPECT_TRUE(row->form()->loading->isVisibleTo(wizardView));
	const QDateTime later = QDateTime::currentDateTime().addDays(2);
	// Sent before the loading state ends. Once the timer is seen to stop, the schedule sent
	// earlier must have arrived too, which is why the title is checked without a wait of its own.
	VTOChannelDataAPI::instance()->notifyWizardScheduleList(
		{{g_timeStamp, later.toSecsSinceEpoch()}, {g_nickName, "From the store"}});
	VTOChannelDataAPI::instance()->notifyWizardRefreshState(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !row->loadingTimer()->isActive(); }, 5s));
	EXPECT_EQ(scheduleTitle(), "From the store");

	// The refresh button asks the store, which answers through the row.
	row->findChild<QPushButton *>("refreshBtn")->click();
	// Any other title passes. The test fixes that an answer comes back to the row, not what the
	// answer says.
	EXPECT_TRUE(vto::test::waitUntil([&] { return scheduleTitle() != "From the store"; }, 5s));
}

// The store sends from a thread of its own while the interface opens and
// deletes wizards (the main window's end deletes its wizard at once): the
// store's thread never looks at a wizard, and what it sends reaches the one
// open when it arrives.
TEST_F(WizardWindowTest, TheStoresThreadSendsWhileWizardsComeAndGo)
{
	// Both values are shared between the two threads, hence atomic: the interface thread sets the
	// stop flag and reads the count while the store's thread does the reverse.
	std::atomic<bool> done{false};
	std::atomic<int> sent{0};
	// The stop flag is read only between pairs, so the last state sent is false and no loading
	// state is left over for the wizard made after the loop.
	std::thread store([&] {
		while (!done) {
			VTOChannelDataAPI::instance()->notifyWizardRefreshState(true);
			VTOChannelDataAPI::instance()->notifyWizardRefreshState(false);
			++sent;
		}
	});
	// Runs until both limits are met: after ten rounds with only 40 pairs sent it goes on, so a
	// slow start of the thread cannot let the test pass without any overlap.
	for (int round = 0; round < 10 || sent < 100; ++round) {
		wizardView = wizard();
		drain();
		dropWizard();
	}
	// The thread has to be joined before it goes out of scope, since destroying a joinable
	// std::thread ends the process.
	done = true;
	store.join();
	drain();

	wizardView = wizard();
	// Joined at once, so the send is over before the wait starts. What is waited for is its
	// arrival on the interface thread.
	std::thread([] { VTOChannelDataAPI::instance()->notifyWizardRefreshState(true); }).join();
	EXPECT_TRUE(vto::test::waitUntil([&] { return wizardView->scheduleView()->loadingTimer()->isActive(); }, 5s));
	std::thread([] { VTOChannelDataAPI::instance()->notifyWizardRefreshState(false); }).join();
	EXPECT_TRUE(vto::test::waitUntil([&] { return !wizardView->scheduleView()->loadingTimer()->isActive(); }, 5s));
}

TEST_F(WizardWindowTest, LinkRowsOpenOnlyWebPages)
{
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// The %1 stands for the language part and is expected as en_us below. The Korean address is
	// one that must not open.
	ASSERT_TRUE(vto::test::writeFile(settings, "[pages]\nblog_en_url=https://blog.example.test/%1/news\n"
						   "blog_kr_url=javascript:alert(1)\n"));
	// Set before the wizard is made, so its rows are built with this file in place.
	vto::settings::useFile(settings);
	wizardView = wizard();
	QList<VTOWizardInfoView *> links;
	// Both link rows carry the same object name, and the order in which they are found is not
	// relied on: the type tells them apart below.
	for (VTOWizardInfoView *row : wizardView->findChildren<VTOWizardInfoView *>("buttonInfoView"))
		links << row;
	ASSERT_EQ(links.size(), 2);
	VTOWizardInfoView *blog = links[0]->infoType() == Blog ? links[0] : links[1];
	VTOWizardInfoView *discord = blog == links[0] ? links[1] : links[0];
	blog->click();
	ASSERT_EQ(opened.size(), 1);
	EXPECT_EQ(opened[0], QUrl("https://blog.example.test/en_us/news"));
	discord->click();
	ASSERT_EQ(opened.size(), 2);
	// The settings file gives no address for this row, so only the scheme is checked, not the
	// page.
	EXPECT_EQ(opened[1].scheme(), "https") << opened[1].toString().toStdString();

	for (const char *bad : {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.test/x"}) {
		// Replaces the address on the finished row, so the click itself has to refuse it, however
		// the address got there.
		blog->setProperty("url", QString(bad));
		blog->click();
	}
	EXPECT_EQ(opened.size(), 2) << "nothing but http and https opens";
	vto::settings::useFile(QString());
}

// The crash notice: a process killed by SIGSEGV leaves its file; the next
// wizard shows it as the crash row, deletes it and hides the row later.
TEST_F(WizardWindowTest, ACrashedProcessLeavesANoticeTheNextWizardShows)
{
	const QString folder = VTOLaunchWizardView::crashDumpFolder();
	// The crash needs a process of its own. The notice and the signal handler are set only in the
	// child, so the test process keeps its own handlers.
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		vto_set_crash_notice(folder.toUtf8().constData(), "Crashed \"here\"", "Line one\nline two");
		vto_catch_unhandled_exceptions("wizard-test", "");
		std::raise(SIGSEGV);
		// Reached only if the signal did not end the child. It then exits normally, which the
		// WIFSIGNALED check turns into a failure, and _exit skips the exit handlers inherited from
		// the test process.
		_exit(0);
	}
	int status = 0;
	pid_t done = 0;
	// WNOHANG makes waitpid return 0 while the child still runs, so a child that hangs fails the
	// test after ten seconds instead of blocking it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return (done = waitpid(child, &status, WNOHANG)) == child; }, 10s));
	ASSERT_TRUE(WIFSIGNALED(status));
	// Writing the notice must not swallow the crash: the parent still has to see a death by
	// SIGSEGV.
	EXPECT_EQ(WTERMSIG(status), SIGSEGV);
	const QStringList files = QDir(folder).entryList({"dumpInfo-*.json"}, QDir::Files);
	ASSERT_EQ(files.size(), 1);
	const QString file = folder + "/" + files[0];
	struct stat info = {};
	ASSERT_EQ(stat(file.toUtf8().constData(), &info), 0);
	// The mask drops the file type bits and leaves the permissions: read and write for the owner,
	// nothing for others.
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	const QJsonObject notice = QJsonDocument::fromJson(vto::test::readFile(file)).object();
	// The quotes here and the line break in the content would break the JSON if they were written
	// without escaping.
	EXPECT_EQ(notice.value("errorTitle").toString(), "Crashed \"here\"");
	EXPECT_EQ(notice.value("errorContent").toString(), "Line one\nline two");
	const qint64 at = notice.value("errorTime").toInteger();
	// The time is in milliseconds, so this allows one minute between the crash and the check.
	EXPECT_LE(std::abs(at - QDateTime::currentMSecsSinceEpoch()), 60000);
	EXPECT_EQ(files[0], QString("dumpInfo-%1.json").arg(at));
	// An older notice is not the one shown.
	ASSERT_TRUE(vto::test::writeFile(folder + "/dumpInfo-1.json",
					 R"({"errorTitle":"old","errorContent":"older","errorTime":1})"));
	{
		// Written after the real notice, this file would be the newer one by its modification
		// time. Moving that back a day makes name, content and file time agree that it is older.
		// The file must be open for setFileTime() to work.
		QFile old(folder + "/dumpInfo-1.json");
		ASSERT_TRUE(old.open(QIODevice::ReadWrite));
		ASSERT_TRUE(
			old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
	}

	wizardView = wizard();
	VTOWizardInfoView *row = wizardView->alertView();
	ASSERT_NE(row, nullptr);
	EXPECT_EQ(row->objectName(), "alertView");
	EXPECT_TRUE(row->isVisibleTo(wizardView));
	EXPECT_EQ(row->form()->infoLabel->text(), "Crashed \"here\"\nLine one\nline two");
	EXPECT_EQ(wizardView->property("type").toString(), "alert");
	EXPECT_TRUE(QDir(folder).entryList({"dumpInfo*"}, QDir::Files).isEmpty()) << "every notice file goes";
	wizardView->firstShow();
	ASSERT_TRUE(vto::test::waitUntil([&] { return wizardView->isVisible(); }, 5s));
	// The row has to go within five seconds, so its minute must be running on a shortened scale
	// here.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !row->isVisibleTo(wizardView); }, 5s)) << "after its minute";
	EXPECT_EQ(wizardView->property("type").toString(), "normal");

	// A notice without content keeps the row hidden, and its file goes too.
	dropWizard();
	ASSERT_TRUE(vto::test::writeFile(folder + "/dumpInfo-2.json", R"({"errorTitle":"only a title"})"));
	wizardView = wizard();
	EXPECT_FALSE(wizardView->alertView()->isVisibleTo(wizardView));
	EXPECT_TRUE(QDir(folder).entryList({"dumpInfo*"}, QDir::Files).isEmpty());
}

// The time under a crash notice stands on the row's own grey, as the
// schedule's does: nothing brighter than its text is drawn around it, where
// a panel's frame boxed it and cut its first letter.
TEST_F(WizardWindowTest, TheCrashNoticesTimeIsDrawnWithoutABox)
{
	const qint64 at = QDateTime::currentMSecsSinceEpoch();
	// The same time goes into the file name and the content, as in a notice written by a real
	// crash.
	ASSERT_TRUE(vto::test::writeFile(
		VTOLaunchWizardView::crashDumpFolder() + QString("/dumpInfo-%1.json").arg(at),
		QString(R"({"errorTitle":"Closed","errorContent":"Last time","errorTime":%1})").arg(at).toUtf8()));
	wizardView = wizard();
	wizardView->firstShow();
	ASSERT_TRUE(vto::test::waitUntil([&] { return wizardView->isVisible(); }, 5s));
	VTOWizardInfoView *row = wizardView->alertView();
	ASSERT_TRUE(row && row->isVisible());
	QFrame *line = row->form()->infoFrame;
	QLabel *time = row->form()->tipLabel;
	ASSERT_TRUE(line->isVisible() && !time->text().isEmpty());
	// Draws the row with its children into an image, so the check is on the pixels and not on
	// style settings.
	const QImage shown = row->grab().toImage();
	// The frame may be nested deeper in the row, so its corner is mapped to the row's coordinates,
	// which are those of the image.
	const QRect area(line->mapTo(row, QPoint(0, 0)), line->size());
	const int textLightness = time->palette().color(QPalette::WindowText).lightness();
	// Bounds the text first, because the limit below is taken from it: with a bright text, a
	// bright box would pass unnoticed.
	EXPECT_LE(textLightness, 0x70) << "the time's grey";
	int brightest = 0;
	for (int y = area.top(); y <= area.bottom(); ++y)
		for (int x = area.left(); x <= area.right(); ++x)
			brightest = std::max(brightest, shown.pixelColor(x, y).lightness());
	// The margin of 8 allows for small differences in drawing: a text of lightness 112 lets pixels
	// up to 120 pass, and a brighter frame line fails.
	EXPECT_LE(brightest, textLightness + 8) << "a box is drawn around the time";
}

} // namespace
} // namespace wizard_test
