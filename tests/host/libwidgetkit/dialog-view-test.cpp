/*
 * Drives real dialog, frame and dock windows through showing, captions, closing, Escape and saved
 * geometry, and checks what a caller can observe. Windows change state through the event loop, so
 * the cases show a view, wait for the state they need and only then assert. Closing runs through a
 * callback, checkers that may refuse, and listeners told of a close that went through. Geometry
 * travels as bytes from one view to another, and the first show asks for a place only if none was
 * restored.
 */
#include <libwidgetkit/VTODialogView.h>
#include <libwidgetkit/VTODock.h>
#include <libwidgetkit/VTOViews.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class WidgetKitDialogView : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

// Counts how often the first-show hook runs and still calls the base, so the default placing
// happens as it would in a plain dialog.
class CountingDialog : public VTODialogView {
public:
	using VTODialogView::VTODialogView;
	void onRestoreGeometry() override
	{
		++restoreCalls;
		VTODialogView::onRestoreGeometry();
	}
	int restoreCalls = 0;
};

TEST_F(WidgetKitDialogView, FormLivesInTheContentAreaUnderOurCaption)
{
	VTODialogView view;
	// The form's widgets are parented to content() and not to the view itself, which also holds
	// the caption.
	auto *label = new QLabel(QStringLiteral("form"), view.content());
	view.setWindowTitle(QStringLiteral("Add Source"));
	view.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return label->isVisible(); }, 5s));

	EXPECT_EQ(label->window(), &view);
	EXPECT_EQ(view.content()->objectName(), QStringLiteral("content"));
	EXPECT_EQ(view.titleBar()->title(), QStringLiteral("Add Source"));
	// The desktop's frame has a caption already.
	EXPECT_FALSE(view.titleBar()->isVisible());

	// Going frameless changes the flags of a window already on screen, and Qt can hide a window
	// when that happens, so visibility is waited for again before the caption is read.
	view.disableWinSystemBorder();
	view.setHasHelpButton(true);
	view.setHelpButtonToolTip(QStringLiteral("Open the guide"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.isVisible(); }, 5s));
	EXPECT_TRUE(view.isFrameless());
	EXPECT_TRUE(view.windowFlags().testFlag(Qt::FramelessWindowHint));
	EXPECT_TRUE(view.titleBar()->isVisible());
	EXPECT_TRUE(view.titleBar()->helpButton()->isVisible());
	EXPECT_FALSE(view.titleBar()->minButton()->isVisible());
	EXPECT_EQ(view.titleBar()->helpButton()->toolTip(), QStringLiteral("Open the guide"));

	// The spy has to be connected before the click, as it records only later signals.
	QSignalSpy help(&view, &VTODialogView::helpClicked);
	view.titleBar()->helpButton()->click();
	EXPECT_EQ(help.count(), 1);
	view.setHasCaption(false);
	EXPECT_FALSE(view.titleBar()->isVisible());
}

// A title of its own width leaves the caption's buttons at the right
// edge; none again fills the bar.
TEST_F(WidgetKitDialogView, ATitleCustomWidthKeepsTheButtonsAtTheRight)
{
	VTODialogView view;
	view.disableWinSystemBorder();
	view.resize(700, 300);
	view.setTitleCustomWidth(400);
	view.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.titleBar()->isVisible(); }, 5s));
	QWidget *close = view.titleBar()->closeButton();
	// QRect::right() is x + width - 1, hence the extra 1. In a bar 700 wide, a button whose
	// right() is 693 leaves 700 - 693 - 1 = 6 free pixels.
	const auto rightGap = [&] { return view.titleBar()->width() - close->geometry().right() - 1; };
	ASSERT_NE(view.titleLabel(), nullptr);
	EXPECT_EQ(view.titleLabel()->parentWidget(), view.titleBar());
	EXPECT_EQ(view.titleLabel()->width(), 400);
	// The bar's right margin only.
	EXPECT_EQ(rightGap(), 6);

	view.setTitleCustomWidth(0);
	// The new width arrives with a later layout pass, so it is waited for before the positions are
	// compared.
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.titleLabel()->width() > 400; }, 5s));
	// The title ends two pixels short of the close button. With the label's right() at 600 and a
	// button 40 wide, pixels 601 and 602 are free, the button starts at 603 and its right() is 642
	// = 600 + 2 + 40.
	EXPECT_EQ(view.titleLabel()->geometry().right() + 2 + close->width(), close->geometry().right());
	EXPECT_EQ(rightGap(), 6);
}

