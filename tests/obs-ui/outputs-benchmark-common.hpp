#pragma once
// Shared by the two recording benchmarks: the same engine, scene and length,
// and the CPU time the process used meanwhile.

#include "engine-x11-connection.hpp"

#include <obs-nix-platform.h>
#include <obs.hpp>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <string>

namespace outputs_bench {

constexpr uint32_t kCx = 1920;
constexpr uint32_t kCy = 1080;

inline double cpu_seconds()
{
	rusage usage = {};
	getrusage(RUSAGE_SELF, &usage);
	return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
	       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// 1080p30 NV12, 48 kHz stereo, the encoder and muxer modules, and a scene
// of a colour source under a moving one, so the encoder has work.
inline bool start_engine(const std::string &configDir)
{
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", configDir.c_str(), nullptr))
		return false;
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = kCx;
	ovi.base_height = ovi.output_height = kCy;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS)
		return false;
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	if (!obs_reset_audio(&oai))
		return false;
	for (const char *name : {"image-source", "obs-ffmpeg", "obs-x264", "obs-outputs"})
		if (!load_module(name))
			return false;
	obs_post_load_modules();
	return true;
}

// Moves the small source every frame tick of the UI thread.
struct BenchScene {
	OBSSceneAutoRelease scene;
	obs_sceneitem_t *moving = nullptr;
	QTimer timer;
	int step = 0;

	BenchScene()
	{
		scene = obs_scene_create("bench");
		auto color = [](uint32_t abgr, uint32_t cx, uint32_t cy, const char *name) {
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_int(settings, "color", abgr);
			obs_data_set_int(settings, "width", cx);
			obs_data_set_int(settings, "height", cy);
			return OBSSourceAutoRelease(obs_source_create("color_source", name, settings, nullptr));
		};
		OBSSourceAutoRelease back = color(0xFF402010, kCx, kCy, "back");
		OBSSourceAutoRelease front = color(0xFF20C0F0, 400, 300, "front");
		obs_scene_add(scene, back);
		moving = obs_scene_add(scene, front);
		obs_set_output_source(0, obs_scene_get_source(scene));
		QObject::connect(&timer, &QTimer::timeout, [this] {
			step = (step + 17) % (kCx - 400);
			vec2 pos;
			vec2_set(&pos, float(step), float((step * 3) % (kCy - 300)));
			obs_sceneitem_set_pos(moving, &pos);
		});
		timer.start(33);
	}
	~BenchScene() { obs_set_output_source(0, nullptr); }
};

inline void run_events_for(int ms)
{
	QEventLoop loop;
	QTimer::singleShot(ms, &loop, &QEventLoop::quit);
	loop.exec();
}

} // namespace outputs_bench
