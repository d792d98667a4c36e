// Vertical items: made, shown, saved and rebuilt; grouped and ungrouped.

#include "vertical-internal.h"

#include "libobs-vto/vertical-canvas.h"

#include <graphics/matrix4.h>

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace vto::vertical;

namespace {

// Represents a vertical item as an ordinary libobs item that stays hidden there, while its real
// visibility sits in the engine's registry and a private setting. New items pass through one add
// path that marks them, registers them and swaps libobs' hotkey pair for the layer's. Loading a
// saved record builds on that path, then overrides place, look, visibility and keys. Ungrouping
// repeats the same steps by hand, because libobs makes the new items itself. The order is fixed:
// hotkey ids are listed on both sides of the libobs call, and an item is remembered before its
// hotkeys are taken over.
struct NamedValue {
	const char *name;
	int value;
};

// These names are the strings that a saved item record holds; vto_scene_load_item turns them back
// into libobs values.
constexpr NamedValue kScaleFilters[] = {
	{"disable", OBS_SCALE_DISABLE},   {"point", OBS_SCALE_POINT},     {"bicubic", OBS_SCALE_BICUBIC},
	{"bilinear", OBS_SCALE_BILINEAR}, {"lanczos", OBS_SCALE_LANCZOS}, {"area", OBS_SCALE_AREA},
};
constexpr NamedValue kBlendMethods[] = {
	{"default", OBS_BLEND_METHOD_DEFAULT},
	{"srgb_off", OBS_BLEND_METHOD_SRGB_OFF},
};
constexpr NamedValue kBlendModes[] = {
	{"normal", OBS_BLEND_NORMAL}, {"additive", OBS_BLEND_ADDITIVE}, {"subtract", OBS_BLEND_SUBTRACT},
	{"screen", OBS_BLEND_SCREEN}, {"multiply", OBS_BLEND_MULTIPLY}, {"lighten", OBS_BLEND_LIGHTEN},
	{"darken", OBS_BLEND_DARKEN},
};

// Matches the exact, case-sensitive name: "bicubic" gives OBS_SCALE_BICUBIC. A null or unknown
// name gives the fallback, so a record with an unfamiliar string still loads.
template<size_t N> int value_of(const NamedValue (&table)[N], const char *name, int fallback)
{
	for (const NamedValue &entry : table)
		if (name && std::strcmp(entry.name, name) == 0)
			return entry.value;
	return fallback;
}

// A vertical twin starts where the horizontal item is, the horizontal frame
// scaled to the vertical canvas's width and centred on its height.
void place_from(obs_sceneitem_t *horizontal, obs_sceneitem_t *item)
{
	obs_transform_info info;
	obs_sceneitem_get_info(horizontal, &info);
	obs_sceneitem_crop crop;
	obs_sceneitem_get_crop(horizontal, &crop);

	obs_video_info main;
	const uint32_t vertical_cx = engine().base_cx.load();
	const uint32_t vertical_cy = engine().base_cy.load();
	// A group's child stands in the group's own space, which its group's
	// twin already maps onto the canvas: mapped again, it came out shrunk
	// twice and moved below the picture.
	obs_scene_t *holder = obs_sceneitem_get_scene(horizontal);
	// Inside a group, or while either canvas size is still zero, the numbers are copied unscaled;
	// the width check also guards the division below.
	const bool inGroup = holder && obs_scene_is_group(holder);
	if (!inGroup && vertical_cx && vertical_cy && obs_get_video_info(&main) && main.base_width) {
		// With a 1920x1080 main canvas and a 1080x1920 vertical one, k is 0.5625 and the scaled
		// frame is 607.5 high, so top is (1920 - 607.5) / 2 = 656.25. An item at (960, 540) lands
		// at (540, 960), centre to centre.
		const float k = static_cast<float>(vertical_cx) / static_cast<float>(main.base_width);
		const float top = (static_cast<float>(vertical_cy) - static_cast<float>(main.base_height) * k) / 2.0f;
		info.pos.x *= k;
		info.pos.y = info.pos.y * k + top;
		info.scale.x *= k;
		info.scale.y *= k;
		info.bounds.x *= k;
		info.bounds.y *= k;
	}
	obs_sceneitem_set_info(item, &info);
	// Crop counts source pixels, before any scaling, so it is taken over without k.
	obs_sceneitem_set_crop(item, &crop);
	obs_sceneitem_set_scale_filter(item, obs_sceneitem_get_scale_filter(horizontal));
	obs_sceneitem_set_blending_method(item, obs_sceneitem_get_blending_method(horizontal));
	obs_sceneitem_set_blending_mode(item, obs_sceneitem_get_blending_mode(horizontal));
}

// The trip through JSON gives an object that shares nothing with the original, nested objects
// included. Null gives an empty object, and the caller releases the result in both cases.
obs_data_t *copy_of(obs_data_t *data)
{
	return data ? obs_data_create_from_json(obs_data_get_json(data)) : obs_data_create();
}

// How the vertical canvas shows a group: an item of the group's source in a
// vertical scene, which a vertical item of the parent scene shows in turn.
struct VerticalGroupPath {
	OBSSceneItem group_item; // in the vertical scene
	OBSSceneItem scene_item; // in the parent scene; may be missing
};

// Finds the first vertical scene in which a vertical item shows the group's source, then looks in
// the parent for a vertical item showing that scene. An empty path means the group is on no
// vertical scene; a path without scene_item means the parent does not show that scene.
VerticalGroupPath vertical_group_path(obs_scene_t *parent, obs_source_t *group_source)
{
	struct Query {
		obs_source_t *group;
		VerticalGroupPath path;
		obs_source_t *vertical_scene = nullptr;
	} query{group_source, {}};
	vto_enum_vertical_scenes(
		[](void *param, obs_source_t *source) {
			auto *q = static_cast<Query *>(param);
			for (const OBSSceneItem &item : scene_items(obs_scene_from_source(source))) {
				if (obs_sceneitem_get_source(item) == q->group && vto_is_vertical_sceneitem(item)) {
					q->path.group_item = item.Get();
					q->vertical_scene = source;
					return false;
				}
			}
			return true;
		},
		&query);
	if (!query.vertical_scene)
		return {};
	for (const OBSSceneItem &item : scene_items(parent))
		if (obs_sceneitem_get_source(item) == query.vertical_scene && vto_is_vertical_sceneitem(item))
			query.path.scene_item = item.Get();
	return query.path;
}

// Maps an item's place from the group's inner space to the parent scene's
// space along the vertical path.
void map_along(const VerticalGroupPath &path, obs_transform_info &info)
{
	// The inner step goes first: the group item maps into the vertical scene, and the scene item
	// maps from there into the parent. Swapping them would apply the offsets in the wrong space.
	for (obs_sceneitem_t *step : {path.group_item.Get(), path.scene_item.Get()}) {
		if (!step)
			continue;
		matrix4 transform;
		obs_sceneitem_get_draw_transform(step, &transform);
		obs_transform_info step_info;
		obs_sceneitem_get_info(step, &step_info);
		vec3 pos;
		vec3_set(&pos, info.pos.x, info.pos.y, 0.0f);
		// The position takes the step's full matrix, while scale and rotation are combined
		// separately. A child scaled 2.0 in a group item at 0.5, in a scene item at 0.5, ends at
		// 0.5; rotations of 10 and 20 degrees add up to 30.
		vec3_transform(&pos, &pos, &transform);
		info.pos.x = pos.x;
		info.pos.y = pos.y;
		info.scale.x *= step_info.scale.x;
		info.scale.y *= step_info.scale.y;
		info.rot += step_info.rot;
	}
}

} // namespace

