#pragma once
// The containers the mixer strips are laid out in, one per orientation of
// the mixer. Strips are reordered by dragging one onto another; the
// container shows where it lands, scrolls near its edges and announces a
// finished move with mixerReorderd.

#include <QBasicTimer>
#include <QColor>
#include <QLine>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QDropEvent;
class QMimeData;
class QScrollArea;
class VolControl;

class VTOMixerContent : public QWidget {
	Q_OBJECT

public:
	static constexpr const char *DragFormat = "application/x-dnditemdata";
	static constexpr int ScrollZone = 16;
	static constexpr int ScrollIntervalMs = 50;

	// 1: horizontal strips one below the other; 2: vertical ones side by side.
	explicit VTOMixerContent(int type, QWidget *parent = nullptr);
	~VTOMixerContent() override;

	int type() const { return contentType; }
	Qt::Orientation orientation() const { return contentType == 1 ? Qt::Horizontal : Qt::Vertical; }
	QBoxLayout *boxLayout() const { return layoutBox; }

	// Appends the strip; one already held moves to the end, so adding every
	// strip again in list order brings the layout into that order.
	void addWidget(QWidget *strip);

	// Read by tests.
	bool isDragActive() const { return dragActive; }
	int scrollStepValue() const { return scrollStep; }
	bool isScrolling() const { return scrollTimer.isActive(); }
	int scrollTimerId() const { return scrollTimer.timerId(); }
	int targetPosition() const { return targetIndex; }
	QLine indicator() const { return indicatorLine; }
	VolControl *pressed() const;
	// The indicator's colour now: "#effc35" while dragging, else the background's.
	QColor indicatorColor() const;

signals:
	void mixerReorderd();

protected:
	void timerEvent(QTimerEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dragMoveEvent(QDragMoveEvent *event) override;
	void dragLeaveEvent(QDragLeaveEvent *event) override;
	void dropEvent(QDropEvent *event) override;
	void changeEvent(QEvent *event) override;

private:
	VolControl *stripAt(const QPoint &pos) const;
	// The dragged strip's place now, -1 when it is gone; false for no drag of ours.
	bool readSourceIndex(const QMimeData *data, int &index) const;
	void updateDropTarget(QDropEvent *event);
	void updateAutoScroll(QDropEvent *event);
	void setBorder(QWidget *widget, const char *side);
	void clearBorder();
	void endDrag();

	int contentType;
	QBoxLayout *layoutBox;
	QLine indicatorLine;
	bool dragActive = false;
	int scrollStep = 0;
	int targetIndex = -1;
	QBasicTimer scrollTimer;
	QPointer<QScrollArea> scrollArea;
	QPoint pressPos;
	QPointer<VolControl> pressedStrip;
	QPointer<QWidget> borderedStrip;
};

// The form constructs its classes with a parent only, so each orientation
// has a class of its own.
class HMixerContent : public VTOMixerContent {
	Q_OBJECT

public:
	explicit HMixerContent(QWidget *parent = nullptr);
};

class VMixerContent : public VTOMixerContent {
	Q_OBJECT

public:
	explicit VMixerContent(QWidget *parent = nullptr);
};
