/*
 * Pairs the horizontal scene items with twins on the vertical canvas and makes the twins that are
 * missing. A pair is kept under its scene's or group's name: the key joins the horizontal id and a
 * uuid both halves carry, the value is the vertical id. A refresh collects half-known pairs by
 * uuid, then duplicates a lone horizontal item or removes a lone vertical one. A group is placed
 * in a reference scene of its own, and an item showing that scene is its twin. Pairs and twin
 * states are saved with the collection.
 */
#include "VTOSceneitemMapManager.h"
#include "engine-helpers.hpp"

#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "window-basic-preview.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/frontend-events.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QHash>

#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr const char *k_module = "VTOSceneitemMapManager";

// An item can still be listed while its source is already marked as removed; such an item must not
// get or become a twin.
bool is_living(obs_sceneitem_t *item)
{
	obs_source_t *source = obs_sceneitem_get_source(item);
	return source && !obs_source_removed(source) && vto_is_alive(item);
}

// Stores a counted reference, so the callers can remove items or change the scene while they go
// through the collected list. Returning true keeps the walk going past items that are skipped.
bool collect_living(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	if (is_living(item))
		static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
	return true;
}

std::vector<OBSSceneItem> living_items(obs_scene_t *scene)
{
	std::vector<OBSSceneItem> items;
	if (scene)
		vto_scene_enum_items_all(scene, collect_living, &items);
	return items;
}

std::vector<OBSSceneItem> living_group_items(obs_sceneitem_t *group)
{
	std::vector<OBSSceneItem> items;
	if (group)
		vto_sceneitem_group_enum_items_all(group, collect_living, &items);
	return items;
}

bool source_id_is(obs_sceneitem_t *item, const char *id)
{
	const char *have = obs_source_get_id(obs_sceneitem_get_source(item));
	return have && std::strcmp(have, id) == 0;
}

// The scene being edited: the main window's, or without one the program
// channel's scene.
OBSSceneAutoRelease current_scene()
{
	if (VTOBasic *main = VTOBasic::instance())
		return main->GetCurrentScene();
	// A main window without the controller (tests, tools) still has its preview.
	if (OBSBasicPreview *preview = OBSBasicPreview::Instance())
		if (OBSBasic *window = preview->MainWindow())
			return window->GetCurrentScene();
	// Channel 0 usually holds a transition and not the scene itself, so the scene is the source
	// that the transition shows at the moment.
	OBSSourceAutoRelease program = obs_get_output_source(0);
	if (program && obs_source_get_type(program) == OBS_SOURCE_TYPE_TRANSITION)
		program = obs_transition_get_active_source(program);
	obs_scene_t *scene = obs_scene_from_source(program);
	// The scene pointer is only borrowed from `program`, which is released on return, so the
	// result needs a reference of its own.
	return scene ? obs_scene_get_ref(scene) : nullptr;
}

// Ids are unique per scene, but an item moved into a group keeps the id of
// the scene it came from, so a twin made in the group may share it: the
// partner is looked for on the other canvas.
obs_sceneitem_t *find_partner(obs_scene_t *scene, int64_t id, const QString &uuid, bool vertical)
{
	struct Find {
		int64_t id;
		QByteArray uuid;
		bool vertical;
		obs_sceneitem_t *found = nullptr;
	} find{id, uuid.toUtf8(), vertical};
	// The static pointer lets the lambda call itself for the items of a group: a lambda without
	// captures can use a static variable, and libobs needs a plain function pointer.
	static bool (*visit)(obs_scene_t *, obs_sceneitem_t *, void *) = [](obs_scene_t *, obs_sceneitem_t *item,
									    void *param) {
		auto *f = static_cast<Find *>(param);
		if (obs_sceneitem_get_id(item) == f->id && vto_is_vertical_sceneitem(item) == f->vertical) {
			OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
			if (f->uuid == obs_data_get_string(settings, "uuid")) {
				f->found = item;
				return false;
			}
		}
		if (obs_sceneitem_is_group(item))
			vto_sceneitem_group_enum_items_all(item, visit, param);
		// Ends the outer walk too once a nested group has given the item; otherwise the search
		// would go on through the rest of the scene.
		return !f->found;
	};
	if (scene)
		vto_scene_enum_items_all(scene, visit, &find);
	return find.found;
}

// libobs answers for scenes and groups through separate calls, so both are tried; the result is
// null for any other source.
obs_scene_t *scene_of_source(obs_source_t *source)
{
	obs_scene_t *scene = obs_scene_from_source(source);
	return scene ? scene : obs_group_from_source(source);
}

} // namespace

VTOSceneitemMapManager *VTOSceneitemMapManager::instance()
{
	static VTOSceneitemMapManager manager;
	return &manager;
}

namespace {
// At load, before any window: the sources list and preview connect to the
// pairs while the base window is being built.
const bool scene_item_pairs_registered =
	(SceneItemPairs::setProvider([]() -> SceneItemPairs * { return VTOSceneitemMapManager::instance(); }), true);
} // namespace

VTOSceneitemMapManager::VTOSceneitemMapManager()
{
	registerFrontendEvents();
}

// The map moved to the heap is never deleted, so the scenes in it are not released after libobs
// has shut down. While libobs still runs, the map stays a member and releases them as usual.
VTOSceneitemMapManager::~VTOSceneitemMapManager()
{
	if (eventsRegistered_)
		vto_frontend_remove_event_callback(onFrontendEvent, this);
	// libobs may be gone at process exit: its references are not ours to drop then.
	if (!obs_initialized())
		new std::map<QString, OBSScene>(std::move(referenceScenes_));
}

void VTOSceneitemMapManager::registerFrontendEvents()
{
	// A later main window's table does not have it yet.
	const vto_frontend_callbacks *table = vto_frontend_get_callbacks();
	if (eventsRegistered_ && eventsTable_ == table)
		return;
	eventsRegistered_ = vto_frontend_add_event_callback(onFrontendEvent, this);
	// Remembering the table only on success makes a failed registration be tried again at the next
	// call, while a repeated call for the same table does nothing.
	eventsTable_ = eventsRegistered_ ? table : nullptr;
}

