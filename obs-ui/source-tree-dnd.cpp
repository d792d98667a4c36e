// Rows of the sources list dragged inside the list: the drop moves the
// selected rows, maybe into or out of a group, and applies the new order to
// the scene in one atomic update with one undo entry.

#include "source-icon-keys.hpp"
#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "source-type-names.hpp"

#include "locale.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"
#include "log/studio-reports.hpp"
#include "scene-item-pairs.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPersistentModelIndex>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char *k_module = "main/source";
const QString k_drag_format = QStringLiteral("application/x-veltocast-source-rows");

using OrderList = std::vector<obs_sceneitem_order_info>;

// The flag lives in the item's private settings. A null group, meaning the top level of the scene,
// counts as not collapsed.
bool is_collapsed(obs_sceneitem_t *group)
{
	if (!group)
		return false;
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(group);
	return obs_data_get_bool(settings, "collapsed");
}

QString private_uuid(obs_sceneitem_t *item)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return QString::fromUtf8(obs_data_get_string(settings, "uuid"));
}

// Where an item sits: its group and whether that group is visible. An item at the top level keeps
// the defaults, null and true.
struct ParentRecord {
	obs_sceneitem_t *group = nullptr;
	bool visible = true;
};

std::unordered_map<obs_sceneitem_t *, ParentRecord> parent_records(obs_scene_t *scene)
{
	struct Walk {
		std::unordered_map<obs_sceneitem_t *, ParentRecord> records;
		ParentRecord context;
	} walk;
	// The visitor is a static function pointer so that the lambda can name itself for the
	// recursion while capturing nothing, as a C callback requires. All state travels through
	// param.
	static bool (*visit)(obs_scene_t *, obs_sceneitem_t *, void *) = [](obs_scene_t *, obs_sceneitem_t *item,
									    void *param) {
		auto &w = *static_cast<Walk *>(param);
		w.records.emplace(item, w.context);
		// The context is swapped for the group's while its children are visited and put back
		// afterwards, so later siblings are recorded under the right parent. A group found inside
		// a group is recorded but not entered.
		if (obs_sceneitem_is_group(item) && !w.context.group) {
			const ParentRecord outer = w.context;
			w.context = {item, obs_sceneitem_visible(item)};
			vto_sceneitem_group_enum_items_all(item, visit, param);
			w.context = outer;
		}
		return true;
	};
	vto_scene_enum_items_all(scene, visit, &walk);
	return std::move(walk.records);
}

// Whether the source shows up anywhere below the scene: both canvases,
// groups and nested scenes.
bool scene_contains_source(obs_scene_t *scene, obs_source_t *wanted, std::unordered_set<obs_scene_t *> &seen)
{
	// The set is shared by the whole recursion: a scene nested twice is walked once, and scenes
	// that contain each other cannot make it run forever.
	if (!scene || !seen.insert(scene).second)
		return false;
	struct Walk {
		obs_source_t *wanted;
		std::unordered_set<obs_scene_t *> *seen;
		bool found = false;
	} walk{wanted, &seen};
	static bool (*visit)(obs_scene_t *, obs_sceneitem_t *, void *) = [](obs_scene_t *, obs_sceneitem_t *item,
									    void *param) {
		auto &w = *static_cast<Walk *>(param);
		obs_source_t *source = obs_sceneitem_get_source(item);
		if (source == w.wanted) {
			w.found = true;
			return false;
		}
		if (obs_sceneitem_is_group(item))
			vto_sceneitem_group_enum_items_all(item, visit, param);
		else if (obs_scene_t *nested = obs_scene_from_source(source))
			w.found = scene_contains_source(nested, w.wanted, *w.seen);
		// Returning false ends this enumeration. A hit inside a group or a nested scene has set
		// found by now, so the outer levels stop as well.
		return !w.found;
	};
	vto_scene_enum_items_all(scene, visit, &walk);
	return walk.found;
}

std::vector<QString> group_type_names(obs_sceneitem_t *group)
{
	std::vector<QString> names;
	vto_sceneitem_group_enum_items_all(
		group,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			const QString name = source_icon_type_name(obs_source_get_id(obs_sceneitem_get_source(item)));
			if (!name.isEmpty())
				static_cast<std::vector<QString> *>(param)->push_back(name);
			return true;
		},
		&names);
	return names;
}

