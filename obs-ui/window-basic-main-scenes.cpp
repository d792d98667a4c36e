// What the scene list asks of the main window: deleting a scene, the scene's
// menu and keeping the list's selection on the current scene.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "scene-list-view.hpp"
#include "scene/VTOSceneDataManager.h"

#include <libobs-vto/collection-io.h>
#include <libobs-vto/vertical-canvas.h>
#include <obs-compat/obs-compat.h>

#include <QCursor>
#include <QMenu>

#include <set>
#include <string>

namespace {

constexpr const char *k_scene_module = "main/scene";

struct DeletedScene {
	obs_source_t *scene;
	obs_data_array_t *sources;
	obs_data_array_t *users;
	std::set<std::string> names;
};

bool collect_item_source(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	auto &deleted = *static_cast<DeletedScene *>(param);
	obs_source_t *source = obs_sceneitem_get_source(item);
	if (obs_sceneitem_is_group(item))
		vto_sceneitem_group_enum_items_all(item, collect_item_source, param);
	const char *name = obs_source_get_name(source);
	if (obs_obj_is_private(source) || !deleted.names.insert(name ? name : "").second)
		return true;
	OBSDataAutoRelease saved = vto_save_source_smart(source, false);
	obs_data_array_push_back(deleted.sources, saved);
	return true;
}

// Scenes and groups with an item showing the deleted scene lose that item.
bool collect_user(void *param, obs_source_t *source)
{
	auto &deleted = *static_cast<DeletedScene *>(param);
	if (source == deleted.scene || obs_source_removed(source))
		return true;
	obs_scene_t *scene = obs_group_or_scene_from_source(source);
	obs_sceneitem_t *item = scene ? obs_scene_find_source(scene, obs_source_get_name(deleted.scene)) : nullptr;
	if (!item)
		return true;
	OBSDataAutoRelease saved = obs_save_source(obs_scene_get_source(obs_sceneitem_get_scene(item)));
	obs_data_array_push_back(deleted.users, saved);
	return true;
}

void remove_scene_and_prune(obs_source_t *scene)
{
	obs_source_remove(scene);
	obs_enum_scenes(
		[](void *, obs_source_t *source) {
			if (obs_scene_t *other = obs_scene_from_source(source))
				obs_scene_prune_sources(other);
			return true;
		},
		nullptr);
}

} // namespace