// Id 12 with uuid "ab-cd" gives "12-ab-cd". Id 0 or an empty uuid gives an empty key, which the
// callers take as "cannot be paired".
QString VTOSceneitemMapManager::makeItemKey(int64_t id, const QString &uuid)
{
	if (id == 0 || uuid.isEmpty())
		return {};
	return QString::number(id) + QLatin1Char('-') + uuid;
}

// Splits at the first minus only, because a uuid has minus signs of its own: "12-ab-cd" gives 12
// and "ab-cd". A key without a minus is returned whole as the uuid, next to the number it may
// hold.
std::pair<int64_t, QString> VTOSceneitemMapManager::parseItemKey(const QString &key)
{
	if (key.isEmpty())
		return {0, {}};
	const qsizetype minus = key.indexOf(QLatin1Char('-'));
	if (minus < 0)
		return {key.toLongLong(), key};
	return {key.left(minus).toLongLong(), key.mid(minus + 1)};
}

// ---- lookups ----

OBSSceneAutoRelease VTOSceneitemMapManager::currentScene()
{
	return current_scene();
}

// Children of a group are recorded under the group's name. Any other item is looked up under the
// scene being edited, whatever scene it is in, so the answer fits only while that scene is the one
// the item is paired in.
QString VTOSceneitemMapManager::mappingSceneName(obs_sceneitem_t *item) const
{
	obs_scene_t *parent = obs_sceneitem_get_scene(item);
	if (parent && obs_scene_is_group(parent))
		return source_name(obs_scene_get_source(parent));
	OBSSceneAutoRelease current = current_scene();
	return source_name(obs_scene_get_source(current));
}

// Works in both directions. With the pair "12-ab" to 15, id 12 and uuid "ab" give 15 through the
// key; id 15 finds no key and is then searched among the values, which gives 12. The second way
// walks the whole map and does not compare the uuid. -1 means no pair is known.
int64_t VTOSceneitemMapManager::findMappedId(const QString &sceneName, int64_t id, const QString &uuid) const
{
	auto scene = itemMaps_.constFind(sceneName);
	if (scene == itemMaps_.constEnd())
		return -1;
	const QString key = makeItemKey(id, uuid);
	if (!key.isEmpty()) {
		auto found = scene->constFind(key);
		if (found != scene->constEnd())
			return found.value();
	}
	for (auto entry = scene->constBegin(); entry != scene->constEnd(); ++entry)
		if (entry.value() == id)
			return parseItemKey(entry.key()).first;
	return -1;
}

// Tells two failures apart: -1 when no pair is recorded, -2 when one is recorded but its vertical
// item is not in the scene. refreshSceneMapping() waits for a matching half after the first, if
// there is a uuid, and makes a new twin at once after the second.
std::pair<int64_t, OBSSceneItem> VTOSceneitemMapManager::findMappedItemInScene(const QString &sceneName,
									       obs_source_t *sceneSource, int64_t id,
									       const QString &uuid) const
{
	auto scene = itemMaps_.constFind(sceneName);
	const QString key = makeItemKey(id, uuid);
	if (scene == itemMaps_.constEnd() || key.isEmpty())
		return {-1, nullptr};
	auto found = scene->constFind(key);
	if (found == scene->constEnd())
		return {-1, nullptr};
	obs_sceneitem_t *twin = find_partner(scene_of_source(sceneSource), found.value(), uuid, true);
	if (!twin)
		return {-2, nullptr};
	return {found.value(), OBSSceneItem(twin)};
}

// Takes either half of a pair and looks for the other on the opposite canvas. For a group this is
// the item that shows the reference scene, not the group inside it.
OBSSceneItem VTOSceneitemMapManager::getTwinSceneItem(obs_sceneitem_t *item) const
{
	if (!item)
		return nullptr;
	const QString uuid = item_uuid(item);
	const int64_t twinId = findMappedId(mappingSceneName(item), obs_sceneitem_get_id(item), uuid);
	if (twinId == -1)
		return nullptr;
	return OBSSceneItem(
		find_partner(obs_sceneitem_get_scene(item), twinId, uuid, !vto_is_vertical_sceneitem(item)));
}

// Goes one step further than getTwinSceneItem(): when the twin shows a reference scene, the group
// item inside that scene is returned, as this is the one that stands for the group on the vertical
// canvas.
OBSSceneItem VTOSceneitemMapManager::getMappedSceneItem(obs_sceneitem_t *item) const
{
	OBSSceneItem twin = getTwinSceneItem(item);
	if (!twin)
		return nullptr;
	const QString reference = getReferenceSceneName(twin);
	if (reference.isEmpty())
		return twin;
	auto found = referenceScenes_.find(reference);
	if (found == referenceScenes_.end())
		return nullptr;
	std::vector<OBSSceneItem> items = living_items(found->second);
	// A reference scene is made for one group, so it should hold one living item. With none or
	// several there is no clear answer, and null is returned.
	return items.size() == 1 ? items.front() : nullptr;
}

OBSSceneItem VTOSceneitemMapManager::getSelectedMappedSceneItem(obs_sceneitem_t *item) const
{
	OBSSceneItem mapped = getMappedSceneItem(item);
	return mapped && obs_sceneitem_selected(mapped) ? mapped : nullptr;
}

// Searches the values only. A vertical id can equal the horizontal id of another item, so trying
// the keys first, as findMappedId() does, could lead to the wrong pair.
OBSSceneItem VTOSceneitemMapManager::getHorizontalSceneItem(obs_sceneitem_t *verItem) const
{
	if (!verItem)
		return nullptr;
	auto scene = itemMaps_.constFind(mappingSceneName(verItem));
	if (scene == itemMaps_.constEnd())
		return nullptr;
	const int64_t id = obs_sceneitem_get_id(verItem);
	for (auto entry = scene->constBegin(); entry != scene->constEnd(); ++entry) {
		if (entry.value() != id)
			continue;
		const int64_t horId = parseItemKey(entry.key()).first;
		return OBSSceneItem(find_partner(obs_sceneitem_get_scene(verItem), horId, item_uuid(verItem), false));
	}
	return nullptr;
}

