#pragma once
// The column of output buttons under the preview. It starts and stops
// nothing itself: every press leaves as a signal for the main window.

#include <QFrame>
#include <QPointer>
#include <QPushButton>

#include <memory>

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
	explicit OBSBasicControls(QWidget *parent = nullptr);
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

private:
	std::unique_ptr<QMenu> streamButtonMenu;
	QPointer<QAction> startStreamAction;
	QPointer<QAction> stopStreamAction;
};
