// E-mail sign-up: the request to the back end and the saving of the new
// user's login.

#include "VTOLoginCommon.h"
#include "VTOLoginDataHandler.h"
#include "VTOLoginReplies.h"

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

// Runs task on the main thread while the application and owner still exist;
// both are checked by identity there, never touched before.
void signup_on_main_thread(quint64 appId, QObject *owner, quint64 ownerId, std::function<void()> task)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!vto_check_qobject_id(app, appId))
		return;
	vto_async_invoke(app, [app, appId, owner, ownerId, task = std::move(task)] {
		if (vto_check_qobject_id(app, appId) && vto_check_qobject_id(owner, ownerId))
			task();
	});
}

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
	QCoreApplication *app = QCoreApplication::instance();
	const quint64 appId = vto_get_qobject_id(app);
	const quint64 ownerId = vto_get_qobject_id(owner);

	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.hmacUrl(QUrl(emailSignupUrl()), gatewayHmacKey())
		.rawHeaders(getCommonRequestHeaders(true))
		.body(QJsonDocument(body).toJson(QJsonDocument::Compact))
		.jsonContentType()
		.withLog()
		.receiver(app)
		.workInNewThread()
		// A 200 without the new session's token is no sign-up: it fails with the alert.
		.checkResult(isSignInReply)
		.okResult([appId, owner, ownerId, ok](const vto::http::Reply &reply) {
			// Copies only: the reply stays on this thread.
			const QVariant setCookie = reply.header(QNetworkRequest::SetCookieHeader);
			const QJsonObject object = login_replies::readSignIn(reply.statusCode(), reply.data())
							   .record.value_or(QJsonObject());
			signup_on_main_thread(appId, owner, ownerId, [ok, object, setCookie] {
				if (ok)
					ok(object, setCookie);
			});
		})
		.failResult([appId, owner, ownerId, fail](const vto::http::Reply &reply) {
			const VTOErrorHandler::NetworkData netData{reply.statusCode(), int(reply.error()), reply.data(),
								   reply.request().originalUrl()};
			VTOErrorHandler::ExtraData extraData;
			extraData.phase = QLatin1String(VTOErrPhaseLogin);
			extraData.urlPath = reply.request().originalUrl().path(QUrl::FullyDecoded);
			signup_on_main_thread(appId, owner, ownerId, [fail, netData, extraData] {
				if (fail)
					fail(netData, extraData);
			});
		});
	vto::http::request(request);
}

void VTOLoginDataHandler::saveEmailSignup(const QJsonObject &reply, const QVariant &setCookie)
{
	log_info(false, k_signup_module, __FILE__, __LINE__, "signup with eamil success");
	setLoginName(QLatin1String(k_signup_login_name));
	saveVeltoUserInfo(reply, setCookie);
}
