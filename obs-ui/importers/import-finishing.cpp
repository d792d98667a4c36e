/*
 * Adapts a translated collection document to this machine, working on it in place.
 * FinishImportedCollection measures the nesting, then rewrites the sources whose kind has another
 * id here, and last walks the whole document for relative paths. Each path is checked against the
 * folder of the imported file and left as written when it does not lie inside. The sources step
 * also repairs shapes: afterwards the document is an object, "sources" an array and each source's
 * "settings" an object.
 */
#include "importers.hpp"

#include "log/log-wrappers.hpp"
#include "scene-template-nodes.hpp"

#include <obs.h>
#include <util/platform.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

namespace {

constexpr const char *k_import_finishing_module = "importers";

// Choices that name a device, display or window of the machine the
// collection came from; here they would pick something else or nothing.
const std::map<std::string, std::vector<const char *>> &import_foreign_choices()
{
	static const std::map<std::string, std::vector<const char *>> keys{
		{"wasapi_input_capture", {"device_id"}},
		{"wasapi_output_capture", {"device_id"}},
		{"coreaudio_input_capture", {"device_id"}},
		{"coreaudio_output_capture", {"device_id"}},
		{"av_capture_input", {"device", "device_name"}},
		{"monitor_capture", {"monitor", "monitor_id"}},
		{"window_capture", {"window"}},
	};
	return keys;
}

// Called only for a source whose id changes, so a kind that is already this system's keeps its
// device choice. The lookup goes by the old id, whose settings these still are.
nlohmann::json import_settings_through_template_table(const std::string &id, nlohmann::json settings)
{
	const auto foreign = import_foreign_choices().find(id);
	if (foreign != import_foreign_choices().end())
		for (const char *key : foreign->second)
			settings.erase(key);
	// nlohmann and Qt share no JSON type, so the settings cross as text both ways. If the way back
	// fails to parse, the result is a discarded value, which the caller replaces with an empty
	// object.
	const QJsonObject in = QJsonDocument::fromJson(QByteArray::fromStdString(settings.dump())).object();
	const QJsonObject out = SceneTemplateNodes::settingsHere(QString::fromStdString(id), in);
	return nlohmann::json::parse(QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString(), nullptr, false);
}

// Measured without recursion: the document may be nested without end.
bool import_depth_within(const nlohmann::json &doc, size_t limit)
{
	// Each entry carries its own depth; the document is at 1 and scalars are not counted.
	// {"a":{"b":[]}} reaches depth 3, so it passes a limit of 3 and fails a limit of 2.
	std::vector<std::pair<const nlohmann::json *, size_t>> pending{{&doc, 1}};
	while (!pending.empty()) {
		const auto [value, depth] = pending.back();
		pending.pop_back();
		if (!value->is_structured())
			continue;
		if (depth > limit)
			return false;
		for (const auto &child : *value)
			pending.emplace_back(&child, depth + 1);
	}
	return true;
}

void import_resolve_paths(nlohmann::json &value, const std::string &folder, bool inSettings)
{
	const auto resolveOne = [&](nlohmann::json &member, bool pathLike, bool childInSettings) {
		if (member.is_string()) {
			const std::string &text = member.get_ref<const std::string &>();
			if (pathLike && text.size() >= 2 && text[0] == '.' && text[1] == '/')
				member = ResolveInFolder(text, folder);
		} else if (member.is_structured()) {
			import_resolve_paths(member, folder, childInSettings);
		}
	};
	if (value.is_object()) {
		for (auto it = value.begin(); it != value.end(); ++it) {
			// A name, the scenes and transition picked by name, or a text on
			// screen that starts with "./" is what the user typed, not a file.
			const std::string &key = it.key();
			const bool pathLike = key != "name" && key != "current_scene" &&
					      key != "current_program_scene" && key != "current_transition" &&
					      !(inSettings && key == "text");
			// Only direct members of a "settings" object get inSettings, so
			// {"settings":{"text":"./hi"}} keeps its text.
			resolveOne(it.value(), pathLike, it.key() == "settings");
		}
	} else if (value.is_array()) {
		for (auto &element : value)
			resolveOne(element, true, false);
	}
}

} // namespace

void TranslatePlatformSources(nlohmann::json &doc)
{
	if (!doc.is_object())
		doc = nlohmann::json::object();
	// A copy that replaces the member at the end; a missing or non-array "sources" becomes an
	// empty array.
	nlohmann::json sources =
		doc.contains("sources") && doc["sources"].is_array() ? doc["sources"] : nlohmann::json::array();
	std::set<std::string> keptLogged;
	for (auto &element : sources) {
		if (!element.is_object())
			element = nlohmann::json::object();
		nlohmann::json settings = element.contains("settings") && element["settings"].is_object()
						  ? element["settings"]
						  : nlohmann::json::object();
		const std::string id = importer_files::Text(importer_files::Member(element, "id"));
		if (id == "game_capture" || id == "syphon-input") {
			// insert reports true just for the first source of a kind, so ten game captures write
			// one log line.
			if (keptLogged.insert(id).second)
				log_info(false, k_import_finishing_module, __FILE__, __LINE__,
					 "imported source kind %s has no module here; its sources are kept",
					 id.c_str());
		} else if (!id.empty()) {
			const std::string here =
				SceneTemplateNodes::sourceIdHere(QString::fromStdString(id)).toStdString();
			if (here != id) {
				settings = import_settings_through_template_table(id, std::move(settings));
				if (!settings.is_object())
					settings = nlohmann::json::object();
				// libobs asserts on a kind it does not know.
				const char *versioned = obs_source_get_display_name(here.c_str())
								? obs_get_latest_input_type_id(here.c_str())
								: nullptr;
				// versioned_id falls back to the plain id when libobs has no such kind.
				element["id"] = here;
				element["versioned_id"] = versioned ? std::string(versioned) : here;
			}
		}
		element["settings"] = std::move(settings);
	}
	doc["sources"] = std::move(sources);
}

void ResolveRelativePaths(nlohmann::json &value, const std::string &folder)
{
	import_resolve_paths(value, folder, false);
}

std::string ResolveInFolder(const std::string &relative, const std::string &folder)
{
	char absFolder[512];
	std::string prefix;
	if (os_get_abs_path(folder.c_str(), absFolder, sizeof(absFolder)) > 0)
		prefix = absFolder;
	char absPath[512];
	// The leading "." stands for the folder; links and ".." are resolved,
	// so whatever leads out of the folder stays as written.
	const std::string joined = folder + relative.substr(1);
	if (os_get_abs_path(joined.c_str(), absPath, sizeof(absPath)) == 0)
		return relative;
	const std::string path = absPath;
	const char separator = QDir::separator().toLatin1();
	// A prefix match alone would let a sibling folder through. With prefix "/home/u/col",
	// "/home/u/col/a.png" has the separator at index 11 and is taken, while "/home/u/col2/a.png"
	// has "2" there and stays relative.
	if (prefix.empty() || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
	    path[prefix.size()] != separator)
		return relative;
	return path;
}

bool FinishImportedCollection(nlohmann::json &doc, const std::string &path)
{
	// Has to come first: import_resolve_paths calls itself for every level, so endless nesting
	// could exhaust the stack.
	if (!import_depth_within(doc, k_import_max_depth)) {
		log_warn(false, k_import_finishing_module, __FILE__, __LINE__,
			 "import: the collection nests deeper than %zu levels", k_import_max_depth);
		return false;
	}
	TranslatePlatformSources(doc);
	// Paths come second, so values the settings table wrote are resolved too.
	ResolveRelativePaths(doc, importer_files::FolderOf(path));
	return true;
}
