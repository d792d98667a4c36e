/*
 * Draws the level bars of a mixer strip. PushLevels stores incoming levels under levelMutex, and
 * one 16 ms timer shared by the meters ticks those that are awake. Tick lets the levels fall with
 * time, compares the resulting frame with the one last painted and asks for a repaint of what
 * differs; paintEvent draws it and records what is now on screen. A meter that is hidden, or whose
 * paint does not come, rests until a paint, a show or a pending layout change wakes it.
 */
#include "volume-meter.hpp"

#include "app-access.hpp"
#include "obs-app.hpp"

#include <libbasekit/basekit.h>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Stands for minus infinity: drawn far before the start of a bar.
constexpr float k_cleared_level = -3.4e38f;

VolumeMeter::Clock g_clock = os_gettime_ns;

int speaker_channels()
{
	obs_audio_info oai = {};
	if (!obs_get_audio() || !obs_get_audio_info(&oai))
		return 0;
	return static_cast<int>(get_audio_channels(oai.speakers));
}

} // namespace

// Weak, so that the timer lives only as long as some meter holds it; the last meter to go takes it
// along.
std::weak_ptr<VolumeMeterTimer> VolumeMeter::sharedTimer;

namespace {

// How many turns a meter off the ticks waits between looks at its channels:
// a change must still resize a strip out of view.
constexpr unsigned k_resting_check_turns = 30;

} // namespace

// meters lists all meters, awake just those to tick. The ticked flag keeps a meter from being
// listed in awake twice.
void VolumeMeterTimer::AddMeter(VolumeMeter *meter)
{
	meters.append(meter);
	meter->ticked = true;
	awake.push_back(meter);
}

void VolumeMeterTimer::RemoveMeter(VolumeMeter *meter)
{
	meters.removeOne(meter);
	if (meter->ticked)
		std::erase(awake, meter);
	meter->ticked = false;
}

void VolumeMeterTimer::Wake(VolumeMeter *meter)
{
	if (meter->ticked || !meters.contains(meter))
		return;
	meter->ticked = true;
	awake.push_back(meter);
}

void VolumeMeterTimer::timerEvent(QTimerEvent *)
{
	// A long mixer has most meters scrolled off or hidden: walking them all
	// every 16 ms was most of the timer's cost.
	if (++turns % k_resting_check_turns == 0) {
		// 30 turns of 16 ms make this a look about every 480 ms. A meter woken here joins awake
		// before the exchange below and ticks in this same turn.
		for (VolumeMeter *meter : std::as_const(meters))
			if (!meter->ticked && meter->CheckChannelCount())
				Wake(meter);
	}
	// The list is moved out first, because a Wake during a Tick appends to awake and would
	// otherwise disturb the loop.
	const std::vector<VolumeMeter *> turn = std::exchange(awake, {});
	awake.reserve(turn.size());
	for (VolumeMeter *meter : turn) {
		if (meter->Tick())
			awake.push_back(meter);
		else
			meter->ticked = false;
	}
}

void VolumeMeter::SetClock(Clock clock)
{
	g_clock = clock ? clock : os_gettime_ns;
}

uint64_t VolumeMeter::Now()
{
	return g_clock();
}

VolumeMeter::VolumeMeter(QWidget *parent, obs_volmeter_t *volmeter_, bool vertical_)
	: QWidget(parent), volmeter(volmeter_), vertical(vertical_)
{
	// Qt does not clear the background of such a widget, so paintEvent has to fill all of it.
	setAttribute(Qt::WA_OpaquePaintEvent, true);
	drawnColors = {QColor(38, 127, 38), QColor(127, 127, 38), QColor(127, 38, 38),
		       QColor(76, 255, 76), QColor(255, 255, 76), QColor(255, 76, 76)};
	outputChannels = speaker_channels();
	ApplyLayout();

	timerRef = sharedTimer.lock();
	if (!timerRef) {
		timerRef = std::make_shared<VolumeMeterTimer>();
		timerRef->setTimerType(Qt::PreciseTimer);
		timerRef->start(16);
		sharedTimer = timerRef;
	}
	timerRef->AddMeter(this);
}

VolumeMeter::~VolumeMeter()
{
	timerRef->RemoveMeter(this);
}

