// Streaming control of the main window: starting and stopping the stream
// outputs through the handler pair, the confirmations, and the output events
// that the pair relays on the UI thread.

#include "app-access.hpp"
#include "window-basic-main.hpp"
#include "window-dock-youtube-app.hpp"
#include "window-main-frame.hpp"

#include "launch-switches.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "outro/VTOOutro.h"
#include "ui-validation.hpp"
#include "ui_OBSBasic.h"
#include "velto-login/auth-base.hpp"
#include "window-basic-main-output-handlers.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QAction>
#include <QCoreApplication>

namespace {

constexpr const char *k_module = "main/main-menu";

bool global_flag(const char *key)
{
	// Without the application object (embedded uses) every flag is off.
	config_t *global = global_config();
	return global && config_get_bool(global, "BasicWindow", key);
}

// Without a value for enabled the action keeps its present state: "Connecting" and "Stopping"
// change the text alone. A missing tray action is accepted, so callers need not check for one.
void set_tray(QAction *action, const char *key, std::optional<bool> enabled = std::nullopt)
{
	if (!action)
		return;
	action->setText(lookup_text(key));
	if (enabled)
		action->setEnabled(*enabled);
}

// Before the outputs exist (no engine yet) a request can only be logged.
bool refuse_without_outputs(const OBSOutputHandlers *handler, const char *slot)
{
	// The horizontal handler alone decides, even for a request about the vertical side. True tells
	// the caller to leave at once; after false it may use outputHandler without a null check.
	if (handler && handler->horizontalHandler())
		return false;
	log_info(false, "main/main-frame", __FILE__, __LINE__, "%s requested; not available yet", slot);
	return true;
}

} // namespace

// State 0 follows the stream start: StartStreaming sets it to 0, and FinishStreamSetup sets it to
// 1 once the outputs have accepted the start.
void OBSBasic::markState(int state, int result)
{
	markedStates[state] = result;
}

int OBSBasic::GetMarkedState(int state) const
{
	// A state that was never marked reads as 0, the same as one marked 0. The lookup uses find
	// because operator[] would insert an entry, which a const method cannot do.
	auto it = markedStates.find(state);
	return it == markedStates.end() ? 0 : it->second;
}

bool OBSBasic::AccountUsesBroadcastFlow() const
{
	return auth && auth->broadcastFlow();
}

void OBSBasic::SetupBroadcast()
{
	// No account type with a broadcast flow exists yet.
	log_info(false, "main/main-frame", __FILE__, __LINE__, "%s requested; not available yet",
		 "OBSBasic::SetupBroadcast");
}

bool OBSBasic::StreamingActive() const
{
	if (!outputHandler || !outputHandler->horizontalHandler())
		return false;
	// In dual output both handlers must exist before the pair is asked; with one missing the
	// answer is false.
	if (vto_is_dual_output_on() && !outputHandler->verticalHandler())
		return false;
	return outputHandler->StreamingActive();
}

// The failure is reported before liveEnded closes the live. Callers that show an alert call this
// first, so that the live is already settled while the alert waits for the user.
void OBSBasic::AbortLiveStart(int reasonKind, int detailKind, int code)
{
	reportLiveAbort(reasonKind, detailKind, code, {});
	liveEnded();
}

// The first of the pair is for the horizontal output, the second for the vertical one, and null
// means that side does not stream. Without dual output the horizontal service is returned whether
// or not its canvas has a live. With it, a live on the vertical canvas alone gives {null, vertical
// service}.
std::pair<obs_service_t *, obs_service_t *> OBSBasic::ChooseStreamServices()
{
	if (!vto_is_dual_output_on())
		return {GetService(), nullptr};
	obs_service_t *horizontal = canvasHasLive(false) ? GetService() : nullptr;
	obs_service_t *vertical = canvasHasLive(true) ? GetVerticalService() : nullptr;
	return {horizontal, vertical};
}

