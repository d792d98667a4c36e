#pragma once
// An exclusive group of the studio's radio buttons that reports clicks with
// the button's own type.

#include <QButtonGroup>

class VTORadioButton;

class VTORadioButtonGroup : public QButtonGroup {
	Q_OBJECT

public:
	explicit VTORadioButtonGroup(QObject *parent = nullptr);
	~VTORadioButtonGroup() override;

	void addButton(VTORadioButton *button, int id = -1);
	VTORadioButton *checkedRadioButton() const;

signals:
	void buttonClicked(VTORadioButton *button);
};
