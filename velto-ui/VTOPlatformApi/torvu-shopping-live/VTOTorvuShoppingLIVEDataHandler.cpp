#include "VTOTorvuShoppingLIVEDataHandler.h"

VTOTorvuShoppingLIVEDataHandler::~VTOTorvuShoppingLIVEDataHandler() = default;

bool VTOTorvuShoppingLIVEDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	// TODO(VTOTorvuShoppingLIVEDataHandler): refresh the channel from Torvu Shopping LIVE once its service part lands.
	Q_UNUSED(info)
	Q_UNUSED(callback)
	return false;
}
