#pragma once
// The context bar's transport for a source with controllable media: play,
// pause or restart, stop, the play list's previous and next, a seek slider,
// the times or a slide counter. It follows the source's own media signals, so
// a hotkey or the clip's end shows at once.

#include <obs.hpp>

#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace Ui {
class MediaControls;
}

class MediaControls : public QWidget {
	Q_OBJECT

public:
	explicit MediaControls(QWidget *parent = nullptr);
	~MediaControls() override;

	void AttachSource(OBSSource source);
	OBSSource CurrentSource() const;
	void SyncControlsWithSource();

	void StartPositionTimer();
	void StopPositionTimer();
	int64_t SliderValueToTime(int value) const;
	static QString FormatClockTime(int seconds);
	bool IsSourcePaused() const;

public slots:
	void SetSliderPosition();
	void SetPlayingState();
	void SetPausedState();
	void SetRestartState();
	void RestartMedia();
	void StopMedia();
	void PlaylistNext();
	void PlaylistPrevious();
	void SeekTimerCallback();
	void MoveSliderFoward(int seconds = 5);
	void MoveSliderBackwards(int seconds = 5);
	void UpdateSlideCounter();
	void UpdateLabels(int value);
	void PlayMedia();
	void PauseMedia();

private slots:
	void on_playPauseButton_clicked();
	void on_stopButton_clicked();
	void on_nextButton_clicked();
	void on_previousButton_clicked();
	void on_durationLabel_clicked();
	void AbsoluteSliderClicked();
	void AbsoluteSliderReleased();
	void AbsoluteSliderHovered(int value);
	void AbsoluteSliderMoved(int value);

private:
	obs_media_state MediaState() const;
	void SeekBy(int64_t milliseconds);
	void SetPlayButton(const char *icon, const QString &tip);

	std::unique_ptr<Ui::MediaControls> ui;
	std::vector<OBSSignal> signalConnections;
	OBSWeakSource mediaSourceRef;
	QTimer positionTimer;
	QTimer scrubTimer;
	int pendingSeekValue = -1;
	int appliedSeekValue = -1;
	bool wasPausedBeforeScrub = false;
	bool showRemainingTime = false;
	bool slideshowMode = false;
};
