/*
 * Shows a message in a label of fixed width and hides it after a delay or on a left click. showMsg
 * reads the delay when it starts the timer, so setHideDelay takes effect with the next message.
 */
#include "VTOToastMsgPopup.h"

#include <libwidgetkit/VTOStyle.h>

#include <QMouseEvent>
#include <QTimer>

#include <atomic>

namespace {
std::atomic<long long> hide_delay_ms{VTOToastMsgPopup::hide_delay.count()};
}

void VTOToastMsgPopup::setHideDelay(std::chrono::milliseconds delay)
{
	// Zero or a negative delay brings back the default of 5000 ms.
	hide_delay_ms = delay.count() > 0 ? delay.count() : hide_delay.count();
}

std::chrono::milliseconds VTOToastMsgPopup::hideDelay()
{
	return std::chrono::milliseconds(hide_delay_ms.load());
}

bool VTOToastMsgPopup::isHideTimerActive() const
{
	return hideTimer->isActive();
}

int VTOToastMsgPopup::hideTimeLeftMs() const
{
	// QTimer gives -1 here when the timer is not running.
	return hideTimer->remainingTime();
}

VTOToastMsgPopup::VTOToastMsgPopup(QWidget *parent) : QLabel(parent)
{
	setObjectName(QStringLiteral("VTOToastMsgPopup"));
	resize(400, 70);
	setFixedWidth(325);
	setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
	setTextFormat(Qt::AutoText);
	setScaledContents(true);
	setWordWrap(true);
	setOpenExternalLinks(true);
	setAttribute(Qt::WA_NativeWindow);
	setWindowTitle(tr("Form"));
	hideTimer = new QTimer(this);
	hideTimer->setSingleShot(true);
	connect(hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

VTOToastMsgPopup::~VTOToastMsgPopup() = default;

void VTOToastMsgPopup::showMsg(const QString &text, int type)
{
	// Starting a running timer restarts it: with the default delay, a second message 3000 ms after
	// the first hides at 8000 ms, not at 5000.
	hideTimer->start(hideDelay());
	if (type == 1)
		setProperty("toastWaning", false);
	else if (type == 2 || type == 3)
		setProperty("toastWaning", true);
	vto_flush_style(this);
	setText(text);
	adjustSize();
}

void VTOToastMsgPopup::mousePressEvent(QMouseEvent *event)
{
	// The timer runs on; its timeout then hides a label that is already hidden, which changes
	// nothing.
	if (event->button() == Qt::LeftButton)
		hide();
	QLabel::mousePressEvent(event);
}
