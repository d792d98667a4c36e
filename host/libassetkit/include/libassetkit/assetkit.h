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
// paths, "..", links leading out) refuse the whole archive, and an archive
// is unpacked into a fresh folder that replaces the old copy only once it
// is complete.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <list>

namespace vto::rsm {

using UniqueId = QString;

struct Item {
	QString categoryId;
	QString itemId;
	QString version;
	// The item's entry of the list, whole.
	QJsonObject attrs;
	// Where the category keeps the item (getItemHomeDir).
	QString homeDir;

	QString attr(const QString &name) const;
	// A path under the item's home folder.
	QString filePath(const QString &relative) const;
};

struct UrlAndHowSave;
using Decompress = std::function<bool(const UrlAndHowSave &how, const QString &filePath)>;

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
};

struct DownloadResult {
	QString url;
	QString filePath;
	bool ok = false;
	QString error;
};

class IResourceManager;

class ICategory {
public:
	virtual ~ICategory();
	// True when the local copy is fine and need not be fetched.
	virtual bool checkItem(IResourceManager *manager, const Item &item);
	virtual QString categoryId(IResourceManager *manager) const = 0;
	virtual bool itemNeedDownload(IResourceManager *manager, const Item &item);
	virtual UniqueId getItemUniqueId(IResourceManager *manager, const Item &item);
	virtual QString getItemHomeDir(IResourceManager *manager, const Item &item);
	virtual void getItemDownloadUrlAndHowSaves(IResourceManager *manager, std::list<UrlAndHowSave> &list,
						   const Item &item);
	// Runs on a worker thread once every download of the item ended.
	virtual void itemDownloaded(IResourceManager *manager, const Item &item, bool ok,
				    const std::list<DownloadResult> &results);
	// A list to use when the server gives none (a file or resource path).
	virtual QString builtinItemListPath() const;
	const char *moduleName() const { return "libassetkit"; }
};

class IResourceManager {
public:
	virtual ~IResourceManager();
	virtual void registerCategory(ICategory *category) = 0;
	virtual void unregisterCategory(ICategory *category) = 0;
	// Fetches every registered category's list and the items it needs.
	virtual void downloadAll() = 0;
};

IResourceManager *getResourceManager();

// The user path "VeltoCast/resources/<name>".
QString getAppDataPath(const QString &name);
// Where a downloaded item's file lies: <category folder>/<relative>.
QString getItemPath(const QString &categoryId, const UniqueId &uniqueId, const QString &relative);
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
};

// Unpacks a zip into dest (the zip's own folder when empty). Every entry is
// checked first (its path stays inside dest, its size and the sum of all
// within the limits); the archive goes into a fresh folder beside dest, each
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
