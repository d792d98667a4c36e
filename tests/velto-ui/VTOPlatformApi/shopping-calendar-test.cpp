// The shopping schedule's month calendar under Xvfb, on an injected today:
// limits, week rows and sizes, month changes, the day drawing, hovering,
// the Korean title.

#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingCalenderWidget.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace std::chrono_literals;

// What a day's cell shows: the colour inside its marker circle (the grid's
// colour when it has none) and the number's, the colour farthest from it.
struct DrawnDay {
	QRgb fill;
	QRgb number;
	bool blank; // nothing drawn
};

// Opens the drawing of one day to the test.
class DrawnCalendar : public VTOShoppingCalenderWidget {
public:
	using VTOShoppingCalenderWidget::VTOShoppingCalenderWidget;

	// The day drawn in a cell of the grid's size on the grid's colour.
	DrawnDay drawn(const QDate &date) const
	{
		const QRgb grid = QColor("#2d2d2d").rgb();
		QImage image(31, 26, QImage::Format_RGB32);
		image.fill(grid);
		{
			QPainter painter(&image);
			QFont font = painter.font();
			// Strokes wider than a pixel, so the pen's own colour is drawn somewhere.
			font.setPixelSize(20);
			painter.setFont(font);
			paintCell(&painter, image.rect(), date);
		}
		// Inside the 23 px circle centred in the cell, left of the number.
		const QRgb fill = image.pixel(6, 13) | 0xff000000u;
		QRgb number = fill;
		int farthest = 0;
		bool blank = true;
		for (int y = 0; y < image.height(); ++y)
			for (int x = 0; x < image.width(); ++x) {
				const QRgb pixel = image.pixel(x, y) | 0xff000000u;
				blank = blank && pixel == grid;
				const int distance = std::abs(qRed(pixel) - qRed(fill)) +
						     std::abs(qGreen(pixel) - qGreen(fill)) +
						     std::abs(qBlue(pixel) - qBlue(fill));
				if (distance > farthest) {
					farthest = distance;
					number = pixel;
				}
			}
		return {fill, number, blank};
	}
};

QRgb rgb(const char *name)
{
	return QColor(name).rgb();
}

QString g_calendar_config_folder;

int calendar_config_path(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", g_calendar_config_folder.toUtf8().constData(), name);
}

class ShoppingCalendarTest : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	void TearDown() override
	{
		VTOShoppingCalenderWidget::setTodayForTesting({});
		vto_set_config_path(nullptr);
		vto::test::drainEvents();
	}

	static void useKorean()
	{
		// The interface language is global.ini's, read at each use.
		g_calendar_config_folder = vto::test::makeTempDir("config");
		vto_set_config_path(calendar_config_path);
		ASSERT_TRUE(
			vto::test::writeFile(vto_config_path("VeltoCast/global.ini"), "[General]\nLanguage=ko-KR\n"));
	}

	// The centre of a grid cell, in the grid's viewport.
	static QPoint cellCentre(const VTOShoppingCalenderWidget &calendar, int row, int column)
	{
		QTableView *grid = calendar.gridView();
		return grid->visualRect(grid->model()->index(row, column)).center();
	}
	static void moveTo(const VTOShoppingCalenderWidget &calendar, const QPoint &at)
	{
		QWidget *viewport = calendar.gridView()->viewport();
		QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
				 Qt::NoModifier);
		QCoreApplication::sendEvent(viewport, &move);
	}
};

