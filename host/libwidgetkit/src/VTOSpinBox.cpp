/*
 * Lets the wheel change the value only while the box has focus; otherwise the event is ignored and
 * can scroll a parent instead.
 */
#include "libwidgetkit/VTOSpinBox.h"

#include <QLineEdit>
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

void VTOSpinBox::makeTextVCenter()
{
	if (QLineEdit *edit = lineEdit())
		edit->setAlignment((edit->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}
