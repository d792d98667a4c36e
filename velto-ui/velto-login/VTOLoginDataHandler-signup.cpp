// E-mail sign-up: the request to the back end and the saving of the new
// user's login.

#include "VTOLoginCommon.h"
#include "VTOLoginDataHandler.h"
#include "VTOLoginReplies.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QUrl>

namespace {

constexpr const char *k_signup_module = "launcher/login";
constexpr const char *k_signup_login_name = "sign email";

} // namespace

QString VTOLoginDataHandler::emailSignupUrl()
{
	return gatewayAuthUrl() + QStringLiteral("/auth/email/v2/simple/join");
}

void VTOLoginDataHandler::sendEmailSignup(const QString &email, const QString &nickname, const QString &password,
					  bool agreement, QObject *owner, EmailSignupOk ok, EmailSignupFail fail)
{
	const QJsonObject body{
		{"email", email},
		{"password", password},
		{"nickname", nickname},
		{"agreement", agreement},
	};
	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.hmacUrl(QUrl(emailSignupUrl()), gatewayHmacKey())
		.rawHeaders(getCommonRequestHeaders(true))
		.body(QJsonDocument(body).toJson(QJsonDocument::Compact))
		.jsonContentType()
		.withLog()
		// A 200 without the new session's token is no sign-up: it fails with the alert.
		.checkResult(isSignInReply);
	// The answers run on the main thread while the owner lives.
	vto::service::Call call;
	call.owner = owner;
	// Sign-up has always waited the library's standard time, not the back end's.
	call.timeoutMs = vto::http::standardTimeout();
	call.okReply = [ok](const vto::http::Reply &reply) {
		if (ok)
			ok(login_replies::readSignIn(reply.statusCode(), reply.data()).record.value_or(QJsonObject()),
			   reply.header(QNetworkRequest::SetCookieHeader));
	};
	call.failReply = [fail](const vto::http::Reply &reply) {
		const VTOErrorHandler::NetworkData netData{reply.statusCode(), int(reply.error()), reply.data(),
							   reply.request().originalUrl()};
		VTOErrorHandler::ExtraData extraData;
		extraData.phase = QLatin1String(VTOErrPhaseLogin);
		extraData.urlPath = reply.request().originalUrl().path(QUrl::FullyDecoded);
		if (fail)
			fail(netData, extraData);
	};
	vto::service::send(request, call);
}

void VTOLoginDataHandler::saveEmailSignup(const QJsonObject &reply, const QVariant &setCookie)
{
	log_info(false, k_signup_module, __FILE__, __LINE__, "signup with eamil success");
	setLoginName(QLatin1String(k_signup_login_name));
	saveVeltoUserInfo(reply, setCookie);
}
