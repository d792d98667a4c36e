#include "importers.hpp"

// This engine's own collection format, taken as it stands.

namespace {

bool studio_document(const nlohmann::json &doc)
{
	const auto present = [&](const char *key) { return doc.contains(key) && !doc[key].is_null(); };
	return doc.is_object() && present("sources") && present("name") && present("current_scene");
}

} // namespace

bool StudioImporter::Accepts(const std::string &path)
{
	return studio_document(importer_files::ReadJson(path));
}

std::string StudioImporter::CollectionName(const std::string &path)
{
	const nlohmann::json doc = importer_files::ReadJson(path);
	return doc.is_object() && doc.contains("name") && doc["name"].is_string() ? doc["name"].get<std::string>()
										  : std::string();
}

ImportResult StudioImporter::Convert(const std::string &path, std::string &name, nlohmann::json &result)
{
	nlohmann::json doc = importer_files::ReadJson(path);
	if (!doc.is_object())
		return ImportResult::ConversionFailed;
	if (!studio_document(doc))
		return ImportResult::NotRecognised;
	doc["name"] = name.empty() ? std::string("RUZ Orirav Import") : name;
	result = std::move(doc);
	return ImportResult::Success;
}

std::vector<std::string> StudioImporter::FindCollectionFiles()
{
	return importer_files::ListFiles(importer_files::ConfigFolder("ruz-orirav/basic/scenes/"), ".json", true);
}
