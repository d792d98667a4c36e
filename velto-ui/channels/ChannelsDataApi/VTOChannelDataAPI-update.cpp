// Channels refreshed from their services.

#include "VTOChannelDataAPI.h"

#include "ChannelUpdate.h"

// Forwards the store's methods to free functions of the same names; the leading :: keeps them from
// calling themselves.
void VTOChannelDataAPI::tryUpdateChannel(const QString &uuid)
{
	::tryUpdateChannel(uuid);
}

void VTOChannelDataAPI::addErrorInfo(const QVariantMap &record)
{
	::addErrorInfo(record);
}

void VTOChannelDataAPI::refreshAllChannels()
{
	::refreshAllChannels();
}
