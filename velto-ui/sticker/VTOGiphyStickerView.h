#pragma once
// The Giphy sticker picker of the side bar.

#include "VTOStickerTypes.h"
#include "common/VTOSideBarDialogView.h"

#include <QVariant>

// TODO(VTOGiphyStickerView): the search, the trending list and the picks; an empty window until then.
class VTOGiphyStickerView : public VTOSideBarDialogView {
	Q_OBJECT

public:
	explicit VTOGiphyStickerView(DialogInfo info, QWidget *parent = nullptr);

signals:
	void StickerApply(const QString &file, const GiphyData &taskData, const QVariant &extra);
};
