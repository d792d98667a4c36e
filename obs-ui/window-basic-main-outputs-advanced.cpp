// The advanced output mode: encoders chosen by id with their settings in the
// profile's JSON files, audio tracks per output and an optional FFmpeg
// output ("AdvOut").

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

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOAlertView.h>
#include <obs-compat/obs-compat.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char *k_module = "main/output";
// Section read for this mode's own keys. Limits shared with the stream, file naming and the replay
// prefix come from "Stream1", "Output" and "SimpleOutput" instead.
constexpr const char *adv_k_section = "AdvOut";

// Config getters may hand back null for an unset key, so a null `text` simply matches nothing;
// `other` must not be null.
bool adv_iequals(const char *text, const char *other)
{
	return text && strcasecmp(text, other) == 0;
}

// Compares just the prefix's length without regard to case, so "rtmp" accepts "RTMPS" as well. A
// null protocol has no prefix.
bool adv_istarts_with(const char *text, const char *prefix)
{
	return text && strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// A 1-based track number as a mixer index; a stored 0 or a number past the
// last mixer would address no mixer at all.
size_t adv_mixer_of(int64_t track)
{
	// Tracks 0 and 1 both give index 0. With the six mixes of libobs, 6 gives 5 and so does 9.
	if (track < 1)
		return 0;
	return static_cast<size_t>(std::min<int64_t>(track, MAX_AUDIO_MIXES) - 1);
}

// "1280x720" when the filter is on; 0 x 0 (no scaling) otherwise.
std::pair<uint32_t, uint32_t> adv_rescale_size(const char *resolution, int64_t filter)
{
	unsigned int cx = 0, cy = 0;
	// sscanf can fill cx and still fail on the height: "1280" leaves cx at 1280 with a count of 1.
	// Both are cleared then, so that a half-read size never reaches an encoder.
	if (filter != 0 && resolution && *resolution && std::sscanf(resolution, "%ux%u", &cx, &cy) != 2)
		cx = cy = 0;
	return {cx, cy};
}

// libobs 29 scales every encoder of a video with the video's own filter.
void adv_set_encoder_scaling(obs_encoder_t *encoder, std::pair<uint32_t, uint32_t> size, int64_t filter)
{
	// libobs refuses a new scaled size on a running encoder, so an active one keeps its size. For
	// an idle one, 0 x 0 clears a scaling set earlier.
	if (!encoder || obs_encoder_active(encoder))
		return;
	obs_encoder_set_scaled_size(encoder, size.first, size.second);
	// Static, so the notice appears once per run of the program, whichever encoder asks first.
	static bool told = false;
	if (filter != 0 && size.first != 0 && !told) {
		told = true;
		log_info(false, k_module, __FILE__, __LINE__,
			 "encoder scale filter %d is not available on this engine; the video's own filter scales",
			 static_cast<int>(filter));
	}
}

// libobs keeps an encoder of an unknown id as a placeholder that can never
// encode: such an id counts as a failed creation.
obs_encoder_t *adv_create_encoder(obs_encoder_type type, const std::string &id, const char *name, obs_data_t *settings,
				  size_t mixer)
{
	// The codec test has to stand beside the type test: libobs answers "audio" for the type of an
	// unregistered id, which would let an unknown audio id through. The caller owns the returned
	// reference; `mixer` matters to audio encoders alone.
	if (id.empty() || !obs_get_encoder_codec(id.c_str()) || obs_get_encoder_type(id.c_str()) != type)
		return nullptr;
	if (type == OBS_ENCODER_VIDEO)
		return obs_video_encoder_create(id.c_str(), name, settings, nullptr);
	return obs_audio_encoder_create(id.c_str(), name, settings, mixer, nullptr);
}

QString adv_failure_reason(obs_output_t *output)
{
	// The error text belongs to the output, so it is copied into the QString. A null or empty text
	// falls back to the translated generic message.
	const char *error = obs_output_get_last_error(output);
	return error && *error ? QString::fromUtf8(error) : lookup_text("Output.StartFailedGeneric");
}

} // namespace

