#pragma once
// The middle column the resolution guide's rows share, made the same way in
// both: the row's name label over its Apply button, kept to the top.

#include <QFrame>
#include <QPushButton>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QVBoxLayout>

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
