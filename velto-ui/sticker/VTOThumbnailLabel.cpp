/*
 * Shows a thumbnail from a plain file or from the cache, and downloads it when the cached version
 * is older than the announced one. SetFileName chooses among these; downloaded bytes arrive in
 * RefreshDownload, which stores them and enters SetFileName again to show them. The fields
 * cacheDir, url and version must be set before a call with download on, since the cache path and
 * the request are built from them. The picture's rectangle is computed apart from painting, after
 * a new picture, a resize, a show or a change of scale.
 */
#include "VTOThumbnailLabel.h"

#include "VTOFileDownloader.h"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>

#include <atomic>

namespace {

constexpr const char *k_thumbnail_module = "main/velto-sticker";

} // namespace

VTOThumbnailLabel::VTOThumbnailLabel(QWidget *parent) : QPushButton(parent)
{
	setCursor(Qt::PointingHandCursor);
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	border = new QLabel(this);
	border->setObjectName(QStringLiteral("thunbnailLabelBorder"));
	layout->addWidget(border);
}

bool VTOThumbnailLabel::IsAllowedThumbnailUrl(const QUrl &url)
{
	const QString scheme = url.scheme().toLower();
	// A relative URL has an empty scheme and is refused.
	return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("qrc");
}

QString VTOThumbnailLabel::GetCacheFilePath(const QUrl &of) const
{
	// The hash gives any URL a file name of fixed length. Nothing is put between folder and name,
	// so cacheDir must end with a slash.
	const QByteArray digest = QCryptographicHash::hash(of.toString().toUtf8(), QCryptographicHash::Md5).toHex();
	return cacheDir + QString::fromLatin1(digest) + QStringLiteral(".cache");
}

void VTOThumbnailLabel::SetFileName(const QString &path, bool download, qint64 announced)
{
	if (!download) {
		pixmap = QPixmap(path);
		pictureShown();
		return;
	}
	// The cache file starts with its version, so only that number is read here.
	qint64 stored = 0;
	QFile cache(GetCacheFilePath(url));
	if (cache.open(QIODevice::ReadOnly)) {
		QDataStream in(&cache);
		in >> stored;
		cache.close();
	}
	// Stored 3 serves an announced 3, while an announced 4 downloads. The exists test is needed
	// because a missing file leaves 0, which would satisfy an announced 0.
	if (cache.exists() && stored >= announced) {
		LoadFromCache();
		pictureShown();
		return;
	}
	// A local address would show any file of the machine the catalogue names.
	if (!IsAllowedThumbnailUrl(url) || url.isLocalFile())
		return;
	DownloadTaskData task;
	task.url = url.toString();
	task.saveDir = cacheDir;
	task.version = version;
	task.owner = this;
	task.needRetry = true;
	// The download can outlive the label, so the callback holds a guarded pointer instead of this.
	QPointer<VTOThumbnailLabel> guard(this);
	task.dataCallback = [guard](const QByteArray &data, const TaskResponData &result) {
		if (!guard || result.resultCode == 1)
			return;
		QMetaObject::invokeMethod(guard, "RefreshDownload", Qt::QueuedConnection, Q_ARG(QByteArray, data));
	};
	VTOFileDownloader::instance()->Start(task, true);
	vto_flush_style(this, "useDefault", true);
}

void VTOThumbnailLabel::RefreshDownload(const QByteArray &data)
{
	const QString path = GetCacheFilePath(url);
	QDir().mkpath(QFileInfo(path).absolutePath());
	// QSaveFile replaces the old cache only at commit, so a broken write leaves the earlier
	// picture in place.
	QSaveFile cache(path);
	bool written = false;
	if (cache.open(QIODevice::WriteOnly)) {
		QDataStream out(&cache);
		// SetFileName and LoadFromCache read in this order, version before bytes; change all three
		// together.
		out << version << data;
		if (out.status() == QDataStream::Ok)
			written = cache.commit();
		else
			cache.cancelWriting();
	}
	if (written) {
		// The announced version is the one just stored, so this call takes the cache branch and
		// does not download again.
		SetFileName(cacheDir + url.fileName(), true, version);
		return;
	}
	// Read back from a cache that could not keep it, the picture would be
	// fetched again at once, and again: it is shown from what came.
	static std::atomic<bool> reported{false};
	if (!reported.exchange(true))
		log_warn(false, k_thumbnail_module, __FILE__, __LINE__,
			 "sticker thumbnail cache not written (%s): thumbnails are shown without it",
			 cache.errorString().toUtf8().constData());
	showBytes(data);
	pictureShown();
}

