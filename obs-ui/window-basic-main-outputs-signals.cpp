// The outputs' libobs signals, raised on libobs threads: flags, log records,
// the running-output count, and the relay to the UI thread by name.

#include "window-basic-main-outputs.hpp"

#include "studio-window.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vto-obs.h>

#include <QMetaObject>
#include <QString>

namespace {

constexpr const char *k_module = "main/output";

// libobs hands back the data pointer given when the signal was connected. The cast is unchecked,
// so a callback connected with anything but the handler would misread memory.
BasicOutputHandler *handler_of(void *data)
{
	return static_cast<BasicOutputHandler *>(data);
}

// Calls a slot of the relay target by name, with the handler's sender as first argument, so the
// slot needs that parameter first and then the types given in Q_ARG, in the same order. Qt matches
// them at run time, so a renamed slot or changed parameter still compiles and the call then fails.
template<typename... Args>
void relay(BasicOutputHandler *handler, const char *slot, Qt::ConnectionType type, Args... args)
{
	QObject *target = handler->relayTarget.data();
	// With no target the event is dropped, while flags, logs and counts set by the caller stay in
	// place.
	if (!target)
		return;
	// With AutoConnection the slot runs at once if the target lives in the calling thread; from
	// another thread it is queued with copies of its arguments.
	QMetaObject::invokeMethod(target, slot, type, Q_ARG(OutputEventSender, handler->sender()), args...);
}

// Each +1 needs exactly one -1 for the same run of an output. Streams are counted in
// OBSStreamStarting, the other outputs in their start callback, and all of them are taken off in
// their stop callback.
void count(obs_output_t *output, int step)
{
	with_studio_window([&](OBSBasic &window) { window.changeOutputCount(output, step); });
}

// Runs fn on the UI thread while the handler (its timer) still exists.
void on_ui_thread(BasicOutputHandler *handler, std::function<void()> fn)
{
	// The timer is the context object of the posted call. The exit check sits inside the lambda,
	// so it is made when fn is about to run and not when it was posted.
	vto_async_invoke(&handler->keyframeTimer, [fn = std::move(fn)] {
		if (!vto_get_app_exiting())
			fn();
	});
}

// Gives an empty string for a null output or id, so the result can go straight into a %s. The text
// is not copied and still belongs to libobs.
const char *output_id(obs_output_t *output)
{
	const char *id = output ? obs_output_get_id(output) : nullptr;
	return id ? id : "";
}

const char *output_name(obs_output_t *output)
{
	const char *name = output ? obs_output_get_name(output) : nullptr;
	return name ? name : "";
}

// Null and empty text both become "none", so a log line shows plainly that no error text was
// given.
const char *text_or_none(const char *text)
{
	return text && *text ? text : "none";
}

void log_started(obs_output_t *output, const char *stats)
{
	log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, {{"outputStats", stats}},
	       "[Output] %s :'%s' started.", output_id(output), output_name(output));
}

// Code 0 means a normal stop and is logged as information with the normal text; other codes give a
// warning with the error's name as an extra field. longForm adds the error message and is used by
// streams and recordings, while replay buffer and virtual camera pass null and the short form.
void log_stopped(obs_output_t *output, int code, const char *lastError, const char *normal, const char *abnormal,
		 bool longForm)
{
	if (code == 0) {
		log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, {{"outputStats", normal}},
		       "[Output] %s :'%s' successfully stopped.", output_id(output), output_name(output));
		return;
	}
	const vto_log_fields_t fields = {{"outputStats", abnormal}, {"outputExceptionStats", output_error_name(code)}};
	if (longForm)
		log_ex(false, VTO_LOG_WARN, k_module, __FILE__, __LINE__, fields,
		       "[Output] %s :'%s' unexpected stopped due to error %d('%s'), msg '%s'.", output_id(output),
		       output_name(output), code, output_error_name(code), text_or_none(lastError));
	else
		log_ex(false, VTO_LOG_WARN, k_module, __FILE__, __LINE__, fields,
		       "[Output] %s :'%s' unexpected stopped due to error %d('%s').", output_id(output),
		       output_name(output), code, output_error_name(code));
}

