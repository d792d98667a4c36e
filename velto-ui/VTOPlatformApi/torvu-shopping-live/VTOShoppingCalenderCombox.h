#pragma once
// A picker button of the planned start in the shopping-live dialog (date,
// AM/PM, hour or minute): it opens its popup and reports the choice with
// clickDate or clickTime, and stays checked while the popup is open. The
// dialog keeps the chosen values; the button only holds the calendar's date.

#include <QDate>
#include <QPushButton>
#include <QStringList>

class VTOShoppingComboxMenu;

class VTOShoppingCalenderCombox : public QPushButton {
	Q_OBJECT
	Q_PROPERTY(QString lang READ language WRITE setLanguage)

public:
	explicit VTOShoppingCalenderCombox(QWidget *parent = nullptr);

	// The date the calendar opens on; a pick does not change it.
	void setDate(const QDate &date) { m_date = date; }
	QDate getDate() const { return m_date; }
	const QStringList &getAmPmTexts() const;
	QString language() const { return m_language; }
	void setLanguage(const QString &language) { m_language = language; }

	// The calendar 6 px under the button.
	void showCalendar();
	// Over the button's top-left corner.
	void showAmPm(const QString &current);
	// Centred vertically on the button.
	void showHour(const QString &current);
	void showMinute(const QString &current);

	VTOShoppingComboxMenu *popup() const { return m_popup; }

signals:
	void clickDate(const QDate &date);
	void clickTime(const QString &time);

private:
	void showCentredList();

	VTOShoppingComboxMenu *m_popup = nullptr;
	QDate m_date;
	QString m_language = QStringLiteral("en-US");
};
