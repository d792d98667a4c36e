#pragma once

#include <QSpinBox>

// The double spin box with the same wheel rule lives beside it.
#include "libwidgetkit/VTODoubleSpinBox.h"

// A spin box that ignores the wheel unless it has focus, as VTOComboBox does.
class VTOSpinBox : public QSpinBox {
	Q_OBJECT

public:
	explicit VTOSpinBox(QWidget *parent = nullptr);
	~VTOSpinBox() override;

	// The number sits in the middle of the box's height.
	void makeTextVCenter();

protected:
	void wheelEvent(QWheelEvent *event) override;
};
