/*
 * Places the scene tiles or text rows by hand and turns drags over them into reorder calls on the
 * scene data manager. layoutItems sets each view's geometry, and realizeTiles later tests that
 * geometry to decide which views to show and give native windows and displays. Layout, moves and
 * shows of the widget all lead to that step unless it is held. For a drag, readDrag checks the
 * payload and targetCell turns a point into a row and column. These place the indicator line
 * during the drag and give the manager its source and target on a drop.
 */
#include "VTOScrollAreaContent.h"

#include "VTOGraphicsHold.h"
#include "VTOSceneDataManager.h"
#include "VTOSceneDisplay.h"

#include <libbasekit/basekit.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int k_gridLeft = 19;
constexpr int k_tileWidth = 112;
constexpr int k_tileHeight = 155;
constexpr int k_tileGap = 15;
constexpr int k_columnPitch = k_tileWidth + k_tileGap;
constexpr int k_rowHeight = 40;
constexpr int k_floatingBarWidth = 10;
// Only the first scenes draw live: each live tile costs a render per frame.
constexpr int k_liveTiles = 10;
constexpr int k_scrollEdge = 15;

bool is_grid(DisplayMethod method)
{
	return method == DisplayMethodRealTime || method == DisplayMethodThumbnail;
}

// Counts a gap after the last column too: a width of 400 gives (400 - 19) / 127 = 3 columns, 399
// gives 2. Never below 1, since layoutItems divides by the result.
int grid_columns(int width)
{
	return std::max(1, (width - k_gridLeft) / k_columnPitch);
}

} // namespace

VTOScrollAreaContent::VTOScrollAreaContent(QWidget *parent) : QWidget(parent)
{
	setAcceptDrops(true);
	setAttribute(Qt::WA_NativeWindow);
	scrollTimer.setInterval(50);
	// The step is read at each tick, so dragMoveEvent can change speed or direction without
	// reconnecting. The timer repeats every 50 ms until it is stopped.
	connect(&scrollTimer, &QTimer::timeout, this, [this] { emit DragMoving(0, scrollStep); });
}

VTOScrollAreaContent::~VTOScrollAreaContent()
{
	scrollTimer.stop();
}

int VTOScrollAreaContent::layoutItems(DisplayMethod method, bool floatingBarVisible)
{
	const bool grid = is_grid(method);
	const int columns = grid ? grid_columns(width()) : 1;
	const int rowHeight = grid ? k_tileHeight : k_rowHeight;
	const int itemWidth = grid ? k_tileWidth : width() - (floatingBarVisible ? k_floatingBarWidth : 0);

	int result = 0;
	int bottom = 0;
	const SceneEntryList entries = VTOSceneDataManager::instance()->getSceneItems();
	for (int i = 0; i < entries.size(); ++i) {
		VTOSceneItemView *view = entries[i].view;
		// A missing view still uses up its index, so its cell stays empty and the later items keep
		// their places.
		if (!view)
			continue;
		const int row = i / columns;
		const int column = i % columns;
		// With 3 columns, item 4 lands in row 1, column 1: x = 19 + 127 = 146 and y = 155.
		const int x = grid ? k_gridLeft + column * k_columnPitch : 0;
		const int y = row * rowHeight;
		view->setGeometry(x, y, itemWidth, rowHeight);
		view->setFixedHeight(rowHeight);
		view->RefreshDisplay();
		view->SetRenderFlag((method == DisplayMethodRealTime && i < k_liveTiles) ||
				    method == DisplayMethodThumbnail);
		bottom = y + rowHeight;

		if (view->GetCurrentFlag()) {
			view->OnCurrentItemChanged(true);
			// An edge is at least one row height, 40 or 155, so it cannot be mistaken for the
			// results 0 and 1. With 0 to 300 visible, a current tile in row 0 (edge 155) gives 1
			// and one in row 1 (edge 310) gives 310.
			const int edge = (row + 1) * rowHeight;
			const QRect visible = visibleRegion().boundingRect();
			result = visible.top() < edge && edge < visible.top() + visible.height() ? 1 : edge;
		}
	}
	setMinimumHeight(bottom + 1);
	realizeTilesInView();
	return result;
}

QRect VTOScrollAreaContent::viewRect() const
{
	// What the scroll area shows of us.
	const QWidget *port = parentWidget();
	// The parent's origin in our coordinates: when the content sits at y = -300, the rect starts
	// at 300. Without a parent the whole widget counts as shown.
	return port ? QRect(mapFromParent(QPoint(0, 0)), port->size()) : rect();
}

void VTOScrollAreaContent::realizeTilesInView()
{
	if (realizeHeld || !isVisible())
		return;
	realizeTiles(viewRect());
	// A row more on either side, so that a scroll does not uncover tiles
	// still without their picture: once what is in view has shown.
	if (nearRowsQueued)
		return;
	// Many moves during one scroll share a single queued call. The flag is cleared when that call
	// runs, which reads the view rect afresh and so follows wherever the scroll has got to.
	nearRowsQueued = true;
	vto_async_call(this, [this] {
		nearRowsQueued = false;
		if (!realizeHeld && isVisible())
			realizeTiles(viewRect().adjusted(0, -k_tileHeight, 0, k_tileHeight));
	});
}

