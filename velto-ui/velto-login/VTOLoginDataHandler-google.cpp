// Google sign-in: the authorization code's exchange for an access token and
// the back end's join-login with it, the terms step included.

#include "VTOLoginCommon.h"
#include "VTOLoginDataHandler.h"
#include "VTOLoginMainView.h"
#include "VTOLoginReplies.h"
#include "ui/VTOTermsOfAgreeView.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>

#include <QJsonDocument>
#include <QNetworkCookie>
#include <QPointer>
#include <QUrlQuery>

#include <optional>

namespace {

constexpr const char *k_module = "launcher/login";
constexpr const char *k_google = "Google";
// The back end asks the new user to accept the terms first.

// The exchange's answer gives an access token, or the sign-in fails there.
bool has_access_token(const vto::http::Reply &reply)
{
	return !login_replies::readAccessToken(reply.statusCode(), reply.data()).token.isEmpty();
}

void call(const VTOLoginDataHandler::GoogleLoginCallback &callback, bool ok)
{
	if (callback)
		callback(ok, QJsonObject());
}

// Replies are for the login window; once it is gone nobody waits for them.
// A sign-in without one (none was open) is the handler's own.
QObject *login_window()
{
	if (VTOLoginMainView *window = VTOLoginMainView::existing())
		return window;
	return VTOLoginDataHandler::instance();
}

void google_login_failed(const vto::http::Reply &reply, const VTOLoginDataHandler::GoogleLoginCallback &callback)
{
	const login_replies::Failure failure = login_replies::readFailure(reply.data());
	const QString message =
		QStringLiteral("code = %1; velto login error;message:%2").arg(failure.code).arg(failure.error);
	const QByteArray text = message.toUtf8();
	log_error(false, k_module, __FILE__, __LINE__, "%s", text.constData());
	log_ex(false, VTO_LOG_ERROR, k_module, __FILE__, __LINE__, {{"veltoLogin", k_google}}, "Google %s",
	       text.constData());
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = reply.url().path(QUrl::FullyDecoded);
	VTOErrorHandler::instance()->showAlert({reply.statusCode(), int(reply.error()), reply.data(), reply.url()},
					       QStringLiteral("VELTO"), QStringLiteral("VELTOLoginFailedAgain"), extra,
					       nullptr);
	call(callback, false);
}

QByteArray join_body(const QString &accessToken, bool agreed)
{
	QJsonObject body{{"accessToken", accessToken}, {"snsCd", "google"}};
	if (agreed)
		body.insert(QStringLiteral("agreement"), QStringLiteral("true"));
	return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

vto::http::Request join_request(const QString &accessToken, bool agreed)
{
	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.hmacUrl(QUrl(gatewayAuthUrl() + QStringLiteral("/auth/sns/v2/joinLogin")), gatewayHmacKey())
		.jsonContentType()
		.body(join_body(accessToken, agreed))
		.attr(QStringLiteral("token"), accessToken)
		.additional(own_cookies_only)
		.withLog();
	return request;
}

vto::service::Call login_call()
{
	vto::service::Call call;
	call.receiver = login_window();
	call.timeoutMs = veltoNetRequestTimeout();
	return call;
}

} // namespace

void VTOLoginDataHandler::vto_google_user_info(GoogleLoginCallback callback, const QString &redirectUri,
					       const QString &code, const QByteArray &codeVerifier)
{
	// The code goes in a form body with the PKCE verifier, never in the URL
	// (RFC 6749 4.1.3, RFC 7636 4.5).
	QUrlQuery form;
	form.addQueryItem(QStringLiteral("code"), code);
	form.addQueryItem(QStringLiteral("client_id"), vto::settings::googleClientId());
	const QByteArray secret = vto::settings::googleClientSecret();
	if (!secret.isEmpty())
		form.addQueryItem(QStringLiteral("client_secret"), QString::fromUtf8(secret));
	form.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
	form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
	form.addQueryItem(QStringLiteral("code_verifier"), QString::fromLatin1(codeVerifier));
	// QUrlQuery leaves "+" and "&" of a value alone; a form body must not.
	QByteArray body;
	for (const auto &[key, value] : form.queryItems(QUrl::FullyDecoded)) {
		if (!body.isEmpty())
			body += '&';
		body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
	}

	QPointer<VTOLoginDataHandler> self(this);
	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.url(QUrl(vto::settings::googleTokenUrl()))
		.contentType(QStringLiteral("application/x-www-form-urlencoded"))
		.body(body)
		.additional(own_cookies_only)
		.withLog()
		.checkResult(has_access_token);
	vto::service::Call answers = login_call();
	answers.okReply = [self, callback](const vto::http::Reply &reply) {
		log_info(false, k_module, __FILE__, __LINE__, "google login start request google cookie info");
		const QString token = login_replies::readAccessToken(reply.statusCode(), reply.data()).token;
		if (!token.isEmpty())
			vto_log_add_secret(token.toStdString());
		if (self)
			self->getGoogleCookie(token, callback);
	};
	answers.failReply = [callback](const vto::http::Reply &reply) { google_login_failed(reply, callback); };
	vto::service::send(request, answers);
}

void VTOLoginDataHandler::getGoogleCookie(const QString &accessToken, GoogleLoginCallback callback)
{
	QPointer<VTOLoginDataHandler> self(this);
	vto::service::Call answers = login_call();
	answers.okReply = [self, callback, accessToken](const vto::http::Reply &reply) {
		log_info(false, k_module, __FILE__, __LINE__, "get google cookie info and user info");
		if (!self)
			return;
		self->setLoginName(QLatin1String(k_google));
		const QVariant setCookie = reply.header(QNetworkRequest::SetCookieHeader);
		const int status = reply.statusCode();
		const login_replies::JoinAnswer answer = login_replies::readJoin(status, reply.data());
		if (answer.outcome == login_replies::Join::TermsNeeded) {
			log_warn(false, k_module, __FILE__, __LINE__, "http respose error! user need agree term.");
			log_ex(false, VTO_LOG_WARN, k_module, __FILE__, __LINE__, {{"veltoLogin", k_google}},
			       "Google http respose error! user need agree term.");
			VTOTermsOfAgreeView terms(VTOLoginMainView::existing());
			terms.initView(QString());
			if (terms.exec() == 1) {
				log_info(false, k_module, __FILE__, __LINE__, "user select agree term.");
				if (self)
					self->google_regeist_handler(setCookie, accessToken, callback);
				return;
			}
			log_warn(false, k_module, __FILE__, __LINE__, "user select donot agree term.");
			call(callback, false);
			return;
		}
		if (status == 200) {
			if (!answer.record) {
				google_login_failed(reply, callback);
				return;
			}
			self->saveVeltoUserInfo(*answer.record, setCookie);
			call(callback, true);
			return;
		}
		log_warn(false, k_module, __FILE__, __LINE__,
			 "google platform get cookie api failed, status code = %d.", status);
		call(callback, false);
	};
	answers.failReply = [callback](const vto::http::Reply &reply) { google_login_failed(reply, callback); };
	vto::service::send(join_request(accessToken, false), answers);
}

void VTOLoginDataHandler::google_regeist_handler(const QVariant &cookies, const QString &accessToken,
						 GoogleLoginCallback callback)
{
	QPointer<VTOLoginDataHandler> self(this);
	const auto failed = [callback](const vto::http::Reply &reply) {
		const QByteArray error = reply.errorString().toUtf8();
		log_error(false, k_module, __FILE__, __LINE__, "google login register failed.code =%d,errorInfo = %s",
			  reply.statusCode(), error.constData());
		call(callback, false);
	};
	vto::http::Request request = join_request(accessToken, true);
	// A second "terms needed" or any other answer but 200 is no login.
	request.header(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies.value<QList<QNetworkCookie>>()))
		.checkResult(status_is_200);
	vto::service::Call answers = login_call();
	answers.okReply = [self, callback](const vto::http::Reply &reply) {
		if (!self)
			return;
		// A 200 without the session's token is no sign-in.
		const login_replies::SignIn signIn = login_replies::readSignIn(reply.statusCode(), reply.data());
		if (!signIn.record) {
			google_login_failed(reply, callback);
			return;
		}
		self->saveVeltoUserInfo(*signIn.record, reply.header(QNetworkRequest::SetCookieHeader));
		call(callback, true);
	};
	answers.failReply = failed;
	vto::service::send(request, answers);
}
