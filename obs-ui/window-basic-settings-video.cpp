// The Video page of the settings dialog: loading and saving.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

void OBSBasicSettings::LoadVideoSettings()
{
	// TODO(OBSBasicSettings Video page): LoadVideoSettings of its page
}

void OBSBasicSettings::saveVideoSettings()
{
	// TODO(OBSBasicSettings Video page): saveVideoSettings of its page
}

void OBSBasicSettings::saveVerticalVideoSettings()
{
	// TODO(OBSBasicSettings Video page): saveVerticalVideoSettings of its page
}
