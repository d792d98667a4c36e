/*
 * Passes fixed DialogInfo values to the side-bar dialog base and sets the object name.
 */
#include "VTOZRB2bBrowserSettings.h"

#include <host-api/window-config.h>

VTOZRB2bBrowserSettings::VTOZRB2bBrowserSettings(QWidget *parent)
	: VTOSideBarDialogView(DialogInfo{400, 500, 5, WindowConfigEnum::Zrb2bBrowserSettingsConfig}, parent)
{
	setObjectName(QStringLiteral("browserSettingsView"));
}
