// Channel images by file and size. Each file is decoded once at its own size
// and every other size is scaled from that, so the file may go afterwards.

#include "VTOChannelDataAPI.h"

#include "ChannelCommonFunctions.h"

#include <libwidgetkit/VTOSvg.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

std::pair<int, int> image_size_key(const QSize &size)
{
	return {size.width(), size.height()};
}

// Only our own copies of pictures may be deleted: the path can come from a
// service's answer.
bool image_file_is_ours(const QString &path)
{
	const QString file = QFileInfo(path).canonicalFilePath();
	if (file.isEmpty())
		return false;
	for (const QString &folder : {getChannelCacheDir(), getTmpCacheDir()}) {
		if (folder.isEmpty())
			continue;
		const QString root = QFileInfo(folder).canonicalFilePath();
		if (!root.isEmpty() && file.startsWith(root + QLatin1Char('/')))
			return true;
	}
	return false;
}

void drop_cached_image_file(const QString &path)
{
	if (image_file_is_ours(path) && QFileInfo(path).isWritable())
		QFile::remove(QFileInfo(path).canonicalFilePath());
}

QImage decode_image_file(const QString &path, const QSize &size)
{
	// A vector picture is drawn at the asked size, a raster one keeps its own.
	if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
		return vto_shared_paint_svg_image(path, size);
	QImageReader reader(path);
	return reader.read();
}

QImage scaled_image(const QImage &image, const QSize &size)
{
	if (!size.isValid() || image.size() == size)
		return image;
	return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage VTOChannelDataAPI::getCachedImage(const QString &path, const QSize &size)
{
	const auto key = image_size_key(size);
	ImageRecord record;
	bool known = false;
	{
		QMutexLocker locker(&imageMutex);
		const auto it = imageCache.constFind(path);
		if (it != imageCache.constEnd()) {
			record = *it;
			known = true;
		}
	}
	if (known) {
		drop_cached_image_file(path);
		const QImage held = record.images.value(key);
		if (!held.isNull())
			return held;
		// The file is not read again: it may be gone.
		const QImage decoded = record.images.value(image_size_key(record.decodedSize));
		if (decoded.isNull())
			return {};
		const QImage result = scaled_image(decoded, size);
		QMutexLocker locker(&imageMutex);
		const auto it = imageCache.find(path);
		if (it != imageCache.end())
			it->images.insert(key, result);
		return result;
	}

	// Decoded without the lock: two threads missing the same file both decode, the later wins.
	const QImage decoded = decode_image_file(path, size);
	drop_cached_image_file(path);
	if (decoded.isNull())
		return {};
	return cacheImage(path, decoded, size);
}

QImage VTOChannelDataAPI::cacheImage(const QString &path, const QImage &decoded, const QSize &size)
{
	ImageRecord record;
	record.decodedSize = decoded.size();
	record.images.insert(image_size_key(decoded.size()), decoded);
	const QImage result = scaled_image(decoded, size);
	record.images.insert(image_size_key(size.isValid() ? size : decoded.size()), result);
	QMutexLocker locker(&imageMutex);
	imageCache.insert(path, record);
	return result;
}

QPixmap VTOChannelDataAPI::getImage(const QString &path, const QSize &size)
{
	return QPixmap::fromImage(getCachedImage(path, size));
}

QPixmap VTOChannelDataAPI::reloadImage(const QString &, const QString &newPath, const QSize &size)
{
	if (newPath.isEmpty())
		return {};
	return getImage(newPath, size);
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

QList<QSize> VTOChannelDataAPI::cachedImageSizes(const QString &path) const
{
	QMutexLocker locker(&imageMutex);
	QList<QSize> sizes;
	const auto it = imageCache.constFind(path);
	if (it == imageCache.constEnd())
		return sizes;
	for (auto size = it->images.keyBegin(); size != it->images.keyEnd(); ++size)
		sizes.append(QSize(size->first, size->second));
	return sizes;
}

void VTOChannelDataAPI::deleteCachedImageFiles()
{
	const QString folder = getChannelCacheDir();
	if (folder.isEmpty())
		return;
	QStringList patterns;
	for (const QByteArray &format : QImageReader::supportedImageFormats())
		patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
	const QDir dir(folder);
	for (const QString &name : dir.entryList(patterns, QDir::Files | QDir::NoDotAndDotDot))
		QFile::remove(dir.filePath(name));
}
