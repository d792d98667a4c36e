/*
 * Lays out the mixer's strips and reorders them by drag and drop. A press records the point and
 * marks the strip; a move far enough from it starts a drag that carries the strip's place and its
 * source's uuid. Drag moves set targetIndex, show the landing edge and run the scroll timer near
 * the borders. The drop finds the strip again, recomputes the target, moves the strip and emits
 * mixerReorderd. contentType picks the axis: 1 works along y, 2 along x.
 */
#include "mixer-content.hpp"

#include "volume-control.hpp"

#include <libwidgetkit/VTOStyle.h>
#include <obs-compat/obs-compat.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

const QColor k_indicator(QStringLiteral("#effc35"));
const QColor k_background(QStringLiteral("#272727"));

// Halves away from zero.
QPoint rounded(const QPointF &pos)
{
	return QPoint(static_cast<int>(std::lround(pos.x())), static_cast<int>(std::lround(pos.y())));
}

// Empty for a null strip or one without a source; the search in readSourceIndex compares against a
// non-empty uuid, so such strips do not match.
QString strip_uuid(VolControl *strip)
{
	obs_source_t *source = strip ? strip->GetSource() : nullptr;
	const char *uuid = source ? obs_source_get_uuid(source) : nullptr;
	return uuid ? QString::fromUtf8(uuid) : QString();
}

} // namespace

VTOMixerContent::VTOMixerContent(int type, QWidget *parent) : QWidget(parent), contentType(type)
{
	(void)parent;
	const bool stacked = type == 1;
	layoutBox = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
	layoutBox->setObjectName(stacked ? QStringLiteral("hVolControlLayout") : QStringLiteral("vVolControlLayout"));
	layoutBox->setSpacing(stacked ? 0 : 5);
	if (stacked)
		layoutBox->setContentsMargins(3, 1, 5, 1);
	else
		layoutBox->setContentsMargins(16, 0, 20, 20);
	setAcceptDrops(true);
	setAutoFillBackground(true);
}

VTOMixerContent::~VTOMixerContent() = default;

// Reads what mouseMoveEvent wrote. Data without a uuid keeps the stored place; otherwise the place
// is looked up afresh: a strip dragged from 3 is found at 2 once strip 0 has been removed.
bool VTOMixerContent::readSourceIndex(const QMimeData *data, int &index) const
{
	if (!data || !data->hasFormat(QString::fromLatin1(DragFormat)))
		return false;
	QByteArray bytes = data->data(QString::fromLatin1(DragFormat));
	QDataStream stream(&bytes, QIODevice::ReadOnly);
	qint32 value = -1;
	stream >> value;
	if (stream.status() != QDataStream::Ok)
		return false;
	index = value;
	// The strip's source names it: strips added or removed during the drag
	// move the others' places. One that is gone has no place.
	QString uuid;
	stream >> uuid;
	if (stream.status() != QDataStream::Ok || uuid.isEmpty())
		return true;
	index = -1;
	for (int i = 0; i < layoutBox->count(); ++i) {
		if (strip_uuid(qobject_cast<VolControl *>(layoutBox->itemAt(i)->widget())) == uuid) {
			index = i;
			break;
		}
	}
	return true;
}

void VTOMixerContent::addWidget(QWidget *strip)
{
	if (!strip)
		return;
	strip->setCursor(Qt::PointingHandCursor);
	// Taking the strip out first is what moves one already held to the end.
	layoutBox->removeWidget(strip);
	layoutBox->addWidget(strip, 0);
}

VolControl *VTOMixerContent::pressed() const
{
	return pressedStrip.data();
}

QColor VTOMixerContent::indicatorColor() const
{
	return dragActive ? k_indicator : k_background;
}

VolControl *VTOMixerContent::stripAt(const QPoint &pos) const
{
	// A label or button inside a strip is not a strip.
	return qobject_cast<VolControl *>(childAt(pos));
}

