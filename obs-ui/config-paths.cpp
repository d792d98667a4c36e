/*
 * Builds paths in the configuration folder, creates directories there, and ties profiles and scene
 * collections to their names. get_config_path chooses between the portable and the system folder,
 * and config_path_string wraps it for the functions below. The two move functions sort files lying
 * in "basic" into subfolders and do nothing once those exist. For a new scene collection a display
 * name is turned into a free file name; the find functions go from the name stored inside a file
 * back to the file or folder.
 */
#include "config-paths.hpp"

#include "locale.hpp"
#include "portable-mode.hpp"
#include "scene-collection-file.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <obs-data.h>
#include <obs.hpp>
#include <util/base.h>
#include <util/bmem.h>
#include <util/config-file.h>
#include <util/platform.h>
#include <util/util.hpp>

#include <QDir>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

constexpr const char *k_module = "main/filters";
constexpr size_t k_path_size = 512;

std::string portable_config_folder()
{
	// cleanPath works on the text alone: /opt/studio/bin/64bit gives /opt/studio/config, without
	// asking the disk.
	return QDir::cleanPath(vto_get_app_dir() + QStringLiteral("/../../config")).toStdString();
}

bool is_directory(const std::string &path)
{
	struct stat st {};
	return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Level by level rather than os_mkdirs: every level we create is 0700, since
// the configuration folder holds secrets and personal logs. A plain file in
// the way is a failure, not "already there".
bool make_private_dirs(const std::string &path)
{
	if (path.empty())
		return false;

	size_t pos = 0;
	while (pos <= path.size()) {
		size_t next = path.find('/', pos);
		if (next == std::string::npos)
			next = path.size();
		// For "/a/b" the levels are "", "/a" and "/a/b"; the empty one before the leading slash is
		// skipped.
		const std::string level = path.substr(0, next);
		pos = next + 1;
		if (level.empty())
			continue;
		// A level already there is accepted and keeps the mode it has.
		if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
			return false;
	}
	// mkdir reports EEXIST for a plain file too, so the last level is checked here.
	return is_directory(path);
}

// The translated "Untitled" names a folder and a file; a translation that
// would leave its folder is not used.
std::string untitled_name()
{
	const QString text = lookup_text("Untitled");
	if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..") ||
	    text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')))
		return "Untitled";
	return text.toStdString();
}

bool equal_ignoring_case(const char *a, const char *b)
{
	return QString::compare(QString::fromUtf8(a), QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

std::string file_name_of(const std::string &path)
{
	const size_t slash = path.find_last_of('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct DirHolder {
	os_dir_t *dir = nullptr;
	~DirHolder()
	{
		if (dir)
			os_closedir(dir);
	}
};

struct DirEntry {
	std::string name;
	bool directory = false;
};

// Listed rather than globbed: a configuration folder whose path holds "[" or
// "*" must not turn into a pattern. The system gives no order; a sorted one
// makes "the first match" stable.
std::vector<DirEntry> list_folder(const std::string &folder)
{
	std::vector<DirEntry> entries;
	DirHolder dir{os_opendir(folder.c_str())};
	// A folder that cannot be opened looks like an empty one to the callers.
	if (!dir.dir)
		return entries;
	while (const os_dirent *entry = os_readdir(dir.dir)) {
		const std::string_view name(entry->d_name);
		if (name != "." && name != "..")
			entries.push_back({std::string(name), entry->directory});
	}
	std::sort(entries.begin(), entries.end(), [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
	return entries;
}

bool ends_with(const std::string &text, std::string_view end)
{
	return text.size() >= end.size() && std::string_view(text).substr(text.size() - end.size()) == end;
}

} // namespace

int get_config_path(char *buffer, size_t size, const char *name)
{
	if (!is_portable_mode())
		return os_get_config_path(buffer, size, name);

	// In portable mode the result is the length of the whole path, as snprintf counts it, even
	// where the buffer was too small; a result of size or more means the path was cut.
	const std::string folder = portable_config_folder();
	if (!name || !*name)
		return std::snprintf(buffer, size, "%s", folder.c_str());
	return std::snprintf(buffer, size, "%s/%s", folder.c_str(), name);
}

char *get_config_path_alloc(const char *name)
{
	if (!is_portable_mode())
		return os_get_config_path_ptr(name);

	// Unlike get_config_path, an empty name leaves a slash at the end here. The memory comes from
	// bstrdup, so the caller frees it with bfree.
	const std::string path = portable_config_folder() + "/" + (name ? name : "");
	return bstrdup(path.c_str());
}

int get_program_data_path(char *buffer, size_t size, const char *name)
{
	return os_get_program_data_path(buffer, size, name);
}

std::string config_path_string(const char *name)
{
	char buffer[k_path_size];
	const int len = get_config_path(buffer, sizeof(buffer), name);
	if (len <= 0)
		return {};
	// 511 characters and the ending zero just fill the buffer; from 512 on the text was cut.
	if (static_cast<size_t>(len) < sizeof(buffer))
		return std::string(buffer, static_cast<size_t>(len));

	// A cut path would name another file: build it again at full length.
	std::vector<char> large(static_cast<size_t>(len) + 1);
	const int again = get_config_path(large.data(), large.size(), name);
	if (again <= 0 || static_cast<size_t>(again) >= large.size())
		return {};
	return std::string(large.data(), static_cast<size_t>(again));
}

bool make_dirs_logged(const char *path)
{
	if (path && make_private_dirs(path))
		return true;

	vto_error(false, k_module, __FILE__, __LINE__, 0, "failed to create directory.");
	vto_error(true, k_module, __FILE__, __LINE__, 1, "failed to create directory %s", path ? path : "");
	return false;
}

void move_basic_to_profiles()
{
	const std::string basic = config_path_string("VeltoCast/basic");
	const std::string profiles = config_path_string("VeltoCast/basic/profiles");
	if (basic.empty() || profiles.empty())
		return;
	if (!os_file_exists(basic.c_str()) || os_file_exists(profiles.c_str()))
		return;
	if (!make_dirs_logged(profiles.c_str()))
		return;

	const std::string profile = profiles + "/" + untitled_name();
	if (!make_dirs_logged(profile.c_str()))
		return;

	// The listing is complete before the first rename, so moving files does not disturb it.
	// Directories stay, among them the "profiles" just made. With the name untranslated,
	// "basic.ini" goes to "profiles/Untitled/basic.ini".
	for (const DirEntry &entry : list_folder(basic)) {
		if (entry.directory || entry.name.find('.') == std::string::npos)
			continue;
		// Left for move_basic_to_scene_collections, so the two moves can run in either order.
		if (equal_ignoring_case(entry.name.c_str(), "scenes.json"))
			continue;
		// A failed rename leaves the file where it was; nothing else to do.
		os_rename((basic + "/" + entry.name).c_str(), (profile + "/" + entry.name).c_str());
	}
}

void move_basic_to_scene_collections()
{
	const std::string basic = config_path_string("VeltoCast/basic");
	const std::string scenes = config_path_string("VeltoCast/basic/scenes");
	if (basic.empty() || scenes.empty())
		return;
	if (!os_file_exists(basic.c_str()) || os_file_exists(scenes.c_str()))
		return;
	if (!make_dirs_logged(scenes.c_str()))
		return;

	const std::string from = basic + "/scenes.json";
	const std::string to = scenes + "/" + untitled_name() + ".json";
	os_rename(from.c_str(), to.c_str());
}

// "My Show #2" becomes "My_Show_2". Different names can give the same result, so a caller that
// needs a file of its own must look for a free one afterwards.
bool make_file_safe_name(const char *name, std::string &file)
{
	if (!name || !*name)
		return false;

	QStringDecoder decoder(QStringDecoder::Utf8);
	const QString text = decoder(QByteArrayView(name));
	// The decoder knows about bad bytes only after the conversion to QString above has run, so the
	// order matters.
	if (decoder.hasError() || text.isEmpty())
		return false;

	// Only letters, digits and "_" survive, so no separator or dot can reach
	// the file name.
	std::u32string safe;
	// Whole code points, so a letter stored as two UTF-16 units is judged as one.
	for (const char32_t c : text.toUcs4()) {
		if (QChar::isSpace(c))
			safe.push_back(U'_');
		else if (c == U'_' || QChar::isLetterOrNumber(c))
			safe.push_back(c);
	}

	if (safe.empty()) {
		file = "characters_only";
		return true;
	}
	file = QString::fromUcs4(safe.data(), static_cast<qsizetype>(safe.size())).toStdString();
	return !file.empty();
}

// Changes path in place. With "Show.json" taken it tries "Show2.json", then "Show3.json"; each
// round cuts back to the bare path, so numbers and extensions do not pile up. The file is not
// created here.
bool get_closest_free_file_name(std::string &path, const char *extension)
{
	const size_t base_length = path.size();
	const auto add_extension = [&] {
		if (extension) {
			path += ".";
			path += extension;
		}
	};

	add_extension();
	for (int number = 2; os_file_exists(path.c_str()); number++) {
		path.resize(base_length);
		path += std::to_string(number);
		add_extension();
	}
	return true;
}

bool get_free_scene_collection_file(const char *name, std::string &file)
{
	std::string safe;
	if (!make_file_safe_name(name, safe)) {
		blog(LOG_WARNING, "Failed to create safe file name for '%s'", name ? name : "");
		return false;
	}

	std::string path = config_path_string("VeltoCast/basic/scenes/");
	if (path.empty()) {
		blog(LOG_WARNING, "Failed to get scene collection config path");
		return false;
	}
	path += safe;

	get_closest_free_file_name(path, "json");
	file = file_name_of(path);
	// The safe name holds no dot, so the last one starts ".json" and the caller gets "Show2",
	// without folder or extension.
	const size_t dot = file.find_last_of('.');
	if (dot != std::string::npos)
		file.erase(dot);
	return true;
}

// Compares the name inside each profile's basic.ini, not the folder's own name, and returns the
// folder name without its path. Letter case is ignored, and the first match in sorted order wins.
std::string find_profile_dir(const char *name)
{
	if (!name)
		return {};
	const std::string folder = config_path_string("VeltoCast/basic/profiles");
	if (folder.empty())
		return {};

	for (const DirEntry &entry : list_folder(folder)) {
		if (!entry.directory)
			continue;
		const std::string ini = folder + "/" + entry.name + "/basic.ini";
		ConfigFile config;
		if (config.Open(ini.c_str(), CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS)
			continue;
		const char *profile_name = config_get_string(config, "General", "Name");
		if (profile_name && equal_ignoring_case(profile_name, name))
			return entry.name;
	}
	return {};
}

std::string find_scene_collection_file(const char *name)
{
	if (!name)
		return {};
	const std::string folder = config_path_string("VeltoCast/basic/scenes");
	if (folder.empty())
		return {};

	constexpr std::string_view extension = ".json";
	for (const DirEntry &entry : list_folder(folder)) {
		// A file called just ".json" would leave an empty result, which means "not found", so it
		// is left out.
		if (entry.directory || entry.name.size() <= extension.size() || !ends_with(entry.name, extension))
			continue;
		const std::string path = folder + "/" + entry.name;
		OBSDataAutoRelease data = peek_collection_file(path);
		if (!data)
			continue;
		// The name comes from the file's content: "Show2.json" can hold "Show!", and the answer is
		// then "Show2".
		if (equal_ignoring_case(obs_data_get_string(data, "name"), name))
			return entry.name.substr(0, entry.name.size() - extension.size());
	}
	return {};
}
