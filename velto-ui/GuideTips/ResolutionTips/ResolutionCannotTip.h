#pragma once
// The small label that says why the resolution cannot change now (a live,
// a recording, the virtual camera or another output is busy). Its holder
// keeps the record; the label belongs to the parent widget.

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class QWidget;

struct ResolutionCannotTip {
	QWidget *parent = nullptr;
	QPointer<QLabel> label;
	// A non-zero width fixes the label's width, a non-zero height its height.
	QSize fixedSize;
	// Added to the parent's bottom-left corner: where the label's bottom-left sits.
	QPoint offset;
	bool created = false;
	// True while no output is busy.
	bool hidden = false;
	QString text;

	void create(QWidget *parent, const QSize &fixedSize, const QPoint &offset);
	// True when nothing is busy (and so the resolution may change).
	bool checkNoOutputActive();
	void updateText();
	void updateGeometry();
	void refresh(bool applyVisibility);
};
