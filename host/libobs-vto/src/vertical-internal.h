#pragma once
// Shared by the vertical-canvas sources; callers of the library never see it.

#include <obs.h>
#include <obs.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vto::vertical {

// Private settings of a vertical item; saved with the scene by libobs itself.
inline constexpr const char *kVerticalKey = "vto.vertical";
inline constexpr const char *kVisibleKey = "vto.vertical_visible";
// Private setting of a scene made by vto_create_vertical_scene.
inline constexpr const char *kVerticalSceneKey = "vto.vertical_scene";

struct VerticalItem {
	obs_scene_t *scene = nullptr; // the scene that held it when last seen
	bool visible = false;
	// The visibility changed on an engine thread and is not yet in the item's
	// private settings (see write_pending_marks).
	bool mark_pending = false;
	obs_hotkey_pair_id pair = OBS_INVALID_HOTKEY_PAIR_ID;
	obs_hotkey_id show = OBS_INVALID_HOTKEY_ID;
	obs_hotkey_id hide = OBS_INVALID_HOTKEY_ID;
};

struct VerticalScene {
	OBSWeakSourceAutoRelease scene;
	OBSWeakSourceAutoRelease parent;
};

// What the layer knows of the running engine. Rebuilt when the engine is
// started again (tests and tools start it more than once per process): each
// engine shut down counts one generation.
//
// Lock order: view_mutex, then libobs scene locks, then items_mutex or
// info_mutex. The
// item signals arrive with the scene locked, so items_mutex is never held
// across a libobs call that locks a scene.
struct Engine {
	uint64_t generation = 0;
	signal_handler_t *core = nullptr;

	std::mutex items_mutex;
	std::unordered_map<obs_sceneitem_t *, VerticalItem> items;
	bool marks_pending = false;
	std::vector<VerticalScene> vertical_scenes;
	std::unordered_map<obs_source_t *, bool> watched; // scene sources whose signals are connected

	// Held while the view is drawn for a preview, so it is not destroyed
	// under it.
	std::mutex view_mutex;
	obs_view_t *view = nullptr;
	OBSSourceAutoRelease canvas; // the view's channel 0
	// Holds what the canvas shows as active in libobs (vertical-activity.cpp).
	OBSSourceAutoRelease activity;

	// Never held across a libobs call: callers may ask from signal handlers.
	std::mutex info_mutex;
	video_t *video = nullptr;
	obs_video_info video_info = {};
	bool has_view = false;
	// Read while drawing.
	std::atomic<uint32_t> base_cx{0};
	std::atomic<uint32_t> base_cy{0};

	std::atomic<bool> dual_output{false};

	// What each hotkey is (vertical-hotkeys.cpp), filled from libobs' list
	// when an id is missing; libobs never reuses an id within an engine.
	// Never held across a libobs call.
	std::mutex hotkey_kinds_mutex;
	std::unordered_map<obs_hotkey_id, uint8_t> hotkey_kinds;
};

// The engine state, bound to the running engine on first use after a start;
// null while no engine runs.
Engine *running_engine();
// The same where an engine must run (the caller holds a libobs object).
Engine &engine();
// True once the engine of that state is shutting down or gone.
bool engine_shut_down(const Engine &e);

bool has_vertical_mark(obs_sceneitem_t *item);
// Connects the item signals of a scene or group once.
void watch_scene(obs_source_t *scene_source);
// Reads the marks of the scene's items (and its groups') into the registry,
// hiding any vertical item that libobs was asked to show.
void adopt_scene(obs_scene_t *scene);
// Records a vertical item the layer made or rebuilt.
void remember_item(obs_sceneitem_t *item, bool visible);
// The keys bound to the show and hide hotkeys of an item.
struct HotkeyBindings {
	OBSDataArrayAutoRelease show;
	OBSDataArrayAutoRelease hide;
};

// Replaces libobs' show/hide pair of a vertical item by the layer's own,
// registered under the given scene (the item's own when null), keeping the
// bindings, or taking the given ones. Unknown libobs ids are looked up.
void take_over_hotkeys(obs_sceneitem_t *item, obs_hotkey_id libobs_show, obs_hotkey_id libobs_hide,
		       obs_scene_t *under = nullptr, const HotkeyBindings *bindings = nullptr);
HotkeyBindings hotkey_bindings(obs_sceneitem_t *item);
// libobs' own show/hide pair of an item, found by rank among the items of the
// same source in its scene.
std::pair<obs_hotkey_id, obs_hotkey_id> libobs_item_hotkeys(obs_sceneitem_t *item);
void write_visible_mark(obs_sceneitem_t *item, bool visible);
// The canvas visibility of a vertical item the registry knows changed on an
// engine thread: the registry takes it now, the private settings when
// write_pending_marks runs. True when it changed.
bool set_visible_deferred(obs_sceneitem_t *item, bool visible);
// Writes the visibility marks that engine threads left pending. Runs on the
// thread that saves (before libobs writes the items out) and in the calls
// that copy an item's settings, never on the graphics or hotkey thread.
void write_pending_marks(Engine &e);

// Raises vto_vertical_item_visible on the item's scene.
void signal_vertical_visible(obs_sceneitem_t *item, bool visible);

// The hotkey ids that exist now; diffed around a libobs call that registers.
std::vector<obs_hotkey_id> hotkey_ids();
// The first show hotkey of the list, not in before, named for the source;
// with its partner.
std::pair<obs_hotkey_id, obs_hotkey_id> new_item_hotkeys(const std::vector<obs_hotkey_id> &before,
							 const std::vector<obs_hotkey_id> &after,
							 const std::string &source_name,
							 std::vector<obs_hotkey_id> *used = nullptr);

// Items of a scene, held (bottom first).
std::vector<OBSSceneItem> scene_items(obs_scene_t *scene);
// The scene or group a source is, or null.
obs_scene_t *scene_of(obs_source_t *source);

// Drawing of the vertical canvas (graphics thread).
void render_vertical(Engine &e, obs_source_t *source, int depth);
bool visible_on_vertical(Engine &e, obs_sceneitem_t *item);
// What the horizontal canvas shows now (a new reference): its channel 0, or
// the active source of the transition there.
obs_source_t *program_source();

// The sources the vertical canvas shows, made shown, active and heard while
// the vertical view exists.
void register_activity_source();
void attach_activity(Engine &e);
void detach_activity(Engine &e);
// engine_type_data and on_shutdown go to one of the types: libobs calls
// on_shutdown(engine_type_data) when the engine shuts down.
void register_canvas_source(void *engine_type_data, void (*on_shutdown)(void *));
inline constexpr const char *kCanvasSourceId = "vto_vertical_canvas";

} // namespace vto::vertical
