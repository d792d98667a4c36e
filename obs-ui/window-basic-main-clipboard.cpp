// The window's own clipboards: copied scene items pasted as references or
// duplicates, and a source whose filters are pasted onto another.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "scene-item-pairs.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-filters.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <obs-compat/obs-compat.h>

#include <QAction>
#include <QItemSelectionModel>

namespace {

void fill_half(obs_sceneitem_t *item, obs_weak_source_t *&weak, bool &visible, obs_sceneitem_crop &crop,
	       obs_transform_info &transform, obs_blending_method &method, obs_blending_type &mode)
{
	weak = obs_source_get_weak_source(obs_sceneitem_get_source(item));
	obs_sceneitem_get_info2(item, &transform);
	obs_sceneitem_get_crop(item, &crop);
	method = obs_sceneitem_get_blending_method(item);
	mode = obs_sceneitem_get_blending_mode(item);
	visible = vto_sceneitem_visible(item);
}

// paste_copied_source releases what it is given; the clipboard keeps its own.
CopiedSourceRecord shared_copy(const CopiedSourceRecord &record)
{
	CopiedSourceRecord copy = record;
	obs_weak_source_addref(copy.weakSource);
	obs_weak_source_addref(copy.verticalWeakSource);
	return copy;
}

// A removed source lives on while something still holds it; to the user it is gone.
OBSSource live_source(obs_weak_source_t *weak)
{
	OBSSourceAutoRelease source = obs_weak_source_get_source(weak);
	return source && !obs_source_removed(source) ? OBSSource(source.Get()) : OBSSource();
}

} // namespace

void OBSBasic::ClearSourceClipboard()
{
	for (CopiedSourceRecord &record : sourceClipboard) {
		obs_weak_source_release(record.weakSource);
		obs_weak_source_release(record.verticalWeakSource);
	}
	sourceClipboard.clear();
}

bool OBSBasic::HasFilterCopySource() const
{
	return live_source(filterCopySource).Get() != nullptr;
}

void OBSBasic::on_actionCopySource_triggered()
{
	ClearSourceClipboard();
	SourceTree *tree = SourceList();
	if (tree && tree->selectionModel()) {
		for (const QModelIndex &index : tree->selectionModel()->selectedIndexes()) {
			OBSSceneItem item = tree->GetStm()->ItemAt(index.row());
			if (!item)
				continue;
			CopiedSourceRecord record;
			fill_half(item, record.weakSource, record.visible, record.crop, record.transform,
				  record.blendMethod, record.blendMode);
			if (OBSSceneItem twin = SceneItemPairs::instance()->getMappedSceneItem(item))
				fill_half(twin, record.verticalWeakSource, record.verticalVisible, record.verticalCrop,
					  record.verticalTransform, record.verticalBlendMethod,
					  record.verticalBlendMode);
			sourceClipboard.push_back(record);
		}
	}
	RefreshEditMenu();
}

void OBSBasic::PasteClipboard(bool duplicate)
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene)
		return;
	OBSDataAutoRelease undo = BackupScene(scene);
	// The adds record nothing of their own: the paste is one entry.
	undoStack.suspend();
	for (auto entry = sourceClipboard.rbegin(); entry != sourceClipboard.rend(); ++entry) {
		OBSSource source = live_source(entry->weakSource);
		if (!source)
			continue;
		// A group is never referenced twice in one scene.
		if (!duplicate && obs_scene_get_group(scene, obs_source_get_name(source)))
			continue;
		paste_copied_source(this, shared_copy(*entry), duplicate);
	}
	undoStack.resume();
	OBSDataAutoRelease redo = BackupScene(scene);
	const QString name = QString::fromUtf8(obs_source_get_name(obs_scene_get_source(scene)));
	CreateSceneUndoRedoAction(lookup_text(duplicate ? "Undo.PasteSource" : "Undo.PasteSourceRef").arg(name), undo,
				  redo);
}

void OBSBasic::on_actionPasteRef_triggered()
{
	PasteClipboard(false);
}

void OBSBasic::on_actionPasteDup_triggered()
{
	PasteClipboard(true);
}

void OBSBasic::on_actionCopyFilters_triggered()
{
	OBSSceneItem item = GetCurrentSceneItem();
	if (!item)
		return;
	OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(obs_sceneitem_get_source(item));
	filterCopySource = weak.Get();
	ui->actionPasteFilters->setEnabled(true);
}

void OBSBasic::SceneCopyFilters()
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene)
		return;
	OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(obs_scene_get_source(scene));
	filterCopySource = weak.Get();
	ui->actionPasteFilters->setEnabled(true);
}

void OBSBasic::on_actionPasteFilters_triggered()
{
	OBSSceneItem item = GetCurrentSceneItem();
	if (!item)
		return;
	SourcePasteFilters(live_source(filterCopySource), obs_sceneitem_get_source(item));
}

void OBSBasic::ScenePasteFilters()
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	OBSSource source = live_source(filterCopySource);
	obs_source_t *destination = obs_scene_get_source(scene);
	if (!destination || source.Get() == destination)
		return;
	obs_source_copy_filters(destination, source);
}

void OBSBasic::SourcePasteFilters(OBSSource source, OBSSource destination)
{
	if (!destination || source.Get() == destination.Get())
		return;
	OBSDataArrayAutoRelease undoArray = obs_source_backup_filters(destination);
	obs_source_copy_filters(destination, source);
	OBSDataArrayAutoRelease redoArray = obs_source_backup_filters(destination);
	const QString text = lookup_text("Undo.Filters.Paste.Multiple")
				     .arg(QString::fromUtf8(source ? obs_source_get_name(source) : ""),
					  QString::fromUtf8(obs_source_get_name(destination)));
	CreateFilterPasteUndoRedoAction(text, destination, undoArray, redoArray);
}

void OBSBasic::CreateFilterPasteUndoRedoAction(const QString &text, obs_source_t *destination,
					       obs_data_array_t *undoArray, obs_data_array_t *redoArray)
{
	const char *uuid = obs_source_get_uuid(destination);
	auto record = [uuid](obs_data_array_t *array) {
		OBSDataAutoRelease data = obs_data_create();
		obs_data_set_array(data, "array", array);
		obs_data_set_string(data, "uuid", uuid ? uuid : "");
		return std::string(obs_data_get_json(data));
	};
	QPointer<OBSBasic> window = this;
	auto restore = [window](const std::string &json) {
		OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
		OBSSourceAutoRelease source = obs_get_source_by_uuid(obs_data_get_string(data, "uuid"));
		if (!source)
			return;
		OBSDataArrayAutoRelease array = obs_data_get_array(data, "array");
		obs_source_restore_filters(source, array);
		if (!window)
			return;
		auto *filters = qobject_cast<OBSBasicFilters *>(window->FiltersWindow());
		if (filters && filters->GetSource().Get() == source.Get())
			filters->RebuildFilterLists();
	};
	undoStack.add_action(text, restore, restore, record(undoArray), record(redoArray), false);
}
