#pragma once
// The containers the mixer strips are laid out in, one per orientation of
// the mixer. Dragging strips to reorder them comes with its own work.

#include <QWidget>

class QBoxLayout;

class VTOMixerContent : public QWidget {
	Q_OBJECT

public:
	// 1: horizontal strips one below the other; 2: vertical ones side by side.
	explicit VTOMixerContent(int type, QWidget *parent = nullptr);
	~VTOMixerContent() override;

	int type() const { return contentType; }
	Qt::Orientation orientation() const { return contentType == 1 ? Qt::Horizontal : Qt::Vertical; }
	QBoxLayout *boxLayout() const { return layoutBox; }

	// Appends the strip; one already held moves to the end, so adding every
	// strip again in list order brings the layout into that order.
	void addWidget(QWidget *strip);

signals:
	void mixerReorderd();

private:
	int contentType;
	QBoxLayout *layoutBox;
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
