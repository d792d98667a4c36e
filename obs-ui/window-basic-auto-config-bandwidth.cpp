/*
 * Runs one trial stream: it switches to a small video mode, builds a service, an output and
 * encoders, connects, lets the stream settle and counts the bytes sent in a timed span. Output
 * signals set flags on a shared TestWaiter, and the worker blocks on those flags between steps, so
 * they are cleared before the action that raises them. Once the output has started, each way out
 * goes through auto_config_end_output before the objects are released.
 */
#include "window-basic-auto-config-bandwidth.hpp"
#include "window-basic-auto-config-scope.hpp"
#include "window-basic-auto-config-test-math.hpp"

#include "rtmp-connect-wait.hpp"
#include "window-basic-main-outputs.hpp"

#include <obs-compat/obs-compat.h>
#include <obs.hpp>
#include <util/platform.h>

#include <cstring>
#include <vector>

namespace auto_config {

namespace {

// Ties the waiter to the output's signals for as long as this object lives. It takes no reference
// to either, so both have to outlive it; in RunBandwidthAttempt it is declared after the output
// and is therefore destroyed first.
struct AutoConfigSignals {
	AutoConfigSignals(obs_output_t *output, TestWaiter &waiter) : output(output), waiter(&waiter)
	{
		signal_handler_t *handler = obs_output_get_signal_handler(output);
		signal_handler_connect(handler, "start", TestWaiter::onStarted, this->waiter);
		signal_handler_connect(handler, "stop", TestWaiter::onStopped, this->waiter);
		signal_handler_connect(handler, "deactivate", TestWaiter::onDeactivated, this->waiter);
	}
	~AutoConfigSignals()
	{
		signal_handler_t *handler = obs_output_get_signal_handler(output);
		signal_handler_disconnect(handler, "start", TestWaiter::onStarted, waiter);
		signal_handler_disconnect(handler, "stop", TestWaiter::onStopped, waiter);
		signal_handler_disconnect(handler, "deactivate", TestWaiter::onDeactivated, waiter);
	}
	obs_output_t *output;
	TestWaiter *waiter;
};

// Ends a started output: a stop, and a forced stop when it does not come
// within its bound. `connects` are the RTMP connect threads there were
// before it started.
void auto_config_end_output(obs_output_t *output, TestWaiter &waiter, bool force, const std::vector<int> &connects)
{
	// Old flags are dropped so the wait below reacts to this stop and not to an earlier event.
	waiter.clear(TestWaiter::Stopped | TestWaiter::Deactivated);
	// As the stream's stop: a stop right after the connection could crash.
	if (obs_output_active(output))
		vto_wait_for_rtmp_connect_threads(std::chrono::seconds(1));
	// A stop joins a connect still under way, which a server that never
	// answers holds in its handshake for 30 s: it is ended first.
	else if (!vto_end_rtmp_connects(connects, std::chrono::seconds(1)))
		blog(LOG_WARNING, "[auto-config] bandwidth test: the connect did not end; stopping anyway");
	if (force)
		obs_output_force_stop(output);
	else
		obs_output_stop(output);
	// Either flag ends the wait. A stop that was forced from the start is not forced again.
	if (!waiter.waitFor(TestWaiter::Stopped | TestWaiter::Deactivated, k_stop_bound) && !force)
		obs_output_force_stop(output);
}

// False for a null type, so callers can pass on what the service gave them, and for a type that
// does not work with a service.
bool auto_config_serves_service(const char *type)
{
	return type && (obs_get_output_flags(type) & OBS_OUTPUT_SERVICE);
}

bool auto_config_first_type(void *data, const char *id)
{
	*static_cast<std::string *>(data) = id ? id : "";
	// False ends the enumeration, so the first type found is the one kept.
	return false;
}

} // namespace

// The first match wins. A service with no preferred type and the protocol "RTMPS" gets
// "rtmp_output", provided that type works with services; a protocol outside the list goes on to
// the enumeration.
std::string BandwidthOutputType(obs_service_t *service)
{
	const char *preferred = obs_service_get_preferred_output_type(service);
	if (auto_config_serves_service(preferred))
		return preferred;
	const char *protocol = obs_service_get_protocol(service);
	const std::string proto = protocol ? protocol : "";
	const char *byProtocol = nullptr;
	if (proto == "RTMP" || proto == "RTMPS")
		byProtocol = "rtmp_output";
	else if (proto == "HLS")
		byProtocol = "ffmpeg_hls_muxer";
	else if (proto == "SRT" || proto == "RIST")
		byProtocol = "ffmpeg_mpegts_muxer";
	if (auto_config_serves_service(byProtocol))
		return byProtocol;
	// A preferred type that failed the service test is still taken ahead of an enumerated one.
	if (preferred && *preferred)
		return preferred;
	std::string first;
	// Without a protocol the result stays empty, which RunBandwidthAttempt reports as noOutput.
	if (protocol)
		obs_enum_output_types_with_protocol(protocol, &first, auto_config_first_type);
	return first;
}

BandwidthAttempt RunBandwidthAttempt(const BandwidthSetup &setup, TestWaiter &waiter)
{
	// The flags start false and are set as stages are reached, so an early return shows how far
	// the attempt came.
	BandwidthAttempt result;
	// Declared before the output and encoders, so it is destroyed after them and the video
	// settings go back only once those references are released.
	VideoTestScope scope;
	if (!scope.resize(128, 128, 60, 1))
		return result;

	OBSDataAutoRelease videoSettings = obs_data_create();
	obs_data_set_int(videoSettings, "bitrate", setup.serviceKbps);
	obs_data_set_string(videoSettings, "rate_control", "CBR");
	obs_data_set_string(videoSettings, "preset", "veryfast");
	obs_data_set_int(videoSettings, "keyint_sec", 2);
	OBSDataAutoRelease audioSettings = obs_data_create();
	obs_data_set_int(audioSettings, "bitrate", 32);
	OBSDataAutoRelease serviceSettings = obs_data_create();
	if (!setup.serviceName.isEmpty())
		obs_data_set_string(serviceSettings, "service", setup.serviceName.toUtf8().constData());
	obs_data_set_string(serviceSettings, "server", setup.server.toUtf8().constData());
	obs_data_set_string(serviceSettings, "key", setup.key.toUtf8().constData());

	OBSServiceAutoRelease service =
		obs_service_create(setup.serviceType.toUtf8().constData(), "test_service", serviceSettings, nullptr);
	if (!service)
		return result;
	obs_service_apply_encoder_settings(service, videoSettings, audioSettings);
	// Has to follow the service's own changes, which can overwrite the bitrate. If serviceKbps is
	// 6000 and the service lowers it to 4500, this line puts 6000 back.
	if (setup.keepServiceKbps)
		obs_data_set_int(videoSettings, "bitrate", setup.serviceKbps);

	const std::string outputType = BandwidthOutputType(service);
	if (outputType.empty()) {
		result.noOutput = true;
		return result;
	}
	OBSDataAutoRelease outputSettings = obs_data_create();
	obs_data_set_string(outputSettings, "bind_ip", setup.bindIp.toUtf8().constData());
	obs_data_set_string(outputSettings, "ip_family", setup.ipFamily.toUtf8().constData());
	OBSOutputAutoRelease output = obs_output_create(outputType.c_str(), "test_stream", outputSettings, nullptr);
	OBSEncoderAutoRelease video = obs_video_encoder_create("obs_x264", "test_x264", videoSettings, nullptr);
	OBSEncoderAutoRelease audio;
	// A null list, also the case when the output could not be created, leads to the AAC encoder;
	// the missing output is then caught by the check below.
	const char *codecs = output ? obs_output_get_supported_audio_codecs(output) : nullptr;
	if (codecs && std::strcmp(codecs, "aac") != 0) {
		// An output that takes no AAC gets an encoder of its own codec.
		if (const char *id = encoder_id_for_codec(codecs))
			audio = obs_audio_encoder_create(id, "test_audio", audioSettings, 0, nullptr);
	} else {
		audio = obs_audio_encoder_create("ffmpeg_aac", "test_aac", audioSettings, 0, nullptr);
	}
	if (!video || !audio || !output)
		return result;

	obs_encoder_set_video(video, obs_get_video());
	obs_encoder_set_audio(audio, obs_get_audio());
	obs_output_set_video_encoder(output, video);
	obs_output_set_audio_encoder(output, audio, 0);
	// With no retries, a lost connection shows up as a stop instead of a reconnect that would blur
	// the measure.
	obs_output_set_reconnect_settings(output, 0, 0);
	obs_output_set_service(output, service);
	// Connected before the start, so even an immediate answer or failure reaches the waiter.
	AutoConfigSignals listened(output, waiter);

	waiter.clear(TestWaiter::Connected | TestWaiter::Stopped | TestWaiter::Deactivated);
	const std::vector<int> connects = vto_rtmp_connect_thread_ids();
	// Nothing runs after a failed start, so there is no output to end.
	if (!obs_output_start(output))
		return result;

	// A server that accepts but never answers must not hold the test.
	const int connected = waiter.waitFor(TestWaiter::Connected | TestWaiter::Stopped, k_connect_bound);
	// A timeout brings no Connected flag. A stop or cancel that arrives along with the connection
	// also fails the attempt.
	if (!(connected & TestWaiter::Connected) || (connected & (TestWaiter::Stopped | TestWaiter::Cancelled))) {
		auto_config_end_output(output, waiter, true, connects);
		return result;
	}
	result.connected = true;
	if (setup.onConnected)
		setup.onConnected();

	// Here a timeout, returning 0, is the good case: the stream ran through the settling time.
	// Bytes sent until now stay out of the measure.
	if (waiter.waitFor(TestWaiter::Stopped, k_settle_wait)) {
		auto_config_end_output(output, waiter, true, connects);
		return result;
	}
	// Bytes and clock are read together at both ends, and the rate uses the time that really
	// passed, not the nominal wait. For example, 3,125,000 bytes in 10 seconds amount to 2500
	// kbit/s.
	const qint64 startBytes = qint64(obs_output_get_total_bytes(output));
	const uint64_t startNs = os_gettime_ns();
	if (waiter.waitFor(TestWaiter::Stopped, k_measure_wait)) {
		auto_config_end_output(output, waiter, true, connects);
		return result;
	}
	const qint64 endBytes = qint64(obs_output_get_total_bytes(output));
	const uint64_t elapsed = os_gettime_ns() - startNs;
	// The counters are read while the output still runs, before it is stopped.
	result.droppedFrames = obs_output_get_frames_dropped(output);
	result.connectMs = obs_output_get_connect_time_ms(output);
	auto_config_end_output(output, waiter, false, connects);
	result.kbps = MeasuredKbps(startBytes, endBytes, elapsed);
	result.measured = true;
	blog(LOG_INFO, "[auto-config] bandwidth test: %d kbps measured, connected in %d ms, %d frames dropped",
	     result.kbps, result.connectMs, result.droppedFrames);
	return result;
}

} // namespace auto_config
