// What both output modes share to prepare and start a stream.

#include "window-basic-main-outputs.hpp"

#include "goliveapi-censoredjson.hpp"
#include "locale.hpp"
#include "multitrack-video-output.hpp"
#include "output-file-names.hpp"
#include "rtmp-connect-wait.hpp"
#include "studio-window.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

#include <libobs-vto/vto-obs.h>
#include <obs-compat/obs-compat.h>

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <thread>

namespace {

constexpr const char *k_module = "main/output";

// A null text counts as no match, which lets callers pass ids straight from libobs; the prefix
// must not be null.
bool starts_with(const char *text, const char *prefix)
{
	return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The length test comes first, as the start of the comparison would otherwise lie before the text.
// For "h264_texture_amf" and "amf" the lengths are 16 and 3, so the comparison starts at offset
// 13.
bool ends_with(const char *text, const char *suffix)
{
	if (!text)
		return false;
	const size_t length = std::strlen(text), tail = std::strlen(suffix);
	return length >= tail && std::strcmp(text + length - tail, suffix) == 0;
}

// libobs reports flags of 0 for a type it doesn't know, so an unregistered type fails here just
// like one that takes no service.
bool has_service_flag(const char *type)
{
	return type && (obs_get_output_flags(type) & OBS_OUTPUT_SERVICE) != 0;
}

bool is_secret_key(const QString &key)
{
	return vto_log_is_sensitive_key(key.toStdString());
}

// A configuration override holds the ingests' stream keys ("authentication").
QString logged_profile_value(const QString &section, const QString &key, const QString &value)
{
	// The key is checked before the section, so a sensitive key is masked wherever it stands in
	// the profile.
	if (is_secret_key(key))
		return QStringLiteral("***");
	// An empty override is passed through here; it would fail to parse as JSON and show up as
	// "***", as if something were set.
	if (section != "Stream1" || key != "MultitrackVideoConfigOverride" || value.isEmpty())
		return value;
	// The third argument turns parse exceptions off, so malformed text comes back as a discarded
	// value.
	const nlohmann::json json = nlohmann::json::parse(value.toStdString(), nullptr, false);
	// Text that can't be parsed can't be censored field by field, so the whole of it is masked.
	if (json.is_discarded())
		return QStringLiteral("***");
	try {
		return censored_json_text(json);
	} catch (const nlohmann::json::exception &) {
		// JSON of an unexpected shape can make the library throw, and the value is then masked
		// whole rather than logged raw.
		return QStringLiteral("***");
	}
}

} // namespace

// Tries the service's preferred type, then a fixed type for the protocol, then the first type
// registered for it. The result is a literal or a string owned by libobs, so callers don't free
// it. Null means no output can serve this service, which SetupStreamOutput turns into a failed
// setup.
const char *GetStreamOutputType(const obs_service_t *service)
{
	const char *protocol = obs_service_get_protocol(service);
	if (!protocol) {
		blog(LOG_WARNING, "The service '%s' has no protocol set", obs_service_get_id(service));
		return nullptr;
	}
	if (!obs_is_output_protocol_registered(protocol)) {
		blog(LOG_WARNING, "The protocol '%s' is not registered", protocol);
		return nullptr;
	}

	const char *preferred = obs_service_get_preferred_output_type(service);
	if (preferred) {
		// A preferred type is taken only if it is registered and works with a service; otherwise
		// the search goes on below.
		if (has_service_flag(preferred))
			return preferred;
		blog(LOG_WARNING, "The output '%s' is not registered, fallback to another one", preferred);
	}

	// The match is exact and case-sensitive: "RTMPS" leads to rtmp_output and "SRT" to
	// ffmpeg_mpegts_muxer. Any other protocol leaves this null and goes on to the enumeration.
	const char *byProtocol = nullptr;
	if (std::strcmp(protocol, "RTMP") == 0 || std::strcmp(protocol, "RTMPS") == 0)
		byProtocol = "rtmp_output";
	else if (std::strcmp(protocol, "HLS") == 0)
		byProtocol = "ffmpeg_hls_muxer";
	else if (std::strcmp(protocol, "SRT") == 0 || std::strcmp(protocol, "RIST") == 0)
		byProtocol = "ffmpeg_mpegts_muxer";
	if (byProtocol && has_service_flag(byProtocol))
		return byProtocol;

	const char *first = nullptr;
	// The callback is a plain C function pointer, so the lambda can't capture and hands its result
	// back through the data pointer.
	obs_enum_output_types_with_protocol(protocol, &first, [](void *data, const char *id) {
		*static_cast<const char **>(data) = id;
		// Returning false ends the enumeration, so the first id found is kept.
		return false;
	});
	if (!first)
		blog(LOG_WARNING, "No output compatible with the service '%s' is registered",
		     obs_service_get_id(service));
	return first;
}

// Finds the name under which an encoder keeps its B-frame count. The result is never null: a
// missing or unknown encoder gets "bf". For example, "ffmpeg_nvenc" matches a prefix,
// "h265_texture_amf" matches the suffix test, and Apple's VideoToolbox ids give "bframes".
const char *bframes_setting_key(obs_encoder_t *encoder)
{
	if (!encoder)
		return "bf";
	const char *id = obs_encoder_get_id(encoder);
	for (const char *prefix : {"jim_", "obs_nvenc", "obs_qsv", "ffmpeg_", "obs_x264"})
		if (starts_with(id, prefix))
			return "bf";
	if (starts_with(id, "com.apple.videotoolbox.videoencoder"))
		return "bframes";
	if (ends_with(id, "amf"))
		return "bf";
	log_error(false, k_module, __FILE__, __LINE__, "find unknown encoder. id=[%s]", id ? id : "");
	return "bf";
}

// Case is ignored, so "twitch" matches too; null gives false.
bool ServiceSupportsVodTrack(const char *service)
{
	return service && strcasecmp(service, "Twitch") == 0;
}

// The caller owns the returned object and must release it. A missing window, path or file gives an
// empty object instead of null, so callers can read defaults from it without a check.
obs_data_t *load_profile_json_data(const char *fileName)
{
	char path[512];
	OBSBasic *main = studio_window();
	// With the "bak" extension, libobs turns to the backup copy if the file itself can't be
	// loaded.
	if (main && fileName && main->ProfileFilePath(path, sizeof(path), fileName) > 0)
		if (obs_data_t *data = obs_data_create_from_json_file_safe(path, "bak"))
			return data;
	return obs_data_create();
}

// Index 1 is the second audio slot, after the main audio at index 0. The slot is emptied only when
// its encoder bears the given name, so an encoder put there under another name stays.
void clear_archive_encoder(obs_output_t *output, const char *name)
{
	obs_encoder_t *encoder = output ? obs_output_get_audio_encoder(output, 1) : nullptr;
	if (!encoder)
		return;
	const char *own = obs_encoder_get_name(encoder);
	if (own && name && std::strcmp(own, name) == 0)
		obs_output_set_audio_encoder(output, nullptr, 1);
}

// Time of the last profile dump in whole seconds. The flag beside it lets the first dump through
// whatever the clock says.
static int64_t last_profile_log = 0;
static bool profile_logged_once = false;

void reset_profile_section_log_for_testing()
{
	profile_logged_once = false;
	last_profile_log = 0;
}

// Dumps the profile at most once in five seconds. After a dump at second 100, a call at 104 is
// dropped (4 < 5) and one at 105 is logged. Dropped calls don't move the time, so steady calling
// can't hold the log back.
void log_profile_sections(const char *path, const char *tag)
{
	const int64_t now = static_cast<int64_t>(std::time(nullptr));
	if (profile_logged_once && now - last_profile_log < 5)
		return;
	profile_logged_once = true;
	last_profile_log = now;

	// Read line by line: the values are libobs' raw text (JSON among them),
	// which an INI reader would split at commas and unquote.
	QFile file(QString::fromUtf8(path ? path : ""));
	QStringList fileLines;
	// A file that can't be opened leaves the list empty, and the run ends with the "not changed"
	// message.
	if (file.open(QIODevice::ReadOnly))
		fileLines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
	bool logged = false;
	QString section;
	QString lines;
	// Writes the lines gathered so far as one log record. It reads the current section name, so it
	// has to run before that name is replaced.
	auto flush = [&] {
		if (!lines.isEmpty()) {
			logged = true;
			log_info(false, k_module, __FILE__, __LINE__, "%s profile section [%s]\n%s", tag,
				 section.toUtf8().constData(), lines.toUtf8().constData());
		}
		lines.clear();
	};
	for (QString line : fileLines) {
		// Trimming also removes the carriage return left over from Windows line ends, which would
		// defeat the test for "]".
		line = line.trimmed();
		if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
			flush();
			// Drops both brackets: "[Output]" has 8 characters, so 6 are taken from position 1.
			section = line.mid(1, line.size() - 2);
			continue;
		}
		// Only the first "=" splits the line, so values may contain more of them.
		const qsizetype equals = line.indexOf(QLatin1Char('='));
		// A result of -1 means there is no "=", and 0 means an empty key; both are skipped, as are
		// two whole sections.
		if (equals <= 0 || section == "Hotkeys" || section == "General")
			continue;
		const QString key = line.left(equals);
		// Both texts go into one arg call, which fills the places in a single pass. With chained
		// calls, a "%2" inside a key would be taken for a placeholder.
		lines += QStringLiteral("%1=%2\n").arg(key, logged_profile_value(section, key, line.mid(equals + 1)));
	}
	// The last section has no header after it to trigger its output.
	flush();
	if (!logged)
		log_info(false, k_module, __FILE__, __LINE__, "%s profile section is not changed for output", tag);
}

