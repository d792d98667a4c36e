// E-mail login and the password-reset request: the two signed gateway
// requests behind the e-mail pages, and how their failures are shown.

#include "VTOLoginCommon.h"
#include "VTOLoginDataHandler.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"

#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

constexpr const char *k_email_module = "launcher/login";
const QString k_email_login_path = QStringLiteral("/auth/email/v2/simple/login");
const QString k_email_reset_path = QStringLiteral("/auth/email/reset/pw");
const QString k_email_section = QStringLiteral("Email");

bool email_status_is_200(const vto::http::Reply &reply)
{
	return reply.statusCode() == 200;
}

// The gateway's own cookies only: the login pages' answers must not land in
// the process-wide jar, and nothing of it is sent along.
void email_own_cookies_only(QNetworkRequest &request)
{
	request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
	request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

void send_email_request(vto::http::Request &request, QObject *receiver, VTOLoginDataHandler::EmailOkCallback ok,
			VTOLoginDataHandler::EmailFailCallback fail, vto::http::Request::ResultCheck check)
{
	request.jsonContentType().additional(email_own_cookies_only).checkResult(std::move(check));
	vto::service::Call call;
	call.receiver = receiver;
	call.timeoutMs = veltoNetRequestTimeout();
	call.okReply = [ok](const vto::http::Reply &reply) {
		if (ok)
			ok(reply, QJsonDocument::fromJson(reply.data()).object());
	};
	call.failReply = [fail](const vto::http::Reply &reply) {
		if (fail)
			fail(reply);
	};
	vto::service::send(request, call);
}

} // namespace

void VTOLoginDataHandler::emailLoginRequest(const QString &email, const QString &password, QObject *receiver,
					    EmailOkCallback ok, EmailFailCallback fail)
{
	const QJsonObject body{{"email", email}, {"password", password}};
	vto::http::Request request;
	// withLog without text: the masked URL stands for the request; the body
	// (the password) is never part of the record.
	request.method(vto::http::Request::Post)
		.hmacUrl(QUrl(gatewayAuthUrl() + k_email_login_path), gatewayHmacKey())
		.rawHeaders(getCommonRequestHeaders(true))
		.body(body)
		.withLog();
	// A 200 without the session's token signs nobody in: it fails with the alert.
	send_email_request(request, receiver, std::move(ok), std::move(fail), isSignInReply);
}

void VTOLoginDataHandler::saveEmailLogin(const QJsonObject &reply, const QVariant &setCookie)
{
	setLoginName(QStringLiteral("email"));
	saveVeltoUserInfo(reply, setCookie);
}

void VTOLoginDataHandler::resetPasswordEmailRequest(const QString &email, QObject *receiver, EmailOkCallback ok,
						    EmailFailCallback fail)
{
	const QString base = gatewayAuthUrl() + k_email_reset_path;
	QUrl url(base);
	QUrlQuery query;
	query.addQueryItem(QStringLiteral("email"), QString::fromLatin1(QUrl::toPercentEncoding(email)));
	url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
	vto::http::Request request;
	// The log names the path alone: the query is the user's address.
	request.method(vto::http::Request::Get)
		.hmacUrl(url, gatewayHmacKey())
		.rawHeaders(getCommonRequestHeaders(true))
		.withLog(base);
	send_email_request(request, receiver, std::move(ok), std::move(fail), email_status_is_200);
}

bool VTOLoginDataHandler::keepResetSessionCookie(const QVariant &setCookie)
{
	VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	if (!store->getToken().isEmpty()) {
		log_info(false, k_email_module, __FILE__, __LINE__,
			 "a user is signed in: the reset answer's cookies are not kept");
		return false;
	}
	store->updateSessionCookie(setCookie);
	return true;
}

VTOErrorHandler::NetworkData VTOLoginDataHandler::emailNetworkData(const vto::http::Reply &reply)
{
	return {reply.statusCode(), int(reply.error()), reply.data(), reply.request().originalUrl()};
}

VTOErrorHandler::ExtraData VTOLoginDataHandler::emailExtraData(const vto::http::Reply &reply)
{
	VTOErrorHandler::ExtraData extra;
	extra.phase = QString::fromLatin1(VTOErrPhaseLogin);
	extra.urlPath = reply.request().originalUrl().path(QUrl::FullyDecoded);
	return extra;
}

VTOErrorHandler::RetData VTOLoginDataHandler::showEmailAlert(const VTOErrorHandler::NetworkData &net,
							     const QString &customErrName,
							     const VTOErrorHandler::ExtraData &extra)
{
	VTOErrorHandler *errors = VTOErrorHandler::instance();
	// A custom name stands in for the handler's general text only: a reply
	// the section knows keeps its own text (the blocked account, the wrong
	// password, ...).
	VTOErrorHandler::RetData data = errors->getAlertString(net, k_email_section, QString(), extra);
	if (data.errorCode == VTOErrorHandler::k_no_error_code && !customErrName.isEmpty())
		data = errors->getAlertString(net, k_email_section, customErrName, extra);
	errors->printLog(data);
	const VTOErrorHandler::RetData shown = errors->directShowAlert(data, nullptr, extra);
	data.clickedBtn = shown.clickedBtn;
	return data;
}
