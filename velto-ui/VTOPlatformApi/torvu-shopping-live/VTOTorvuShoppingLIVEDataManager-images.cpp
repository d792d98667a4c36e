/*
 * Turns a picture file into four rounded pixmaps of one size: plain, with a badge, and a
 * yellow-framed version of each. loadImage answers at once from the cache or queues a request
 * under a new ticket; processImage does the pixel work on QImage, and deliverProcessedImages
 * converts to QPixmap, fills the cache and calls the receiver if its ticket still waits. Cache and
 * image parameters each have a read-write lock; the pending tickets have none, so the methods
 * touching them must share one thread.
 */
#include "VTOTorvuShoppingLIVEDataManager.h"

#include <libwidgetkit/VTOSvg.h>

#include <QPainter>
#include <QPainterPath>
#include <QReadLocker>
#include <QWriteLocker>

#include <mutex>

namespace {

const QString k_badge_svg = QStringLiteral(":resource/images/torvushopping/badge_tshoppinglive.svg");

std::mutex g_managers_mutex;
QList<VTOTorvuShoppingLIVEDataManager *> g_managers;

QImage blank(const QSize &size)
{
	QImage image(size, QImage::Format_ARGB32_Premultiplied);
	// A new QImage holds uninitialised pixels; without the fill, the corners outside the rounded
	// clip would show garbage.
	image.fill(Qt::transparent);
	return image;
}

// Scales until the target is covered, then cuts the centre out. A 400x200 source for a 100x100
// target becomes 200x100 and is copied from x = (200 - 100) / 2 = 50. Both sizes must be
// non-empty, since the ratios divide by the heights; processImage checks that first.
QImage scale_to_cover(const QImage &source, const QSize &target)
{
	const double sourceRatio = double(source.width()) / double(source.height());
	const double targetRatio = double(target.width()) / double(target.height());
	if (sourceRatio >= targetRatio) {
		const QImage scaled = source.scaledToHeight(target.height(), Qt::FastTransformation);
		const int x = (int(double(source.width()) * target.height() / source.height()) - target.width()) / 2;
		return scaled.copy(x, 0, target.width(), target.height());
	}
	const QImage scaled = source.scaledToWidth(target.width(), Qt::FastTransformation);
	const int y = (int(double(target.width()) * source.height() / source.width()) - target.height()) / 2;
	return scaled.copy(0, y, target.width(), target.height());
}

void paint_rounded(QPainter &painter, const QImage &source, const QRect &rect, int radius)
{
	QPainterPath clip;
	clip.addRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
	painter.setClipPath(clip, Qt::ReplaceClip);
	// The dark ground shows through wherever the source is transparent. The clip stays set on the
	// painter afterwards, so the badge drawn later in rounded_badge is cut by the same rounded
	// corner.
	painter.fillRect(rect, QColor(30, 30, 31, 255));
	painter.drawImage(rect, source);
}

QImage rounded(const QImage &source, int radius)
{
	QImage image = blank(source.size());
	QPainter painter(&image);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	paint_rounded(painter, source, image.rect(), radius);
	return image;
}

QImage rounded_badge(const QImage &source, const QString &badgeSvg, const QSize &badgeSize, int radius)
{
	QImage image = blank(source.size());
	QPainter painter(&image);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	paint_rounded(painter, source, image.rect(), radius);
	const QImage badge = vto_shared_paint_svg_image(badgeSvg, badgeSize);
	// A badge that can't be rendered is left out and the picture still counts as processed.
	if (!badge.isNull())
		painter.drawImage(QRect(QPoint(0, 0), badgeSize), badge);
	return image;
}

QImage selected(const QSize &size, const QImage &inner, const QMargins &margins, int radius)
{
	QImage image = blank(size);
	QPainter painter(&image);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	painter.setPen(Qt::NoPen);
	painter.setBrush(QColor(Qt::yellow));
	painter.drawRoundedRect(image.rect(), radius, radius, Qt::AbsoluteSize);
	// The yellow stays visible only in the margins and behind the inner picture's rounded corners.
	// The inner picture should have the size left by the margins, or drawImage stretches it.
	painter.drawImage(image.rect().marginsRemoved(margins), inner);
	return image;
}

bool all_of_size(const QSize &size, std::initializer_list<const QPixmap *> pixmaps)
{
	for (const QPixmap *pixmap : pixmaps)
		if (pixmap->isNull() || pixmap->size() != size)
			return false;
	return true;
}

} // namespace