namespace vto::vertical {

void signal_vertical_visible(obs_sceneitem_t *item, bool visible)
{
	obs_scene_t *scene = obs_sceneitem_get_scene(item);
	if (!scene)
		return;
	// Declares the signal on this scene's handler if that has not happened yet; libobs drops a
	// signal that its handler does not know. Repeated calls return early.
	watch_scene(obs_scene_get_source(scene));
	// The call data lives on the stack and cannot grow, so any parameter added here must still fit
	// in the 128 bytes.
	uint8_t stack[128];
	calldata_t cd;
	calldata_init_fixed(&cd, stack, sizeof(stack));
	calldata_set_ptr(&cd, "scene", scene);
	calldata_set_ptr(&cd, "item", item);
	calldata_set_bool(&cd, "visible", visible);
	signal_handler_signal(obs_source_get_signal_handler(obs_scene_get_source(scene)), "vto_vertical_item_visible",
			      &cd);
}

} // namespace vto::vertical

// Reads the mark in the private settings, not the registry, so it also answers for items that no
// one has adopted yet. Null is not vertical.
bool vto_is_vertical_sceneitem(obs_sceneitem_t *item)
{
	return has_vertical_mark(item);
}

// The scene owns the returned item; the caller gets a plain pointer. Null comes back for a missing
// scene or source, or when libobs refuses the add.
obs_sceneitem_t *vto_vertical_scene_add(obs_scene_t *scene, obs_source_t *source, obs_sceneitem_t *horizontal,
					obs_data_t *private_settings)
{
	if (!scene || !source)
		return nullptr;
	// Connected before the add, so that the item's later removal reaches on_item_remove, which
	// drops its registry entry and its hotkey pair.
	watch_scene(obs_scene_get_source(scene));
	// Adding an item makes libobs register a show/hide pair without returning its ids. The
	// difference between this list and the one taken afterwards reveals them.
	const std::vector<obs_hotkey_id> before = hotkey_ids();
	struct Add {
		obs_source_t *source;
		obs_sceneitem_t *item;
	} add{source, nullptr};
	// Added and hidden under the scene's lock: no frame of the horizontal
	// canvas ever draws it.
	obs_scene_atomic_update(
		scene,
		[](void *param, obs_scene_t *locked) {
			auto *a = static_cast<Add *>(param);
			a->item = obs_scene_add(locked, a->source);
			if (a->item)
				obs_sceneitem_set_visible(a->item, false);
		},
		&add);
	if (!add.item)
		return nullptr;
	const std::vector<obs_hotkey_id> after = hotkey_ids();

	{
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(add.item);
		if (private_settings)
			obs_data_apply(settings, private_settings);
		// Set after the given settings are applied, so that a value in them cannot unmark the
		// item. The visibility mark is overwritten below for the same reason: a new item starts
		// visible.
		obs_data_set_bool(settings, kVerticalKey, true);
	}
	if (horizontal)
		place_from(horizontal, add.item);
	remember_item(add.item, true);
	write_visible_mark(add.item, true);
	// If no new pair turns up, both ids are invalid and take_over_hotkeys falls back to finding
	// the pair by rank.
	const auto [show, hide] = new_item_hotkeys(before, after, obs_source_get_name(source));
	take_over_hotkeys(add.item, show, hide);
	return add.item;
}

