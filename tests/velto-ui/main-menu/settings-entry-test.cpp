// The settings entry of the main window: a request during a blocking task,
// a second request while the dialog runs, a restart the user declines, and
// the main window closing under the dialog.

#include "menu-fixture.hpp"

#include "main/restart-app.hpp"
#include "obs-app.hpp"
#include "qt-wrappers.hpp"
#include "window-basic-settings.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libjournal/journal.h>

#include <util/config-file.h>

#include <QDialogButtonBox>
#include <QSignalSpy>
#include <QStackedWidget>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstring>

using namespace std::chrono_literals;

namespace menu_test {
namespace {

using SettingsEntryTest = MenuTest;

// When the studio began to make the dialog, by its log: on a loaded machine
// the making itself takes a while.
struct OpeningWatch {
	// Registers itself as the log handler's parameter, so it must stay in place until the
	// destructor resets the handler. The clock is held by reference and has to outlive it too.
	OpeningWatch(const QElapsedTimer &clock) : clock(clock) { vto_set_log_handler(&OpeningWatch::heard, this); }
	~OpeningWatch() { vto_reset_log_handler(); }
	static bool heard(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			  int, const char *message, void *param)
	{
		// The handler is a static function and gets its object back through param. The 19
		// characters compared are exactly "settings view opens", so whatever follows them in the
		// message is ignored, and the test for a negative value keeps the first time heard.
		auto *self = static_cast<OpeningWatch *>(param);
		if (module && std::strcmp(module, "main/setting") == 0 && message &&
		    std::strncmp(message, "settings view opens", 19) == 0 && self->at < 0)
			self->at = self->clock.elapsed();
		return true;
	}
	const QElapsedTimer &clock;
	// Stays at -1 until the message is heard. Atomic, as a log message may come from another
	// thread than the one that reads the value.
	std::atomic<qint64> at{-1};
};

OBSBasicSettings *open_settings(VTOBasic *studio)
{
	// Null while there is no dialog and also while it is not yet visible, so the steps can poll on
	// it.
	auto *dialog = qobject_cast<OBSBasicSettings *>(studio->settingsDialog());
	return dialog && dialog->isVisible() ? dialog : nullptr;
}

TEST_F(SettingsEntryTest, ARequestDuringABlockingTaskOpensTheDialogOnItsPageOnceTheTaskEnded)
{
	start();
	QSignalSpy tooltip(studio.data(), &VTOBasic::goLiveCheckTooltip);
	std::atomic<bool> release{false};
	QElapsedTimer clock;
	qint64 endedAt = -1;
	qint64 openedAt = -1;
	bool outputPage = false;
	int tooltipsWhileBlocked = -1;

	OpeningWatch opening(clock);
	// ExecuteFuncSafeBlock() comes back when the task has ended, so it is started from a timer and
	// the steps run while it waits. The line after it therefore marks the end of the task.
	QTimer::singleShot(0, studio, [&] {
		ExecuteFuncSafeBlock([&] {
			while (!release.load())
				QThread::msleep(5);
		});
		endedAt = clock.elapsed();
	});
	clock.start();
	EXPECT_TRUE(run({{"the blocking task", [&] { return blocking_loop_count.load() == 1; }},
			 {"the request",
			  [&] {
				  studio->onPopupSettingView(QStringLiteral("Output"), QString());
				  // Read right after the request: it has been put off, so the tooltip check is
				  // made at once and the count is already 1.
				  tooltipsWhileBlocked = int(tooltip.count());
				  return true;
			  }},
			 {"the task running on",
			  [&] {
				  // Two retries find it still running.
				  if (clock.elapsed() < 2200)
					  return open_settings(studio) != nullptr;
				  // Reached after 2200 ms without a dialog. The task looks at this flag every 5 ms
				  // and ends soon after it is set; a dialog that came up too early would have
				  // skipped this line.
				  release = true;
				  return true;
			  }},
			 {"the dialog",
			  [&] {
				  OBSBasicSettings *dialog = open_settings(studio);
				  if (!dialog)
					  return false;
				  // Taken by a polling step and so somewhat late. It serves for the order of
				  // events, while the time limit below uses the moment from the log.
				  openedAt = clock.elapsed();
				  auto *pages = dialog->findChild<QStackedWidget *>("settingsPages");
				  outputPage = pages && pages->currentWidget() &&
					       pages->currentWidget()->objectName() == "outputPage";
				  dialog->reject();
				  return true;
			  }},
			 {"closed", [&] { return studio->settingsDialog() == nullptr; }}},
			30s));
	EXPECT_EQ(tooltipsWhileBlocked, 1) << "the delayed request is no request yet";
	ASSERT_GE(endedAt, 0);
	EXPECT_GT(openedAt, endedAt) << "not before the task ended";
	ASSERT_GE(opening.at.load(), 0) << "the studio never logged the dialog's opening";
	EXPECT_GT(opening.at.load(), endedAt);
	// Retries come about a second apart, so the gap depends on where the task ends between two of
	// them: ending at 2210 ms with a retry at 3000 ms gives 790. The limit of 2000 leaves room for
	// a slow machine.
	EXPECT_LT(opening.at.load() - endedAt, 2000) << "about a second after it";
	EXPECT_TRUE(outputPage);
}

TEST_F(SettingsEntryTest, ASecondRequestWhileTheDialogRunsGetsMinusOneAndTheTooltipCheck)
{
	start();
	QSignalSpy tooltip(studio.data(), &VTOBasic::goLiveCheckTooltip);
	QPointer<OBSBasicSettings> first;
	int second = 0;
	int tooltipsAfterSecond = -1;
	int dialogs = 0;
	// The call returns when the dialog has closed, so it is queued and the steps work inside the
	// dialog's loop.
	QTimer::singleShot(0, studio, [&] { studio->onPopupSettingView(QStringLiteral("General"), QString()); });
	EXPECT_TRUE(run({{"the dialog",
			  [&] {
				  first = open_settings(studio);
				  if (!first)
					  return false;
				  // Both ways in are tried while the first dialog is open: the direct one reports
				  // the refusal as -1, the other one makes the tooltip check.
				  second = studio->showSettingView(QStringLiteral("Video"), QString());
				  studio->onPopupSettingView(QStringLiteral("Video"), QString());
				  tooltipsAfterSecond = int(tooltip.count());
				  for (QWidget *widget : QApplication::topLevelWidgets())
					  dialogs += qobject_cast<OBSBasicSettings *>(widget) && widget->isVisible();
				  // Closing the first dialog lets the queued call above return, which adds the
				  // second tooltip signal.
				  first->reject();
				  return true;
			  }},
			 {"closed", [&] { return studio->settingsDialog() == nullptr; }}},
			30s));
	EXPECT_EQ(second, -1);
	// One signal after two refused requests: showSettingView() emits nothing itself, the signal
	// comes from onPopupSettingView().
	EXPECT_EQ(tooltipsAfterSecond, 1);
	EXPECT_EQ(dialogs, 1);
	// The first ends with no request: its own check.
	EXPECT_EQ(tooltip.count(), 2);
}

TEST_F(SettingsEntryTest, ARestartDeclinedLeavesTheStudioRunningAndEmitsNothing)
{
	start();
	int asked = 0;
	// Answers No in place of the user and counts the questions, so no alert box waits for a click.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++asked;
		return int(QDialogButtonBox::No);
	});
	QSignalSpy tooltip(studio.data(), &VTOBasic::goLiveCheckTooltip);
	QTimer::singleShot(0, studio, [&] { studio->onPopupSettingView(QStringLiteral("General"), QString()); });
	EXPECT_TRUE(run({{"the dialog",
			  [&] {
				  OBSBasicSettings *dialog = open_settings(studio);
				  if (!dialog)
					  return false;
				  // Ends the dialog with this result instead of a plain reject, which leads to
				  // exactly one question to the user.
				  dialog->done(1281);
				  return true;
			  }},
			 {"closed", [&] { return studio->settingsDialog() == nullptr; }}},
			30s));
	EXPECT_EQ(asked, 1);
	// A dialog that is simply rejected ends with one tooltip check, as in the test before; this
	// way of closing makes none.
	EXPECT_EQ(tooltip.count(), 0);
	EXPECT_FALSE(restart_pending());
	EXPECT_FALSE(frame.isNull());
	EXPECT_TRUE(frame->isVisible());
	EXPECT_FALSE(vto_get_app_exiting());
}

