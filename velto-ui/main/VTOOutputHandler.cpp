/*
 * Runs one or two output handlers, horizontal (index 0) and vertical (index 1), and shows them to
 * the main window as a single stream. StartStreaming notes which outputs started; their events are
 * then gathered per index and passed on once no started output is still to be heard. An output
 * that fails beside a live one is reported by itself, and the stream goes on. Recording, replay
 * buffer and virtual camera calls go to the horizontal handler alone. Streaming events of replaced
 * handlers are dropped by serial number.
 */
#include "VTOOutputHandler.h"

#include "output-failure-reports.hpp"
#include "window-basic-main.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "log/log-wrappers.hpp"

#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>

#include "locale.hpp"

#include <QMetaObject>

namespace {

constexpr const char *k_module = "main/output";
constexpr int k_toast_ms = 5000;

// Calls a slot of the main window by name: directly on the main window's thread, queued from
// another one. Name and argument types are matched at run time only, so a renamed slot still
// compiles but is no longer reached. With no main window the event is dropped.
template<typename... Args> void to_main(OBSBasic *main, const char *slot, Args... args)
{
	if (main)
		QMetaObject::invokeMethod(main, slot, Qt::AutoConnection, args...);
}

VTOPlatformList platforms_of(int index)
{
	VTOPlatformApi *core = VTOPlatformApi::instance();
	return index == 0 ? core->getActivePlatformsOfHorizontal() : core->getActivePlatformsOfVertical();
}

} // namespace

VTOOutputHandler::VTOOutputHandler() : QObject(nullptr)
{
	clearRelayState();
}

VTOOutputHandler::~VTOOutputHandler()
{
	// The handlers were given `this` when they were made, so they go first, while this object is
	// still whole.
	vertical.reset();
	horizontal.reset();
}

void VTOOutputHandler::reset(OBSBasic *main_)
{
	// A stream that ended while its stop was still on its way here: the
	// stop of a replaced handler is dropped, so it is told now, or the
	// studio would never hear that the stream it showed as live ended.
	// Its handler saw the engine's stop (the engine may still call the
	// output active while it winds down). Queued: the reset runs under the
	// output set's lock.
	if (startRelayed && !stopRelayed && horizontal && !StreamingActiveFlag())
		relayStop(Qt::QueuedConnection);
	// Assigned only now, because relayStop above has to reach the previous main window. It also
	// sets stopRelayed, so a second reset does not tell the same stop again.
	main = main_;
	horizontal.reset();
	vertical.reset();
}

void VTOOutputHandler::resetOutputs(bool advanced, OBSBasic *main_)
{
	// The old handlers are gone before new ones are made, so the two sets never exist side by
	// side.
	reset(main_);
	auto make = [&](bool v) -> std::unique_ptr<BasicOutputHandler> {
		// A factory, when set, replaces both the advanced and the simple handler; `v` asks for the
		// vertical canvas.
		if (handlerFactory)
			return handlerFactory(main, this, v);
		if (advanced)
			return std::make_unique<AdvancedOutput>(main, this, v);
		return std::make_unique<SimpleOutput>(main, this, v);
	};
	try {
		horizontal = make(false);
		if (vto_is_dual_output_on())
			vertical = make(true);
	} catch (...) {
		// Half a pair would stream one canvas while the other is asked for.
		log_error(false, k_module, __FILE__, __LINE__, "output reset failed: no output handler is kept");
		vertical.reset();
		horizontal.reset();
		// The caller still gets the exception. Both handlers are null by then, so operator bool
		// gives false.
		throw;
	}
}

// Tells whether the handlers fit the current mode. If dual output is switched on after a reset
// that made only the horizontal handler, this turns false until resetOutputs makes the vertical
// one.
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

// Reads the handlers' own flags, whereas StreamingActive calls their methods. The two can differ
// while an output winds down, and reset relies on the flag.
bool VTOOutputHandler::StreamingActiveFlag() const
{
	return (horizontal && horizontal->streamingActive) || (vertical && vertical->streamingActive);
}

bool VTOOutputHandler::StreamingActiveOf(int which) const
{
	if (which == DualOutputHorizontal)
		return horizontal && horizontal->streamingActive;
	if (which == DualOutputVertical)
		return vertical && vertical->streamingActive;
	// A value that names neither single output gives false.
	return false;
}

