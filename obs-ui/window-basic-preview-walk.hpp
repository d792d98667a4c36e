#pragma once
// Scene walks shared by the editing preview's selection, dragging and
// handles: items of both canvases bottom first, and their transforms.

#include "scene-item-pairs.hpp"

#include <graphics/matrix4.h>
#include <libobs-vto/vertical-canvas.h>
#include <obs.hpp>

#include <vector>

namespace preview_walk {

inline std::vector<OBSSceneItem> items_of(obs_scene_t *scene)
{
	std::vector<OBSSceneItem> items;
	if (!scene)
		return items;
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&items);
	return items;
}

inline std::vector<OBSSceneItem> children_of(obs_sceneitem_t *group)
{
	std::vector<OBSSceneItem> items;
	vto_sceneitem_group_enum_items_all(
		group,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&items);
	return items;
}

inline bool is_video(obs_sceneitem_t *item)
{
	return (obs_source_get_output_flags(obs_sceneitem_get_source(item)) & OBS_SOURCE_VIDEO) != 0;
}

// A vertical item standing for a horizontal scene (a group's twin): the
// walks enter that scene instead.
inline obs_scene_t *referenced_scene(obs_sceneitem_t *item)
{
	if (!vto_is_dual_output_on() || !SceneItemPairs::instance()->hasReferenceSceneName(item))
		return nullptr;
	return obs_scene_from_source(obs_sceneitem_get_source(item));
}

inline matrix4 identity()
{
	matrix4 m;
	matrix4_identity(&m);
	return m;
}

inline matrix4 box_in(obs_sceneitem_t *item, const matrix4 &parent)
{
	matrix4 box;
	obs_sceneitem_get_box_transform(item, &box);
	matrix4 full;
	matrix4_mul(&full, &box, &parent);
	return full;
}

inline matrix4 draw_in(obs_sceneitem_t *item, const matrix4 &parent)
{
	matrix4 draw;
	obs_sceneitem_get_draw_transform(item, &draw);
	matrix4 full;
	matrix4_mul(&full, &draw, &parent);
	return full;
}

inline vec3 point3(const vec2 &p)
{
	vec3 v;
	vec3_set(&v, p.x, p.y, 0.0f);
	return v;
}

inline vec2 v2(float x, float y)
{
	vec2 v;
	vec2_set(&v, x, y);
	return v;
}

} // namespace preview_walk