// For a vertical item libobs' own flag says nothing, as it is kept hidden there. The registry is
// asked first because the private setting can lag behind a change made on an engine thread; the
// setting answers for an item not yet registered.
bool vto_sceneitem_visible(obs_sceneitem_t *item)
{
	if (!item)
		return false;
	if (!has_vertical_mark(item))
		return obs_sceneitem_visible(item);
	Engine &e = engine();
	{
		std::lock_guard lock(e.items_mutex);
		auto found = e.items.find(item);
		if (found != e.items.end())
			return found->second.visible;
	}
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return obs_data_get_bool(settings, kVisibleKey);
}

// Returns whether the visibility changed. For a vertical item this writes the private settings at
// once, so graphics and hotkey threads use set_visible_deferred instead.
bool vto_sceneitem_set_visible(obs_sceneitem_t *item, bool visible)
{
	if (!item)
		return false;
	if (!has_vertical_mark(item))
		return obs_sceneitem_set_visible(item, visible);
	Engine &e = engine();
	bool changed;
	{
		std::lock_guard lock(e.items_mutex);
		auto found = e.items.find(item);
		if (found == e.items.end()) {
			// An unregistered item counts as changed, whatever its setting said. The scene is
			// recorded so that on_source_destroy can find the entry.
			VerticalItem &state = e.items[item];
			state.scene = obs_sceneitem_get_scene(item);
			state.visible = visible;
			changed = true;
		} else {
			changed = found->second.visible != visible;
			found->second.visible = visible;
			// The mark is written directly below, so nothing is left for write_pending_marks to do
			// for this item.
			found->second.mark_pending = false;
		}
	}
	write_visible_mark(item, visible);
	// Raised after the lock is released: a listener that calls vto_sceneitem_visible takes
	// items_mutex again, and that mutex is not recursive.
	if (changed)
		signal_vertical_visible(item, visible);
	return changed;
}

