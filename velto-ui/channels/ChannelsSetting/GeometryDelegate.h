#pragma once
// Centres each list item's widget in its grid cell at the widget's own size.

#include <QStyledItemDelegate>

class GeometryDelegate : public QStyledItemDelegate {
	Q_OBJECT

public:
	using QStyledItemDelegate::QStyledItemDelegate;

	void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
				  const QModelIndex &index) const override;
};
