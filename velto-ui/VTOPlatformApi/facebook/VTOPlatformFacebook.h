#pragma once
// A Facebook channel's platform: the state the whole Facebook subsystem
// shares. The user's tokens and identity, the live video being prepared or
// running, and the lists the user chooses from (destinations, privacies,
// groups, pages, games). The Graph client reads its tokens and its open
// dialog here; the dialog reads and writes the choices. Main thread only.

#include "VTOPlatformApi/VTOPlatformBase.h"
#include "VTOPlatformApi/facebook/VTOAPIFacebook.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The keys the dialog names the four lists by.
inline constexpr const char FacebookGameItemType[] = "FacebookGameItemType";
inline constexpr const char FacebookGroupItemType[] = "FacebookGroupItemType";
inline constexpr const char FacebookPageItemType[] = "FacebookPageItemType";
inline constexpr const char FacebookPrivacyItemType[] = "FacebookPrivacyItemType";

// The privacy ids exchanged with the Graph API exactly as written.
inline constexpr const char FacebookPrivacyEveryone[] = "{value:'EVERYONE'}";
inline constexpr const char FacebookPrivacyAllFriends[] = "{value:'ALL_FRIENDS'}";
inline constexpr const char FacebookPrivacySelf[] = "{value:'SELF'}";

// The live video being prepared or running. The user's choices come first
// (the dialog writes them); liveId to streamUrl come from the start reply.
struct FacebookLivingInfo {
	FacebookLivingInfo();

	QString title;
	QString description;
	// One of the translated destination texts (timeline, group, page).
	QString firstObjectName;
	// The privacy name on the timeline, else the group's or page's name ...
	QString secondObjectName;
	// ... and its id.
	QString secondObjectId;
	QString gameName;
	// Empty when no game is chosen.
	QString gameId;
	QString liveId;
	QString videoId;
	QString shareLink;
	QString streamUrl;
};

class VTOPlatformFacebook : public VTOPlatformBase {
	Q_OBJECT
public:
	explicit VTOPlatformFacebook(QVariantMap channel = {});
	~VTOPlatformFacebook() override;

	int getServiceType() const override { return 3; }

	// ---- The live-status chain ----
	void onPrepareLive(bool value) override;
	// The share link and zero counters into the stored record (active only).
	void onAlLiveStarted(bool value) override;
	// Ends the live video on Facebook, then the chain goes on whatever the answer.
	void onLiveEnded() override;
	bool handleMqttMessage(int kind, const QJsonObject &message) override;
	QString getServiceLiveLink() const override;
	QJsonObject getWebChatInitParams() const override;
	QJsonObject getLiveStartParams() const override;

	// ---- Requests; every callback runs once, later, on the main thread ----
	using Callback = std::function<void(const VTOErrorHandler::RetData &)>;
	using PrivacyCallback = std::function<void(const VTOErrorHandler::RetData &, QString privacy)>;
	// The long-lived token into the working copy, then getUserInfo.
	void getLongLivedUserAccessToken(const Callback &callback);
	void getUserInfo(const Callback &callback);
	void getMyGroupListRequestAndCheckPermission(const Callback &callback, QWidget *parent);
	void getMyPageListRequestAndCheckPermission(const Callback &callback, QWidget *parent);
	void getGameTagListByKeyword(const Callback &callback, const QString &keyword);
	// Creates the live video of the chosen destination.
	void startLiving(const Callback &callback);
	void updateLiving(const Callback &callback);
	// Reads back the privacy Facebook applied (timeline only), then the destination's name and picture.
	void getTimelinePrivacyRequest(const Callback &callback);
	void requestItemInfoRequest(const Callback &callback);
	void getLivingTimelinePrivacyRequest(const PrivacyCallback &callback);
	void getLivingVideoTitleDescRequest(const Callback &callback);
	// Back to the timeline for everyone, the user shown again.
	void resetTimelinePrivacy();

	// The translated destination texts; firstObjectName is compared with them.
	static QString timelineTypeName();
	static QString groupTypeName();
	static QString pageTypeName();

	// The record becomes the working copy, then the lists and the live video reset.
	void initChannelInfo(const QVariantMap &channelInfo);
	QVariantMap &getChannelInfoRef() { return m_channelInfo; }
	const QVariantMap &getChannelInfoRef() const { return m_channelInfo; }
	FacebookLivingInfo &getLivingInfoRef() { return m_livingInfo; }
	const FacebookLivingInfo &getLivingInfoRef() const { return m_livingInfo; }
	void setLivingInfo(const FacebookLivingInfo &info) { m_livingInfo = info; }
	const QStringList &getChannelTypeNames() const { return m_channelTypeNames; }

