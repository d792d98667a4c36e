// Exporting a collection of 5,000 colour sources (save, sort by name, write,
// re-import as a further collection) against the floor of reading and
// writing the same file twice with nlohmann alone, on the X server named by
// DISPLAY:
//   obsui-collection-commands-benchmark [rounds]

#include "engine-x11-connection.hpp"
#include "window-basic-main.hpp"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "importers/importers.hpp"

#include <nlohmann/json.hpp>

#include <obs-nix-platform.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives main a public way to call the window's EndStartupDeferral, which it does once, straight
// after InitOBSCallbacks and before any source is made.
class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

// Reads the steady clock, so a change of the system time during a round can't distort a figure;
// the result keeps fractions of a millisecond.
double ms_since(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The && skips initialisation when opening fails, so the null module pointer is never passed on.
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
	// Text that isn't a number reads as 0 and is raised to 1, so "abc" or "-3" gives one round;
	// without an argument there are 5.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	QTemporaryDir home;
	// Both variables must be set before QApplication is constructed, since Qt picks its platform
	// plugin there. The configuration goes to a temporary folder that is deleted with home.
	qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
	qputenv("QT_QPA_PLATFORM", "xcb");
	QApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	QTemporaryDir dir;
	QDir().mkpath(home.filePath("config/VeltoCast/basic/scenes"));
	// Platform and display have to be known before the graphics start in obs_reset_video.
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
	// The color_source type created below comes from image-source.
	for (const char *name : {"image-source", "obs-filters", "obs-transitions"})
		load_module(name);
	obs_post_load_modules();

	RegisterImporters();
	const QString folder = home.filePath("config/VeltoCast/basic/scenes/");
	{
		// This scope ends before obs_shutdown, so the scene reference and then the window are
		// released while the engine still runs.
		BenchWindow window;
		window.InitOBSCallbacks();
		window.endStartup();
		window.SetCollectionFilePath((folder + "Big.json").toStdString());
		OBSSceneAutoRelease scene = obs_scene_create("Stage");
		// Names out of order, so the sort has work to do.
		for (int i = 0; i < 5000; ++i) {
			// 7919 shares no factor with 5000, so each number from 0 to 4999 turns up exactly
			// once: 0, 2919, 838, 3757 and so on. The largest product, about 39.6 million, fits an
			// int.
			const std::string name = "Source " + std::to_string((i * 7919) % 5000);
			OBSSourceAutoRelease source = obs_source_create("color_source", name.c_str(), nullptr, nullptr);
			obs_scene_add(scene, source);
		}
		window.SaveProjectImmediately();
		const std::string saved = (folder + "Big.json").toStdString();
		// Opened at its end, so tellg gives the size in bytes.
		std::ifstream size(saved, std::ios::ate | std::ios::binary);
		std::printf("collection: 1 scene, 5000 sources, %lld bytes\n", static_cast<long long>(size.tellg()));

		std::vector<double> exports, floors;
		for (int r = 0; r < rounds; ++r) {
			const QString target = dir.filePath(QString("export-%1.psc").arg(r));
			auto t0 = std::chrono::steady_clock::now();
			// The save is inside the timed span, as it counts as part of an export.
			window.SaveProjectImmediately();
			window.writeExportedSceneCollection(target, folder, "Big", {}, true);
			exports.push_back(ms_since(t0));

			const std::string floorTarget = dir.filePath(QString("floor-%1.json").arg(r)).toStdString();
			t0 = std::chrono::steady_clock::now();
			{
				// Each unnamed ofstream closes at the end of its statement, so the first copy is
				// fully written before it is read again. The braces put freeing both documents
				// inside the measured time too.
				std::ifstream in(saved);
				const nlohmann::json doc = nlohmann::json::parse(in);
				std::ofstream(floorTarget) << doc.dump(4);
				std::ifstream again(floorTarget);
				const nlohmann::json copy = nlohmann::json::parse(again);
				std::ofstream(floorTarget + ".copy") << copy.dump();
			}
			floors.push_back(ms_since(t0));
		}
		std::sort(exports.begin(), exports.end());
		std::sort(floors.begin(), floors.end());
		// Needs the sorted order, as do front and back for minimum and maximum. Five rounds take
		// index 2, the middle; four also take index 2, the upper of the two middle values.
		const double exportMs = exports[exports.size() / 2];
		const double floorMs = floors[floors.size() / 2];
		std::printf(
			"export (save, sort, write, re-import): median %.1f ms, min %.1f, max %.1f over %d rounds\n",
			exportMs, exports.front(), exports.back(), rounds);
		std::printf("floor (nlohmann read, write, read, write): median %.1f ms, min %.1f, max %.1f\n", floorMs,
			    floors.front(), floors.back());
		std::printf("ratio export / floor: %.2f\n", exportMs / floorMs);
		window.ClearSceneData();
	}
	obs_shutdown();
	return 0;
}
