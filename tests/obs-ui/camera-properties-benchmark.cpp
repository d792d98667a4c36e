// A camera source's view, from its creation until its rows show, when the
// source takes 200 ms to build its list (on the getter thread, behind the
// loading tip), against obs_source_properties of the same source alone on
// one thread (the floor), on the X server named by DISPLAY:
//   obsui-camera-properties-benchmark [rounds]

#include "engine-x11-connection.hpp"
#include "main/VTOGetPropertiesThread.h"
#include "main/VTOPropertiesView.h"

#include <harness/beside-program.h>
#include <libobs-vto/vto-obs.h>

#include <obs-nix-platform.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBuildMs = 200;

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Works on its own copy, so the caller's order is kept. The list must not be empty; with an even
// count the upper middle value is taken, so 4 rounds give the third smallest.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// Text that is not a number reads as 0 and is raised to 1, so the medians always have a value.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	QApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs the X server\n");
		return 1;
	}
	// Platform and display are set before obs_startup, which already uses them for its hotkeys.
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	QTemporaryDir config;
	if (!obs_startup("en-US", config.path().toUtf8().constData(), nullptr))
		return 1;
	obs_module_t *module = nullptr;
	QTemporaryDir data;
	const QString pluginPath = vto::test::besideProgram(OBSUI_PROPERTIES_TEST_PLUGIN_PATH);
	if (obs_open_module(&module, qPrintable(pluginPath), data.path().toUtf8().constData()) != MODULE_SUCCESS ||
	    !obs_init_module(module)) {
		std::fprintf(stderr, "cannot load the test module\n");
		return 1;
	}
	// RTLD_NOLOAD gives a handle to the copy libobs has just loaded and loads nothing itself, so
	// vpt_set_camera changes the state that the camera source reads.
	void *plugin = dlopen(qPrintable(pluginPath), RTLD_NOW | RTLD_NOLOAD);
	auto setCamera =
		plugin ? reinterpret_cast<void (*)(int, bool, bool)>(dlsym(plugin, "vpt_set_camera")) : nullptr;
	if (!setCamera) {
		std::fprintf(stderr, "the test module has no camera\n");
		return 1;
	}
	setCamera(kBuildMs, false, false);

	std::vector<double> view, floor;
	{
		OBSSourceAutoRelease source = obs_source_create("v4l2_input", "bench camera", nullptr, nullptr);
		for (int round = 0; round < rounds; ++round) {
			OBSDataAutoRelease settings = obs_source_get_settings(source);
			auto start = Clock::now();
			auto *v = new VTOPropertiesView(
				settings.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
				[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
				[](void *o, obs_data_t *d) { obs_source_update(static_cast<obs_source_t *>(o), d); });
			v->show();
			// The container is tested before it is searched, as it can still be null. A combo box
			// in it is the sign that the rows are built.
			while (v->LoadingTip() || !v->Container() || !v->Container()->findChild<QComboBox *>()) {
				QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
				if (ms_since(start) > 10000) {
					std::fprintf(stderr, "the camera's rows never showed\n");
					return 1;
				}
			}
			// repaint() paints at once, so the time includes drawing the rows. The view is deleted
			// after the clock is read, which keeps its teardown out.
			v->repaint();
			view.push_back(ms_since(start));
			delete v;

			start = Clock::now();
			// The floor includes freeing the list as well as building it.
			obs_properties_destroy(obs_source_properties(source));
			floor.push_back(ms_since(start));
		}
	}
	const double d = median(view), f = median(floor);
	std::printf("camera view to rows (%d ms build): %.1f ms (median of %d)\n", kBuildMs, d, rounds);
	std::printf("obs_source_properties alone: %.1f ms\n", f);
	// A view of 210 ms over a floor of 200 ms prints 1.050.
	std::printf("ratio view / floor: %.3f\n", f > 0 ? d / f : 0.0);
	VTOGetPropertiesThread::shutdown();
	// By now the block above has released the source, and what is queued for destruction is
	// drained while libobs is still up.
	vto_drain_destroy_queue();
	obs_shutdown();
	return 0;
}
