#include "VTOFacebookDataHandler.h"

VTOFacebookDataHandler::~VTOFacebookDataHandler() = default;

bool VTOFacebookDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	// TODO(VTOFacebookDataHandler): refresh the channel from Facebook once its service part lands.
	Q_UNUSED(info)
	Q_UNUSED(callback)
	return false;
}