// Makes the outputs and all encoders up front and throws a plain string literal when an encoder
// cannot be made; the destructor does not run then, and the members already set release what they
// hold. The encoders have no video or audio source yet: SetupOutputs and SetupStreaming bind them
// before use.
AdvancedOutput::AdvancedOutput(OBSBasic *main_, QObject *relayTarget_, bool vertical_)
	: BasicOutputHandler(main_, relayTarget_, vertical_)
{
	config_t *config = Config();
	const char *recType = config_get_string(config, adv_k_section, "RecType");
	const char *streamEncoder = config_get_string(config, adv_k_section, "Encoder");
	const char *streamAudioEncoder = config_get_string(config, adv_k_section, "AudioEncoder");
	const char *recEncoder = config_get_string(config, adv_k_section, "RecEncoder");
	const char *recAudioEncoder = config_get_string(config, adv_k_section, "RecAudioEncoder");

	// Two separate facts: `ffmpegOutput` picks the FFmpeg output, `ffmpegRecording` says that it
	// writes a file. "FFmpeg" without FFOutputToFile gives true and false, and the output then
	// goes to the configured URL.
	ffmpegOutput = adv_iequals(recType, "FFmpeg");
	ffmpegRecording = ffmpegOutput && config_get_bool(config, adv_k_section, "FFOutputToFile");
	// "none" means the recording borrows the stream's choice. For video it shares the very
	// encoder; for audio it shares just the id, and the recording tracks stay encoders of their
	// own.
	useStreamEncoder = adv_iequals(recEncoder, "none");
	useStreamAudioEncoder = adv_iequals(recAudioEncoder, "none");

	OBSDataAutoRelease streamSettings = load_profile_json_data("streamEncoder.json");
	OBSDataAutoRelease recordSettings = load_profile_json_data("recordEncoder.json");

	if (ffmpegOutput) {
		// No separate recording encoder is made on this path, since the FFmpeg output encodes by
		// itself. `videoRecording` stays null here, as it does with a shared stream encoder, hence
		// the null tests further down.
		CreateRecordOutput("ffmpeg_output", "adv_ffmpeg_output", "AdvancedOutput::AdvancedOutput",
				   "Failed to create recording FFmpeg output (advanced output)");
	} else {
		CreateReplayBuffer(config, adv_k_section, "AdvancedOutput::AdvancedOutput");

		// libobs 29 has no hybrid MP4 output: the FFmpeg muxer writes MP4 too.
		CreateRecordOutput("ffmpeg_muxer", "adv_file_output", "AdvancedOutput::AdvancedOutput",
				   "Failed to create recording output (advanced output)");

		if (!useStreamEncoder) {
			OBSEncoderAutoRelease encoder =
				adv_create_encoder(OBS_ENCODER_VIDEO, output_text_of(recEncoder),
						   "advanced_video_recording", recordSettings, 0);
			// The member takes a reference of its own; the one from creation is dropped when
			// `encoder` leaves the scope.
			videoRecording = encoder.Get();
			if (!videoRecording)
				throw "Failed to create recording video encoder (advanced output)";
			log_output_created("video encoder", "AdvancedOutput::AdvancedOutput", videoRecording.Get());
		}
	}

	{
		OBSEncoderAutoRelease encoder = adv_create_encoder(OBS_ENCODER_VIDEO, output_text_of(streamEncoder),
								   "advanced_video_stream", streamSettings, 0);
		videoStreaming = encoder.Get();
		if (!videoStreaming)
			throw "Failed to create streaming video encoder (advanced output)";
		log_output_created("video encoder", "AdvancedOutput::AdvancedOutput", videoStreaming.Get());
	}

	// Read from the settings that the recording will really use. StartReplayBuffer needs the
	// result: with CBR, VBR or ABR it passes no size limit, with other rate controls it passes the
	// configured one.
	const char *rateControl =
		obs_data_get_string(useStreamEncoder ? streamSettings : recordSettings, "rate_control");
	usesBitrate =
		adv_iequals(rateControl, "CBR") || adv_iequals(rateControl, "VBR") || adv_iequals(rateControl, "ABR");

	const std::string streamAudioId = output_text_of(streamAudioEncoder);
	const std::string recordAudioId = useStreamAudioEncoder ? streamAudioId : output_text_of(recAudioEncoder);
	// One encoder per mixer for files and another for streams, so each can run at a bitrate fit
	// for its codec and the service's limits do not reach the file. `streamTrack` serves the
	// protocols that carry several tracks; the others use the two single encoders made below.
	for (size_t i = 0; i < MAX_AUDIO_MIXES; i++) {
		const std::string recordName = "adv_record_audio_" + std::to_string(i);
		OBSEncoderAutoRelease record =
			adv_create_encoder(OBS_ENCODER_AUDIO, recordAudioId, recordName.c_str(), nullptr, i);
		recordTrack[i] = record.Get();
		if (!recordTrack[i])
			throw "Failed to create audio encoder (advanced output)";
		log_output_created("audio encoder", "AdvancedOutput::AdvancedOutput", recordTrack[i].Get());

		const std::string streamName = "adv_stream_audio_" + std::to_string(i);
		OBSEncoderAutoRelease stream =
			adv_create_encoder(OBS_ENCODER_AUDIO, streamAudioId, streamName.c_str(), nullptr, i);
		streamTrack[i] = stream.Get();
		if (!streamTrack[i])
			throw "Failed to create streaming audio encoders (advanced output)";
		log_output_created("audio encoder", "AdvancedOutput::AdvancedOutput", streamTrack[i].Get());
	}

	{
		// The mixer is given at creation, while the later updates change settings only. The
		// 1-based track number must therefore be turned into an index here.
		OBSEncoderAutoRelease encoder = adv_create_encoder(OBS_ENCODER_AUDIO, streamAudioId, "adv_stream_audio",
								   nullptr, adv_mixer_of(StreamTrackIndex()));
		streamAudioEnc = encoder.Get();
		if (!streamAudioEnc)
			throw "Failed to create streaming audio encoder (advanced output)";
		log_output_created("audio encoder", "AdvancedOutput::AdvancedOutput", streamAudioEnc.Get());
	}
	{
		// Made whether or not the VOD track is enabled; StartStreaming decides for each start
		// whether it is attached.
		const int64_t vodTrack = config_get_int(config, adv_k_section, "VodTrackIndex");
		OBSEncoderAutoRelease encoder = adv_create_encoder(
			OBS_ENCODER_AUDIO, streamAudioId, "adv_archive_audio", nullptr, adv_mixer_of(vodTrack));
		streamArchiveEnc = encoder.Get();
		if (!streamArchiveEnc)
			throw "Failed to create archive audio encoder (advanced output)";
		log_output_created("audio encoder", "AdvancedOutput::AdvancedOutput", streamArchiveEnc.Get());
	}

	// Connected after the last step that throws. The callbacks get `this` as their data, so the
	// connections must not outlive the handler.
	signal_handler_t *outputSignals = obs_output_get_signal_handler(fileOutput);
	startRecording.Connect(outputSignals, "start", OBSStartRecording, this);
	stopRecording.Connect(outputSignals, "stop", OBSStopRecording, this);
	recordStopping.Connect(outputSignals, "stopping", OBSRecordStopping, this);
	recordFileChanged.Connect(outputSignals, "file_changed", OBSRecordFileChanged, this);
}

