/*
 * Lists the collection files of the scenes folder, newest first, and can turn exported ".psc"
 * files into ".json" ones on the way. The listing first gathers and converts, then sorts by file
 * time, and only then opens each file for its stored name and calls back. File times come from a
 * replaceable source guarded by a mutex, with the file system as the default. Conversion checks
 * the content before it touches the file.
 */
#include "scene-collection-files.hpp"

#include "config-paths.hpp"
#include "log/log-wrappers.hpp"
#include "scene-collection-file.hpp"

#include <obs.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr const char *k_menu_module = "main/main-menu";
constexpr const char *k_collection_module = "main/scene-collection";

std::mutex g_time_mutex;
CollectionFileTimeSource g_time_source;

CollectionFileTimes file_system_times(const QString &path)
{
	const QFileInfo info(path);
	const QDateTime modified = info.lastModified();
	const QDateTime born = info.birthTime();
	CollectionFileTimes times;
	times.modified = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
	// Without a birth time the modification time stands in, so the sort still has a usable first
	// key.
	times.created = born.isValid() ? born.toMSecsSinceEpoch() : times.modified;
	return times;
}

QString file_key_of(const QString &fileName)
{
	// Cuts at the last dot only: "a.b.json" gives "a.b", and a name without a dot is returned
	// whole.
	const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
	return dot < 0 ? fileName : fileName.left(dot);
}

bool read_text(const QString &path, std::string &text)
{
	QFile file(path);
	// The size is tested before reading, so an oversized file is not loaded into memory; one of
	// exactly the limit is still read.
	if (!file.open(QIODevice::ReadOnly) || file.size() > qint64(k_max_collection_file_bytes))
		return false;
	text = file.readAll().toStdString();
	return true;
}

} // namespace

void set_collection_file_time_source(CollectionFileTimeSource source)
{
	std::lock_guard lock(g_time_mutex);
	g_time_source = std::move(source);
}

CollectionFileTimes collection_file_times(const QString &path)
{
	CollectionFileTimeSource source;
	{
		// The source is copied under the lock and called outside it, so a source that itself calls
		// set_collection_file_time_source() does not deadlock.
		std::lock_guard lock(g_time_mutex);
		source = g_time_source;
	}
	return source ? source(path) : file_system_times(path);
}

QString scene_collections_folder()
{
	char path[512];
	const int length = get_config_path(path, sizeof(path), "VeltoCast/basic/scenes/");
	// A length of 512 or more would not fit with its terminator; such a path is refused rather
	// than used cut short.
	if (length <= 0 || static_cast<size_t>(length) >= sizeof(path))
		return {};
	return QString::fromUtf8(path);
}

bool convertSceneCollectionFileToJson(const QString &path, QString &newName, QString &newPath)
{
	// Only a collection is adopted: anything else (a presentation of another
	// program, a broken file) stays for the importers to read as it is.
	std::string text;
	OBSDataAutoRelease data = read_text(path, text) ? collection_from_text(text) : nullptr;
	if (!data) {
		log_warn(false, k_collection_module, __FILE__, __LINE__,
			 "Not a scene collection file, left as it is: %s",
			 QFileInfo(path).fileName().toUtf8().constData());
		return false;
	}

	const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
	const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
	// A dot before the last slash belongs to a folder: "/a.b/show" keeps its whole path as base,
	// while "/a/show.psc" gives "/a/show".
	const QString base = dot > slash ? path.left(dot) : path;
	QString target = base + QStringLiteral(".json");
	// If "show.json" exists, "show2.json" is tried, then "show3.json", so no existing collection
	// is replaced.
	for (int n = 2; QFileInfo::exists(target); ++n)
		target = base + QString::number(n) + QStringLiteral(".json");

	// Renaming comes before the save: if it fails, the file keeps its name and content, and
	// neither output argument has been set.
	if (!QFile::rename(path, target)) {
		log_warn(false, k_collection_module, __FILE__, __LINE__, "Failed to rename psc file[%s] to json file.",
			 QFileInfo(target).fileName().toUtf8().constData());
		return false;
	}
	// The name follows the file name, number included, so a file that became "show2.json" is named
	// "show2" whatever name it stored before.
	newName = QFileInfo(target).completeBaseName();
	const QByteArray name = newName.toUtf8();
	obs_data_set_string(data, "name", name.constData());
	const QByteArray targetPath = target.toUtf8();
	obs_data_save_json_safe(data, targetPath.constData(), "tmp", "bak");
	newPath = target;
	return true;
}

void listSceneCollectionFiles(const std::function<bool(const char *name, const char *path)> &callback, bool convertPsc)
{
	const QString folder = scene_collections_folder();
	if (folder.isEmpty()) {
		log_warn(false, k_menu_module, __FILE__, __LINE__, "Failed to get config path for scene collections");
		return;
	}
	const QDir dir(folder);
	// This list is a snapshot, so a ".json" made by a conversion below is not visited a second
	// time. QDir matches the patterns without regard to case, which is why the loop tests the
	// suffix again.
	const QFileInfoList infos = dir.entryInfoList({QStringLiteral("*.json"), QStringLiteral("*.psc")},
						      QDir::Files | QDir::NoDotAndDotDot);

	struct Entry {
		QString path;
		CollectionFileTimes times;
	};
	std::vector<Entry> entries;
	for (const QFileInfo &info : infos) {
		// The suffix test is exact: "x.JSON" is not a collection.
		const QString fileName = info.fileName();
		if (!fileName.endsWith(QStringLiteral(".json")) && !fileName.endsWith(QStringLiteral(".psc")))
			continue;
		QString path = folder + fileName;
		if (fileName.endsWith(QStringLiteral(".psc"))) {
			if (!convertPsc)
				continue;
			QString newName;
			QString newPath;
			// A file that is not a collection is skipped; the rest are listed.
			if (!convertSceneCollectionFileToJson(path, newName, newPath))
				continue;
			path = newPath;
		}
		// Times are read after any conversion, since that rewrites the file.
		entries.push_back({path, collection_file_times(path)});
	}
	// With equal creation times the later modification goes first: of 5 and 9, the file with 9.
	// Full ties keep the order of the folder listing.
	std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
		if (a.times.created != b.times.created)
			return a.times.created > b.times.created;
		return a.times.modified > b.times.modified;
	});

	for (const Entry &entry : entries) {
		const QByteArray path = entry.path.toUtf8();
		OBSDataAutoRelease data = peek_collection_file(path.toStdString());
		const char *stored = data ? obs_data_get_string(data, "name") : nullptr;
		// A file that cannot be parsed or stores no name is still listed, under its file name
		// without the suffix. Both pointers given to the callback die with this loop pass, so it
		// has to copy what it keeps.
		QByteArray name =
			stored && *stored ? QByteArray(stored) : file_key_of(QFileInfo(entry.path).fileName()).toUtf8();
		if (!callback(name.constData(), path.constData()))
			return;
	}
}
