#pragma once
// The user's own virtual backgrounds ("MY"), the picker's recent list
// ("RECENT"), the thumbnails the program makes for them and the display
// pixmaps of the tiles.

#include "MotionData.h"

#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QReadWriteLock>
#include <QStringList>

#include <QMargins>
#include <QSize>

#include <array>

class QSvgRenderer;
class VTOAddMyResourcesThread;
class VTODeleteResourcesThread;
class VTOResourcesThumbnailThread;
class VTOResourcesThumbnailProcessFinished;

class VTOMotionFileManager : public QObject {
	Q_OBJECT

public:
	static VTOMotionFileManager *instance();
	// The manager when it was made, without making it.
	static VTOMotionFileManager *existing();

	// Every non-empty path names an existing file; a relative one lies
	// below the configuration folder.
	bool filesPresent(const QStringList &paths) const;

	// The folder the thumbnails of the user's items are written to.
	static QString thumbnailFolder();

	MotionData insertMotionData(const MotionData &md, const QString &listKey);
	bool deleteResource(QObject *sourceUi, const MotionData &md, const QString &listKey, bool isVbUsed,
			    bool isSourceUsed);
	void deleteAllMyResources(QObject *sourceUi);
	void clearMyResources();

	bool isValidMotionData(const MotionData &md, bool skipGroupCheck) const;
	bool filterValidItems(QList<MotionData> &valid, const QList<MotionData> &current,
			      const QList<MotionData> &items, QList<MotionData> *invalid = nullptr) const;
	bool filterShowItems(QList<MotionData> &out, const QList<MotionData> &current,
			     const QList<MotionData> &items) const;
	static bool collectNewItems(QList<MotionData> &out, const QList<MotionData> &items, QList<MotionData> &known);
	static bool removeMotionData(QList<MotionData> &list, const QString &itemId);
	static bool takeMotionData(MotionData &out, QList<MotionData> &list, const QString &itemId);
	void notifyCheckedRemoved(const QList<MotionData> &removed);

	QString lastOpenDir() const { return lastOpenDir_; }

	// Queues the files for the add thread; each becomes a "MY" item or an
	// error bit of the view's round.
	void addMyResources(QObject *sourceUi, const QStringList &files);
	QSvgRenderer *motionSvgRenderer() const { return motionRenderer_; }
	// Stops the three threads (each waits for the item in hand); nothing
	// can be queued afterwards.
	void stopThreads();

	// The display pixmaps' cache. Slots: 0 selected and 1 normal of the
	// clear style, 2 and 3 of the set style, 4 the thumbnail as loaded.
	void requestThumbnail(VTOResourcesThumbnailProcessFinished *receiver, const MotionData &md, const QSize &size,
			      double scale, bool style);
	bool createThumbnailPixmaps(QPixmap &normal, QPixmap &selected, const MotionData &md, bool style);
	void setThumbnailPixmap(const QString &itemId, const QPixmap &source);
	void insertCachePixmap(const QString &itemId, const QPixmap &source) { setThumbnailPixmap(itemId, source); }
	bool hasThumbnailPixmap(const QString &itemId) const;
	void removeThumbnailPixmap(const QString &itemId);
	bool findThumbnailPixmaps(QPixmap &normal, QPixmap &selected, const QString &itemId, const QSize &size,
				  bool style) const;
	bool findThumbnailPixmaps(QPixmap &normal, QPixmap &selected, QPixmap &source, const QString &itemId,
				  const QSize &size, bool style) const;
	void setThumbnailParams(const QSize &size, const QMargins &margins, int radius, bool style);
	void getThumbnailParams(QSize &size, QMargins &margins, int &radius, bool style) const;

signals:
	void addResourceFinished(QObject *sourceUi, const MotionData &md, bool isLast);
	void addResourcesFinished(QObject *sourceUi, int error);
	void deleteResourceFinished(QObject *sourceUi, const QString &itemId, bool isVbUsed, bool isSourceUsed);
	void checkedRemoved(const MotionData &md, bool isVbUsed, bool isSourceUsed);
	void deleteMyResources();

private:
	VTOMotionFileManager();

	void storeStylePixmaps(const QString &itemId, const QPixmap &source, bool style);

	VTOAddMyResourcesThread *addThread_ = nullptr;
	VTOResourcesThumbnailThread *thumbnailThread_ = nullptr;
	VTODeleteResourcesThread *deleteThread_ = nullptr;
	QSvgRenderer *motionRenderer_ = nullptr;
	mutable QReadWriteLock cacheLock_;
	QMap<QString, std::array<QPixmap, 5>> cache_;
	mutable QReadWriteLock paramLock_;
	// Index 0 the set style, 1 the clear style.
	QSize sizes_[2];
	QMargins margins_[2];
	int radii_[2] = {0, 0};
	QString lastOpenDir_;
};

// Empties the five picture settings of every background template source
// that shows one of the items.
void sourceClearBackgroundTemplate(const QStringList &itemIds);
QPixmap roundedPixmap(const QPixmap &source, int radius, bool style);
// The part of source, scaled to cover target, centred on its longer side.
QPixmap cropCoverPixmap(const QPixmap &source, const QSize &target);
QPixmap framedPixmap(const QSize &size, const QPixmap &inner, const QMargins &margins, int radius);
bool loadThumbnailPixmap(QPixmap &out, const MotionData &md);
// Whether path lies directly in dir (both made absolute, links not resolved).
bool isFileInDir(const QString &path, const QString &dir);
