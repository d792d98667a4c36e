#include "VTOPlatformFacebook.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"
#include "main/studio-widget.hpp"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libbasekit/basekit.h>
#include <libbasekit/url-safety.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

using namespace channel_data;

namespace {

constexpr const char *k_fbp_liveinfo_module = "VTOLiveInfoFacebook";
constexpr const char *k_fbp_module = "VTOPlatformFacebook";
constexpr const char *k_fbp_prepare_prefix = "prepare status: ";
constexpr const char *k_fbp_remove_key = "REMOVE_DASHBOARD_KEY";
constexpr int k_fbp_code_privacy_not_timeline = 10515;
constexpr int k_fbp_privacy_toast_ms = 5000;
// QDialog::Accepted.
constexpr int k_fbp_accepted = 1;
const QString k_fbp_login_failed_key = QStringLiteral("channelSreLoginFailed");

// The studio's translator answers by key alone: one text per key everywhere.
QString fb_text(const char *key)
{
	return QCoreApplication::translate("VTOPlatformFacebook", key);
}

} // namespace

FacebookLivingInfo::FacebookLivingInfo()
	: firstObjectName(VTOPlatformFacebook::timelineTypeName()),
	  secondObjectName(fb_text("facebook.privacy.type.all")),
	  secondObjectId(QString::fromLatin1(FacebookPrivacyEveryone))
{
}

VTOPlatformFacebook::VTOPlatformFacebook(QVariantMap channel)
	: VTOPlatformBase(std::move(channel)), m_channelTypeNames{timelineTypeName(), groupTypeName(), pageTypeName()},
	  m_privacyItems{
		  {QString::fromLatin1(FacebookPrivacyEveryone), fb_text("facebook.privacy.type.all")},
		  {QString::fromLatin1(FacebookPrivacyAllFriends), fb_text("facebook.privacy.type.all.friends")},
		  {QString::fromLatin1(FacebookPrivacySelf), fb_text("facebook.privacy.type.self")},
	  }
{
	connect(VTOPlatformApi::instance(), &VTOPlatformApi::liveEndedForUi, this,
		&VTOPlatformFacebook::onLiveEndedForUi, Qt::DirectConnection);
}

VTOPlatformFacebook::~VTOPlatformFacebook() = default;

QString VTOPlatformFacebook::timelineTypeName()
{
	return fb_text("facebook.channel.type.timeline");
}

QString VTOPlatformFacebook::groupTypeName()
{
	return fb_text("facebook.channel.type.group");
}

QString VTOPlatformFacebook::pageTypeName()
{
	return fb_text("facebook.channel.type.page");
}

void VTOPlatformFacebook::initChannelInfo(const QVariantMap &channelInfo)
{
	m_channelInfo = channelInfo;
	clearLivingInfo();
}

bool VTOPlatformFacebook::itemsOf(const QString &itemType, QList<Item> &items) const
{
	items.clear();
	if (itemType == QLatin1String(FacebookGameItemType)) {
		for (const FacebookGameInfo &game : m_gameInfos)
			items.append({game.gameId, game.gameName});
	} else if (itemType == QLatin1String(FacebookGroupItemType)) {
		for (const FacebookGroupInfo &group : m_groupInfos)
			items.append({group.groupId, group.groupName});
	} else if (itemType == QLatin1String(FacebookPageItemType)) {
		for (const FacebookPageInfo &page : m_pageInfos)
			items.append({page.pageId, page.pageName});
	} else if (itemType == QLatin1String(FacebookPrivacyItemType)) {
		items = m_privacyItems;
	} else {
		return false;
	}
	return true;
}

QStringList VTOPlatformFacebook::itemColumn(const QString &itemType, QString Item::*column) const
{
	QList<Item> items;
	itemsOf(itemType, items);
	QStringList values;
	for (const Item &item : items)
		values.append(item.*column);
	return values;
}

QStringList VTOPlatformFacebook::getItemIds(const QString &itemType) const
{
	return itemColumn(itemType, &Item::first);
}

