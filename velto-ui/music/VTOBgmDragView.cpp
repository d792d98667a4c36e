/*
 * Shows the play list and turns mouse and drag events into signals, while the rows themselves live
 * in the model. Callers address a row by number, by index or by song, and lookups by song go
 * through Matches. A reorder starts with the point and index noted on the press; the move handler
 * turns them into dragRow and runs the drag, the drag handlers keep dropIndex and its marker up to
 * date, and the drop works out the target row and emits RowChanged. Dropped files take a separate
 * path and end in AudioFileDraggedIn.
 */
#include "VTOBgmDragView.h"

#include "VTOBgmItemDelegate.h"
#include "VTOBgmItemViewModel.h"
#include "music/VTOBgmSharedStore.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Marks a drag as one of the list's own rows; the enter, move and drop handlers all test for it.
constexpr const char *k_row_format = "bgmItem";
// Upper and lower part of a 70 px row.
constexpr int k_indicator_split = 35;

} // namespace

VTOBgmDragView::VTOBgmDragView(QWidget *parent) : QListView(parent), model(new VTOBgmItemViewModel(this))
{
	setModel(model);
	// Moves now arrive with no button held too, which is why mouseMoveEvent checks the buttons
	// itself.
	setMouseTracking(true);
	setAcceptDrops(true);
	setProperty("showHandCursor", true);
	InitDelegate();
}

QString VTOBgmDragView::CoverCacheDir()
{
	// The user's own cache, not the shared temporary folder another user could hold.
	const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
	// Names the folder without making it. With no cache location the result stays empty, instead
	// of becoming a relative "musicImages" under the working directory.
	return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("musicImages"));
}

void VTOBgmDragView::InitDelegate()
{
	QAbstractItemDelegate *previous = itemDelegate();
	auto *delegate = new VTOBgmItemDelegate(this, font(), this);
	// The delete signal carries a copy of the row's data, while the double click passes on the
	// index itself.
	connect(delegate, &VTOBgmItemDelegate::delBtnClicked, this,
		[this](const QModelIndex &index) { emit DelButtonClickedSignal(GetData(index), false); });
	connect(delegate, &VTOBgmItemDelegate::doubleClicked, this,
		[this](const QModelIndex &index) { emit MouseDoublePressedSignal(index); });
	setItemDelegate(delegate);
	// A view does not own its delegate, so the replaced one must be disposed of here or each
	// SetData would leave one behind. Deleting it later lets a delegate that is still emitting a
	// signal finish first.
	if (previous && previous->parent() == this)
		previous->deleteLater();
}

int VTOBgmDragView::Count() const
{
	return model->Count();
}

void VTOBgmDragView::RemoveCachedCover(const VTOBgmItemData &data)
{
	// The path comes from the scene collection: only a cover the dock put
	// in its own cache is ours to delete.
	if (data.cover_path.isEmpty() || !data.is_local_file)
		return;
	const QFileInfo cover(data.cover_path);
	// The canonical path is empty for a folder that does not exist, and then nothing is deleted.
	const QString dir = QFileInfo(CoverCacheDir()).canonicalFilePath();
	if (dir.isEmpty() || !cover.exists() || !cover.isFile() || cover.isSymLink())
		return;
	// Both sides are resolved before comparing, so links and ".." cannot make another folder look
	// like the cache. The file must lie directly in the folder: a cover in a subfolder of it is
	// kept.
	if (QFileInfo(cover.canonicalPath()).canonicalFilePath() != dir)
		return;
	QFile::remove(cover.canonicalFilePath());
}

void VTOBgmDragView::Clear()
{
	// The covers go first, because their paths are known only from the rows.
	for (const VTOBgmItemData &data : model->GetData())
		RemoveCachedCover(data);
	model->Clear();
}

bool VTOBgmDragView::ExistUrl(const QString &url) const
{
	// Each row is compared by the address that belongs to its own duration type.
	for (const VTOBgmItemData &data : model->GetData())
		if (data.url(data.duration_type) == url)
			return true;
	return false;
}

QList<VTOBgmItemData> VTOBgmDragView::GetData() const
{
	return model->GetData();
}

VTOBgmItemData VTOBgmDragView::GetData(int row) const
{
	return model->Get(row);
}

VTOBgmItemData VTOBgmDragView::GetData(const QModelIndex &index) const
{
	return model->Get(index);
}

VTOBgmItemData VTOBgmDragView::GetCurrent() const
{
	for (const VTOBgmItemData &data : model->GetData())
		if (data.is_current)
			return data;
	// With no current song the caller gets a default-constructed item; GetCurrentRow tells the two
	// cases apart with -1.
	return {};
}

