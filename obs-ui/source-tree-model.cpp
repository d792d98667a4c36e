/*
 * Keeps a flat list of scene items in step with libobs and serves it to the view as rows. The
 * static handlers run on whichever thread emits the signal, so they only filter, take a reference
 * and queue the rest to the model's own thread, where the row is looked up afresh. SceneChanged
 * rebuilds the whole list and its row widgets, while smaller changes go through Qt's begin and end
 * calls around an edit of items. Inserts, removals and resets lead to ListenToScenes, which brings
 * the signal connections and the locked set of listed addresses back in line with items.
 */
#include "source-tree-model.hpp"

#include "source-label.hpp"
#include "source-tree-item.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"
#include "scene-item-pairs.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QHash>
#include <QItemSelectionModel>

namespace {
// Runs once at load. Qt can queue a signal between threads only when it knows the argument types
// by name.
const int registered_types = [] {
	qRegisterMetaType<OBSSceneItem>("OBSSceneItem");
	qRegisterMetaType<OBSScene>("OBSScene");
	qRegisterMetaType<QList<OBSSceneItem>>("QList<OBSSceneItem>");
	return 0;
}();

// A flag that was never stored reads as false, so a new group counts as expanded and as not
// flagged.
bool private_bool(obs_sceneitem_t *item, const char *name)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return obs_data_get_bool(settings, name);
}

// Fills the pair for DualGroupSelected and stops at the first unselected child. With three
// children of which the second is unselected, two calls leave {true, false}.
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
	// These signals fire after items has changed, so the slot sees the new list. Moves need no
	// such call: they change the order, not which items or scenes are listed.
	connect(this, &QAbstractItemModel::rowsInserted, this, &SourceTreeModel::ListenToScenes);
	connect(this, &QAbstractItemModel::rowsRemoved, this, &SourceTreeModel::ListenToScenes);
	connect(this, &QAbstractItemModel::modelReset, this, &SourceTreeModel::ListenToScenes);
}

SourceTreeModel::~SourceTreeModel()
{
	// The exit event may have removed the callback already and lowered the flag.
	if (eventCallbackOn)
		obs_frontend_remove_event_callback(&SourceTreeModel::OnFrontendEvent, this);
	// Each disconnect waits for a handler under way, so none runs afterwards.
	itemSignals.clear();
	reorderSignals.clear();
}

// Builds the new connection maps beside the old ones, moves over what is still valid, connects the
// rest and lets go of what is left.
void SourceTreeModel::ListenToScenes()
{
	std::set<obs_source_t *> scenes;
	std::unordered_set<const void *> listed;
	for (const OBSSceneItem &item : items) {
		listed.insert(item.Get());
		// An item already taken from its scene has none.
		if (obs_scene_t *holder = obs_sceneitem_get_scene(item))
			scenes.insert(obs_scene_get_source(holder));
	}
	{
		// Handlers on other threads read this set, so it is built outside the lock and only
		// swapped in under it.
		std::lock_guard lock(listedLock);
		listedItems = std::move(listed);
	}
	std::map<obs_source_t *, Listening> heard;
	for (obs_source_t *scene : scenes) {
		if (auto known = itemSignals.find(scene);
		    known != itemSignals.end() && obs_weak_source_references_source(known->second.scene, scene)) {
			// The whole entry moves across, so its connections stay up and no signal is lost
			// between a disconnect and a new connect.
			heard.insert(itemSignals.extract(known));
			continue;
		}
		Listening &listening = heard[scene];
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(scene);
		listening.scene = weak.Get();
		signal_handler_t *handler = obs_source_get_signal_handler(scene);
		listening.connections.emplace_back(handler, "remove", &SourceTreeModel::OnItemRemoved, this);
		listening.connections.emplace_back(handler, "item_remove", &SourceTreeModel::OnItemRemoved, this);
		listening.connections.emplace_back(handler, "item_visible", &SourceTreeModel::OnItemVisible, this);
		listening.connections.emplace_back(handler, "item_locked", &SourceTreeModel::OnItemLocked, this);
		listening.connections.emplace_back(handler, "item_select", &SourceTreeModel::OnItemSelect, this);
		listening.connections.emplace_back(handler, "item_deselect", &SourceTreeModel::OnItemDeselect, this);
	}
	// After the swap heard holds the scenes that are no longer listed, and clearing it disconnects
	// them.
	itemSignals.swap(heard);
	heard.clear();

	// A change of order inside a group is signalled by the group's own source, not by the scene
	// around it. Two rows may share one group source, which is connected once.
	std::map<obs_source_t *, Listening> groups;
	for (const OBSSceneItem &item : items) {
		if (!obs_sceneitem_is_group(item))
			continue;
		obs_source_t *group = obs_sceneitem_get_source(item);
		if (groups.count(group))
			continue;
		if (auto known = reorderSignals.find(group);
		    known != reorderSignals.end() && obs_weak_source_references_source(known->second.scene, group)) {
			groups.insert(reorderSignals.extract(known));
			continue;
		}
		Listening &listening = groups[group];
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(group);
		listening.scene = weak.Get();
		listening.connections.emplace_back(obs_source_get_signal_handler(group), "reorder",
						   &SourceTreeModel::OnGroupReorder, this);
	}
	reorderSignals.swap(groups);
}

