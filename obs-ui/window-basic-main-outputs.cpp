/*
 * Creates a handler's outputs, shares them through slots, runs the virtual camera and tears
 * everything down in a fixed order. An output lives in a HandlerOutput, which owns one reference,
 * while an OutputSet holds another and hands out more on request. For streaming, the output type
 * is chosen first, multitrack gets the first try, and a callback sets up the ordinary output if
 * that declines. Teardown ends the camera and cuts the signals before the remaining outputs are
 * released.
 */
#include "window-basic-main-outputs.hpp"

#include "engine-helpers.hpp"
#include "locale.hpp"
#include "multitrack-video-output.hpp"
#include "output-file-names.hpp"
#include "output-helpers.hpp"
#include "replay-save-watch.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"
#include "studio-window.hpp"

#include <libwidgetkit/VTOAlertView.h>

#include <cstring>
#include <map>
#include <thread>

namespace {

constexpr const char *k_module = "main/output";
constexpr const char *k_vcam_id = "virtualcam_output";

// Registers the types with Qt so that they can travel through queued calls; this happens when the
// program's static data is set up.
const int registered_handler_type = qRegisterMetaType<BasicOutputHandler *>("BasicOutputHandler *");
const int registered_sender_type = qRegisterMetaType<OutputEventSender>("OutputEventSender");

// Numbering starts at 1, so 0 is not given to a handler. A number tells handlers apart even when a
// new one lands at an old one's address.
std::atomic<uint64_t> g_next_handler_serial{1};

bool has_text(const char *text)
{
	return text && *text;
}

} // namespace

// --- registry ---------------------------------------------------------------------------

void OutputSet::Publish(OutputSlot slot, obs_output_t *output)
{
	// Null doesn't clear a slot; that is the job of Remove.
	if (!output)
		return;
	std::lock_guard lock(mutex);
	obs_output_t *&held = outputs[static_cast<int>(slot)];
	obs_output_t *previous = held;
	// The new reference is taken before the old one is released, so publishing the same output
	// again can't drop its last reference.
	held = obs_output_get_ref(output);
	obs_output_release(previous);
}

// Empties each slot that holds this output and releases the reference kept there. The caller needs
// a reference of its own if it goes on using the pointer, as HandlerOutput::reset does.
void OutputSet::Remove(obs_output_t *output)
{
	if (!output)
		return;
	std::lock_guard lock(mutex);
	for (obs_output_t *&held : outputs) {
		if (held == output) {
			held = nullptr;
			obs_output_release(output);
		}
	}
}

// Takes the reference under the lock, so Remove can't release the output between the lookup and
// the count going up. The caller must release the result; an empty slot gives null.
obs_output_t *OutputSet::Get(OutputSlot slot)
{
	std::lock_guard lock(mutex);
	return obs_output_get_ref(outputs[static_cast<int>(slot)]);
}

// Built on first use and shared by the whole process, so it doesn't belong to one handler.
OutputSet &horizontal_output_set()
{
	static OutputSet set;
	return set;
}

OutputSet &vertical_output_set()
{
	static OutputSet set;
	return set;
}

OutputActivityFlags &output_activity()
{
	static OutputActivityFlags flags;
	return flags;
}

// Takes over the caller's reference to next without adding one. The old output is first withdrawn
// from both sets, since this holder doesn't know which one it was published in, and released last.
// Passing the output already held changes nothing.
void HandlerOutput::reset(obs_output_t *next)
{
	obs_output_t *previous = output;
	output = next;
	if (previous && previous != next) {
		horizontal_output_set().Remove(previous);
		vertical_output_set().Remove(previous);
		// Its signals are gone with it: a stop would never be counted.
		if (OBSBasic *studio = studio_window())
			studio->forgetOutputCount(previous);
	}
	if (previous != next)
		obs_output_release(previous);
}

// --- names and tables -----------------------------------------------------------------------

std::string output_instance_name(const char *base, uint64_t verticalIndex)
{
	// Index 0 keeps the plain name; "Replay" with index 1 becomes "Replay_1", so the vertical
	// output gets a name of its own.
	std::string name = base ? base : "";
	if (verticalIndex != 0)
		name += "_" + std::to_string(verticalIndex);
	return name;
}

