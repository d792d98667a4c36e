// The Hotkeys page of the settings dialog: built on first view, saved through libobs.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

void OBSBasicSettings::LoadHotkeySettings(obs_hotkey_id)
{
	// TODO(OBSBasicSettings Hotkeys page): LoadHotkeySettings of its page
}

void OBSBasicSettings::saveHotkeySettings()
{
	// TODO(OBSBasicSettings Hotkeys page): saveHotkeySettings of its page
}
