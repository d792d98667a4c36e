// Groups in the sources list: making a group from the selected rows or an
// empty one, taking groups apart, expanding and collapsing a group's rows,
// and the undo entries of grouping, which wait for the new group's name.

#include "engine-helpers.hpp"
#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include "locale.hpp"
#include "window-basic-main.hpp"

#include "music/VTOBgmItemList.h"
#include "scene-item-pairs.hpp"

#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>

#include <obs.hpp>

#include <QItemSelectionModel>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

void set_private_bool(obs_sceneitem_t *item, const char *name, bool value)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	obs_data_set_bool(settings, name, value);
}

// The window and scene a change of the selected rows edits; no window when
// there is nothing to edit.
std::pair<OBSBasic *, OBSSceneAutoRelease> edited_scene(SourceTree *view, const QModelIndexList &indices)
{
	if (indices.isEmpty())
		return {nullptr, nullptr};
	OBSBasic *main = view->MainWindow();
	OBSSceneAutoRelease scene = view->CurrentSceneRef();
	if (!main || !scene)
		return {nullptr, nullptr};
	return {main, std::move(scene)};
}

} // namespace

void SourceTreeItem::ExpandClicked(bool checked)
{
	if (!sceneitem)
		return;
	set_private_bool(sceneitem, "collapsed", checked);
	if (checked)
		tree->GetStm()->RemoveGroupChildRows(sceneitem);
	else
		tree->GetStm()->InsertGroupChildRows(sceneitem);
}

// ---- the model ----

QString SourceTreeModel::NewGroupName()
{
	QString name = lookup_text("Group");
	for (int n = 2;; ++n) {
		OBSSourceAutoRelease existing = obs_get_source_by_name(name.toUtf8().constData());
		if (!existing)
			return name;
		name = lookup_text("Basic.Main.Group").arg(n);
	}
}

void SourceTreeModel::AddGroup()
{
	OBSSceneAutoRelease scene = ownerView->CurrentSceneRef();
	if (!scene)
		return;
	const QString name = NewGroupName();
	obs_sceneitem_t *group = obs_scene_add_group(scene, name.toUtf8().constData());
	if (!group)
		return;

	beginInsertRows(QModelIndex(), 0, 0);
	items.prepend(OBSSceneItem(group));
	endInsertRows();
	ownerView->RowWidget(0);
	RecheckHasGroups(true);

	QMetaObject::invokeMethod(ownerView, "Edit", Qt::QueuedConnection, Q_ARG(int, 0));
}

void SourceTreeModel::GroupSelectedItems(QModelIndexList indices)
{
	auto [main, scene] = edited_scene(ownerView, indices);
	if (!main)
		return;
	// A second grouping before the first was named: the first keeps its
	// entry, and the undo stack is suspended once at a time.
	if (ownerView->IsGroupNamingPending())
		ownerView->AbandonGroupNaming();

	const QString name = NewGroupName();
	const bool dual = vto_is_dual_output_on();
	SceneItemPairs *pairs = SceneItemPairs::instance();

	// Lowest row on screen first, each followed by its twin.
	std::vector<obs_sceneitem_t *> list;
	QList<OBSSceneItem> held;
	for (auto index = indices.crbegin(); index != indices.crend(); ++index) {
		OBSSceneItem item = ItemAt(index->row());
		if (!item)
			continue;
		list.push_back(item);
		held << item;
		if (!dual)
			continue;
		if (OBSSceneItem twin = pairs->getMappedSceneItem(item)) {
			list.push_back(twin);
			held << twin;
		}
	}
	if (list.empty())
		return;

	OBSDataAutoRelease before = main->BackupScene(scene);
	obs_sceneitem_t *group = obs_scene_insert_group(scene, name.toUtf8().constData(), list.data(), list.size());
	if (!group)
		return;

	obs_scene_t *inner = obs_group_from_source(obs_sceneitem_get_source(group));
	for (obs_sceneitem_t *item : list)
		vto_obs_sceneitem_move_hotkeys(inner, item);

	main->UndoStack().suspend();
	ownerView->BeginGroupNaming(before, scene, group);

	if (dual) {
		set_private_bool(group, "groupSelectedWithDualOutput", true);
		pairs->moveItemMappings(source_name(obs_scene_get_source(scene)), name, held);
		for (obs_sceneitem_t *item : list)
			obs_sceneitem_select(item, true);
		hasGroups = true;
		ownerView->RefreshRowWidgets(true);
		obs_sceneitem_select(group, false);
		pairs->refreshCurrentSceneMapping();
	} else {
		for (obs_sceneitem_t *item : list)
			obs_sceneitem_select(item, false);
		hasGroups = true;
		ownerView->RefreshRowWidgets(true);
		obs_sceneitem_select(group, true);
	}

	QMetaObject::invokeMethod(ownerView, "NewGroupEdit", Qt::QueuedConnection, Q_ARG(int, indices.first().row()));
}