// libobs rebuilds the scene's item lists from the order list alone: an item
// the list misses is unlinked from its scene, and one listed twice breaks the
// list. Missing twins go right under their partner (both share the private
// "uuid"); any other missing item stays at the bottom of its parent.
void keep_every_item(obs_scene_t *scene, OrderList &order)
{
	std::unordered_set<obs_sceneitem_t *> listed;
	OrderList unique;
	unique.reserve(order.size());
	// The first occurrence of an item wins; later ones are dropped and only counted.
	for (const obs_sceneitem_order_info &entry : order)
		if (listed.insert(entry.item).second)
			unique.push_back(entry);
	const size_t duplicates = order.size() - unique.size();
	order.swap(unique);

	struct Walk {
		const std::unordered_set<obs_sceneitem_t *> *listed;
		OrderList missing;
		std::vector<obs_sceneitem_t *> groups;
		obs_sceneitem_t *group = nullptr;
	} walk{&listed};
	static bool (*visit)(obs_scene_t *, obs_sceneitem_t *, void *) = [](obs_scene_t *, obs_sceneitem_t *item,
									    void *param) {
		auto &w = *static_cast<Walk *>(param);
		if (!w.listed->count(item))
			w.missing.push_back({w.group, item});
		if (!w.group && obs_sceneitem_is_group(item))
			w.groups.push_back(item);
		return true;
	};
	obs_scene_enum_items(scene, visit, &walk);
	// Groups are walked after the scene, with walk.group naming the parent to record. While it is
	// set the visitor adds nothing to groups, which this loop is iterating over.
	for (obs_sceneitem_t *group : walk.groups) {
		walk.group = group;
		obs_sceneitem_group_enum_items(group, visit, &walk);
	}
	if (walk.missing.empty() && !duplicates)
		return;

	// Only listed items that are not vertical can be partners, keyed by their uuid. Should two
	// share one, emplace keeps the first.
	std::unordered_map<std::string, obs_sceneitem_t *> partners;
	for (const obs_sceneitem_order_info &entry : order) {
		if (vto_is_vertical_sceneitem(entry.item))
			continue;
		const QString uuid = private_uuid(entry.item);
		if (!uuid.isEmpty())
			partners.emplace(uuid.toStdString(), entry.item);
	}
	std::unordered_map<obs_sceneitem_t *, std::vector<obs_sceneitem_t *>> under, groupBottom;
	std::vector<obs_sceneitem_t *> sceneBottom;
	for (const obs_sceneitem_order_info &missing : walk.missing) {
		const QString uuid = vto_is_vertical_sceneitem(missing.item) ? private_uuid(missing.item) : QString();
		const auto partner = uuid.isEmpty() ? partners.end() : partners.find(uuid.toStdString());
		if (partner != partners.end())
			under[partner->second].push_back(missing.item);
		else if (missing.group)
			groupBottom[missing.group].push_back(missing.item);
		else
			sceneBottom.push_back(missing.item);
	}

	OrderList complete;
	complete.reserve(order.size() + walk.missing.size());
	// The order list runs from bottom to top, so what is pushed earlier lies lower. A group's
	// missing children follow its own entry directly, ahead of its listed children: with G and C
	// listed and M missing from G, the result is G, M, C, and M is at the bottom.
	auto push = [&](obs_sceneitem_t *group, obs_sceneitem_t *item) {
		complete.push_back({group, item});
		if (auto children = groupBottom.find(item); children != groupBottom.end())
			for (obs_sceneitem_t *child : children->second)
				complete.push_back({item, child});
	};
	for (obs_sceneitem_t *item : sceneBottom)
		push(nullptr, item);
	for (const obs_sceneitem_order_info &entry : order) {
		// The twin takes its partner's group and is pushed just before it, which places it
		// directly underneath.
		if (auto twins = under.find(entry.item); twins != under.end())
			for (obs_sceneitem_t *twin : twins->second)
				complete.push_back({entry.group, twin});
		push(entry.group, entry.item);
	}
	order.swap(complete);
	log_info(false, k_module, __FILE__, __LINE__,
		 "The drop's order list missed %zu items and repeated %zu; kept each once", walk.missing.size(),
		 duplicates);
}

// What dropEvent hands to apply_drop_order. The rows are the model's, already moved; firstRow to
// lastRow is the block of dropped rows, inclusive, and 0 to -1 when nothing was moved. It lives on
// dropEvent's stack, as the atomic update runs its callback before returning.
struct OrderStep {
	const QList<OBSSceneItem> *rows;
	obs_sceneitem_t *dropGroup;
	bool hasGroups;
	int firstRow;
	int lastRow;
};

