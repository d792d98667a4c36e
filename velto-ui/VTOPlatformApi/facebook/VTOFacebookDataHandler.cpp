/*
 * Refreshes one Facebook channel for the store: it finds the platform object for the record's
 * UUID, loads the record into it, renews the user token and reports the platform's channel
 * information through the callback. Failure to find a platform is answered at once with a failed
 * record.
 */
#include "VTOFacebookDataHandler.h"

#include "VTOPlatformFacebook.h"

#include "VTOPlatformApi/common/VTORefreshJob.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>

using namespace channel_data;

namespace {

constexpr const char *fbh_k_module = "Platform/Facebook";
constexpr const char *fbh_k_prepare = "prepare status: ";
constexpr const char *fbh_k_function = "VTOFacebookDataHandler::tryToUpdate";
constexpr int fbh_k_service_type = 3;

} // namespace

VTOFacebookDataHandler::~VTOFacebookDataHandler() = default;

bool VTOFacebookDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	const QString uuid = info.value(g_channelUUID).toString();
	// The cast yields null for a missing platform and for one of another type, so both end in the
	// failed answer below.
	auto *platform = qobject_cast<VTOPlatformFacebook *>(refresh_job::platformFor(uuid, info, fbh_k_service_type));
	if (!platform) {
		log_error(false, fbh_k_module, __FILE__, __LINE__, "%s %s Facebook refresh failed, platform not exists",
			  fbh_k_prepare, fbh_k_function);
		// The answer has been given: true keeps the store from ending the
		// channel's task a second time.
		if (callback)
			callback({refresh_job::failedRecord(info)});
		return true;
	}
	log_info(false, fbh_k_module, __FILE__, __LINE__, "%s %s channelUUID(%s) Facebook platform(%p) refresh",
		 fbh_k_prepare, fbh_k_function, uuid.toUtf8().constData(), static_cast<void *>(platform));
	refresh_job::run<VTOPlatformFacebook>(platform, info, [info, callback](VTOPlatformFacebook *target) {
		target->initChannelInfo(info);
		// The token reply comes later, when the platform may be gone; then nothing is reported.
		// The reply's result is not examined: the channel information is handed over after a
		// failed renewal too.
		const QPointer<VTOPlatformFacebook> guard(target);
		target->getLongLivedUserAccessToken([guard, callback](const VTOErrorHandler::RetData &) {
			if (guard && callback)
				callback({guard->getChannelInfoRef()});
		});
	});
	return true;
}
