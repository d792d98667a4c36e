/*
 * Fetches each category's resource list, downloads the items it names and remembers which were
 * used; it also holds the default hooks of a category. fetchList marks the record Downloading and
 * gets the list, or the built-in one, and loadDocument parses it, tells the category and starts
 * the items. The files of an item count down a PendingItem, the items of one run a Pass, and the
 * last of them leads to allDownload. One mutex guards the records and the category list, and is
 * released before a category's hooks are called. Fetched lists are parsed, and packages checked
 * and unpacked, on the global thread pool.
 */
#include "libassetkit/assetkit.h"
#include "resource-list.h"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/url-safety.h>
#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vto::rsm {

namespace {

constexpr const char *k_module = "libassetkit";

// Gives the suffix with its dot, or nothing unless it is 1 to 8 ASCII letters or digits. Only the
// last part counts: "a.tar.gz" gives ".gz". The query is not in url.path(), so it cannot reach a
// file name.
QString suffix_of(const QUrl &url)
{
	const QString suffix = QFileInfo(url.path()).suffix();
	static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
	return plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString();
}

// A name for the file system: letters, digits, '-' and '_' only.
QString plain_name(const QString &text)
{
	QString name = text;
	for (QChar &c : name) {
		// The limit of 128 is needed because isLetterOrNumber also accepts letters of other
		// scripts. Dots and slashes are replaced too, so "a/b.c" becomes "a_b_c", a single path
		// component.
		if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
			c = QLatin1Char('_');
	}
	return name;
}

// Reads the file through the hash in pieces instead of loading it whole. The expected text is
// trimmed and lowered because toHex gives lower case. A file that cannot be read counts as no
// match.
bool sha256_matches(const QString &path, const QString &expected)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return false;
	QCryptographicHash hash(QCryptographicHash::Sha256);
	if (!hash.addData(&file))
		return false;
	return hash.result().toHex() == expected.trimmed().toLower().toLatin1();
}

// Beside the category's items: the digest of the item's last verified download.
QString verified_marker(const QString &categoryId, const UniqueId &uniqueId)
{
	// For item a.1 this is ".a_1.verified". The leading dot keeps it apart from names made by
	// plain_name, which hold no dot.
	return getAppDataPath(categoryId) + QStringLiteral("/.") + plain_name(uniqueId) + QStringLiteral(".verified");
}

// QSaveFile puts the file in place only on commit, so a marker is never seen half written; commit
// also reports a write that failed before it.
bool write_verified_marker(const QString &categoryId, const UniqueId &uniqueId, const QString &digest)
{
	const QString path = verified_marker(categoryId, uniqueId);
	QDir().mkpath(QFileInfo(path).absolutePath());
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	file.write(digest.trimmed().toLower().toLatin1());
	return file.commit();
}

// Why a reply brought no file.
Failure failure_of(const vto::http::Reply &reply)
{
	// A 404 gives NotServed. No status at all, or a 200 that broke off with another error, falls
	// through to NoAnswer.
	const int status = reply.statusCode();
	if (status >= 300)
		return Failure::NotServed;
	// An answer that came whole but could not be put in place.
	if (status >= 200 && reply.error() == QNetworkReply::UnknownContentError)
		return Failure::NotSaved;
	return Failure::NoAnswer;
}

