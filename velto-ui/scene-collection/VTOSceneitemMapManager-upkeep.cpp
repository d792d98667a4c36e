// How the pairs follow the user's edits: grouping, drops, renames and the
// reference scenes' bindings.

#include "VTOSceneitemMapManager.h"
#include "engine-helpers.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

std::vector<OBSSceneItem> living_vertical_items(obs_scene_t *scene)
{
	std::vector<OBSSceneItem> items;
	if (!scene)
		return items;
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			obs_source_t *source = obs_sceneitem_get_source(item);
			if (vto_is_vertical_sceneitem(item) && source && !obs_source_removed(source) &&
			    vto_is_alive(item))
				static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&items);
	return items;
}

// Group twins name their group, reference-scene items their parent scene.
void follow_rename(obs_scene_t *scene, const QString &oldName, const QString &newName)
{
	for (const OBSSceneItem &item : living_vertical_items(scene)) {
		if (private_string(item, "sceneName") == oldName)
			set_private_string(item, "sceneName", newName);
		if (private_string(item, "referenceGroupName") == oldName)
			set_private_string(item, "referenceGroupName", newName);
	}
}

// The vertical items of a scene and of its groups by id, gathered once: a
// drop looks up the twin of every row, and a walk per row is quadratic.
class VerticalIndex {
public:
	explicit VerticalIndex(obs_scene_t *scene)
	{
		if (scene)
			vto_scene_enum_items_all(scene, visit, this);
	}
	obs_sceneitem_t *find(int64_t id, const QString &uuid) const
	{
		auto [first, last] = items.equal_range(id);
		for (auto it = first; it != last; ++it)
			if (item_uuid(it->second) == uuid)
				return it->second;
		return nullptr;
	}

private:
	static bool visit(obs_scene_t *, obs_sceneitem_t *item, void *param)
	{
		auto *self = static_cast<VerticalIndex *>(param);
		if (vto_is_vertical_sceneitem(item))
			self->items.emplace(obs_sceneitem_get_id(item), OBSSceneItem(item));
		if (obs_sceneitem_is_group(item))
			vto_sceneitem_group_enum_items_all(item, visit, param);
		return true;
	}
	std::unordered_multimap<int64_t, OBSSceneItem> items;
};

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
	// A new group's entry is what was grouped, nothing an older group of
	// the same name left behind.
	itemMaps_[toName] = moved;
}

std::vector<obs_sceneitem_order_info>
VTOSceneitemMapManager::reorderWithTwins(obs_scene_t *scene, const std::vector<obs_sceneitem_order_info> &order)
{
	// Runs with the scene locked (inside the drop's atomic update): nothing
	// here may take libobs' list of sources, so no lookup by name.
	const QString sceneName = source_name(obs_scene_get_source(scene));
	const VerticalIndex vertical(scene);
	std::unordered_map<obs_sceneitem_t *, obs_sceneitem_t *> twins;
	std::unordered_set<obs_sceneitem_t *> placed;
	for (const obs_sceneitem_order_info &entry : order) {
		if (!entry.item || vto_is_vertical_sceneitem(entry.item))
			continue;
		// Looked up where the pair is recorded now, which a move into or
		// out of a group is about to change.
		obs_scene_t *parent = obs_sceneitem_get_scene(entry.item);
		const QString holder =
			parent && obs_scene_is_group(parent) ? source_name(obs_scene_get_source(parent)) : sceneName;
		auto pairs = itemMaps_.constFind(holder);
		if (pairs == itemMaps_.constEnd())
			continue;
		const QString uuid = item_uuid(entry.item);
		auto pair = pairs->constFind(makeItemKey(obs_sceneitem_get_id(entry.item), uuid));
		if (pair == pairs->constEnd())
			continue;
		obs_sceneitem_t *twin = vertical.find(pair.value(), uuid);
		if (!twin)
			continue;
		twins[entry.item] = twin;
		placed.insert(twin);
	}

	std::vector<obs_sceneitem_order_info> result;
	result.reserve(order.size() + twins.size());
	SceneItemMaps pending;
	std::set<QString> reset;
	for (const obs_sceneitem_order_info &entry : order) {
		const QString container = entry.group ? source_name(obs_sceneitem_get_source(entry.group)) : sceneName;
		if (!entry.item) {
			reset.insert(container);
			continue;
		}
		// A twin listed by the caller (a collapsed group's items are all of
		// them) goes before its item only once: twice in one order list
		// would break the scene's list.
		if (placed.count(entry.item))
			continue;
		auto twin = twins.find(entry.item);
		if (twin == twins.end()) {
			result.push_back(entry);
			continue;
		}
		const QString key = makeItemKey(obs_sceneitem_get_id(entry.item), item_uuid(entry.item));
		pending[container][key] = obs_sceneitem_get_id(twin->second);
		result.push_back({entry.group, twin->second});
		result.push_back(entry);
		reset.insert(container);
	}
	for (const QString &name : reset)
		removeSceneEntry(name);
	mergeItemMappings(pending);
	return result;
}

void VTOSceneitemMapManager::renameScene(obs_source_t *source, const QString &oldName, const QString &newName)
{
	if (!source || oldName.isEmpty() || newName.isEmpty())
		return;
	auto old = itemMaps_.find(oldName);
	if (old == itemMaps_.end())
		return;
	const ItemMap moved = old.value();
	itemMaps_.erase(old);
	itemMaps_[newName] = moved;

	// A group's twin sits in the scene that shows the group.
	if (obs_source_is_group(source)) {
		OBSSceneAutoRelease current = currentScene();
		follow_rename(current, oldName, newName);
	} else {
		follow_rename(obs_scene_from_source(source), oldName, newName);
	}
	for (const auto &[name, reference] : referenceScenes_)
		follow_rename(reference, oldName, newName);
}

void VTOSceneitemMapManager::bindReferenceScene(obs_scene_t *scene)
{
	if (!scene)
		return;
	for (const OBSSceneItem &item : living_vertical_items(scene)) {
		const QString sceneName = private_string(item, "sceneName");
		if (sceneName.isEmpty())
			continue;
		OBSSourceAutoRelease source = obs_get_source_by_name(sceneName.toUtf8().constData());
		obs_scene_t *parent = obs_scene_from_source(source);
		if (!parent)
			continue;
		vto_bind_vertical_scene(parent, scene);
		vto_obs_sceneitem_move_hotkeys(parent, item);
	}
}

void VTOSceneitemMapManager::updateMappedScenes()
{
	std::vector<QString> names;
	names.reserve(referenceScenes_.size());
	for (const auto &[name, scene] : referenceScenes_)
		names.push_back(name);
	for (const QString &name : names) {
		auto found = referenceScenes_.find(name);
		if (found == referenceScenes_.end() || !found->second)
			continue;
		OBSScene scene = found->second;
		bindReferenceScene(scene);
	}
}
