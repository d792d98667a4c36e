/*
 * Checks the helper functions that wrap common Qt work, from running a function off the UI thread
 * to restyling a widget and deleting a layout. The executor tests watch blocking_loop_count, a
 * shared counter that rises with each waiting executor and must be back at 0 when the outermost
 * one returns. Work that needs widgets hops back to the UI thread with a blocking queued call,
 * which completes because the waiting executor keeps an event loop running there. The remaining
 * tests call one helper each and compare the widget, event or model with the expected state.
 */
#include "qt-wrappers.hpp"

#include <libwidgetkit/HotKeyLocker.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <obs-interaction.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

class QtWrappers : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	// The switch is global and one test turns it on. Resetting it here also covers a test that
	// ended early on a failed assertion.
	void TearDown() override { enable_blocking_message_boxes(false); }
};

TEST_F(QtWrappers, BlockingExecutorKeepsTheUiThreadRunning)
{
	int ticks = 0;
	QTimer timer;
	// The timer belongs to the UI thread, so it ticks during the work just when that thread still
	// handles events.
	timer.setInterval(20);
	QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
	timer.start();

	// No real count is negative, so -1 left here would show that the work did not run. These plain
	// variables need no lock: they are read after the executor has returned, and it returns once
	// the work is over.
	int countDuringWork = -1;
	bool ran = false;
	QElapsedTimer elapsed;
	elapsed.start();
	ExecuteFuncSafeBlock([&] {
		countDuringWork = blocking_loop_count.load();
		std::this_thread::sleep_for(300ms);
		ran = true;
	});

	EXPECT_TRUE(ran);
	// Ten milliseconds below the sleep, to allow for the rounding of two different clocks.
	EXPECT_GE(elapsed.elapsed(), 290);
	EXPECT_EQ(countDuringWork, 1);
	EXPECT_EQ(blocking_loop_count.load(), 0);
	// 300 ms of 20 ms ticks; a frozen UI thread would give at most one.
	EXPECT_GE(ticks, 5);
}

TEST_F(QtWrappers, BlockingExecutorReturnsForWorkThatEndsAtOnce)
{
	int calls = 0;
	// The work may be over before the caller has begun to wait. An executor that lost that early
	// finish would hang here.
	ExecuteFuncSafeBlock([&] { ++calls; });
	// Message boxes are off in this test, so this form runs without a box and its two texts are
	// not shown.
	execute_blocking([&] { ++calls; }, QStringLiteral("unused"), QStringLiteral("unused"));
	EXPECT_EQ(calls, 2);
	EXPECT_EQ(blocking_loop_count.load(), 0);
}

TEST_F(QtWrappers, NestedExecutorsCountEachWaiter)
{
	// The outer work blocks until the UI thread has run the inner executor, and the UI thread can
	// do so because it is waiting in the outer one's event loop. Both are waiting when the inner
	// work reads the counter, hence 2.
	int innerCount = -1;
	ExecuteFuncSafeBlock([&] {
		// Another executor started from the UI thread while this one waits.
		QMetaObject::invokeMethod(
			qApp, [&] { ExecuteFuncSafeBlock([&] { innerCount = blocking_loop_count.load(); }); },
			Qt::BlockingQueuedConnection);
	});
	EXPECT_EQ(innerCount, 2);
	EXPECT_EQ(blocking_loop_count.load(), 0);
}

