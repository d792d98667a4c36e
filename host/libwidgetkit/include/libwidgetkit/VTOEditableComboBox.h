#pragma once

#include "libwidgetkit/VTOComboBox.h"

// A combo box the user can also type into (resolutions and the like); it
// keeps VTOComboBox's wheel rule.
class VTOEditableComboBox : public VTOComboBox {
	Q_OBJECT

public:
	explicit VTOEditableComboBox(QWidget *parent = nullptr);
	~VTOEditableComboBox() override;
};