void report_output_codec_usage(obs_output_t *output)
{
	if (!output)
		return;
	// Covers the video encoder and the first audio encoder; a slot without an encoder is skipped
	// below.
	for (obs_encoder_t *encoder : {obs_output_get_video_encoder(output), obs_output_get_audio_encoder(output, 0)}) {
		const char *codec = encoder ? obs_encoder_get_codec(encoder) : nullptr;
		const char *id = encoder ? obs_encoder_get_id(encoder) : nullptr;
		if (!codec || !id)
			continue;
		// AAC counts as software whatever encoder makes it, while H.264 does so only for obs_x264.
		// An "h264" stream from "jim_nvenc" is thus recorded with hw "true".
		const bool software = strcasecmp(codec, "AAC") == 0 ||
				      (strcasecmp(codec, "h264") == 0 && strcasecmp(id, "obs_x264") == 0);
		// Usage statistics have no back-end channel yet: the record goes to the log.
		log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
		       {{"codec", codec}, {"encodeDecode", "encode"}, {"hw", software ? "false" : "true"}},
		       "codec usage of %s", id);
	}
}

// --- handler members ----------------------------------------------------------------------

void BasicOutputHandler::ConnectStreamSignals(obs_output_t *output)
{
	// Each callback gets this handler as its data, so the connections must be cut before the
	// handler goes away. Connecting an OBSSignal first drops its earlier connection, so the six
	// members follow one output at a time.
	signal_handler_t *outputSignals = obs_output_get_signal_handler(output);
	streamDelayStarting.Connect(outputSignals, "starting", OBSStreamStarting, this);
	streamStopping.Connect(outputSignals, "stopping", OBSStreamStopping, this);
	startStreaming.Connect(outputSignals, "start", OBSStartStreaming, this);
	stopStreaming.Connect(outputSignals, "stop", OBSStopStreaming, this);
	streamReconnect.Connect(outputSignals, "reconnect", OBSStreamReconnect, this);
	streamReconnectSuccess.Connect(outputSignals, "reconnect_success", OBSStreamReconnectSuccess, this);
}

