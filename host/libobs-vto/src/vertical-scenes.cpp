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

std::vector<OBSSource> living_vertical_scenes()
{
	Engine &e = engine();
	std::vector<OBSSource> scenes;
	std::lock_guard lock(e.items_mutex);
	std::erase_if(e.vertical_scenes, [&](const VerticalScene &entry) {
		OBSSourceAutoRelease source = obs_weak_source_get_source(entry.scene);
		if (!source || obs_source_removed(source))
			return !source;
		scenes.emplace_back(source.Get());
		return false;
	});
	return scenes;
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
	if (!callback)
		return;
	for (const OBSSource &source : living_vertical_scenes())
		if (!callback(param, source))
			return;
}

void vto_enum_all_scenes(SourceCallback callback, void *param)
{
	if (!callback)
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
	std::lock_guard lock(e.items_mutex);
	for (VerticalScene &entry : e.vertical_scenes)
		if (obs_weak_source_references_source(entry.scene, vertical_source))
			entry.parent = obs_source_get_weak_source(obs_scene_get_source(parent));
}

obs_scene_t *vto_get_bound_scene(obs_scene_t *vertical)
{
	if (!vertical)
		return nullptr;
	Engine &e = engine();
	obs_source_t *vertical_source = obs_scene_get_source(vertical);
	OBSSourceAutoRelease parent;
	{
		std::lock_guard lock(e.items_mutex);
		for (VerticalScene &entry : e.vertical_scenes)
			if (entry.parent && obs_weak_source_references_source(entry.scene, vertical_source))
				parent = obs_weak_source_get_source(entry.parent);
	}
	if (!parent || obs_source_removed(parent))
		return nullptr;
	return obs_scene_get_ref(obs_scene_from_source(parent));
}

bool vto_is_alive(const void *object)
{
	if (!object)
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
			obs_scene_t *scene = obs_scene_from_source(source);
			if (!scene)
				scene = obs_group_from_source(source);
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
