/*
 * Chooses an importer for a file and runs it, and provides the file and JSON helpers importers
 * build on. RegisterImporters has to run first: with an empty registry no file is recognised and
 * no program id is found. An import goes from detection to a lookup by program id and then to
 * Convert, whose base version calls the importer's own Translate and the shared finishing steps.
 * Failures come back as ImportResult values, and from the helpers as empty or discarded values.
 */
#include "importers.hpp"

#include <util/bmem.h>
#include <util/platform.h>

#include <QDir>

namespace {

std::vector<std::unique_ptr<Importer>> &registry()
{
	static std::vector<std::unique_ptr<Importer>> importers;
	return importers;
}

// The registry keeps ownership; the pointer is valid until RegisterImporters runs again.
Importer *importer_by_id(const std::string &program)
{
	for (const auto &importer : registry())
		if (importer->ProgramId() == program)
			return importer.get();
	return nullptr;
}

} // namespace

void RegisterImporters()
{
	registry().clear();
	// The order decides detection: the first importer that accepts a file wins.
	registry().push_back(std::make_unique<StudioImporter>());
	registry().push_back(std::make_unique<ClassicImporter>());
	registry().push_back(std::make_unique<SLImporter>());
	registry().push_back(std::make_unique<XSplitImporter>());
}

const std::vector<std::unique_ptr<Importer>> &RegisteredImporters()
{
	return registry();
}

std::string DetectImporterProgram(const std::string &path)
{
	if (!os_file_exists(path.c_str()))
		return "Null";
	for (const auto &importer : registry())
		if (importer->Accepts(path))
			return importer->ProgramId();
	return "Null";
}

std::string ReadCollectionName(const std::string &path, const std::string &program)
{
	Importer *importer = importer_by_id(program);
	return importer ? importer->CollectionName(path) : "Null";
}

ImportResult Importer::Convert(const std::string &path, std::string &name, nlohmann::json &result)
{
	// Built in a local document, so result stays untouched unless both stages succeed.
	nlohmann::json doc;
	const ImportResult translated = Translate(path, name, doc);
	if (translated != ImportResult::Success)
		return translated;
	if (!FinishImportedCollection(doc, path))
		return ImportResult::ConversionFailed;
	result = std::move(doc);
	return ImportResult::Success;
}

ImportResult ImportCollection(const std::string &path, std::string &name, nlohmann::json &result)
{
	// Detection answers "Null" for a missing file as well, so the file is tested first to tell
	// FileNotFound from NotRecognised.
	if (!os_file_exists(path.c_str()))
		return ImportResult::FileNotFound;
	const std::string program = DetectImporterProgram(path);
	if (program == "Null")
		return ImportResult::NotRecognised;
	return ImportCollectionAs(path, program, name, result);
}

ImportResult ImportCollectionAs(const std::string &path, const std::string &program, std::string &name,
				nlohmann::json &result)
{
	if (!os_file_exists(path.c_str()))
		return ImportResult::FileNotFound;
	// Accepts is not asked on this path, so Translate may be handed a file of another format.
	Importer *importer = importer_by_id(program);
	if (!importer)
		return ImportResult::NoImporter;
	return importer->Convert(path, name, result);
}

std::vector<std::string> FindOtherCollections()
{
	std::vector<std::string> all;
	for (const auto &importer : registry()) {
		std::vector<std::string> found = importer->FindCollectionFiles();
		all.insert(all.end(), found.begin(), found.end());
	}
	return all;
}

namespace importer_files {

std::string ReadWhole(const std::string &path)
{
	char *text = os_quick_read_utf8_file(path.c_str());
	if (!text)
		return {};
	std::string whole(text);
	// os_quick_read_utf8_file allocates with libobs's allocator, so the buffer goes back through
	// bfree.
	bfree(text);
	return whole;
}

nlohmann::json ReadJson(const std::string &path)
{
	const std::string text = ReadWhole(path);
	if (text.empty())
		return nlohmann::json::value_t::discarded;
	return nlohmann::json::parse(text, nullptr, false);
}

std::vector<std::string> ListFiles(const std::string &folder, const std::string &extension, bool once,
				   const std::string &skip)
{
	std::vector<std::string> found;
	if (folder.empty())
		return found;
	os_dir_t *dir = os_opendir(folder.c_str());
	if (!dir)
		return found;
	while (os_dirent *entry = os_readdir(dir)) {
		const std::string name = entry->d_name;
		if (entry->directory || name.empty() || name[0] == '.' || name == skip)
			continue;
		// The length test keeps the subtraction from wrapping on short names. With once set,
		// "a.json.json" has its first ".json" at 1 rather than 6 and is skipped.
		if (name.size() < extension.size() ||
		    name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
			continue;
		// "a.json.json" is a copy's leftover, not a collection.
		if (once && name.find(extension) != name.size() - extension.size())
			continue;
		found.push_back(folder + name);
	}
	os_closedir(dir);
	return found;
}

std::string ConfigFolder(const char *relative)
{
	char path[512];
	if (os_get_config_path(path, sizeof(path), relative) <= 0)
		return {};
	return path;
}

std::string BaseName(const std::string &path)
{
	const size_t slash = path.find_last_of('/');
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	// Only the last extension goes: "/x/a.b.json" gives "a.b".
	const size_t dot = name.find_last_of('.');
	if (dot != std::string::npos)
		name.resize(dot);
	return name;
}

} // namespace importer_files

namespace importer_files {

std::string FolderOf(const std::string &path)
{
	// Works on the text alone: "/x/a.json" becomes "/x/a.json/..", which cleans to "/x".
	return QDir::cleanPath(QString::fromStdString(path) + QStringLiteral("/..")).toStdString();
}

const nlohmann::json &Member(const nlohmann::json &object, const char *key)
{
	// One shared null lets a missing member be returned by reference, so calls can be nested
	// without checks between them. A member that is found is a reference into object and lives no
	// longer than it.
	static const nlohmann::json null;
	if (!object.is_object())
		return null;
	const auto it = object.find(key);
	return it == object.end() ? null : *it;
}

std::string Text(const nlohmann::json &value)
{
	return value.is_string() ? value.get<std::string>() : std::string();
}

long long Integer(const nlohmann::json &value)
{
	// A fraction is cut toward zero, 2.9 to 2; a numeric string such as "5" gives 0.
	if (value.is_number_integer())
		return value.get<long long>();
	return value.is_number() ? (long long)value.get<double>() : 0;
}

double Real(const nlohmann::json &value)
{
	return value.is_number() ? value.get<double>() : 0.0;
}

bool Flag(const nlohmann::json &value)
{
	return value.is_boolean() && value.get<bool>();
}

} // namespace importer_files