TEST_F(ShoppingCalendarTest, TheLowerLimitIsTwoWeeksBeforeToday)
{
	struct Case {
		const char *name;
		QDate today;
		int monthsBack; // presses of the previous button
		QDate shownMonth;
		QDate firstSelectable;
		QDate lastSelectable;
		bool previousEnabled;
	};
	const Case cases[] = {
		{"the 20th: the 1st to the 5th are out",
		 {2026, 5, 20},
		 0,
		 {2026, 5, 1},
		 {2026, 5, 6},
		 {2026, 5, 31},
		 false},
		{"the 5th: the whole month", {2026, 4, 5}, 0, {2026, 4, 1}, {2026, 4, 1}, {2026, 4, 30}, true},
		{"the 5th, a month back: from the 22nd",
		 {2026, 4, 5},
		 1,
		 {2026, 3, 1},
		 {2026, 3, 22},
		 {2026, 3, 31},
		 false},
		{"the 5th, pressed back twice: stays",
		 {2026, 4, 5},
		 2,
		 {2026, 3, 1},
		 {2026, 3, 22},
		 {2026, 3, 31},
		 false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VTOShoppingCalenderWidget::setTodayForTesting(c.today);
		DrawnCalendar calendar;
		calendar.setCurrentPage(c.today.year(), c.today.month());
		for (int i = 0; i < c.monthsBack; ++i)
			calendar.previousButton()->click();
		EXPECT_EQ(QDate(calendar.yearShown(), calendar.monthShown(), 1), c.shownMonth);
		EXPECT_EQ(calendar.minimumDate(), c.firstSelectable);
		EXPECT_EQ(calendar.maximumDate(), c.lastSelectable);
		EXPECT_EQ(calendar.previousButton()->isEnabled(), c.previousEnabled);
		EXPECT_TRUE(calendar.nextButton()->isEnabled());
		// The day before the first selectable one is drawn grey, the first one not.
		if (c.firstSelectable.day() > 1) {
			const QDate before = c.firstSelectable.addDays(-1);
			EXPECT_EQ(calendar.drawn(before).number,
				  rgb(before.dayOfWeek() == Qt::Sunday ? "#78373f" : "#666666"));
		}
		EXPECT_EQ(calendar.drawn(c.firstSelectable).number,
			  rgb(c.firstSelectable.dayOfWeek() == Qt::Sunday ? "#c34151" : "#ffffff"));
	}
}

TEST_F(ShoppingCalendarTest, TheCalendarShrinksToTheWeeksOfItsMonth)
{
	VTOShoppingCalenderWidget::setTodayForTesting({2026, 1, 20});
	VTOShoppingCalenderWidget calendar;
	QSignalSpy sizes(&calendar, &VTOShoppingCalenderWidget::sizeChanged);
	struct Case {
		const char *name;
		int year, month;
		QSize size;
		bool firstRowHidden;
	};
	const Case cases[] = {
		// Starting on a Sunday, the grid's first row holds only January and is hidden.
		{"February 2026: 28 days from a Sunday", 2026, 2, {235, 184}, true},
		{"May 2026: six weeks", 2026, 5, {235, 236}, false},
		{"June 2026: five weeks", 2026, 6, {235, 210}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		sizes.clear();
		calendar.setCurrentPage(c.year, c.month);
		EXPECT_EQ(calendar.size(), c.size);
		ASSERT_FALSE(sizes.isEmpty());
		EXPECT_EQ(sizes.last().at(0).toSize(), c.size);
		EXPECT_EQ(calendar.gridView()->isRowHidden(1), c.firstRowHidden);
		EXPECT_EQ(calendar.gridView()->size(), c.size - QSize(0, 43));
	}
}

TEST_F(ShoppingCalendarTest, TheMonthButtonsTurnThePageAndTheTitle)
{
	VTOShoppingCalenderWidget::setTodayForTesting({2026, 5, 20});
	VTOShoppingCalenderWidget calendar;
	calendar.setCurrentPage(2026, 5);
	EXPECT_EQ(calendar.monthLabel()->text(), "May 2026");
	calendar.nextButton()->click();
	EXPECT_EQ(calendar.monthLabel()->text(), "June 2026");
	EXPECT_TRUE(calendar.previousButton()->isEnabled());
	calendar.nextButton()->click();
	calendar.nextButton()->click();
	EXPECT_EQ(calendar.monthLabel()->text(), "August 2026");
	calendar.previousButton()->click();
	EXPECT_EQ(calendar.monthLabel()->text(), "July 2026");
	// The day names are single letters, Sunday first.
	QAbstractItemModel *model = calendar.gridView()->model();
	EXPECT_EQ(model->data(model->index(0, 0)).toString(), "S");
	EXPECT_EQ(model->data(model->index(0, 1)).toString(), "M");
}

TEST_F(ShoppingCalendarTest, EachDayIsDrawnByItsState)
{
	VTOShoppingCalenderWidget::setTodayForTesting({2026, 5, 20});
	DrawnCalendar calendar;
	calendar.setCurrentPage(2026, 5);
	calendar.setCurrentSelectDate({2026, 5, 21});
	calendar.updateCalendar();
	struct Case {
		const char *name;
		QDate date;
		const char *fill;
		const char *number;
	};
	const Case cases[] = {
		{"the chosen day: the yellow marker", {2026, 5, 21}, "#effc35", "#2d2d2d"},
		{"a day out of range", {2026, 5, 5}, "#2d2d2d", "#666666"},
		{"a Sunday out of range", {2026, 5, 3}, "#2d2d2d", "#78373f"},
		{"a Sunday in range", {2026, 5, 10}, "#2d2d2d", "#c34151"},
		{"a weekday in range", {2026, 5, 12}, "#2d2d2d", "#ffffff"},
		{"a Saturday in range", {2026, 5, 30}, "#2d2d2d", "#ffffff"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const DrawnDay day = calendar.drawn(c.date);
		EXPECT_FALSE(day.blank);
		EXPECT_EQ(day.fill, rgb(c.fill));
		EXPECT_EQ(day.number, rgb(c.number));
	}
	// Days of the neighbouring months in the grid are not drawn at all.
	EXPECT_TRUE(calendar.drawn({2026, 4, 30}).blank);
	EXPECT_TRUE(calendar.drawn({2026, 6, 1}).blank);
	// Nor is a chosen day of another month.
	calendar.setCurrentSelectDate({2026, 4, 28});
	EXPECT_TRUE(calendar.drawn({2026, 4, 28}).blank);
}

TEST_F(ShoppingCalendarTest, HoveringMarksOnlySelectableDays)
{
	VTOShoppingCalenderWidget::setTodayForTesting({2026, 5, 20});
	DrawnCalendar calendar;
	calendar.setCurrentPage(2026, 5);
	calendar.setCurrentSelectDate({2026, 5, 21});
	calendar.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return calendar.isVisible(); }, 5s));
	// May 2026: the 5th is row 2, Tuesday; the 12th row 3; the 21st row 4, Thursday.
	moveTo(calendar, cellCentre(calendar, 3, 2));
	EXPECT_EQ(calendar.hoveredDate(), QDate(2026, 5, 12));
	EXPECT_EQ(calendar.drawn({2026, 5, 12}).fill, rgb("#444444"));
	EXPECT_EQ(calendar.drawn({2026, 5, 12}).number, rgb("#ffffff"));
	moveTo(calendar, cellCentre(calendar, 3, 0));
	EXPECT_EQ(calendar.drawn({2026, 5, 10}).fill, rgb("#444444"));
	EXPECT_EQ(calendar.drawn({2026, 5, 10}).number, rgb("#c34151"));
	moveTo(calendar, cellCentre(calendar, 2, 2));
	EXPECT_FALSE(calendar.hoveredDate().isValid());
	EXPECT_EQ(calendar.drawn({2026, 5, 5}).fill, rgb("#2d2d2d"));
	moveTo(calendar, cellCentre(calendar, 4, 4));
	EXPECT_EQ(calendar.hoveredDate(), QDate(2026, 5, 21));
	EXPECT_EQ(calendar.drawn({2026, 5, 21}).fill, rgb("#effc35"));
	QEvent leave(QEvent::Leave);
	QCoreApplication::sendEvent(calendar.gridView()->viewport(), &leave);
	EXPECT_FALSE(calendar.hoveredDate().isValid());
}

TEST_F(ShoppingCalendarTest, AKoreanInterfaceShowsKoreanTitleAndDayNames)
{
	useKorean();
	VTOShoppingCalenderWidget::setTodayForTesting({2026, 5, 20});
	VTOShoppingCalenderWidget calendar;
	calendar.setCurrentPage(2026, 5);
	EXPECT_EQ(calendar.monthLabel()->text(), QString::fromUtf8("2026<span style='font-weight:normal;'>년</span> "
								   "5<span style='font-weight:normal;'>월</span>"));
	QAbstractItemModel *model = calendar.gridView()->model();
	EXPECT_EQ(model->data(model->index(0, 0)).toString(), QString::fromUtf8("일"));
}

} // namespace
