#pragma once
// A list that tells when it gets focus and draws where a dragged row would
// land.

#include <QLine>
#include <QListWidget>

class FocusList : public QListWidget {
	Q_OBJECT

public:
	explicit FocusList(QWidget *parent = nullptr);

	// The line last drawn for a drag, in viewport coordinates.
	QLine DropLine() const { return dropLine; }

signals:
	void GotFocus();

protected:
	void focusInEvent(QFocusEvent *event) override;
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dragLeaveEvent(QDragLeaveEvent *event) override;
	void dragMoveEvent(QDragMoveEvent *event) override;
	void dropEvent(QDropEvent *event) override;
	void paintEvent(QPaintEvent *event) override;

private:
	bool dragging = false;
	QLine dropLine;
};

// Each also deletes the widgets the rows carry (setItemWidget).
void clear_list_widget_items(QListWidget *list);
// A null item is ignored.
void delete_list_widget_item(QListWidget *list, QListWidgetItem *item);
// The caller owns the returned item.
QListWidgetItem *take_list_widget_item(QListWidget *list, int row);