TEST_F(WidgetKitDialogView, ExecReturnsWhatDoneWasGiven)
{
	VTODialogView view;
	// A zero timer fires only once an event loop runs, so done() is called inside exec() and not
	// before it. 7 is neither Accepted nor Rejected, which shows that the value is handed through
	// as given.
	QTimer::singleShot(0, &view, [&view] { view.done(7); });
	EXPECT_EQ(view.exec(), 7);
	EXPECT_FALSE(view.isVisible());

	// The same view is run a second time: the first result must not stick.
	QTimer::singleShot(0, &view, [&view] { view.accept(); });
	EXPECT_EQ(view.exec(), int(QDialog::Accepted));
}

TEST_F(WidgetKitDialogView, CloseIsAskedOfTheCallbackAndTheCheckers)
{
	struct Case {
		bool callbackAllows;
		bool checkerAllows;
		bool closes;
	};
	// Both have to agree: the second row is refused by the callback, the third by the checker.
	const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
	for (const Case &c : cases) {
		VTODialogView view;
		int callbackCalls = 0;
		int listenerCalls = 0;
		// The callback returns true to let the close go on and false to stop it.
		view.setCloseEventCallback([&](QCloseEvent *event) {
			++callbackCalls;
			EXPECT_NE(event, nullptr);
			return c.callbackAllows;
		});
		view.addCanCloseChecker([&] { return c.checkerAllows; });
		view.addCloseListener([&] { ++listenerCalls; });
		view.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return view.isVisible(); }, 5s));

		// QWidget::close() reports whether the window really closed. A refused close leaves the
		// view visible and tells no listener, while the callback has been asked once in every row.
		EXPECT_EQ(view.close(), c.closes);
		EXPECT_EQ(view.isVisible(), !c.closes);
		EXPECT_EQ(callbackCalls, 1);
		EXPECT_EQ(listenerCalls, c.closes ? 1 : 0);
	}
}

TEST_F(WidgetKitDialogView, GeometryBytesRoundTripAndForeignBytesAreRefused)
{
	// Inside the screen whatever its size (a process may run at twice the scale).
	const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
	// An eighth and a sixth in from the corner, at half the size: on a 1600x900 screen starting at
	// 0,0 this is 200,150 with 800x450. It lies wholly inside, so restoring has no reason to move
	// or shrink it.
	const QRect place(area.x() + area.width() / 8, area.y() + area.height() / 6, area.width() / 2,
			  area.height() / 2);
	VTODialogView view;
	view.show();
	view.setGeometry(place);
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.geometry() == place; }, 5s));
	const QByteArray bytes = view.saveGeometry();
	ASSERT_FALSE(bytes.isEmpty());

	VTODialogView other;
	// A different starting place, so that the later match can only come from the bytes.
	other.setGeometry(10, 10, 200, 150);
	EXPECT_TRUE(vto::ui::toplevelView_restoreGeometry(&other, bytes));
	EXPECT_EQ(other.geometry(), place);
	EXPECT_FALSE(other.isMaximized());

	const QRect before = other.geometry();
	EXPECT_FALSE(other.restoreGeometry(QByteArray("not geometry")));
	// The qualified call skips the view's own saveGeometry and yields Qt's format, which must be
	// told apart from ours and refused.
	EXPECT_FALSE(other.restoreGeometry(view.QWidget::saveGeometry()));
	EXPECT_FALSE(other.restoreGeometry(QByteArray()));
	// Refused bytes leave the window where it was, with nothing half applied.
	EXPECT_EQ(other.geometry(), before);

	// The saved place can be read without applying it, and only from ours.
	EXPECT_EQ(vto::ui::toplevelView_savedNormalGeometry(bytes), place);
	// For bytes of another format the answer is an invalid rectangle, so a caller has to check
	// isValid() before using it.
	EXPECT_FALSE(vto::ui::toplevelView_savedNormalGeometry(view.QWidget::saveGeometry()).isValid());
	EXPECT_FALSE(vto::ui::toplevelView_savedNormalGeometry(QByteArray("not geometry")).isValid());
}

