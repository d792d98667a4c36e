#include "libwidgetkit/VTOSpinBox.h"

#include <QWheelEvent>

VTOSpinBox::VTOSpinBox(QWidget *parent) : QSpinBox(parent)
{
	setFocusPolicy(Qt::StrongFocus);
}

VTOSpinBox::~VTOSpinBox() = default;

void VTOSpinBox::wheelEvent(QWheelEvent *event)
{
	if (!hasFocus()) {
		event->ignore();
		return;
	}
	QSpinBox::wheelEvent(event);
}
