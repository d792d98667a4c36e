/*
 * Builds the title from the inside out: a timer box, an edit and a live label that each pair a
 * scene name with marks or boxes, and a title holding one landscape and one portrait set of them.
 * Callers talk to the title, which passes names, status and style states to both sets. The getters
 * lend out child widgets that belong to Qt's parent tree, and the raw pointers here rely on those
 * children living as long as the widget that made them.
 */
#pragma once
// The studio-mode title strip over the preview and program canvases, and the
// live and record timer boxes the status bar shares with it.

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

// In a box built without showTime, timeLabel is null, and setActive sets the status and the active
// flag but starts no clock.
class VTOTimerDisplay : public QWidget {
	Q_OBJECT
public:
	enum TimerType { Live = 0, Record = 1, Rehearsal = 2 };

	VTOTimerDisplay(int type, bool showTime, QWidget *parent = nullptr);

	void setTimerType(int type);
	int timerType() const { return type; }
	void setActive(bool on);
	bool isActive() const { return active; }
	void setPaused(bool paused);
	bool isPaused() const { return paused; }
	// kind 1 "live", 2 "record", 3 "studio_mode"; any other turns all off.
	void setStateProperty(int kind, bool on);

	// Counted seconds in steps of a half; pauses are left out, and going inactive sets it back to
	// 0.
	float total() const { return counted; }
	// Epoch seconds of the last setActive call, on or off; it stays 0 in a box without a time
	// label.
	int lastStartStopTime() const { return startStopTime; }
	QLabel *typeLabel() const { return typeText; }
	QLabel *timeLabel() const { return timeText; }
	bool isTicking() const { return timerId != 0; }
	int tickTimerId() const { return timerId; }

	static QString formatTime(quint32 seconds);
	// A tick counts half a second whatever its real period, so tests can
	// run the clock faster.
	static void setTickIntervalMs(int ms);
	static int tickIntervalMs();

protected:
	void timerEvent(QTimerEvent *event) override;

private:
	void startTicking();

	// Stays true during a pause, when isTicking is already false.
	bool active = false;
	bool paused = false;
	const bool showTime;
	int startStopTime = 0;
	int timerId = 0;
	float counted = 0.0f;
	int type = Live;
	QLabel *typeText = nullptr;
	QLabel *timeText = nullptr;
};

class VTOPreviewEditLabel : public QFrame {
	Q_OBJECT
public:
	explicit VTOPreviewEditLabel(bool centred, QWidget *parent = nullptr);

	// Only stores the whole name. The label changes at the next fitSceneName, which can therefore
	// bring back a name it had cut before.
	void setSceneName(const QString &name) { sceneName = name; }
	void fitSceneName(int width);
	void setDrawPenVisible(bool visible, bool studioMode);
	void setStudioMode(bool on);
	void setSceneNameVisible(bool visible);

	QLabel *sceneLabel() const { return sceneText; }
	QLabel *drawPenMark() const { return drawPen; }

private:
	QLabel *editText = nullptr;
	QLabel *sceneText = nullptr;
	QLabel *drawPen = nullptr;
	QString sceneName;
};

// Which boxes show depends on both states, so OnLiveStatus looks up the recording and
// OnRecordStatus the broadcast.
class VTOPreviewLiveLabel : public QFrame {
	Q_OBJECT
public:
	VTOPreviewLiveLabel(bool centred, bool showTime, QWidget *parent = nullptr);

	void OnLiveStatus(bool on);
	void OnRecordStatus(bool on);
	void setRecordPaused(bool paused);
	int recordSeconds() const;
	int liveStartTime() const;
	void setStudioMode(bool on);

	void setSceneName(const QString &name) { sceneName = name; }
	void fitSceneName(int width);
	void setSceneNameVisible(bool visible);

	VTOTimerDisplay *liveTimer() const { return live; }
	VTOTimerDisplay *recordTimer() const { return record; }
	QLabel *spacer() const { return space; }
	QLabel *sceneLabel() const { return sceneText; }

signals:
	void resizeSignal();

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	VTOTimerDisplay *live = nullptr;
	QLabel *space = nullptr;
	VTOTimerDisplay *record = nullptr;
	QLabel *sceneText = nullptr;
	QString sceneName;
};

class VTOPreviewProgramTitle : public QFrame {
	Q_OBJECT
public:
	VTOPreviewProgramTitle(bool portrait, QWidget *parent);

	void CustomResize();
	void CustomResizeAsync();
	void OnLiveStatus(bool on);
	void OnRecordStatus(bool on);
	void setPortraitLayout(bool portrait);
	bool isPortraitLayout() const { return portrait; }
	void setAllVisible(bool visible);
	void setEditSceneName(const QString &name);
	void setLiveSceneName(const QString &name);
	void setSceneNamesVisible(bool visible);
	void setStudioMode(bool on);
	void setDrawPenVisible(bool visible, bool studioMode);
	void setApplyButtonsEnabled(bool enabled);

	VTOPreviewEditLabel *portraitEditLabel() const { return porEdit; }
	VTOPreviewLiveLabel *portraitLiveLabel() const { return porLive; }
	QFrame *landscapeFrame() const { return horFrame; }
	VTOPreviewEditLabel *landscapeEditLabel() const { return horEdit; }
	VTOPreviewLiveLabel *landscapeLiveLabel() const { return horLive; }
	QPushButton *landscapeApplyButton() const { return horApply; }
	QPushButton *portraitApplyButton() const { return porApply; }

private:
	void initUi();
	void applyLayout();
	void centrePortraitApply();

	// The parent given at construction, whose width is shared out among the labels; it remains the
	// measure even if the title is given another parent. Null counts as width 0.
	QWidget *owner = nullptr;
	bool portrait = false;
	// Both sets exist in either layout; applyLayout only shows one and hides the other.
	VTOPreviewLiveLabel *horLive = nullptr;
	VTOPreviewLiveLabel *porLive = nullptr;
	VTOPreviewEditLabel *horEdit = nullptr;
	VTOPreviewEditLabel *porEdit = nullptr;
	QFrame *horFrame = nullptr;
	QPushButton *porApply = nullptr;
	QPushButton *horApply = nullptr;
};
