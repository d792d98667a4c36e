// The shopping schedule's month calendar and its picker buttons under Xvfb,
// on an injected today: limits, week rows and sizes, month changes, the day
// drawing, hovering, the Korean title; the time lists, their places and
// sizes, picks, and a press on the own button closing the popup.

#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingCalenderCombox.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingCalenderWidget.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingComboxMenu.h"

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

TEST_F(ShoppingCalendarTest, AKoreanInterfaceShowsKoreanTitleDayNamesAndMarkers)
{
	useKorean();
	VTOShoppingCalenderWidget::setTodayForTesting({2026, 5, 20});
	VTOShoppingCalenderWidget calendar;
	calendar.setCurrentPage(2026, 5);
	EXPECT_EQ(calendar.monthLabel()->text(), QString::fromUtf8("2026<span style='font-weight:normal;'>년</span> "
								   "5<span style='font-weight:normal;'>월</span>"));
	QAbstractItemModel *model = calendar.gridView()->model();
	EXPECT_EQ(model->data(model->index(0, 0)).toString(), QString::fromUtf8("일"));
	VTOShoppingCalenderCombox button;
	EXPECT_EQ(button.getAmPmTexts(), (QStringList{QString::fromUtf8("오전"), QString::fromUtf8("오후")}));
}

class ShoppingPickerTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		VTOShoppingCalenderWidget::setTodayForTesting({2026, 5, 20});
		window = std::make_unique<QWidget>();
		auto *layout = new QVBoxLayout(window.get());
		button = new VTOShoppingCalenderCombox(window.get());
		button->setFixedSize(120, 40);
		layout->addWidget(button);
		layout->addStretch();
		window->resize(400, 500);
		window->move(200, 300);
		window->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return window->isVisible(); }, 5s));
	}
	void TearDown() override
	{
		if (button)
			button->popup()->hide();
		window.reset();
		VTOShoppingCalenderWidget::setTodayForTesting({});
		vto::test::drainEvents();
	}

	VTOShoppingComboxMenu *popup() const { return button->popup(); }
	QListWidget *list() const { return popup()->listWidget(); }
	QStringList selectedTexts() const
	{
		QStringList texts;
		for (QListWidgetItem *entry : list()->selectedItems())
			texts << entry->text();
		return texts;
	}

	std::unique_ptr<QWidget> window;
	VTOShoppingCalenderCombox *button = nullptr;
};

TEST_F(ShoppingPickerTest, TimeListsOpenWithTheirSizePlaceAndChoice)
{
	QStringList hours, minutes;
	for (int h = 1; h <= 12; ++h)
		hours << QString::asprintf("%02d", h);
	for (int m = 0; m < 60; ++m)
		minutes << QString::asprintf("%02d", m);
	enum Kind { AmPm, Hour, Minute };
	struct Case {
		const char *name;
		Kind kind;
		QString current;
		QStringList entries;
		QSize size;
		QStringList selected;
	};
	const Case cases[] = {
		{"the hour 07", Hour, "07", hours, {46, 280}, {"07"}},
		{"the hour again, 12", Hour, "12", hours, {46, 280}, {"12"}},
		{"the minute 45, seven of sixty shown", Minute, "45", minutes, {46, 280}, {"45"}},
		{"a minute that is no entry", Minute, "75", minutes, {46, 280}, {}},
		{"PM", AmPm, "PM", {"AM", "PM"}, {52, 80}, {"PM"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// One popup a purpose, as in the dialog.
		delete button;
		button = new VTOShoppingCalenderCombox(window.get());
		button->setFixedSize(120, 40);
		window->layout()->addWidget(button);
		ASSERT_TRUE(vto::test::drainEvents());
		if (c.kind == AmPm)
			button->showAmPm(c.current);
		else if (c.kind == Hour)
			button->showHour(c.current);
		else
			button->showMinute(c.current);
		ASSERT_TRUE(vto::test::waitUntil([&] { return popup()->isVisible(); }, 5s));
		EXPECT_TRUE(button->isChecked());
		EXPECT_EQ(popup()->itemTexts(), c.entries);
		EXPECT_EQ(popup()->size(), c.size);
		const QPoint expected = c.kind == AmPm ? button->mapToGlobal(QPoint(0, 0))
						       : button->mapToGlobal(QPoint(0, 40 / 2 - c.size.height() / 2));
		EXPECT_EQ(popup()->pos(), expected);
		EXPECT_EQ(selectedTexts(), c.selected);
		if (!c.selected.isEmpty()) {
			QListWidgetItem *chosen = list()->findItems(c.selected.first(), Qt::MatchExactly).first();
			// Scrolled into sight.
			EXPECT_TRUE(list()->viewport()->rect().contains(list()->visualItemRect(chosen).center()));
		}
		popup()->hide();
		EXPECT_FALSE(button->isChecked());
	}
}

TEST_F(ShoppingPickerTest, APickedTimeIsReportedOnceAndCloses)
{
	QSignalSpy picked(button, &VTOShoppingCalenderCombox::clickTime);
	button->showHour("07");
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup()->isVisible(); }, 5s));
	QListWidgetItem *nine = list()->findItems("09", Qt::MatchExactly).first();
	QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(nine).center());
	ASSERT_EQ(picked.count(), 1);
	EXPECT_EQ(picked.at(0).at(0).toString(), "09");
	EXPECT_FALSE(popup()->isVisible());
	EXPECT_FALSE(button->isChecked());
	// Opened again, the list is not filled twice and follows the new current text.
	button->showHour("09");
	EXPECT_EQ(list()->count(), 12);
	EXPECT_EQ(selectedTexts(), QStringList{"09"});
}

