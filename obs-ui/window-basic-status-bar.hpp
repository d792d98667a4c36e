#pragma once
// The main window's own status bar. The form creates it and the window
// hides it: the main frame's bar is the one users see. Hidden, it still
// follows the stream and the recording, keeps the status texts the window
// sends it and raises the high-resource-usage tray notice.

#include <obs.hpp>

#include <QPixmap>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

#include <memory>
#include <vector>

class QTimer;

namespace Ui {
class StatusBarWidget;
}

class StatusBarWidget : public QWidget {
	Q_OBJECT
	friend class OBSBasicStatusBar;

public:
	explicit StatusBarWidget(QWidget *parent = nullptr);
	~StatusBarWidget() override;

private:
	std::unique_ptr<Ui::StatusBarWidget> ui;
};

class OBSBasicStatusBar : public QStatusBar {
	Q_OBJECT

public:
	explicit OBSBasicStatusBar(QWidget *parent = nullptr);
	~OBSBasicStatusBar() override;

	void TrackStreamOutput(obs_output_t *output);
	void UntrackStreamOutput();
	void TrackRecordOutput(obs_output_t *output);
	void UntrackRecordOutput();
	void ShowRecordPaused();
	void ShowRecordResumed();
	void BeginDelayStart(int seconds);
	void BeginDelayStop(int seconds);

	// What the bar shows, for whoever reads it (the bar itself is hidden).
	QString messageText() const;
	int reconnectRetries() const { return retries; }
	bool isRefreshing() const { return active; }
	bool isDisconnected() const { return disconnected; }

public slots:
	void UpdateCPUUsage();
	void clearMessage();
	void showMessage(const QString &message, int timeout = 0);

private slots:
	void Reconnect(int seconds);
	void ReconnectSuccess();
	void UpdateStatusBar();
	void UpdateCurrentFPS();
	void UpdateIcons();

private:
	// One libobs signal of one output. A destroyed output takes its signal
	// handler with it, so a gone output is only forgotten.
	struct OutputConnection {
		OBSWeakOutputAutoRelease output;
		const char *signal;
		signal_callback_t callback;
		void *param;
	};

	static void OBSOutputReconnect(void *data, calldata_t *params);
	static void OBSOutputReconnectSuccess(void *data, calldata_t *params);
	void DisconnectSignals();
	void StartRefresh();
	void StopRefresh();
	void ResetReconnectState();
	void RefreshDelayText();
	void UpdateBandwidth();
	void UpdateStreamTime();
	void UpdateRecordTime();
	void UpdateRecordTimeLabel();
	void UpdateDroppedFrames();
	void CheckResourceUsage();
	OBSOutputAutoRelease StreamOutput() const;
	bool HasRecordOutput() const;

	StatusBarWidget *statusWidget = nullptr;
	OBSWeakOutputAutoRelease streamOutput;
	std::vector<OutputConnection> signalHandlers;
	OBSWeakOutputAutoRelease recordOutput;
	bool active = false;
	bool overloadedNotify = true;
	bool streamPauseIconToggle = false;
	bool disconnected = false;
	bool firstCongestionUpdate = false;
	std::vector<float> congestionArray;
	int retries = 0;
	int streamSeconds = 0;
	int recordSeconds = 0;
	int reconnectTimeout = 0;
	uint32_t activeDelay = 0;
	int delaySecStarting = 0;
	int delaySecStopping = 0;
	int startSkippedFrameCount = 0;
	int startTotalFrameCount = 0;
	int lastSkippedFrameCount = 0;
	int bitrateUpdateSeconds = 0;
	uint64_t lastBytesSent = 0;
	uint64_t lastBytesSentTime = 0;

	QPixmap excellentPixmap;
	QPixmap goodPixmap;
	QPixmap mediocrePixmap;
	QPixmap badPixmap;
	QPixmap disconnectedPixmap;
	QPixmap inactivePixmap;
	QPixmap recordingActivePixmap;
	QPixmap recordingPausePixmap;
	QPixmap recordingPauseInactivePixmap;
	QPixmap recordingInactivePixmap;
	QPixmap streamingActivePixmap;
	QPixmap streamingInactivePixmap;

	float lastCongestion = 0.0f;
	QPointer<QTimer> refreshTimer;
	QPointer<QTimer> messageTimer;
};
