#include "VTOZibboDataHandler.h"

#include "VTOPlatformZibbo.h"
#include "zibbo-signin.h"

#include "VTOPlatformApi/common/VTORefreshJob.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOSvg.h>

#include <QDebug>

using namespace channel_data;

namespace {

constexpr const char *zbh_k_module = "Platform/Zibbo";
constexpr const char *zbh_k_prepare = "prepare status: ";
constexpr const char *zbh_k_function = "VTOZibboDataHandler::tryToUpdate";
constexpr int zbh_k_service_type = 10;

} // namespace

VTOZibboDataHandler::VTOZibboDataHandler()
{
	// Add channel asks the login of the handler's service.
	zibbo_signin::registerLogin();
}

VTOZibboDataHandler::~VTOZibboDataHandler()
{
	qDebug() << "PlatformAPI VTOZibboDataHandler release";
}

bool VTOZibboDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	m_info = info;
	const QString uuid = info.value(g_channelUUID).toString();
	log_info(false, zbh_k_module, __FILE__, __LINE__,
		 "PlatformAPI tryToUpdate zibbo platform, channel type is %d , channel uuid is %s",
		 info.value(g_data_type).toInt(), uuid.toUtf8().constData());
	auto *platform = qobject_cast<VTOPlatformZibbo *>(refresh_job::platformFor(uuid, info, zbh_k_service_type));
	if (!platform) {
		log_error(false, zbh_k_module, __FILE__, __LINE__, "%s %s Zibbo refresh failed, platform not exists",
			  zbh_k_prepare, zbh_k_function);
		// The answer has been given: true keeps the store from ending the
		// channel's task a second time.
		if (callback)
			callback({refresh_job::failedRecord(info)});
		return true;
	}
	refresh_job::run<VTOPlatformZibbo>(platform, info, [info, callback](VTOPlatformZibbo *target) {
		target->requestChannelInfo(info, callback);
	});
	return true;
}

QList<QPair<QString, QPixmap>> VTOZibboDataHandler::getLiveEndData(const QVariantMap &record)
{
	const QString icon =
		record.contains(g_viewersPix) ? record.value(g_viewersPix).toString() : g_defaultViewerIcon;
	return {{record.value(g_viewers).toString(), vto_shared_paint_svg(icon, QSize(45, 45))}};
}