void BasicOutputHandler::DisconnectStreamSignals()
{
	streamDelayStarting.Disconnect();
	streamStopping.Disconnect();
	startStreaming.Disconnect();
	stopStreaming.Disconnect();
	streamReconnect.Disconnect();
	streamReconnectSuccess.Disconnect();
}

// Prepares a multitrack stream and reports through the continuation: true means the output is
// ready, false means give up, and an empty value means go on with an ordinary stream. The
// continuation may run before this returns or later from the window's event loop, so callers must
// not rely on either order.
std::shared_future<void> BasicOutputHandler::SetupMultitrackVideo(obs_service_t *service, const char *audioEncoderId,
								  size_t mainMixer, std::optional<size_t> vodMixer,
								  std::function<void(std::optional<bool>)> continuation)
{
	// The guard is shared with the lambdas below, so it lives until the last of them is destroyed.
	auto guard = std::make_shared<StartMultitrackVideoStreamingGuard>();
	std::shared_future<void> future = guard->GetFuture();
	OBSDataAutoRelease settings = obs_service_get_settings(service);
	const char *serviceText = obs_data_get_string(settings, "service");
	if (!multitrackVideo || !serviceText || std::strcmp(serviceText, "Twitch") != 0) {
		// Multitrack is off or the service isn't eligible, so the answer comes at once, inside
		// this call.
		continuation(std::nullopt);
		return future;
	}

	// With the flag down, StreamingOutput falls back to the ordinary output until the new
	// preparation succeeds. The signals are cut so that the previous output can't report into the
	// new attempt.
	multitrackVideoActive = false;
	DisconnectStreamSignals();

	config_t *config = Config();
	const bool custom = starts_with(obs_service_get_id(service), "rtmp_custom");
	std::optional<std::string> override;
	if (config_get_bool(config, "Stream1", "MultitrackVideoConfigOverrideEnabled")) {
		const char *text = config_get_string(config, "Stream1", "MultitrackVideoConfigOverride");
		// An override that is enabled but blank is passed on as empty text, which differs from no
		// override at all.
		override = text ? text : "";
	}
	// Copied into a string because the settings are released when this function returns, while the
	// worker still needs the key.
	const std::string key = obs_data_get_string(settings, "key");
	QString serviceName;
	if (custom)
		serviceName = obs_data_has_user_value(settings, "service_name")
				      ? QString::fromUtf8(obs_data_get_string(settings, "service_name"))
				      : QStringLiteral("<unknown>");
	else
		serviceName = QString::fromUtf8(serviceText);
	std::optional<std::string> customUrl;
	const char *server = obs_data_get_string(settings, "server");
	// "auto" leaves customUrl empty, so no particular server is asked for.
	if (server && std::strcmp(server, "auto") != 0) {
		customUrl = server;
		// The server may carry a key of its own: masked like every ingest address.
		log_info(false, k_module, __FILE__, __LINE__, "Using %sserver '%s'",
			 obs_data_get_bool(settings, "using_custom_server") ? "custom " : "",
			 vto_log_mask_url(server).c_str());
	}
	// An empty value stands for automatic; a number is read only when the matching "Auto" setting
	// is off.
	std::optional<uint32_t> maxBitrate, maxTracks;
	if (!config_get_bool(config, "Stream1", "MultitrackVideoMaximumAggregateBitrateAuto"))
		maxBitrate = static_cast<uint32_t>(
			config_get_int(config, "Stream1", "MultitrackVideoMaximumAggregateBitrate"));
	if (!config_get_bool(config, "Stream1", "MultitrackVideoMaximumVideoTracksAuto"))
		maxTracks =
			static_cast<uint32_t>(config_get_int(config, "Stream1", "MultitrackVideoMaximumVideoTracks"));
	// OBSData takes a reference of its own, as the temporary returned here releases its reference
	// at the end of the statement. It holds null when dumping is off.
	OBSData dump(GenerateMultitrackVideoStreamDumpConfig().Get());

	// The pointer turns null when the window is destroyed, which the worker checks before posting
	// back. The service reference and the copied encoder id keep the other arguments valid after
	// this function returns.
	QPointer<OBSBasic> window = main;
	OBSService held(service);
	const std::string encoderId = audioEncoderId ? audioEncoderId : "";
	// Prepare runs on a pool thread so that it doesn't block the caller. Its error is caught and
	// carried along as a value, because an exception can't cross to the window's thread.
	QThreadPool::globalInstance()->start([=, this]() {
		std::optional<MultitrackVideoError> error;
		try {
			multitrackVideo->Prepare(window, serviceName, held, customUrl, key, encoderId.c_str(),
						 maxBitrate, maxTracks, override, dump, mainMixer, vodMixer);
		} catch (const MultitrackVideoError &caught) {
			error = caught;
		}
		if (!window)
			return;
		// Queued to the window, so the flag, the signal connections and the continuation are
		// handled on its thread.
		QMetaObject::invokeMethod(
			window,
			[this, window, held, guard, error, continuation] {
				if (error) {
					OBSDataAutoRelease own = obs_service_get_settings(held);
					const QString name =
						obs_data_has_user_value(own, "multitrack_video_name")
							? QString::fromUtf8(
								  obs_data_get_string(own, "multitrack_video_name"))
							: lookup_text("Basic.Settings.Stream.MultitrackVideoLabel");
					multitrackVideoActive = false;
					// True here leads on to an ordinary stream; false ends the attempt.
					if (error->presentToUser(window, name))
						continuation(std::nullopt);
					else
						continuation(false);
					return;
				}
				// From here on StreamingOutput returns the prepared output, so stopping and
				// activity checks act on it.
				multitrackVideoActive = true;
				OBSOutputAutoRelease prepared = multitrackVideo->StreamOutput();
				if (prepared)
					ConnectStreamSignals(prepared);
				continuation(true);
			},
			Qt::QueuedConnection);
	});
	return future;
}

