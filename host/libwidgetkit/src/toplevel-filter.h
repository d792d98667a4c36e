#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QMouseEvent;
class VTOToplevelWidget;

// Moves and resizes a frameless view: drags on its caption (and, when asked,
// its content) and presses on its edges. A view with its own caption is
// watched through the application, before any child sees the press, as the
// desktop's caption hit-testing would.
class VTOToplevelFrameFilter : public QObject {
	Q_OBJECT

public:
	VTOToplevelFrameFilter(VTOToplevelWidget *owner, QObject *parent);

	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	bool handleMove(QEvent *event);
	bool handleEdges(QEvent *event);
	bool handleCaptionEvent(QObject *watched, QEvent *event);
	Qt::Edges edgesAt(const QPoint &pos) const;
	bool edgesActive() const;
	void updateEdgeCursor(const QPoint &pos);
	bool isCaptionHit(const QPoint &pos) const;
	bool beginMove(QMouseEvent *mouse);
	bool beginResize(QMouseEvent *mouse, Qt::Edges edges);
	void resizeTo(const QPoint &global);

	VTOToplevelWidget *m_owner;
	bool m_dragging = false;
	QPoint m_dragOffset;
	Qt::Edges m_resizeEdges;
	Qt::Edges m_cursorEdges;
	bool m_cursorKnown = false;
	QPoint m_resizeStart;
	QRect m_resizeGeometry;
};
