// What the layer keeps of vertical items and scenes, and the engine signals
// that keep it true.

#include "vertical-internal.h"

#include "libobs-vto/vertical-canvas.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace vto::vertical {
namespace {

std::mutex g_bind_mutex;
std::atomic<Engine *> g_engine{nullptr};
// Engines shut down so far. libobs frees its source types' data at shutdown:
// that is where the count goes up, so a state is never taken for a later
// engine's, whatever addresses libobs reuses.
std::atomic<uint64_t> g_generation{0};

// Asked on libobs' own proc handler: only the engine that the state was bound
// to answers, and only with that state.
constexpr const char *kEngineProc = "vto_vertical_engine";

struct HotkeyInfo {
	obs_hotkey_id id;
	std::string name;
	obs_hotkey_id partner;
	void *registerer;
};

// The hotkeys of those names, by id. A collection has thousands of hotkeys
// and an item is added often: only the few that match are copied.
std::vector<HotkeyInfo> hotkeys_named(std::initializer_list<std::string_view> names)
{
	struct Query {
		std::initializer_list<std::string_view> names;
		std::vector<HotkeyInfo> keys;
	} query{names, {}};
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *key) {
			auto *q = static_cast<Query *>(param);
			const char *name = obs_hotkey_get_name(key);
			const std::string_view own = name ? name : "";
			if (std::find(q->names.begin(), q->names.end(), own) != q->names.end())
				q->keys.push_back({id, std::string(own), obs_hotkey_get_pair_partner_id(key),
						   obs_hotkey_get_registerer(key)});
			return true;
		},
		&query);
	std::sort(query.keys.begin(), query.keys.end(),
		  [](const HotkeyInfo &a, const HotkeyInfo &b) { return a.id < b.id; });
	return query.keys;
}

bool listed(const std::vector<obs_hotkey_id> &sorted, obs_hotkey_id id)
{
	return std::binary_search(sorted.begin(), sorted.end(), id);
}

void on_item_add(void *, calldata_t *cd)
{
	auto *item = static_cast<obs_sceneitem_t *>(calldata_ptr(cd, "item"));
	if (item && obs_sceneitem_is_group(item))
		watch_scene(obs_sceneitem_get_source(item));
}

void on_item_remove(void *, calldata_t *cd)
{
	auto *item = static_cast<obs_sceneitem_t *>(calldata_ptr(cd, "item"));
	Engine &e = engine();
	obs_hotkey_pair_id pair = OBS_INVALID_HOTKEY_PAIR_ID;
	{
		std::lock_guard lock(e.items_mutex);
		auto found = e.items.find(item);
		if (found == e.items.end())
			return;
		pair = found->second.pair;
		e.items.erase(found);
	}
	// The pair's callbacks point at the item, which goes after this signal.
	if (pair != OBS_INVALID_HOTKEY_PAIR_ID)
		obs_hotkey_pair_unregister(pair);
}

bool is_scene_source(obs_source_t *source)
{
	return source && (obs_scene_from_source(source) || obs_group_from_source(source));
}

void on_source_create(void *, calldata_t *cd)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(cd, "source"));
	if (is_scene_source(source))
		watch_scene(source);
}

void on_source_load(void *, calldata_t *cd)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(cd, "source"));
	if (is_scene_source(source))
		adopt_scene(scene_of(source));
}

void on_source_destroy(void *, calldata_t *cd)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(cd, "source"));
	Engine &e = engine();
	std::lock_guard lock(e.items_mutex);
	e.watched.erase(source);
	// A source outliving the engine (its destroy queue drains after
	// shutdown) has a type id libobs already freed: only the type, a
	// plain value, is safe to read before we know it is a scene.
	if (obs_source_get_type(source) != OBS_SOURCE_TYPE_SCENE)
		return;
	obs_scene_t *scene = scene_of(source);
	if (!scene)
		return;
	std::erase_if(e.items, [scene](const auto &entry) { return entry.second.scene == scene; });
}