int VTOBgmDragView::GetCurrentRow() const
{
	const QList<VTOBgmItemData> rows = model->GetData();
	for (int i = 0; i < rows.size(); ++i)
		if (rows[i].is_current)
			return i;
	return -1;
}

QModelIndex VTOBgmDragView::GetIndex(int row) const
{
	return model->index(row, 0);
}

int VTOBgmDragView::GetRow(const VTOBgmItemData &data) const
{
	// Returns the first match only, so a song listed twice gives its upper row, whereas SetCurrent
	// marks both.
	const QList<VTOBgmItemData> rows = model->GetData();
	for (int i = 0; i < rows.size(); ++i)
		if (Matches(rows[i], data))
			return i;
	return -1;
}

void VTOBgmDragView::InsertFront(const QList<VTOBgmItemData> &list)
{
	model->InsertFront(list);
}

void VTOBgmDragView::Remove(const VTOBgmItemData &data)
{
	model->Remove(data.url(data.duration_type), data.duration_type);
	RemoveCachedCover(data);
}

void VTOBgmDragView::SetCurrent(const VTOBgmItemData &data)
{
	// Works on a copy of the list and writes each row back through SetRowData. With three rows and
	// a match in the second, rows 0 and 2 lose the mark and row 1 takes over data.
	QList<VTOBgmItemData> rows = model->GetData();
	for (int i = 0; i < rows.size(); ++i) {
		VTOBgmItemData row = rows[i];
		if (Matches(row, data)) {
			row = data;
			// Set after the copy, since data may arrive with its own flag off.
			row.is_current = true;
			// A hidden view is not scrolled here; showEvent does it once the view appears.
			if (isVisible())
				scrollTo(GetIndex(i), QAbstractItemView::EnsureVisible);
		} else {
			row.is_current = false;
		}
		SetRowData(i, row);
	}
}

void VTOBgmDragView::SetMediaStatus(int row, MediaStatus status)
{
	const QModelIndex index = GetIndex(row);
	model->setData(index, QVariant::fromValue(status), VTOBgmItemViewModel::MediaStatusRole);
	if (index.isValid())
		update(index);
}

void VTOBgmDragView::SetRowData(int row, const VTOBgmItemData &data)
{
	model->setData(model->index(row, 0), QVariant::fromValue(data), VTOBgmItemViewModel::BgmItemDataRole);
}

void VTOBgmDragView::SetRowData(const QModelIndex &index, const VTOBgmItemData &data)
{
	SetRowData(index.row(), data);
}

void VTOBgmDragView::SetRowValue(int row, const QVariant &value, int role)
{
	model->setData(model->index(row, 0), value, role);
}

void VTOBgmDragView::SetData(const QList<VTOBgmItemData> &list)
{
	model->SetData(list);
	// Runs on each refill; InitDelegate retires the delegate before it, so they do not pile up.
	InitDelegate();
	for (int i = 0; i < list.size(); ++i)
		SetRowData(i, list[i]);
}

void VTOBgmDragView::SetDropIndicator(const QModelIndex &index, DropIndicator indicator)
{
	// Lets callers pass dropIndex unchecked: it is invalid before the first drag, and a persistent
	// index also turns invalid when its row is removed.
	if (!index.isValid())
		return;
	model->setData(index, QVariant::fromValue(indicator), VTOBgmItemViewModel::DropIndicatorRole);
	update(index);
}

void VTOBgmDragView::mousePressEvent(QMouseEvent *event)
{
	if (event->button() == Qt::LeftButton) {
		startPos = event->position().toPoint();
		// Kept as a persistent index, so it still points at the pressed row if others are inserted
		// before the drag begins.
		pressIndex = indexAt(startPos);
	}
	QListView::mousePressEvent(event);
}

