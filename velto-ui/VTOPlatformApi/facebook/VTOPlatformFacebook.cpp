#include "VTOPlatformFacebook.h"

#include <QCoreApplication>

namespace {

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
	// TODO(VTOPlatformFacebook): the live-status chain (dialog, live video start, share link, end) and the refresh.
}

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

QStringList VTOPlatformFacebook::getItemIds(const QString &itemType) const
{
	QList<Item> items;
	itemsOf(itemType, items);
	QStringList ids;
	for (const Item &item : items)
		ids.append(item.first);
	return ids;
}

QStringList VTOPlatformFacebook::getItemNames(const QString &itemType) const
{
	QList<Item> items;
	itemsOf(itemType, items);
	QStringList names;
	for (const Item &item : items)
		names.append(item.second);
	return names;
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