QStringList VTOPlatformFacebook::getItemNames(const QString &itemType) const
{
	return itemColumn(itemType, &Item::second);
}

void VTOPlatformFacebook::getItemInfo(const QString &itemType, const int &index, QString &name, QString &id) const
{
	QList<Item> items;
	// A combo box without a current item passes -1.
	if (!itemsOf(itemType, items) || index < 0 || index >= items.size())
		return;
	name = items.at(index).second;
	id = items.at(index).first;
}

QString VTOPlatformFacebook::getItemName(const QString &id, const QString &itemType) const
{
	QList<Item> items;
	itemsOf(itemType, items);
	for (const Item &item : items)
		if (item.first == id)
			return item.second;
	return {};
}

QString VTOPlatformFacebook::getGameIdByName(const QString &name) const
{
	for (const FacebookGameInfo &game : m_gameInfos)
		if (game.gameName == name)
			return game.gameId;
	return {};
}

QString VTOPlatformFacebook::getUserAccessToken() const
{
	return m_channelInfo.value(QStringLiteral("access_token")).toString();
}

QString VTOPlatformFacebook::getItemAccessToken() const
{
	if (m_livingInfo.firstObjectName == pageTypeName()) {
		QString token;
		bool found = false;
		for (const FacebookPageInfo &page : m_pageInfos) {
			if (page.pageId == m_livingInfo.secondObjectId) {
				token = page.pageAccessToken;
				found = true;
			}
		}
		if (found)
			return token;
	}
	return getUserAccessToken();
}

bool VTOPlatformFacebook::isPrivate() const
{
	if (m_livingInfo.firstObjectName == timelineTypeName())
		return m_livingInfo.secondObjectId == QLatin1String(FacebookPrivacySelf) ||
		       m_livingInfo.secondObjectId == QLatin1String(FacebookPrivacyAllFriends);
	return m_livingInfo.firstObjectName == groupTypeName();
}

void VTOPlatformFacebook::clearLivingInfo()
{
	m_groupInfos.clear();
	m_pageInfos.clear();
	m_gameInfos.clear();
	m_livingInfo = FacebookLivingInfo();
}

void VTOPlatformFacebook::setUserInfo(const QString &name, const QString &imagePath, const QString &userId)
{
	m_userName = name;
	m_userImagePath = imagePath;
	m_userId = userId;
}

// ---- Refresh ------------------------------------------------------------------------

void VTOPlatformFacebook::getLongLivedUserAccessToken(const Callback &callback)
{
	const QPointer<VTOPlatformFacebook> self(this);
	VTOAPIFacebook::instance()->getLongLiveUserAccessToken(
		this, [self, callback](const VTOErrorHandler::RetData &result, const QString &token) {
			if (!self)
				return;
			if (result.veltoCode != 0) {
				self->setRefreshFailure(result);
				callback(result);
				return;
			}
			self->m_channelInfo.insert(QStringLiteral("access_token"), token);
			self->getUserInfo(callback);
		});
}

void VTOPlatformFacebook::getUserInfo(const Callback &callback)
{
	const QPointer<VTOPlatformFacebook> self(this);
	VTOAPIFacebook::instance()->getUserInfo(this, [self, callback](const VTOErrorHandler::RetData &result,
								       const QString &name, const QString &avatarPath,
								       const QString &userId) {
		if (vto_get_app_exiting() || !self)
			return;
		if (result.veltoCode != 0)
			self->setRefreshFailure(result);
		else
			self->applyUserInfo(userId, name, avatarPath);
		callback(result);
	});
}

