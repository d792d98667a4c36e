#include "zibbo-signin.h"

#include "VTOAPIZibbo.h"
#include "VTOPlatformZibbo.h"
#include "zibbo-replies.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "VTOPlatformApi/common/signin-alert.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <host-api/login-info.h>
#include <host-api/net-url-values.h>
#include <libjournal/journal.h>
#include <libwebfetch/request.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Platform/Zibbo";
constexpr const char *k_token_path = "/partner/torvu/service/zibbo/token";
constexpr const char *k_list_path = "/partner/torvu/service/zibbo/channel/list";

using Request = vto::http::Request;
using Callback = VTOLoginInfo::LoginCallback;

using vto::signin::tell_user;
using vto::signin::text;

// A failed step: the user reads which, and no channel is added.
void fail_step(const char *step, int status, QNetworkReply::NetworkError error, const QPointer<QWidget> &parent,
	       const Callback &callback)
{
	log_error(false, k_module, __FILE__, __LINE__, "ZIBBO sign-in: %s answered %d (network error %d)", step, status,
		  int(error));
	const QString service = zibbo_data::g_platformName;
	if (status == 401) {
		// The studio's own back end no longer knows the session: the
		// add-channel flow sends the user to sign in again.
		if (callback)
			callback(false, vto::signin::expiredSession(service));
		return;
	}
	if (status == 403)
		tell_user(parent.data(), text("Channels.SignIn.Zibbo.Refused"));
	else if (status > 0)
		tell_user(parent.data(), text("Channels.SignIn.TokenFailed").arg(service).arg(status));
	else
		tell_user(parent.data(), text("Channels.SignIn.Unreachable").arg(service));
	if (callback)
		callback(false, {});
}

Request signed_request(const char *path, const QString &session, const QString &token)
{
	Request request(Request::ExcludeDefaultHeaders);
	const QUrl url(vto::service::backendApiBase() + QLatin1String(path));
	request.url(url).hmacUrl(url, VTONetUrlValues::VTO_PC_HMAC_KEY_ACT());
	request.cookie(session);
	if (!token.isEmpty())
		request.rawHeader("X-velto-access-token", token.toUtf8());
	request.contentType(QStringLiteral("application/json;charset=UTF-8"));
	request.withLog(QString());
	return request;
}

// The answer always comes: the add-channel window waits for it.
vto::service::Call call_of(const char *label)
{
	vto::service::Call call;
	call.name = VTOAPIZibbo::requestName(label);
	call.receiver = QCoreApplication::instance();
	call.mainThread = true;
	return call;
}

// The channel the token is for: the first one the account may stream on.
void read_channel(const QString &token, const QString &session, const QPointer<QWidget> &parent,
		  const Callback &callback)
{
	vto::service::Call call = call_of("Get /partner/torvu/service/zibbo/channel/list");
	call.ok = [parent, callback, token](const QByteArray &body) {
		QList<zibbo_replies::Channel> channels;
		QString error;
		if (!zibbo_replies::readChannels(body, channels, error)) {
			log_error(false, k_module, __FILE__, __LINE__,
				  "ZIBBO sign-in: the channel list is unreadable: %s", error.toUtf8().constData());
			tell_user(parent.data(), text("Channels.SignIn.NoToken").arg(zibbo_data::g_platformName));
			if (callback)
				callback(false, {});
			return;
		}
		for (const zibbo_replies::Channel &channel : std::as_const(channels)) {
			if (!channel.enabled || channel.id.isEmpty())
				continue;
			log_info(false, k_module, __FILE__, __LINE__, "ZIBBO sign-in: signed in");
			const QHash<QString, QVariant> record{
				{QStringLiteral("cookie"), token},
				{QStringLiteral("channel_name"), zibbo_data::g_platformName},
				{g_subChannelId, channel.id},
				{g_nickName, channel.name},
				{g_shareUrl, channel.link},
				{g_userProfileImg, channel.thumbnailUrl},
				{g_catogry, channel.categoryName},
				{QStringLiteral("createTime"), QDateTime::currentDateTime()},
			};
			if (callback)
				callback(true, record);
			return;
		}
		log_info(false, k_module, __FILE__, __LINE__, "ZIBBO sign-in: the account has no channel to stream on");
		tell_user(parent.data(), text("Channels.SignIn.NoChannel").arg(zibbo_data::g_platformName));
		if (callback)
			callback(false, {});
	};
	call.fail = [parent, callback](int status, const QByteArray &, QNetworkReply::NetworkError error) {
		fail_step("the channel list", status, error, parent, callback);
	};
	Request request = signed_request(k_list_path, session, token);
	request.method(Request::Get);
	vto::service::send(request, call);
}

class ZibboLogin final : public VTOLoginInfo {
public:
	int loginType() const override { return 0; }
	int loginId() const override { return 10; }
	QString name() const override { return zibbo_data::g_platformName; }
	QString icon(int) const override { return {}; }
	int loginMode() const override { return 0; }
	ImplementType loginWithAccountImplementType() const override { return ImplementAsync; }
	QString description() const override { return zibbo_data::g_platformName; }

	bool loginWithAccount(QHash<QString, QVariant> &, UseFor, QWidget *) const override { return false; }

	void loginWithAccountAsync(const LoginCallback &callback, UseFor, QWidget *parent) const override
	{
		const QPointer<QWidget> parentRef(parent);
		const QString session = QString::fromUtf8(VTOLoginUserInfo::instance()->getSessionCookie());
		if (session.isEmpty()) {
			log_info(false, k_module, __FILE__, __LINE__, "ZIBBO sign-in: the studio is not signed in");
			tell_user(parent, text("Channels.SignIn.Zibbo.NotSignedIn"));
			if (callback)
				callback(false, {});
			return;
		}
		vto_log_add_secret(session.toStdString());
		log_info(false, k_module, __FILE__, __LINE__, "ZIBBO sign-in: asking for the account's token");
		vto::service::Call call = call_of("Post /partner/torvu/service/zibbo/token");
		call.ok = [parentRef, callback, session](const QByteArray &body) {
			const QString token =
				QJsonDocument::fromJson(body).object().value(QLatin1String("accessToken")).toString();
			if (token.isEmpty()) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "ZIBBO sign-in: the answer has no token");
				tell_user(parentRef.data(),
					  text("Channels.SignIn.NoToken").arg(zibbo_data::g_platformName));
				if (callback)
					callback(false, {});
				return;
			}
			vto_log_add_secret(token.toStdString());
			read_channel(token, session, parentRef, callback);
		};
		call.fail = [parentRef, callback](int status, const QByteArray &, QNetworkReply::NetworkError error) {
			fail_step("the token address", status, error, parentRef, callback);
		};
		Request request = signed_request(k_token_path, session, {});
		request.method(Request::Post);
		request.body(QJsonObject{});
		vto::service::send(request, call);
	}
};

} // namespace

namespace zibbo_signin {

void registerLogin()
{
	// Never destroyed: the registry may still hold it as the process ends.
	static ZibboLogin *login = [] {
		auto *made = new ZibboLogin;
		vto_register_login_info(made);
		return made;
	}();
	(void)login;
}

} // namespace zibbo_signin
