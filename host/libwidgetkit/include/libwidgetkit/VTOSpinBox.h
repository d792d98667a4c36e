#pragma once

#include <QSpinBox>

// A spin box that ignores the wheel unless it has focus, as VTOComboBox does.
class VTOSpinBox : public QSpinBox {
	Q_OBJECT

public:
	explicit VTOSpinBox(QWidget *parent = nullptr);
	~VTOSpinBox() override;

protected:
	void wheelEvent(QWheelEvent *event) override;
};
