// Building the row of a list property with 5,000 items, every other one
// disabled, against adding the same 5,000 items to a plain QComboBox in the
// same run, on the X server named by DISPLAY:
//   obsui-list-row-benchmark [rounds]

#include "engine-x11-connection.hpp"
#include "main/VTOPropertiesView.h"

#include <harness/beside-program.h>
#include <libobs-vto/vto-obs.h>

#include <obs-nix-platform.h>

#include <QApplication>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The list of the test module's source has to hold this many items too: a row with another count
// ends the run with an error.
constexpr int kItems = 5000;

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. With an even count it picks the upper
// of the two middle values, index 2 of 4. The list must not be empty, which main ensures by
// running at least one round.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// atoi gives 0 for text that is no number, and max raises that, like a negative count, to one
	// round.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	QApplication app(argc, argv);
	// Null when Qt runs on a platform other than X11, such as Wayland or offscreen.
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs the X server\n");
		return 1;
	}
	// The platform and its display are set before obs_startup, which already relies on them.
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	QTemporaryDir config;
	if (!obs_startup("en-US", config.path().toUtf8().constData(), nullptr))
		return 1;
	obs_module_t *module = nullptr;
	QTemporaryDir data;
	// The module is initialised only after it opened, because || stops at the first failure.
	if (obs_open_module(&module, qPrintable(vto::test::besideProgram(OBSUI_PROPERTIES_TEST_PLUGIN_PATH)),
			    data.path().toUtf8().constData()) != MODULE_SUCCESS ||
	    !obs_init_module(module)) {
		std::fprintf(stderr, "cannot load the test module\n");
		return 1;
	}

	std::vector<double> row, floor;
	{
		// The block around these handles ends before the shutdown calls below, so their references
		// are given back while libobs is still running.
		OBSDataAutoRelease initial = obs_data_create();
		obs_data_set_string(initial, "device", "Device 0");
		OBSSourceAutoRelease source =
			obs_source_create("vto_props_bench_list_source", "bench", initial, nullptr);
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		for (int round = 0; round < rounds; ++round) {
			// The view reads the properties once; the timing is its rebuild.
			VTOPropertiesView view(
				settings.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
				[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
				nullptr, 0, -1, false, false, false, false, true);
			auto start = Clock::now();
			view.RefreshProperties();
			auto *combo = view.Container()->findChild<QComboBox *>();
			// The count is checked inside the timed span, and it also proves that the rebuild
			// produced the full row.
			if (!combo || combo->count() != kItems) {
				std::fprintf(stderr, "the row shows no %d items\n", kItems);
				return 1;
			}
			row.push_back(ms_since(start));

			start = Clock::now();
			QComboBox plain;
			// Each item gets a display text and a byte array as its value, so the plain box stores
			// data for each item as well.
			for (int i = 0; i < kItems; ++i)
				plain.addItem(QStringLiteral("Device %1").arg(i),
					      QByteArray("Device ") + QByteArray::number(i));
			floor.push_back(ms_since(start));
		}
	}
	// The median keeps one slow round, such as the first with cold caches, from deciding the
	// figure.
	const double r = median(row), f = median(floor);
	std::printf("list row, %d items, every other disabled: %.1f ms (median of %d)\n", kItems, r, rounds);
	std::printf("plain QComboBox, %d items added: %.1f ms\n", kItems, f);
	std::printf("ratio row / floor: %.2f\n", f > 0 ? r / f : 0.0);
	vto_drain_destroy_queue();
	obs_shutdown();
	return 0;
}