// Only logs: it changes no setting. It looks at the encoder of a running recording, whose B-frame
// value is worth knowing when a WHIP stream is to share it.
void BasicOutputHandler::CheckStreamingSettings(bool check)
{
	if (!check)
		return;
	obs_encoder_t *encoder =
		fileOutput && obs_output_active(fileOutput) ? obs_output_get_video_encoder(fileOutput) : nullptr;
	if (!encoder)
		return;
	if (main && main->streamsToTwitchWhip()) {
		OBSDataAutoRelease settings = obs_encoder_get_settings(encoder);
		const char *key = bframes_setting_key(encoder);
		// -1 in the log means that the user set no value, as opposed to an explicit 0.
		const long long value = obs_data_has_user_value(settings, key) ? obs_data_get_int(settings, key) : -1;
		log_warn(false, k_module, __FILE__, __LINE__, "resue encoder %p-%s for whip.bf=%d, bf_setting=%s",
			 static_cast<void *>(encoder), "BasicOutputHandler::CheckStreamingSettings",
			 static_cast<int>(value), key);
	}
}

// Changes the passed settings in place and leaves applying them to the caller. Settings of an
// encoder that is already running stay as they are.
void BasicOutputHandler::OptimizeStreamingVideoSettings(obs_encoder_t *encoder, obs_data_t *settings)
{
	if (!encoder || !settings)
		return;
	if (obs_encoder_active(encoder)) {
		log_info(false, k_module, __FILE__, __LINE__, "encoder: %p-%s is actived, bypass optimize process.",
			 static_cast<void *>(encoder), "BasicOutputHandler::OptimizeStreamingVideoSettings");
		return;
	}
	if (main && main->streamsToTwitchWhip()) {
		const char *key = bframes_setting_key(encoder);
		log_info(false, k_module, __FILE__, __LINE__, "whip: encoder %p-%s set bframe to 0. bf_setting=[%s]",
			 static_cast<void *>(encoder), "BasicOutputHandler::OptimizeStreamingVideoSettings", key);
		// WebRTC playback generally can't cope with B-frames, so they are turned off for WHIP.
		obs_data_set_int(settings, key, 0);
	}
}