// Compares addresses and never looks into the item, so any pointer may be asked about. The answer
// can be outdated when the queued call runs, so the UI side searches the rows again.
bool SourceTreeModel::WasListed(const void *item) const
{
	std::lock_guard lock(listedLock);
	return listedItems.count(item) > 0;
}

// Returns null when the item is not listed, when its widget has not been made, or when the widget
// at that row still holds another item.
SourceTreeItem *SourceTreeModel::MadeRowOf(obs_sceneitem_t *item) const
{
	for (int i = 0; i < items.size(); ++i)
		if (items[i].Get() == item)
			if (SourceTreeItem *row = ownerView->MadeRowWidget(i); row && row->GetSceneItem().Get() == item)
				return row;
	return nullptr;
}

// The window is fetched when the call runs, not when it is posted, so one that is gone by then is
// simply skipped.
void SourceTreeModel::RefreshMainWindowLater()
{
	SourceTree *view = ownerView;
	vto_async_call(this, [view] {
		if (OBSBasic *main = view->MainWindow()) {
			main->UpdateContextBarDeferred(false);
			main->RefreshEditMenu();
		}
	});
}

void SourceTreeModel::OnItemRemoved(void *data, calldata_t *params)
{
	auto *model = static_cast<SourceTreeModel *>(data);
	auto *item = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	// This handler serves two signals. The scene's own "remove" names a source but no item, and
	// that pointer is passed on purely as an address to compare.
	if (!item) {
		const void *scene = calldata_ptr(params, "source");
		QMetaObject::invokeMethod(
			model, [model, scene] { model->SceneRemoved(scene); }, Qt::QueuedConnection);
		return;
	}
	if (!model->WasListed(item))
		return;
	// The signal's scene is not looked at again: when a grouping is undone,
	// a group's inner scene can be freed while its items are still
	// reported. The list names the scene it shows.
	OBSSceneItem held = item;
	QMetaObject::invokeMethod(
		model, [model, held] { model->ItemRemoved(held); }, Qt::QueuedConnection);
}

// The row is cleared first because MadeRowOf finds it through items, which Remove is about to
// shorten.
void SourceTreeModel::ItemRemoved(const OBSSceneItem &item)
{
	if (SourceTreeItem *row = MadeRowOf(item)) {
		row->NameLabel()->DisconnectSourceSignals();
		row->Clear();
	}
	OBSSceneAutoRelease shown = ownerView->CurrentSceneRef();
	ownerView->Remove(item, OBSScene(shown.Get()));
}

// Clears the widgets of the scene's rows but takes no row out of the model. The scene address is
// compared, never followed.
void SourceTreeModel::SceneRemoved(const void *scene)
{
	for (int i = 0; i < items.size(); ++i) {
		if (obs_scene_get_source(obs_sceneitem_get_scene(items[i])) != scene)
			continue;
		if (SourceTreeItem *row = ownerView->MadeRowWidget(i))
			row->Clear();
	}
}

