/*
 * Paints a question mark in a circle in the label's foreground colour, with a fixed size of 16 by
 * 16.
 */
#include "libwidgetkit/VTOHelpIcon.h"

#include <QPainter>

VTOHelpIcon::VTOHelpIcon(QWidget *parent) : QLabel(parent)
{
	setObjectName(QStringLiteral("VTOHelpIcon"));
	setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

VTOHelpIcon::VTOHelpIcon(const QString &toolTip, QWidget *parent) : VTOHelpIcon(parent)
{
	setToolTip(toolTip);
}

VTOHelpIcon::~VTOHelpIcon() = default;

QSize VTOHelpIcon::sizeHint() const
{
	return {16, 16};
}

void VTOHelpIcon::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	const QColor colour = palette().color(foregroundRole());
	// Drawn one pixel in from each side, so that the 1.2 wide pen is not clipped at the edge.
	const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
	painter.setPen(QPen(colour, 1.2));
	painter.drawEllipse(circle);
	QFont font = painter.font();
	// At 16 pixels the circle is 14 high and the font gets 9; smaller icons stop at 8.
	font.setPixelSize(std::max(8, int(circle.height() * 0.7)));
	font.setBold(true);
	painter.setFont(font);
	painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
}
