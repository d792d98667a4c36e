// What the main window is right after construction, before start-up.

#include "basic-controls.hpp"
#include "frame-log-capture.hpp"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOMainView.h"
#include "window-basic-vcam-config.hpp"
#include "window-dock.hpp"

#include <harness/test-env.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTODock.h>

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Opens what the construction made to the tests.
class ProbeWindow : public VTOBasic {
public:
	using OBSBasic::cpuUsageTimer;
	using OBSBasic::diskSpaceTimer;
	using OBSBasic::renameSceneAction;
	using OBSBasic::renameSourceAction;
	using OBSBasic::saveDeferCount;
	using OBSBasic::startingDockLayout;
	using OBSBasic::statsDock;
	using VTOBasic::VTOBasic;
};

using LogCapture = vto::test::FrameLogCapture;

// Builds the text that a slot leaves in the log, so a test can tell from the captured log that a
// click or signal arrived: "OBSBasic::StartStreaming" becomes "OBSBasic::StartStreaming
// requested".
std::string requested(const char *slot)
{
	return std::string(slot) + " requested";
}

// Takes the queued calls posted to an object off the queue and counts them.
class MetaCallCatcher : public QObject {
public:
	// Watches from construction to destruction. The target has to outlive the catcher, since the
	// destructor still calls it.
	explicit MetaCallCatcher(QObject *target) : target(target) { target->installEventFilter(this); }
	~MetaCallCatcher() override { target->removeEventFilter(this); }
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		// Other events pass through untouched. For a queued call the filter returns true, which
		// ends its delivery, so the slot behind it does not run.
		if (watched != target || event->type() != QEvent::MetaCall)
			return false;
		++calls;
		return true;
	}
	int calls = 0;

private:
	QObject *target;
};

// Builds a frame with the main window inside it for each test and stops there: start-up is not
// run, so there is no engine, profile or scene collection. Tests find widgets by their object
// names and reach protected members through the probe class.
class MainwinConstructionTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		frame = new VTOMainView;
		window = new ProbeWindow(frame);
	}
	// Only the frame is deleted here; the window lives inside it and is not deleted separately.
	// The QPointer makes this harmless if the frame has already gone.
	void TearDown() override { delete frame.data(); }

	// Searches all descendants of the window and gives null if the name is missing or the object
	// has another type. Widgets of the frame itself are not found this way.
	template<typename T = QWidget> T *child(const char *name) const
	{
		return window->findChild<T *>(QString::fromLatin1(name));
	}

	QPointer<VTOMainView> frame;
	ProbeWindow *window = nullptr;
};

TEST_F(MainwinConstructionTest, IsASubWindowWithNothingLoadedAndOnlyTheCpuTimerRunning)
{
	// The frame around it owns the title bar, the status bar and the close.
	EXPECT_EQ(window->windowType(), Qt::SubWindow);
	EXPECT_FALSE(window->isWindow());
	EXPECT_TRUE(window->testAttribute(Qt::WA_NativeWindow));
	EXPECT_TRUE(window->acceptDrops());
	EXPECT_EQ(window->contextMenuPolicy(), Qt::CustomContextMenu);
	EXPECT_EQ(window->MainFrame(), frame.data());

	auto *status = child<QStatusBar>("statusbar");
	ASSERT_NE(status, nullptr);
	EXPECT_TRUE(status->isHidden());
	auto *previewDisabled = child("previewDisabledWidget");
	ASSERT_NE(previewDisabled, nullptr);
	EXPECT_TRUE(previewDisabled->isHidden());
	EXPECT_EQ(previewDisabled->contextMenuPolicy(), Qt::CustomContextMenu);

	// One hold on saving is in place from construction, so nothing can be written before there is
	// something loaded to save.
	EXPECT_EQ(window->saveDeferCount, 1) << "start-up has not run";
	EXPECT_EQ(window->ProfileConfig(), nullptr) << "no profile";
	EXPECT_TRUE(window->ModuleLoadResult().loaded.empty());
	EXPECT_FALSE(obs_initialized());
	EXPECT_EQ(window->GetCurrentScene().Get(), nullptr) << "no collection";

	ASSERT_NE(window->cpuUsageTimer.data(), nullptr);
	EXPECT_TRUE(window->cpuUsageTimer->isActive());
	EXPECT_EQ(window->cpuUsageTimer->interval(), 2000);
	// The timer exists but stands still, unlike the CPU timer above; the next test starts it by
	// hand to check its connection.
	ASSERT_NE(window->diskSpaceTimer.data(), nullptr);
	EXPECT_FALSE(window->diskSpaceTimer->isActive()) << "a recording starts it";
	EXPECT_EQ(window->GetDevicePixelRatio(), float(window->devicePixelRatioF()));
	EXPECT_TRUE(window->windowTitle().startsWith("VeltoCast ")) << window->windowTitle().toStdString();
}

