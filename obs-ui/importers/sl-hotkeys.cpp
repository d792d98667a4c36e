/*
 * Turns Streamlabs hotkey lists into entries of an OBS hotkey object, using fixed tables and a few
 * prefix rules. TranslateSLHotkeys takes one action at a time, translates the key of each binding,
 * drops bindings that have no key and stores the rest under the translated action name. The same
 * target object can be passed in again, so several lists gather in it.
 */
#include "importers.hpp"

#include <map>

using importer_files::Member;
using importer_files::Text;

std::string TranslateSLHotkeyName(const nlohmann::json &hotkey, const std::string &suffix)
{
	static const std::map<std::string, std::string> names{
		{"SWITCH_TO_SCENE", "OBSBasic.SelectScene"}, {"TOGGLE_MUTE", "libobs.mute"},
		{"TOGGLE_UNMUTE", "libobs.unmute"},          {"PUSH_TO_MUTE", "libobs.push-to-mute"},
		{"PUSH_TO_TALK", "libobs.push-to-talk"},     {"GAME_CAPTURE_HOTKEY_START", "hotkey_start"},
		{"GAME_CAPTURE_HOTKEY_STOP", "hotkey_stop"},
	};
	const std::string action = Text(Member(hotkey, "actionName"));
	// Visibility belongs to one scene item, so the suffix completes the name: "Cam" gives
	// "libobs.show_scene_item.Cam". Actions found in the table ignore the suffix.
	if (action == "TOGGLE_SOURCE_VISIBILITY_SHOW")
		return "libobs.show_scene_item." + suffix;
	if (action == "TOGGLE_SOURCE_VISIBILITY_HIDE")
		return "libobs.hide_scene_item." + suffix;
	const auto it = names.find(action);
	return it == names.end() ? std::string() : it->second;
}

std::string TranslateSLKeyName(const std::string &key)
{
	static const std::map<std::string, std::string> keys{
		{"Backquote", "OBS_KEY_ASCIITILDE"},
		{"Backspace", "OBS_KEY_BACKSPACE"},
		{"Tab", "OBS_KEY_TAB"},
		{"Space", "OBS_KEY_SPACE"},
		{"Period", "OBS_KEY_PERIOD"},
		{"Slash", "OBS_KEY_SLASH"},
		{"Backslash", "OBS_KEY_BACKSLASH"},
		{"Minus", "OBS_KEY_MINUS"},
		{"Comma", "OBS_KEY_COMMA"},
		{"Plus", "OBS_KEY_PLUS"},
		{"Quote", "OBS_KEY_APOSTROPHE"},
		{"Semicolon", "OBS_KEY_SEMICOLON"},
		{"NumpadSubtract", "OBS_KEY_NUMMINUS"},
		{"NumpadAdd", "OBS_KEY_NUMPLUS"},
		{"NumpadDecimal", "OBS_KEY_NUMPERIOD"},
		{"NumpadDivide", "OBS_KEY_NUMSLASH"},
		{"NumpadMultiply", "OBS_KEY_NUMASTERISK"},
		{"Enter", "OBS_KEY_RETURN"},
		{"CapsLock", "OBS_KEY_CAPSLOCK"},
		{"NumLock", "OBS_KEY_NUMLOCK"},
		{"ScrollLock", "OBS_KEY_SCROLLLOCK"},
		{"Pause", "OBS_KEY_PAUSE"},
		{"Insert", "OBS_KEY_INSERT"},
		{"Home", "OBS_KEY_HOME"},
		{"End", "OBS_KEY_END"},
		{"Escape", "OBS_KEY_ESCAPE"},
		{"Delete", "OBS_KEY_DELETE"},
		{"ArrowUp", "OBS_KEY_UP"},
		{"ArrowDown", "OBS_KEY_DOWN"},
		{"ArrowLeft", "OBS_KEY_LEFT"},
		{"ArrowRight", "OBS_KEY_RIGHT"},
		{"PageUp", "OBS_KEY_PAGEUP"},
		{"PageDown", "OBS_KEY_PAGEDOWN"},
		{"BracketLeft", "OBS_KEY_BRACKETLEFT"},
		{"BracketRight", "OBS_KEY_BRACKETRIGHT"},
	};
	const auto startsWith = [&](const char *prefix) { return key.rfind(prefix, 0) == 0; };
	if (key.empty())
		return "IGNORE";
	// Seven characters leave one after the prefix: "Numpad5" becomes "OBS_KEY_NUM5", while
	// "NumpadAdd" goes on to the table.
	if (startsWith("Numpad") && key.size() == 7)
		return "OBS_KEY_NUM" + key.substr(6);
	if (startsWith("Key"))
		return "OBS_KEY_" + key.substr(3);
	if (startsWith("Digit"))
		return "OBS_KEY_" + key.substr(5);
	// At most three characters, so "F5" and "F12" become "OBS_KEY_F5" and "OBS_KEY_F12".
	if (startsWith("F") && key.size() < 4)
		return "OBS_KEY_" + key;
	const auto it = keys.find(key);
	return it == keys.end() ? std::string() : it->second;
}

void TranslateSLHotkeys(nlohmann::json &hotkeys, const nlohmann::json &list, const std::string &suffix)
{
	// An existing object keeps its entries; anything else is replaced, since indexing by name
	// needs an object.
	if (!hotkeys.is_object())
		hotkeys = nlohmann::json::object();
	if (!list.is_array())
		return;
	for (const auto &hotkey : list) {
		nlohmann::json bindings = nlohmann::json::array();
		const nlohmann::json &studioBindings = Member(hotkey, "bindings");
		if (studioBindings.is_array()) {
			for (const auto &binding : studioBindings) {
				const std::string key = TranslateSLKeyName(Text(Member(binding, "key")));
				if (key == "IGNORE")
					continue;
				const nlohmann::json &modifiers = Member(binding, "modifiers");
				// Modifier values are copied as they stand, null when missing; "meta" becomes
				// "command".
				bindings.push_back({{"key", key},
						    {"control", Member(modifiers, "ctrl")},
						    {"shift", Member(modifiers, "shift")},
						    {"command", Member(modifiers, "meta")},
						    {"alt", Member(modifiers, "alt")}});
			}
		}
		// Written even when no binding was kept, as an empty array; a repeated name replaces the
		// earlier entry.
		hotkeys[TranslateSLHotkeyName(hotkey, suffix)] = std::move(bindings);
	}
}
