#include "VTOBasic.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QTimer>

namespace {

void add_visible_item(obs_scene_t *scene, obs_source_t *source)
{
	struct Add {
		obs_source_t *source;
	} add{source};
	obs_enter_graphics();
	obs_scene_atomic_update(
		scene,
		[](void *data, obs_scene_t *target) {
			obs_sceneitem_t *item = obs_scene_add(target, static_cast<Add *>(data)->source);
			obs_sceneitem_set_visible(item, true);
		},
		&add);
	obs_leave_graphics();
}

void monitor_if_default(obs_source_t *source)
{
	if (obs_source_get_output_flags(source) & OBS_SOURCE_MONITOR_BY_DEFAULT)
		obs_source_set_monitoring_type(source, OBS_MONITORING_TYPE_MONITOR_ONLY);
}

} // namespace

QString VTOBasic::uniqueSourceName(const char *id)
{
	const char *display = id ? obs_source_get_display_name(id) : nullptr;
	const QString base = QString::fromUtf8(display ? display : (id ? id : ""));
	QString name = base;
	for (int i = 2;; ++i) {
		OBSSourceAutoRelease existing = obs_get_source_by_name(name.toUtf8().constData());
		if (!existing)
			return name;
		name = QStringLiteral("%1 %2").arg(base).arg(i);
	}
}

bool VTOBasic::CreateSource(const char *id, OBSSource &newSource, obs_data_t *settings)
{
	if (!id)
		return false;
	const QByteArray name = uniqueSourceName(id).toUtf8();
	OBSSourceAutoRelease taken = obs_get_source_by_name(name.constData());
	if (taken) {
		message_box_information(this, lookup_text("Alert.Title"), lookup_text("NameExists.Text"));
		return false;
	}
	OBSSourceAutoRelease made = obs_source_create(id, name.constData(), settings, nullptr);
	if (!made)
		return false;
	newSource = made.Get();
	return true;
}

bool VTOBasic::CreateSource(const char *id, OBSSource &newSource)
{
	return CreateSource(id, newSource, nullptr);
}

void VTOBasic::OnSourceCreated(const char *id)
{
	if (!id)
		return;
	vto_async_call(this, [this] {
		VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
		refreshDualOutputVisIcons();
	});
	logUserAddSource(id);
}

void VTOBasic::refreshDualOutputVisIcons()
{
	ui->sources->updateVisIconVisibleWhenDualoutput();
}

void VTOBasic::AddSelectRegionSource(const char *id, QRect rectSelected)
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene || !id || !rectSelected.isValid())
		return;
	const QByteArray name = uniqueSourceName(id).toUtf8();
	OBSSourceAutoRelease source = obs_source_create(id, name.constData(), nullptr, nullptr);
	if (!source)
		return;
	OnSourceCreated(id);
	add_visible_item(scene, source);
	monitor_if_default(source);
	CreatePropertiesWindow(source);
	QTimer::singleShot(0, this, [this] {
		if (QWidget *properties = getPropertiesWindow()) {
			properties->activateWindow();
			properties->setFocus(Qt::OtherFocusReason);
		}
	});
	const QString rect = QStringLiteral("QRect(%1,%2 %3x%4)")
				     .arg(rectSelected.x())
				     .arg(rectSelected.y())
				     .arg(rectSelected.width())
				     .arg(rectSelected.height());
	log_info(false, "main/source", __FILE__, __LINE__, "user selected a new region=%s", rect.toUtf8().constData());
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease region = obs_data_create();
	obs_data_set_int(region, "left", rectSelected.left());
	obs_data_set_int(region, "top", rectSelected.top());
	obs_data_set_int(region, "width", rectSelected.width());
	obs_data_set_int(region, "height", rectSelected.height());
	obs_data_set_obj(settings, "region_select", region);
	obs_source_update(source, settings);
}

void VTOBasic::DeleteSceneItem(obs_sceneitem_t *item)
{
	if (!item || !obs_sceneitem_get_source(item) || !QueryRemoveSource({OBSSceneItem(item)}))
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
