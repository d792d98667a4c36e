#pragma once
// The middle row the notice and update dialogs share: the frame their web
// page is made in, 25 px in from each side and stretched over the dialog's
// free height, with the box layout the page goes into.

#include <QBoxLayout>
#include <QFrame>
#include <QSpacerItem>

template<class Box>
QFrame *add_page_frame(QWidget *form, QVBoxLayout *outer, const char *rowName, const char *boxName, Box *&box)
{
	auto *row = new QHBoxLayout();
	row->setObjectName(QLatin1String(rowName));
	row->addItem(new QSpacerItem(25, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	auto *frame = new QFrame(form);
	frame->setObjectName(QStringLiteral("middleWidget"));
	frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	box = new Box(frame);
	box->setObjectName(QLatin1String(boxName));
	box->setSpacing(0);
	box->setContentsMargins(0, 0, 0, 0);
	row->addWidget(frame);
	row->addItem(new QSpacerItem(25, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	outer->addLayout(row, 1);
	return frame;
}
