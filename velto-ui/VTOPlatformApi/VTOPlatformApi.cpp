#include "VTOPlatformApi.h"

#include <QCoreApplication>

VTOPlatformApi::VTOPlatformApi() : QObject(nullptr) {}

VTOPlatformApi *VTOPlatformApi::instance()
{
	// Lives until the process ends: modules may still call it during teardown.
	static VTOPlatformApi *api = new VTOPlatformApi;
	return api;
}

bool VTOPlatformApi::isPlatformActiveByType(int) const
{
	return false;
}
