// The General page of the settings dialog: loading and saving.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

void OBSBasicSettings::LoadGeneralSettings()
{
	// TODO(OBSBasicSettings General page): LoadGeneralSettings of its page
}

void OBSBasicSettings::saveGeneralSettings()
{
	// TODO(OBSBasicSettings General page): saveGeneralSettings of its page
}
