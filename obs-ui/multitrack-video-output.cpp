/*
 * Prepares a stream from a fetched or custom go-live configuration: an RTMP output with encoders
 * and service, and optionally a second output that records it. Prepare() builds both in locals,
 * throws MultitrackVideoError on failure, and only at the end stores the sets in dump and stream.
 * Each member has its own mutex; where both are held, streamMutex comes first. When an output
 * stops or deactivates, its signal handler takes the set out and ReleaseOnUiThread() drops it
 * later from the application's event loop. Starting the stream is left to the caller, who gets the
 * output from StreamOutput().
 */
#include "multitrack-video-output.hpp"

#include "goliveapi-censoredjson.hpp"
#include "goliveapi-network.hpp"
#include "locale.hpp"

#include "log/log-wrappers.hpp"

#include <host-api/live-controls.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

#include <strings.h>

using nlohmann::json;

namespace {

constexpr const char *k_mt_module = "main/output";

QString mt_text(const char *key)
{
	return lookup_text(key);
}

// Runs on the parent's thread; a worker waits for it.
template<typename Fn> void mt_on_parent_thread(QWidget *parent, Fn fn)
{
	// A blocking queued call to the thread it is made from would deadlock, hence the direct call
	// there. Without a parent the function runs on the calling thread.
	if (!parent || QThread::currentThread() == parent->thread())
		fn();
	else
		QMetaObject::invokeMethod(parent, fn, Qt::BlockingQueuedConnection);
}

// Does not hand back null for bad input: a value that is not an object, or text libobs cannot
// parse, becomes an empty settings object. The result takes its own reference before the
// auto-release holders drop theirs.
OBSData mt_data_of(const json &value)
{
	const std::string text = value.is_object() ? value.dump() : "{}";
	OBSDataAutoRelease data = obs_data_create_from_json(text.c_str());
	return OBSData(data ? data.Get() : OBSDataAutoRelease(obs_data_create()).Get());
}

// The layout's enum value is its channel count for 1 to 6 and 8. There is no layout of 7, so 7 and
// anything else outside the range give 0.
uint32_t mt_channels(speaker_layout layout)
{
	const int value = static_cast<int>(layout);
	return (value >= 1 && value <= 6) || value == 8 ? uint32_t(value) : 0;
}

// Stereo also stands in for an unknown layout.
const char *mt_layout_key(speaker_layout layout)
{
	switch (layout) {
	case SPEAKERS_MONO:
		return "Mono";
	case SPEAKERS_2POINT1:
		return "2.1";
	case SPEAKERS_4POINT0:
		return "4.0";
	case SPEAKERS_4POINT1:
		return "4.1";
	case SPEAKERS_5POINT1:
		return "5.1";
	case SPEAKERS_7POINT1:
		return "7.1";
	default:
		return "Stereo";
	}
}

// Creates the encoder for track n and ties it to the studio's video. Each failure is thrown as a
// warning, so the user may still stream without multitrack video; an encoder already made is
// released on the way out.
OBSEncoder mt_video_encoder(size_t n, const GoLiveVideoEncoderConfig &config)
{
	bool available = false;
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &id); i++)
		available = available || (id && config.type == id);
	if (!available) {
		blog(LOG_ERROR, "Encoder type '%s' not available", config.type.c_str());
		throw MultitrackVideoError::warning(
			mt_text("FailedToStartStream.EncoderNotAvailable").arg(QString::fromStdString(config.type)));
	}
	const std::string name = "multitrack video video encoder " + std::to_string(n);
	OBSData settings = mt_data_of(config.settings);
	// Set after the configuration's settings are loaded, so it overrides a value given there.
	obs_data_set_bool(settings, "disable_scenecut", true);
	OBSEncoderAutoRelease encoder = obs_video_encoder_create(config.type.c_str(), name.c_str(), settings, nullptr);
	if (!encoder) {
		blog(LOG_ERROR, "Failed to create video encoder '%s'", name.c_str());
		throw MultitrackVideoError::warning(
			mt_text("FailedToStartStream.FailedToCreateVideoEncoder")
				.arg(QString::fromStdString(name), QString::fromStdString(config.type)));
	}
	obs_encoder_set_video(encoder, obs_get_video());
	obs_video_info ovi = {};
	if (!obs_get_video_info(&ovi)) {
		blog(LOG_WARNING, "Failed to get obs_video_info while creating encoder %zu", n);
		throw MultitrackVideoError::warning(
			mt_text("FailedToStartStream.FailedToGetOBSVideoInfo")
				.arg(QString::fromStdString(name), QString::fromStdString(config.type)));
	}

	// Scaling: libobs 29 scales with the video's own filter.
	if (config.width != ovi.output_width && config.height != ovi.output_height) {
		// Only a warning: the requested size is still set below.
		if (ovi.base_width < config.width || ovi.base_height < config.height)
			blog(LOG_WARNING,
			     "Requested resolution exceeds canvas/available resolution for encoder %zu: %ux%u > %ux%u",
			     n, config.width, config.height, ovi.base_width, ovi.base_height);
		obs_encoder_set_scaled_size(encoder, config.width, config.height);
		blog(LOG_INFO, "encoder %zu: scale filter %d is not available on this engine", n,
		     int(config.gpu_scale_type.value_or(OBS_SCALE_BICUBIC)));
	}

	if (!config.framerate) {
		blog(LOG_WARNING, "`framerate` not specified for encoder %zu", n);
	} else if ((config.framerate->numerator != ovi.fps_num || config.framerate->denominator != ovi.fps_den) &&
		   config.framerate->numerator != 0 && ovi.fps_den != 0) {
		// Computed for the log alone; the encoder keeps the studio's rate. Studio 60/1 with 30/1
		// requested gives 60 * 1 / (1 * 30) = 2. Requesting 60 from a studio at 30 gives 0, which
		// is raised to 1 and not logged. The 64-bit products avoid overflow, and the zero checks
		// above avoid dividing by zero.
		const uint64_t divisor64 = (uint64_t(ovi.fps_num) * config.framerate->denominator) /
					   (uint64_t(ovi.fps_den) * config.framerate->numerator);
		const uint32_t divisor = std::max<uint32_t>(1, static_cast<uint32_t>(divisor64));
		if (divisor > 1)
			blog(LOG_INFO, "frame rate divisor %u for encoder %zu is not available on this engine", divisor,
			     n);
	}
	return OBSEncoder(encoder.Get());
}

} // namespace

