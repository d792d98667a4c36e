// The scene list's displays follow the frame's screen.

#include "VTOBasic.h"

#include "scene/VTOSceneListView.h"

void VTOBasic::setSceneDisplayDpr(float ratio)
{
	if (VTOSceneListView *list = qobject_cast<VTOSceneListView *>(SceneList()))
		list->setDevicePixelRatio(ratio);
}
