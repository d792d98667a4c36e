#pragma once
// The scenes panel's content: places the scene tiles (or text rows) itself
// and is the drop target for reordering them.

#include "VTOSceneItemView.h"

#include <QLine>
#include <QTimer>
#include <QWidget>

#include <optional>

class QDropEvent;
class QMimeData;

class VTOScrollAreaContent : public QWidget {
	Q_OBJECT

public:
	explicit VTOScrollAreaContent(QWidget *parent = nullptr);
	~VTOScrollAreaContent() override;

	// 1 when the current item's bottom edge is inside the visible part, 0
	// when no item is current, else that bottom edge's y.
	int layoutItems(DisplayMethod method, bool floatingBarVisible);

	QLine indicatorLine() const { return line; }
	bool isDragging() const { return dragging; }
	// While a collection loads, its tiles arrive in no settled order: the
	// ones at the top then are not the ones in view once it is done.
	void holdRealizing(bool held);
	bool realizingHeld() const { return realizeHeld; }

signals:
	void DragFinished();
	void DragMoving(int xPos, int yPos);
	void resizeEventChanged(bool resized);

protected:
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void moveEvent(QMoveEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dragMoveEvent(QDragMoveEvent *event) override;
	void dragLeaveEvent(QDragLeaveEvent *event) override;
	void dropEvent(QDropEvent *event) override;

	// Where the drag began; null for a drag from another program.
	virtual QObject *dragOrigin(const QDropEvent *event) const;

private:
	struct DragData {
		int w = 0;
		int h = 0;
		int x = 0;
		int y = 0;
		bool grid = false;
	};
	struct Cell {
		int row = 0;
		int column = 0;
	};

	// Only drags that began on one of this list's tiles, with sane sizes.
	std::optional<DragData> readDrag(const QDropEvent *event) const;
	// Native windows and displays for the tiles in view that lack them; the
	// rows just outside the view follow on a later turn.
	void realizeTilesInView();
	// Those of the tiles within the given rect of ours.
	void realizeTiles(const QRect &area);
	QRect viewRect() const;
	bool startedOnOwnItem(const QObject *origin) const;
	Cell targetCell(int x, int y, const DragData &drag) const;
	static bool lowerHalf(int y, int row, int h);
	void setIndicator(const Cell &cell, int y, const DragData &drag);
	void stopDragging();

	QLine line;
	bool dragging = false;
	bool realizeHeld = false;
	bool nearRowsQueued = false;
	QTimer scrollTimer;
	int scrollStep = 0;
};
