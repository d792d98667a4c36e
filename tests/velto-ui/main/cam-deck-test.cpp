// The camera app from the main window: a dummy "VELTOOptrix" in a temporary
// install folder records its arguments and runs until told to stop; side-bar
// button 13 follows it through the watcher, polled every 50 ms here.

#include "startup-fixture.hpp"

#include "journal-records.hpp"

#include "config-paths.hpp"
#include "main/CheckCamProcessWorker.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <harness/test-env.h>
#include <host-api/cam-deck.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit-process.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <util/config-file.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include <vector>

using namespace std::chrono_literals;

namespace cam_deck_test {
namespace {

// Writes its arguments, one a line, to "argv" beside itself, then runs until
// "stop" appears there (30 s at most).
constexpr const char *k_dummy_app = "#!/bin/sh\n"
				    "d=$(dirname \"$0\")\n"
				    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/argv.part\"\n"
				    "mv \"$d/argv.part\" \"$d/argv\"\n"
				    "n=0\n"
				    "while [ ! -e \"$d/stop\" ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n";

// Takes what the desktop would open, through its setSource slot.
class CamUrlRecorder : public QTextBrowser {
public:
	QList<QUrl> opened;

protected:
	// setSource is a slot QTextBrowser already has, and it ends in this virtual. Overriding it
	// records the address and loads nothing, and the class needs no slot of its own.
	void doSetSource(const QUrl &url, QTextDocument::ResourceType) override { opened << url; }
};

// Unregisters the scheme's handler before the recorder declared ahead of it goes.
struct CamUrlHandlerScope {
	CamUrlHandlerScope(const char *scheme, QObject *recorder) : scheme(scheme)
	{
		// this->scheme is the QString member; the bare name would be the constructor's char
		// pointer. The slot is found by its name at run time, so the string must match it.
		QDesktopServices::setUrlHandler(this->scheme, recorder, "setSource");
	}
	~CamUrlHandlerScope() { QDesktopServices::unsetUrlHandler(scheme); }
	QString scheme;
};

// The search goes by process name across the system and drops the pid, so an app left over from
// another case counts as running too.
bool app_running()
{
	int pid = 0;
	return vto_is_process_running(L"VELTOOptrix", pid);
}

// Builds the main window around an install folder that a case can fill with the dummy. The
// journal, the alerts list and the app object come from StartupTest. A case has to set the folder
// before it clicks, since the program path is worked out from the configuration.
class CamDeckTest : public startup_test::StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		initApp();
		ASSERT_FALSE(app_running()) << "a camera app of an earlier case still runs";
		CheckCamProcessWorker::setPollIntervalMs(50);
		// The user's language is read from the case's own global.ini.
		vto_set_config_path(get_config_path);
		frame = new VTOMainView;
		// The window is built on the frame, and TearDown deletes the frame alone; a case must not
		// delete either of them.
		window = new VTOBasic(frame);
	}
	void TearDown() override
	{
		// The dummies are told to stop before the windows go. SetUp refuses to begin while a
		// process of that name runs, so one left alive would fail the next case.
		for (const QString &dir : installDirs)
			vto::test::writeFile(dir + "/stop", "");
		EXPECT_TRUE(vto::test::waitUntil([] { return !app_running(); }, 10s));
		delete frame.data();
		// The poll interval, the settings file and the configuration path are process-wide and
		// would otherwise reach the next case.
		CheckCamProcessWorker::setPollIntervalMs(0);
		vto::settings::useFile(QString());
		vto_set_config_path(nullptr);
		StartupTest::TearDown();
	}

	// A folder holding the dummy app, named as the install folder.
	QString installDummy(const char *script = k_dummy_app)
	{
		const QString dir = vto::test::makeTempDir("cam-deck");
		const QString program = dir + "/VELTOOptrix";
		EXPECT_TRUE(vto::test::writeFile(program, script));
		// A freshly written file has no execute bit, and starting it would end in EACCES, as the
		// failed-start case below shows on purpose.
		QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		setInstallDir(dir);
		// TearDown writes a stop file into each folder listed here, which ends the dummy even when
		// the case fails half way.
		installDirs.append(dir);
		return dir;
	}
	void setInstallDir(const QString &dir)
	{
		config_set_string(app->GlobalConfig(), "CamDeck", "InstallDir", dir.toUtf8().constData());
	}
	static QStringList argumentsOf(const QString &dir)
	{
		QFile file(dir + "/argv");
		// A missing file gives an empty list, which the cases read as "not started yet". The dummy
		// writes argv.part and renames it, so argv is complete as soon as it can be opened.
		if (!file.open(QIODevice::ReadOnly))
			return {};
		return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
	}
	bool marked() const { return frame->sideBarButtonShowMode(13); }
	bool markBecomes(bool state) const
	{
		return vto::test::waitUntil([&] { return marked() == state; }, 10s);
	}
	void stop(const QString &dir) { ASSERT_TRUE(vto::test::writeFile(dir + "/stop", "")); }