MultitrackOutputSet::~MultitrackOutputSet() = default;

bool is_multitrack_video_dev_mode()
{
	// Worked out once, on the first call. That call has to come after the application object
	// exists, or the answer stays false for the whole run.
	static const bool dev =
		QCoreApplication::instance() && QCoreApplication::arguments().contains("--enable-multitrack-video-dev");
	return dev;
}

// Creates the outputs and attaches their encoders, handing the encoders back through group and
// audioEncoders so that the caller can keep them alive. On a throw these two may already be partly
// filled and should be discarded. It may run on a worker thread, as its message box is passed to
// the parent's thread.
MultitrackOutputs setup_multitrack_outputs(QWidget *parent, const QString &name, obs_data_t *dumpSettings,
					   const GoLiveConfig &config, std::vector<OBSEncoder> &audioEncoders,
					   std::shared_ptr<MultitrackEncoderGroup> &group, const char *audioEncoderId,
					   size_t mainMixer, std::optional<size_t> vodMixer)
{
	MultitrackOutputs outputs;
	{
		OBSOutputAutoRelease stream =
			obs_output_create("rtmp_output", "rtmp multitrack video", nullptr, nullptr);
		if (!stream) {
			blog(LOG_ERROR, "Failed to create multitrack video rtmp output");
			throw MultitrackVideoError::warning(
				mt_text("FailedToStartStream.FailedToCreateMultitrackVideoOutput"));
		}
		log_info(false, k_mt_module, __FILE__, __LINE__, "%s-%p output created by VELTO.", "create_output",
			 static_cast<void *>(stream.Get()));
		outputs.stream = stream.Get();
	}
	if (dumpSettings) {
		// libobs 29 has no MP4 output: the FFmpeg muxer writes it.
		const bool mp4 = obs_data_get_bool(dumpSettings, "use_mp4");
		OBSOutputAutoRelease dump =
			obs_output_create(mp4 ? "ffmpeg_muxer" : "flv_output",
					  mp4 ? "mp4 multitrack video" : "flv multitrack video", dumpSettings, nullptr);
		// The recording is optional: if its output cannot be made, the stream goes on without it.
		if (dump) {
			log_info(false, k_mt_module, __FILE__, __LINE__, "%s-%p output created by VELTO.",
				 "create_recording_output", static_cast<void *>(dump.Get()));
			outputs.dump = dump.Get();
		} else {
			blog(LOG_ERROR, "Failed to create multitrack video %s output", mp4 ? "mp4" : "flv");
		}
	}

	// Has to be refused before the encoders are attached, because encoders[0] is read without a
	// check.
	if (config.encoder_configurations.empty()) {
		blog(LOG_WARNING, "MultitrackVideoOutput: Missing video encoder configurations");
		throw MultitrackVideoError::warning(mt_text("FailedToStartStream.MissingEncoderConfigs"));
	}
	auto made = std::make_shared<MultitrackEncoderGroup>();
	for (size_t n = 0; n < config.encoder_configurations.size(); n++)
		made->encoders.push_back(mt_video_encoder(n, config.encoder_configurations[n]));
	// One video slot an output on libobs 29: the first track goes alone.
	obs_output_set_video_encoder(outputs.stream, made->encoders[0]);
	if (outputs.dump)
		obs_output_set_video_encoder(outputs.dump, made->encoders[0]);
	if (made->encoders.size() > 1)
		blog(LOG_INFO, "multitrack video: %zu tracks configured, this engine streams the first alone",
		     made->encoders.size());
	group = made;

	obs_audio_info oai = {};
	const speaker_layout studio = obs_get_audio_info(&oai) ? oai.speakers : SPEAKERS_UNKNOWN;
	std::vector<speaker_layout> requested;
	size_t index = 0;
	// Adds one encoder per list entry, all fed from the given mixer. index lives outside and runs
	// on across calls, so two live entries and one vod entry become tracks 0, 1 and 2 of the
	// output.
	auto add = [&](const char *prefix, const std::vector<GoLiveAudioConfig> &list, size_t mixer) {
		if (list.empty()) {
			blog(LOG_WARNING, "MultitrackVideoOutput: Missing audio encoder configurations (for '%s')",
			     prefix);
			throw MultitrackVideoError::warning(mt_text("FailedToStartStream.MissingEncoderConfigs"));
		}
		for (size_t i = 0; i < list.size(); i++) {
			const std::string encoderName = std::string(prefix) + " " + std::to_string(i);
			OBSData settings = mt_data_of(list[i].settings);
			OBSEncoderAutoRelease encoder =
				obs_audio_encoder_create(audioEncoderId, encoderName.c_str(), settings, mixer, nullptr);
			if (!encoder) {
				blog(LOG_ERROR, "Failed to create audio encoder");
				throw MultitrackVideoError::warning(
					mt_text("FailedToStartStream.FailedToCreateAudioEncoder"));
			}
			obs_encoder_set_audio(encoder, obs_get_audio());
			const uint32_t channels = list[i].channels;
			std::optional<speaker_layout> layout;
			// Finds the first layout with this channel count: 2 gives stereo, 6 gives 5.1. A count
			// of 0 matches SPEAKERS_UNKNOWN and 7 matches nothing; both end in the warning below,
			// and the encoder is attached all the same.
			for (int l = 0; l <= 8 && !layout; l++)
				if (mt_channels(speaker_layout(l)) == channels)
					layout = speaker_layout(l);
			if (!layout || *layout == SPEAKERS_UNKNOWN) {
				blog(LOG_WARNING,
				     "MultitrackVideoOutput: Could not find speaker layout for %uchannels while "
				     "configuring encoder '%s'",
				     channels, encoderName.c_str());
			} else if ((studio == SPEAKERS_UNKNOWN ||
				    (mt_channels(studio) >= channels && *layout != studio)) &&
				   std::find(requested.begin(), requested.end(), *layout) == requested.end()) {
				// Collects layouts the studio would have to be switched to. A 5.1 studio asked for
				// 2 channels adds stereo, as 6 >= 2 and the layouts differ; a mono studio asked
				// for 2 adds nothing. Duplicates are skipped, so the size tells one layout from
				// several.
				requested.push_back(*layout);
			}
			obs_output_set_audio_encoder(outputs.stream, encoder, index);
			if (outputs.dump)
				obs_output_set_audio_encoder(outputs.dump, encoder, index);
			index++;
			// The list takes its own reference, as the local one ends with this iteration.
			audioEncoders.emplace_back(encoder.Get());
		}
	};
	add("multitrack video live audio", config.audio_configurations.live, mainMixer);
	// With a vod mixer but no vod list, the empty list makes add() throw; without a mixer, a vod
	// list is ignored.
	if (vodMixer)
		add("multitrack video vod audio",
		    config.audio_configurations.vod.value_or(std::vector<GoLiveAudioConfig>{}), *vodMixer);

	if (!requested.empty()) {
		const QString detail =
			requested.size() == 1
				? mt_text("MultitrackVideo.IncompatibleSettings.AudioChannelsSingle")
					  .arg(mt_text(mt_layout_key(requested.front())))
				: mt_text("MultitrackVideo.IncompatibleSettings.AudioChannelsMultiple").arg(name);
		// Capturing by reference works because the call returns only after the function has run.
		mt_on_parent_thread(parent, [&] {
			vto_alert_error_message(parent, mt_text("MultitrackVideo.IncompatibleSettings.Title"),
						mt_text("MultitrackVideo.IncompatibleSettings.AudioChannels")
							.arg(name, mt_text(mt_layout_key(studio)), detail),
						QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		});
		blog(LOG_INFO, "MultitrackVideoOutput: Attempted to start stream with incompatible audio channel "
			       "setting. Action taken: cancel");
		// The user has just been told, and presentToUser() shows nothing for a cancel.
		throw MultitrackVideoError::cancel();
	}
	return outputs;
}

// Chooses key and address separately. A non-empty authentication of the RTMP endpoint replaces
// streamKey, even when customUrl supplies the address; customUrl in turn takes precedence over the
// endpoint's URL template.
OBSService create_multitrack_service(const GoLiveConfig &config, const std::optional<std::string> &customUrl,
				     const std::string &streamKey)
{
	std::string key = streamKey;
	const GoLiveIngestEndpoint *endpoint = nullptr;
	// Compares four letters in any case, so "rtmps" matches too. The first match wins.
	for (const GoLiveIngestEndpoint &candidate : config.ingest_endpoints)
		if (strncasecmp(candidate.protocol.c_str(), "RTMP", 4) == 0) {
			endpoint = &candidate;
			break;
		}
	if (endpoint && endpoint->authentication && !endpoint->authentication->empty()) {
		blog(LOG_INFO, "Using stream key supplied by autoconfig");
		key = *endpoint->authentication;
	}

	std::string url;
	if (customUrl) {
		// A custom URL that is set but empty is an error and does not fall back to the endpoint.
		if (customUrl->empty())
			throw MultitrackVideoError::warning(mt_text("FailedToStartStream.NoCustomRTMPURLInSettings"));
		url = *customUrl;
		blog(LOG_INFO, "Using custom RTMP URL: '%s'", url.c_str());
	} else {
		if (!endpoint) {
			blog(LOG_ERROR, "No RTMP URL in go live config");
			throw MultitrackVideoError::warning(mt_text("FailedToStartStream.NoRTMPURLInConfig"));
		}
		url = endpoint->url_template;
		blog(LOG_INFO, "Using URL template: '%s'", url.c_str());
	}

	std::string server = url;
	// Cuts from the placeholder to the end, so "app/{stream_key}?a=1" leaves "app". The query is
	// not lost: it is read from url below.
	if (const size_t at = server.find("/{stream_key}"); at != std::string::npos)
		server.erase(at);

	// The key is parsed as a URL so that its query can be replaced by a merged one. For key
	// "abc?x=1", a URL with "a=1" and config id "c7", the result is
	// "abc?a=1&x=1&clientConfigId=c7". The merged items come from streamKey even when the
	// endpoint's key is used, whose own query is then dropped.
	QUrl keyUrl(QString::fromStdString(key), QUrl::TolerantMode);
	QUrlQuery query(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
	for (const auto &item : QUrlQuery(QUrl(QString::fromStdString(streamKey), QUrl::TolerantMode)).queryItems())
		query.addQueryItem(item.first, item.second);
	if (!config.meta.config_id.empty())
		query.addQueryItem("clientConfigId", QString::fromStdString(config.meta.config_id));
	keyUrl.setQuery(query);
	const std::string keyText = keyUrl.toString().toStdString();

	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "server", server.c_str());
	obs_data_set_string(settings, "key", keyText.c_str());
	OBSServiceAutoRelease service =
		obs_service_create("rtmp_custom", "multitrack video service", settings, nullptr);
	if (!service) {
		blog(LOG_WARNING, "Failed to create multitrack video service");
		throw MultitrackVideoError::warning(
			mt_text("FailedToStartStream.FailedToCreateMultitrackVideoService"));
	}
	return OBSService(service.Get());
}

// --- the output --------------------------------------------------------------------------

namespace {

// The recording ends with the stream. If the output is still active, its set is left for the
// deactivate handler. Should both handlers get to release it, the second finds nothing to take and
// does nothing.
void mt_on_stream_stop(void *data, calldata_t *params)
{
	auto *self = static_cast<MultitrackVideoOutput *>(data);
	obs_output_t *output = static_cast<obs_output_t *>(calldata_ptr(params, "output"));
	self->StopDumpOnly();
	if (!obs_output_active(output))
		MultitrackVideoOutput::ReleaseOnUiThread(self->TakeStream());
}

void mt_on_stream_deactivate(void *data, calldata_t *params)
{
	auto *self = static_cast<MultitrackVideoOutput *>(data);
	obs_output_t *output = static_cast<obs_output_t *>(calldata_ptr(params, "output"));
	// During a reconnect the set is kept, since the same output is to carry on.
	if (!obs_output_reconnecting(output))
		MultitrackVideoOutput::ReleaseOnUiThread(self->TakeStream());
}

void mt_on_dump_start(void *, calldata_t *)
{
	blog(LOG_INFO, "MultitrackVideoOutput: recording started");
}

void mt_on_dump_stop(void *data, calldata_t *params)
{
	blog(LOG_INFO, "MultitrackVideoOutput: recording stopped");
	obs_output_t *output = static_cast<obs_output_t *>(calldata_ptr(params, "output"));
	// Releases the set only once the output is idle; otherwise the deactivate handler does it.
	if (!obs_output_active(output))
		MultitrackVideoOutput::ReleaseOnUiThread(static_cast<MultitrackVideoOutput *>(data)->TakeStreamDump());
}

void mt_on_dump_deactivate(void *data, calldata_t *)
{
	MultitrackVideoOutput::ReleaseOnUiThread(static_cast<MultitrackVideoOutput *>(data)->TakeStreamDump());
}

} // namespace

MultitrackVideoOutput::~MultitrackVideoOutput()
{
	dump.reset();
	stream.reset();
}

// Fetches or parses the configuration, builds the outputs and service, connects the signals and
// stores the sets. Failures are thrown, but a call made while a set is still held only logs and
// returns, so the caller sees no error. Nothing is started here.
void MultitrackVideoOutput::Prepare(QWidget *parent, const QString &serviceName, obs_service_t *service,
				    const std::optional<std::string> &customUrl, const std::string &streamKey,
				    const char *audioEncoderId, std::optional<uint32_t> maximumAggregateBitrate,
				    std::optional<uint32_t> maximumVideoTracks, std::optional<std::string> customConfig,
				    obs_data_t *dumpSettings, size_t mainMixer, std::optional<size_t> vodMixer)
{
	{
		// The locks cover only this check, since the download and dialogs that follow can take
		// long and the signal handlers need the same mutexes.
		std::lock_guard streamLock(streamMutex);
		std::lock_guard dumpLock(dumpMutex);
		if (stream || dump) {
			blog(LOG_WARNING, "Tried to prepare multitrack video output while it's already active");
			return;
		}
	}

	const QString url = go_live_config_url(service);
	OBSDataAutoRelease settings = obs_service_get_settings(service);
	const QString name = obs_data_has_user_value(settings, "multitrack_video_name")
				     ? QString::fromUtf8(obs_data_get_string(settings, "multitrack_video_name"))
				     : mt_text("Basic.Settings.Stream.MultitrackVideoLabel");

	// The temporary strings behind these pointers live until the call has returned.
	blog(LOG_INFO,
	     "Preparing enhanced broadcasting stream for:\n"
	     "    custom config:         %s\n"
	     "    config url:            %s\n"
	     "    service:               %s\n"
	     "    max aggregate bitrate: %s (%u)\n"
	     "    max video tracks:      %s (%u)\n"
	     "    custom rtmp url:       %s ('%s')\n"
	     "    vod track:             %s",
	     customConfig ? "Yes" : "No", url.isEmpty() ? "(null)" : url.toUtf8().constData(),
	     serviceName.toUtf8().constData(), maximumAggregateBitrate ? "Set" : "Auto",
	     maximumAggregateBitrate.value_or(0), maximumVideoTracks ? "Set" : "Auto", maximumVideoTracks.value_or(0),
	     customUrl ? "Yes" : "No", customUrl ? customUrl->c_str() : "",
	     vodMixer ? ("Yes (mixer: " + std::to_string(*vodMixer) + ")").c_str() : "No");

	std::optional<GoLiveConfig> fetched;
	// The request is skipped only if all four conditions hold. A custom config by itself still
	// fetches, which supplies the config id used below.
	const bool skipRequest = url.isEmpty() && is_multitrack_video_dev_mode() && customConfig &&
				 std::strcmp(obs_service_get_id(service), "rtmp_custom") == 0;
	if (!skipRequest) {
		const GoLivePostData post = build_go_live_post_data(
			QString::fromStdString(streamKey),
			maximumAggregateBitrate ? std::optional<uint64_t>(*maximumAggregateBitrate) : std::nullopt,
			maximumVideoTracks, vodMixer.has_value());
		fetched = download_go_live_config(parent, url, post, name);
	}

	std::optional<GoLiveConfig> custom;
	if (customConfig) {
		try {
			// Bad syntax and fields of the wrong type both throw a json::exception.
			custom = json::parse(*customConfig).get<GoLiveConfig>();
		} catch (const json::exception &e) {
			blog(LOG_WARNING, "Failed to parse custom config: %s", e.what());
			throw MultitrackVideoError::critical(mt_text("FailedToStartStream.InvalidCustomConfig"));
		}
		if (fetched) {
			custom->meta.config_id = fetched->meta.config_id;
			blog(LOG_INFO, "Using config_id from go live config with custom config: %s",
			     custom->meta.config_id.c_str());
		}
		blog(LOG_INFO, "Using custom go live config: %s",
		     censored_json_text(json(*custom), true).toUtf8().constData());
	}
	if (fetched)
		blog(LOG_INFO, "Enhanced broadcasting config_id: '%s'", fetched->meta.config_id.c_str());
	if (!fetched && !custom) {
		blog(LOG_ERROR, "MultitrackVideoOutput: no config set, this should never happen");
		throw MultitrackVideoError::warning(mt_text("FailedToStartStream.NoConfig"));
	}
	// With both present, the custom config decides the outputs and encoders while the fetched one
	// supplies the ingest endpoint and key.
	const GoLiveConfig &outputConfig = custom ? *custom : *fetched;
	const GoLiveConfig &serviceConfig = fetched ? *fetched : *custom;

	std::vector<OBSEncoder> audioEncoders;
	std::shared_ptr<MultitrackEncoderGroup> group;
	MultitrackOutputs outputs = setup_multitrack_outputs(parent, name, dumpSettings, outputConfig, audioEncoders,
							     group, audioEncoderId, mainMixer, vodMixer);
	if (!outputs.stream)
		throw MultitrackVideoError::warning(mt_text("FailedToStartStream.FallbackToDefault").arg(name));
	OBSService multitrackService = create_multitrack_service(serviceConfig, customUrl, streamKey);
	obs_output_set_service(outputs.stream, multitrackService);

	MultitrackOutputSet streamSet;
	signal_handler_t *streamSignals = obs_output_get_signal_handler(outputs.stream);
	streamSet.stop.Connect(streamSignals, "stop", mt_on_stream_stop, this);
	streamSet.deactivate.Connect(streamSignals, "deactivate", mt_on_stream_deactivate, this);
	if (dumpSettings && outputs.dump) {
		MultitrackOutputSet dumpSet;
		signal_handler_t *dumpSignals = obs_output_get_signal_handler(outputs.dump);
		dumpSet.start.Connect(dumpSignals, "start", mt_on_dump_start, this);
		dumpSet.stop.Connect(dumpSignals, "stop", mt_on_dump_stop, this);
		dumpSet.deactivate.Connect(dumpSignals, "deactivate", mt_on_dump_deactivate, this);
		dumpSet.output = outputs.dump;
		dumpSet.group = group;
		// Copied here, because the stream's set moves the list away further down.
		dumpSet.audioEncoders = audioEncoders;
		// This lock ends with the block, before streamMutex is taken, so the two are not nested in
		// the reverse order.
		std::lock_guard lock(dumpMutex);
		dump = std::move(dumpSet);
	}
	streamSet.output = outputs.stream;
	streamSet.group = group;
	streamSet.audioEncoders = std::move(audioEncoders);
	streamSet.service = multitrackService;
	std::lock_guard lock(streamMutex);
	stream = std::move(streamSet);
}

// Returns true when the stream may start. The three flags go in as the current settings and come
// back false if the user agrees to disable them. Yes does so for the caller's flags only, YesToAll
// also changes the config, and any other answer drops both prepared sets and returns false.
bool MultitrackVideoOutput::ResolveIncompatibleSettings(QWidget *parent, config_t *config, obs_service_t *service,
							bool &useDelay, bool &enableNewSocketLoop,
							bool &enableDynBitrate)
{
	QString settingsText, whereText, logText;
	int number = 0;
	// Numbers only the settings that are on: with the delay off and the other two on, they are
	// listed as 1 and 2. The log gets the untranslated keys.
	auto add = [&](bool on, const char *nameKey, const char *sectionKey) {
		if (!on)
			return;
		number++;
		settingsText += QStringLiteral(" %1. %2\n").arg(number).arg(mt_text(nameKey));
		whereText += QStringLiteral(" %1. [%2 → %3 → %4]\n")
				     .arg(number)
				     .arg(mt_text("Settings"), mt_text("Basic.Settings.Advanced"), mt_text(sectionKey));
		logText += QStringLiteral("%1, ").arg(nameKey);
	};
	add(useDelay, "Basic.Settings.Advanced.StreamDelay", "Basic.Settings.Advanced.StreamDelay");
	add(enableNewSocketLoop, "Basic.Settings.Advanced.Network.EnableNewSocketLoop",
	    "Basic.Settings.Advanced.Network");
	add(enableDynBitrate, "Basic.Settings.Output.DynamicBitrate.Beta", "Basic.Settings.Advanced.Network");
	if (number == 0)
		return true;

	OBSDataAutoRelease settings = obs_service_get_settings(service);
	const QString name = QString::fromUtf8(obs_data_get_string(settings, "multitrack_video_name"));
	const VTOAlertView::ButtonMap buttons{
		{QDialogButtonBox::Yes, mt_text("MultitrackVideo.IncompatibleSettings.DisableAndStartStreaming")},
		{QDialogButtonBox::YesToAll, mt_text("MultitrackVideo.IncompatibleSettings.UpdateAndStartStreaming")},
		{QDialogButtonBox::Cancel, mt_text("Cancel")}};
	const auto answer = VTOAlertView::question(
		parent, mt_text("MultitrackVideo.IncompatibleSettings.Title"),
		mt_text("MultitrackVideo.IncompatibleSettings.Text").arg(name, settingsText, whereText), buttons,
		QDialogButtonBox::Cancel);
	const char *action = answer == QDialogButtonBox::Yes        ? "DisableAndStartStreaming"
			     : answer == QDialogButtonBox::YesToAll ? "UpdateAndStartStreaming"
								    : "cancel";
	blog(LOG_INFO,
	     "MultitrackVideoOutput: attempted to start stream with incompatiblesettings (%s); action taken: %s",
	     logText.toUtf8().constData(), action);
	if (answer == QDialogButtonBox::Yes || answer == QDialogButtonBox::YesToAll) {
		useDelay = enableNewSocketLoop = enableDynBitrate = false;
		if (answer == QDialogButtonBox::YesToAll) {
			// Changes the config in memory; it is not saved to disk here.
			config_set_bool(config, "Output", "DelayEnable", false);
			config_set_bool(config, "Output", "NewSocketLoopEnable", false);
			config_set_bool(config, "Output", "DynamicBitrate", false);
		}
		return true;
	}
	ReleaseOnUiThread(TakeStream());
	ReleaseOnUiThread(TakeStreamDump());
	return false;
}

void MultitrackVideoOutput::StartStreamDump()
{
	OBSOutputAutoRelease output;
	{
		// Only the reference is taken under the lock. Starting happens outside it, because signal
		// handlers lock dumpMutex themselves, and the reference keeps the output alive if one
		// takes the set meanwhile.
		std::lock_guard lock(dumpMutex);
		if (dump)
			output = obs_output_get_ref(dump->output);
	}
	if (!output)
		return;
	const bool started = obs_output_start(output);
	blog(LOG_INFO, "MultitrackVideoOutput: starting recording%s", started ? "" : " failed");
}

void MultitrackVideoOutput::StopDumpOnly()
{
	OBSOutputAutoRelease output;
	{
		std::lock_guard lock(dumpMutex);
		if (dump)
			output = obs_output_get_ref(dump->output);
	}
	// A stop of an idle output would leave its release waiting.
	if (output && obs_output_active(output))
		obs_output_stop(output);
}

void MultitrackVideoOutput::StopOutputs()
{
	OBSOutputAutoRelease output;
	{
		std::lock_guard lock(streamMutex);
		if (stream)
			output = obs_output_get_ref(stream->output);
	}
	if (output && obs_output_active(output))
		obs_output_stop(output);
	// Called here as well because an idle stream output raises no stop signal that would end the
	// recording.
	StopDumpOnly();
}

// The handler belongs to the output and comes without a reference, so it is usable only while the
// output lives.
signal_handler_t *MultitrackVideoOutput::StreamSignals()
{
	std::lock_guard lock(streamMutex);
	return stream ? obs_output_get_signal_handler(stream->output) : nullptr;
}

// Returns a new reference that the caller must release, or null when no stream is held.
obs_output_t *MultitrackVideoOutput::StreamOutput()
{
	std::lock_guard lock(streamMutex);
	return stream ? obs_output_get_ref(stream->output) : nullptr;
}

std::optional<MultitrackOutputSet> MultitrackVideoOutput::TakeStream()
{
	std::lock_guard lock(streamMutex);
	std::optional<MultitrackOutputSet> taken = std::move(stream);
	// Moving from an optional leaves it engaged with an emptied set, so without the reset the
	// stream would still count as held and Prepare() would refuse to run.
	stream.reset();
	return taken;
}

std::optional<MultitrackOutputSet> MultitrackVideoOutput::TakeStreamDump()
{
	std::lock_guard lock(dumpMutex);
	std::optional<MultitrackOutputSet> taken = std::move(dump);
	dump.reset();
	return taken;
}

// Signal handlers end up here, and dropping the set inside one would disconnect its signal and
// release the output while it is still signalling. The set is therefore moved to the heap and
// dropped by a queued call on the application's thread. Without an application object it is
// destroyed on return, on the calling thread.
void MultitrackVideoOutput::ReleaseOnUiThread(std::optional<MultitrackOutputSet> set)
{
	if (!set || !QCoreApplication::instance())
		return;
	auto held = std::make_shared<MultitrackOutputSet>(std::move(*set));
	QMetaObject::invokeMethod(
		QCoreApplication::instance(), [held]() mutable { held.reset(); }, Qt::QueuedConnection);
}
