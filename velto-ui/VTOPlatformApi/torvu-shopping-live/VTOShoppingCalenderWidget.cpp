/*
 * Turns Qt's calendar into a fixed-size month view with its own title row, hover marks and day
 * painting. A month button changes the page, and the page change runs updateCalendar, which hides
 * unused weeks, resizes the widget, renews the title and narrows the selectable range to the shown
 * month. The event filter on the grid turns pointer positions into a hovered date, and paintCell
 * draws from that date, the chosen date and the range. Both dateForCell and the painting rely on a
 * grid that starts on Sunday without a week-number column.
 */
#include "VTOShoppingCalenderWidget.h"

#include <host-api/language-match.h>
#include <libwidgetkit/VTOStyle.h>

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>

#include <cmath>

namespace {

constexpr int k_calendar_column_width = 31;
constexpr int k_calendar_row_height = 26;
constexpr int k_calendar_side_padding = 9;
constexpr int k_calendar_extra_height = 11;
constexpr int k_calendar_title_height = 43;
constexpr int k_calendar_marker = 23;
constexpr int k_calendar_grid_rows = 7; // the day names, then six weeks
constexpr int k_calendar_columns = 7;
// How many days before today can still be picked.
constexpr int k_calendar_lower_limit_days = 14;

QDate g_calendar_today_override;

QColor calendar_day_colour(const QDate &date, const char *sunday, const char *other)
{
	return QColor(QLatin1String(date.dayOfWeek() == Qt::Sunday ? sunday : other));
}

} // namespace

// Holds for the whole process; an invalid date brings back the system clock. Set it before
// building a calendar, because the constructor takes its lower limit from today().
void VTOShoppingCalenderWidget::setTodayForTesting(const QDate &today)
{
	g_calendar_today_override = today;
}

QDate VTOShoppingCalenderWidget::today()
{
	return g_calendar_today_override.isValid() ? g_calendar_today_override : QDate::currentDate();
}

VTOShoppingCalenderWidget::VTOShoppingCalenderWidget(QWidget *parent) : QCalendarWidget(parent)
{
	auto *ownLayout = qobject_cast<QVBoxLayout *>(layout());
	// The widget follows its layout's size hint, so it shrinks and grows with the number of weeks
	// shown.
	if (ownLayout)
		ownLayout->setSizeConstraint(QLayout::SetFixedSize);
	setNavigationBarVisible(false);
	setDateEditEnabled(false);

	m_topWidget = new QWidget(this);
	m_topWidget->setObjectName(QStringLiteral("CalendarTopWidget"));
	m_topWidget->setFixedHeight(k_calendar_title_height);
	m_topWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	auto *titleRow = new QHBoxLayout(m_topWidget);
	titleRow->setContentsMargins(0, 0, 0, 0);
	titleRow->setSpacing(0);
	m_monthLabel = new QLabel(m_topWidget);
	m_monthLabel->setObjectName(QStringLiteral("CalendarDataLabel"));
	m_monthLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
	m_previousButton = new QPushButton(m_topWidget);
	m_previousButton->setObjectName(QStringLiteral("CalendarLeftMonthBtn"));
	m_nextButton = new QPushButton(m_topWidget);
	m_nextButton->setObjectName(QStringLiteral("CalendarRightMonthBtn"));
	for (QPushButton *button : {m_previousButton, m_nextButton}) {
		button->setAutoDefault(false);
		button->setCursor(Qt::PointingHandCursor);
	}
	titleRow->addWidget(m_monthLabel);
	titleRow->addStretch();
	titleRow->addWidget(m_previousButton);
	titleRow->addSpacing(20);
	titleRow->addWidget(m_nextButton);
	titleRow->addSpacing(18);
	if (ownLayout)
		ownLayout->insertWidget(0, m_topWidget);
	connect(m_previousButton, &QPushButton::clicked, this, &VTOShoppingCalenderWidget::onbtnClicked);
	connect(m_nextButton, &QPushButton::clicked, this, &VTOShoppingCalenderWidget::onbtnClicked);

	// The grid is Qt's internal view, found by its object name. The lookup can yield null, which
	// is why later uses of m_gridView test it.
	m_gridView = findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
	if (m_gridView) {
		for (QHeaderView *header : {m_gridView->horizontalHeader(), m_gridView->verticalHeader()}) {
			const int size = header->orientation() == Qt::Horizontal ? k_calendar_column_width
										 : k_calendar_row_height;
			header->setSectionResizeMode(QHeaderView::Fixed);
			header->setMinimumSectionSize(size);
			header->setMaximumSectionSize(size);
			header->setDefaultSectionSize(size);
		}
		m_gridView->setMouseTracking(true);
		m_gridView->installEventFilter(this);
		// The pointer's moves and leaves arrive at the viewport, not the view.
		m_gridView->viewport()->setMouseTracking(true);
		m_gridView->viewport()->installEventFilter(this);
	}

	// Qt colours both weekend days red by default. These formats reach just the day names, as
	// paintCell picks the colours of the dates itself.
	QTextCharFormat saturday;
	saturday.setForeground(QColor(255, 255, 255));
	setWeekdayTextFormat(Qt::Saturday, saturday);
	QTextCharFormat sunday;
	sunday.setForeground(QColor(195, 65, 81));
	setWeekdayTextFormat(Qt::Sunday, sunday);
	setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
	// Without week numbers column 0 is a weekday, as dateForCell assumes.
	setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
	setFirstDayOfWeek(Qt::Sunday);
	setLocale(QLocale(vto_is_match_current_language(QLocale::Korean) ? QLocale::Korean : QLocale::English));
	connect(this, &QCalendarWidget::currentPageChanged, this, &VTOShoppingCalenderWidget::updateCalendar);
	updateCalendar();

	vto_add_css(this, {QStringLiteral("VTOShoppingCalenderWidget")});

	// Fixed at construction. With today the 20th the limit is the 6th, and the previous button is
	// off at once; with today the 10th it lies in the month before, which stays reachable. The
	// second updateCalendar applies it to the range and the button.
	m_lowerLimit = today().addDays(-k_calendar_lower_limit_days);
	updateCalendar();
}

