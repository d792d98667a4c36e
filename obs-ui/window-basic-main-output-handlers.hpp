#pragma once
// The main window's outputs of both canvases, as the base drives them: the
// studio's handler implements it and relays the handlers' events to the
// window. The window alone has none (OBSBasic::makeOutputHandlers).

#include "window-basic-main-outputs.hpp"

#include <obs.h>

#include <functional>
#include <future>
#include <utility>

class OBSBasic;

// 0 horizontal output, 1 vertical output, 2 both.
enum DualOutputType : int {
	DualOutputHorizontal = 0,
	DualOutputVertical = 1,
	DualOutputBoth = 2,
};

class OBSOutputHandlers {
public:
	virtual ~OBSOutputHandlers() = default;

	// Deletes both handlers; events go to `main` from now on.
	virtual void reset(OBSBasic *main) = 0;
	// New handlers: the horizontal one, and the vertical one while dual
	// output is on. When one cannot be made, neither is kept and the
	// handler's error is thrown on.
	virtual void resetOutputs(bool advanced, OBSBasic *main) = 0;

	// The horizontal handler; null before the first resetOutputs.
	BasicOutputHandler *operator->() const { return horizontalHandler(); }
	// The handlers the canvases need are there.
	virtual explicit operator bool() const = 0;
	bool operator!() const { return !bool(*this); }
	virtual BasicOutputHandler *horizontalHandler() const = 0;
	virtual BasicOutputHandler *verticalHandler() const = 0;

	virtual bool Active() const = 0;
	virtual bool StreamingActive() const = 0;
	virtual bool StreamingActiveFlag() const = 0;
	// Only 0 and 1 name one output; anything else is false.
	virtual bool StreamingActiveOf(int which) const = 0;

	// Each continuation gets its output's set-up result; an output asked
	// without its handler answers false at once.
	virtual std::pair<std::shared_future<void>, std::shared_future<void>>
	SetupStreaming(obs_service_t *horizontalService, std::function<void(bool)> horizontalDone,
		       obs_service_t *verticalService, std::function<void(bool)> verticalDone) = 0;
	// True when at least one of the asked outputs started.
	virtual bool StartStreaming(obs_service_t *horizontalService, obs_service_t *verticalService) = 0;
	virtual void StopStreaming(bool force, int which) = 0;

	// The rest is the horizontal canvas's alone.
	virtual bool StartRecording() = 0;
	virtual bool StartReplayBuffer() = 0;
	virtual bool StartVirtualCam() = 0;
	virtual void StopRecording(bool force) = 0;
	virtual void StopReplayBuffer(bool force) = 0;
	virtual void StopVirtualCam() = 0;
	virtual bool RecordingActive() const = 0;
	virtual bool ReplayBufferActive() const = 0;
	virtual bool VirtualCamActive() const = 0;
	virtual void Update() = 0;
	virtual void UpdateVirtualCamOutputSource() = 0;
	virtual bool replayBufferActiveFlag() const = 0;
	virtual bool virtualCamActiveFlag() const = 0;
};
