#include "VTOOutputHandler.h"

#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>

#include "locale.hpp"

#include <QMetaObject>

namespace {

constexpr const char *k_module = "main/output";

template<typename... Args> void to_main(OBSBasic *main, const char *slot, Args... args)
{
	if (main)
		QMetaObject::invokeMethod(main, slot, Qt::AutoConnection, args...);
}

} // namespace

VTOOutputHandler::VTOOutputHandler(OBSBasic *main_, QObject *parent) : QObject(parent), main(main_) {}

VTOOutputHandler::~VTOOutputHandler()
{
	clear();
}

void VTOOutputHandler::clear()
{
	vertical.reset();
	horizontal.reset();
}

void VTOOutputHandler::resetOutputHandlers(bool advanced)
{
	clear();
	if (advanced)
		log_warn(false, k_module, __FILE__, __LINE__,
			 "advanced output mode is not available yet, using the simple mode");
	horizontal = std::make_unique<SimpleOutput>(main, this, false);
	if (vto_is_dual_output_on())
		vertical = std::make_unique<SimpleOutput>(main, this, true);
}

VTOOutputHandler::operator bool() const
{
	if (!horizontal)
		return false;
	return !vto_is_dual_output_on() || vertical != nullptr;
}

bool VTOOutputHandler::Active() const
{
	return (horizontal && horizontal->Active()) || (vertical && vertical->Active());
}

bool VTOOutputHandler::StreamingActive() const
{
	return (horizontal && horizontal->StreamingActive()) || (vertical && vertical->StreamingActive());
}

bool VTOOutputHandler::StreamingActiveFlag() const
{
	return (horizontal && horizontal->streamingActive) || (vertical && vertical->streamingActive);
}

bool VTOOutputHandler::IsStreamingActive(int which) const
{
	if (which == 0)
		return horizontal && horizontal->streamingActive;
	if (which == 1)
		return vertical && vertical->streamingActive;
	return false;
}

std::pair<std::shared_future<void>, std::shared_future<void>>
VTOOutputHandler::SetupStreaming(obs_service_t *horizontalService, std::function<void(bool)> horizontalDone,
				 obs_service_t *verticalService, std::function<void(bool)> verticalDone)
{
	// An output asked without its handler (dual output switched on without
	// a reset of the outputs) cannot start; silence would leave the caller
	// preparing for ever.
	auto setup = [](BasicOutputHandler *handler, obs_service_t *service, std::function<void(bool)> done,
			const char *canvas) {
		if (handler)
			return handler->SetupStreaming(service, std::move(done));
		log_warn(false, k_module, __FILE__, __LINE__, "no %s output handler, its stream cannot be set up",
			 canvas);
		if (done)
			done(false);
		return StartMultitrackVideoStreamingGuard::MakeReadyFuture();
	};
	std::pair<std::shared_future<void>, std::shared_future<void>> futures;
	if (horizontalService)
		futures.first = setup(horizontal.get(), horizontalService, std::move(horizontalDone), "horizontal");
	if (verticalService)
		futures.second = setup(vertical.get(), verticalService, std::move(verticalDone), "vertical");
	return futures;
}

bool VTOOutputHandler::StartStreaming(obs_service_t *horizontalService, obs_service_t *verticalService)
{
	for (StreamRound &round : rounds)
		round = StreamRound();
	startForwarded = false;
	startResult[0] = startResult[1] = false;

	BasicOutputHandler *handlers[2] = {horizontal.get(), vertical.get()};
	obs_service_t *services[2] = {horizontalService, verticalService};
	for (int i = 0; i < 2; i++) {
		if (!services[i] || !handlers[i])
			continue;
		rounds[i].requested = true;
		startResult[i] = handlers[i]->StartStreaming(services[i]);
		if (!startResult[i]) {
			rounds[i].requested = false;
		}
	}

	const bool both = services[0] && handlers[0] && services[1] && handlers[1];
	if (both && startResult[0] != startResult[1]) {
		BasicOutputHandler *failed = startResult[0] ? handlers[1] : handlers[0];
		const QString error = failed->lastError.empty() ? lookup_text("Output.StartFailedGeneric")
								: lookup_text(failed->lastError.c_str());
		const QString name = failed->vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
		vto_toast_message(VTO_TOAST_ERROR, QStringLiteral("%1: %2").arg(name, error), 5000);
	}
	return startResult[0] || startResult[1];
}

void VTOOutputHandler::StopStreaming(bool force, int which)
{
	if ((which == 0 || which == 2) && horizontal)
		horizontal->StopStreaming(force);
	if ((which == 1 || which == 2) && vto_is_dual_output_on() && vertical)
		vertical->StopStreaming(force);
}