	// Null until SetUp gets this far, so the delete in TearDown does nothing when SetUp stopped at
	// its assertion.
	QPointer<VTOMainView> frame;
	VTOBasic *window = nullptr;
	QStringList installDirs;
};

TEST_F(CamDeckTest, TheInstallFolderNamesTheProgramAndAnEmptyOneIsNotInstalled)
{
	const struct {
		const char *dir; // null: no such key
		bool installed;
		const char *program;
	} cases[] = {
		{nullptr, false, "/VELTOOptrix"},
		{"", false, "/VELTOOptrix"},
		{"/opt/velto optrix", true, "/opt/velto optrix/VELTOOptrix"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.dir ? c.dir : "(missing)");
		// The key is removed before each row; otherwise the row without a key would still see the
		// folder of a row or case before it.
		config_remove_value(app->GlobalConfig(), "CamDeck", "InstallDir");
		if (c.dir)
			setInstallDir(c.dir);
		QString program;
		EXPECT_EQ(VTOBasic::CheckCamDeckInstalled(program), c.installed);
		// The program path is filled in even when the answer is no: an empty folder plus
		// "/VELTOOptrix" gives "/VELTOOptrix". The return value, not the path, tells whether the
		// app is installed.
		EXPECT_EQ(program, c.program);
		// The plug-ins' answer comes from the same key.
		QString hostProgram;
		EXPECT_EQ(vto_is_install_cam_deck(hostProgram), c.installed);
		EXPECT_EQ(hostProgram, c.program);
	}
}

TEST_F(CamDeckTest, AClickStartsTheAppMarksTheButtonAtOnceAndItsEndClearsTheMark)
{
	const QString dir = installDummy();
	window->checkCamDeckRunning();
	ASSERT_FALSE(marked());

	window->OnSideBarButtonClicked(13);
	EXPECT_TRUE(marked()) << "marked before any poll";
	// The start does not wait for the script, so the argument file is awaited; it also proves that
	// the dummy ran.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !argumentsOf(dir).isEmpty(); }, 10s));
	EXPECT_EQ(argumentsOf(dir), QStringList{"--display_control=top"});
	const vto::test::Record record =
		vto::test::findMessage(vto::test::journalRecords(), "call open cam deck success");
	ASSERT_FALSE(record.is_null());
	EXPECT_EQ(record["fields"].value("toolUsage", ""), "CamDeck");

	// The watcher sees it run (no change of the mark), then sees it end.
	ASSERT_TRUE(vto::test::waitUntil([] { return app_running(); }, 10s));
	stop(dir);
	EXPECT_TRUE(markBecomes(false));
}

TEST_F(CamDeckTest, AnAppThatEndsBeforeTheWatchersFirstPollClearsTheMark)
{
	// This script has no waiting loop: it writes its arguments and ends at once.
	const QString dir = installDummy("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv\"\n");
	// Half a second leaves the script time to start and end between two polls. The watcher then
	// never finds it running, and the mark has to go without a change from running to ended.
	CheckCamProcessWorker::setPollIntervalMs(500);
	window->OnSideBarButtonClicked(13);
	EXPECT_TRUE(marked());
	// Both halves are needed: the arguments prove that it ran, and the process search proves that
	// it is over. Not running alone would also hold before the start.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !argumentsOf(dir).isEmpty() && !app_running(); }, 10s));
	EXPECT_TRUE(markBecomes(false));
}

TEST_F(CamDeckTest, APlugInsRequestStartsTheAppThroughTheMainWindowWithItsArguments)
{
	const QString dir = installDummy();
	// Open requests are kept outside the window, so they are cleared before the case and again
	// after it.
	vto_clear_cam_deck_open_requests();
	EXPECT_TRUE(vto_open_cam_deck({"--display_control=keep", "--output_cam=1"}, nullptr));
	EXPECT_TRUE(marked());
	ASSERT_TRUE(vto::test::waitUntil([&] { return !argumentsOf(dir).isEmpty(); }, 10s));
	// The caller's arguments replace the side bar's own: "--display_control=top" of the click case
	// does not appear here.
	EXPECT_EQ(argumentsOf(dir), (QStringList{"--display_control=keep", "--output_cam=1"}));
	vto_clear_cam_deck_open_requests();
}

TEST_F(CamDeckTest, AnAppStartedOutsideIsMarkedAndALaterWatchNameChangesNothing)
{
	const QString dir = installDummy();
	window->checkCamDeckRunning();
	window->startCamProcessCheck("SomethingElse");

	vto_process_t *outside = vto_process_create(dir + "/VELTOOptrix", {}, {}, true);
	ASSERT_NE(outside, nullptr);
	// This gives up the handle and not the process: the mark still has to come up afterwards, and
	// the app ends through its stop file.
	vto_process_destroy(outside);
	EXPECT_TRUE(markBecomes(true)) << "the first name is still the one polled";
	stop(dir);
	EXPECT_TRUE(markBecomes(false));
}