bool VTOThumbnailLabel::LoadFromCache()
{
	QFile cache(GetCacheFilePath(url));
	if (!cache.open(QIODevice::ReadOnly))
		return false;
	QDataStream in(&cache);
	qint64 stored = 0;
	QByteArray bytes;
	in >> stored >> bytes;
	showBytes(bytes);
	return true;
}

void VTOThumbnailLabel::showBytes(const QByteArray &bytes)
{
	// The URL's suffix names the format; without one, null lets QImage detect it from the bytes.
	// Bytes that do not decode leave a null pixmap, which is not painted.
	const QByteArray format = QFileInfo(url.fileName(QUrl::FullyDecoded)).suffix().toLatin1();
	QImage image;
	image.loadFromData(bytes, format.isEmpty() ? nullptr : format.constData());
	pixmap = QPixmap::fromImage(image);
}

void VTOThumbnailLabel::pictureShown()
{
	vto_flush_style(this, "useDefault", false);
	UpdatePixmapRect();
	update();
}

void VTOThumbnailLabel::UpdatePixmapRect()
{
	if (pixmap.isNull())
		return;
	const int w = pixmap.width(), h = pixmap.height();
	const int W = width(), H = height();
	// The longer side is fitted to the button's width times radio: 160x80 in an 80x80 button at
	// radio 1 gives scale 0.5 and an 80x40 picture at (0, 20).
	const float s = float(radio) * float(W) / float(w > h ? w : h);
	const int dw = int(float(w) * s), dh = int(float(h) * s);
	pixmapRect = QRect((W - dw) / 2, (H - dh) / 2, dw, dh);
}

void VTOThumbnailLabel::SetSelected(bool on)
{
	vto_flush_style(border, "select", on);
}

void VTOThumbnailLabel::AdvanceLoadingFrame()
{
	if (!loading)
		return;
	// Runs from 1 to 8 and back to 1, matching the numbers in the icon names.
	loadingIndex = loadingIndex >= 8 ? 1 : loadingIndex + 1;
	update(loadingRect);
}

void VTOThumbnailLabel::SetLoadingIconSize(const QSize &size)
{
	loadingIconSize = size;
	loadingRect = QRect((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
	update(loadingRect);
}

void VTOThumbnailLabel::SetRadio(double value)
{
	radio = value;
	UpdatePixmapRect();
}

void VTOThumbnailLabel::paintEvent(QPaintEvent *event)
{
	{
		// The inner block ends this painter before the base class paints on the same widget. The
		// button's own drawing then lies over the picture.
		QPainter painter(this);
		painter.setRenderHint(QPainter::SmoothPixmapTransform);
		if (!pixmap.isNull())
			painter.drawPixmap(pixmapRect, pixmap);
		if (loading) {
			svgRenderer.load(QStringLiteral(":/resource/images/loading/loading-%1.svg").arg(loadingIndex));
			svgRenderer.render(&painter, loadingRect);
		}
	}
	QPushButton::paintEvent(event);
}

void VTOThumbnailLabel::updatePixmapRectLater()
{
	// The id is taken now and checked in the deferred call, before any member of the label is
	// used.
	const quint64 id = vto_get_qobject_id(this);
	vto_async_invoke(this, [this, id] {
		if (vto_check_qobject_id(this, id))
			UpdatePixmapRect();
	});
}

void VTOThumbnailLabel::resizeEvent(QResizeEvent *event)
{
	QPushButton::resizeEvent(event);
	if (!pixmap.isNull())
		updatePixmapRectLater();
}

void VTOThumbnailLabel::showEvent(QShowEvent *event)
{
	QPushButton::showEvent(event);
	updatePixmapRectLater();
}