VTOTorvuShoppingLIVEImageProcessFinished::~VTOTorvuShoppingLIVEImageProcessFinished()
{
	// The mutex is not recursive and is held across removeImageReceiver, so that method must never
	// register or unregister a manager.
	std::lock_guard lock(g_managers_mutex);
	for (VTOTorvuShoppingLIVEDataManager *manager : g_managers)
		manager->removeImageReceiver(this);
}

void VTOTorvuShoppingLIVEDataManager::registerImageManager(VTOTorvuShoppingLIVEDataManager *manager)
{
	std::lock_guard lock(g_managers_mutex);
	g_managers.append(manager);
}

void VTOTorvuShoppingLIVEDataManager::unregisterImageManager(VTOTorvuShoppingLIVEDataManager *manager)
{
	std::lock_guard lock(g_managers_mutex);
	g_managers.removeAll(manager);
}

void VTOTorvuShoppingLIVEDataManager::setBadgeSvgForTesting(const QString &path)
{
	QWriteLocker lock(&m_imageParamLock);
	m_badgeSvg = path;
}

void VTOTorvuShoppingLIVEDataManager::setImageParams(const QSize &imageSize, const QMargins &margins, int radius,
						     const QSize &badgeSize)
{
	QWriteLocker lock(&m_imageParamLock);
	m_imageSize = imageSize;
	m_margins = margins;
	m_radius = radius;
	m_badgeSize = badgeSize;
}

void VTOTorvuShoppingLIVEDataManager::getImageParams(QSize &imageSize, QMargins &margins, int &radius,
						     QSize &badgeSize) const
{
	QReadLocker lock(&m_imageParamLock);
	imageSize = m_imageSize;
	margins = m_margins;
	radius = m_radius;
	badgeSize = m_badgeSize;
}

bool VTOTorvuShoppingLIVEDataManager::findCachedImages(const QString &url, const QSize &size, QPixmap &image,
						       QPixmap &imageSelected, QPixmap &badgeImage,
						       QPixmap &badgeImageSelected) const
{
	QReadLocker lock(&m_imageCacheLock);
	const auto it = m_imageCache.constFind(url);
	if (it == m_imageCache.constEnd())
		return false;
	// An entry counts only when all four pixmaps have the requested size. One that holds just the
	// decoded picture, as processImage leaves it, is a miss, and so is one made for another size.
	if (!all_of_size(size, {&it->image, &it->imageSelected, &it->badgeImage, &it->badgeImageSelected}))
		return false;
	image = it->image;
	imageSelected = it->imageSelected;
	badgeImage = it->badgeImage;
	badgeImageSelected = it->badgeImageSelected;
	return true;
}

void VTOTorvuShoppingLIVEDataManager::loadImage(VTOTorvuShoppingLIVEImageProcessFinished *receiver, const QString &url,
						const QString &path, const QSize &size)
{
	if (!receiver)
		return;
	// Checked before the cache, so an empty path fails even for a cached address. This answer and
	// the cached one below reach the receiver before loadImage returns.
	if (url.isEmpty() || path.isEmpty() || size.isEmpty()) {
		receiver->processFinished(false, thread(), url, {}, {}, {}, {});
		return;
	}
	setImageParams(size, QMargins(2, 2, 2, 2), 3, QSize(27, 17));
	QPixmap image, imageSelected, badgeImage, badgeImageSelected;
	if (findCachedImages(url, size, image, imageSelected, badgeImage, badgeImageSelected)) {
		receiver->processFinished(true, thread(), url, image, imageSelected, badgeImage, badgeImageSelected);
		return;
	}
	if (!m_imageLoadThread)
		return;
	VTOTorvuShoppingLIVEImageRequest request;
	request.receiver = receiver;
	request.url = url;
	request.path = path;
	// The request carries its own copy of the parameters, so a later loadImage with another size
	// doesn't alter work already queued.
	getImageParams(request.size, request.margins, request.radius, request.badgeSize);
	request.ticket = ++m_nextTicket;
	// Recorded before the push, so the ticket is known before any result for it can arrive.
	m_pendingImages[receiver].insert(request.ticket);
	m_imageLoadThread->push(request);
}

void VTOTorvuShoppingLIVEDataManager::removeImageReceiver(VTOTorvuShoppingLIVEImageProcessFinished *receiver)
{
	// A result already being processed can't be taken from the queue; with its ticket gone,
	// deliverProcessedImages drops it without touching the receiver.
	if (m_pendingImages.remove(receiver) == 0)
		return;
	if (m_imageLoadThread)
		m_imageLoadThread->removeIf([receiver](const VTOTorvuShoppingLIVEImageRequest &request) {
			return request.receiver == receiver;
		});
}

