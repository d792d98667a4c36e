// Load time and peak memory of a collection of 1,000 sources (10 scenes of
// 100 colour sources), on the X server named by DISPLAY:
//   obsui-collection-benchmark [rounds]

#include "engine-x11-connection.hpp"
#include "window-basic-main.hpp"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <obs-nix-platform.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

long peak_rss_kib()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line))
		if (line.rfind("VmHWM:", 0) == 0)
			return std::stol(line.substr(6));
	return -1;
}

long rss_kib()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line))
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stol(line.substr(6));
	return -1;
}

void reset_peak()
{
	std::ofstream("/proc/self/clear_refs") << "5";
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
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	qputenv("QT_QPA_PLATFORM", "xcb");
	QApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	QTemporaryDir dir;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", dir.filePath("config").toUtf8().constData(), nullptr))
		return 1;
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
		return 1;
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	obs_reset_audio(&oai);
	for (const char *name : {"image-source", "obs-filters", "obs-transitions"})
		load_module(name);
	obs_post_load_modules();

	const std::string file = dir.filePath("big.json").toStdString();
	const long engineRss = rss_kib();
	{
		BenchWindow window;
		window.InitOBSCallbacks();
		window.endStartup();
		for (int s = 0; s < 10; ++s) {
			OBSSceneAutoRelease scene = obs_scene_create(("Scene " + std::to_string(s)).c_str());
			for (int i = 0; i < 100; ++i) {
				OBSDataAutoRelease settings = obs_data_create();
				obs_data_set_int(settings, "color", 0xFF000000u | static_cast<uint32_t>(s * 100 + i));
				const std::string name = "Source " + std::to_string(s * 100 + i);
				OBSSourceAutoRelease source =
					obs_source_create("color_source", name.c_str(), settings, nullptr);
				obs_scene_add(scene, source);
			}
		}
		window.Save(file.c_str());
		std::ifstream in(file, std::ios::ate | std::ios::binary);
		std::printf("collection: 10 scenes, 1000 sources, %lld bytes\n", static_cast<long long>(in.tellg()));

		std::vector<double> loads, saves;
		std::vector<long> peaks;
		for (int r = 0; r < rounds; ++r) {
			window.ClearSceneData();
			const long before = rss_kib();
			reset_peak();
			const auto t0 = std::chrono::steady_clock::now();
			window.Load(file.c_str(), false);
			const auto t1 = std::chrono::steady_clock::now();
			peaks.push_back(peak_rss_kib() - before);
			loads.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
			const auto t2 = std::chrono::steady_clock::now();
			window.Save(file.c_str());
			saves.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t2)
						.count());
		}
		std::sort(loads.begin(), loads.end());
		std::sort(saves.begin(), saves.end());
		std::sort(peaks.begin(), peaks.end());
		std::printf("load (clear excluded): median %.1f ms, min %.1f ms, max %.1f ms over %d rounds\n",
			    loads[loads.size() / 2], loads.front(), loads.back(), rounds);
		std::printf("save: median %.1f ms\n", saves[saves.size() / 2]);
		std::printf("resident memory: engine started %ld KiB; peak during a load above the cleared state: "
			    "median %ld KiB, max %ld KiB; process peak %ld KiB\n",
			    engineRss, peaks[peaks.size() / 2], peaks.back(), peak_rss_kib());
		window.ClearSceneData();
	}
	obs_shutdown();
	return 0;
}
