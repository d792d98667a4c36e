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
#include <libwebfetch/webfetch.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QWidget>

#include <memory>

using namespace torvushopping;
using Request = vto::http::Request;
using Reply = vto::http::Reply;

namespace {

// The store page's address as a log may show it: the text as it came up to
// its query, which may carry the device id or a ticket.
QString withoutQuery(const QString &address)
{
	// The second cut covers an address with a fragment but no query: "login#top" and
	// "login?id=5#top" both give "login".
	return address.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
}

// Prepares an image request that saves its reply as a prefixed file in the cache folder. It
// carries no token or cookie, and the log gets the address in masked form only.
Request downloadRequest(const QString &url)
{
	Request request(Request::ExcludeDefaultHeaders);
	request.url(QUrl(url, QUrl::TolerantMode));
	request.forDownload(true);
	setUserAgent(request);
	request.withLog(vto_masking_person_info(url));
	request.saveFileNamePrefix(QStringLiteral("TorvuShoppingLIVE-"));
	request.saveDir(torvuShoppingCacheDir());
	request.id(QString::fromLatin1(k_request_id));
	return request;
}

// A negative time-out leaves the library's own.
int downloadTimeout(int timeout)
{
	// Zero counts as the caller's choice: -1 gives the standard time-out, while 0 and 5000 pass
	// unchanged.
	return timeout >= 0 ? timeout : vto::http::standardTimeout();
}

// The reply's JSON object; a JSON value that is no object is an illegal value.
bool readObject(const QByteArray &body, QJsonObject &object, QJsonParseError &error)
{
	error = QJsonParseError{};
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	// A body such as "[]" parses without error but is an array, so an error is put in by hand to
	// give callers a reason to log. On failure the object is left untouched.
	if (error.error == QJsonParseError::NoError && !document.isObject()) {
		error.error = QJsonParseError::IllegalValue;
		error.offset = 0;
	}
	if (error.error != QJsonParseError::NoError)
		return false;
	object = document.object();
	return true;
}

} // namespace

