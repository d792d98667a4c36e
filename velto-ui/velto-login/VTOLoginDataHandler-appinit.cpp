// The start-up batch: the global configuration, the application-init record
// (country code), the update check, the notices and Twitch's ingest servers,
// asked together. Each has a local fall-back, so nothing here stops a start.

#include "VTOLoginCommon.h"
#include "VTOLoginDataHandler.h"
#include "VTOUpdateInfoReply.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-setup.hpp"
#include "log/log-wrappers.hpp"

#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "frontend-api/VTONoticeHandler.h"

#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libbasekit/velto-paths.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

constexpr const char *k_module = "login/app-init";
constexpr const char *k_flow_module = "main/main-frame";
constexpr const char *k_builtin_gpop = ":/Configs/resource/DefaultResources/win/gpop.json";
// The device and platform names the back end knows this build by.
constexpr const char *k_device_type = "linux64";
constexpr const char *k_platform_type = "LINUX64";

const char *success_text(bool ok)
{
	return ok ? "success" : "failed";
}

int gpop_version(const QJsonObject &document)
{
	return document.value(QStringLiteral("optional"))
		.toObject()
		.value(QStringLiteral("common"))
		.toObject()
		.value(QStringLiteral("version"))
		.toInt(0);
}

QString gpop_cache_path()
{
	const QString folder = vto_get_velto_subpath(QStringLiteral("user"), true);
	return folder.isEmpty() ? QString() : folder + QStringLiteral("/gpop_%1.json").arg(appVersionText());
}

QString twitch_cache_path()
{
	const QString folder = vto_get_velto_subpath(QStringLiteral("plugin_config/rtmp-services"), true);
	return folder.isEmpty() ? QString() : folder + QStringLiteral("/twitch_ingests.json");
}

// "app" or "user" in the log; an unreadable document counts as version 0.
QJsonObject read_gpop(const QString &path, const char *where, int &version)
{
	QJsonObject document;
	bool ok = false;
	if (path.startsWith(QLatin1Char(':'))) {
		QFile file(path);
		if (file.open(QIODevice::ReadOnly)) {
			const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll());
			ok = parsed.isObject();
			document = parsed.object();
		}
	} else {
		ok = !path.isEmpty() && vto_read_json(document, path);
	}
	version = ok ? gpop_version(document) : 0;
	if (ok)
		log_info(false, k_module, __FILE__, __LINE__, "read %s gpop data success, version = %d", where,
			 version);
	else
		log_warn(false, k_module, __FILE__, __LINE__, "read %s gpop data failed", where);
	return document;
}

QByteArray indented(const QJsonObject &document)
{
	return document.isEmpty() ? QByteArray() : QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// The second part of the UI locale ("KR" of "ko-KR").
QByteArray locale_country()
{
	return vto_velto_get_locale().section(QLatin1Char('-'), 1, 1).toUtf8();
}

// What the batch's replies share: the local configuration it falls back to.
struct LocalGpop {
	QJsonObject document;
	int version = 0;
	// The three-part version when the cache held a document, else empty.
	QString cacheMarker;
	QString cachePath;
};

void use_local_gpop(const LocalGpop &local)
{
	log_warn(false, k_module, __FILE__, __LINE__, "GPOP DATA STATUS: gpop data request json request failed.");
	const QByteArray bytes = indented(local.document);
	VTOGpopData::instance()->initGpopData(bytes);
	log_info(false, k_module, __FILE__, __LINE__, "GPOP DATA STATUS: read local gpop  file, data length is %d",
		 int(bytes.size()));
}

void use_remote_gpop(const LocalGpop &local, const QJsonObject &reply)
{
	const int remote = gpop_version(reply);
	const QByteArray running = appVersionText().toUtf8();
	log_info(false, k_module, __FILE__, __LINE__,
		 "GPOP DATA STATUS: gpop data jsonOk request, gpop version is %d , software version is %s", remote,
		 running.constData());
	QJsonObject chosen = reply;
	if (remote < local.version && local.cacheMarker == appVersionText()) {
		chosen = local.document;
		log_info(false, k_module, __FILE__, __LINE__,
			 "GPOP DATA STATUS: gpop data read from app folder, because the localGpopVersion version is %d "
			 ", "
			 "request version is %d isn't  same",
			 local.version, remote);
	} else {
		const bool saved = !local.cachePath.isEmpty() && vto_write_json(local.cachePath, reply);
		log_info(false, k_module, __FILE__, __LINE__,
			 "GPOP DATA STATUS: gpop data read from remote api, localGpopVersion = %d, version = %d. save "
			 "is %s",
			 local.version, remote, success_text(saved));
	}
	const QByteArray bytes = indented(chosen);
	VTOGpopData::instance()->initGpopData(bytes);
	log_info(false, k_module, __FILE__, __LINE__, "GPOP DATA STATUS: gpop data save file, data length is %d byte",
		 int(bytes.size()));
}

void apply_app_init(const QJsonDocument &document)
{
	log_info(false, k_module, __FILE__, __LINE__, "APP INIT STATUS: app init is jsonOk request.");
	const QJsonObject reply = document.object();
	if (document.isNull() || reply.isEmpty()) {
		log_warn(false, k_module, __FILE__, __LINE__, "APP INIT STATUS: request appInit api json parse failed");
		return;
	}
	if (reply.contains(QStringLiteral("error_code"))) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "APP INIT STATUS:  request appInit api response object contains error_code");
		return;
	}
	const QString gcc = reply.value(QStringLiteral("gcc")).toString();
	set_country_code(gcc.toStdString());
	const QByteArray code = gcc.toUtf8();
	const QByteArray hashed = VTOLoginUserInfo::instance()->getHashedUserCode().toUtf8();
	log_info(false, k_module, __FILE__, __LINE__,
		 "APP INIT STATUS: request appInit api success, gcc: %s; hashUserCode:%s", code.constData(),
		 hashed.constData());
	vto_set_gcc(gcc.isEmpty() ? QStringLiteral("KR") : gcc);
	const QByteArray version = appVersionFullText().toUtf8();
	log_flow(false, VTO_LOG_INFO, k_flow_module, "AppInit", __FILE__, __LINE__,
		 "version: %s, processId: %ld, veltoSession: %s, currentRunEnvironment:%s, gcc:%s;",
		 version.constData(), static_cast<long>(vto_current_process_id()), logging_session_id().c_str(),
		 vto_velto_is_dev() ? "Dev" : "Rel", code.constData());
	VTOLoginFunc::sendAction(VTOLoginDataHandler::instance()->buildActionLogBody(
		QStringLiteral("app"), QStringLiteral("init"), QStringLiteral("success"), QString()));
}

