#pragma once
// The user's order of the collection lists, as the order file
// "sceneCollection.config" keeps it: {"order": [{"name", "path",
// "userLocalPath"}, ...]}, top first.

#include "scene-collection/VTOSceneCollectionData.h"

#include <QByteArray>

#include <functional>

// Milliseconds since the epoch at which the collection's file was created.
using CollectionCreatedTime = std::function<qint64(const QString &path)>;

// Puts the list in the order the file's text gives. Entries that match no
// record (by name and path) are dropped; records the text does not name go
// in by creation time, newest first. Text that is not one JSON object, or
// names none of the records, leaves the list as it was.
void apply_scene_collection_order(VTOSceneCollectionList &list, const QByteArray &text,
				  const CollectionCreatedTime &createdAt);