void log_encoder_state(obs_output_t *output, const char *type, int code, const char *lastError, vto_log_level_t level)
{
	// An output without a video encoder, or no output, leaves no encoder record.
	obs_encoder_t *encoder = output ? obs_output_get_video_encoder(output) : nullptr;
	if (!encoder)
		return;
	// Kept in a local because the field list takes a plain char pointer, which must stay valid
	// until log_ex returns.
	const std::string codeText = std::to_string(code);
	const char *id = obs_encoder_get_id(encoder);
	log_ex(false, level, k_module, __FILE__, __LINE__,
	       {{"encoderID", id},
		{"outputType", type},
		{"errorCode", codeText.c_str()},
		{"last_error", text_or_none(lastError)}},
	       "Send state of encoder %p %s, '%s' (%d)", static_cast<void *>(encoder), id, text_or_none(lastError),
	       code);
}

// Pairs the output's frame total with the time it was read, so that a later reading can be set
// against it. The steady clock is not moved by changes of the system time. A null output counts as
// 0 frames.
BasicOutputHandler::FrameMark mark_of(obs_output_t *output)
{
	return {output ? static_cast<int64_t>(obs_output_get_total_frames(output)) : 0,
		std::chrono::steady_clock::now()};
}

obs_output_t *output_param(calldata_t *params)
{
	return static_cast<obs_output_t *>(calldata_ptr(params, "output"));
}

// Returns the error text as a QString, which can travel with a queued call. The raw pointer points
// into the signal's own data, so it may be used for logging within the callback but must not be
// kept after it. A missing text gives a null QString.
QString last_error_param(calldata_t *params, const char **raw = nullptr)
{
	const char *text = calldata_string(params, "last_error");
	if (raw)
		*raw = text;
	return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// First signal of a stream: the output is counted and listed here, before the connection is up, so
// OBSStartStreaming must not count it again. Both steps are undone in OBSStopStreaming.
void OBSStreamStarting(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	obs_output_t *output = output_param(params);
	count(output, 1);
	with_studio_window([&](OBSBasic &window) { window.addStreamOutput(output); });

	// The delay is in seconds. With 0 the rest is skipped and the next news for the UI is
	// StreamingStart; with 20 the UI gets StreamDelayStarting(20) and the timer starts ticking
	// every 2000 ms.
	const int delay = static_cast<int>(obs_output_get_active_delay(output));
	if (delay == 0)
		return;
	handler->delayActive = true;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set delayActive=%d, output=%p", "OBSStreamStarting", 1,
		 static_cast<void *>(output));
	relay(handler, "StreamDelayStarting", Qt::AutoConnection, Q_ARG(int, delay));
	// A Qt timer may be started and stopped only in the thread it lives in, so this callback has
	// to hand the call over.
	on_ui_thread(handler, [handler] { handler->keyframeTimer.start(2000); });
}

void OBSStartStreaming(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	obs_output_t *output = output_param(params);
	if (obs_encoder_t *encoder =
		    handler->streamOutput ? obs_output_get_video_encoder(handler->streamOutput) : nullptr)
		log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
		       {{"encoderID", obs_encoder_get_id(encoder)}, {"outputType", "stream"}},
		       "Stream output started (output: %p)", static_cast<void *>(output));
	log_started(output, "Streaming Started");
	// Marks the frame total at the start of this run; OBSStopStreaming takes a new mark at the
	// end.
	if (handler->streamOutput)
		handler->streamFrames = mark_of(handler->streamOutput);
	handler->streamingActive = true;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set streamingActive=%d, output=%p", "OBSStartStreaming", 1,
		 static_cast<void *>(output));
	// Slot 1 is for the vertical handler and slot 0 for the other, so one stream stopping does not
	// clear the other's flag.
	output_activity().streaming[handler->vertical ? 1 : 0].exchange(true);
	relay(handler, "StreamingStart", Qt::AutoConnection);
	// Ends the ticking that OBSStreamStarting may have begun for a delayed stream. Without a delay
	// the timer was not started there and stopping it changes nothing.
	on_ui_thread(handler, [handler] { handler->keyframeTimer.stop(); });
}