// Both ends of a group's pair carry this name: the twin, whose source is a scene, and the group
// item inside the reference scene. Other items, and all horizontal ones, give an empty string.
QString VTOSceneitemMapManager::getReferenceSceneName(obs_sceneitem_t *item) const
{
	if (!item || !vto_is_vertical_sceneitem(item))
		return {};
	if (!source_id_is(item, "scene") && !source_id_is(item, "group"))
		return {};
	return private_string(item, "referenceSceneName");
}

bool VTOSceneitemMapManager::hasReferenceSceneName(obs_sceneitem_t *item) const
{
	return !getReferenceSceneName(item).isEmpty();
}

// ---- map maintenance ----

void VTOSceneitemMapManager::setItemMapping(const QString &sceneName, const QString &uuid, int64_t horId, int64_t verId)
{
	// An id of 0 or an empty uuid makes no key, and the pair is dropped without notice. An
	// existing pair with the same key is overwritten, and a missing scene entry is created.
	const QString key = makeItemKey(horId, uuid);
	if (key.isEmpty())
		return;
	itemMaps_[sceneName][key] = verId;
}

void VTOSceneitemMapManager::removeItemMapping(const QString &sceneName, int64_t horId, const QString &uuid)
{
	auto scene = itemMaps_.find(sceneName);
	if (scene != itemMaps_.end())
		scene->remove(makeItemKey(horId, uuid));
}

void VTOSceneitemMapManager::removeSceneEntry(const QString &sceneName)
{
	itemMaps_.remove(sceneName);
}

// Adds and overwrites pairs but deletes none; a caller that wants to replace a scene's pairs
// removes its entry first.
void VTOSceneitemMapManager::mergeItemMappings(const SceneItemMaps &maps)
{
	for (auto scene = maps.constBegin(); scene != maps.constEnd(); ++scene)
		for (auto entry = scene->constBegin(); entry != scene->constEnd(); ++entry) {
			const auto [id, uuid] = parseItemKey(entry.key());
			setItemMapping(scene.key(), uuid, id, entry.value());
		}
}

void VTOSceneitemMapManager::addReferenceScene(const QString &name, obs_scene_t *scene)
{
	referenceScenes_[name] = scene;
}

void VTOSceneitemMapManager::removeReferenceScene(const QString &name)
{
	auto found = referenceScenes_.find(name);
	if (found == referenceScenes_.end())
		return;
	// The copy keeps the scene alive once the map lets go of it. `name` may refer to the erased
	// key itself, as in clear(), so it must not be read after the erase.
	OBSScene scene = found->second;
	referenceScenes_.erase(found);
	for (const OBSSceneItem &item : living_items(scene))
		obs_sceneitem_remove(item);
	obs_source_remove(obs_scene_get_source(scene));
}

void VTOSceneitemMapManager::removeReferencesOfScene(obs_scene_t *scene)
{
	// The names are collected before anything is removed, because each removal changes the stored
	// references and takes items out of their scenes.
	std::vector<QString> names;
	for (const OBSSceneItem &item : living_items(scene)) {
		const QString name = getReferenceSceneName(item);
		if (!name.isEmpty())
			names.push_back(name);
	}
	for (const QString &name : names)
		removeReferenceScene(name);
}

// Only the scene name is emptied; a group name on the same item stays. resolvePendingRelations()
// knows such a twin by exactly this state and gives it a new reference scene.
void VTOSceneitemMapManager::clearReferenceSceneNames(obs_scene_t *scene)
{
	for (const OBSSceneItem &item : living_items(scene))
		if (vto_is_vertical_sceneitem(item) && source_id_is(item, "scene"))
			set_private_string(item, "referenceSceneName", QString());
	emit referenceNamesChanged();
}

// Undoes the pairing of one item. For a group there are up to two vertical items to take away, the
// group inside the reference scene and the item showing that scene, and then the scene itself.
void VTOSceneitemMapManager::groupItemsWithDualOutput(obs_sceneitem_t *item, bool keepTwin)
{
	if (!item)
		return;
	OBSSceneAutoRelease current = current_scene();
	const QString name = source_name(obs_scene_get_source(current));
	const bool group = obs_sceneitem_is_group(item);
	if (group) {
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
		obs_data_set_bool(settings, "groupSelectedWithDualOutput", false);
		// Drops the pairs of the group's children. The pair of the group itself is kept under the
		// scene's name, so the lookups below still find it.
		removeSceneEntry(source_name(obs_sceneitem_get_source(item)));
	}
	const OBSSceneItem twin = getMappedSceneItem(item);
	if (!twin)
		return;
	// Looked up while everything is still in place: a removed item is no
	// longer found in its scene.
	const OBSSceneItem outer = group ? getTwinSceneItem(item) : OBSSceneItem();
	const QString reference = getReferenceSceneName(twin);
	if (!keepTwin)
		obs_sceneitem_remove(twin);
	// An item without a reference scene has one twin only; the comparison prevents removing the
	// same item twice.
	if (outer && outer.Get() != twin.Get())
		obs_sceneitem_remove(outer);
	if (!reference.isEmpty())
		removeReferenceScene(reference);
	// Comes last, because the lookups above go through this pair. When no twin is found the method
	// has returned earlier, and the pair is left in place.
	removeItemMapping(name, obs_sceneitem_get_id(item), item_uuid(item));
}

// Returns the stored object itself and not a copy, or null when the uuid has no record.
OBSData VTOSceneitemMapManager::verticalItemInfo(const QString &uuid) const
{
	auto found = verticalItemsInfo_.find(uuid);
	return found == verticalItemsInfo_.end() ? nullptr : found->second;
}

// ---- stored state ----