int VTOOutputHandler::indexOf(BasicOutputHandler *handler) const
{
	return handler == vertical.get() && handler ? 1 : 0;
}

bool VTOOutputHandler::known(BasicOutputHandler *handler) const
{
	// A relay queued by a handler that was replaced meanwhile is dropped.
	return handler && (handler == horizontal.get() || handler == vertical.get());
}

void VTOOutputHandler::StreamDelayStarting(BasicOutputHandler *handler, int seconds)
{
	if (known(handler))
		to_main(main, "StreamDelayStarting", Q_ARG(int, seconds));
}

void VTOOutputHandler::StreamDelayStopping(BasicOutputHandler *handler, int seconds)
{
	if (known(handler))
		to_main(main, "StreamDelayStopping", Q_ARG(int, seconds));
}

void VTOOutputHandler::StreamingStart(BasicOutputHandler *handler)
{
	if (!known(handler))
		return;
	rounds[indexOf(handler)].started = true;
	if (startForwarded)
		return;
	for (const StreamRound &round : rounds)
		if (round.requested && !round.started && !round.stopped)
			return;
	startForwarded = true;
	to_main(main, "StreamingStart");
}

void VTOOutputHandler::StreamStopping(BasicOutputHandler *handler)
{
	if (known(handler))
		to_main(main, "StreamStopping");
}

void VTOOutputHandler::StreamingStop(BasicOutputHandler *handler, int code, QString lastError)
{
	if (!known(handler))
		return;
	StreamRound &own = rounds[indexOf(handler)];
	own.stopped = true;
	own.code = code;
	own.lastError = lastError;

	// A stream that failed before the other started still lets the start through.
	if (!startForwarded) {
		bool waiting = false;
		for (const StreamRound &round : rounds)
			if (round.requested && !round.started && !round.stopped)
				waiting = true;
		if (!waiting && (rounds[0].started || rounds[1].started)) {
			startForwarded = true;
			to_main(main, "StreamingStart");
		}
	}

	for (const StreamRound &round : rounds)
		if (round.requested && !round.stopped)
			return;
	to_main(main, "StreamingStop", Q_ARG(int, rounds[0].code), Q_ARG(QString, rounds[0].lastError),
		Q_ARG(int, rounds[1].code), Q_ARG(QString, rounds[1].lastError));
	for (StreamRound &round : rounds)
		round = StreamRound();
	startForwarded = false;
}

void VTOOutputHandler::StreamReconnecting(BasicOutputHandler *handler, int seconds)
{
	if (known(handler))
		to_main(main, "StreamReconnecting", Q_ARG(int, seconds));
}

void VTOOutputHandler::StreamReconnected(BasicOutputHandler *handler)
{
	if (known(handler))
		to_main(main, "StreamReconnected");
}

void VTOOutputHandler::RecordingStart(BasicOutputHandler *handler)
{
	if (known(handler))
		to_main(main, "RecordingStart");
}

void VTOOutputHandler::RecordStopping(BasicOutputHandler *handler)
{
	if (known(handler))
		to_main(main, "RecordStopping");
}

void VTOOutputHandler::RecordingStop(BasicOutputHandler *handler, int code, QString lastError)
{
	if (known(handler))
		to_main(main, "RecordingStop", Q_ARG(int, code), Q_ARG(QString, lastError));
}

void VTOOutputHandler::RecordingFileChanged(BasicOutputHandler *handler, QString lastRecordingPath)
{
	if (known(handler))
		to_main(main, "RecordingFileChanged", Q_ARG(QString, lastRecordingPath));
}

void VTOOutputHandler::ReplayBufferStart(BasicOutputHandler *handler)
{
	if (known(handler))
		to_main(main, "ReplayBufferStart");
}

void VTOOutputHandler::ReplayBufferSaved(BasicOutputHandler *handler)
{
	if (known(handler))
		to_main(main, "ReplayBufferSaved");
}

void VTOOutputHandler::ReplayBufferStopping(BasicOutputHandler *handler)
{
	if (known(handler))
		to_main(main, "ReplayBufferStopping");
}

void VTOOutputHandler::ReplayBufferStop(BasicOutputHandler *handler, int code)
{
	if (known(handler))
		to_main(main, "ReplayBufferStop", Q_ARG(int, code));
}

void VTOOutputHandler::OnVirtualCamStart(BasicOutputHandler *handler)
{
	if (known(handler))
		to_main(main, "OnVirtualCamStart");
}

void VTOOutputHandler::OnVirtualCamStop(BasicOutputHandler *handler, int code)
{
	if (known(handler))
		to_main(main, "OnVirtualCamStop", Q_ARG(int, code));
}