std::pair<std::shared_future<void>, std::shared_future<void>>
VTOOutputHandler::SetupStreaming(obs_service_t *horizontalService, std::function<void(bool)> horizontalDone,
				 obs_service_t *verticalService, std::function<void(bool)> verticalDone)
{
	// An output asked without its handler (dual output switched on without
	// a reset of the outputs) cannot start; silence would leave the caller
	// waiting for ever.
	auto setup = [](BasicOutputHandler *handler, obs_service_t *service, const std::function<void(bool)> &done,
			const char *canvas) {
		if (handler)
			return handler->SetupStreaming(service, done);
		log_warn(false, k_module, __FILE__, __LINE__, "no %s output handler, its stream cannot be set up",
			 canvas);
		// The callback runs before this function returns, and the future handed back is already
		// complete, so a caller waiting on either goes on.
		if (done)
			done(false);
		return StartMultitrackVideoStreamingGuard::MakeReadyFuture();
	};
	// `first` is horizontal and `second` vertical. An output without a service keeps a
	// default-made future, whose valid() is false; test that before waiting on it.
	std::pair<std::shared_future<void>, std::shared_future<void>> futures;
	if (verticalService)
		futures.second = setup(vertical.get(), verticalService, verticalDone, "vertical");
	if (horizontalService)
		futures.first = setup(horizontal.get(), horizontalService, horizontalDone, "horizontal");
	return futures;
}

// Starts the outputs whose services are given and returns true if at least one started. With both
// services and one failure, the stream goes on with the other: streamStarted {true, false} makes
// `failed` 1, and the vertical output is reported. If both fail, nothing is reported here and the
// caller sees false.
bool VTOOutputHandler::StartStreaming(obs_service_t *horizontalService, obs_service_t *verticalService)
{
	// Cleared before the first start, since flags left from the last stream would count as events
	// of this one.
	clearRelayState();
	auto start = [](BasicOutputHandler *handler, obs_service_t *service) {
		return handler && handler->StartStreaming(service);
	};
	if (!horizontalService) {
		streamStarted[1] = start(vertical.get(), verticalService);
	} else if (!verticalService) {
		streamStarted[0] = start(horizontal.get(), horizontalService);
	} else {
		streamStarted[1] = start(vertical.get(), verticalService);
		streamStarted[0] = start(horizontal.get(), horizontalService);
		if (streamStarted[0] != streamStarted[1]) {
			const int failed = streamStarted[0] ? 1 : 0;
			reportFailedOutput(failed, startFailedText(failed == 0 ? horizontal.get() : vertical.get()));
		}
	}
	return streamStarted[0] || streamStarted[1];
}

// `which` picks one output or both; a missing handler is skipped.
void VTOOutputHandler::StopStreaming(bool force, int which)
{
	if ((which == DualOutputHorizontal || which == DualOutputBoth) && horizontal)
		horizontal->StopStreaming(force);
	if ((which == DualOutputVertical || which == DualOutputBoth) && vto_is_dual_output_on() && vertical)
		vertical->StopStreaming(force);
}

// Needs the horizontal handler, as do the recording, replay buffer and virtual camera calls below.
// It is null after a plain reset or a failed resetOutputs, so check operator bool first.
bool VTOOutputHandler::StartRecording()
{
	return horizontal->StartRecording();
}

bool VTOOutputHandler::StartReplayBuffer()
{
	return horizontal->StartReplayBuffer();
}

bool VTOOutputHandler::StartVirtualCam()
{
	return horizontal->StartVirtualCam();
}

void VTOOutputHandler::StopRecording(bool force)
{
	horizontal->StopRecording(force);
}

void VTOOutputHandler::StopReplayBuffer(bool force)
{
	horizontal->StopReplayBuffer(force);
}

void VTOOutputHandler::StopVirtualCam()
{
	horizontal->StopVirtualCam();
}

bool VTOOutputHandler::RecordingActive() const
{
	return horizontal->RecordingActive();
}

bool VTOOutputHandler::ReplayBufferActive() const
{
	return horizontal->ReplayBufferActive();
}

bool VTOOutputHandler::VirtualCamActive() const
{
	return horizontal->VirtualCamActive();
}

void VTOOutputHandler::Update()
{
	horizontal->Update();
}

void VTOOutputHandler::UpdateVirtualCamOutputSource()
{
	horizontal->BuildVirtualCamScene();
}

// The flag the handler keeps itself, unlike ReplayBufferActive, which calls the handler's method.
bool VTOOutputHandler::replayBufferActiveFlag() const
{
	return horizontal->replayBufferActive;
}

bool VTOOutputHandler::virtualCamActiveFlag() const
{
	return horizontal->virtualCamActive;
}

