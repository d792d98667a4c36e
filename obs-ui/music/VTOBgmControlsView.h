/*
 * Splits the strip in two: a base class that owns the source binding, the commands and the seek
 * logic, and a view that owns the widgets. The base reports changes through virtual hooks that are
 * empty by default, and the view overrides them to restyle its controls. Notifications come in on
 * other threads and reach the slots through Qt's event queue.
 */
#pragma once
// The context bar's transport strip for one background-music source: previous,
// play or pause, next, repeat and play mode, a seek slider and the times. It
// knows only the source, and follows it through the source's notifications.

#include <obs.hpp>

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <vector>

class AbsoluteSlider;
class QLabel;
class QPushButton;
class QRadioButton;
class VTODelayResponseButton;

// Has no widgets of its own. A subclass must create sliderPlayingTimer before the slider or state
// slots run, since they use it unchecked.
class VTOBgmControlsBase : public QWidget {
	Q_OBJECT

public:
	explicit VTOBgmControlsBase(QWidget *parent = nullptr);
	~VTOBgmControlsBase() override;

	void SetSource(OBSSource source);
	OBSSource GetSource() const;
	int64_t SliderValueToTime(int value) const;

public slots:
	void OnLoopButtonClicked(bool checked);
	void OnPreButtonClicked();
	void OnNextButtonClicked();
	virtual void OnMediaLoopStateChanged(bool loop);

protected:
	virtual void SetControlsDisabled(bool disable);
	virtual void ShowPlayingState();
	virtual void ShowPausedState();

	static void OnSourceNotify(void *data, calldata_t *calldata);

protected slots:
	void OnMediaStateChanged(obs_media_state state);
	void OnPlayButtonClicked();
	void OnMediaSliderClicked();
	void OnMediaSliderReleased();
	void OnMediaSliderMoved(int val);
	void SeekTimerCallback();
	void StartSliderPlayingTimer();
	void StopSliderPlayingTimer();
	virtual void SetSliderPos();

protected:
	OBSWeakSource weakSource;
	// Only compared with the source of a notification, never followed.
	std::atomic<obs_source_t *> boundSource{nullptr};
	// Holds the libobs connection; clearing it disconnects. Its callback gets a raw pointer to
	// this object, so it must be empty before the object goes.
	std::vector<OBSSignal> signalConnections;
	QTimer *sliderPlayingTimer = nullptr;
	QTimer seekTimer;
	// The position wanted and the one last sent, in slider steps; -1 in both means no seek is
	// pending.
	int seekValue = -1;
	int lastSeekValue = -1;
	bool isSeeking = false;
	bool wasPaused = false;
};

class VTOBgmControlsView : public VTOBgmControlsBase {
	Q_OBJECT

public:
	explicit VTOBgmControlsView(QWidget *parent = nullptr);

	void UpdateControls();
	int Mode() const { return mode; }

public slots:
	void OnMediaLoopStateChanged(bool loop) override;
	// The base queues this slot by name although it is declared only here, so renaming it or
	// changing its parameter breaks the call without a compile error.
	void OnMediaModeStateChanged(int mode);

protected:
	void SetControlsDisabled(bool disable) override;
	void ShowPlayingState() override;
	void ShowPausedState() override;

private slots:
	void SetSliderPos() override;
	// Hides the base slot and is not an override, so a connection must name this class to get the
	// restyling.
	void OnLoopButtonClicked(bool checked);
	void OnModeButtonClicked();
	void OnMediaSliderMoved(int val);
	void OnMediaSliderClicked();

private:
	void ShowMode(int newMode);

	QRadioButton *loopBtn = nullptr;
	QPushButton *modeBtn = nullptr;
	VTODelayResponseButton *preBtn = nullptr;
	QPushButton *playBtn = nullptr;
	VTODelayResponseButton *nextBtn = nullptr;
	AbsoluteSlider *playingSlider = nullptr;
	QLabel *currentTimeLabel = nullptr;
	QLabel *durationLabel = nullptr;
	// 0 plays in order, 1 at random.
	int mode = 1;
};
