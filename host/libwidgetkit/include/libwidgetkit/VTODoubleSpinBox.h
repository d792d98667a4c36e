#pragma once

#include <QDoubleSpinBox>

// A double spin box that ignores the wheel unless it has focus, as
// VTOSpinBox does.
class VTODoubleSpinBox : public QDoubleSpinBox {
	Q_OBJECT

public:
	explicit VTODoubleSpinBox(QWidget *parent = nullptr);
	~VTODoubleSpinBox() override;

protected:
	void wheelEvent(QWheelEvent *event) override;
};
