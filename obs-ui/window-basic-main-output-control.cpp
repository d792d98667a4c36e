// The main window's side of the outputs: rebuilding the handlers and the
// events they relay. The event slots only announce what arrived, for the
// status bar and the live chains that build on them.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "profiling-scope.hpp"
#include "window-basic-main-output-handlers.hpp"

#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOAlertView.h>

#include <strings.h>

namespace {

bool running(const std::shared_future<void> &future)
{
	return future.valid() && future.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// The window alone: the main canvas's handler from the profile, no second
// canvas, and no relay of the handler's events.
class PlainOutputHandlers final : public OBSOutputHandlers {
public:
	void reset(OBSBasic *) override { horizontal.reset(); }
	void resetOutputs(bool advanced, OBSBasic *main) override
	{
		horizontal.reset();
		if (advanced)
			horizontal = std::make_unique<AdvancedOutput>(main, nullptr, false);
		else
			horizontal = std::make_unique<SimpleOutput>(main, nullptr, false);
	}
	explicit operator bool() const override { return horizontal != nullptr; }
	BasicOutputHandler *horizontalHandler() const override { return horizontal.get(); }
	BasicOutputHandler *verticalHandler() const override { return nullptr; }
	bool Active() const override { return horizontal && horizontal->Active(); }
	bool StreamingActive() const override { return horizontal && horizontal->StreamingActive(); }
	bool StreamingActiveFlag() const override { return horizontal && horizontal->streamingActive; }
	bool StreamingActiveOf(int which) const override
	{
		return which == DualOutputHorizontal && StreamingActiveFlag();
	}
	std::pair<std::shared_future<void>, std::shared_future<void>>
	SetupStreaming(obs_service_t *service, std::function<void(bool)> done, obs_service_t *,
		       std::function<void(bool)> verticalDone) override
	{
		if (verticalDone)
			verticalDone(false);
		std::pair<std::shared_future<void>, std::shared_future<void>> futures;
		if (service && horizontal) {
			futures.first = horizontal->SetupStreaming(service, done);
		} else if (service) {
			if (done)
				done(false);
			futures.first = StartMultitrackVideoStreamingGuard::MakeReadyFuture();
		}
		return futures;
	}
	bool StartStreaming(obs_service_t *service, obs_service_t *) override
	{
		return service && horizontal && horizontal->StartStreaming(service);
	}
	void StopStreaming(bool force, int which) override
	{
		if (horizontal && which != DualOutputVertical)
			horizontal->StopStreaming(force);
	}
	bool StartRecording() override { return horizontal->StartRecording(); }
	bool StartReplayBuffer() override { return horizontal->StartReplayBuffer(); }
	bool StartVirtualCam() override { return horizontal->StartVirtualCam(); }
	void StopRecording(bool force) override { horizontal->StopRecording(force); }
	void StopReplayBuffer(bool force) override { horizontal->StopReplayBuffer(force); }
	void StopVirtualCam() override { horizontal->StopVirtualCam(); }
	bool RecordingActive() const override { return horizontal->RecordingActive(); }
	bool ReplayBufferActive() const override { return horizontal->ReplayBufferActive(); }
	bool VirtualCamActive() const override { return horizontal->VirtualCamActive(); }
	void Update() override { horizontal->Update(); }
	void UpdateVirtualCamOutputSource() override { horizontal->BuildVirtualCamScene(); }
	bool replayBufferActiveFlag() const override { return horizontal->replayBufferActive; }
	bool virtualCamActiveFlag() const override { return horizontal->virtualCamActive; }

private:
	std::unique_ptr<BasicOutputHandler> horizontal;
};

} // namespace

void OBSBasic::OutputHandlerDeleter::operator()(OBSOutputHandlers *handler) const
{
	delete handler;
}

void OBSBasic::ResetOutputs()
{
	ProfilingScope profile("OBSBasic::ResetOutputs");
	log_info(false, "main/main-frame", __FILE__, __LINE__, "call resetoutputs");
	config_t *config = ProfileConfig();
	const char *mode = config ? config_get_string(config, "Output", "Mode") : nullptr;
	const bool advanced = mode && strcasecmp(mode, "Advanced") == 0;

	const bool busy = (outputHandler && *outputHandler && outputHandler->Active()) ||
			  running(setupStreamingFutures[0]) || running(setupStreamingFutures[1]);
	if (busy) {
		if (outputHandler && outputHandler->horizontalHandler())
			outputHandler->horizontalHandler()->Update();
		return;
	}

	vcamEnabled = vcam_output_available();
	if (vcamEnabled)
		emit VirtualCamEnabled();
	else
		log_info(false, "main/output", __FILE__, __LINE__,
			 "virtual camera unavailable: no v4l2 loopback device or no virtual camera output");

	std::string failure;
	{
		std::lock_guard lock(horizontal_output_set().mutex);
		if (!outputHandler)
			outputHandler.reset(makeOutputHandlers());
		if (!outputHandler)
			outputHandler.reset(new PlainOutputHandlers());
		try {
			outputHandler->resetOutputs(advanced, this);
		} catch (const char *text) {
			// Start-up fails on it; afterwards the reset comes from a slot,
			// where an escaping exception would end the program.
			if (!startupLoaded)
				throw;
			failure = text && *text ? text : "output reset failed";
		}
	}
	if (!failure.empty()) {
		log_error(false, "main/output", __FILE__, __LINE__, "outputs not reset: %s", failure.c_str());
		emit ReplayBufEnabled(false);
		VTOAlertView::critical(this, lookup_text("Output.ResetFailed.Title"),
				       QString::fromUtf8(failure.c_str()));
		return;
	}

	BasicOutputHandler *horizontal = outputHandler->horizontalHandler();
	emit ReplayBufEnabled(horizontal && horizontal->replayBuffer);
}

bool OBSBasic::OutputsActive() const
{
	return outputHandler && *outputHandler && outputHandler->Active();
}