// Returns null when dumping is off; otherwise it returns settings that hold the target path and,
// for MP4, the muxer options.
OBSDataAutoRelease BasicOutputHandler::GenerateMultitrackVideoStreamDumpConfig()
{
	config_t *config = Config();
	if (!config_get_bool(config, "Stream1", "MultitrackVideoStreamDumpEnabled"))
		return nullptr;
	const char *folder = config_get_string(config, "SimpleOutput", "FilePath");
	const bool noSpace = config_get_bool(config, "SimpleOutput", "FileNameWithoutSpace");
	const char *format = config_get_string(config, "Output", "FilenameFormatting");
	const bool overwrite = config_get_bool(config, "Output", "OverwriteIfExists");
	const bool mp4 = config_get_bool(config, "Stream1", "MultitrackVideoStreamDumpAsMP4");
	const std::string name = apply_filename_format(format ? format : "", "", "");
	// This call also stores the path as the last recording path.
	const std::string path = GetRecordingFilename(folder ? folder : "", mp4 ? "mp4" : "flv", noSpace, overwrite,
						      name.c_str(), false);
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "path", path.c_str());
	if (mp4) {
		obs_data_set_bool(settings, "use_mp4", true);
		obs_data_set_string(settings, "muxer_settings", "write_encoder_info=1");
	}
	return settings;
}