void SourceTreeModel::OnItemVisible(void *data, calldata_t *params)
{
	auto *model = static_cast<SourceTreeModel *>(data);
	auto *item = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	const bool visible = calldata_bool(params, "visible");
	// The signal may come with the scene locked (a twin is added and hidden
	// under the lock): finding the twin takes the engine's source list, the
	// reverse of the graphics thread's order, and deadlocked. The list looks
	// on its own thread.
	if (item && (model->WasListed(item) || vto_is_vertical_sceneitem(item))) {
		// ListScene leaves vertical items out, so they are let through by their kind and matched
		// to a row later. The held reference keeps the item alive until the queued call has run.
		OBSSceneItem held = item;
		QMetaObject::invokeMethod(
			model, [model, held, visible] { model->ItemVisible(held, visible); }, Qt::QueuedConnection);
	}
}

// A listed item reports to its own row, or to the view when that row has no widget yet. A vertical
// item is not listed, so it is compared with the twin of each made row and changes that row's
// vertical state.
void SourceTreeModel::ItemVisible(const OBSSceneItem &item, bool visible)
{
	bool told = false;
	for (int i = 0; i < items.size(); ++i) {
		SourceTreeItem *row = ownerView->MadeRowWidget(i);
		obs_sceneitem_t *own = row ? row->GetSceneItem().Get() : nullptr;
		if (items[i].Get() == item.Get() && !told) {
			told = true;
			if (row && own == item.Get())
				row->HorVisibilityChanged(visible);
			else
				ownerView->OnVisibleItemChanged(item, visible);
		} else if (own && vto_is_vertical_sceneitem(item)) {
			OBSSceneItem twin = SceneItemPairs::instance()->getMappedSceneItem(own);
			if (twin && twin.Get() == item.Get())
				row->VerVisibilityChanged(visible);
		}
	}
}

void SourceTreeModel::OnItemLocked(void *data, calldata_t *params)
{
	auto *model = static_cast<SourceTreeModel *>(data);
	auto *item = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	if (!item || !model->WasListed(item))
		return;
	OBSSceneItem held = item;
	const bool locked = calldata_bool(params, "locked");
	QMetaObject::invokeMethod(
		model, [model, held, locked] { model->ItemLocked(held, locked); }, Qt::QueuedConnection);
}

// Without a widget there is no row to update, but the edit menu is still refreshed. An item that
// left the list in the meantime does nothing.
void SourceTreeModel::ItemLocked(const OBSSceneItem &item, bool locked)
{
	if (SourceTreeItem *row = MadeRowOf(item))
		row->LockedChanged(locked);
	else if (Contains(item))
		if (OBSBasic *main = ownerView->MainWindow())
			main->RefreshEditMenu();
}

void SourceTreeModel::OnItemSelect(void *data, calldata_t *params)
{
	auto *model = static_cast<SourceTreeModel *>(data);
	auto *item = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	if (item && (model->WasListed(item) || vto_is_vertical_sceneitem(item))) {
		OBSSceneItem held = item;
		QMetaObject::invokeMethod(
			model, [model, held] { model->ItemSelected(held, true); }, Qt::QueuedConnection);
	}
}

void SourceTreeModel::OnItemDeselect(void *data, calldata_t *params)
{
	auto *model = static_cast<SourceTreeModel *>(data);
	auto *item = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	if (item && (model->WasListed(item) || vto_is_vertical_sceneitem(item))) {
		OBSSceneItem held = item;
		QMetaObject::invokeMethod(
			model, [model, held] { model->ItemSelected(held, false); }, Qt::QueuedConnection);
	}
}

