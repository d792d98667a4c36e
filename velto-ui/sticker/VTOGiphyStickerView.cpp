/*
 * Builds the side-bar dialog and sets its Qt object name.
 */
#include "VTOGiphyStickerView.h"

VTOGiphyStickerView::VTOGiphyStickerView(DialogInfo info, QWidget *parent) : VTOSideBarDialogView(info, parent)
{
	setObjectName(QStringLiteral("giphyStickerView"));
}
