// The list's selection kept in step with libobs' scene-item selection and,
// with dual output, with the vertical twins. A group row stands for its
// children then: selecting it selects them in libobs, never the group.

#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include "scene-item-pairs.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace {

// Copies the members out so that callers change their selection after the enumeration has ended.
// Each entry holds a reference.
std::vector<OBSSceneItem> group_members(obs_sceneitem_t *group)
{
	std::vector<OBSSceneItem> members;
	vto_sceneitem_group_enum_items_all(
		group,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&members);
	return members;
}

bool group_flagged(obs_sceneitem_t *group)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(group);
	return obs_data_get_bool(settings, "groupSelectedWithDualOutput");
}

bool group_fully_selected(obs_sceneitem_t *group)
{
	if (!group_flagged(group))
		return false;
	const std::vector<OBSSceneItem> members = group_members(group);
	// all_of is true for an empty range, so an empty group has to be ruled out first.
	return !members.empty() && std::all_of(members.begin(), members.end(),
					       [](const OBSSceneItem &item) { return obs_sceneitem_selected(item); });
}

QItemSelectionModel::SelectionFlag flag_for(bool select)
{
	return select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
}

} // namespace

// Compares the item held by the widget, not the one in the list, so a widget that lags behind the
// list is not returned for the wrong item.
SourceTreeItem *SourceTree::FirstRowWidgetOf(obs_sceneitem_t *item) const
{
	for (int i = 0; i < stm->items.size(); ++i)
		if (SourceTreeItem *row = MadeRowWidget(i); row && row->GetSceneItem().Get() == item)
			return row;
	return nullptr;
}

// The mark goes through ResolveSelected, so in dual output a row stays marked while its twin is
// selected even if select is false.
void SourceTree::RefreshRowMark(obs_sceneitem_t *item, bool select)
{
	if (SourceTreeItem *row = FirstRowWidgetOf(item))
		row->MarkSelected(row->ResolveSelected(select), OBSSceneItem(item), true);
}

// A child lies in the inner scene of its group, whose source is also the source of the group's
// row. Comparing the two sources links child and row without searching the group.
bool SourceTree::InPressedGroup(obs_sceneitem_t *item) const
{
	obs_scene_t *holder = obs_sceneitem_get_scene(item);
	if (!holder || !obs_scene_is_group(holder))
		return false;
	obs_source_t *groupSource = obs_scene_get_source(holder);
	for (int i = 0; i < stm->items.size(); ++i) {
		SourceTreeItem *row = MadeRowWidget(i);
		if (row && row->IsPressed() && obs_sceneitem_get_source(stm->items[i]) == groupSource)
			return true;
	}
	return false;
}

// Brings the list in line with a selection made in libobs. Without dual output it marks the row
// and posts the change of the view's selection. With dual output it also finds the row through a
// twin, carries the change to the other canvas when the user caused it in the list, and unmarks
// the group of a deselected child.
void SourceTree::SelectItem(obs_sceneitem_t *item, bool select)
{
	if (!item)
		return;
	if (!vto_is_dual_output_on()) {
		int row = -1;
		for (int i = 0; i < stm->items.size() && row < 0; ++i)
			if (stm->items[i].Get() == item)
				row = i;
		if (row < 0)
			return;
		RefreshRowMark(item, select);
		const QModelIndex index = stm->index(row, 0);
		if (!index.isValid() || selectionModel()->isSelected(index) == select)
			return;
		// The list follows libobs one turn later, never inside its call,
		// and then to libobs' state of that time: a selection dropped in
		// between must not come back through the list.
		const QPersistentModelIndex later(index);
		// The persistent index follows its row through moves and becomes invalid when the row
		// goes. The item is compared as well, so that the change cannot land on another one.
		const OBSSceneItem held(item);
		vto_async_call(this, [this, later, held] {
			if (!later.isValid() || stm->ItemAt(later.row()).Get() != held.Get())
				return;
			const bool now = obs_sceneitem_selected(held);
			if (selectionModel()->isSelected(later) != now)
				selectionModel()->select(later, flag_for(now));
		});
		return;
	}

	selectingVerticalTwin = vto_is_vertical_sceneitem(item);
	int row = -1;
	for (int i = 0; i < stm->items.size() && row < 0; ++i)
		if (stm->items[i].Get() == item)
			row = i;
	// Only a vertical item is some row's twin. A twin lookup scans the
	// scene, so its partner's row is tried before every row's twin.
	if (row < 0 && selectingVerticalTwin) {
		if (OBSSceneItem partner = SceneItemPairs::instance()->getHorizontalSceneItem(item)) {
			// The pairing is checked in the other direction too, so a row counts only if its twin
			// is this very item.
			for (int i = 0; i < stm->items.size() && row < 0; ++i)
				if (stm->items[i].Get() == partner.Get() && twin_of(partner).Get() == item)
					row = i;
		}
		for (int i = 0; i < stm->items.size() && row < 0; ++i)
			if (OBSSceneItem twin = twin_of(stm->items[i]); twin && twin.Get() == item)
				row = i;
	}
	if (row < 0)
		return;
	// A row not made yet is not pressed, and reads its mark when it is made.
	SourceTreeItem *widget = MadeRowWidget(row);
	const bool pressed = widget && widget->IsPressed();
	const OBSSceneItem horizontal = stm->items[row];

	if (selectingVerticalTwin) {
		if (widget)
			widget->MarkSelected(select || obs_sceneitem_selected(horizontal), OBSSceneItem(item), true);
		if (pressed)
			obs_sceneitem_select(horizontal, select);
	} else {
		RefreshRowMark(item, select);
		// The twin follows only when the change stems from a key or a press in the list. A
		// selection made elsewhere on one canvas stays on that canvas.
		if (keyboardRangeSelect || leftButtonHeld || pressed || (pressSinceReset && !select))
			if (OBSSceneItem twin = twin_of(horizontal))
				obs_sceneitem_select(twin, select);
	}

	// The row's state is taken from the horizontal item even when the vertical one changed, and
	// the twin is then added in by ResolveSelectedFor.
	const bool state = SourceTreeItem::ResolveSelectedFor(
		horizontal, obs_sceneitem_selected(selectingVerticalTwin ? horizontal.Get() : item));

	// A group with an unselected child no longer counts as selected, so its flag and mark are
	// dropped. The other children keep their selection.
	if (!obs_sceneitem_selected(item)) {
		obs_scene_t *holder = obs_sceneitem_get_scene(item);
		OBSSceneAutoRelease current = CurrentSceneRef();
		if (holder && obs_scene_is_group(holder) && current)
			if (obs_sceneitem_t *group = obs_sceneitem_get_group(current, item))
				if (!SourceTreeModel::ListScene(obs_sceneitem_group_get_scene(group)).isEmpty())
					SelectGroupItem(group, false, false);
	}

	const QModelIndex index = stm->index(row, 0);
	if (index.isValid() && selectionModel()->isSelected(index) != state) {
		// Tells selectionChanged not to push this change back into libobs. It is set only when the
		// selection really differs, because otherwise no change would follow and the mark would
		// swallow a later one.
		skipNextSelectionChange = true;
		selectionModel()->select(index, flag_for(state));
		RefreshRowMark(selectingVerticalTwin ? horizontal.Get() : item, state);
	}
}

