#pragma once
// The records the sticker windows and the downloader hand to the main window.

#include <obs.h>

#include <QMetaType>
#include <QSize>
#include <QString>

struct GiphyData {
	QString id;
	QString type;
	QString title;
	QString rating;
	QSize previewSize;
	QSize originalSize;
	QString previewUrl;
	QString originalUrl;
};
Q_DECLARE_METATYPE(GiphyData)

struct StickerHandleResult {
	QString landscapeVideo;
	QString landscapeImage;
	QString portraitVideo;
	QString portraitImage;
	QString resourceId;
	qint64 version = 0;
	QString resourceUrl;
	QString categoryId;
	bool breakFlag = false;
	bool success = false;
	QString extra1;
	QString extra2;
};
Q_DECLARE_METATYPE(StickerHandleResult)

struct DownloadTaskData {
	QString id;
	QString url;
	int type = 0;
	QSize size;
	obs_source_t *source = nullptr;
};
Q_DECLARE_METATYPE(DownloadTaskData)

struct TaskResponData {
	DownloadTaskData taskData;
	QString path;
};
Q_DECLARE_METATYPE(TaskResponData)
