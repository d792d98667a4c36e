#include "VTOTorvuTVDataHandler.h"

VTOTorvuTVDataHandler::~VTOTorvuTVDataHandler() = default;

bool VTOTorvuTVDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	// TODO(VTOTorvuTVDataHandler): refresh the channel from TORVU TV once its service part lands.
	Q_UNUSED(info)
	Q_UNUSED(callback)
	return false;
}
