/*
 * Opens a pop-up menu, with a calendar or a list of texts, for a checkable button and turns the
 * pick into a signal. Each opening builds a new menu that deletes itself on closing, which also
 * empties m_popup. The button does not store the pick: its owner has to call setDate.
 */
#include "VTOShoppingCalenderCombox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QWidgetAction>

VTOShoppingCalenderCombox::VTOShoppingCalenderCombox(QWidget *parent) : QPushButton(parent)
{
	setCheckable(true);
}

void VTOShoppingCalenderCombox::showCalendar()
{
	// TODO(VTOShoppingCalenderCombox): the styled calendar of the shopping dialog.
	auto *menu = new QMenu(this);
	menu->setAttribute(Qt::WA_DeleteOnClose);
	auto *calendar = new QCalendarWidget(menu);
	if (m_date.isValid())
		calendar->setSelectedDate(m_date);
	auto *action = new QWidgetAction(menu);
	action->setDefaultWidget(calendar);
	menu->addAction(action);
	connect(calendar, &QCalendarWidget::clicked, this, [this, menu](const QDate &day) {
		// A click inside an embedded calendar does not close the menu by itself. It closes before
		// the signal goes out.
		menu->close();
		emit clickDate(day);
	});
	connect(menu, &QMenu::aboutToHide, this, [this] { setChecked(false); });
	m_popup = menu;
	menu->popup(mapToGlobal(QPoint(0, height())));
}

void VTOShoppingCalenderCombox::showTimeList(const QString &current)
{
	// TODO(VTOShoppingCalenderCombox): the styled scrolling list of the shopping dialog.
	auto *menu = new QMenu(this);
	menu->setAttribute(Qt::WA_DeleteOnClose);
	QAction *selected = nullptr;
	for (const QString &item : m_items) {
		QAction *action = menu->addAction(item);
		action->setCheckable(true);
		if (item == current) {
			action->setChecked(true);
			selected = action;
		}
		connect(action, &QAction::triggered, this, [this, item] { emit clickTime(item); });
	}
	connect(menu, &QMenu::aboutToHide, this, [this] { setChecked(false); });
	m_popup = menu;
	// Places the menu so that the selected entry lies at the button's top right corner; without a
	// match the menu's own corner goes there.
	menu->popup(mapToGlobal(QPoint(width(), 0)), selected);
}