// Repeats the layout of Qt's own grid, where row 0 holds the day names. In a month beginning on
// Wednesday firstColumn is 3, so row 1, column 3 is the 1st and column 0 three days earlier. When
// the 1st is a Sunday, Qt fills row 1 with the week before, and weekOffset moves the 1st to row 2.
// Cells outside the weeks give an invalid date.
QDate VTOShoppingCalenderWidget::dateForCell(int row, int column) const
{
	if (row < 1 || row >= k_calendar_grid_rows || column < 0 || column >= k_calendar_columns)
		return {};
	const QDate first(yearShown(), monthShown(), 1);
	const int firstColumn = first.dayOfWeek() % 7; // Sunday first
	const int weekOffset = firstColumn == 0 ? 1 : 0;
	return first.addDays((row - 1 - weekOffset) * 7 + column - firstColumn);
}

bool VTOShoppingCalenderWidget::isInShownMonth(const QDate &date) const
{
	const QDate first(yearShown(), monthShown(), 1);
	return date.isValid() && date >= first && date <= first.addDays(first.daysInMonth() - 1);
}

QString VTOShoppingCalenderWidget::titleText() const
{
	const QDate first(yearShown(), monthShown(), 1);
	if (!vto_is_match_current_language(QLocale::Korean))
		return QLocale(QLocale::English).toString(first, QStringLiteral("MMMM yyyy"));
	const QLocale korean(QLocale::Korean);
	const QString longDate = korean.toString(first, korean.dateFormat(QLocale::LongFormat));
	const QStringList parts = longDate.split(QLatin1Char(' '));
	// The long date is split at its spaces and the day dropped: parts "2030년" and "5월" give both
	// numbers in the label's weight and both units in normal weight. A date of another shape is
	// shown whole.
	if (parts.size() > 2 && parts[0].size() > 4 && parts[1].size() > 1)
		// The year and month numbers bold, their unit characters not.
		return QStringLiteral("%1<span style='font-weight:normal;'>%2</span> "
				      "%3<span style='font-weight:normal;'>%4</span>")
			.arg(parts[0].chopped(1), parts[0].right(1), parts[1].chopped(1), parts[1].right(1));
	return longDate;
}

