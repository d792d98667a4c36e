/*
 * Ties the "virtual_bg" category to the resource library: it picks the groups to fetch, unpacks
 * their files, passes progress on as signals, and keeps the user's own items ("MY") and the
 * recently used ones ("RECENT") in a JSON file. The library holds both lists, and saveUserLists
 * writes them out whole after a change. Recent ids whose items are not known yet wait in
 * pendingRecent_, and jsonLoaded tries them again. registerOnce has to come first, as it registers
 * the category and then restores the lists.
 */
#include "CategoryVirtualTemplate.h"

#include "VTOMotionFileManager.h"

#include "log/log-wrappers.hpp"
#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString k_my = QStringLiteral("MY");
const QString k_recent = QStringLiteral("RECENT");

vto::rsm::IResourceManager *manager()
{
	return vto::rsm::getResourceManager();
}

} // namespace

CategoryVirtualTemplate *CategoryVirtualTemplate::instance()
{
	static CategoryVirtualTemplate *category = [] {
		// The motion data type is registered before the object whose signals carry it exists. The
		// object is never deleted, so no destructor runs at program exit.
		vto_register_motion_data_type();
		return new CategoryVirtualTemplate;
	}();
	return category;
}

void CategoryVirtualTemplate::registerOnce()
{
	// The static's initializer runs once even if several threads call this together. The lists are
	// restored second because their items are added under the category's id.
	static const bool registered = [] {
		manager()->registerCategory(instance());
		instance()->restoreUserLists();
		return true;
	}();
	(void)registered;
}

QString CategoryVirtualTemplate::id()
{
	return QStringLiteral("virtual_bg");
}

bool CategoryVirtualTemplate::checkItem(vto::rsm::IResourceManager *, const vto::rsm::Item &item)
{
	return MotionData(item).isComplete();
}

QString CategoryVirtualTemplate::categoryId(vto::rsm::IResourceManager *) const
{
	return id();
}

int CategoryVirtualTemplate::useMaxCount(vto::rsm::IResourceManager *)
{
	return useMaxCountNow();
}

// Tests the raw JSON group, while groupNeedDownload tests the parsed one. Both name the same two
// ids and should change together: reportEndedGroups passes over a group that is not to be
// downloaded.
bool CategoryVirtualTemplate::groupNeedLoad(vto::rsm::IResourceManager *, const QJsonObject &group)
{
	const QString groupId = group.value(QStringLiteral("groupId")).toString();
	return groupId == QLatin1String("VELTO") || groupId == QLatin1String("FREE");
}

bool CategoryVirtualTemplate::groupNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Group &group)
{
	return group.groupId == QLatin1String("VELTO") || group.groupId == QLatin1String("FREE");
}

// Sent for a failed group too: the signal says that the group has ended, not that it is complete.
void CategoryVirtualTemplate::groupDownloaded(vto::rsm::IResourceManager *, const vto::rsm::Group &group, bool ok)
{
	emit groupListFinishedSignal();
	const QByteArray groupId = group.groupId.toUtf8();
	log_info(false, moduleName(), __FILE__, __LINE__, "groupDownloaded virtual_bg %s %s", groupId.constData(),
		 ok ? "ok" : "failed");
}

