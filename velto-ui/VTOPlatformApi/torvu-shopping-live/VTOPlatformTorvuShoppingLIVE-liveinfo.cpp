// The live-information step of a shopping-live channel: its dialog, run
// modally over the parent.

#include "VTOPlatformTorvuShoppingLIVE.h"

#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVE.h"

int showLiveInfoDialog(VTOPlatformTorvuShoppingLIVE *platform, QWidget *parent)
{
	return execLiveInfoDialogOfPlatform<VTOLiveInfoTorvuShoppingLIVE>(platform, parent);
}