void VTOScrollAreaContent::realizeTiles(const QRect &area)
{
	// Collects only views that still lack something, so repeated calls during a scroll end early.
	// Text rows need no display and count as complete once shown with native windows.
	std::vector<VTOSceneItemView *> coming;
	const SceneEntryList entries = VTOSceneDataManager::instance()->getSceneItems();
	for (const SceneEntry &entry : entries)
		if (entry.view && entry.view->geometry().intersects(area) &&
		    (entry.view->isHidden() || !entry.view->HasNativeWindows() ||
		     (entry.view->GetDisplayMethod() != DisplayMethodText && !entry.view->Display()->GetDisplay())))
			coming.push_back(entry.view);
	if (coming.empty())
		return;
	// Each display made alone waits for a frame that presents all the
	// others, and a tile's is made as soon as its window shows.
	const VTOGraphicsHold hold(coming.size() > 1);
	// Shown first, so that its window is made in place; a tile never in
	// view is never shown, and so never styled.
	for (VTOSceneItemView *view : coming) {
		view->show();
		view->EnsureNativeWindows();
	}
	for (VTOSceneItemView *view : coming)
		if (view->GetDisplayMethod() != DisplayMethodText)
			view->CreateDisplay();
}

void VTOScrollAreaContent::holdRealizing(bool held)
{
	// Releasing the hold realizes nothing by itself; the next layout, move or show does.
	realizeHeld = held;
}

void VTOScrollAreaContent::moveEvent(QMoveEvent *event)
{
	// A scroll moves us under the scroll area.
	QWidget::moveEvent(event);
	realizeTilesInView();
}

void VTOScrollAreaContent::showEvent(QShowEvent *event)
{
	QWidget::showEvent(event);
	realizeTilesInView();
}

QObject *VTOScrollAreaContent::dragOrigin(const QDropEvent *event) const
{
	return event->source();
}

std::optional<VTOScrollAreaContent::DragData> VTOScrollAreaContent::readDrag(const QDropEvent *event) const
{
	const QMimeData *mime = event->mimeData();
	if (!mime || !mime->hasFormat(QStringLiteral("sceneItem")) || !startedOnOwnItem(dragOrigin(event)))
		return std::nullopt;
	// The sizes are divided by: anything but four whole numbers with a
	// positive size is not one of our tiles' drags.
	const QStringList fields = QString::fromUtf8(mime->data(QStringLiteral("sceneItem"))).split(QLatin1Char(':'));
	if (fields.size() != 4)
		return std::nullopt;
	int values[4] = {};
	for (int i = 0; i < 4; ++i) {
		bool ok = false;
		values[i] = fields[i].toInt(&ok);
		if (!ok)
			return std::nullopt;
	}
	// The payload order is width, height, x, y: "112:155:200:170" is a 112 by 155 tile dragged
	// from the point (200, 170).
	DragData drag{values[0], values[1], values[2], values[3], false};
	if (drag.w <= 0 || drag.h <= 0)
		return std::nullopt;
	drag.grid = QString::fromUtf8(mime->data(QStringLiteral("gridMode"))).toInt() < DisplayMethodText;
	return drag;
}

bool VTOScrollAreaContent::startedOnOwnItem(const QObject *origin) const
{
	// A tile hands its drag to the list it sits in, so that the drag
	// outlives a tile the drop deletes: that list is the origin then.
	if (origin == this)
		return true;
	// The origin may be a widget nested inside a tile, so the search climbs to the nearest tile
	// and asks whether that one is our direct child. A null origin ends as false.
	for (const QObject *object = origin; object; object = object->parent()) {
		if (qobject_cast<const VTOSceneItemView *>(object))
			return object->parent() == this;
	}
	return false;
}

VTOScrollAreaContent::Cell VTOScrollAreaContent::targetCell(int x, int y, const DragData &drag) const
{
	const int left = drag.grid ? k_gridLeft : 0;
	const int gap = drag.grid ? k_tileGap : 0;
	// For a 112 by 155 tile, the point (160, 170) gives row 170 / 155 = 1 and column 141 / 127 =
	// 1. Points in the left margin truncate to column 0. readDrag has already ruled out zero
	// sizes.
	Cell cell{y / drag.h, (x - left) / (drag.w + gap)};
	const int columns = drag.grid ? std::max(1, (width() - left) / (drag.w + gap)) : 1;
	const int count = VTOSceneDataManager::instance()->getSceneCount();
	if (columns * cell.row + cell.column < count)
		return cell;
	// Past the last scene: the slot just after it.
	cell.row = count / columns;
	// With 3 columns and 4 scenes the slot is row 1, column 1. With 3 scenes it would open an
	// empty row, so it becomes row 0, column 3: the right end of the full row.
	cell.column = count % columns;
	if (cell.column == 0) {
		cell.row = std::max(0, cell.row - 1);
		cell.column = drag.grid ? columns : 0;
	}
	return cell;
}

