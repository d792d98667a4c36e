// Thumbnails flowing into rows: heights for widths, where items land, the
// gaps when the style decides them, and items filled in unseen.

#include "flow-layout.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QProxyStyle>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Gaps that no real style uses, so that where they come from shows.
class GapStyle : public QProxyStyle {
public:
	GapStyle(int layoutH, int layoutV, int buttonH, int buttonV)
		: layoutH(layoutH), layoutV(layoutV), buttonH(buttonH), buttonV(buttonV)
	{
	}
	int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
	{
		if (metric == PM_LayoutHorizontalSpacing)
			return layoutH;
		if (metric == PM_LayoutVerticalSpacing)
			return layoutV;
		return QProxyStyle::pixelMetric(metric, option, widget);
	}
	int layoutSpacing(QSizePolicy::ControlType c1, QSizePolicy::ControlType c2, Qt::Orientation orientation,
			  const QStyleOption *option, const QWidget *widget) const override
	{
		// Answers only for two push buttons. A plain QWidget has the default control type, so the
		// test's button gaps appear only if the layout itself asks about a push button pair; other
		// pairs fall through to the base style.
		if (c1 == QSizePolicy::PushButton && c2 == QSizePolicy::PushButton)
			return orientation == Qt::Horizontal ? buttonH : buttonV;
		return QProxyStyle::layoutSpacing(c1, c2, orientation, option, widget);
	}

private:
	int layoutH, layoutV, buttonH, buttonV;
};

struct Thumbs {
	// Widgets of the given sizes, owned here, not in any window.
	explicit Thumbs(const std::vector<QSize> &sizes)
	{
		for (const QSize &size : sizes) {
			// The parent deletes these widgets. A FlowLayout without a parent widget has nothing
			// to reparent them to, so they stay with the owner after addWidget.
			auto *widget = new QWidget(&owner);
			widget->setFixedSize(size);
			widgets.push_back(widget);
		}
	}
	QWidget owner;
	std::vector<QWidget *> widgets;
};

// One row of the table: `places` needs one entry per entry in `sizes`, in the same order, and
// `height` is both the expected answer and the height then handed to setGeometry.
struct FlowCase {
	const char *what;
	int margin, hSpace, vSpace;
	std::vector<QSize> sizes;
	int width;
	int height;
	std::vector<QPoint> places;
};

TEST(FlowLayout, HeightsAndPlacesForAWidth)
{
	// Qt needs an application object before the first QWidget is made, so this comes first.
	vto::test::app();
	const QSize s(50, 30);
	// Gaps count only between items and rows. At width 160 the third item would span 120 to 170,
	// so it drops to y = 30 + 5 = 35 and the height is 35 + 30 = 65. In the margin case the room
	// ends at 180 - 5 = 175, and an item spanning 125 to 175 is still expected to wrap: an exact
	// fit is not enough, while width 171 leaves the one pixel needed.
	const FlowCase cases[] = {
		{"nothing in it: the margins", 7, 10, 5, {}, 300, 14, {}},
		{"all on one row", 0, 10, 5, {s, s, s}, 300, 30, {{0, 0}, {60, 0}, {120, 0}}},
		{"the item that would cross the edge starts row two at the left",
		 0,
		 10,
		 5,
		 {s, s, s},
		 160,
		 65,
		 {{0, 0}, {60, 0}, {0, 35}}},
		{"an item ending one pixel inside still fits",
		 0,
		 10,
		 5,
		 {s, s, s},
		 171,
		 30,
		 {{0, 0}, {60, 0}, {120, 0}}},
		{"narrower than any item: one item a row", 0, 10, 5, {s, s, s}, 40, 100, {{0, 0}, {0, 35}, {0, 70}}},
		{"a row is as tall as its tallest item",
		 0,
		 4,
		 6,
		 {{50, 20}, {50, 45}, {50, 10}},
		 110,
		 61,
		 {{0, 0}, {54, 0}, {0, 51}}},
		{"margins shrink the room and add to the height",
		 5,
		 10,
		 5,
		 {s, s, s},
		 180,
		 75,
		 {{5, 5}, {65, 5}, {5, 40}}},
		{"an item wider than the room keeps its size on its own row",
		 0,
		 10,
		 5,
		 {{50, 30}, {400, 20}, {50, 30}},
		 200,
		 90,
		 {{0, 0}, {0, 35}, {0, 60}}},
	};
	for (const FlowCase &c : cases) {
		SCOPED_TRACE(c.what);
		Thumbs thumbs(c.sizes);
		FlowLayout layout(c.margin, c.hSpace, c.vSpace);
		for (QWidget *widget : thumbs.widgets)
			layout.addWidget(widget);

		EXPECT_EQ(layout.heightForWidth(c.width), c.height);
		layout.setGeometry(QRect(0, 0, c.width, c.height));
		// Must stop the test on a mismatch, because the loop below indexes three vectors by the
		// size of one.
		ASSERT_EQ(thumbs.widgets.size(), c.places.size());
		for (size_t i = 0; i < c.places.size(); ++i) {
			SCOPED_TRACE(i);
			EXPECT_EQ(thumbs.widgets[i]->geometry(), QRect(c.places[i], c.sizes[i]));
		}
	}
}

