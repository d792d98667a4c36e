#pragma once
// The main frame's status bar (object name "bottomArea"): the encoding and
// statistics buttons, the live and record timers, passing messages, the
// watched stream output's reconnects, the statistics tick the main window's
// timer drives, and the go-live and record buttons.

#include "VTOBasicStatusData.h"
#include "window-main-frame.hpp"

#include <obs.hpp>

#include <QFrame>
#include <QPointer>

class GoLivePannel;
class QJsonObject;
class QLabel;
class QTimer;
class VTOBasicStatusBarButtonFrame;
class VTOBasicStatusBarFrameDropState;
class VTOPreviewLiveLabel;

namespace VTOPerf {
class PerfCounter;
}

class VTOBasicStatusBar : public QFrame, public OBSFrameStatusBar {
	Q_OBJECT
public:
	explicit VTOBasicStatusBar(QWidget *parent = nullptr);
	~VTOBasicStatusBar() override;

	QString cpuUsageText() const;
	QString gpuUsageText() const;
	GoLivePannel *goLivePanel() const { return goLivePannel; }
	VTOPreviewLiveLabel *liveLabel() const { return timers; }
	VTOBasicStatusBarButtonFrame *encodingButton() const { return encodeButton; }
	VTOBasicStatusBarButtonFrame *statisticsButton() const { return statsButton; }
	VTOBasicStatusBarFrameDropState *dropStateDot() const { return dropState; }
	QLabel *statsArrow() const { return statsIcon; }
	const VTOBasicStatusData &statusData() const { return data; }

	// The statistics panel is open: the arrow points the other way.
	void setStatsOpen(bool open);
	bool isStatsOpen() const { return statsOpen; }
	void setEncodingResolution(int width, int height);
	void setEncodingText(const QString &text);
	QString encodingResolutionText() const;
	QString encodingText() const;

	// Queued to the application's thread: callable from any thread.
	void OnLiveStatus(bool on);
	void OnRecordStatus(bool on);
	bool isLiveState() const;
	bool isRecordState() const;
	void setRecordPaused(bool paused) override;
	bool isRecordPaused() const;
	int recordSeconds() const;
	int liveStartTime() const;

	// Watches the output's reconnects and congestion (a weak reference only).
	void StreamStarted(obs_output_t *output) override;
	// Forgets the watched output and resets the stream display.
	void StreamStopped() override;
	void streamOutputStopped() { StreamStopped(); }
	bool isWatching(obs_output_t *output) const;
	int reconnectCount() const { return reconnects; }
	bool isReconnecting() const { return reconnecting; }

	// Shows the text until the time-out (0: until replaced or cleared).
	void showMessage(const QString &text, int timeoutMs = 0) override;
	void clearMessage() override;
	QString currentMessage() const;

	// Starts the periodic output-quality upload; later calls do nothing.
	void startUploadTimer();
	QTimer *statusUploadTimer() const { return uploadTimer; }
	static constexpr int k_upload_interval_ms = 3000;
	// Tests run the upload on a faster clock; 0 restores the default.
	static void setUploadIntervalMs(int ms);
	// Markers named after a process ("cam.exe.txt") that the sweep reports.
	static QString markerFolder();
	// Tests stand in for the tick's figures.
	void setStatusDataForTesting(const VTOBasicStatusData &figures) { data = figures; }

	// The process-wide GPU counter the tick reads.
	static VTOPerf::PerfCounter &perfCounter();

	QWidget *statusWidget() override { return this; }

public slots:
	void UpdateCPUUsage() override;

private slots:
	void UpdateStatusBar();
	void UploadStatus();

private:
	// One signal of one output while that output exists. libobs frees an
	// output's signal handler with the output, so a gone output is left alone.
	class OutputSignal {
	public:
		OutputSignal() = default;
		~OutputSignal() { Disconnect(); }
		OutputSignal(const OutputSignal &) = delete;
		OutputSignal &operator=(const OutputSignal &) = delete;
		void Connect(obs_output_t *output, const char *signal, signal_callback_t callback, void *param);
		void Disconnect();

	private:
		OBSWeakOutputAutoRelease output;
		const char *signal = nullptr;
		signal_callback_t callback = nullptr;
		void *param = nullptr;
	};

	static void OBSOutputReconnect(void *data, calldata_t *params);
	static void OBSOutputReconnectSuccess(void *data, calldata_t *params);
	void Reconnect(int seconds);
	void ReconnectSuccess();
	void updateGpuUsage();
	void dispatchStatus(int event, const VeltoStatus &status);
	void sweepMarkers();

	VTOBasicStatusBarButtonFrame *encodeButton = nullptr;
	QLabel *resolution = nullptr;
	QLabel *encodingSecond = nullptr;
	VTOBasicStatusBarButtonFrame *statsButton = nullptr;
	VTOBasicStatusBarFrameDropState *dropState = nullptr;
	QLabel *cpuUsage = nullptr;
	QLabel *gpuUsage = nullptr;
	QLabel *statsIcon = nullptr;
	VTOPreviewLiveLabel *timers = nullptr;
	GoLivePannel *goLivePannel = nullptr;
	QLabel *message = nullptr;
	QTimer *messageTimer = nullptr;

	bool statsOpen = false;
	bool active = false;
	float lastCongestion = 0.0f;

	OBSWeakOutputAutoRelease streamOutput;
	OutputSignal reconnectSignal;
	OutputSignal reconnectSuccessSignal;
	int reconnects = 0;
	int reconnectTimeout = 0;
	bool reconnecting = false;

	QPointer<QTimer> uploadTimer;
	int uploadTick = 0;
	VTOBasicStatusData data;
};

// The output-quality record of the figures as the back end receives it.
QJsonObject output_quality_record(const VTOBasicStatusData &data, const QString &userId, const QString &session,
				  qint64 unixTimeMs);
