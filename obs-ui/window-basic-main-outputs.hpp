#pragma once
// Output handlers: everything one canvas sends out (stream, recording,
// replay buffer, virtual camera) as libobs outputs and encoders. One handler
// per canvas; the vertical one only streams. Events go to the relay target
// (the window's OBSOutputHandlers) by name, queued onto its thread.

#include <obs.hpp>
#include <util/config-file.h>

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class MultitrackVideoOutput;
class OBSBasic;
class ReplaySaveWatch;

// --- process-wide registry of the current outputs ---------------------------------
enum class OutputSlot { Record = 0, Stream = 1, ReplayBuffer = 2, VirtualCam = 3 };

struct OutputSet {
	std::recursive_mutex mutex;
	obs_output_t *outputs[4] = {};

	// Keeps a new reference in the slot, releasing what it held.
	void Publish(OutputSlot slot, obs_output_t *output);
	// Empties every slot holding this output.
	void Remove(obs_output_t *output);
	// A new reference to the slot's output, or null.
	obs_output_t *Get(OutputSlot slot);
};

OutputSet &horizontal_output_set();
OutputSet &vertical_output_set();
inline OutputSet &output_set(bool vertical)
{
	return vertical ? vertical_output_set() : horizontal_output_set();
}

// Written with atomic exchanges by the signal handlers, read without locks.
struct OutputActivityFlags {
	std::atomic<bool> streaming[2] = {false, false}; // horizontal, vertical
	std::atomic<bool> recording{false};
	std::atomic<bool> recordingPaused{false};
	std::atomic<bool> replayBuffer{false};
	std::atomic<bool> virtualCam{false};
};
OutputActivityFlags &output_activity();

// A libobs output reference of a handler: giving it up also clears the
// registry slots that hold the output, on both canvases.
class HandlerOutput {
public:
	HandlerOutput() = default;
	~HandlerOutput() { reset(); }
	HandlerOutput(const HandlerOutput &) = delete;
	HandlerOutput &operator=(const HandlerOutput &) = delete;

	// Takes over a new reference.
	void reset(obs_output_t *output = nullptr);
	obs_output_t *get() const { return output; }
	operator obs_output_t *() const { return output; }
	explicit operator bool() const { return output != nullptr; }

private:
	obs_output_t *output = nullptr;
};

// A value written on libobs threads and read on the UI thread.
template<typename T> class LockedValue {
public:
	LockedValue() = default;
	LockedValue(const LockedValue &) = delete;
	LockedValue &operator=(const LockedValue &) = delete;

	LockedValue &operator=(T next)
	{
		std::lock_guard lock(mutex);
		value = std::move(next);
		return *this;
	}
	// Stores `next` and answers what it replaced, in one step.
	T exchange(T next)
	{
		std::lock_guard lock(mutex);
		std::swap(value, next);
		return next;
	}
	T get() const
	{
		std::lock_guard lock(mutex);
		return value;
	}
	operator T() const { return get(); }

private:
	mutable std::mutex mutex;
	T value{};
};

// --- names and small tables --------------------------------------------------------
// "name" for the horizontal canvas, "name_<index>" for another.
std::string output_instance_name(const char *base, uint64_t verticalIndex);
const char *simple_encoder_name_to_id(const char *name);
const char *encoder_id_for_codec(const char *codec);
// "Connect Failed" for -2 and so on; other codes in decimal. The text stays valid.
const char *output_error_name(int code);
// "bf", "bframes": the key of an encoder's B-frame setting.
const char *bframes_setting_key(obs_encoder_t *encoder);
bool ServiceSupportsVodTrack(const char *service);
void clear_archive_encoder(obs_output_t *output, const char *name);
// The JSON file of that name in the current profile folder ("streamEncoder.json"):
// a new data object, empty when the file is missing or unreadable or there is
// no profile; never null. The caller releases it.
obs_data_t *load_profile_json_data(const char *fileName);
// Sections of the profile file, at most once per five seconds.
void log_profile_sections(const char *path, const char *tag);
void reset_profile_section_log_for_testing();
void report_output_codec_usage(obs_output_t *output);
// The output type that streams to the service; null after a warning.
const char *GetStreamOutputType(const obs_service_t *service);

