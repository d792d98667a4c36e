#include "importers.hpp"

#include <sstream>

bool XSplitImporter::Accepts(const std::string &path)
{
	std::istringstream in(importer_files::ReadWhole(path));
	std::string line;
	while (std::getline(in, line)) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (line.rfind("<?xml", 0) == 0)
			continue;
		return line.rfind("<configuration", 0) == 0;
	}
	return false;
}

std::string XSplitImporter::CollectionName(const std::string &)
{
	return "XSplit Import";
}

ImportResult XSplitImporter::Convert(const std::string &path, std::string &name, nlohmann::json &)
{
	if (importer_files::ReadWhole(path).empty())
		return ImportResult::CannotRead;
	if (name.empty())
		name = "XSplit Import";
	// TODO(XSplitImporter): convert the XSplit presentation
	return ImportResult::ConversionFailed;
}

std::vector<std::string> XSplitImporter::FindCollectionFiles()
{
	// XSplit keeps its presentation in a Windows-only program-data folder.
	return {};
}