void VTOBgmDragView::RunDrag(QDrag *drag)
{
	// Move has to be among the offered actions because the drag handlers switch to it; copy is
	// just the default.
	drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void VTOBgmDragView::mouseMoveEvent(QMouseEvent *event)
{
	const QPoint position = event->position().toPoint();
	// Small movements stay a click. With a start distance of 10, a move by (6, 4) adds up to 10
	// and does nothing, while (6, 5) starts the drag.
	if (event->buttons().testFlag(Qt::LeftButton) &&
	    (position - startPos).manhattanLength() > QApplication::startDragDistance()) {
		// Must be set before RunDrag, which returns only when the drag is over: dropEvent runs
		// inside that call and reads dragRow, not the number in the mime data.
		dragRow = pressIndex.isValid() ? pressIndex.row() : -1;
		auto *drag = new QDrag(this);
		auto *mime = new QMimeData;
		mime->setData(k_row_format, QByteArray::number(dragRow));
		drag->setMimeData(mime);
		const QPixmap image = viewport()->grab(visualRect(indexAt(position)));
		drag->setPixmap(image);
		drag->setHotSpot(QPoint(startPos.x(), image.height() / 2));
		RunDrag(drag);
		drag->deleteLater();
	}
	QListView::mouseMoveEvent(event);
}

void VTOBgmDragView::dragEnterEvent(QDragEnterEvent *event)
{
	const QMimeData *mime = event->mimeData();
	if (mime->hasUrls()) {
		if (HasSupportedAudioFile(mime->urls()))
			event->acceptProposedAction();
		else
			event->ignore();
	} else if (mime->hasFormat(k_row_format)) {
		// The proposed action would be the default copy, so a row drag sets move and accepts that
		// instead.
		event->setDropAction(Qt::MoveAction);
		event->accept();
	} else {
		event->ignore();
	}
}

void VTOBgmDragView::dragMoveEvent(QDragMoveEvent *event)
{
	const QMimeData *mime = event->mimeData();
	if (mime->hasFormat(k_row_format)) {
		// Clear the old marker before dropIndex changes, or the row just left would keep its line.
		SetDropIndicator(dropIndex, DropIndicator::NoIndicator);
		const QPoint position = event->position().toPoint();
		int row = indexAt(position).row();
		// Below the last row there is no index and row is -1, so the last row stands in. With
		// three 70 px rows and the pointer at y = 250, row becomes 2 with its top at 140, and 110
		// px down means the line goes below it.
		if (row == -1 || row > Count()) {
			row = Count() - 1;
			dropIndex = GetIndex(row);
		} else {
			dropIndex = indexAt(position);
		}
		const int top = visualRect(GetIndex(row)).top();
		SetDropIndicator(dropIndex, position.y() - top <= k_indicator_split ? DropIndicator::AboveItem
										    : DropIndicator::BelowItem);
		viewport()->update();
		event->setDropAction(Qt::MoveAction);
		QListView::dragMoveEvent(event);
		// Accepted after the base call, which may leave the event ignored.
		event->accept();
	} else if (mime->hasUrls()) {
		event->setDropAction(Qt::MoveAction);
		QListView::dragMoveEvent(event);
		event->accept();
	} else {
		QListView::dragMoveEvent(event);
		event->ignore();
	}
}

void VTOBgmDragView::dragLeaveEvent(QDragLeaveEvent *event)
{
	viewport()->update();
	// The drag may leave without a drop, so the last marker has to be removed here.
	SetDropIndicator(dropIndex, DropIndicator::NoIndicator);
	QListView::dragLeaveEvent(event);
}

void VTOBgmDragView::dropEvent(QDropEvent *event)
{
	QListView::dropEvent(event);
	const QMimeData *mime = event->mimeData();
	if (mime->hasUrls()) {
		QStringList paths;
		for (const QUrl &url : mime->urls()) {
			const QString path = url.toLocalFile();
			// A URL that is not a local file has an empty path and is dropped from the list.
			if (!path.isEmpty() && QFileInfo::exists(path) && IsSupportedAudioFile(path))
				paths.append(path);
		}
		// Emitted even when no file passed the checks, so receivers must cope with an empty list.
		emit AudioFileDraggedIn(paths);
		return;
	}
	if (!mime->hasFormat(k_row_format))
		return;
	event->setDropAction(Qt::MoveAction);
	event->accept();
	const QPoint position = event->position().toPoint();
	int dest = indexAt(position).row();
	if (dest == -1 || dest > Count())
		dest = Count() - 1;
	const int offset = position.y() - visualRect(GetIndex(dest)).top();
	// dest becomes the row the song will have after the move. Of five rows, dragging row 1 onto
	// the upper half of row 3 gives 2, since taking row 1 out shifts the rest up; dragging row 3
	// onto the lower half of row 1 also gives 2.
	if (offset < k_indicator_split) {
		if (dragRow < dest && dest > 0)
			--dest;
	} else if (dragRow > dest && dest < Count() - 1) {
		++dest;
	}
	// Both numbers can be equal, as when row 1 is dropped on the upper half of row 2.
	emit RowChanged(dragRow, dest);
	SetDropIndicator(dropIndex, DropIndicator::NoIndicator);
}

void VTOBgmDragView::showEvent(QShowEvent *event)
{
	const int current = GetCurrentRow();
	if (current >= 0) {
		// After the show has laid the rows out; skipped once the view is gone.
		QPointer<VTOBgmDragView> self(this);
		QTimer::singleShot(0, this, [self, current] {
			// The list may have become shorter between the show and this call, so the row is
			// checked again.
			if (self && current < self->Count())
				self->scrollTo(self->GetIndex(current), QAbstractItemView::EnsureVisible);
		});
	}
	QListView::showEvent(event);
}