// Stores the flag that group_flagged and DualGroupSelected read, then marks the row. With force
// the change is not marked to be skipped, so selectionChanged handles it like one made by the
// user. A null group changes no row but still refreshes the window.
void SourceTree::SelectGroupItem(obs_sceneitem_t *group, bool select, bool force)
{
	for (int i = 0; group && i < stm->items.size(); ++i) {
		if (stm->items[i].Get() != group)
			continue;
		OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(group);
		obs_data_set_bool(settings, "groupSelectedWithDualOutput", select);
		SourceTreeItem *row = MadeRowWidget(i);
		if (row && row->GetSceneItem().Get() == group)
			row->MarkSelected(select, OBSSceneItem(group), true);
		const QModelIndex index = stm->index(i, 0);
		if (force || selectionModel()->isSelected(index) != select) {
			skipNextSelectionChange = !force;
			selectionModel()->select(index, flag_for(select));
		}
	}
	OBSBasic *main = MainWindow();
	if (main)
		main->UpdateContextBarDeferred(false);
	vto_async_call(this, [this] {
		if (OBSBasic *later = MainWindow())
			later->RefreshEditMenu();
	});
}

// Leaves early when nothing would change, so the skip mark is not left behind.
void SourceTree::SetRowSelected(int row, bool select)
{
	const QModelIndex index = stm->index(row, 0);
	if (!index.isValid() || selectionModel()->isSelected(index) == select)
		return;
	skipNextSelectionChange = true;
	selectionModel()->select(index, flag_for(select));
}

// Ends the state of a press. From here on SelectItem no longer takes a change for one the user
// made with the mouse.
void SourceTree::ResetItemWidgets()
{
	for (int i = 0; i < stm->items.size(); ++i)
		if (SourceTreeItem *row = MadeRowWidget(i))
			row->SetPressed(false);
	leftButtonHeld = false;
	pressSinceReset = false;
}

bool SourceTree::IsItemSelected(obs_sceneitem_t *item) const
{
	for (int i = 0; i < stm->items.size(); ++i)
		if (stm->items[i].Get() == item)
			return selectionModel()->isSelected(stm->index(i, 0));
	return false;
}

