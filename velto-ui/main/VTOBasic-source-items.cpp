#include "VTOBasic.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"

#include <libobs-vto/vertical-canvas.h>

void VTOBasic::DeleteSceneItem(obs_sceneitem_t *item)
{
	if (!item || !QueryRemoveSource({OBSSceneItem(item)}))
		return;
	obs_scene_t *scene = obs_sceneitem_get_scene(item);
	OBSDataAutoRelease before = BackupScene(scene);
	const QString name = QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(item)));
	// TODO(VTOBasic sponsor): tell the sponsor source's owner that it is gone
	VTOSceneitemMapManager::instance()->groupItemsWithDualOutput(item, false);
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

void VTOBasic::logUserAddSource(const char *id)
{
	if (!id)
		return;
	log_ex(false, VTO_LOG_INFO, "main/main-frame", __FILE__, __LINE__, {{"addSource", id}}, "User add source: %s",
	       id);
}

bool VTOBasic::showStickerPickerForSourceId(const char *id)
{
	if (!id)
		return false;
	const bool gif = strcmp(id, "velto_sticker_source") == 0;
	if (!gif && strcmp(id, "velto_sticker_reaction") != 0)
		return false;
	// TODO(VTOBasic stickers): CreateGiphyStickerView / CreateVeltoStickerView, then hide, show and raise it
	log_info(false, "main/source", __FILE__, __LINE__, "%s sticker picker requested; not available yet",
		 gif ? "GIF" : "reaction");
	return true;
}

void VTOBasic::showSourceInteraction(OBSSource source)
{
	Q_UNUSED(source)
	// TODO(VTOBasic source interaction): the interacted source and item; "ShowInteract" to a browser source
	log_info(false, "main/source", __FILE__, __LINE__, "%s requested; not available yet",
		 "VTOBasic::showSourceInteraction");
}
