// The simple output mode: the encoders follow from a short encoder name, a
// video and an audio bit rate and a recording quality ("SimpleOutput").

#include "app-access.hpp"
#include "window-basic-main-outputs.hpp"

#include "audio-encoders.hpp"
#include "locale.hpp"
#include "obs-app.hpp"
#include "output-file-names.hpp"
#include "output-helpers.hpp"
#include "replay-save-watch.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QApplication>

#include <cmath>
#include <cstring>

namespace {

constexpr const char *k_module = "main/output";
constexpr const char *k_section = "SimpleOutput";

// A null setting compares as unequal, so a missing config value falls to the default branch of the
// caller. The second argument must not be null.
bool equals(const char *text, const char *other)
{
	return text && std::strcmp(text, other) == 0;
}

// Fills field with a new encoder reading the given mixer, and reports whether that worked. On
// failure field ends up null, so an older encoder held there is let go as well.
bool create_audio_encoder(OBSEncoder &field, const char *id, const char *name, size_t mixer)
{
	if (!id) {
		field = nullptr;
		return false;
	}
	OBSEncoderAutoRelease encoder = obs_audio_encoder_create(id, name, nullptr, mixer, nullptr);
	// The field takes its own reference, and the auto-release holder then drops the one from
	// creation, which leaves the field as sole owner here.
	field = encoder.Get();
	if (field)
		log_output_created("audio encoder", "CreateSimpleAudioEncoder", field.Get());
	return field != nullptr;
}

// Prefers libobs's own message and falls back to a general translated text when it is null or
// empty.
QString failure_reason(obs_output_t *output)
{
	const char *error = obs_output_get_last_error(output);
	return error && *error ? QString::fromUtf8(error) : lookup_text("Output.StartFailedGeneric");
}

} // namespace

// The bit rate chooses the encoder id here and is not stored in the encoder; the settings follow
// in Update or UpdateRecordingAudioSettings.
bool CreateSimpleAACEncoder(OBSEncoder &field, int bitrate, const char *name, size_t mixer)
{
	return create_audio_encoder(field, aac_encoder_for_bitrate(bitrate), name, mixer);
}

bool CreateSimpleOpusEncoder(OBSEncoder &field, int bitrate, const char *name, size_t mixer)
{
	return create_audio_encoder(field, opus_encoder_for_bitrate(bitrate), name, mixer);
}

// Order matters: the streaming encoders come first because the "Stream" recording quality shares
// them, and LoadRecordingPreset must run before the outputs because it sets ffmpegOutput. Failures
// are thrown as string literals, which a caller has to catch as const char *; the destructor does
// not run then, but the members already built are released.
SimpleOutput::SimpleOutput(OBSBasic *main_, QObject *relayTarget_, bool vertical_)
	: BasicOutputHandler(main_, relayTarget_, vertical_)
{
	config_t *config = Config();
	LoadStreamingPreset_Lossy(simple_encoder_name_to_id(config_get_string(config, k_section, "StreamEncoder")));

	const bool opus = equals(config_get_string(config, k_section, "StreamAudioEncoder"), "opus");
	auto create = opus ? CreateSimpleOpusEncoder : CreateSimpleAACEncoder;
	if (!create(audioStreaming, GetAudioBitrate(), opus ? "simple_opus" : "simple_aac", 0))
		throw "Failed to create audio streaming encoder (simple output)";
	// The archive track reads mixer 1 while the live track reads mixer 0, so the two can carry
	// different sound.
	if (!create(audioArchive, GetAudioBitrate(), "simple_archive_audio", 1))
		throw "Failed to create audio archive encoder (simple output)";

	LoadRecordingPreset();

	// With lossless quality LoadRecordingPreset has already made the file output, and no replay
	// buffer is created.
	if (!ffmpegOutput) {
		CreateReplayBuffer(config, k_section, "SimpleOutput::SimpleOutput");

		// libobs 29 has no hybrid MP4 output: the FFmpeg muxer writes MP4 too.
		CreateRecordOutput("ffmpeg_muxer", "simple_file_output", "SimpleOutput::SimpleOutput",
				   "Failed to create recording output (simple output)");
	}

	// By now fileOutput exists on either path, from the muxer above or from the lossless preset,
	// so its signals can be connected once for both.
	signal_handler_t *outputSignals = obs_output_get_signal_handler(fileOutput);
	startRecording.Connect(outputSignals, "start", OBSStartRecording, this);
	stopRecording.Connect(outputSignals, "stop", OBSStopRecording, this);
	recordStopping.Connect(outputSignals, "stopping", OBSRecordStopping, this);
}