void VTOMixerContent::mousePressEvent(QMouseEvent *event)
{
	// Recorded even when the same strip is pressed again, since mouseMoveEvent measures from this
	// point and finds the strip by it.
	pressPos = rounded(event->position());
	if (VolControl *strip = stripAt(pressPos)) {
		if (strip == pressedStrip)
			return;
		strip->SetPressedMark(true);
		if (pressedStrip)
			pressedStrip->SetPressedMark(false);
		pressedStrip = strip;
	}
	QWidget::mousePressEvent(event);
}

void VTOMixerContent::mouseMoveEvent(QMouseEvent *event)
{
	// The Manhattan distance has to exceed the limit: if that is 10, a move of 6 across and 4 down
	// starts nothing yet, 7 and 4 does.
	if (!(event->buttons() & Qt::LeftButton) ||
	    (rounded(event->position()) - pressPos).manhattanLength() <= QApplication::startDragDistance()) {
		QWidget::mouseMoveEvent(event);
		return;
	}
	// Looked up at the press point, because the pointer may already be over a neighbour.
	VolControl *strip = stripAt(pressPos);
	if (!strip)
		return;
	QByteArray bytes;
	QDataStream stream(&bytes, QIODevice::WriteOnly);
	// readSourceIndex reads these two back in the same order and types.
	stream << qint32(layoutBox->indexOf(strip)) << strip_uuid(strip);
	auto *data = new QMimeData;
	data->setData(QString::fromLatin1(DragFormat), bytes);
	auto *drag = new QDrag(this);
	drag->setMimeData(data);
	drag->setHotSpot(pressPos - strip->pos());
	// Blocks until the drag ends, with the drag handlers running meanwhile. The strip may be gone
	// afterwards and is not used again.
	drag->exec(Qt::MoveAction, Qt::MoveAction);
	QWidget::mouseMoveEvent(event);
}

void VTOMixerContent::dragEnterEvent(QDragEnterEvent *event)
{
	if (!event->mimeData()->hasFormat(QString::fromLatin1(DragFormat))) {
		event->ignore();
		return;
	}
	event->setDropAction(Qt::MoveAction);
	event->accept();
	dragActive = true;
}

void VTOMixerContent::dragMoveEvent(QDragMoveEvent *event)
{
	if (!event->mimeData()->hasFormat(QString::fromLatin1(DragFormat))) {
		event->ignore();
		return;
	}
	dragActive = true;
	updateDropTarget(event);
	updateAutoScroll(event);
	update();
}

// targetIndex is the place to insert at once the dragged strip has been taken out. Dragging 3 onto
// the far half of 1 gives 2; dragging 0 onto the near half of 2 gives 1, as strip 2 has then moved
// down to 1. A point that hits no strip keeps the last target and marker.
void VTOMixerContent::updateDropTarget(QDropEvent *event)
{
	int src = -1;
	readSourceIndex(event->mimeData(), src);
	const QPoint p = rounded(event->position());
	VolControl *strip = stripAt(p);
	if (!strip)
		return;
	const QRect r = strip->geometry();
	const int idx = layoutBox->indexOf(strip);
	const int count = layoutBox->count();
	targetIndex = idx;
	if (contentType == 1) {
		if (p.y() - r.top() > r.height() / 2) {
			setBorder(strip, "bottom");
			if (src > idx)
				targetIndex = std::min(count - 1, idx + 1);
		} else {
			if (src < idx)
				targetIndex = std::max(idx - 1, 0);
			setBorder(strip, "top");
		}
		return;
	}
	if (p.x() - r.left() > r.width() / 2) {
		indicatorLine = QLine(r.right() + 1, r.top(), r.right() + 1, r.bottom());
		if (src > idx)
			targetIndex = std::min(count - 1, idx + 1);
	} else {
		if (src < idx)
			targetIndex = std::max(idx - 1, 0);
		indicatorLine = QLine(r.left() - 1, r.top(), r.left() - 1, r.bottom());
	}
}

