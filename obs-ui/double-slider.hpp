#pragma once
// A slider over a floating-point range, in whole steps.

#include "slider-ignore-scroll.hpp"

class DoubleSlider : public SliderIgnoreScroll {
	Q_OBJECT

public:
	explicit DoubleSlider(QWidget *parent = nullptr);

	void SetDoubleRange(double minimum, double maximum, double step, double value);

signals:
	void doubleValChanged(double value);

public slots:
	void setDoubleVal(double value);

private:
	double minVal = 0.0;
	double maxVal = 0.0;
	double minStep = 0.0;
};
