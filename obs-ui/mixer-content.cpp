#include "mixer-content.hpp"

#include <QBoxLayout>

VTOMixerContent::VTOMixerContent(Qt::Orientation orientation, QWidget *parent)
	: QWidget(parent), contentOrientation(orientation)
{
	// Horizontal strips stack top to bottom; vertical ones left to right.
	auto direction = orientation == Qt::Horizontal ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
	auto *layout = new QBoxLayout(direction, this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
}

VTOMixerContent::~VTOMixerContent() = default;

HMixerContent::HMixerContent(QWidget *parent) : VTOMixerContent(Qt::Horizontal, parent) {}

VMixerContent::VMixerContent(QWidget *parent) : VTOMixerContent(Qt::Vertical, parent) {}