void SourceTreeModel::UngroupSelectedGroups(QModelIndexList indices)
{
	auto [main, scene] = edited_scene(ownerView, indices);
	if (!main)
		return;
	OBSDataAutoRelease before = main->BackupScene(scene);
	SceneItemPairs *pairs = SceneItemPairs::instance();

	// Rows are looked up first: what a group's ungrouping does to the list
	// must not move the rows still to come.
	QList<OBSSceneItem> picked;
	for (auto index = indices.crbegin(); index != indices.crend(); ++index)
		if (OBSSceneItem item = ItemAt(index->row()))
			picked << item;

	for (const OBSSceneItem &item : picked) {
		if (obs_sceneitem_is_group(item)) {
			QList<OBSSceneItem> music;
			vto_sceneitem_group_enum_items_all(
				item,
				[](obs_scene_t *, obs_sceneitem_t *child, void *param) {
					const char *id = obs_source_get_id(obs_sceneitem_get_source(child));
					if (id && std::strcmp(id, VTOBgmItemList::sourceId) == 0)
						*static_cast<QList<OBSSceneItem> *>(param) << OBSSceneItem(child);
					return true;
				},
				&music);
			if (!music.isEmpty())
				emit itemRemoves(music);
		}
		pairs->groupItemsWithDualOutput(item, true);
		vto_sceneitem_group_ungroup(item);
	}

	SceneChanged();

	OBSDataAutoRelease after = main->BackupScene(scene);
	main->CreateSceneUndoRedoAction(lookup_text("Basic.Main.Ungroup"), before, after);
}

// ---- the view ----