// A missing, unreadable or empty file gives the same empty bytes, which callers take as no
// content.
QByteArray read_file(const QString &path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One pass over a document's items: it ends once the category has heard of
// each of them, whichever of the library's threads tells it last.
struct Pass {
	// Guards the two fields below, which pool threads change as their items end.
	std::mutex mutex;
	// Holds the full number of items before the first one starts, so an early end cannot bring it
	// to zero.
	int unheard = 0;
	bool ok = true;
};

// The downloads of one item, shared by the callbacks of its files and counted down in finish.
struct PendingItem {
	std::mutex mutex;
	// Set before the first file starts, because a refused address calls finish at once.
	int left = 0;
	bool ok = true;
	// The pass it counts towards; none for a manual download.
	std::shared_ptr<Pass> pass;
	// In the order the category listed its downloads, whichever ends first:
	// file 0 is the first address it named.
	std::vector<DownloadResult> ordered;
	// Copied from ordered by the last call of finish and left alone afterwards, so it is read
	// later without the lock.
	std::list<DownloadResult> results;
};

// The mutex is not recursive: code that holds it must not call getGroups, findGroup, find or a
// category. The static helpers that take a Record expect it to be held already.
class ResourceManager final : public IResourceManager {
public:
	// Keeps the bare pointer and does not own it. Null and a second registration are ignored.
	void registerCategory(ICategory *category) override
	{
		std::lock_guard lock(mutex);
		if (category && std::find(categories.begin(), categories.end(), category) == categories.end())
			categories.push_back(category);
	}
	void unregisterCategory(ICategory *category) override
	{
		std::lock_guard lock(mutex);
		categories.erase(std::remove(categories.begin(), categories.end(), category), categories.end());
	}
	// Compares the pointer without touching the object, so it can be asked about a category that
	// is already gone. Callbacks ask it before they use the pointer they captured.
	bool isRegistered(ICategory *category)
	{
		std::lock_guard lock(mutex);
		return std::find(categories.begin(), categories.end(), category) != categories.end();
	}

	void downloadAll() override
	{
		// Copied because fetchList takes the same mutex and calls into the category.
		std::vector<ICategory *> copy;
		{
			std::lock_guard lock(mutex);
			copy = categories;
		}
		for (ICategory *category : copy)
			fetchList(category);
	}

	void download(const QString &categoryId) override
	{
		if (ICategory *category = find(categoryId))
			fetchList(category);
	}

	void downloadItem(const QString &categoryId, const Item &item) override
	{
		// Without a pass the item is not counted in the record, and its end does not lead to
		// allDownload.
		if (ICategory *category = find(categoryId); category && item.isValid())
			processItem(category, item, nullptr);
	}

	int getJsonState(const QString &categoryId) override
	{
		std::lock_guard lock(mutex);
		// Looked up with find, so that a mere question does not create a record.
		const auto it = records.find(categoryId);
		return it == records.end() ? NotReady : it->second.jsonState;
	}

	ListAnswer getListAnswer(const QString &categoryId) override
	{
		std::lock_guard lock(mutex);
		const auto it = records.find(categoryId);
		return it == records.end() ? ListAnswer() : it->second.answer;
	}

	// In list order, the first item that is Failed or Downloading decides: Ready, Downloading,
	// Failed gives Downloading. With neither, the group is Ready only if each item is, so a group
	// without items is Ready and an unknown group NotReady.
	int getGroupState(const QString &categoryId, const QString &groupId) override
	{
		const Group group = findGroup(categoryId, groupId);
		if (!group.isValid())
			return NotReady;
		bool ready = true;
		for (const Item &item : group.items) {
			const int state = item.state();
			if (state == Failed)
				return Failed;
			if (state == Downloading)
				return Downloading;
			ready = ready && state == Ready;
		}
		return ready ? Ready : NotReady;
	}

	QList<Group> getGroups(const QString &categoryId) override
	{
		std::lock_guard lock(mutex);
		const auto it = records.find(categoryId);
		if (it == records.end())
			return {};
		// Catalogue groups come first, so a search by id finds one of them before a custom group
		// of the same id.
		return it->second.groups + it->second.customGroups;
	}

	// Answers at once when the list is settled, otherwise keeps the callback until loadDocument
	// empties the queue. A category whose list was not requested yet is NotReady, so its callers
	// wait as well.
	void getGroups(const QString &categoryId, GroupsCallback callback) override
	{
		if (!callback)
			return;
		{
			std::lock_guard lock(mutex);
			Record &record = records[categoryId];
			if ((record.jsonState != Ready && record.jsonState != Failed) || record.applying) {
				record.waiting.push_back(std::move(callback));
				return;
			}
		}
		// Called after the lock is released, since the callback may ask the manager again.
		callback(getGroups(categoryId));
	}

	void getGroup(const QString &categoryId, const QString &groupId, GroupCallback callback) override
	{
		if (!callback)
			return;
		// The list passed in is ignored and the group looked up afresh. An unknown id gives a
		// default Group.
		getGroups(categoryId, [this, categoryId, groupId, callback](const QList<Group> &) {
			callback(findGroup(categoryId, groupId));
		});
	}

	// Answers at once, even while the list is loading; the pointer is null when no registered
	// category has the id.
	void getCategory(const QString &categoryId, CategoryCallback callback) override
	{
		if (callback)
			callback(find(categoryId), getJsonState(categoryId) == Ready);
	}

	// The order comes from usedIds, the items from used or else from the listed groups. With ids
	// c, a, b and no item known for b, the answer is c, a.
	QList<Item> getUsedItems(const QString &categoryId, const QString &key) override
	{
		std::lock_guard lock(mutex);
		Record &record = records[categoryId];
		readUsed(record, categoryId);
		// In the remembered order, each as this run knows it; one the
		// catalogue does not list now stays remembered but is not shown.
		QList<Item> shown;
		const QList<Item> &known = record.used[key];
		for (const QString &id : record.usedIds.value(key)) {
			const auto it = std::find_if(known.begin(), known.end(),
						     [&id](const Item &item) { return item.itemId == id; });
			if (it != known.end()) {
				shown.append(*it);
				continue;
			}
			if (const Item listed = listedItem(record, id); listed.isValid())
				shown.append(listed);
		}
		return shown;
	}

	void addUsedItem(const QString &categoryId, const QString &key, const Item &item) override
	{
		ICategory *category = find(categoryId);
		if (!category || !item.isValid())
			return;
		// Asked before the lock is taken, as this is category code. A limit of 0 or less leaves
		// the list empty.
		const int max = std::max(0, category->useMaxCount(this));
		std::lock_guard lock(mutex);
		Record &record = records[categoryId];
		// Read first, or the write below would replace the lists of earlier runs with this one's.
		readUsed(record, categoryId);
		QList<Item> &used = record.used[key];
		// The item moves to the front. With a limit of 3 and ids b, c, d, using d gives d, b, c;
		// using a next gives a, d, b, and c drops out.
		used.removeIf([&item](const Item &other) { return other.itemId == item.itemId; });
		used.prepend(item);
		QStringList &ids = record.usedIds[key];
		ids.removeAll(item.itemId);
		ids.prepend(item.itemId);
		while (ids.size() > max)
			ids.removeLast();
		// used can be shorter than ids, which may name items this run has not been given, so it is
		// trimmed by id and not by length.
		used.removeIf([&ids](const Item &other) { return !ids.contains(other.itemId); });
		writeUsed(record, categoryId);
	}

	void removeUsedItems(const QString &categoryId, const QString &key) override
	{
		std::lock_guard lock(mutex);
		Record &record = records[categoryId];
		// The file holds all lists of the category together, so the others must be in memory
		// before it is rewritten.
		readUsed(record, categoryId);
		record.used.remove(key);
		record.usedIds.remove(key);
		writeUsed(record, categoryId);
	}

	Item addCustomItem(const QString &categoryId, const QString &groupId, const QString &itemId,
			   const QJsonObject &customAttrs) override
	{
		// Ready from the start, because nothing is downloaded for it here. The shared block is
		// filled without its lock while no other handle to it exists.
		Item item = makeResourceItem(categoryId, QJsonObject{{QStringLiteral("itemId"), itemId}});
		item.groups = {groupId};
		item.shared->custom = customAttrs;
		item.shared->state = Ready;
		ICategory *category = find(categoryId);
		// A category that is not registered leaves the folder empty.
		if (category)
			item.homeDir = category->getItemHomeDir(this, item);
		std::lock_guard lock(mutex);
		customGroup(records[categoryId], categoryId, groupId).items.append(item);
		return item;
	}

	Item addCustomItem(const QString &categoryId, const QString &groupId, const Item &item) override
	{
		if (!item.isValid())
			return {};
		// The copy shares its block with the caller's item, so states stay common to both; the
		// added group id is on the copy alone.
		Item listed = item;
		if (!listed.groups.contains(groupId))
			listed.groups.append(groupId);
		std::lock_guard lock(mutex);
		customGroup(records[categoryId], categoryId, groupId).items.append(listed);
		return listed;
	}

	void removeCustomGroup(const QString &categoryId, const QString &groupId) override
	{
		std::lock_guard lock(mutex);
		// Drops the group from the list only: files stay on disk, and handles already given out
		// keep working.
		if (const auto it = records.find(categoryId); it != records.end())
			it->second.customGroups.removeIf(
				[&groupId](const Group &group) { return group.groupId == groupId; });
	}

	void removeCustomItems(const QString &categoryId, const QString &groupId, bool removeFiles) override
	{
		// The items are taken out under the lock and their folders deleted after it, so slow disk
		// work does not hold up other callers. The emptied group stays listed.
		QList<Item> removed;
		{
			std::lock_guard lock(mutex);
			Record &record = records[categoryId];
			for (Group &group : record.customGroups) {
				if (group.groupId == groupId) {
					removed = group.items;
					group.items.clear();
				}
			}
		}
		if (!removeFiles)
			return;
		for (const Item &item : removed) {
			// The folder the category gave the item, never through a link.
			const QFileInfo dir(item.dir());
			if (!item.dir().isEmpty() && dir.isDir() && !dir.isSymLink() && !dir.isRoot())
				QDir(dir.absoluteFilePath()).removeRecursively();
		}
	}

private:
	// What is known of one category, guarded by the manager's mutex. It outlives the category's
	// registration, as unregistering does not remove it.
	struct Record {
		// Goes to Downloading in fetchList, then to Ready or Failed in loadDocument.
		int jsonState = NotReady;
		QList<Group> groups;
		// Kept apart from groups, which a new document replaces.
		QList<Group> customGroups;
		// The used lists' item ids, newest first, as kept in the category's
		// folder for the next run; used holds the items this run was given.
		QMap<QString, QStringList> usedIds;
		QMap<QString, QList<Item>> used;
		// Cleared by loadDocument, so the next use reads the file again.
		bool usedRead = false;
		// Callers of the asynchronous getGroups, answered by the next loadDocument.
		std::vector<GroupsCallback> waiting;
		// Items of the running pass that have not ended. While it is above zero, fetchList turns
		// new requests away.
		int pending = 0;
		// A document is Ready before its category has seen it (jsonLoaded
		// reads the state); until then a caller waits, or it would read the
		// new groups with the custom groups of the old document.
		bool applying = false;
		// Reset when a request starts; without an allowed list address it stays at its default.
		ListAnswer answer;
	};

	// The custom group of that id, made when missing; under the lock.
	static Group &customGroup(Record &record, const QString &categoryId, const QString &groupId)
	{
		auto it = std::find_if(record.customGroups.begin(), record.customGroups.end(),
				       [&groupId](const Group &group) { return group.groupId == groupId; });
		if (it != record.customGroups.end())
			return *it;
		Group group;
		group.categoryId = categoryId;
		group.groupId = groupId;
		group.isCustom = true;
		group.valid = true;
		record.customGroups.append(group);
		// The reference points into the list and lasts until customGroups next changes, so callers
		// use it under the same lock.
		return record.customGroups.last();
	}

	static QString usedFile(const QString &categoryId)
	{
		return getAppDataPath(categoryId) + QStringLiteral("/.used-items.json");
	}

	// Under the lock. What the folder holds is what the lists are, once per
	// document: a run starts with the lists the last one left.
	static void readUsed(Record &record, const QString &categoryId)
	{
		if (record.usedRead)
			return;
		// Set before the file is looked at, so a missing or broken one is not tried again on each
		// call.
		record.usedRead = true;
		const QByteArray text = read_file(usedFile(categoryId));
		if (text.isEmpty())
			return;
		const QJsonDocument document = QJsonDocument::fromJson(text);
		if (!document.isObject())
			return;
		const QJsonObject lists = document.object();
		// Only now, with a file that parsed as an object, are the lists in memory replaced.
		record.usedIds.clear();
		for (auto it = lists.begin(); it != lists.end(); ++it) {
			QStringList ids;
			for (const QJsonValue &id : it.value().toArray()) {
				// A repeated id keeps its first place, the newest; other values are skipped.
				if (id.isString() && !id.toString().isEmpty() && !ids.contains(id.toString()))
					ids.append(id.toString());
			}
			record.usedIds.insert(it.key(), ids);
		}
		// Drops items whose ids the file no longer names, so that used never holds more than
		// usedIds.
		for (auto it = record.used.begin(); it != record.used.end(); ++it) {
			const QStringList ids = record.usedIds.value(it.key());
			it.value().removeIf([&ids](const Item &item) { return !ids.contains(item.itemId); });
		}
	}

	static void writeUsed(const Record &record, const QString &categoryId)
	{
		QJsonObject lists;
		// Empty lists are left out, so a cleared key vanishes from the file.
		for (auto it = record.usedIds.begin(); it != record.usedIds.end(); ++it) {
			if (!it.value().isEmpty())
				lists.insert(it.key(), QJsonArray::fromStringList(it.value()));
		}
		const QString path = usedFile(categoryId);
		QDir().mkpath(QFileInfo(path).absolutePath());
		QSaveFile file(path);
		// If a step fails, the earlier file stays, since only commit replaces it. The lists in
		// memory still hold for this run.
		if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(lists).toJson()) < 0 ||
		    !file.commit()) {
			const QByteArray name = categoryId.toUtf8();
			vto_warn(false, k_module, __FILE__, __LINE__, 0, "used items of %s not kept for the next run",
				 name.constData());
		}
	}

	// Under the lock: the item of that id the catalogue or a custom group lists.
	static Item listedItem(const Record &record, const QString &id)
	{
		// The catalogue is searched first, so a custom item is found only when no catalogue item
		// has its id.
		for (const QList<Group> *groups : {&record.groups, &record.customGroups}) {
			for (const Group &group : *groups) {
				for (const Item &item : group.items) {
					if (item.itemId == id)
						return item;
				}
			}
		}
		return {};
	}

	ICategory *find(const QString &categoryId)
	{
		// Copied so that categoryId, which is category code, runs without the lock. The first
		// category registered with the id is taken.
		std::vector<ICategory *> copy;
		{
			std::lock_guard lock(mutex);
			copy = categories;
		}
		for (ICategory *category : copy) {
			if (category->categoryId(this) == categoryId)
				return category;
		}
		return nullptr;
	}

	// Takes the lock through getGroups, so the caller must not hold it. An unknown id gives a
	// default Group.
	Group findGroup(const QString &categoryId, const QString &groupId)
	{
		for (const Group &group : getGroups(categoryId)) {
			if (group.groupId == groupId)
				return group;
		}
		return {};
	}

	void setListAnswer(const QString &id, const ListAnswer &answer)
	{
		std::lock_guard lock(mutex);
		records[id].answer = answer;
	}

	// The order matters: the category's filters choose the entries, the record is updated, the
	// category hears jsonLoaded, waiting callers are answered, and only then do downloads start.
	// Empty data leaves ok false and counts as a failed list.
	void loadDocument(ICategory *category, const QString &id, const QByteArray &data, bool downloaded)
	{
		category->jsonDownloaded(this, downloaded);
		bool ok = false;
		QList<Group> groups = data.isEmpty() ? QList<Group>()
						     : parseResourceList(
							       id, data, &ok,
							       [this, category](const QJsonObject &entry) {
								       return category->groupNeedLoad(this, entry);
							       },
							       [this, category](const QJsonObject &entry) {
								       return category->itemNeedLoad(this, entry);
							       });
		std::vector<GroupsCallback> waiting;
		{
			std::lock_guard lock(mutex);
			Record &record = records[id];
			// A new document keeps what the old one knew of an item.
			QMap<QString, Item> known;
			for (const Group &group : record.groups) {
				for (const Item &item : group.items)
					known.insert(item.itemId, item);
			}
			// Same id and version take over the old block with its state, files and custom
			// attributes. An item Ready at version 2 stays Ready if the new list says 2; at
			// version 3 it starts as NotReady with a block of its own.
			for (Group &group : groups) {
				for (Item &item : group.items) {
					if (known.contains(item.itemId) &&
					    known.value(item.itemId).version == item.version)
						item.shared = known.value(item.itemId).shared;
				}
			}
			// A failed list keeps the groups of the last good one, though the state says Failed.
			record.groups = ok ? groups : record.groups;
			record.jsonState = ok ? Ready : Failed;
			record.usedRead = false;
			record.applying = true;
		}
		const QByteArray name = id.toUtf8();
		vto_info(false, k_module, __FILE__, __LINE__, 0, "category %s: %d groups%s", name.constData(),
			 int(groups.size()), ok ? "" : " (no document)");
		// Called without the lock, so the category can add custom groups here through the manager.
		category->jsonLoaded(this, ok, ok ? groups : QList<Group>());
		{
			std::lock_guard lock(mutex);
			Record &record = records[id];
			record.applying = false;
			// Taken in the same locked step that clears applying: a caller coming later is
			// answered directly, so none is left in a queue that was already emptied.
			waiting.swap(record.waiting);
		}
		// Read after jsonLoaded, to include custom groups the category added there.
		const QList<Group> all = getGroups(id);
		for (const GroupsCallback &callback : waiting)
			callback(ok ? all : QList<Group>());
		if (!ok)
			return;

		std::vector<Item> toFetch;
		QSet<QString> done;
		for (const Group &group : groups) {
			// A group passed over here takes its items along, unless another group that is not
			// passed over lists them too.
			if (category->checkGroup(this, group) || category->groupManualDownload(this, group) ||
			    !category->groupNeedDownload(this, group))
				continue;
			for (const Item &item : group.items) {
				// An item in two groups is fetched once; two downloads would write to the same
				// folder.
				if (done.contains(item.itemId))
					continue;
				done.insert(item.itemId);
				toFetch.push_back(item);
			}
		}
		{
			std::lock_guard lock(mutex);
			Record &record = records[id];
			record.pending = 0;
		}
		std::vector<Item> started;
		for (const Item &item : toFetch) {
			// An item the category finds in place becomes Ready without a download.
			if (category->checkItem(this, item)) {
				item.shared->setState(Ready);
				continue;
			}
			if (category->itemManualDownload(this, item) || !category->itemNeedDownload(this, item))
				continue;
			started.push_back(item);
		}
		{
			std::lock_guard lock(mutex);
			// Set before the first item starts, because finish lowers it from other threads; set
			// later, it would overwrite what they counted.
			records[id].pending = int(started.size());
		}
		// No item will end this pass, so it is ended here, as a success.
		if (started.empty()) {
			category->allDownload(this, true);
			return;
		}
		auto pass = std::make_shared<Pass>();
		pass->unheard = int(started.size());
		for (const Item &item : started)
			processItem(category, item, pass);
	}

	// Loads on the calling thread. No path means empty data, which loadDocument treats as a failed
	// list.
	void useBuiltinList(ICategory *category, const QString &id)
	{
		const QString path = category->defaultJsonPath(this);
		loadDocument(category, id, path.isEmpty() ? QByteArray() : read_file(path), false);
	}

	void fetchList(ICategory *category)
	{
		const QString id = category->categoryId(this);
		{
			// A second request while the list or its items are still coming
			// would fetch the same packages again and unpack them over each
			// other: the running one answers both.
			std::lock_guard lock(mutex);
			Record &record = records[id];
			if (record.jsonState == Downloading || record.pending > 0) {
				vto_info(false, k_module, __FILE__, __LINE__, 0,
					 "resource list of %s: already downloading", id.toUtf8().constData());
				return;
			}
			// Set under the same lock as the test above, so of two callers at the same moment only
			// one goes on.
			record.jsonState = Downloading;
			record.answer = ListAnswer();
		}
		const QString address = vto::settings::value(QString::fromLatin1(vto::settings::k_resources_list_url));
		const QUrl url(address);
		if (address.isEmpty() || !isAllowedUrl(url)) {
			vto_info(false, k_module, __FILE__, __LINE__, 0, "resource list address %s",
				 address.isEmpty() ? "not set" : "refused (https only)");
			// Here the list is loaded before fetchList returns; over the network it comes later.
			useBuiltinList(category, id);
			return;
		}
		vto::http::Request request;
		request.method(vto::http::Request::Get)
			.url(url)
			.urlParams({{QStringLiteral("category"), id}})
			.timeout(vto::settings::requestTimeoutMs())
			.withLog()
			.okResult([this, category, id](const vto::http::Reply &reply) {
				// The category may have been unregistered while the request ran, and its pointer
				// must not be used then.
				if (!isRegistered(category))
					return;
				if (!isAllowedUrl(reply.url())) {
					// Led away to an address that may not be fetched: as if it were set so.
					useBuiltinList(category, id);
					return;
				}
				setListAnswer(id, ListAnswer{true, reply.statusCode(), false});
				// Taken out of the reply now, since the pool task may run after this callback has
				// returned.
				const QByteArray data = reply.data();
				QThreadPool::globalInstance()->start([this, category, id, data] {
					if (isRegistered(category))
						loadDocument(category, id, data, true);
				});
			})
			.failResult([this, category, id](const vto::http::Reply &reply) {
				if (!isRegistered(category))
					return;
				setListAnswer(id, ListAnswer{true, reply.statusCode(), reply.isTimeout()});
				const QByteArray name = id.toUtf8();
				vto_warn(false, k_module, __FILE__, __LINE__, 1,
					 "resource list of %s failed (status %d); built-in list used", name.constData(),
					 reply.statusCode());
				// Reading and parsing the file is moved off the thread that delivered the reply.
				QThreadPool::globalInstance()->start([this, category, id] {
					if (isRegistered(category))
						useBuiltinList(category, id);
				});
			});
		vto::http::request(request);
	}

	// A manual download has no pass.
	void processItem(ICategory *category, Item item, std::shared_ptr<Pass> pass)
	{
		// A manual request skips both questions, so it downloads even an item the category finds
		// in place.
		if (pass && (category->checkItem(this, item) || !category->itemNeedDownload(this, item)))
			return;
		const UniqueId uniqueId = category->getItemUniqueId(this, item);
		item.homeDir = category->getItemHomeDir(this, item);
		// item is a copy, so its own folder reaches no other handle; those find this one through
		// dir().
		item.shared->setHomeDir(item.homeDir);
		item.shared->setState(Downloading);
		std::list<UrlAndHowSave> hows;
		category->getItemDownloadUrlAndHowSaves(this, hows, item);

		struct Job {
			UrlAndHowSave how;
			QString name;
		};
		std::vector<Job> jobs;
		// One job for each name: an entry with names a and b, then one with c, give jobs 0, 1 and
		// 2. The id and folder are set here whatever the category filled in.
		for (UrlAndHowSave &how : hows) {
			how.uniqueId = uniqueId;
			how.saveDir = item.homeDir;
			for (const QString &name : how.names)
				jobs.push_back({how, name});
		}
		auto pending = std::make_shared<PendingItem>();
		pending->left = int(jobs.size());
		pending->ordered.resize(jobs.size());
		pending->pass = std::move(pass);
		if (jobs.empty()) {
			// An item with no jobs counts as failed. Its left is 0 and drops to -1 in finish,
			// which still takes this call as the last.
			DownloadResult nothing{QString(), QString(), false, QStringLiteral("nothing to download")};
			nothing.failure = Failure::NoAddress;
			finish(category, item, pending, nothing);
			return;
		}
		for (size_t order = 0; order < jobs.size(); ++order)
			download(category, item, jobs[order].how, jobs[order].name, pending, order);
	}

	void download(ICategory *category, const Item &item, const UrlAndHowSave &how, const QString &name,
		      const std::shared_ptr<PendingItem> &pending, size_t order)
	{
		// The name is an attribute path, as attr reads it, and the address is the text found
		// there.
		const QString address = item.attrText(name);
		const QUrl url(address);
		DownloadResult result{address, {}, false, {}};
		// A refused address still goes through finish; otherwise the item would wait for this file
		// for good.
		if (address.isEmpty() || !url.isValid() || !isAllowedUrl(url) || how.saveDir.isEmpty()) {
			result.error =
				address.isEmpty() ? QStringLiteral("no address") : QStringLiteral("address refused");
			result.failure = Failure::NoAddress;
			finish(category, item, pending, result, order);
			return;
		}
		QString fileName;
		// For name "resourceUrl", id "a.1" and an address ending in "x.y.zip", the three cases
		// give "resourceUrl", "a_1.zip" and "x_y.zip".
		switch (how.fileName) {
		case UrlAndHowSave::FromAttr:
			fileName = plain_name(name);
			break;
		case UrlAndHowSave::FromUniqueId:
			fileName = plain_name(how.uniqueId) + suffix_of(url);
			break;
		default:
			fileName = plain_name(QFileInfo(url.path()).completeBaseName()) + suffix_of(url);
			break;
		}
		// An address path that ends in a slash leaves no name and gives "download"; one ending in
		// "/.zip" gives "download.zip".
		if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('.')))
			fileName = QStringLiteral("download") + fileName;
		QDir().mkpath(how.saveDir);
		result.filePath = how.saveDir + QLatin1Char('/') + fileName;

		vto::http::Request request;
		// A package gets six times the configured request timeout.
		request.method(vto::http::Request::Get)
			.url(url)
			.forDownload(true)
			.saveFilePath(result.filePath)
			.timeout(vto::settings::requestTimeoutMs() * 6)
			.withLog()
			.result([this, category, item, how, name, pending, result,
				 order](const vto::http::Reply &reply) {
				DownloadResult done = result;
				// Redirects can end at another address than the one asked for, so the final one is
				// checked as well.
				if (!reply.isSuccess() || !isAllowedUrl(reply.url())) {
					done.error = reply.errorString();
					done.statusCode = reply.statusCode();
					done.failure =
						isAllowedUrl(reply.url()) ? failure_of(reply) : Failure::NoAddress;
					finish(category, item, pending, done, order);
					return;
				}
				// Checked and unpacked off the network thread.
				QThreadPool::globalInstance()->start([this, category, item, how, name, pending, done,
								      order]() mutable {
					const QString digest = item.attrText(QStringLiteral("sha256"));
					// Unchecked content is about to replace what is there.
					if (digest.isEmpty())
						QFile::remove(verified_marker(item.categoryId, how.uniqueId));
					// Compared before decompress sees the file, so one that does not match is
					// deleted without being unpacked.
					if (!digest.isEmpty() && !sha256_matches(done.filePath, digest)) {
						done.error = QStringLiteral("digest mismatch");
						done.failure = Failure::Damaged;
						QFile::remove(done.filePath);
					} else if (how.needDecompress && how.decompress &&
						   !how.decompress(how, done.filePath)) {
						done.error = QStringLiteral("unpack failed");
						done.failure = Failure::Damaged;
					} else {
						// Also reached when there is nothing to unpack. The mark is written last,
						// so it stands for content that matched its digest and was unpacked where
						// needed.
						done.ok = true;
						if (!digest.isEmpty() &&
						    !write_verified_marker(item.categoryId, how.uniqueId, digest))
							done.error = QStringLiteral("verified mark not written");
					}
					finish(category, item, pending, done, order);
				});
			});
		vto::http::request(request);
	}

	// Called once for each job, on whichever thread ended it. With three jobs left goes from 3 to
	// 0, and the call that reaches 0 reports for the item.
	void finish(ICategory *category, const Item &item, const std::shared_ptr<PendingItem> &pending,
		    const DownloadResult &result, size_t order = SIZE_MAX)
	{
		bool last = false;
		{
			std::lock_guard lock(pending->mutex);
			// The result of an item without jobs has no slot; the default order sends it to the
			// end.
			if (order < pending->ordered.size())
				pending->ordered[order] = result;
			else
				pending->ordered.push_back(result);
			// One failed file makes the whole item failed.
			pending->ok = pending->ok && result.ok;
			last = --pending->left <= 0;
			if (last)
				pending->results.assign(pending->ordered.begin(), pending->ordered.end());
		}
		if (!last || !isRegistered(category))
			return;
		if (!result.ok) {
			const QByteArray id = item.itemId.toUtf8();
			const QByteArray why = result.error.toUtf8();
			vto_warn(false, k_module, __FILE__, __LINE__, 1, "item %s not downloaded: %s", id.constData(),
				 why.constData());
		}
		QStringList files;
		DownloadResult failure;
		for (const DownloadResult &one : pending->results) {
			// A failed file keeps its place as an empty string, so file(1) is still the second
			// address when the first one failed.
			files.append(one.ok ? one.filePath : QString());
			// The first failure in listed order is kept, whichever came first in time.
			if (!one.ok && failure.failure == Failure::None) {
				failure = one;
				failure.entry = {};
				// A download that ended with no reason given is still no file.
				if (failure.failure == Failure::None)
					failure.failure = Failure::NoAnswer;
			}
		}
		// Files and failure are set before the state, so whoever sees Ready finds the files too.
		// After a success the failure is a default one, which clears that of an earlier try.
		item.shared->setFiles(files);
		item.shared->setFailure(failure);
		item.shared->setState(pending->ok ? Ready : Failed);
		// Moved to the pool because finish may be running inside processItem, and the category
		// would otherwise be called back in the middle of it.
		QThreadPool::globalInstance()->start([this, category, item, pending] {
			// The pass counts the item as ended before the category hears of
			// it: a request made on hearing it (a retry after a failure) starts
			// a pass of its own instead of being taken for this one and
			// dropped. A category gone meanwhile still ends its pass.
			if (pending->pass) {
				std::lock_guard lock(mutex);
				--records[item.categoryId].pending;
			}
			if (isRegistered(category))
				category->itemDownloaded(this, item, pending->ok, pending->results);
			// Told only after the category has heard of every item: counted
			// before, the last item another thread counted could end the pass
			// while this one was still being told.
			bool all = false, allOk = true;
			if (const std::shared_ptr<Pass> &pass = pending->pass) {
				std::lock_guard lock(pass->mutex);
				pass->ok = pass->ok && pending->ok;
				// Counted under the pass's lock, so only one thread sees zero and allDownload is
				// called once.
				all = --pass->unheard == 0;
				allOk = pass->ok;
			}
			if (all && isRegistered(category))
				category->allDownload(this, allOk);
		});
	}

	std::mutex mutex;
	std::vector<ICategory *> categories;
	// A std::map keeps references to a Record valid when others are added.
	std::map<QString, Record> records;
};

} // namespace

