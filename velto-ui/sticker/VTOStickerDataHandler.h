#pragma once
// What the reaction stickers of the collection need on disk.

class VTOStickerDataHandler {
public:
	// Always true: counts the reaction-sticker sources whose files are missing.
	static bool CheckStickerSource();
};
