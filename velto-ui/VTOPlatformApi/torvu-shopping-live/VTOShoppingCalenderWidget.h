#pragma once
// The month calendar of the shopping schedule's date picker: a compact dark
// month with its own title bar, no days of neighbouring months, nothing
// earlier than two weeks before today, and only as many week rows as the
// month needs (every new size is announced so the popup can follow it).

#include <QCalendarWidget>
#include <QDate>

class QLabel;
class QPushButton;
class QTableView;

class VTOShoppingCalenderWidget : public QCalendarWidget {
	Q_OBJECT
public:
	explicit VTOShoppingCalenderWidget(QWidget *parent = nullptr);

	// The day the yellow marker shows; selected by the next updateCalendar when in the shown month.
	void setCurrentSelectDate(const QDate &date) { m_chosenDate = date; }
	QDate currentSelectDate() const { return m_chosenDate; }
	QDate hoveredDate() const { return m_hoveredDate; }
	QDate lowerLimit() const { return m_lowerLimit; }

	void updateCalendar();
	// The date of a grid cell (row 0 holds the day names), invalid outside the date rows.
	QDate dateForCell(int row, int column) const;
	bool isInShownMonth(const QDate &date) const;

	QTableView *gridView() const { return m_gridView; }
	QPushButton *previousButton() const { return m_previousButton; }
	QPushButton *nextButton() const { return m_nextButton; }
	QLabel *monthLabel() const { return m_monthLabel; }

	// Today as the calendar sees it; a valid date replaces the clock (tests), an invalid one restores it.
	static void setTodayForTesting(const QDate &today);
	static QDate today();

signals:
	void sizeChanged(const QSize &size);

public slots:
	void onbtnClicked();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
	QString titleText() const;
	void setHoveredDate(const QDate &date);

	QTableView *m_gridView = nullptr;
	QPushButton *m_previousButton = nullptr;
	QPushButton *m_nextButton = nullptr;
	QWidget *m_topWidget = nullptr;
	QLabel *m_monthLabel = nullptr;
	QDate m_lowerLimit;
	QDate m_hoveredDate;
	QDate m_chosenDate;
};
