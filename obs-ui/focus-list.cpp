#include "focus-list.hpp"

#include <QDragMoveEvent>
#include <QPainter>

namespace {

constexpr int k_above_row_reach = 20;

} // namespace

FocusList::FocusList(QWidget *parent) : QListWidget(parent) {}

void FocusList::focusInEvent(QFocusEvent *event)
{
	QListWidget::focusInEvent(event);
	emit GotFocus();
}

void FocusList::dragEnterEvent(QDragEnterEvent *event)
{
	dragging = true;
	QListWidget::dragEnterEvent(event);
}

void FocusList::dragLeaveEvent(QDragLeaveEvent *event)
{
	dragging = false;
	QListWidget::dragLeaveEvent(event);
}

void FocusList::dropEvent(QDropEvent *event)
{
	dragging = false;
	QListWidget::dropEvent(event);
}

void FocusList::dragMoveEvent(QDragMoveEvent *event)
{
	const QPoint point = event->position().toPoint();
	int row = indexAt(point).row();
	if (row == -1 || row >= count())
		row = count() - 1;

	const QRect rect = visualRect(model()->index(row, 0));
	if (point.y() - rect.top() <= k_above_row_reach)
		dropLine = QLine(rect.topLeft(), rect.topRight());
	else
		dropLine = QLine(rect.bottomLeft(), rect.bottomRight());
	viewport()->update();

	event->setDropAction(Qt::MoveAction);
	QListWidget::dragMoveEvent(event);
	event->accept();
}

void FocusList::paintEvent(QPaintEvent *event)
{
	{
		QPainter painter(viewport());
		const QColor color = dragging ? QColor("#effc35") : QColor("#272727");
		painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
		painter.drawLine(dropLine);
	}
	QListWidget::paintEvent(event);
}

void clear_list_widget_items(QListWidget *list)
{
	list->setCurrentItem(nullptr);
	list->clearSelection();
	for (int row = 0; row < list->count(); ++row)
		delete list->itemWidget(list->item(row));
	list->clear();
}

void delete_list_widget_item(QListWidget *list, QListWidgetItem *item)
{
	if (!item)
		return;
	delete list->itemWidget(item);
	delete item;
}

QListWidgetItem *take_list_widget_item(QListWidget *list, int row)
{
	if (QListWidgetItem *item = list->item(row))
		delete list->itemWidget(item);
	return list->takeItem(row);
}