TEST_F(WidgetKitDialogView, AWidgetFillsTheContentAndEscapeClosesOnlyWhenAsked)
{
	VTODialogView view;
	QSignalSpy shown(&view, &VTODialogView::shown);
	auto *label = new QLabel(QStringLiteral("picture"));
	// The label is made without a parent; setWidget puts it under content(), which then owns it as
	// any Qt parent does.
	view.setWidget(label);
	view.resize(300, 200);
	view.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return label->isVisible(); }, 5s));
	EXPECT_EQ(label->parentWidget(), view.content());
	EXPECT_TRUE(vto::test::waitUntil([&] { return label->size() == view.content()->size(); }, 5s));
	EXPECT_EQ(shown.count(), 1);
	view.hide();
	view.show();
	// The signal comes with each show, not only with the first.
	EXPECT_EQ(shown.count(), 2);

	auto escape = [&] {
		// The key event goes straight to the view, so the case does not depend on which window has
		// the keyboard focus.
		QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
		QCoreApplication::sendEvent(&view, &press);
	};
	view.setEscapeCloseEnabled(false);
	escape();
	EXPECT_TRUE(view.isVisible());
	EXPECT_FALSE(view.isEscapeCloseEnabled());

	int closes = 0;
	view.addCloseListener([&] { ++closes; });
	view.setEscapeCloseEnabled(true);
	escape();
	EXPECT_FALSE(view.isVisible());
	// A close, not a rejection: the close listeners hear it.
	EXPECT_EQ(closes, 1);
}

TEST_F(WidgetKitDialogView, RestoredGeometryStaysOnTheScreenAndKeepsMaximised)
{
	const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
	QWidget huge;
	// Starts 50 pixels short of the right edge and is three times the screen in each direction. On
	// a 1600 pixel wide area at 0 that is x = 1549 and width 4800, so the restored view must be
	// both shrunk and moved to fit.
	huge.setGeometry(area.right() - 50, area.top() + 10, area.width() * 3, area.height() * 3);
	const QByteArray tooBig = vto::ui::toplevelView_saveGeometry(&huge);

	VTODialogView view;
	ASSERT_TRUE(view.restoreGeometry(tooBig));
	EXPECT_TRUE(area.contains(view.geometry())) << view.geometry().x() << "," << view.geometry().y();

	VTODialogView maximised;
	// The place set before maximising is the normal geometry, which is saved together with the
	// maximised state.
	maximised.setGeometry(50, 60, 300, 200);
	maximised.showMaximized();
	ASSERT_TRUE(vto::test::waitUntil([&] { return maximised.isMaximized(); }, 5s));
	const QByteArray bytes = maximised.saveGeometry();

	VTODialogView restored;
	ASSERT_TRUE(restored.restoreGeometry(bytes));
	// This view has not been shown, so the flag comes from the bytes alone and not from the window
	// system.
	EXPECT_TRUE(restored.windowState().testFlag(Qt::WindowMaximized));
	// Where it goes back to when un-maximised.
	EXPECT_EQ(restored.normalGeometry(), QRect(50, 60, 300, 200));
}

