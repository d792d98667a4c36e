#include "double-slider.hpp"

#include <util/base.h>

#include <atomic>
#include <cmath>

namespace {

// A plug-in's float property may come without a step; dividing by it would
// give every value as NaN.
double usable_step(double minimum, double maximum, double step)
{
	if (step > 0.0)
		return step;

	static std::atomic<bool> logged = false;
	if (!logged.exchange(true))
		blog(LOG_WARNING, "DoubleSlider: step %g for the range %g to %g; a hundredth of the range is used",
		     step, minimum, maximum);

	const double hundredth = (maximum - minimum) / 100.0;
	// An empty range has one value; any step holds it.
	return hundredth > 0.0 ? hundredth : 1.0;
}

} // namespace

DoubleSlider::DoubleSlider(QWidget *parent) : SliderIgnoreScroll(parent)
{
	connect(
		this, &QSlider::valueChanged, this,
		[this](int value) { emit doubleValChanged((minVal / minStep + value) * minStep); },
		Qt::DirectConnection);
}

void DoubleSlider::SetDoubleRange(double minimum, double maximum, double step, double value)
{
	minVal = minimum;
	maxVal = maximum;
	minStep = usable_step(minimum, maximum, step);

	setRange(0, static_cast<int>(std::trunc((maxVal - minVal) / minStep)));
	setSingleStep(1);
	setDoubleVal(value);
}

void DoubleSlider::setDoubleVal(double value)
{
	setValue(static_cast<int>(std::lround((value - minVal) / minStep)));
}