TEST_F(CamDeckTest, AFailedStartLogsTheSystemCodeAndClearsTheMark)
{
	const struct {
		const char *name;
		bool makeFile; // a program file that is not executable
		// The logged number is the plain errno: on Linux ENOENT is 2 for the absent file and
		// EACCES is 13 for the one without an execute bit.
		int code;
	} cases[] = {{"missing program", false, ENOENT}, {"not executable", true, EACCES}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const QString dir = vto::test::makeTempDir("cam-deck-broken");
		if (c.makeFile) {
			ASSERT_TRUE(vto::test::writeFile(dir + "/VELTOOptrix", k_dummy_app));
		}
		setInstallDir(dir);
		// The mark is set by hand because OnCamDeckClicked is called directly, past the side bar.
		// Without it the check for a cleared mark would hold even if nothing were cleared.
		frame->updateSideBarButtonShowMode(13, true);
		window->OnCamDeckClicked({"--display_control=top"}, window);
		EXPECT_FALSE(marked());
		const std::string message = "create cam process failed, error: " + std::to_string(c.code);
		EXPECT_FALSE(vto::test::findMessage(vto::test::journalRecords(), message).is_null()) << message;
		EXPECT_TRUE(argumentsOf(dir).isEmpty());
	}
	EXPECT_TRUE(alerts.empty()) << "no message to the user";
}

TEST_F(CamDeckTest, NotInstalledAsksToInstallAndOkOpensThePageOfTheUsersLanguage)
{
	const QString settings = vto::test::makeTempDir("cam-deck-settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[pages]\n"
						   "cam_deck_kr_url=https://ko.cam.test/download\n"
						   "cam_deck_en_url=https://en.cam.test/download\n"));
	vto::settings::useFile(settings);
	CamUrlRecorder browser;
	const CamUrlHandlerScope handler("https", &browser);
	const struct {
		const char *language;
		// The answer is a button's role, not its label. Here Ok carries "Install now" and Cancel
		// carries "OK", so a user who presses the button reading "OK" declines.
		int answer;
		const char *opened; // null: nothing
	} cases[] = {
		{"KO-kr", QDialogButtonBox::Ok, "https://ko.cam.test/download"},
		{"en-US", QDialogButtonBox::Ok, "https://en.cam.test/download"},
		{"ko-KR", QDialogButtonBox::Cancel, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.language);
		// The first row spells its language "KO-kr" and still gets the Korean page, so the page
		// choice must ignore case.
		ASSERT_TRUE(vto_velto_set_locale(c.language));
		ASSERT_EQ(vto_velto_get_locale(), c.language);
		std::vector<vto::alerts::AlertRequest> asked;
		vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
			asked.push_back(request);
			return c.answer;
		});
		browser.opened.clear();
		window->OnSideBarButtonClicked(13);

		ASSERT_EQ(asked.size(), 1u);
		EXPECT_EQ(asked[0].kind, "question");
		EXPECT_EQ(asked[0].title, "Alert");
		EXPECT_EQ(asked[0].message, "The camera app is not installed yet. Would you like to install it?");
		EXPECT_EQ(asked[0].buttonLabels.value(QDialogButtonBox::Ok), "Install now");
		EXPECT_EQ(asked[0].buttonLabels.value(QDialogButtonBox::Cancel), "OK");
		EXPECT_EQ(browser.opened, c.opened ? QList<QUrl>{QUrl(c.opened)} : QList<QUrl>{});
		EXPECT_FALSE(marked());
	}
}

// A page that is no web address, or none at all (the local back end names
// none): no "Install now" is offered; the one message says what Linux needs.
TEST_F(CamDeckTest, WithoutAWebPageNoInstallIsOfferedAndTheMessageSaysWhatTheVirtualCameraNeedsOnLinux)
{
	ASSERT_TRUE(vto_velto_set_locale("en-US"));
	CamUrlRecorder browser;
	const CamUrlHandlerScope handler("file", &browser);
	for (const char *pages : {"[pages]\ncam_deck_en_url=file:///etc/passwd\n", "[pages]\n"}) {
		SCOPED_TRACE(pages);
		const QString settings = vto::test::makeTempDir("cam-deck-settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(settings, pages));
		vto::settings::useFile(settings);
		std::vector<vto::alerts::AlertRequest> asked;
		vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
			asked.push_back(request);
			// Answering Ok makes the check strict: had an install offer been shown, this answer
			// would have accepted it.
			return int(QDialogButtonBox::Ok);
		});
		VTOBasic::ShowInstallCamDeckTips(window, "Alert", "Install?", "Install now", "OK");
		EXPECT_TRUE(browser.opened.isEmpty());
		ASSERT_EQ(asked.size(), 1u) << "what to do, and no offer before it";
		EXPECT_EQ(asked[0].kind, "information");
		EXPECT_FALSE(asked[0].buttonLabels.values().contains("Install now"));
		EXPECT_TRUE(asked[0].message.contains("v4l2loopback-dkms")) << asked[0].message.toStdString();
		EXPECT_TRUE(asked[0].message.contains("modprobe v4l2loopback")) << asked[0].message.toStdString();
	}
}

} // namespace
} // namespace cam_deck_test