void VTOPlatformFacebook::applyUserInfo(const QString &userId, const QString &name, const QString &pictureFile)
{
	m_userId = userId;
	m_userName = name;
	setChannelInfoValue(g_nickName, name);
	setChannelInfoValue(g_displayLine1, name);
	setChannelInfoValue(g_channelStatus, 7);
	// An empty picture keeps the one the record has.
	if (!pictureFile.isEmpty()) {
		setChannelInfoValue(g_userIconCachePath, pictureFile);
		m_userImagePath = pictureFile;
	}
	const QString everyone = fb_text("facebook.privacy.type.all");
	setChannelInfoValue(g_catogry, everyone);
	setChannelInfoValue(g_displayLine2, everyone);
	setChannelInfoValue(g_shareUrl, QString());
	setChannelInfoValue(g_likes, QStringLiteral("0"));
	setChannelInfoValue(g_viewers, QStringLiteral("0"));
	setChannelInfoValue(g_comments, QStringLiteral("0"));
}

void VTOPlatformFacebook::setRefreshFailure(const VTOErrorHandler::RetData &result)
{
	setChannelInfoValue(k_fbp_login_failed_key,
			    QStringLiteral("Get Channel List Failed, result:%1").arg(result.veltoCode));
	setChannelInfoValue(g_channelStatus, result.errorType == 0 ? 5 : 0);
	setChannelInfoValue(g_errorRetdata, QVariant::fromValue(result));
	setChannelInfoValue(g_errorString, result.alertMsg);
}

// ---- Lists for the dialog -------------------------------------------------------------

namespace {

// The list is kept only when it came, and only while the platform lives.
template<class Info>
std::function<void(const VTOErrorHandler::RetData &, const QList<Info> &)>
keep_list_then(VTOPlatformFacebook *platform, QList<Info> VTOPlatformFacebook::*kept,
	       const VTOPlatformFacebook::Callback &callback)
{
	const QPointer<VTOPlatformFacebook> self(platform);
	return [self, kept, callback](const VTOErrorHandler::RetData &result, const QList<Info> &list) {
		if (!self)
			return;
		if (result.veltoCode == 0)
			self.data()->*kept = list;
		callback(result);
	};
}

} // namespace

void VTOPlatformFacebook::getMyGroupListRequestAndCheckPermission(const Callback &callback, QWidget *parent)
{
	VTOAPIFacebook::instance()->getMyGroupListRequestAndCheckPermission(
		this, keep_list_then(this, &VTOPlatformFacebook::m_groupInfos, callback), parent);
}

void VTOPlatformFacebook::getMyPageListRequestAndCheckPermission(const Callback &callback, QWidget *parent)
{
	VTOAPIFacebook::instance()->getMyPageListRequestAndCheckPermission(
		this, keep_list_then(this, &VTOPlatformFacebook::m_pageInfos, callback), parent);
}

void VTOPlatformFacebook::getGameTagListByKeyword(const Callback &callback, const QString &keyword)
{
	VTOAPIFacebook::instance()->searchGameTagListByKeyword(
		this, keep_list_then(this, &VTOPlatformFacebook::m_gameInfos, callback), keyword);
}

// ---- Preparing and starting -----------------------------------------------------------

void VTOPlatformFacebook::onPrepareLive(bool value)
{
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	log_info(false, k_fbp_liveinfo_module, __FILE__, __LINE__, "%s %s show liveinfo value(%s)",
		 k_fbp_prepare_prefix, "VTOPlatformFacebook::onPrepareLive", "true");
	const QString uuid = getChannelUUID();
	const QVariantMap record = syncChannelInfo();
	const QPointer<VTOPlatformFacebook> self(this);
	const bool accepted = execLiveInfoFacebook(uuid, record, studio_widget()) == k_fbp_accepted;
	if (!self)
		return;
	log_info(false, k_fbp_liveinfo_module, __FILE__, __LINE__, "%s %s liveinfo closed value(%s)",
		 k_fbp_prepare_prefix, "VTOPlatformFacebook::onPrepareLive", accepted ? "true" : "false");
	prepareLiveCallback(accepted);
}

QString VTOPlatformFacebook::getLivingPrivacyId() const
{
	return m_livingInfo.firstObjectName == timelineTypeName() ? m_livingInfo.secondObjectId : QString();
}