// A vertical item's ids come from the registry, a horizontal item's from its rank among libobs'
// pairs. Both ids are invalid when no pair is known.
std::pair<obs_hotkey_id, obs_hotkey_id> vto_get_sceneitem_hotkey_ids(obs_sceneitem_t *item)
{
	if (!item)
		return {OBS_INVALID_HOTKEY_ID, OBS_INVALID_HOTKEY_ID};
	if (has_vertical_mark(item)) {
		Engine &e = engine();
		std::lock_guard lock(e.items_mutex);
		auto found = e.items.find(item);
		if (found != e.items.end())
			return {found->second.show, found->second.hide};
		return {OBS_INVALID_HOTKEY_ID, OBS_INVALID_HOTKEY_ID};
	}
	return libobs_item_hotkeys(item);
}

void vto_obs_sceneitem_move_hotkeys(obs_scene_t *scene, obs_sceneitem_t *item)
{
	// libobs' own pair of a horizontal item works wherever it is registered;
	// only the layer's pairs follow the item.
	if (!scene || !item || !has_vertical_mark(item))
		return;
	// The invalid ids passed below are placeholders: take_over_hotkeys finds the item's present
	// pair, saves its keys, registers a new pair under this scene and loads the keys there. The
	// item's hotkey ids change, so ids fetched earlier are stale.
	watch_scene(obs_scene_get_source(scene));
	take_over_hotkeys(item, OBS_INVALID_HOTKEY_ID, OBS_INVALID_HOTKEY_ID, scene);
}

void vto_scene_save_item(obs_data_t *info, obs_sceneitem_t *item)
{
	if (!info || !item)
		return;
	// Comes before any settings are read, so the record does not hold a visibility that an engine
	// thread has since changed.
	write_pending_marks(engine());
	OBSDataArrayAutoRelease array = obs_data_array_create();
	obs_sceneitem_save(item, array);
	OBSDataAutoRelease saved = obs_data_array_item(array, 0);
	if (!saved)
		return;
	// Merged into the caller's object: keys already there stay unless the record has the same
	// ones.
	obs_data_apply(info, saved);
	// libobs puts the item's live settings object in the record.
	OBSDataAutoRelease live = obs_sceneitem_get_private_settings(item);
	// Copied so that later changes to the item do not alter the record.
	OBSDataAutoRelease copy = copy_of(live);
	obs_data_set_obj(info, "private_settings", copy);
	// Replaces the value libobs saved, which for a vertical item is its hidden state.
	obs_data_set_bool(info, "visible", vto_sceneitem_visible(item));
	obs_data_set_bool(info, "vertical", vto_is_vertical_sceneitem(item));
	// libobs keeps an item's keys with its scene, not in its record.
	const HotkeyBindings keys = hotkey_bindings(item);
	OBSDataAutoRelease hotkeys = obs_data_create();
	if (keys.show)
		obs_data_set_array(hotkeys, "show", keys.show);
	if (keys.hide)
		obs_data_set_array(hotkeys, "hide", keys.hide);
	obs_data_set_obj(info, "hotkeys", hotkeys);
}

