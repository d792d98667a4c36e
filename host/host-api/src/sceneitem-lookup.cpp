/*
 * Looks up OBS sources by name and scene items by the numeric value of their pointer. The number
 * is compared with the items that enumeration yields and never dereferenced, so one that matches
 * nothing gives null. A found item carries an extra reference, which the caller must release.
 */
#include "host-api/sceneitem-lookup.h"

namespace {

struct Search {
	uint64_t address;
	obs_sceneitem_t *found;
};

bool find_item(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	auto *search = static_cast<Search *>(param);
	if (reinterpret_cast<uint64_t>(item) == search->address) {
		obs_sceneitem_addref(item);
		search->found = item;
		return false;
	}
	if (obs_sceneitem_is_group(item))
		obs_sceneitem_group_enum_items(item, find_item, param);
	// False ends the enumeration, so a hit inside a group stops the outer scene as well.
	return !search->found;
}

} // namespace

obs_source_t *vto_get_source_by_name(const char *name)
{
	return name && *name ? obs_get_source_by_name(name) : nullptr;
}

obs_sceneitem_t *vto_get_sceneitem_by_pointer_address(obs_scene_t *scene, uint64_t address)
{
	if (!scene || !address)
		return nullptr;
	Search search{address, nullptr};
	obs_scene_enum_items(scene, find_item, &search);
	return search.found;
}

obs_sceneitem_t *vto_get_sceneitem_by_pointer_address(uint64_t address)
{
	if (!address)
		return nullptr;
	Search search{address, nullptr};
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			auto *s = static_cast<Search *>(param);
			obs_scene_t *scene = obs_scene_from_source(source);
			if (!scene)
				scene = obs_group_from_source(source);
			if (scene)
				obs_scene_enum_items(scene, find_item, s);
			return !s->found;
		},
		&search);
	return search.found;
}