void VTOPlatformFacebook::startLiving(const Callback &callback)
{
	m_livingPrivacy = getLivingPrivacyId();
	setLiveTitle(m_livingInfo.title.toStdString());

	const QString type = m_livingInfo.firstObjectName;
	VTOAPIFacebook::VTOAPI api = VTOAPIFacebook::VTOAPIStartTimelineLiving;
	QString target = m_livingInfo.secondObjectId;
	QString token = getUserAccessToken();
	if (type == timelineTypeName()) {
		target = QStringLiteral("me");
	} else if (type == groupTypeName()) {
		api = VTOAPIFacebook::VTOAPIStartGroupLiving;
	} else if (type == pageTypeName()) {
		api = VTOAPIFacebook::VTOAPIStartPageLiving;
		for (const FacebookPageInfo &page : m_pageInfos)
			if (page.pageId == target)
				token = page.pageAccessToken;
	}

	const QPointer<VTOPlatformFacebook> self(this);
	VTOAPIFacebook::instance()->startLiving(
		this, api, target, getLivingPrivacyId(), token,
		[self, callback, type](const VTOErrorHandler::RetData &result, const QString &streamUrl,
				       const QString &liveId, const QString &videoId, const QString &shareLink) {
			if (!self)
				return;
			if (result.veltoCode != 0) {
				callback(result);
				return;
			}
			FacebookLivingInfo &info = self->m_livingInfo;
			info.streamUrl = streamUrl;
			info.liveId = liveId;
			info.videoId = videoId;
			info.shareLink = shareLink;
			self->applyStreamUrl();
			if (type == timelineTypeName())
				self->getTimelinePrivacyRequest(callback);
			else
				self->requestItemInfoRequest(callback);
		});
}

void VTOPlatformFacebook::applyStreamUrl()
{
	const QString &url = m_livingInfo.streamUrl;
	const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
	streamKey = url.mid(slash + 1).toStdString();
	streamServer = slash < 0 ? std::string() : url.left(slash).toStdString();
}

void VTOPlatformFacebook::getTimelinePrivacyRequest(const Callback &callback)
{
	const QPointer<VTOPlatformFacebook> self(this);
	VTOAPIFacebook::instance()->getTimelinePrivacyRequest(
		this, m_livingInfo.videoId, [self, callback](const VTOErrorHandler::RetData &result, QString privacy) {
			if (!self)
				return;
			FacebookLivingInfo &info = self->m_livingInfo;
			if (info.firstObjectName != timelineTypeName()) {
				VTOErrorHandler::ExtraData extra;
				extra.urlPath = QStringLiteral("TimelinePrivacy");
				VTOErrorHandler::RetData alert = VTOErrorHandler::instance()->getAlertStringByVeltoCode(
					k_fbp_code_privacy_not_timeline, QStringLiteral("Facebook"), QString(), extra);
				alert.veltoCode = k_fbp_code_privacy_not_timeline;
				callback(alert);
				return;
			}
			if (result.veltoCode != 0) {
				callback(result);
				return;
			}
			info.secondObjectId = privacy;
			info.secondObjectName = self->getItemName(privacy, QLatin1String(FacebookPrivacyItemType));
			self->checkLivingPrivacy(privacy);
			self->requestItemInfoRequest(callback);
		});
}

void VTOPlatformFacebook::checkLivingPrivacy(const QString &privacy)
{
	VTOPlatformApi::instance()->sendWebPermissionEvent(this, isPrivate());
	if (privacy == m_livingPrivacy)
		return;
	vto_toast_message(VTO_TOAST_WARNING, fb_text("facebook.living.privacy.inconsistent.permissions"),
			  k_fbp_privacy_toast_ms);
	m_livingPrivacy = privacy;
}

void VTOPlatformFacebook::requestItemInfoRequest(const Callback &callback)
{
	const QString type = m_livingInfo.firstObjectName;
	const QString itemId = type == timelineTypeName() ? QStringLiteral("me") : m_livingInfo.secondObjectId;
	const QPointer<VTOPlatformFacebook> self(this);
	VTOAPIFacebook::instance()->getFacebookItemUserInfo(
		this, itemId,
		[self, callback, type](const VTOErrorHandler::RetData &result, QString name, QString pictureFile) {
			if (!self)
				return;
			self->applyItemInfo(result, name, pictureFile, type);
			callback(result);
		});
}

