#include "absolute-slider.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

AbsoluteSlider::AbsoluteSlider(QWidget *parent) : SliderIgnoreScroll(parent)
{
	installEventFilter(this);
	setMouseTracking(true);
}

AbsoluteSlider::AbsoluteSlider(Qt::Orientation orientation, QWidget *parent) : SliderIgnoreScroll(orientation, parent)
{
	installEventFilter(this);
	setMouseTracking(true);
}

int AbsoluteSlider::getMouseValue(const QPointF &position)
{
	QStyleOptionSlider option;
	initStyleOption(&option);
	const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
	const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);

	int pos, length, start, end;
	if (orientation() == Qt::Horizontal) {
		pos = static_cast<int>(position.x());
		length = handle.width();
		start = groove.left();
		end = groove.right();
	} else {
		pos = static_cast<int>(position.y());
		length = handle.height();
		start = groove.top();
		end = groove.bottom();
	}
	const int half = length / 2;
	start += half;
	end = end - half + 1;
	return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - start, end - start, option.upsideDown);
}

bool AbsoluteSlider::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == this) {
		// Left unaccepted, the wheel still reaches the page around it.
		if (event->type() == QEvent::Wheel) {
			event->ignore();
			return true;
		}
		if (event->type() == QEvent::KeyPress) {
			const int key = static_cast<QKeyEvent *>(event)->key();
			if (key == Qt::Key_Up || key == Qt::Key_Down)
				return true;
		}
	}
	return SliderIgnoreScroll::eventFilter(watched, event);
}

void AbsoluteSlider::mousePressEvent(QMouseEvent *event)
{
	if (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) {
		dragging = true;
		setSliderDown(true);
		const int value = getMouseValue(event->position());
		setValue(value);
		emit sliderMoved(value);
	} else {
		dragging = false;
	}
	event->accept();
}

void AbsoluteSlider::mouseMoveEvent(QMouseEvent *event)
{
	const int value = getMouseValue(event->position());
	emit absoluteSliderHovered(std::clamp(value, minimum(), maximum()));
	if (dragging) {
		setValue(value);
		emit sliderMoved(value);
	}
	QSlider::mouseMoveEvent(event);
	event->accept();
}

void AbsoluteSlider::mouseReleaseEvent(QMouseEvent *event)
{
	dragging = false;
	setSliderDown(false);
	event->accept();
}

void AbsoluteSlider::mouseDoubleClickEvent(QMouseEvent *event)
{
	emit doubleClicked();
	event->accept();
}