void SourceTree::mousePressEvent(QMouseEvent *event)
{
	if (event->button() == Qt::LeftButton)
		leftButtonHeld = true;
	const QModelIndex pressedIndex = indexAt(event->position().toPoint());
	const int pressedRow = pressedIndex.isValid() ? pressedIndex.row() : -1;
	// A press releases every other group, Ctrl or not.
	for (int i = 0; i < stm->items.size(); ++i) {
		// The pressed row must have a widget to hold its pressed state, while the others are
		// touched only if theirs exists.
		SourceTreeItem *row = i == pressedRow ? RowWidget(i) : MadeRowWidget(i);
		if (i == pressedRow) {
			pressSinceReset = true;
			if (row)
				row->SetPressed(true);
			continue;
		}
		if (row)
			row->SetPressed(false);
		if (i < stm->items.size() && obs_sceneitem_is_group(stm->items[i])) {
			const OBSSceneItem group = stm->items[i];
			obs_sceneitem_select(group, false);
			SelectGroupItem(group, false, true);
		}
	}
	pressSinceReset = true;
	// Set before the base class handles the press, since that is what changes the selection and
	// selectionChanged reads this value.
	pressOnEmptyArea = pressedRow == -1;
	if (vto_is_dual_output_on() && pressedRow >= 0) {
		// Posted so that it runs after the base class has applied the press to the selection.
		const QPersistentModelIndex pressed(pressedIndex);
		vto_async_call(this, [this, pressed] { PressFollowUp(pressed); });
	}
	QListView::mousePressEvent(event);
}

// A press that deselected the row, as with Ctrl, ends at the first check. For a group the flag is
// set and the children are selected, for another item the item and its twin.
void SourceTree::PressFollowUp(const QPersistentModelIndex &pressed)
{
	if (!pressed.isValid() || !selectionModel()->isSelected(pressed))
		return;
	const OBSSceneItem item = stm->ItemAt(pressed.row());
	if (!item)
		return;
	if (obs_sceneitem_is_group(item)) {
		SelectGroupItem(item, true, true);
		for (const OBSSceneItem &member : group_members(item))
			obs_sceneitem_select(member, true);
		return;
	}
	obs_sceneitem_select(item, true);
	if (OBSSceneItem twin = twin_of(item))
		obs_sceneitem_select(twin, true);
}

void SourceTree::mouseReleaseEvent(QMouseEvent *event)
{
	leftButtonHeld = false;
	QListView::mouseReleaseEvent(event);
}

void SourceTree::keyPressEvent(QKeyEvent *event)
{
	// Both can select many rows at once without a mouse press, and the twins should follow then
	// too.
	if ((event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_A) || event->key() == Qt::Key_Shift)
		keyboardRangeSelect = true;
	QListView::keyPressEvent(event);
}

void SourceTree::keyReleaseEvent(QKeyEvent *event)
{
	keyboardRangeSelect = false;
	QWidget::keyReleaseEvent(event);
}

// Carries a change of the view's selection into libobs, with groups translated to their children
// in dual output. SelectItem and SetRowSelected make changes that must not come back this way and
// mark them beforehand.
void SourceTree::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
	const bool dual = vto_is_dual_output_on();
	if (skipNextSelectionChange) {
		// Only dual output swallows the view's own change; without it the
		// mark must not outlive that change and eat a later one.
		skipNextSelectionChange = false;
		if (dual)
			return;
	}

	{
		// Signals of the view stay silent while libobs is updated. The base class is called after
		// this block, with signals on again.
		const QSignalBlocker blocker(this);
		std::vector<OBSSceneItem> viaGroups;
		for (const QModelIndex &index : selected.indexes()) {
			const int row = index.row();
			if (row < 0 || row >= stm->items.size())
				return;
			const OBSSceneItem item = stm->items[row];
			if (dual && obs_sceneitem_is_group(item)) {
				// Flag and children already agree, so there is nothing to pass on.
				if (group_fully_selected(item))
					continue;
				for (const OBSSceneItem &member : group_members(item)) {
					obs_sceneitem_select(member, true);
					// Remembered for the loop below. When c1 is selected and its group is clicked,
					// the same change selects the group and deselects c1, which must stay selected
					// as a member.
					viaGroups.push_back(member);
				}
				if (SourceTreeItem *widget = RowWidget(row))
					widget->SetGroupSelectedWithDualOutput(true);
				continue;
			}
			obs_sceneitem_select(item, true);
		}
		for (const QModelIndex &index : deselected.indexes()) {
			const int row = index.row();
			if (row < 0 || row >= stm->items.size())
				return;
			const OBSSceneItem item = stm->items[row];
			if (dual && obs_sceneitem_is_group(item)) {
				SourceTreeItem *widget = RowWidget(row);
				if (widget)
					widget->SetGroupSelectedWithDualOutput(false);
				// The children follow only if the group itself was pressed or the press hit the
				// empty area. When the group lost its mark because one child was deselected, the
				// others stay as they are.
				if ((widget && widget->IsPressed()) || pressOnEmptyArea)
					for (const OBSSceneItem &member : group_members(item))
						obs_sceneitem_select(member, false);
				continue;
			}
			// The view has already dropped this row, so it is selected again, and libobs keeps the
			// item selected.
			if (dual && (std::find(viaGroups.begin(), viaGroups.end(), item) != viaGroups.end() ||
				     InPressedGroup(item))) {
				SetRowSelected(row, true);
				continue;
			}
			obs_sceneitem_select(item, false);
			if (OBSSceneItem twin = twin_of(item))
				obs_sceneitem_select(twin, false);
		}
	}
	QListView::selectionChanged(selected, deselected);
}
