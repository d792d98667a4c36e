#include "source-tree-model.hpp"

#include "source-tree-item.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QHash>
#include <QItemSelectionModel>

namespace {
const int registered_types = [] {
	qRegisterMetaType<OBSSceneItem>("OBSSceneItem");
	qRegisterMetaType<OBSScene>("OBSScene");
	qRegisterMetaType<QList<OBSSceneItem>>("QList<OBSSceneItem>");
	return 0;
}();

bool private_bool(obs_sceneitem_t *item, const char *name)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return obs_data_get_bool(settings, name);
}

bool collect_selected(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	auto *state = static_cast<std::pair<bool, bool> *>(param); // any, all
	state->first = true;
	if (!obs_sceneitem_selected(item)) {
		state->second = false;
		return false;
	}
	return true;
}
} // namespace

SourceTreeModel::SourceTreeModel(SourceTree *view) : QAbstractListModel(view), ownerView(view)
{
	(void)registered_types;
	obs_frontend_add_event_callback(&SourceTreeModel::OnFrontendEvent, this);
	eventCallbackOn = true;
}

SourceTreeModel::~SourceTreeModel()
{
	if (eventCallbackOn)
		obs_frontend_remove_event_callback(&SourceTreeModel::OnFrontendEvent, this);
}

void SourceTreeModel::OnFrontendEvent(obs_frontend_event event, void *data)
{
	auto *model = static_cast<SourceTreeModel *>(data);
	switch (event) {
	case OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED:
		// The window has mostly shown the scene here just before: the
		// same rows again would only be built and styled twice. Rows that
		// do not match what the window showed are not trusted at all.
		if (!model->ShowsCurrentScene())
			model->SceneChanged(false);
		break;
	case OBS_FRONTEND_EVENT_EXIT:
		model->Clear();
		obs_frontend_remove_event_callback(&SourceTreeModel::OnFrontendEvent, model);
		model->eventCallbackOn = false;
		break;
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP:
		model->Clear();
		break;
	default:
		break;
	}
}

bool SourceTreeModel::CollectItem(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	auto *list = static_cast<QList<OBSSceneItem> *>(param);
	obs_source_t *source = obs_sceneitem_get_source(item);
	if (!source || obs_source_removed(source))
		return true;
	if (obs_sceneitem_is_group(item)) {
		if (!private_bool(item, "collapsed"))
			vto_scene_enum_items_all(obs_sceneitem_group_get_scene(item), &SourceTreeModel::CollectItem,
						 param);
	} else if (vto_is_vertical_sceneitem(item)) {
		return true;
	}
	list->prepend(OBSSceneItem(item));
	return true;
}

QList<OBSSceneItem> SourceTreeModel::ListScene(obs_scene_t *scene)
{
	QList<OBSSceneItem> list;
	if (scene)
		vto_scene_enum_items_all(scene, &SourceTreeModel::CollectItem, &list);
	return list;
}

int SourceTreeModel::RowOf(obs_sceneitem_t *item) const
{
	for (int i = 0; i < items.size(); ++i)
		if (items[i].Get() == item)
			return i;
	return -1;
}

int SourceTreeModel::rowCount(const QModelIndex &parent) const
{
	return parent.isValid() ? 0 : static_cast<int>(items.size());
}

QVariant SourceTreeModel::data(const QModelIndex &index, int role) const
{
	if (role != Qt::AccessibleTextRole || items.isEmpty() || !index.isValid() || index.row() >= items.size())
		return {};
	obs_source_t *source = obs_sceneitem_get_source(items[index.row()]);
	return QString::fromUtf8(obs_source_get_name(source));
}

Qt::DropActions SourceTreeModel::supportedDropActions() const
{
	return QAbstractItemModel::supportedDropActions() | Qt::MoveAction;
}

Qt::ItemFlags SourceTreeModel::flags(const QModelIndex &index) const
{
	if (!index.isValid() || items.isEmpty())
		return QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
	if (index.row() >= items.size())
		return {};
	obs_sceneitem_t *item = items[index.row()];
	if (!vto_is_alive(item)) {
		if (reportedDeadItems.insert(item).second)
			log_warn(false, "main/source", __FILE__, __LINE__, "There was invalid sceneitem existed.");
		return {};
	}
	Qt::ItemFlags result = QAbstractListModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
	if (obs_sceneitem_is_group(item))
		result |= Qt::ItemIsDropEnabled;
	return result;
}

bool SourceTreeModel::ShowsCurrentScene() const
{
	OBSSceneAutoRelease scene = ownerView->CurrentSceneRef();
	if (!scene || !obs_weak_source_references_source(shownScene, obs_scene_get_source(scene)))
		return false;
	const QList<OBSSceneItem> listed = ListScene(scene);
	if (listed.size() != items.size())
		return false;
	for (int i = 0; i < items.size(); ++i) {
		if (listed[i].Get() != items[i].Get())
			return false;
		auto *row = qobject_cast<SourceTreeItem *>(ownerView->indexWidget(index(i, 0)));
		if (!row || row->GetSceneItem().Get() != items[i].Get())
			return false;
	}
	return true;
}

