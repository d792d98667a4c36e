#pragma once
// Downloadable resources: categories of items listed by a resource server,
// each item fetched and unpacked under the user's resource folder.
//
// The item list of a category comes from the address in the service settings
// ("resources/list_url", with "category=<id>"), or from the category's
// built-in list when that address is empty or does not answer. Downloads and
// lists are taken over https only; plain http only from a loopback host,
// which is what tests serve. An item whose list entry carries "sha256" must
// match it. Zip entries that would land outside their folder (absolute
// paths, "..", links leading out or lying behind links) refuse the whole
// archive, as do more entries or bytes than its bounds, and an archive
// is unpacked into a fresh folder that replaces the old copy only once it
// is complete.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QJsonValue>
#include <QList>

#include <functional>
#include <list>
#include <memory>

namespace vto::rsm {

using UniqueId = QString;

// Of the document, a group and an item.
enum State : int { NotReady = 0, Downloading = 1, Ready = 2, Failed = 3 };

struct ItemShared;
struct DownloadResult;

// How the last request for a category's document ended, so that a panel can
// say why it has none.
struct ListAnswer {
	// False when no request went out: no address is set, or it is not one
	// that may be fetched.
	bool asked = false;
	// The answer's HTTP status; 0 when none came (no connection, time-out).
	int status = 0;
	bool timeout = false;
};

// A handle of one item: copies share its state, its downloaded files and its
// custom attributes.
struct Item {
	QString categoryId;
	QString itemId;
	QString version;
	// The item's entry of the document, whole.
	QJsonObject attrs;
	// Where the category keeps the item (getItemHomeDir).
	QString homeDir;
	// The ids of the groups that list it, in document order.
	QStringList groups;

	// The value at a "/"-separated path of attrs; undefined when absent.
	QJsonValue attr(const QString &path) const;
	// The same as text (numbers as their digits); empty when absent.
	QString attrText(const QString &path) const;
	// A path under the item's home folder.
	QString filePath(const QString &relative) const;
	QString dir() const;
	// The index-th file of its last download, in the order of its
	// download instructions; empty when there is none.
	QString file(int index) const;
	// Values kept beside the document, seen by every copy of the handle.
	QJsonValue customAttr(const QString &key) const;
	void setCustomAttr(const QString &key, const QJsonValue &value) const;
	int state() const;
	bool isValid() const;
	// Why its last download failed: the first of its downloads that failed,
	// with its address, failure and status; Failure::None once one succeeded.
	DownloadResult lastFailure() const;

	std::shared_ptr<ItemShared> shared;
};

struct Group {
	QString categoryId;
	QString groupId;
	QList<Item> items;
	// A group of the user's own items, not of the document.
	bool isCustom = false;
	QJsonObject attrs;
	bool valid = false;
	bool isValid() const { return valid; }
};

struct UrlAndHowSave;
using Decompress = std::function<bool(const UrlAndHowSave &how, const QString &filePath)>;
// Where a single download's file came from.
enum PathFrom : int { FromNetwork = 0, FromCache = 1 };
// Runs once a single download ended, before its completion; flag is true
// when the file was written by this download.
using Done = std::function<void(const UrlAndHowSave &how, bool ok, const QString &path, PathFrom from, bool flag)>;

// How one download of an item is made.
struct UrlAndHowSave {
	// Item attributes holding the URLs to fetch.
	QStringList names;
	// File name of the download: 0 the URL's last path segment, 1 the
	// attribute's name, 2 the item's unique id with the URL's suffix.
	enum FileName : int { FromUrl = 0, FromAttr = 1, FromUniqueId = 2 };
	int fileName = FromUrl;
	bool needDecompress = false;
	Decompress decompress;
	// Filled by the manager: the unique id and the folder of the download.
	UniqueId uniqueId;
	QString saveDir;
	// A batch download's entry (getDownloader): what to fetch, the file to
	// write, and the key its cached copy goes by.
	QUrl url;
	QString savePath;
	QString keyPrefix;
	// A single download's file name inside saveDir (savePath wins when set).
	QString saveName;
	Done done;
	// A copy already at the target is asked for only when it changed (a
	// conditional request); noCache fetches it again whatever the server
	// says of it.
	bool noCache = false;
	// Signs the request with this key (the API gateway's scheme) when set.
	QByteArray hmacKey;

