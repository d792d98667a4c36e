#include "VTOMotionFileManager.h"

#include <QFileInfo>

VTOMotionFileManager *VTOMotionFileManager::instance()
{
	static VTOMotionFileManager manager;
	return &manager;
}

bool VTOMotionFileManager::filesPresent(const QStringList &paths) const
{
	for (const QString &path : paths) {
		if (!path.isEmpty() && !QFileInfo(path).isFile())
			return false;
	}
	return true;
}
