#pragma once
// The downloadable virtual backgrounds ("virtual_bg"): which groups the
// resource library fetches, how an item's archive is unpacked, and ready
// lists of records per group for the picker and the file manager. It ships
// no list of its own: the backgrounds are the configured server's.

#include "MotionData.h"

#include <libassetkit/assetkit.h>

#include <QList>
#include <QObject>

#include <QSet>

#include <atomic>
#include <mutex>

Q_DECLARE_INTERFACE(vto::rsm::ICategory, "vto::rsm::ICategory")

class CategoryVirtualTemplate : public QObject, public vto::rsm::ICategory {
	Q_OBJECT
	Q_INTERFACES(vto::rsm::ICategory)

public:
	static CategoryVirtualTemplate *instance();
	// Registers the one category with the resource manager and brings back
	// the user's stored lists (once).
	static void registerOnce();

	static QString id();

	bool checkItem(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item) override;
	QString categoryId(vto::rsm::IResourceManager *manager) const override;
	int useMaxCount(vto::rsm::IResourceManager *manager) override;
	bool groupNeedLoad(vto::rsm::IResourceManager *manager, const QJsonObject &group) override;
	bool groupNeedDownload(vto::rsm::IResourceManager *manager, const vto::rsm::Group &group) override;
	void groupDownloaded(vto::rsm::IResourceManager *manager, const vto::rsm::Group &group, bool ok) override;
	void getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *manager,
					   std::list<vto::rsm::UrlAndHowSave> &list,
					   const vto::rsm::Item &item) override;
	void itemDownloaded(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item, bool ok,
			    const std::list<vto::rsm::DownloadResult> &results) override;
	void allDownload(vto::rsm::IResourceManager *manager, bool ok) override;
	void jsonLoaded(vto::rsm::IResourceManager *manager, bool ok, const QList<vto::rsm::Group> &groups) override;

	QList<MotionData> getMotionList(const QString &groupId) const;
	QList<MotionData> getItems(const QString &groupId) const { return getMotionList(groupId); }
	QList<MotionData> getVeltoList() const { return getMotionList(QStringLiteral("VELTO")); }
	QList<MotionData> getFreeList() const { return getMotionList(QStringLiteral("FREE")); }
	QList<MotionData> getMyList() const { return getMotionList(QStringLiteral("MY")); }
	QList<MotionData> getRecentList() const;
	MotionData getMotionData(const QString &itemId) const;
	// Its items all ended, or no list came to hold it.
	bool isGroupDownloadFinished(const QString &groupId) const;
	static bool isSameMotion(const MotionData &a, const MotionData &b);
	static bool isSameMotionData(const MotionData &a, const MotionData &b) { return isSameMotion(a, b); }
	void removeAllCustomItems();

	// The user's lists: the library keeps them in memory only, so the
	// category stores them beside its items.
	vto::rsm::Item addCustomItem(const QString &groupId, const QString &itemId, const QJsonObject &attrs);
	void removeCustomItem(const QString &groupId, const QString &itemId);
	void removeCustomItems(const QString &groupId);
	void useItem(const QString &key, const vto::rsm::Item &item);
	void removeUsedItem(const QString &key, const vto::rsm::Item &item);
	void removeAllUsedItems();
	// Reads the stored lists back into the library, replacing its "MY"
	// items (a restart of the store).
	void restoreUserLists();
	static QString userListsPath();

signals:
	void resourceDownloadFinished(const MotionData &data, bool update = false) const;
	void allDownloadFinished(bool ok) const;
	void groupListFinishedSignal() const;

private:
	CategoryVirtualTemplate() = default;
	void saveUserLists() const;
	void setUsedItems(const QString &key, const QList<vto::rsm::Item> &items);
	int useMaxCountNow() const;

	// The library reports items only: a group has ended once each of its
	// items has, told once per document load.
	void reportEndedGroups(vto::rsm::IResourceManager *manager, const vto::rsm::Item &item);

	std::atomic<bool> emptyingUsedList_{false};
	std::mutex groupsMutex_;
	QSet<QString> reportedGroups_;
	// Stored recent entries whose items the library does not list yet (the
	// document loads later): kept in the store, put back once it has loaded.
	void resolvePendingRecent();
	mutable std::mutex pendingMutex_;
	QStringList pendingRecent_;
};

// The fifteen custom attributes of a user's item, in the order they are
// written.
inline constexpr const char *k_motion_custom_keys[] = {
	"groupId",       "canDelete",      "foregroundPath", "foregroundStaticImgPath", "itemId",
	"title",         "type",           "resourcePath",   "staticImgPath",           "thumbnailPath",
	"resourceState", "thumbnailState", "staticImgState", "foregroundState",         "foregroundStaticImgState"};
// Those attributes of a stored item.
QJsonObject motionCustomAttrs(const vto::rsm::Item &item);
