#pragma once
// The small label that says why the resolution cannot change now (a live,
// a recording, the virtual camera or another output is busy). Its holder
// keeps the record; the label belongs to the parent widget.

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

struct ResolutionCannotTip {
	// Busy outputs, as bits; a value above 1 means that outputs are busy.
	enum OutputState {
		Living = 0x2,
		Recording = 0x4,
		VirtualCam = 0x10,
		OtherOutput = 0x40,
	};
	// Where the busy outputs are read; the studio registers it at start,
	// and without one nothing counts as busy.
	using OutputStateSource = std::function<int()>;
	static void setOutputStateSource(OutputStateSource source);
	static int outputState();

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
