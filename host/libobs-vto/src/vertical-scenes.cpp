// Enumerations over both canvases, the private scenes of the vertical canvas,
// and object lifetime.

#include "vertical-internal.h"

#include "libobs-vto/vertical-canvas.h"

#include <algorithm>

using namespace vto::vertical;

namespace {

using ItemCallback = bool (*)(obs_scene_t *, obs_sceneitem_t *, void *);
using SourceCallback = bool (*)(void *, obs_source_t *);

// The items are held before the first callback runs, and the scene is not
// locked while they run.
void call_for_items(obs_scene_t *scene, const std::vector<OBSSceneItem> &items, ItemCallback callback, void *param)
{
	for (const OBSSceneItem &item : items)
		if (!callback(scene, item, param))
			return;
}

// No reference is dropped under the registry's lock: a source that goes
// takes libobs' list of sources, which another thread may hold while it waits
// for the registry.
std::vector<OBSSource> living_vertical_scenes(Engine &e)
{
	std::vector<OBSWeakSource> entries;
	{
		std::lock_guard lock(e.items_mutex);
		for (const VerticalScene &entry : e.vertical_scenes)
			entries.emplace_back(entry.scene.Get());
	}
	std::vector<OBSSource> scenes;
	std::vector<obs_weak_source_t *> dead;
	for (const OBSWeakSource &weak : entries) {
		OBSSourceAutoRelease source = obs_weak_source_get_source(weak);
		if (!source)
			dead.push_back(weak);
		else if (!obs_source_removed(source))
			scenes.emplace_back(source.Get());
	}
	if (!dead.empty()) {
		std::vector<VerticalScene> gone;
		std::lock_guard lock(e.items_mutex);
		auto &list = e.vertical_scenes;
		for (auto it = list.begin(); it != list.end();) {
			if (std::find(dead.begin(), dead.end(), it->scene.Get()) != dead.end()) {
				gone.push_back(std::move(*it));
				it = list.erase(it);
			} else {
				++it;
			}
		}
		// gone is destroyed after the lock, with its weak references.
	}
	return scenes;
}

// An ended scene's entry stays until an enumeration drops it, and libobs may
// have made a new scene at its address: only a living entry is the scene's.
bool is_entry_of(const VerticalScene &entry, obs_source_t *source)
{
	return !obs_weak_source_expired(entry.scene) && obs_weak_source_references_source(entry.scene, source);
}

} // namespace

void vto_scene_enum_items_all(obs_scene_t *scene, ItemCallback callback, void *param)
{
	if (!scene || !callback)
		return;
	call_for_items(scene, scene_items(scene), callback, param);
}

void vto_sceneitem_group_enum_items_all(obs_sceneitem_t *group, ItemCallback callback, void *param)
{
	if (!group || !callback || !obs_sceneitem_is_group(group))
		return;
	obs_scene_t *inner = obs_sceneitem_group_get_scene(group);
	call_for_items(inner, scene_items(inner), callback, param);
}

void vto_enum_vertical_scenes(SourceCallback callback, void *param)
{
	Engine *e = running_engine();
	if (!callback || !e)
		return;
	for (const OBSSource &source : living_vertical_scenes(*e))
		if (!callback(param, source))
			return;
}

void vto_enum_all_scenes(SourceCallback callback, void *param)
{
	if (!callback || !running_engine())
		return;
	struct Walk {
		SourceCallback callback;
		void *param;
		bool stopped = false;
	} walk{callback, param};
	obs_enum_scenes(
		[](void *data, obs_source_t *source) {
			auto *w = static_cast<Walk *>(data);
			w->stopped = !w->callback(w->param, source);
			return !w->stopped;
		},
		&walk);
	if (!walk.stopped)
		vto_enum_vertical_scenes(callback, param);
}

obs_scene_t *vto_create_vertical_scene(const char *name)
{
	if (!running_engine())
		return nullptr;
	obs_scene_t *scene = obs_scene_create_private(name);
	if (!scene)
		return nullptr;
	obs_source_t *source = obs_scene_get_source(scene);
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	obs_data_set_bool(settings, kVerticalSceneKey, true);
	watch_scene(source);
	Engine &e = engine();
	std::lock_guard lock(e.items_mutex);
	e.vertical_scenes.push_back({obs_source_get_weak_source(source), nullptr});
	return scene;
}

bool vto_is_vertical_scene(obs_scene_t *scene)
{
	if (!scene)
		return false;
	OBSDataAutoRelease settings = obs_source_get_private_settings(obs_scene_get_source(scene));
	return obs_data_get_bool(settings, kVerticalSceneKey);
}

void vto_bind_vertical_scene(obs_scene_t *parent, obs_scene_t *vertical)
{
	if (!parent || !vertical)
		return;
	Engine &e = engine();
	obs_source_t *vertical_source = obs_scene_get_source(vertical);
	OBSWeakSourceAutoRelease weak_parent = obs_source_get_weak_source(obs_scene_get_source(parent));
	std::lock_guard lock(e.items_mutex);
	for (VerticalScene &entry : e.vertical_scenes)
		if (is_entry_of(entry, vertical_source))
			std::swap(entry.parent, weak_parent);
}

obs_scene_t *vto_get_bound_scene(obs_scene_t *vertical)
{
	if (!vertical)
		return nullptr;
	Engine &e = engine();
	obs_source_t *vertical_source = obs_scene_get_source(vertical);
	OBSWeakSource weak_parent;
	{
		std::lock_guard lock(e.items_mutex);
		for (VerticalScene &entry : e.vertical_scenes)
			if (entry.parent && is_entry_of(entry, vertical_source))
				weak_parent = entry.parent.Get();
	}
	OBSSourceAutoRelease parent = obs_weak_source_get_source(weak_parent);
	if (!parent || obs_source_removed(parent))
		return nullptr;
	return obs_scene_get_ref(obs_scene_from_source(parent));
}

bool vto_is_alive(const void *object)
{
	if (!object || !obs_initialized())
		return false;
	// Only compares addresses: the object itself may be gone.
	struct Search {
		const void *object;
		bool found = false;
	} search{object};
	obs_enum_all_sources(
		[](void *param, obs_source_t *source) {
			auto *s = static_cast<Search *>(param);
			if (source == s->object) {
				s->found = true;
				return false;
			}
			obs_scene_t *scene = scene_of(source);
			if (scene) {
				obs_scene_enum_items(
					scene,
					[](obs_scene_t *, obs_sceneitem_t *item, void *data) {
						auto *inner = static_cast<Search *>(data);
						inner->found = item == inner->object;
						return !inner->found;
					},
					s);
			}
			return !s->found;
		},
		&search);
	return search.found;
}
