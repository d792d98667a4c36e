#pragma once
// The column of output buttons under the preview. It starts and stops
// nothing itself: every press leaves as a signal for the main window.

#include <QFrame>
#include <QPointer>
#include <QPushButton>

#include <memory>

class OBSBasic;
class QAction;
class QMenu;

// Clicks never toggle it: a state button shows what the window last reported.
class NonCheckableButton : public QPushButton {
	Q_OBJECT
public:
	using QPushButton::QPushButton;

protected:
	void nextCheckState() override {}
};

class OBSBasicControls : public QFrame {
	Q_OBJECT
public:
	// The window's output-state signals drive the buttons; emitted on
	// another thread they arrive queued.
	explicit OBSBasicControls(OBSBasic *main, QWidget *parent = nullptr);
	~OBSBasicControls() override;

	// The delayed-stream menu (start, stop, force stop); attached to the
	// stream button only while a delayed stream needs it.
	QMenu *streamMenu() const { return streamButtonMenu.get(); }

signals:
	void StreamButtonClicked();
	void BroadcastButtonClicked();
	void RecordButtonClicked();
	void PauseRecordButtonClicked();
	void ReplayBufferButtonClicked();
	void SaveReplayBufferButtonClicked();
	void VirtualCamButtonClicked();
	void VirtualCamConfigButtonClicked();
	void StudioModeButtonClicked();
	void SettingsButtonClicked();
	void ExitButtonClicked();

	void StartStreamMenuActionClicked();
	void StopStreamMenuActionClicked();
	void ForceStopStreamMenuActionClicked();

public slots:
	void StreamingPreparing();
	void StreamingStarting(bool broadcastAutoStart);
	void StreamingStarted(bool withDelay);
	void StreamingStopping();
	void StreamingStopped(bool withDelay);
	void BroadcastStreamReady(bool ready);
	void BroadcastStreamActive();
	void BroadcastStreamStarted(bool autoStop);
	void RecordingStarted(bool pausable);
	void RecordingPaused();
	void RecordingUnpaused();
	void RecordingStopping();
	void RecordingStopped();
	void ReplayBufferStarted();
	void ReplayBufferStopping();
	void ReplayBufferStopped();
	void VirtualCamStarted();
	void VirtualCamStopped();
	void UpdateStudioModeState(bool enabled);
	void EnableBroadcastFlow(bool enabled);
	void EnableReplayBufferButtons(bool enabled);
	void EnableVirtualCamButtons();

private:
	QPushButton *button(const char *name) const;
	void setBroadcastState(const char *state);

	std::unique_ptr<QMenu> streamButtonMenu;
	QPointer<QAction> startStreamAction;
	QPointer<QAction> stopStreamAction;
};