// Rebuilds an item from a record such as vto_scene_save_item fills. The add starts it from the
// horizontal item's place, if one is given, and the record then overrides that.
obs_sceneitem_t *vto_scene_load_item(obs_scene_t *scene, obs_data_t *state, obs_source_t *source,
				     obs_sceneitem_t *horizontal)
{
	if (!scene || !state || !source)
		return nullptr;
	OBSDataAutoRelease saved_settings = obs_data_get_obj(state, "private_settings");
	OBSDataAutoRelease settings = copy_of(saved_settings);
	obs_sceneitem_t *item = vto_vertical_scene_add(scene, source, horizontal, settings);
	if (!item)
		return nullptr;

	obs_transform_info info;
	// Read back first so that a field absent from the record keeps the value the item already has.
	obs_sceneitem_get_info(item, &info);
	if (obs_data_has_user_value(state, "pos"))
		obs_data_get_vec2(state, "pos", &info.pos);
	if (obs_data_has_user_value(state, "scale"))
		obs_data_get_vec2(state, "scale", &info.scale);
	if (obs_data_has_user_value(state, "bounds"))
		obs_data_get_vec2(state, "bounds", &info.bounds);
	if (obs_data_has_user_value(state, "rot"))
		info.rot = static_cast<float>(obs_data_get_double(state, "rot"));
	if (obs_data_has_user_value(state, "align"))
		info.alignment = static_cast<uint32_t>(obs_data_get_int(state, "align"));
	if (obs_data_has_user_value(state, "bounds_type"))
		info.bounds_type = static_cast<obs_bounds_type>(obs_data_get_int(state, "bounds_type"));
	if (obs_data_has_user_value(state, "bounds_align"))
		info.bounds_alignment = static_cast<uint32_t>(obs_data_get_int(state, "bounds_align"));
	obs_sceneitem_set_info(item, &info);

	// Read without asking whether the fields exist: an absent one counts as 0.
	obs_sceneitem_crop crop = {static_cast<int>(obs_data_get_int(state, "crop_left")),
				   static_cast<int>(obs_data_get_int(state, "crop_top")),
				   static_cast<int>(obs_data_get_int(state, "crop_right")),
				   static_cast<int>(obs_data_get_int(state, "crop_bottom"))};
	obs_sceneitem_set_crop(item, &crop);
	if (obs_data_has_user_value(state, "scale_filter"))
		obs_sceneitem_set_scale_filter(
			item, static_cast<obs_scale_type>(value_of(
				      kScaleFilters, obs_data_get_string(state, "scale_filter"), OBS_SCALE_DISABLE)));
	if (obs_data_has_user_value(state, "blend_method"))
		obs_sceneitem_set_blending_method(
			item,
			static_cast<obs_blending_method>(value_of(
				kBlendMethods, obs_data_get_string(state, "blend_method"), OBS_BLEND_METHOD_DEFAULT)));
	if (obs_data_has_user_value(state, "blend_type"))
		obs_sceneitem_set_blending_mode(
			item, static_cast<obs_blending_type>(value_of(
				      kBlendModes, obs_data_get_string(state, "blend_type"), OBS_BLEND_NORMAL)));
	obs_sceneitem_set_locked(item, obs_data_get_bool(state, "locked"));
	// A record that says nothing of visibility gives a visible item.
	const bool visible = obs_data_has_user_value(state, "visible") ? obs_data_get_bool(state, "visible") : true;
	vto_sceneitem_set_visible(item, visible);

	OBSDataAutoRelease hotkeys = obs_data_get_obj(state, "hotkeys");
	// Asked only now, because the add registered a fresh pair. Without saved arrays, the pair
	// keeps the keys it got at registration.
	const auto [show, hide] = vto_get_sceneitem_hotkey_ids(item);
	OBSDataArrayAutoRelease show_keys = obs_data_get_array(hotkeys, "show");
	OBSDataArrayAutoRelease hide_keys = obs_data_get_array(hotkeys, "hide");
	if (show_keys && show != OBS_INVALID_HOTKEY_ID)
		obs_hotkey_load(show, show_keys);
	if (hide_keys && hide != OBS_INVALID_HOTKEY_ID)
		obs_hotkey_load(hide, hide_keys);
	return item;
}