TEST_F(QtWrappers, MessageBoxFormShowsAButtonlessBoxUntilTheWorkEnds)
{
	enable_blocking_message_boxes(true);
	// A QPointer turns null when its object is destroyed, so it can be checked after the box is
	// gone without dangling.
	QPointer<QMessageBox> box;
	QString title;
	QString text;
	int buttonCount = -1;
	bool closeHint = true;
	bool visibleDuringWork = false;

	execute_blocking(
		[&] {
			// Look at the box from the UI thread while we still work.
			std::this_thread::sleep_for(150ms);
			// Widgets may be touched on the UI thread alone. The blocking form keeps the work from
			// going on until the values are filled in; called from the UI thread itself it would
			// deadlock.
			QMetaObject::invokeMethod(
				qApp,
				[&] {
					box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
					// Without a box the initial values stay as they are, and each of them fails
					// its check below: false, an empty text, -1 buttons and a true close hint.
					if (!box)
						return;
					visibleDuringWork = box->isVisible();
					title = box->windowTitle();
					text = box->text();
					buttonCount = int(box->buttons().size());
					closeHint = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
				},
				Qt::BlockingQueuedConnection);
			std::this_thread::sleep_for(100ms);
		},
		QStringLiteral("Browser"), QStringLiteral("Preparing the browser..."));

	EXPECT_TRUE(visibleDuringWork);
	EXPECT_EQ(title, QStringLiteral("Browser"));
	EXPECT_EQ(text, QStringLiteral("Preparing the browser..."));
	EXPECT_EQ(buttonCount, 0);
	EXPECT_FALSE(closeHint);
	// The box lived on the executor's stack and is gone with it.
	EXPECT_TRUE(box.isNull());
	EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
	EXPECT_EQ(blocking_loop_count.load(), 0);
}

TEST_F(QtWrappers, QuickThreadRunsItsFunctionWhenStarted)
{
	std::atomic<int> calls{0};
	QThread *thread = create_quick_thread([&] { ++calls; });
	EXPECT_FALSE(thread->isRunning());
	EXPECT_EQ(thread->parent(), nullptr);
	EXPECT_EQ(calls.load(), 0);
	thread->start();
	ASSERT_TRUE(thread->wait(QDeadlineTimer(5000)));
	EXPECT_EQ(calls.load(), 1);
	// The thread has no parent, so the test owns it. Destroying a QThread that still runs aborts
	// the program, so the delete comes after a successful wait.
	delete thread;
}

TEST_F(QtWrappers, FileDialogsSuspendHotkeysExactlyWhileOpen)
{
	int suspended = 0;
	int restored = 0;
	// The order of the arguments matters: the first callback runs when hotkeys are restored, the
	// second when they are suspended.
	vto::HotKeyLocker::setHotKeyCb([&] { ++restored; }, [&] { ++suspended; });

	bool lockedWhileOpen = false;
	int suspendedWhileOpen = -1;
	int restoredWhileOpen = -1;
	// open_file_dialog blocks until the dialog ends, so the dialog has to be closed from inside
	// its own event loop. The timer tries every 20 ms until the dialog is the active modal widget.
	QTimer closer;
	closer.setInterval(20);
	QObject::connect(&closer, &QTimer::timeout, [&] {
		auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
		if (!dialog)
			return;
		closer.stop();
		lockedWhileOpen = vto::HotKeyLocker::isLocked();
		// The counts are copied while the dialog is open: one suspend and no restore yet. The
		// restore is due after the dialog has closed.
		suspendedWhileOpen = suspended;
		restoredWhileOpen = restored;
		dialog->reject();
	});
	closer.start();

	const QString picked = open_file_dialog(nullptr, QStringLiteral("Open"), vto::test::tempHome(),
						QStringLiteral("All files (*)"));

	EXPECT_TRUE(picked.isEmpty());
	EXPECT_TRUE(lockedWhileOpen);
	EXPECT_EQ(suspendedWhileOpen, 1);
	EXPECT_EQ(restoredWhileOpen, 0);
	EXPECT_EQ(restored, 1);
	EXPECT_FALSE(vto::HotKeyLocker::isLocked());
	// The callbacks hold references to this test's locals and must be cleared before those go out
	// of scope.
	vto::HotKeyLocker::setHotKeyCb(nullptr, nullptr);
}

