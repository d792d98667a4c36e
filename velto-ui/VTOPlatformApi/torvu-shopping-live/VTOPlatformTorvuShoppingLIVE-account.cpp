// The shopping-live account: the refresh of token and user into the channel
// record, the user kept in cookies.ini (the 0600 file of secrets), a token
// the client renewed on its own, and what the user sees of a failed request,
// above all of an expired login.

#include "VTOPlatformTorvuShoppingLIVE.h"

#include "VTOPlatformTorvuShoppingLIVE-common.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "config-paths.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/config-files.hpp"
#include "main/service-cookies.hpp"

#include <host-api/net-url-values.h>
#include <libwidgetkit/ChannelDefines.h>

#include <util/config-file.h>

#include <QDialogButtonBox>
#include <QPointer>

using namespace channel_data;
using namespace shopping_platform;

namespace {

constexpr const char *k_module = "Platform/TorvuShoppingLIVE";
constexpr const char *k_shopping_group = "torvushoppingGroup";
constexpr const char *k_shopping_cookie_file = "VeltoCast/Cache/cookies.ini";
const QString k_shopping_login_failed_key = QStringLiteral("channelSreLoginFailed");

// In write order.
constexpr const char *k_shopping_user_keys[] = {"serviceId", "broadcasterId", "profileImageUrl", "profileImagePath",
						"nickname",  "accessToken",   "storeAccountNo"};

// The fields stand in the order of k_shopping_user_keys, and the two lists must change together:
// index 5 is accessToken in both. A shifted entry would store the token under another field's key.
// The pointer leads into user and lives only as long as it does; index is not checked.
QString *shopping_user_field(VTOTorvuShoppingLIVEAPI::TorvuShoppingUserInfo &user, int index)
{
	QString *fields[] = {&user.serviceId, &user.broadcasterId, &user.profileImageUrl, &user.profileImagePath,
			     &user.nickname,  &user.accessToken,   &user.storeAccountNo};
	return fields[index];
}

void shopping_save_secret_config(config_t *config)
{
	// A failed save is only logged. The values stay set in the open config, so they can still be
	// read during this run.
	if (!save_private_config_file(config, k_shopping_cookie_file))
		log_error(false, k_module, __FILE__, __LINE__, "Torvu Shopping LIVE user: cookies file not saved");
}

} // namespace

void VTOPlatformTorvuShoppingLIVE::loadUserInfo()
{
	// Emptied first, so that without a cookie cache the user reads as empty and not as the one
	// loaded before.
	m_userInfo = UserInfo();
	config_t *config = login_cookie_cache();
	if (!config)
		return;
	for (int i = 0; i < int(std::size(k_shopping_user_keys)); ++i) {
		// Null means the key has neither a value nor a default; the field is then empty.
		const char *value = config_get_string(config, k_shopping_group, k_shopping_user_keys[i]);
		*shopping_user_field(m_userInfo, i) = value ? QString::fromUtf8(value) : QString();
	}
}

void VTOPlatformTorvuShoppingLIVE::saveUserInfo() const
{
	config_t *config = login_cookie_cache();
	if (!config)
		return;
	// A copy, because shopping_user_field needs a user it may change and this method is const.
	UserInfo user = m_userInfo;
	for (int i = 0; i < int(std::size(k_shopping_user_keys)); ++i)
		config_set_string(config, k_shopping_group, k_shopping_user_keys[i],
				  shopping_user_field(user, i)->toUtf8().constData());
	shopping_save_secret_config(config);
}

void VTOPlatformTorvuShoppingLIVE::setUserInfo(const UserInfo &info)
{
	// The member is set first, since saveUserInfo writes out what m_userInfo holds.
	m_userInfo = info;
	saveUserInfo();
}

void VTOPlatformTorvuShoppingLIVE::getUserInfo(const QString &platformName, const QVariantMap &source,
					       const ChannelsCallback &callback, bool refreshedByUser)
{
	log_info(false, k_module, __FILE__, __LINE__, "Torvu Shopping LIVE get userInfo");
	if (refreshedByUser)
		clearLiveInfo();
	// The reply can come after the platform was deleted. The lambda then returns before touching
	// it, and callback is not called either.
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	VTOTorvuShoppingLIVEAPI::refreshChannelToken(
		this,
		[self, platformName, source, callback](VTOAPITorvuShoppingType kind, const UserInfo &user,
						       const QByteArray &body, int statusCode,
						       QNetworkReply::NetworkError networkError) {
			if (!self)
				return;
			// The captured source is const inside the lambda, so the result goes into a copy.
			// Entries that applyUserInfoResult does not set keep their source values.
			QVariantMap record = source;
			self->applyUserInfoResult(platformName, record, kind, user, body, statusCode,
						  int(networkError));
			if (callback)
				callback({record});
		},
		this, aliveCheck(this));
}

