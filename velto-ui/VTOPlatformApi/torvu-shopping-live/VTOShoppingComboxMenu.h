#pragma once
// The popup of a shopping schedule picker button: the month calendar for the
// date, a short list for AM/PM, the hour or the minute. A press on its own
// button closes it (and does not open it again).

#include <QDialog>
#include <QStringList>

class QListWidget;
class VTOShoppingCalenderWidget;

class VTOShoppingComboxMenu : public QDialog {
	Q_OBJECT
public:
	explicit VTOShoppingComboxMenu(QWidget *parent = nullptr);

	void showCalendar(const QDate &date);
	void showAmPmList(const QString &current);
	// kind 0: the hours "01" to "12"; kind 1: the minutes "00" to "59".
	void showNumberList(int kind, const QString &current);
	void showHourList(const QString &current) { showNumberList(0, current); }
	void showMinuteList(const QString &current) { showNumberList(1, current); }

	VTOShoppingCalenderWidget *calendarWidget() const { return m_calendar; }
	QListWidget *listWidget() const { return m_list; }
	const QStringList &amPmTexts() const { return m_amPmTexts; }
	const QStringList &itemTexts() const { return m_itemTexts; }

signals:
	void isShow(bool isVisiable);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void addEntry(const QString &text, const QSize &size);

	VTOShoppingCalenderWidget *m_calendar = nullptr;
	QListWidget *m_list = nullptr;
	QStringList m_itemTexts;
	QStringList m_amPmTexts;
};
