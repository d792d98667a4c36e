// The studio controller's part of the main window's start-up on the shared X
// server: its steps and their order, the scene display method it reads, the
// duties of the frame's first show and the graphics-card block list.

#include "startup-fixture.hpp"

#include "config-paths.hpp"
#include "obs-app-engine.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "channels/ChannelsDataApi/VTOChannelsArea.h"
#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOBasicStatusPanel.h"
#include "main/VTOMainView.h"
#include "velto-login/VTOLoginMainView.h"
#include "widzardView/VTOLaunchWizardView.h"

#include <harness/test-env.h>

#include <host-api/host-api.h>

#include <gmock/gmock.h>

#include <util/config-file.h>

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace startup_test {
namespace {

// Records the controller's steps, with what the main window had done by then.
class RecordingWindow : public VTOBasic {
public:
	using VTOBasic::VTOBasic;

	// Each override records its step before handing over to VTOBasic, so the list keeps the order
	// in which steps begin, even if one base step calls another.
	bool startUpWork() override
	{
		calls.push_back("startUpWork");
		// Read before the base step runs, so the flag tells what was loaded by then and not what
		// the step itself brings.
		modulesLoadedAtStartUpWork = !ModuleLoadResult().loaded.empty();
		return VTOBasic::startUpWork();
	}
	void VTOInit() override
	{
		calls.push_back("VTOInit");
		// A missing frame leaves the flag false, so the test's expectation fails instead of
		// reading through a null pointer.
		frameHiddenAtVTOInit = getMainView() && !getMainView()->isVisible();
		// A current scene stands for a loaded scene collection here.
		collectionLoadedAtVTOInit = GetCurrentScene().Get() != nullptr;
		VTOBasic::VTOInit();
	}
	bool toggleStatusPanel(int iSwitch) override
	{
		// The argument goes into the text because the tests tell a hidden panel, 0, from an opened
		// one, 1, by this entry.
		calls.push_back("toggleStatusPanel(" + std::to_string(iSwitch) + ")");
		return VTOBasic::toggleStatusPanel(iSwitch);
	}
	void checkGpuBlockList() override
	{
		calls.push_back("checkGpuBlockList");
		VTOBasic::checkGpuBlockList();
	}
	void OnMainViewShow(bool isShow) override
	{
		calls.push_back(isShow ? "OnMainViewShow(true)" : "OnMainViewShow(false)");
		VTOBasic::OnMainViewShow(isShow);
	}

	// One entry per call in call order, added to and not cleared, so later tests count on from the
	// start-up's entries.
	std::vector<std::string> calls;
	// The three flags start false, so a step that did not run fails its expectation just as one
	// that ran too early does.
	bool modulesLoadedAtStartUpWork = false;
	bool frameHiddenAtVTOInit = false;
	bool collectionLoadedAtVTOInit = false;
};

// Counts records whose message equals the text in full, unlike findRecord, which takes a prefix. A
// record with no message counts as an empty one.
size_t count_records(const std::string &message)
{
	size_t n = 0;
	// The journal is read anew at each call, so a count covers the whole test so far. Tests that
	// look at one action take the difference of two counts.
	for (const Record &record : loggedRecords())
		n += record.value("message", "") == message;
	return n;
}

// Builds the path from the global configuration alone, since StartupTest::profileDir needs a
// window. It is of use after initApp, which reads that configuration; with no folder named, the
// path ends at the slash.
std::string profile_dir_before_start(OBSApp &app)
{
	const char *dir = config_get_string(app.GlobalConfig(), "Basic", "ProfileDir");
	return config_path_string("VeltoCast/basic/profiles") + "/" + (dir ? dir : "");
}

class StartupControllerTest : public StartupTest {
protected:
	void SetUp() override
	{
		// The base makes the application object first. The factory has to be in place before
		// OBSInit makes the window, and the base's TearDown empties it again.
		StartupTest::SetUp();
		set_main_window_factory([](QWidget *parent) { return new RecordingWindow(parent); });
	}
	// The unchecked cast holds because the factory above makes the window a RecordingWindow; call
	// it after the start, when there is a window.
	RecordingWindow *recording() const { return static_cast<RecordingWindow *>(window()); }
	bool waitForCalls(size_t n)
	{
		// Waits for at least n entries, so extra calls end the wait too. A test that needs an
		// exact number checks the size or the elements afterwards.
		return vto::test::waitUntil([&] { return recording()->calls.size() >= n; }, 10s);
	}
};

TEST_F(StartupControllerTest, TheStepsRunInTheirOrderOnceEach)
{
	startWindow();
	RecordingWindow *w = recording();
	// ElementsAre also fixes the length: a show delivered inside OBSInit would add a fifth entry
	// and fail here.
	EXPECT_THAT(w->calls, ElementsAre("startUpWork", "VTOInit", "toggleStatusPanel(0)", "checkGpuBlockList"))
		<< "the first show arrives queued, after the start-up";
	// The fifth entry is the queued first show. The ASSERT ends the test on a timeout, before the
	// checks that build on that show.
	ASSERT_TRUE(waitForCalls(5));
	EXPECT_EQ(w->calls.back(), "OnMainViewShow(true)");

	EXPECT_TRUE(w->modulesLoadedAtStartUpWork);
	EXPECT_TRUE(w->frameHiddenAtVTOInit) << "the set-up comes just before the frame shows";
	EXPECT_TRUE(w->collectionLoadedAtVTOInit);

	// "OpenStatsOnStartup" absent: the panel exists, hidden.
	ASSERT_NE(w->getStatusPanel(), nullptr);
	EXPECT_FALSE(w->getStatusPanel()->isVisible());

	// Nothing more is queued behind them.
	QCoreApplication::processEvents();
	QCoreApplication::sendPostedEvents();
	// Both calls above deliver what is already posted to this thread, so a sixth step left in the
	// queue would be in the list by now.
	EXPECT_EQ(w->calls.size(), 5u);
	EXPECT_EQ(count_records("start notice timer"), 1u);
}

// What the frame holds at its show, which makes the preview's display.
class FrameShowWatch : public QObject {
public:
	// Turns true at the first show and keeps later shows from overwriting the two answers below.
	bool shown = false;
	bool wizardAtShow = false;
	bool channelsAreaAtShow = false;

protected:
	// Installed on the application object, the filter sees an event before its receiver does, so
	// the answers describe the moment before the frame handles its own show.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		auto *frame = qobject_cast<VTOMainView *>(watched);
		// The cast gives null for objects of other classes, which lets one filter on the whole
		// application pick out the frame.
		if (!shown && frame && event->type() == QEvent::Show) {
			shown = true;
			wizardAtShow = VTOLaunchWizardView::existing() != nullptr;
			// A frame without a channels area counts as having none, so the null check also guards
			// the search below it.
			channelsAreaAtShow = frame->getChannelsArea() &&
					     frame->getChannelsArea()->findChild<VTOChannelsArea *>() != nullptr;
		}
		// False lets the event go on to its receiver; true would swallow it and the frame would
		// not handle its show.
		return false;
	}
};

TEST_F(StartupControllerTest, TheLaunchWindowAndChannelsAreaAreMadeAfterTheFrameShowsAndBeforeTheStartReturns)
{
	initApp();
	FrameShowWatch watch;
	// In place before OBSInit, because the frame is shown within that call.
	qApp->installEventFilter(&watch);
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	// Taken back before the ASSERT, which leaves the test on failure and would let later tests
	// inherit the answer.
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	qApp->removeEventFilter(&watch);
	ASSERT_TRUE(initialized);
	ASSERT_TRUE(watch.shown);
	// The engine draws the preview's first frame while these are made.
	EXPECT_FALSE(watch.wizardAtShow);
	EXPECT_FALSE(watch.channelsAreaAtShow);

	VTOMainView *frame = recording()->getMainView();
	ASSERT_NE(frame, nullptr);
	ASSERT_NE(frame->getChannelsArea(), nullptr);
	// The search goes through all levels below the area, so a second channels area nested deeper
	// would be counted as well.
	EXPECT_EQ(frame->getChannelsArea()->findChildren<VTOChannelsArea *>().size(), 1);
	ASSERT_NE(VTOLaunchWizardView::existing(), nullptr);
	EXPECT_FALSE(VTOLaunchWizardView::existing()->isVisible());
}

TEST_F(StartupControllerTest, StatisticsOpenOnStartupShowsThePanelOverTheFramesBottomLeft)
{
	initApp();
	// Written between initApp and OBSInit: the folder's name comes from the configuration the
	// first reads, and the second reads the profile.
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(profile_dir_before_start(*app) + "/basic.ini"),
					 "[General]\nOpenStatsOnStartup=true\n"));
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);
	RecordingWindow *w = recording();
	EXPECT_THAT(w->calls, ElementsAre("startUpWork", "VTOInit", "toggleStatusPanel(1)", "checkGpuBlockList"));

	VTOBasicStatusPanel *panel = w->getStatusPanel();
	ASSERT_NE(panel, nullptr);
	EXPECT_TRUE(panel->isVisible());
	VTOMainView *frame = w->getMainView();
	// The frame's style sheet sets the bottom bar's height.
	const int barHeight = frame->bottomStatusBar()->height();
	// Polled, with the target worked out again on each pass from the frame's present place. With
	// the frame's corner at (100, 50), a height of 700, a bar of 30 and a panel of 200, the panel
	// belongs at x 105 and y 50 + 700 - 30 - 200 - 5 = 515.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QPoint corner = frame->mapToGlobal(QPoint(0, 0));
			return panel->pos() ==
			       QPoint(corner.x() + 5, corner.y() + frame->height() - barHeight - panel->height() - 5);
		},
		5s))
		<< "5 px in from the left edge, 5 px above the " << barHeight << " px bottom bar";
}

