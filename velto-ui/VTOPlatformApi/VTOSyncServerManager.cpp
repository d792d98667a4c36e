#include "VTOSyncServerManager.h"

VTOSyncServerManager *VTOSyncServerManager::instance()
{
	static VTOSyncServerManager *manager = new VTOSyncServerManager;
	return manager;
}
