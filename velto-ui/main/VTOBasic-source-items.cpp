#include "VTOBasic.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <libobs-vto/vertical-canvas.h>

void VTOBasic::DeleteSceneItem(obs_sceneitem_t *item)
{
	if (!item || !QueryRemoveSource({OBSSceneItem(item)}))
		return;
	obs_scene_t *scene = obs_sceneitem_get_scene(item);
	OBSDataAutoRelease before = BackupScene(scene);
	const QString name = QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(item)));
	// TODO(VTOBasic sponsor): tell the sponsor source's owner that it is gone
	obs_sceneitem_remove(item);
	OBSDataAutoRelease after = BackupScene(scene);
	CreateSceneUndoRedoAction(lookup_text("Undo.Delete").arg(name), before, after);
}

void VTOBasic::ClosePropertiesForSource(obs_source_t *source)
{
	ClosePropertiesWindowFor(source);
}

void VTOBasic::CloseFiltersForSource(obs_source_t *source)
{
	CloseFiltersWindowFor(source);
}

void VTOBasic::logUserAddSource(obs_sceneitem_t *item)
{
	obs_source_t *source = obs_sceneitem_get_source(item);
	log_info(false, "main/source", __FILE__, __LINE__, "User added source '%s' (%s)", obs_source_get_name(source),
		 obs_source_get_id(source));
}

void VTOBasic::logUserAddSource(const char *sourceId)
{
	if (!sourceId)
		return;
	log_ex(false, VTO_LOG_INFO, "main/main-frame", __FILE__, __LINE__, {{"addSource", sourceId}},
	       "User add source: %s", sourceId);
}