void VTOPlatformFacebook::applyItemInfo(const VTOErrorHandler::RetData &result, const QString &name,
					const QString &pictureFile, const QString &type)
{
	const bool timeline = type == timelineTypeName();
	QVariantMap changes;
	if (result.veltoCode == 0) {
		changes.insert(g_nickName, name);
		changes.insert(g_displayLine1, name);
		changes.insert(g_userIconCachePath,
			       pictureFile.isEmpty() ? QString::fromLatin1(k_fbp_remove_key) : pictureFile);
		if (timeline) {
			m_userName = name;
			m_userImagePath = pictureFile;
		}
	}
	QString category;
	if (timeline)
		category = m_livingInfo.secondObjectName;
	else if (type == groupTypeName() || type == pageTypeName())
		category = m_livingInfo.gameId.isEmpty() ? QString() : m_livingInfo.gameName;
	else
		return;
	changes.insert(g_catogry, category);
	changes.insert(g_displayLine2, category);
	mergeChannelInfo(changes, true);
}

// ---- While live -------------------------------------------------------------------------

void VTOPlatformFacebook::updateLiving(const Callback &callback)
{
	m_livingPrivacy = getLivingPrivacyId();
	const QPointer<VTOPlatformFacebook> self(this);
	VTOAPIFacebook::instance()->updateFacebookLiving(this, m_livingInfo.liveId, getLivingPrivacyId(),
							 [self, callback](const VTOErrorHandler::RetData &result) {
								 if (!self)
									 return;
								 if (result.veltoCode != 0)
									 callback(result);
								 else if (self->m_livingInfo.firstObjectName ==
									  timelineTypeName())
									 self->getTimelinePrivacyRequest(callback);
								 else
									 self->requestItemInfoRequest(callback);
							 });
}

void VTOPlatformFacebook::getLivingVideoTitleDescRequest(const Callback &callback)
{
	const QPointer<VTOPlatformFacebook> self(this);
	VTOAPIFacebook::instance()->getLiveVideoTitleDesRequest(
		this, m_livingInfo.liveId,
		[self, callback](const VTOErrorHandler::RetData &result, const QString &title,
				 const QString &description) {
			if (!self)
				return;
			if (result.veltoCode == 0) {
				self->m_livingInfo.title = title;
				self->m_livingInfo.description = description;
			}
			callback(result);
		});
}

void VTOPlatformFacebook::getLivingTimelinePrivacyRequest(const PrivacyCallback &callback)
{
	const QPointer<VTOPlatformFacebook> self(this);
	VTOAPIFacebook::instance()->getTimelinePrivacyRequest(
		this, m_livingInfo.videoId, [self, callback](const VTOErrorHandler::RetData &result, QString privacy) {
			if (!self)
				return;
			if (result.veltoCode == 0) {
				self->m_livingInfo.secondObjectId = privacy;
				self->m_livingInfo.secondObjectName =
					self->getItemName(privacy, QLatin1String(FacebookPrivacyItemType));
				self->checkLivingPrivacy(privacy);
			}
			callback(result, privacy);
		});
}

void VTOPlatformFacebook::onAlLiveStarted(bool value)
{
	if (!value || !isActive)
		return;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QVariantMap record = store->getChannelInfo(getChannelUUID());
	record.insert(g_shareUrl, m_livingInfo.shareLink);
	record.insert(g_viewers, QStringLiteral("0"));
	record.insert(g_likes, QStringLiteral("0"));
	record.insert(g_comments, QStringLiteral("0"));
	store->setChannelInfo(record, true, false);
}

bool VTOPlatformFacebook::handleMqttMessage(int, const QJsonObject &)
{
	return true;
}

QString VTOPlatformFacebook::getServiceLiveLink() const
{
	return VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID()).value(g_shareUrl).toString();
}

