#include "VTOLoginDataHandler.h"

#include "log/log-wrappers.hpp"

#include "frontend-api/VTOGpopData.h"

#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>

#include <QJsonDocument>
#include <QMetaObject>
#include <QUrl>

namespace {

constexpr const char *k_module = "login/app-init";

} // namespace

namespace {

void apply_app_init_data(const QJsonObject &data)
{
	const QString code = data.value("countryCode").toString();
	if (!code.isEmpty())
		set_country_code(code.toStdString());
	const QJsonObject config = data.value("globalConfig").toObject();
	// Without an answer the store loads its built-in document.
	VTOGpopData::instance()->initGpopData(config.isEmpty() ? QByteArray()
								: QJsonDocument(config).toJson(QJsonDocument::Compact));
}

} // namespace

void VTOLoginDataHandler::getAppInitDataFromRemote(std::function<void()> done)
{
	const QString base = vto::settings::backendBaseUrl();
	if (base.isEmpty()) {
		log_info(false, k_module, __FILE__, __LINE__, "no back end configured; default app-init data used");
		apply_app_init_data({});
		if (done)
			QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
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
				apply_app_init_data(*object);
				return;
			}
			log_warn(false, k_module, __FILE__, __LINE__,
				 "app-init answer is no JSON object; defaults used");
			apply_app_init_data({});
		})
		.failResult([this](const vto::http::Reply &reply) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "app-init request failed (status %d); defaults used", reply.statusCode());
			apply_app_init_data({});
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

std::vector<std::pair<QString, QString>> VTOLoginDataHandler::getTwitchIngests() const
{
	std::vector<std::pair<QString, QString>> list;
	for (const QJsonValue &value : twitchIngests.value(QStringLiteral("ingests")).toArray()) {
		const QJsonObject ingest = value.toObject();
		list.emplace_back(ingest.value(QStringLiteral("name")).toString(),
				  ingest.value(QStringLiteral("url_template")).toString());
	}
	return list;
}