void OBSStreamStopping(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	obs_output_t *output = output_param(params);
	const int delay = static_cast<int>(obs_output_get_active_delay(output));
	// A delayed output still has to send what it holds back, so the UI is told the number of
	// seconds; without a delay it gets the plain stopping event. The flags stay set until the stop
	// signal arrives.
	if (delay)
		relay(handler, "StreamDelayStopping", Qt::AutoConnection, Q_ARG(int, delay));
	else
		relay(handler, "StreamStopping", Qt::AutoConnection);
	on_ui_thread(handler, [handler] { handler->keyframeTimer.stop(); });
}

void OBSStopStreaming(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	const int code = static_cast<int>(calldata_int(params, "code"));
	const char *rawError = nullptr;
	const QString lastError = last_error_param(params, &rawError);
	obs_output_t *output = output_param(params);
	// Set before the logging and UI work, so that code testing this flag sees the stop as early as
	// possible.
	handler->streamStopSeen = true;

	on_ui_thread(handler, [output] {
		OBSBasic *basic = studio_window();
		if (!basic)
			return;
		// The output leaves the window's list 300 ms after this reaches the UI thread. The window
		// is the timer's context, so Qt drops the call if the window is destroyed first, and exit
		// is tested again because it may begin during the wait.
		QTimer::singleShot(300, basic, [basic, output] {
			if (!vto_get_app_exiting())
				basic->removeStreamOutput(output);
		});
	});

	// A failed stop adds a record about the encoder; log_stopped picks the level and text from the
	// code by itself.
	if (code != 0) {
		log_encoder_state(handler->streamOutput, "stream", code, rawError, VTO_LOG_WARN);
		log_stopped(output, code, rawError, "Streaming Normally Stopped", "Streaming Abnormal Stopped", true);
	} else {
		log_stopped(output, code, rawError, "Streaming Normally Stopped", "Streaming Abnormal Stopped", true);
	}

	handler->streamFrames = mark_of(handler->streamOutput);
	handler->streamingActive = false;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set streamingActive=%d, output=%p", "OBSStopStreaming", 0,
		 static_cast<void *>(output));
	// Both flags describe a single run. SimpleOutput::StartStreaming reads multitrackVideoActive
	// to decide on the archive track, so a value left over from this run would affect the next
	// one.
	handler->delayActive = false;
	handler->multitrackVideoActive = false;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set delayActive=%d", "OBSStopStreaming", 0);
	output_activity().streaming[handler->vertical ? 1 : 0].exchange(false);
	// Counted before the relay, so the UI sees the count of after the stop.
	count(output, -1);
	relay(handler, "StreamingStop", Qt::AutoConnection, Q_ARG(int, code), Q_ARG(QString, lastError));
}

void OBSStartRecording(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	obs_output_t *output = output_param(params);
	// Looks at the handler's file output, which has no video encoder when the output encodes by
	// itself, as the lossless one does; then this record is left out.
	if (obs_encoder_t *encoder = handler->fileOutput ? obs_output_get_video_encoder(handler->fileOutput) : nullptr)
		log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
		       {{"encoderID", obs_encoder_get_id(encoder)}, {"outputType", "record"}},
		       "Record output started (output: %p)", static_cast<void *>(output));
	log_started(output, "Recording Started");
	if (handler->fileOutput)
		handler->recordFrames = mark_of(handler->fileOutput);
	handler->recordingActive = true;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set recordingActive=%d, output=%p", "OBSStartRecording", 1,
		 static_cast<void *>(output));
	output_activity().recording.exchange(true);
	count(output, 1);
	relay(handler, "RecordingStart", Qt::AutoConnection);
}

