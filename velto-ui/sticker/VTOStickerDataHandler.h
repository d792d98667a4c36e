#pragma once
// Prepares downloaded reaction stickers for use, keeps the list of
// downloaded ones, and repairs sticker sources whose files went missing.

#include "VTOStickerTypes.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class StickerParamWrapper;

namespace vto::rsm {
struct Item;
}

class VTOStickerDataHandler : public QObject {
public:
	// The package folder (with its trailing "/") and parameter file of an
	// archive saved at archivePath from url. Both stay empty when the URL's
	// base name is not a single plain name.
	struct PackagePaths {
		QString folder;
		QString paramFile;
	};
	static PackagePaths PackageOf(const QString &archivePath, const QUrl &url);
	// packageFolder + name when name is a single plain name and the path,
	// links resolved as far as they exist, stays inside the package folder;
	// empty otherwise.
	static QString PathInPackage(const QString &packageFolder, const QString &name);

	// Makes the missing videos of a downloaded item and gives its paths.
	static StickerHandleResult HandleStickerItem(const vto::rsm::Item &item);
	static bool RemuxFrames(const QString &frameFolder, const QString &videoPath, int frameRate);

	static std::shared_ptr<StickerParamWrapper> CreateParamWrapper(const QString &groupId);
	// The still image of one orientation picked by the frame table; empty
	// when the table names no frame or the folder has no such file.
	static QString GetTargetImagePath(const QString &frameFolder, const QString &groupId, const QString &itemId,
					  bool landscape);

	// "VeltoCast/velto_sticker/download_cache.json" in the user-data folder.
	static QString DownloadCachePath();
	// True when the file could be read: the object then holds its content
	// (empty when it is not JSON); false leaves the object as it was.
	static bool ReadDownloadCache(QJsonObject &object);
	static bool AddDownloadCacheEntry(const QString &itemId, qint64 version, QJsonObject &object);
	static bool WriteDownloadCache(const QJsonObject &object);
	static bool ReadJsonFile(const QString &path, QJsonObject &object);

	// Always true. Downloads again the items of reaction-sticker sources
	// whose videos are missing, and gives those sources the new paths.
	static bool CheckStickerSource();
	// Empties the recently used stickers (at logout).
	static bool ClearRecentUsed();
};
