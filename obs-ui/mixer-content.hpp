#pragma once
// The containers the mixer strips are laid out in, one per orientation of
// the mixer. Adding, ordering and styling the strips come with their own work.

#include <QWidget>

class VTOMixerContent : public QWidget {
	Q_OBJECT

public:
	explicit VTOMixerContent(Qt::Orientation orientation, QWidget *parent = nullptr);
	~VTOMixerContent() override;

	Qt::Orientation orientation() const { return contentOrientation; }

private:
	Qt::Orientation contentOrientation;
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
