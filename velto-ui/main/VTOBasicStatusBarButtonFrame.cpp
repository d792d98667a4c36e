/*
 * Makes a plain frame act as a push button and paints a small state dot. Mouse events move the
 * button between the empty, hover and pressed looks through setState, which stores the look as a
 * Qt property and restyles, while the pressed flag carries a left press across later moves. The
 * dot keeps a colour and a reconnecting flag; changing either schedules a repaint, and paintEvent
 * chooses fill or ring from them.
 */
#include "VTOBasicStatusBarButtonFrame.h"

#include <libwidgetkit/VTOStyle.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

VTOBasicStatusBarButtonFrame::VTOBasicStatusBarButtonFrame(QWidget *parent, Qt::WindowFlags flags)
	: QFrame(parent, flags)
{
	setAttribute(Qt::WA_NativeWindow);
	// Without tracking, mouseMoveEvent would run only while a button is held.
	setMouseTracking(true);
	setProperty("ui-step.customButton", true);
	setProperty("showHandCursor", true);
}

void VTOBasicStatusBarButtonFrame::setState(const char *state)
{
	// The labels inside follow the frame's look.
	const QString value = QString::fromLatin1(state);
	setProperty("state", value);
	for (QWidget *child : findChildren<QWidget *>())
		child->setProperty("state", value);
	vto_flush_style_recursive(this, -1);
}

bool VTOBasicStatusBarButtonFrame::containsCursor(const QPointF &global) const
{
	const QRect area(mapToGlobal(QPoint(0, 0)), size());
	return area.contains(global.toPoint());
}

void VTOBasicStatusBarButtonFrame::enterEvent(QEnterEvent *event)
{
	QFrame::enterEvent(event);
	if (isEnabled())
		setState("hover");
}

void VTOBasicStatusBarButtonFrame::leaveEvent(QEvent *event)
{
	QFrame::leaveEvent(event);
	if (isEnabled())
		setState("");
}

void VTOBasicStatusBarButtonFrame::mousePressEvent(QMouseEvent *event)
{
	QFrame::mousePressEvent(event);
	if (!isEnabled() || event->button() != Qt::LeftButton)
		return;
	pressed = true;
	setState("pressed");
}

void VTOBasicStatusBarButtonFrame::mouseMoveEvent(QMouseEvent *event)
{
	QFrame::mouseMoveEvent(event);
	if (!isEnabled())
		return;
	// Once the left button is seen up, the flag stays false until the next press; dragging out and
	// back with it held shows pressed again.
	pressed = pressed && (event->buttons() & Qt::LeftButton);
	if (containsCursor(event->globalPosition()))
		setState(pressed ? "pressed" : "hover");
	else
		setState("");
}

void VTOBasicStatusBarButtonFrame::mouseReleaseEvent(QMouseEvent *event)
{
	QFrame::mouseReleaseEvent(event);
	if (!isEnabled() || event->button() != Qt::LeftButton)
		return;
	pressed = false;
	// Letting go outside the frame cancels the click.
	if (containsCursor(event->globalPosition()))
		emit clicked();
	setState("");
}

VTOBasicStatusBarFrameDropState::VTOBasicStatusBarFrameDropState(QWidget *parent) : QFrame(parent) {}

void VTOBasicStatusBarFrameDropState::setStateColor(const QColor &value)
{
	colour = value;
	update();
}

// Expects 0 to 1 and passes through yellow: 0.25 gives (127, 255, 0), 0.5 gives (255, 255, 0) and
// 0.75 gives (255, 127, 0).
QColor VTOBasicStatusBarFrameDropState::congestionColour(float a)
{
	if (a < 0.0001f)
		return QColor(0, 255, 0);
	if (std::fabs(a - 1.0f) < 0.0001f)
		return QColor(255, 0, 0);
	const double red = std::min(2.0 * a, 1.0) * 255.0;
	const double green = std::min(2.0 * (1.0 - a), 1.0) * 255.0;
	return QColor(int(red), int(green), 0);
}

void VTOBasicStatusBarFrameDropState::setReconnecting(bool on)
{
	if (reconnecting == on)
		return;
	reconnecting = on;
	update();
}

QColor VTOBasicStatusBarFrameDropState::reconnectingColour()
{
	return QColor(255, 64, 64);
}

void VTOBasicStatusBarFrameDropState::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::SmoothPixmapTransform);
	painter.fillRect(rect(), Qt::transparent);
	// A ring, not a filled dot: nothing is going out, however congested.
	if (reconnecting) {
		const qreal pen = std::max(1.5, height() / 4.0);
		painter.setPen(QPen(reconnectingColour(), pen));
		painter.setBrush(Qt::NoBrush);
		// The stroke is centred on its path, so half a pen of inset keeps it inside: height 8
		// gives pen 2, inset 1.
		painter.drawEllipse(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
		return;
	}
	QPainterPath clip;
	const int radius = height() / 2;
	clip.addRoundedRect(rect(), radius, radius);
	painter.setClipPath(clip);
	painter.fillRect(rect(), colour);
}