void OBSBasic::DeleteSelectedScene(OBSScene scene)
{
	obs_source_t *source = obs_scene_get_source(scene);
	if (!source)
		return;
	VTOSceneListView *list = SceneList();
	if (VTOSceneDataManager::instance()->getSceneCount() <= 1) {
		log_info(false, k_scene_module, __FILE__, __LINE__, "The only scene '%s' of the collection is kept",
			 obs_source_get_name(source));
		return;
	}
	if (!QueryRemoveSource(source, this))
		return;

	const QString name = QString::fromUtf8(obs_source_get_name(source));
	OBSDataArrayAutoRelease sources = obs_data_array_create();
	OBSDataArrayAutoRelease users = obs_data_array_create();
	DeletedScene deleted{source, sources, users, {}};
	vto_scene_enum_items_all(scene, collect_item_source, &deleted);
	OBSDataAutoRelease own = vto_save_source_smart(source, false);
	obs_data_array_push_back(sources, own);
	vto_enum_all_scenes(collect_user, &deleted);

	OBSDataAutoRelease undoData = obs_data_create();
	obs_data_set_array(undoData, "sources_in_deleted_scene", sources);
	obs_data_set_array(undoData, "scene_used_in_other_scenes", users);
	obs_data_set_int(undoData, "index", list ? list->getSceneRow(name) : -1);
	// The restored scene keeps its UUID, so redo finds it even renamed.
	const std::string uuid = obs_source_get_uuid(source);

	auto undo = [this](const std::string &json) {
		OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
		OBSDataArrayAutoRelease saved = obs_data_get_array(data, "sources_in_deleted_scene");
		// A source still being destroyed would come back twice: the entry
		// waits on the stack for a later undo.
		for (size_t i = 0; i < obs_data_array_count(saved); ++i) {
			OBSDataAutoRelease entry = obs_data_array_item(saved, i);
			OBSSourceAutoRelease existing = obs_get_source_by_name(obs_data_get_string(entry, "name"));
			if (existing && obs_source_removed(existing)) {
				undoStack.set_ignore_undo(true);
				log_warn(false, "main/main-frame", __FILE__, __LINE__,
					 "The destroy of this source : %p has not been completed yet, ignore this undo",
					 static_cast<void *>(existing.Get()));
				return;
			}
		}
		std::vector<OBSSource> loaded;
		for (size_t i = 0; i < obs_data_array_count(saved); ++i) {
			OBSDataAutoRelease entry = obs_data_array_item(saved, i);
			OBSSourceAutoRelease existing = obs_get_source_by_name(obs_data_get_string(entry, "name"));
			if (existing)
				continue;
			OBSSourceAutoRelease made = obs_load_source(entry);
			if (made)
				loaded.emplace_back(made.Get());
		}
		for (const OBSSource &made : loaded)
			obs_source_load2(made);

		OBSDataArrayAutoRelease usedIn = obs_data_get_array(data, "scene_used_in_other_scenes");
		for (size_t i = 0; i < obs_data_array_count(usedIn); ++i) {
			OBSDataAutoRelease entry = obs_data_array_item(usedIn, i);
			OBSSourceAutoRelease user = obs_get_source_by_name(obs_data_get_string(entry, "name"));
			obs_scene_t *userScene = obs_group_or_scene_from_source(user);
			if (!userScene)
				continue;
			std::vector<OBSSceneItem> items;
			obs_scene_enum_items(
				userScene,
				[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
					static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
					return true;
				},
				&items);
			// Their sources must outlive the removal of their items.
			std::vector<OBSSource> keep;
			for (const OBSSceneItem &item : items) {
				keep.emplace_back(obs_sceneitem_get_source(item));
				obs_sceneitem_remove(item);
			}
			OBSDataAutoRelease settings = obs_data_get_obj(entry, "settings");
			OBSDataArrayAutoRelease savedItems = obs_data_get_array(settings, "items");
			obs_sceneitems_add(userScene, savedItems);
		}

		if (loaded.empty())
			return;
		SetCurrentSceneFromScene(OBSScene(obs_scene_from_source(loaded.back())), true);
		const int index = static_cast<int>(obs_data_get_int(data, "index"));
		VTOSceneDataManager *manager = VTOSceneDataManager::instance();
		if (index >= 0 && index < manager->getSceneCount())
			manager->moveLastTo(index);
		if (VTOSceneListView *scenes = SceneList())
			scenes->ensureCurrentItemVisible(true);
	};
	auto redo = [](const std::string &sceneUuid) {
		OBSSourceAutoRelease again = obs_get_source_by_uuid(sceneUuid.c_str());
		if (obs_scene_from_source(again))
			remove_scene_and_prune(again);
	};
	undoStack.add_action(lookup_text("Undo.Delete").arg(name), undo, redo, obs_data_get_json(undoData), uuid,
			     false);

	remove_scene_and_prune(source);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
}

QMenu *OBSBasic::BuildSceneContextMenu(VTOSceneItemView *item)
{
	auto *menu = new QMenu(SceneList());
	menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
	if (item) {
		// TODO(OBSBasic scene menu): duplicate, filters, projectors, screenshot and multiview entries
		connect(menu->addAction(lookup_text("Rename")), &QAction::triggered, this, &OBSBasic::EditSceneName);
		connect(menu->addAction(lookup_text("Delete")), &QAction::triggered, this, [this] {
			OBSSceneAutoRelease current = GetCurrentScene();
			if (current)
				DeleteSelectedScene(OBSScene(current.Get()));
		});
		menu->addSeparator();
		QMenu *transitions = BuildSceneTransitionMenu();
		transitions->setParent(menu, transitions->windowFlags() | Qt::NoDropShadowWindowHint);
		menu->addMenu(transitions);
	}
	menu->addSeparator();
	return menu;
}

void OBSBasic::ShowSceneContextMenu(VTOSceneItemView *item)
{
	QMenu *menu = BuildSceneContextMenu(item);
	menu->exec(QCursor::pos());
	delete menu;
}

void OBSBasic::SyncSceneListSelection(OBSSource scene)
{
	VTOSceneListView *list = SceneList();
	if (!list || !obs_scene_from_source(scene) || syncingSceneList)
		return;
	const QString name = QString::fromUtf8(obs_source_get_name(scene));
	syncingSceneList = true;
	const bool listed = list->SetCurrentItem(name);
	syncingSceneList = false;
	if (!listed)
		return;
	const VTOSceneItemView *current = list->GetCurrentItem();
	if (current && obs_scene_get_source(current->getScene()) != scene.Get())
		OnEvent(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
}
