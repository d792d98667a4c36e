#pragma once
// The level meter of a mixer strip: one bar per audio channel with a decaying
// peak, a peak hold, the integrated magnitude, an input-peak mark and a clip
// flash. Levels arrive on a libobs thread; one timer that all meters share
// moves their ballistics, and a meter repaints only the bars whose drawn
// state changed.

#include <QColor>
#include <QList>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <obs.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class VolumeMeter;

class VolumeMeterTimer : public QTimer {
	Q_OBJECT

public:
	explicit VolumeMeterTimer(QObject *parent = nullptr) : QTimer(parent) {}

	void AddMeter(VolumeMeter *meter);
	void RemoveMeter(VolumeMeter *meter);
	const QList<VolumeMeter *> &Meters() const { return meters; }
	// Back on the ticks after the meter left them: shown again, or the
	// paint it was waiting for has come.
	void Wake(VolumeMeter *meter);
	// The meters ticked each turn; the others wait for a paint or a show.
	size_t AwakeCount() const { return awake.size(); }

protected:
	void timerEvent(QTimerEvent *event) override;

private:
	QList<VolumeMeter *> meters;
	std::vector<VolumeMeter *> awake;
	unsigned turns = 0;
};

class VolumeMeter : public QWidget {
	Q_OBJECT
	Q_PROPERTY(QColor backgroundNominalColor READ getBackgroundNominalColor WRITE setBackgroundNominalColor)
	Q_PROPERTY(QColor backgroundWarningColor READ getBackgroundWarningColor WRITE setBackgroundWarningColor)
	Q_PROPERTY(QColor backgroundErrorColor READ getBackgroundErrorColor WRITE setBackgroundErrorColor)
	Q_PROPERTY(QColor foregroundNominalColor READ getForegroundNominalColor WRITE setForegroundNominalColor)
	Q_PROPERTY(QColor foregroundWarningColor READ getForegroundWarningColor WRITE setForegroundWarningColor)
	Q_PROPERTY(QColor foregroundErrorColor READ getForegroundErrorColor WRITE setForegroundErrorColor)
	Q_PROPERTY(QColor backgroundNominalColorDisabled MEMBER backgroundNominalColorDisabled)
	Q_PROPERTY(QColor backgroundWarningColorDisabled MEMBER backgroundWarningColorDisabled)
	Q_PROPERTY(QColor backgroundErrorColorDisabled MEMBER backgroundErrorColorDisabled)
	Q_PROPERTY(QColor foregroundNominalColorDisabled MEMBER foregroundNominalColorDisabled)
	Q_PROPERTY(QColor foregroundWarningColorDisabled MEMBER foregroundWarningColorDisabled)
	Q_PROPERTY(QColor foregroundErrorColorDisabled MEMBER foregroundErrorColorDisabled)
	Q_PROPERTY(QColor clipColor MEMBER clipColor)
	Q_PROPERTY(QColor magnitudeColor MEMBER magnitudeColor)
	Q_PROPERTY(QColor majorTickColor MEMBER majorTickColor)
	Q_PROPERTY(QColor minorTickColor MEMBER minorTickColor)
	Q_PROPERTY(int meterThickness READ getMeterThickness WRITE setMeterThickness)
	Q_PROPERTY(qreal meterFontScaling READ getMeterFontScaling WRITE setMeterFontScaling)
	Q_PROPERTY(qreal minimumLevel MEMBER minimumLevel)
	Q_PROPERTY(qreal warningLevel MEMBER warningLevel)
	Q_PROPERTY(qreal errorLevel MEMBER errorLevel)
	Q_PROPERTY(qreal clipLevel MEMBER clipLevel)
	Q_PROPERTY(qreal minimumInputLevel MEMBER minimumInputLevel)
	Q_PROPERTY(qreal peakDecayRate MEMBER peakDecayRate)
	Q_PROPERTY(qreal magnitudeIntegrationTime MEMBER magnitudeIntegrationTime)
	Q_PROPERTY(qreal peakHoldDuration MEMBER peakHoldDuration)
	Q_PROPERTY(qreal inputPeakHoldDuration MEMBER inputPeakHoldDuration)

public:
	static constexpr int k_max_channels = MAX_AUDIO_CHANNELS;
	using Levels = std::array<float, k_max_channels>;
	// Nanoseconds; os_gettime_ns unless a test puts its own clock in.
	using Clock = uint64_t (*)();
	static void SetClock(Clock clock);
	static uint64_t Now();

	explicit VolumeMeter(QWidget *parent = nullptr, obs_volmeter_t *volmeter = nullptr, bool vertical = false);
	~VolumeMeter() override;

	// From the strip's volume-meter callback, on the libobs thread.
	void PushLevels(const float magnitude[MAX_AUDIO_CHANNELS], const float peak[MAX_AUDIO_CHANNELS],
			const float inputPeak[MAX_AUDIO_CHANNELS]);
	// 1 true peak, anything else sample peak.
	void ApplyPeakMeterType(int type);

	bool CheckChannelCount();
	void ApplyLayout();
	// One turn of the shared timer; false when the meter has nothing to do
	// until it is shown or painted.
	bool Tick();
	QRect MeterArea() const;
	int ChannelCount() const { return channelCount; }
	// On the shared timer's turns rather than waiting for a paint or a show.
	bool Ticked() const { return ticked; }
	bool IsClipping() const { return clipping; }

	// What the bars of one channel show, for the strip's tests.
	struct Shown {
		float magnitude, peak, peakHold, inputPeakHold;
	};
	Shown ShownLevels(int channel);

