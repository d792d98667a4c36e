#include "VTOVeltoSticker.h"

#include <host-api/window-config.h>

VTOVeltoSticker::VTOVeltoSticker(QWidget *parent)
	: VTOSideBarDialogView(DialogInfo{298, 817, 5, WindowConfigEnum::VeltoStickersConfig}, parent)
{
	setObjectName(QStringLiteral("veltoStickerView"));
}
