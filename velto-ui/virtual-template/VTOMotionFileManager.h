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

#include <array>

class VTOMotionFileManager : public QObject {
	Q_OBJECT

public:
	static VTOMotionFileManager *instance();

	// Every non-empty path names an existing file.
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

	// The display pixmaps' cache: slot 4 holds the thumbnail as loaded.
	void setThumbnailPixmap(const QString &itemId, const QPixmap &source);
	bool hasThumbnailPixmap(const QString &itemId) const;
	void removeThumbnailPixmap(const QString &itemId);

signals:
	void addResourceFinished(QObject *sourceUi, const MotionData &md, bool isLast);
	void addResourcesFinished(QObject *sourceUi, int error);
	void deleteResourceFinished(QObject *sourceUi, const QString &itemId, bool isVbUsed, bool isSourceUsed);
	void checkedRemoved(const MotionData &md, bool isVbUsed, bool isSourceUsed);
	void deleteMyResources();

private:
	VTOMotionFileManager();

	mutable QReadWriteLock cacheLock_;
	QMap<QString, std::array<QPixmap, 5>> cache_;
	QString lastOpenDir_;
};

// Empties the five picture settings of every background template source
// that shows one of the items.
void sourceClearBackgroundTemplate(const QStringList &itemIds);
// Whether path lies directly in dir (both made absolute, links not resolved).
bool isFileInDir(const QString &path, const QString &dir);