void on_source_save(void *, calldata_t *)
{
	if (Engine *e = running_engine())
		write_pending_marks(*e);
}

// A vertical item shown through libobs' own call (obs_sceneitem_set_visible,
// a libobs hotkey) would be drawn on the horizontal canvas. This runs on the
// graphics thread just before each canvas is drawn, so the horizontal one
// never sees it: the show becomes the item's vertical visibility.
void guard_vertical_items(void *param, uint32_t, uint32_t)
{
	Engine &e = *static_cast<Engine *>(param);
	std::vector<OBSSceneItem> shown;
	{
		std::lock_guard lock(e.items_mutex);
		for (const auto &[item, state] : e.items)
			if (obs_sceneitem_visible(item))
				shown.emplace_back(item);
	}
	for (const OBSSceneItem &item : shown) {
		obs_sceneitem_set_visible(item, false);
		// The UI thread reads and saves the private settings: they are
		// written later, by the thread that saves.
		set_visible_deferred(item, true);
	}
}

void engine_proc(void *data, calldata_t *cd)
{
	calldata_set_ptr(cd, "engine", data);
}

bool bound_to_running_engine(Engine *e)
{
	uint8_t stack[64];
	calldata_t cd;
	calldata_init_fixed(&cd, stack, sizeof(stack));
	return proc_handler_call(obs_get_proc_handler(), kEngineProc, &cd) && calldata_ptr(&cd, "engine") == e;
}

void on_engine_shutdown(void *type_data)
{
	// Also called when a registration is refused; then it is not our engine
	// that ends, and the count for a later one is not touched.
	uint64_t generation = static_cast<Engine *>(type_data)->generation;
	g_generation.compare_exchange_strong(generation, generation + 1);
}

void bind(Engine &e)
{
	e.core = obs_get_signal_handler();
	proc_handler_add(obs_get_proc_handler(), "void vto_vertical_engine(out ptr engine)", engine_proc, &e);
	signal_handler_add(e.core, "void vto_dual_output(bool on)");
	signal_handler_connect(e.core, "source_create", on_source_create, nullptr);
	signal_handler_connect(e.core, "source_load", on_source_load, nullptr);
	signal_handler_connect(e.core, "source_save", on_source_save, nullptr);
	obs_add_main_render_callback(guard_vertical_items, &e);
	register_canvas_source(&e, on_engine_shutdown);
	register_activity_source();
}

void watch_existing_scenes()
{
	obs_enum_all_sources(
		[](void *, obs_source_t *source) {
			if (is_scene_source(source)) {
				watch_scene(source);
				adopt_scene(scene_of(source));
			}
			return true;
		},
		nullptr);
}

} // namespace

obs_scene_t *scene_of(obs_source_t *source)
{
	obs_scene_t *scene = obs_scene_from_source(source);
	return scene ? scene : obs_group_from_source(source);
}

Engine *running_engine()
{
	if (!obs_initialized())
		return nullptr;
	Engine *current = g_engine.load(std::memory_order_acquire);
	if (current && current->generation == g_generation.load(std::memory_order_acquire))
		return current;
	bool fresh = false;
	{
		std::lock_guard lock(g_bind_mutex);
		current = g_engine.load();
		const uint64_t generation = g_generation.load();
		// An engine that is shutting down still answers with its own state
		// until it is gone; callbacks run on it till then.
		if (current && current->generation != generation && !bound_to_running_engine(current))
			current = nullptr;
		if (!current) {
			// The previous engine's objects died with it: the old state is
			// left as it is, never released into the new engine.
			current = new Engine;
			current->generation = generation;
			bind(*current);
			g_engine.store(current, std::memory_order_release);
			fresh = true;
		}
	}
	if (fresh)
		watch_existing_scenes();
	return current;
}

bool engine_shut_down(const Engine &e)
{
	return e.generation != g_generation.load();
}