// With "Stream" quality the recording and streaming fields share one encoder. Each field holds its
// own reference, so clearing one leaves the other valid until its turn.
SimpleOutput::~SimpleOutput()
{
	for (OBSEncoder &track : audioTrack)
		track = nullptr;
	videoRecording = nullptr;
	audioArchive = nullptr;
	audioRecording = nullptr;
	videoStreaming = nullptr;
	audioStreaming = nullptr;
}

// Maps the configured rate to the nearest one offered for the chosen stream codec, so callers get
// a usable value even if the config holds an odd number.
int SimpleOutput::GetAudioBitrate() const
{
	config_t *config = Config();
	const int bitrate = static_cast<int>(config_get_uint(config, k_section, "ABitrate"));
	if (equals(config_get_string(config, k_section, "StreamAudioEncoder"), "opus"))
		return find_closest_opus_bitrate(bitrate);
	return find_closest_aac_bitrate(bitrate);
}

// Creates the encoder with default settings; rate control, bit rate and preset are applied by
// Update before use.
void SimpleOutput::LoadStreamingPreset_Lossy(const char *encoderId)
{
	OBSEncoderAutoRelease encoder = obs_video_encoder_create(encoderId, "simple_video_stream", nullptr, nullptr);
	videoStreaming = encoder.Get();
	if (!videoStreaming)
		throw "Failed to create video streaming encoder (simple output)";
	log_output_created("video encoder", "SimpleOutput::LoadStreamingPreset_Lossy", videoStreaming.Get());
}

void SimpleOutput::LoadRecordingPreset_Lossy(const char *encoderId)
{
	OBSEncoderAutoRelease encoder = obs_video_encoder_create(encoderId, "simple_video_recording", nullptr, nullptr);
	videoRecording = encoder.Get();
	if (!videoRecording)
		throw "Failed to create video recording encoder (simple output)";
	log_output_created("video encoder", "SimpleOutput::LoadRecordingPreset_Lossy", videoRecording.Get());
}

// The FFmpeg output encodes raw frames itself, so no libobs encoders are made. The result is an
// AVI file with Ut Video pictures and 16-bit PCM sound, and ConfigureRecording picks the matching
// extension.
void SimpleOutput::LoadRecordingPreset_Lossless()
{
	CreateRecordOutput("ffmpeg_output", "simple_ffmpeg_output", "SimpleOutput::LoadRecordingPreset_Lossless",
			   "Failed to create recording FFmpeg output (simple output)");

	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "format_name", "avi");
	obs_data_set_string(settings, "video_encoder", "utvideo");
	obs_data_set_string(settings, "audio_encoder", "pcm_s16le");
	obs_output_update(fileOutput, settings);
}