AdvancedOutput::~AdvancedOutput()
{
	// Releases the encoders before the base class is torn down.
	videoRecording = nullptr;
	videoStreaming = nullptr;
	for (OBSEncoder &track : recordTrack)
		track = nullptr;
	for (OBSEncoder &track : streamTrack)
		track = nullptr;
	streamArchiveEnc = nullptr;
	streamAudioEnc = nullptr;
}

int AdvancedOutput::StreamTrackIndex() const
{
	// Returns the stored 1-based number unchecked: callers either clamp it with adv_mixer_of or
	// compare it with a track number. The vertical canvas has its own key and may stream another
	// track.
	return static_cast<int>(config_get_int(Config(), adv_k_section, vertical ? "TrackIndexV" : "TrackIndex"));
}

// Lays the stored values over the encoder's defaults and replaces `settings` with the result. With
// a default bitrate of 2500 and a stored 6000 it holds 6000, while keys that were not stored keep
// their defaults. `settings` may come in null.
void AdvancedOutput::ApplyEncoderDefaults(OBSData &settings, const obs_encoder_t *encoder)
{
	OBSDataAutoRelease defaults = obs_encoder_get_defaults(encoder);
	if (!defaults) {
		// Without defaults the stored settings stay as they are, and a null becomes an empty
		// object that the caller can write to.
		if (!settings)
			settings = OBSData(OBSDataAutoRelease(obs_data_create()).Get());
		return;
	}
	if (settings)
		obs_data_apply(defaults, settings);
	settings = OBSData(defaults.Get());
}

// Builds the stream encoder's settings in layers: encoder defaults, profile, service, then
// adjustments for this run. The result goes to the encoder and is not written back to the profile,
// so the user's values survive a change of service.
void AdvancedOutput::UpdateStreamSettings()
{
	config_t *config = Config();
	const bool apply = config_get_bool(config, adv_k_section, "ApplyServiceSettings");
	const bool ignore = config_get_bool(config, "Stream1", "IgnoreRecommended");
	const bool dynamic = config_get_bool(config, "Output", "DynamicBitrate");
	const char *encoderId = config_get_string(config, adv_k_section, "Encoder");

	OBSDataAutoRelease loaded = load_profile_json_data("streamEncoder.json");
	OBSData settings(loaded.Get());
	ApplyEncoderDefaults(settings, videoStreaming);

	if (apply) {
		// Both values are read before the service overwrites them in place. If the user has 8000
		// and the service allows 6000, the result is 6000, or 8000 again when recommendations are
		// ignored. A keyframe interval of 1 survives a service's 2, a 4 becomes 2, and 0 counts as
		// no choice and takes the service's value.
		const long long bitrate = obs_data_get_int(settings, "bitrate");
		const long long keyint = obs_data_get_int(settings, "keyint_sec");
		obs_service_apply_encoder_settings(main->GetService(), settings, nullptr);
		if (ignore) {
			log_info(false, k_module, __FILE__, __LINE__, "User is ignoring service bitrate limits.");
			obs_data_set_int(settings, "bitrate", bitrate);
		}
		// A shorter keyframe interval than the service asks for still meets it.
		if (keyint != 0 && keyint < obs_data_get_int(settings, "keyint_sec"))
			obs_data_set_int(settings, "keyint_sec", keyint);
	} else {
		log_warn(false, k_module, __FILE__, __LINE__, "User is ignoring service settings.");
	}

	// Dynamic bitrate alters the encoder while it runs; with this encoder id, lookahead is turned
	// off for that mode. Other ids keep the user's setting.
	if (dynamic && adv_iequals(encoderId, "jim_nvenc"))
		obs_data_set_bool(settings, "lookahead", false);

	// A canvas may have no video at the moment; the format preference is skipped then and the
	// settings are still updated.
	if (video_t *video = output_canvas_video(vertical))
		prefer_encodable_format(videoStreaming, video);

	// Runs on the merged settings and before the update, so that whatever it changes still reaches
	// the encoder.
	OptimizeStreamingVideoSettings(videoStreaming, settings);
	obs_encoder_update(videoStreaming, settings);
}