	// The shared timer while any meter lives.
	static std::shared_ptr<VolumeMeterTimer> SharedTimer() { return sharedTimer.lock(); }

	// Bars and hold marks in the disabled colours; set by the strip.
	bool muted = false;

	QColor getBackgroundNominalColor() const { return backgroundNominalColor; }
	QColor getBackgroundWarningColor() const { return backgroundWarningColor; }
	QColor getBackgroundErrorColor() const { return backgroundErrorColor; }
	QColor getForegroundNominalColor() const { return foregroundNominalColor; }
	QColor getForegroundWarningColor() const { return foregroundWarningColor; }
	QColor getForegroundErrorColor() const { return foregroundErrorColor; }
	void setBackgroundNominalColor(const QColor &color);
	void setBackgroundWarningColor(const QColor &color);
	void setBackgroundErrorColor(const QColor &color);
	void setForegroundNominalColor(const QColor &color);
	void setForegroundWarningColor(const QColor &color);
	void setForegroundErrorColor(const QColor &color);
	int getMeterThickness() const { return meterThickness; }
	void setMeterThickness(int thickness);
	qreal getMeterFontScaling() const { return meterFontScaling; }
	void setMeterFontScaling(qreal scaling);

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void wheelEvent(QWheelEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void changeEvent(QEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	friend class VolumeMeterTimer;

	enum ColorIndex { BgNominal, BgWarning, BgError, FgNominal, FgWarning, FgError, ColorCount };

	void setLevelColor(ColorIndex index, QColor &stored, const QColor &color, const char *accessibilityKey);
	void UpdateBallistics(uint64_t t, double dt);
	void ClearLevels();
	QColor barColor(ColorIndex index) const;
	int position(double value, double scale, int start, int length) const;
	struct DrawnBar;
	struct DrawnState;
	void DrawHorizontalBar(QPainter &painter, int x, int y, int length, int thickness, const DrawnState &state,
			       const DrawnBar &bar);
	void DrawVerticalBar(QPainter &painter, int x, int y, int thickness, int length, const DrawnState &state,
			     const DrawnBar &bar);
	int InputZone(float value) const;
	QColor InputColor(int zone) const;
	void startClipFlash();
	void Advance(uint64_t t);

	// What one bar shows on screen, in pixels and colours.
	struct DrawnBar {
		int magnitude, peak, peakHold;
		int inputZone;
		bool operator==(const DrawnBar &) const = default;
	};
	struct DrawnState {
		QSize size;
		int channelCount = -1;
		int warning = 0, error = 0;
		bool idle = false, clipping = false, muted = false;
		uint32_t colors = 0;
		std::array<DrawnBar, k_max_channels> bars{};
		bool SameFrame(const DrawnState &other) const
		{
			return size == other.size && channelCount == other.channelCount && warning == other.warning &&
			       error == other.error && idle == other.idle && clipping == other.clipping &&
			       muted == other.muted && colors == other.colors;
		}
	};
	DrawnState CurrentState() const;
	QRect BarRect(int i) const;
	void InvalidateDrawn() { drawn.channelCount = -1; }

	obs_volmeter_t *volmeter = nullptr;
	std::shared_ptr<VolumeMeterTimer> timerRef;

	mutable std::mutex levelMutex;
	bool layoutDirty = true;
	uint64_t lastUpdateTime = 0;
	Levels inMagnitude{};
	Levels inPeak{};
	Levels inInputPeak{};
	int channelCount = 0;
	Levels shownMagnitude{};
	Levels shownPeak{};
	Levels shownPeakHold{};
	std::array<uint64_t, k_max_channels> peakHoldTime{};
	Levels shownInputPeakHold{};
	std::array<uint64_t, k_max_channels> inputPeakHoldTime{};

	std::array<QColor, ColorCount> drawnColors;
	QColor backgroundNominalColor;
	QColor backgroundWarningColor;
	QColor backgroundErrorColor;
	QColor foregroundNominalColor;
	QColor foregroundWarningColor;
	QColor foregroundErrorColor;
	QColor backgroundNominalColorDisabled{90, 90, 90};
	QColor backgroundWarningColorDisabled{117, 117, 117};
	QColor backgroundErrorColorDisabled{65, 65, 65};
	QColor foregroundNominalColorDisabled{163, 163, 163};
	QColor foregroundWarningColorDisabled{217, 217, 217};
	QColor foregroundErrorColorDisabled{113, 113, 113};
	QColor clipColor{255, 255, 255};
	QColor magnitudeColor{0, 0, 0};
	QColor majorTickColor{0, 0, 0};
	QColor minorTickColor{50, 50, 50};
	int meterThickness = 2;
	qreal meterFontScaling = 0.7;
	qreal minimumLevel = -60.0;
	qreal warningLevel = -20.0;
	qreal errorLevel = -9.0;
	qreal clipLevel = -0.5;
	qreal minimumInputLevel = -50.0;
	qreal peakDecayRate = 11.76;
	qreal magnitudeIntegrationTime = 0.3;
	qreal peakHoldDuration = 20.0;
	qreal inputPeakHoldDuration = 1.0;

	uint64_t lastAdvanceTime = 0;
	bool idle = false;
	DrawnState drawn;
	// Asked of Qt since the last paint.
	QRegion asked;
	uint32_t colorGeneration = 0;
	int outputChannels = 0;
	bool clipping = false;
	bool vertical = false;
	// In the timer's list of meters it ticks.
	bool ticked = false;

	static std::weak_ptr<VolumeMeterTimer> sharedTimer;
};
