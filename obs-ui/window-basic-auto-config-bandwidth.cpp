#include "window-basic-auto-config-bandwidth.hpp"
#include "window-basic-auto-config-scope.hpp"
#include "window-basic-auto-config-test-math.hpp"

#include <obs.hpp>
#include <util/platform.h>

namespace auto_config {

namespace {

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
// within its bound.
void auto_config_end_output(obs_output_t *output, TestWaiter &waiter, bool force)
{
	waiter.clear(TestWaiter::Stopped | TestWaiter::Deactivated);
	if (force)
		obs_output_force_stop(output);
	else
		obs_output_stop(output);
	if (!waiter.waitFor(TestWaiter::Stopped | TestWaiter::Deactivated, k_stop_bound) && !force)
		obs_output_force_stop(output);
}

} // namespace

BandwidthAttempt RunBandwidthAttempt(const BandwidthSetup &setup, TestWaiter &waiter)
{
	BandwidthAttempt result;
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
	obs_data_set_string(serviceSettings, "server", setup.server.toUtf8().constData());
	obs_data_set_string(serviceSettings, "key", setup.key.toUtf8().constData());

	OBSEncoderAutoRelease video = obs_video_encoder_create("obs_x264", "test_x264", videoSettings, nullptr);
	OBSEncoderAutoRelease audio = obs_audio_encoder_create("ffmpeg_aac", "test_aac", audioSettings, 0, nullptr);
	OBSServiceAutoRelease service = obs_service_create("rtmp_custom", "test_service", serviceSettings, nullptr);
	OBSDataAutoRelease outputSettings = obs_data_create();
	obs_data_set_string(outputSettings, "bind_ip", setup.bindIp.toUtf8().constData());
	obs_data_set_string(outputSettings, "ip_family", setup.ipFamily.toUtf8().constData());
	OBSOutputAutoRelease output = obs_output_create("rtmp_output", "test_stream", outputSettings, nullptr);
	if (!video || !audio || !service || !output)
		return result;

	obs_encoder_set_video(video, obs_get_video());
	obs_encoder_set_audio(audio, obs_get_audio());
	obs_output_set_video_encoder(output, video);
	obs_output_set_audio_encoder(output, audio, 0);
	obs_output_set_reconnect_settings(output, 0, 0);
	obs_output_set_service(output, service);
	AutoConfigSignals listened(output, waiter);

	waiter.clear(TestWaiter::Connected | TestWaiter::Stopped | TestWaiter::Deactivated);
	if (!obs_output_start(output))
		return result;

	// A server that accepts but never answers must not hold the test.
	const int connected = waiter.waitFor(TestWaiter::Connected | TestWaiter::Stopped, k_connect_bound);
	if (!(connected & TestWaiter::Connected) || (connected & (TestWaiter::Stopped | TestWaiter::Cancelled))) {
		auto_config_end_output(output, waiter, true);
		return result;
	}
	result.connected = true;
	if (setup.onConnected)
		setup.onConnected();

	if (waiter.waitFor(TestWaiter::Stopped, k_settle_wait)) {
		auto_config_end_output(output, waiter, true);
		return result;
	}
	const qint64 startBytes = qint64(obs_output_get_total_bytes(output));
	const uint64_t startNs = os_gettime_ns();
	if (waiter.waitFor(TestWaiter::Stopped, k_measure_wait)) {
		auto_config_end_output(output, waiter, true);
		return result;
	}
	const qint64 endBytes = qint64(obs_output_get_total_bytes(output));
	const uint64_t elapsed = os_gettime_ns() - startNs;
	result.droppedFrames = obs_output_get_frames_dropped(output);
	result.connectMs = obs_output_get_connect_time_ms(output);
	auto_config_end_output(output, waiter, false);
	result.kbps = MeasuredKbps(startBytes, endBytes, elapsed);
	result.measured = true;
	blog(LOG_INFO, "[auto-config] bandwidth test: %d kbps measured, connected in %d ms, %d frames dropped",
	     result.kbps, result.connectMs, result.droppedFrames);
	return result;
}

} // namespace auto_config