// A listed item passes through the first block. A vertical one goes on to the row of its
// horizontal partner.
void SourceTreeModel::ItemSelected(const OBSSceneItem &item, bool select)
{
	if (Contains(item)) {
		ownerView->SelectItem(item, select);
		RefreshMainWindowLater();
	}
	if (!vto_is_vertical_sceneitem(item))
		return;
	ownerView->SelectItem(item, select);
	OBSSceneItem hor = SceneItemPairs::instance()->getHorizontalSceneItem(item);
	// The row stands for both canvases: when the vertical item is deselected while the horizontal
	// one is still selected, the result is true and the row stays marked.
	if (SourceTreeItem *row = hor ? MadeRowOf(hor) : nullptr)
		row->MarkSelected(select || obs_sceneitem_selected(row->GetSceneItem()), item, true);
	RefreshMainWindowLater();
}

void SourceTreeModel::OnGroupReorder(void *data, calldata_t *)
{
	auto *model = static_cast<SourceTreeModel *>(data);
	QMetaObject::invokeMethod(
		model, [model] { model->ownerView->ReorderItems(); }, Qt::QueuedConnection);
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
	// Clear drops the item references before the program goes down. The callback is removed here,
	// and the flag keeps the destructor from removing it again.
	case OBS_FRONTEND_EVENT_EXIT:
		model->Clear();
		obs_frontend_remove_event_callback(&SourceTreeModel::OnFrontendEvent, model);
		model->eventCallbackOn = false;
		break;
	// References kept beyond this event would hold sources of the collection that is being
	// unloaded.
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP:
		model->Clear();
		break;
	default:
		break;
	}
}

// Enumeration runs bottom to top and each item is prepended, so the list ends up top first. A
// group's children are prepended before the group itself, which puts the group above them. Items
// A, G with children c1 and c2, then B give B, G, c2, c1, A. Returning true for a skipped item
// lets the enumeration go on.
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

// A list has no nested rows, so a valid parent reports zero.
int SourceTreeModel::rowCount(const QModelIndex &parent) const
{
	return parent.isValid() ? 0 : static_cast<int>(items.size());
}

// Only the accessible text comes from the model, since the row widgets show everything else.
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
	// An invalid index stands for the space outside the rows, and a drop must be possible there
	// too.
	if (!index.isValid() || items.isEmpty())
		return QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
	if (index.row() >= items.size())
		return {};
	obs_sceneitem_t *item = items[index.row()];
	if (!vto_is_alive(item)) {
		// insert reports true only the first time an address is added, which limits the warning to
		// one per item. Without flags the row can be neither selected nor dragged.
		if (reportedDeadItems.insert(item).second)
			log_warn(false, "main/source", __FILE__, __LINE__, "There was invalid sceneitem existed.");
		return {};
	}
	Qt::ItemFlags result = QAbstractListModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
	// Only a group accepts a drop onto itself. Other rows take drops between them.
	if (obs_sceneitem_is_group(item))
		result |= Qt::ItemIsDropEnabled;
	return result;
}

// An unset shownScene matches no scene, so after Clear the answer is false.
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
		// A row without a widget is fine, as it is made on demand. A widget that holds another
		// item means the rows cannot be kept.
		SourceTreeItem *row = ownerView->MadeRowWidget(i);
		if (row && row->GetSceneItem().Get() != items[i].Get())
			return false;
	}
	return true;
}

