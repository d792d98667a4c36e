/*
 * A flat push button that does not take keyboard focus.
 */
#include "libwidgetkit/VTOIconButton.h"

VTOIconButton::VTOIconButton(QWidget *parent) : QPushButton(parent)
{
	setFlat(true);
	setFocusPolicy(Qt::NoFocus);
}

VTOIconButton::~VTOIconButton() = default;
