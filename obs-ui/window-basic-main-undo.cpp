// The main window's Undo and Redo, and the restore every scene entry runs.

#include "window-basic-main.hpp"

#include "scene-item-pairs.hpp"
#include "source-tree.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <vector>

namespace {

// A saved scene's "settings" is the scene's own live object, rewritten by
// every later save: the text made when the snapshot was taken is the one
// that holds it.
std::string snapshot_json(obs_data_t *data)
{
	const char *json = obs_data_get_last_json(data);
	if (!json)
		json = obs_data_get_json(data);
	return json ? json : "";
}

} // namespace

void OBSBasic::on_actionMainUndo_triggered()
{
	undoStack.undo();
}

void OBSBasic::on_actionMainRedo_triggered()
{
	undoStack.redo();
}

void OBSBasic::RestoreSceneSources(const std::string &json, obs_data_t *undoData)
{
	OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
	OBSDataArrayAutoRelease array = obs_data_get_array(data, "array");
	const size_t count = obs_data_array_count(array);

	std::vector<OBSSource> listed;
	// The sources of the items a scene had: loading the scene removes its
	// items first, and a source only they held would be gone before the
	// saved items look it up again.
	std::vector<OBSSource> kept;
	listed.reserve(count);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease saved = obs_data_array_item(array, i);
		OBSSourceAutoRelease source = obs_get_source_by_name(obs_data_get_string(saved, "name"));
		if (!source)
			source = obs_load_source(saved);
		if (!source)
			continue;
		listed.emplace_back(source.Get());
		if (obs_scene_t *scene = obs_group_or_scene_from_source(source)) {
			vto_scene_enum_items_all(
				scene,
				[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
					static_cast<std::vector<OBSSource> *>(param)->emplace_back(
						obs_sceneitem_get_source(item));
					return true;
				},
				&kept);
			OBSDataAutoRelease settings = obs_data_get_obj(saved, "settings");
			obs_source_update(source, settings);
		}
	}
	for (const OBSSource &source : listed)
		obs_source_load2(source);

	// A grouping made after the entry was recorded writes these keys.
	if (vto_is_dual_output_on() && undoData) {
		const char *group = obs_data_get_string(undoData, "Undo.GroupItems");
		const char *reference = obs_data_get_string(undoData, "referenceSceneName");
		if (group && *group && reference && *reference) {
			SceneItemPairs *pairs = SceneItemPairs::instance();
			pairs->removeReferenceScene(QString::fromUtf8(reference));
			pairs->removeSceneEntry(QString::fromUtf8(group));
		}
	}

	vto_async_call(this, [this] {
		if (SourceTree *tree = SourceList())
			tree->RefreshItems();
	});
}

void OBSBasic::CreateSceneUndoRedoAction(const QString &name, obs_data_t *undoData, obs_data_t *redoData)
{
	OBSData before(undoData);
	auto restore = [this, before](const std::string &json) { RestoreSceneSources(json, before); };
	undoStack.add_action(name, restore, restore, snapshot_json(undoData), snapshot_json(redoData), false);
}
