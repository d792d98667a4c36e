// The docks' title buttons: detach, and the extra buttons of each dock.

#include "VTOBasic.h"

#include <QAction>

void VTOBasic::setupDockTitleButtons()
{
	// TODO(VTOBasic docks): the scenes, sources and mixer docks' extra title buttons on VTODockTitle
}

void VTOBasic::setDetachButtonsEnabled(bool enabled)
{
	if (mixerDetachAction)
		mixerDetachAction->setEnabled(enabled);
	// TODO(VTOBasic docks): the scenes and sources docks' detach buttons
}