	// Chained set-up: UrlAndHowSave().setNames({..}).setFileName(2)...
	UrlAndHowSave &setNames(const QStringList &value)
	{
		names = value;
		return *this;
	}
	UrlAndHowSave &setFileName(int value)
	{
		fileName = value;
		return *this;
	}
	UrlAndHowSave &setNeedDecompress(bool value)
	{
		needDecompress = value;
		return *this;
	}
	UrlAndHowSave &setDecompress(Decompress value)
	{
		decompress = std::move(value);
		return *this;
	}
	UrlAndHowSave &setUrl(const QUrl &value)
	{
		url = value;
		return *this;
	}
	UrlAndHowSave &setSaveDir(const QString &value)
	{
		saveDir = value;
		return *this;
	}
	UrlAndHowSave &setSaveName(const QString &value)
	{
		saveName = value;
		return *this;
	}
	UrlAndHowSave &setKeyPrefix(const QString &value)
	{
		keyPrefix = value;
		return *this;
	}
	UrlAndHowSave &setDone(Done value)
	{
		done = std::move(value);
		return *this;
	}
	// The whole target path, in place of saveDir and a file name.
	UrlAndHowSave &setFilePath(const QString &value)
	{
		savePath = value;
		return *this;
	}
	UrlAndHowSave &setNoCache(bool value)
	{
		noCache = value;
		return *this;
	}
	UrlAndHowSave &setHmacKey(const QByteArray &value)
	{
		hmacKey = value;
		return *this;
	}
	// The file the download writes: savePath, else saveDir/saveName.
	QString savedFilePath() const
	{
		if (!savePath.isEmpty() || saveDir.isEmpty() || saveName.isEmpty())
			return savePath;
		return saveDir + QLatin1Char('/') + saveName;
	}
};

// Why a download brought no file, in the terms a message to the user needs.
enum class Failure : int {
	None = 0,
	// No address, or one the library does not fetch from (see isAllowedUrl).
	NoAddress,
	// The host did not answer: refused, not found, timed out or cut off.
	NoAnswer,
	// The host answered with an error status (status holds it).
	NotServed,
	// What came is not what the entry promised: its digest differs, or it
	// does not unpack.
	Damaged,
	// It came but could not be written on this computer.
	NotSaved,
};

struct DownloadResult {
	QString url;
	QString filePath;
	bool ok = false;
	QString error;
	// The entry, its State (Ready on success) and whether the time-out
	// ended it.
	UrlAndHowSave entry;
	int state = Failed;
	bool timeout = false;
	// The server's answer (0 when none came): 304 for a copy that is
	// still current, which is a success with fromCopy set.
	int statusCode = 0;
	bool fromCopy = false;
	// A file is at filePath, written now or kept from before (a failed
	// download replaces no copy).
	bool hasUsableFile = false;
	// Why no file came, when none did.
	Failure failure = Failure::None;
};

class IResourceManager;

// A catalogue of resources. The manager calls these on its own threads;
// what a category does with the UI it hands to the UI thread itself.
class ICategory {
public:
	ICategory();
	virtual ~ICategory();
	// A group (item) whose local copy is fine: not fetched again.
	virtual bool checkGroup(IResourceManager *manager, const Group &group);
	virtual bool checkItem(IResourceManager *manager, const Item &item);
	virtual QString categoryId(IResourceManager *manager) const = 0;
	// A document to use when the server gives none (a file or resource path).
	virtual QString defaultJsonPath(IResourceManager *manager);
	// The most recently used items kept per key.
	virtual int useMaxCount(IResourceManager *manager);
	virtual void jsonDownloaded(IResourceManager *manager, bool ok);
	virtual bool groupNeedLoad(IResourceManager *manager, const QJsonObject &group);
	virtual bool itemNeedLoad(IResourceManager *manager, const QJsonObject &item);
	virtual void jsonLoaded(IResourceManager *manager, bool ok, const QList<Group> &groups);
	// Fetched only when asked (downloadGroup / downloadItem).
	virtual bool groupManualDownload(IResourceManager *manager, const Group &group);
	virtual bool itemManualDownload(IResourceManager *manager, const Item &item);
	virtual bool groupNeedDownload(IResourceManager *manager, const Group &group);
	virtual UniqueId getGroupUniqueId(IResourceManager *manager, const Group &group);
	virtual QString getGroupHomeDir(IResourceManager *manager, const Group &group);
	virtual void getGroupDownloadUrlAndHowSaves(IResourceManager *manager, std::list<UrlAndHowSave> &list,
						    const Group &group);
	virtual void groupDownloaded(IResourceManager *manager, const Group &group, bool ok);
	virtual QJsonObject getCustomGroupExtras(IResourceManager *manager, const Group &group);
	virtual bool itemNeedDownload(IResourceManager *manager, const Item &item);
	virtual UniqueId getItemUniqueId(IResourceManager *manager, const Item &item);
	virtual QString getItemHomeDir(IResourceManager *manager, const Item &item);
	virtual void getItemDownloadUrlAndHowSaves(IResourceManager *manager, std::list<UrlAndHowSave> &list,
						   const Item &item);
	// Runs on a worker thread once every download of the item ended.
	virtual void itemDownloaded(IResourceManager *manager, const Item &item, bool ok,
				    const std::list<DownloadResult> &results);
	virtual QJsonObject getCustomItemExtras(IResourceManager *manager, const Item &item);
	// Every item the document asked to fetch has ended.
	virtual void allDownload(IResourceManager *manager, bool ok);
	// The former name of defaultJsonPath, which calls it.
	virtual QString builtinItemListPath() const;
	const char *moduleName() const { return "libassetkit"; }

