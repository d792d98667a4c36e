#include "VTOSceneitemMapManager.h"

#include "log/log-wrappers.hpp"

namespace {

QString item_uuid(obs_sceneitem_t *item)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return QString::fromUtf8(obs_data_get_string(settings, "uuid"));
}

} // namespace

void VTOSceneitemMapManager::moveItemMappings(const QString &fromName, const QString &toName,
					      const QList<OBSSceneItem> &items)
{
	auto from = itemMaps_.find(fromName);
	if (from == itemMaps_.end())
		return;
	ItemMap moved;
	for (const OBSSceneItem &item : items) {
		const QString key = makeItemKey(obs_sceneitem_get_id(item), item_uuid(item));
		auto entry = from->find(key);
		if (entry == from->end())
			continue;
		moved.insert(key, entry.value());
		from->erase(entry);
	}
	if (!moved.isEmpty())
		itemMaps_[toName].insert(moved);
}

std::vector<obs_sceneitem_order_info>
VTOSceneitemMapManager::reorderWithTwins(obs_scene_t *, const std::vector<obs_sceneitem_order_info> &order)
{
	// TODO(VTOSceneitemMapManager upkeep): place each twin next to its item and rebuild the pairs
	return order;
}

void VTOSceneitemMapManager::renameScene(obs_source_t *, const QString &, const QString &)
{
	// TODO(VTOSceneitemMapManager upkeep): follow the new name in the pairs and the group twins' settings
}

void VTOSceneitemMapManager::bindReferenceScene(obs_scene_t *)
{
	// TODO(VTOSceneitemMapManager upkeep): bind the reference scene to the scenes that show it
}

void VTOSceneitemMapManager::updateMappedScenes()
{
	for (const auto &[name, scene] : referenceScenes_)
		bindReferenceScene(scene);
}