TEST_F(ShoppingPickerTest, APressOnTheOwnButtonClosesThePopupForGood)
{
	int opened = 0;
	QObject::connect(button, &QPushButton::toggled, button, [&](bool on) {
		if (on) {
			++opened;
			button->showMinute("30");
		}
	});
	button->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup()->isVisible(); }, 5s));
	ASSERT_EQ(opened, 1);
	// Through the popup's window, as the display delivers it: while a popup
	// is open Qt hands it every press, those on the button too.
	const QPoint onButton = button->mapToGlobal(button->rect().center());
	QWindow *popupWindow = popup()->windowHandle();
	ASSERT_NE(popupWindow, nullptr);
	QTest::mousePress(popupWindow, Qt::LeftButton, {}, popupWindow->mapFromGlobal(onButton));
	// The release goes where the pointer is once the popup has gone.
	QWindow *below = popup()->isVisible() ? popupWindow : window->windowHandle();
	QTest::mouseRelease(below, Qt::LeftButton, {}, below->mapFromGlobal(onButton));
	EXPECT_TRUE(vto::test::waitUntil([&] { return !popup()->isVisible(); }, 5s));
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_FALSE(popup()->isVisible());
	EXPECT_FALSE(button->isChecked());
	EXPECT_EQ(opened, 1);
	// A press inside the popup itself is the list's, not a close.
	button->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup()->isVisible(); }, 5s));
	QTest::mousePress(popup(), Qt::LeftButton, {}, QPoint(5, 5));
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_TRUE(popup()->isVisible());
}

TEST_F(ShoppingPickerTest, TheCalendarPopupFollowsItsMonthAndReportsAPickedDay)
{
	button->setDate({2026, 5, 21});
	QSignalSpy picked(button, &VTOShoppingCalenderCombox::clickDate);
	button->showCalendar();
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup()->isVisible(); }, 5s));
	VTOShoppingCalenderWidget *calendar = popup()->calendarWidget();
	EXPECT_EQ(popup()->pos(), button->mapToGlobal(QPoint(0, 40 + 6)));
	EXPECT_EQ(QDate(calendar->yearShown(), calendar->monthShown(), 1), QDate(2026, 5, 1));
	EXPECT_EQ(calendar->currentSelectDate(), QDate(2026, 5, 21));
	EXPECT_EQ(popup()->size(), QSize(237, 238));
	calendar->nextButton()->click();
	EXPECT_EQ(popup()->size(), QSize(237, 212));
	calendar->previousButton()->click();
	EXPECT_EQ(popup()->size(), QSize(237, 238));
	// The 25th of May 2026 is a Monday in the fifth week row.
	QTest::mouseClick(calendar->gridView()->viewport(), Qt::LeftButton, {},
			  calendar->gridView()->visualRect(calendar->gridView()->model()->index(5, 1)).center());
	ASSERT_EQ(picked.count(), 1);
	EXPECT_EQ(picked.at(0).at(0).toDate(), QDate(2026, 5, 25));
	EXPECT_FALSE(popup()->isVisible());
	EXPECT_EQ(button->getDate(), QDate(2026, 5, 21));
}

} // namespace