// Searches depth first, entering each group right after checking the group item itself. The
// returned pointer carries no reference of its own.
obs_sceneitem_t *vto_scene_find_sceneitem_by_id_uuid(obs_scene_t *scene, int64_t id, const char *uuid)
{
	if (!scene)
		return nullptr;
	const std::string_view wanted = uuid ? uuid : "";
	// Both id and uuid must agree, because ids are counted per scene and a group's child can share
	// one with an item outside. A null uuid matches an item that has none.
	for (const OBSSceneItem &item : scene_items(scene)) {
		if (obs_sceneitem_get_id(item) == id) {
			OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
			const char *own = obs_data_get_string(settings, "uuid");
			if (wanted == std::string_view(own ? own : ""))
				return item;
		}
		if (obs_sceneitem_is_group(item)) {
			obs_sceneitem_t *inner =
				vto_scene_find_sceneitem_by_id_uuid(obs_sceneitem_group_get_scene(item), id, uuid);
			if (inner)
				return inner;
		}
	}
	return nullptr;
}

obs_sceneitem_t *vto_vertical_sceneitem_get_parent_group(obs_scene_t *scene, obs_sceneitem_t *item)
{
	if (!scene || !item)
		return nullptr;
	// A group's horizontal and vertical items share one inner scene, so the child's holder matches
	// both. The vertical one wins wherever it stands in the order; otherwise the first horizontal
	// one is returned. An item directly in the scene matches no group and gives null.
	obs_scene_t *holder = obs_sceneitem_get_scene(item);
	obs_sceneitem_t *horizontal_group = nullptr;
	for (const OBSSceneItem &group : scene_items(scene)) {
		if (!obs_sceneitem_is_group(group) || obs_sceneitem_group_get_scene(group) != holder)
			continue;
		if (vto_is_vertical_sceneitem(group))
			return group;
		if (!horizontal_group)
			horizontal_group = group;
	}
	return horizontal_group;
}

