// Render cost of the vertical canvas: the main render loop's frame time for a
// scene of 50 image items with dual output off, on with an empty vertical
// canvas, and on with a vertical twin for every item. Run under an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" obsvto_vertical_benchmark [seconds per case] [rounds]

#include <libobs-vto/vertical-canvas.h>

#include <obs-nix-platform.h>
#include <obs.h>
#include <obs.hpp>

#include <QImage>
#include <QTemporaryDir>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kItems = 50;

bool load_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

bool start_engine(const std::string &config)
{
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	Display *display = XOpenDisplay(nullptr);
	if (!display)
		return false;
	obs_set_nix_platform_display(display);
	if (!obs_startup("en-US", config.c_str(), nullptr))
		return false;
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = 1280;
	ovi.base_height = ovi.output_height = 720;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS)
		return false;
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	if (!obs_reset_audio(&oai) || !load_module("image-source"))
		return false;
	obs_post_load_modules();
	return true;
}

// Mean of libobs' own average render time, sampled over the window after
// the average has settled on the new case.
double frame_time_ms(double seconds)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
	double sum = 0.0;
	int samples = 0;
	while (std::chrono::steady_clock::now() < end) {
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		sum += static_cast<double>(obs_get_average_frame_time_ns());
		samples++;
	}
	return samples ? sum / samples / 1e6 : 0.0;
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
	const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
	QTemporaryDir dir;
	const QString png = dir.filePath("item.png");
	QImage image(160, 90, QImage::Format_ARGB32);
	image.fill(QColor(40, 120, 220, 255));
	if (!image.save(png) || !start_engine(dir.filePath("config").toStdString())) {
		std::fprintf(stderr, "could not start the engine\n");
		return 1;
	}

	// The cases take turns, so a change in the machine's load hits all.
	std::vector<double> off, empty, on;
	{
		OBSSceneAutoRelease scene = obs_scene_create("bench");
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "file", png.toUtf8().constData());
		std::vector<OBSSourceAutoRelease> sources;
		std::vector<obs_sceneitem_t *> items;
		for (int i = 0; i < kItems; i++) {
			const std::string name = "image " + std::to_string(i);
			sources.emplace_back(obs_source_create("image_source", name.c_str(), settings, nullptr));
			obs_sceneitem_t *item = obs_scene_add(scene, sources.back());
			vec2 pos;
			vec2_set(&pos, float(i % 10) * 110.0f, float(i / 10) * 120.0f);
			obs_sceneitem_set_pos(item, &pos);
			items.push_back(item);
		}
		obs_set_output_source(0, obs_scene_get_source(scene));
		std::this_thread::sleep_for(std::chrono::seconds(2)); // images load, shaders compile

		for (int round = 0; round < rounds; round++) {
			off.push_back(frame_time_ms(seconds));
			vto_set_dual_output_on(true, 1080, 1920);
			empty.push_back(frame_time_ms(seconds));
			std::vector<obs_sceneitem_t *> twins;
			for (obs_sceneitem_t *item : items)
				twins.push_back(vto_vertical_scene_add(scene, obs_sceneitem_get_source(item), item));
			on.push_back(frame_time_ms(seconds));
			for (obs_sceneitem_t *twin : twins)
				obs_sceneitem_remove(twin);
			vto_set_dual_output_on(false);
		}
		obs_set_output_source(0, nullptr);
	}
	obs_shutdown();

	const double off_ms = median(off), empty_ms = median(empty), on_ms = median(on);
	std::printf("items: %d, %d rounds of %.1f s per case, medians\n", kItems, rounds, seconds);
	std::printf("dual output off:             %.3f ms per frame\n", off_ms);
	std::printf("dual output on, no twins:    %.3f ms per frame\n", empty_ms);
	std::printf("dual output on, 50 twins:    %.3f ms per frame\n", on_ms);
	std::printf("ratio on/off:                %.2f\n", off_ms > 0.0 ? on_ms / off_ms : 0.0);
	return 0;
}
