#include "VTOZibboDataHandler.h"

VTOZibboDataHandler::~VTOZibboDataHandler() = default;

bool VTOZibboDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	// TODO(VTOZibboDataHandler): refresh the channel from ZIBBO once its service part lands.
	Q_UNUSED(info)
	Q_UNUSED(callback)
	return false;
}