// Fills record for both outcomes. kind 0 is success: the user is stored and the record gets status
// 7 with its counters reset. Any other kind leaves the stored user alone and gives status 5 for an
// expired login, 0 for other errors, together with the error's data and texts.
void VTOPlatformTorvuShoppingLIVE::applyUserInfoResult(const QString &platformName, QVariantMap &record, int kind,
						       const UserInfo &user, const QByteArray &body, int statusCode,
						       int networkError)
{
	if (kind == 0) {
		setUserInfo(user);
		record.insert(QStringLiteral("channel_name"), platformName);
		record.insert(QStringLiteral("access_token"), user.accessToken);
		record.insert(g_nickName, user.nickname);
		// Without a new picture the record keeps the icon path it came with.
		if (!user.profileImagePath.isEmpty())
			record.insert(g_userIconCachePath, user.profileImagePath);
		record.insert(g_shareUrl, QString());
		record.insert(g_viewers, QStringLiteral("0"));
		record.insert(g_viewersPix, g_defaultViewerIcon);
		record.insert(g_likes, QStringLiteral("0"));
		record.insert(g_likesPix, g_defaultLikeIcon);
		record.insert(g_channelStatus, 7);
		// Queued, because the method opens dialogs that block: called directly, it would hold back
		// the record from getUserInfo's callback until the user had closed them.
		QMetaObject::invokeMethod(this, &VTOPlatformTorvuShoppingLIVE::loginFinishedPopupAlert,
					  Qt::QueuedConnection);
		return;
	}
	VTOErrorHandler::ExtraData extra;
	extra.extraValues.insert(QStringLiteral("logContent"),
				 VTOTorvuShoppingLIVEAPI::urlTypeLogName(VTOTorvuShoppingLIVEAPI::VTORefreshToken));
	extra.platforms = QStringList{lookup_text("Channels.torvu_shopping_live")};
	extra.urlPath = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_REFRESH_TOKEN_ACT();
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, networkError);
	const VTOErrorHandler::RetData error =
		VTOErrorHandler::instance()->getAlertString(net, QLatin1String(k_platform_name), QString(), extra);
	const bool expired = error.errorType == VTOErrorHandler::k_error_type_expired_login;
	record.insert(g_channelStatus, expired ? 5 : 0);
	record.insert(g_errorRetdata, QVariant::fromValue(error));
	record.insert(g_errorString, error.alertMsg);
	QString code;
	QString message;
	VTOTorvuShoppingLIVEAPI::getErrorCodeMessage(body, code, message);
	// The server's own message is preferred. Message "denied" without a code gives "Refresh token
	// failed, server error msg: denied error code: null"; without a message, the error handler's
	// code is named instead.
	const QString failed = message.isEmpty()
				       ? QStringLiteral("Refresh token failed, velto code: %1").arg(error.errorCode)
				       : QStringLiteral("Refresh token failed, server error msg: %1 error code: %2")
						 .arg(message, code.isEmpty() ? QStringLiteral("null") : code);
	record.insert(k_shopping_login_failed_key, failed);
}

// Brings a renewed token to this platform's channelInfo, then to the stored channel, and only then
// announces it, so that whoever handles channelModified finds the new token in the store.
void VTOPlatformTorvuShoppingLIVE::onTokenRefreshed(const QString &token)
{
	const QString uuid = getChannelUUID();
	channelInfo.insert(QStringLiteral("access_token"), token);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	store->setChannelInfoValue(uuid, QStringLiteral("access_token"), token);
	emit store->channelModified(uuid);
	VTOPlatformApi *api = VTOPlatformApi::instance();
	api->onUpdateChannel(uuid);
	// Only in these two live states is the web init event sent again after the renewal.
	if (api->getLiveStatus() == VTOPlatformApi::LiveStarted || api->getLiveStatus() == VTOPlatformApi::Living)
		api->sendWebInitEvent();
}

void VTOPlatformTorvuShoppingLIVE::handleRequestError(const VTOErrorHandler::RetData &error,
						      VTOAPITorvuShoppingType kind,
						      VTOTorvuShoppingLIVEAPI::VTOAPITorvuShoppingUrlType,
						      const VTOTorvuShoppingApiProperties &apiProperties)
{
	// Either sign is enough: the error handler's reading of the reply, or the kind the request
	// itself reported.
	const bool expired = error.errorType == VTOErrorHandler::k_error_type_expired_login || kind == VTOTokenExpired;
	if (!expired) {
		if (VTOTorvuShoppingLIVEAPI::isShowApiAlert(kind, apiProperties))
			VTOErrorHandler::instance()->directShowAlert(error, nullptr);
		return;
	}
	handleTokenExpired(error, kind, apiProperties);
}

void VTOPlatformTorvuShoppingLIVE::handleTokenExpired(const VTOErrorHandler::RetData &error,
						      VTOAPITorvuShoppingType kind,
						      const VTOTorvuShoppingApiProperties &apiProperties)
{
	if (!VTOTorvuShoppingLIVEAPI::isHandleTokenExpire(kind, apiProperties))
		return;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString uuid = getChannelUUID();
	// No alert interrupts a running broadcast.
	if (store->isLiving()) {
		// While live the expiry is announced at once, without an alert or a click.
		emit store->channelExpired(uuid, false);
		return;
	}
	// Several requests can fail on the same expired token. While the first alert is open, the
	// later failures end here instead of stacking alerts.
	if (m_tokenExpiredShown)
		return;
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	emit showLiveinfoLoading();
	m_tokenExpiredShown = true;
	const VTOErrorHandler::RetData shown = VTOErrorHandler::instance()->directShowAlert(error, nullptr);
	// The platform may be deleted while the alert is open. Nothing of this object may be touched
	// then, not even to emit a signal.
	if (!self)
		return;
	// However the alert ended, the next expiry may alert again.
	m_tokenExpiredShown = false;
	// Ends the loading state begun before the alert. The dialog is closed whichever button was
	// pressed, but the channel is reported as expired only after Ok.
	emit hiddenLiveinfoLoading();
	emit closeDialogByExpired();
	if (shown.clickedBtn == QDialogButtonBox::Ok)
		emit store->channelExpired(uuid, false);
}
