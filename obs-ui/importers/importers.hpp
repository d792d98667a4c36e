#pragma once
// Importers of other programs' scene collections, in one process-wide
// registry that owns them. The free functions search it in its order.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

enum class ImportResult : int {
	Success = 0,
	FileNotFound = 1,
	NotRecognised = 2,
	CannotRead = 3,
	ConversionFailed = 4,
	NoImporter = 5,
};

class Importer {
public:
	virtual ~Importer() = default;
	// "Null" stands for no program throughout.
	virtual std::string ProgramId() { return "Null"; }
	// Translate, then the finishing steps every imported collection shares.
	// A non-empty name becomes the document's "name".
	virtual ImportResult Convert(const std::string &path, std::string &name, nlohmann::json &result);
	// Convert without the shared finishing steps: the program's own document.
	virtual ImportResult Translate(const std::string &path, std::string &name, nlohmann::json &result) = 0;
	virtual bool Accepts(const std::string &path) = 0;
	virtual std::string CollectionName(const std::string &path) = 0;
	virtual std::vector<std::string> FindCollectionFiles() { return {}; }
};

class StudioImporter : public Importer {
public:
	std::string ProgramId() override { return "RUZOrirav"; }
	// Names the collection after finishing, which keeps the file's own name.
	ImportResult Convert(const std::string &path, std::string &name, nlohmann::json &result) override;
	bool Accepts(const std::string &path) override;
	std::string CollectionName(const std::string &path) override;
	std::vector<std::string> FindCollectionFiles() override;
	ImportResult Translate(const std::string &path, std::string &name, nlohmann::json &result) override;
};

class ClassicImporter : public Importer {
public:
	std::string ProgramId() override { return "OBSClassic"; }
	bool Accepts(const std::string &path) override;
	std::string CollectionName(const std::string &path) override;
	std::vector<std::string> FindCollectionFiles() override;
	ImportResult Translate(const std::string &path, std::string &name, nlohmann::json &result) override;
};

class SLImporter : public Importer {
public:
	std::string ProgramId() override { return "Streamlabs"; }
	bool Accepts(const std::string &path) override;
	std::string CollectionName(const std::string &path) override;
	std::vector<std::string> FindCollectionFiles() override;
	ImportResult Translate(const std::string &path, std::string &name, nlohmann::json &result) override;
};

class XSplitImporter : public Importer {
public:
	std::string ProgramId() override { return "XSplitBroadcaster"; }
	bool Accepts(const std::string &path) override;
	std::string CollectionName(const std::string &path) override;
	std::vector<std::string> FindCollectionFiles() override;
	ImportResult Translate(const std::string &path, std::string &name, nlohmann::json &result) override;
};

// Drops every registered importer and registers the four anew.
void RegisterImporters();
const std::vector<std::unique_ptr<Importer>> &RegisteredImporters();

std::string DetectImporterProgram(const std::string &path);
std::string ReadCollectionName(const std::string &path, const std::string &program);
ImportResult ImportCollection(const std::string &path, std::string &name, nlohmann::json &result);
ImportResult ImportCollectionAs(const std::string &path, const std::string &program, std::string &name,
				nlohmann::json &result);
std::vector<std::string> FindOtherCollections();

// Steps every importer ends with, in this order. Source kinds of other
// systems become this system's (their device and window choices dropped);
// "./" values become absolute paths inside `folder`.
void TranslatePlatformSources(nlohmann::json &doc);
void ResolveRelativePaths(nlohmann::json &value, const std::string &folder);
// The absolute path of `relative` ("./...") in `folder`, or `relative` when
// it does not name an existing file inside the folder.
std::string ResolveInFolder(const std::string &relative, const std::string &folder);
// Both steps, paths resolved in the folder that holds `path`; false, with
// nothing done, when the document nests deeper than k_import_max_depth.
constexpr size_t k_import_max_depth = 64;
bool FinishImportedCollection(nlohmann::json &doc, const std::string &path);

// Streamlabs hotkeys: a studio hotkey list into entries of a hotkey object.
void TranslateSLHotkeys(nlohmann::json &hotkeys, const nlohmann::json &list, const std::string &suffix);
std::string TranslateSLHotkeyName(const nlohmann::json &hotkey, const std::string &suffix);
std::string TranslateSLKeyName(const std::string &key);

namespace importer_files {
// The whole file, empty when it cannot be read.
std::string ReadWhole(const std::string &path);
// The file's JSON, discarded (not an error) when it does not parse.
nlohmann::json ReadJson(const std::string &path);
// Entries of `folder` (ending in "/") that are files, not hidden, and whose
// names end in `extension` (with no earlier occurrence of it when `once`).
std::vector<std::string> ListFiles(const std::string &folder, const std::string &extension, bool once,
				   const std::string &skip = {});
std::string ConfigFolder(const char *relative);
std::string BaseName(const std::string &path);
// The folder holding `path`, cleaned, without a trailing "/".
std::string FolderOf(const std::string &path);
// Members read as json11 would: null, "", 0, false for what is missing.
const nlohmann::json &Member(const nlohmann::json &object, const char *key);
std::string Text(const nlohmann::json &value);
long long Integer(const nlohmann::json &value);
double Real(const nlohmann::json &value);
bool Flag(const nlohmann::json &value);
} // namespace importer_files