void OBSRecordStopping(void *data, calldata_t *)
{
	relay(handler_of(data), "RecordStopping", Qt::AutoConnection);
}

void OBSStopRecording(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	const int code = static_cast<int>(calldata_int(params, "code"));
	const char *rawError = nullptr;
	const QString lastError = last_error_param(params, &rawError);
	obs_output_t *output = output_param(params);
	// SimpleOutput::StartRecording passes this flag to StartOutput together with the file output.
	handler->recordStopSeen = true;
	if (code != 0)
		log_encoder_state(handler->fileOutput, "record", code, rawError, VTO_LOG_INFO);
	log_stopped(output, code, rawError, "Recording Normally Stopped", "Recording Abnormal Stopped", true);

	handler->recordFrames = mark_of(handler->fileOutput);
	handler->recordingActive = false;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set recordingActive=%d, output=%p", "OBSStopRecording", 0,
		 static_cast<void *>(output));
	output_activity().recording.exchange(false);
	// Cleared together with the recording flag, so a recording stopped while paused does not leave
	// the paused state behind.
	output_activity().recordingPaused.exchange(false);
	count(output, -1);
	relay(handler, "RecordingStop", Qt::AutoConnection, Q_ARG(int, code), Q_ARG(QString, lastError));
}

void OBSRecordFileChanged(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	const char *next = calldata_string(params, "next_file");
	// The exchange stores the new file and returns the one just completed in a single step. If the
	// stored path is a.mkv and next_file is b.mkv, the UI is told a.mkv and b.mkv is kept for the
	// next change. A missing next_file stores an empty path.
	const std::string finished = handler->lastRecordingPath.exchange(next ? next : "");
	relay(handler, "RecordingFileChanged", Qt::AutoConnection, Q_ARG(QString, QString::fromStdString(finished)));
}

void OBSStartReplayBuffer(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	obs_output_t *output = output_param(params);
	log_started(output, "ReplayBuffer Started");
	handler->replayBufferActive = true;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set replayBufferActive=%d, output=%p",
		 "OBSStartReplayBuffer", 1, static_cast<void *>(output));
	output_activity().replayBuffer.exchange(true);
	count(output, 1);
	relay(handler, "ReplayBufferStart", Qt::AutoConnection);
}

void OBSReplayBufferStopping(void *data, calldata_t *)
{
	relay(handler_of(data), "ReplayBufferStopping", Qt::AutoConnection);
}

void OBSStopReplayBuffer(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	const int code = static_cast<int>(calldata_int(params, "code"));
	obs_output_t *output = output_param(params);
	// The counterpart of recordStopSeen: StartReplayBuffer hands it to StartOutput with the replay
	// buffer.
	handler->replayStopSeen = true;
	log_stopped(output, code, nullptr, "ReplayBuffer Normally Stopped", "ReplayBuffer Abnormal Stopped", false);
	handler->replayBufferActive = false;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set replayBufferActive=%d, output=%p", "OBSStopReplayBuffer",
		 0, static_cast<void *>(output));
	output_activity().replayBuffer.exchange(false);
	count(output, -1);
	relay(handler, "ReplayBufferStop", Qt::AutoConnection, Q_ARG(int, code));
}

