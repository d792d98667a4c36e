// The broadcaster's account: user information with the current token, the
// store-login page, logout; and the image downloads.

#include "VTOTorvuShoppingLIVEAPI.h"

#include "VTOPlatformTorvuShoppingLIVE.h"
#include "VTOTorvuShoppingLIVEAPI-common.h"
#include "VTOTorvuShoppingLIVEDataManager.h"

#include "log/log-wrappers.hpp"

#include <host-api/device-id.h>
#include <host-api/net-url-values.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/requests.h>
#include <libwebfetch/webfetch.h>

#include <QWidget>

using namespace torvushopping;
using Request = vto::http::Request;
using Reply = vto::http::Reply;

namespace {

// The store page's address as a log may show it: the text as it came up to
// its query, which may carry the device id or a ticket.
QString withoutQuery(const QString &address)
{
	return address.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
}

Request downloadRequest(const QString &url, const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck,
			const QObject *receiver, int timeout)
{
	Request request(Request::ExcludeDefaultHeaders);
	request.url(QUrl(url, QUrl::TolerantMode));
	request.forDownload(true);
	setUserAgent(request);
	request.withLog(vto_masking_person_info(url));
	request.saveFileNamePrefix(QStringLiteral("TorvuShoppingLIVE-"));
	request.saveDir(torvuShoppingCacheDir());
	if (receiver)
		request.receiver(const_cast<QObject *>(receiver), httpCheck(receiverCheck));
	// A negative time-out leaves the library's own.
	if (timeout >= 0)
		request.timeout(timeout);
	return request;
}

} // namespace

void VTOTorvuShoppingLIVEAPI::refreshChannelToken(const Platform *platform, const UserInfoCallback &callback,
						  const QObject *receiver, const ReceiverCheck &receiverCheck)
{
	Request request(Request::ExcludeDefaultHeaders);
	const QString token = platform ? platform->getAccessToken() : QString();
	const QString cookie = platform ? platform->getChannelCookie() : QString();
	const QByteArray serviceId = platform ? platform->userInfo().serviceId.toUtf8() : QByteArray();
	if (token.isEmpty()) {
		addCookie(request, cookie);
		log_info(false, k_log_module, __FILE__, __LINE__,
			 "Torvu Shopping use cookie request v1/brocaster,serviceId: %s", serviceId.constData());
	} else {
		addTokenHeaders(request, token, platform->getDeviceId());
		if (!cookie.isEmpty())
			addCookie(request, cookie);
		log_info(false, k_log_module, __FILE__, __LINE__,
			 "Torvu Shopping use token request v1/brocaster,serviceId: %s", serviceId.constData());
	}
	addRoutingHeader(request);
	request.method(Request::Get);
	request.id(QString::fromLatin1(k_request_id));
	signUrl(request, serviceUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_REFRESH_TOKEN_ACT()));
	setUserAgent(request);
	request.jsonContentType();
	request.withLog(QString());
	if (receiver)
		request.receiver(const_cast<QObject *>(receiver), httpCheck(receiverCheck));

	request.objectOkResult(
		[platform, callback, receiver, receiverCheck](const Reply &reply, const QJsonObject &object) {
			const QString rotated = QString::fromUtf8(reply.rawHeader(k_header_auth));
			vto_log_add_secret(rotated.toStdString());
			const QByteArray body = reply.data();
			const int status = reply.statusCode();
			VTOTorvuShoppingLIVEDataManager::instance()->downloadImage(
				platform, json_string_value(object, QStringLiteral("profileImageUrl")),
				[object, rotated, body, status, callback](bool ok, const QString &path) {
					log_info(false, k_log_module, __FILE__, __LINE__,
						 "Torvu Shopping Live refresh token and get user info success and "
						 "image download succeed:%d",
						 ok ? 1 : 0);
					TorvuShoppingUserInfo user(object);
					user.profileImagePath = ok ? path : QString();
					user.accessToken = rotated;
					if (callback)
						callback(VTOSuccess, user, body, status, QNetworkReply::NoError);
				},
				receiver, receiverCheck, VELTO_NET_REQUEST_TIMEOUT());
		},
		[callback, receiver, receiverCheck](const Reply &reply, const QJsonParseError &error) {
			const QByteArray reason = error.errorString().toUtf8();
			log_error(false, k_log_module, __FILE__, __LINE__,
				  "Torvu Shopping Live refresh token and get user info failed, reason: %s",
				  reason.constData());
			const QByteArray body = reply.data();
			const int status = reply.statusCode();
			const QNetworkReply::NetworkError networkError = reply.error();
			postToMain(receiver, receiverCheck, [] {
				VTOErrorHandler::ExtraData extra;
				extra.urlPath = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_REFRESH_TOKEN_ACT();
				VTOErrorHandler::instance()->showAlertByVeltoCode(
					VTOErrorHandler::k_code_temp_error, QString::fromLatin1(k_service_name),
					QStringLiteral("TempErrorTryAgain"), extra, nullptr);
			});
			if (callback)
				postToMain(receiver, receiverCheck, [callback, body, status, networkError] {
					callback(VTOFailed, TorvuShoppingUserInfo(), body, status, networkError);
				});
		});
	request.failResult([callback, receiver, receiverCheck](const Reply &reply) {
		const QByteArray body = reply.data();
		const int status = reply.statusCode();
		const QNetworkReply::NetworkError networkError = reply.error();
		// The body is masked by the journal like every record; it holds no token of ours.
		log_error(false, k_log_module, __FILE__, __LINE__,
			  "Torvu Shopping Live refresh token and get user info failed, networkError: %d, statusCode: "
			  "%d, data: %s",
			  int(networkError), status, body.constData());
		if (callback)
			postToMain(receiver, receiverCheck, [callback, body, status, networkError] {
				callback(VTOFailed, TorvuShoppingUserInfo(), body, status, networkError);
			});
	});
	vto::http::request(request);
}