obs_data_array_t *VTOSceneitemMapManager::saveSceneitemMaps() const
{
	// Null means there is nothing to save while dual output is off. Otherwise the caller owns the
	// returned array and has to release it.
	if (!vto_is_dual_output_on())
		return nullptr;
	obs_data_array_t *array = obs_data_array_create();
	for (auto scene = itemMaps_.constBegin(); scene != itemMaps_.constEnd(); ++scene) {
		OBSDataAutoRelease record = obs_data_create();
		obs_data_set_string(record, "sceneName", scene.key().toUtf8().constData());
		OBSDataArrayAutoRelease maps = obs_data_array_create();
		for (auto entry = scene->constBegin(); entry != scene->constEnd(); ++entry) {
			OBSDataAutoRelease pair = obs_data_create();
			// Each pair becomes an object with one member, such as "12-ab" with the text "15". The
			// id is written as text, and the loader accepts text members only.
			obs_data_set_string(pair, entry.key().toUtf8().constData(),
					    QByteArray::number(static_cast<qlonglong>(entry.value())).constData());
			obs_data_array_push_back(maps, pair);
		}
		obs_data_set_array(record, "maps", maps);
		obs_data_array_push_back(array, record);
	}
	return array;
}

// Adds the saved pairs to those already held and does not clear them first. Records without a
// scene name are skipped, as are members with an empty name or value.
void VTOSceneitemMapManager::loadSceneitemMaps(obs_data_t *collection)
{
	OBSDataArrayAutoRelease array = collection ? obs_data_get_array(collection, "sceneitemMaps") : nullptr;
	const size_t count = obs_data_array_count(array);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease record = obs_data_array_item(array, i);
		const QString sceneName = QString::fromUtf8(obs_data_get_string(record, "sceneName"));
		if (sceneName.isEmpty())
			continue;
		OBSDataArrayAutoRelease maps = obs_data_get_array(record, "maps");
		const size_t pairs = obs_data_array_count(maps);
		for (size_t j = 0; j < pairs; ++j) {
			OBSDataAutoRelease pair = obs_data_array_item(maps, j);
			// The member's name is data here, so the object has to be walked. Moving on with
			// obs_data_item_next() also releases the current member, which is why the loop must
			// run to its end and skip with `continue`.
			for (obs_data_item_t *member = obs_data_first(pair); member; obs_data_item_next(&member)) {
				const char *name = obs_data_item_get_name(member);
				const char *value = obs_data_item_gettype(member) == OBS_DATA_STRING
							    ? obs_data_item_get_string(member)
							    : nullptr;
				if (!name || !*name || !value || !*value)
					continue;
				const auto [id, uuid] = parseItemKey(QString::fromUtf8(name));
				setItemMapping(sceneName, uuid, id, QByteArray(value).toLongLong());
			}
		}
	}
}

// Stores the bindings of an item's two hotkeys next to their ids; an invalid id is left out, so
// its array is missing from the record.
void VTOSceneitemMapManager::saveItemHotkeys(obs_data_t *info, obs_sceneitem_t *item) const
{
	const auto [first, second] = vto_get_sceneitem_hotkey_ids(item);
	const std::pair<obs_hotkey_id, const char *> ids[] = {{first, "hotkey_id_0"}, {second, "hotkey_id_1"}};
	for (const auto &[id, key] : ids) {
		if (id == OBS_INVALID_HOTKEY_ID)
			continue;
		obs_data_set_int(info, key, static_cast<long long>(id));
		OBSDataArrayAutoRelease bindings = obs_hotkey_save(id);
		obs_data_set_array(info, (std::string(key) + "_array").c_str(), bindings);
	}
}

// Uses the ids of the item given, not the saved ones: a recreated item has hotkeys of its own, and
// only the bindings are carried over to them. A missing array leaves that hotkey as it is.
void VTOSceneitemMapManager::loadItemHotkeys(obs_data_t *info, obs_sceneitem_t *item) const
{
	if (!info || !item)
		return;
	const auto [first, second] = vto_get_sceneitem_hotkey_ids(item);
	const std::pair<obs_hotkey_id, const char *> ids[] = {{first, "hotkey_id_0_array"},
							      {second, "hotkey_id_1_array"}};
	for (const auto &[id, key] : ids) {
		if (id == OBS_INVALID_HOTKEY_ID)
			continue;
		OBSDataArrayAutoRelease bindings = obs_data_get_array(info, key);
		if (bindings)
			obs_hotkey_load(id, bindings);
	}
}

// Gathers the state of all vertical items by uuid, keeps it for duplicateSceneItem(), and returns
// it as an array that the caller releases.
obs_data_array_t *VTOSceneitemMapManager::saveVerticalItemsInfo()
{
	struct Walk {
		VTOSceneitemMapManager *self;
		std::map<QString, OBSData> collected;
	} walk{this, {}};

	static bool (*visit)(obs_scene_t *, obs_sceneitem_t *, void *) = [](obs_scene_t *, obs_sceneitem_t *item,
									    void *param) {
		auto *w = static_cast<Walk *>(param);
		if (obs_sceneitem_is_group(item))
			vto_sceneitem_group_enum_items_all(item, visit, param);
		if (!vto_is_vertical_sceneitem(item))
			return true;
		const QString uuid = item_uuid(item);
		if (uuid.isEmpty())
			return true;
		// A group item inside its reference scene and the twin showing that scene share one uuid,
		// so both fill the same record. Taking the existing object keeps "group_state" when
		// "twin_state" arrives, and the other way round.
		OBSData &info = w->collected[uuid];
		if (!info) {
			OBSDataAutoRelease fresh = obs_data_create();
			info = fresh.Get();
		}
		if (obs_sceneitem_is_group(item)) {
			// The group inside its reference scene: reference scenes are not
			// saved, so its place comes back from here.
			obs_data_set_bool(info, "visible", vto_sceneitem_visible(item));
			OBSDataAutoRelease state = obs_data_create();
			vto_scene_save_item(state, item);
			obs_data_set_obj(info, "group_state", state);
		} else if (!private_string(item, "referenceGroupName").isEmpty()) {
			// A group's twin: its own place, apart from the group's.
			OBSDataAutoRelease state = obs_data_create();
			vto_scene_save_item(state, item);
			obs_data_set_int(state, "id", 0);
			obs_data_set_obj(info, "twin_state", state);
		} else {
			vto_scene_save_item(info, item);
			// The item's id is blanked in the record, so it does not carry over an id from the
			// scene as it was when saved. The pair map keeps the real id.
			obs_data_set_int(info, "id", 0);
		}
		w->self->saveItemHotkeys(info, item);
		return true;
	};
	vto_enum_all_scenes(
		[](void *param, obs_source_t *source) {
			vto_scene_enum_items_all(scene_of_source(source), visit, param);
			return true;
		},
		&walk);

	// A walk that meets no vertical item leaves the earlier records alone, so this save writes the
	// states that were last loaded or collected and does not lose them.
	if (!walk.collected.empty())
		verticalItemsInfo_ = std::move(walk.collected);

	obs_data_array_t *array = obs_data_array_create();
	for (const auto &[uuid, info] : verticalItemsInfo_) {
		OBSDataAutoRelease record = obs_data_create();
		obs_data_set_string(record, "uuid", uuid.toUtf8().constData());
		obs_data_set_obj(record, "info", info);
		obs_data_array_push_back(array, record);
	}
	return array;
}

