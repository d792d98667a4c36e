#pragma once
// Importers of other programs' scene collections, in one process-wide
// registry that owns them.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class Importer {
public:
	virtual ~Importer() = default;
	virtual std::string ProgramName() { return "Null"; }
	// 0 success, 1 file not found, 2 not recognised, 3 cannot be read,
	// 4 cannot be parsed, 5 no importer for the program.
	virtual int ImportCollection(const std::string &path, std::string &name, nlohmann::json &result) = 0;
	virtual bool CanImport(const std::string &path) = 0;
	virtual std::string CollectionName(const std::string &path) = 0;
	virtual std::vector<std::string> FindCollections() { return {}; }
};

// Drops every registered importer and registers them anew.
void register_importers();
const std::vector<std::unique_ptr<Importer>> &registered_importers();
