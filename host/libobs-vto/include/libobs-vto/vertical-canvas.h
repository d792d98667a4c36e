#pragma once
// The vertical canvas ("dual output") over libobs 29, which has no canvases.
//
// Vertical items are ordinary items of the same scene as the horizontal ones.
// libobs never draws them: their libobs visibility stays off, and their
// canvas visibility is kept by this layer (vto_sceneitem_visible). The
// vertical view draws them itself. docs/vertical-canvas.md tells why.
//
// Unless said otherwise, calls run on the UI thread with a started engine.

#include <obs.h>

#include <cstdint>
#include <utility>

// --- dual output and the vertical view ------------------------------------------
bool vto_is_dual_output_on();
// Switches dual output and raises the core signal "vto_dual_output(bool on)"
// on obs_get_signal_handler(). Switching on with sizes also (re)creates the
// vertical view at that base and output size, the rest taken from the main
// video; switching off removes the view. Returns false when the view could
// not be made (dual output then stays off).
bool vto_set_dual_output_on(bool on, uint32_t vertical_cx = 0, uint32_t vertical_cy = 0);

// Creates the vertical view with its own video at ovi's sizes (the frame rate
// is always the main one), replacing an earlier view. Null on failure.
obs_view_t *vto_vertical_view_add(const obs_video_info *ovi);
// True when a view was removed.
bool vto_vertical_view_remove();

// Null without a vertical view. Encoders of the vertical canvas take this.
video_t *vto_get_vertical_video_t();
// False without a vertical view; else fills ovi.
bool vto_get_vertical_video_info(obs_video_info *ovi);

// --- drawing (graphics thread) --------------------------------------------------
// Draws what the vertical canvas shows of the source: a scene or group
// through its vertical items, anything else as itself.
void vto_source_video_render_vertical(obs_source_t *source);
// Draws the source as the horizontal canvas does.
void vto_source_video_render_landscape(obs_source_t *source);
// The vertical canvas's picture at its base size, for a preview.
void vto_render_vertical_main_texture();
void vto_render_vertical_main_texture_src_color_only();
// Size of the source on the vertical canvas (a scene takes the canvas size).
uint32_t vto_source_get_vertical_width(obs_source_t *source);
uint32_t vto_source_get_vertical_height(obs_source_t *source);

// --- vertical items -------------------------------------------------------------
bool vto_is_vertical_sceneitem(obs_sceneitem_t *item);
// Adds a vertical item of the source to the scene (owned by the scene, like
// obs_scene_add). With a horizontal item, the new one takes its look and a
// place on the vertical canvas scaled from it; private settings are copied
// into the item's own. Null on failure.
obs_sceneitem_t *vto_vertical_scene_add(obs_scene_t *scene, obs_source_t *source, obs_sceneitem_t *horizontal = nullptr,
					obs_data_t *private_settings = nullptr);
// Visibility on the item's own canvas, for both kinds of item. For a vertical
// item use these, not obs_sceneitem_visible/set_visible: libobs' flag of a
// vertical item is always off.
bool vto_sceneitem_visible(obs_sceneitem_t *item);
bool vto_sceneitem_set_visible(obs_sceneitem_t *item, bool visible);

// The item's show and hide hotkeys, OBS_INVALID_HOTKEY_ID where there is none.
std::pair<obs_hotkey_id, obs_hotkey_id> vto_get_sceneitem_hotkey_ids(obs_sceneitem_t *item);
// Registers the item's hotkeys again under the scene, keeping their bindings
// (after the item moved into or out of a group).
void vto_obs_sceneitem_move_hotkeys(obs_scene_t *scene, obs_sceneitem_t *item);

// The item's state, enough to make the same vertical item again.
void vto_scene_save_item(obs_data_t *info, obs_sceneitem_t *item);
// A vertical item of the source rebuilt from a saved state. Null on failure.
obs_sceneitem_t *vto_scene_load_item(obs_scene_t *scene, obs_data_t *state, obs_source_t *source,
				     obs_sceneitem_t *horizontal = nullptr);

// --- enumerations -------------------------------------------------------------
// Every item of the scene on both canvases, bottom first, until the callback
// answers false. The items are held while the callbacks run, so a callback
// may change the scene.
void vto_scene_enum_items_all(obs_scene_t *scene, bool (*callback)(obs_scene_t *, obs_sceneitem_t *, void *),
			      void *param);
