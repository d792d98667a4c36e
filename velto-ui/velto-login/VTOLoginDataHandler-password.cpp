#include "VTOLoginDataHandler.h"

#include "VTOLoginCommon.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"

#include <host-api/gpop-connection.h>
#include <host-api/net-url-values.h>
#include <libbasekit/url-safety.h>
#include <libwebfetch/reply.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QNetworkReply>

namespace {

constexpr const char *k_password_module = "launcher/login";

// No cookie of the process-wide jar goes along, and the answer's stay out
// of it: the request carries the session cookie alone.
void password_own_cookies_only(QNetworkRequest &request)
{
	request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
	request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

} // namespace

std::optional<vto::http::Request> VTOLoginDataHandler::changePasswordRequest(const QString &oldPassword,
									     const QString &newPassword,
									     QObject *receiver, PasswordChangeOk ok,
									     PasswordChangeFail fail)
{
	const QUrl url(VTONetUrlValues::VTO_CHANGE_PASSWORD_ACT().arg(vto_get_gpop_connection().apiBase));
	const QString urlPath = url.path();
	if (!vto_is_safe_for_secrets(url)) {
		log_error(false, k_password_module, __FILE__, __LINE__,
			  "change password not sent: its address is neither https nor on this machine");
		vto::service::Call call;
		call.receiver = receiver;
		call.fail = [fail, urlPath](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (fail)
				fail(status, int(error), body, urlPath);
		};
		vto::service::failWithoutSending(call, QNetworkReply::ProtocolUnknownError);
		return std::nullopt;
	}

	vto::http::Request request;
	// withLog without text: the masked URL stands for the request; neither
	// the body (the passwords) nor the cookie is part of the record.
	request.method(vto::http::Request::Put)
		.hmacUrl(url, VTONetUrlValues::VTO_PC_HMAC_KEY_ACT())
		.cookie(QStringLiteral("QUIB_SES=") + VTOLoginUserInfo::instance()->getToken())
		.body(QJsonObject{{"oldPw", oldPassword}, {"newPw", newPassword}})
		.jsonContentType()
		.additional(password_own_cookies_only)
		.withLog()
		.checkResult([](const vto::http::Reply &reply) { return reply.statusCode() == 200; });
	vto::service::Call call;
	call.receiver = receiver;
	call.timeoutMs = veltoNetRequestTimeout();
	call.okReply = [ok, fail, urlPath](const vto::http::Reply &reply) {
		// An accepted status without a JSON answer is no confirmation.
		if (!reply.json()) {
			if (fail)
				fail(reply.statusCode(), int(QNetworkReply::NoError), reply.data(), urlPath);
			return;
		}
		if (ok)
			ok();
	};
	call.fail = [fail, urlPath](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		if (fail)
			fail(status, int(error), body, urlPath);
	};
	// The dialog tells the failure itself, with its alert.
	call.log = [](const QString &, const vto::http::Reply &) {};
	vto::service::send(request, call);
	return request;
}