// Decides how recordings are encoded and keeps encoder and quality names for later updates.
// "Stream" shares the streaming encoders, "Lossless" leaves encoding to the FFmpeg output, and
// other values get encoders of their own.
void SimpleOutput::LoadRecordingPreset()
{
	config_t *config = Config();
	const std::string quality = output_text_of(config_get_string(config, k_section, "RecQuality"));
	const std::string encoder = output_text_of(config_get_string(config, k_section, "RecEncoder"));
	const bool opus = equals(config_get_string(config, k_section, "RecAudioEncoder"), "opus");
	videoEncoder = encoder;
	videoQuality = quality;
	ffmpegOutput = false;

	if (quality == "Stream") {
		// Sharing means the video is encoded once for both uses, but also that a change to the
		// stream's settings reaches the recording. The false flag below keeps UpdateRecording from
		// applying recording settings to the live encoder.
		videoRecording = videoStreaming;
		audioRecording = audioStreaming;
		usingRecordingPreset = false;
		return;
	}
	if (quality == "Lossless") {
		LoadRecordingPreset_Lossless();
		usingRecordingPreset = true;
		ffmpegOutput = true;
		return;
	}

	// Remembered because both CalcCRF and the x264 settings depend on it: a lower CRF goes with
	// the faster preset.
	lowCPUx264 = encoder == "x264_lowcpu";
	LoadRecordingPreset_Lossy(simple_encoder_name_to_id(encoder.c_str()));
	usingRecordingPreset = true;

	auto create = opus ? CreateSimpleOpusEncoder : CreateSimpleAACEncoder;
	const char *base = opus ? "simple_opus_recording" : "simple_aac_recording";
	// This single encoder on mixer 0 serves FLV, while the six below serve formats with several
	// tracks.
	if (!create(audioRecording, 192, base, 0))
		throw "Failed to create audio recording encoder (simple output)";
	// Track i reads mixer i, and the names get the index added, from simple_aac_recording0 to
	// simple_aac_recording5. All six are made now, and the RecTracks mask later selects those that
	// are used.
	for (size_t i = 0; i < 6; i++) {
		const std::string name = base + std::to_string(i);
		if (!create(audioTrack[i], GetAudioBitrate(), name.c_str(), i))
			throw "Failed to create multi-track audio recording encoder (simple output)";
	}
}

// Rebuilds the stream's settings from the config and applies them to the streaming and archive
// encoders. With "Stream" quality this also sets the recording's encoding.
void SimpleOutput::Update()
{
	config_t *config = Config();
	const int videoBitrate = static_cast<int>(config_get_uint(config, k_section, "VBitrate"));
	const int audioBitrate = GetAudioBitrate();
	const bool advanced = config_get_bool(config, k_section, "UseAdvanced");
	const bool ignore = config_get_bool(config, "Stream1", "IgnoreRecommended");
	const char *custom = config_get_string(config, k_section, "x264Settings");
	const std::string encoder = output_text_of(config_get_string(config, k_section, "StreamEncoder"));

	// The config keeps one preset per encoder family, as their preset names differ. For
	// "nvenc_hevc" the value comes from NVENCPreset2 and is written as "preset2"; for "amd" it
	// comes from AMDPreset and is written as "preset"; unlisted encoders such as x264 use Preset.
	const char *presetKey = "Preset";
	const char *presetSetting = "preset";
	if (encoder == "qsv" || encoder == "qsv_av1") {
		presetKey = "QSVPreset";
	} else if (encoder == "amd" || encoder == "amd_hevc") {
		presetKey = "AMDPreset";
	} else if (encoder == "amd_av1") {
		presetKey = "AMDAV1Preset";
	} else if (encoder == "nvenc" || encoder == "nvenc_hevc" || encoder == "nvenc_av1") {
		presetKey = "NVENCPreset2";
		presetSetting = "preset2";
	}

	OBSDataAutoRelease videoSettings = obs_data_create();
	OBSDataAutoRelease audioSettings = obs_data_create();
	const char *preset = config_get_string(config, k_section, presetKey);
	// Without a stored preset the key is left out and the encoder keeps what it has.
	if (preset)
		obs_data_set_string(videoSettings, presetSetting, preset);
	obs_data_set_string(videoSettings, "rate_control", "CBR");
	obs_data_set_int(videoSettings, "bitrate", videoBitrate);
	if (advanced)
		obs_data_set_string(videoSettings, "x264opts", custom ? custom : "");

	obs_data_set_string(audioSettings, "rate_control", "CBR");
	obs_data_set_int(audioSettings, "bitrate", audioBitrate);

	// The service may change these settings to fit its own limits, so it has to see them after the
	// user's values are in and before the encoders get them.
	obs_service_apply_encoder_settings(main->GetService(), videoSettings, audioSettings);

	// Writes the user's rates back over the service's. If the user asks for 8000 and the service
	// lowers it to 6000, the encoder gets 8000; other changes by the service remain.
	if (ignore) {
		log_info(false, k_module, __FILE__, __LINE__, "User is ignoring service bitrate limits.");
		obs_data_set_int(videoSettings, "bitrate", videoBitrate);
		obs_data_set_int(audioSettings, "bitrate", audioBitrate);
	}

	video_t *video = output_canvas_video(vertical);
	// Without a video canvas none of the encoders is updated, audio included.
	if (!video)
		return;
	prefer_encodable_format(videoStreaming, video);

	OptimizeStreamingVideoSettings(videoStreaming, videoSettings);
	obs_encoder_update(videoStreaming, videoSettings);
	obs_encoder_update(audioStreaming, audioSettings);
	obs_encoder_update(audioArchive, audioSettings);
}