// Replaces all records, unlike loadSceneitemMaps(). An entry without a uuid or an info object is
// skipped, and of two with the same uuid the later one stays.
void VTOSceneitemMapManager::loadVerticalItemsInfo(obs_data_array_t *records)
{
	verticalItemsInfo_.clear();
	const size_t count = obs_data_array_count(records);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease record = obs_data_array_item(records, i);
		const QString uuid = QString::fromUtf8(obs_data_get_string(record, "uuid"));
		OBSDataAutoRelease info = obs_data_get_obj(record, "info");
		if (uuid.isEmpty() || !info)
			continue;
		verticalItemsInfo_[uuid] = info.Get();
	}
}

void VTOSceneitemMapManager::clear()
{
	// Only groups are looked at, and only they are checked for life: the
	// check searches every source, once an item of every scene was N².
	std::vector<OBSSceneItem> groups;
	vto_enum_all_scenes(
		[](void *param, obs_source_t *source) {
			if (obs_scene_t *scene = scene_of_source(source))
				vto_scene_enum_items_all(
					scene,
					[](obs_scene_t *, obs_sceneitem_t *item, void *found) {
						if (obs_sceneitem_is_group(item))
							static_cast<std::vector<OBSSceneItem> *>(found)->emplace_back(
								item);
						return true;
					},
					param);
			return true;
		},
		&groups);
	for (const OBSSceneItem &item : groups) {
		if (!is_living(item))
			continue;
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
		obs_data_set_bool(settings, "groupSelectedWithDualOutput", false);
	}
	itemMaps_.clear();
	// The first entry is fetched anew each time, since removeReferenceScene() erases it and would
	// make a running iterator invalid.
	while (!referenceScenes_.empty())
		removeReferenceScene(referenceScenes_.begin()->first);
	verticalItemsInfo_.clear();
}

// ---- the pairing pass ----

void VTOSceneitemMapManager::refreshCurrentSceneMapping()
{
	if (!vto_is_dual_output_on())
		return;
	OBSSceneAutoRelease scene = current_scene();
	if (!scene || vto_is_vertical_scene(scene))
		return;
	PendingMap pending;
	refreshSceneMapping(scene, pending);
}

void VTOSceneitemMapManager::refreshAllScenesMapping()
{
	if (!vto_is_dual_output_on())
		return;
	// The scenes are collected first and held by reference, because pairing adds items and creates
	// scenes, which should not happen inside libobs' walk over its sources.
	std::vector<OBSSource> scenes;
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			if (!obs_source_removed(source))
				static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
			return true;
		},
		&scenes);
	for (const OBSSource &source : scenes) {
		PendingMap pending;
		refreshSceneMapping(scene_of_source(source), pending);
	}
}

// Joins the two halves of a pair by uuid. If horizontal item 12 and vertical item 15 both carry
// "ab", two calls leave one record with both ids. An id still 0 afterwards means that half was not
// met.
void VTOSceneitemMapManager::recordPendingRelation(PendingMap &pending, const QString &sceneName, obs_scene_t *scene,
						   const QString &uuid, int kind, int64_t id, obs_sceneitem_t *horItem,
						   obs_sceneitem_t *verItem)
{
	PendingRelation &record = pending[uuid];
	record.sceneName = sceneName;
	record.scene = scene;
	if (kind == 0) {
		record.horId = static_cast<int32_t>(id);
		record.horItem = horItem;
	} else {
		record.verId = static_cast<int32_t>(id);
		record.verItem = verItem;
	}
}

void VTOSceneitemMapManager::putIntoGroup(obs_sceneitem_t *group, obs_sceneitem_t *twin, obs_scene_t *hotkeyScene)
{
	// A hidden group would show the twin's addition; it stays hidden.
	const bool hidden = !obs_sceneitem_visible(group);
	if (hidden)
		obs_sceneitem_set_visible(group, true);
	obs_sceneitem_group_add_item(group, twin);
	// The twin now lives in the group, so its hotkeys are moved along to the scene given by the
	// caller.
	vto_obs_sceneitem_move_hotkeys(hotkeyScene, twin);
	if (hidden)
		obs_sceneitem_set_visible(group, false);
}

