#include "mixer-content.hpp"

#include <QBoxLayout>

VTOMixerContent::VTOMixerContent(int type, QWidget *parent) : QWidget(parent), contentType(type)
{
	const bool stacked = type == 1;
	layoutBox = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
	layoutBox->setObjectName(stacked ? QStringLiteral("hVolControlLayout") : QStringLiteral("vVolControlLayout"));
	layoutBox->setSpacing(stacked ? 0 : 5);
	if (stacked)
		layoutBox->setContentsMargins(3, 1, 5, 1);
	else
		layoutBox->setContentsMargins(16, 0, 20, 20);
	setAcceptDrops(true);
	setAutoFillBackground(true);
}

VTOMixerContent::~VTOMixerContent() = default;

void VTOMixerContent::addWidget(QWidget *strip)
{
	if (!strip)
		return;
	strip->setCursor(Qt::PointingHandCursor);
	layoutBox->removeWidget(strip);
	layoutBox->addWidget(strip, 0);
}

HMixerContent::HMixerContent(QWidget *parent) : VTOMixerContent(1, parent) {}

VMixerContent::VMixerContent(QWidget *parent) : VTOMixerContent(2, parent) {}
