#include "importers.hpp"

#include <fstream>

bool ClassicImporter::Accepts(const std::string &path)
{
	static const std::string header = "scenes : {\r\n";
	std::ifstream in(path, std::ios::binary);
	std::string start(header.size(), '\0');
	return in.read(start.data(), std::streamsize(start.size())) && start == header;
}

std::string ClassicImporter::CollectionName(const std::string &path)
{
	return importer_files::BaseName(path);
}

ImportResult ClassicImporter::Convert(const std::string &path, std::string &name, nlohmann::json &)
{
	if (importer_files::ReadWhole(path).empty())
		return ImportResult::CannotRead;
	if (name.empty())
		name = importer_files::BaseName(path);
	// TODO(ClassicImporter): convert the classic text configuration
	return ImportResult::ConversionFailed;
}

std::vector<std::string> ClassicImporter::FindCollectionFiles()
{
	// The classic program kept its collections in a Windows-only folder.
	return {};
}