// Turns the rows, listed top to bottom, into the bottom-to-top list libobs takes, by inserting
// each at the front. A group's entry is held back until its last child row has passed, so it ends
// up before its children. Rows A, G, C in G, B become B, G, C, A.
void apply_drop_order(void *data, obs_scene_t *scene)
{
	const auto &step = *static_cast<OrderStep *>(data);
	OrderList order;
	obs_sceneitem_t *lastGroup = nullptr;

	// Writes the entry of a group whose rows are done. Children of a collapsed group have no rows,
	// so they are read from the scene first, or the order would lose them.
	auto close = [&](obs_sceneitem_t *group) {
		if (is_collapsed(group)) {
			// Vertical children come back with their partners below.
			struct Children {
				OrderList *order;
				obs_sceneitem_t *group;
				size_t at = 0;
			} children{&order, group};
			obs_sceneitem_group_enum_items(
				group,
				[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
					auto &c = *static_cast<Children *>(param);
					if (vto_is_vertical_sceneitem(item))
						return true;
					// The running position keeps the children in the order of the enumeration,
					// ahead of what is listed already. An item X just dropped onto collapsed G
					// holding c1 and c2 gives G, c1, c2, X, so X becomes the topmost child.
					c.order->insert(c.order->begin() + static_cast<ptrdiff_t>(c.at++),
							{c.group, item});
					return true;
				},
				&children);
		}
		order.insert(order.begin(), {nullptr, group});
	};

	for (int i = 0; i < step.rows->size(); ++i) {
		obs_sceneitem_t *item = step.rows->at(i);
		if (obs_sceneitem_is_group(item)) {
			if (lastGroup)
				close(lastGroup);
			lastGroup = item;
			continue;
		}
		// Dropped rows take the drop's group, or none when it is null; other rows keep the group
		// they have in the scene. When the selection holds groups, their children move along and
		// must keep their parent, so every row does.
		obs_sceneitem_t *group = !step.hasGroups && i >= step.firstRow && i <= step.lastRow
						 ? step.dropGroup
						 : obs_sceneitem_get_group(scene, item);
		if (lastGroup && lastGroup != group)
			close(lastGroup);
		lastGroup = group;
		order.insert(order.begin(), {group, item});
	}
	if (lastGroup)
		close(lastGroup);

	// The completeness pass comes last because its result has to hold for the very list that
	// libobs receives.
	order = SceneItemPairs::instance()->reorderWithTwins(scene, order);
	keep_every_item(scene, order);
	if (!order.empty())
		obs_scene_reorder_items2(scene, order.data(), order.size());
}

} // namespace

// ---- the model's share ----

QMimeData *SourceTreeModel::mimeData(const QModelIndexList &indexes) const
{
	QMimeData *data = QAbstractListModel::mimeData(indexes);
	if (data && ownerView)
		data->setData(k_drag_format, ownerView->DragMarker());
	return data;
}

// The target is a gap, counted before the move: to = 4 puts the row in front of the present row 4.
// Taking row 1 out first shifts that gap, so it lands at index 3. Moving to the gap on either side
// of the row changes nothing and returns early, since beginMoveRows refuses such a move.
void SourceTreeModel::MoveItemRow(int from, int to)
{
	const int target = to > from ? to - 1 : to;
	if (from < 0 || from >= items.size() || target == from || to < 0 || to > items.size())
		return;
	beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
	items.move(from, target);
	endMoveRows();
}

// Both ends are inclusive and cut to the list; an empty range such as 0 to -1 removes nothing.
void SourceTreeModel::RemoveItemRows(int first, int last)
{
	first = std::max(first, 0);
	last = std::min(last, static_cast<int>(items.size()) - 1);
	if (first > last)
		return;
	beginRemoveRows(QModelIndex(), first, last);
	items.remove(first, last - first + 1);
	endRemoveRows();
}

// ---- the view ----

QByteArray SourceTree::DragMarker() const
{
	// The address tells apart the lists of one process, and the process id tells apart equal
	// addresses in two processes.
	return QByteArray::number(static_cast<qlonglong>(getpid())) + ':' +
	       QByteArray::number(reinterpret_cast<quintptr>(this));
}

bool SourceTree::IsOwnDrag(const QDropEvent *event) const
{
	if (event->source() == this)
		return true;
	const QMimeData *data = event->mimeData();
	return data && data->hasFormat(k_drag_format) && data->data(k_drag_format) == DragMarker();
}

