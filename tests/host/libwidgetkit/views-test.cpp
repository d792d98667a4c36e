/*
 * Checks the window bookkeeping: the stack of modal views, the count of running modal loops with
 * the work put off until they end, the main view, and the placing of windows on the screen. This
 * state is shared by the whole process, so the tests pop what they push and let their scopes end.
 * The placing tests take their numbers from the primary screen's available area and so hold for
 * any screen size.
 */
#include <libwidgetkit/VTOViews.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace {

class WidgetKitViews : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

TEST_F(WidgetKitViews, ModalStackKeepsOrderAndForgetsDestroyedViews)
{
	auto first = std::make_unique<QDialog>();
	auto second = std::make_unique<QDialog>();
	auto third = std::make_unique<QDialog>();
	EXPECT_EQ(vto_top_modal_view(), nullptr);

	// The null push must leave no entry, so the third dialog stays on top.
	vto_push_modal_view(first.get());
	vto_push_modal_view(second.get());
	vto_push_modal_view(third.get());
	vto_push_modal_view(nullptr);
	EXPECT_EQ(vto_top_modal_view(), third.get());

	// Out of order: the middle one leaves, the top stays.
	vto_pop_modal_view(second.get());
	EXPECT_EQ(vto_modal_views(), (QList<QWidget *>{first.get(), third.get()}));

	// Destroyed without a pop.
	third.reset();
	EXPECT_EQ(vto_top_modal_view(), first.get());

	vto_pop_modal_view(first.get());
	// Popping a view that has already left the stack changes nothing.
	vto_pop_modal_view(first.get());
	EXPECT_EQ(vto_top_modal_view(), nullptr);
	EXPECT_TRUE(vto_modal_views().isEmpty());
}

TEST_F(WidgetKitViews, WorkAfterModalLoopsWaitsForTheOutermostToReturn)
{
	QObject context;
	auto dropped = std::make_unique<QObject>();
	QStringList ran;

	// With no modal loop running the work is done at once, before the call returns.
	vto_after_modal_loops(&context, [&ran] { ran << "none running"; });
	EXPECT_EQ(ran, QStringList{"none running"});

	{
		QDialog outerDialog;
		const vto::ModalLoopScope outer(&outerDialog);
		{
			// A scope without a view still counts as a loop but adds nothing to the modal stack,
			// so the depth is 2 while the outer dialog stays on top.
			const vto::ModalLoopScope inner;
			EXPECT_EQ(vto_modal_loop_depth(), 2);
			EXPECT_EQ(vto_top_modal_view(), &outerDialog);
			vto_after_modal_loops(&context, [&ran] { ran << "after"; });
			vto_after_modal_loops(dropped.get(), [&ran] { ran << "dropped"; });
		}
		EXPECT_EQ(ran.size(), 1) << "ran while the outer loop still runs";
		// The context dies while its work is still waiting, so that work must be dropped when the
		// outer scope ends.
		dropped.reset();
	}
	EXPECT_EQ(vto_modal_loop_depth(), 0);
	EXPECT_EQ(vto_top_modal_view(), nullptr);
	EXPECT_EQ(ran, (QStringList{"none running", "after"}));
}

TEST_F(WidgetKitViews, MainViewIsGuardedAndOwnerPrefersTheTopModal)
{
	EXPECT_EQ(vto_get_main_view(), nullptr);
	auto main = std::make_unique<QWidget>();
	vto_set_main_view(main.get());
	EXPECT_EQ(vto_get_main_view(), main.get());

	QWidget window;
	auto *child = new QWidget(&window);
	// A widget leads to its own window and null to the fallback, but a modal view on the stack
	// wins over both.
	EXPECT_EQ(vto_get_toplevel_view(child, main.get()), &window);
	EXPECT_EQ(vto_get_toplevel_view(nullptr, main.get()), main.get());
	QDialog modal;
	vto_push_modal_view(&modal);
	EXPECT_EQ(vto_get_toplevel_view(child, main.get()), &modal);
	vto_pop_modal_view(&modal);

	main.reset();
	EXPECT_EQ(vto_get_main_view(), nullptr);

	EXPECT_FALSE(vto_is_main_window_closing());
	vto_set_main_window_closing(true);
	EXPECT_TRUE(vto_is_main_window_closing());
}

TEST_F(WidgetKitViews, AlignToCenterPutsTheWindowOverTheTarget)
{
	QWidget target;
	target.setGeometry(100, 200, 400, 300);
	QWidget window;
	window.resize(100, 50);

	vto_aligin_to_widget_center(&window, &target);

	// The target's centre is (299, 349) in QRect's whole numbers, so the 100 by 50 window lands at
	// (250, 325).
	EXPECT_EQ(window.geometry().center(), target.geometry().center());
}

// Centred over a window at the screen's edge, a wider one stays on the screen.
TEST_F(WidgetKitViews, AlignToCenterKeepsTheWindowOnTheScreen)
{
	const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
	// QRect's right() is the last column inside, hence the + 1. Centred on the first target, the
	// 700 wide window would reach 200 pixels past the right edge and is pushed back. On the second
	// it would start 300 to the left and 100 above, and both are held at the corner.
	const struct {
		const char *what;
		QRect target;
		QPoint topLeft;
	} cases[] = {
		{"at the right edge", QRect(area.right() + 1 - 300, area.top() + 50, 300, 400),
		 QPoint(area.right() + 1 - 700, area.top() + 50 + 200 - 150)},
		{"at the top left", QRect(area.left(), area.top(), 100, 100), area.topLeft()},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		QWidget target;
		target.setGeometry(c.target);
		QWidget window;
		window.resize(700, 300);
		vto_aligin_to_widget_center(&window, &target);
		EXPECT_EQ(window.geometry().topLeft(), c.topLeft);
	}
}

// Sideways only, as little as it takes, into the screen's available area.
TEST_F(WidgetKitViews, AWindowIsFittedInsideItsScreenSidewaysOnly)
{
	const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
	// In the second case the window's last column lies 149 pixels past the area, so it moves left
	// by 149. A window wider than the area cannot fit, and then the left edge wins.
	const struct {
		const char *what;
		QRect placed;
		int left; // where its left edge ends
	} cases[] = {
		{"inside", QRect(area.left() + 10, area.top() + 20, 200, 100), area.left() + 10},
		{"past the right", QRect(area.right() - 50, area.top() + 20, 200, 100), area.right() + 1 - 200},
		{"past the left", QRect(area.left() - 30, area.top() + 20, 200, 100), area.left()},
		{"wider than the area", QRect(area.left() + 40, area.top() + 20, area.width() + 100, 100), area.left()},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		QWidget window;
		window.setGeometry(c.placed);
		vto_window_left_right_margin_fit(&window);
		EXPECT_EQ(window.frameGeometry().left(), c.left);
		EXPECT_EQ(window.geometry().top(), c.placed.top());
		EXPECT_EQ(window.size(), c.placed.size());
	}
}

} // namespace