// Runs the guards, then begins a set-up that reports back later; no output starts here.
// FinishStreamSetup, called through the gate's callbacks, does the actual start. The guards that
// give up on the live call liveEnded, directly or through AbortLiveStart.
void OBSBasic::StartStreaming()
{
	if (refuse_without_outputs(outputHandler.get(), "OBSBasic::StartStreaming")) {
		liveEnded();
		return;
	}

	// Our handlers keep their stream output from one stream to the next, so
	// what must not be alive is an earlier one that is still being torn down.
	{
		for (BasicOutputHandler *handler :
		     {outputHandler->horizontalHandler(), outputHandler->verticalHandler()}) {
			if (handler && previousStreamOutputAlive(handler->vertical, handler->streamOutput)) {
				log_warn(false, k_module, __FILE__, __LINE__,
					 "One or more outputs alive, this call will be returned %s",
					 "OBSBasic::StartStreaming");
				liveEnded();
				return;
			}
		}
	}

	// Clears the mark of the previous stream, so that a start failing from here on does not read
	// as a successful one. The two returns above leave the old mark as it was.
	markState(0, 0);

	if (outputHandler->StreamingActive()) {
		log_warn(false, k_module, __FILE__, __LINE__, "Streaming active will cause return %s",
			 "OBSBasic::StartStreaming");
		AbortLiveStart(2, 4, 9005);
		VTOAlertView::critical(this, lookup_text("Output.StreamEncodeError.Title"),
				       lookup_text("live.abort.stream.active"), QDialogButtonBox::Ok,
				       QDialogButtonBox::Ok);
		return;
	}

	// A stream output counts as live until 300 ms after its stop.
	{
		for (BasicOutputHandler *handler :
		     {outputHandler->horizontalHandler(), outputHandler->verticalHandler()}) {
			if (handler && hasStreamOutput(handler->streamOutput)) {
				log_warn(false, k_module, __FILE__, __LINE__,
					 "One or more outputs alive, this call will be returned %s",
					 "OBSBasic::StartStreaming");
				liveEnded();
				return;
			}
		}
	}

	// While disableOutputsRef is set no stream may start, and the refusal is reported as an abort
	// with code 9006 but without an alert.
	if (disableOutputsRef) {
		log_warn(false, k_module, __FILE__, __LINE__, "disableOutputsRef will cause return %s",
			 "OBSBasic::StartStreaming");
		AbortLiveStart(3, 5, 9006);
		return;
	}

	// An account with a broadcast flow needs a broadcast that is ready or active first. Either
	// answer ends this start; Yes only calls SetupBroadcast.
	if (AccountUsesBroadcastFlow() && !broadcastActive && !broadcastReady) {
		const VTOAlertView::ButtonMap buttons{
			{QDialogButtonBox::Yes, lookup_text("Basic.Main.SetupBroadcast")},
			{QDialogButtonBox::No, lookup_text("Close")},
		};
		if (VTOAlertView::information(MainFrame(), lookup_text("Output.NoBroadcast.Title"),
					      lookup_text("Basic.Main.SetupBroadcast"), buttons,
					      QDialogButtonBox::Yes) == QDialogButtonBox::Yes)
			QMetaObject::invokeMethod(this, "SetupBroadcast");
		return;
	}

	emit StreamingPreparing();
	if (sysTrayStream) {
		// Keeps the tray from asking for a second start during the set-up.
		// DisplayStreamStartError, StreamDelayStarting and StreamingStart enable the action again.
		sysTrayStream->setEnabled(false);
		sysTrayStream->setText(lookup_text("Basic.Main.PreparingStream"));
	}

	// The set-up may outlast this window, so the callback holds a guarded pointer and does nothing
	// once the window is gone.
	QPointer<OBSBasic> self(this);
	auto finish = [self](bool ok) {
		if (self)
			self->FinishStreamSetup(ok);
	};
	if (vto_is_dual_output_on()) {
		const auto [horizontal, vertical] = ChooseStreamServices();
		// Nothing qualifies: no callback would ever come.
		if (!horizontal && !vertical) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "No output has a live in dual output, this call will be returned %s",
				 "OBSBasic::StartStreaming");
			FinishStreamSetup(false);
			return;
		}
		// The two flags tell the gate which sides to expect: with a live on the vertical canvas
		// alone they are false and true. Each side gets a callback of its own, while finish is the
		// one shared end of the set-up.
		auto [horizontalDone, verticalDone] =
			streamSetupGate.begin(horizontal != nullptr, vertical != nullptr, finish);
		auto futures = outputHandler->SetupStreaming(horizontal, horizontalDone, vertical, verticalDone);
		// Kept for mainViewCloseEvent, which postpones the close while either future is valid but
		// not ready.
		setupStreamingFutures[0] = futures.first;
		setupStreamingFutures[1] = futures.second;
		return;
	}

	// A single output expects the horizontal side only, so just the first callback of the gate is
	// used and the vertical service and callback stay null.
	auto futures = outputHandler->SetupStreaming(GetService(), streamSetupGate.begin(true, false, finish).first,
						     nullptr, nullptr);
	setupStreamingFutures[0] = futures.first;
	setupStreamingFutures[1] = futures.second;
}

