// Channel images by file and size.

#include "VTOChannelDataAPI.h"

#include <libwidgetkit/VTOSvg.h>

#include <QImageReader>

QImage VTOChannelDataAPI::cacheImage(const QString &path, const QSize &size)
{
	const std::pair<int, int> key(size.width(), size.height());
	{
		QMutexLocker locker(&imageMutex);
		const auto it = imageCache.constFind(path);
		if (it != imageCache.constEnd() && it->contains(key))
			return it->value(key);
	}
	QImage image;
	if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
		image = vto_shared_paint_svg_image(path, size);
	} else {
		QImageReader reader(path);
		if (size.isValid())
			reader.setScaledSize(size);
		image = reader.read();
	}
	// A missing file leaves no entry.
	if (image.isNull())
		return image;
	QMutexLocker locker(&imageMutex);
	imageCache[path].insert(key, image);
	return image;
}

QPixmap VTOChannelDataAPI::getImage(const QString &path, const QSize &size)
{
	return QPixmap::fromImage(cacheImage(path, size));
}

QImage VTOChannelDataAPI::getCachedImage(const QString &path, const QSize &size)
{
	return cacheImage(path, size);
}

void VTOChannelDataAPI::removeImage(const QString &path)
{
	QMutexLocker locker(&imageMutex);
	imageCache.remove(path);
}

bool VTOChannelDataAPI::hasCachedImage(const QString &path) const
{
	QMutexLocker locker(&imageMutex);
	return imageCache.contains(path);
}
