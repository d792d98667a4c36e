#pragma once
// Finding a resource's file by the word its name starts with.

#include <QString>

// The first regular file below folder (folder itself first, then its
// subfolders breadth-first, each level in name order) whose base name, up to
// its first ".", equals word. Links are neither followed nor returned. Empty
// when none does, or when word is empty.
QString vto_find_subdir_contains_spec_filename(const QString &folder, const QString &word,
					       Qt::CaseSensitivity cs = Qt::CaseSensitive);
