/*
 * Paints a checkable button as a sliding switch and reports each toggle as a checked or unchecked
 * state. The margins and icon size feed both sizeHint and paintEvent, so their setters refresh
 * layout and picture alike.
 */
#include "libwidgetkit/VTOSwitchButton.h"

#include <QPainter>
#include <QPainterPath>

VTOSwitchButton::VTOSwitchButton(QWidget *parent) : QAbstractButton(parent)
{
	setCheckable(true);
	setCursor(Qt::PointingHandCursor);
	connect(this, &QAbstractButton::toggled, this,
		[this](bool on) { emit stateChanged(on ? Qt::Checked : Qt::Unchecked); });
}

VTOSwitchButton::~VTOSwitchButton() = default;

void VTOSwitchButton::setMarginLeft(int value)
{
	m_marginLeft = value;
	updateGeometry();
	update();
}

void VTOSwitchButton::setMarginRight(int value)
{
	m_marginRight = value;
	updateGeometry();
	update();
}

void VTOSwitchButton::setIconWidth(int value)
{
	m_iconWidth = value;
	updateGeometry();
	update();
}

void VTOSwitchButton::setIconHeight(int value)
{
	m_iconHeight = value;
	updateGeometry();
	update();
}

QSize VTOSwitchButton::sizeHint() const
{
	return {m_marginLeft + m_iconWidth + m_marginRight, m_iconHeight};
}

void VTOSwitchButton::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	// Centred in whatever height the layout gives, but held to the left margin, so extra width
	// stays empty on the right.
	const QRectF track(m_marginLeft, (height() - m_iconHeight) / 2.0, m_iconWidth, m_iconHeight);
	const qreal radius = track.height() / 2.0;
	QColor trackColor = isChecked() ? QColor(0xef, 0xfc, 0x35) : QColor(0x44, 0x44, 0x44);
	if (!isEnabled())
		trackColor = trackColor.darker(180);
	painter.setPen(Qt::NoPen);
	painter.setBrush(trackColor);
	painter.drawRoundedRect(track, radius, radius);

	// The knob keeps 2 pixels from the track: a 40 by 20 track starting at 0 has a 16 pixel knob,
	// at x 2 when off and 22 when on.
	const qreal knob = track.height() - 4.0;
	const qreal x = isChecked() ? track.right() - 2.0 - knob : track.left() + 2.0;
	painter.setBrush(isChecked() ? QColor(0x1e, 0x1e, 0x1f) : QColor(0xba, 0xba, 0xba));
	painter.drawEllipse(QRectF(x, track.top() + 2.0, knob, knob));
}