TEST_F(QtWrappers, ElidedToolTipTextCutsAtTheMaximum)
{
	struct Case {
		const char *text;
		const char *shown;
		const char *toolTip;
	};
	// With a maximum of 5, a text of four characters stays whole. From five on, the first five are
	// kept with dots after them and the full text moves to the tool tip, so "abcde" gets dots
	// although nothing was cut.
	const Case cases[] = {
		{"abcd", "abcd", ""},
		{"abcde", "abcde...", "abcde"},
		{"abcdefghi", "abcde...", "abcdefghi"},
		{"", "", ""},
	};
	for (const Case &c : cases) {
		QLabel label;
		// An old tool tip is set first to prove that a short text clears it.
		label.setToolTip(QStringLiteral("stale"));
		set_elided_tool_tip_text(&label, QString::fromLatin1(c.text), 5);
		EXPECT_EQ(label.text(), QString::fromLatin1(c.shown)) << c.text;
		EXPECT_EQ(label.toolTip(), QString::fromLatin1(c.toolTip)) << c.text;
	}
}

// Counts the style changes a widget goes through.
class StyleChangeCounter : public QObject {
public:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::StyleChange)
			++count;
		// The base class returns false, so the event goes on to the watched widget; the counter
		// just looks.
		return QObject::eventFilter(watched, event);
	}
	int count = 0;
};

TEST_F(QtWrappers, ThemeIdRefreshesTheStyleOnlyWhenItChanges)
{
	// Qt does not match property selectors again when a dynamic property changes. The new colour
	// therefore appears only if set_theme_id forces the style to be worked out anew.
	const QString sheet = QStringLiteral("QLabel[themeID=\"error\"] { color: #ff0000; }");
	QLabel label;
	label.setStyleSheet(sheet);
	label.show();
	// The counter is installed once the label is visible, so style changes from the first show are
	// not counted.
	ASSERT_TRUE(vto::test::waitUntil([&] { return label.isVisible(); }, 5s));
	StyleChangeCounter counter;
	label.installEventFilter(&counter);

	set_theme_id(&label, QStringLiteral("error"));
	EXPECT_EQ(label.property("themeID").toString(), QStringLiteral("error"));
	EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
	EXPECT_EQ(label.styleSheet(), sheet);
	EXPECT_GT(counter.count, 0);

	counter.count = 0;
	// The same id again must skip the refresh altogether, hence no style change at all.
	set_theme_id(&label, QStringLiteral("error"));
	EXPECT_EQ(counter.count, 0);
	EXPECT_EQ(label.styleSheet(), sheet);
}

