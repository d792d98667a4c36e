#pragma once
// The reaction-sticker panel of the side bar.

#include "VTOStickerTypes.h"
#include "common/VTOSideBarDialogView.h"

// TODO(VTOVeltoSticker): the categories, their thumbnails and the preparation of a pick; an empty window until then.
class VTOVeltoSticker : public VTOSideBarDialogView {
	Q_OBJECT

public:
	explicit VTOVeltoSticker(QWidget *parent = nullptr);

signals:
	void StickerApplied(const StickerHandleResult &data);
};