void CategoryVirtualTemplate::getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *,
							    std::list<vto::rsm::UrlAndHowSave> &list,
							    const vto::rsm::Item &)
{
	// The archive goes into the item's own folder, never beside wherever
	// the download happened to land; the checked unzip refuses entries
	// that would leave it.
	list.push_back(vto::rsm::UrlAndHowSave()
			       .setNames({QStringLiteral("resourceUrl")})
			       .setFileName(vto::rsm::UrlAndHowSave::FromUniqueId)
			       .setNeedDecompress(true)
			       .setDecompress([](const vto::rsm::UrlAndHowSave &how, const QString &filePath) {
				       if (how.saveDir.isEmpty())
					       return false;
				       return vto::rsm::unzip(filePath, how.saveDir, false, nullptr);
			       }));
	// The record finds its thumbnail by name: the download is saved as
	// "thumbnail" with the address's suffix.
	list.push_back(vto::rsm::UrlAndHowSave()
			       .setNames({QStringLiteral("thumbnailUrl")})
			       .setFileName(vto::rsm::UrlAndHowSave::FromUniqueId)
			       .setNeedDecompress(true)
			       .setDecompress([](const vto::rsm::UrlAndHowSave &how, const QString &filePath) {
				       const QFileInfo info(filePath);
				       // Canonical paths resolve links and "..", so two spellings of one folder
				       // compare equal. A save folder that does not exist gives an empty path and
				       // is refused.
				       if (how.saveDir.isEmpty() || QFileInfo(how.saveDir).canonicalFilePath() !=
									    info.absoluteDir().canonicalPath())
					       return false;
				       const QString suffix = info.suffix();
				       // A download "abc.png" becomes "thumbnail.png" in the save folder; one
				       // without a suffix becomes plain "thumbnail".
				       const QString target =
					       how.saveDir + QStringLiteral("/thumbnail") +
					       (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
				       // Has to precede the removal: with both paths equal, remove() would delete
				       // the file just downloaded.
				       if (target == filePath)
					       return true;
				       // QFile::rename does not overwrite, so a thumbnail left by an earlier
				       // download must go first or the rename fails.
				       QFile::remove(target);
				       return QFile::rename(filePath, target);
			       }));
}

void CategoryVirtualTemplate::itemDownloaded(vto::rsm::IResourceManager *, const vto::rsm::Item &item, bool ok,
					     const std::list<vto::rsm::DownloadResult> &)
{
	const MotionData data(item);
	if (ok) {
		if (QCoreApplication *app = QCoreApplication::instance()) {
			// A QPixmap belongs on the GUI thread, so it is loaded in a call posted to the
			// application object. The lambda holds its own copy of the data, as this method may
			// have returned by then.
			vto_async_call(app, [data] {
				VTOMotionFileManager::instance()->setThumbnailPixmap(data.itemId,
										     QPixmap(data.thumbnailPath));
			});
		}
		emit resourceDownloadFinished(data, false);
	}
	const QByteArray itemId = item.itemId.toUtf8();
	log_info(false, moduleName(), __FILE__, __LINE__, "endDownloadItem virtual_bg %s %s", itemId.constData(),
		 ok ? "ok" : "failed");
	// Asked after a failure as well, since a failed item can be the last one its group was waiting
	// for.
	reportEndedGroups(manager(), item);
}

void CategoryVirtualTemplate::jsonLoaded(vto::rsm::IResourceManager *, bool ok, const QList<vto::rsm::Group> &)
{
	{
		std::lock_guard lock(groupsMutex_);
		// A new list starts a new round, in which a group may be reported again. The lock ends
		// with this block, before signals are sent.
		reportedGroups_.clear();
	}
	resolvePendingRecent();
	// No list, so nothing will be fetched: what waits for the groups and
	// the downloads to end hears that they did.
	if (!ok) {
		emit groupListFinishedSignal();
		emit allDownloadFinished(false);
	}
}

// Works out the end of a group from its items: it has ended when each is Ready or Failed, and is
// ok only when each is Ready. Ready, Failed, Ready is thus reported as failed; with one item in
// some other state nothing is reported, and the next item to finish asks again.
void CategoryVirtualTemplate::reportEndedGroups(vto::rsm::IResourceManager *libraryManager, const vto::rsm::Item &item)
{
	for (const vto::rsm::Group &group : libraryManager->getGroups(id())) {
		if (group.isCustom || !item.groups.contains(group.groupId) || !groupNeedDownload(libraryManager, group))
			continue;
		bool ended = true;
		bool ok = true;
		for (const vto::rsm::Item &one : group.items) {
			const int state = one.state();
			ended = ended && (state == vto::rsm::Ready || state == vto::rsm::Failed);
			ok = ok && state == vto::rsm::Ready;
		}
		if (!ended)
			continue;
		{
			// Test and insert share one lock, so of two items finishing at once only one reports
			// the group. The lock is released before groupDownloaded, whose signal may run slots
			// that call back into this class.
			std::lock_guard lock(groupsMutex_);
			if (reportedGroups_.contains(group.groupId))
				continue;
			reportedGroups_.insert(group.groupId);
		}
		groupDownloaded(libraryManager, group, ok);
	}
}

void CategoryVirtualTemplate::allDownload(vto::rsm::IResourceManager *, bool ok)
{
	emit allDownloadFinished(ok);
}

QList<MotionData> CategoryVirtualTemplate::getMotionList(const QString &groupId) const
{
	// The recent entries are the library's used items and not one of its groups, so they take
	// their own way. A group id that is not found gives an empty list.
	if (groupId == k_recent)
		return getRecentList();
	QList<MotionData> list;
	for (const vto::rsm::Group &group : manager()->getGroups(id())) {
		if (group.groupId != groupId)
			continue;
		for (const vto::rsm::Item &item : group.items)
			list.append(MotionData(item));
		break;
	}
	return list;
}

QList<MotionData> CategoryVirtualTemplate::getRecentList() const
{
	QList<MotionData> list;
	for (const vto::rsm::Item &item : manager()->getUsedItems(id(), k_recent)) {
		MotionData data(item);
		// Marks the copy only, so that a recent entry can be deleted from that list whatever its
		// origin; the library's item keeps its own values.
		data.canDelete = true;
		data.groupId = k_recent;
		list.append(data);
	}
	return list;
}

// Searches the groups, not the used items, and takes the first match. An unknown id gives a
// default MotionData.
MotionData CategoryVirtualTemplate::getMotionData(const QString &itemId) const
{
	for (const vto::rsm::Group &group : manager()->getGroups(id())) {
		for (const vto::rsm::Item &item : group.items) {
			MotionData data(item);
			if (data.itemId == itemId)
				return data;
		}
	}
	return {};
}

bool CategoryVirtualTemplate::isGroupDownloadFinished(const QString &groupId) const
{
	// Without a list no group will ever become ready, so the answer is "finished"; otherwise a
	// caller that waits for the group would wait on.
	if (manager()->getJsonState(id()) == vto::rsm::Failed)
		return true;
	const int state = manager()->getGroupState(id(), groupId);
	return state == vto::rsm::Ready || state == vto::rsm::Failed;
}

// Paths count besides the id, so an item whose files have moved is a different motion. groupId and
// canDelete are left out: a recent entry, where getRecentList changes both, still equals the same
// item in its group.
bool CategoryVirtualTemplate::isSameMotion(const MotionData &a, const MotionData &b)
{
	return a.itemId == b.itemId && a.resourcePath == b.resourcePath && a.staticImgPath == b.staticImgPath &&
	       a.thumbnailPath == b.thumbnailPath;
}

void CategoryVirtualTemplate::removeAllCustomItems()
{
	for (const vto::rsm::Group &group : manager()->getGroups(id())) {
		if (group.isCustom)
			manager()->removeCustomItems(id(), group.groupId, true);
	}
	saveUserLists();
}

vto::rsm::Item CategoryVirtualTemplate::addCustomItem(const QString &groupId, const QString &itemId,
						      const QJsonObject &attrs)
{
	vto::rsm::Item item = manager()->addCustomItem(id(), groupId, itemId, attrs);
	saveUserLists();
	return item;
}

void CategoryVirtualTemplate::removeCustomItem(const QString &groupId, const QString &itemId)
{
	// The library removes a custom group's items only all at once: the
	// others go back in their order. Their files are the user's own.
	QList<vto::rsm::Item> keep;
	// The items to keep are copied out before the removal, for afterwards the group no longer
	// holds them.
	for (const vto::rsm::Group &group : manager()->getGroups(id())) {
		if (group.isCustom && group.groupId == groupId) {
			for (const vto::rsm::Item &item : group.items) {
				if (item.itemId != itemId)
					keep.append(item);
			}
		}
	}
	manager()->removeCustomItems(id(), groupId, false);
	for (const vto::rsm::Item &item : keep)
		manager()->addCustomItem(id(), groupId, item.itemId, motionCustomAttrs(item));
	saveUserLists();
}

void CategoryVirtualTemplate::removeCustomItems(const QString &groupId)
{
	manager()->removeCustomItems(id(), groupId, true);
	saveUserLists();
}

void CategoryVirtualTemplate::useItem(const QString &key, const vto::rsm::Item &item)
{
	manager()->addUsedItem(id(), key, item);
	saveUserLists();
}

// Replaces the whole list but does not save it; that is left to the caller. With A, B listed and
// C, D wanted, A is added under a maximum of 0, which empties the list; then D and C are added, so
// that C ends up first.
void CategoryVirtualTemplate::setUsedItems(const QString &key, const QList<vto::rsm::Item> &items)
{
	const QList<vto::rsm::Item> current = manager()->getUsedItems(id(), key);
	if (current.isEmpty() && items.isEmpty())
		return;
	// The library has no removal of used items: with a maximum of 0 one
	// more use empties the list, which is then filled again oldest first.
	emptyingUsedList_ = true;
	// One of the two lists has an entry here, thanks to the return above, so first() is never
	// called on an empty list.
	manager()->addUsedItem(id(), key, current.isEmpty() ? items.first() : current.first());
	// Must be reset before the refill, or the maximum of 0 would drop the new entries as well.
	emptyingUsedList_ = false;
	for (auto it = items.crbegin(); it != items.crend(); ++it)
		manager()->addUsedItem(id(), key, *it);
}

void CategoryVirtualTemplate::removeUsedItem(const QString &key, const vto::rsm::Item &item)
{
	if (key == k_recent) {
		// An id still waiting for its item is dropped too, or resolvePendingRecent would bring the
		// entry back when a list arrives.
		std::lock_guard lock(pendingMutex_);
		pendingRecent_.removeAll(item.itemId);
	}
	QList<vto::rsm::Item> keep = manager()->getUsedItems(id(), key);
	const qsizetype before = keep.size();
	keep.removeIf([&item](const vto::rsm::Item &other) { return other.itemId == item.itemId; });
	if (keep.size() == before)
		return;
	setUsedItems(key, keep);
	saveUserLists();
}

void CategoryVirtualTemplate::removeAllUsedItems()
{
	{
		// Cleared before the save, because saveUserLists also writes the waiting ids.
		std::lock_guard lock(pendingMutex_);
		pendingRecent_.clear();
	}
	setUsedItems(k_recent, {});
	saveUserLists();
}

QString CategoryVirtualTemplate::userListsPath()
{
	return vto::rsm::getAppDataPath(QStringLiteral("virtual_bg/user-lists.json"));
}

namespace {

QJsonObject itemRecord(const vto::rsm::Item &item)
{
	QJsonObject record{{QStringLiteral("itemId"), item.itemId}};
	if (item.customAttr(QStringLiteral("canDelete")).toBool())
		record.insert(QStringLiteral("custom"), motionCustomAttrs(item));
	return record;
}

} // namespace

void CategoryVirtualTemplate::saveUserLists() const
{
	QJsonArray my;
	QJsonArray recent;
	for (const vto::rsm::Group &group : manager()->getGroups(id())) {
		if (group.isCustom && group.groupId == k_my) {
			for (const vto::rsm::Item &item : group.items)
				my.append(motionCustomAttrs(item));
		}
	}
	for (const vto::rsm::Item &item : manager()->getUsedItems(id(), k_recent))
		recent.append(itemRecord(item));
	{
		// Ids without a known item are written back behind the known ones, so a save made before
		// the list arrives does not lose them. With X in use and P, Q waiting, the file gets X, P,
		// Q.
		std::lock_guard lock(pendingMutex_);
		for (const QString &itemId : pendingRecent_)
			recent.append(QJsonObject{{QStringLiteral("itemId"), itemId}});
	}
	const QString path = userListsPath();
	if (path.isEmpty())
		return;
	// QSaveFile does not create folders. It writes to a temporary file that replaces the old one
	// on commit, so an interrupted save leaves the earlier lists in place.
	QDir().mkpath(QFileInfo(path).absolutePath());
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return;
	file.write(QJsonDocument(QJsonObject{{QStringLiteral("my"), my}, {QStringLiteral("recent"), recent}})
			   .toJson(QJsonDocument::Compact));
	if (!file.commit())
		log_warn(false, moduleName(), __FILE__, __LINE__, "virtual_bg user lists not saved");
}

// Without a stored file the lists stay as they are. Text that is not valid JSON parses to an empty
// object, which gives two empty lists.
void CategoryVirtualTemplate::restoreUserLists()
{
	QFile file(userListsPath());
	if (!file.open(QIODevice::ReadOnly))
		return;
	const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
	// Emptied first, so that the stored entries replace what is in "MY" and are not added to it.
	manager()->removeCustomItems(id(), k_my, false);
	for (const QJsonValue &value : root.value(QStringLiteral("my")).toArray()) {
		const QJsonObject attrs = value.toObject();
		const QString itemId = attrs.value(QStringLiteral("itemId")).toString();
		if (!itemId.isEmpty())
			manager()->addCustomItem(id(), k_my, itemId, attrs);
	}
	// Recent entries point at the items of the document or of "MY".
	QStringList stored;
	for (const QJsonValue &value : root.value(QStringLiteral("recent")).toArray()) {
		const QString itemId = value.toObject().value(QStringLiteral("itemId")).toString();
		if (!itemId.isEmpty())
			stored.append(itemId);
	}
	{
		std::lock_guard lock(pendingMutex_);
		pendingRecent_ = stored;
	}
	// resolvePendingRecent puts entries already in use ahead of the stored ones, so the list is
	// emptied first to get the stored order back.
	setUsedItems(k_recent, {});
	resolvePendingRecent();
}

// Moves waiting ids whose items are now known into the recent list. With A in use, B, A, C
// waiting, and only A and B known, the list becomes A, B and C goes on waiting. The mutex is held
// just for copying the ids in and out, not during the library calls.
void CategoryVirtualTemplate::resolvePendingRecent()
{
	QStringList pending;
	{
		std::lock_guard lock(pendingMutex_);
		pending = pendingRecent_;
	}
	if (pending.isEmpty())
		return;
	QMap<QString, vto::rsm::Item> known;
	for (const vto::rsm::Group &group : manager()->getGroups(id())) {
		for (const vto::rsm::Item &item : group.items)
			known.insert(item.itemId, item);
	}
	// Entries used since the store was read stay first; the stored ones
	// follow in their order.
	QList<vto::rsm::Item> recent = manager()->getUsedItems(id(), k_recent);
	QStringList unresolved;
	for (const QString &itemId : pending) {
		const auto it = known.constFind(itemId);
		if (it == known.constEnd()) {
			unresolved.append(itemId);
			continue;
		}
		const bool listed = std::any_of(recent.cbegin(), recent.cend(), [&itemId](const vto::rsm::Item &item) {
			return item.itemId == itemId;
		});
		if (!listed)
			recent.append(it.value());
	}
	while (recent.size() > 30)
		recent.removeLast();
	{
		std::lock_guard lock(pendingMutex_);
		pendingRecent_ = unresolved;
	}
	setUsedItems(k_recent, recent);
}

int CategoryVirtualTemplate::useMaxCountNow() const
{
	return emptyingUsedList_ ? 0 : 30;
}

QJsonObject motionCustomAttrs(const vto::rsm::Item &item)
{
	QJsonObject attrs;
	for (const char *key : k_motion_custom_keys) {
		const QString name = QLatin1String(key);
		attrs.insert(name, item.customAttr(name));
	}
	return attrs;
}
