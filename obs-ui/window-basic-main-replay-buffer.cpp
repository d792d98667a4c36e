// Replay buffer control of the main window: the horizontal canvas's replay
// buffer, saving a replay, and the events the output handlers relay.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "replay-save-watch.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-main-output-handlers.hpp"

#include "log/log-wrappers.hpp"

#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOAlertView.h>

namespace {

// The common gate to the replay output: a non-null result means that the handler exists and its
// replayBuffer is set, so callers test one pointer before they use either.
BasicOutputHandler *replay_handler(OBSOutputHandlers *pair)
{
	if (!pair || !*pair)
		return nullptr;
	BasicOutputHandler *handler = pair->horizontalHandler();
	return handler && handler->replayBuffer ? handler : nullptr;
}

} // namespace

bool OBSBasic::ReplayBufferActive()
{
	BasicOutputHandler *handler = replay_handler(outputHandler.get());
	return handler && handler->ReplayBufferActive();
}

void OBSBasic::StartReplayBuffer()
{
	BasicOutputHandler *handler = replay_handler(outputHandler.get());
	// A request while the buffer already runs is ignored, and a nonzero disableOutputsRef refuses
	// the start without a message.
	if (!handler || handler->ReplayBufferActive() || disableOutputsRef)
		return;
	if (!startRecordCheck())
		return;
	if (!OutputPathValid()) {
		OutputPathInvalidMessage();
		return;
	}
	if (LowDiskSpace()) {
		DiskSpaceMessage();
		return;
	}
	if (vto_is_dual_output_on())
		vto_toast_message(vto_toast_info_type(3), lookup_text("Dualoutput.ReplyBuffer.Disable.Tips"), 5000);

	// The checks above come first so that a refused start sends no event and saves nothing. This
	// event goes out before the handler is asked, so listeners can see it even when
	// StartReplayBuffer then returns false; the STARTED event comes from ReplayBufferStart.
	OnEvent(OBS_FRONTEND_EVENT_REPLAY_BUFFER_STARTING);
	SaveProject();
	// The paused flag is read only after a successful start, so a failed one raises no warning.
	if (handler->StartReplayBuffer() && output_activity().recordingPaused.load())
		ShowReplayBufferPauseWarning();
}

void OBSBasic::StopReplayBuffer()
{
	BasicOutputHandler *handler = replay_handler(outputHandler.get());
	if (!handler)
		return;
	// The save here and OnDeactivate at the end also run when the buffer is not active; only the
	// stop itself depends on that.
	SaveProject();
	if (handler->ReplayBufferActive()) {
		// The watch hears of the request before the handler begins to stop, so it knows of it by
		// the time the output reacts.
		if (handler->replaySaveWatch)
			handler->replaySaveWatch->stopRequested();
		// The flag is false on a first request and true once ReplayBufferStopping has run, so the
		// handler can tell a repeated request from the first.
		handler->StopReplayBuffer(replayBufferStopping);
	}
	OnDeactivate();
}

void OBSBasic::ReplayBufferActionTriggered()
{
	log_info(false, "main/main-frame", __FILE__, __LINE__, "%s requested", "OBSBasic::ReplayBufferActionTriggered");
	if (ReplayBufferActive())
		StopReplayBuffer();
	else
		StartReplayBuffer();
}

void OBSBasic::ReplayBufferSave()
{
	log_info(false, "main/main-frame", __FILE__, __LINE__, "%s requested", "OBSBasic::ReplayBufferSave");
	BasicOutputHandler *handler = replay_handler(outputHandler.get());
	if (!handler || !handler->ReplayBufferActive())
		return;
	calldata_t cd = {};
	// This only asks for the save. The written file is reported later, through ReplayBufferSaved.
	proc_handler_call(obs_output_get_proc_handler(handler->replayBuffer), "save", &cd);
	calldata_free(&cd);
	if (handler->replaySaveWatch)
		handler->replaySaveWatch->saveRequested();
}

