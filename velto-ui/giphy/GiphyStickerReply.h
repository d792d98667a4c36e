#pragma once
// Reading a page of Giphy's sticker list, apart from the handler that asks
// for it.

#include "GiphyTypes.h"

#include <QByteArray>

// False when the body is no JSON object with a "meta" status; a status
// other than 200 is read (with its message) and leaves the stickers empty.
bool parseGiphyStickerList(const QByteArray &body, ResponData &data);
