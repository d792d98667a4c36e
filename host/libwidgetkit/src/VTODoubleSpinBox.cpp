/*
 * A spin box that reacts to the wheel only with keyboard focus; otherwise the event is ignored, so
 * a scroll area around it can scroll.
 */
#include "libwidgetkit/VTODoubleSpinBox.h"

#include <QWheelEvent>

VTODoubleSpinBox::VTODoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
	// StrongFocus leaves out focus by wheel, which would defeat the check in wheelEvent.
	setFocusPolicy(Qt::StrongFocus);
}

VTODoubleSpinBox::~VTODoubleSpinBox() = default;

void VTODoubleSpinBox::wheelEvent(QWheelEvent *event)
{
	if (!hasFocus()) {
		event->ignore();
		return;
	}
	QDoubleSpinBox::wheelEvent(event);
}