TEST_F(QtWrappers, EditCommitKeys)
{
	struct Case {
		QEvent::Type type;
		int key;
		bool commits;
	};
	// The commit keys count on press and on release. The last row has a commit key in a
	// ShortcutOverride event and must not count, so the event type matters as well as the key.
	const Case cases[] = {
		{QEvent::KeyPress, Qt::Key_Return, true},    {QEvent::KeyRelease, Qt::Key_Return, true},
		{QEvent::KeyPress, Qt::Key_Enter, true},     {QEvent::KeyPress, Qt::Key_Tab, true},
		{QEvent::KeyRelease, Qt::Key_Backtab, true}, {QEvent::KeyPress, Qt::Key_Escape, false},
		{QEvent::KeyPress, Qt::Key_A, false},        {QEvent::ShortcutOverride, Qt::Key_Return, false},
	};
	for (const Case &c : cases) {
		QKeyEvent event(c.type, c.key, Qt::NoModifier);
		EXPECT_EQ(is_edit_commit_key(&event), c.commits) << c.type << " " << c.key;
	}
	QFocusEvent focusOut(QEvent::FocusOut);
	QFocusEvent focusIn(QEvent::FocusIn);
	EXPECT_TRUE(is_edit_commit_key(&focusOut));
	EXPECT_FALSE(is_edit_commit_key(&focusIn));
	EXPECT_FALSE(is_edit_commit_key(nullptr));

	// Unlike the commit keys, Escape counts on the press alone, so one keystroke gives one hit.
	QKeyEvent escapePress(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
	QKeyEvent escapeRelease(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
	QKeyEvent returnPress(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
	EXPECT_TRUE(is_escape_key_press(&escapePress));
	EXPECT_FALSE(is_escape_key_press(&escapeRelease));
	EXPECT_FALSE(is_escape_key_press(&returnPress));
}

TEST_F(QtWrappers, ModifiersMapToLibobsInteractionBits)
{
	struct Case {
		Qt::KeyboardModifiers qt;
		uint32_t obs;
	};
	// Modifiers without a libobs counterpart drop out and leave the others in place: keypad with
	// Alt gives 8. The combined row uses plain numbers, which also pins the values of the libobs
	// constants.
	const Case cases[] = {
		{Qt::NoModifier, 0},
		{Qt::ShiftModifier, INTERACT_SHIFT_KEY},
		{Qt::ControlModifier, INTERACT_CONTROL_KEY},
		{Qt::AltModifier, INTERACT_ALT_KEY},
		{Qt::MetaModifier, INTERACT_COMMAND_KEY},
		{Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, 2 | 4 | 8 | 128},
		{Qt::KeypadModifier | Qt::GroupSwitchModifier, 0},
		{Qt::KeypadModifier | Qt::AltModifier, 8},
	};
	for (const Case &c : cases)
		EXPECT_EQ(qt_modifiers_to_obs_modifiers(c.qt), c.obs) << c.qt.toInt();
}

TEST_F(QtWrappers, ComboItemsAreEnabledAndDisabledInPlace)
{
	QComboBox combo;
	combo.addItems({QStringLiteral("x264"), QStringLiteral("NVENC"), QStringLiteral("QSV")});
	auto *model = qobject_cast<QStandardItemModel *>(combo.model());
	ASSERT_NE(model, nullptr);

	set_combo_item_enabled(&combo, 1, false);
	EXPECT_EQ(model->item(1)->flags(), Qt::NoItemFlags);
	EXPECT_TRUE(model->item(0)->isEnabled());
	set_combo_item_enabled(&combo, 1, true);
	// Enabling sets exactly these two flags. The further ones a new QStandardItem has, such as
	// editable, do not come back.
	EXPECT_EQ(model->item(1)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
	// A row without an item and a model of another kind are left alone.
	set_combo_item_enabled(&combo, 7, false);
	set_combo_item_enabled(nullptr, 0, false);
	EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(QtWrappers, LayoutTreeIsDeletedWithItsWidgets)
{
	QWidget holder;
	auto *outer = new QVBoxLayout;
	QPointer<QLabel> top = new QLabel(QStringLiteral("top"));
	outer->addWidget(top);
	auto *row = new QHBoxLayout;
	QPointer<QLabel> left = new QLabel(QStringLiteral("left"));
	QPointer<QLabel> right = new QLabel(QStringLiteral("right"));
	row->addWidget(left);
	// A stretch is an item with neither a widget nor a layout, so the walk over the tree has to
	// cope with one.
	row->addStretch();
	row->addWidget(right);
	outer->addLayout(row);
	QPointer<QVBoxLayout> outerGuard = outer;
	QPointer<QHBoxLayout> rowGuard = row;
	holder.setLayout(outer);

	// Deleting a QLayout leaves its widgets alive as children of the holder, so the helper must
	// delete them itself, down through the nested row. The pointers are checked without running
	// the event loop, so a deferred deletion would fail.
	delete_layout_tree(outer);

	EXPECT_TRUE(top.isNull());
	EXPECT_TRUE(left.isNull());
	EXPECT_TRUE(right.isNull());
	EXPECT_TRUE(rowGuard.isNull());
	EXPECT_TRUE(outerGuard.isNull());
	EXPECT_EQ(holder.layout(), nullptr);
	delete_layout_tree(nullptr);
}

} // namespace
