#include "VTOTorvuShoppingLIVEAPI.h"

#include "VTOPlatformTorvuShoppingLIVE.h"
#include "VTOTorvuShoppingLIVEAPI-common.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/gpop-connection.h>
#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QJsonParseError>
#include <QMetaEnum>

#include <cmath>
#include <limits>

using namespace torvushopping;
using Request = vto::http::Request;
using Reply = vto::http::Reply;

namespace torvushopping {

bool accepts(const QObject *receiver, const VTOTorvuShoppingLIVEAPI::ReceiverCheck &check)
{
	return !receiver || !check || check(receiver);
}

vto::service::Call frameCall(const QObject *receiver, const VTOTorvuShoppingLIVEAPI::ReceiverCheck &check,
			     std::function<void(const Reply &)> ok, vto::service::FailCallback fail, int timeoutMs)
{
	vto::service::Call call;
	call.receiver = receiver;
	call.mainThread = true;
	call.timeoutMs = timeoutMs;
	// The frame has made sure the receiver still lives when these run.
	if (ok)
		call.okReply = [receiver, check, ok = std::move(ok)](const Reply &reply) {
			if (accepts(receiver, check))
				ok(reply);
		};
	if (fail)
		call.fail = [receiver, check, fail = std::move(fail)](int status, const QByteArray &body,
								      QNetworkReply::NetworkError error) {
			if (accepts(receiver, check))
				fail(status, body, error);
		};
	return call;
}

void addTokenHeaders(Request &request, const QString &token, const QString &deviceId)
{
	vto_log_add_secret(token.toStdString());
	vto_log_add_secret(deviceId.toStdString());
	request.rawHeader(k_header_auth, token.toUtf8());
	request.rawHeader(k_header_device, deviceId.toUtf8());
}

void addRoutingHeader(Request &request)
{
	request.rawHeader(k_header_routing, VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_HEADER_ACT().toUtf8());
}

void addCookie(Request &request, const QString &cookie)
{
	vto_log_add_secret(cookie.toStdString());
	request.cookie(cookie);
}

void setUserAgent(Request &request)
{
	request.header(QNetworkRequest::UserAgentHeader, VTOTorvuShoppingLIVEAPI::getUserAgent());
}

void signUrl(Request &request, const QUrl &url)
{
	request.hmacUrl(url, VTONetUrlValues::VTO_PC_HMAC_KEY_ACT());
}

QUrl serviceUrl(const QString &path)
{
	return QUrl(VTOTorvuShoppingLIVEAPI::getServiceUrl(path));
}

} // namespace torvushopping

namespace {

QString urlTypeEnumName(VTOTorvuShoppingLIVEAPI::VTOAPITorvuShoppingUrlType type)
{
	const QMetaEnum meta = QMetaEnum::fromType<VTOTorvuShoppingLIVEAPI::VTOAPITorvuShoppingUrlType>();
	const char *name = meta.valueToKey(int(type));
	return name ? QString::fromLatin1(name) : QString();
}

// The entry the two property lookups read: the one for every kind first, then the kind's own.
const QVariantMap *propertyEntry(VTOAPITorvuShoppingType type, const VTOTorvuShoppingApiProperties &properties)
{
	auto all = properties.constFind(VTOAllTypes);
	if (all != properties.constEnd())
		return &all.value();
	auto own = properties.constFind(type);
	return own != properties.constEnd() ? &own.value() : nullptr;
}

} // namespace

// ---- Addresses and fixed values ----

QString VTOTorvuShoppingLIVEAPI::getServiceUrl(const QString &path)
{
	// A host of its own (no %1) must keep the path: only a %1 takes the API base.
	QString host = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_HOST_ACT();
	if (host.contains(QLatin1String("%1")))
		host = host.arg(vto_get_gpop_connection().apiBase, 0, QLatin1Char(' '));
	return host + path;
}

QString VTOTorvuShoppingLIVEAPI::getUserAgent()
{
	return QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
			      "Chrome/75.0.3770.100 Safari/537.36 TORVU(pc; velto; velto-pc; "
			      "VTO_RELEASE_CANDIDATE_MAJOR.VTO_RELEASE_CANDIDATE_MINOR.VTO_RELEASE_CANDIDATE_PATCH;)");
}

