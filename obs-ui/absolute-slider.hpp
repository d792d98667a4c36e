#pragma once
// A slider for volumes and playback positions: it follows the pointer while
// a button is held, reports the value under a hovering pointer and never
// moves by the wheel or the up and down keys.

#include "slider-ignore-scroll.hpp"

class AbsoluteSlider : public SliderIgnoreScroll {
	Q_OBJECT

public:
	explicit AbsoluteSlider(QWidget *parent = nullptr);
	AbsoluteSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
	void absoluteSliderHovered(int value);
	void doubleClicked();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void mouseDoubleClickEvent(QMouseEvent *event) override;

	// The value the style puts under the pointer.
	int getMouseValue(const QPointF &position);

private:
	bool dragging = false;
};
