/*
 * Serves four kinds of choice with one popup and turns a pick into a signal. A show call fills the
 * popup first, then moves it in global coordinates and shows it; the order matters for the centred
 * lists, whose position depends on the popup's height. A pick hides the popup before the signal
 * goes out.
 */
#include "VTOShoppingCalenderCombox.h"

#include "VTOShoppingCalenderWidget.h"
#include "VTOShoppingComboxMenu.h"

#include <QListWidget>

VTOShoppingCalenderCombox::VTOShoppingCalenderCombox(QWidget *parent) : QPushButton(parent)
{
	setCheckable(true);
	setDefault(false);
	setAutoDefault(false);
	m_popup = new VTOShoppingComboxMenu(this);
	connect(m_popup, &VTOShoppingComboxMenu::isShow, this, [this](bool shown) { setChecked(shown); });
	connect(m_popup->calendarWidget(), &QCalendarWidget::clicked, this, [this](QDate date) {
		m_popup->hide();
		emit clickDate(date);
	});
	connect(m_popup->listWidget(), &QListWidget::itemClicked, this, [this](QListWidgetItem *entry) {
		m_popup->hide();
		emit clickTime(entry->text());
	});
}

const QStringList &VTOShoppingCalenderCombox::getAmPmTexts() const
{
	return m_popup->amPmTexts();
}

void VTOShoppingCalenderCombox::showCalendar()
{
	m_popup->showCalendar(m_date);
	m_popup->move(mapToGlobal(QPoint(0, height() + 6)));
	m_popup->show();
}

void VTOShoppingCalenderCombox::showAmPm(const QString &current)
{
	m_popup->showAmPmList(current);
	m_popup->listWidget()->show();
	m_popup->move(mapToGlobal(QPoint(0, 0)));
	m_popup->show();
}

void VTOShoppingCalenderCombox::showHour(const QString &current)
{
	m_popup->showHourList(current);
	showCentredList();
}

void VTOShoppingCalenderCombox::showMinute(const QString &current)
{
	m_popup->showMinuteList(current);
	showCentredList();
}

void VTOShoppingCalenderCombox::showCentredList()
{
	m_popup->listWidget()->show();
	// With a button 30 px high and a popup of 150 the offset is 15 - 75 = -60, so the popup starts
	// 60 px above the button.
	m_popup->move(mapToGlobal(QPoint(0, height() / 2 - m_popup->height() / 2)));
	m_popup->show();
}
