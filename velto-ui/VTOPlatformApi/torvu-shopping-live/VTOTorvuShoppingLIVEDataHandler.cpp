/*
 * Refreshes one channel of this platform for the channel store. tryToUpdate takes the channel's
 * UUID from the info map, looks up the platform object for it and hands a job to refresh_job,
 * which calls getUserInfo on the platform. The result travels through the callback alone: a
 * failure found here answers with a failed record built from the same info, otherwise getUserInfo
 * receives the callback. The return value is true on every path and tells nothing about success.
 */
#include "VTOTorvuShoppingLIVEDataHandler.h"

#include "VTOPlatformTorvuShoppingLIVE.h"

#include "VTOPlatformApi/common/VTORefreshJob.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>

using namespace channel_data;

namespace {

constexpr const char *tslh_k_module = "Platform/TorvuShoppingLIVE";
constexpr const char *tslh_k_prepare = "prepare status: ";
constexpr const char *tslh_k_function = "VTOTorvuShoppingLIVEDataHandler::tryToUpdate";
constexpr int tslh_k_service_type = 8;

} // namespace

VTOTorvuShoppingLIVEDataHandler::~VTOTorvuShoppingLIVEDataHandler() = default;

bool VTOTorvuShoppingLIVEDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	const QString uuid = info.value(g_channelUUID).toString();
	// The answer has been given on the failed paths: true keeps the store
	// from ending the channel's task a second time.
	if (uuid.isEmpty()) {
		log_error(false, tslh_k_module, __FILE__, __LINE__,
			  "%s %s Torvu Shopping LIVE refresh failed, channel's UUID is empty.", tslh_k_prepare,
			  tslh_k_function);
		if (callback)
			callback({refresh_job::failedRecord(info)});
		return true;
	}
	log_info(false, "PlatformService", __FILE__, __LINE__,
		 "PlatformAPI tryToUpdate Torvu Shopping platform, channel type is %d , channel uuid is %s",
		 info.value(g_data_type).toInt(), uuid.toUtf8().constData());
	// qobject_cast gives null both for a missing platform and for one of another class, so either
	// case ends in the failed record below.
	auto *platform =
		qobject_cast<VTOPlatformTorvuShoppingLIVE *>(refresh_job::platformFor(uuid, info, tslh_k_service_type));
	if (!platform) {
		log_error(false, tslh_k_module, __FILE__, __LINE__,
			  "%s %s Torvu Shopping LIVE refresh failed, platform not exists", tslh_k_prepare,
			  tslh_k_function);
		if (callback)
			callback({refresh_job::failedRecord(info)});
		return true;
	}
	log_info(false, tslh_k_module, __FILE__, __LINE__, "%s %s channelUUID(%s) TorvuShopping platform(%p) refresh",
		 tslh_k_prepare, tslh_k_function, uuid.toUtf8().constData(), static_cast<void *>(platform));
	// Name and info are captured by value, so the job needs neither this handler nor the caller's
	// map once it runs.
	const QString name = getPlatformName();
	// The flag is read when the job runs: the user may choose a refresh meanwhile.
	refresh_job::run<VTOPlatformTorvuShoppingLIVE>(
		platform, info, [name, info, callback](VTOPlatformTorvuShoppingLIVE *target) {
			target->getUserInfo(name, info, callback, refresh_job::deletesLiveInfo());
		});
	return true;
}
