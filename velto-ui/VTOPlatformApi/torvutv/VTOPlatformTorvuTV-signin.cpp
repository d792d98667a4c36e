// Sign-in: the OAuth code flow driven by the account's login cookies, the
// token exchange, and the channel list of the account. The login pages
// answer with script redirects; only targets on the authorize or the
// redirect URL's origin are followed, and only a bounded number of them,
// since each one receives the login cookies.

#include "VTOPlatformTorvuTV.h"

#include "torvutv-common.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"

#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QJsonParseError>
#include <QPointer>
#include <QUrlQuery>

using namespace channel_data;
using namespace torvutv;

namespace {

// Login pages followed after the first request of one code flow.
constexpr int k_max_code_hops = 10;
const QString k_get_code_failed = QStringLiteral("Get Code Failed");
const QString k_get_token_failed = QStringLiteral("Get Token Failed");

// A location target the flow may send the login cookies to.
bool may_follow(const QString &location)
{
	const QUrl target(location);
	return sameOrigin(target, QUrl(VTONetUrlValues::CHANNEL_TORVUTV_AUTHORIZE_ACT())) ||
	       sameOrigin(target, QUrl(VTONetUrlValues::CHANNEL_TORVUTV_AUTHORIZE_REDIRECT_ACT()));
}

} // namespace

void VTOPlatformTorvuTV::getAuth(const QString &platformName, const QVariantMap &srcInfo,
				 const ChannelsCallback &callback, bool clearLiveInfo)
{
	TV_INFO("Torvu TV get channel list, channel: %s", Personal{getLogChannelName()});
	const QList<VTOPlatformTorvuTV *> platforms = VTOPlatformApi::instance()->getTorvuTVPlatforms();
	for (VTOPlatformTorvuTV *platform : platforms) {
		platform->isPrimary = false;
		if (clearLiveInfo)
			platform->clearLiveInfo();
	}
	isPrimary = true;

	getToken([this, platformName, srcInfo, callback](bool ok, QNetworkReply::NetworkError, const QString &text, int,
							 const VTOErrorHandler::RetData &record) {
		if (!ok && !loadLatestSavedToken(text, record, srcInfo, callback))
			return;
		getJson(
			vto::http::Url(QUrl(VTONetUrlValues::CHANNEL_TORVUTV_GET_AUTH_ACT()), QString(), true),
			"Torvu TV get channel list",
			[this, platformName, srcInfo, callback](const QJsonDocument &document) {
				processGetChannelListResult(platformName, srcInfo, callback, document);
			},
			[this, srcInfo, callback](bool tokenExpired, int code,
						  const VTOErrorHandler::RetData &failure) {
				onChannelListFailed(tokenExpired, code, failure, srcInfo, callback);
			},
			this, ApiId::Common, {}, false, false, true, false, QString());
	});
}

bool VTOPlatformTorvuTV::loadLatestSavedToken(const QString &text, const VTOErrorHandler::RetData &record,
					      const QVariantMap &srcInfo, const ChannelsCallback &callback)
{
	TV_ERROR("Torvu TV get token failed, channel: %s, load lastest saved.", Personal{getLogChannelName()});
	token.load();
	if (!token.accessToken.isEmpty())
		return true;
	TV_ERROR("Torvu TV lastest saved token is empty, channel: %s.", Personal{getLogChannelName()});
	QVariantMap failed = srcInfo;
	failed[g_channelStatus] = int(LoginError);
	failed[k_tv_login_failed_key] = text;
	failed[g_errorRetdata] = QVariant::fromValue(record);
	failed[g_errorString] = record.alertMsg;
	if (callback)
		callback({failed});
	return false;
}

void VTOPlatformTorvuTV::onChannelListFailed(bool tokenExpired, int code, const VTOErrorHandler::RetData &record,
					     const QVariantMap &srcInfo, const ChannelsCallback &callback)
{
	QVariantMap failed = srcInfo;
	if (tokenExpired) {
		failed[g_channelStatus] = int(Expired);
	} else if (code == k_tv_code_no_channel) {
		failed[g_channelStatus] = int(UnAuthorized);
	} else {
		failed[g_channelStatus] = int(LoginError);
		failed[k_tv_login_failed_key] = QStringLiteral("Get Channel List Failed");
	}
	if (code != k_tv_code_no_channel) {
		failed[g_errorRetdata] = QVariant::fromValue(record);
		failed[g_errorString] = record.alertMsg;
	}
	if (callback)
		callback({failed});
}

void VTOPlatformTorvuTV::getToken(const TokenCallback &callback)
{
	getCode(
		[this, callback](bool ok, QNetworkReply::NetworkError error, const QString &code, int statusCode,
				 const VTOErrorHandler::RetData &record) {
			if (ok)
				getToken(code, callback);
			else if (callback)
				callback(false, error, k_get_code_failed, statusCode, record);
		},
		VTONetUrlValues::CHANNEL_TORVUTV_AUTHORIZE_ACT(), false);
}

void VTOPlatformTorvuTV::getCode(const TokenCallback &callback, const QString &url, bool followUp)
{
	getCodeStep(callback, url, followUp, 0);
}

