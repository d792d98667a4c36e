// The mixer's UI-thread CPU with N strips of live audio (40 by default)
// repainted by the shared 16 ms timer, against the same N strips with their
// meters off the timer (the floor), in one run on the X server named by
// DISPLAY:
//   obsui-mixer-benchmark [seconds per phase] [--strips N]
// Past 40 strips the strips share 40 playing sources, one decoder each, so
// that the machine's load stays that of 40 while the mixer has N.

#include "engine-x11-connection.hpp"
#include "mixer-content.hpp"
#include "obs-app.hpp"
#include "volume-control.hpp"
#include "volume-meter.hpp"

#include <obs-nix-platform.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double thread_cpu_seconds()
{
	rusage usage = {};
	getrusage(RUSAGE_THREAD, &usage);
	return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// UI-thread CPU seconds per wall second while the event loop runs.
double measure(double seconds)
{
	QElapsedTimer wall;
	const double cpuStart = thread_cpu_seconds();
	wall.start();
	// Sleeps while idle, as the program's own loop does.
	QEventLoop loop;
	QTimer::singleShot(static_cast<int>(seconds * 1000.0), Qt::PreciseTimer, &loop, &QEventLoop::quit);
	loop.exec();
	return (thread_cpu_seconds() - cpuStart) / (wall.elapsed() / 1000.0);
}

bool load_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

} // namespace

int main(int argc, char **argv)
{
	double seconds = 5.0;
	int kStrips = 40;
	for (int i = 1; i < argc; ++i) {
		if (!std::strcmp(argv[i], "--strips") && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
			kStrips = std::atoi(argv[++i]);
		} else if (std::atof(argv[i]) > 0) {
			seconds = std::max(1.0, std::atof(argv[i]));
		} else {
			std::fprintf(stderr, "usage: %s [seconds per phase] [--strips N]\n", argv[0]);
			return 2;
		}
	}
	const int kSources = std::min(kStrips, 40);
	OBSApp app(argc, argv, nullptr);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs the X server\n");
		return 1;
	}
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	QTemporaryDir config;
	if (!obs_startup("en-US", config.path().toUtf8().constData(), nullptr))
		return 1;
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = 320;
	ovi.base_height = ovi.output_height = 180;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS || !obs_reset_audio(&oai) || !load_module("obs-ffmpeg"))
		return 1;
	obs_post_load_modules();

	const QString wav = config.path() + "/tone.wav";
	if (QProcess::execute("ffmpeg", {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
					 "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "2", wav}) != 0)
		return 1;

	double live = 0.0, floor = 0.0;
	int lit = 0;
	{
		OBSSceneAutoRelease scene = obs_scene_create("bench");
		std::vector<OBSSource> sources;
		for (int i = 0; i < kSources; ++i) {
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_bool(settings, "is_local_file", true);
			obs_data_set_string(settings, "local_file", wav.toUtf8().constData());
			obs_data_set_bool(settings, "looping", true);
			const QString name = QStringLiteral("tone %1").arg(i);
			OBSSourceAutoRelease source =
				obs_source_create("ffmpeg_source", name.toUtf8().constData(), settings, nullptr);
			obs_scene_add(scene, source);
			sources.emplace_back(source.Get());
		}
		obs_set_output_source(0, obs_scene_get_source(scene));

		QScrollArea area;
		auto *content = new HMixerContent;
		area.setWidget(content);
		area.setWidgetResizable(true);
		area.resize(420, 900);
		std::vector<VolControl *> strips;
		for (int i = 0; i < kStrips; ++i) {
			auto *strip = new VolControl(sources[size_t(i % kSources)], true, false);
			content->addWidget(strip);
			strips.push_back(strip);
		}
		area.show();
		measure(1.0); // settle: first layouts and the media decoders starting

		live = measure(seconds);
		for (VolControl *strip : strips)
			lit += strip->Meter()->ShownLevels(0).peak > -60.0f ? 1 : 0;
		std::shared_ptr<VolumeMeterTimer> timer = VolumeMeter::SharedTimer();
		for (VolControl *strip : strips)
			timer->RemoveMeter(strip->Meter());
		floor = measure(seconds);
		for (VolControl *strip : strips)
			timer->AddMeter(strip->Meter());

		obs_set_output_source(0, nullptr);
		for (VolControl *strip : strips)
			delete strip;
	}
	obs_shutdown();

	std::printf("UI-thread CPU, %d strips (%d with levels), %.0f s a phase\n", kStrips, lit, seconds);
	std::printf("  shared 16 ms timer:      %.3f s/s\n", live);
	std::printf("  meters off the timer:    %.3f s/s (floor)\n", floor);
	std::printf("  ratio: %.2f\n", floor > 0.0 ? live / floor : 0.0);
	return 0;
}
