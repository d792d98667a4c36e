/*
 * Runs a timer that advances a frame number on a target object and restyles it, and builds the
 * overlay whose button can be that target. Stopping keeps the frame number, so the next start goes
 * on from there.
 */
#include "VTOLoadingEvent.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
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
	// The target may be destroyed while the timer runs; the ticks then do nothing.
	if (!target)
		return;
	// After 8 the count wraps to 0 and is raised at once, so the target sees 1 to 8 and no 0.
	if (step >= k_frames)
		step = 0;
	++step;
	target->setProperty("status", step);
	if (auto *widget = qobject_cast<QWidget *>(target.data())) {
		// A style sheet rule on a property is not matched again when the property changes;
		// polishing anew does that.
		widget->style()->unpolish(widget);
		widget->style()->polish(widget);
	}
}

QPushButton *fill_loading_overlay(QWidget *overlay, const QString &tips)
{
	auto *layout = new QVBoxLayout(overlay);
	layout->addStretch();
	auto *button = new QPushButton(overlay);
	button->setObjectName(QStringLiteral("loadingBtn"));
	layout->addWidget(button, 0, Qt::AlignHCenter);
	auto *label = new QLabel(tips, overlay);
	label->setObjectName(QStringLiteral("loadingTipsLabel"));
	label->setWordWrap(true);
	label->setAlignment(Qt::AlignCenter);
	label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	layout->addWidget(label);
	layout->addStretch();
	return button;
}
