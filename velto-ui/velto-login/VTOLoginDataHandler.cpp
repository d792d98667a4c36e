#include "VTOLoginDataHandler.h"

#include "log/action-log.hpp"
#include "log/log-setup.hpp"
#include "log/log-wrappers.hpp"
#include "main/studio-window-calls.hpp"

#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <host-api/cancel.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>

#include <QDir>
#include <QJsonDocument>
#include <QUrl>

#include <mutex>

namespace {

constexpr const char *k_login_module = "launcher/login";

std::mutex g_country_mutex;
std::string g_country_code = k_default_country_code;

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

VTOLoginDataHandler::VTOLoginDataHandler() : zrb2bServiceIcons(defaultZRB2BServiceIcons()), cancel(new VTOCancel(this))
{
	const VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	set_log_user_codes(store->getUserCode(), store->getHashedUserCode());
	connect(cancel, &VTOCancel::cancelSignal, this, &VTOLoginDataHandler::onCancelSignal);
}

QJsonObject VTOLoginDataHandler::defaultZRB2BServiceIcons()
{
	// Before the service is known its icons are the themes' vector ones; the
	// names keep their %1 for the service.
	const auto chat = [](const char *state) {
		return QStringLiteral("images/chat/btn-tab-%1-") + QLatin1String(state) + QStringLiteral(".svg");
	};
	return QJsonObject{
		{"platform", QJsonValue::Null},
		{"name", QJsonValue::Null},
		{"serviceName", QJsonValue::Null},
		{"tagIcon", "images/B2B_%1_tagIcon.png"},
		{"dashboardButtonIcon", "images/B2B_%1_addch_logo.svg"},
		{"addChannelButtonIcon", "images/B2B_%1_addch_logo_off.svg"},
		{"addChannelButtonConnectedIcon", "images/B2B_%1_addch_logo_on.svg"},
		{"channelSettingBigIcon", "images/B2B_%1_addch_logo_large.svg"},
		{"chatIcon", QJsonObject{{"offNormal", chat("off-normal")},
					 {"offHover", chat("off-over")},
					 {"offClick", chat("off-click")},
					 {"offDisable", chat("off-disable")},
					 {"onNormal", chat("on-normal")},
					 {"onHover", chat("on-over")},
					 {"onClick", chat("on-click")},
					 {"webIcon", "images/chat/web-%1.svg"}}},
	};
}

void VTOLoginDataHandler::resetSessionState()
{
	hadToken = false;
	tokenValid = true;
	tokenRefreshed = false;
	loginName.clear();
	zrb2bServiceId.clear();
	zrb2bServiceName.clear();
	zrb2bServiceAuthUrl.clear();
	zrb2bTokenObject = QJsonObject();
	zrb2bServiceConfig = QJsonObject();
	zrb2bServiceErrorState = false;
}

void VTOLoginDataHandler::setZRB2BSignIn(const QString &serviceId, const QString &serviceName,
					 const QString &serviceAuthUrl, const QJsonObject &tokenObject)
{
	zrb2bServiceId = serviceId;
	zrb2bServiceName = serviceName;
	zrb2bServiceAuthUrl = serviceAuthUrl;
	zrb2bTokenObject = tokenObject;
	for (const char *key : {"access_token", "refresh_token"})
		vto_log_add_secret(tokenObject.value(QLatin1String(key)).toString().toStdString());
}

QVariantMap VTOLoginDataHandler::getCommonRequestHeaders(bool withCountryCode) const
{
	QVariantMap headers;
	studio_api_headers(headers, withCountryCode);
	return headers;
}

std::map<std::string, std::string> VTOLoginDataHandler::getCommonRequestHeadersText(bool withCountryCode) const
{
	std::map<std::string, std::string> headers;
	const QVariantMap map = getCommonRequestHeaders(withCountryCode);
	for (auto it = map.cbegin(); it != map.cend(); ++it)
		headers.emplace(it.key().toStdString(), it.value().toString().toStdString());
	return headers;
}

QByteArray VTOLoginDataHandler::buildActionLogBody(const QString &event1, const QString &event2, const QString &event3,
						   const QString &targetId) const
{
	const QJsonObject record{
		{"eventAt", action_log_timestamp()},
		{"event1", event1},
		{"event2", event2},
		{"event3", event3},
		{"targetId", targetId},
		{"resourceId", log_hashed_user_code()},
	};
	return QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Indented);
}

QString VTOLoginDataHandler::getSnsCallbackUrl(const QString &platformName) const
{
	const QString key = platformName.toLower();
	VTOGpopData *gpop = VTOGpopData::instance();
	QString url = gpop->getSnsCallbackUrls().value(key).url;
	if (url.isEmpty()) {
		url = gpop->getDefaultSnsCallbackUrls().value(key).url;
		const QByteArray shown = vto::http::maskedUrlForLog(QUrl(url)).toUtf8();
		log_info(false, k_login_module, __FILE__, __LINE__, "get SNSCallbackUrl = %s, from default.",
			 shown.constData());
	}
	const QByteArray shown = vto::http::maskedUrlForLog(QUrl(url)).toUtf8();
	log_info(false, k_login_module, __FILE__, __LINE__, "get SNSCallbackUrl = %s", shown.constData());
	return url;
}
