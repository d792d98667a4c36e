// Dual output's share of the controller's set-up and first show.

#include "VTOBasic.h"

void VTOBasic::createStudioModeTitle()
{
	// TODO(VTOBasic dual output): the studio-mode preview title over both canvases
}

void VTOBasic::refreshDualOutputPairing()
{
	// TODO(VTOSceneitemMapManager): updateMappedScenes, then refreshCurrentSceneMapping
}