	// The manager's operations on this category.
	QList<Group> getGroups();
	Group getGroup(const QString &groupId);
	void download();
	void downloadItem(const QString &itemId);
	// Lists one of this category's items in a custom group too.
	Item addCustomItem(const QString &groupId, const Item &item);
	// Puts item first in the list (at most useMaxCount); with keepPlace an
	// item already listed stays where it is. The lists live for this run.
	void useItem(const QString &listName, const Item &item, bool keepPlace = false);
	QList<Item> getUsedItems(const QString &listName);
	// With onlyNotReady the items whose download is ready stay.
	void removeAllUsedItems(const QString &listName, bool onlyNotReady = false);

private:
	QString ownId();
};

class IResourceManager {
public:
	using GroupsCallback = std::function<void(const QList<Group> &groups)>;
	using GroupCallback = std::function<void(const Group &group)>;
	using CategoryCallback = std::function<void(ICategory *category, bool ready)>;

	virtual ~IResourceManager();
	virtual void registerCategory(ICategory *category) = 0;
	virtual void unregisterCategory(ICategory *category) = 0;
	// Fetches every registered category's document and the items it needs.
	virtual void downloadAll() = 0;
	// The same for one category.
	virtual void download(const QString &categoryId) = 0;
	virtual void downloadItem(const QString &categoryId, const Item &item) = 0;

