// Recording benchmark, minimal side: drives libobs directly with the
// encoder settings the studio's simple mode uses for "Small" quality x264
// (CRF 23, veryfast, high) and AAC at 192 kbit/s into an MKV file.
// Started by obsui_outputs_benchmark_studio; prints "cpu=<s> wall=<s>".

#include "outputs-benchmark-common.hpp"

int main(int argc, char **argv)
{
	// Must exist before start_engine(), which asks qApp for the X11 connection; its event loop
	// also drives the scene's timer.
	QApplication app(argc, argv);
	const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
	const std::string folder = QDir::tempPath().toStdString() + "/vto-bench-minimal";
	QDir().mkpath(QString::fromStdString(folder + "/config"));
	if (!outputs_bench::start_engine(folder + "/config")) {
		std::fprintf(stderr, "engine did not start\n");
		return 1;
	}
	// Declared outside the block so the figures outlive it. The block's end releases the output,
	// encoders and scene before obs_shutdown().
	double cpu = 0, wall = 0;
	{
		outputs_bench::BenchScene scene;
		OBSDataAutoRelease video = obs_data_create();
		obs_data_set_int(video, "crf", 23);
		obs_data_set_bool(video, "use_bufsize", true);
		obs_data_set_string(video, "rate_control", "CRF");
		obs_data_set_string(video, "profile", "high");
		obs_data_set_string(video, "preset", "veryfast");
		OBSEncoderAutoRelease venc = obs_video_encoder_create("obs_x264", "bench_video", video, nullptr);
		OBSDataAutoRelease audio = obs_data_create();
		obs_data_set_int(audio, "bitrate", 192);
		obs_data_set_string(audio, "rate_control", "CBR");
		OBSEncoderAutoRelease aenc = obs_audio_encoder_create("ffmpeg_aac", "bench_audio", audio, 0, nullptr);
		// The encoders take their frames and samples from the engine's video and audio, so they
		// are connected before the output starts.
		obs_encoder_set_video(venc, obs_get_video());
		obs_encoder_set_audio(aenc, obs_get_audio());
		OBSDataAutoRelease out = obs_data_create();
		obs_data_set_string(out, "path", (folder + "/minimal.mkv").c_str());
		OBSOutputAutoRelease output = obs_output_create("ffmpeg_muxer", "bench_output", out, nullptr);
		obs_output_set_video_encoder(output, venc);
		obs_output_set_audio_encoder(output, aenc, 0);
		if (!obs_output_start(output)) {
			std::fprintf(stderr, "recording did not start\n");
			return 1;
		}
		// The first second covers start-up work and is left out of the figures; cpu0 is read after
		// it.
		outputs_bench::run_events_for(1000);
		const double cpu0 = outputs_bench::cpu_seconds();
		QElapsedTimer timer;
		timer.start();
		outputs_bench::run_events_for(seconds * 1000);
		cpu = outputs_bench::cpu_seconds() - cpu0;
		wall = timer.elapsed() / 1000.0;
		// Stopping is not immediate: the muxer still has to finish the file, so events run for
		// another second before the objects are released.
		obs_output_stop(output);
		outputs_bench::run_events_for(1000);
	}
	obs_shutdown();
	// The studio program searches its output for "cpu=" and scans this exact form, so both sides
	// must change together.
	std::printf("cpu=%.3f wall=%.3f\n", cpu, wall);
	return 0;
}