void OBSBasic::ReplayBufferSaved()
{
	// Listeners get this signal even if the buffer has ended meanwhile; the steps after the check
	// need an active output to ask for the path.
	emit OutputEventReceived(QStringLiteral("ReplayBufferSaved"), {});
	BasicOutputHandler *handler = replay_handler(outputHandler.get());
	if (!handler || !handler->ReplayBufferActive())
		return;

	calldata_t cd = {};
	proc_handler_call(obs_output_get_proc_handler(handler->replayBuffer), "get_last_replay", &cd);
	// The string belongs to cd, so it is copied into path before calldata_free releases it. A
	// missing path is null here and becomes an empty QString.
	const char *raw = calldata_string(&cd, "path");
	const QString path = QString::fromUtf8(raw ? raw : "");
	ShowStatusBarMessage(lookup_text("Basic.StatusBar.ReplayBufferSavedTo").arg(path));
	// Set before the SAVED event goes out, so a listener that reads it gets the new file and not
	// the previous one.
	lastReplay = path.toStdString();
	calldata_free(&cd);

	OnEvent(OBS_FRONTEND_EVENT_REPLAY_BUFFER_SAVED);
	AutoRemux(path);
}

void OBSBasic::ReplayBufferStart()
{
	emit OutputEventReceived(QStringLiteral("ReplayBufferStart"), {});
	emit ReplayBufStarted();
	if (sysTrayReplayBuffer)
		sysTrayReplayBuffer->setText(lookup_text("Basic.Main.StopReplayBuffer"));
	// ReplayBufferStop leaves this flag as it is, so a new run has to clear what the last stop
	// set.
	replayBufferStopping = false;
	OnEvent(OBS_FRONTEND_EVENT_REPLAY_BUFFER_STARTED);
	OnActivate();
	blog(LOG_INFO, "==== Replay Buffer Start ===========================================");
}

void OBSBasic::ReplayBufferStopping()
{
	emit OutputEventReceived(QStringLiteral("ReplayBufferStopping"), {});
	emit ReplayBufStopping();
	if (sysTrayReplayBuffer)
		sysTrayReplayBuffer->setText(lookup_text("Basic.Main.StoppingReplayBuffer"));
	replayBufferStopping = true;
	OnEvent(OBS_FRONTEND_EVENT_REPLAY_BUFFER_STOPPING);
}

void OBSBasic::ReplayBufferStop(int code)
{
	emit OutputEventReceived(QStringLiteral("ReplayBufferStop"), {code});
	emit ReplayBufStopped();
	if (sysTrayReplayBuffer)
		sysTrayReplayBuffer->setText(lookup_text("Basic.Main.StartReplayBuffer"));
	blog(LOG_INFO, "==== Replay Buffer Stop ============================================");
	// Called for each stop code, that of a normal stop included, and before the STOPPED event goes
	// out.
	showReplayBufferFailure(code, QString());
	OnEvent(OBS_FRONTEND_EVENT_REPLAY_BUFFER_STOPPED);
	OnDeactivate();
}

// Does nothing once the user has opted out. The queued call is bound to this window, so Qt drops
// it if the window is destroyed before the event loop gets to it.
void OBSBasic::ShowReplayBufferPauseWarning()
{
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	if (global && config_get_bool(global, "General", "WarnedAboutReplayBufferPausing"))
		return;

	// Raised from inside pause and start slots: the box opens from the event loop.
	QMetaObject::invokeMethod(
		this,
		[this] {
			VTOAlertView view(MainFrame() ? MainFrame() : this, VTOAlertView::IconInformation,
					  lookup_text("Output.ReplayBuffer.PauseWarning.Title"),
					  lookup_text("Output.ReplayBuffer.PauseWarning.Text"), QString(),
					  VTOAlertView::ButtonMap{{QDialogButtonBox::Ok, lookup_text("OK")}},
					  QDialogButtonBox::Ok);
			view.setCheckBoxText(lookup_text("DoNotShowAgain"), false);
			view.exec();
			// Fetched anew because this runs later than the check above, and after a modal box
			// that may have stayed open for long.
			config_t *config = App() ? App()->GlobalConfig() : nullptr;
			// The result of exec() is not looked at: a ticked box counts however the view was
			// closed.
			if (config && view.isCheckBoxChecked()) {
				config_set_bool(config, "General", "WarnedAboutReplayBufferPausing", true);
				config_save_safe(config, "tmp", nullptr);
			}
		},
		Qt::QueuedConnection);
}
