#include "VTOPlatformApi.h"

#include "log/log-wrappers.hpp"

#include <QCoreApplication>

#include <algorithm>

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

VTOPlatformList VTOPlatformApi::getExistedPlatformsByType(int) const
{
	// TODO(VTOPlatformApi): list the channel store's platforms of the type once they exist.
	return {};
}

void VTOPlatformApi::addFailedPlatform(const VTOPlatformList &platforms)
{
	// No platform has a back-end live to end yet: they are only kept.
	for (VTOPlatformBase *platform : platforms)
		if (platform &&
		    std::find(failedPlatforms.begin(), failedPlatforms.end(), platform) == failedPlatforms.end())
			failedPlatforms.push_back(platform);
}

VTOPlatformList VTOPlatformApi::getActivePlatforms() const
{
	VTOPlatformList all = activeHorizontal;
	all.insert(all.end(), activeVertical.begin(), activeVertical.end());
	return all;
}

void VTOPlatformApi::setActivePlatformsForTesting(VTOPlatformList horizontal, VTOPlatformList vertical)
{
	activeHorizontal = std::move(horizontal);
	activeVertical = std::move(vertical);
	failedPlatforms.clear();
}

void VTOPlatformApi::updateAllScheduleList()
{
	// No platform has a list yet: the update is over at once.
	QMetaObject::invokeMethod(this, &VTOPlatformApi::allScheduleListUpdated, Qt::QueuedConnection);
}

void VTOPlatformApi::doChannelInitialized()
{
	// TODO(VTOPlatformApi): the platforms are made from the initialised channels.
	log_info(false, "PlatformService", __FILE__, __LINE__,
		 "channel initialisation reached the platforms; not available yet");
}
