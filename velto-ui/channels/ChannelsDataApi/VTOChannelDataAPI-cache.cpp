// The channel cache file between runs.

#include "VTOChannelDataAPI.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

#include <QThread>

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
	// Bursts of changes end in one write. The timer belongs to the store's
	// thread: a call from elsewhere is handed there.
	if (!initialized || exiting)
		return;
	if (QThread::currentThread() != thread()) {
		vto_async_call(this, [this]() { delaySave(); });
		return;
	}
	saveTimer->start();
}

void VTOChannelDataAPI::loadData()
{
	log_debug(false, "Channels", __FILE__, __LINE__, "channel cache load requested; not available yet");
}
