// The list's selection kept in step with libobs' scene-item selection.

#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include "scene-collection/VTOSceneitemMapManager.h"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QItemSelectionModel>
#include <QMouseEvent>

void SourceTree::SelectItem(obs_sceneitem_t *item, bool select)
{
	int row = -1;
	for (int i = 0; i < stm->items.size() && row < 0; ++i)
		if (stm->items[i].Get() == item)
			row = i;
	if (row < 0)
		return;
	if (SourceTreeItem *widget = RowWidget(row))
		widget->MarkSelected(widget->ResolveSelected(select), OBSSceneItem(item), true);
	// TODO(SourceTree selection): the dual-output path with vertical twins and pressed groups
	const QModelIndex index = stm->index(row, 0);
	if (!index.isValid() || selectionModel()->isSelected(index) == select)
		return;
	vto_async_call(this, [this, row, select] {
		const QModelIndex later = stm->index(row, 0);
		if (later.isValid())
			selectionModel()->select(later,
						 select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
	});
}

void SourceTree::SetRowSelected(int row, bool select)
{
	const QModelIndex index = stm->index(row, 0);
	if (!index.isValid() || selectionModel()->isSelected(index) == select)
		return;
	skipNextSelectionChange = true;
	selectionModel()->select(index, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void SourceTree::ResetItemWidgets()
{
	for (int i = 0; i < stm->items.size(); ++i)
		if (SourceTreeItem *row = RowWidget(i))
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
	pressSinceReset = true;
	const QModelIndex pressedIndex = indexAt(event->position().toPoint());
	pressOnEmptyArea = !pressedIndex.isValid();
	if (event->button() == Qt::LeftButton)
		leftButtonHeld = true;
	for (int i = 0; i < stm->items.size(); ++i)
		if (SourceTreeItem *row = RowWidget(i))
			row->SetPressed(i == pressedIndex.row());
	// TODO(SourceTree selection): the press follow-up of dual output
	QListView::mousePressEvent(event);
}

void SourceTree::mouseReleaseEvent(QMouseEvent *event)
{
	leftButtonHeld = false;
	QListView::mouseReleaseEvent(event);
}

void SourceTree::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
	if (vto_is_dual_output_on() && skipNextSelectionChange) {
		skipNextSelectionChange = false;
		QListView::selectionChanged(selected, deselected);
		return;
	}
	// TODO(SourceTree selection): groups and twins of dual output
	{
		const QSignalBlocker blocker(this);
		for (const QModelIndex &index : selected.indexes())
			if (OBSSceneItem item = stm->ItemAt(index.row()))
				obs_sceneitem_select(item, true);
		for (const QModelIndex &index : deselected.indexes())
			if (OBSSceneItem item = stm->ItemAt(index.row()))
				obs_sceneitem_select(item, false);
	}
	QListView::selectionChanged(selected, deselected);
}