ICategory::ICategory()
{
	// Made first, the manager goes after every category, also one with
	// static storage whose end unregisters it.
	getResourceManager();
}

ICategory::~ICategory()
{
	// From here on isRegistered is false for this pointer, and callbacks still under way leave it
	// alone.
	getResourceManager()->unregisterCategory(this);
}

bool ICategory::checkGroup(IResourceManager *, const Group &)
{
	return false;
}

// With this default no item counts as in place, so each pass downloads it again; a category that
// wants to keep files overrides it.
bool ICategory::checkItem(IResourceManager *, const Item &)
{
	return false;
}

// Empty unless the category overrides one of the two methods, and then there is no built-in list
// to fall back on.
QString ICategory::defaultJsonPath(IResourceManager *)
{
	return builtinItemListPath();
}

// An eleventh item pushes out the one used longest ago.
int ICategory::useMaxCount(IResourceManager *)
{
	return 10;
}

void ICategory::jsonDownloaded(IResourceManager *, bool) {}

bool ICategory::groupNeedLoad(IResourceManager *, const QJsonObject &)
{
	return true;
}

bool ICategory::itemNeedLoad(IResourceManager *, const QJsonObject &)
{
	return true;
}

void ICategory::jsonLoaded(IResourceManager *, bool, const QList<Group> &) {}