QAbstractItemView::DropIndicatorPosition SourceTree::DropIndicatorAt(const QPoint &pos) const
{
	const QModelIndex index = indexAt(pos);
	if (!index.isValid())
		return OnViewport;
	const QRect rect = visualRect(index);
	// Qt's own rule: a margin band at each edge, the middle drops onto the row.
	const int margin = std::clamp(qRound(qreal(rect.height()) / 5.5), 2, 12);
	DropIndicatorPosition position = OnViewport;
	if (pos.y() - rect.top() < margin)
		position = AboveItem;
	else if (rect.bottom() - pos.y() < margin)
		position = BelowItem;
	else if (rect.contains(pos, true))
		position = OnItem;
	// A row that takes no drops has no middle zone: its upper half means above it, its lower half
	// below it.
	if (position == OnItem && !(model()->flags(index) & Qt::ItemIsDropEnabled))
		position = pos.y() < rect.center().y() ? AboveItem : BelowItem;
	return position;
}

bool SourceTree::SelectionHasGroups() const
{
	const QModelIndexList selected = selectionModel()->selectedIndexes();
	return std::any_of(selected.begin(), selected.end(), [this](const QModelIndex &index) {
		return obs_sceneitem_is_group(stm->ItemAt(index.row()));
	});
}

// Translates a position into the gap where rows go in and the group they would join. In a list of
// five, above row 2 is gap 2, on or below row 2 is gap 3, and the empty space under the rows is
// gap 5. Fails for an empty list.
bool SourceTree::LocateDrop(const QPoint &pos, DropSpot &spot) const
{
	const int count = static_cast<int>(stm->items.size());
	spot.indicator = DropIndicatorAt(pos);
	const QModelIndex index = indexAt(pos);
	spot.row = index.isValid() ? index.row() : -1;
	if (spot.row < 0) {
		if (count == 0)
			return false;
		spot.row = count - 1;
		spot.indicator = BelowItem;
		spot.pastLastRow = true;
	}
	OBSSceneAutoRelease scene = CurrentSceneRef();
	spot.dropItem = stm->items[spot.row];
	spot.group = obs_sceneitem_is_group(spot.dropItem)
			     ? spot.dropItem
			     : OBSSceneItem(obs_sceneitem_get_group(scene, spot.dropItem));
	// Above a group's own row is still outside that group, and the space under the last row is the
	// top level even if that row is a child.
	if ((spot.indicator == AboveItem && obs_sceneitem_is_group(spot.dropItem)) || spot.pastLastRow)
		spot.group = nullptr;
	spot.insertRow = spot.indicator == AboveItem ? spot.row : spot.row + 1;
	return spot.insertRow >= 0 && spot.insertRow <= count;
}

bool SourceTree::FindDropGroup(const QPoint &pos, OBSSceneItem &group) const
{
	DropSpot spot;
	if (!LocateDrop(pos, spot))
		return false;
	group = spot.group;
	// Groups cannot be nested, so a selection with groups keeps the target group only if the gap
	// is truly inside it. With rows G, C1, C2, A, a drop below C2 is gap 3; A is not in G, so the
	// drop lands after the group at the top level.
	if (group && SelectionHasGroups()) {
		OBSSceneAutoRelease scene = CurrentSceneRef();
		OBSSceneItem below = stm->ItemAt(spot.insertRow);
		if (!below || obs_sceneitem_get_group(scene, below) != group.Get())
			group = nullptr;
	}
	return true;
}

// A scene may not enter a group that it contains itself, directly or through other scenes, as the
// group would then contain itself. An item without a source or id is refused.
bool SourceTree::CanEnterGroup(obs_sceneitem_t *item, obs_sceneitem_t *group)
{
	obs_source_t *groupSource = obs_sceneitem_get_source(group);
	if (!groupSource)
		return true;
	obs_source_t *source = obs_sceneitem_get_source(item);
	const char *id = source ? obs_source_get_id(source) : nullptr;
	if (!id)
		return false;
	if (strcmp(id, "scene") != 0)
		return true;
	std::unordered_set<obs_scene_t *> seen;
	return !scene_contains_source(obs_scene_from_source(source), groupSource, seen);
}