TEST_F(StartupControllerTest, AnOutOfRangeSceneDisplayMethodIsReadAsZeroAndAnAbsentOneIsWrittenZero)
{
	initApp();
	config_t *global = app->GlobalConfig();
	// Stored before the start, so the start has an out-of-range value to deal with. It applies the
	// method it reads, which is why 0 is in the configuration afterwards, while the plain reads
	// further down leave 5 in place.
	config_set_int(global, "BasicWindow", "SceneDisplayMethod", 5);
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);
	EXPECT_EQ(config_get_int(global, "BasicWindow", "SceneDisplayMethod"), 0);
	EXPECT_EQ(count_records("current scene display method : Real-time screen"), 1u);

	// The values 0 to 2 are read as they stand. Both neighbours of that range, -1 and 3, are here
	// along with 5 from further out.
	const struct {
		const char *stored; // null: absent
		int read;
	} cases[] = {{nullptr, 0}, {"-1", 0}, {"3", 0}, {"5", 0}, {"1", 1}, {"2", 2}, {"0", 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.stored ? c.stored : "absent");
		if (c.stored)
			config_set_string(global, "BasicWindow", "SceneDisplayMethod", c.stored);
		else
			config_remove_value(global, "BasicWindow", "SceneDisplayMethod");
		// With no window the result is -1, which no case expects, so the loop reports a failure
		// instead of calling through null.
		EXPECT_EQ(window() ? static_cast<VTOBasic *>(window())->getSceneDisplayMethod() : -1, c.read);
		// For the absent case this shows that the read itself put a value there; for the others
		// the value set above must still exist.
		ASSERT_TRUE(config_has_user_value(global, "BasicWindow", "SceneDisplayMethod"));
		// Read, not applied: an out-of-range value stays until a method is set.
		if (c.stored) {
			EXPECT_STREQ(config_get_string(global, "BasicWindow", "SceneDisplayMethod"), c.stored);
		}
	}
	// The absent value was written as 0, and saved.
	config_remove_value(global, "BasicWindow", "SceneDisplayMethod");
	// Called for what it writes; the value it returns was checked in the loop.
	recording()->getSceneDisplayMethod();
	EXPECT_EQ(config_get_int(global, "BasicWindow", "SceneDisplayMethod"), 0);
	ConfigFile saved;
	// A second configuration object opened from the disk, so the checks see the saved file and not
	// the values in memory. CONFIG_OPEN_EXISTING makes a missing file an error.
	ASSERT_EQ(saved.Open(config_path_string("VeltoCast/global.ini").c_str(), CONFIG_OPEN_EXISTING), 0);
	EXPECT_TRUE(config_has_user_value(saved, "BasicWindow", "SceneDisplayMethod"));
	EXPECT_EQ(config_get_int(saved, "BasicWindow", "SceneDisplayMethod"), 0);
}

