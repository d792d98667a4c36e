// The shopping-live spinner overlay and the one-shot next-page trigger.

#include "channels/LiveInfo/torvu-shopping-live/VTOLoadNextPage.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadingView.h"

#include <harness/test-env.h>

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

class LoadingViewTest : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

// The spinner is 24 by 24 and centred in the view unless a top is given: a view of 200 by 100 puts
// it at (88, 38). With top 65 its lower edge is at 89, so a target 40 high is not enough and the
// view becomes 90 high. A width of 685 gives 330.5, expected as 331.
TEST_F(LoadingViewTest, GeometryFollowsTargetTopAndProvider)
{
	struct Case {
		const char *name;
		QSize target;
		int top;
		bool provides;
		QRect given;
		QRect expected;
		QRect spinner;
	};
	const Case cases[] = {
		{"top 65 grows the height", {300, 40}, 65, false, {}, {0, 0, 300, 90}, {138, 65, 24, 24}},
		{"tiny target gets the spinner's size", {10, 10}, -1, false, {}, {0, 0, 24, 24}, {0, 0, 24, 24}},
		{"provider's rectangle",
		 {800, 600},
		 -1,
		 true,
		 {0, 120, 685, 300},
		 {0, 120, 685, 300},
		 {331, 138, 24, 24}},
		{"provider declining covers the target",
		 {200, 100},
		 -1,
		 false,
		 {0, 120, 685, 300},
		 {0, 0, 200, 100},
		 {88, 38, 24, 24}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QWidget target;
		target.resize(c.target);
		VTOLoadingView *view = nullptr;
		// The provider writes a rectangle and its result says whether it counts. The last case
		// writes one and returns false, so the view must cover the target instead.
		VTOLoadingView::newLoadingView(view, &target, c.top, [&](QRect &g, VTOLoadingView *) {
			g = c.given;
			return c.provides;
		});
		ASSERT_NE(view, nullptr);
		EXPECT_EQ(view->parentWidget(), &target);
		EXPECT_EQ(view->geometry(), c.expected);
		EXPECT_EQ(view->spinnerRect(), c.spinner);
		EXPECT_FALSE(view->isHidden());
		// Takes the pointer by reference and clears it, so the owner is not left with a dead view.
		VTOLoadingView::deleteLoadingView(view);
		EXPECT_EQ(view, nullptr);
	}
}

// The view is a child of its target: it takes on the new size on a resize and is destroyed with
// the target, which the QPointer shows.
TEST_F(LoadingViewTest, FollowsResizesAndDiesWithTarget)
{
	auto *target = new QWidget;
	target->resize(100, 50);
	VTOLoadingView *view = nullptr;
	VTOLoadingView::newLoadingView(view, target);
	QPointer<VTOLoadingView> watch = view;
	// A hidden window only records a resize; a shown one sends it at once.
	target->show();
	target->resize(400, 30);
	EXPECT_EQ(view->geometry(), QRect(0, 0, 400, 30));
	delete target;
	EXPECT_TRUE(watch.isNull());
}

// The reference the caller passes in is the owner's one slot: asking again replaces the view in
// it, and deleting empties it.
TEST_F(LoadingViewTest, OneViewPerReference)
{
	QWidget target;
	target.resize(100, 100);
	VTOLoadingView *view = nullptr;
	QPointer<VTOLoadingView> first = VTOLoadingView::newLoadingView(view, &target);
	QPointer<VTOLoadingView> second = VTOLoadingView::newLoadingView(view, &target);
	// Gone, not merely hidden: the owner never holds two.
	EXPECT_TRUE(first.isNull());
	EXPECT_EQ(view, second.data());

	// With false as its second argument this overload makes nothing, returns null and leaves the
	// present view in its place.
	EXPECT_EQ(VTOLoadingView::newLoadingView(view, false, &target, 10, nullptr), nullptr);
	EXPECT_EQ(view, second.data());
	EXPECT_FALSE(second.isNull());
	VTOLoadingView::deleteLoadingView(view);
	EXPECT_TRUE(second.isNull());
	// The pointer is null by now, and deleting once more must do no harm.
	VTOLoadingView::deleteLoadingView(view);
}

TEST_F(LoadingViewTest, BothFrameSetsAreShipped)
{
	for (const char *pattern :
	     {":resource/images/loading/loading-%1.svg", ":resource/images/loading/black-loading-%1.svg"})
		for (int i = 1; i <= 8; ++i) {
			SCOPED_TRACE(QString::fromLatin1(pattern).arg(i).toStdString());
			// A missing or unreadable file leaves the renderer invalid, so each of the eight
			// frames of both sets is checked.
			QSvgRenderer renderer(QString::fromLatin1(pattern).arg(i));
			EXPECT_TRUE(renderer.isValid());
		}
}

// With a range of 0 to 200 the signal comes at 185, with 15 left to scroll, and not yet at 184.
TEST(LoadNextPageTest, FiresOnceNearTheEnd)
{
	vto::test::app();
	QScrollArea area;
	QScrollBar *bar = area.verticalScrollBar();
	// Set by hand, since the area has no content that would give the bar a range.
	bar->setRange(0, 200);
	VTOLoadNextPage *trigger = nullptr;
	VTOLoadNextPage::createLoadNextPage(trigger, &area);
	int fired = 0;
	QObject::connect(trigger, &VTOLoadNextPage::loadNextPage, [&] { ++fired; });

	for (int value : {50, 100, 184})
		bar->setValue(value);
	EXPECT_EQ(fired, 0);
	bar->setValue(185);
	EXPECT_EQ(fired, 1);
	// Leaves the end and comes back to it twice; a trigger that has fired must stay silent.
	for (int value : {0, 200, 190})
		bar->setValue(value);
	EXPECT_EQ(fired, 1);

	VTOLoadNextPage::deleteObject(trigger);
	EXPECT_EQ(trigger, nullptr);
	VTOLoadNextPage::createLoadNextPage(trigger, &area);
	// The first connection died with the first trigger, so the new one needs its own.
	QObject::connect(trigger, &VTOLoadNextPage::loadNextPage, [&] { ++fired; });
	VTOLoadNextPage *gone = trigger;
	VTOLoadNextPage::deleteObject(trigger);
	EXPECT_NE(gone, nullptr);
	bar->setValue(0);
	// Passes the point where the second trigger would have fired; a count of 2 would mean it was
	// still listening after its deletion.
	bar->setValue(200);
	EXPECT_EQ(fired, 1);
}

} // namespace
