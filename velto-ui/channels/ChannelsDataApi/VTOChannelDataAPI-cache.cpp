// The channel cache file between runs.

#include "VTOChannelDataAPI.h"

#include "log/log-wrappers.hpp"

// TODO(VTOChannelDataAPI cache): write and read the channel cache file.
void VTOChannelDataAPI::saveData()
{
	if (!initialized)
		return;
	QReadLocker channelsLocker(&channelsLock);
	QWriteLocker locker(&saveLock);
	log_debug(false, "Channels", __FILE__, __LINE__, "channel cache save requested; not available yet");
}

void VTOChannelDataAPI::delaySave()
{
	// Bursts of changes end in one write.
	if (initialized && !exiting)
		saveTimer->start();
}

void VTOChannelDataAPI::loadData()
{
	log_debug(false, "Channels", __FILE__, __LINE__, "channel cache load requested; not available yet");
}
