/*
 * Watches its parent widget through an event filter and emits signalHide when that widget is
 * hidden, letting the event pass on.
 */
#include "libwidgetkit/VTOHideWatcher.h"

#include <QEvent>
#include <QWidget>

VTOHideWatcher::VTOHideWatcher(QWidget *widget) : QObject(widget)
{
	if (widget)
		widget->installEventFilter(this);
}

VTOHideWatcher::~VTOHideWatcher() = default;

bool VTOHideWatcher::eventFilter(QObject *watched, QEvent *event)
{
	if (event->type() == QEvent::Hide && watched == parent())
		emit signalHide();
	return QObject::eventFilter(watched, event);
}