void VTOPlatformTorvuTV::getCodeStep(const TokenCallback &callback, const QString &url, bool followUp, int hops)
{
	QVariantMap params;
	if (!followUp) {
		params.insert(QStringLiteral("client_id"), VTONetUrlValues::CHANNEL_TORVUTV_CLIENT_ID_ACT());
		params.insert(QStringLiteral("response_type"), QStringLiteral("code"));
		params.insert(QStringLiteral("redirect_url"),
			      VTONetUrlValues::CHANNEL_TORVUTV_AUTHORIZE_REDIRECT_ACT());
	}
	getAuth2(
		url, "Torvu TV get code",
		[this, callback, hops](bool ok, QNetworkReply::NetworkError error, const QByteArray &body,
				       int statusCode, const VTOErrorHandler::RetData &record) {
			if (!ok) {
				if (callback)
					callback(false, error, QString(), statusCode, record);
				return;
			}
			const QString location = torvutv::loginPageLocation(body);
			if (location.isEmpty()) {
				TV_ERROR("Torvu TV get code failed, channel: %s, reason: location url not found.",
					 Personal{getLogChannelName()});
				if (callback)
					callback(false, error, QString(), statusCode, record);
				return;
			}
			const QString redirect = VTONetUrlValues::CHANNEL_TORVUTV_AUTHORIZE_REDIRECT_ACT();
			if (!redirect.isEmpty() && location.contains(redirect) &&
			    location.contains(QLatin1String("code="))) {
				if (callback)
					callback(true, error, torvutv::codeOfLocation(location), statusCode, record);
				return;
			}
			// Each target gets the login cookies: only the service's own
			// login pages, and not without end.
			if (!may_follow(location)) {
				TV_ERROR("Torvu TV get code failed, channel: %s, reason: location on another host.",
					 Personal{getLogChannelName()});
				if (callback)
					callback(false, error, QString(), statusCode, record);
				return;
			}
			if (hops >= k_max_code_hops) {
				TV_ERROR("Torvu TV get code failed, channel: %s, reason: too many login pages.",
					 Personal{getLogChannelName()});
				if (callback)
					callback(false, error, QString(), statusCode, record);
				return;
			}
			getCodeStep(callback, location, true, hops + 1);
		},
		params);
}

void VTOPlatformTorvuTV::getAuth2(const QString &url, const char *logName, const Auth2Callback &callback,
				  const QVariantMap &params) const
{
	Q_UNUSED(logName)
	vto::http::Request request;
	request.id(QString::fromLatin1(k_tv_request_id))
		.method(vto::http::Request::Get)
		.hmacUrl(QUrl(url), VTONetUrlValues::VTO_PC_HMAC_KEY_ACT());
	applyCookie(request, getChannelCookie());
	// The query is not logged: the exchange's carries the secret and the code.
	request.jsonContentType().urlParams(params).withLog(
		vto_masking_person_info(QUrl(url).toString(QUrl::RemoveQuery)));
	auto *self = const_cast<VTOPlatformTorvuTV *>(this);
	// Either way the caller hears the service's record of the answer.
	const auto answer = [self, callback](bool success, int statusCode, const QByteArray &data,
					     QNetworkReply::NetworkError error) {
		VTOErrorHandler::ExtraData extra;
		extra.extraValues.insert(QStringLiteral("type"), QStringLiteral("auth"));
		extra.urlPath = QStringLiteral("TorvuTV auth");
		const VTOErrorHandler::RetData record =
			vto::service::failureRecord(statusCode, data, error, platformName(), extra);
		const bool ok = success && record.errorCode == k_tv_code_nothing;
		const QByteArray body = ok ? data : QByteArray();
		vto_async_call(self, [callback, ok, error, body, statusCode, record] {
			if (QCoreApplication::instance() && callback)
				callback(ok, error, body, statusCode, record);
		});
	};
	vto::service::Call call;
	call.receiver = self;
	call.okReply = [answer](const vto::http::Reply &reply) {
		answer(reply.isSuccess(), reply.statusCode(), reply.data(), reply.error());
	};
	call.fail = [answer](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
		answer(false, statusCode, body, error);
	};
	vto::service::send(request, call);
}

void VTOPlatformTorvuTV::getToken(const QString &code, const TokenCallback &callback)
{
	const QVariantMap params{
		{QStringLiteral("code"), code},
		{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
		{QStringLiteral("client_id"), VTONetUrlValues::CHANNEL_TORVUTV_CLIENT_ID_ACT()},
		{QStringLiteral("client_secret"),
		 QString::fromUtf8(VTONetUrlValues::CHANNEL_TORVUTV_CLIENT_SECRET_ACT())},
	};
	getAuth2(
		VTONetUrlValues::CHANNEL_TORVUTV_TOKEN_ACT(), "Torvu TV get token",
		[this, callback](bool ok, QNetworkReply::NetworkError error, const QByteArray &body, int statusCode,
				 const VTOErrorHandler::RetData &record) {
			if (!ok) {
				if (callback)
					callback(false, error, k_get_token_failed, statusCode, record);
				return;
			}
			QJsonParseError parse;
			const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
			// Anything but an object is no token, whatever it parses as.
			if (parse.error != QJsonParseError::NoError || !document.isObject()) {
				const QString reason = parse.error != QJsonParseError::NoError
							       ? parse.errorString()
							       : QStringLiteral("not a JSON object");
				TV_ERROR("Torvu TV get token failed, channel: %s, reason: %s",
					 Personal{getLogChannelName()}, reason.toUtf8().constData());
				if (callback)
					callback(false, error, k_get_token_failed, statusCode, record);
				return;
			}
			TV_INFO("Torvu TV get token success, channel: %s", Personal{getLogChannelName()});
			token = Token::fromJson(document.object());
			token.save();
			if (callback)
				callback(true, error, QString(), statusCode, record);
		},
		params);
}