// Only a change of parent can be refused; moves within the same parent pass. Leaving or entering a
// hidden group is refused, and with dual output on so is any move into or out of a group.
bool SourceTree::IsDropAllowed(obs_sceneitem_t *group, const QList<OBSSceneItem> &items) const
{
	OBSSceneAutoRelease scene = CurrentSceneRef();
	const auto records = parent_records(scene);
	const bool dual = vto_is_dual_output_on();
	for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
		if (index.row() < 0 || index.row() >= items.size())
			continue;
		obs_sceneitem_t *item = items[index.row()];
		const auto found = records.find(item);
		const ParentRecord parent = found == records.end() ? ParentRecord{} : found->second;
		if (parent.group == group)
			continue;
		if (parent.group && (!parent.visible || dual))
			return false;
		if (group && (!obs_sceneitem_visible(group) || dual || !CanEnterGroup(item, group)))
			return false;
	}
	return true;
}

// Compares the indicator with the middle of the row's widget. For a widget from y 100 and 30 high
// the middle is 115, so an "above" at y 120 is wrong. A drop onto the row is never wrong.
bool SourceTree::IndicatorOnWrongHalf(const QDropEvent *event, int row, DropIndicatorPosition indicator) const
{
	SourceTreeItem *widget = RowWidget(row);
	if (!widget)
		return false;
	const int top = widget->mapTo(viewport(), QPoint(0, 0)).y();
	const int mid = top + widget->height() / 2;
	const int y = event->position().toPoint().y();
	return (indicator == AboveItem && y > mid) || (indicator == BelowItem && y < mid);
}

void SourceTree::ClearDropHighlight()
{
	if (dropHighlightWidget) {
		for (int i = 0; i < stm->items.size(); ++i) {
			// The stored pointer is only compared with the widgets of present rows and never
			// followed, since its row may have been removed in the meantime.
			if (MadeRowWidget(i) == dropHighlightWidget) {
				MadeRowWidget(i)->ShowDropLine(0);
				break;
			}
		}
	}
	dropHighlightWidget = nullptr;
}

void SourceTree::dragEnterEvent(QDragEnterEvent *event)
{
	const bool own = IsOwnDrag(event);
	if (own)
		ClearDropHighlight();
	QAbstractItemView::dragEnterEvent(event);
	// Qt's view takes only drags of a QDrag it started itself; one that
	// carries this list's marker is this list's too.
	if (own && !event->isAccepted() && (event->possibleActions() & Qt::MoveAction)) {
		event->setDropAction(Qt::MoveAction);
		event->accept();
	}
}

void SourceTree::dragLeaveEvent(QDragLeaveEvent *event)
{
	ClearDropHighlight();
	QListView::dragLeaveEvent(event);
}

void SourceTree::dragMoveEvent(QDragMoveEvent *event)
{
	const QPoint pos = event->position().toPoint();
	OBSSceneItem group;
	if (IsOwnDrag(event) && !stm->items.isEmpty() && FindDropGroup(pos, group)) {
		if (!IsDropAllowed(group, stm->items)) {
			ClearDropHighlight();
			// The base class may accept the event, so the refusal has to come after it.
			QListView::dragMoveEvent(event);
			event->ignore();
			return;
		}
		DropIndicatorPosition indicator = DropIndicatorAt(pos);
		const QModelIndex index = indexAt(pos);
		int row = index.isValid() ? index.row() : -1;
		if (row < 0) {
			row = static_cast<int>(stm->items.size()) - 1;
			indicator = BelowItem;
		} else if (IndicatorOnWrongHalf(event, row, indicator)) {
			// The line drawn last stays where it is until the pointer and the indicator agree.
			QListView::dragMoveEvent(event);
			return;
		}
		SourceTreeItem *widget = RowWidget(row);
		if (widget != dropHighlightWidget) {
			ClearDropHighlight();
			dropHighlightWidget = widget;
		}
		if (widget) {
			if (indicator == AboveItem)
				widget->ShowDropLine(1);
			else if (indicator == OnItem || indicator == BelowItem)
				widget->ShowDropLine(2);
		}
	}
	QListView::dragMoveEvent(event);
}