bool ICategory::groupManualDownload(IResourceManager *, const Group &)
{
	return false;
}

// True keeps the item out of the pass, leaving it to downloadItem.
bool ICategory::itemManualDownload(IResourceManager *, const Item &)
{
	return false;
}

bool ICategory::groupNeedDownload(IResourceManager *, const Group &)
{
	return true;
}

UniqueId ICategory::getGroupUniqueId(IResourceManager *, const Group &group)
{
	return group.groupId;
}

// The prefix sets the folder apart from that of an item with the same id.
QString ICategory::getGroupHomeDir(IResourceManager *manager, const Group &group)
{
	return getAppDataPath(categoryId(manager) + QStringLiteral("/group_") +
			      plain_name(getGroupUniqueId(manager, group)));
}

void ICategory::getGroupDownloadUrlAndHowSaves(IResourceManager *, std::list<UrlAndHowSave> &, const Group &) {}

void ICategory::groupDownloaded(IResourceManager *, const Group &, bool) {}

QJsonObject ICategory::getCustomGroupExtras(IResourceManager *, const Group &)
{
	return {};
}

QJsonObject ICategory::getCustomItemExtras(IResourceManager *, const Item &)
{
	return {};
}

void ICategory::allDownload(IResourceManager *, bool) {}

bool ICategory::itemNeedDownload(IResourceManager *, const Item &)
{
	return true;
}

