// The stream destination of the settings dialog: services, servers, keys,
// accounts, limits and encoders.

#include "window-basic-settings.hpp"

void OBSBasicSettings::setUpStreamPage()
{
	// TODO(OBSBasicSettings Stream page): the add-on list and the destination's own reactions
}

void OBSBasicSettings::LoadStream1Settings()
{
	// TODO(OBSBasicSettings Stream page): load the stream service of the active channel
}

void OBSBasicSettings::SaveStream1Settings()
{
	// TODO(OBSBasicSettings Stream page): install the chosen service and write service.json
}

void OBSBasicSettings::UpdateRtmpOnlyControls()
{
	// TODO(OBSBasicSettings Stream page): the controls shown for RTMP destinations only
}