void VTOMixerContent::updateAutoScroll(QDropEvent *event)
{
	// Parent coordinates take out the scroll offset: y 500 in a content placed at -450 is 50.
	const QPointF mapped = parentWidget() ? mapToParent(event->position()) : event->position();
	const int v = contentType == 1 ? static_cast<int>(mapped.y()) : static_cast<int>(mapped.x());
	const QRect visible = visibleRegion().boundingRect();
	const int h = contentType == 1 ? visible.height() : visible.width();
	const int step = contentType == 1 ? 10 : 15;
	// With 200 visible pixels, values below 16 scroll back and those above 184 scroll on.
	if (v < ScrollZone) {
		scrollStep = -step;
		scrollTimer.start(ScrollIntervalMs, this);
	} else if (v > h - ScrollZone) {
		scrollStep = step;
		scrollTimer.start(ScrollIntervalMs, this);
	} else {
		scrollStep = 0;
		scrollTimer.stop();
	}
}

void VTOMixerContent::timerEvent(QTimerEvent *event)
{
	if (event->timerId() == scrollTimer.timerId() && scrollArea) {
		QScrollBar *bar =
			contentType == 1 ? scrollArea->verticalScrollBar() : scrollArea->horizontalScrollBar();
		// The scroll bar clamps to its range, so ticks at either end change nothing.
		bar->setValue(bar->value() + scrollStep);
	}
	QWidget::timerEvent(event);
}

void VTOMixerContent::dropEvent(QDropEvent *event)
{
	int src = -1;
	if (!readSourceIndex(event->mimeData(), src)) {
		event->ignore();
		return;
	}
	// Where it is dropped counts, not where the last move was (the list may
	// have scrolled under the pointer since).
	updateDropTarget(event);
	// A strip deleted during the drag can leave the target past the end:
	// the strip then goes last.
	QLayoutItem *item = src >= 0 && src < layoutBox->count() ? layoutBox->itemAt(src) : nullptr;
	if (targetIndex != -1 && targetIndex != src && item && item->widget()) {
		QWidget *strip = item->widget();
		const int target = std::min(targetIndex, layoutBox->count() - 1);
		// Clamping can bring the target back to the strip's own place, which is no move and emits
		// nothing.
		if (target != src) {
			layoutBox->removeWidget(strip);
			layoutBox->insertWidget(target, strip, 0);
			// Emitted after the insertion, so a slot that reads boxLayout() sees the new order.
			emit mixerReorderd();
		}
	}
	endDrag();
	event->setDropAction(Qt::MoveAction);
	event->accept();
	update();
}

void VTOMixerContent::dragLeaveEvent(QDragLeaveEvent *event)
{
	endDrag();
	update();
	QWidget::dragLeaveEvent(event);
}

void VTOMixerContent::endDrag()
{
	dragActive = false;
	clearBorder();
	scrollTimer.stop();
}

void VTOMixerContent::paintEvent(QPaintEvent *event)
{
	// The line is also drawn with no drag under way, in the background colour, which hides it.
	// Type 1 marks the strip through its borderType property instead.
	if (contentType == 2) {
		QPainter painter(this);
		painter.setPen(QPen(indicatorColor(), 1, Qt::SolidLine));
		painter.drawLine(indicatorLine);
	}
	QWidget::paintEvent(event);
}

void VTOMixerContent::changeEvent(QEvent *event)
{
	if (event->type() == QEvent::ParentChange) {
		// Walks up all ancestors, since a scroll area's viewport stands between it and its
		// content.
		for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
			if (auto *area = qobject_cast<QScrollArea *>(up)) {
				scrollArea = area;
				break;
			}
		}
	}
	QWidget::changeEvent(event);
}

void VTOMixerContent::setBorder(QWidget *widget, const char *side)
{
	clearBorder();
	vto_flush_style(widget, "borderType", QString::fromLatin1(side));
	borderedStrip = widget;
}

void VTOMixerContent::clearBorder()
{
	// The QPointer is null if the strip was deleted while it was marked.
	if (borderedStrip)
		vto_flush_style(borderedStrip, "borderType", QStringLiteral("none"));
}

HMixerContent::HMixerContent(QWidget *parent) : VTOMixerContent(1, parent) {}

VMixerContent::VMixerContent(QWidget *parent) : VTOMixerContent(2, parent) {}