void OBSBasic::FinishStreamSetup(bool ok)
{
	// A set-up the close gave up on finished late: nothing starts any more.
	if (closing) {
		log_warn(false, "main/main-frame", __FILE__, __LINE__,
			 "stream set-up finished while closing; not started");
		return;
	}
	if (!ok) {
		// Aborting comes before the error display, whose alert waits for the user.
		AbortLiveStart(4, 6, 9024);
		DisplayStreamStartError();
		return;
	}

	// Plug-ins hear of the start, and the project is saved, before any output is told to start. If
	// the start then fails, the StreamingStarting signal is followed by StreamingStopped(false)
	// from DisplayStreamStartError.
	OnEvent(OBS_FRONTEND_EVENT_STREAMING_STARTING);
	SaveProject();
	emit StreamingStarting(autoStartBroadcast);
	set_tray(sysTrayStream, "Basic.Main.Connecting");

	// The services are chosen afresh, because a canvas may have lost or gained its live since
	// StartStreaming asked.
	const auto [horizontal, vertical] = ChooseStreamServices();
	if (!outputHandler || !outputHandler->StartStreaming(horizontal, vertical)) {
		AbortLiveStart(5, 7, 9007);
		DisplayStreamStartError();
		return;
	}
	// With autoStartBroadcast off the broadcast stays inactive although the stream runs, until
	// BroadcastActionTriggered starts it.
	if (autoStartBroadcast) {
		emit BroadcastStreamStarted(autoStopBroadcast);
		broadcastActive = true;
	}
	markState(0, 1);
}

void OBSBasic::DisplayStreamStartError()
{
	BasicOutputHandler *handler = outputHandler ? outputHandler->horizontalHandler() : nullptr;
	// The handler's lastError is used as a lookup key for the text; an empty one, or no handler at
	// all, gives the generic message.
	const QString message = handler && !handler->lastError.empty() ? lookup_text(handler->lastError.c_str())
								       : lookup_text("Output.StartFailedGeneric");
	// The signal and the tray reset go ahead of the alert, so that the controls offer a start
	// again while it is still open.
	emit StreamingStopped(false);
	set_tray(sysTrayStream, "Basic.Main.StartStreaming", true);
	VTOAlertView::critical(this, lookup_text("Output.StartStreamFailed"), message, QDialogButtonBox::Ok,
			       QDialogButtonBox::Ok);
}

