#pragma once
// JSON attribute search and file copies, beside the JSON file reading of
// basekit.h.

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// The value under key: the object's own key first, then (recursive) depth
// first through nested objects and arrays, in key and array order. With a
// type, only a value of that type counts. Empty when none is found.
std::optional<QJsonValue> vto_find_attr(const QJsonObject &object, const QString &key, bool recursive = true,
					std::optional<QJsonValue::Type> type = std::nullopt);
// Copies one file over dst (made anew, folders created as needed); false
// when src is no readable regular file or dst cannot be written, with the
// reason in error when given.
bool vto_copy_file(const QString &src, const QString &dst, QString *error = nullptr);
// Copies a folder's files and subfolders into dst, replacing files of the
// same name. Links are not followed and not copied. False when src is no
// folder or any file failed (the others are still copied); error, when
// given, names the first failure.
bool vto_copy_dir(const QString &src, const QString &dst, QString *error = nullptr);
// The folder below dir (dir itself included, shallower folders first, then
// by name) that holds a file named fileName; empty when none does. Links
// are not followed.
QString vto_find_subdir_contains_spec_file(const QString &dir, const QString &fileName, bool caseSensitive = true);

// Walks a folder (its subfolders too when recursive) and hands every entry
// that skip does not refuse to entry, both with (name, info); entry
// returning false ends the walk. Links to folders are not followed. False
// when dir is no folder.
using vto_enum_dir_entry_cb = std::function<bool(const QString &, const QFileInfo &)>;
bool vto_enum_dir(const QString &dir, const vto_enum_dir_entry_cb &entry, const vto_enum_dir_entry_cb &skip,
		  bool recursive, QDir::Filters filters = QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
		  QDir::SortFlags sort = QDir::DirsFirst);
