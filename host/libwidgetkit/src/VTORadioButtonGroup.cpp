/*
 * An exclusive button group that takes and returns VTORadioButton and passes clicks on with that
 * type.
 */
#include "libwidgetkit/VTORadioButtonGroup.h"

#include "libwidgetkit/VTORadioButton.h"

VTORadioButtonGroup::VTORadioButtonGroup(QObject *parent) : QButtonGroup(parent)
{
	setExclusive(true);
	connect(this, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
		// A button of another type, added through the base class, is left out here.
		if (auto *radio = qobject_cast<VTORadioButton *>(button))
			emit buttonClicked(radio);
	});
}

VTORadioButtonGroup::~VTORadioButtonGroup() = default;

void VTORadioButtonGroup::addButton(VTORadioButton *button, int id)
{
	QButtonGroup::addButton(button, id);
}

VTORadioButton *VTORadioButtonGroup::checkedRadioButton() const
{
	// Null if no button is checked or the checked one is of another type.
	return qobject_cast<VTORadioButton *>(checkedButton());
}