// Maps the simple mode's encoder names to libobs ids. Null and unknown names give "obs_x264", so
// the result is never null. The returned strings are literals and need no release.
const char *simple_encoder_name_to_id(const char *name)
{
	static const std::map<std::string, const char *> fixed = {
		{"x264", "obs_x264"},
		{"x264_lowcpu", "obs_x264"},
		{"qsv", "obs_qsv11_v2"},
		{"qsv_av1", "obs_qsv11_av1"},
		{"amd", "h264_texture_amf"},
		{"amd_hevc", "h265_texture_amf"},
		{"amd_av1", "av1_texture_amf"},
		{"nvenc_av1", "jim_av1_nvenc"},
		{"apple_h264", "com.apple.videotoolbox.videoencoder.ave.avc"},
		{"apple_hevc", "com.apple.videotoolbox.videoencoder.ave.hevc"},
	};
	const std::string key = name ? name : "";
	// The NVENC names are decided at run time: the "jim" encoder if it is available, else the
	// FFmpeg one. That is why they aren't in the table.
	if (key == "nvenc")
		return encoder_available("jim_nvenc") ? "jim_nvenc" : "ffmpeg_nvenc";
	if (key == "nvenc_hevc")
		return encoder_available("jim_hevc_nvenc") ? "jim_hevc_nvenc" : "ffmpeg_hevc_nvenc";
	auto found = fixed.find(key);
	return found == fixed.end() ? "obs_x264" : found->second;
}

// Returns the first encoder in libobs' enumeration order whose codec matches exactly, or null if
// there is none. Hardware and software encoders are not told apart.
const char *encoder_id_for_codec(const char *codec)
{
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &id); i++) {
		const char *own = obs_get_encoder_codec(id);
		if (own && codec && std::strcmp(own, codec) == 0)
			return id;
	}
	return nullptr;
}

const char *output_error_name(int code)
{
	switch (code) {
	case OBS_OUTPUT_BAD_PATH:
		return "Bad Path";
	case OBS_OUTPUT_CONNECT_FAILED:
		return "Connect Failed";
	case OBS_OUTPUT_INVALID_STREAM:
		return "Invalid Stream";
	case OBS_OUTPUT_ERROR:
		return "Error";
	case OBS_OUTPUT_DISCONNECTED:
		return "Disconnected";
	case OBS_OUTPUT_UNSUPPORTED:
		return "Unsupported";
	case OBS_OUTPUT_NO_SPACE:
		return "No Space";
	case OBS_OUTPUT_ENCODE_ERROR:
		return "Encoder Error";
	default:
		break;
	}
	// Unknown codes are turned into their number, so -42 gives "-42". The texts are kept for good,
	// and map entries don't move, so the returned pointer stays valid after the lock is released.
	static std::mutex mutex;
	static std::map<int, std::string> texts;
	std::lock_guard lock(mutex);
	auto [it, added] = texts.try_emplace(code, std::to_string(code));
	return it->second.c_str();
}

// --- handler --------------------------------------------------------------------------------

BasicOutputHandler::BasicOutputHandler(OBSBasic *main_, QObject *relayTarget_, bool vertical_)
	: main(main_), relayTarget(relayTarget_), verticalIndex(vertical_ ? 1 : 0), vertical(vertical_),
	  serial(g_next_handler_serial++)
{
	(void)registered_handler_type;
	(void)registered_sender_type;
	// Also catches a null main, which the code below relies on. The thrown value is a string
	// literal, so it must be caught as const char *.
	if (!Config())
		throw "No profile configuration (output handler)";

	// The camera exists only in a horizontal handler. If its creation fails the pointer stays
	// null, and StartVirtualCam then returns false.
	if (main->vcamEnabled && !vertical) {
		virtualCam.reset(obs_output_create(k_vcam_id, k_vcam_id, nullptr, nullptr));
		if (virtualCam) {
			log_info(false, k_module, __FILE__, __LINE__, "%s-%p output created by VELTO.",
				 "BasicOutputHandler::BasicOutputHandler", static_cast<void *>(virtualCam.get()));
			horizontal_output_set().Publish(OutputSlot::VirtualCam, virtualCam);
			RegisterOutput(virtualCam, OutputSlot::VirtualCam);
			signal_handler_t *outputSignals = obs_output_get_signal_handler(virtualCam);
			startVirtualCam.Connect(outputSignals, "start", OBSStartVirtualCam, this);
			stopVirtualCam.Connect(outputSignals, "stop", OBSStopVirtualCam, this);
			deactivateVirtualCam.Connect(outputSignals, "deactivate", OBSDeactivateVirtualCam, this);
		}
	}

	// The timer is a member, so this connection ends with the handler and the captured pointer
	// can't outlive it.
	QObject::connect(&keyframeTimer, &QTimer::timeout, [this] { RequestKeyframe(); });

	config_t *config = Config();
	// An explicit user setting decides, even when it is false. Only without one does a
	// configuration URL in the service's settings switch multitrack on.
	bool enabled = config_has_user_value(config, "Stream1", "EnableMultitrackVideo")
			       ? config_get_bool(config, "Stream1", "EnableMultitrackVideo")
			       : false;
	if (!config_has_user_value(config, "Stream1", "EnableMultitrackVideo")) {
		OBSDataAutoRelease settings = obs_service_get_settings(main->GetService());
		enabled = obs_data_has_user_value(settings, "multitrack_video_configuration_url");
	}
	// No platform takes part yet (no registry of platforms): enabled stays.
	multitrackVideoEnabled = enabled && !vertical;
	// Other methods test this pointer for null to learn whether multitrack is available.
	if (multitrackVideoEnabled)
		multitrackVideo = std::make_unique<MultitrackVideoOutput>();
}

