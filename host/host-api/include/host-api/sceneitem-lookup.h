#pragma once
// Finding sources by name and scene items by a pointer value handed over
// earlier. A value is only compared against live items, never followed, so
// a value whose item is gone finds nothing.

#include <obs.h>

#include <cstdint>

// A new reference to the source of that name, or null.
obs_source_t *vto_get_source_by_name(const char *name);
// The item of that value in the scene, groups (nested too) included, as a
// new reference the caller releases; null when none. Without a scene every
// scene of the engine is searched.
obs_sceneitem_t *vto_get_sceneitem_by_pointer_address(obs_scene_t *scene, uint64_t address);
obs_sceneitem_t *vto_get_sceneitem_by_pointer_address(uint64_t address);
