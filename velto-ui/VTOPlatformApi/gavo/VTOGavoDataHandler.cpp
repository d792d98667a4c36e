#include "VTOGavoDataHandler.h"

VTOGavoDataHandler::~VTOGavoDataHandler() = default;

bool VTOGavoDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	// TODO(VTOGavoDataHandler): refresh the channel from GAVO once its service part lands.
	Q_UNUSED(info)
	Q_UNUSED(callback)
	return false;
}
