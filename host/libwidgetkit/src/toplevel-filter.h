#pragma once

#include <QObject>
#include <QPoint>

class VTOToplevelWidget;

// Moves and resizes a frameless view: drags on its caption (and, when asked,
// its content) and presses on its edges.
class VTOToplevelFrameFilter : public QObject {
	Q_OBJECT

public:
	VTOToplevelFrameFilter(VTOToplevelWidget *owner, QObject *parent);

	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	bool handleMove(QEvent *event);
	bool handleEdges(QEvent *event);
	Qt::Edges edgesAt(const QPoint &pos) const;

	VTOToplevelWidget *m_owner;
	bool m_dragging = false;
	QPoint m_dragOffset;
};