// The order matters: outputs that are ending get time to finish, signals are cut while their
// outputs still exist, and the references are dropped last.
BasicOutputHandler::~BasicOutputHandler()
{
	AwaitStreamEnd();
	// The camera stops while its signals still reach us (flags, count) and
	// while its view, which owns its video, still exists: a view removed
	// under a running camera leaves libobs using freed memory.
	const bool cameraEnded = EndVirtualCam();

	// A signal member added to the class belongs in this list too, so that it is cut before the
	// outputs go.
	OBSSignal *outputSignals[] = {&startRecording,      &stopRecording,         &startReplayBuffer,
				      &stopReplayBuffer,    &startStreaming,        &stopStreaming,
				      &startVirtualCam,     &stopVirtualCam,        &deactivateVirtualCam,
				      &streamDelayStarting, &streamStopping,        &recordStopping,
				      &recordFileChanged,   &replayBufferStopping,  &replayBufferSaved,
				      &streamReconnect,     &streamReconnectSuccess};
	for (auto it = std::rbegin(outputSignals); it != std::rend(outputSignals); ++it)
		(*it)->Disconnect();
	keyframeTimer.stop();
	// The view goes only if the camera really ended. Otherwise it is left allocated, as the
	// running output may still draw from it.
	if (cameraEnded) {
		if (virtualCamView)
			RemoveVirtualCamView();
	} else {
		log_warn(false, k_module, __FILE__, __LINE__, "virtual camera did not stop; its view is left in place");
	}
	// Does nothing if RemoveVirtualCamView has already released the scene.
	ReleaseVirtualCamScene();
	virtualCam.reset();
	// libobs waits for a save's helper when it destroys the output.
	if (replaySaveWatch)
		replaySaveWatch->finish();
	// The watch was built on the replay buffer, so it goes before that output does.
	replaySaveWatch.reset();
	// The stop flags were set while the signals were still connected, so they can still tell which
	// outputs are winding down.
	AwaitOutputEnd(replayBuffer, replayStopSeen, "replay buffer");
	AwaitOutputEnd(fileOutput, recordStopSeen, "record");
	replayBuffer.reset();
	streamOutput.reset();
	fileOutput.reset();
	multitrackVideo.reset();
}

config_t *BasicOutputHandler::Config() const
{
	return main ? main->ProfileConfig() : nullptr;
}

// Reads the handler's own flags, not libobs. SetupStreamOutput and StartVirtualCam call
// SetupOutputs only while this is false, so outputs in use aren't set up again.
bool BasicOutputHandler::Active() const
{
	return streamingActive || recordingActive || delayActive || replayBufferActive || virtualCamActive ||
	       multitrackVideoActive;
}

void BasicOutputHandler::RegisterOutput(obs_output_t *output, OutputSlot slot)
{
	if (main)
		main->registerOutput(output, vertical, slot);
}