UniqueId ICategory::getItemUniqueId(IResourceManager *, const Item &item)
{
	return item.itemId;
}

// Built from the unique id, as the marker is, so overriding getItemUniqueId changes both.
// plain_name keeps an id such as "a/b" to one folder, "a_b".
QString ICategory::getItemHomeDir(IResourceManager *manager, const Item &item)
{
	return getAppDataPath(categoryId(manager) + QLatin1Char('/') + plain_name(getItemUniqueId(manager, item)));
}

// One file, whose address stands in the item's resourceUrl attribute.
void ICategory::getItemDownloadUrlAndHowSaves(IResourceManager *, std::list<UrlAndHowSave> &list, const Item &)
{
	UrlAndHowSave how;
	how.names = {QStringLiteral("resourceUrl")};
	list.push_back(how);
}

void ICategory::itemDownloaded(IResourceManager *, const Item &, bool, const std::list<DownloadResult> &) {}

QString ICategory::ownId()
{
	return categoryId(getResourceManager());
}

QList<Group> ICategory::getGroups()
{
	return getResourceManager()->getGroups(ownId());
}

Group ICategory::getGroup(const QString &groupId)
{
	for (const Group &group : getGroups())
		if (group.groupId == groupId)
			return group;
	return {};
}

void ICategory::download()
{
	getResourceManager()->download(ownId());
}

