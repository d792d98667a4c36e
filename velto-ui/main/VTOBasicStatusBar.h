#pragma once
// The main frame's status bar (object name "bottomArea"): the live and
// record badges, the watched stream output's reconnects, passing messages,
// the CPU use the main window's timer asks it to refresh, and the go-live
// and record buttons.

#include <obs.hpp>

#include <QFrame>

#include <chrono>

class GoLivePannel;
class QLabel;
class QTimer;

class VTOBasicStatusBar : public QFrame {
	Q_OBJECT
public:
	explicit VTOBasicStatusBar(QWidget *parent = nullptr);
	~VTOBasicStatusBar() override;

	QString cpuUsageText() const;
	GoLivePannel *goLivePanel() const { return goLivePannel; }

	// The statistics panel is open.
	// TODO(VTOBasicStatusBar): the statistics button shows it checked
	void setStatsOpen(bool open) { statsOpen = open; }
	bool isStatsOpen() const { return statsOpen; }

	void setLiveState(bool live);
	bool isLiveState() const { return live; }
	void setRecordState(bool recording);
	bool isRecordState() const { return recording; }
	// Shows the paused state in the record timer.
	void setRecordPaused(bool paused);
	bool isRecordPaused() const { return recordPaused; }

	// Watches the output's reconnects (keeps a weak reference only).
	void StreamStarted(obs_output_t *output);
	// Forgets the watched output and resets the stream display.
	void StreamStopped();
	bool isWatching(obs_output_t *output) const;
	int reconnectCount() const { return reconnects; }
	bool isReconnecting() const { return reconnecting; }

	// Shows the text until the time-out (0: until replaced or cleared).
	void showMessage(const QString &text, int timeoutMs = 0);
	void clearMessage();
	QString currentMessage() const;

	// Starts the periodic output-quality upload; later calls do nothing.
	void startUploadTimer();

public slots:
	void UpdateCPUUsage();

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
	void Reconnect();
	void ReconnectSuccess();
	void refreshStreamDisplay();
	void refreshRecordDisplay();

	QLabel *liveBadge = nullptr;
	QLabel *recordBadge = nullptr;
	QLabel *cpuUsage = nullptr;
	GoLivePannel *goLivePannel = nullptr;
	QLabel *message = nullptr;
	QTimer *messageTimer = nullptr;

	bool live = false;
	bool recording = false;
	bool statsOpen = false;
	bool recordPaused = false;

	OBSWeakOutputAutoRelease streamOutput;
	OutputSignal reconnectSignal;
	OutputSignal reconnectSuccessSignal;
	int reconnects = 0;
	bool reconnecting = false;
	std::chrono::steady_clock::time_point streamStart;
};
