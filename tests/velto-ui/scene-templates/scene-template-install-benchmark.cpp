// Installing a template of 8 scenes and 200 colour items until libobs holds
// its collection, against the floor of loading the same output.json with
// the collection loader alone, in the same run.
// Run by hand on the X server named by DISPLAY:
//   veltoui-scene-template-install-benchmark [scenes] [items]   (default 8 200)

#include "scene-templates/VTONodeManager.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libobs-vto/module-loader.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <obs.hpp>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QJsonObject benchConfig(int scenes, int items)
{
	QJsonArray sceneList;
	for (int s = 0; s < scenes; ++s) {
		QJsonArray slotItems;
		for (int i = s; i < items; i += scenes) {
			QJsonObject entry{{"sceneNodeType", "item"},
					  {"id", QString("item-%1").arg(i)},
					  {"name", QString("Colour %1").arg(i)},
					  {"x", 0.1},
					  {"y", 0.2},
					  {"scaleX", 1.0 / 1920},
					  {"scaleY", 1.0 / 1080}};
			entry.insert("content", QJsonObject{{"nodeType", "ColorNode"},
							    {"settings", QJsonObject{{"color", 4278190335.0 + i}}}});
			slotItems.append(entry);
		}
		sceneList.append(QJsonObject{{"name", QString("Scene %1").arg(s)},
					     {"sceneId", QString("scene-%1").arg(s)},
					     {"slots", QJsonObject{{"nodeType", "SlotsNode"}, {"items", slotItems}}}});
	}
	return QJsonObject{{"nodeType", "RootNode"},
			   {"scenes", QJsonObject{{"nodeType", "ScenesNode"}, {"items", sceneList}}},
			   {"transition", QJsonObject{{"nodeType", "TransitionNode"}, {"type", "fade_transition"}}}};
}

// Loads a collection's sources as the collection loader does and drops them.
void benchLoad(const QString &path)
{
	OBSDataAutoRelease data = obs_data_create_from_json_file(path.toUtf8().constData());
	OBSDataArrayAutoRelease sources = obs_data_get_array(data, "sources");
	OBSDataArrayAutoRelease groups = obs_data_get_array(data, "groups");
	if (groups)
		obs_data_array_push_back_array(sources, groups);
	std::vector<OBSSource> loaded;
	obs_load_sources(
		sources,
		[](void *param, obs_source_t *source) {
			static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
		},
		&loaded);
	for (const OBSSource &source : loaded)
		obs_source_remove(source);
}

} // namespace

int main(int argc, char **argv)
{
	const int scenes = argc > 1 ? std::atoi(argv[1]) : 8;
	const int items = argc > 2 ? std::atoi(argv[2]) : 200;
	vto::test::app();
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(1920, 1080)) {
		std::fprintf(stderr, "the engine did not start (DISPLAY?)\n");
		return 1;
	}
	const vto_module_folder folder = vto_system_module_folder();
	std::string data = folder.data_path;
	data.replace(data.find("%module%"), 8, "image-source");
	obs_module_t *module = nullptr;
	const QString file = QDir(QString::fromStdString(folder.bin_path)).filePath("image-source.so");
	if (obs_open_module(&module, file.toUtf8().constData(), data.c_str()) == MODULE_SUCCESS)
		obs_init_module(module);
	obs_post_load_modules();

	QTemporaryDir templ;
	QFile config(templ.filePath("config.json"));
	if (!config.open(QIODevice::WriteOnly) || config.write(QJsonDocument(benchConfig(scenes, items)).toJson()) < 0)
		return 1;
	config.close();

	QElapsedTimer clock;
	clock.start();
	QString output;
	const int code = VTONodeManager::instance().installTemplate("Bench", templ.path(), output);
	benchLoad(output);
	const double install = double(clock.nsecsElapsed()) / 1e6;

	clock.restart();
	benchLoad(output);
	const double floor = double(clock.nsecsElapsed()) / 1e6;
	std::printf("%d scenes, %d items: install until loaded %.1f ms (code %d), floor (loading output.json) %.1f ms, "
		    "ratio %.2f\n",
		    scenes, items, install, code, floor, floor > 0 ? install / floor : 0.0);
	vto::test::shutdownEngine();
	std::fflush(stdout);
	// Nothing is kept: the figures are out, and the application object's
	// teardown at exit is not what is measured here.
	std::_Exit(code == 0 ? 0 : 1);
}