// Goes through a scene or group and sorts its items. Complete pairs are left alone, items that may
// have a partner elsewhere in the walk wait in `pending`, and horizontal items that cannot have
// one are duplicated at once. An already paired group is entered to check its children under the
// group's own name.
void VTOSceneitemMapManager::refreshSceneMapping(obs_scene_t *scene, PendingMap &pending)
{
	const std::vector<OBSSceneItem> items = living_items(scene);
	if (items.empty())
		return;
	obs_source_t *sceneSource = obs_scene_get_source(scene);
	const QString name = source_name(sceneSource);

	for (const OBSSceneItem &item : items) {
		const int64_t id = obs_sceneitem_get_id(item);
		const QString uuid = item_uuid(item);
		if (vto_is_vertical_sceneitem(item)) {
			// A recorded pair counts only if its horizontal item still exists. Otherwise the
			// vertical item is put on hold: it may match a horizontal item by uuid, or be removed
			// as a leftover.
			const int64_t twinId = findMappedId(name, id, uuid);
			if (twinId != -1 && find_partner(obs_sceneitem_get_scene(item), twinId, uuid, false))
				continue;
			recordPendingRelation(pending, name, scene, uuid, 1, id, nullptr, item);
			continue;
		}
		const int64_t mapped = findMappedItemInScene(name, sceneSource, id, uuid).first;
		// Without a record but with a uuid, a vertical partner may simply not have been reached
		// yet, for instance after loading. Making a twin here could give the item two.
		if (mapped == -1 && !uuid.isEmpty()) {
			recordPendingRelation(pending, name, scene, uuid, 0, id, item, nullptr);
		} else if (mapped == -1 || mapped == -2) {
			auto [twinId, twin] = duplicateSceneItem(scene, item);
			if (!twin)
				continue;
			if (obs_scene_is_group(scene)) {
				if (obs_sceneitem_t *group = obs_sceneitem_get_group(scene, item))
					putIntoGroup(group, twin, scene);
			}
			// The uuid is read again and not taken from above, because duplicateSceneItem() may
			// have given the item a new one.
			setItemMapping(name, item_uuid(item), id, twinId);
			emit duplicateItemSuccess(item, twin);
		} else if (obs_sceneitem_is_group(item)) {
			refreshSceneMapping(obs_group_from_source(obs_sceneitem_get_source(item)), pending);
		}
	}
	resolvePendingRelations(pending);
}

// Settles each record by the halves it has: only vertical, the item is removed; only horizontal, a
// twin is made; both, the pair is stored. For example, ids 12 and 0 lead to a new twin, 0 and 15
// to a removal, 12 and 15 to the pair 12 to 15.
void VTOSceneitemMapManager::resolvePendingRelations(PendingMap &pending)
{
	// Taken out first: a record is handled once, even when a later pass
	// resolves the same map again.
	PendingMap taken;
	taken.swap(pending);
	// Looked up once a scene: a by-name lookup walks every source, and a
	// scene of thousands of items has a record each.
	QHash<QString, OBSSource> holders;
	auto holderOf = [&holders](const QString &sceneName) {
		auto found = holders.find(sceneName);
		if (found == holders.end()) {
			OBSSourceAutoRelease source = obs_get_source_by_name(sceneName.toUtf8().constData());
			found = holders.insert(sceneName, OBSSource(source.Get()));
		}
		// A failed lookup is remembered as well, so the result may be null and has to be tested.
		return found.value();
	};
	for (auto &[uuid, record] : taken) {
		if (record.horId == 0 && record.verItem) {
			log_warn(false, k_module, __FILE__, __LINE__, "the verItem where no horItem is found : %p",
				 static_cast<void *>(record.verItem.Get()));
			obs_sceneitem_remove(record.verItem);
		} else if (record.verId == 0 && record.horItem) {
			const OBSSource holder = holderOf(record.sceneName);
			auto [twinId, twin] = duplicateSceneItem(record.scene, record.horItem);
			if (!twin)
				continue;
			// The twin is created in the record's scene and then moved into the group that holds
			// its horizontal item; without this step it would stay outside the group.
			if (holder && obs_source_is_group(holder)) {
				if (obs_sceneitem_t *group = obs_sceneitem_get_group(record.scene, record.horItem))
					putIntoGroup(group, twin, obs_group_from_source(holder));
			}
			setItemMapping(record.sceneName, item_uuid(record.horItem), record.horId, twinId);
		} else if (record.horItem && record.verItem) {
			obs_sceneitem_t *ver = record.verItem;
			// Describes a twin that still names its group but no longer names a reference scene,
			// the state left by clearReferenceSceneNames(). Storing the old ids would not be
			// enough, so the reference scene is made again and the twin replaced.
			const bool droppedReference = vto_is_vertical_sceneitem(ver) && source_id_is(ver, "scene") &&
						      !private_string(ver, "referenceGroupName").isEmpty() &&
						      private_string(ver, "referenceSceneName").isEmpty();
			if (!droppedReference) {
				setItemMapping(record.sceneName, item_uuid(record.horItem), record.horId, record.verId);
				continue;
			}
			auto [groupName, referenceName, reference] = createReferenceScene(ver);
			if (!reference)
				continue;
			OBSSceneItem twin = duplicateMappedGroupItem(groupName, referenceName, record.sceneName,
								     record.scene, reference, record.horItem, ver);
			log_info(false, k_module, __FILE__, __LINE__,
				 "Group sceneitem relationship H: %p, V: %p, mapped scene : %p",
				 static_cast<void *>(record.horItem.Get()), static_cast<void *>(twin.Get()),
				 static_cast<void *>(reference.Get()));
			// The pair gets the id of the replacement, since the old twin's id went away with it.
			if (twin)
				setItemMapping(record.sceneName, item_uuid(record.horItem), record.horId,
					       obs_sceneitem_get_id(twin));
		}
	}
}

// Makes the vertical scene that will hold one group, and records it at once so that
// getMappedSceneItem() can find it by name. On failure the third value is null and nothing is
// recorded.
std::tuple<QString, QString, OBSScene> VTOSceneitemMapManager::createReferenceScene(obs_sceneitem_t *item)
{
	const QString name = source_name(obs_sceneitem_get_source(item));
	// The added uuid keeps the names apart when the same group is shown in several scenes:
	// "Cameras" becomes "Cameras-" followed by a new uuid each time.
	const QString referenceName = name + QLatin1Char('-') + vto_gen_uuid();
	OBSSceneAutoRelease reference = vto_create_vertical_scene(referenceName.toUtf8().constData());
	if (!reference)
		return {name, referenceName, nullptr};
	referenceScenes_[referenceName] = reference.Get();
	// libobs announces no private scene, so no scene-added path binds it:
	// once the twin that shows it exists, it is bound here.
	OBSWeakSourceAutoRelease held = obs_source_get_weak_source(obs_scene_get_source(reference));
	// The queued call holds only a weak reference, so it does not keep the scene alive; if the
	// scene has been removed by then, nothing is bound.
	vto_async_call(this, [this, weak = OBSWeakSource(held.Get())] {
		OBSSourceAutoRelease source = obs_weak_source_get_source(weak);
		if (source && !obs_source_removed(source))
			bindReferenceScene(obs_scene_from_source(source));
	});
	return {name, referenceName, OBSScene(reference.Get())};
}