// Needs `videoRecording`, so callers check for a separate encoder outside FFmpeg mode, the same
// condition under which the constructor makes it. Service limits are not applied to a file.
void AdvancedOutput::UpdateRecordingSettings()
{
	OBSDataAutoRelease settings = load_profile_json_data("recordEncoder.json");
	obs_encoder_update(videoRecording, settings);
}

int AdvancedOutput::GetAudioBitrate(size_t track, const char *encoderId) const
{
	// `track` is a 0-based index but the keys count from 1: index 0 reads "Track1Bitrate". The
	// stored number is then matched to a bitrate for the given encoder, so one track can end up
	// with different bitrates for file and stream.
	const std::string key = "Track" + std::to_string(track + 1) + "Bitrate";
	const int bitrate = static_cast<int>(config_get_uint(Config(), adv_k_section, key.c_str()));
	return find_closest_audio_bitrate(encoderId, bitrate);
}

bool AdvancedOutput::AllowsMultiTrack() const
{
	// Decides between several audio tracks and a single one. UpdateAudioSettings and
	// WireStreamAudio must agree on it, or the encoders that get the new bitrates would not be the
	// ones attached.
	const char *protocol = obs_service_get_protocol(main->GetService());
	return adv_istarts_with(protocol, "srt") || adv_istarts_with(protocol, "rist");
}

void AdvancedOutput::UpdateAudioSettings()
{
	config_t *config = Config();
	const bool apply = config_get_bool(config, adv_k_section, "ApplyServiceSettings");
	const bool ignore = config_get_bool(config, "Stream1", "IgnoreRecommended");
	const int streamTrackIndex = StreamTrackIndex();
	const int vodTrackIndex = static_cast<int>(config_get_int(config, adv_k_section, "VodTrackIndex"));
	const std::string streamAudioId = output_text_of(config_get_string(config, adv_k_section, "AudioEncoder"));
	const std::string recordAudioId =
		useStreamAudioEncoder ? streamAudioId
				      : output_text_of(config_get_string(config, adv_k_section, "RecAudioEncoder"));
	const bool multi = AllowsMultiTrack();

	// Replaces the working names from the constructor with the user's, or with "Track3" for an
	// unnamed third track. The FFmpeg muxer writes encoder names as track titles, so they show up
	// in the recorded file.
	for (int n = 1; n <= MAX_AUDIO_MIXES; n++) {
		const std::string nameKey = "Track" + std::to_string(n) + "Name";
		const std::string stored = output_text_of(config_get_string(config, adv_k_section, nameKey.c_str()));
		const std::string name = stored.empty() ? "Track" + std::to_string(n) : stored;
		obs_encoder_set_name(recordTrack[n - 1], name.c_str());
		obs_encoder_set_name(streamTrack[n - 1], name.c_str());
	}

	for (int n = 1; n <= MAX_AUDIO_MIXES; n++) {
		const size_t i = static_cast<size_t>(n - 1);
		OBSDataAutoRelease settings = obs_data_create();
		// The recording's bitrate is applied before the same object is reused for the stream.
		// libobs merges the values into the encoder during the call, so the later changes, service
		// limits included, do not touch the recording track.
		obs_data_set_int(settings, "bitrate", GetAudioBitrate(i, recordAudioId.c_str()));
		obs_encoder_update(recordTrack[i], settings);

		const int bitrate = GetAudioBitrate(i, streamAudioId.c_str());
		obs_data_set_int(settings, "bitrate", bitrate);
		// With several tracks, every stream track gets its own bitrate without service limits, and
		// the single stream and archive encoders are passed over because WireStreamAudio does not
		// attach them.
		if (multi) {
			obs_encoder_update(streamTrack[i], settings);
			continue;
		}
		const bool isStream = n == streamTrackIndex;
		const bool isVod = n == vodTrackIndex;
		// Only tracks that go to the service are limited by it. A track set to 320 under a limit
		// of 160 becomes 160, or returns to 320 when recommendations are ignored. Stream and
		// archive may name the same track; both encoders are then updated.
		if ((isStream || isVod) && apply) {
			obs_service_apply_encoder_settings(main->GetService(), nullptr, settings);
			if (ignore)
				obs_data_set_int(settings, "bitrate", bitrate);
		}
		if (isStream)
			obs_encoder_update(streamAudioEnc, settings);
		if (isVod)
			obs_encoder_update(streamArchiveEnc, settings);
	}
}

void AdvancedOutput::SetupStreamingEncoders()
{
	config_t *config = Config();
	const char *resolution = config_get_string(config, adv_k_section, "RescaleRes");
	const int64_t filter = config_get_int(config, adv_k_section, "RescaleFilter");
	// The rescale settings belong to the horizontal canvas, so the vertical one gets 0 x 0 and
	// streams unscaled.
	const auto size = vertical ? std::pair<uint32_t, uint32_t>{0, 0} : adv_rescale_size(resolution, filter);

	// The stream output may not exist yet, for instance when a recording starts first.
	// SetupStreaming does the wiring itself once it has an output.
	if (streamOutput)
		WireStreamAudio();

	adv_set_encoder_scaling(videoStreaming, size, vertical ? 0 : filter);

	obs_service_t *service = main->GetService();
	if (service && adv_iequals(obs_service_get_id(service), "rtmp_custom")) {
		// Starts empty so that it carries just what the custom service writes. The update merges
		// it, leaving the encoder's other settings alone, and it happens even when service
		// settings are turned off.
		OBSDataAutoRelease settings = obs_data_create();
		obs_service_apply_encoder_settings(service, settings, nullptr);
		obs_encoder_update(videoStreaming, settings);
	}
}