Engine &engine()
{
	Engine *e = running_engine();
	if (!e) {
		blog(LOG_ERROR, "[vertical canvas] used without a running engine");
		std::abort();
	}
	return *e;
}

bool has_vertical_mark(obs_sceneitem_t *item)
{
	if (!item)
		return false;
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return obs_data_get_bool(settings, kVerticalKey);
}

void write_visible_mark(obs_sceneitem_t *item, bool visible)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	obs_data_set_bool(settings, kVisibleKey, visible);
}

bool set_visible_deferred(obs_sceneitem_t *item, bool visible)
{
	Engine &e = engine();
	std::lock_guard lock(e.items_mutex);
	// An item removed meanwhile has left the registry and stays out of it.
	auto found = e.items.find(item);
	if (found == e.items.end())
		return false;
	VerticalItem &state = found->second;
	const bool changed = state.visible != visible;
	state.visible = visible;
	state.mark_pending = true;
	e.marks_pending = true;
	return changed;
}

void write_pending_marks(Engine &e)
{
	std::vector<std::pair<OBSSceneItem, bool>> marks;
	{
		std::lock_guard lock(e.items_mutex);
		if (!e.marks_pending)
			return;
		e.marks_pending = false;
		for (auto &[item, state] : e.items) {
			if (!state.mark_pending)
				continue;
			state.mark_pending = false;
			marks.emplace_back(item, state.visible);
		}
	}
	for (const auto &[item, visible] : marks)
		write_visible_mark(item, visible);
}

void watch_scene(obs_source_t *scene_source)
{
	Engine &e = engine();
	{
		std::lock_guard lock(e.items_mutex);
		if (!e.watched.emplace(scene_source, true).second)
			return;
	}
	signal_handler_t *handler = obs_source_get_signal_handler(scene_source);
	signal_handler_add(handler, "void vto_vertical_item_visible(ptr scene, ptr item, bool visible)");
	signal_handler_connect(handler, "item_add", on_item_add, nullptr);
	signal_handler_connect(handler, "item_remove", on_item_remove, nullptr);
	// The scene's own signal: libobs tells the engine's handler nothing of a
	// private scene, such as a vertical one, that ends.
	signal_handler_connect(handler, "destroy", on_source_destroy, nullptr);
}

std::vector<OBSSceneItem> scene_items(obs_scene_t *scene)
{
	std::vector<OBSSceneItem> items;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&items);
	return items;
}

void remember_item(obs_sceneitem_t *item, bool visible)
{
	Engine &e = engine();
	std::lock_guard lock(e.items_mutex);
	VerticalItem &state = e.items[item];
	state.scene = obs_sceneitem_get_scene(item);
	state.visible = visible;
}

std::vector<obs_hotkey_id> hotkey_ids()
{
	std::vector<obs_hotkey_id> ids;
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *) {
			static_cast<std::vector<obs_hotkey_id> *>(param)->push_back(id);
			return true;
		},
		&ids);
	std::sort(ids.begin(), ids.end());
	return ids;
}

std::pair<obs_hotkey_id, obs_hotkey_id> new_item_hotkeys(const std::vector<obs_hotkey_id> &before,
							 const std::vector<obs_hotkey_id> &after,
							 const std::string &source_name,
							 std::vector<obs_hotkey_id> *used)
{
	const std::string show_name = "libobs.show_scene_item." + source_name;
	for (const HotkeyInfo &key : hotkeys_named({show_name})) {
		if (!listed(after, key.id) || listed(before, key.id))
			continue;
		if (used) {
			if (std::find(used->begin(), used->end(), key.id) != used->end())
				continue;
			used->push_back(key.id);
		}
		return {key.id, key.partner};
	}
	return {OBS_INVALID_HOTKEY_ID, OBS_INVALID_HOTKEY_ID};
}

