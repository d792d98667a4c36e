/*
 * Moves the editor's rectangle so that its centre meets the cell's, leaving its size alone; null
 * is ignored.
 */
#include "GeometryDelegate.h"

#include <QRect>
#include <QWidget>

void GeometryDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
					    const QModelIndex &) const
{
	if (!editor)
		return;
	QRect geometry(QPoint(0, 0), editor->size());
	geometry.moveCenter(option.rect.center());
	editor->setGeometry(geometry);
}