// lastError goes through lookup_text like a text key. No handler or an empty error gives the
// generic message.
QString VTOOutputHandler::startFailedText(const BasicOutputHandler *handler)
{
	if (!handler || handler->lastError.empty())
		return lookup_text("Output.StartFailedGeneric");
	return lookup_text(handler->lastError.c_str());
}

// Run at construction and at the start of each stream, but not by reset, so the flags of the last
// stream remain readable until the next one begins.
void VTOOutputHandler::clearRelayState()
{
	for (int i = 0; i < 2; i++) {
		streamStarted[i] = delayStartingSeen[i] = delayStoppingSeen[i] = false;
		startSeen[i] = stoppingSeen[i] = stopSeen[i] = false;
		delayStartingSec[i] = delayStoppingSec[i] = stopCode[i] = 0;
		stopLastError[i].clear();
	}
	startRelayed = false;
	stopRelayed = false;
}

// Returns 0 for horizontal, 1 for vertical and -1 for an event that must be ignored. The sender's
// pointer is only compared here, never followed, because its handler may be deleted.
int VTOOutputHandler::indexOf(const OutputEventSender &sender, const char *event) const
{
	// The serial, not the address: a new handler may live where a deleted
	// one did while that one's events are still queued.
	for (int i = 0; i < 2; i++) {
		const BasicOutputHandler *handler = i == 0 ? horizontal.get() : vertical.get();
		if (handler && sender.handler == handler && sender.serial == handler->serial)
			return i;
	}
	log_info(false, k_module, __FILE__, __LINE__, "%s of a replaced output handler dropped", event);
	return -1;
}

// True while a started output has neither gone live nor stopped, that is, while its outcome is
// open.
bool VTOOutputHandler::awaited(int index) const
{
	return streamStarted[index] && !startSeen[index] && !stopSeen[index];
}

// True while a started output has not been seen. Outputs that were not started do not count:
// started {true, false} with seen {true, false} waits for nothing, while started {true, true} with
// the same seen still waits for the vertical one.
bool VTOOutputHandler::waitsFor(const bool (&started)[2], const bool (&seen)[2])
{
	return (started[0] && !seen[0]) || (started[1] && !seen[1]);
}

// The platforms are marked as failed in either case; the message appears only when there is a text
// to show.
void VTOOutputHandler::reportFailedOutput(int index, const QString &errorText)
{
	const VTOPlatformList platforms = platforms_of(index);
	VTOPlatformApi::instance()->addFailedPlatform(platforms);
	if (!errorText.isEmpty())
		vto_toast_message(VTO_TOAST_ERROR,
				  QStringLiteral("%1: %2").arg(platform_channel_names_text(platforms), errorText),
				  k_toast_ms);
}

void VTOOutputHandler::StreamDelayStarting(OutputEventSender handler, int sec)
{
	const int index = indexOf(handler, "StreamDelayStarting");
	if (index < 0)
		return;
	delayStartingSeen[index] = true;
	delayStartingSec[index] = sec;
	if (waitsFor(streamStarted, delayStartingSeen))
		return;
	// Both delays travel in one call. If only the vertical output runs, with 20 seconds, the main
	// window gets (0, 20).
	to_main(main, "StreamDelayStarting", Q_ARG(int, delayStartingSec[0]), Q_ARG(int, delayStartingSec[1]));
}

void VTOOutputHandler::StreamDelayStopping(OutputEventSender handler, int sec)
{
	const int index = indexOf(handler, "StreamDelayStopping");
	if (index < 0)
		return;
	delayStoppingSeen[index] = true;
	delayStoppingSec[index] = sec;
	if (waitsFor(streamStarted, delayStoppingSeen))
		return;
	to_main(main, "StreamDelayStopping", Q_ARG(int, delayStoppingSec[0]), Q_ARG(int, delayStoppingSec[1]));
}

void VTOOutputHandler::StreamingStart(OutputEventSender handler)
{
	const int index = indexOf(handler, "StreamingStart");
	if (index < 0)
		return;
	startSeen[index] = true;
	// The main window hears one start per stream. If horizontal goes live first, vertical is still
	// awaited and nothing is sent; the vertical start, or its stop, then releases it.
	if (startRelayed || anyAwaited())
		return;
	startRelayed = true;
	// An output that stopped before the other went live is told of now,
	// beside the start, and leaves nothing for the combined stop.
	for (int failed : {0, 1}) {
		if (!stopSeen[failed])
			continue;
		reportFailedOutput(failed, streamStopErrorText(main, stopCode[failed], stopLastError[failed]));
		// Already told, so the combined stop later carries no error for this output.
		stopCode[failed] = 0;
		stopLastError[failed].clear();
		break;
	}
	to_main(main, "StreamingStart");
}

