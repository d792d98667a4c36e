// Stepping the selection through 200 sources (colour and text, alternating)
// with the context bar shown, each step building that source's tool bar,
// against the same steps with the bar's container hidden (the floor), on
// the X server named by DISPLAY:
//   obsui-context-bar-benchmark [rounds]

#include "context-bar-controls.hpp"
#include "engine-x11-connection.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include <libobs-vto/vto-obs.h>

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <obs-nix-platform.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Opens EndStartupDeferral to main, which has to end the deferred startup itself because it builds
// the window by hand.
class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

// True only when the module file could be opened and its own initialisation succeeded; the second
// is not tried after a failed first. The paths are those of Debian's x86-64 packages.
bool bench_load_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// One pass over every row; each step waits for the bar's own refresh. built
// counts the steps that changed the bar's widget.
double step_through(BenchWindow &window, int rows, int &built)
{
	SourceTree *tree = window.SourceList();
	built = 0;
	// Compared by pointer, so the first step counts only if it replaces the widget that was there
	// on entry.
	QWidget *last = window.ContextBarToolbar();
	const auto start = Clock::now();
	for (int i = 0; i < rows; ++i) {
		// Read before selecting, so that a refresh done inside select() is counted too and the
		// loop below does not wait for another one.
		const int updates = window.ContextBarUpdates();
		tree->selectionModel()->select(tree->GetStm()->index(i, 0), QItemSelectionModel::ClearAndSelect);
		while (window.ContextBarUpdates() == updates)
			QApplication::processEvents();
		// A hidden bar keeps whatever it showed last.
		if (window.ContextBarToolbar() != last)
			++built;
		last = window.ContextBarToolbar();
	}
	// Milliseconds for the whole pass, including the event handling that each step waits for.
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy. With an even count it takes the upper of the two middle values, so 1, 2, 3,
// 4 gives 3. The list must not be empty, which holds because there is at least one round.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// atoi gives 0 for text that is not a number, and std::max lifts that to one round; without an
	// argument there are five.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	constexpr int k_sources = 200;
	// Qt picks its platform plugin in the QApplication constructor, so this has to come first.
	qputenv("QT_QPA_PLATFORM", "xcb");
	QApplication app(argc, argv);
	// Null when the application does not run on X11.
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	QTemporaryDir dir;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// Static, so it is destroyed after main has returned and therefore outlives obs_shutdown.
	static EngineX11Connection engineX11;
	// The platform and the display have to be set before the video reset, where the graphics
	// module uses them.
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
	if (!bench_load_module("text-freetype2")) {
		std::fprintf(stderr, "text-freetype2 module missing\n");
		return 1;
	}
	obs_post_load_modules();

	{
		// The block ends the window's life before the destroy queue is drained and the engine shut
		// down.
		BenchWindow window;
		window.InitOBSCallbacks();
		window.endStartup();
		window.resize(1280, 800);
		window.show();
		OBSSceneAutoRelease scene = obs_scene_create("Bench");
		for (int i = 0; i < k_sources; ++i) {
			OBSDataAutoRelease settings = obs_data_create();
			// Odd rows are text and even ones colour, so neighbouring rows always differ in kind
			// and need different tool bars. Each colour has full alpha in the top byte and the row
			// number below it.
			const bool text = i % 2 == 1;
			if (text)
				obs_data_set_string(settings, "text", ("Caption " + std::to_string(i)).c_str());
			else
				obs_data_set_int(settings, "color", 0xFF000000u | uint32_t(i));
			const std::string name = "Source " + std::to_string(i);
			OBSSourceAutoRelease source = obs_source_create(text ? "text_ft2_source" : "color_source",
									name.c_str(), settings, nullptr);
			// The scene item holds a reference of its own, so the source outlives this round's
			// variable.
			obs_scene_add(scene, source);
		}
		window.SetScene(scene);
		window.SourceList()->RefreshItems();
		QApplication::processEvents();

		auto *toggle = window.findChild<QAction *>(QStringLiteral("toggleContextBar"));
		if (!toggle) {
			std::fprintf(stderr, "no context bar toggle\n");
			return 1;
		}
		std::vector<double> shown, hidden;
		int builtShown = 0, builtHidden = 0;
		// Shown and hidden passes take turns within a round, so a slow drift of the machine
		// touches both medians alike.
		for (int r = 0; r < rounds; ++r) {
			toggle->setChecked(true);
			// Lets the bar finish showing before the clock starts; the same is done after hiding
			// it.
			QApplication::processEvents();
			shown.push_back(step_through(window, k_sources, builtShown));
			toggle->setChecked(false);
			QApplication::processEvents();
			hidden.push_back(step_through(window, k_sources, builtHidden));
		}
		const double bar = median(shown);
		const double floor = median(hidden);
		std::printf("selection steps over %d colour and text sources, median of %d rounds\n", k_sources,
			    rounds);
		// The times are medians over the rounds, but step_through resets its counter at each call,
		// so the numbers of tool bars are those of the last round.
		std::printf("bar shown:  %.1f ms (%.3f ms a step, %d tool bars built)\n", bar, bar / k_sources,
			    builtShown);
		std::printf("bar hidden: %.1f ms (%.3f ms a step, %d tool bars built)\n", floor, floor / k_sources,
			    builtHidden);
		std::printf("ratio shown/hidden: %.2f\n", floor > 0 ? bar / floor : 0.0);
		// The selection and the scene data go while the window and the engine are still whole.
		window.SourceList()->clearSelection();
		QApplication::processEvents();
		window.ClearSceneData();
	}
	// Text sources go on the engine's task thread; the FreeType module must
	// still be there when they do.
	vto_drain_destroy_queue();
	obs_shutdown();
	return 0;
}