void app_init_failed(const vto::http::Reply &reply)
{
	log_warn(false, k_module, __FILE__, __LINE__, "APP INIT STATUS: app init is failed request.");
	if (!reply.hasErrors())
		return;
	const QByteArray error = reply.errors().join(QStringLiteral("; ")).toUtf8();
	log_warn(false, k_module, __FILE__, __LINE__,
		 "APP INIT STATUS: request appInit api failed, status code: %d,error = %s", reply.statusCode(),
		 error.constData());
	VTOLoginFunc::sendAction(VTOLoginDataHandler::instance()->buildActionLogBody(
		QStringLiteral("app"), QStringLiteral("init"), QStringLiteral("fail"), QStringLiteral("apiError")));
}

// The cached list stands in for an answer that did not come.
void read_twitch_cache(QJsonObject &target, int statusCode, const QByteArray &body)
{
	QJsonObject cached;
	const bool read = vto_read_json(cached, twitch_cache_path());
	target = cached;
	const QByteArray shown = body.left(1024);
	log_error(
		false, k_module, __FILE__, __LINE__,
		"get twitch service info failed.statusCode = %d, errorData = %s; read local twitch service json is %s",
		statusCode, shown.constData(), read ? "success" : "falied");
}

} // namespace

void VTOLoginDataHandler::getAppInitDataFromRemote(std::function<void()> done)
{
	auto local = std::make_shared<LocalGpop>();
	local->cachePath = gpop_cache_path();
	int builtinVersion = 0;
	int cacheVersion = 0;
	const QJsonObject builtin = read_gpop(QLatin1String(k_builtin_gpop), "app", builtinVersion);
	const QJsonObject cache = read_gpop(local->cachePath, "user", cacheVersion);
	if (cacheVersion < builtinVersion) {
		local->document = builtin;
		local->version = builtinVersion;
		log_info(false, k_module, __FILE__, __LINE__, "local gpop data from app dir,version = %d",
			 builtinVersion);
	} else {
		local->document = cache;
		local->version = cacheVersion;
		log_info(false, k_module, __FILE__, __LINE__, "local gpop data from user dir, version = %d",
			 cacheVersion);
	}
	local->cacheMarker = cache.isEmpty() ? QString() : appVersionText();

	const QString version = appVersionText();
	const QByteArray shownVersion = version.toUtf8();
	log_info(false, k_module, __FILE__, __LINE__,
		 "start getAppInitDataFromRemote request, deviceType is %s, appVersion is %s", k_device_type,
		 shownVersion.constData());

	const QByteArray key = gatewayHmacKey();
	std::vector<vto::http::Request> batch;
	vto::service::Call each;
	each.receiver = this;
	each.timeoutMs = veltoNetRequestTimeout();

	if (gatewayHost().isEmpty()) {
		log_info(false, k_module, __FILE__, __LINE__, "no back end configured; local app-init data used");
		use_local_gpop(*local);
	} else {
		vto::http::Request gpop;
		gpop.method(vto::http::Request::Get)
			.hmacUrl(QUrl(gpopConnectionsUrl()), key)
			.urlParams({{"serviceId", "velto_pc"}, {"deviceType", k_device_type}, {"appVersion", version}})
			.jsonContentType()
			.withLog();
		vto::service::Call gpopCall = each;
		gpopCall.okReply = [local](const vto::http::Reply &reply) {
			// A body that is no configuration must not replace a good cache.
			if (const auto object = reply.object(); object && !object->isEmpty())
				use_remote_gpop(*local, *object);
			else
				use_local_gpop(*local);
		};
		gpopCall.fail = [local](int, const QByteArray &, QNetworkReply::NetworkError) {
			use_local_gpop(*local);
		};
		vto::service::frame(gpop, gpopCall);
		batch.push_back(gpop);

		vto::http::Request appInit;
		appInit.method(vto::http::Request::Get)
			.hmacUrl(QUrl(gatewaySyncUrl() + QStringLiteral("/appInit")), key)
			.urlParams({{"platformType", k_platform_type}, {"appType", "VELTO_CAST"}, {"version", version}})
			.jsonContentType()
			.withLog();
		vto::service::Call appInitCall = each;
		appInitCall.ok = [](const QByteArray &body) {
			if (QCoreApplication::instance())
				apply_app_init(QJsonDocument::fromJson(body));
		};
		appInitCall.failReply = [](const vto::http::Reply &reply) {
			if (QCoreApplication::instance())
				app_init_failed(reply);
		};
		vto::service::frame(appInit, appInitCall);
		batch.push_back(appInit);

		batch.push_back(updateCheckRequest());

		const QString apiBase = VTOGpopData::instance()->getConnection().apiBase;
		vto::http::Request notice;
		notice.method(vto::http::Request::Get)
			.hmacUrl(QUrl(VTONetUrlValues::VTO_NOTICE_URL_ACT().arg(apiBase)), key)
			.jsonContentType()
			.rawHeader(QByteArrayLiteral("X-velto-cc"), locale_country())
			.rawHeader(QByteArrayLiteral("X-velto-apptype"), QByteArrayLiteral("VELTO_CAST"))
			.withLog();
		vto::service::Call noticeCall = each;
		noticeCall.ok = [](const QByteArray &body) {
			log_info(false, k_module, __FILE__, __LINE__, "get notice info success.");
			VTONoticeHandler::instance()->parseNotices(body);
		};
		noticeCall.fail = [](int status, const QByteArray &, QNetworkReply::NetworkError) {
			if (status == 404)
				log_info(false, k_module, __FILE__, __LINE__, "get notice is empty.");
			else
				log_error(false, k_module, __FILE__, __LINE__, "get notice info failed.");
		};
		vto::service::frame(notice, noticeCall);
		batch.push_back(notice);
	}

	// Without a back end the studio runs unconfigured (a first run, a
	// test): nothing at all leaves the machine then.
	const QString twitchUrl = gatewayHost().isEmpty() ? QString() : vto::settings::twitchIngestsUrl();
	if (!twitchUrl.isEmpty()) {
		vto::http::Request twitch;
		twitch.method(vto::http::Request::Get).url(QUrl(twitchUrl)).jsonContentType().withLog();
		vto::service::Call twitchCall = each;
		twitchCall.okReply = [this](const vto::http::Reply &reply) {
			if (const auto object = reply.object()) {
				twitchIngests = *object;
				vto_write_json(twitch_cache_path(), twitchIngests);
				return;
			}
			read_twitch_cache(twitchIngests, reply.statusCode(), reply.data());
		};
		twitchCall.fail = [this](int status, const QByteArray &body, QNetworkReply::NetworkError) {
			read_twitch_cache(twitchIngests, status, body);
		};
		vto::service::frame(twitch, twitchCall);
		batch.push_back(twitch);
	} else {
		read_twitch_cache(twitchIngests, 0, QByteArrayLiteral("not asked"));
	}

	QEventLoop loop;
	QPointer<QEventLoop> loopGuard(&loop);
	auto ended = std::make_shared<bool>(false);
	auto finish = [this, ended, loopGuard, done]() {
		*ended = true;
		if (loopGuard)
			loopGuard->quit();
		vto_async_call(this, [this, done]() {
			if (!QCoreApplication::instance())
				return;
			log_info(false, k_module, __FILE__, __LINE__, "getAppInitDataFromRemote request finished");
			applyUpdateOverride();
			if (done)
				done();
		});
	};
	if (batch.empty()) {
		finish();
		return;
	}
	// After every answer, whether or not it was delivered.
	const auto pending = std::make_shared<int>(int(batch.size()));
	for (vto::http::Request &request : batch) {
		request.result([pending, finish](const vto::http::Reply &) {
			if (--*pending == 0)
				finish();
		});
		vto::service::send(request);
	}
	if (!*ended)
		loop.exec();
}

std::vector<std::pair<QString, QString>> VTOLoginDataHandler::getTwitchIngests() const
{
	const QList<std::pair<QString, QString>> ingests = parseTwitchIngests(twitchIngests);
	std::vector<std::pair<QString, QString>> list(ingests.cbegin(), ingests.cend());
	if (!list.empty())
		list.insert(list.begin(),
			    {QString::fromUtf8(vto_translate("setting.output.server.auto")), list.front().second});
	return list;
}