// Needs an existing `streamOutput`. It fills the audio slots from 0 without gaps, which an output
// requires.
void AdvancedOutput::WireStreamAudio()
{
	// A bit mask, bit 0 being the first mixer. The value 5 puts mixer 0 in slot 0 and mixer 2 in
	// slot 1.
	const int64_t mixes = config_get_int(Config(), adv_k_section, "StreamMultiTrackAudioMixes");
	if (AllowsMultiTrack()) {
		size_t index = 0;
		for (size_t i = 0; i < MAX_AUDIO_MIXES; i++)
			if (mixes & (int64_t(1) << i))
				obs_output_set_audio_encoder(streamOutput, streamTrack[i], index++);
	} else {
		// Takes slot 0 alone; slot 1 is left for the archive track that StartStreaming may add.
		obs_output_set_audio_encoder(streamOutput, streamAudioEnc, 0);
	}
}

// Binds the encoders to their sources and then wires the outputs. UpdateRecordingEncoders calls it
// when nothing is active, since libobs does not let a running encoder or output be rebound.
void AdvancedOutput::SetupOutputs()
{
	obs_encoder_set_video(videoStreaming, output_canvas_video(vertical));
	if (videoRecording)
		obs_encoder_set_video(videoRecording, obs_get_video());
	for (size_t i = 0; i < MAX_AUDIO_MIXES; i++) {
		obs_encoder_set_audio(streamTrack[i], obs_get_audio());
		obs_encoder_set_audio(recordTrack[i], obs_get_audio());
	}
	obs_encoder_set_audio(streamAudioEnc, obs_get_audio());
	obs_encoder_set_audio(streamArchiveEnc, obs_get_audio());

	SetupStreamingEncoders();
	// Recording belongs to the horizontal canvas, so the vertical handler stops once its stream
	// encoders are ready.
	if (vertical)
		return;
	if (ffmpegOutput)
		SetupFFmpeg();
	else
		SetupRecording();
}

void AdvancedOutput::SetupRecording()
{
	config_t *config = Config();
	const std::string folder = output_text_of(config_get_string(config, adv_k_section, "RecFilePath"));
	const std::string custom = output_text_of(config_get_string(config, adv_k_section, "RecMuxerCustom"));
	const char *resolution = config_get_string(config, adv_k_section, "RecRescaleRes");
	const int64_t filter = config_get_int(config, adv_k_section, "RecRescaleFilter");
	const std::string format = output_text_of(config_get_string(config, adv_k_section, "RecFormat2"));
	// A prefix test: rfind from position 0 can match only at the start, so it accepts any format
	// name that begins with "fragmented".
	const bool fragmented = format.rfind("fragmented", 0) == 0;
	const bool flv = format == "flv";
	// The two keys differ in kind. FLV holds one audio track, so FLVTrack is a 1-based track
	// number, while RecTracks is a bit mask of mixers.
	int64_t tracks = config_get_int(config, adv_k_section, flv ? "FLVTrack" : "RecTracks");
	if (tracks == 0)
		tracks = config_get_int(config, adv_k_section, "TrackIndex");

	// File and replay buffer get the same video encoder, so running both costs one encode. When it
	// is the stream's encoder, its scaling is left to SetupStreamingEncoders.
	obs_encoder_t *video = videoStreaming;
	if (!useStreamEncoder) {
		adv_set_encoder_scaling(videoRecording, adv_rescale_size(resolution, filter), filter);
		video = videoRecording;
	}
	obs_output_set_video_encoder(fileOutput, video);
	if (replayBuffer)
		obs_output_set_video_encoder(replayBuffer, video);
	log_info(false, k_module, __FILE__, __LINE__, "%s useStreamEncoder: %s", "AdvancedOutput::SetupRecording",
		 useStreamEncoder ? "true" : "false");

	if (!flv) {
		// Slots are counted apart from mixers because an output's slots must be filled without
		// gaps. A mask of 10 puts mixers 1 and 3 into slots 0 and 1, the same in file and replay.
		size_t index = 0;
		for (size_t i = 0; i < MAX_AUDIO_MIXES; i++) {
			if (!(tracks & (int64_t(1) << i)))
				continue;
			obs_output_set_audio_encoder(fileOutput, recordTrack[i], index);
			if (replayBuffer)
				obs_output_set_audio_encoder(replayBuffer, recordTrack[i], index);
			index++;
		}
	} else if (tracks != 0) {
		// Here the value is a track number: 2 selects mixer 1, which goes into the only slot used.
		obs_encoder_t *track = recordTrack[adv_mixer_of(tracks)];
		obs_output_set_audio_encoder(fileOutput, track, 0);
		if (replayBuffer)
			obs_output_set_audio_encoder(replayBuffer, track, 0);
	}

	OBSDataAutoRelease settings = obs_data_create();
	// The flags make the muxer write self-contained fragments. They go in front of the user's
	// text, parted by a space. If that text sets movflags itself, it is used unchanged, since a
	// second movflags entry would compete with it.
	if (fragmented && custom.find("movflags") == std::string::npos) {
		std::string text = "movflags=frag_keyframe+empty_moov+delay_moov";
		if (!custom.empty())
			text += " " + custom;
		obs_data_set_string(settings, "muxer_settings", text.c_str());
	} else {
		if (fragmented)
			log_warn(false, k_module, __FILE__, __LINE__,
				 "User enabled fragmented recording, but custom muxer settings contained movflags.");
		obs_data_set_string(settings, "muxer_settings", custom.c_str());
	}
	// Just the folder for now. StartRecording puts the full file name under the same key before
	// the start, and as updates merge, the muxer settings given here remain.
	obs_data_set_string(settings, "path", folder.c_str());
	obs_output_update(fileOutput, settings);
	if (replayBuffer)
		obs_output_update(replayBuffer, settings);
}