void VTOTorvuShoppingLIVEAPI::getStoreLoginUrl(const QWidget *widget, const std::function<void(const QString &)> &ok,
					       const std::function<void(const QByteArray &)> &fail)
{
	Request request(Request::ExcludeDefaultHeaders);
	request.method(Request::Get);
	signUrl(request, serviceUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_GET_STORE_LOGIN_ACT()));
	const QString deviceId = vto_get_torvushopping_deviceId();
	vto_log_add_secret(deviceId.toStdString());
	request.rawHeader(k_header_device, deviceId.toUtf8());
	addRoutingHeader(request);
	setUserAgent(request);
	request.jsonContentType();
	if (widget)
		request.receiver(const_cast<QWidget *>(widget));
	request.withLog(QString());
	request.id(QString::fromLatin1(k_request_id));

	auto refuse = [widget, fail](const QByteArray &body) {
		if (fail)
			postToMain(widget, {}, [fail, body] { fail(body); });
	};
	request.objectOkResult(
		[widget, ok, refuse](const Reply &reply, const QJsonObject &object) {
			const QString address = json_string_value(object, QStringLiteral("quillBayLoginUrl"));
			if (!address.isEmpty() && (address.startsWith(QLatin1String("http://")) ||
						   address.startsWith(QLatin1String("https://")))) {
				if (ok)
					postToMain(widget, {}, [ok, address] { ok(address); });
				return;
			}
			const QByteArray shown = withoutQuery(address).toUtf8();
			log_error(false, k_log_module, __FILE__, __LINE__,
				  "Torvu Shopping Live get store login url failed, invalid login url: %s",
				  shown.constData());
			refuse(reply.data());
		},
		[refuse](const Reply &reply, const QJsonParseError &) {
			log_error(false, k_log_module, __FILE__, __LINE__,
				  "Torvu Shopping Live get store login url failed");
			refuse(reply.data());
		});
	request.failResult([refuse](const Reply &reply) {
		log_error(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping Live get store login url failed");
		refuse(reply.data());
	});
	vto::http::request(request);
}

void VTOTorvuShoppingLIVEAPI::logoutTorvuShopping(const Platform *platform, const QString &accessToken, const QObject *)
{
	Request request(Request::ExcludeDefaultHeaders);
	request.method(Request::Delete);
	request.id(QString::fromLatin1(k_request_id));
	signUrl(request, serviceUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_DELETE_TOKEN_ACT()));
	addTokenHeaders(request, accessToken, platform ? platform->getDeviceId() : QString());
	addRoutingHeader(request);
	setUserAgent(request);
	request.okResult([](const Reply &) {
		log_info(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping Live delete token success");
	});
	request.failResult([](const Reply &) {
		log_info(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping Live delete token failed");
	});
	vto::http::request(request);
}

void VTOTorvuShoppingLIVEAPI::downloadImage(const Platform *, const QString &url, const ImageCallback &callback,
					    const QObject *receiver, const ReceiverCheck &receiverCheck, int timeout)
{
	Request request = downloadRequest(url, receiverCheck, receiver, timeout);
	request.id(QString::fromLatin1(k_request_id));
	request.okResult([callback, receiver, receiverCheck](const Reply &reply) {
		const QString path = reply.downloadFilePath();
		if (callback)
			postToMain(receiver, receiverCheck, [callback, path] { callback(true, path); });
	});
	request.failResult([callback, receiver, receiverCheck](const Reply &) {
		if (callback)
			postToMain(receiver, receiverCheck, [callback] { callback(false, QString()); });
	});
	vto::http::request(request);
}

void VTOTorvuShoppingLIVEAPI::downloadImages(const Platform *, const QList<QString> &urls,
					     const ImagesCallback &callback, const QObject *receiver,
					     const ReceiverCheck &receiverCheck, int timeout)
{
	vto::http::Requests batch;
	for (const QString &url : urls)
		batch.add(downloadRequest(url, receiverCheck, receiver, timeout));
	if (receiver)
		batch.receiver(const_cast<QObject *>(receiver));
	batch.results([callback, receiver, receiverCheck](const vto::http::Replies &replies) {
		QList<std::pair<bool, QString>> results;
		for (const Reply &reply : replies)
			results.append({reply.isDownloadOk(), reply.downloadFilePath()});
		if (callback)
			postToMain(receiver, receiverCheck, [callback, results] { callback(results); });
	});
	vto::http::requests(batch);
}
