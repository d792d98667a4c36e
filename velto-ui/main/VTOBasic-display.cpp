// The scene list's displays follow the frame's screen.

#include "VTOBasic.h"

#include "scene/VTOSceneListView.h"

void VTOBasic::setSceneDisplayDpr(float ratio)
{
	if (VTOSceneListView *list = SceneList())
		list->setDevicePixelRatio(ratio);
}