// Does nothing for a vertical handler or when RecRB is off in the given section. A failed creation
// throws a string literal.
void BasicOutputHandler::CreateReplayBuffer(config_t *config, const char *section, const char *creator)
{
	if (vertical || !config_get_bool(config, section, "RecRB"))
		return;
	// The saved bindings go in at creation, so libobs can restore the output's hotkeys. Without
	// saved text, null is passed.
	const char *hotkeyText = config_get_string(config, "Hotkeys", "ReplayBuffer");
	OBSDataAutoRelease hotkeys = hotkeyText ? obs_data_create_from_json(hotkeyText) : nullptr;
	const std::string name = output_instance_name(lookup_text("ReplayBuffer").toUtf8().constData(), verticalIndex);
	replayBuffer.reset(obs_output_create("replay_buffer", name.c_str(), nullptr, hotkeys));
	if (!replayBuffer)
		throw "Failed to create replay buffer output (simple output)";
	log_info(false, k_module, __FILE__, __LINE__, "%s-%p output created by VELTO.", creator,
		 static_cast<void *>(replayBuffer.get()));
	output_set(vertical).Publish(OutputSlot::ReplayBuffer, replayBuffer);
	RegisterOutput(replayBuffer, OutputSlot::ReplayBuffer);
	signal_handler_t *outputSignals = obs_output_get_signal_handler(replayBuffer);
	startReplayBuffer.Connect(outputSignals, "start", OBSStartReplayBuffer, this);
	stopReplayBuffer.Connect(outputSignals, "stop", OBSStopReplayBuffer, this);
	replayBufferStopping.Connect(outputSignals, "stopping", OBSReplayBufferStopping, this);
	replayBufferSaved.Connect(outputSignals, "saved", OBSReplayBufferSaved, this);
	// The callback tells the watch whether a file is the one the running recording is writing.
	replaySaveWatch = std::make_unique<ReplaySaveWatch>(replayBuffer, main, [this](const QString &file) {
		return fileOutput && obs_output_active(fileOutput) &&
		       QString::fromStdString(lastRecordingPath.get()) == file;
	});
}

// On failure the given text itself is thrown as const char *, so it must outlive the call; a
// literal does.
void BasicOutputHandler::CreateRecordOutput(const char *type, const char *baseName, const char *creator,
					    const char *failure)
{
	const std::string name = output_instance_name(baseName, verticalIndex);
	fileOutput.reset(obs_output_create(type, name.c_str(), nullptr, nullptr));
	if (!fileOutput)
		throw failure;
	log_output_created("output", creator, fileOutput.get());
	output_set(vertical).Publish(OutputSlot::Record, fileOutput);
	RegisterOutput(fileOutput, OutputSlot::Record);
}

bool BasicOutputHandler::UseStreamOutputType(const std::string &type, const char *baseName, const char *creator)
{
	// The same type keeps the existing output along with its signals and registration.
	if (outputType == type)
		return true;
	// The old output gets time to end and loses its signals before reset releases it, so it can't
	// report into the new one.
	AwaitStreamEnd();
	DisconnectStreamSignals();
	const std::string name = output_instance_name(baseName, verticalIndex);
	streamOutput.reset(obs_output_create(type.c_str(), name.c_str(), nullptr, nullptr));
	if (!streamOutput) {
		log_warn(false, k_module, __FILE__, __LINE__, "Creation of stream output type '%s' failed!",
			 type.c_str());
		return false;
	}
	log_output_created("output", creator, streamOutput.get());
	output_set(vertical).Publish(OutputSlot::Stream, streamOutput);
	RegisterOutput(streamOutput, OutputSlot::Stream);
	ConnectStreamSignals(streamOutput);
	outputType = type;
	return true;
}

// Sets up a stream and reports true or false through the continuation, possibly before this
// returns. The prepare callback is used only when multitrack leaves the choice to the ordinary
// stream.
std::shared_future<void> BasicOutputHandler::SetupStreamOutput(obs_service_t *service, const char *audioEncoderId,
							       size_t mainMixer, std::optional<size_t> vodMixer,
							       std::function<void(bool)> continuation,
							       std::function<bool(const std::string &type)> prepare)
{
	if (!Active())
		SetupOutputs();

	const char *type = GetStreamOutputType(service);
	if (!type) {
		// With no usable output type the answer is given at once, and the returned future is
		// already complete.
		continuation(false);
		return StartMultitrackVideoStreamingGuard::MakeReadyFuture();
	}
	// The type is copied into a string, as the lambda may run long after this function has
	// returned.
	return SetupMultitrackVideo(service, audioEncoderId, mainMixer, vodMixer,
				    [continuation, prepare, wanted = std::string(type)](std::optional<bool> answer) {
					    // A definite answer is passed on as it is, so prepare doesn't run after
					    // either a success or a refusal.
					    continuation(answer ? *answer : prepare(wanted));
				    });
}

