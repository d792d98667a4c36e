/*
 * Shows collections as row widgets laid over a model, forwards the rows' requests to the main
 * window and reorders rows by drag and drop. The model holds the data and the widgets hold copies,
 * so each change goes to the model first and is then pushed to the widgets, either by refreshing
 * them or by building new ones. A drag starts in mouseMoveEvent, carries its source row as text,
 * marks the target with a line in dragMoveEvent and ends in dropEvent, which moves the data and
 * reports RowChanged.
 */
#include "VTOSceneCollectionListView.h"
#include "app-access.hpp"

#include "VTOSceneCollectionItem.h"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOCommonScrollBar.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Drags without this format are refused by acceptsPayload.
constexpr const char *k_mime = "sceneCollectionItem";
// The indicator's line is on top up to this many pixels below a row's top.
constexpr int k_top_zone = 20;

// Shared by all lists, so at most one row is marked at a time. A QPointer turns null when its
// widget is destroyed, which matters because rows are often replaced.
QPointer<VTOSceneCollectionItem> g_dropLineItem;

// Rows are 40 pixels high whatever the font.
class RowDelegate : public QStyledItemDelegate {
public:
	using QStyledItemDelegate::QStyledItemDelegate;
	QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
	{
		return QSize(option.rect.width(), VTOSceneCollectionListView::k_row_height);
	}
	// Draws nothing, since the index widget on top paints the whole row.
	void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
};

} // namespace

VTOSceneCollectionListView::VTOSceneCollectionListView(QWidget *parent)
	: QListView(parent), listModel(new VTOSceneCollectionModel(this)), scrollBar(new VTOCommonScrollBar(this))
{
	setModel(listModel);
	setItemDelegate(new RowDelegate(this));
	setVerticalScrollBar(scrollBar);
	setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setSelectionMode(QAbstractItemView::NoSelection);
	setMouseTracking(true);
	setAcceptDrops(true);
	viewport()->setAcceptDrops(true);
	setDragDropMode(QAbstractItemView::DragDrop);
	setUniformItemSizes(true);
	// A range with max above min means there is something to scroll. Range changes that come while
	// the application exits are not reported.
	connect(scrollBar, &QScrollBar::rangeChanged, this, [this](int min, int max) {
		if (!vto_get_app_exiting())
			emit ScrollBarShow(max > min);
	});
}

// Gives null when the row does not exist or has no widget yet, so callers test the result.
VTOSceneCollectionItem *VTOSceneCollectionListView::itemWidget(int row) const
{
	return qobject_cast<VTOSceneCollectionItem *>(indexWidget(listModel->index(row)));
}

VTOSceneCollectionItem *VTOSceneCollectionListView::DropLineItem()
{
	return g_dropLineItem.data();
}

void VTOSceneCollectionListView::SetDropEnabled(bool enabled)
{
	dropEnabled = enabled;
	setAcceptDrops(enabled);
	// Drags reach the view through its viewport, which must take them too.
	viewport()->setAcceptDrops(enabled);
}

void VTOSceneCollectionListView::setItemWidget(int row)
{
	const VTOSceneCollectionData &record = listModel->at(row);
	// Made in the viewport it is shown in: moving it there restyles it.
	auto *item = new VTOSceneCollectionItem(record.name, record.path, record.current, record.textMode, viewport());
	// The constructor does not take the delete button's state or the hover flag; SetData brings
	// them in.
	item->SetData(record);
	connect(item, &VTOSceneCollectionItem::applyClicked, this, &VTOSceneCollectionListView::OnApplyBtnClicked);
	connect(item, &VTOSceneCollectionItem::exportClicked, this, &VTOSceneCollectionListView::OnExportBtnClicked);
	connect(item, &VTOSceneCollectionItem::renameClicked, this, &VTOSceneCollectionListView::OnRenameBtnClicked);
	// Queued, so that the row's menu action handler returns before the duplication starts; the
	// other requests are handled directly within the row's emit.
	connect(item, &VTOSceneCollectionItem::duplicateClicked, this,
		&VTOSceneCollectionListView::OnDuplicateBtnClicked, Qt::QueuedConnection);
	connect(item, &VTOSceneCollectionItem::deleteClicked, this, &VTOSceneCollectionListView::OnDeleteBtnClicked);
	connect(item, &VTOSceneCollectionItem::triggerEnterEvent, this, &VTOSceneCollectionListView::OnEnverEvent);
	// Replacing an index widget deletes the old one.
	setIndexWidget(listModel->index(row), item);
}

