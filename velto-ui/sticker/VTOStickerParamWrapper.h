#pragma once
// Readers of a reaction-sticker package's parameter file: which frame
// folders it has, at what rate and in which orientation.

#include "VTOStickerTypes.h"

#include <QList>
#include <QString>

class StickerParamWrapper {
public:
	virtual ~StickerParamWrapper() = default;
	// False only when the file cannot be read; text that is not JSON gives
	// true and no entries.
	virtual bool Parse(const QString &path) = 0;

	QList<StickerFrameParam> params;
	// The sticker id of a touch sticker, the name of a random-touch one.
	QString firstText;
	// The name of a touch sticker.
	QString secondText;
};

class Touch2DStickerParamWrapper : public StickerParamWrapper {
public:
	bool Parse(const QString &path) override;
};

class RandowTouch3DParamWrapper : public StickerParamWrapper {
public:
	bool Parse(const QString &path) override;
};