void BasicOutputHandler::ForgetFailedStart(obs_output_t *output)
{
	if (main)
		main->forgetOutputCount(output);
}

// Returns a new reference that the caller must release. The ordinary output, which may be null, is
// used when multitrack is inactive or has no output to give.
obs_output_t *BasicOutputHandler::StreamingOutput() const
{
	if (multitrackVideo && multitrackVideoActive)
		if (obs_output_t *prepared = multitrackVideo->StreamOutput())
			return prepared;
	return obs_output_get_ref(streamOutput);
}

// The container is taken by value because remuxing may change it before the name is built. The
// path is remembered so that the replay callback can compare against it.
std::string BasicOutputHandler::GetRecordingFilename(const std::string &folder, std::string container, bool noSpace,
						     bool overwrite, const char *format, bool ffmpeg)
{
	if (!ffmpeg)
		SetupAutoRemux(container);
	std::string path = build_output_filename(folder, container.c_str(), noSpace, overwrite, format);
	lastRecordingPath = path;
	return path;
}

void BasicOutputHandler::SetupAutoRemux(std::string &container)
{
	// Unlike MP4, an MKV file stays readable if recording breaks off, so it is recorded first and
	// remuxed later. Other containers stay as they are.
	if (config_get_bool(Config(), "Video", "AutoRemux") && container == "mp4")
		container = "mkv";
}

// --- virtual camera ------------------------------------------------------------------------

bool BasicOutputHandler::StartVirtualCam()
{
	if (!main->vcamEnabled || vertical || !virtualCam)
		return false;

	// Showing the program needs no view of its own: the camera takes the main video directly.
	const bool internal = main->virtualCamConfig.type == VCamOutputKind::ProgramView;
	if (!virtualCamView && !internal)
		virtualCamView = obs_view_create();

	// The scene is in place before the view is added to the video, so the first frames already
	// have content.
	BuildVirtualCamScene();

	if (!virtualCamVideo)
		virtualCamVideo = internal ? obs_get_video() : obs_view_add(virtualCamView);
	if (!virtualCamVideo)
		return false;

	// The media must be set before the start, as libobs won't start a raw output without it.
	obs_output_set_media(virtualCam, virtualCamVideo, obs_get_audio());
	if (!Active())
		SetupOutputs();

	const bool started = obs_output_start(virtualCam);
	// After the start: libobs raises an earlier run's "deactivate" before
	// this start gets past its wait for that run's end.
	virtualCamRun++;
	if (!started) {
		const char *error = obs_output_get_last_error(virtualCam);
		const QString reason =
			has_text(error) ? QString::fromUtf8(error) : lookup_text("Output.StartFailedGeneric");
		// A failed start is taken off the main window's count, and the view made for it is removed
		// further down.
		ForgetFailedStart(virtualCam);
		VTOAlertView::critical(main, lookup_text("Output.StartVirtualCamFailed"), reason, QDialogButtonBox::Ok,
				       QDialogButtonBox::Ok);
		RemoveVirtualCamView();
	}
	log_info(false, k_module, __FILE__, __LINE__, "%s Virtual Camera output", "Starting");
	return started;
}

// Only requests the stop and leaves the view alone, since the output may still be drawing from it.
void BasicOutputHandler::StopVirtualCam()
{
	if (main->vcamEnabled && !vertical && virtualCam && obs_output_active(virtualCam))
		obs_output_stop(virtualCam);
}

bool BasicOutputHandler::VirtualCamActive() const
{
	return main->vcamEnabled && virtualCam && obs_output_active(virtualCam);
}