namespace {

// On libobs' hotkey thread: the private settings wait for the saving thread.
bool press_visible(obs_sceneitem_t *item, bool visible, bool pressed)
{
	if (!pressed || vto_sceneitem_visible(item) == visible)
		return false;
	const bool changed = set_visible_deferred(item, visible);
	if (changed)
		signal_vertical_visible(item, visible);
	return changed;
}

bool show_hotkey(void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed)
{
	return press_visible(static_cast<obs_sceneitem_t *>(data), true, pressed);
}

bool hide_hotkey(void *data, obs_hotkey_pair_id, obs_hotkey_t *, bool pressed)
{
	return press_visible(static_cast<obs_sceneitem_t *>(data), false, pressed);
}

} // namespace

// libobs' pairs of the items of one source in a scene, in the order the items
// were made; without a record of which is whose, rank is what ties them.
std::pair<obs_hotkey_id, obs_hotkey_id> libobs_item_hotkeys(obs_sceneitem_t *item)
{
	obs_scene_t *scene = obs_sceneitem_get_scene(item);
	obs_source_t *source = obs_sceneitem_get_source(item);
	if (!scene || !source)
		return {OBS_INVALID_HOTKEY_ID, OBS_INVALID_HOTKEY_ID};
	std::vector<obs_sceneitem_t *> same;
	{
		Engine &e = engine();
		std::vector<OBSSceneItem> items = scene_items(scene);
		std::lock_guard lock(e.items_mutex);
		for (const OBSSceneItem &other : items) {
			auto found = e.items.find(other.Get());
			const bool taken_over =
				found != e.items.end() && found->second.pair != OBS_INVALID_HOTKEY_PAIR_ID;
			if (obs_sceneitem_get_source(other) == source && !taken_over)
				same.push_back(other.Get());
		}
	}
	std::sort(same.begin(), same.end(), [](obs_sceneitem_t *a, obs_sceneitem_t *b) {
		return obs_sceneitem_get_id(a) < obs_sceneitem_get_id(b);
	});
	const auto rank = std::find(same.begin(), same.end(), item) - same.begin();

	OBSWeakSourceAutoRelease registerer = obs_source_get_weak_source(obs_scene_get_source(scene));
	const std::string show_name = std::string("libobs.show_scene_item.") + obs_source_get_name(source);
	std::vector<HotkeyInfo> shows;
	for (const HotkeyInfo &key : hotkeys_named({show_name}))
		if (key.registerer == registerer.Get())
			shows.push_back(key);
	if (shows.size() != same.size() || rank >= static_cast<long>(shows.size()))
		return {OBS_INVALID_HOTKEY_ID, OBS_INVALID_HOTKEY_ID};
	return {shows[rank].id, shows[rank].partner};
}

HotkeyBindings hotkey_bindings(obs_sceneitem_t *item)
{
	const auto [show, hide] = vto_get_sceneitem_hotkey_ids(item);
	HotkeyBindings bindings;
	if (show != OBS_INVALID_HOTKEY_ID)
		bindings.show = obs_hotkey_save(show);
	if (hide != OBS_INVALID_HOTKEY_ID)
		bindings.hide = obs_hotkey_save(hide);
	return bindings;
}