TEST_F(StartupControllerTest, TheFirstShowsDutiesRunOnceAcrossHideAndShow)
{
	startWindow(k_small_video);
	RecordingWindow *w = recording();
	VTOMainView *frame = w->getMainView();
	// Four start-up steps and the queued first show; the state checked next is set by that show.
	ASSERT_TRUE(waitForCalls(5));
	EXPECT_FALSE(w->isFirstShowPending());
	EXPECT_TRUE(w->getNoticeTimer().isActive());
	const VTOFrameCounters baseline = frame_counter_baseline();
	EXPECT_GT(baseline.total, 0u) << "the engine had drawn frames by the first show";

	frame->hide();
	// Hide and show are each waited for, so the two calls are recorded one by one in a known
	// order.
	ASSERT_TRUE(waitForCalls(6));
	frame->show();
	ASSERT_TRUE(waitForCalls(7));
	// Skips the four start-up entries. The waits above have made sure of seven, so begin() + 4 is
	// within the list.
	EXPECT_THAT(std::vector<std::string>(w->calls.begin() + 4, w->calls.end()),
		    ElementsAre("OnMainViewShow(true)", "OnMainViewShow(false)", "OnMainViewShow(true)"));

	// The frame was shown twice, yet "enter OnMainViewShow(1)" too is expected once: the record
	// belongs to the first show's duties and not to each call.
	for (const char *duty : {"start notice timer", "enter OnMainViewShow(1)", "enter ShowLoadSceneCollectionError",
				 "enter showChangeSceneDisplayAlert", "enter StartUpdateSceneCollectionTimeTimer"}) {
		SCOPED_TRACE(duty);
		EXPECT_EQ(count_records(duty), 1u);
	}
	EXPECT_TRUE(w->getNoticeTimer().isActive());
	// The engine has to draw past the baseline first. Otherwise a baseline wrongly taken again at
	// the second show could equal the old one by chance.
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_get_total_frames() > baseline.total + 2; }, 5s));
	EXPECT_EQ(frame_counter_baseline().total, baseline.total) << "the baseline is taken at the first show only";
}