// Asks at most one question after the check for sources. A bandwidth test takes precedence: with
// both bwtest and WarnBeforeStartingStream set, only the test question appears. With the main
// frame hidden nothing more is asked and the answer is true.
bool OBSBasic::startStreamingCheck()
{
	if (!UIValidation::NoSourcesConfirmation(this))
		return false;
	obs_service_t *current = GetService();
	// obs_service_get_settings hands out a reference of its own, which the auto-release holder
	// drops on return.
	OBSDataAutoRelease settings = current ? obs_service_get_settings(current) : nullptr;
	const bool visible = MainFrame() && MainFrame()->isVisible();
	auto ask = [this](const char *title, const char *text) {
		return alert_question_with_buttons(this, lookup_text(title), lookup_text(text),
						   QDialogButtonBox::Yes | QDialogButtonBox::No,
						   QDialogButtonBox::No) == QDialogButtonBox::Yes;
	};
	if (settings && obs_data_get_bool(settings, "bwtest") && visible)
		return ask("ConfirmBWTest.Title", "ConfirmBWTest.Text");
	if (global_flag("WarnBeforeStartingStream") && visible)
		return ask("ConfirmStart.Title", "ConfirmStart.Text");
	return true;
}

// True means the stop may go on, also when nothing is streaming. Only a visible frame with the
// warning switched on leads to a question, and No is its default.
bool OBSBasic::stopStreamingCheck()
{
	if (!StreamingActive())
		return true;
	if (global_flag("WarnBeforeStoppingStream") && MainFrame() && MainFrame()->isVisible())
		return alert_question_with_buttons(this, lookup_text("ConfirmStop.Title"),
						   lookup_text("ConfirmStop.Text"),
						   QDialogButtonBox::Yes | QDialogButtonBox::No,
						   QDialogButtonBox::No) == QDialogButtonBox::Yes;
	return true;
}

// One action both starts and stops: while the handlers stream it asks for a user stop, otherwise
// it goes through the checks and calls StartStreaming. Unlike startStreamingCheck, it also has the
// stream settings checked.
void OBSBasic::StreamActionTriggered()
{
	if (refuse_without_outputs(outputHandler.get(), "OBSBasic::StreamActionTriggered"))
		return;
	if (outputHandler && outputHandler->StreamingActive()) {
		if (global_flag("WarnBeforeStoppingStream") && isVisible() &&
		    alert_question_with_buttons(this, lookup_text("ConfirmStop.Title"), lookup_text("ConfirmStop.Text"),
						QDialogButtonBox::Yes | QDialogButtonBox::No,
						QDialogButtonBox::No) == QDialogButtonBox::No)
			return;
		StopStreaming(true);
		return;
	}

	if (!UIValidation::NoSourcesConfirmation(this))
		return;
	obs_service_t *current = GetService();
	// An external account skips the check of the stream settings. For the others, ShowSettings and
	// CancelStart both end this attempt; after changing the settings the user has to trigger the
	// action again.
	if (!auth || !auth->external()) {
		switch (UIValidation::CheckStreamSettings(this, OBSService(current))) {
		case StreamSettingsChoice::ShowSettings:
			on_action_Settings_triggered();
			return;
		case StreamSettingsChoice::CancelStart:
			return;
		case StreamSettingsChoice::Proceed:
			break;
		}
	}

	bool confirm = global_flag("WarnBeforeStartingStream");
	bool bwtest = false;
	if (auth) {
		OBSDataAutoRelease settings = current ? obs_service_get_settings(current) : nullptr;
		bwtest = settings && obs_data_get_bool(settings, "bwtest");
		// The start opens the broadcast set-up instead: nothing to confirm.
		if (auth->broadcastFlow() && !broadcastReady)
			confirm = confirm && broadcastActive;
	}

	// The test question replaces the ordinary confirmation, so this branch returns whatever the
	// answer was.
	if (bwtest && isVisible()) {
		if (VTOAlertView::question(this, lookup_text("ConfirmBWTest.Title"), lookup_text("ConfirmBWTest.Text"),
					   QDialogButtonBox::Yes | QDialogButtonBox::No,
					   QDialogButtonBox::NoButton) != QDialogButtonBox::No)
			StartStreaming();
		return;
	}
	// A hidden window cannot sensibly ask, so the stream starts without a question, even when the
	// warning is on.
	if (!confirm || !isVisible()) {
		StartStreaming();
		return;
	}
	if (VTOAlertView::question(this, lookup_text("ConfirmStart.Title"), lookup_text("ConfirmStart.Text"),
				   QDialogButtonBox::Yes | QDialogButtonBox::No,
				   QDialogButtonBox::No) != QDialogButtonBox::No)
		StartStreaming();
}

