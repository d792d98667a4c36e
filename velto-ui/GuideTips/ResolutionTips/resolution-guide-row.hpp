#pragma once
// The columns the resolution guide's rows share, made the same way in both:
// the service's icon, and the row's name label over its Apply button, kept
// to the top.

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QVBoxLayout>

// The icon column "IconFrame" with its 34 px "PlatformIcon"; layout is the
// column's box, for what a row puts beside the icon.
template<class Icon> QFrame *resolution_guide_icon(QWidget *row, Icon *&icon, QHBoxLayout *&layout)
{
	auto *frame = new QFrame(row);
	frame->setObjectName(QStringLiteral("IconFrame"));
	frame->setFrameShape(QFrame::NoFrame);
	frame->setFrameShadow(QFrame::Plain);
	layout = new QHBoxLayout(frame);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	icon = new Icon(frame);
	icon->setObjectName(QStringLiteral("PlatformIcon"));
	icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	icon->setFixedSize(34, 34);
	layout->addWidget(icon, 0, Qt::AlignLeft);
	return frame;
}

template<class Label>
QFrame *resolution_guide_middle(QWidget *row, const char *labelName, Label *&label, QPushButton *&apply)
{
	auto *frame = new QFrame(row);
	frame->setObjectName(QStringLiteral("MiddleFrame"));
	auto *middle = new QVBoxLayout(frame);
	middle->setObjectName(QStringLiteral("verticalLayout"));
	middle->setSpacing(0);
	middle->setContentsMargins(0, 0, 0, 0);
	label = new Label(frame);
	label->setObjectName(QLatin1String(labelName));
	label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	middle->addWidget(label);
	apply = new QPushButton(frame);
	apply->setObjectName(QStringLiteral("ResolutionApplyBtn"));
	apply->setFlat(true);
	middle->addWidget(apply);
	middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	return frame;
}