// Applies the profile's network, delay and reconnect settings to the current output, then starts
// it. The output must have been set up before, by either route. vodTrack runs just before the
// start, so it can still change the audio encoders.
bool BasicOutputHandler::StartStreamOutput(const char *tag, const std::function<void(obs_output_t *)> &vodTrack)
{
	char path[512];
	if (main->ProfileFilePath(path, sizeof(path), "basic.ini") > 0)
		log_profile_sections(path, tag);

	config_t *config = Config();
	const bool reconnect = config_get_bool(config, "Output", "Reconnect");
	const int retryDelay = static_cast<int>(config_get_uint(config, "Output", "RetryDelay"));
	const int maxRetries = static_cast<int>(config_get_uint(config, "Output", "MaxRetries"));
	bool useDelay = config_get_bool(config, "Output", "DelayEnable");
	const int delaySec = static_cast<int>(config_get_int(config, "Output", "DelaySec"));
	const bool preserveDelay = config_get_bool(config, "Output", "DelayPreserve");
	const char *bindIP = config_get_string(config, "Output", "BindIP");
	const char *ipFamily = config_get_string(config, "Output", "IPFamily");
	bool newSocketLoop = config_get_bool(config, "Output", "NewSocketLoopEnable");
	const bool lowLatency = config_get_bool(config, "Output", "LowLatencyEnable");
	bool dynamicBitrate = config_get_bool(config, "Output", "DynamicBitrate");

	// This is handed the delay, socket loop and bitrate flags, so it runs before they are written
	// to the output. A false answer ends the start and drops multitrack mode.
	if (multitrackVideo && multitrackVideoActive &&
	    !multitrackVideo->ResolveIncompatibleSettings(main, config, main->GetService(), useDelay, newSocketLoop,
							  dynamicBitrate)) {
		multitrackVideoActive = false;
		return false;
	}

	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "bind_ip", bindIP ? bindIP : "");
	obs_data_set_string(settings, "ip_family", ipFamily ? ipFamily : "");
	obs_data_set_bool(settings, "new_socket_loop_enabled", newSocketLoop);
	obs_data_set_bool(settings, "low_latency_mode_enabled", lowLatency);
	obs_data_set_bool(settings, "dyn_bitrate", dynamicBitrate);

	OBSOutputAutoRelease output = StreamingOutput();
	if (!output)
		return false;
	obs_output_update(output, settings);
	// The configured seconds count only when the delay is on: with DelaySec at 20 and the delay
	// off, 0 is passed.
	obs_output_set_delay(output, useDelay ? static_cast<uint32_t>(delaySec) : 0,
			     preserveDelay ? OBS_OUTPUT_DELAY_PRESERVE : 0);
	// Zero retries is how reconnecting is switched off.
	obs_output_set_reconnect_settings(output, reconnect ? maxRetries : 0, retryDelay);

	vodTrack(output);
	obs_output_set_torvu_shopping(output, main && main->platformActiveByType(8));

	if (StartOutput(output, streamStopSeen)) {
		// The dump starts only once the stream itself has started.
		if (multitrackVideo && multitrackVideoActive)
			multitrackVideo->StartStreamDump();
		report_output_codec_usage(output);
		return true;
	}

	multitrackVideoActive = false;
	// The failed start is taken out of the main window's count of outputs.
	ForgetFailedStart(output);
	const char *error = obs_output_get_last_error(output);
	const bool hasError = error && *error;
	// Copied, so the text stays readable after the output is gone; it is empty if libobs gave no
	// reason.
	lastError = hasError ? error : "";
	log_warn(false, k_module, __FILE__, __LINE__, "Stream output type '%s' failed to start!%s%s",
		 obs_output_get_id(output), hasError ? "  Last Error: " : "", hasError ? error : "");
	return false;
}