// A set-up that finished hands its future over when the last owner is gone.
struct StartMultitrackVideoStreamingGuard {
	StartMultitrackVideoStreamingGuard() { future = guard.get_future().share(); }
	~StartMultitrackVideoStreamingGuard() { guard.set_value(); }
	std::shared_future<void> GetFuture() const { return future; }
	static std::shared_future<void> MakeReadyFuture()
	{
		StartMultitrackVideoStreamingGuard guard;
		return guard.GetFuture();
	}

private:
	std::promise<void> guard;
	std::shared_future<void> future;
};

class BasicOutputHandler;

// Who raised an output event. A handler made later at the address of a
// deleted one has another serial number, so its events are told apart.
struct OutputEventSender {
	BasicOutputHandler *handler = nullptr;
	uint64_t serial = 0;
};
Q_DECLARE_METATYPE(OutputEventSender)

// --- the handler ----------------------------------------------------------------------
class BasicOutputHandler {
public:
	// A frame count and when it was taken.
	struct FrameMark {
		int64_t frames = 0;
		std::chrono::steady_clock::time_point at;
	};

	BasicOutputHandler(OBSBasic *main, QObject *relayTarget, bool vertical);
	virtual ~BasicOutputHandler();
	BasicOutputHandler(const BasicOutputHandler &) = delete;
	BasicOutputHandler &operator=(const BasicOutputHandler &) = delete;

	HandlerOutput fileOutput;
	HandlerOutput streamOutput;
	HandlerOutput replayBuffer;
	HandlerOutput virtualCam;
	// Follows the replay buffer's saves (made with the replay buffer).
	std::unique_ptr<ReplaySaveWatch> replaySaveWatch;

	// Written by the signal handlers on libobs threads.
	std::atomic<bool> streamingActive{false};
	std::atomic<bool> recordingActive{false};
	std::atomic<bool> delayActive{false};
	std::atomic<bool> replayBufferActive{false};
	std::atomic<bool> virtualCamActive{false};
	// The stream output raised "stop" in this session. libobs may still be
	// ending it on a thread of its own: a second stop would reset the event
	// that its release waits for, with nothing left to set it.
	std::atomic<bool> streamStopSeen{false};
	// The same for the recording and the replay buffer.
	std::atomic<bool> recordStopSeen{false};
	std::atomic<bool> replayStopSeen{false};

	OBSBasic *main;
	QPointer<QObject> relayTarget;
	uint64_t verticalIndex;
	bool vertical;
	// Unique in the process.
	const uint64_t serial;
	OutputEventSender sender() { return {this, serial}; }

	// Made when the profile or the service asks for multitrack video.
	bool multitrackVideoEnabled = false;
	std::unique_ptr<MultitrackVideoOutput> multitrackVideo;
	std::atomic<bool> multitrackVideoActive{false};

	QTimer keyframeTimer;

	obs_view_t *virtualCamView = nullptr;
	video_t *virtualCamVideo = nullptr;
	obs_scene_t *vCamSourceScene = nullptr;
	obs_sceneitem_t *vCamSourceSceneItem = nullptr;
	// Counts the camera's starts (UI thread); a deferred teardown of the
	// view carries the number of the run that ended.
	std::atomic<uint64_t> virtualCamRun{0};

	std::string outputType;
	std::string lastError;
	// Replaced at each file split on the muxer's thread.
	LockedValue<std::string> lastRecordingPath;

	OBSSignal startRecording, stopRecording, startReplayBuffer, stopReplayBuffer, startStreaming, stopStreaming,
		startVirtualCam, stopVirtualCam, deactivateVirtualCam, streamDelayStarting, streamStopping,
		recordStopping, recordFileChanged, replayBufferStopping, replayBufferSaved;
	// Reconnect notices of the stream output, connected with the output.
	OBSSignal streamReconnect, streamReconnectSuccess;

	LockedValue<FrameMark> streamFrames;
	LockedValue<FrameMark> recordFrames;

	virtual std::shared_future<void> SetupStreaming(obs_service_t *service,
							std::function<void(bool)> continuation) = 0;
	virtual bool StartStreaming(obs_service_t *service) = 0;
	virtual bool StartRecording() = 0;
	virtual bool StartReplayBuffer() { return false; }
	virtual bool StartVirtualCam();
	virtual void StopStreaming(bool force = false);
	virtual void StopRecording(bool force = false);
	virtual void StopReplayBuffer(bool force = false);
	virtual void StopVirtualCam();
	virtual bool StreamingActive() const;
	virtual bool RecordingActive() const;
	virtual bool ReplayBufferActive() const;
	virtual bool VirtualCamActive() const;
	virtual void Update() = 0;
	virtual void SetupOutputs() = 0;
	virtual void BuildVirtualCamScene();
	virtual void RemoveVirtualCamView();
	virtual void ReleaseVirtualCamScene();
	// The "deactivate" of the camera's run `run`, on the UI thread: the view
	// goes only when no later run has started on it.
	void RemoveVirtualCamViewOfRun(uint64_t run);