// The asked colour is kept in stored even while the accessibility setting overrides what is drawn,
// so writing it again once the setting is off brings it back. The packed value has red in its
// lowest byte: 0x00FF7F gives red 127, green 255, blue 0.
void VolumeMeter::setLevelColor(ColorIndex index, QColor &stored, const QColor &color, const char *accessibilityKey)
{
	stored = color;
	config_t *global = global_config();
	if (global && config_get_bool(global, "Accessibility", "OverrideColors")) {
		const auto packed = static_cast<uint32_t>(config_get_int(global, "Accessibility", accessibilityKey));
		drawnColors[index] = QColor(packed & 0xff, (packed >> 8) & 0xff, (packed >> 16) & 0xff);
	} else {
		drawnColors[index] = color;
	}
	colorGeneration++;
}

void VolumeMeter::setBackgroundNominalColor(const QColor &color)
{
	setLevelColor(BgNominal, backgroundNominalColor, color, "MixerGreen");
}

void VolumeMeter::setBackgroundWarningColor(const QColor &color)
{
	setLevelColor(BgWarning, backgroundWarningColor, color, "MixerYellow");
}

void VolumeMeter::setBackgroundErrorColor(const QColor &color)
{
	setLevelColor(BgError, backgroundErrorColor, color, "MixerRed");
}

void VolumeMeter::setForegroundNominalColor(const QColor &color)
{
	setLevelColor(FgNominal, foregroundNominalColor, color, "MixerGreenActive");
}

void VolumeMeter::setForegroundWarningColor(const QColor &color)
{
	setLevelColor(FgWarning, foregroundWarningColor, color, "MixerYellowActive");
}

void VolumeMeter::setForegroundErrorColor(const QColor &color)
{
	setLevelColor(FgError, foregroundErrorColor, color, "MixerRedActive");
}

void VolumeMeter::setMeterThickness(int thickness)
{
	meterThickness = thickness;
	layoutDirty = true;
}

void VolumeMeter::setMeterFontScaling(qreal scaling)
{
	meterFontScaling = scaling;
	layoutDirty = true;
}

void VolumeMeter::ApplyPeakMeterType(int type)
{
	if (volmeter)
		obs_volmeter_set_peak_meter_type(volmeter, type == 1 ? TRUE_PEAK_METER : SAMPLE_PEAK_METER);
	if (type == 1) {
		errorLevel = -2.0;
		warningLevel = -13.0;
	} else {
		errorLevel = -9.0;
		warningLevel = -20.0;
	}
}

void VolumeMeter::PushLevels(const float magnitude[MAX_AUDIO_CHANNELS], const float peak[MAX_AUDIO_CHANNELS],
			     const float inputPeak[MAX_AUDIO_CHANNELS])
{
	const uint64_t t = Now();
	{
		// The lock ends with this block, before UpdateBallistics takes the same one.
		std::lock_guard lock(levelMutex);
		lastUpdateTime = t;
		std::copy_n(magnitude, k_max_channels, inMagnitude.begin());
		std::copy_n(peak, k_max_channels, inPeak.begin());
		std::copy_n(inputPeak, k_max_channels, inInputPeak.begin());
	}
	// A zero step only takes a rising peak and the holds.
	UpdateBallistics(t, 0.0);
}

// Moves the shown values towards the last pushed ones over dt seconds. Peaks rise at once but fall
// at the decay rate: at 20 dB per second, a step of 0.016 s takes off 0.32 dB, stopping at the
// incoming peak.
void VolumeMeter::UpdateBallistics(uint64_t t, double dt)
{
	std::lock_guard lock(levelMutex);
	for (int c = 0; c < k_max_channels; c++) {
		if (inPeak[c] >= shownPeak[c] || std::isnan(shownPeak[c])) {
			shownPeak[c] = inPeak[c];
		} else {
			// Above full scale the current peak is the ceiling too: the bounds
			// must never cross.
			const auto decay = static_cast<float>(dt * peakDecayRate);
			shownPeak[c] = std::clamp(shownPeak[c] - decay, inPeak[c], std::max(inPeak[c], 0.0f));
		}

		// A hold stays until a peak reaches it or its time is up. It then drops to the incoming
		// peak, not the decaying one.
		if (inPeak[c] >= shownPeakHold[c] || !std::isfinite(shownPeakHold[c]) ||
		    static_cast<double>(t - peakHoldTime[c]) * 1e-9 > peakHoldDuration) {
			shownPeakHold[c] = inPeak[c];
			peakHoldTime[c] = t;
		}

		if (inInputPeak[c] >= shownInputPeakHold[c] || !std::isfinite(shownInputPeakHold[c]) ||
		    static_cast<double>(t - inputPeakHoldTime[c]) * 1e-9 > inputPeakHoldDuration) {
			shownInputPeakHold[c] = inInputPeak[c];
			inputPeakHoldTime[c] = t;
		}

		// A value that is not finite cannot be smoothed, so it is replaced. The cleared level is
		// finite: it takes the other branch, where the clamp lifts it to minimumLevel.
		if (!std::isfinite(shownMagnitude[c])) {
			shownMagnitude[c] = inMagnitude[c];
		} else {
			// With an integration time of 0.3 s, a step of 0.016 s closes about 5% of the gap, or
			// 1.58 dB of 30 dB.
			const float difference = inMagnitude[c] - shownMagnitude[c];
			const auto attack = static_cast<float>(difference * (dt / magnitudeIntegrationTime) * 0.99);
			shownMagnitude[c] =
				std::clamp(shownMagnitude[c] + attack, static_cast<float>(minimumLevel), 0.0f);
		}
	}
}

