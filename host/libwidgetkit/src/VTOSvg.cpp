#include "libwidgetkit/VTOSvg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QSvgRenderer>

QPixmap vto_shared_paint_svg(const QString &path, const QSize &size)
{
	if (size.isEmpty())
		return {};
	const QScreen *screen = QGuiApplication::primaryScreen();
	const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
	const QString key =
		QStringLiteral("vto-svg:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(ratio);
	QPixmap pixmap;
	if (QPixmapCache::find(key, &pixmap))
		return pixmap;

	QSvgRenderer renderer(path);
	if (!renderer.isValid())
		return {};
	pixmap = QPixmap(size * ratio);
	pixmap.fill(Qt::transparent);
	{
		QPainter painter(&pixmap);
		painter.setRenderHint(QPainter::Antialiasing);
		renderer.render(&painter);
	}
	pixmap.setDevicePixelRatio(ratio);
	QPixmapCache::insert(key, pixmap);
	return pixmap;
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