bool VTOScrollAreaContent::lowerHalf(int y, int row, int h)
{
	// The exact middle counts as the upper half: for h = 40 and row 2, y = 100 is false and y =
	// 101 is true.
	return y - h * row > h / 2;
}

void VTOScrollAreaContent::setIndicator(const Cell &cell, int y, const DragData &drag)
{
	if (drag.grid) {
		// Centres the line in the gap before the column: column 2 of 112 wide tiles gives 224 + 19
		// + 22.5, cut to 265, between tile edges 258 and 273. Column 0 has no gap before it and
		// takes a fixed place in the margin.
		const int x = cell.column == 0
				      ? 14
				      : int(cell.column * drag.w + k_gridLeft + (cell.column - 0.5) * k_tileGap);
		const int top = cell.row * drag.h;
		// As tall as a tile is wide: the line stops above the tile's name.
		line = QLine(x, top, x, top + drag.w);
		return;
	}
	const int lineY = lowerHalf(y, y / drag.h, drag.h) ? (cell.row + 1) * drag.h : cell.row * drag.h;
	line = QLine(cell.column * drag.w, lineY, cell.column * drag.w + drag.w, lineY);
}

void VTOScrollAreaContent::stopDragging()
{
	dragging = false;
	scrollTimer.stop();
}

void VTOScrollAreaContent::dragEnterEvent(QDragEnterEvent *event)
{
	if (readDrag(event))
		event->acceptProposedAction();
	else
		event->ignore();
}

void VTOScrollAreaContent::dragMoveEvent(QDragMoveEvent *event)
{
	const std::optional<DragData> drag = readDrag(event);
	if (!drag) {
		event->ignore();
		dragging = false;
		return;
	}
	event->accept();
	dragging = true;
	const QPoint pos = event->position().toPoint();
	setIndicator(targetCell(pos.x(), pos.y(), *drag), pos.y(), *drag);

	// The edges are those of the visible part, so the point is taken in the parent's coordinates,
	// which do not shift as the content scrolls.
	const int parentY = mapToParent(pos).y();
	const int height = visibleRegion().boundingRect().height();
	if (parentY < k_scrollEdge) {
		// An eighth of the item height per tick: 19 pixels for a 155 high tile, 5 for a 40 high
		// row. Negative near the top edge, positive near the bottom.
		scrollStep = -(drag->h / 8);
		scrollTimer.start();
	} else if (parentY > height - k_scrollEdge) {
		scrollStep = drag->h / 8;
		scrollTimer.start();
	} else {
		scrollStep = 0;
		scrollTimer.stop();
	}
	update();
}

void VTOScrollAreaContent::dragLeaveEvent(QDragLeaveEvent *event)
{
	stopDragging();
	update();
	QWidget::dragLeaveEvent(event);
}

void VTOScrollAreaContent::dropEvent(QDropEvent *event)
{
	const std::optional<DragData> drag = readDrag(event);
	if (!drag) {
		event->ignore();
		return;
	}
	event->setDropAction(Qt::MoveAction);
	event->accept();
	const QPoint pos = event->position().toPoint();
	// The payload carries a point, not an index, so the source goes through the same cell
	// arithmetic as the target.
	const Cell source = targetCell(drag->x, drag->y, *drag);
	VTOSceneDataManager *manager = VTOSceneDataManager::instance();
	if (drag->grid) {
		const Cell target = targetCell(pos.x(), pos.y(), *drag);
		update();
		manager->moveInGrid(source.row, source.column, target.row, target.column, grid_columns(width()));
	} else {
		const int r = pos.y() / drag->h;
		int target = source.row;
		if (r != source.row) {
			// Taking the source out shifts the rows below it up by one, so the direction matters.
			// Row 0 dropped on the lower half of row 2 goes to 2, on its upper half to 1; row 4
			// dropped on the lower half of row 1 goes to 2, on its upper half to 1.
			if (lowerHalf(pos.y(), r, drag->h))
				target = source.row > r ? r + 1 : r;
			else
				target = source.row > r ? r : r - 1;
		}
		update();
		manager->moveInList(source.row, std::max(0, target));
	}
	// Emitted before the drag state is cleared, so directly connected slots still see isDragging()
	// as true.
	emit DragFinished();
	stopDragging();
}

void VTOScrollAreaContent::resizeEvent(QResizeEvent *event)
{
	// The tiles are not placed anew here; a new width changes the columns only when layoutItems is
	// called again.
	emit resizeEventChanged(true);
	QWidget::resizeEvent(event);
}

void VTOScrollAreaContent::paintEvent(QPaintEvent *event)
{
	QPainter painter(this);
	QPen pen(QColor(dragging ? "#effc35" : "#272727"), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
	painter.setPen(pen);
	// The line keeps its last position after a drag and is then drawn in the idle colour.
	painter.drawLine(line);
	painter.end();
	QWidget::paintEvent(event);
}
