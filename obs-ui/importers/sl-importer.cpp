#include "importers.hpp"

#include <util/platform.h>

namespace {

constexpr const char *k_sl_unknown = "Unknown Streamlabs Import";

std::string sl_name_from_manifest(const std::string &path)
{
	const size_t slash = path.find_last_of('/');
	const std::string manifest =
		(slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "manifest.json";
	if (!os_file_exists(manifest.c_str()))
		return k_sl_unknown;
	const nlohmann::json doc = importer_files::ReadJson(manifest);
	if (!doc.is_object())
		return {};
	const std::string id = importer_files::BaseName(path);
	if (doc.contains("collections") && doc["collections"].is_array()) {
		for (const auto &entry : doc["collections"]) {
			if (entry.is_object() && entry.value("id", nlohmann::json()).is_string() &&
			    entry["id"].get<std::string>() == id && entry.contains("name") && entry["name"].is_string())
				return entry["name"].get<std::string>();
		}
	}
	return k_sl_unknown;
}

} // namespace

bool SLImporter::Accepts(const std::string &path)
{
	const nlohmann::json doc = importer_files::ReadJson(path);
	return doc.is_object() && doc.contains("nodeType") && doc["nodeType"] == "RootNode";
}

std::string SLImporter::CollectionName(const std::string &path)
{
	return sl_name_from_manifest(path);
}

ImportResult SLImporter::Convert(const std::string &path, std::string &, nlohmann::json &)
{
	if (!Accepts(path))
		return ImportResult::ConversionFailed;
	// TODO(SLImporter): translate the Streamlabs collection
	return ImportResult::ConversionFailed;
}

std::vector<std::string> SLImporter::FindCollectionFiles()
{
	return importer_files::ListFiles(importer_files::ConfigFolder("slobs-client/SceneCollections/"), ".json", false,
					 "manifest.json");
}
