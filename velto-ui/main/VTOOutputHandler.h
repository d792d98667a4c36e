#pragma once
// The output handlers of both canvases and the relay of their events to the
// main window, on the UI thread: a dual-output broadcast reaches the main
// window as one stream start and one stream stop.

#include "window-basic-main-output-handlers.hpp"
#include "window-basic-main-outputs.hpp"

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <utility>

class OBSBasic;

class VTOOutputHandler : public QObject, public OBSOutputHandlers {
	Q_OBJECT
public:
	// How a handler is made; tests give their own.
	using HandlerFactory = std::function<std::unique_ptr<BasicOutputHandler>(
		OBSBasic *main, VTOOutputHandler *relay, bool vertical)>;

	VTOOutputHandler();
	~VTOOutputHandler() override;

	void reset(OBSBasic *main) override;
	void resetOutputs(bool advanced, OBSBasic *main) override;
	void setHandlerFactory(HandlerFactory factory) { handlerFactory = std::move(factory); }

	explicit operator bool() const override;
	BasicOutputHandler *horizontalHandler() const override { return horizontal.get(); }
	BasicOutputHandler *verticalHandler() const override { return vertical.get(); }

	bool Active() const override;
	bool StreamingActive() const override;
	bool StreamingActiveFlag() const override;
	bool StreamingActiveOf(int which) const override;

	std::pair<std::shared_future<void>, std::shared_future<void>>
	SetupStreaming(obs_service_t *horizontalService, std::function<void(bool)> horizontalDone,
		       obs_service_t *verticalService, std::function<void(bool)> verticalDone) override;
	bool StartStreaming(obs_service_t *horizontalService, obs_service_t *verticalService) override;
	void StopStreaming(bool force, int which) override;

	bool StartRecording() override;
	bool StartReplayBuffer() override;
	bool StartVirtualCam() override;
	void StopRecording(bool force) override;
	void StopReplayBuffer(bool force) override;
	void StopVirtualCam() override;
	bool RecordingActive() const override;
	bool ReplayBufferActive() const override;
	bool VirtualCamActive() const override;
	void Update() override;
	void UpdateVirtualCamOutputSource() override;
	bool replayBufferActiveFlag() const override;
	bool virtualCamActiveFlag() const override;

	// The handler's last error as a text, or the generic start failure.
	static QString startFailedText(const BasicOutputHandler *handler);

public slots:
	void StreamDelayStarting(OutputEventSender handler, int sec);
	void StreamDelayStopping(OutputEventSender handler, int sec);
	void StreamingStart(OutputEventSender handler);
	void StreamStopping(OutputEventSender handler);
	void StreamingStop(OutputEventSender handler, int errorcode, QString last_error);
	void RecordingStart(OutputEventSender handler);
	void RecordStopping(OutputEventSender handler);
	void RecordingStop(OutputEventSender handler, int code, QString last_error);
	void RecordingFileChanged(OutputEventSender handler, QString lastRecordingPath);
	void ReplayBufferStart(OutputEventSender handler);
	void ReplayBufferSaved(OutputEventSender handler);
	void ReplayBufferStopping(OutputEventSender handler);
	void ReplayBufferStop(OutputEventSender handler, int code);
	void OnVirtualCamStart(OutputEventSender handler);
	void OnVirtualCamStop(OutputEventSender handler, int code);
	void StreamReconnecting(OutputEventSender handler, int seconds);
	void StreamReconnected(OutputEventSender handler);

private:
	void clearRelayState();
	// The combined stop, once, with the codes seen so far.
	void relayStop(Qt::ConnectionType type);
	// 0 or 1 for the current handlers, -1 for one that is gone.
	int indexOf(const OutputEventSender &sender, const char *event) const;
	// Started and not heard of since.
	bool awaited(int index) const;
	bool anyAwaited() const { return awaited(0) || awaited(1); }
	// Holds while a started output has not yet reported the event.
	static bool waitsFor(const bool (&started)[2], const bool (&seen)[2]);
	// One output failed while the other goes on: its platforms are marked
	// failed and, when there is a text, a toast names them.
	void reportFailedOutput(int index, const QString &errorText);

	OBSBasic *main = nullptr;
	HandlerFactory handlerFactory;
	std::unique_ptr<BasicOutputHandler> horizontal;
	std::unique_ptr<BasicOutputHandler> vertical;

	// The relay state of one stream start, indexed by DualOutputType.
	bool streamStarted[2] = {false, false};
	bool delayStartingSeen[2] = {false, false};
	bool delayStoppingSeen[2] = {false, false};
	bool startSeen[2] = {false, false};
	bool startRelayed = false;
	bool stopRelayed = false;
	bool stoppingSeen[2] = {false, false};
	bool stopSeen[2] = {false, false};
	int delayStartingSec[2] = {0, 0};
	int delayStoppingSec[2] = {0, 0};
	int stopCode[2] = {0, 0};
	QString stopLastError[2];
};