TEST_F(WidgetKitDialogView, FirstShowAsksForAGeometryOnceUnlessOneWasRestored)
{
	QWidget owner;
	owner.setGeometry(100, 100, 600, 400);
	owner.show();
	CountingDialog view(&owner);
	view.initSize(200, 100);
	view.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.isVisible(); }, 5s));
	// The second show must not ask again, or a window the user has moved would jump back; the
	// count below stays at 1.
	view.hide();
	view.show();
	EXPECT_EQ(view.restoreCalls, 1);
	EXPECT_EQ(view.size(), QSize(200, 100));
	// Without a saved place the view is centred on its parent. The owner at 100,100 with 600x400
	// has its centre at 399,299, and so has a 200x100 view at 300,250.
	EXPECT_EQ(view.geometry().center(), owner.geometry().center());

	// A place the caller chose before the first show is kept.
	CountingDialog moved(&owner);
	moved.setGeometry(30, 40, 200, 100);
	moved.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return moved.isVisible(); }, 5s));
	// The hook still runs here; it is the placing that gives way to the geometry already set.
	EXPECT_EQ(moved.restoreCalls, 1);
	EXPECT_EQ(moved.geometry(), QRect(30, 40, 200, 100));

	CountingDialog restored;
	restored.setGeometry(40, 50, 250, 150);
	const QByteArray bytes = restored.saveGeometry();
	CountingDialog placed;
	ASSERT_TRUE(vto::ui::toplevelView_restoreGeometry(&placed, bytes));
	placed.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return placed.isVisible(); }, 5s));
	// Restored bytes count as the placing, so the hook is not called at all, unlike after a plain
	// setGeometry.
	EXPECT_EQ(placed.restoreCalls, 0);
	EXPECT_EQ(placed.geometry(), QRect(40, 50, 250, 150));
}

TEST_F(WidgetKitDialogView, DialogInfoGivesTheOpeningSize)
{
	// The first two values are the width and height the view opens with.
	VTODialogView view(DialogInfo{298, 817, 5, 2});
	view.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.isVisible(); }, 5s));
	EXPECT_EQ(view.size(), QSize(298, 817));
	EXPECT_EQ(view.initialSize(), QSize(298, 817));

	// No size given: the form's own size stays.
	VTODialogView unsized(DialogInfo{0, 0, 5, 2});
	// A zero size is reported as an invalid QSize, not as 0x0, which QSize would call valid.
	EXPECT_FALSE(unsized.initialSize().isValid());
}

TEST_F(WidgetKitDialogView, CaptionButtonsMaximiseRestoreAndClose)
{
	VTODialogView view;
	view.disableWinSystemBorder();
	view.setHasMaxResButton(true);
	view.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.isVisible(); }, 5s));

	view.titleBar()->maxResButton()->click();
	// The click only requests the new state; the window system may answer later, so maxState is
	// read after the wait.
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.isMaximized(); }, 5s));
	EXPECT_TRUE(view.titleBar()->maxResButton()->property("maxState").toBool());
	view.titleBar()->maxResButton()->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !view.isMaximized(); }, 5s));
	EXPECT_FALSE(view.titleBar()->maxResButton()->property("maxState").toBool());

	int listened = 0;
	view.addCloseListener([&] { ++listened; });
	// The caption's button takes the same path as close(), so the listener hears it.
	view.titleBar()->closeButton()->click();
	EXPECT_FALSE(view.isVisible());
	EXPECT_EQ(listened, 1);
}

TEST_F(WidgetKitDialogView, FrameAndDockBasesHonourTheirCloseHooks)
{
	// The close hooks come from the template and not from the dialog, so a plain QFrame base must
	// honour them too.
	VTOToplevelView<QFrame> frame(nullptr, Qt::Window);
	// The checker reads this by reference at each close, so flipping it changes the answer without
	// a new checker.
	bool allow = false;
	int heard = 0;
	frame.addCanCloseChecker([&] { return allow; });
	frame.addCloseListener([&] { ++heard; });
	frame.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame.isVisible(); }, 5s));
	EXPECT_FALSE(frame.close());
	allow = true;
	EXPECT_TRUE(frame.close());
	// Two closes were tried, but only the one that went through is heard.
	EXPECT_EQ(heard, 1);

	VTODock dock;
	auto *body = new QLabel(QStringLiteral("mixer"));
	dock.setWidget(body);
	// setWidget gives the body this object name itself; the case sets none.
	EXPECT_EQ(body->objectName(), QStringLiteral("dockContent"));
	bool dockMayClose = false;
	int dockHeard = 0;
	dock.addCanCloseChecker([&] { return dockMayClose; });
	dock.addCloseListener([&] { ++dockHeard; });
	dock.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return dock.isVisible(); }, 5s));
	EXPECT_FALSE(dock.close());
	EXPECT_TRUE(dock.isVisible());
	dockMayClose = true;
	EXPECT_TRUE(dock.close());
	EXPECT_EQ(dockHeard, 1);
}

} // namespace
