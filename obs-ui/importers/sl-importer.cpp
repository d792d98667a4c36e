/*
 * Reads a Streamlabs scene collection and rebuilds it as an OBS document. sl_translate adds
 * sources and then scenes to one growing list, which hands out unique names and remembers which
 * name belongs to which Streamlabs id. Scene items refer to their sources by id, so the list turns
 * those ids into names. Transitions and the current scene follow, and the collection's name comes
 * from the caller or from the manifest beside the file.
 */
#include "importers.hpp"

#include <util/platform.h>

#include <unordered_map>
#include <unordered_set>

namespace {

constexpr const char *k_sl_unknown = "Unknown Streamlabs Import";

std::string sl_name_from_manifest(const std::string &path)
{
	const size_t slash = path.find_last_of('/');
	// The manifest is looked for beside the collection: "/c/ab.json" leads to "/c/manifest.json"
	// and the id "ab".
	const std::string manifest =
		(slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "manifest.json";
	if (!os_file_exists(manifest.c_str()))
		return k_sl_unknown;
	const nlohmann::json doc = importer_files::ReadJson(manifest);
	// A manifest that does not parse gives an empty name, unlike a missing one; sl_translate then
	// puts in its own default.
	if (!doc.is_object())
		return {};
	const std::string id = importer_files::BaseName(path);
	if (doc.contains("collections") && doc["collections"].is_array()) {
		for (const auto &entry : doc["collections"]) {
			// Each test guards the next: value() throws on a non-object, and [] on a const object
			// requires the key to exist.
			if (entry.is_object() && entry.value("id", nlohmann::json()).is_string() &&
			    entry["id"].get<std::string>() == id && entry.contains("name") && entry["name"].is_string())
				return entry["name"].get<std::string>();
		}
	}
	return k_sl_unknown;
}

// The output list as it grows, with the lookups the translation makes in it.
class SLOutputList {
public:
	nlohmann::json items = nlohmann::json::array();

	bool hasName(const std::string &name) const { return names.count(name) != 0; }
	// Counts up from the requested name: with "Cam" and "Cam(1)" taken, "Cam" becomes "Cam(2)".
	// The result is not reserved until append stores it.
	std::string unique(const std::string &name) const
	{
		if (!hasName(name))
			return name;
		for (int n = 1;; ++n) {
			std::string candidate = name + "(" + std::to_string(n) + ")";
			if (!hasName(candidate))
				return candidate;
		}
	}
	const std::string *nameOfId(const std::string &id) const
	{
		const auto it = byId.find(id);
		return it == byId.end() ? nullptr : &it->second;
	}
	void append(nlohmann::json object)
	{
		const std::string name = importer_files::Text(importer_files::Member(object, "name"));
		names.insert(name);
		// emplace keeps what is there, so for a repeated sl_id the earliest object is the one
		// found.
		byId.emplace(importer_files::Text(importer_files::Member(object, "sl_id")), name);
		items.push_back(std::move(object));
	}

private:
	std::unordered_set<std::string> names;
	std::unordered_map<std::string, std::string> byId;
};

using importer_files::Member;
using importer_files::Text;

nlohmann::json sl_filters(const nlohmann::json &node)
{
	nlohmann::json filters = nlohmann::json::array();
	const nlohmann::json &items = Member(Member(node, "filters"), "items");
	if (items.is_array())
		for (const auto &filter : items) {
			if (!filter.is_object())
				continue;
			nlohmann::json copy = filter;
			// The filter's kind stands in "type" and is written over its "id"; the other members
			// come along unchanged.
			copy["id"] = Text(Member(filter, "type"));
			filters.push_back(std::move(copy));
		}
	return filters;
}

nlohmann::json sl_hotkeys_of(const nlohmann::json &node, const std::string &suffix)
{
	nlohmann::json hotkeys = nlohmann::json::object();
	TranslateSLHotkeys(hotkeys, Member(Member(node, "hotkeys"), "items"), suffix);
	return hotkeys;
}

void sl_screen_capture(nlohmann::json &settings, std::string &kind)
{
	const std::string list = Text(Member(settings, "capture_source_list"));
	// "monitor:1" splits into the capture "monitor" and the display "1". Without a colon find
	// gives npos, and substr then takes the whole text.
	const size_t colon = list.find(':');
	const std::string capture = list.substr(0, colon);
	if (capture == "game") {
		kind = "game_capture";
	} else if (capture == "monitor") {
		kind = "monitor_capture";
		// Without a number the first display is meant.
		settings["monitor"] = colon == std::string::npos ? std::string("0") : list.substr(colon + 1);
	} else if (capture == "window") {
		kind = "window_capture";
		settings["cursor"] = Member(settings, "capture_cursor");
		settings["window"] = Text(Member(settings, "capture_window_line"));
		settings["capture_cursor"] = nullptr;
	}
	// These members are set to null, not erased, so they exist afterwards even where they were
	// absent.
	for (const char *key : {"auto_capture_rules_path", "auto_placeholder_image", "auto_placeholder_message",
				"capture_source_list", "capture_window_line"})
		settings[key] = nullptr;
}

std::string sl_resolve_source_name(const nlohmann::json &scenes, const SLOutputList &out, const std::string &id)
{
	// Sources and earlier scenes are already in the list. A scene can also hold one that comes
	// later, so the raw scenes are searched next, and the name is worked out from those taken so
	// far. No match gives an empty name.
	if (const std::string *name = out.nameOfId(id))
		return *name;
	if (scenes.is_array())
		for (const auto &scene : scenes)
			if (Text(Member(scene, "id")) == id)
				return out.unique(Text(Member(scene, "name")));
	return {};
}

nlohmann::json sl_translate(const nlohmann::json &root, const std::string &name)
{
	// Sources go in before scenes, since scene items look them up by id. The order also settles
	// name clashes: a scene "Main" beside a source "Main" becomes "Main(1)".
	SLOutputList out;
	const nlohmann::json &sources = Member(Member(root, "sources"), "items");
	if (sources.is_array())
		for (const auto &source : sources) {
			nlohmann::json settings = Member(source, "settings").is_object() ? Member(source, "settings")
											 : nlohmann::json::object();
			std::string kind = Text(Member(source, "type"));
			if (kind == "screen_capture")
				sl_screen_capture(settings, kind);
			// A sec of 1 and an nsec of 500000000 give 1500000000; missing parts count as 0.
			const nlohmann::json &offset = Member(source, "syncOffset");
			// Offsets beyond 32 bits are written whole.
			const auto sync = (long long)(importer_files::Real(Member(offset, "nsec")) +
						      importer_files::Real(Member(offset, "sec")) * 1000000000.0);
			out.append({{"filters", sl_filters(source)},
				    {"hotkeys", sl_hotkeys_of(source, {})},
				    {"id", kind},
				    {"sl_id", Text(Member(source, "id"))},
				    {"settings", std::move(settings)},
				    {"sync", sync},
				    {"volume", importer_files::Real(Member(source, "volume"))},
				    {"muted", importer_files::Flag(Member(source, "muted"))},
				    {"name", out.unique(Text(Member(source, "name")))},
				    {"monitoring_type", importer_files::Integer(Member(source, "monitoringType"))}});
		}

	std::string currentScene;
	const nlohmann::json &scenes = Member(Member(root, "scenes"), "items");
	if (scenes.is_array())
		for (const auto &scene : scenes) {
			const std::string sceneName = out.unique(Text(Member(scene, "name")));
			// The first scene with a non-empty name becomes the current one.
			if (currentScene.empty())
				currentScene = sceneName;
			nlohmann::json hotkeys = sl_hotkeys_of(scene, {});
			nlohmann::json items = nlohmann::json::array();
			const nlohmann::json &sceneItems = Member(Member(scene, "sceneItems"), "items");
			if (sceneItems.is_array())
				for (const auto &item : sceneItems) {
					const std::string sourceName =
						sl_resolve_source_name(scenes, out, Text(Member(item, "sourceId")));
					TranslateSLHotkeys(hotkeys, Member(Member(item, "hotkeys"), "items"),
							   sourceName);
					const nlohmann::json &crop = Member(item, "crop");
					// items.size() is read before the push, so the ids run 0, 1, 2.
					items.push_back(
						{{"name", sourceName},
						 {"id", items.size()},
						 {"pos", {{"x", Member(item, "x")}, {"y", Member(item, "y")}}},
						 {"scale",
						  {{"x", Member(item, "scaleX")}, {"y", Member(item, "scaleY")}}},
						 {"rot", Member(item, "rotation")},
						 {"visible", Member(item, "visible")},
						 {"crop_top", Member(crop, "top")},
						 {"crop_bottom", Member(crop, "bottom")},
						 {"crop_left", Member(crop, "left")},
						 {"crop_right", Member(crop, "right")}});
				}
			// Taken before items is moved away. Three items have the ids 0 to 2 and a counter of
			// 3.
			const size_t count = items.size();
			out.append({{"filters", sl_filters(scene)},
				    {"hotkeys", std::move(hotkeys)},
				    {"id", "scene"},
				    {"sl_id", Text(Member(scene, "id"))},
				    {"settings", {{"items", std::move(items)}, {"id_counter", count}}},
				    {"volume", 1.0},
				    {"name", sceneName},
				    {"private_settings", nlohmann::json::object()}});
		}

	nlohmann::json transitions = nlohmann::json::array();
	std::string currentTransition;
	const std::string defaultTransition = Text(Member(Member(root, "transitions"), "defaultTransitionId"));
	const nlohmann::json &studioTransitions = Member(Member(root, "transitions"), "transitions");
	if (studioTransitions.is_array())
		for (const auto &transition : studioTransitions) {
			const std::string transitionName = Text(Member(transition, "name"));
			// The name stays empty when no id matches; with several matches the last one counts.
			if (Text(Member(transition, "id")) == defaultTransition)
				currentTransition = transitionName;
			transitions.push_back({{"id", Member(transition, "type")},
					       {"settings", Member(transition, "settings")},
					       {"name", transitionName},
					       {"duration", importer_files::Integer(Member(transition, "duration"))}});
		}

	return {{"sources", std::move(out.items)},
		{"transitions", std::move(transitions)},
		{"current_scene", currentScene},
		{"current_program_scene", currentScene},
		{"current_transition", currentTransition},
		{"name", name.empty() ? std::string("Streamlabs Import") : name}};
}

} // namespace

bool SLImporter::Accepts(const std::string &path)
{
	const nlohmann::json doc = importer_files::ReadJson(path);
	// A file that does not parse yields discarded JSON, which is no object, so it is refused
	// without an exception.
	return doc.is_object() && doc.contains("nodeType") && doc["nodeType"] == "RootNode";
}

std::string SLImporter::CollectionName(const std::string &path)
{
	return sl_name_from_manifest(path);
}

ImportResult SLImporter::Translate(const std::string &path, std::string &name, nlohmann::json &result)
{
	const nlohmann::json root = importer_files::ReadJson(path);
	// Tested again because ImportCollectionAs gets here without calling Accepts.
	if (!root.is_object() || Text(Member(root, "nodeType")) != "RootNode")
		return ImportResult::ConversionFailed;
	nlohmann::json doc = sl_translate(root, name.empty() ? sl_name_from_manifest(path) : name);
	result = std::move(doc);
	return ImportResult::Success;
}

std::vector<std::string> SLImporter::FindCollectionFiles()
{
	// manifest.json shares the folder and the extension but is no collection. If the config path
	// cannot be built, the folder is empty and so is the list.
	return importer_files::ListFiles(importer_files::ConfigFolder("slobs-client/SceneCollections/"), ".json", false,
					 "manifest.json");
}
