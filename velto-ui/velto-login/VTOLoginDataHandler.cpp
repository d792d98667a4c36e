#include "VTOLoginDataHandler.h"

#include "log/log-wrappers.hpp"

#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QUrl>

#include <mutex>

namespace {

constexpr const char *k_module = "login/app-init";

std::mutex g_country_mutex;
std::string g_country_code = "KR";

void run_done(const std::function<void()> &done)
{
	if (!done)
		return;
	if (QCoreApplication::instance())
		QMetaObject::invokeMethod(QCoreApplication::instance(), done, Qt::QueuedConnection);
	else
		done();
}

} // namespace

std::string country_code()
{
	std::lock_guard lock(g_country_mutex);
	return g_country_code;
}

void set_country_code(const std::string &code)
{
	std::lock_guard lock(g_country_mutex);
	g_country_code = code;
}

VTOLoginDataHandler *VTOLoginDataHandler::instance()
{
	static VTOLoginDataHandler *handler = new VTOLoginDataHandler;
	return handler;
}

void VTOLoginDataHandler::initZRB2BServiceIcons()
{
	// Image names of the cloud-B2B services; the images ship with the themes.
	zrb2bIcons = {QStringLiteral("zrb2b-service-default"), QStringLiteral("zrb2b-service-live"),
		      QStringLiteral("zrb2b-service-vod")};
}

namespace {

QString zrb2b_resource_path(const QString &id, const char *kind)
{
	const QString folder = vto_get_user_path(QStringLiteral("VeltoCast/resources/library/Library_Policy_PC/"));
	return QDir::cleanPath(folder + QStringLiteral("/../zorp_service_res/") +
			       QStringLiteral("%1_%2.png").arg(id, QLatin1String(kind)));
}

} // namespace

QString VTOLoginDataHandler::getZRB2BServiceOutroPath() const
{
	return zrb2b_resource_path(zrb2bServiceId, "service_outro");
}

QString VTOLoginDataHandler::getZRB2BServiceWatermarkPath() const
{
	return zrb2b_resource_path(zrb2bServiceId, "service_watermark");
}

void VTOLoginDataHandler::refreshVeltoToken()
{
	hadToken = !VTOLoginUserInfo::instance()->getHashedUserCode().isEmpty();
	tokenValid = true;
	tokenRefreshed = true;
	log_info(false, k_module, __FILE__, __LINE__, "saved sign-in checked: login %s",
		 isTokenInvalid() ? "needed" : "not needed");
}

void VTOLoginDataHandler::getVeltoThumbnail(std::function<void()> done)
{
	run_done(done);
}
