// The Advanced and Accessibility pages of the settings dialog: loading and saving.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

void OBSBasicSettings::LoadAdvancedSettings()
{
	// TODO(OBSBasicSettings Advanced page): LoadAdvancedSettings of its page
}

void OBSBasicSettings::saveAdvancedSettings()
{
	// TODO(OBSBasicSettings Advanced page): saveAdvancedSettings of its page
}

void OBSBasicSettings::LoadA11ySettings(bool)
{
	// TODO(OBSBasicSettings Advanced page): LoadA11ySettings of its page
}

void OBSBasicSettings::saveAccessibility()
{
	// TODO(OBSBasicSettings Advanced page): saveAccessibility of its page
}
