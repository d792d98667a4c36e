#include "libwidgetkit/VTOSvg.h"

#include <host-api/live-controls.h>

#include <QPainter>
#include <QSvgRenderer>

QPixmap vto_shared_paint_svg(const QString &path, const QSize &size)
{
	// One painter and one cache for the host's icons and the widgets'.
	return vto_load_svg(path, size);
}

QImage vto_shared_paint_svg_image(const QString &path, const QSize &size)
{
	if (size.isEmpty())
		return {};
	QSvgRenderer renderer(path);
	if (!renderer.isValid())
		return {};
	QImage image(size, QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	renderer.render(&painter);
	return image;
}