	bool Active() const;
	// A new reference to the output that streams.
	obs_output_t *StreamingOutput() const;
	std::shared_future<void> SetupMultitrackVideo(obs_service_t *service, const char *audioEncoderId,
						      size_t mainMixer, std::optional<size_t> vodMixer,
						      std::function<void(std::optional<bool>)> continuation);
	std::string GetRecordingFilename(const std::string &folder, std::string container, bool noSpace, bool overwrite,
					 const char *format, bool ffmpeg);
	void SetupAutoRemux(std::string &container);
	void CheckStreamingSettings(bool check);
	void OptimizeStreamingVideoSettings(obs_encoder_t *encoder, obs_data_t *settings);
	OBSDataAutoRelease GenerateMultitrackVideoStreamDumpConfig();
	// The profile, or null while none is open.
	config_t *Config() const;
	// The stream start shared by both modes; `vodTrack` is the mode's step.
	bool StartStreamOutput(const char *tag, const std::function<void(obs_output_t *)> &vodTrack);
	void StopStreamOutput(bool force);
	// Waits, within a bound, until libobs has ended a stopped stream output:
	// released before then, the output is stopped again by its destroy.
	void AwaitStreamEnd();
	// The same for any output whose "stop" `stopSeen` records.
	static void AwaitOutputEnd(obs_output_t *output, bool stopSeen, const char *kind);
	// Starts an output: its earlier stop no longer counts, unless the start
	// is refused at once (which raises no "stop").
	static bool StartOutput(obs_output_t *output, std::atomic<bool> &stopSeen);
	// The recording's or the replay buffer's stop; `kind` names it in the log.
	void StopFileOutput(obs_output_t *output, bool stopSeen, bool force, const char *kind);
	// Connects the stream output's signals; done once per created output.
	void ConnectStreamSignals(obs_output_t *output);
	// Tells the controller of an output this handler created, so that it
	// knows when libobs has destroyed it.
	void RegisterOutput(obs_output_t *output, OutputSlot slot);
	// The replay buffer of a recording written by the FFmpeg muxer, with its
	// hotkeys and signals; creator names the handler in the log.
	void CreateReplayBuffer(config_t *config, const char *section, const char *creator);
	// The recording's output, published and registered; creator names the
	// handler in the log, failure is thrown when libobs makes none.
	void CreateRecordOutput(const char *type, const char *baseName, const char *creator, const char *failure);
	// Makes the stream output anew when its type changes; false, after a
	// warning, when libobs makes none.
	bool UseStreamOutputType(const std::string &type, const char *baseName, const char *creator);
	// Both modes' stream set-up after their encoders: multitrack video when
	// the service asks for it, else `prepare` with the stream output's type.
	std::shared_future<void> SetupStreamOutput(obs_service_t *service, const char *audioEncoderId, size_t mainMixer,
						   std::optional<size_t> vodMixer,
						   std::function<void(bool)> continuation,
						   std::function<bool(const std::string &type)> prepare);
	// A start that failed leaves nothing in the running-output count.
	void ForgetFailedStart(obs_output_t *output);
	void DisconnectStreamSignals();
	void RequestKeyframe();

private:
	// Stops a running camera and waits until libobs has let go of its video.
	bool EndVirtualCam();
};

Q_DECLARE_METATYPE(BasicOutputHandler *)

// --- the simple output mode -------------------------------------------------------------
class SimpleOutput : public BasicOutputHandler {
public:
	SimpleOutput(OBSBasic *main, QObject *relayTarget, bool vertical);
	~SimpleOutput() override;

	OBSEncoder audioStreaming;
	OBSEncoder videoStreaming;
	OBSEncoder audioRecording;
	OBSEncoder audioArchive;
	OBSEncoder videoRecording;
	OBSEncoder audioTrack[6];

	std::string videoEncoder;
	std::string videoQuality;
	bool usingRecordingPreset = false;
	bool recordingConfigured = false;
	bool ffmpegOutput = false;
	bool lowCPUx264 = false;

	std::shared_future<void> SetupStreaming(obs_service_t *service,
						std::function<void(bool)> continuation) override;
	bool StartStreaming(obs_service_t *service) override;
	bool StartRecording() override;
	bool StartReplayBuffer() override;
	void Update() override;
	void SetupOutputs() override;

