#include "VTOSceneitemMapManager.h"

VTOSceneitemMapManager *VTOSceneitemMapManager::instance()
{
	static VTOSceneitemMapManager manager;
	return &manager;
}

OBSSceneItem VTOSceneitemMapManager::getMappedSceneItem(obs_sceneitem_t *) const
{
	// TODO(VTOSceneitemMapManager): the twin registry; until then no item has a twin
	return nullptr;
}

OBSSceneItem VTOSceneitemMapManager::getHorizontalSceneItem(obs_sceneitem_t *) const
{
	// TODO(VTOSceneitemMapManager): the twin registry; until then no item has a partner
	return nullptr;
}

bool VTOSceneitemMapManager::hasReferenceSceneName(obs_sceneitem_t *item) const
{
	if (!item)
		return false;
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	const char *name = obs_data_get_string(settings, "referenceSceneName");
	return name && *name;
}