// Ties the encoders to their video and audio sources and refreshes their settings. UpdateRecording
// calls it just when nothing is active, since libobs does not accept a new video source for a
// running encoder.
void SimpleOutput::SetupOutputs()
{
	obs_encoder_set_video(videoStreaming, output_canvas_video(vertical));
	obs_encoder_set_audio(audioStreaming, obs_get_audio());
	obs_encoder_set_audio(audioArchive, obs_get_audio());
	Update();

	config_t *config = Config();
	const int tracks = static_cast<int>(config_get_int(config, k_section, "RecTracks"));
	const bool flv = equals(config_get_string(config, k_section, "RecFormat2"), "flv");
	// The vertical handler does not record, so it is finished once the streaming encoders are set.
	if (vertical)
		return;

	log_info(false, k_module, __FILE__, __LINE__, "%s: usingRecordingPreset=%d, ffmpegOutput=%d",
		 "SimpleOutput::SetupOutputs", usingRecordingPreset ? 1 : 0, ffmpegOutput ? 1 : 0);
	if (usingRecordingPreset) {
		if (ffmpegOutput) {
			// The FFmpeg output takes raw video and audio directly, without encoders in between.
			obs_output_set_media(fileOutput, obs_get_video(), obs_get_audio());
			return;
		}
		obs_encoder_set_video(videoRecording, obs_get_video());
		if (!flv) {
			// Bit i of the mask stands for track i: a value of 5, binary 101, ties audioTrack[0]
			// and audioTrack[2].
			for (int i = 0; i < 6; i++)
				if (tracks & (1 << i))
					obs_encoder_set_audio(audioTrack[i], obs_get_audio());
			return;
		}
	}
	// Reached with stream quality or FLV, the two cases recorded with one audio track. With stream
	// quality this is the streaming encoder, which gets the same audio source again.
	obs_encoder_set_audio(audioRecording, obs_get_audio());
}

// Lowers the CRF, which means better quality, as the output gets smaller. At 1920x1080 the
// diagonal is about 2203, capped at 2000, so 23 stays 23. At 1280x720 it is about 1469, giving
// 2.66 cut to 2, so 23 becomes 21, or 19 with the low-CPU encoder. The size part takes off at most
// 10.
int SimpleOutput::CalcCRF(int crf) const
{
	config_t *config = Config();
	const double cx = static_cast<double>(config_get_uint(config, "Video", "OutputCX"));
	const double cy = static_cast<double>(config_get_uint(config, "Video", "OutputCY"));
	if (lowCPUx264)
		crf -= 2;
	const double diagonal = std::sqrt(cx * cx + cy * cy);
	return crf - static_cast<int>((1.0 - std::min(diagonal, 2000.0) / 2000.0) * 10.0);
}

void SimpleOutput::UpdateRecordingSettings_x264_crf(int crf)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "crf", crf);
	obs_data_set_bool(settings, "use_bufsize", true);
	obs_data_set_string(settings, "rate_control", "CRF");
	obs_data_set_string(settings, "profile", "high");
	// "ultrafast" saves processor time but compresses less well, which the CRF lowered by 2 in
	// CalcCRF partly makes up for.
	obs_data_set_string(settings, "preset", lowCPUx264 ? "ultrafast" : "veryfast");
	obs_encoder_update(videoRecording, settings);
}