	// State of a category's document, and of one of its groups.
	virtual int getJsonState(const QString &categoryId) = 0;
	int getState(const QString &categoryId) { return getJsonState(categoryId); }
	// Of the last fetch of the category's document; told before the
	// category hears that it was downloaded or not.
	virtual ListAnswer getListAnswer(const QString &categoryId) = 0;
	virtual int getGroupState(const QString &categoryId, const QString &groupId) = 0;
	// Groups in document order (custom groups after them); empty until the
	// document is loaded.
	virtual QList<Group> getGroups(const QString &categoryId) = 0;
	// Once the document is loaded (at once when it is), on any thread;
	// with nothing when it failed.
	virtual void getGroups(const QString &categoryId, GroupsCallback callback) = 0;
	virtual void getGroup(const QString &categoryId, const QString &groupId, GroupCallback callback) = 0;
	// The category and whether its document is loaded, at once.
	virtual void getCategory(const QString &categoryId, CategoryCallback callback) = 0;

	// Recently used items under key, newest first, at most useMaxCount.
	virtual QList<Item> getUsedItems(const QString &categoryId, const QString &key) = 0;
	virtual void addUsedItem(const QString &categoryId, const QString &key, const Item &item) = 0;
	// A user's own item in a custom group (made when missing).
	virtual Item addCustomItem(const QString &categoryId, const QString &groupId, const QString &itemId,
				   const QJsonObject &customAttrs) = 0;
	// Lists an item of the document in a custom group as well (made when
	// missing): the same handle, so both groups show one item with the
	// same attributes, state and files.
	virtual Item addCustomItem(const QString &categoryId, const QString &groupId, const Item &item) = 0;
	virtual void removeCustomItems(const QString &categoryId, const QString &groupId, bool removeFiles) = 0;
	// Drops a custom group and its entries from the lists; no file is touched.
	virtual void removeCustomGroup(const QString &categoryId, const QString &groupId) = 0;
	virtual void removeUsedItems(const QString &categoryId, const QString &key) = 0;
};

IResourceManager *getResourceManager();

// The user path "VeltoCast/resources/<name>".
QString getAppDataPath(const QString &name);
// Where a downloaded item's file lies: <category folder>/<relative>.
QString getItemPath(const QString &categoryId, const UniqueId &uniqueId, const QString &relative);
// The resources' data folder and a name below it; the root for an empty name.
QString getDataPath(const QString &name);
// Whether the item's last download carried a "sha256" in its list entry,
// matched it and was unpacked; false once a download without one arrived.
bool isItemVerified(const QString &categoryId, const UniqueId &uniqueId);

// Whether url may be fetched: https, or http from 127.0.0.1, ::1 or localhost.
bool isAllowedUrl(const QUrl &url);

// What one archive may unpack to. A downloaded resource (images, fonts,
// short clips) is some megabytes: the bounds leave ample room for that and
// stop an archive whose headers, or whose data, would fill the memory or the
// disk.
struct UnzipLimits {
	quint64 entryBytes = quint64(512) << 20;
	quint64 totalBytes = quint64(1) << 30;
	// A resource is some hundred files; a header may claim millions, each
	// costing a folder walk and a file.
	quint64 entryCount = 10000;
};

// Unpacks a zip into dest (the zip's own folder when empty). Every entry is
// checked first (its path stays inside dest, its size, their count and
// the sum of all within the limits); the archive goes into a fresh folder beside dest, each
// entry streamed and refused unless it holds exactly the size its header
// gives, and each of its top-level entries then replaces the one of the same
// name in dest. On failure dest is as it was and error, when given, says
// why. keepZip false removes the zip after a success.
bool unzip(const QString &zipFile, const QString &dest, bool keepZip, QString *error, const UnzipLimits &limits = {});

// Writes a zip of folder's files and subfolders (paths relative to it,
// links left out) to zipFile. The archive is written beside zipFile first
// and replaces it only once complete: on failure an older archive of that
// name is as it was, and error, when given, says why.
bool zip(const QString &folder, const QString &zipFile, QString *error);

// Fetches one file into the download folder under a name made of keyPrefix
// and the URL; callback runs on receiver's thread (skipped when it is gone)
// with the outcome and the file's path.
void downloadFile(const QString &url, const QString &keyPrefix, QObject *receiver,
		  std::function<void(bool ok, const QString &path)> callback);

} // namespace vto::rsm
