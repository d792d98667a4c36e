#include "VTOSyncServerManager.h"

#include "log/log-wrappers.hpp"

VTOSyncServerManager *VTOSyncServerManager::instance()
{
	static VTOSyncServerManager *manager = new VTOSyncServerManager;
	return manager;
}

void VTOSyncServerManager::copyPlatformTagIcons()
{
	log_debug(false, "SyncServer", __FILE__, __LINE__, "platform tag icons requested; not available yet");
}

void VTOSyncServerManager::updateSupportPlatforms()
{
	log_debug(false, "SyncServer", __FILE__, __LINE__, "supported platforms update requested; not available yet");
}
