/*
 * SetPixmap stores the picture and requests a repaint, and paintEvent draws it over the frame, or
 * only the frame when the picture is null.
 */
#include "VTOBgmItemCoverImage.h"

#include <QPainter>
#include <QPainterPath>

void VTOBgmItemCoverImage::SetPixmap(const QPixmap &image)
{
	pixmap = image;
	update();
}

void VTOBgmItemCoverImage::paintEvent(QPaintEvent *event)
{
	// The style sheet's background only; the label's own text and pixmap stay unused.
	QFrame::paintEvent(event);
	if (pixmap.isNull())
		return;
	QPainter painter(this);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	if (!rounded) {
		painter.drawPixmap(rect(), pixmap);
		return;
	}
	QPainterPath path;
	path.addRoundedRect(QRectF(rect()), 3, 3, Qt::AbsoluteSize);
	// The clip must be set before drawing; its corners are 3 px at any label size.
	painter.setClipPath(path);
	painter.drawPixmap(path.boundingRect().toRect(),
			   pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
