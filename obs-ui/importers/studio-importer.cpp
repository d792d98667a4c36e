/*
 * Recognises a scene collection by three keys of its JSON and hands the document on unchanged
 * except for its name. Translate fills the result with the parsed file; Convert leaves the work to
 * the base class and then sets the name. Nothing is kept between calls, so each one reads the file
 * afresh.
 */
#include "importers.hpp"

#include <util/platform.h>

// This engine's own collection format, taken as it stands.

namespace {

bool studio_document(const nlohmann::json &doc)
{
	// A key that holds null counts as absent.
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

ImportResult StudioImporter::Translate(const std::string &path, std::string &, nlohmann::json &result)
{
	if (!os_file_exists(path.c_str()))
		return ImportResult::FileNotFound;
	if (!Accepts(path))
		return ImportResult::NotRecognised;
	// Read again: the file may have changed since it was recognised.
	nlohmann::json doc = importer_files::ReadJson(path);
	if (!studio_document(doc))
		return ImportResult::ConversionFailed;
	// Assigned only here, so the failure returns above leave the caller's result as it was.
	result = std::move(doc);
	return ImportResult::Success;
}

ImportResult StudioImporter::Convert(const std::string &path, std::string &name, nlohmann::json &result)
{
	const ImportResult converted = Importer::Convert(path, name, result);
	// Set after the base call, because the document still carries the name it was saved under.
	if (converted == ImportResult::Success)
		result["name"] = name.empty() ? std::string("RUZ Orirav Import") : name;
	return converted;
}

std::vector<std::string> StudioImporter::FindCollectionFiles()
{
	return importer_files::ListFiles(importer_files::ConfigFolder("ruz-orirav/basic/scenes/"), ".json", true);
}