QString VTOTorvuShoppingLIVEAPI::urlTypeLogName(VTOAPITorvuShoppingUrlType type)
{
	switch (type) {
	case VTORefreshToken:
		return QStringLiteral("get torvushopping user info");
	case VTOCreateScheduleLiving:
		return QStringLiteral("create torvushopping schedule living");
	case VTOCreateNowLiving:
		return QStringLiteral("create torvushopping now living");
	case VTOUpdateScheduleLiving:
		return QStringLiteral("update torvushopping schedule living");
	case VTOUpdateNowLiving:
		return QStringLiteral("update torvushopping now living");
	case VTOGetScheduleList:
		return QStringLiteral("get schedule list");
	case VTOGetScheduleListFilter:
		return QStringLiteral("get schedule list filter beforeSeconds and afterSeconds");
	case VTOGetCategoryList:
		return QStringLiteral("get category list");
	case VTOGetLivingInfo:
		return QStringLiteral("get living info");
	case VTOStoreChannelProductSearch:
		return QStringLiteral("store channel product search");
	case VTOUpdateUserImage:
		return QStringLiteral("update user image");
	case VTOGetSelectiveAccountStores:
		return QStringLiteral("get selective account stores");
	case VTOSendPushNotification:
		return QStringLiteral("send push notification");
	case VTOSendNoticeRequest:
		return QStringLiteral("send torvushopping notice request");
	case VTOProductSearchByUrl:
		return QStringLiteral("product search by url");
	default:
		return {};
	}
}

// ---- The request frame ----

namespace {

// A failed answer as the reply handling takes it, with the path the error record names.
vto::service::FailCallback failTo(VTOTorvuShoppingLIVEAPI::Platform *platform, const QUrl &url,
				  VTOTorvuShoppingLIVEAPI::VTOAPITorvuShoppingUrlType urlType, const QObject *receiver,
				  const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck,
				  const VTOTorvuShoppingLIVEAPI::FailCallback &fail,
				  const VTOTorvuShoppingLIVEAPI::ApiProperties &apiProperties)
{
	const vto::QObjectPtr<QObject> platformRef(platform);
	return [platform, platformRef, path = url.path(QUrl::FullyDecoded), urlType, receiver, receiverCheck, fail,
		apiProperties](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		VTOTorvuShoppingLIVEAPI::processRequestFailCallback(platformRef ? platform : nullptr, status, body,
								    urlType, error, path, receiver, receiverCheck, fail,
								    apiProperties);
	};
}

} // namespace

Request VTOTorvuShoppingLIVEAPI::getJson(Platform *platform, const Url &url, VTOAPITorvuShoppingUrlType urlType,
					 const OkCallback &ok, const FailCallback &fail, const QObject *receiver,
					 const ReceiverCheck &receiverCheck, const QVariantMap &headers,
					 const QVariantMap &params, bool useToken, const ApiProperties &apiProperties,
					 bool allowEmptyBody)
{
	Request request(Request::ExcludeDefaultHeaders);
	const QString cookie = platform ? platform->getChannelCookie() : QString();
	if (useToken) {
		addTokenHeaders(request, platform ? platform->getAccessToken() : QString(),
				platform ? platform->getDeviceId() : QString());
		// The cookie belongs to the sign-in: only the user-information path may carry it.
		if (!cookie.isEmpty() &&
		    url.url.toString() ==
			    getServiceUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_REFRESH_TOKEN_ACT()))
			addCookie(request, cookie);
	} else {
		addCookie(request, cookie);
	}
	addRoutingHeader(request);
	signUrl(request, url.url);
	request.id(QString::fromLatin1(k_request_id));
	request.rawHeaders(headers);
	request.jsonContentType();
	setUserAgent(request);
	request.urlParams(params);
	request.withLog(url.logText);

	const vto::QObjectPtr<QObject> platformRef(platform);
	const auto okReply = [platform, platformRef, urlType, receiver, receiverCheck, ok, fail,
			      allowEmptyBody](const Reply &reply) {
		const QByteArray rotated = reply.rawHeader(k_header_auth);
		if (!rotated.isEmpty()) {
			const QString token = QString::fromUtf8(rotated);
			vto_log_add_secret(token.toStdString());
			if (platformRef)
				platform->onTokenRefreshed(token);
		}
		processRequestOkCallback(platform, reply.data(), urlType, receiver, receiverCheck, ok, fail,
					 reply.statusCode(), allowEmptyBody);
	};
	vto::service::frame(request,
			    frameCall(receiver, receiverCheck, okReply,
				      failTo(platform, url.url, urlType, receiver, receiverCheck, fail, apiProperties),
				      VELTO_NET_REQUEST_TIMEOUT()));
	vto::service::send(request);
	return request;
}