QJsonObject VTOPlatformFacebook::getWebChatInitParams() const
{
	return {{"name", "FACEBOOK"}, {"isPrivate", isPrivate()}, {"userId", m_userId}};
}

QJsonObject VTOPlatformFacebook::getLiveStartParams() const
{
	const QString type = m_livingInfo.firstObjectName;
	const QString &privacy = m_livingInfo.secondObjectId;
	QJsonObject params;
	bool hasToken = true;
	QString token;
	if (type == timelineTypeName()) {
		if (privacy == QLatin1String(FacebookPrivacyEveryone))
			params.insert("privacyStatus", "PUBLIC");
		else if (privacy == QLatin1String(FacebookPrivacyAllFriends))
			params.insert("privacyStatus", "FRIEND");
		else if (privacy == QLatin1String(FacebookPrivacySelf))
			params.insert("privacyStatus", "PRIVATE");
		params.insert("target", "TIMELINE");
		token = getChannelToken();
	} else if (type == groupTypeName()) {
		params.insert("target", "GROUP");
		token = getChannelToken();
	} else if (type == pageTypeName()) {
		params.insert("target", "PAGE");
		for (const FacebookPageInfo &page : m_pageInfos) {
			if (page.pageId == privacy) {
				token = page.pageAccessToken;
				break;
			}
		}
	} else {
		hasToken = false;
	}
	if (hasToken) {
		// The token lets the back end act on the user's or page's behalf: never over plain http.
		if (vto_is_safe_for_secrets(QUrl(vto::settings::backendBaseUrl()))) {
			vto_log_add_secret(token.toStdString());
			params.insert("accessToken", token);
		} else {
			log_info(false, k_fbp_module, __FILE__, __LINE__,
				 "the back end is not reached over https: the Facebook token stays here");
		}
	}
	params.insert("isPrivate", type == timelineTypeName() && privacy == QLatin1String(FacebookPrivacySelf));
	params.insert("broadcastId", m_livingInfo.liveId);
	params.insert("simulcastChannel",
		      VTOChannelDataAPI::instance()->getChannelInfoRef(getChannelUUID()).value(g_nickName).toString());
	return params;
}

// ---- End and reset ----------------------------------------------------------------------

void VTOPlatformFacebook::onLiveEnded()
{
	const QPointer<VTOPlatformFacebook> self(this);
	VTOAPIFacebook::instance()->stopFacebookLiving(this, m_livingInfo.liveId,
						       [self](const VTOErrorHandler::RetData &) {
							       if (self)
								       self->liveEndedCallback();
						       });
}

void VTOPlatformFacebook::onLiveEndedForUi()
{
	clearLivingInfo();
	QVariantMap changes = userChannelLines();
	changes.insert(g_shareUrl, QString());
	mergeChannelInfo(changes, false);
}

void VTOPlatformFacebook::resetTimelinePrivacy()
{
	m_livingInfo.firstObjectName = timelineTypeName();
	m_livingInfo.secondObjectId = QString::fromLatin1(FacebookPrivacyEveryone);
	m_livingInfo.secondObjectName = fb_text("facebook.privacy.type.all");
	mergeChannelInfo(userChannelLines(), true);
}

QVariantMap VTOPlatformFacebook::userChannelLines() const
{
	return {
		{g_nickName, m_userName},
		{g_displayLine1, m_userName},
		{g_userIconCachePath,
		 m_userImagePath.isEmpty() ? QString::fromLatin1(k_fbp_remove_key) : m_userImagePath},
		{g_catogry, m_livingInfo.secondObjectName},
		{g_displayLine2, m_livingInfo.secondObjectName},
	};
}

void VTOPlatformFacebook::mergeChannelInfo(const QVariantMap &changes, bool notify)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QVariantMap record = store->getChannelInfo(getChannelUUID());
	for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
		if (it.value().toString() == QLatin1String(k_fbp_remove_key))
			record.remove(it.key());
		else
			record.insert(it.key(), it.value());
	}
	store->setChannelInfo(record, notify, false);
}