void VTOSceneCollectionListView::CreateItemWidgets()
{
	const int count = listModel->rowCount();
	for (int row = 0; row < count; ++row) {
		// The last remaining collection cannot be deleted from its row. The flag must be in the
		// model before setItemWidget copies the record.
		listModel->at(row).delBtnDisable = count == 1;
		setItemWidget(row);
	}
}

// Refreshes the existing widgets in place, which keeps their connections and any open menu; rows
// without a widget are skipped.
void VTOSceneCollectionListView::UpdateItemWidgets()
{
	for (int row = 0; row < listModel->rowCount(); ++row) {
		if (VTOSceneCollectionItem *item = itemWidget(row))
			item->SetData(listModel->at(row));
	}
}

void VTOSceneCollectionListView::SetDatas(const VTOSceneCollectionList &list)
{
	listModel->setDatas(list);
	CreateItemWidgets();
}

void VTOSceneCollectionListView::InsertFront(const VTOSceneCollectionData &record)
{
	listModel->insertFront(record);
	// Only the new first row needs a widget; the widgets of the other rows are left alone.
	setItemWidget(0);
}

void VTOSceneCollectionListView::RemoveData(const QString &name, const QString &path)
{
	listModel->removeData(name, path);
}

void VTOSceneCollectionListView::RenameData(const QString &oldName, const QString &oldPath, const QString &newName,
					    const QString &newPath)
{
	const int row = listModel->renameData(oldName, oldPath, newName, newPath);
	// A negative row means there is no record to refresh.
	if (row < 0)
		return;
	if (VTOSceneCollectionItem *item = itemWidget(row))
		item->SetData(listModel->at(row));
}

void VTOSceneCollectionListView::MoveData(int from, int to)
{
	if (!listModel->moveData(from, to))
		return;
	// All rows get new widgets, including those outside the moved range. This also replaces the
	// row that shows the drop line.
	for (int row = 0; row < listModel->rowCount(); ++row)
		setItemWidget(row);
}

void VTOSceneCollectionListView::SetCurrentData(const QString &name, const QString &path)
{
	listModel->setCurrentData(name, path);
	UpdateItemWidgets();
}

void VTOSceneCollectionListView::OnApplyBtnClicked(const QString &name, const QString &path, bool textMode)
{
	OBSBasic *main = main_window();
	if (!main)
		return;
	main->on_actionChangeSceneCollection_triggered(name, path, textMode);
	// Repaints the rows in a later call, once the switch above has returned.
	vto_async_call(this, [this] {
		for (int row = 0; row < listModel->rowCount(); ++row) {
			if (VTOSceneCollectionItem *item = itemWidget(row))
				item->update();
		}
	});
}

void VTOSceneCollectionListView::OnExportBtnClicked(const QString &name, const QString &path)
{
	if (OBSBasic *main = main_window())
		main->on_actionExportSceneCollection_triggered_with_path(
			name, QString::fromStdString(OBSBasic::ExtractFileName(path.toStdString())), parentWidget());
}

void VTOSceneCollectionListView::OnRenameBtnClicked(const QString &name, const QString &path)
{
	if (OBSBasic *main = main_window())
		main->on_actionRenameSceneCollection_triggered(name, path);
}

void VTOSceneCollectionListView::OnDuplicateBtnClicked(const QString &name, const QString &path)
{
	if (OBSBasic *main = main_window())
		main->on_actionDupSceneCollection_triggered(name, path);
}

void VTOSceneCollectionListView::OnDeleteBtnClicked(const QString &name, const QString &path)
{
	if (OBSBasic *main = main_window())
		main->on_actionRemoveSceneCollection_triggered(name, path);
}

void VTOSceneCollectionListView::OnEnverEvent(const QString &name, const QString &path)
{
	emit TriggerEventEvent(name, path);
}

void VTOSceneCollectionListView::mousePressEvent(QMouseEvent *event)
{
	if (event->button() == Qt::LeftButton) {
		pressPos = event->position().toPoint();
		// Kept as a persistent index, so it follows its row if the model changes between press and
		// drag, and becomes invalid if the row is removed.
		pressIndex = indexAt(pressPos);
	}
	QListView::mousePressEvent(event);
}