// Takes the first item with the id and starts it outside any pass. An id not listed at the moment
// does nothing.
void ICategory::downloadItem(const QString &itemId)
{
	for (const Group &group : getGroups())
		for (const Item &item : group.items)
			if (item.itemId == itemId) {
				getResourceManager()->downloadItem(ownId(), item);
				return;
			}
}

Item ICategory::addCustomItem(const QString &groupId, const Item &item)
{
	return getResourceManager()->addCustomItem(ownId(), groupId, item);
}

// With keepPlace, an item already shown in the list stays where it is; otherwise it moves to the
// front.
void ICategory::useItem(const QString &listName, const Item &item, bool keepPlace)
{
	IResourceManager *manager = getResourceManager();
	if (keepPlace) {
		for (const Item &used : manager->getUsedItems(ownId(), listName))
			if (used.itemId == item.itemId)
				return;
	}
	manager->addUsedItem(ownId(), listName, item);
}

QList<Item> ICategory::getUsedItems(const QString &listName)
{
	return getResourceManager()->getUsedItems(ownId(), listName);
}

void ICategory::removeAllUsedItems(const QString &listName, bool onlyNotReady)
{
	IResourceManager *manager = getResourceManager();
	// Fetched before the list is cleared, as the Ready ones are put back from it. With a, b, c and
	// only b not ready, c is added, then a, which gives a, c.
	const QList<Item> used = manager->getUsedItems(ownId(), listName);
	manager->removeUsedItems(ownId(), listName);
	if (!onlyNotReady)
		return;
	// addUsedItem puts each first: oldest first keeps the order.
	for (auto it = used.rbegin(); it != used.rend(); ++it)
		if (it->state() == Ready)
			manager->addUsedItem(ownId(), listName, *it);
}