// The renderer of an OpenGL context of the test's own on the same X server.
std::string renderer_of_the_display()
{
	// Declared before the context, so it is destroyed after it. Any failure gives an empty name,
	// which the caller asserts against.
	QOffscreenSurface surface;
	surface.create();
	QOpenGLContext context;
	if (!context.create() || !context.makeCurrent(&surface))
		return {};
	const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
	// Copied while the context is current, because the text belongs to the driver. glGetString may
	// also return null.
	std::string name = text ? text : "";
	context.doneCurrent();
	return name;
}

std::string upper(std::string text)
{
	// toupper is undefined for negative values, which a plain char can hold for bytes beyond
	// ASCII, hence the cast.
	for (char &c : text)
		c = char(toupper(static_cast<unsigned char>(c)));
	return text;
}

// Starts once with no policy file, then calls the check directly with a different file each time
// and compares how many warnings and tray messages each call adds.
TEST_F(StartupControllerTest, TheGraphicsCardIsBlockedOnlyByItsExactRendererName)
{
	startWindow(k_small_video);
	auto *w = static_cast<VTOBasic *>(window());
	const std::string renderer = renderer_of_the_display();
	ASSERT_FALSE(renderer.empty());
	// A renderer name without small letters would make the "other letter case" entry the exact
	// name, and that case would test nothing.
	ASSERT_NE(upper(renderer), renderer);

	// The downloaded copy, of a version above the built-in one.
	vto_set_config_path(get_config_path);
	const QString policy = VTOSyncServerManager::libraryPolicyFolder() + QStringLiteral("/GpuModels.json");
	// An empty folder would turn the path into "/GpuModels.json" at the root of the file system.
	ASSERT_FALSE(VTOSyncServerManager::libraryPolicyFolder().isEmpty());
	// Two names A and B give {"version": 4, "blacklist": {"gpuModels": ["A", "B"]}}. Names go in
	// unescaped, so they must hold no quotes or backslashes.
	const auto list = [](const std::vector<std::string> &names) {
		std::string json = R"({"version": 4, "blacklist": {"gpuModels": [)";
		for (size_t i = 0; i < names.size(); ++i)
			json += (i ? ", \"" : "\"") + names[i] + "\"";
		return QByteArray::fromStdString(json + "]}}");
	};
	const char *warning = "Graphics card does not meet the minimum system requirements supported by VELTO.";
	const char *tray = "tray message (warning): Your graphics card does not meet the minimum system requirements.";
	EXPECT_EQ(count_records(warning), 0u) << "no policy file at start-up";

	// The first case blocks, and each other one changes a single condition: letter case, a
	// trailing space, the file, its version or the frame's visibility. Version 2 is not above the
	// built-in list, so that file does not count although it names the card.
	const struct {
		const char *name;
		QByteArray file; // empty: no file
		bool frameShown;
		bool blocked;
	} cases[] = {
		{"exact name among others", list({"Some Other GPU", renderer}), true, true},
		{"other letter case", list({upper(renderer)}), true, false},
		{"a longer name", list({renderer + " "}), true, false},
		{"no file", {}, true, false},
		{"malformed file", "{\"blacklist\": [", true, false},
		{"exact name, version of the built-in one",
		 list({renderer}).replace("\"version\": 4", "\"version\": 2"), true, false},
		{"exact name, frame hidden", list({renderer}), false, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Removed first, so that the "no file" case does not find the file of the case before it.
		QFile::remove(policy);
		if (!c.file.isEmpty()) {
			ASSERT_TRUE(vto::test::writeFile(policy, c.file));
		}
		w->getMainView()->setVisible(c.frameShown);
		// Counted after the visibility change and right before the call, so the difference is this
		// one call's and not that of the earlier cases.
		const size_t warnings = count_records(warning);
		const size_t trays = count_records(tray);
		w->checkGpuBlockList();
		EXPECT_EQ(count_records(warning), warnings + (c.blocked ? 1 : 0));
		EXPECT_EQ(count_records(tray), trays + (c.blocked ? 1 : 0));
	}

	// This is the first warning in the journal, from the case that lists another card before this
	// one; its field must hold the matching name alone.
	const Record record = findRecord(loggedRecords(), warning);
	ASSERT_FALSE(record.is_null());
	EXPECT_EQ(record["fields"].value("unsupportedGraphicsCard", ""), renderer) << "the warning names the card";
	EXPECT_EQ(record.value("module", ""), "main/notice");
	vto_set_config_path(nullptr);
}

} // namespace
} // namespace startup_test