TEST_F(SettingsEntryTest, ClosingTheMainWindowClosesTheDialogAndTheEntryDoesNothingMore)
{
	start();
	// With the exit confirmation left on, closing the frame could stop at a question that no step
	// answers.
	config_set_bool(app->GlobalConfig(), "General", "ConfirmOnExit", false);
	QSignalSpy tooltip(studio.data(), &VTOBasic::goLiveCheckTooltip);
	// Closing the main window may hide the dialog or destroy it. A guarded pointer allows the
	// check below to accept either.
	QPointer<OBSBasicSettings> dialog;
	bool returned = false;
	QTimer::singleShot(0, studio, [&] {
		studio->onPopupSettingView(QStringLiteral("General"), QString());
		// Set after the call, so it proves that the entry came back and did not stay in the
		// dialog's loop.
		returned = true;
	});
	EXPECT_TRUE(run({{"the dialog",
			  [&] {
				  dialog = open_settings(studio);
				  if (!dialog)
					  return false;
				  // Closes the main window from within the dialog's own loop, with the entry still
				  // on the call stack.
				  frame->close();
				  return true;
			  }},
			 {"the entry returned", [&] { return returned; }}},
			30s));
	EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
	EXPECT_TRUE(vto_get_app_exiting());
	// The entry returns into a studio that is exiting, so the check that normally follows a closed
	// dialog must be left out.
	EXPECT_EQ(tooltip.count(), 0);
}

} // namespace
} // namespace menu_test