void vto_sceneitem_group_ungroup(obs_sceneitem_t *group)
{
	if (!group || !obs_sceneitem_is_group(group))
		return;
	OBSScene parent = obs_sceneitem_get_scene(group);
	obs_source_t *group_source = obs_sceneitem_get_source(group);
	// The children's settings are copied below and must already hold their latest visibility.
	write_pending_marks(engine());

	struct Child {
		bool vertical;
		bool visible;
		obs_transform_info info;
		std::string name;
		OBSDataAutoRelease settings;
		// The layer's pair goes with the old item: its keys are kept here.
		HotkeyBindings keys;
	};
	// Everything needed from the children is gathered before the ungroup, since libobs replaces
	// them with new items in the parent.
	std::vector<Child> children;
	for (const OBSSceneItem &item : scene_items(obs_sceneitem_group_get_scene(group))) {
		Child child{vto_is_vertical_sceneitem(item),
			    vto_sceneitem_visible(item),
			    {},
			    obs_source_get_name(obs_sceneitem_get_source(item)),
			    nullptr,
			    {}};
		obs_sceneitem_get_info(item, &child.info);
		OBSDataAutoRelease live = obs_sceneitem_get_private_settings(item);
		child.settings = copy_of(live);
		if (child.vertical)
			child.keys = hotkey_bindings(item);
		children.push_back(std::move(child));
	}

	// libobs puts the group's horizontal place on every child; a vertical
	// child takes the place the vertical canvas showed it at instead.
	const VerticalGroupPath path = vertical_group_path(parent, group_source);

	// These references also keep the old items' addresses from being reused, so the pointer
	// comparison below cannot mistake a new item for an old one.
	std::vector<OBSSceneItem> before_items = scene_items(parent);
	const std::vector<obs_hotkey_id> before_keys = hotkey_ids();
	obs_sceneitem_group_ungroup(group);
	const std::vector<obs_hotkey_id> after_keys = hotkey_ids();

	std::vector<OBSSceneItem> made;
	for (const OBSSceneItem &item : scene_items(parent)) {
		const bool old = std::any_of(before_items.begin(), before_items.end(),
					     [&](const OBSSceneItem &o) { return o.Get() == item.Get(); });
		if (!old)
			made.push_back(item);
	}
	// Old and new items are paired by position, which means nothing when the counts differ. The
	// scene is then adopted by whatever marks its items carry.
	if (made.size() != children.size()) {
		blog(LOG_WARNING, "[vertical canvas] ungroup: %zu items made for %zu children", made.size(),
		     children.size());
		adopt_scene(parent);
		return;
	}
	// Two vertical children of one source have new pairs of the same name. With show ids 41 and
	// 43, the first child takes 41 and the list makes the second skip to 43.
	std::vector<obs_hotkey_id> used;
	for (size_t i = 0; i < made.size(); i++) {
		Child &child = children[i];
		if (!child.vertical)
			continue;
		obs_sceneitem_t *item = made[i];
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
		obs_data_apply(settings, child.settings);
		// Hidden before it is registered, so that the horizontal canvas does not go on drawing it.
		if (obs_sceneitem_visible(item))
			obs_sceneitem_set_visible(item, false);
		// Starts from the place recorded inside the group, not from the one libobs has just
		// computed. With no vertical path, libobs' place stands.
		if (path.group_item) {
			obs_transform_info info = child.info;
			map_along(path, info);
			obs_sceneitem_set_info(item, &info);
		}
		remember_item(item, child.visible);
		write_visible_mark(item, child.visible);
		const auto [show, hide] = new_item_hotkeys(before_keys, after_keys, child.name, &used);
		// The new item has no earlier layer pair to save keys from, so the child's recorded keys
		// are handed over. The null scene means the item's own.
		take_over_hotkeys(item, show, hide, nullptr, &child.keys);
	}
}

// Gives the box around the group's children of one canvas, in the space of the scene that holds
// the group. Hidden children count too. When it returns false, both outputs are left untouched.
bool vto_sceneitem_get_canvas_box(obs_sceneitem_t *group, bool vertical, vec2 *top_left, vec2 *bottom_right)
{
	if (!group || !obs_sceneitem_is_group(group) || !top_left || !bottom_right)
		return false;
	matrix4 to_parent;
	obs_sceneitem_get_draw_transform(group, &to_parent);
	bool any = false;
	for (const OBSSceneItem &item : scene_items(obs_sceneitem_group_get_scene(group))) {
		if (vto_is_vertical_sceneitem(item) != vertical)
			continue;
		matrix4 box;
		obs_sceneitem_get_box_transform(item, &box);
		// The box matrix maps the unit square onto the item. All four corners are needed, because
		// on a rotated or flipped item (0, 0) need not be the top left.
		for (const auto &[x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}) {
			vec3 corner;
			vec3_set(&corner, x, y, 0.0f);
			vec3_transform(&corner, &corner, &box);
			vec3_transform(&corner, &corner, &to_parent);
			// The first corner seeds both outputs; starting from zero would stretch the box to the
			// origin. Corners at (100, 50) and (300, 150) thus give exactly that box.
			if (!any) {
				vec2_set(top_left, corner.x, corner.y);
				vec2_set(bottom_right, corner.x, corner.y);
				any = true;
			} else {
				top_left->x = std::min(top_left->x, corner.x);
				top_left->y = std::min(top_left->y, corner.y);
				bottom_right->x = std::max(bottom_right->x, corner.x);
				bottom_right->y = std::max(bottom_right->y, corner.y);
			}
		}
	}
	return any;
}