void VTOTorvuShoppingLIVEAPI::sendWithBody(const QByteArray &method, Platform *platform, const Url &url,
					   const QJsonObject &body, VTOAPITorvuShoppingUrlType urlType,
					   const OkCallback &ok, const FailCallback &fail, const QObject *receiver,
					   const ReceiverCheck &receiverCheck, const QVariantMap &headers,
					   const ApiProperties &apiProperties)
{
	Request request(Request::ExcludeDefaultHeaders);
	request.method(method);
	request.id(QString::fromLatin1(k_request_id));
	signUrl(request, url.url);
	request.rawHeaders(headers);
	addTokenHeaders(request, platform ? platform->getAccessToken() : QString(),
			platform ? platform->getDeviceId() : QString());
	addRoutingHeader(request);
	setUserAgent(request);
	request.jsonContentType();
	request.body(body);
	request.withLog(url.logText);
	const auto okReply = [platform, urlType, receiver, receiverCheck, ok, fail](const Reply &reply) {
		processRequestOkCallback(platform, reply.data(), urlType, receiver, receiverCheck, ok, fail,
					 reply.statusCode(), false);
	};
	vto::service::frame(request,
			    frameCall(receiver, receiverCheck, okReply,
				      failTo(platform, url.url, urlType, receiver, receiverCheck, fail, apiProperties),
				      vto::http::standardTimeout()));
	vto::service::send(request);
}

void VTOTorvuShoppingLIVEAPI::sendWithoutBody(const QByteArray &method, Platform *platform, const Url &url,
					      VTOAPITorvuShoppingUrlType urlType, const OkCallback &ok,
					      const FailCallback &fail, const QObject *receiver,
					      const ReceiverCheck &receiverCheck, const ApiProperties &apiProperties,
					      bool allowEmptyBody)
{
	Request request(Request::ExcludeDefaultHeaders);
	request.method(method);
	request.id(QString::fromLatin1(k_request_id));
	signUrl(request, url.url);
	addTokenHeaders(request, platform ? platform->getAccessToken() : QString(),
			platform ? platform->getDeviceId() : QString());
	addRoutingHeader(request);
	setUserAgent(request);
	request.withLog(url.logText);
	const auto okReply = [platform, urlType, receiver, receiverCheck, ok, fail,
			      allowEmptyBody](const Reply &reply) {
		processRequestOkCallback(platform, reply.data(), urlType, receiver, receiverCheck, ok, fail,
					 reply.statusCode(), allowEmptyBody);
	};
	vto::service::frame(request,
			    frameCall(receiver, receiverCheck, okReply,
				      failTo(platform, url.url, urlType, receiver, receiverCheck, fail, apiProperties),
				      vto::http::standardTimeout()));
	vto::service::send(request);
}

void VTOTorvuShoppingLIVEAPI::postJson(Platform *platform, const Url &url, const QJsonObject &body,
				       VTOAPITorvuShoppingUrlType urlType, const OkCallback &ok,
				       const FailCallback &fail, const QObject *receiver,
				       const ReceiverCheck &receiverCheck, const QVariantMap &headers,
				       const ApiProperties &apiProperties)
{
	sendWithBody("POST", platform, url, body, urlType, ok, fail, receiver, receiverCheck, headers, apiProperties);
}

void VTOTorvuShoppingLIVEAPI::putJson(Platform *platform, const Url &url, const QJsonObject &body,
				      VTOAPITorvuShoppingUrlType urlType, const OkCallback &ok,
				      const FailCallback &fail, const QObject *receiver,
				      const ReceiverCheck &receiverCheck, const QVariantMap &headers,
				      const ApiProperties &apiProperties)
{
	sendWithBody("PUT", platform, url, body, urlType, ok, fail, receiver, receiverCheck, headers, apiProperties);
}

void VTOTorvuShoppingLIVEAPI::customJson(Platform *platform, const Url &url, VTOAPITorvuShoppingUrlType urlType,
					 const OkCallback &ok, const FailCallback &fail, const QObject *receiver,
					 const ReceiverCheck &receiverCheck, const ApiProperties &apiProperties,
					 bool allowEmptyBody)
{
	sendWithoutBody("PATCH", platform, url, urlType, ok, fail, receiver, receiverCheck, apiProperties,
			allowEmptyBody);
}

void VTOTorvuShoppingLIVEAPI::deleteJson(Platform *platform, const Url &url, VTOAPITorvuShoppingUrlType urlType,
					 const OkCallback &ok, const FailCallback &fail, const QObject *receiver,
					 const ReceiverCheck &receiverCheck, const ApiProperties &apiProperties)
{
	sendWithoutBody("DELETE", platform, url, urlType, ok, fail, receiver, receiverCheck, apiProperties, false);
}

// ---- Reply handling ----

