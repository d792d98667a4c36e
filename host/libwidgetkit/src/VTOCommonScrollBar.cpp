/*
 * Mirrors the pointer's presence over a scroll bar in its "hover" property and signals when the
 * bar is shown or hidden. A separate helper gives a scroll area's viewport a native window.
 */
#include "libwidgetkit/VTOCommonScrollBar.h"

#include "libwidgetkit/VTOStyle.h"

#include <QAbstractScrollArea>

VTOCommonScrollBar::VTOCommonScrollBar(QWidget *parent) : VTOCommonScrollBar(Qt::Vertical, parent) {}

VTOCommonScrollBar::VTOCommonScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
	setObjectName(QStringLiteral("VTOCommonScrollBar"));
	// Defined from the start, since a style sheet rule on hover="false" matches only once the
	// property exists.
	setProperty("hover", false);
}

void VTOCommonScrollBar::enterEvent(QEnterEvent *event)
{
	QScrollBar::enterEvent(event);
	setHover(true);
}

void VTOCommonScrollBar::leaveEvent(QEvent *event)
{
	QScrollBar::leaveEvent(event);
	setHover(false);
}

void VTOCommonScrollBar::showEvent(QShowEvent *event)
{
	QScrollBar::showEvent(event);
	emit isShowScrollBar(true);
}

void VTOCommonScrollBar::hideEvent(QHideEvent *event)
{
	QScrollBar::hideEvent(event);
	emit isShowScrollBar(false);
}

void VTOCommonScrollBar::setHover(bool hover)
{
	// Returns early on an unchanged state, so the style is flushed only on a real change.
	if (property("hover").toBool() == hover)
		return;
	vto_flush_style(this, "hover", hover);
}

void vto_scroll_area_clips_to_bounds(QAbstractScrollArea *area)
{
	if (!area)
		return;
	QWidget *viewport = area->viewport();
	// Without this attribute, WA_NativeWindow would turn the viewport's ancestors native as well.
	viewport->setAttribute(Qt::WA_DontCreateNativeAncestors);
	viewport->setAttribute(Qt::WA_NativeWindow);
}
