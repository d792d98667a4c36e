/*
 * Adds a channel from the B2B account the studio is already signed in to. The asynchronous sign-in
 * checks the stored service id and token, requests the channel list and builds a record from the
 * first usable channel. Each outcome goes to the callback if there is one: true with the record,
 * or false with an empty record after the user has been told why.
 */
#include "zrb2b-signin.h"

#include "VTOAPIZRB2B.h"
#include "VTOPlatformZRB2B.h"
#include "zrb2b-replies.h"

#include "VTOPlatformApi/common/signin-alert.hpp"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <host-api/login-info.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QPointer>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Platform/zrb2b";

using vto::signin::tell_user;
using vto::signin::text;

// Has no data members and only const methods, so one instance can serve repeated sign-ins.
class Zrb2bLogin final : public VTOLoginInfo {
public:
	int loginType() const override { return 0; }
	int loginId() const override { return 11; }
	QString name() const override { return zrb2b_data::g_platformName; }
	QString icon(int) const override { return {}; }
	int loginMode() const override { return 0; }
	// Points callers to loginWithAccountAsync(): the channel list arrives later over the network,
	// and the blocking loginWithAccount() below just returns false.
	ImplementType loginWithAccountImplementType() const override { return ImplementAsync; }
	QString description() const override { return zrb2b_data::g_platformName; }

	bool loginWithAccount(QHash<QString, QVariant> &, UseFor, QWidget *) const override { return false; }

	void loginWithAccountAsync(const LoginCallback &callback, UseFor, QWidget *parent) const override
	{
		const VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
		const QString service = zrb2b_data::g_platformName;
		// Checked before any request, so a user with another kind of account reads which sign-in
		// is needed instead of a network error.
		if (user->getZORPServiceId().isEmpty() || user->getZORPAccessToken().isEmpty()) {
			log_info(false, k_module, __FILE__, __LINE__,
				 "cloud-B2B sign-in: the studio is not signed in with a B2B account");
			tell_user(parent, text("Channels.SignIn.B2B.NeedsB2BAccount"));
			if (callback)
				callback(false, {});
			return;
		}
		log_info(false, k_module, __FILE__, __LINE__, "cloud-B2B sign-in: asking for the account's channels");
		// The window may be gone when the answer comes; the pointer then reads null instead of
		// dangling.
		const QPointer<QWidget> parentRef(parent);
		// The answer always comes: the add-channel window waits for it.
		const QObject *receiver = QCoreApplication::instance();
		// The handlers hold copies of the callback and the service name, because this function
		// returns before either of them runs.
		VTOAPIZRB2B::requestChannelList(
			receiver, nullptr,
			[parentRef, callback, service](const QByteArray &body) {
				QList<zrb2b_replies::Channel> channels;
				QString error;
				if (!zrb2b_replies::readChannels(body, channels, error)) {
					log_error(false, k_module, __FILE__, __LINE__,
						  "cloud-B2B sign-in: the channel list is unreadable: %s",
						  error.toUtf8().constData());
					tell_user(parentRef.data(), text("Channels.SignIn.NoToken").arg(service));
					if (callback)
						callback(false, {});
					return;
				}
				for (const zrb2b_replies::Channel &channel : std::as_const(channels)) {
					// The first channel that passes wins: with an empty id, then a disabled "7",
					// then an enabled "9" and "10", the result is "9".
					if (!channel.enabled || channel.id.isEmpty())
						continue;
					log_info(false, k_module, __FILE__, __LINE__, "cloud-B2B sign-in: signed in");
					// Named as the store finds the platform's channels (the
					// policy's name for the user's service), or its update
					// would not find this one and add a second.
					const QHash<QString, QVariant> record{
						{QStringLiteral("channel_name"),
						 getChannelNameOfPlatform(zrb2b_data::g_platformName)},
						{g_subChannelId, channel.id},
						{g_nickName, channel.name},
						{g_shareUrl, channel.link},
						{g_userProfileImg, channel.thumbnailUrl},
						{QStringLiteral("createTime"), QDateTime::currentDateTime()},
					};
					if (callback)
						callback(true, record);
					return;
				}
				// Reached when no channel passed: the list is empty, or its entries are disabled
				// or lack an id.
				log_info(false, k_module, __FILE__, __LINE__,
					 "cloud-B2B sign-in: the account has no channel to stream on");
				tell_user(parentRef.data(), text("Channels.SignIn.NoChannel").arg(service));
				if (callback)
					callback(false, {});
			},
			[parentRef, callback, service](int status, const QByteArray &,
						       QNetworkReply::NetworkError error) {
				log_error(false, k_module, __FILE__, __LINE__,
					  "cloud-B2B sign-in: the channel list answered %d (network error %d)", status,
					  int(error));
				// 401 and 403 mean the account was refused. Another status, such as 500, is shown
				// with its number; a status of 0 or less means no HTTP answer came, so the service
				// is reported as unreachable.
				if (status == 401 || status == 403)
					tell_user(parentRef.data(), text("Channels.SignIn.B2B.Refused"));
				else if (status > 0)
					tell_user(parentRef.data(),
						  text("Channels.SignIn.TokenFailed").arg(service).arg(status));
				else
					tell_user(parentRef.data(), text("Channels.SignIn.Unreachable").arg(service));
				if (callback)
					callback(false, {});
			},
			VTOAPIZRB2B::ValidRefresh);
	}
};

} // namespace

namespace zrb2b_signin {

void registerLogin()
{
	// Never destroyed: the registry may still hold it as the process ends.
	static Zrb2bLogin *login = [] {
		// Creation and registration share the static's initializer, so they happen once even when
		// two threads make the first call together.
		auto *made = new Zrb2bLogin;
		vto_register_login_info(made);
		return made;
	}();
	(void)login;
}

} // namespace zrb2b_signin