	int GetAudioBitrate() const;
	void LoadRecordingPreset();
	void LoadRecordingPreset_Lossless();
	void LoadRecordingPreset_Lossy(const char *encoder);
	void LoadStreamingPreset_Lossy(const char *encoder);
	bool ConfigureRecording(bool replayBuffer);
	void UpdateRecording();
	void UpdateRecordingSettings();
	void UpdateRecordingAudioSettings();
	int CalcCRF(int crf) const;
	bool IsVodTrackEnabled(obs_service_t *service) const;
	void SetupVodTrack(obs_service_t *service);

private:
	bool PrepareStreamOutput(obs_service_t *service, const char *type);
	void UpdateRecordingSettings_x264_crf(int crf);
	void UpdateRecordingSettings_qsv11(int crf, bool av1);
	void UpdateRecordingSettings_nvenc(int cqp);
	void UpdateRecordingSettings_nvenc_hevc_av1(int cqp);
	void UpdateRecordingSettings_amd_cqp(int cqp);
	void UpdateRecordingSettings_apple(int quality, bool hevc);
};

// --- the advanced output mode ----------------------------------------------------------
class AdvancedOutput : public BasicOutputHandler {
public:
	AdvancedOutput(OBSBasic *main, QObject *relayTarget, bool vertical);
	~AdvancedOutput() override;

	OBSEncoder streamAudioEnc;
	OBSEncoder streamArchiveEnc;
	OBSEncoder streamTrack[6];
	OBSEncoder recordTrack[6];
	OBSEncoder videoStreaming;
	OBSEncoder videoRecording;

	bool ffmpegOutput = false;
	bool ffmpegRecording = false;
	bool useStreamEncoder = false;
	bool useStreamAudioEncoder = false;
	bool usesBitrate = false;

	std::shared_future<void> SetupStreaming(obs_service_t *service,
						std::function<void(bool)> continuation) override;
	bool StartStreaming(obs_service_t *service) override;
	bool StartRecording() override;
	bool StartReplayBuffer() override;
	void Update() override;
	void SetupOutputs() override;

	void SetupStreamingEncoders();
	void SetupRecording();
	void SetupFFmpeg();
	void UpdateStreamSettings();
	void UpdateRecordingSettings();
	void UpdateAudioSettings();
	int GetAudioBitrate(size_t track, const char *encoderId) const;
	bool AllowsMultiTrack() const;
	std::optional<size_t> VodTrackMixerIdx(obs_service_t *service) const;
	static void ApplyEncoderDefaults(OBSData &settings, const obs_encoder_t *encoder);

private:
	// Where the recording and the replay buffer write, read for the kind of
	// file output in use.
	struct FileTarget {
		std::string folder;
		std::string format;
		bool noSpace = false;
	};
	FileTarget RecordingTarget() const;
	// 1-based mixer number of the stream track ("TrackIndex"/"TrackIndexV").
	int StreamTrackIndex() const;
	void WireStreamAudio();
	void UpdateRecordingEncoders();
};

bool CreateSimpleAACEncoder(OBSEncoder &field, int bitrate, const char *name, size_t mixer);
bool CreateSimpleOpusEncoder(OBSEncoder &field, int bitrate, const char *name, size_t mixer);

// The libobs signal handlers of the outputs (data: the handler).
void OBSStreamStarting(void *data, calldata_t *params);
void OBSStartStreaming(void *data, calldata_t *params);
void OBSStreamStopping(void *data, calldata_t *params);
void OBSStopStreaming(void *data, calldata_t *params);
void OBSStartRecording(void *data, calldata_t *params);
void OBSRecordStopping(void *data, calldata_t *params);
void OBSStopRecording(void *data, calldata_t *params);
void OBSRecordFileChanged(void *data, calldata_t *params);
void OBSStartReplayBuffer(void *data, calldata_t *params);
void OBSReplayBufferStopping(void *data, calldata_t *params);
void OBSStopReplayBuffer(void *data, calldata_t *params);
void OBSReplayBufferSaved(void *data, calldata_t *params);
void OBSStartVirtualCam(void *data, calldata_t *params);
void OBSStopVirtualCam(void *data, calldata_t *params);
void OBSDeactivateVirtualCam(void *data, calldata_t *params);
void OBSStreamReconnect(void *data, calldata_t *params);
void OBSStreamReconnectSuccess(void *data, calldata_t *params);
