// Channels refreshed from their services.

#include "VTOChannelDataAPI.h"

#include "log/log-wrappers.hpp"

void VTOChannelDataAPI::tryUpdateChannel(const QString &uuid)
{
	// TODO(VTOChannelDataAPI update): refresh the channel through its service's handler first.
	log_info(false, "Channels", __FILE__, __LINE__, "channel refresh requested; not available yet");
	finishAdding(uuid);
	if (initialized)
		emit addingHold(false);
}

void VTOChannelDataAPI::addErrorInfo(const QVariantMap &record)
{
	addPendingError(record);
}

void VTOChannelDataAPI::refreshAllChannels()
{
	// TODO(VTOChannelDataAPI update): refresh every channel; the address channels go to the back end.
	log_info(false, "Channels", __FILE__, __LINE__, "refresh of all channels requested; not available yet");
	emit sigUpdateAllRtmp();
}
