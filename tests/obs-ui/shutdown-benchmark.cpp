// The main window's close with a collection of 500 sources (5 scenes of 100
// colour sources), against the floor of saving those sources, releasing them
// and waiting for libobs' destruction queue directly; on the X server named
// by DISPLAY:
//   obsui-shutdown-benchmark [rounds]

#include "engine-x11-connection.hpp"
#include "window-basic-main.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QTemporaryDir>

#include <libobs-vto/vto-obs.h>

#include <obs-nix-platform.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Opens up the end of the start-up deferral for the benchmark and answers the exit question with
// yes, so that no dialog can hold up the measured close.
class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	bool ConfirmExit(QCloseEvent *) override { return true; }
};

constexpr int k_scenes = 5;
constexpr int k_per_scene = 100;

void make_collection()
{
	for (int s = 0; s < k_scenes; ++s) {
		OBSSceneAutoRelease scene = obs_scene_create(("Scene " + std::to_string(s)).c_str());
		for (int i = 0; i < k_per_scene; ++i) {
			OBSDataAutoRelease settings = obs_data_create();
			// The running index goes from 0 to 499 and keeps colours and names distinct. For s = 2
			// and i = 7 it is 207, which gives "Source 207" and a colour with 207 in its low bits.
			obs_data_set_int(settings, "color", 0xFF000000u | static_cast<uint32_t>(s * k_per_scene + i));
			const std::string name = "Source " + std::to_string(s * k_per_scene + i);
			OBSSourceAutoRelease source =
				obs_source_create("color_source", name.c_str(), settings, nullptr);
			obs_scene_add(scene, source);
		}
	}
}

// The steady clock doesn't jump when the system time is set, and the double keeps fractions of a
// millisecond.
double ms_since(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// What the close cannot do without: write the sources, let them go, wait.
double floor_round(const std::string &file)
{
	// Built before the clock starts, so creating the sources isn't part of the result.
	make_collection();
	const auto start = std::chrono::steady_clock::now();
	OBSDataArrayAutoRelease sources = obs_save_sources();
	OBSDataAutoRelease data = obs_data_create();
	obs_data_set_array(data, "sources", sources);
	obs_data_save_json_safe(data, file.c_str(), "tmp", "bak");
	// The sources are collected first and removed afterwards, so that the lists aren't changed
	// while libobs walks them. Each OBSSource holds a reference until the vector is cleared.
	std::vector<OBSSource> all;
	auto add = [](void *param, obs_source_t *source) {
		static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
		// Returning true keeps the enumeration going; false would end it after the first source.
		return true;
	};
	obs_enum_scenes(add, &all);
	// obs_enum_sources leaves scenes out, hence the two passes.
	obs_enum_sources(add, &all);
	for (const OBSSource &source : all)
		obs_source_remove(source);
	all.clear();
	// libobs 29's own wait returns at once; the floor must include the work.
	vto_drain_destroy_queue();
	return ms_since(start);
}

// Callbacks and the end of the deferral come before the collection is made, so the window is in
// its running state by then. Posted events are delivered before the clock starts and aren't
// charged to the close. The time is taken before the window's destructor runs, which is therefore
// not counted.
double close_round(const std::string &file)
{
	BenchWindow window;
	window.InitOBSCallbacks();
	window.endStartup();
	make_collection();
	window.SetCollectionFilePath(file);
	QCoreApplication::sendPostedEvents();
	const auto start = std::chrono::steady_clock::now();
	QCloseEvent event;
	window.mainViewCloseEvent(&event);
	return ms_since(start);
}

bool load_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	// The module is initialised only when opening succeeded; otherwise the pointer has nothing to
	// initialise.
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Sorts its own copy and needs at least one value. With an even count it takes the upper of the
// middle two: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// Text that isn't a number becomes 0 through atoi and is raised to 1, so the medians always
	// have a value.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	// Qt picks its platform plug-in while QApplication is constructed, so this has to be set
	// before that.
	qputenv("QT_QPA_PLATFORM", "xcb");
	QApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	QTemporaryDir dir;
	qputenv("XDG_CONFIG_HOME", dir.filePath("xdg").toUtf8());
	// Platform and display are handed over ahead of obs_startup, whose hotkey set-up already uses
	// them.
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
	// The colour source type comes from this module; without it there would be no collection to
	// measure.
	if (!load_module("image-source"))
		return 1;
	obs_post_load_modules();

	std::vector<double> closes, floors;
	// The two kinds of round alternate, so a slow drift of the machine touches both medians alike.
	for (int r = 0; r < rounds; ++r) {
		floors.push_back(floor_round(dir.filePath("floor.json").toStdString()));
		closes.push_back(close_round(dir.filePath("close.json").toStdString()));
	}
	const double close = median(closes);
	const double floor = median(floors);
	std::printf("collection: %d scenes, %d sources\n", k_scenes, k_scenes * k_per_scene);
	// A close of 30 ms over a floor of 20 ms prints a ratio of 1.50; a floor of 0 prints 0.00
	// instead of dividing by it.
	std::printf("close: median %.1f ms; floor (save, release, destroy queue): median %.1f ms; ratio %.2f "
		    "over %d rounds\n",
		    close, floor, floor > 0 ? close / floor : 0.0, rounds);
	obs_shutdown();
	return 0;
}