// Builds a group's twin in two layers. First the group is placed in the reference scene, then that
// scene is placed in the parent scene as the visible twin. Both items get the group's uuid and the
// reference scene's name, which is how the lookups get from one to the other. With an existing
// twin, its private settings are carried over and the item is replaced.
OBSSceneItem VTOSceneitemMapManager::duplicateMappedGroupItem(const QString &groupName, const QString &referenceName,
							      const QString &sceneName, obs_scene_t *parent,
							      obs_scene_t *reference, obs_sceneitem_t *groupItem,
							      obs_sceneitem_t *existingTwin)
{
	// The group item and both vertical items must share one uuid, so a group that has none gets it
	// here, before any of them is looked up or created.
	QString uuid = item_uuid(groupItem);
	if (uuid.isEmpty())
		uuid = vto_gen_uuid();
	set_private_string(groupItem, "uuid", uuid);

	OBSData state = verticalItemInfo(uuid);
	OBSDataAutoRelease innerSettings = obs_data_create();
	obs_data_set_string(innerSettings, "sceneName", sceneName.toUtf8().constData());
	obs_data_set_string(innerSettings, "uuid", uuid.toUtf8().constData());
	obs_data_set_string(innerSettings, "referenceSceneName", referenceName.toUtf8().constData());

	obs_source_t *groupSource = obs_sceneitem_get_source(groupItem);
	OBSDataAutoRelease groupState = state ? obs_data_get_obj(state, "group_state") : nullptr;
	obs_sceneitem_t *inner = groupState ? vto_scene_load_item(reference, groupState, groupSource, nullptr)
					    : vto_vertical_scene_add(reference, groupSource, nullptr, innerSettings);
	if (!inner) {
		log_warn(false, k_module, __FILE__, __LINE__, "Duplicate mapped group sceneitem failed H: %p",
			 static_cast<void *>(groupItem));
		return nullptr;
	}
	// A saved state can bring along names from an earlier run, whose reference scene no longer
	// exists. The current names are applied over them; the other branch passed them in when it
	// created the item.
	if (groupState) {
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(inner);
		obs_data_apply(settings, innerSettings);
	}
	if (parent) {
		vto_bind_vertical_scene(parent, reference);
		vto_obs_sceneitem_move_hotkeys(parent, inner);
	}
	// With a saved record the group returns as it was left on the vertical canvas; without one it
	// starts with the visibility of its horizontal item.
	if (state) {
		vto_sceneitem_set_visible(inner, obs_data_get_bool(state, "visible"));
		loadItemHotkeys(state, inner);
	} else {
		vto_sceneitem_set_visible(inner, obs_sceneitem_visible(groupItem));
	}

	OBSDataAutoRelease outer = obs_data_create();
	// The old settings go in first, so that the three names set below win over the old twin's
	// values. They are read before that twin is removed.
	if (existingTwin) {
		OBSDataAutoRelease old = obs_sceneitem_get_private_settings(existingTwin);
		obs_data_apply(outer, old);
	}
	obs_data_set_string(outer, "referenceSceneName", referenceName.toUtf8().constData());
	obs_data_set_string(outer, "referenceGroupName", groupName.toUtf8().constData());
	obs_data_set_string(outer, "uuid", uuid.toUtf8().constData());
	if (existingTwin)
		obs_sceneitem_remove(existingTwin);

	obs_source_t *referenceSource = obs_scene_get_source(reference);
	OBSDataAutoRelease twinState = state ? obs_data_get_obj(state, "twin_state") : nullptr;
	obs_sceneitem_t *twin = nullptr;
	if (twinState) {
		twin = vto_scene_load_item(parent, twinState, referenceSource, groupItem);
		if (twin) {
			// As with the inner item, the loaded state must not keep its old reference name, or
			// the twin would point to a scene that is not there.
			OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(twin);
			obs_data_apply(settings, outer);
		}
	} else {
		twin = vto_vertical_scene_add(parent, referenceSource, groupItem, outer);
	}
	return OBSSceneItem(twin);
}

// Pairs the children of a group that is about to get its twin. Children with a uuid are matched
// first and resolved together; a horizontal child without one is duplicated at once. A vertical
// child without a uuid is left alone.
void VTOSceneitemMapManager::mapGroupChildren(obs_sceneitem_t *groupItem, obs_scene_t *scene)
{
	const bool hidden = !obs_sceneitem_visible(groupItem);
	// As in putIntoGroup(), a hidden group is shown while children are added and hidden again at
	// the end; resolving stays inside this span because it can add twins too.
	if (hidden)
		obs_sceneitem_set_visible(groupItem, true);

	obs_source_t *groupSource = obs_sceneitem_get_source(groupItem);
	const QString groupName = source_name(groupSource);
	PendingMap pending;
	if (groupSource) {
		for (const OBSSceneItem &item : living_group_items(groupItem)) {
			const int64_t id = obs_sceneitem_get_id(item);
			const QString uuid = item_uuid(item);
			if (findMappedId(groupName, id, uuid) != -1)
				continue;
			const bool vertical = vto_is_vertical_sceneitem(item);
			if (!uuid.isEmpty()) {
				// The records carry the group's name but the outer scene: the pairs belong under
				// the group, while the twins are first made in the scene and then moved into the
				// group.
				if (vertical)
					recordPendingRelation(pending, groupName, scene, uuid, 1, id, nullptr, item);
				else
					recordPendingRelation(pending, groupName, scene, uuid, 0, id, item, nullptr);
			} else if (!vertical) {
				auto [twinId, twin] = duplicateSceneItem(scene, item);
				if (!twin)
					continue;
				obs_sceneitem_group_add_item(groupItem, twin);
				// The group takes it in at its bottom: the children come
				// bottom first, so each goes on top to keep their order (a
				// strap's name stayed under its strap).
				obs_sceneitem_set_order(twin, OBS_ORDER_MOVE_TOP);
				vto_obs_sceneitem_move_hotkeys(obs_group_from_source(groupSource), twin);
				// The twin's uuid serves as well as the item's, because duplicateSceneItem() gives
				// both halves the same one.
				setItemMapping(groupName, item_uuid(twin), id, twinId);
			}
		}
	}
	resolvePendingRelations(pending);
	if (hidden)
		obs_sceneitem_set_visible(groupItem, false);
}

