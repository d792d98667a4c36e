// What the channels area asks of the store at start-up and after it.

#include "VTOChannelDataAPI.h"

#include "ChannelCommands.h"
#include "ChannelExpiry.h"
#include "ChannelHandlerFunctions.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QStringList>

using namespace channel_data;

void VTOChannelDataAPI::registerPlatformHandlers()
{
	registerChannelHandlers();
}

void VTOChannelDataAPI::prepareDefaultPlatforms()
{
	// The add views read getDefaultPlatforms themselves, so the store keeps no entries of its own for them.
	log_debug(false, "Channels", __FILE__, __LINE__, "default platform entries requested; not available yet");
}

void VTOChannelDataAPI::handleNetworkInvalid()
{
	showPendingChannelError();
}

void VTOChannelDataAPI::removeUnusedImages()
{
	// Every picture in memory was decoded already: the folder's copies are not needed.
	deleteCachedImageFiles();
}