void VTOOutputHandler::StreamStopping(OutputEventSender handler)
{
	const int index = indexOf(handler, "StreamStopping");
	if (index < 0)
		return;
	stoppingSeen[index] = true;
	if (waitsFor(streamStarted, stoppingSeen))
		return;
	to_main(main, "StreamStopping");
}

void VTOOutputHandler::StreamingStop(OutputEventSender handler, int errorcode, QString last_error)
{
	const int index = indexOf(handler, "StreamingStop");
	if (index < 0)
		return;
	stopSeen[index] = true;
	stopCode[index] = errorcode;
	stopLastError[index] = last_error;

	// Entered when one output has been live, the start was not passed on yet and no outcome is
	// open. Say horizontal is live and vertical now stops: vertical is reported, its code is
	// cleared and the main window gets its start. If neither ever went live, this is skipped and
	// the main window hears only the combined stop, with both codes.
	if (!startRelayed && (startSeen[0] || startSeen[1]) && !anyAwaited()) {
		// This output failed while the other one is live.
		startRelayed = true;
		reportFailedOutput(index, streamStopErrorText(main, errorcode, last_error));
		stopCode[index] = 0;
		stopLastError[index].clear();
		to_main(main, "StreamingStart");
	}

	// While the other started output still runs, the stream as a whole has not ended. This comes
	// after the block above, so a start is passed on before the stop that follows it.
	if (waitsFor(streamStarted, stopSeen))
		return;
	relayStop(Qt::AutoConnection);
}

// Sends code and error text of horizontal, then of vertical; an output that never ran has 0 and an
// empty text. StreamingStop uses the automatic connection, reset the queued one.
void VTOOutputHandler::relayStop(Qt::ConnectionType type)
{
	stopRelayed = true;
	if (main)
		QMetaObject::invokeMethod(main, "StreamingStop", type, Q_ARG(int, stopCode[0]),
					  Q_ARG(QString, stopLastError[0]), Q_ARG(int, stopCode[1]),
					  Q_ARG(QString, stopLastError[1]));
}

// Not combined: each output's event is passed on as it comes, and the main window is not told
// which output it was.
void VTOOutputHandler::StreamReconnecting(OutputEventSender handler, int seconds)
{
	if (indexOf(handler, "StreamReconnecting") >= 0)
		to_main(main, "StreamReconnecting", Q_ARG(int, seconds));
}

void VTOOutputHandler::StreamReconnected(OutputEventSender handler)
{
	if (indexOf(handler, "StreamReconnected") >= 0)
		to_main(main, "StreamReconnected");
}

// From here down the sender is not checked and nothing is gathered; each event goes straight to
// the slot of the same name.
void VTOOutputHandler::RecordingStart(OutputEventSender)
{
	to_main(main, "RecordingStart");
}

void VTOOutputHandler::RecordStopping(OutputEventSender)
{
	to_main(main, "RecordStopping");
}

void VTOOutputHandler::RecordingStop(OutputEventSender, int code, QString last_error)
{
	to_main(main, "RecordingStop", Q_ARG(int, code), Q_ARG(QString, last_error));
}

void VTOOutputHandler::RecordingFileChanged(OutputEventSender, QString lastRecordingPath)
{
	to_main(main, "RecordingFileChanged", Q_ARG(QString, lastRecordingPath));
}

void VTOOutputHandler::ReplayBufferStart(OutputEventSender)
{
	to_main(main, "ReplayBufferStart");
}

void VTOOutputHandler::ReplayBufferSaved(OutputEventSender)
{
	to_main(main, "ReplayBufferSaved");
}

void VTOOutputHandler::ReplayBufferStopping(OutputEventSender)
{
	to_main(main, "ReplayBufferStopping");
}

void VTOOutputHandler::ReplayBufferStop(OutputEventSender, int code)
{
	to_main(main, "ReplayBufferStop", Q_ARG(int, code));
}

void VTOOutputHandler::OnVirtualCamStart(OutputEventSender)
{
	to_main(main, "OnVirtualCamStart");
}

void VTOOutputHandler::OnVirtualCamStop(OutputEventSender, int code)
{
	to_main(main, "OnVirtualCamStop", Q_ARG(int, code));
}