void SourceTreeModel::SceneChanged(bool keepRows)
{
	OBSSceneAutoRelease scene = ownerView->CurrentSceneRef();
	ownerView->GroupNamingRebuilt(scene);
	// Must be worked out before shownScene is overwritten below.
	const bool sameScene = scene && obs_weak_source_references_source(shownScene, obs_scene_get_source(scene));
	QHash<obs_sceneitem_t *, SourceTreeItem *> kept;
	// The widgets are taken out before the reset, because a Qt item view drops its index widgets
	// when its model is reset.
	if (keepRows && sameScene)
		kept = ownerView->TakeRowWidgets();
	OBSWeakSourceAutoRelease shown = scene ? obs_source_get_weak_source(obs_scene_get_source(scene)) : nullptr;
	shownScene = shown.Get();

	beginResetModel();
	items = ListScene(scene);
	// A freed item's address can be used again, and an old entry would then silence the report for
	// a new item.
	ForgetDeadReports();
	endResetModel();

	// No refresh is asked for here, since the row widgets are rebuilt on the next line.
	RecheckHasGroups(false);
	ownerView->RebuildRowWidgets(std::move(kept));

	const bool dual = vto_is_dual_output_on();
	for (int i = 0; i < items.size(); ++i) {
		obs_sceneitem_t *item = items[i];
		bool select = obs_sceneitem_selected(item);
		SourceTreeItem *row = ownerView->MadeRowWidget(i);
		if (dual)
			select = SourceTreeItem::ResolveSelectedFor(item, select);
		// In dual output a group's selection comes from its flag and its children, not from
		// libobs' state of the group item.
		if (dual && obs_sceneitem_is_group(item)) {
			select = DualGroupSelected(item);
			if (row)
				row->MarkSelected(select || obs_sceneitem_selected(item), OBSSceneItem(item), true);
		}
		// The list may have become shorter by the time this runs, so the row number is checked
		// again.
		vto_async_call(this, [this, i, select] {
			if (i >= items.size() || !ownerView->selectionModel())
				return;
			ownerView->selectionModel()->select(index(i, 0), select ? QItemSelectionModel::Select
										: QItemSelectionModel::Deselect);
		});
	}
}

// An empty group leaves the first value false and is never selected. A flagged group with one of
// its two children unselected is not selected either.
bool SourceTreeModel::DualGroupSelected(obs_sceneitem_t *group)
{
	std::pair<bool, bool> state{false, true};
	vto_sceneitem_group_enum_items_all(group, collect_selected, &state);
	return private_bool(group, "groupSelectedWithDualOutput") && state.first && state.second;
}

// Turns the old order into the new one by moving runs of rows, so widgets and selection survive. A
// different number of items is no mere reorder and leads to a rebuild.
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
		// The first row that differs is looked up in the new order. If it is not there, an item
		// was exchanged and the list is rebuilt.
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

		// Qt wants the destination as a row number from before the move. Going from A B C D to C D
		// A B gives old 0, moved 2 and count 2, so rows 0 to 1 go before row 4. The loop then
		// takes row 0 to row 3 twice.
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
	// With no shown scene, the next SceneChanged keeps no old widgets.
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
	// A group may bring child rows and change hasGroups, so the list is rebuilt instead of gaining
	// one row.
	if (obs_sceneitem_is_group(item)) {
		SceneChanged();
		// In dual output the group keeps its transform: the vertical layer gives each canvas its own group box.
		return;
	}
	// A rebuild may have listed the item already, and a second row for it must not appear.
	if (Contains(item))
		return;
	// Its row is made when it comes into view or is asked for: a collection
	// loaded item by item makes only the rows it shows.
	beginInsertRows(QModelIndex(), 0, 0);
	items.prepend(OBSSceneItem(item));
	endInsertRows();
}

void SourceTreeModel::Remove(obs_sceneitem_t *item)
{
	const int first = RowOf(item);
	if (first < 0)
		return;
	int last = first;
	const bool group = obs_sceneitem_is_group(item);
	// An expanded group's children follow it directly and share its inner scene. A group at row 2
	// with three children removes rows 2 to 5, a collapsed one just its own.
	if (group) {
		obs_scene_t *inner = obs_sceneitem_group_get_scene(item);
		while (last + 1 < items.size() && obs_sceneitem_get_scene(items[last + 1]) == inner)
			++last;
	}
	// Sent while the rows are still listed, so a directly connected receiver can still look them
	// up.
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

// Rows are refreshed only when the answer flips. SceneChanged passes false because it rebuilds
// them anyway.
void SourceTreeModel::RecheckHasGroups(bool update)
{
	const bool had = hasGroups;
	hasGroups = std::any_of(items.begin(), items.end(),
				[](const OBSSceneItem &item) { return obs_sceneitem_is_group(item); });
	if (update && had != hasGroups)
		ownerView->RefreshRowWidgets(true);
}

// Expects the children not to be listed yet. A group at row 4 with three children gets rows 5 to
// 7, and ListScene already delivers them top first.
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

// Finds the children by their inner scene. The group's own row lies in the outer scene and stays.
// The children are removed as one block, which relies on them being next to each other.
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