// The caller holds levelMutex. A lastUpdateTime of zero tells Tick that the meter has settled, and
// to Advance it looks long past, so the meter stays idle until the next PushLevels.
void VolumeMeter::ClearLevels()
{
	lastUpdateTime = 0;
	for (Levels *levels :
	     {&inMagnitude, &inPeak, &inInputPeak, &shownMagnitude, &shownPeak, &shownPeakHold, &shownInputPeakHold})
		levels->fill(k_cleared_level);
	peakHoldTime.fill(0);
	inputPeakHoldTime.fill(0);
}

VolumeMeter::Shown VolumeMeter::ShownLevels(int channel)
{
	std::lock_guard lock(levelMutex);
	const int c = std::clamp(channel, 0, k_max_channels - 1);
	return {shownMagnitude[c], shownPeak[c], shownPeakHold[c], shownInputPeakHold[c]};
}

// Returns whether a layout is due for whatever reason, not just a new count. A volume meter that
// reports no channels counts as two, or as one when the output is mono.
bool VolumeMeter::CheckChannelCount()
{
	if (vto_get_app_exiting())
		return false;
	int n = volmeter ? obs_volmeter_get_nr_channels(volmeter) : 0;
	if (n == 0) {
		obs_audio_info oai = {};
		const bool mono = obs_get_audio() && obs_get_audio_info(&oai) && oai.speakers == SPEAKERS_MONO;
		n = mono ? 1 : 2;
	}
	n = std::min(n, k_max_channels);
	if (n != channelCount) {
		channelCount = n;
		layoutDirty = true;
	}
	return layoutDirty;
}

// Levels are cleared too, as an index may now mean another channel. Two channels need 19 pixels of
// width when vertical, and max keeps a count of zero from giving a negative height.
void VolumeMeter::ApplyLayout()
{
	std::lock_guard lock(levelMutex);
	layoutDirty = false;
	if (vertical) {
		setMinimumWidth(7 * channelCount + 5);
	} else {
		setMinimumWidth(130);
		setMinimumHeight(std::max(0, channelCount * (meterThickness + 5) - 3));
	}
	ClearLevels();
}

QRect VolumeMeter::MeterArea() const
{
	QRect area = rect();
	if (vertical)
		area.setWidth(7 * channelCount + 10);
	else
		area.setHeight((meterThickness + 5) * channelCount - 5);
	return area;
}

// setFocus passes on to the focus proxy, the strip's slider. Accepting the press keeps it from the
// strip behind.
void VolumeMeter::mousePressEvent(QMouseEvent *event)
{
	setFocus(Qt::MouseFocusReason);
	event->accept();
}

void VolumeMeter::wheelEvent(QWheelEvent *event)
{
	if (QWidget *proxy = focusProxy())
		QCoreApplication::sendEvent(proxy, event);
}

void VolumeMeter::changeEvent(QEvent *event)
{
	if (event->type() == QEvent::StyleChange)
		layoutDirty = true;
	QWidget::changeEvent(event);
}

