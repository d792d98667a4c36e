/*
 * Declares the scroll area with its child bar, the margins that place that bar and the signals
 * that report range, visibility and reaching either end. The two margin properties can be set from
 * a style sheet through Qt's qproperty syntax.
 */
#pragma once
// A scroll area whose vertical bar floats over the content's right edge, so
// that showing it never narrows the viewport.

#include <QScrollArea>

class QScrollBar;

class VTOFloatScrollBarScrollArea : public QScrollArea {
	Q_OBJECT
	Q_PROPERTY(int topMargin READ getTopMargin WRITE setTopMargin)
	Q_PROPERTY(int bottomMargin READ getBottomMargin WRITE setBottomMargin)

public:
	explicit VTOFloatScrollBarScrollArea(QWidget *parent = nullptr);
	~VTOFloatScrollBarScrollArea() override;

	void setScrollBarRightMargin(int margin);
	int getTopMargin() const { return topMargin; }
	void setTopMargin(int margin);
	int getBottomMargin() const { return bottomMargin; }
	void setBottomMargin(int margin);

	QScrollBar *floatingBar() const { return floatBar; }

signals:
	void ScrollBarRangChanged();
	void ScrolledToEnd();
	void ScrolledToTop();
	void ScrollBarVisibleChanged(bool visible);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private slots:
	void OnVerticalScrollBarValueChanged(int value);
	void OnRangeChanged(int min, int max);

private:
	void placeBar();
	void updateBar();

	// Created in the constructor as a child of the area, so Qt deletes it; callers of floatingBar
	// do not own it.
	QScrollBar *floatBar = nullptr;
	int rightMargin = 0;
	int topMargin = 1;
	// Adds to the bar's length; see placeBar.
	int bottomMargin = 1;
};