void BasicOutputHandler::StopStreamOutput(bool force)
{
	OBSOutputAutoRelease output = StreamingOutput();
	// Stopping an idle output would leave its release waiting forever.
	if (!output || !obs_output_active(output))
		return;
	// The stop signal has already arrived, so another stop request is not sent while libobs winds
	// the output down.
	if (streamStopSeen) {
		log_info(false, k_module, __FILE__, __LINE__, "stream output %p already stopped; libobs is ending it",
			 static_cast<void *>(output.Get()));
		return;
	}
	// A stop right after the connection could crash in the engine's output.
	if (!vto_wait_for_rtmp_connect_threads(std::chrono::seconds(1)))
		log_warn(false, k_module, __FILE__, __LINE__,
			 "an RTMP connect thread is still running; stopping anyway");
	// Force comes first and applies to the single output, even in multitrack mode. The gentler
	// stop goes through the multitrack object when one is active.
	if (force)
		obs_output_force_stop(output);
	else if (multitrackVideo && multitrackVideoActive)
		multitrackVideo->StopOutputs();
	else
		obs_output_stop(output);
}

void BasicOutputHandler::AwaitStreamEnd()
{
	OBSOutputAutoRelease output = StreamingOutput();
	AwaitOutputEnd(output, streamStopSeen, "stream");
}

// Blocks for up to five seconds, polling each millisecond, until libobs has finished an output
// whose stop was already signalled. Without that signal it returns at once, since nothing says the
// output is about to end.
void BasicOutputHandler::AwaitOutputEnd(obs_output_t *output, bool stopSeen, const char *kind)
{
	if (!output || !stopSeen)
		return;
	// A steady clock keeps the limit right when the system time is changed.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (obs_output_active(output) && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	if (obs_output_active(output))
		log_warn(false, k_module, __FILE__, __LINE__, "%s output %p still ending; released all the same", kind,
			 static_cast<void *>(output));
}

bool BasicOutputHandler::StartOutput(obs_output_t *output, std::atomic<bool> &stopSeen)
{
	// Cleared before the start, because a stop signal can arrive from another thread before
	// obs_output_start returns; clearing it afterwards could wipe out that stop.
	const bool seen = stopSeen.exchange(false);
	if (obs_output_start(output))
		return true;
	// No new run began, so the flag goes back to what it said about the previous one.
	stopSeen = seen;
	return false;
}

void BasicOutputHandler::StopStreaming(bool force)
{
	StopStreamOutput(force);
}

// Shared by recording and replay buffer. It asks libobs to stop but doesn't wait for the end.
void BasicOutputHandler::StopFileOutput(obs_output_t *output, bool stopSeen, bool force, const char *kind)
{
	// A stop of an idle output would leave libobs waiting forever when the
	// output is released.
	if (vertical || !output || !obs_output_active(output))
		return;
	if (stopSeen) {
		log_info(false, k_module, __FILE__, __LINE__, "%s %p already stopped; libobs is ending it", kind,
			 static_cast<void *>(output));
		return;
	}
	if (force)
		obs_output_force_stop(output);
	else
		obs_output_stop(output);
}

void BasicOutputHandler::StopRecording(bool force)
{
	StopFileOutput(fileOutput, recordStopSeen, force, "record output");
}

void BasicOutputHandler::StopReplayBuffer(bool force)
{
	StopFileOutput(replayBuffer, replayStopSeen, force, "replay buffer");
}

bool BasicOutputHandler::StreamingActive() const
{
	// Asks libobs about the output in use, multitrack or ordinary, instead of reading the
	// streamingActive flag. The reference from StreamingOutput is released on return.
	OBSOutputAutoRelease output = StreamingOutput();
	return output && obs_output_active(output);
}

bool BasicOutputHandler::RecordingActive() const
{
	// A vertical handler reports false here, in step with StopFileOutput, which does nothing for
	// it.
	return !vertical && fileOutput && obs_output_active(fileOutput);
}

bool BasicOutputHandler::ReplayBufferActive() const
{
	return !vertical && replayBuffer && obs_output_active(replayBuffer);
}
