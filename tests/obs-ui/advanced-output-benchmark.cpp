// Stream start benchmark: the time from the advanced mode's StartStreaming
// (its set-up included) to the first bytes a local nginx records, against
// the same encoders and RTMP output made and started with libobs directly.
// The two alternate in one process. Run by hand:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/bin/obsui_advanced_output_benchmark [runs]
// Prints each run, both means and the ratio studio / libobs.

#include "outputs-benchmark-common.hpp"

#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"

#include <harness/rtmp-server.h>

#include <util/config-file.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <numeric>
#include <vector>

namespace {

// Supplies the profile and the path of its files, which are what the outputs take from the main
// window here. The config is borrowed: main declares the ConfigFile before this window, so it is
// destroyed after it.
class BenchWindow : public VTOBasic {
public:
	BenchWindow(config_t *profile, QString folder) : profile(profile), folder(std::move(folder)) {}
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *path, size_t size, const char *file) const override
	{
		return std::snprintf(path, size, "%s/%s", folder.toUtf8().constData(), file);
	}

private:
	config_t *profile;
	QString folder;
};

OBSServiceAutoRelease service_for(const QString &url, const QString &key)
{
	// The rtmp_custom type comes from the rtmp-services module, so main loads that module before
	// the first call.
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "server", url.toUtf8().constData());
	obs_data_set_string(settings, "key", key.toUtf8().constData());
	return obs_service_create("rtmp_custom", "bench_service", settings, nullptr);
}

// Milliseconds until nginx has written bytes of the key's recording.
double wait_first_bytes(const vto::test::RtmpServer &server, const QString &key, const QElapsedTimer &since)
{
	// The server names each recording after its stream key, so "studio0" ends up in studio0.flv.
	// Keys must not repeat within a process, or the bytes of an earlier run would end the wait at
	// once.
	const QString path = server.recordDir() + "/" + key + ".flv";
	// The 20 seconds count from the caller's timer, so time already spent on set-up and start is
	// part of the limit.
	while (since.elapsed() < 20000) {
		// A new QFileInfo on each pass avoids a cached size. A file that does not exist yet has
		// size 0, just like an empty one.
		if (QFileInfo(path).size() > 0)
			return since.nsecsElapsed() / 1e6;
		QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
	}
	// No real time is negative, so main can tell a timeout from a measurement.
	return -1;
}