void take_over_hotkeys(obs_sceneitem_t *item, obs_hotkey_id libobs_show, obs_hotkey_id libobs_hide, obs_scene_t *under,
		       const HotkeyBindings *bindings)
{
	Engine &e = engine();
	obs_hotkey_pair_id old_pair = OBS_INVALID_HOTKEY_PAIR_ID;
	OBSDataArrayAutoRelease show_bindings, hide_bindings;
	{
		std::lock_guard lock(e.items_mutex);
		auto found = e.items.find(item);
		if (found != e.items.end() && found->second.pair != OBS_INVALID_HOTKEY_PAIR_ID) {
			old_pair = found->second.pair;
			libobs_show = found->second.show;
			libobs_hide = found->second.hide;
		}
	}
	if (old_pair == OBS_INVALID_HOTKEY_PAIR_ID && libobs_show == OBS_INVALID_HOTKEY_ID)
		std::tie(libobs_show, libobs_hide) = libobs_item_hotkeys(item);
	// Only the layer's own pair carries keys over. libobs names an item's pair
	// after its source, so what libobs loaded into a vertical item's pair are
	// the keys saved for the horizontal item of that source; the layer's own
	// keys come back by their name when the pair is registered below.
	if (old_pair != OBS_INVALID_HOTKEY_PAIR_ID) {
		if (libobs_show != OBS_INVALID_HOTKEY_ID)
			show_bindings = obs_hotkey_save(libobs_show);
		if (libobs_hide != OBS_INVALID_HOTKEY_ID)
			hide_bindings = obs_hotkey_save(libobs_hide);
		obs_hotkey_pair_unregister(old_pair);
	} else {
		if (libobs_show != OBS_INVALID_HOTKEY_ID)
			obs_hotkey_unregister(libobs_show);
		if (libobs_hide != OBS_INVALID_HOTKEY_ID)
			obs_hotkey_unregister(libobs_hide);
	}

	obs_scene_t *scene = under ? under : obs_sceneitem_get_scene(item);
	const std::string name = obs_source_get_name(obs_sceneitem_get_source(item));
	const std::string show_name = "vto.show_vertical_item." + name;
	const std::string hide_name = "vto.hide_vertical_item." + name;
	const std::vector<obs_hotkey_id> before = hotkey_ids();
	const obs_hotkey_pair_id pair = obs_hotkey_pair_register_source(
		obs_scene_get_source(scene), show_name.c_str(), ("Show '" + name + "' on the vertical canvas").c_str(),
		hide_name.c_str(), ("Hide '" + name + "' on the vertical canvas").c_str(), show_hotkey, hide_hotkey,
		item, item);
	obs_hotkey_id show = OBS_INVALID_HOTKEY_ID, hide = OBS_INVALID_HOTKEY_ID;
	for (const HotkeyInfo &key : hotkeys_named({show_name, hide_name})) {
		if (listed(before, key.id))
			continue;
		if (key.name == show_name)
			show = key.id;
		else
			hide = key.id;
	}
	obs_data_array_t *show_keys = bindings && bindings->show ? bindings->show.Get() : show_bindings.Get();
	obs_data_array_t *hide_keys = bindings && bindings->hide ? bindings->hide.Get() : hide_bindings.Get();
	if (show_keys && show != OBS_INVALID_HOTKEY_ID)
		obs_hotkey_load(show, show_keys);
	if (hide_keys && hide != OBS_INVALID_HOTKEY_ID)
		obs_hotkey_load(hide, hide_keys);

	std::lock_guard lock(e.items_mutex);
	VerticalItem &state = e.items[item];
	state.scene = obs_sceneitem_get_scene(item);
	state.pair = pair;
	state.show = show;
	state.hide = hide;
}

void adopt_scene(obs_scene_t *scene)
{
	if (!scene)
		return;
	for (const OBSSceneItem &item : scene_items(scene)) {
		if (obs_sceneitem_is_group(item)) {
			watch_scene(obs_sceneitem_get_source(item));
			adopt_scene(obs_sceneitem_group_get_scene(item));
		}
		if (!has_vertical_mark(item))
			continue;
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
		bool visible = obs_data_get_bool(settings, kVisibleKey);
		if (obs_sceneitem_visible(item)) {
			obs_sceneitem_set_visible(item, false);
			visible = true;
			write_visible_mark(item, true);
		}
		remember_item(item, visible);
		bool has_pair;
		{
			Engine &e = engine();
			std::lock_guard lock(e.items_mutex);
			has_pair = e.items[item.Get()].pair != OBS_INVALID_HOTKEY_PAIR_ID;
		}
		if (!has_pair)
			take_over_hotkeys(item, OBS_INVALID_HOTKEY_ID, OBS_INVALID_HOTKEY_ID);
	}
}

} // namespace vto::vertical