TEST(FlowLayout, AFixedWidthOverridesTheWidthAsked)
{
	vto::test::app();
	Thumbs thumbs({{50, 30}, {50, 30}, {50, 30}});
	FlowLayout layout(0, 10, 5);
	for (QWidget *widget : thumbs.widgets)
		layout.addWidget(widget);
	// Without the override, 1000 would give one row of 30 and 10 would give three rows, 3 * 30 + 2
	// * 5 = 100.
	layout.fixedWidth = 160;
	EXPECT_EQ(layout.heightForWidth(1000), 65);
	EXPECT_EQ(layout.heightForWidth(10), 65);
}

TEST(FlowLayout, GapsLeftToTheStyle)
{
	vto::test::app();
	// setStyle takes no ownership, so both styles are declared ahead of the widgets and outlive
	// them. The zeros make a gap read from the wrong source show up as 0.
	GapStyle parentStyle(13, 17, 0, 0), itemStyle(0, 0, 3, 4);
	const QSize s(50, 30);

	// No parent: each item's style, between two push buttons.
	{
		Thumbs thumbs({s, s, s});
		FlowLayout layout(0, -1, -1);
		for (QWidget *widget : thumbs.widgets) {
			widget->setStyle(&itemStyle);
			layout.addWidget(widget);
		}
		EXPECT_EQ(layout.HorizontalSpacing(), -1);
		// 50 + 3 puts the second item at 53; the third would end at 156, past 110, so it goes to y
		// = 30 + 4.
		layout.setGeometry(QRect(0, 0, 110, 200));
		EXPECT_EQ(thumbs.widgets[1]->pos(), QPoint(53, 0));
		EXPECT_EQ(thumbs.widgets[2]->pos(), QPoint(0, 34));
	}
	// A parent widget: its style's layout spacing.
	{
		QWidget parent;
		parent.setStyle(&parentStyle);
		auto *layout = new FlowLayout(&parent, 0, -1, -1);
		std::vector<QWidget *> widgets;
		for (int i = 0; i < 3; ++i) {
			auto *widget = new QWidget(&parent);
			widget->setFixedSize(s);
			// The items still carry gaps of 3 and 4, so 63 and 47 below prove that the parent's 13
			// and 17 win.
			widget->setStyle(&itemStyle);
			layout->addWidget(widget);
			widgets.push_back(widget);
		}
		EXPECT_EQ(layout->HorizontalSpacing(), 13);
		EXPECT_EQ(layout->VerticalSpacing(), 17);
		layout->setGeometry(QRect(0, 0, 120, 200));
		EXPECT_EQ(widgets[1]->pos(), QPoint(63, 0));
		EXPECT_EQ(widgets[2]->pos(), QPoint(0, 47));
	}
	// Inside another layout: that layout's spacing, both ways.
	{
		QWidget parent;
		auto *outer = new QVBoxLayout(&parent);
		outer->setSpacing(9);
		auto *layout = new FlowLayout(0, -1, -1);
		outer->addLayout(layout);
		EXPECT_EQ(layout->HorizontalSpacing(), 9);
		EXPECT_EQ(layout->VerticalSpacing(), 9);
	}
}

