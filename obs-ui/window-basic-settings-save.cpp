// Saving and applying the settings dialog's pages, its buttons and closing.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

void OBSBasicSettings::saveSettings()
{
	// TODO(OBSBasicSettings saving): saveSettings of its page
}
