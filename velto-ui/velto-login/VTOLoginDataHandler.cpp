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

QJsonObject default_app_init_data()
{
	return QJsonObject{{"countryCode", "KR"},
			   {"globalConfig", QJsonObject{}},
			   {"ingests", QJsonArray{}},
			   {"update", QJsonObject{}}};
}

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

void VTOLoginDataHandler::applyAppInitData(const QJsonObject &data, bool fromRemote)
{
	globalConfig = data.value("globalConfig").toObject();
	ingests = data.value("ingests").toArray();
	update = data.value("update").toObject();
	const QString code = data.value("countryCode").toString();
	if (!code.isEmpty())
		set_country_code(code.toStdString());
	remote = fromRemote;
	// TODO(VTOLoginDataHandler): the start-up batch's choice between the downloaded document and a local copy.
	// Without an answer the store loads its built-in document.
	VTOGpopData::instance()->initGpopData(fromRemote && !globalConfig.isEmpty()
						      ? QJsonDocument(globalConfig).toJson(QJsonDocument::Compact)
						      : QByteArray());
}

void VTOLoginDataHandler::getAppInitDataFromRemote(std::function<void()> done)
{
	const QString base = vto::settings::backendBaseUrl();
	if (base.isEmpty()) {
		log_info(false, k_module, __FILE__, __LINE__, "no back end configured; default app-init data used");
		applyAppInitData(default_app_init_data(), false);
		run_done(done);
		return;
	}

	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.url(QUrl(base + QStringLiteral("/appInit")))
		.urlParams({{"platformType", "LINUX64"},
			    {"appType", "VELTO_CAST"},
			    {"serviceId", "velto_pc"},
			    {"version", "4.4.2.618"}})
		.timeout(vto::settings::requestTimeoutMs())
		.withLog()
		.workInMainThread()
		.okResult([this](const vto::http::Reply &reply) {
			const auto object = reply.object();
			if (object) {
				applyAppInitData(*object, true);
				return;
			}
			log_warn(false, k_module, __FILE__, __LINE__,
				 "app-init answer is no JSON object; defaults used");
			applyAppInitData(default_app_init_data(), false);
		})
		.failResult([this](const vto::http::Reply &reply) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "app-init request failed (status %d); defaults used", reply.statusCode());
			applyAppInitData(default_app_init_data(), false);
		})
		.result([done](const vto::http::Reply &) {
			if (done)
				done();
		});
	const QByteArray key = vto::settings::gatewayKey();
	if (!key.isEmpty())
		request.hmacKey(key);
	vto::http::request(request);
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
	loginNeeded = VTOLoginUserInfo::instance()->getHashedUserCode().isEmpty();
	tokenRefreshed = true;
	log_info(false, k_module, __FILE__, __LINE__, "saved sign-in checked: login %s",
		 loginNeeded ? "needed" : "not needed");
}

void VTOLoginDataHandler::getVeltoThumbnail(std::function<void()> done)
{
	run_done(done);
}

bool VTOLoginDataHandler::isAllowedInstallerUrl(const QString &url)
{
	const QString host = vto::settings::updateHost();
	const QUrl parsed(url, QUrl::StrictMode);
	return !host.isEmpty() && parsed.isValid() && parsed.scheme() == QLatin1String("https") &&
	       parsed.host() == host;
}

std::vector<std::pair<QString, QString>> VTOLoginDataHandler::getTwitchIngests() const
{
	std::vector<std::pair<QString, QString>> list;
	for (const QJsonValue &value : ingests) {
		const QJsonObject ingest = value.toObject();
		list.emplace_back(ingest.value(QStringLiteral("name")).toString(),
				  ingest.value(QStringLiteral("url_template")).toString());
	}
	return list;
}
