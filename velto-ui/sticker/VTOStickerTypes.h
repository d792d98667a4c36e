#pragma once
// The records the reaction-sticker panel, its data handler and the main
// window hand to each other, and one entry of a package's parameter file.

#include "giphy/GiphyTypes.h"

#include <QMetaType>
#include <QString>

namespace vto::rsm {
struct Item;
}

struct StickerData {
	QString id;
	qint64 version = 0;
	QString title;
	QString thumbnailUrl;
	QString resourceUrl;
	// Of the item's first group; empty when it is in none.
	QString groupId;

	// Missing attributes read as empty strings and 0.
	static StickerData fromItem(const vto::rsm::Item &item);
};

struct StickerHandleResult {
	// Every entry of the parameter file has its video.
	bool success = false;
	QString landscapeVideo;
	QString landscapeImage;
	QString portraitVideo;
	QString portraitImage;
	QString id;
	qint64 version = 0;
	QString title;
	QString thumbnailUrl;
	QString resourceUrl;
	QString groupId;

	void setSticker(const StickerData &data);
};

struct StickerFrameParam {
	// Relative to the package folder.
	QString resourceDirectory;
	int frameCount = 0;
	int frameRate = 0;
	// 1 landscape, 0 portrait.
	int landscape = 0;
};

Q_DECLARE_METATYPE(StickerData)
Q_DECLARE_METATYPE(StickerHandleResult)

// Registers "StickerData" and "StickerHandleResult".
void vto_register_sticker_meta_types();