void SourceTree::GroupSelectedItems()
{
	vto_ui_step(false, "main/source", "Group Selected Items", "Click", __FILE__, __LINE__);
	QModelIndexList indices = selectionModel()->selectedIndexes();
	std::sort(indices.begin(), indices.end(),
		  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
	stm->GroupSelectedItems(indices);
}

void SourceTree::UngroupSelectedGroups()
{
	stm->UngroupSelectedGroups(selectionModel()->selectedIndexes());
}

void SourceTree::AddGroup()
{
	stm->AddGroup();
}

void SourceTree::BeginGroupNaming(obs_data_t *before, obs_scene_t *scene, obs_sceneitem_t *group)
{
	// The entry's text is the backup as it was made; the keys set on the
	// object later are read from it by the restore, not stored in the text.
	obs_data_get_json(before);
	obs_data_release(pendingGroupUndoData);
	obs_data_addref(before);
	pendingGroupUndoData = before;

	obs_source_t *groupSource = obs_sceneitem_get_source(group);
	OBSWeakSourceAutoRelease weakScene = obs_source_get_weak_source(obs_scene_get_source(scene));
	OBSWeakSourceAutoRelease weakGroup = obs_source_get_weak_source(groupSource);
	pendingGroupScene = weakScene.Get();
	pendingGroupSource = weakGroup.Get();
	pendingGroupName = source_name(groupSource);
}

void SourceTree::NewGroupEdit(int idx)
{
	// Already recorded: the group's scene went before its rename could open.
	if (!pendingGroupUndoData)
		return;
	// The group stands where its top-most item stood, unless a row came in
	// above it meanwhile (a vertical group twin, with dual output on).
	OBSSourceAutoRelease groupSource = obs_weak_source_get_source(pendingGroupSource);
	auto isGroupRow = [&](const OBSSceneItem &item) {
		return item && obs_sceneitem_get_source(item) == groupSource.Get() && !vto_is_vertical_sceneitem(item);
	};
	if (groupSource && !isGroupRow(stm->ItemAt(idx)))
		for (int i = 0; i < Count(); ++i)
			if (isGroupRow(stm->ItemAt(i))) {
				idx = i;
				break;
			}
	if (Edit(idx)) {
		SourceTreeItem *row = RowWidget(idx);
		pendingGroupRow = row;
		pendingGroupRowGone = connect(row, &QObject::destroyed, this, [this] { AbandonGroupNaming(); });
		return;
	}
	blog(LOG_WARNING,
	     "Uh, somehow the edit didn't process, this code should never be reached.\n"
	     "The new group's rename could not start at row %d; its grouping is recorded unnamed.",
	     idx);
	RecordGroupEntry(lookup_text("Undo.GroupItems").arg("Unknown"), nullptr, nullptr, MainWindow());
}

void SourceTree::FinishGroupNaming(const QString &typedName, obs_sceneitem_t *groupItem)
{
	if (!pendingGroupUndoData)
		return;
	RecordGroupEntry(lookup_text("Undo.GroupItems").arg(typedName), &typedName, groupItem, MainWindow());
}

void SourceTree::AbandonGroupNaming()
{
	AbandonGroupNamingWith(MainWindow());
}

void SourceTree::AbandonGroupNamingWith(OBSBasic *main)
{
	if (!pendingGroupUndoData)
		return;
	OBSSourceAutoRelease groupSource = obs_weak_source_get_source(pendingGroupSource);
	const QString name = groupSource ? source_name(groupSource) : pendingGroupName;
	OBSSourceAutoRelease sceneSource = obs_weak_source_get_source(pendingGroupScene);
	OBSSceneItemAutoRelease groupItem =
		groupSource && sceneSource
			? obs_scene_sceneitem_from_source(obs_scene_from_source(sceneSource), groupSource)
			: nullptr;
	blog(LOG_INFO, "The rename of new group '%s' ended without an answer; its grouping is recorded",
	     name.toUtf8().constData());
	RecordGroupEntry(lookup_text("Undo.GroupItems").arg(name), &name, groupItem, main);
}

void SourceTree::GroupNamingRebuilt(obs_scene_t *shown)
{
	if (!pendingGroupUndoData)
		return;
	OBSSourceAutoRelease sceneSource = obs_weak_source_get_source(pendingGroupScene);
	if (pendingGroupRow || !sceneSource || obs_scene_from_source(sceneSource) != shown)
		AbandonGroupNaming();
}

void SourceTree::RecordGroupEntry(const QString &entryName, const QString *typedName, obs_sceneitem_t *groupItem,
				  OBSBasic *main)
{
	OBSData before = pendingGroupUndoData;
	OBSSourceAutoRelease sceneSource = obs_weak_source_get_source(pendingGroupScene);
	DropGroupNamingState();
	if (!main)
		return;

	main->UndoStack().resume();
	obs_scene_t *scene = obs_scene_from_source(sceneSource);
	if (!scene)
		return;
	OBSDataAutoRelease after = main->BackupScene(scene);
	if (typedName) {
		obs_data_set_string(before, "Undo.GroupItems", typedName->toUtf8().constData());
		if (groupItem)
			if (OBSSceneItem twin = SceneItemPairs::instance()->getMappedSceneItem(groupItem)) {
				OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(twin);
				obs_data_set_string(before, "referenceSceneName",
						    obs_data_get_string(settings, "referenceSceneName"));
			}
	}
	main->CreateSceneUndoRedoAction(entryName, before, after);
}

void SourceTree::DropGroupNamingState()
{
	if (pendingGroupRowGone)
		disconnect(pendingGroupRowGone);
	pendingGroupRowGone = {};
	pendingGroupRow = nullptr;
	pendingGroupScene = nullptr;
	pendingGroupSource = nullptr;
	pendingGroupName.clear();
	obs_data_release(pendingGroupUndoData);
	pendingGroupUndoData = nullptr;
}

OBSBasic *SourceTree::OwningMainWindow() const
{
	// While the main window is being destroyed it no longer casts, and its
	// undo stack is gone: only a window still whole is used.
	for (QObject *up = parent(); up; up = up->parent())
		if (auto *main = qobject_cast<OBSBasic *>(up))
			return main;
	return parent() ? nullptr : AnyMainWindow();
}
