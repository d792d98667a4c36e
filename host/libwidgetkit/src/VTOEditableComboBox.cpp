/*
 * A VTOComboBox that also accepts typed text.
 */
#include "libwidgetkit/VTOEditableComboBox.h"

VTOEditableComboBox::VTOEditableComboBox(QWidget *parent) : VTOComboBox(parent)
{
	setEditable(true);
}

VTOEditableComboBox::~VTOEditableComboBox() = default;
