/*
 * Serves the channel store's refresh of one afreecaTV channel: the record's UUID leads to its
 * platform object, which resets its live information where asked and then requests the channel
 * data. The store's callback travels with the job and receives the resulting records, or a failed
 * record at once when no platform is found.
 */
#include "VTOAfreecaTVDataHandler.h"

#include "VTOPlatformAfreecaTV.h"

#include "VTOPlatformApi/common/VTORefreshJob.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>

using namespace channel_data;

namespace {

constexpr const char *afh_k_module = "Platform/afreecaTV";
constexpr const char *afh_k_prepare = "prepare status: ";
constexpr const char *afh_k_function = "VTOAfreecaTVDataHandler::tryToUpdate";
constexpr int afh_k_service_type = 7;

} // namespace

VTOAfreecaTVDataHandler::~VTOAfreecaTVDataHandler() = default;

bool VTOAfreecaTVDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	const QString uuid = info.value(g_channelUUID).toString();
	auto *platform = qobject_cast<VTOPlatformAfreecaTV *>(refresh_job::platformFor(uuid, info, afh_k_service_type));
	if (!platform) {
		log_error(false, afh_k_module, __FILE__, __LINE__,
			  "%s %s afreecatv refresh failed, platform not exists", afh_k_prepare, afh_k_function);
		// The answer has been given: true keeps the store from ending the
		// channel's task a second time.
		if (callback)
			callback({refresh_job::failedRecord(info, getPlatformName(),
							    QStringLiteral("tryToUpdate SOOP"))});
		return true;
	}
	log_info(false, afh_k_module, __FILE__, __LINE__, "%s %s channelUUID(%s) afreecatv platform(%p) refresh",
		 afh_k_prepare, afh_k_function, uuid.toUtf8().constData(), static_cast<void *>(platform));
	// The record and the callback are captured by value, so the job holds its own copies and
	// doesn't depend on the references passed to this call.
	refresh_job::run<VTOPlatformAfreecaTV>(platform, info, [info, callback](VTOPlatformAfreecaTV *target) {
		target->reInitLiveInfo(refresh_job::deletesLiveInfo());
		target->requestChannelInfo(info, callback);
	});
	return true;
}