// The FFmpeg output encodes by itself, so it is given encoder names, bitrates and raw media
// instead of encoder objects.
void AdvancedOutput::SetupFFmpeg()
{
	config_t *config = Config();
	// Returns copies. A temporary passed on with c_str() lives until the call ends, and obs_data
	// copies the text, so no pointer is left dangling.
	auto text = [config](const char *key) { return output_text_of(config_get_string(config, adv_k_section, key)); };
	const std::string url = text("FFURL");
	const int64_t videoBitrate = config_get_int(config, adv_k_section, "FFVBitrate");
	const int64_t gopSize = config_get_int(config, adv_k_section, "FFVGOPSize");
	const bool rescale = config_get_bool(config, adv_k_section, "FFRescale");
	const std::string rescaleRes = text("FFRescaleRes");
	const int64_t audioBitrate = config_get_int(config, adv_k_section, "FFABitrate");
	const int64_t audioMixes = config_get_int(config, adv_k_section, "FFAudioMixes");

	OBSDataArrayAutoRelease names = obs_data_array_create();
	// Unnamed tracks are added too, with an empty name, so that the position in the array stays
	// equal to the mixer index.
	for (int n = 1; n <= MAX_AUDIO_MIXES; n++) {
		const std::string key = "Track" + std::to_string(n) + "Name";
		OBSDataAutoRelease item = obs_data_create();
		obs_data_set_string(item, "name", text(key.c_str()).c_str());
		obs_data_array_push_back(names, item);
	}

	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_array(settings, "audio_names", names);
	// The target when FFmpeg writes to an address. For a file, StartRecording replaces this key
	// with the file's path.
	obs_data_set_string(settings, "url", url.c_str());
	obs_data_set_string(settings, "format_name", text("FFFormat").c_str());
	obs_data_set_string(settings, "format_mime_type", text("FFFormatMimeType").c_str());
	obs_data_set_string(settings, "muxer_settings", text("FFMCustom").c_str());
	obs_data_set_int(settings, "gop_size", gopSize);
	obs_data_set_int(settings, "video_bitrate", videoBitrate);
	obs_data_set_string(settings, "video_encoder", text("FFVEncoder").c_str());
	obs_data_set_int(settings, "video_encoder_id", config_get_int(config, adv_k_section, "FFVEncoderId"));
	obs_data_set_string(settings, "video_settings", text("FFVCustom").c_str());
	obs_data_set_int(settings, "audio_bitrate", audioBitrate);
	obs_data_set_string(settings, "audio_encoder", text("FFAEncoder").c_str());
	obs_data_set_int(settings, "audio_encoder_id", config_get_int(config, adv_k_section, "FFAEncoderId"));
	obs_data_set_string(settings, "audio_settings", text("FFACustom").c_str());

	int cx = 0, cy = 0;
	// Both numbers must be read and be nonzero; otherwise the two keys are left out and no scaling
	// is requested.
	if (rescale && !rescaleRes.empty() && std::sscanf(rescaleRes.c_str(), "%dx%d", &cx, &cy) == 2 && cx != 0 &&
	    cy != 0) {
		obs_data_set_int(settings, "scale_width", cx);
		obs_data_set_int(settings, "scale_height", cy);
	}

	// A mask like RecTracks: 3 selects mixers 0 and 1.
	obs_output_set_mixers(fileOutput, static_cast<size_t>(audioMixes));
	obs_output_set_media(fileOutput, obs_get_video(), obs_get_audio());
	obs_output_update(fileOutput, settings);
}

void AdvancedOutput::Update()
{
	UpdateStreamSettings();
	if (!useStreamEncoder && !ffmpegOutput)
		UpdateRecordingSettings();
	UpdateAudioSettings();
}

