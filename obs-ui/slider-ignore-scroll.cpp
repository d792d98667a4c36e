/*
 * Keeps the wheel from changing unfocused inputs and moves a slider to the pointer. A press sets
 * the value before the base class sees the event, and moves are followed only between a left press
 * and the next release.
 */
#include "slider-ignore-scroll.hpp"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

SliderIgnoreScroll::SliderIgnoreScroll(QWidget *parent) : QSlider(parent)
{
	// Strong focus comes by click or Tab but not by wheel, so scrolling cannot focus the slider.
	setFocusPolicy(Qt::StrongFocus);
	setProperty("enter", false);
}

SliderIgnoreScroll::SliderIgnoreScroll(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent)
{
	setFocusPolicy(Qt::StrongFocus);
	setProperty("enter", false);
}

void SliderIgnoreScroll::wheelEvent(QWheelEvent *event)
{
	if (!hasFocus()) {
		// An ignored event goes on to the parent, which can scroll the page.
		event->ignore();
		return;
	}
	QSlider::wheelEvent(event);
}

void SliderIgnoreScroll::setHovered(bool hovered)
{
	if (!isEnabled())
		return;
	setProperty("enter", hovered);
	// A style sheet does not re-evaluate its property selectors by itself when a property changes.
	style()->unpolish(this);
	style()->polish(this);
}

void SliderIgnoreScroll::enterEvent(QEnterEvent *event)
{
	QSlider::enterEvent(event);
	setHovered(true);
}

void SliderIgnoreScroll::leaveEvent(QEvent *event)
{
	QSlider::leaveEvent(event);
	setHovered(false);
}

// For a range of 0 to 100 over 200 pixels, position 50 gives 25 horizontally and 75 vertically,
// where the top is the maximum. Positions beyond the ends are clamped to the range.
void SliderIgnoreScroll::jumpTo(const QPointF &position)
{
	const double span = maximum() - minimum();
	int target;
	if (orientation() == Qt::Horizontal) {
		const double ratio = std::max(0.0, position.x() / width());
		target = static_cast<int>(std::lround(minimum() + span * ratio));
	} else {
		const double ratio = 1.0 - std::max(0.0, position.y() / height());
		target = static_cast<int>(minimum() + span * ratio);
	}
	setValue(std::clamp(target, minimum(), maximum()));
}

void SliderIgnoreScroll::mousePressEvent(QMouseEvent *event)
{
	if (event->buttons() & Qt::LeftButton)
		pressed = true;
	jumpTo(event->position());
	QSlider::mousePressEvent(event);
}

void SliderIgnoreScroll::mouseMoveEvent(QMouseEvent *event)
{
	if (!pressed)
		return;
	jumpTo(event->position());
	QSlider::mouseMoveEvent(event);
}

void SliderIgnoreScroll::mouseReleaseEvent(QMouseEvent *event)
{
	pressed = false;
	emit mouseReleaseSignal();
	QSlider::mouseReleaseEvent(event);
}

SpinBoxIgnoreScroll::SpinBoxIgnoreScroll(QWidget *parent) : QSpinBox(parent)
{
	setFocusPolicy(Qt::StrongFocus);
}

void SpinBoxIgnoreScroll::wheelEvent(QWheelEvent *event)
{
	if (!hasFocus()) {
		event->ignore();
		return;
	}
	QSpinBox::wheelEvent(event);
}
