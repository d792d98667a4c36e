#pragma once
// A combo box that can show a state icon at the right end of its field,
// left of the arrow.

#include <libwidgetkit/VTOComboBox.h>

class QLabel;

class ComboBoxWithIcon : public VTOComboBox {
	Q_OBJECT

public:
	explicit ComboBoxWithIcon(QWidget *parent = nullptr);
	~ComboBoxWithIcon() override;

	void setIconVisible(bool visible);
	bool isIconVisible() const;

private:
	QLabel *stateIcon = nullptr;
};
