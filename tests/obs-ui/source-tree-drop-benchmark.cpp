// One drop in the sources list of a 500-item scene with dual output on (so
// 1,000 items with the twins), against obs_scene_reorder_items2 given the
// same order list in the same run, on the X server named by DISPLAY:
//   obsui-source-tree-drop-benchmark [rounds]
// Each round first puts the scene back in its first order (not timed).

#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include "engine-x11-connection.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"

#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>

#include <obs-nix-platform.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
	// A double count of milliseconds keeps the fraction, so a call that takes 0.25 ms does not
	// come out as 0.
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in round order. An even count gives the
// upper of the two middle values: of {1, 2, 3, 4} it picks index 2, which is 3. The list must not
// be empty, which holds because main runs at least one round.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

// libobs' present order of the scene's top level, bottom first.
std::vector<obs_sceneitem_order_info> current_order(obs_scene_t *scene)
{
	std::vector<obs_sceneitem_order_info> order;
	// The items stand at the top level, hence the null group in each entry. The entries are bare
	// pointers and hold no reference, so a list is usable only while the scene keeps its items.
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<obs_sceneitem_order_info> *>(param)->push_back({nullptr, item});
			return true;
		},
		&order);
	return order;
}

bool start_engine(const QString &config)
{
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	// The platform and its display have to be set before obs_startup. The connection is static
	// because libobs goes on using the display after this function has returned.
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", config.toUtf8().constData(), nullptr))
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
	// The color_source type that main creates comes from this module.
	obs_module_t *module = nullptr;
	if (obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so",
			    "/usr/share/obs/obs-plugins/image-source") != MODULE_SUCCESS ||
	    !obs_init_module(module))
		return false;
	obs_post_load_modules();
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	// No argument means 9 rounds. Text that is not a number reads as 0 and is raised to 1, so the
	// medians have a sample.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
	constexpr int kItems = 500;
	QApplication app(argc, argv);
	QTemporaryDir config;
	if (!start_engine(config.path())) {
		std::fprintf(stderr, "the engine did not start (needs the X server)\n");
		return 1;
	}

	std::vector<double> drops, floors;
	size_t listed = 0;
	{
		// This block ends before obs_shutdown, so the window and the scene reference are gone
		// while libobs is still running.
		auto window = std::make_unique<BenchWindow>();
		window->InitOBSCallbacks();
		window->endStartup();
		OBSSceneAutoRelease scene = obs_scene_create("Main");
		window->SetCurrentScene(obs_scene_get_source(scene), true);
		for (int i = 0; i < kItems; ++i) {
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_int(settings, "width", 16);
			obs_data_set_int(settings, "height", 16);
			const std::string name = "source " + std::to_string(i);
			OBSSourceAutoRelease source =
				obs_source_create("color_source", name.c_str(), settings, nullptr);
			// The scene item takes its own reference, so the source outlives the local one dropped
			// at the end of this pass.
			obs_scene_add(scene, source);
		}
		if (!vto_set_dual_output_on(true, 1080, 1920)) {
			std::fprintf(stderr, "dual output did not start\n");
			return 1;
		}
		VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
		SourceTree *tree = window->SourceList();
		tree->resize(300, 600);
		tree->RefreshItems();
		QApplication::processEvents();
		// The drop below addresses rows 0 and kItems - 1, which are the top and bottom rows only
		// if the list has exactly 500.
		if (tree->Count() != kItems) {
			std::fprintf(stderr, "the list shows %d rows, not %d\n", tree->Count(), kItems);
			return 1;
		}
		const std::vector<obs_sceneitem_order_info> first = current_order(scene);

		for (int round = 0; round < rounds; ++round) {
			// The call wants a non-const pointer. The same array is handed over again in later
			// rounds, so its entries have to stay as they were read.
			obs_scene_reorder_items2(scene, const_cast<obs_sceneitem_order_info *>(first.data()),
						 first.size());
			tree->RefreshItems();
			// No undo entry from an earlier round is left when the next drop is timed.
			window->UndoStack().clear();
			QApplication::processEvents();

			// The bottom row dropped above the top one.
			SourceTreeModel *model = tree->GetStm();
			tree->selectionModel()->clearSelection();
			tree->selectionModel()->select(model->index(kItems - 1, 0), QItemSelectionModel::Select);
			std::unique_ptr<QMimeData> data(model->mimeData(tree->selectionModel()->selectedIndexes()));
			// One pixel below the row's upper edge, which Qt takes as a drop above the row and not
			// onto it.
			const QPoint pos = tree->visualRect(model->index(0, 0)).topLeft() + QPoint(10, 1);
			// Qt's view works out where a drop would land while it handles the enter and move
			// events, so both are sent before the drop, outside the timing.
			QDragEnterEvent enter(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
			QApplication::sendEvent(tree->viewport(), &enter);
			QDragMoveEvent move(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
			QApplication::sendEvent(tree->viewport(), &move);
			QDropEvent drop(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
			// sendEvent returns once the drop is handled. Work it posts for later runs in
			// processEvents below and is not counted.
			auto start = Clock::now();
			QApplication::sendEvent(tree->viewport(), &drop);
			drops.push_back(ms_since(start));
			QApplication::processEvents();

			// The same order list, from the first order again.
			const std::vector<obs_sceneitem_order_info> dropped = current_order(scene);
			listed = dropped.size();
			// Untimed. Without it the timed call would receive the order the scene already has.
			obs_scene_reorder_items2(scene, const_cast<obs_sceneitem_order_info *>(first.data()),
						 first.size());
			start = Clock::now();
			obs_scene_reorder_items2(scene, const_cast<obs_sceneitem_order_info *>(dropped.data()),
						 dropped.size());
			floors.push_back(ms_since(start));
			QApplication::processEvents();
		}
		vto_set_dual_output_on(false);
		tree->Clear();
		window->ClearSceneData();
	}
	const double d = median(drops), f = median(floors);
	std::printf("items %d (%zu with twins), rounds %d (medians)\n", kItems, listed, rounds);
	std::printf("one drop %9.3f ms   obs_scene_reorder_items2 %8.3f ms   ratio %8.1f\n", d, f, d / f);
	std::fflush(stdout);
	// Sources are destroyed on libobs' own thread, so that queue is emptied before the engine is
	// shut down.
	if (!vto_drain_destroy_queue())
		std::fprintf(stderr, "libobs' destroy queue did not drain\n");
	obs_shutdown();
	return 0;
}