TEST(FlowLayout, NewItemsWaitHiddenInTheirPlaces)
{
	vto::test::app();
	QWidget page;
	page.resize(300, 300);
	auto *layout = new FlowLayout(&page, 0, 10, 10);
	page.show();

	std::vector<QWidget *> widgets;
	for (int i = 0; i < 4; ++i) {
		auto *widget = new QWidget;
		widget->setFixedSize(100, 40);
		layout->addWidget(widget);
		widgets.push_back(widget);
	}
	// Qt queues the showing of a widget added to a visible parent's layout; running the events
	// first keeps the check from passing too early.
	QCoreApplication::processEvents();
	for (QWidget *widget : widgets)
		EXPECT_FALSE(widget->isVisible());
	EXPECT_EQ(layout->heightForWidth(230), 90) << "hidden items still take their room";
	// A hidden widget's item normally counts as empty and is left unplaced, so this pins that
	// placement happens anyway: 100 + 10 across, 40 + 10 down.
	layout->setGeometry(QRect(0, 0, 230, 90));
	EXPECT_EQ(widgets[3]->geometry(), QRect(110, 50, 100, 40));

	layout->ShowAllItems();
	for (QWidget *widget : widgets)
		EXPECT_TRUE(widget->isVisible());

	layout->SetHideNewItems(false);
	auto *shown = new QWidget;
	shown->setFixedSize(100, 40);
	layout->addWidget(shown);
	// Showing goes through the event loop here, unlike ShowAllItems above, whose effect is checked
	// at once.
	ASSERT_TRUE(vto::test::waitUntil([&] { return shown->isVisible(); }, 5s));
}

TEST(FlowLayout, ItemsOutsideTheRangeAreNull)
{
	vto::test::app();
	Thumbs thumbs({{10, 10}, {10, 10}});
	FlowLayout layout;
	for (QWidget *widget : thumbs.widgets)
		layout.addWidget(widget);
	EXPECT_EQ(layout.itemAt(-1), nullptr);
	EXPECT_EQ(layout.itemAt(2), nullptr);
	EXPECT_EQ(layout.takeAt(2), nullptr);
	EXPECT_EQ(layout.takeAt(-1), nullptr);
	EXPECT_EQ(layout.count(), 2);
	// The caller owns a taken item. Deleting it leaves the widget alone, which still belongs to
	// `thumbs`.
	std::unique_ptr<QLayoutItem> taken(layout.takeAt(0));
	ASSERT_TRUE(taken);
	EXPECT_EQ(taken->widget(), thumbs.widgets[0]);
	EXPECT_EQ(layout.count(), 1);
	EXPECT_EQ(layout.itemAt(0)->widget(), thumbs.widgets[1]);
}

TEST(FlowLayout, SizesComeFromTheLargestItem)
{
	vto::test::app();
	Thumbs thumbs({{40, 70}, {90, 20}});
	FlowLayout layout(3, 1, 1);
	for (QWidget *widget : thumbs.widgets)
		layout.addWidget(widget);
	// Width and height come from different items: 90 + 2 * 3 and 70 + 2 * 3.
	EXPECT_EQ(layout.minimumSize(), QSize(96, 76));
	EXPECT_EQ(layout.sizeHint(), QSize(96, 76));
	EXPECT_EQ(layout.expandingDirections(), Qt::Orientations());
	EXPECT_TRUE(layout.hasHeightForWidth());
}

TEST(FlowLayout, AHeightAtTheParentsWidthAnnouncesTheLayoutLater)
{
	vto::test::app();
	QWidget page;
	page.resize(240, 100);
	auto *layout = new FlowLayout(&page, 0, 10, 10);
	QSignalSpy finished(layout, &FlowLayout::LayoutFinished);

	// Only the second call matches the page's width of 240, so the single signal counted below
	// belongs to it.
	layout->heightForWidth(239);
	layout->heightForWidth(240);
	EXPECT_EQ(finished.count(), 0) << "only after the current event";
	ASSERT_TRUE(finished.wait(5000));
	// Gives a surplus queued signal the chance to arrive before the count.
	QCoreApplication::processEvents();
	EXPECT_EQ(finished.count(), 1);

	// Gone before the event loop ran: nothing is announced, nothing breaks.
	QWidget other;
	other.resize(240, 100);
	int announced = 0;
	auto *doomed = new FlowLayout(&other, 0, 10, 10);
	QObject::connect(doomed, &FlowLayout::LayoutFinished, &page, [&] { ++announced; });
	doomed->heightForWidth(240);
	// Deleted while its announcement is still pending; the counter lives outside the layout, so it
	// can be read afterwards.
	delete doomed;
	QCoreApplication::processEvents();
	EXPECT_EQ(announced, 0);
}

} // namespace
