#include "VTOGavoDataHandler.h"

#include "VTOPlatformGavo.h"

#include "VTOPlatformApi/common/VTORefreshJob.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>

#include <QDebug>

using namespace channel_data;

namespace {

constexpr const char *gvh_k_module = "Platform/Gavo";
constexpr const char *gvh_k_prepare = "prepare status: ";
constexpr const char *gvh_k_function = "VTOGavoDataHandler::tryToUpdate";
constexpr int gvh_k_service_type = 6;

} // namespace

VTOGavoDataHandler::~VTOGavoDataHandler()
{
	qDebug() << "PlatformAPI VTOGavoDataHandler release";
}

bool VTOGavoDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	const QString uuid = info.value(g_channelUUID).toString();
	log_info(false, "PlatformService", __FILE__, __LINE__,
		 "PlatformAPI tryToUpdate gavo platform, channel type is %d , channel uuid is %s",
		 info.value(g_data_type).toInt(), uuid.toUtf8().constData());
	auto *platform = qobject_cast<VTOPlatformGavo *>(refresh_job::platformFor(uuid, info, gvh_k_service_type));
	if (!platform) {
		log_error(false, gvh_k_module, __FILE__, __LINE__, "%s %s Gavo refresh failed, platform not exists",
			  gvh_k_prepare, gvh_k_function);
		// The answer has been given: true keeps the store from ending the
		// channel's task a second time.
		if (callback)
			callback({refresh_job::failedRecord(info, getPlatformName(),
							    QStringLiteral("gavo platform not exit"))});
		return true;
	}
	log_info(false, gvh_k_module, __FILE__, __LINE__, "%s %s channelUUID(%s) Gavo platform(%p) refresh",
		 gvh_k_prepare, gvh_k_function, uuid.toUtf8().constData(), static_cast<void *>(platform));
	refresh_job::run<VTOPlatformGavo>(platform, info, [info, callback](VTOPlatformGavo *target) {
		// Each refresh answers with its own records only.
		target->clearChannelResults();
		target->clearDescriptions(refresh_job::deletesLiveInfo());
		if (info.value(QStringLiteral("access_token")).toString().isEmpty())
			target->getGavoTokenInfo(info, callback);
		else
			target->getGavoCategoryInfo(info, callback);
	});
	return true;
}