// Gives the 0-based mixer of the archive track, or nothing when it is disabled, not allowed by the
// service, unset or the same as the stream track. With stream track 1 and archive track 2 the
// answer is 1.
std::optional<size_t> AdvancedOutput::VodTrackMixerIdx(obs_service_t *service) const
{
	config_t *config = Config();
	const int64_t streamTrack = config_get_int(config, adv_k_section, "TrackIndex");
	const bool enabled = config_get_bool(config, adv_k_section, "VodTrackEnabled");
	const int64_t vodTrack = config_get_int(config, adv_k_section, "VodTrackIndex");
	bool allowed = false;
	// A custom server cannot be looked up by service name, so a global setting has to permit the
	// archive track. Without a global config it stays forbidden.
	if (adv_iequals(obs_service_get_id(service), "rtmp_custom")) {
		config_t *global = global_config();
		allowed = global && config_get_bool(global, "General", "EnableCustomServerVodTrack");
	} else {
		OBSDataAutoRelease settings = obs_service_get_settings(service);
		allowed = ServiceSupportsVodTrack(obs_data_get_string(settings, "service"));
	}
	if (enabled && allowed && streamTrack != vodTrack && vodTrack >= 1)
		return adv_mixer_of(vodTrack);
	return std::nullopt;
}

// Prepares the encoders and leaves the rest to the base's SetupStreamOutput, which gets both audio
// mixers and a callback that wires the output once its type is known. StartStreaming comes after
// it.
std::shared_future<void> AdvancedOutput::SetupStreaming(obs_service_t *service, std::function<void(bool)> continuation)
{
	obs_encoder_set_video(videoStreaming, output_canvas_video(vertical));
	if (videoRecording)
		obs_encoder_set_video(videoRecording, obs_get_video());
	for (OBSEncoder &track : recordTrack)
		obs_encoder_set_audio(track, obs_get_audio());
	obs_encoder_set_audio(streamAudioEnc, obs_get_audio());
	obs_encoder_set_audio(streamArchiveEnc, obs_get_audio());

	// The recording shares the stream encoder: changing it under a running
	// recording would change the file's pictures halfway.
	if (!useStreamEncoder || (!ffmpegOutput && !(fileOutput && obs_output_active(fileOutput))))
		UpdateStreamSettings();
	// Runs even when the video settings above are left alone, so track names and bitrates are
	// current for the set-up.
	UpdateAudioSettings();

	const std::string audioEncoderId = output_text_of(config_get_string(Config(), adv_k_section, "AudioEncoder"));
	return SetupStreamOutput(
		service, audioEncoderId.c_str(), adv_mixer_of(StreamTrackIndex()), VodTrackMixerIdx(service),
		continuation, [this](const std::string &type) {
			// Must succeed first: the lines after it attach encoders to the `streamOutput` it
			// provides. The lambda holds `this`, so the handler must still exist when it runs.
			if (!UseStreamOutputType(type, "adv_stream",
						 "AdvancedOutput::SetupStreaming::<lambda_1>::operator ()"))
				return false;
			obs_output_set_video_encoder(streamOutput, videoStreaming);
			WireStreamAudio();
			return true;
		});
}

bool AdvancedOutput::StartStreaming(obs_service_t *service)
{
	CheckStreamingSettings(useStreamEncoder);
	// A prepared multitrack stream carries the service its configuration named.
	if (streamOutput && !multitrackVideoActive)
		obs_output_set_service(streamOutput, service);
	// The lambda adjusts the archive track on the output about to start. It leaves multitrack
	// video alone, as well as protocols other than RTMP, where slot 1 may hold a regular track.
	return StartStreamOutput("AdvancedOutput::StartStreaming", [this, service](obs_output_t *output) {
		if (multitrackVideoActive || !adv_istarts_with(obs_service_get_protocol(service), "rtmp"))
			return;
		// Tests whether there is an index, not its value: mixer 0 is a valid archive mixer. In the
		// other case an encoder left in the slot by an earlier stream is removed, as the output
		// can be reused.
		if (VodTrackMixerIdx(service))
			obs_output_set_audio_encoder(output, streamArchiveEnc, 1);
		else
			clear_archive_encoder(output, "adv_archive_audio");
	});
}

// Shared first step of recording and replay buffer: refreshes settings from the profile, then
// rewires the outputs if nothing is running.
void AdvancedOutput::UpdateRecordingEncoders()
{
	if (useStreamEncoder) {
		OBSOutputAutoRelease stream = StreamingOutput();
		// The running stream keeps the settings it started with.
		if (!stream || !obs_output_active(stream))
			UpdateStreamSettings();
	} else if (!ffmpegOutput) {
		UpdateRecordingSettings();
	}
	UpdateAudioSettings();
	// With a stream, recording or replay already running, the existing wiring stays and just the
	// settings are refreshed.
	if (!Active())
		SetupOutputs();
}

AdvancedOutput::FileTarget AdvancedOutput::RecordingTarget() const
{
	config_t *config = Config();
	// The order of the three values matters, because both callers unpack them by position as
	// folder, format and noSpace.
	return {output_text_of(
			config_get_string(config, adv_k_section, ffmpegRecording ? "FFFilePath" : "RecFilePath")),
		output_text_of(
			config_get_string(config, adv_k_section, ffmpegRecording ? "FFExtension" : "RecFormat2")),
		config_get_bool(config, adv_k_section,
				ffmpegRecording ? "FFFileNameWithoutSpace" : "RecFileNameWithoutSpace")};
}