// Asks the encoder itself whether its rate control list holds ICQ, as this can differ between
// devices. The properties are created for this call and must be destroyed, and the strings read
// from them are not used after that.
static bool offers_icq(obs_encoder_t *encoder)
{
	obs_properties_t *props = obs_encoder_properties(encoder);
	obs_property_t *rate = obs_properties_get(props, "rate_control");
	bool found = false;
	for (size_t i = 0; rate && i < obs_property_list_item_count(rate); i++)
		if (equals(obs_property_list_item_string(rate, i), "ICQ"))
			found = true;
	obs_properties_destroy(props);
	return found;
}

// Uses ICQ when the encoder lists it and constant QP otherwise; AV1 takes constant QP without
// asking. The same number goes into either setting, under the key that mode reads.
void SimpleOutput::UpdateRecordingSettings_qsv11(int crf, bool av1)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "profile", "high");
	if (!av1 && offers_icq(videoRecording)) {
		obs_data_set_string(settings, "rate_control", "ICQ");
		obs_data_set_int(settings, "icq_quality", crf);
	} else {
		obs_data_set_string(settings, "rate_control", "CQP");
		obs_data_set_int(settings, "cqp", crf);
	}
	obs_encoder_update(videoRecording, settings);
}

void SimpleOutput::UpdateRecordingSettings_nvenc(int cqp)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "rate_control", "CQP");
	obs_data_set_string(settings, "profile", "high");
	obs_data_set_int(settings, "cqp", cqp);
	obs_encoder_update(videoRecording, settings);
}

void SimpleOutput::UpdateRecordingSettings_nvenc_hevc_av1(int cqp)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "rate_control", "CQP");
	// "high" is an H.264 profile, so HEVC and AV1 are given "main".
	obs_data_set_string(settings, "profile", "main");
	obs_data_set_int(settings, "cqp", cqp);
	obs_encoder_update(videoRecording, settings);
}

void SimpleOutput::UpdateRecordingSettings_amd_cqp(int cqp)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "rate_control", "CQP");
	obs_data_set_string(settings, "profile", "high");
	obs_data_set_string(settings, "preset", "quality");
	obs_data_set_int(settings, "cqp", cqp);
	obs_encoder_update(videoRecording, settings);
}

// Here a higher number means better quality, the reverse of CRF, so the value comes from its own
// pair of 70 and 50 and is not scaled by CalcCRF.
void SimpleOutput::UpdateRecordingSettings_apple(int quality, bool hevc)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "rate_control", "CRF");
	obs_data_set_string(settings, "profile", hevc ? "main" : "high");
	obs_data_set_int(settings, "quality", quality);
	obs_encoder_update(videoRecording, settings);
}

// Starts from 16 for "HQ" and 23 for other qualities, adjusts for the output size, and passes the
// result to the settings of the encoder family. An unlisted encoder name leaves the video settings
// alone, yet the audio is still updated.
void SimpleOutput::UpdateRecordingSettings()
{
	const bool hq = videoQuality == "HQ";
	const int crf = CalcCRF(hq ? 16 : 23);
	const int appleQuality = hq ? 70 : 50;
	const std::string &encoder = videoEncoder;

	// Matches by prefix, so "x264" and "x264_lowcpu" both come here.
	if (encoder.rfind("x264", 0) == 0)
		UpdateRecordingSettings_x264_crf(crf);
	else if (encoder == "qsv")
		UpdateRecordingSettings_qsv11(crf, false);
	else if (encoder == "qsv_av1")
		UpdateRecordingSettings_qsv11(crf, true);
	else if (encoder == "amd" || encoder == "amd_hevc" || encoder == "amd_av1")
		UpdateRecordingSettings_amd_cqp(crf);
	else if (encoder == "nvenc")
		UpdateRecordingSettings_nvenc(crf);
	else if (encoder == "nvenc_hevc" || encoder == "nvenc_av1")
		UpdateRecordingSettings_nvenc_hevc_av1(crf);
	else if (encoder == "apple_h264")
		UpdateRecordingSettings_apple(appleQuality, false);
	else if (encoder == "apple_hevc")
		UpdateRecordingSettings_apple(appleQuality, true);
	UpdateRecordingAudioSettings();
}

