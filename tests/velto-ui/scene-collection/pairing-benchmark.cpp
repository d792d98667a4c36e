// Cost of the pairing pass: 20 scenes of 50 colour items each paired from
// nothing by VTOSceneitemMapManager::refreshAllScenesMapping, against its
// floor measured in the same run: the same 1,000 vto_vertical_scene_add
// calls made directly on a copy of those scenes. Run under an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" veltoui-pairing-benchmark [rounds]

#include "engine-x11-connection.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"

#include <libobs-vto/vertical-canvas.h>

#include <obs-nix-platform.h>
#include <obs.h>
#include <obs.hpp>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kScenes = 20;
constexpr int kItems = 50;

bool start_engine(const std::string &config)
{
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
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
	obs_module_t *module = nullptr;
	if (obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so",
			    "/usr/share/obs/obs-plugins/image-source") != MODULE_SUCCESS ||
	    !obs_init_module(module))
		return false;
	obs_post_load_modules();
	return vto_set_dual_output_on(true, 1080, 1920);
}

struct Build {
	std::vector<OBSSceneAutoRelease> scenes;
	std::vector<std::vector<obs_sceneitem_t *>> items;
};

Build build(const char *prefix, std::vector<OBSSourceAutoRelease> &sources)
{
	Build b;
	for (int s = 0; s < kScenes; ++s) {
		const std::string name = std::string(prefix) + std::to_string(s);
		b.scenes.emplace_back(obs_scene_create(name.c_str()));
		b.items.emplace_back();
		for (int i = 0; i < kItems; ++i)
			b.items.back().push_back(obs_scene_add(b.scenes.back(), sources[i]));
	}
	return b;
}

size_t hotkey_count()
{
	size_t n = 0;
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id, obs_hotkey_t *) {
			++*static_cast<size_t *>(param);
			return true;
		},
		&n);
	return n;
}

// libobs destroys sources on a thread of its own, and each item going with
// its scene unregisters its hotkeys under libobs' hotkey lock: the next timed
// part waits until the scenes' hotkeys are gone (back to the count before
// they were built), or it would pay for this clean-up.
double remove_all(Build &b, size_t keysBefore)
{
	const auto t0 = std::chrono::steady_clock::now();
	for (OBSSceneAutoRelease &scene : b.scenes)
		obs_source_remove(obs_scene_get_source(scene));
	b.scenes.clear();
	b.items.clear();
	const auto limit = t0 + std::chrono::minutes(5);
	while (std::chrono::steady_clock::now() < limit && hotkey_count() > keysBefore)
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	QGuiApplication app(argc, argv);
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	QTemporaryDir dir;
	if (!start_engine(dir.filePath("config").toStdString())) {
		std::fprintf(stderr, "could not start the engine\n");
		return 1;
	}
	std::vector<OBSSourceAutoRelease> sources;
	for (int i = 0; i < kItems; ++i) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "width", 64);
		obs_data_set_int(settings, "height", 48);
		const std::string name = "colour " + std::to_string(i);
		sources.emplace_back(obs_source_create("color_source", name.c_str(), settings, nullptr));
	}
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();

	std::vector<double> floorMs, passMs, ratios;
	for (int round = 0; round < rounds; ++round) {
		const size_t keysBefore = hotkey_count();
		// The floor: the same adds, each with its uuid, made directly.
		Build direct = build("floor ", sources);
		auto t0 = std::chrono::steady_clock::now();
		for (int s = 0; s < kScenes; ++s)
			for (obs_sceneitem_t *item : direct.items[s]) {
				OBSDataAutoRelease settings = obs_data_create();
				obs_data_set_string(settings, "uuid", "00000000-0000-4000-8000-000000000000");
				vto_vertical_scene_add(direct.scenes[s], obs_sceneitem_get_source(item), item,
						       settings);
			}
		auto t1 = std::chrono::steady_clock::now();
		const double cleanup = remove_all(direct, keysBefore);

		Build paired = build("pass ", sources);
		obs_set_output_source(0, obs_scene_get_source(paired.scenes.front()));
		auto t2 = std::chrono::steady_clock::now();
		pairs->refreshAllScenesMapping();
		auto t3 = std::chrono::steady_clock::now();
		const QString problems = pairs->checkConsistency();
		if (!problems.isEmpty()) {
			std::fprintf(stderr, "inconsistent pairs: %s\n", problems.toUtf8().constData());
			return 1;
		}
		obs_set_output_source(0, nullptr);
		pairs->clear();
		remove_all(paired, keysBefore);

		const double f = std::chrono::duration<double, std::milli>(t1 - t0).count();
		const double p = std::chrono::duration<double, std::milli>(t3 - t2).count();
		floorMs.push_back(f);
		passMs.push_back(p);
		ratios.push_back(p / f);
		std::printf("round %d: floor %.1f ms, pass %.1f ms, ratio %.2f (removing the floor's scenes: %.1f ms; "
			    "hotkeys at the start %zu, now %zu)\n",
			    round + 1, f, p, p / f, cleanup, keysBefore, hotkey_count());
	}
	std::printf("median: floor (1000 vto_vertical_scene_add) %.1f ms, pairing pass %.1f ms, pass / floor %.2f\n",
		    median(floorMs), median(passMs), median(ratios));
	sources.clear();
	vto_set_dual_output_on(false);
	obs_shutdown();
	return 0;
}
