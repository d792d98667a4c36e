#pragma once
// A picker button of the planned start in the shopping-live dialog: it
// holds a date (the calendar) or a list of texts (hour, minute, AM/PM) and,
// when opened, offers them in a pop-up.

#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

class QMenu;

class VTOShoppingCalenderCombox : public QPushButton {
	Q_OBJECT
	Q_PROPERTY(QString lang READ language WRITE setLanguage)

public:
	explicit VTOShoppingCalenderCombox(QWidget *parent = nullptr);

	void setDate(const QDate &date) { m_date = date; }
	QDate date() const { return m_date; }
	void setItems(const QStringList &items) { m_items = items; }
	const QStringList &items() const { return m_items; }
	QString language() const { return m_language; }
	void setLanguage(const QString &language) { m_language = language; }

	// The calendar below the button; a picked day is announced with clickDate.
	void showCalendar();
	// The text list beside the button, current selected; a pick is announced with clickTime.
	void showTimeList(const QString &current);
	// The open pop-up, if any.
	QMenu *popup() const { return m_popup.data(); }

signals:
	void clickDate(const QDate &date);
	void clickTime(const QString &text);

private:
	QDate m_date;
	QStringList m_items;
	QString m_language = QStringLiteral("en-US");
	QPointer<QMenu> m_popup;
};