// Asks for the user information with the token when there is one, otherwise with the cookie alone.
// The callback reports success only after the profile image download has answered as well; an
// unreadable body or a failed call reports VTOFailed with an empty user.
void VTOTorvuShoppingLIVEAPI::refreshChannelToken(const Platform *platform, const UserInfoCallback &callback,
						  const QObject *receiver, const ReceiverCheck &receiverCheck)
{
	Request request(Request::ExcludeDefaultHeaders);
	// A null platform gives empty values throughout and so ends in the cookie branch.
	const QString token = platform ? platform->getAccessToken() : QString();
	const QString cookie = platform ? platform->getChannelCookie() : QString();
	const QByteArray serviceId = platform ? platform->userInfo().serviceId.toUtf8() : QByteArray();
	if (token.isEmpty()) {
		addCookie(request, cookie);
		log_info(false, k_log_module, __FILE__, __LINE__,
			 "Torvu Shopping use cookie request v1/brocaster,serviceId: %s", serviceId.constData());
	} else {
		// A token that is not empty proves that platform is not null, so it is used here without
		// another check.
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

	const auto answered = [platform, callback, receiver, receiverCheck](const Reply &reply) {
		const QByteArray body = reply.data();
		const int status = reply.statusCode();
		QJsonObject object;
		QJsonParseError error;
		// A reply can arrive properly and still hold no JSON object. That counts as a failure,
		// with the received body and status passed on for the caller to inspect.
		if (!readObject(body, object, error)) {
			const QByteArray reason = error.errorString().toUtf8();
			log_error(false, k_log_module, __FILE__, __LINE__,
				  "Torvu Shopping Live refresh token and get user info failed, reason: %s",
				  reason.constData());
			// The alert belongs to the unreadable reply; the failed handler below shows none
			// itself and leaves that to the callback.
			VTOErrorHandler::ExtraData extra;
			extra.urlPath = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_REFRESH_TOKEN_ACT();
			VTOErrorHandler::instance()->showAlertByVeltoCode(
				VTOErrorHandler::k_code_temp_error, QString::fromLatin1(k_service_name),
				QStringLiteral("TempErrorTryAgain"), extra, nullptr);
			if (callback)
				callback(VTOFailed, TorvuShoppingUserInfo(), body, status, reply.error());
			return;
		}
		// The new token comes in a reply header, not in the JSON. It is registered as a secret
		// before the next step can log anything, and a reply without the header leaves accessToken
		// empty.
		const QString rotated = QString::fromUtf8(reply.rawHeader(k_header_auth));
		vto_log_add_secret(rotated.toStdString());
		VTOTorvuShoppingLIVEDataManager::instance()->downloadImage(
			platform, json_string_value(object, QStringLiteral("profileImageUrl")),
			[object, rotated, body, status, callback](bool ok, const QString &path) {
				log_info(false, k_log_module, __FILE__, __LINE__,
					 "Torvu Shopping Live refresh token and get user info success and "
					 "image download succeed:%d",
					 ok ? 1 : 0);
				// The JSON fills the user first, then the local image path and the new token are
				// set on top. A failed image download only empties the path; the result is still
				// VTOSuccess.
				TorvuShoppingUserInfo user(object);
				user.profileImagePath = ok ? path : QString();
				user.accessToken = rotated;
				if (callback)
					callback(VTOSuccess, user, body, status, QNetworkReply::NoError);
			},
			receiver, receiverCheck, VELTO_NET_REQUEST_TIMEOUT());
	};
	const auto failed = [callback](int status, const QByteArray &body, QNetworkReply::NetworkError networkError) {
		if (callback)
			callback(VTOFailed, TorvuShoppingUserInfo(), body, status, networkError);
	};
	vto::service::Call call = frameCall(receiver, receiverCheck, answered, failed, vto::http::standardTimeout());
	call.log = [](const QString &, const Reply &reply) {
		// The body is masked by the journal like every record; it holds no token of ours.
		log_error(false, k_log_module, __FILE__, __LINE__,
			  "Torvu Shopping Live refresh token and get user info failed, networkError: %d, statusCode: "
			  "%d, data: %s",
			  int(reply.error()), reply.statusCode(), reply.data().constData());
	};
	vto::service::send(request, call);
}

// Fetches the address of the store's login page and calls either ok with it or fail with the reply
// body, where the caller supplied them.
void VTOTorvuShoppingLIVEAPI::getStoreLoginUrl(const QWidget *widget, const std::function<void(const QString &)> &ok,
					       const std::function<void(const QByteArray &)> &fail)
{
	Request request(Request::ExcludeDefaultHeaders);
	request.method(Request::Get);
	signUrl(request, serviceUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_GET_STORE_LOGIN_ACT()));
	const QString deviceId = vto_get_torvushopping_deviceId();
	// Registered before the request is built, so the log knows the device id as a secret before
	// any record of this call.
	vto_log_add_secret(deviceId.toStdString());
	request.rawHeader(k_header_device, deviceId.toUtf8());
	addRoutingHeader(request);
	setUserAgent(request);
	request.jsonContentType();
	request.withLog(QString());
	request.id(QString::fromLatin1(k_request_id));

	// The one way out for an unreadable reply, an unusable address and a failed call; it also
	// covers a caller that passed no fail function.
	const auto refuse = [fail](const QByteArray &body) {
		if (fail)
			fail(body);
	};
	const auto answered = [ok, refuse](const Reply &reply) {
		QJsonObject object;
		QJsonParseError error;
		if (!readObject(reply.data(), object, error)) {
			log_error(false, k_log_module, __FILE__, __LINE__,
				  "Torvu Shopping Live get store login url failed");
			refuse(reply.data());
			return;
		}
		const QString address = json_string_value(object, QStringLiteral("quillBayLoginUrl"));
		// The address has to start with a lower-case http or https scheme; an empty or missing
		// value ends in the error below.
		if (!address.isEmpty() &&
		    (address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://")))) {
			if (ok)
				ok(address);
			return;
		}
		const QByteArray shown = withoutQuery(address).toUtf8();
		log_error(false, k_log_module, __FILE__, __LINE__,
			  "Torvu Shopping Live get store login url failed, invalid login url: %s", shown.constData());
		refuse(reply.data());
	};
	const auto failed = [refuse](int, const QByteArray &body, QNetworkReply::NetworkError) { refuse(body); };
	vto::service::Call call = frameCall(widget, {}, answered, failed, vto::http::standardTimeout());
	call.log = [](const QString &, const Reply &) {
		log_error(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping Live get store login url failed");
	};
	vto::service::send(request, call);
}

// Deletes the token on the server without telling the caller how it went; the outcome appears only
// in the log. The token is passed in and not read from the platform, so a null platform costs only
// the device id, which is then empty.
void VTOTorvuShoppingLIVEAPI::logoutTorvuShopping(const Platform *platform, const QString &accessToken, const QObject *)
{
	Request request(Request::ExcludeDefaultHeaders);
	request.method(Request::Delete);
	request.id(QString::fromLatin1(k_request_id));
	signUrl(request, serviceUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_DELETE_TOKEN_ACT()));
	addTokenHeaders(request, accessToken, platform ? platform->getDeviceId() : QString());
	addRoutingHeader(request);
	setUserAgent(request);
	vto::service::Call call = frameCall(
		nullptr, {},
		[](const Reply &) {
			log_info(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping Live delete token success");
		},
		{}, vto::http::standardTimeout());
	// A failed deletion is logged as information, not as an error, since nothing here acts on it.
	call.log = [](const QString &, const Reply &) {
		log_info(false, k_log_module, __FILE__, __LINE__, "Torvu Shopping Live delete token failed");
	};
	vto::service::send(request, call);
}

// Downloads one image and answers with its local path, or with false and an empty path when the
// call fails. The platform is not used, as the request needs nothing from the account.
void VTOTorvuShoppingLIVEAPI::downloadImage(const Platform *, const QString &url, const ImageCallback &callback,
					    const QObject *receiver, const ReceiverCheck &receiverCheck, int timeout)
{
	vto::service::send(downloadRequest(url),
			   frameCall(
				   receiver, receiverCheck,
				   [callback](const Reply &reply) {
					   if (callback)
						   callback(true, reply.downloadFilePath());
				   },
				   [callback](int, const QByteArray &, QNetworkReply::NetworkError) {
					   if (callback)
						   callback(false, QString());
				   },
				   downloadTimeout(timeout)));
}

void VTOTorvuShoppingLIVEAPI::downloadImages(const Platform *, const QList<QString> &urls,
					     const ImagesCallback &callback, const QObject *receiver,
					     const ReceiverCheck &receiverCheck, int timeout)
{
	// One answer for the whole list, in its order, once every download has answered.
	struct Batch {
		QList<std::pair<bool, QString>> results;
		qsizetype remaining = 0;
	};
	// Shared by the handlers of all the requests, so it outlives this function and is freed with
	// the last of them.
	auto batch = std::make_shared<Batch>();
	batch->results.resize(urls.size());
	batch->remaining = urls.size();
	// Stores each result at its address's index and counts down. With three addresses answering in
	// the order 2, 0, 1, remaining goes 3, 2, 1, 0 and the callback runs once, after the third,
	// with the results in list order. Each download has to answer exactly once, and on one thread,
	// since the counter is a plain number.
	const auto answer = [batch, callback](qsizetype index, bool ok, const QString &path) {
		batch->results[index] = {ok, path};
		if (--batch->remaining == 0 && callback)
			callback(batch->results);
	};
	// With no addresses nothing would ever count down to zero, and the callback would never run.
	// The answer is sent through the failure handler with NoError, so the success handler is left
	// empty.
	if (urls.isEmpty()) {
		// Nothing to fetch: the empty answer still comes later, where answers go.
		vto::service::Call call = frameCall(
			receiver, receiverCheck, {},
			[callback](int, const QByteArray &, QNetworkReply::NetworkError) {
				if (callback)
					callback({});
			},
			0);
		vto::service::failWithoutSending(call, QNetworkReply::NoError);
		return;
	}
	// An address listed twice is fetched twice and fills both places. A failed download fills its
	// place with false and an empty path, so it does not hold up the rest.
	for (qsizetype i = 0; i < urls.size(); ++i)
		vto::service::send(downloadRequest(urls.at(i)),
				   frameCall(
					   receiver, receiverCheck,
					   [answer, i](const Reply &reply) {
						   answer(i, reply.isDownloadOk(), reply.downloadFilePath());
					   },
					   [answer, i](int, const QByteArray &, QNetworkReply::NetworkError) {
						   answer(i, false, QString());
					   },
					   downloadTimeout(timeout)));
}