void VTOTorvuShoppingLIVEAPI::processRequestOkCallback(const Platform *, const QByteArray &body,
						       VTOAPITorvuShoppingUrlType urlType, const QObject *receiver,
						       const ReceiverCheck &receiverCheck, const OkCallback &ok,
						       const FailCallback &fail, int statusCode, bool allowEmptyBody)
{
	if (vto_get_app_exiting() || !accepts(receiver, receiverCheck))
		return;
	const QByteArray name = urlTypeLogName(urlType).toUtf8();
	QJsonParseError error;
	QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError) {
		if (!allowEmptyBody) {
			const QByteArray reason = error.errorString().toUtf8();
			log_error(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping Live %s failed, reason: %s",
				  name.constData(), reason.constData());
			if (fail)
				fail(statusCode == 204 ? VTONoContent : VTOFailed, body);
			return;
		}
		document = QJsonDocument();
	}
	log_info(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping Live %s success", name.constData());
	if (ok)
		ok(document);
}

void VTOTorvuShoppingLIVEAPI::processRequestFailCallback(Platform *platform, int statusCode, const QByteArray &body,
							 VTOAPITorvuShoppingUrlType urlType,
							 QNetworkReply::NetworkError error, const QString &path,
							 const QObject *receiver, const ReceiverCheck &receiverCheck,
							 const FailCallback &fail, const ApiProperties &apiProperties)
{
	if (vto_get_app_exiting())
		return;
	const QByteArray name = urlTypeLogName(urlType).toUtf8();
	VTOAPITorvuShoppingType kind = VTOFailed;
	if (error >= 1 && error <= 99) {
		kind = VTONetworkError;
		log_error(false, k_log_module, __FILE__, __LINE__,
			  "Torvu Shopping Live %s network error, statuscode: %d", name.constData(), statusCode);
	} else if (statusCode == 401) {
		const qint64 code = json_int64_value(vto_to_json_object(body), QStringLiteral("errorCode"), 0);
		if (code == 1031) {
			log_error(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping Live %s no live right",
				  name.constData());
		} else {
			kind = VTOTokenExpired;
			log_error(false, k_log_module, __FILE__, __LINE__,
				  "Torvu Shopping Live %s invalid access token", name.constData());
		}
	}
	if (!accepts(receiver, receiverCheck))
		return;

	VTOErrorHandler::ExtraData extra;
	extra.extraValues.insert(QStringLiteral("logContent"), urlTypeEnumName(urlType));
	extra.urlPath = path;
	const VTOErrorHandler::RetData result =
		vto::service::failureRecord(statusCode, body, error, QString::fromLatin1(k_service_name), extra);

	VTOAPITorvuShoppingType callerKind = kind;
	if (result.alertFlag && platform) {
		// Handled only where the handler will alert or renew the login: a
		// caller that switched both off keeps the kind for its own record.
		const bool expired =
			result.errorType == VTOErrorHandler::k_error_type_expired_login || kind == VTOTokenExpired;
		if (expired ? isHandleTokenExpire(kind, apiProperties) : isShowApiAlert(kind, apiProperties))
			callerKind = VTOErrorHandled;
		platform->handleRequestError(result, kind, urlType, apiProperties);
	}
	if (fail)
		fail(callerKind, body);
}

// ---- Errors and alerts ----

VTOErrorHandler::RetData VTOTorvuShoppingLIVEAPI::showApiErrorAlert(const QByteArray &body, int errorCode,
								    const QString &, const QString &errorKey,
								    const VTOErrorHandler::ExtraData &extraData,
								    QWidget *parent)
{
	QString code;
	QString message;
	getErrorCodeMessage(body, code, message);
	VTOErrorHandler::ExtraData extra = extraData;
	if (!code.isEmpty())
		extra.extraValues.insert(QStringLiteral("errorCode"), code);
	if (!message.isEmpty())
		extra.extraValues.insert(QStringLiteral("errorMessage"), message);
	return VTOErrorHandler::instance()->showAlertByVeltoCode(errorCode, QString::fromLatin1(k_service_name),
								 errorKey, extra, parent);
}

bool VTOTorvuShoppingLIVEAPI::isShowApiAlert(VTOAPITorvuShoppingType type, const ApiProperties &apiProperties)
{
	const QVariantMap *entry = propertyEntry(type, apiProperties);
	if (!entry)
		return true;
	return entry->value(QLatin1String(ApiPropertyShowAlert), false).toBool();
}

bool VTOTorvuShoppingLIVEAPI::isHandleTokenExpire(VTOAPITorvuShoppingType type, const ApiProperties &apiProperties)
{
	const QVariantMap *entry = propertyEntry(type, apiProperties);
	if (!entry)
		return true;
	return entry->value(QLatin1String(ApiPropertyHandleTokenExpire), true).toBool();
}
