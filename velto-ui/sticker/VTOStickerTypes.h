#pragma once
// The records the sticker windows and the downloader hand to the main window.

#include "giphy/GiphyTypes.h"

#include <QMetaType>
#include <QSize>
#include <QString>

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
