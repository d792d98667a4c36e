#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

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

// The floating-point spin box of the studio's forms, with the same wheel rule.
class VTODoubleSpinBox : public QDoubleSpinBox {
	Q_OBJECT

public:
	explicit VTODoubleSpinBox(QWidget *parent = nullptr);
	~VTODoubleSpinBox() override;

protected:
	void wheelEvent(QWheelEvent *event) override;
};