QString ICategory::builtinItemListPath() const
{
	return {};
}

IResourceManager::~IResourceManager() = default;

// A local static is made on the first call, once even with several threads, and destroyed in
// reverse order of construction, which the constructor of ICategory relies on.
IResourceManager *getResourceManager()
{
	static ResourceManager manager;
	return &manager;
}

QString getAppDataPath(const QString &name)
{
	return vto_get_user_path(QStringLiteral("VeltoCast/resources/") + name);
}

// The unique id plays no part: relative starts at the category's folder, not at the item's.
QString getItemPath(const QString &categoryId, const UniqueId &, const QString &relative)
{
	return getAppDataPath(categoryId) + QLatin1Char('/') + relative;
}

// Looks only for the marker; the item's files are not hashed again.
bool isItemVerified(const QString &categoryId, const UniqueId &uniqueId)
{
	return QFileInfo(verified_marker(categoryId, uniqueId)).isFile();
}

// Resources are taken as the secrets are: a catalogue names what runs here.
bool isAllowedUrl(const QUrl &url)
{
	return vto_is_safe_for_secrets(url);
}

// Fetches one file outside any category. A refused address calls back before this function
// returns, so the caller must be ready for that.
void downloadFile(const QString &url, const QString &keyPrefix, QObject *receiver,
		  std::function<void(bool ok, const QString &path)> callback)
{
	const QUrl parsed(url);
	if (url.isEmpty() || !isAllowedUrl(parsed)) {
		if (callback)
			callback(false, QString());
		return;
	}
	const QString dir = getAppDataPath(QStringLiteral("download"));
	// 16 hex digits of the address's hash go into the name: one address always gives the same
	// path, while two addresses with the same file name stay apart.
	const QString hash =
		QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
	const QString path =
		dir + QLatin1Char('/') + plain_name(keyPrefix) + QLatin1Char('_') + hash + suffix_of(parsed);
	QDir().mkpath(dir);
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.url(parsed)
		.forDownload(true)
		.saveFilePath(path)
		.timeout(vto::settings::requestTimeoutMs())
		.result([callback](const vto::http::Reply &reply) {
			// The path is passed on failure too, so the callback has to look at ok first.
			if (callback)
				callback(reply.isSuccess() && isAllowedUrl(reply.url()), reply.downloadFilePath());
		});
	if (receiver)
		request.receiver(receiver);
	else
		request.workInMainThread();
	vto::http::request(request);
}

} // namespace vto::rsm
