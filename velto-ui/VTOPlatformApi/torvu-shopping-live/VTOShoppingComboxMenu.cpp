/*
 * Builds a popup that holds a month calendar and a text list side by side and sizes itself to the
 * part in use. The calendar drives the size through its sizeChanged signal, while the list calls
 * fix it from the entry count. The list is filled on the first call that finds it empty and later
 * calls only move the selection, so one popup serves one kind of list. Showing and hiding are
 * reported through isShow, and a press on the parent button is caught by the popup's own event
 * filter.
 */
#include "VTOShoppingComboxMenu.h"

#include "VTOShoppingCalenderWidget.h"

#include <host-api/language-match.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QTime>
#include <QTimer>

namespace {

constexpr int k_combox_entry_height = 40;
constexpr int k_combox_ampm_width = 52;
constexpr int k_combox_number_width = 46;
// A longer number list is cut to this many rows and scrolls: 7 rows of 40 pixels make a popup 280
// high.
constexpr int k_combox_visible_numbers = 7;

// Hides the widget and lets the layout give its room away, so the hidden calendar or list leaves
// no gap beside the other.
void combox_hide_keeping_size(QWidget *widget)
{
	widget->hide();
	QSizePolicy policy = widget->sizePolicy();
	policy.setRetainSizeWhenHidden(false);
	widget->setSizePolicy(policy);
}

} // namespace

// A popup from the start: setting the flags once the calendar is built would
// restyle all of it again.
VTOShoppingComboxMenu::VTOShoppingComboxMenu(QWidget *parent)
	: QDialog(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
{
	vto_add_css(this, {QStringLiteral("VTOShoppingComboxMenu")});

	m_list = new QListWidget(this);
	m_list->setAutoScroll(false);
	m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
	m_list->setObjectName(QStringLiteral("listWidget"));
	combox_hide_keeping_size(m_list);

	m_calendar = new VTOShoppingCalenderWidget(this);
	combox_hide_keeping_size(m_calendar);

	installEventFilter(this);
	// The calendar changes height with the month, and the popup follows it two pixels larger each
	// way: 300 by 280 gives 302 by 282.
	connect(m_calendar, &VTOShoppingCalenderWidget::sizeChanged, this,
		[this](const QSize &size) { setFixedSize(size + QSize(2, 2)); });

	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(m_calendar);
	layout->addWidget(m_list);
	layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

	// One morning and one afternoon time are formatted to get the locale's own words, the morning
	// text first. Callers have to pass one of these exact texts as current to get it selected.
	const QLocale locale(vto_is_match_current_language(QLocale::Korean) ? QLocale::Korean : QLocale::English);
	m_amPmTexts = {locale.toString(QTime(8, 1), QStringLiteral("A")),
		       locale.toString(QTime(16, 1), QStringLiteral("A"))};
}

void VTOShoppingComboxMenu::showCalendar(const QDate &date)
{
	m_calendar->show();
	// An invalid date leaves the shown page where it is.
	if (date.isValid())
		m_calendar->setCurrentPage(date.year(), date.month());
	m_calendar->setSelectedDate(date);
	m_calendar->setCurrentSelectDate(date);
}

void VTOShoppingComboxMenu::addEntry(const QString &text, const QSize &size)
{
	auto *entry = new QListWidgetItem(text, m_list);
	entry->setSizeHint(size);
	entry->setTextAlignment(Qt::AlignCenter);
	m_itemTexts.append(text);
}

void VTOShoppingComboxMenu::showAmPmList(const QString &current)
{
	const QSize entrySize(k_combox_ampm_width, k_combox_entry_height);
	// The entries stay from the first call, so reopening only resets size hints and selection.
	if (m_list->count() == 0)
		for (const QString &text : m_amPmTexts)
			addEntry(text, entrySize);
	for (int i = 0; i < m_list->count(); ++i) {
		QListWidgetItem *entry = m_list->item(i);
		entry->setSizeHint(entrySize);
		entry->setSelected(entry->text() == current);
	}
	const QSize size(k_combox_ampm_width, int(m_itemTexts.size()) * k_combox_entry_height);
	m_list->setFixedSize(size);
	setFixedSize(size);
}

void VTOShoppingComboxMenu::showNumberList(int kind, const QString &current)
{
	const QSize entrySize(k_combox_number_width, k_combox_entry_height);
	if (m_list->count() == 0) {
		const int first = kind == 0 ? 1 : 0;
		const int last = kind == 0 ? 12 : 59;
		// Numbers are padded to two digits, so 7 becomes "07"; a current value of "7" would match
		// no entry.
		for (int n = first; n <= last; ++n)
			addEntry(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), entrySize);
	}
	QListWidgetItem *currentEntry = nullptr;
	for (int i = 0; i < m_list->count(); ++i) {
		QListWidgetItem *entry = m_list->item(i);
		entry->setSizeHint(entrySize);
		const bool isCurrent = entry->text() == current;
		entry->setSelected(isCurrent);
		if (isCurrent)
			currentEntry = entry;
	}
	if (currentEntry)
		m_list->setCurrentItem(currentEntry);
	// All 12 hours or 60 minutes exceed the limit, so both give 7 rows.
	const int rows = std::min(int(m_itemTexts.size()), k_combox_visible_numbers);
	const QSize size(k_combox_number_width, rows * k_combox_entry_height);
	m_list->setFixedSize(size);
	setFixedSize(size);
	// Scrolling comes after the resize because the scroll range depends on the view's height;
	// showEvent repeats it.
	if (currentEntry)
		m_list->scrollToItem(currentEntry);
}

bool VTOShoppingComboxMenu::eventFilter(QObject *watched, QEvent *event)
{
	// An open popup also receives presses outside itself, so the position is mapped into the
	// parent to see whether its button was hit. Other presses go on to QDialog, where Qt closes a
	// popup on an outside press.
	if (watched == this && event->type() == QEvent::MouseButtonPress && parentWidget()) {
		const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
		if (parentWidget()->rect().contains(parentWidget()->mapFromGlobal(global))) {
			// Hidden a moment later, so the press does not reach the button and reopen it.
			QTimer::singleShot(1, this, [this] { hide(); });
			return true;
		}
	}
	return QDialog::eventFilter(watched, event);
}

void VTOShoppingComboxMenu::showEvent(QShowEvent *event)
{
	QDialog::showEvent(event);
	// The view scrolls for real only once it has its size on screen.
	if (m_list->isVisible() && m_list->currentItem())
		m_list->scrollToItem(m_list->currentItem());
	emit isShow(true);
}

void VTOShoppingComboxMenu::hideEvent(QHideEvent *event)
{
	QWidget::hideEvent(event);
	emit isShow(false);
}
