// The hotkeys of both canvases, and which of them belong to scene items.

#include "vertical-internal.h"

#include "libobs-vto/vertical-canvas.h"

#include <string_view>

namespace vto::vertical {
namespace {

enum HotkeyKind : uint8_t {
	kOtherHotkey = 0,
	kItemHotkey = 1,
	kVerticalItemHotkey = 3,
};

// libobs names an item's pair after its source; the layer names a vertical
// item's pair the same way under its own prefix (take_over_hotkeys).
HotkeyKind kind_of(obs_hotkey_t *key)
{
	if (obs_hotkey_get_registerer_type(key) != OBS_HOTKEY_REGISTERER_SOURCE)
		return kOtherHotkey;
	const char *raw = obs_hotkey_get_name(key);
	const std::string_view name = raw ? raw : "";
	if (name.starts_with("vto.show_vertical_item.") || name.starts_with("vto.hide_vertical_item."))
		return kVerticalItemHotkey;
	if (name.starts_with("libobs.show_scene_item.") || name.starts_with("libobs.hide_scene_item."))
		return kItemHotkey;
	return kOtherHotkey;
}

// A page asks for every hotkey of a collection in turn: one walk of libobs'
// list answers them all, and only an id registered since walks again.
HotkeyKind hotkey_kind(obs_hotkey_id id)
{
	Engine *e = running_engine();
	if (!e || id == OBS_INVALID_HOTKEY_ID)
		return kOtherHotkey;
	{
		std::lock_guard lock(e->hotkey_kinds_mutex);
		auto found = e->hotkey_kinds.find(id);
		if (found != e->hotkey_kinds.end())
			return static_cast<HotkeyKind>(found->second);
	}
	std::unordered_map<obs_hotkey_id, uint8_t> kinds;
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id key_id, obs_hotkey_t *key) {
			(*static_cast<std::unordered_map<obs_hotkey_id, uint8_t> *>(param))[key_id] = kind_of(key);
			return true;
		},
		&kinds);
	auto found = kinds.find(id);
	const HotkeyKind kind = found == kinds.end() ? kOtherHotkey : static_cast<HotkeyKind>(found->second);
	std::lock_guard lock(e->hotkey_kinds_mutex);
	e->hotkey_kinds.swap(kinds);
	return kind;
}

} // namespace
} // namespace vto::vertical

void vto_enum_hotkeys_all(obs_hotkey_enum_func func, void *data)
{
	if (obs_initialized() && func)
		obs_enum_hotkeys(func, data);
}

void vto_enum_hotkey_bindings_all(obs_hotkey_binding_enum_func func, void *data)
{
	if (obs_initialized() && func)
		obs_enum_hotkey_bindings(func, data);
}

void vto_obs_hotkey_load_bindings(obs_hotkey_id id, obs_key_combination_t *combinations, size_t num)
{
	if (obs_initialized())
		obs_hotkey_load_bindings(id, combinations, num);
}

bool vto_is_sceneitem_hotkey_id(obs_hotkey_id id)
{
	return vto::vertical::hotkey_kind(id) != vto::vertical::kOtherHotkey;
}

bool vto_is_vertical_hotkey_id(obs_hotkey_id id)
{
	return vto::vertical::hotkey_kind(id) == vto::vertical::kVerticalItemHotkey;
}
