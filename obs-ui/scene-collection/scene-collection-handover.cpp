#include "scene-collection-handover.hpp"

#include "VTOVeltoShareMemory.h"

#include <libbasekit/basekit.h>

#include <unistd.h>

QString launcher_shared_memory_key()
{
	// A second studio of another configuration folder (or a test) is not the one to hand over to.
	return vto_user_scoped_key(QStringLiteral("VTOLauncherSharedMemory"));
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