QColor VolumeMeter::barColor(ColorIndex index) const
{
	if (!muted)
		return drawnColors[index];
	switch (index) {
	case BgNominal:
		return backgroundNominalColorDisabled;
	case BgWarning:
		return backgroundWarningColorDisabled;
	case BgError:
		return backgroundErrorColorDisabled;
	case FgNominal:
		return foregroundNominalColorDisabled;
	case FgWarning:
		return foregroundWarningColorDisabled;
	default:
		return foregroundErrorColorDisabled;
	}
}

// Maps 0 dB to the end of the bar and minimumLevel to its start. With a minimum of -60 and a
// length of 300 the scale is -5, so -20 dB has an offset of 100 and, from start 4, lands at 204.
int VolumeMeter::position(double value, double scale, int start, int length) const
{
	// Saturating, so that a cleared level lies far before the bar.
	const double offset = static_cast<float>(value * scale);
	int64_t truncated;
	if (std::isnan(offset))
		truncated = 0;
	else if (offset >= static_cast<double>(std::numeric_limits<int>::max()))
		truncated = std::numeric_limits<int>::max();
	else if (offset <= static_cast<double>(std::numeric_limits<int>::min()))
		truncated = std::numeric_limits<int>::min();
	else
		truncated = static_cast<int64_t>(offset);
	const int64_t result = int64_t(start) + length - truncated;
	return static_cast<int>(
		std::clamp<int64_t>(result, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Keeps the bars full for a second. The flag stops repaints within that second from starting more
// timers, and a destroyed meter takes its timer along.
void VolumeMeter::startClipFlash()
{
	if (clipping)
		return;
	QTimer::singleShot(1000, this, [this] { clipping = false; });
	clipping = true;
}

// Returns whether the meter stays on the timer's awake list.
bool VolumeMeter::Tick()
{
	if (vto_get_app_exiting())
		return true;
	if (CheckChannelCount()) {
		// A hidden meter gets no paint to lay itself out in.
		if (visibleRegion().isEmpty())
			ApplyLayout();
		InvalidateDrawn();
		update();
		return true;
	}
	// Nothing is painted while hidden; the first paint after catches up.
	if (!isVisible())
		return false;
	// A paint asked for and not come is a meter out of view (scrolled off
	// in a long mixer): its paint, when it comes, catches up all the same.
	if (!asked.isEmpty())
		return false;
	if (idle && !clipping && drawn.idle && drawn.channelCount == channelCount && drawn.muted == muted &&
	    drawn.colors == colorGeneration) {
		// Taken because PushLevels may write the time from another thread.
		std::lock_guard lock(levelMutex);
		// Settled at its floor until audio comes again.
		if (lastUpdateTime == 0)
			return true;
	}

	Advance(Now());
	const DrawnState now = CurrentState();
	QRegion changed;
	if (!now.SameFrame(drawn)) {
		changed = MeterArea();
	} else {
		for (int i = 0; i < now.channelCount; i++) {
			if (!(now.bars[i] == drawn.bars[i]))
				changed += BarRect(i);
		}
	}
	if (changed.isEmpty())
		return true;
	// paintEvent clears this. If the next Tick still finds it set, the paint has not come and the
	// meter goes to rest.
	asked = changed;
	update(changed);
	return true;
}

// The step runs from the last Advance, so pushes in between do not shorten the fall. After half a
// second without a push the meter turns idle and its levels are cleared.
void VolumeMeter::Advance(uint64_t t)
{
	UpdateBallistics(t, static_cast<double>(t - lastAdvanceTime) * 1e-9);
	lastAdvanceTime = t;
	std::lock_guard lock(levelMutex);
	idle = static_cast<double>(t - lastUpdateTime) * 1e-9 > 0.5;
	if (idle)
		ClearLevels();
}

int VolumeMeter::InputZone(float value) const
{
	if (value < minimumInputLevel)
		return 0;
	if (value < warningLevel)
		return 1;
	if (value < errorLevel)
		return 2;
	return value <= clipLevel ? 3 : 4;
}

QColor VolumeMeter::InputColor(int zone) const
{
	// The input mark keeps its colours while muted.
	switch (zone) {
	case 0:
		return drawnColors[BgNominal];
	case 1:
		return drawnColors[FgNominal];
	case 2:
		return drawnColors[FgWarning];
	case 3:
		return drawnColors[FgError];
	default:
		return clipColor;
	}
}

VolumeMeter::DrawnState VolumeMeter::CurrentState() const
{
	DrawnState state;
	state.size = size();
	state.channelCount = channelCount;
	state.idle = idle;
	state.clipping = clipping;
	state.muted = muted;
	state.colors = colorGeneration;
	// An active meter leaves its first 4 pixels to the input mark; an idle one has no mark and
	// starts at 0. paintEvent repeats these starts and lengths in its draw calls, and both places
	// must agree.
	const int start = idle ? 0 : 4;
	const int length = vertical ? (idle ? height() + 2 : height() - 3) : width() - 14;
	const int end = start + length;
	// Every level before the bar, or past the points where a mark stops being
	// drawn, looks the same: only what shows decides a repaint.
	const int before = start - 4;

	std::lock_guard lock(levelMutex);
	const double scale = length / minimumLevel;
	state.warning = position(warningLevel, scale, start, length);
	state.error = position(errorLevel, scale, start, length);
	for (int i = 0; i < channelCount; i++) {
		// A mono source in a surround mix is heard on the centre channel.
		const int c = channelCount == 1 && outputChannels > 2 ? 2 : i;
		DrawnBar &bar = state.bars[i];
		// start - 1 stands for all levels below the bar. Positions are cut to whole pixels, so a
		// peak less than a pixel below 0 dB already counts as the end and sets off the flash,
		// which then holds each bar there.
		bar.peak = clipping ? end : std::clamp(position(shownPeak[c], scale, start, length), start - 1, end);
		// The mark is 3 pixels wide and ends at its position: with start 4, a position of 7 is
		// drawn and 6 is not.
		bar.peakHold = position(shownPeakHold[c], scale, start, length);
		if (bar.peakHold - 3 < start)
			bar.peakHold = before;
		bar.magnitude = position(shownMagnitude[c], scale, start, length);
		if (bar.magnitude - 3 < start)
			bar.magnitude = before;
		bar.inputZone = idle ? -1 : InputZone(shownInputPeakHold[c]);
	}
	return state;
}

QRect VolumeMeter::BarRect(int i) const
{
	return vertical ? QRect(8 + 7 * i, 0, meterThickness, height())
			: QRect(0, (meterThickness + 5) * i, width(), meterThickness);
}

// The peak splits the colour range it falls in, lit before it and dim after. With the warning mark
// at 204, the error mark at 259 and the peak at 230, 204 to 230 is lit and 230 to 259 dim.
void VolumeMeter::DrawHorizontalBar(QPainter &painter, int x, int y, int length, int thickness, const DrawnState &state,
				    const DrawnBar &bar)
{
	const int warnPos = state.warning, errPos = state.error, peakPos = bar.peak, holdPos = bar.peakHold;
	const int end = x + length;
	const int nominalLength = warnPos - x;
	const int warningLength = errPos - warnPos;
	const int errorLength = end - errPos;

	auto fill = [&](int left, int width, ColorIndex color) {
		painter.fillRect(left, y, width, thickness, barColor(color));
	};
	if (peakPos < x) {
		fill(x, nominalLength, BgNominal);
		fill(warnPos, warningLength, BgWarning);
		fill(errPos, errorLength, BgError);
	} else if (peakPos < warnPos) {
		fill(x, peakPos - x, FgNominal);
		fill(peakPos, warnPos - peakPos, BgNominal);
		fill(warnPos, warningLength, BgWarning);
		fill(errPos, errorLength, BgError);
	} else if (peakPos < errPos) {
		fill(x, nominalLength, FgNominal);
		fill(warnPos, peakPos - warnPos, FgWarning);
		fill(peakPos, errPos - peakPos, BgWarning);
		fill(errPos, errorLength, BgError);
	} else if (peakPos < end) {
		fill(x, nominalLength, FgNominal);
		fill(warnPos, warningLength, FgWarning);
		fill(errPos, peakPos - errPos, FgError);
		fill(peakPos, end - peakPos, BgError);
	} else {
		// At its loudest the bar is full, whatever the magnitude says.
		startClipFlash();
		fill(x, nominalLength + warningLength + errorLength, FgError);
	}

	if (holdPos - 3 >= x) {
		const ColorIndex color = holdPos < warnPos ? FgNominal : holdPos < errPos ? FgWarning : FgError;
		fill(holdPos - 3, 3, color);
	}
	if (bar.magnitude - 3 >= x)
		painter.fillRect(bar.magnitude - 3, y, 3, thickness, magnitudeColor);
}

// Works like the horizontal bar, but along y. paintEvent flips the painter, so a larger y is
// higher up.
void VolumeMeter::DrawVerticalBar(QPainter &painter, int x, int y, int thickness, int length, const DrawnState &state,
				  const DrawnBar &bar)
{
	const int warnPos = state.warning, errPos = state.error, peakPos = bar.peak, holdPos = bar.peakHold;
	const int end = y + length;
	const int nominalLength = warnPos - y;
	const int warningLength = errPos - warnPos;
	const int errorLength = end - errPos;

	auto fill = [&](int start, int size, ColorIndex color) {
		painter.fillRect(x, start, thickness, size, barColor(color));
	};
	if (peakPos < y) {
		fill(y, nominalLength, BgNominal);
		fill(warnPos, warningLength, BgWarning);
		fill(errPos, errorLength, BgError);
	} else if (peakPos < warnPos) {
		fill(y, peakPos - y, FgNominal);
		fill(peakPos, warnPos - peakPos, BgNominal);
		fill(warnPos, warningLength, BgWarning);
		fill(errPos, errorLength, BgError);
	} else if (peakPos < errPos) {
		fill(y, nominalLength, FgNominal);
		fill(warnPos, peakPos - warnPos, FgWarning);
		fill(peakPos, errPos - peakPos, BgWarning);
		fill(errPos, errorLength, BgError);
	} else if (peakPos < end) {
		fill(y, nominalLength, FgNominal);
		fill(warnPos, warningLength, FgWarning);
		fill(errPos, peakPos - errPos, FgError);
		fill(peakPos, end - peakPos, BgError);
	} else {
		startClipFlash();
		fill(y, nominalLength + warningLength + errorLength, FgError);
	}

	if (holdPos - 3 >= y) {
		const ColorIndex color = holdPos < warnPos ? FgNominal : holdPos < errPos ? FgWarning : FgError;
		fill(holdPos - 3, 3, color);
	}
	if (bar.magnitude - 3 >= y)
		painter.fillRect(x, bar.magnitude - 3, thickness, 3, magnitudeColor);
}

void VolumeMeter::paintEvent(QPaintEvent *event)
{
	// Catches up on the time a resting meter spent off the timer.
	Advance(Now());

	QPainter painter(this);
	painter.fillRect(rect(), palette().color(QPalette::Window));

	// A paint of exactly the bar area is taken for Tick's own request, and Tick has already
	// checked the channels.
	if (event->region().boundingRect() != MeterArea() && CheckChannelCount())
		ApplyLayout();

	if (vertical) {
		painter.translate(0, height());
		painter.scale(1, -1);
	}

	const DrawnState state = CurrentState();
	const int start = idle ? 0 : 4;
	for (int i = 0; i < channelCount; i++) {
		const DrawnBar &bar = state.bars[i];
		if (vertical) {
			DrawVerticalBar(painter, 8 + 7 * i, start, meterThickness, idle ? height() + 2 : height() - 3,
					state, bar);
		} else {
			DrawHorizontalBar(painter, start, (meterThickness + 5) * i, width() - 14, meterThickness, state,
					  bar);
		}
		if (!idle) {
			const QRect mark = vertical ? QRect(8 + 7 * i, 0, meterThickness, 2)
						    : QRect(0, (meterThickness + 5) * i, 2, meterThickness);
			painter.fillRect(mark, InputColor(bar.inputZone));
		}
	}

	// Only what this paint covered is on screen now.
	const QRegion &region = event->region();
	if (QRegion(MeterArea()).subtracted(region).isEmpty()) {
		drawn = state;
	} else {
		// Bars outside the painted region keep their old record, since that is what the screen
		// still shows; the next Tick then finds them changed.
		for (int i = 0; i < channelCount; i++) {
			if (region.intersects(BarRect(i)))
				drawn.bars[i] = state.bars[i];
		}
	}
	// The bars drawn may have started the clip flash.
	drawn.clipping = clipping;
	// Cleared before the wake, or the next Tick would send the meter straight back to rest.
	asked = QRegion();
	timerRef->Wake(this);
}

// A meter that was hidden at its last Tick has left the awake list, and this puts it back.
void VolumeMeter::showEvent(QShowEvent *event)
{
	QWidget::showEvent(event);
	timerRef->Wake(this);
}