// Gives recording audio 192 kbit/s regardless of the stream's audio rate. It updates the same
// encoders that UpdateRecording wires: the single one for FLV, otherwise those selected in
// RecTracks.
void SimpleOutput::UpdateRecordingAudioSettings()
{
	config_t *config = Config();
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "bitrate", 192);
	obs_data_set_string(settings, "rate_control", "CBR");
	const bool flv = equals(config_get_string(config, k_section, "RecFormat2"), "flv");
	if (flv || videoQuality == "Stream") {
		obs_encoder_update(audioRecording, settings);
		return;
	}
	const int tracks = static_cast<int>(config_get_int(config, k_section, "RecTracks"));
	for (int i = 0; i < 6; i++)
		if (tracks & (1 << i))
			obs_encoder_update(audioTrack[i], settings);
}

// Prepares the encoders and wires them to the file output and the replay buffer. It must run
// before ConfigureRecording and the start, as both start methods do.
void SimpleOutput::UpdateRecording()
{
	if (vertical)
		return;
	config_t *config = Config();
	const bool flv = equals(config_get_string(config, k_section, "RecFormat2"), "flv");
	const int tracks = static_cast<int>(config_get_int(config, k_section, "RecTracks"));
	const bool streamQuality = videoQuality == "Stream";
	// Recording and replay buffer share their encoders. If one is already running, they are wired
	// and in use, so the other starts with them as they are.
	if ((replayBuffer && obs_output_active(replayBuffer)) || (fileOutput && obs_output_active(fileOutput)))
		return;

	if (usingRecordingPreset) {
		if (!ffmpegOutput)
			UpdateRecordingSettings();
	} else if (!streamOutput || !obs_output_active(streamOutput)) {
		// With shared encoders the settings are refreshed only while the stream is idle, so that
		// starting a recording does not change a live stream.
		Update();
	}

	// While something is active the encoders keep their sources and the state is just logged.
	if (Active())
		log_info(false, k_module, __FILE__, __LINE__,
			 "%s: acitve: streamingActive=%d, recordingActive=%d, delayActive=%d, replayBufferActive=%d, "
			 "virtualCamActive=%d.",
			 "SimpleOutput::UpdateRecording", streamingActive.load(), recordingActive.load(),
			 delayActive.load(), replayBufferActive.load(), virtualCamActive.load());
	else
		SetupOutputs();

	auto wire = [&](obs_output_t *output) {
		obs_output_set_video_encoder(output, videoRecording);
		if (flv || streamQuality) {
			obs_output_set_audio_encoder(output, audioRecording, 0);
			return;
		}
		// Track numbers may have gaps but the output's slots may not. With a mask of 5,
		// audioTrack[0] goes to slot 0 and audioTrack[2] to slot 1.
		size_t index = 0;
		for (int i = 0; i < 6; i++)
			if (tracks & (1 << i))
				obs_output_set_audio_encoder(output, audioTrack[i], index++);
	};
	// The lossless output has no encoders to attach.
	if (!ffmpegOutput)
		wire(fileOutput);
	if (replayBuffer)
		wire(replayBuffer);
	recordingConfigured = true;
}

