#include "VTOLoadingEvent.h"

#include <QStyle>
#include <QTimerEvent>
#include <QWidget>

namespace {
constexpr int k_frames = 8;
}

VTOLoadingEvent::~VTOLoadingEvent() = default;

void VTOLoadingEvent::startLoadingTimer(QObject *newTarget, int intervalMs)
{
	target = newTarget;
	if (timerId != 0)
		return;
	timerId = startTimer(intervalMs, Qt::CoarseTimer);
	emit startLoading();
}

void VTOLoadingEvent::stopLoadingTimer()
{
	if (timerId != 0) {
		killTimer(timerId);
		timerId = 0;
	}
	emit stopLoading();
}

void VTOLoadingEvent::timerEvent(QTimerEvent *event)
{
	if (event->timerId() == timerId)
		handleVTOLoadingEvent();
}

void VTOLoadingEvent::handleVTOLoadingEvent()
{
	if (!target)
		return;
	if (step >= k_frames)
		step = 0;
	++step;
	target->setProperty("status", step);
	if (auto *widget = qobject_cast<QWidget *>(target.data())) {
		widget->style()->unpolish(widget);
		widget->style()->polish(widget);
	}
}