// Reports the result of one save. The replay buffer goes on running, so neither its active flag
// nor the output count changes.
void OBSReplayBufferSaved(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	const int code = static_cast<int>(calldata_int(params, "code"));
	const char *rawError = calldata_string(params, "last_error");
	obs_output_t *output = output_param(params);
	// If the signal carries no output, the handler's own replay buffer supplies the id and name
	// for the log.
	if (!output)
		output = handler->replayBuffer;
	// Both messages use the wording of a stop; the outputStats field is what tells a save from a
	// stop in the log.
	if (code != 0) {
		log_ex(false, VTO_LOG_WARN, k_module, __FILE__, __LINE__,
		       {{"outputStats", "ReplayBuffer Abnormal Saved"},
			{"outputExceptionStats", output_error_name(code)}},
		       "[Output] %s :'%s' unexpected stopped due to error %d('%s'), msg '%s'.", output_id(output),
		       output_name(output), code, output_error_name(code), text_or_none(rawError));
	} else {
		log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
		       {{"outputStats", "ReplayBuffer Normally Saved"}}, "[Output] %s :'%s' successfully stopped.",
		       output_id(output), output_name(output));
	}
	// Queued in every case, so the slot runs from the event loop after this callback has returned,
	// even if the target lives in this thread.
	relay(handler, "ReplayBufferSaved", Qt::QueuedConnection);
}

void OBSStartVirtualCam(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	obs_output_t *output = output_param(params);
	log_started(output, "VirtualCam Started");
	handler->virtualCamActive = true;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set virtualCamActive=%d, output=%p", "OBSStartVirtualCam", 1,
		 static_cast<void *>(output));
	output_activity().virtualCam.exchange(true);
	count(output, 1);
	relay(handler, "OnVirtualCamStart", Qt::AutoConnection);
}

// Follows the order of the other stop callbacks: log, clear the flags, take the output off the
// count, then tell the UI, whose slot thus finds the state already settled.
void OBSStopVirtualCam(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	const int code = static_cast<int>(calldata_int(params, "code"));
	obs_output_t *output = output_param(params);
	log_stopped(output, code, nullptr, "VirtualCam Normally Stopped", "VirtualCam Abnormal Stopped", false);
	handler->virtualCamActive = false;
	log_info(false, k_module, __FILE__, __LINE__, "%s: set virtualCamActive=%d, output=%p", "OBSStopVirtualCam", 0,
		 static_cast<void *>(output));
	output_activity().virtualCam.exchange(false);
	count(output, -1);
	relay(handler, "OnVirtualCamStop", Qt::AutoConnection, Q_ARG(int, code));
}

void OBSDeactivateVirtualCam(void *data, calldata_t *)
{
	BasicOutputHandler *handler = handler_of(data);
	// Read here: the next run's start waits until this signal has returned.
	const uint64_t run = handler->virtualCamRun.load();
	// The run number is captured by value. If run 3 deactivates and run 4 has begun by the time
	// the UI thread gets here, the call still names run 3.
	on_ui_thread(handler, [handler, run] { handler->RemoveVirtualCamViewOfRun(run); });
}

// A reconnecting stream keeps its flags and its place in the count, since the run has not ended;
// only the UI and the log learn of the wait.
void OBSStreamReconnect(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	const int seconds = static_cast<int>(calldata_int(params, "timeout_sec"));
	log_info(false, k_module, __FILE__, __LINE__, "[Output] %s :'%s' reconnecting in %d s.",
		 output_id(output_param(params)), output_name(output_param(params)), seconds);
	relay(handler, "StreamReconnecting", Qt::AutoConnection, Q_ARG(int, seconds));
}

void OBSStreamReconnectSuccess(void *data, calldata_t *params)
{
	BasicOutputHandler *handler = handler_of(data);
	log_info(false, k_module, __FILE__, __LINE__, "[Output] %s :'%s' reconnected.", output_id(output_param(params)),
		 output_name(output_param(params)));
	relay(handler, "StreamReconnected", Qt::AutoConnection);
}

void BasicOutputHandler::RequestKeyframe()
{
	if (vto_get_app_exiting())
		return;
	// The auto-release holder gives back the reference when the function ends. Without a running
	// stream or a video encoder the request is dropped quietly.
	OBSOutputAutoRelease output = StreamingOutput();
	OBSEncoder encoder = output ? obs_output_get_video_encoder(output) : nullptr;
	if (encoder)
		obs_encoder_set_request_keyframe(encoder, true);
}