// The common end of user stops and forced stops. The outputs are only asked to stop here; the
// StreamingStop event reports when they have done so.
void OBSBasic::StopStreamingOutputs(bool emitReady, bool force)
{
	SaveProject();
	// A stop is forced on request, during exit, or when an earlier stop is still under way, so
	// asking twice ends a stream that is slow to stop. The 2 stands where StopStreamingOutput
	// passes 0 or 1 for a single side.
	if (outputHandler && outputHandler->StreamingActive())
		outputHandler->StopStreaming(force || streamingStopping || stoppingForExit, 2);

	// A broadcast that was to be started by hand and never was is dropped, and both automatic
	// switches return to true. With autoStopBroadcast off and the broadcast active, neither this
	// block nor the next applies: the broadcast stays active after the stream has stopped.
	if (!autoStartBroadcast && !broadcastActive) {
		autoStartBroadcast = true;
		autoStopBroadcast = true;
		broadcastActive = false;
		broadcastReady = false;
	}
	if (autoStopBroadcast) {
		broadcastActive = false;
		broadcastReady = false;
	}
	if (emitReady)
		emit BroadcastStreamReady(broadcastReady);
	OnDeactivate();
}

// Each "Keep" switch matters only when its "while streaming" switch is on. The direct connection
// makes the stops run before this method returns.
void OBSBasic::StreamStopFollowUp()
{
	// The recording half of the window may not be there: reach it by name.
	if (global_flag("RecordWhenStreaming") && !global_flag("KeepRecordingWhenStreamStops"))
		QMetaObject::invokeMethod(this, "StopRecording", Qt::DirectConnection);
	if (global_flag("ReplayBufferWhileStreaming") && !global_flag("KeepReplayBufferStreamStops"))
		QMetaObject::invokeMethod(this, "StopReplayBuffer", Qt::DirectConnection);
}

// True is a request to stop, which may play the outro first; false comes from StreamingStop, after
// the outputs have ended, and only clears up.
void OBSBasic::StopStreaming(bool userStop)
{
	if (refuse_without_outputs(outputHandler.get(),
				   userStop ? "OBSBasic::StopStreaming(user)" : "OBSBasic::StopStreaming"))
		return;
	removeWatermark();
	if (userStop) {
		// A second stop while the outro plays ends it now: its end stops.
		if (std::shared_ptr<VTOOutro> playing = outro; playing && playing->isStarted()) {
			// The local copy of the shared pointer keeps the outro alive during this call, even if
			// the member is reset meanwhile.
			playing->stop();
			return;
		}
		// When an outro starts, the outputs keep streaming under it, and both the stop and the
		// follow-up are left for later.
		if (StreamingActive() && StartOutro())
			return;
		StopStreamingOutputs(true);
	} else if (outro && outro->isStarted()) {
		// The stream ended under the outro: nothing is left to stop.
		outro.reset();
	}
	// One user stop can come here twice, first on the request and again from StreamingStop, so the
	// slots called must cope with a recording or replay buffer that is already stopping.
	StreamStopFollowUp();
}

void OBSBasic::StopStreaming()
{
	StopStreaming(true);
}

// Type 0 is the horizontal output and 1 the vertical one. A side is stopped alone only while the
// other one streams: with both running, 0 leaves the vertical stream up. If the other side is
// idle, this would end the whole stream, so the full user stop runs, outro included.
void OBSBasic::StopStreamingOutput(int outputType)
{
	if (!outputHandler)
		return;
	BasicOutputHandler *horizontal = outputHandler->horizontalHandler();
	BasicOutputHandler *vertical = outputHandler->verticalHandler();
	switch (outputType) {
	case 0:
		if (vertical && vertical->StreamingActive())
			outputHandler->StopStreaming(false, 0);
		else
			StopStreaming(true);
		break;
	case 1:
		if (horizontal && horizontal->StreamingActive())
			outputHandler->StopStreaming(false, 1);
		else
			StopStreaming(true);
		break;
	default:
		break;
	}
}

