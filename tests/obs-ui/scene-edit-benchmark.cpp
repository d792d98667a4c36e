// What removing many selected items costs the main window, twins included,
// and what undoing it costs: the remove action on 300 selected items with
// dual output on (each with its vertical twin), then its undo, against the
// floor of libobs alone doing the same work: removing those items and their
// twins with obs_sceneitem_remove, and obs_load_sources of the array the
// undo entry saved. Each round builds its scene afresh; the ratio is the
// median of the rounds' own ratios. A round may hang while it makes its
// twins: the item_add handler of a new twin waits for libobs' source list
// while the graphics thread holds it and waits for the scene. On an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" obsui-scene-edit-benchmark [items] [rounds]

#include "scene-collection/VTOSceneitemMapManager.h"
#include "window-basic-main.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>

#include <libobs-vto/vertical-canvas.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

bool start_engine()
{
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(1280, 720))
		return false;
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	if (!obs_reset_audio(&oai))
		return false;
	obs_module_t *module = nullptr;
	if (obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so",
			    "/usr/share/obs/obs-plugins/image-source") != MODULE_SUCCESS ||
	    !obs_init_module(module))
		return false;
	obs_post_load_modules();
	return vto_set_dual_output_on(true, 1080, 1920);
}

double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	return v[v.size() / 2];
}

std::vector<OBSSceneItem> all_items(obs_scene_t *scene)
{
	std::vector<OBSSceneItem> items;
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&items);
	return items;
}

// A scene of `count` colour sources, each item selected and paired with a
// twin. The twins are made and recorded directly, as the pairing pass would
// leave them: the pass itself is not what is measured.
obs_scene_t *build(BenchWindow &window, int round, int count)
{
	const std::string sceneName = "Bench " + std::to_string(round);
	OBSSceneAutoRelease scene = obs_scene_create(sceneName.c_str());
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	for (int i = 0; i < count; ++i) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "width", 64);
		obs_data_set_int(settings, "height", 36);
		const std::string name = "colour " + std::to_string(round) + "." + std::to_string(i);
		OBSSourceAutoRelease source = obs_source_create("color_source", name.c_str(), settings, nullptr);
		obs_sceneitem_t *item = obs_scene_add(scene, source);
		const QString uuid = vto_gen_uuid();
		OBSDataAutoRelease own = obs_sceneitem_get_private_settings(item);
		obs_data_set_string(own, "uuid", uuid.toUtf8().constData());
		OBSDataAutoRelease twinSettings = obs_data_create();
		obs_data_set_string(twinSettings, "uuid", uuid.toUtf8().constData());
		obs_sceneitem_t *twin = vto_vertical_scene_add(scene, source, item, twinSettings);
		pairs->setItemMapping(QString::fromStdString(sceneName), uuid, obs_sceneitem_get_id(item),
				      obs_sceneitem_get_id(twin));
		obs_sceneitem_select(item, true);
	}
	window.SetCurrentScene(obs_scene_get_source(scene), true);
	QCoreApplication::processEvents();
	// The list keeps the scene.
	return scene.Get();
}

double ms(const QElapsedTimer &timer)
{
	return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
	const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
	QApplication app(argc, argv);
	if (!start_engine()) {
		std::fprintf(stderr, "could not start the engine\n");
		return 1;
	}
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Yes); });
	{
		auto window = std::make_unique<BenchWindow>();
		window->InitOBSCallbacks();
		window->endStartup();

		std::vector<double> ours, floors, ratios;
		for (int round = 0; round < rounds; ++round) {
			obs_scene_t *scene = build(*window, round, count);
			const size_t before = all_items(scene).size();

			QElapsedTimer timer;
			timer.start();
			window->on_actionRemoveSource_triggered();
			const double removeMs = ms(timer);
			const size_t left = all_items(scene).size();
			timer.restart();
			window->findChild<QAction *>(QStringLiteral("actionMainUndo"))->trigger();
			const double undoMs = ms(timer);
			const size_t back = all_items(scene).size();
			QCoreApplication::processEvents();

			// The floor: libobs alone, on the same items and the same saved array.
			OBSDataAutoRelease saved = window->BackupScene(scene);
			OBSDataArrayAutoRelease array = obs_data_get_array(saved, "array");
			const std::vector<OBSSceneItem> items = all_items(scene);
			timer.restart();
			for (const OBSSceneItem &item : items)
				obs_sceneitem_remove(item);
			const double libRemoveMs = ms(timer);
			window->ClearSceneData();
			timer.restart();
			obs_load_sources(array, nullptr, nullptr);
			const double loadMs = ms(timer);
			window->ClearSceneData();

			if (left != 0 || back != before) {
				std::fprintf(stderr, "round %d: %zu items, %zu left after removal, %zu after undo\n",
					     round + 1, before, left, back);
				return 1;
			}
			const double mine = removeMs + undoMs, floor = libRemoveMs + loadMs;
			ours.push_back(mine);
			floors.push_back(floor);
			ratios.push_back(mine / floor);
			std::printf("round %d: remove %.1f ms + undo %.1f ms = %.1f ms; libobs remove %.1f ms + "
				    "obs_load_sources %.1f ms = %.1f ms; ratio %.2f\n",
				    round + 1, removeMs, undoMs, mine, libRemoveMs, loadMs, floor, mine / floor);
		}
		std::printf("median over %d rounds, %d selected items with twins: remove and undo %.1f ms, libobs "
			    "floor %.1f ms, ratio %.2f\n",
			    rounds, count, median(ours), median(floors), median(ratios));
	}
	vto::alerts::clearHandler();
	vto_set_dual_output_on(false);
	vto::test::shutdownEngine();
	return 0;
}
