/*
 * Refreshes one TORVU TV channel for the channel store. It takes the channel's UUID from the
 * record, finds the matching platform object and starts a job that calls the platform's getAuth
 * with the record and the callback. A record with no UUID, or one for which no platform of the
 * right class is found, is answered at once with a failed record. tryToUpdate returns true on
 * every path.
 */
#include "VTOTorvuTVDataHandler.h"

#include "VTOPlatformTorvuTV.h"

#include "VTOPlatformApi/common/VTORefreshJob.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>

using namespace channel_data;

namespace {

constexpr const char *tvh_k_module = "Platform/TorvuTV";
constexpr const char *tvh_k_prepare = "prepare status: ";
constexpr const char *tvh_k_function = "VTOTorvuTVDataHandler::tryToUpdate";
constexpr int tvh_k_service_type = 5;

} // namespace

VTOTorvuTVDataHandler::~VTOTorvuTVDataHandler() = default;

bool VTOTorvuTVDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	const QString uuid = info.value(g_channelUUID).toString();
	// The answer has been given on the failed paths: true keeps the store
	// from ending the channel's task a second time.
	if (uuid.isEmpty()) {
		log_error(false, tvh_k_module, __FILE__, __LINE__,
			  "%s %s TorvuTV refresh failed, channel's UUID is empty.", tvh_k_prepare, tvh_k_function);
		if (callback)
			callback({refresh_job::failedRecord(info)});
		return true;
	}
	log_info(false, "PlatformService", __FILE__, __LINE__,
		 "PlatformAPI tryToUpdate platform success, channel type is %d , channel uuid is %s",
		 info.value(g_data_type).toInt(), uuid.toUtf8().constData());
	// qobject_cast gives null both when no platform comes back and when the one found is of
	// another class, so the check below covers both.
	auto *platform = qobject_cast<VTOPlatformTorvuTV *>(refresh_job::platformFor(uuid, info, tvh_k_service_type));
	if (!platform) {
		log_error(false, tvh_k_module, __FILE__, __LINE__, "%s %s TorvuTV refresh failed, platform not exists",
			  tvh_k_prepare, tvh_k_function);
		if (callback)
			callback({refresh_job::failedRecord(info)});
		return true;
	}
	log_info(false, tvh_k_module, __FILE__, __LINE__, "%s %s channelUUID(%s) TorvuTV platform(%p) refresh",
		 tvh_k_prepare, tvh_k_function, uuid.toUtf8().constData(), static_cast<void *>(platform));
	const QString name = getPlatformName();
	// The lambda holds copies of the name, record and callback and uses neither this handler nor
	// the caller's references, so it may run after tryToUpdate has returned.
	refresh_job::run<VTOPlatformTorvuTV>(platform, info, [name, info, callback](VTOPlatformTorvuTV *target) {
		target->getAuth(name, info, callback, refresh_job::deletesLiveInfo());
	});
	return true;
}