// Stopping an output is asynchronous. This runs the event loop until the output is inactive or 10
// seconds have passed, then 300 ms more for calls still queued. A null output skips straight to
// those 300 ms.
void wait_inactive(obs_output_t *output)
{
	QElapsedTimer timer;
	timer.start();
	while (output && obs_output_active(output) && timer.elapsed() < 10000)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	outputs_bench::run_events_for(300);
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
	const QString folder = QDir::tempPath() + "/vto-bench-advanced-stream";
	QDir(folder).removeRecursively();
	QDir().mkpath(folder + "/config");
	if (!outputs_bench::start_engine((folder + "/config").toStdString())) {
		std::fprintf(stderr, "engine did not start\n");
		return 1;
	}
	if (!outputs_bench::load_module("rtmp-services")) {
		std::fprintf(stderr, "no stream services\n");
		return 1;
	}
	vto::test::RtmpServer server;
	if (!server.start()) {
		std::fprintf(stderr, "nginx did not start: %s\n", server.errorLog().toUtf8().constData());
		return 1;
	}

	const QJsonObject encoderSettings{
		{"rate_control", "CBR"}, {"bitrate", 2500}, {"preset", "ultrafast"}, {"keyint_sec", 1}};
	{
		// The block destroys the QFile, which flushes and closes it before the outputs read the
		// settings. The same JSON object configures the libobs encoder below, so both sides encode
		// alike.
		QFile file(folder + "/streamEncoder.json");
		file.open(QIODevice::WriteOnly);
		file.write(QJsonDocument(encoderSettings).toJson());
	}
	ConfigFile profile;
	profile.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS);
	config_set_string(profile, "Output", "Mode", "Advanced");
	config_set_string(profile, "AdvOut", "Encoder", "obs_x264");
	config_set_string(profile, "AdvOut", "AudioEncoder", "ffmpeg_aac");
	config_set_string(profile, "AdvOut", "RecEncoder", "none");
	config_set_string(profile, "AdvOut", "RecAudioEncoder", "none");
	config_set_string(profile, "AdvOut", "RecType", "Standard");
	config_set_int(profile, "AdvOut", "TrackIndex", 1);
	config_set_int(profile, "AdvOut", "VodTrackIndex", 2);
	config_set_int(profile, "AdvOut", "Track1Bitrate", 160);
	config_set_int(profile, "AdvOut", "ApplyServiceSettings", 1);
	config_set_int(profile, "Video", "OutputCX", outputs_bench::kCx);
	config_set_int(profile, "Video", "OutputCY", outputs_bench::kCy);

	std::vector<double> studio, floor;
	{
		// This block ends before obs_shutdown, so the scene, window, encoders and output are
		// released while libobs is still running.
		outputs_bench::BenchScene scene;
		BenchWindow window(profile, folder);
		// The reset builds the handler, so it has to come before the handler is fetched. The
		// pointer stays usable because no other reset follows.
		window.ResetOutputs();
		BasicOutputHandler *handler = window.OutputHandler()->horizontalHandler();

		// The floor: the same encoders and output, driven by libobs alone.
		OBSDataAutoRelease videoSettings = obs_data_create_from_json(
			QJsonDocument(encoderSettings).toJson(QJsonDocument::Compact).constData());
		OBSEncoderAutoRelease video =
			obs_video_encoder_create("obs_x264", "floor_video", videoSettings, nullptr);
		OBSDataAutoRelease audioSettings = obs_data_create();
		// Equals Track1Bitrate in the profile, the track the studio stream uses.
		obs_data_set_int(audioSettings, "bitrate", 160);
		OBSEncoderAutoRelease audio =
			obs_audio_encoder_create("ffmpeg_aac", "floor_audio", audioSettings, 0, nullptr);
		obs_encoder_set_video(video, obs_get_video());
		obs_encoder_set_audio(audio, obs_get_audio());
		OBSOutputAutoRelease output = obs_output_create("rtmp_output", "floor_stream", nullptr, nullptr);
		obs_output_set_video_encoder(output, video);
		obs_output_set_audio_encoder(output, audio, 0);

		for (int run = 0; run < runs; run++) {
			const QString studioKey = QString("studio%1").arg(run);
			OBSServiceAutoRelease studioService = service_for(server.url(), studioKey);
			window.SetService(studioService);
			QElapsedTimer timer;
			// The service is made before the clock starts, on both sides; SetupStreaming falls
			// inside the measured time.
			timer.start();
			bool ready = false;
			window.OutputHandler()->SetupStreaming(studioService, [&](bool ok) { ready = ok; }, nullptr,
							       {});
			// No events are run between the two calls, so the set-up callback must have answered
			// before SetupStreaming returned. Otherwise ready is still false and the run ends
			// here.
			if (!ready || !window.OutputHandler()->StartStreaming(studioService, nullptr)) {
				std::fprintf(stderr, "studio stream did not start\n");
				return 1;
			}
			studio.push_back(wait_first_bytes(server, studioKey, timer));
			window.OutputHandler()->StopStreaming(false, 2);
			OBSOutputAutoRelease studioOutput = handler->StreamingOutput();
			// The studio stream has to be down before the libobs one starts, or the two would
			// compete for the processor and distort the times.
			wait_inactive(studioOutput);

			const QString floorKey = QString("floor%1").arg(run);
			OBSServiceAutoRelease floorService = service_for(server.url(), floorKey);
			timer.restart();
			// The encoder update and the service change are timed with the start, while the
			// encoders and the output were created once before the loop. libobs refuses a new
			// service on an active output, hence the wait that ends each run.
			obs_encoder_update(video, videoSettings);
			obs_output_set_service(output, floorService);
			if (!obs_output_start(output)) {
				std::fprintf(stderr, "libobs stream did not start\n");
				return 1;
			}
			floor.push_back(wait_first_bytes(server, floorKey, timer));
			obs_output_stop(output);
			wait_inactive(output);

			// Printed before the check below, so a run that timed out still shows its -1.
			std::printf("run %d: studio %.1f ms, libobs %.1f ms\n", run + 1, studio.back(), floor.back());
			std::fflush(stdout);
			if (studio.back() < 0 || floor.back() < 0) {
				std::fprintf(stderr, "no bytes reached the server\n");
				return 1;
			}
		}
	}
	// The 0.0 makes accumulate add in double. An int 0 would cut each partial sum: 1.5 and 2.5
	// would give 3, not 4.
	const double studioMean = std::accumulate(studio.begin(), studio.end(), 0.0) / double(studio.size());
	const double floorMean = std::accumulate(floor.begin(), floor.end(), 0.0) / double(floor.size());
	// This is the ratio of the means, not the mean of the ratios. Studio times 300 and 100 against
	// 200 and 50 give 200 / 125 = 1.6, while the single ratios would average 1.75.
	std::printf("mean studio %.1f ms, mean libobs %.1f ms, ratio studio / libobs %.3f\n", studioMean, floorMean,
		    studioMean / floorMean);
	server.stop();
	obs_shutdown();
	return 0;
}
