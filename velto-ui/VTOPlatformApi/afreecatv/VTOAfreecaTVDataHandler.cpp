#include "VTOAfreecaTVDataHandler.h"

VTOAfreecaTVDataHandler::~VTOAfreecaTVDataHandler() = default;

bool VTOAfreecaTVDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	// TODO(VTOAfreecaTVDataHandler): refresh the channel from afreecaTV once its service part lands.
	Q_UNUSED(info)
	Q_UNUSED(callback)
	return false;
}