// Writes file settings to one of two outputs: the replay buffer gets a folder, name pattern and
// limits from which it names each save, while a recording gets its full path now. The chosen
// output must exist.
bool SimpleOutput::ConfigureRecording(bool updateReplayBuffer)
{
	config_t *config = Config();
	const char *folder = config_get_string(config, k_section, "FilePath");
	const char *format = config_get_string(config, k_section, "RecFormat2");
	const char *muxer = config_get_string(config, k_section, "MuxerCustom");
	const bool noSpace = config_get_bool(config, k_section, "FileNameWithoutSpace");
	const char *filenameFormat = config_get_string(config, "Output", "FilenameFormatting");
	const bool overwrite = config_get_bool(config, "Output", "OverwriteIfExists");
	const char *prefix = config_get_string(config, k_section, "RecRBPrefix");
	const char *suffix = config_get_string(config, k_section, "RecRBSuffix");
	const int64_t rbTime = config_get_int(config, k_section, "RecRBTime");
	const int64_t rbSize = config_get_int(config, k_section, "RecRBSize");
	const int tracks = static_cast<int>(config_get_int(config, k_section, "RecTracks"));
	const std::string container = output_text_of(format);
	// Tests the start of the name, so "fragmented_mp4" and "fragmented_mov" both count.
	const bool fragmented = container.rfind("fragmented", 0) == 0;
	const bool lossless = videoQuality == "Lossless";

	OBSDataAutoRelease settings = obs_data_create();
	if (updateReplayBuffer) {
		const std::string name = apply_filename_format(output_text_of(filenameFormat), output_text_of(prefix),
							       output_text_of(suffix));
		obs_data_set_string(settings, "directory", output_text_of(folder).c_str());
		obs_data_set_string(settings, "format", name.c_str());
		obs_data_set_string(settings, "extension", recording_format_extension(container.c_str()).c_str());
		obs_data_set_bool(settings, "allow_spaces", !noSpace);
		obs_data_set_int(settings, "max_time_sec", rbTime);
		// The size limit applies when recordings have encoders of their own. With the stream's
		// encoders it is set to 0, and the time limit governs the buffer's length.
		obs_data_set_int(settings, "max_size_mb", usingRecordingPreset ? rbSize : 0);
	} else {
		const std::string name = apply_filename_format(output_text_of(filenameFormat), "", "");
		const std::string path = GetRecordingFilename(output_text_of(folder), ffmpegOutput ? "avi" : container,
							      noSpace, overwrite, name.c_str(), ffmpegOutput);
		// The two output types read their target under different keys: "url" for the FFmpeg output
		// and "path" for the muxer.
		obs_data_set_string(settings, ffmpegOutput ? "url" : "path", path.c_str());
		if (ffmpegOutput)
			obs_output_set_mixers(fileOutput, static_cast<size_t>(tracks));
	}

	const std::string custom = output_text_of(muxer);
	// Fragmented files need these movflags, so they are put before the user's options. An empty
	// custom text gives the flags alone, and "a=1" gives the flags, a space and "a=1". If the
	// user's text already holds movflags, it is passed unchanged and a warning is logged. Lossless
	// writes AVI, where the flags do not apply.
	if (fragmented && !lossless && custom.find("movflags") == std::string::npos) {
		std::string text = "movflags=frag_keyframe+empty_moov+delay_moov";
		if (!custom.empty())
			text += " " + custom;
		obs_data_set_string(settings, "muxer_settings", text.c_str());
	} else {
		if (fragmented && !lossless)
			log_warn(false, k_module, __FILE__, __LINE__,
				 "User enabled fragmented recording, but custom muxer settings contained movflags.");
		obs_data_set_string(settings, "muxer_settings", custom.c_str());
	}

	obs_output_update(updateReplayBuffer ? replayBuffer.get() : fileOutput.get(), settings);
	return true;
}

std::shared_future<void> SimpleOutput::SetupStreaming(obs_service_t *service, std::function<void(bool)> continuation)
{
	std::optional<size_t> vodMixer;
	// Mixer 1 is the one audioArchive was created on, so the archive track has the same source
	// whichever way the stream is set up.
	if (IsVodTrackEnabled(service))
		vodMixer = 1;
	// The callback wires the output once the type is known. It holds its own service reference, so
	// the service stays alive until then.
	return SetupStreamOutput(service, aac_encoder_for_bitrate(GetAudioBitrate()), 0, vodMixer, continuation,
				 [this, service = OBSService(service)](const std::string &type) {
					 return PrepareStreamOutput(service, type.c_str());
				 });
}

