#pragma once
// The collection files in the per-user scenes folder: their listing, the
// conversion of an exported ".psc" found there, and their file times.

#include <QString>

#include <functional>

// Milliseconds since the epoch; a file system that keeps no birth time
// gives the modification time as creation time.
struct CollectionFileTimes {
	qint64 created = 0;
	qint64 modified = 0;
};
using CollectionFileTimeSource = std::function<CollectionFileTimes(const QString &path)>;
// Tests give their own times (Linux cannot set a birth time); empty
// restores the file system's.
void set_collection_file_time_source(CollectionFileTimeSource source);
CollectionFileTimes collection_file_times(const QString &path);

// "VeltoCast/basic/scenes/" under the configuration folder, with its slash.
QString scene_collections_folder();

// Calls back (name, path) for every ".json" collection, newest created
// first; stops when the callback returns false. With `convertPsc` an
// exported ".psc" that holds a collection object is turned into a ".json"
// collection first; every other file is left as it is.
void listSceneCollectionFiles(const std::function<bool(const char *name, const char *path)> &callback,
			      bool convertPsc = false);

// Renames the file to "<base>.json" (or the first free "<base>N.json") and
// writes its new name into it. False, with nothing renamed, when the file
// is not one JSON object or the rename fails.
bool convertSceneCollectionFileToJson(const QString &path, QString &newName, QString &newPath);