TEST_F(MainwinConstructionTest, TimersReachTheFramesStatusBarAndTheDiskCheck)
{
	LogCapture log;
	VTOBasicStatusBar *bar = frame->bottomStatusBar();
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar->objectName(), "bottomArea");
	EXPECT_EQ(bar->cpuUsageText(), "CPU 0% (Total 0%)");
	// Four seconds cover two intervals of the 2 s timer, so one late tick does not fail the test.
	EXPECT_TRUE(vto::test::waitUntil([&] { return bar->cpuUsageText() != "CPU 0% (Total 0%)"; }, 4s))
		<< "the 2 s timer should have refreshed the CPU use";

	// Connected although not running.
	window->diskSpaceTimer->start(0);
	EXPECT_TRUE(vto::test::waitUntil([&] { return log.has(requested("OBSBasic::CheckDiskSpaceRemaining")); }, 2s));
}

TEST_F(MainwinConstructionTest, ControlsPanelSitsInItsDockAtTheBottom)
{
	auto *dock = child<OBSDock>("controlsDock");
	ASSERT_NE(dock, nullptr);
	EXPECT_EQ(dock->windowTitle(), "Basic.Main.Controls");
	EXPECT_EQ(window->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
	auto *controls = qobject_cast<OBSBasicControls *>(dock->widget());
	ASSERT_NE(controls, nullptr);

	// Only the buttons of outputs that always exist show at first.
	struct Shown {
		const char *name;
		bool hidden;
	};
	// isHidden tells whether a widget was hidden explicitly. isVisible would be false for every
	// button here, because the frame has not been shown.
	for (const Shown &s :
	     {Shown{"streamButton", false}, Shown{"broadcastButton", true}, Shown{"recordButton", false},
	      Shown{"pauseRecordButton", true}, Shown{"replayBufferButton", true}, Shown{"saveReplayButton", true},
	      Shown{"virtualCamButton", true}, Shown{"virtualCamConfigButton", true}, Shown{"modeSwitch", false},
	      Shown{"settingsButton", false}, Shown{"exitButton", false}}) {
		auto *button = controls->findChild<QPushButton *>(s.name);
		ASSERT_NE(button, nullptr) << s.name;
		EXPECT_EQ(button->isHidden(), s.hidden) << s.name;
	}
}

TEST_F(MainwinConstructionTest, ControlsPanelRequestsReachTheirSlots)
{
	LogCapture log;
	auto *controls = child<OBSBasicControls>("OBSBasicControls");
	ASSERT_NE(controls, nullptr);

	// The slot is null for the one button whose click is answered with a message of its own and
	// not with a "requested" line.
	struct Case {
		const char *button;
		const char *slot;
	};
	const Case buttons[] = {
		{"streamButton", "OBSBasic::StreamActionTriggered"},
		{"broadcastButton", "OBSBasic::BroadcastActionTriggered"},
		{"recordButton", "OBSBasic::RecordActionTriggered"},
		{"pauseRecordButton", "OBSBasic::RecordPauseToggled"},
		{"replayBufferButton", "OBSBasic::ReplayBufferActionTriggered"},
		{"saveReplayButton", "OBSBasic::ReplayBufferSave"},
		{"virtualCamButton", "OBSBasic::VirtualCamActionTriggered"},
		// The real switch: without the engine it says why it stays off.
		{"modeSwitch", nullptr},
	};
	for (const Case &c : buttons) {
		SCOPED_TRACE(c.button);
		auto *button = controls->findChild<QPushButton *>(c.button);
		ASSERT_NE(button, nullptr);
		// Emptied before each click, so a line from an earlier button cannot satisfy the check.
		log.clear();
		button->click();
		EXPECT_TRUE(log.has(c.slot ? requested(c.slot) : "Studio mode stays off: the engine is not running"));
		// Only the window's state signals change what a state button shows.
		if (qobject_cast<NonCheckableButton *>(button)) {
			EXPECT_FALSE(button->isChecked());
		}
	}

	// The configuration button runs its dialog modally; it is cancelled from
	// inside that loop.
	bool vcamDialogShown = false;
	QTimer closer;
	int looks = 0;
	QObject::connect(&closer, &QTimer::timeout, [&] {
		auto *dialog = qobject_cast<OBSBasicVCamConfig *>(QApplication::activeModalWidget());
		// Looks every 10 ms and gives up after 200 looks, about two seconds. The flag then stays
		// false and the check after the click fails.
		if (dialog || ++looks > 200) {
			closer.stop();
			vcamDialogShown = dialog != nullptr;
			if (dialog)
				dialog->reject();
		}
	});
	closer.start(10);
	// Copied before the click, because the click returns only after the dialog has been cancelled.
	const VCamConfig before = window->virtualCamConfig;
	controls->findChild<QPushButton *>("virtualCamConfigButton")->click();
	EXPECT_TRUE(vcamDialogShown) << "the virtual camera dialog was shown";
	EXPECT_EQ(window->virtualCamConfig.type, before.type) << "a cancelled dialog changes nothing";

	const std::vector<std::string> menuSlots = {"OBSBasic::StartStreaming", "OBSBasic::StopStreaming(user)",
						    "OBSBasic::ForceStopStreaming"};
	const QList<QAction *> entries = controls->streamMenu()->actions();
	// The loop below relies on the order start, stop, force stop and on there being no further
	// entry.
	ASSERT_EQ(entries.size(), 3);
	for (int i = 0; i < 3; ++i) {
		log.clear();
		entries[i]->trigger();
		EXPECT_TRUE(log.has(requested(menuSlots[size_t(i)].c_str()))) << menuSlots[size_t(i)];
	}
	auto *frameSwitch = frame->findChild<QPushButton *>(QStringLiteral("studioMode"));
	ASSERT_NE(frameSwitch, nullptr);
	frameSwitch->click();
	// The switch in the frame is a second way to the same mode. The mode stays off without the
	// engine, so the click must not leave the button checked.
	EXPECT_FALSE(window->IsPreviewProgramMode());
	EXPECT_FALSE(frameSwitch->isChecked()) << "the frame's switch shows the mode it stayed in";
}

TEST_F(MainwinConstructionTest, ExitButtonClosesTheFrameThroughItsCloseCallback)
{
	int closeCalls = 0;
	// Ignoring the event keeps frame and window alive for the checks that follow.
	frame->setCloseEventCallback([&](QCloseEvent *event) {
		++closeCalls;
		event->ignore();
	});
	frame->show();
	auto *exit = child<QPushButton>("exitButton");
	ASSERT_NE(exit, nullptr);
	exit->click();
	// Exactly one call shows that the button closes the frame and that the request does not arrive
	// twice.
	EXPECT_EQ(closeCalls, 1);
	EXPECT_FALSE(window->isHidden()) << "the window is not closed on its own inside the frame";
}

TEST_F(MainwinConstructionTest, FormSlotsAndButtonsAreConnected)
{
	LogCapture log;
	// The menu entry and the dock's button each post one call to the window
	// (it opens the settings dialog, which needs the engine this window runs
	// without: the call is taken off the queue here, not run).
	for (const char *trigger : {"action_Settings", "settingsButton"}) {
		SCOPED_TRACE(trigger);
		// Delivers calls left over from construction first, so the catcher counts only what the
		// trigger posts.
		QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
		MetaCallCatcher catcher(window);
		if (std::string(trigger) == "settingsButton")
			child<QPushButton>(trigger)->click();
		else
			child<QAction>(trigger)->trigger();
		// Checked before the queue is delivered: the dialog must come from a queued call and not
		// open inside the click or the menu action.
		EXPECT_EQ(window->settingsDialog(), nullptr) << "nothing opens inside the trigger";
		// Delivery goes through the catcher, which counts the call and swallows it.
		QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
		EXPECT_EQ(catcher.calls, 1);
	}
	// The button of the "preview is off" note toggles the preview.
	const bool before = window->PreviewEnabled();
	child<QPushButton>("enablePreviewButton")->click();
	// Compared with the earlier value and not with a fixed one, so the test holds whether the
	// preview starts on or off.
	EXPECT_NE(window->PreviewEnabled(), before);
	// If the preview was on before, it is off now and its container must be hidden, hence the
	// comparison with the old state.
	EXPECT_EQ(child<QWidget>("previewContainer")->isHidden(), before);
	child<QPushButton>("enablePreviewButton")->click();
	EXPECT_EQ(window->PreviewEnabled(), before);
}

TEST_F(MainwinConstructionTest, StatsDockFloatsHiddenCentredOverTheWindow)
{
	VTODock *stats = window->statsDock;
	ASSERT_NE(stats, nullptr);
	EXPECT_EQ(stats->objectName(), "statsDock");
	EXPECT_EQ(stats->windowTitle(), "Basic.Stats");
	EXPECT_EQ(stats->features(),
		  QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
	EXPECT_TRUE(stats->isFloating());
	EXPECT_TRUE(stats->isHidden());
	EXPECT_EQ(stats->size(), QSize(700, 200));

	// 1204 x 729 from the form: the half height 364.5 rounds up.
	ASSERT_EQ(window->size(), QSize(1204, 729));
	// Half of 1204 x 729 is 602 x 364.5, and half of the dock's 700 x 200 is 350 x 100. The dock's
	// corner thus lies 252 to the right of and 265 below the window's own.
	const QPoint expected = window->pos() + QPoint(602 - 350, 365 - 100);
	EXPECT_EQ(stats->pos(), expected);

	// The starting layout was saved before the statistics dock existed.
	const auto utf16 = [](const char *name) {
		const QString text = QString::fromLatin1(name);
		QByteArray bytes;
		for (QChar c : text)
			bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
		return bytes;
	};
	EXPECT_TRUE(window->startingDockLayout.contains(utf16("controlsDock")));
	EXPECT_TRUE(window->startingDockLayout.contains(utf16("scenesDock")));
	// The two names found above show that the search works, so this absence is a real one.
	EXPECT_FALSE(window->startingDockLayout.contains(utf16("statsDock")));
}

TEST_F(MainwinConstructionTest, ShortcutsActionGroupAndHiddenSceneList)
{
	// Holds the exact list of keys and the scope of each action. Both rename actions use F2, which
	// is possible only because each reacts within its own widget and not across the application.
	struct Case {
		QAction *action;
		QList<QKeySequence> keys;
		Qt::ShortcutContext context;
	};
	const Case cases[] = {
		{child<QAction>("actionMainUndo"), {QKeySequence("Ctrl+Z")}, Qt::ApplicationShortcut},
		{child<QAction>("actionMainRedo"),
		 {QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")},
		 Qt::ApplicationShortcut},
		{window->renameSceneAction, {QKeySequence("F2")}, Qt::WidgetWithChildrenShortcut},
		{window->renameSourceAction, {QKeySequence("F2")}, Qt::WidgetWithChildrenShortcut},
	};
	for (const Case &c : cases) {
		ASSERT_NE(c.action, nullptr);
		SCOPED_TRACE(c.action->objectName().toStdString() + " " + c.action->text().toStdString());
		EXPECT_EQ(c.action->shortcuts(), c.keys);
		EXPECT_EQ(c.action->shortcutContext(), c.context);
	}
	// A shortcut limited to a widget and its children works only if the action has been added to
	// that widget, so membership matters as much as the key.
	EXPECT_TRUE(child<QDockWidget>("scenesDock")->actions().contains(window->renameSceneAction.data()));
	EXPECT_TRUE(child<QDockWidget>("sourcesDock")->actions().contains(window->renameSourceAction.data()));
	EXPECT_EQ(window->renameSceneAction->text(), "Rename");

	QActionGroup *group = child<QAction>("actionSceneListMode")->actionGroup();
	ASSERT_NE(group, nullptr);
	EXPECT_TRUE(group->isExclusive());
	// Compares order as well as content: list mode comes first, then grid mode, and no other
	// action belongs to the group.
	EXPECT_EQ(group->actions(),
		  (QList<QAction *>{child<QAction>("actionSceneListMode"), child<QAction>("actionSceneGridMode")}));

	auto *scenes = child<QDockWidget>("scenesDock")->findChild<QListWidget *>("scenes");
	ASSERT_NE(scenes, nullptr);
	EXPECT_TRUE(scenes->isHidden());
}

TEST_F(MainwinConstructionTest, F2RenamesOnlyWithFocusInsideItsDock)
{
	frame->show();
	child<QDockWidget>("scenesDock")->show();
	child<QDockWidget>("sourcesDock")->show();
	QApplication::setActiveWindow(frame);
	// Key events lead to shortcuts only in the active window, so the test stops here if the frame
	// does not become active.
	ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

	QSignalSpy sceneRenames(window->renameSceneAction.data(), &QAction::triggered);
	QSignalSpy sourceRenames(window->renameSourceAction.data(), &QAction::triggered);
	child<QWidget>("scenesFrame")->setFocusPolicy(Qt::StrongFocus);

	// Gives the expected number of scene and source renames for one F2 with the focus on that
	// widget. The preview lies outside both docks, so it expects none of either.
	struct Case {
		QWidget *focus;
		int scenes;
		int sources;
	};
	const Case cases[] = {
		{child<QWidget>("scenesFrame"), 1, 0},
		{child<QWidget>("sources"), 0, 1},
		{child<QWidget>("preview"), 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.focus->objectName().toStdString());
		// Both spies start from zero in each round, so the counts belong to this key press alone.
		sceneRenames.clear();
		sourceRenames.clear();
		c.focus->setFocus(Qt::OtherFocusReason);
		// Focus can arrive later through the event loop. A key sent too early would test the
		// previously focused widget.
		ASSERT_TRUE(vto::test::waitUntil([&] { return c.focus->hasFocus(); }, 2s));
		QTest::keyClick(c.focus, Qt::Key_F2);
		EXPECT_EQ(sceneRenames.count(), c.scenes);
		EXPECT_EQ(sourceRenames.count(), c.sources);
	}
}

TEST_F(MainwinConstructionTest, DockTogglesShowTheirDocksAndStayEnabled)
{
	const QList<QAction *> entries = child<QMenu>("menuDocks")->actions();
	for (QDockWidget *dock : {(child<QDockWidget>("scenesDock")), (child<QDockWidget>("sourcesDock")),
				  (child<QDockWidget>("mixerDock")), (child<QDockWidget>("chatDock"))}) {
		SCOPED_TRACE(dock->objectName().toStdString());
		EXPECT_TRUE(dock->isHidden()) << "the studio's views show it later";
		QAction *toggle = dock->toggleViewAction();
		EXPECT_TRUE(entries.contains(toggle));
		// The entry has to refuse being disabled; otherwise a hidden dock could be left without a
		// way back.
		toggle->setEnabled(false);
		EXPECT_TRUE(toggle->isEnabled());
	}

	// isVisible is true only if all parents are shown too, so the frame has to be shown before the
	// toggles are tried.
	frame->show();
	QAction *scenes = child<QDockWidget>("scenesDock")->toggleViewAction();
	scenes->trigger();
	EXPECT_TRUE(child<QDockWidget>("scenesDock")->isVisible());
	// The dynamic property has to follow the dock both ways, on showing here and on hiding below.
	EXPECT_EQ(child<QDockWidget>("scenesDock")->property("vis").toBool(), true);
	scenes->trigger();
	EXPECT_TRUE(child<QDockWidget>("scenesDock")->isHidden());
	EXPECT_EQ(child<QDockWidget>("scenesDock")->property("vis").toBool(), false);

	// The chat dock asks the frame, which floats it beside itself the first time.
	child<QDockWidget>("chatDock")->toggleViewAction()->trigger();
	EXPECT_TRUE(child<QDockWidget>("chatDock")->isVisible());
	EXPECT_TRUE(child<QDockWidget>("chatDock")->isFloating());
}

TEST_F(MainwinConstructionTest, TheChatDockHoldsTheStudiosChatDialogInTheFormsPlace)
{
	const QList<QWidget *> found = window->findChildren<QWidget *>(QStringLiteral("chatWidget"));
	// Exactly one widget may carry this name, so a placeholder kept beside the real dialog would
	// fail here.
	ASSERT_EQ(found.size(), 1);
	// The meta object names the most derived class that declares Q_OBJECT, so the type can be
	// checked without its header.
	EXPECT_STREQ(found.front()->metaObject()->className(), "VTOChatDialog");
	ASSERT_NE(found.front()->parentWidget(), nullptr);
	EXPECT_EQ(found.front()->parentWidget()->objectName(), QStringLiteral("dockWidgetContents_4"));
	auto *layout = child<QWidget>("dockWidgetContents_4")->layout();
	ASSERT_NE(layout, nullptr);
	// One item in the layout, and the dialog is part of it: it fills the place alone.
	EXPECT_EQ(layout->count(), 1);
	EXPECT_GE(layout->indexOf(found.front()), 0);
}

TEST_F(MainwinConstructionTest, TheControlsAndTheStatisticsComeBackFromTheDocksMenuAfterAReset)
{
	frame->show();
	// The reset hides both docks, which leaves the menu as the way back that the loop tries.
	window->on_resetDocks_triggered(true);
	const QList<QAction *> entries = child<QMenu>("menuDocks")->actions();
	for (const char *name : {"controlsDock", "statsDock"}) {
		SCOPED_TRACE(name);
		auto *dock = child<QDockWidget>(name);
		ASSERT_NE(dock, nullptr);
		EXPECT_TRUE(dock->isHidden()) << "a reset hides it";
		QAction *toggle = dock->toggleViewAction();
		ASSERT_TRUE(entries.contains(toggle)) << "no entry brings it back";
		EXPECT_FALSE(toggle->text().isEmpty());
		// An entry showing the object name would mean that the dock has no proper title.
		EXPECT_NE(toggle->text(), QString::fromLatin1(name));
		toggle->trigger();
		EXPECT_TRUE(dock->isVisible());
		toggle->trigger();
		EXPECT_TRUE(dock->isHidden());
	}
}

TEST_F(MainwinConstructionTest, ControlsFollowTheStreamStateSignalsAndTheDelayedStreamMenu)
{
	auto *stream = child<QPushButton>("streamButton");
	auto *controls = child<OBSBasicControls>("OBSBasicControls");
	ASSERT_NE(stream, nullptr);
	ASSERT_NE(controls, nullptr);
	const QList<QAction *> entries = controls->streamMenu()->actions();
	ASSERT_EQ(entries.size(), 3);

	// Names what the menu on the stream button offers: no menu at all, or a menu with start or
	// with stop visible. Force stop is visible in both of the latter.
	enum Menu { None, StartOffered, StopOffered };
	struct Step {
		std::function<void()> emitIt;
		bool enabled;
		bool checked;
		const char *text;
		Menu menu;
	};
	// Some come from a worker thread, as the outputs' signals do.
	const auto fromWorker = [this](auto signal) {
		return [this, signal] { std::thread([this, signal] { (window->*signal)(); }).join(); };
	};
	// The steps run in order on the same window, and each starts from the state that the one
	// before it left. Reordering them changes the expected menus: the start without delay keeps
	// the menu of the delayed stop before it.
	const Step steps[] = {
		{fromWorker(&OBSBasic::StreamingPreparing), false, false, "Basic.Main.PreparingStream", None},
		{[this] { emit window->StreamingStarting(false); }, false, false, "Basic.Main.Connecting", None},
		// Started without a delay: no menu.
		{[this] { emit window->StreamingStarted(false); }, true, true, "Basic.Main.StopStreaming", None},
		{fromWorker(&OBSBasic::StreamingStopping), true, true, "Basic.Main.StoppingStreaming", None},
		{[this] { emit window->StreamingStopped(false); }, true, false, "Basic.Main.StartStreaming", None},
		// A delayed stream offers stop and force stop; once stopped, start.
		{[this] { emit window->StreamingStarted(true); }, true, true, "Basic.Main.StopStreaming", StopOffered},
		{[this] { emit window->StreamingStopped(true); }, true, false, "Basic.Main.StartStreaming",
		 StartOffered},
		// A start without delay leaves the menu as it was, a stop removes it.
		{[this] { emit window->StreamingStarted(false); }, true, true, "Basic.Main.StopStreaming",
		 StartOffered},
		{[this] { emit window->StreamingStopped(false); }, true, false, "Basic.Main.StartStreaming", None},
	};
	int index = 0;
	for (const Step &step : steps) {
		SCOPED_TRACE(index++);
		step.emitIt();
		// Needed for the steps from the worker thread. Neighbouring steps expect different texts,
		// so the wait cannot succeed on the text of the previous step.
		EXPECT_TRUE(vto::test::waitUntil([&] { return stream->text() == lookup_text(step.text); }, 2s))
			<< stream->text().toStdString();
		EXPECT_EQ(stream->isEnabled(), step.enabled);
		EXPECT_EQ(stream->isChecked(), step.checked);
		// The button must have no menu at all in the plain state, not merely an empty one.
		EXPECT_EQ(stream->menu() != nullptr, step.menu != None);
		if (step.menu != None) {
			EXPECT_EQ(entries[0]->isVisible(), step.menu == StartOffered);
			EXPECT_EQ(entries[1]->isVisible(), step.menu == StopOffered);
			EXPECT_TRUE(entries[2]->isVisible()) << "force stop is always offered";
		}
	}
}

TEST_F(MainwinConstructionTest, ControlsShowRecordingReplayCameraAndBroadcastStates)
{
	auto *controls = child<OBSBasicControls>("OBSBasicControls");
	ASSERT_NE(controls, nullptr);
	auto *record = child<QPushButton>("recordButton");
	auto *pause = child<QPushButton>("pauseRecordButton");
	auto *replay = child<QPushButton>("replayBufferButton");
	auto *save = child<QPushButton>("saveReplayButton");
	auto *broadcast = child<QPushButton>("broadcastButton");

	// A recording that cannot pause shows no pause button.
	emit window->RecordingStarted(false);
	EXPECT_TRUE(record->isChecked());
	EXPECT_EQ(record->text(), lookup_text("Basic.Main.StopRecording"));
	EXPECT_TRUE(pause->isHidden());
	emit window->RecordingStopping();
	EXPECT_EQ(record->text(), lookup_text("Basic.Main.StoppingRecording"));
	emit window->RecordingStopped();
	EXPECT_FALSE(record->isChecked());

	// Pausing disables saving the replay; unpausing enables it again.
	emit window->RecordingStarted(true);
	EXPECT_FALSE(pause->isHidden());
	EXPECT_FALSE(pause->isChecked());
	// Called on the panel directly, while starting and stopping arrive through the window's
	// signals.
	controls->RecordingPaused();
	EXPECT_TRUE(pause->isChecked());
	EXPECT_EQ(pause->toolTip(), lookup_text("Basic.Main.UnpauseRecording"));
	// The save button is still hidden here; the check concerns its enabled state, which has to be
	// right when it appears.
	EXPECT_FALSE(save->isEnabled());
	controls->RecordingUnpaused();
	EXPECT_EQ(pause->toolTip(), lookup_text("Basic.Main.PauseRecording"));
	EXPECT_TRUE(save->isEnabled());
	emit window->RecordingStopped();
	EXPECT_TRUE(pause->isHidden());
	EXPECT_EQ(record->text(), lookup_text("Basic.Main.StartRecording"));

	// Switching the replay buffer off hides only its own button.
	emit window->ReplayBufEnabled(true);
	emit window->ReplayBufStarted();
	EXPECT_FALSE(replay->isHidden());
	EXPECT_TRUE(replay->isChecked());
	EXPECT_FALSE(save->isHidden());
	emit window->ReplayBufEnabled(false);
	EXPECT_TRUE(replay->isHidden());
	// The buffer is still running at this point, so its content can be saved until the stop below
	// hides the button.
	EXPECT_FALSE(save->isHidden());
	emit window->ReplayBufStopping();
	EXPECT_EQ(replay->text(), lookup_text("Basic.Main.StoppingReplayBuffer"));
	emit window->ReplayBufStopped();
	EXPECT_TRUE(save->isHidden());
	EXPECT_FALSE(replay->isChecked());

	emit window->VirtualCamEnabled();
	EXPECT_FALSE(child<QPushButton>("virtualCamButton")->isHidden());
	EXPECT_FALSE(child<QPushButton>("virtualCamConfigButton")->isHidden());
	// Enabling showed both camera buttons; starting and stopping change only the text and the
	// checked state.
	emit window->VirtualCamStarted();
	EXPECT_EQ(child<QPushButton>("virtualCamButton")->text(), lookup_text("Basic.Main.StopVirtualCam"));
	emit window->VirtualCamStopped();
	EXPECT_FALSE(child<QPushButton>("virtualCamButton")->isChecked());

	// The broadcast button: hidden without the flow; an automatic start
	// keeps what it showed; a started broadcast with auto stop is disabled.
	emit window->BroadcastFlowEnabled(false);
	EXPECT_TRUE(broadcast->isHidden());
	emit window->BroadcastFlowEnabled(true);
	EXPECT_FALSE(broadcast->isHidden());
	EXPECT_EQ(broadcast->text(), lookup_text("Basic.Main.SetupBroadcast"));
	EXPECT_EQ(broadcast->property("broadcastState").toString(), "idle");
	// With true the stream starts automatically, and the button keeps its set-up text and stays
	// usable. With false, below, it turns into the start button and is disabled until the stream
	// is active.
	emit window->StreamingStarting(true);
	EXPECT_EQ(broadcast->text(), lookup_text("Basic.Main.SetupBroadcast"));
	EXPECT_TRUE(broadcast->isEnabled());
	emit window->StreamingStarting(false);
	EXPECT_EQ(broadcast->text(), lookup_text("Basic.Main.StartBroadcast"));
	EXPECT_FALSE(broadcast->isEnabled());
	EXPECT_EQ(broadcast->property("broadcastState").toString(), "ready");
	emit window->BroadcastStreamReady(true);
	EXPECT_TRUE(broadcast->isChecked());
	emit window->BroadcastStreamActive();
	EXPECT_TRUE(broadcast->isEnabled());
	// True means that the broadcast stops by itself, so there is nothing left to press and the
	// button is disabled again.
	emit window->BroadcastStreamStarted(true);
	EXPECT_EQ(broadcast->text(), lookup_text("Basic.Main.AutoStopEnabled"));
	EXPECT_FALSE(broadcast->isEnabled());
	EXPECT_EQ(broadcast->property("broadcastState").toString(), "active");

	// The switch follows the signal and not its own click, so it shows the mode even when
	// something else changed it.
	emit window->PreviewProgramModeChanged(true);
	EXPECT_TRUE(child<QPushButton>("modeSwitch")->isChecked());
	emit window->PreviewProgramModeChanged(false);
	EXPECT_FALSE(child<QPushButton>("modeSwitch")->isChecked());
}

} // namespace
