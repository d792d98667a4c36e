/*
 * Builds a key that differs for each user id, and passes a collection path on through the shared
 * block, which is emptied only after a non-empty read.
 */
#include "scene-collection-handover.hpp"

#include "VTOVeltoShareMemory.h"

#include <unistd.h>

QString launcher_shared_memory_key()
{
	return QStringLiteral("VTOLauncherSharedMemory-%1").arg(::getuid());
}

void hand_over_scene_collection_path(const QString &path)
{
	VTOVeltoShareMemory::sendFilePathToSharedMemeory(path);
}

QString take_handed_over_scene_collection_path()
{
	const QString path = VTOVeltoShareMemory::instance()->tryGetMemory();
	if (!path.isEmpty())
		VTOVeltoShareMemory::sendFilePathToSharedMemeory(QString());
	return path;
}
