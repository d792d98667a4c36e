/*
 * Sets up a scroll area for downward stacks, with its own vertical bar and no horizontal one.
 */
#include "vertical-scroll-area.hpp"

#include <libwidgetkit/VTOCommonScrollBar.h>

#include <QResizeEvent>

VScrollArea::VScrollArea(QWidget *parent) : QScrollArea(parent)
{
	setVerticalScrollBar(new VTOCommonScrollBar(Qt::Vertical, this));
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	vto_scroll_area_clips_to_bounds(this);
}

VScrollArea::~VScrollArea() = default;

void VScrollArea::resizeEvent(QResizeEvent *event)
{
	// With the horizontal bar off, wider content could not be reached.
	if (QWidget *content = widget())
		content->setMaximumWidth(event->size().width());
	QScrollArea::resizeEvent(event);
}