void VTOSceneCollectionListView::mouseMoveEvent(QMouseEvent *event)
{
	const QPoint pos = event->position().toPoint();
	// A drag needs the left button held, drops enabled, a press that hit a row and enough
	// distance. The distance is the sum of both axes: at a threshold of 10, moving 4 across and 7
	// down counts as 11 and starts it.
	if (!(event->buttons() & Qt::LeftButton) || !dropEnabled || !pressIndex.isValid() ||
	    (pos - pressPos).manhattanLength() <= QApplication::startDragDistance()) {
		QListView::mouseMoveEvent(event);
		return;
	}
	dragSourceRow = pressIndex.row();
	auto *mime = new QMimeData;
	// The row travels as decimal text, which dropEvent turns back with toInt(). The drag object
	// takes ownership of the mime data.
	mime->setData(k_mime, QByteArray::number(dragSourceRow));
	auto *drag = new QDrag(this);
	drag->setMimeData(mime);
	const QModelIndex under = indexAt(pos);
	const QPixmap picture = viewport()->grab(visualRect(under.isValid() ? under : QModelIndex(pressIndex)));
	drag->setPixmap(picture);
	drag->setHotSpot(QPoint(pressPos.x(), picture.height() / 2));
	// Blocks until the drag ends, so a drop on this list runs dropEvent before this call returns.
	drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

bool VTOSceneCollectionListView::acceptsPayload(const QMimeData *mime) const
{
	return dropEnabled && mime && mime->hasFormat(k_mime);
}

// Space below the rows counts as the last row; an empty model gives -1, which callers must check.
int VTOSceneCollectionListView::targetRow(const QPoint &point) const
{
	const QModelIndex index = indexAt(point);
	return index.isValid() ? index.row() : listModel->rowCount() - 1;
}

void VTOSceneCollectionListView::dragEnterEvent(QDragEnterEvent *event)
{
	if (!acceptsPayload(event->mimeData())) {
		event->ignore();
		return;
	}
	event->setDropAction(Qt::MoveAction);
	event->accept();
}

void VTOSceneCollectionListView::dragMoveEvent(QDragMoveEvent *event)
{
	if (!acceptsPayload(event->mimeData())) {
		event->ignore();
		return;
	}
	const QPoint pos = event->position().toPoint();
	const int row = targetRow(pos);
	if (row >= 0) {
		const QRect rect = visualRect(listModel->index(row));
		// Passes a point on the row's top or bottom edge instead of the pointer position, so
		// ShowDropLine needs only to compare it with the row's centre.
		ShowDropLine(pos.y() - rect.top() <= k_top_zone ? QPoint(rect.center().x(), rect.top())
								: QPoint(rect.center().x(), rect.bottom()));
	}
	viewport()->update();
	event->setDropAction(Qt::MoveAction);
	event->accept();
}

void VTOSceneCollectionListView::ShowDropLine(const QPoint &point)
{
	const QModelIndex index = indexAt(point);
	auto *item = index.isValid() ? itemWidget(index.row()) : nullptr;
	// The old mark is cleared before the new one is set, also when the point hits no row, so no
	// line is left behind.
	if (g_dropLineItem)
		g_dropLineItem->SetDropLine(0);
	g_dropLineItem = nullptr;
	if (!item)
		return;
	const int centre = visualRect(index).center().y();
	// For a row from y = 80 to 119 the centre is 99: a point at 80 gives the top line, one at 119
	// the bottom line.
	item->SetDropLine(centre < point.y() ? 2 : 1);
	g_dropLineItem = item;
}

void VTOSceneCollectionListView::dropEvent(QDropEvent *event)
{
	if (!acceptsPayload(event->mimeData())) {
		event->ignore();
		return;
	}
	event->setDropAction(Qt::MoveAction);
	event->accept();
	const QPoint pos = event->position().toPoint();
	int f = targetRow(pos);
	// The payload names the source row: also a drop whose drag began elsewhere.
	const int s = event->mimeData()->data(k_mime).toInt();
	dragSourceRow = -1;
	const int last = listModel->rowCount() - 1;
	if (f >= 0) {
		const QRect rect = visualRect(listModel->index(f));
		// Turns the row under the pointer into the index the dragged row shall have afterwards.
		// Dragging down closes the gap left behind: row 0 dropped on the top of row 3 gets 2, on
		// its lower part 3. Dragging up does not: row 4 dropped on the top of row 1 gets 1, on its
		// lower part 2.
		if (pos.y() - rect.top() < k_top_zone) {
			if (s < f && f > 0)
				f -= 1;
		} else if (s > f && f != last) {
			f += 1;
		}
	}
	MoveData(s, f);
	// Still needed after the move, because MoveData keeps the old widgets, line included, when the
	// model declines it.
	if (g_dropLineItem)
		g_dropLineItem->SetDropLine(0);
	g_dropLineItem = nullptr;
	// Sent even if the order did not change; a row dropped on itself reports the same index twice.
	emit RowChanged(s, f);
}

void VTOSceneCollectionListView::showEvent(QShowEvent *event)
{
	QListView::showEvent(event);
	// Negative when no row is current; the list then keeps its scroll position.
	const int row = CurrentRow();
	if (row >= 0)
		scrollTo(listModel->index(row), QAbstractItemView::EnsureVisible);
}
