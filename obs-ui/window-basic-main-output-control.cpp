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
		try {
			if (outputHandler)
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

	BasicOutputHandler *horizontal = outputHandler ? outputHandler->horizontalHandler() : nullptr;
	emit ReplayBufEnabled(horizontal && horizontal->replayBuffer);
}

bool OBSBasic::OutputsActive() const
{
	return outputHandler && *outputHandler && outputHandler->Active();
}