	// ---- Lookups by item type key; any other key selects no list ----
	QStringList getItemIds(const QString &itemType) const;
	QStringList getItemNames(const QString &itemType) const;
	// Outputs untouched for another key or an index outside the list.
	void getItemInfo(const QString &itemType, const int &index, QString &name, QString &id) const;
	// The first entry's name whose id is id; empty when none.
	QString getItemName(const QString &id, const QString &itemType) const;
	QString getGameIdByName(const QString &name) const;

	// ---- Tokens ----
	// The channel record's "access_token".
	QString getUserAccessToken() const;
	// The page's own token on a page destination, else the user's.
	QString getItemAccessToken() const;
	// Timeline for friends or only me, or any group.
	bool isPrivate() const;

	void setLiveInfoDialog(QObject *dialog) { m_liveInfoDialog = dialog; }
	// Null once the dialog is gone.
	QObject *getLiveInfoDialog() const { return m_liveInfoDialog.data(); }

	// Empties the groups, pages and games and puts the live video back to its defaults.
	void clearLivingInfo();

	// ---- Results of the list requests (kept until the next clearLivingInfo) ----
	void setGroupInfos(const QList<FacebookGroupInfo> &infos) { m_groupInfos = infos; }
	void setPageInfos(const QList<FacebookPageInfo> &infos) { m_pageInfos = infos; }
	void setGameInfos(const QList<FacebookGameInfo> &infos) { m_gameInfos = infos; }
	const QList<FacebookGroupInfo> &getGroupInfos() const { return m_groupInfos; }
	const QList<FacebookPageInfo> &getPageInfos() const { return m_pageInfos; }
	const QList<FacebookGameInfo> &getGameInfos() const { return m_gameInfos; }

	// ---- The user ----
	void setUserInfo(const QString &name, const QString &imagePath, const QString &userId);
	const QString &getUserName() const { return m_userName; }
	const QString &getUserImagePath() const { return m_userImagePath; }
	const QString &getUserId() const { return m_userId; }
	void setLivingPrivacy(const QString &privacyId) { m_livingPrivacy = privacyId; }
	const QString &getLivingPrivacy() const { return m_livingPrivacy; }

signals:
	// The chat window listens; nothing here emits it.
	void privateChatChanged(bool oldPrivate, bool newPrivate);

private:
	void onLiveEndedForUi();
	void applyUserInfo(const QString &userId, const QString &name, const QString &pictureFile);
	void setChannelInfoValue(const QString &key, const QVariant &value) { m_channelInfo.insert(key, value); }
	void setRefreshFailure(const VTOErrorHandler::RetData &result);
	// Splits the stream URL into the address before its last "/" and the key after it.
	void applyStreamUrl();
	void checkLivingPrivacy(const QString &privacy);
	void applyItemInfo(const VTOErrorHandler::RetData &result, const QString &name, const QString &pictureFile,
			   const QString &type);
	// The privacy asked for: the timeline's, else none.
	QString getLivingPrivacyId() const;
	// "REMOVE_DASHBOARD_KEY" as a value removes its key from the stored record.
	void mergeChannelInfo(const QVariantMap &changes, bool notify);
	// The channel's lines: the user's name and picture, the object shared to.
	QVariantMap userChannelLines() const;

	using Item = QPair<QString, QString>; // (id, name)
	// The list of a key as (id, name) pairs; false for any other key.
	bool itemsOf(const QString &itemType, QList<Item> &items) const;
	// The ids or the names of the items, in order.
	QStringList itemColumn(const QString &itemType, QString Item::*column) const;

	QStringList m_channelTypeNames;
	QList<Item> m_privacyItems;
	QList<FacebookGroupInfo> m_groupInfos;
	QList<FacebookPageInfo> m_pageInfos;
	QList<FacebookGameInfo> m_gameInfos;
	QVariantMap m_channelInfo;
	QPointer<QObject> m_liveInfoDialog;
	QString m_userName;
	QString m_userImagePath;
	QString m_livingPrivacy;
	QString m_userId;
	FacebookLivingInfo m_livingInfo;
};
