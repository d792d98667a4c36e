// The Audio page of the settings dialog: loading and saving.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

void OBSBasicSettings::LoadAudioSettings()
{
	// TODO(OBSBasicSettings Audio page): LoadAudioSettings of its page
}

void OBSBasicSettings::saveAudioSettings()
{
	// TODO(OBSBasicSettings Audio page): saveAudioSettings of its page
}
