// The order file of the collection lists over a list of four collections:
// whatever the file holds, the list comes out as the same collections,
// each once, in some order.
#include "scene-collection-order.hpp"

#include "fuzz-support.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	VTOSceneCollectionList list;
	for (const char *name : {"Show", "Talk", "Show 2", ""}) {
		VTOSceneCollectionData record;
		record.name = QString::fromUtf8(name);
		record.path = QStringLiteral("/scenes/") + record.name + QStringLiteral(".json");
		list.append(record);
	}
	QSet<QString> before;
	for (const VTOSceneCollectionData &record : list)
		before.insert(record.path);

	apply_scene_collection_order(list, QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size)),
				     [](const QString &path) { return qint64(qHash(path) % 3); });

	QSet<QString> after;
	for (const VTOSceneCollectionData &record : list)
		after.insert(record.path);
	if (list.size() != 4 || after != before)
		std::abort();
	return 0;
}
