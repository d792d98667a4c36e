#include "window-basic-main.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <obs.hpp>

#include <vector>

namespace {

bool collect_groups(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	if (obs_sceneitem_is_group(item))
		static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
	return true;
}

// A group shows the same box on both canvases only without its own
// rotation, bounds and crop: those would apply to one canvas's children.
void reset_group(obs_sceneitem_t *group)
{
	obs_sceneitem_select(group, false);
	obs_sceneitem_defer_update_begin(group);
	obs_sceneitem_set_rot(group, 0.0f);
	obs_sceneitem_set_alignment(group, OBS_ALIGN_TOP | OBS_ALIGN_LEFT);
	obs_sceneitem_set_bounds_type(group, OBS_BOUNDS_NONE);
	vec2 none;
	vec2_zero(&none);
	obs_sceneitem_set_bounds(group, &none);
	obs_sceneitem_crop crop = {};
	obs_sceneitem_set_crop(group, &crop);
	obs_sceneitem_defer_update_end(group);
}

} // namespace

void OBSBasic::ResetAllGroupItems()
{
	std::vector<OBSSceneItem> groups;
	vto_enum_all_scenes(
		[](void *param, obs_source_t *source) {
			if (obs_scene_t *scene = obs_scene_from_source(source))
				vto_scene_enum_items_all(scene, collect_groups, param);
			return true;
		},
		&groups);
	for (const OBSSceneItem &group : groups)
		reset_group(group);
}
