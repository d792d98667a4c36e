// The floating scroll bar over a real scroll area: when it shows, what it
// reports, where it sits, and deferred placements of a deleted area.

#include "scene/VTOFloatScrollBarScrollArea.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Each test gets a shown 200 by 300 scroll area whose content starts 100 high, so nothing scrolls
// until the test raises the content height. The tests then drive either bar and compare the two,
// letting the event loop run wherever one bar follows the other late.
class FloatScrollBarTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Qt needs its application object before the first widget is constructed, so this comes
		// first.
		vto::test::app();
		area = std::make_unique<VTOFloatScrollBarScrollArea>();
		content = new QWidget;
		content->setMinimumHeight(100);
		area->setWidget(content);
		// A resizable widget is still kept at its minimum height or more, so changing that minimum
		// is enough to alter the scroll range.
		area->setWidgetResizable(true);
		area->resize(200, 300);
		area->show();
		settle();
	}

	void setContentHeight(int height)
	{
		content->setMinimumHeight(height);
		settle();
	}

	// The hidden bar reaches the floating one through queued calls.
	static void settle()
	{
		// The condition never holds, so the wait lasts its full 30 ms.
		vto::test::waitUntil([] { return false; }, 30ms);
	}

	QScrollBar *hidden() const { return area->verticalScrollBar(); }
	QScrollBar *floating() const { return area->floatingBar(); }

	std::unique_ptr<VTOFloatScrollBarScrollArea> area;
	// Owned by the area once setWidget() has taken it; never delete it here.
	QWidget *content = nullptr;
};

TEST_F(FloatScrollBarTest, ShowsOnlyWithSomethingToScrollAndSignalsOncePerChange)
{
	EXPECT_TRUE(floating()->isHidden()) << "the content fits";
	EXPECT_EQ(floating()->objectName(), "flatScrollBar");
	EXPECT_FALSE(hidden()->isVisible()) << "the area's own bar never shows";

	QSignalSpy visible(area.get(), &VTOFloatScrollBarScrollArea::ScrollBarVisibleChanged);
	setContentHeight(1000);
	// Both heights exceed the 300 high area, so the second changes the range but not the
	// visibility, and the count stays at 1.
	setContentHeight(2000);
	ASSERT_EQ(visible.count(), 1);
	EXPECT_TRUE(visible.at(0).at(0).toBool());
	EXPECT_FALSE(floating()->isHidden());
	EXPECT_EQ(floating()->maximum(), hidden()->maximum());
	EXPECT_EQ(floating()->pageStep(), hidden()->pageStep());

	setContentHeight(50);
	setContentHeight(60);
	ASSERT_EQ(visible.count(), 2);
	EXPECT_FALSE(visible.at(1).at(0).toBool());
	EXPECT_TRUE(floating()->isHidden());
}

TEST_F(FloatScrollBarTest, ReportsReachingEitherEnd)
{
	setContentHeight(1000);
	QSignalSpy end(area.get(), &VTOFloatScrollBarScrollArea::ScrolledToEnd);
	QSignalSpy top(area.get(), &VTOFloatScrollBarScrollArea::ScrolledToTop);
	hidden()->setValue(hidden()->maximum());
	ASSERT_TRUE(vto::test::waitUntil([&] { return end.count() == 1; }, 2s));
	EXPECT_EQ(top.count(), 0);
	hidden()->setValue(10);
	// Both values are set before the loop turns, and only the 0 may be reported.
	hidden()->setValue(0);
	ASSERT_TRUE(vto::test::waitUntil([&] { return top.count() == 1; }, 2s));
	EXPECT_EQ(end.count(), 1) << "a value between the ends reports nothing";
}

TEST_F(FloatScrollBarTest, TheFloatingBarScrollsAtOnceTheHiddenOneALoopTurnLater)
{
	setContentHeight(1000);
	floating()->setValue(50);
	EXPECT_EQ(hidden()->value(), 50) << "no delay from the floating bar";

	hidden()->setValue(120);
	// Must be read before the event loop runs again, or the queued update would already have
	// brought 120.
	EXPECT_EQ(floating()->value(), 50) << "queued the other way";
	ASSERT_TRUE(vto::test::waitUntil([&] { return floating()->value() == 120; }, 2s));
}

TEST_F(FloatScrollBarTest, MarginsPlaceTheBar)
{
	setContentHeight(1000);
	EXPECT_EQ(floating()->y(), 1);
	EXPECT_EQ(floating()->height(), area->height()) << "default margins: 1 at the top, +1 at the bottom";
	EXPECT_EQ(floating()->x(), area->width() - floating()->width());

	// Top 1 and bottom +1 cancel out in the height (300 - 1 + 1 = 300), as do two zeros, so only y
	// shows the change.
	area->setProperty("topMargin", 0);
	area->setProperty("bottomMargin", 0);
	EXPECT_EQ(floating()->y(), 0);
	EXPECT_EQ(floating()->height(), area->height());

	area->setScrollBarRightMargin(6);
	area->resize(250, 300);
	settle();
	EXPECT_EQ(floating()->x(), 250 - 6 - floating()->width());
	EXPECT_EQ(area->viewport()->width(), area->contentsRect().width())
		<< "the bar takes no width from the viewport";
}

TEST_F(FloatScrollBarTest, APlacementDeferredForADeletedAreaIsDropped)
{
	// A raw pointer, because the test itself picks the moment of deletion.
	auto *doomed = new VTOFloatScrollBarScrollArea;
	QPointer<VTOFloatScrollBarScrollArea> guard = doomed;
	auto *tall = new QWidget;
	tall->setMinimumHeight(2000);
	doomed->setWidget(tall);
	doomed->setWidgetResizable(true);
	doomed->resize(100, 100);
	doomed->show();
	// The bar's show event defers a placement; the area goes first.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !doomed->floatingBar()->isHidden(); }, 2s));
	// The wait above ran the loop, so hiding and showing again raises a fresh show event, with no
	// loop turn before the delete.
	doomed->floatingBar()->hide();
	doomed->floatingBar()->show();
	delete doomed;
	// Gives a placement still pending the chance to run; one that reached the deleted area would
	// fail here.
	settle();
	EXPECT_TRUE(guard.isNull());
}

} // namespace