bool AdvancedOutput::StartRecording()
{
	char profilePath[512];
	if (main->ProfileFilePath(profilePath, sizeof(profilePath), "basic.ini") > 0)
		log_profile_sections(profilePath, "AdvancedOutput::StartRecording");
	// The vertical handler refuses quietly, without the error dialog shown for a failed start.
	if (vertical)
		return false;

	UpdateRecordingEncoders();

	// Skipped when FFmpeg sends to an address: there is no file to name, and the URL from
	// SetupFFmpeg stays in force.
	if (!ffmpegOutput || ffmpegRecording) {
		config_t *config = Config();
		const auto [folder, format, noSpace] = RecordingTarget();
		const char *filenameFormat = config_get_string(config, "Output", "FilenameFormatting");
		const bool overwrite = config_get_bool(config, "Output", "OverwriteIfExists");
		const bool split = config_get_bool(config, adv_k_section, "RecSplitFile");

		const std::string name = apply_filename_format(output_text_of(filenameFormat), "", "");
		const std::string path =
			GetRecordingFilename(folder, format, noSpace, overwrite, name.c_str(), ffmpegRecording);
		OBSDataAutoRelease settings = obs_data_create();
		// The FFmpeg output reads its target from "url", the muxer from "path".
		obs_data_set_string(settings, ffmpegRecording ? "url" : "path", path.c_str());
		if (split) {
			const char *type = config_get_string(config, adv_k_section, "RecSplitFileType");
			// Only the limit of the chosen type is nonzero, and 0 leaves a limit off. A time of 15
			// minutes is passed as 900 seconds with a size of 0.
			const int64_t minutes = adv_iequals(type, "Time")
							? config_get_int(config, adv_k_section, "RecSplitFileTime")
							: 0;
			const int64_t size = adv_iequals(type, "Size")
						     ? config_get_int(config, adv_k_section, "RecSplitFileSize")
						     : 0;
			// `path` names the first file alone. The output builds the names of the following ones
			// itself, from folder, pattern and extension.
			obs_data_set_string(settings, "directory", folder.c_str());
			obs_data_set_string(settings, "format", output_text_of(filenameFormat).c_str());
			obs_data_set_string(settings, "extension", recording_format_extension(format.c_str()).c_str());
			obs_data_set_bool(settings, "allow_spaces", !noSpace);
			obs_data_set_bool(settings, "allow_overwrite", overwrite);
			obs_data_set_bool(settings, "split_file", true);
			obs_data_set_int(settings, "max_time_sec", minutes * 60);
			obs_data_set_int(settings, "max_size_mb", size);
		}
		obs_output_update(fileOutput, settings);
	}

	// The codec report comes after a successful start, so failed attempts are not counted.
	if (StartOutput(fileOutput, recordStopSeen)) {
		report_output_codec_usage(fileOutput);
		return true;
	}

	ForgetFailedStart(fileOutput);
	VTOAlertView::critical(main, lookup_text("Output.StartRecordingFailed"), adv_failure_reason(fileOutput),
			       QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	return false;
}

bool AdvancedOutput::StartReplayBuffer()
{
	// FFmpeg mode makes no replay buffer in the constructor, so the pointer has to be checked
	// before anything is updated.
	if (vertical || !replayBuffer)
		return false;

	UpdateRecordingEncoders();

	if (!ffmpegOutput || ffmpegRecording) {
		config_t *config = Config();
		const auto [folder, format, noSpace] = RecordingTarget();
		const std::string filenameFormat =
			output_text_of(config_get_string(config, "Output", "FilenameFormatting"));
		// Prefix and suffix are stored in the "SimpleOutput" section even for this mode; the
		// duration and size are this mode's own.
		const std::string prefix = output_text_of(config_get_string(config, "SimpleOutput", "RecRBPrefix"));
		const std::string suffix = output_text_of(config_get_string(config, "SimpleOutput", "RecRBSuffix"));
		const int64_t seconds = config_get_int(config, adv_k_section, "RecRBTime");
		const int64_t size = config_get_int(config, adv_k_section, "RecRBSize");

		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "directory", folder.c_str());
		// Passes a name pattern instead of a finished path, because the buffer writes a new file
		// at each save.
		obs_data_set_string(settings, "format", apply_filename_format(filenameFormat, prefix, suffix).c_str());
		obs_data_set_string(settings, "extension", recording_format_extension(format.c_str()).c_str());
		obs_data_set_bool(settings, "allow_spaces", !noSpace);
		obs_data_set_int(settings, "max_time_sec", seconds);
		// With a bitrate-based rate control the duration already bounds the memory used, so the
		// size limit is 0. With a quality-based one the data rate is open, and the configured size
		// caps it.
		obs_data_set_int(settings, "max_size_mb", usesBitrate ? 0 : size);
		obs_output_update(replayBuffer, settings);
	}

	if (StartOutput(replayBuffer, replayStopSeen))
		return true;
	// Undoes the failed start before the dialog opens; the caller learns of the failure from the
	// return value.
	ForgetFailedStart(replayBuffer);
	VTOAlertView::critical(main, lookup_text("Output.StartReplayFailed"), adv_failure_reason(replayBuffer),
			       QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	return false;
}
