// Copies of scenes that keep both canvases: libobs 29's duplicate leaves the
// items' private settings behind, and with them the vertical marks, so every
// twin would come back as a hidden horizontal item.

#include "vertical-internal.h"

#include <libobs-vto/vertical-canvas.h>

#include <cstring>

using namespace vto::vertical;

namespace {

bool same_kind(obs_sceneitem_t *a, obs_sceneitem_t *b)
{
	const char *ida = obs_source_get_id(obs_sceneitem_get_source(a));
	const char *idb = obs_source_get_id(obs_sceneitem_get_source(b));
	return ida && idb && std::strcmp(ida, idb) == 0;
}

void copy_private_settings(obs_scene_t *from, obs_scene_t *to)
{
	const std::vector<OBSSceneItem> original = scene_items(from);
	const std::vector<OBSSceneItem> copied = scene_items(to);
	if (original.size() != copied.size()) {
		blog(LOG_WARNING, "[vertical canvas] duplicate: %zu items copied for %zu", copied.size(),
		     original.size());
		return;
	}
	for (size_t i = 0; i < original.size(); i++) {
		if (!same_kind(original[i], copied[i]))
			continue;
		OBSDataAutoRelease source = obs_sceneitem_get_private_settings(original[i]);
		OBSDataAutoRelease target = obs_sceneitem_get_private_settings(copied[i]);
		obs_data_apply(target, source);
		obs_scene_t *inner = obs_sceneitem_group_get_scene(original[i]);
		obs_scene_t *copiedInner = obs_sceneitem_group_get_scene(copied[i]);
		if (inner && copiedInner && inner != copiedInner)
			copy_private_settings(inner, copiedInner);
	}
}

} // namespace

obs_scene_t *vto_scene_duplicate(obs_scene_t *scene, const char *name, enum obs_scene_duplicate_type type)
{
	obs_scene_t *copy = obs_scene_duplicate(scene, name, type);
	if (!copy || !running_engine())
		return copy;
	// The canvas visibility that engine threads changed is in the marks first.
	write_pending_marks(engine());
	copy_private_settings(scene, copy);
	watch_scene(obs_scene_get_source(copy));
	adopt_scene(copy);
	return copy;
}