// Goes straight to the outputs with force set, without the outro that StopStreaming(true) may play
// first.
void OBSBasic::ForceStopStreaming()
{
	if (refuse_without_outputs(outputHandler.get(), "OBSBasic::ForceStopStreaming"))
		return;
	StopStreamingOutputs(true, true);
	StreamStopFollowUp();
}

// The same action first starts a manual broadcast and later ends it. With both automatic switches
// off, the first call turns autoStartBroadcast on and returns; the next one therefore falls
// through to the stop. With both switches on it does nothing.
void OBSBasic::BroadcastActionTriggered()
{
	if (refuse_without_outputs(outputHandler.get(), "OBSBasic::BroadcastActionTriggered"))
		return;
	if (!broadcastReady || (!broadcastActive && !StreamingActive()))
		return;
	if (!autoStartBroadcast) {
		broadcastActive = true;
		autoStartBroadcast = true;
		emit BroadcastStreamStarted(autoStopBroadcast);
		return;
	}
	if (!autoStopBroadcast) {
		// The flags are reset before StopStreaming, because StopStreamingOutputs reads them and
		// announces broadcastReady.
		broadcastActive = false;
		broadcastReady = false;
		autoStopBroadcast = true;
		StopStreaming(true);
		emit BroadcastStreamReady(broadcastReady);
		emit BroadcastFlowEnabled(true);
	}
}

void OBSBasic::StreamDelayStarting(int seconds, int verticalSeconds)
{
	emit OutputEventReceived(QStringLiteral("StreamDelayStarting"), {seconds, verticalSeconds});
	// True marks a start that is still in its delay; StreamingStart emits false. The window
	// already goes live here, so the tray can stop the stream during the delay.
	emit StreamingStarted(true);
	set_tray(sysTrayStream, "Basic.Main.StopStreaming", true);
	enterLiveUiState();
	OnActivate();
}

void OBSBasic::StreamDelayStopping(int seconds, int verticalSeconds)
{
	emit OutputEventReceived(QStringLiteral("StreamDelayStopping"), {seconds, verticalSeconds});
	emit StreamingStopped(true);
	// The tray offers a new start while the delayed stop is still running out.
	set_tray(sysTrayStream, "Basic.Main.StartStreaming", true);
	OnEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPING);
}

void OBSBasic::StreamingStart()
{
	emit OutputEventReceived(QStringLiteral("StreamingStart"), {});
	emit StreamingStarted(false);
	if (outputHandler) {
		// The output that streams: the horizontal one, or the vertical one alone.
		BasicOutputHandler *horizontal = outputHandler->horizontalHandler();
		BasicOutputHandler *vertical = outputHandler->verticalHandler();
		BasicOutputHandler *streaming = horizontal && horizontal->StreamingActive() ? horizontal
						: vertical && vertical->StreamingActive()   ? vertical
											    : horizontal;
		// May be null, also when a handler exists. The holder releases its reference at the end of
		// this block, after both status bars have been given the output.
		OBSOutputAutoRelease output = streaming ? streaming->StreamingOutput() : nullptr;
		if (OBSFrameStatusBar *bar = frameStatusBar())
			bar->StreamStarted(output);
		ui->statusbar->TrackStreamOutput(output);
	}
	set_tray(sysTrayStream, "Basic.Main.StopStreaming", true);
	if (auto *youtube = qobject_cast<YouTubeAppDock *>(youTubeAppDock.data());
	    youtube && YouTubeAppDock::IsYouTubeServiceSelected())
		youtube->OnStreamingStarted();
	// Plug-ins hear that the stream has started before the recording and the replay buffer are
	// started below.
	OnEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED);
	enterLiveUiState();
	OnActivate();

	const bool recordToo = global_flag("RecordWhenStreaming");
	log_info(false, k_module, __FILE__, __LINE__, "setting [RecordWhenStreaming] checked: %d", recordToo);
	if (recordToo) {
		log_info(false, k_module, __FILE__, __LINE__, "Start recording with streaming.");
		QMetaObject::invokeMethod(this, "StartRecording", Qt::DirectConnection);
	}
	if (global_flag("ReplayBufferWhileStreaming"))
		QMetaObject::invokeMethod(this, "StartReplayBuffer", Qt::DirectConnection);
	blog(LOG_INFO, "==== Streaming Start ===============================================");
	configureWatermark();
}

