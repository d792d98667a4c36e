#pragma once
// What the motion lists make the same way: the list's own frame, the scroll
// area of its empty page, the page's tip, the row under the empty or retry
// page whose button opens the list's filters and the spacers it replaces,
// and the image grid beside the page.

#include "VTOImageListView.h"
#include "locale.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSize>
#include <QSpacerItem>
#include <QWidget>

// The list's name (unless it has one), size, cursor and title.
inline void motion_list_frame(QFrame *list, const char *name, QSize size)
{
	if (list->objectName().isEmpty())
		list->setObjectName(QLatin1String(name));
	list->resize(size);
	list->setCursor(Qt::ArrowCursor);
	list->setWindowTitle(lookup_text("Frame"));
}

// The scroll area "emptyWidget" shown while the list has nothing, and its
// page "topWidget", which the caller fills and sets as the area's widget.
inline QScrollArea *motion_empty_area(QWidget *list, QWidget *&page)
{
	auto *area = new QScrollArea(list);
	area->setObjectName(QStringLiteral("emptyWidget"));
	area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	area->setWidgetResizable(true);
	page = new QWidget();
	page->setObjectName(QStringLiteral("topWidget"));
	return area;
}

// Takes the spacer out of the layout for good; a spacer taken already is null.
inline void motion_drop_spacer(QLayout *layout, QSpacerItem *&gap)
{
	if (!gap)
		return;
	layout->removeItem(gap);
	delete gap;
	gap = nullptr;
}

// `topMargin` is the space above the button.
inline QWidget *motion_filters_row(QWidget *parent, int topMargin, QPushButton *&button)
{
	auto *row = new QWidget(parent);
	row->setObjectName(QStringLiteral("previewBtnWidget"));
	auto *layout = new QHBoxLayout(row);
	layout->setSpacing(0);
	layout->setContentsMargins(0, topMargin, 0, 30);
	button = new QPushButton(lookup_text("Filters"), row);
	button->setObjectName(QStringLiteral("previewBtn"));
	layout->addWidget(button);
	layout->addStretch();
	return row;
}

// The empty page's tip "tipLabel", centred and wrapped, 12 pixels off the
// right edge.
inline QHBoxLayout *motion_tip_row(QWidget *page, const QString &text, QLabel **label = nullptr)
{
	auto *row = new QHBoxLayout();
	row->setSpacing(0);
	row->setContentsMargins(0, 0, 12, 0);
	auto *tip = new QLabel(text, page);
	tip->setObjectName(QStringLiteral("tipLabel"));
	tip->setAlignment(Qt::AlignCenter);
	tip->setWordWrap(true);
	row->addWidget(tip);
	if (label)
		*label = tip;
	return row;
}

// The filled page goes into its area, and the area, then the list's image
// grid "listFrame", into the list's layout.
inline VTOImageListView *motion_pages(QWidget *list, QLayout *layout, QScrollArea *area, QWidget *page,
				      QFrame::Shape shape, QFrame::Shadow shadow)
{
	area->setWidget(page);
	layout->addWidget(area);
	auto *grid = new VTOImageListView(list);
	grid->setObjectName(QStringLiteral("listFrame"));
	grid->setFrameShape(shape);
	grid->setFrameShadow(shadow);
	layout->addWidget(grid);
	return grid;
}