// Attaches encoders and service to a stream output of the given type. If no such output can be
// used, it returns false before touching anything else.
bool SimpleOutput::PrepareStreamOutput(obs_service_t *service, const char *type)
{
	if (!UseStreamOutputType(type, "simple_stream", "SimpleOutput::SetupStreaming::<lambda_1>::operator ()"))
		return false;
	obs_output_set_video_encoder(streamOutput, videoStreaming);
	obs_output_set_audio_encoder(streamOutput, audioStreaming, 0);
	obs_output_set_service(streamOutput, service);
	return true;
}

bool SimpleOutput::StartStreaming(obs_service_t *service)
{
	CheckStreamingSettings(true);
	return StartStreamOutput("SimpleOutput::StartStreaming", [this, service](obs_output_t *) {
		// The archive encoder belongs to the ordinary stream. A multitrack stream got its archive
		// mixer through SetupStreamOutput already.
		if (!multitrackVideoActive)
			SetupVodTrack(service);
	});
}

// A custom server needs the profile's switch and the global one, since its abilities cannot be
// looked up. Other services need the profile's switch, the advanced settings turned on, and a
// service name known to support the track.
bool SimpleOutput::IsVodTrackEnabled(obs_service_t *service) const
{
	config_t *config = Config();
	const bool enabled = config_get_bool(config, k_section, "VodTrackEnabled");
	if (equals(obs_service_get_id(service), "rtmp_custom")) {
		config_t *global = global_config();
		return enabled && global && config_get_bool(global, "General", "EnableCustomServerVodTrack");
	}
	OBSDataAutoRelease settings = obs_service_get_settings(service);
	return config_get_bool(config, k_section, "UseAdvanced") && enabled &&
	       ServiceSupportsVodTrack(obs_data_get_string(settings, "service"));
}

void SimpleOutput::SetupVodTrack(obs_service_t *service)
{
	// Slot 0 holds the live audio and slot 1 the archive. The encoder is removed when the track is
	// off, because an output used for an earlier stream could still have it attached.
	if (IsVodTrackEnabled(service))
		obs_output_set_audio_encoder(streamOutput, audioArchive, 1);
	else
		clear_archive_encoder(streamOutput, "simple_archive_audio");
}

bool SimpleOutput::StartRecording()
{
	char path[512];
	if (main->ProfileFilePath(path, sizeof(path), "basic.ini") > 0)
		log_profile_sections(path, "SimpleOutput::StartRecording");
	if (vertical)
		return false;

	// Wiring comes before the file settings, and both before the start, so the output begins with
	// the current encoders and a fresh path.
	UpdateRecording();
	ConfigureRecording(false);
	if (StartOutput(fileOutput, recordStopSeen)) {
		report_output_codec_usage(fileOutput);
		return true;
	}

	ForgetFailedStart(fileOutput);
	// The reason is copied to a QString now, so the message shown later does not depend on the
	// output's state at that time.
	const QString reason = failure_reason(fileOutput);
	// The alert runs later on the UI thread, and the guarded pointer turns null if the window is
	// gone by then. The method returns false without waiting for the user.
	QPointer<OBSBasic> window = main;
	vto_async_invoke(main, [window, reason] {
		if (window)
			VTOAlertView::critical(window, lookup_text("Output.StartRecordingFailed"), reason,
					       QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	});
	return false;
}

bool SimpleOutput::StartReplayBuffer()
{
	// There is no replay buffer with lossless quality, since the constructor skips it; the
	// vertical handler is turned away as well.
	if (vertical || !replayBuffer)
		return false;
	UpdateRecording();
	ConfigureRecording(true);
	if (StartOutput(replayBuffer, replayStopSeen))
		return true;
	ForgetFailedStart(replayBuffer);
	// Unlike the recording's alert, this one is shown directly, so the method must be called on
	// the UI thread and returns once the user has closed it.
	VTOAlertView::critical(main, lookup_text("Output.StartReplayFailed"), lookup_text("Output.StartFailedGeneric"),
			       QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	return false;
}