void OBSBasic::StreamStopping()
{
	emit OutputEventReceived(QStringLiteral("StreamStopping"), {});
	emit StreamingStopping();
	set_tray(sysTrayStream, "Basic.Main.StoppingStreaming");
	// Until StreamingStop clears this, a further call to StopStreamingOutputs forces the stop.
	streamingStopping = true;
	OnEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPING);
}

void OBSBasic::StreamingStop(int code, const QString &lastError, int verticalCode, const QString &verticalLastError)
{
	emit OutputEventReceived(QStringLiteral("StreamingStop"), {code, lastError, verticalCode, verticalLastError});
	// During exit only the relayed signal above goes out: the interface is left alone and plug-ins
	// get no event for this stop.
	if (vto_get_app_exiting())
		return;

	if (OBSFrameStatusBar *bar = frameStatusBar())
		bar->StreamStopped();
	// Followed past its end, the stream would count time and retries on.
	ui->statusbar->UntrackStreamOutput();
	emit StreamingStopped(false);
	set_tray(sysTrayStream, "Basic.Main.StartStreaming", true);

	// A normal end, an unsupported format and a full disk are not reported as an aborted live;
	// another code, such as OBS_OUTPUT_DISCONNECTED, is. Only the horizontal code is looked at
	// here.
	if (code != OBS_OUTPUT_SUCCESS && code != OBS_OUTPUT_UNSUPPORTED && code != OBS_OUTPUT_NO_SPACE) {
		reportLiveAbort(6, 8, code, {{"errorCode", code}});
	}

	// Cleared before the plug-ins get their event, so that a stream started in answer to it does
	// not have its first stop forced.
	streamingStopping = false;
	if (auto *youtube = qobject_cast<YouTubeAppDock *>(youTubeAppDock.data());
	    youtube && YouTubeAppDock::IsYouTubeServiceSelected())
		youtube->OnStreamingStopped();
	OnEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED);
	leaveLiveUiState();
	OnDeactivate();
	blog(LOG_INFO, "==== Streaming Stop ================================================");

	// Each side shows its own failure, once the window has left its live state.
	showStreamOutputFailure(code, lastError, false);
	showStreamOutputFailure(verticalCode, verticalLastError, true);

	if (!broadcastActive)
		emit BroadcastFlowEnabled(AccountUsesBroadcastFlow());
	// False, because the outputs have already ended: only the watermark, an outro still playing
	// and the follow-up remain to be dealt with.
	StopStreaming(false);
}

void OBSBasic::StreamReconnecting(int seconds)
{
	emit OutputEventReceived(QStringLiteral("StreamReconnecting"), {seconds});
}

void OBSBasic::StreamReconnected()
{
	emit OutputEventReceived(QStringLiteral("StreamReconnected"), {});
}

void OBSBasic::ApplyLaunchOutputSwitches()
{
	if (launch_switches::safe_mode)
		return;
	if (launch_switches::start_streaming) {
		// Cleared before the call is queued, so that running this method again does not start a
		// second stream.
		launch_switches::start_streaming = false;
		log_info(false, "main/main-frame", __FILE__, __LINE__, "Starting stream due to command line parameter");
		// Queued, so that the start, which may open dialogs, runs from the event loop and not
		// inside this call.
		QMetaObject::invokeMethod(this, "StartStreaming", Qt::QueuedConnection);
	}
	if (launch_switches::start_virtual_camera) {
		launch_switches::start_virtual_camera = false;
		QMetaObject::invokeMethod(this, "StartVirtualCam", Qt::QueuedConnection);
	}
}
