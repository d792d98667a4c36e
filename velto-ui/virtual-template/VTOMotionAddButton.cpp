#include "VTOMotionAddButton.h"

#include <QHBoxLayout>
#include <QLabel>

VTOMotionAddButton::VTOMotionAddButton(QWidget *parent) : QPushButton(parent)
{
	setCursor(Qt::PointingHandCursor);
	setToolTip(tr("Add"));
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	auto *label = new QLabel(this);
	label->setObjectName(QStringLiteral("addLabel"));
	label->setAttribute(Qt::WA_TransparentForMouseEvents);
	layout->addWidget(label, 0, Qt::AlignCenter);
}
