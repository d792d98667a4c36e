// The render loop's frame time with ten scene tiles of a 1080p scene, live
// and as thumbnails, each against the same loop with no tile, in one run on
// the X server named by DISPLAY; ten tiles with rendering off show what the
// displays cost by themselves:
//   veltoui-scene-tile-benchmark [seconds per round]

#include "engine-x11-connection.hpp"
#include "scene/VTOSceneDisplay.h"
#include "scene/VTOSceneItemView.h"

#include <harness/beside-program.h>
#include <libbasekit/basekit.h>

#include <obs-nix-platform.h>
#include <obs.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void process_for(int ms)
{
	QElapsedTimer timer;
	timer.start();
	while (timer.elapsed() < ms)
		QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The mean of libobs' own frame-time average, sampled while the loop runs.
double measure(int seconds)
{
	process_for(1500);
	double sum = 0;
	int samples = 0;
	QElapsedTimer timer;
	timer.start();
	while (timer.elapsed() < seconds * 1000) {
		process_for(100);
		sum += double(obs_get_average_frame_time_ns());
		++samples;
	}
	return samples ? sum / samples / 1e6 : 0.0;
}

struct Tiles {
	std::unique_ptr<QWidget> host;
	std::vector<VTOSceneItemView *> items;
};

Tiles make_tiles(obs_scene_t *scene, DisplayMethod method, bool render = true)
{
	Tiles tiles;
	tiles.host = std::make_unique<QWidget>();
	tiles.host->setGeometry(0, 0, 5 * 120, 2 * 160);
	for (int i = 0; i < 10; ++i) {
		auto *item = new VTOSceneItemView(QStringLiteral("tile %1").arg(i), OBSScene(scene), method,
						  tiles.host.get());
		item->setGeometry((i % 5) * 120, (i / 5) * 160, 112, 155);
		item->SetRenderFlag(render);
		tiles.items.push_back(item);
	}
	tiles.host->show();
	process_for(500);
	for (VTOSceneItemView *item : tiles.items)
		item->RefreshSceneThumbnail();
	return tiles;
}

} // namespace

int main(int argc, char **argv)
{
	const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	QApplication app(argc, argv);
	auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	vto_set_app_dir_override(vto::test::besideProgram(VTO_RUN_BIN_DIR));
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
	ovi.base_width = ovi.output_width = 1920;
	ovi.base_height = ovi.output_height = 1080;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS)
		return 1;
	obs_module_t *module = nullptr;
	if (obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so",
			    "/usr/share/obs/obs-plugins/image-source") != MODULE_SUCCESS ||
	    !obs_init_module(module))
		return 1;

	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", 0xFF60A020);
		obs_data_set_int(settings, "width", 1920);
		obs_data_set_int(settings, "height", 1080);
		OBSSourceAutoRelease colour = obs_source_create("color_source", "colour", settings, nullptr);
		OBSSceneAutoRelease scene = obs_scene_create("1080p");
		obs_scene_add(scene, colour);
		obs_set_output_source(0, obs_scene_get_source(scene));

		const double floor = measure(seconds);
		double live = 0, thumbnails = 0, placeholders = 0;
		{
			Tiles tiles = make_tiles(scene, DisplayMethodRealTime);
			live = measure(seconds);
		}
		{
			Tiles tiles = make_tiles(scene, DisplayMethodThumbnail);
			thumbnails = measure(seconds);
		}
		{
			// What ten displays cost by themselves: no scene is drawn.
			Tiles tiles = make_tiles(scene, DisplayMethodRealTime, false);
			placeholders = measure(seconds);
		}
		std::printf("frame time, no tile:           %.3f ms\n", floor);
		std::printf("frame time, 10 real-time tiles: %.3f ms (ratio %.2f)\n", live,
			    floor > 0 ? live / floor : 0);
		std::printf("frame time, 10 thumbnail tiles: %.3f ms (ratio %.2f)\n", thumbnails,
			    floor > 0 ? thumbnails / floor : 0);
		std::printf("frame time, 10 placeholder tiles: %.3f ms (ratio %.2f)\n", placeholders,
			    floor > 0 ? placeholders / floor : 0);
		obs_set_output_source(0, nullptr);
	}
	obs_wait_for_destroy_queue();
	obs_shutdown();
	return 0;
}