bool VTOTorvuShoppingLIVEDataManager::processImage(const VTOTorvuShoppingLIVEImageRequest &request,
						   VTOTorvuShoppingLIVEImages &images)
{
	images = {};
	const QSize size = request.size;
	if (size.width() < 2 || size.height() < 2 || request.radius <= 0)
		return false;
	QImage loaded;
	{
		// The lock covers only the lookup; decoding and painting run without it, so cache readers
		// aren't held up meanwhile.
		QReadLocker lock(&m_imageCacheLock);
		loaded = m_imageCache.value(request.url).loaded;
	}
	bool readNow = false;
	if (loaded.isNull()) {
		QImage fromFile;
		if (!fromFile.load(request.path) || fromFile.isNull() || fromFile.size().isEmpty())
			return false;
		loaded = fromFile;
		readNow = true;
	}
	QString badgeSvg;
	{
		QReadLocker lock(&m_imageParamLock);
		badgeSvg = m_badgeSvg.isEmpty() ? k_badge_svg : m_badgeSvg;
	}
	const QImage scaled = scale_to_cover(loaded, size);
	images.image = rounded(scaled, request.radius);
	images.badgeImage = rounded_badge(scaled, badgeSvg, request.badgeSize, request.radius);
	// With margins of 2, a 100x60 picture gives an inner area of 96x56 at (2, 2). The same area is
	// cut out and painted back, so the framed picture is cropped, not shrunk.
	const QRect inner = QRect(QPoint(0, 0), size).marginsRemoved(request.margins);
	images.imageSelected =
		selected(size, rounded(images.image.copy(inner), request.radius), request.margins, request.radius);
	images.badgeImageSelected =
		selected(size, rounded(images.badgeImage.copy(inner), request.radius), request.margins, request.radius);
	if (readNow) {
		QWriteLocker lock(&m_imageCacheLock);
		m_imageCache[request.url].loaded = loaded;
		// Handed along only when read from the file just now, so that delivery can restore it if
		// the cache was cleared in between.
		images.loaded = loaded;
	}
	return true;
}

void VTOTorvuShoppingLIVEDataManager::deliverProcessedImages(const VTOTorvuShoppingLIVEImageRequest &request, bool ok,
							     const VTOTorvuShoppingLIVEImages &images)
{
	if (!m_imageLoadThread)
		return;
	QPixmap image, imageSelected, badgeImage, badgeImageSelected;
	if (ok) {
		image = QPixmap::fromImage(images.image);
		imageSelected = QPixmap::fromImage(images.imageSelected);
		badgeImage = QPixmap::fromImage(images.badgeImage);
		badgeImageSelected = QPixmap::fromImage(images.badgeImageSelected);
		// Filled even when the receiver is gone, for the next request of this address. The lock
		// ends with this block, before the receiver is called, because processFinished may call
		// loadImage, which takes it again.
		QWriteLocker lock(&m_imageCacheLock);
		ImageCacheEntry &entry = m_imageCache[request.url];
		if (entry.loaded.isNull())
			entry.loaded = images.loaded;
		entry.image = image;
		entry.imageSelected = imageSelected;
		entry.badgeImage = badgeImage;
		entry.badgeImageSelected = badgeImageSelected;
	}
	// The receiver pointer may dangle by now; it serves only as a key until the ticket proves that
	// it still waits.
	const auto waiting = m_pendingImages.find(request.receiver);
	if (waiting == m_pendingImages.end() || !waiting->remove(request.ticket))
		return;
	// Bookkeeping ends before the callback, which may request another image or destroy the
	// receiver.
	if (waiting->isEmpty())
		m_pendingImages.erase(waiting);
	request.receiver->processFinished(ok, thread(), request.url, image, imageSelected, badgeImage,
					  badgeImageSelected);
}

void VTOTorvuShoppingLIVEDataManager::clearImageCache()
{
	QWriteLocker lock(&m_imageCacheLock);
	m_imageCache.clear();
}

void VTOTorvuShoppingLIVEDataManager::shutdownImagePipeline()
{
	// The thread goes first, so that nothing it still writes to the cache outlives the clearing
	// below. The null pointer then makes later loads and deliveries stop early; receivers still
	// waiting get no answer.
	if (m_imageLoadThread) {
		delete m_imageLoadThread;
		m_imageLoadThread = nullptr;
	}
	m_pendingImages.clear();
	clearImageCache();
}