// The order of steps matters: the drop is checked before anything changes, the undo state is
// saved, the rows are moved, the scene is reordered from those rows, and only then is the redo
// state saved.
void SourceTree::dropEvent(QDropEvent *event)
{
	if (!IsOwnDrag(event)) {
		QListView::dropEvent(event);
		return;
	}
	ClearDropHighlight();
	OBSBasic *main = MainWindow();
	OBSSceneAutoRelease scene = CurrentSceneRef();
	DropSpot spot;
	if (!scene || !LocateDrop(event->position().toPoint(), spot)) {
		QListView::dropEvent(event);
		return;
	}
	QModelIndexList indexes = selectionModel()->selectedIndexes();
	OBSSceneItem dropGroup = spot.group;
	const bool hasGroups = SelectionHasGroups();
	if (hasGroups) {
		OBSSceneItem below = stm->ItemAt(spot.insertRow);
		if (!below || obs_sceneitem_get_group(scene, below) != dropGroup.Get())
			dropGroup = nullptr;
	}
	const bool dropOnCollapsed = is_collapsed(dropGroup);

	if (!IsDropAllowed(dropGroup, stm->items)) {
		log_info(false, k_module, __FILE__, __LINE__, "There is an invalid drag in dropEvent");
		QListView::dropEvent(event);
		return;
	}
	if (dropGroup && hasGroups) {
		QListView::dropEvent(event);
		return;
	}
	const std::vector<QString> typesBefore = dropGroup ? group_type_names(dropGroup) : std::vector<QString>();

	// Groups whose contents may change are saved along with the scene: those that selected rows
	// sit in and the one they enter. Undo and redo are given the same list.
	std::vector<obs_source_t *> sources;
	for (const QModelIndex &index : indexes) {
		obs_scene_t *holder = obs_sceneitem_get_scene(stm->ItemAt(index.row()));
		if (holder && holder != scene.Get())
			sources.push_back(obs_scene_get_source(holder));
	}
	if (dropGroup)
		sources.push_back(obs_sceneitem_get_source(dropGroup));
	OBSDataAutoRelease undo = main ? main->BackupScene(scene, &sources) : nullptr;

	// Selected children are dropped, and each selected group then brings along all its child rows.
	// Both loops run backwards so that removals and insertions do not shift entries still to be
	// visited.
	if (hasGroups) {
		for (int i = static_cast<int>(indexes.size()) - 1; i >= 0; --i)
			if (obs_sceneitem_get_scene(stm->ItemAt(indexes[i].row())) != scene.Get())
				indexes.removeAt(i);
		for (int i = static_cast<int>(indexes.size()) - 1; i >= 0; --i) {
			obs_sceneitem_t *group = stm->ItemAt(indexes[i].row());
			if (!obs_sceneitem_is_group(group))
				continue;
			for (int row = static_cast<int>(stm->items.size()) - 1; row >= 0; --row)
				if (obs_sceneitem_get_group(scene, stm->items[row]) == group)
					indexes.insert(i + 1, stm->index(row, 0));
		}
	}

	// Persistent indexes follow their rows through every move. With rows A to E, A and D selected
	// and gap 2, A moves first and gives B A C D E; the next gap is then 3 - 1 = 2, and D gives B
	// A D C E. The moved rows always end as one block, here rows 1 to 2.
	std::vector<QPersistentModelIndex> moved(indexes.begin(), indexes.end());
	std::sort(moved.begin(), moved.end());
	int r = spot.insertRow;
	for (const QPersistentModelIndex &index : moved) {
		stm->MoveItemRow(index.row(), r);
		r = index.row() + 1;
	}
	std::sort(moved.begin(), moved.end());
	const int firstRow = moved.empty() ? 0 : moved.front().row();
	const int lastRow = moved.empty() ? -1 : moved.back().row();

	applyingDropOrder = true;
	OrderStep step{&stm->items, dropGroup, hasGroups, firstRow, lastRow};
	obs_scene_atomic_update(scene, apply_drop_order, &step);
	applyingDropOrder = false;

	if (main) {
		OBSDataAutoRelease redo = main->BackupScene(scene, &sources);
		const QString sceneName = QString::fromUtf8(obs_source_get_name(obs_scene_get_source(scene)));
		main->CreateSceneUndoRedoAction(lookup_text("Undo.ReorderSources").arg(sceneName, 0, QLatin1Char(' ')),
						undo, redo);
	}

	// Rows dropped into a collapsed group must vanish from the list like its other children. This
	// waits until the scene is updated, because the new order is read from these rows.
	if (dropOnCollapsed)
		stm->RemoveItemRows(firstRow, lastRow);

	RefreshRowWidgets(true);
	// Qt's views delete the dragged rows when a drag ends as a move. The rows are already in
	// place, so the drop is reported as a copy.
	event->setDropAction(Qt::CopyAction);
	event->accept();

	if (dropGroup) {
		const std::vector<QString> typesAfter = group_type_names(dropGroup);
		// An unchanged count means the drop only reordered the group's own children, and nothing
		// is reported.
		if (typesAfter.size() != typesBefore.size())
			report_group_items_added(typesAfter);
	}

	emit itemsReorder();
	QListView::dropEvent(event);
}