// Points channel 0 of the view at the configured content. Without a view, as for the program,
// there is nothing to do.
void BasicOutputHandler::BuildVirtualCamScene()
{
	if (!main->vcamEnabled || !virtualCamView)
		return;

	const VCamConfig &config = main->virtualCamConfig;
	OBSSourceAutoRelease chosen;
	switch (config.type) {
	case VCamOutputKind::Invalid:
	case VCamOutputKind::ProgramView:
		ReleaseVirtualCamScene();
		return;
	case VCamOutputKind::SceneOutput:
		// The private scene serves only the single-source case, so the other cases release it.
		ReleaseVirtualCamScene();
		chosen = obs_get_source_by_name(config.scene.c_str());
		break;
	case VCamOutputKind::SourceOutput: {
		// An unknown name gives null: the old item is removed below and the scene stays empty.
		OBSSourceAutoRelease source = obs_get_source_by_name(config.source.c_str());
		if (!vCamSourceScene)
			vCamSourceScene = obs_scene_create_private("vcam_source");
		chosen = obs_source_get_ref(obs_scene_get_source(vCamSourceScene));
		// The item is dropped only if another source was chosen, so repeated calls with the same
		// one leave it in place.
		if (vCamSourceSceneItem && obs_sceneitem_get_source(vCamSourceSceneItem) != source) {
			obs_sceneitem_remove(vCamSourceSceneItem);
			vCamSourceSceneItem = nullptr;
		}
		if (!vCamSourceSceneItem && source) {
			vCamSourceSceneItem = obs_scene_add(vCamSourceScene, source);
			// Scales the source to fit inside the canvas with its proportions kept. A 1000x1000
			// source on a 1920x1080 canvas is shown at 1080x1080 in the middle.
			obs_sceneitem_set_bounds_type(vCamSourceSceneItem, OBS_BOUNDS_SCALE_INNER);
			obs_sceneitem_set_bounds_alignment(vCamSourceSceneItem, OBS_ALIGN_CENTER);
			vec2 size;
			vec2_set(&size, obs_source_get_width(chosen), obs_source_get_height(chosen));
			obs_sceneitem_set_bounds(vCamSourceSceneItem, &size);
		}
		break;
	}
	case VCamOutputKind::PreviewOutput: {
		ReleaseVirtualCamScene();
		OBSSceneAutoRelease scene = main->GetCurrentScene();
		// A reference of its own is needed here, because the scene is released at the end of this
		// block.
		chosen = obs_source_get_ref(obs_scene_get_source(scene));
		break;
	}
	}

	OBSSourceAutoRelease current = obs_view_get_source(virtualCamView, 0);
	// The view is touched only when the source differs; a null choice clears the channel.
	if (current.Get() != chosen.Get())
		obs_view_set_source(virtualCamView, 0, chosen);
}

void BasicOutputHandler::RemoveVirtualCamView()
{
	// The main video was only borrowed, so the pointer is forgotten and nothing is destroyed.
	if (!virtualCamView && main->virtualCamConfig.type == VCamOutputKind::ProgramView) {
		virtualCamVideo = nullptr;
		return;
	}
	if (virtualCamView) {
		// The view leaves the video output first, so it is no longer drawn while its source is
		// cleared and it is destroyed.
		obs_view_remove(virtualCamView);
		obs_view_set_source(virtualCamView, 0, nullptr);
		obs_view_destroy(virtualCamView);
	}
	virtualCamVideo = nullptr;
	virtualCamView = nullptr;
	ReleaseVirtualCamScene();
}

void BasicOutputHandler::RemoveVirtualCamViewOfRun(uint64_t run)
{
	// Not by the output's activity: libobs raises "deactivate" while the
	// output still counts as active.
	if (run == virtualCamRun.load())
		RemoveVirtualCamView();
}

// Returns true if the camera is idle or has ended in time. It blocks for up to five seconds; false
// tells the destructor to keep the view.
bool BasicOutputHandler::EndVirtualCam()
{
	// A stop of an idle output would leave its release waiting forever.
	if (!virtualCam || !obs_output_active(virtualCam))
		return true;
	obs_output_force_stop(virtualCam);
	// libobs detaches the output from its video on a thread of its own.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (obs_output_active(virtualCam) && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	// Asked once more, so a camera that ended right at the deadline still counts as stopped.
	return !obs_output_active(virtualCam);
}

void BasicOutputHandler::ReleaseVirtualCamScene()
{
	if (!vCamSourceScene)
		return;
	obs_scene_release(vCamSourceScene);
	vCamSourceScene = nullptr;
	// The item belongs to the scene and is invalid once the scene is gone, so both pointers are
	// cleared together.
	vCamSourceSceneItem = nullptr;
}