// The same for the items of a group.
void vto_sceneitem_group_enum_items_all(obs_sceneitem_t *group,
					bool (*callback)(obs_scene_t *, obs_sceneitem_t *, void *), void *param);
// The scenes made by vto_create_vertical_scene that are still alive.
void vto_enum_vertical_scenes(bool (*callback)(void *, obs_source_t *), void *param);
// Every scene and group, then the vertical scenes.
void vto_enum_all_scenes(bool (*callback)(void *, obs_source_t *), void *param);

// --- hotkeys of both canvases ---------------------------------------------------
// A vertical item's show and hide hotkeys are the layer's own, registered in
// libobs under the item's scene, so libobs' lists hold them: these walk the
// hotkeys and bindings of both canvases, with the callback contract of
// obs_enum_hotkeys / obs_enum_hotkey_bindings.
void vto_enum_hotkeys_all(obs_hotkey_enum_func func, void *data);
void vto_enum_hotkey_bindings_all(obs_hotkey_binding_enum_func func, void *data);
// Replaces the bindings of one hotkey of either canvas.
void vto_obs_hotkey_load_bindings(obs_hotkey_id id, obs_key_combination_t *combinations, size_t num);
// A show or hide hotkey of a scene item of either canvas. Any thread.
bool vto_is_sceneitem_hotkey_id(obs_hotkey_id id);
// A show or hide hotkey of a vertical item. Any thread.
bool vto_is_vertical_hotkey_id(obs_hotkey_id id);

// --- scenes of the vertical canvas --------------------------------------------
// A private scene for the vertical canvas; never listed by obs_enum_scenes
// nor saved with the collection. The caller owns the returned reference.
obs_scene_t *vto_create_vertical_scene(const char *name);
bool vto_is_vertical_scene(obs_scene_t *scene);
// Ties a vertical scene to the scene that shows it; it is given up with it.
void vto_bind_vertical_scene(obs_scene_t *parent, obs_scene_t *vertical);
// The scene a vertical scene is tied to (a new reference), or null.
obs_scene_t *vto_get_bound_scene(obs_scene_t *vertical);

// --- lookups and groups -------------------------------------------------------
// The item of the scene, or of a group in it, with that id and private
// "uuid". Borrowed, like obs_scene_find_sceneitem_by_id.
obs_sceneitem_t *vto_scene_find_sceneitem_by_id_uuid(obs_scene_t *scene, int64_t id, const char *uuid);
// The vertical group item of the scene that holds the item, or null (borrowed).
obs_sceneitem_t *vto_vertical_sceneitem_get_parent_group(obs_scene_t *scene, obs_sceneitem_t *item);
// Ungroups: the items move into the parent scene keeping their place on
// their own canvas, with their hotkeys; the group item goes.
void vto_sceneitem_group_ungroup(obs_sceneitem_t *group);
// The box of a group's items of one canvas, in the group's parent space.
// libobs sizes a group from all its items, so this is the box to show.
bool vto_sceneitem_get_canvas_box(obs_sceneitem_t *group, bool vertical, vec2 *top_left, vec2 *bottom_right);

// --- copies of scenes ---------------------------------------------------------
// obs_scene_duplicate keeping the items' private settings, so the copy's
// vertical items stay vertical (with their marks, visibility and hotkeys).
obs_scene_t *vto_scene_duplicate(obs_scene_t *scene, const char *name, enum obs_scene_duplicate_type type);

// --- transform states ---------------------------------------------------------
// libobs' transform states of the scene (obs_scene_save_transform_states),
// its "scene_uuid", and in "vto_reference_scenes" the states of the items of
// the vertical scenes its vertical items show, which libobs cannot find by
// name. The caller owns the result; null without a scene.
obs_data_t *vto_scene_save_transform_states_all(obs_scene_t *scene, bool all_items);
// Puts such a state back: libobs' part, then the vertical scenes' items.
void vto_scene_load_transform_states_all(const char *state);

// --- graphics limits ----------------------------------------------------------
// The largest texture side the renderer takes (asked of the OpenGL device
// once), 0 when it cannot tell: callers then take 16384.
uint32_t vto_texture_get_max_size();

// --- object lifetime ----------------------------------------------------------
// False once the source or scene item is destroyed (an item: once removed).
// Knows every public source, and the private ones and items this layer has
// seen (through these calls or as items of a scene it watches).
bool vto_is_alive(const void *object);

// --- diagnostics --------------------------------------------------------------
// The current call stack as text, at most depth frames.
void vto_get_func_stacks(char *buffer, size_t size, int depth);
