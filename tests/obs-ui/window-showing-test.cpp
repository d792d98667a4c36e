// The main frame going out of sight with its dialogs and coming back, the
// minimised frame, always on top and quitting while hidden.

#include "tray-fixture.hpp"

#include "platform-helpers.hpp"

#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <QAction>
#include <QDialog>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// Showing and hiding settle through the event loop, so the helpers poll for up to five seconds
// instead of checking once.
class WindowShowingTest : public TrayWindowTest {
protected:
	bool waitHidden()
	{
		return vto::test::waitUntil([this] { return !frame->isVisible(); }, 5s);
	}
	// Qt still calls a minimised window visible, so visibility alone would not prove that the
	// frame is back.
	bool waitShown()
	{
		return vto::test::waitUntil([this] { return frame->isVisible() && !frame->isMinimized(); }, 5s);
	}
	std::string storedGeometry() const
	{
		const char *value = config_get_string(global(), "BasicWindow", "geometry");
		// The config call gives null when there is no value, and a std::string must not be built
		// from null.
		return value ? value : "";
	}
};

TEST_F(WindowShowingTest, HidingTakesTheModelessDialogsAlongAndShowingPutsEachBackInItsPlace)
{
	struct Case {
		const char *name;
		bool maximised;
		bool geometryWritten;
	};
	for (const Case &c : {Case{"maximised", true, false}, Case{"normal", false, true}}) {
		SCOPED_TRACE(c.name);
		// A marker no real geometry equals, so any write during the hide can be told from none.
		config_set_string(global(), "BasicWindow", "geometry", "untouched");
		frame->showNormal();
		ASSERT_TRUE(waitShown());

		std::vector<std::unique_ptr<QDialog>> dialogs;
		std::vector<QPoint> placed;
		for (int i = 0; i < 3; ++i) {
			// These dialogs have no parent, so Qt does not tie them to the frame; the window has
			// to find them itself.
			auto dialog = std::make_unique<QDialog>();
			dialog->resize(160, 90);
			// The requested places are (100,120), (300,140) and (500,160), all different, so a
			// mix-up between dialogs shows.
			dialog->move(100 + 200 * i, 120 + 20 * i);
			dialog->show();
			dialogs.push_back(std::move(dialog));
		}
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialogs[2]->isVisible(); }, 5s));
		// The positions are read back after showing, since the place a window really gets may
		// differ from the one requested.
		for (const auto &dialog : dialogs)
			placed.push_back(dialog->pos());

		// Without a window manager the X server keeps no maximised state for
		// long: set it just before the hide reads it.
		if (c.maximised)
			frame->setWindowState(Qt::WindowMaximized);
		ASSERT_EQ(frame->isMaximized(), c.maximised);
		window->CloseDialogs();
		window->SetShowing(false);
		ASSERT_TRUE(waitHidden());
		// A hide while maximised must leave the marker alone; a hide from the normal state must
		// replace it.
		EXPECT_EQ(storedGeometry() != "untouched", c.geometryWritten) << storedGeometry();
		for (const auto &dialog : dialogs)
			EXPECT_FALSE(dialog->isVisible());
		EXPECT_TRUE(log.has("hide main view")) << "the frame is hidden again once settled";

		// One closed while hidden; the others wandered off.
		dialogs[1].reset();
		// Moved away so that the checks below can pass only if showing puts them back. With the
		// middle dialog gone, the last must return to its own place, near (500,160), not to the
		// free one near (300,140).
		dialogs[0]->move(0, 0);
		dialogs[2]->move(0, 0);

		window->SetShowing(true);
		ASSERT_TRUE(waitShown());
		EXPECT_TRUE(dialogs[0]->isVisible());
		EXPECT_TRUE(dialogs[2]->isVisible());
		EXPECT_EQ(dialogs[0]->pos(), placed[0]);
		EXPECT_EQ(dialogs[2]->pos(), placed[2]) << "the closed one's place went to the next";
		// Otherwise the hide message of this round would satisfy the log check of the next.
		log.clear();
	}
}

TEST_F(WindowShowingTest, AModalDialogOrAnAlertOnScreenKeepsTheFrameShown)
{
	struct Case {
		const char *name;
		// Returns the base type so that one table can hold both kinds; the caller owns the widget,
		// and its destruction at the end of a round clears the screen for the next.
		std::function<std::unique_ptr<QWidget>(QWidget *frame)> open;
	};
	const Case cases[] = {
		{"modal dialog",
		 [](QWidget *) {
			 auto dialog = std::make_unique<QDialog>();
			 dialog->setWindowModality(Qt::ApplicationModal);
			 // show() returns at once even for a modal dialog, while exec() would block the case
			 // in its own event loop.
			 dialog->show();
			 return std::unique_ptr<QWidget>(std::move(dialog));
		 }},
		{"alert",
		 [](QWidget *owner) {
			 auto alert = std::make_unique<VTOAlertView>(owner, VTOAlertView::IconWarning,
								     QStringLiteral("Stream"),
								     QStringLiteral("Are you sure?"), QString(),
								     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
			 // The qualified name calls the plain QWidget version, even if the alert class
			 // declares a show of its own.
			 alert->QWidget::show();
			 return std::unique_ptr<QWidget>(std::move(alert));
		 }},
	};
	showFrame();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		log.clear();
		std::unique_ptr<QWidget> open = c.open(frame.get());
		ASSERT_TRUE(vto::test::waitUntil([&] { return open->isVisible(); }, 5s));

		// The frame is on screen, so the toggle would hide it if nothing stood in the way.
		window->ToggleShowHide();
		EXPECT_TRUE(log.has("exist modalDialogs"));
		EXPECT_FALSE(log.has("hide main window"));
		EXPECT_TRUE(frame->isVisible());
		EXPECT_TRUE(open->isVisible()) << "nothing is closed";
	}
}

