#pragma once
// The output handlers of both canvases and the relay of their events to the
// main window, on the UI thread.

#include "window-basic-main-outputs.hpp"

#include <QObject>
#include <QString>

#include <future>
#include <memory>
#include <utility>

class OBSBasic;

class VTOOutputHandler : public QObject {
	Q_OBJECT
public:
	explicit VTOOutputHandler(OBSBasic *main, QObject *parent = nullptr);
	~VTOOutputHandler() override;

	// Replaces the handlers: the horizontal one, and the vertical one while
	// dual output is on. Throws the handler's text when one cannot be made.
	void resetOutputHandlers(bool advanced);
	void clear();

	explicit operator bool() const;
	BasicOutputHandler *operator->() const { return horizontal.get(); }
	BasicOutputHandler *horizontalHandler() const { return horizontal.get(); }
	BasicOutputHandler *verticalHandler() const { return vertical.get(); }

	bool Active() const;
	bool StreamingActive() const;
	bool StreamingActiveFlag() const;
	bool IsStreamingActive(int which) const;

	// Each callback gets its output's set-up result on the UI thread.
	std::pair<std::shared_future<void>, std::shared_future<void>>
	SetupStreaming(obs_service_t *horizontalService, std::function<void(bool)> horizontalDone,
		       obs_service_t *verticalService, std::function<void(bool)> verticalDone);
	// True when at least one of the asked outputs started.
	bool StartStreaming(obs_service_t *horizontalService, obs_service_t *verticalService);
	// which: 0 horizontal, 1 vertical, 2 both.
	void StopStreaming(bool force, int which);

public slots:
	void StreamDelayStarting(BasicOutputHandler *handler, int seconds);
	void StreamDelayStopping(BasicOutputHandler *handler, int seconds);
	void StreamingStart(BasicOutputHandler *handler);
	void StreamStopping(BasicOutputHandler *handler);
	void StreamingStop(BasicOutputHandler *handler, int code, QString lastError);
	void StreamReconnecting(BasicOutputHandler *handler, int seconds);
	void StreamReconnected(BasicOutputHandler *handler);
	void RecordingStart(BasicOutputHandler *handler);
	void RecordStopping(BasicOutputHandler *handler);
	void RecordingStop(BasicOutputHandler *handler, int code, QString lastError);
	void RecordingFileChanged(BasicOutputHandler *handler, QString lastRecordingPath);
	void ReplayBufferStart(BasicOutputHandler *handler);
	void ReplayBufferSaved(BasicOutputHandler *handler);
	void ReplayBufferStopping(BasicOutputHandler *handler);
	void ReplayBufferStop(BasicOutputHandler *handler, int code);
	void OnVirtualCamStart(BasicOutputHandler *handler);
	void OnVirtualCamStop(BasicOutputHandler *handler, int code);

private:
	int indexOf(BasicOutputHandler *handler) const;
	bool known(BasicOutputHandler *handler) const;

	OBSBasic *main;
	std::unique_ptr<BasicOutputHandler> horizontal;
	std::unique_ptr<BasicOutputHandler> vertical;

	// One start and one stop reach the main window per stream, once every
	// output asked to start has reported.
	struct StreamRound {
		bool requested = false;
		bool started = false;
		bool stopped = false;
		int code = 0;
		QString lastError;
	};
	StreamRound rounds[2];
	bool startForwarded = false;
	bool startResult[2] = {false, false};
};
