/*
 * A dialog button box that centres its buttons, whichever constructor makes it.
 */
#include "libwidgetkit/VTODialogButtonBox.h"

VTODialogButtonBox::VTODialogButtonBox(QWidget *parent) : QDialogButtonBox(parent)
{
	setCenterButtons(true);
}

VTODialogButtonBox::VTODialogButtonBox(StandardButtons buttons, QWidget *parent) : QDialogButtonBox(buttons, parent)
{
	setCenterButtons(true);
}

VTODialogButtonBox::~VTODialogButtonBox() = default;