TEST_F(WindowShowingTest, MinimisingGoesToTheTrayOnlyWithTheIconShownAndTheSetting)
{
	// toTray is true only where both inputs are; each of the other rows switches off one of them.
	struct Case {
		const char *name;
		bool trayShown;
		bool minimizeToTray;
		bool toTray;
	};
	const Case cases[] = {
		{"tray and setting", true, true, true},
		{"tray hidden", false, true, false},
		{"setting off", true, false, false},
	};
	// Comes before the loop, which uses the tray icon in every row.
	window->SystemTrayInit(false);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		window->SystemTrayIcon()->setVisible(c.trayShown);
		setGlobal("BasicWindow", "SysTrayMinimizeToTray", c.minimizeToTray);
		showFrame();
		ASSERT_TRUE(previewShown());

		frame->showMinimized();
		if (c.toTray) {
			ASSERT_TRUE(waitHidden());
		} else {
			// Staying in the task bar means visible and minimised at once in Qt's terms.
			EXPECT_TRUE(frame->isVisible());
			EXPECT_TRUE(frame->isMinimized());
		}
		EXPECT_FALSE(previewShown()) << "a minimised preview stops drawing";

		// Back as the user brings it: from the tray, or from the task bar.
		if (c.toTray)
			window->SetShowing(true);
		else
			frame->showNormal();
		ASSERT_TRUE(waitShown());
		EXPECT_TRUE(previewShown());
	}
}

TEST_F(WindowShowingTest, RestoringLeavesAPreviewTheUserTurnedOffOff)
{
	// The preview is turned off before the frame is minimised, so restoring has an off state to
	// respect instead of simply enabling the display.
	window->setPreviewEnabled(false);
	window->EnablePreviewDisplay(false);
	showFrame();
	frame->showMinimized();
	frame->showNormal();
	ASSERT_TRUE(waitShown());
	EXPECT_FALSE(previewShown());
}

TEST_F(WindowShowingTest, AlwaysOnTopTwiceReturnsTheFrameToItsFirstState)
{
	showFrame();
	auto *action = window->findChild<QAction *>("actionAlwaysOnTop");
	ASSERT_NE(action, nullptr);
	const bool first = is_always_on_top(frame.get());

	// Starts from whatever state the frame has: if it is not on top at first, the rounds expect
	// true and then false.
	for (bool expected : {!first, first}) {
		action->trigger();
		frame_test::drainQueuedCalls();
		EXPECT_EQ(is_always_on_top(frame.get()), expected);
		EXPECT_EQ(action->isChecked(), expected) << "the action shows the state, not its own toggle";
		EXPECT_TRUE(frame->isVisible());
	}
}

TEST_F(WindowShowingTest, AfterALoginTheFrameGoesOnTopAgainOnlyWhenAlwaysOnTopIsOn)
{
	showFrame();
	auto *action = window->findChild<QAction *>("actionAlwaysOnTop");
	ASSERT_NE(action, nullptr);
	for (bool checked : {false, true}) {
		SCOPED_TRACE(checked);
		// Each round starts with the frame off the top, so only the update call can raise it.
		set_always_on_top(frame.get(), false);
		// setChecked() emits toggled but not triggered, unlike a click by the user.
		action->setChecked(checked);
		window->updateMainViewAlwayTop();
		frame_test::drainQueuedCalls();
		EXPECT_EQ(is_always_on_top(frame.get()), checked);
	}
}

TEST_F(WindowShowingTest, QuitWhileHiddenOnlyLogs)
{
	vto_set_main_view(frame.get());
	showFrame();
	window->CloseDialogs();
	window->SetShowing(false);
	ASSERT_TRUE(vto::test::waitUntil([this] { return !frame->isVisible(); }, 5s));

	window->on_actionQuitApp_triggered();
	// Lets any close that was posted run first, so the checks below would catch a delayed quit
	// too.
	frame_test::drainQueuedCalls();
	EXPECT_TRUE(log.has("ignore Command+Q to quit velto"));
	EXPECT_FALSE(window->IsClosing());
	EXPECT_FALSE(frame->isVisible());
	// The pointer is global while the frame belongs to the fixture, so it must not outlive this
	// case.
	vto_set_main_view(nullptr);
}

} // namespace
} // namespace outputs_test