// A week stays visible when its first or last day is in the month; a month is too long to fit
// between the two. For 30 days from a Wednesday that is five weeks plus the day names: 6 * 26 + 11
// = 167 px of grid, 210 with the title, and 7 * 31 + 18 = 235 px wide.
void VTOShoppingCalenderWidget::updateCalendar()
{
	int visibleRows = 1;
	if (m_gridView) {
		for (int row = k_calendar_grid_rows - 1; row >= 1; --row) {
			const bool shown = isInShownMonth(dateForCell(row, 0)) ||
					   isInShownMonth(dateForCell(row, k_calendar_columns - 1));
			m_gridView->setRowHidden(row, !shown);
			m_gridView->setRowHeight(row, k_calendar_row_height);
			if (shown)
				++visibleRows;
		}
	}
	const int width = k_calendar_columns * k_calendar_column_width + 2 * k_calendar_side_padding;
	const int gridHeight = visibleRows * k_calendar_row_height + k_calendar_extra_height;
	if (m_gridView)
		m_gridView->setFixedSize(width, gridHeight);
	setFixedSize(width, gridHeight + k_calendar_title_height);
	m_topWidget->setFixedHeight(k_calendar_title_height);
	emit sizeChanged(size());

	m_monthLabel->setText(titleText());

	const QDate first(yearShown(), monthShown(), 1);
	const QDate last = first.addDays(first.daysInMonth() - 1);
	// Changing the range can make Qt move its own selection, so the choice is kept in m_chosenDate
	// and selected again whenever its month is shown.
	setMinimumDate(m_lowerLimit.isValid() ? std::max(first, m_lowerLimit) : first);
	setMaximumDate(last);
	if (isInShownMonth(m_chosenDate))
		setSelectedDate(m_chosenDate);
	m_previousButton->setEnabled(!(m_lowerLimit.isValid() && yearShown() == m_lowerLimit.year() &&
				       monthShown() == m_lowerLimit.month()));
}

void VTOShoppingCalenderWidget::onbtnClicked()
{
	if (sender() == m_previousButton)
		showPreviousMonth();
	else if (sender() == m_nextButton)
		showNextMonth();
}

void VTOShoppingCalenderWidget::setHoveredDate(const QDate &date)
{
	m_hoveredDate = date;
	// The cells are painted on the viewport, so that is what needs the repaint.
	if (m_gridView)
		m_gridView->viewport()->update();
	update();
}

bool VTOShoppingCalenderWidget::eventFilter(QObject *watched, QEvent *event)
{
	if (m_gridView && (watched == m_gridView || watched == m_gridView->viewport())) {
		if (event->type() == QEvent::MouseMove) {
			const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
			// indexAt expects viewport coordinates.
			const QPoint inViewport =
				watched == m_gridView ? m_gridView->viewport()->mapFrom(m_gridView, at) : at;
			const QModelIndex cell = m_gridView->indexAt(inViewport);
			QDate date = cell.isValid() ? dateForCell(cell.row(), cell.column()) : QDate();
			// The range ends with the shown month, so days of neighbouring months do not light up
			// either.
			if (date.isValid() && (date < minimumDate() || date > maximumDate()))
				date = QDate();
			setHoveredDate(date);
		} else if (event->type() == QEvent::Leave) {
			setHoveredDate(QDate());
		}
	}
	return QCalendarWidget::eventFilter(watched, event);
}

void VTOShoppingCalenderWidget::showEvent(QShowEvent *event)
{
	// Done before the base class handles the event, so the calendar appears with its final size
	// and title.
	updateCalendar();
	QCalendarWidget::showEvent(event);
}

// Replaces Qt's painting entirely, so a cell for which number is not called stays blank. The order
// of the cases is the priority: the chosen date keeps its mark under the pointer, and hover comes
// before the range. Days before the lower limit are dimmed, while days of other months are left
// out.
void VTOShoppingCalenderWidget::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
	const bool inMonth = isInShownMonth(date);
	// In a cell of 31 by 26 at the origin the 23 px circle starts at x = 4 and, with 1.5 rounded
	// up, y = 2.
	const auto marker = [&rect] {
		return QRect(int(std::ceil(rect.x() + (rect.width() - k_calendar_marker) / 2.0)),
			     int(std::ceil(rect.y() + (rect.height() - k_calendar_marker) / 2.0)), k_calendar_marker,
			     k_calendar_marker);
	};
	const auto number = [&](const QColor &colour, const QColor &fill, bool bold) {
		painter->save();
		painter->setRenderHint(QPainter::Antialiasing);
		painter->setPen(Qt::NoPen);
		if (fill.isValid()) {
			painter->setBrush(fill);
			painter->drawEllipse(marker());
		}
		if (bold) {
			QFont font = painter->font();
			font.setWeight(QFont::Bold);
			painter->setFont(font);
		}
		painter->setPen(colour);
		painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
		painter->restore();
	};

	if (date == m_chosenDate) {
		if (inMonth)
			number(QColor(0x2d, 0x2d, 0x2d), QColor(0xef, 0xfc, 0x35), true);
	} else if (date == m_hoveredDate) {
		number(calendar_day_colour(date, "#c34151", "#ffffff"), QColor(0x44, 0x44, 0x44), false);
	} else if (date < minimumDate() || date > maximumDate()) {
		if (inMonth)
			number(calendar_day_colour(date, "#78373f", "#666666"), QColor(), false);
	} else if (inMonth) {
		number(calendar_day_colour(date, "#c34151", "#ffffff"), QColor(), false);
	}
}