// Creates the vertical twin of one horizontal item and returns its id with it, or -1 and null on
// failure. It does not record the pair; each caller does that under the name that fits, after any
// move into a group.
std::pair<int64_t, OBSSceneItem> VTOSceneitemMapManager::duplicateSceneItem(obs_scene_t *scene,
									    obs_sceneitem_t *horItem)
{
	OBSSceneItem twin;
	if (obs_sceneitem_is_group(horItem)) {
		auto [groupName, referenceName, reference] = createReferenceScene(horItem);
		mapGroupChildren(horItem, scene);
		if (reference)
			twin = duplicateMappedGroupItem(groupName, referenceName,
							source_name(obs_scene_get_source(scene)), scene, reference,
							horItem, nullptr);
		// The twin that shows the reference scene is always made visible. Whether the group is
		// seen is decided by the group item inside that scene, so hiding both would need two
		// switches to show it again.
		if (twin)
			vto_sceneitem_set_visible(twin, true);
		log_info(false, k_module, __FILE__, __LINE__,
			 "Group sceneitem relationship H: %p, V: %p, mapped scene : %p", static_cast<void *>(horItem),
			 static_cast<void *>(twin.Get()), static_cast<void *>(reference.Get()));
	} else {
		obs_source_t *source = obs_sceneitem_get_source(horItem);
		// A scene used as a source has items of its own that need twins, so it is paired first,
		// with a separate pending map that does not mix with the caller's.
		if (source_id_is(horItem, "scene")) {
			PendingMap nested;
			refreshSceneMapping(obs_scene_from_source(source), nested);
		}
		const QString uuid = item_uuid(horItem);
		OBSData state = uuid.isEmpty() ? nullptr : verticalItemInfo(uuid);
		// Without a saved state both halves get a fresh uuid, even if the item had one. The
		// horizontal item receives it only after the twin exists, so a failure leaves its old uuid
		// untouched.
		if (!state) {
			const QString fresh = vto_gen_uuid();
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_string(settings, "uuid", fresh.toUtf8().constData());
			twin = vto_vertical_scene_add(scene, source, horItem, settings);
			if (twin) {
				vto_sceneitem_set_visible(twin, obs_sceneitem_visible(horItem));
				set_private_string(horItem, "uuid", fresh);
			}
		} else {
			twin = vto_scene_load_item(scene, state, source, horItem);
			if (twin)
				loadItemHotkeys(state, twin);
		}
	}
	if (!twin) {
		log_info(false, k_module, __FILE__, __LINE__, "Duplicate sceneitem failed H: %p",
			 static_cast<void *>(horItem));
		return {-1, nullptr};
	}
	log_info(false, k_module, __FILE__, __LINE__, "Sceneitem relationship H: %p, V: %p",
		 static_cast<void *>(horItem), static_cast<void *>(twin.Get()));
	return {obs_sceneitem_get_id(twin), twin};
}

// Looks for pairs where one half is right and the other is found by id and uuid but on the wrong
// canvas. Such a pair gives a line like "Main/12-ab: the twin is not a vertical item". Halves that
// are missing altogether are not reported, scenes that cannot be found are skipped, and an empty
// string means no mismatch was seen.
QString VTOSceneitemMapManager::checkConsistency() const
{
	QString problems;
	for (auto scene = itemMaps_.constBegin(); scene != itemMaps_.constEnd(); ++scene) {
		OBSSourceAutoRelease source = obs_get_source_by_name(scene.key().toUtf8().constData());
		obs_scene_t *holder = scene_of_source(source);
		if (!holder)
			continue;
		for (auto entry = scene->constBegin(); entry != scene->constEnd(); ++entry) {
			const auto [horId, uuid] = parseItemKey(entry.key());
			obs_sceneitem_t *hor = find_partner(holder, horId, uuid, false);
			obs_sceneitem_t *ver = find_partner(holder, entry.value(), uuid, true);
			if (hor && !ver &&
			    vto_scene_find_sceneitem_by_id_uuid(holder, entry.value(), uuid.toUtf8().constData()))
				problems += QStringLiteral("%1/%2: the twin is not a vertical item\n")
						    .arg(scene.key(), entry.key());
			if (ver && !hor &&
			    vto_scene_find_sceneitem_by_id_uuid(holder, horId, uuid.toUtf8().constData()))
				problems += QStringLiteral("%1/%2: the paired item is not horizontal\n")
						    .arg(scene.key(), entry.key());
		}
	}
	return problems;
}

// ---- the dual-output switch ----

void VTOSceneitemMapManager::onFrontendEvent(int event, const QVariantList &, void *data)
{
	// The callback is static, so the manager comes in through the data pointer given at
	// registration.
	auto *self = static_cast<VTOSceneitemMapManager *>(data);
	VTOBasic *main = VTOBasic::instance();
	if (event == VTO_FRONTEND_EVENT_DUAL_OUTPUT_ON) {
		// Before the main window has finished loading the switch is not acted on, so no pairs are
		// made from scenes that are only partly there.
		if (!main || !main->isLoaded())
			return;
		main->UndoStack().clear();
		// The base window keeps this slot private: reached by name, at once.
		QMetaObject::invokeMethod(main, "SaveProjectDeferred", Qt::DirectConnection);
		main->ResetSourceTreeWidgets();
		// The project save was called directly, so it has returned before this pass adds twins to
		// the scenes. The groups are normalized after it, when their twins exist.
		self->refreshAllScenesMapping();
		main->NormalizeAllGroupsForDualOutput();
	} else if (event == VTO_FRONTEND_EVENT_DUAL_OUTPUT_OFF) {
		if (main)
			main->SwitchSceneCollectionWhenDualoutputOff();
		// The pairs are dropped last, after the main window has had its call. Reference scenes and
		// the saved states of vertical items are not touched here.
		self->itemMaps_.clear();
	}
}