void SourceTreeModel::SceneChanged(bool keepRows)
{
	OBSSceneAutoRelease scene = ownerView->CurrentSceneRef();
	ownerView->GroupNamingRebuilt(scene);
	const bool sameScene = scene && obs_weak_source_references_source(shownScene, obs_scene_get_source(scene));
	QHash<obs_sceneitem_t *, SourceTreeItem *> kept;
	if (keepRows && sameScene)
		kept = ownerView->TakeRowWidgets();
	OBSWeakSourceAutoRelease shown = scene ? obs_source_get_weak_source(obs_scene_get_source(scene)) : nullptr;
	shownScene = shown.Get();

	beginResetModel();
	items = ListScene(scene);
	ForgetDeadReports();
	endResetModel();

	RecheckHasGroups(false);
	ownerView->RebuildRowWidgets(std::move(kept));

	const bool dual = vto_is_dual_output_on();
	for (int i = 0; i < items.size(); ++i) {
		obs_sceneitem_t *item = items[i];
		bool select = obs_sceneitem_selected(item);
		auto *row = qobject_cast<SourceTreeItem *>(ownerView->indexWidget(index(i, 0)));
		if (dual && row)
			select = row->ResolveSelected(select);
		if (dual && obs_sceneitem_is_group(item)) {
			std::pair<bool, bool> state{false, true};
			vto_sceneitem_group_enum_items_all(item, collect_selected, &state);
			select = private_bool(item, "groupSelectedWithDualOutput") && state.first && state.second;
			if (row)
				row->MarkSelected(select || obs_sceneitem_selected(item), OBSSceneItem(item), true);
		}
		vto_async_call(this, [this, i, select] {
			if (i >= items.size() || !ownerView->selectionModel())
				return;
			ownerView->selectionModel()->select(index(i, 0), select ? QItemSelectionModel::Select
										: QItemSelectionModel::Deselect);
		});
	}
}

void SourceTreeModel::ReorderItems()
{
	OBSSceneAutoRelease scene = ownerView->CurrentSceneRef();
	QList<OBSSceneItem> fresh = ListScene(scene);
	if (fresh.size() != items.size()) {
		SceneChanged();
		return;
	}
	for (;;) {
		int old = 0;
		while (old < items.size() && items[old].Get() == fresh[old].Get())
			++old;
		if (old == items.size())
			return;
		int moved = -1;
		for (int i = old + 1; i < fresh.size(); ++i) {
			if (fresh[i].Get() == items[old].Get()) {
				moved = i;
				break;
			}
		}
		if (moved < 0) {
			SceneChanged();
			return;
		}
		int count = 1;
		while (moved + count < fresh.size() && old + count < items.size() &&
		       items[old + count].Get() == fresh[moved + count].Get())
			++count;

		beginMoveRows(QModelIndex(), old, old + count - 1, QModelIndex(), moved + count);
		for (int i = 0; i < count; ++i)
			items.move(old, moved + count - 1);
		endMoveRows();
		emit itemReorder();
	}
}

void SourceTreeModel::Clear()
{
	ownerView->AbandonGroupNaming();
	shownScene = nullptr;
	beginResetModel();
	items.clear();
	ForgetDeadReports();
	endResetModel();
	hasGroups = false;
}

void SourceTreeModel::Add(obs_sceneitem_t *item)
{
	if (!item)
		return;
	if (obs_sceneitem_is_group(item)) {
		SceneChanged();
		// In dual output the group keeps its transform: the vertical layer gives each canvas its own group box.
		return;
	}
	if (Contains(item))
		return;
	beginInsertRows(QModelIndex(), 0, 0);
	items.prepend(OBSSceneItem(item));
	endInsertRows();
	ownerView->CreateRowWidget(index(0, 0), item);
}

void SourceTreeModel::Remove(obs_sceneitem_t *item)
{
	const int first = RowOf(item);
	if (first < 0)
		return;
	int last = first;
	const bool group = obs_sceneitem_is_group(item);
	if (group) {
		obs_scene_t *inner = obs_sceneitem_group_get_scene(item);
		while (last + 1 < items.size() && obs_sceneitem_get_scene(items[last + 1]) == inner)
			++last;
	}
	emit itemRemoves(items.mid(first, last - first + 1));

	beginRemoveRows(QModelIndex(), first, last);
	items.remove(first, last - first + 1);
	endRemoveRows();

	if (group)
		RecheckHasGroups(true);
	if (OBSBasic *main = ownerView->MainWindow())
		main->UpdateContextBarDeferred(false);
}

bool SourceTreeModel::Contains(obs_sceneitem_t *item) const
{
	return RowOf(item) >= 0;
}

OBSSceneItem SourceTreeModel::ItemAt(int row) const
{
	if (row < 0 || row >= items.size())
		return nullptr;
	return items[row];
}

void SourceTreeModel::RecheckHasGroups(bool update)
{
	const bool had = hasGroups;
	hasGroups = std::any_of(items.begin(), items.end(),
				[](const OBSSceneItem &item) { return obs_sceneitem_is_group(item); });
	if (update && had != hasGroups)
		ownerView->RefreshRowWidgets(true);
}

void SourceTreeModel::InsertGroupChildRows(obs_sceneitem_t *group)
{
	const int row = RowOf(group);
	if (row < 0)
		return;
	QList<OBSSceneItem> children = ListScene(obs_sceneitem_group_get_scene(group));
	if (children.isEmpty())
		return;
	beginInsertRows(QModelIndex(), row + 1, row + static_cast<int>(children.size()));
	for (int i = 0; i < children.size(); ++i)
		items.insert(row + 1 + i, children[i]);
	endInsertRows();
	ownerView->RefreshRowWidgets(false);
}

void SourceTreeModel::RemoveGroupChildRows(obs_sceneitem_t *group)
{
	obs_scene_t *inner = obs_sceneitem_group_get_scene(group);
	int first = -1;
	int last = -1;
	for (int i = 0; i < items.size(); ++i) {
		if (obs_sceneitem_get_scene(items[i]) == inner) {
			if (first < 0)
				first = i;
			last = i;
		}
	}
	if (first < 0)
		return;
	beginRemoveRows(QModelIndex(), first, last);
	items.remove(first, last - first + 1);
	endRemoveRows();
}
