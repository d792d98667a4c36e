/*
 * Cuts pictures to a disc or a centred square and loads picture files at a given logical size. The
 * work is done in device pixels and the pixel ratio is put on the result at the end, so sharp
 * pictures for dense screens keep their pixels. Null pictures come back null, and a failed load
 * gives a null pixmap.
 */
#include "libwidgetkit/VTOImages.h"

#include "libwidgetkit/VTOSvg.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

QRect centred_square(const QSize &size)
{
	// A 41 by 30 picture gives a side of 30 at x 5, y 0; the odd pixel is left over on the right.
	const int side = std::min(size.width(), size.height());
	return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

bool is_svg(const QString &path)
{
	// Goes by the file name alone; the content is not looked at.
	const QString suffix = QFileInfo(path).suffix();
	return suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0 ||
	       suffix.compare(QLatin1String("svgz"), Qt::CaseInsensitive) == 0;
}

} // namespace

QImage vto_shared_circle_mask_image(const QImage &image)
{
	if (image.isNull())
		return {};
	// Has an alpha channel whatever the format of the source, since the corners must be
	// transparent.
	QImage masked(image.size(), QImage::Format_ARGB32_Premultiplied);
	masked.fill(Qt::transparent);
	{
		QPainter painter(&masked);
		painter.setRenderHint(QPainter::Antialiasing);
		painter.setPen(Qt::NoPen);
		painter.setBrush(Qt::white);
		painter.drawEllipse(centred_square(image.size()));
		// The antialiased edge of the disc becomes the picture's alpha.
		// Drawn pixel for pixel: at its own ratio a picture for a dense
		// screen would cover only part of the disc.
		QImage pixels = image;
		pixels.setDevicePixelRatio(1.0);
		painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
		painter.drawImage(0, 0, pixels);
	}
	// Set only after the painter has ended, so that the drawing above counted in device pixels.
	masked.setDevicePixelRatio(image.devicePixelRatio());
	return masked;
}

QPixmap vto_shared_circle_mask_image(const QPixmap &pixmap)
{
	if (pixmap.isNull())
		return {};
	QPixmap masked = QPixmap::fromImage(vto_shared_circle_mask_image(pixmap.toImage()));
	masked.setDevicePixelRatio(pixmap.devicePixelRatio());
	return masked;
}

QImage vto_shared_get_cube_pix(const QImage &image)
{
	if (image.isNull() || image.width() == image.height())
		return image;
	QImage square = image.copy(centred_square(image.size()));
	// Set explicitly, so the square keeps the source's scale on screen.
	square.setDevicePixelRatio(image.devicePixelRatio());
	return square;
}

QPixmap vto_shared_get_cube_pix(const QPixmap &pixmap)
{
	if (pixmap.isNull() || pixmap.width() == pixmap.height())
		return pixmap;
	QPixmap square = pixmap.copy(centred_square(pixmap.size()));
	square.setDevicePixelRatio(pixmap.devicePixelRatio());
	return square;
}

QPixmap vto_load_pixmap(const QString &path, const QSize &size)
{
	// A size with either side at zero or below counts as empty.
	if (path.isEmpty() || size.isEmpty())
		return {};
	if (is_svg(path))
		return vto_shared_paint_svg(path, size);

	QImage image = QImageReader(path).read();
	if (image.isNull())
		return {};
	const QScreen *screen = QGuiApplication::primaryScreen();
	// Without a screen, logical and device pixels are taken as equal.
	const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
	// At a ratio of 1.5, a size of 24 by 24 becomes 36 by 36 pixels, which still draws as 24 by
	// 24. The proportions are not kept: a wide picture is squeezed into a square size.
	const QSize device = (QSizeF(size) * ratio).toSize();
	if (image.size() != device)
		image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
	QPixmap pixmap = QPixmap::fromImage(image);
	pixmap.setDevicePixelRatio(ratio);
	return pixmap;
}
