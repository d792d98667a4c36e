/*
 * Plays a sticker's preview as a small animation and fetches the original when clicked.
 * SetStickerData requests the preview; downloadCallback receives the results of all downloads and
 * uses the owner to tell this label's preview, its original and other labels' files apart. A
 * preview is decoded into frames, which the timer steps through and paintEvent draws. Frames are
 * dropped while the label cannot be seen and decoded again from the cached file when it can.
 */
#include "MovieLabel.h"

#include "GiphyDownloader.h"
#include "common/VTOLoadingEvent.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr const char *k_module = "main/giphy-sticker";

// Shared by all labels so that a click on one can unmark another. The QPointer turns null when its
// label is destroyed.
QPointer<MovieLabel> &last_clicked()
{
	static QPointer<MovieLabel> label;
	return label;
}

} // namespace

MovieLabel::MovieLabel(QWidget *parent) : QLabel(parent)
{
	setCursor(Qt::PointingHandCursor);
	setAutoFillBackground(true);
	setAttribute(Qt::WA_MouseTracking);
	setFocusPolicy(Qt::StrongFocus);
	setUseDefaultIcon(true);
	loadingIcon = new QLabel(this);
	loadingIcon->setObjectName(QStringLiteral("labelIconLoading"));
	loadingIcon->hide();
	GiphyDownloader *downloader = GiphyDownloader::instance();
	connect(downloader, &GiphyDownloader::downloadResult, this, &MovieLabel::downloadCallback,
		Qt::QueuedConnection);
	// The string form is needed because excuteTask is a private slot of GiphyDownloader, whose
	// address cannot be taken here.
	connect(this, SIGNAL(excuteTask(const DownloadTaskData &)), downloader,
		SLOT(excuteTask(const DownloadTaskData &)));
}

void MovieLabel::SetStickerData(const GiphyData &data)
{
	sticker = data;
	requestPreview();
}

void MovieLabel::SetClicked(bool value)
{
	clicked = value;
	setProperty("clicked", value);
	vto_flush_style(this);
}

void MovieLabel::setUseDefaultIcon(bool value)
{
	setProperty("useDefaultIcon", value);
	vto_flush_style(this);
}

void MovieLabel::requestPreview()
{
	DownloadTaskData task;
	task.uniqueId = sticker.id;
	task.url = sticker.previewUrl;
	task.imageType = 0;
	task.imageSize = sticker.previewSize;
	task.owner = this;
	task.needRetry = true;
	emit excuteTask(task);
}

void MovieLabel::requestOriginal()
{
	// A second identity for this label, so that downloadCallback can tell an original from a
	// preview. It is made at the first click, reused after that and deleted with the label as its
	// child.
	if (!originalToken)
		originalToken = new QObject(this);
	setLoadingIconVisible(true);
	DownloadTaskData task;
	task.uniqueId = sticker.id;
	task.url = sticker.originalUrl;
	task.imageType = 1;
	task.imageSize = sticker.originalSize;
	task.owner = originalToken;
	task.needRetry = false;
	emit excuteTask(task);
}

void MovieLabel::centreLoadingIcon()
{
	loadingIcon->move(width() / 2 - loadingIcon->width() / 2, height() / 2 - loadingIcon->height() / 2);
}

void MovieLabel::setLoadingIconVisible(bool visible)
{
	if (visible) {
		if (!loadingEvent) {
			loadingEvent = new VTOLoadingEvent;
			loadingEvent->startLoadingTimer(loadingIcon, 100);
		}
	} else if (loadingEvent) {
		loadingEvent->stopLoadingTimer();
		loadingEvent->deleteLater();
	}
	centreLoadingIcon();
	loadingIcon->setVisible(visible);
	loadingIcon->raise();
}

void MovieLabel::mousePressEvent(QMouseEvent *event)
{
	if (event->button() != Qt::LeftButton) {
		QLabel::mousePressEvent(event);
		return;
	}
	vto_ui_step(false, k_module, "Sticker movie label", "Click", __FILE__, __LINE__);
	// The earlier label is unmarked before this one is marked, and a second click on the same
	// label skips that step.
	MovieLabel *previous = last_clicked();
	if (previous && previous != this)
		previous->SetClicked(false);
	SetClicked(true);
	last_clicked() = this;
	QLabel::mousePressEvent(event);
	requestOriginal();
}

void MovieLabel::downloadCallback(const TaskResponData &responData)
{
	void *owner = responData.taskData.owner;
	// The null test matters: originalToken is null until the first click, so a result without an
	// owner would otherwise pass as this label's original.
	if (!owner || (owner != this && owner != originalToken))
		return;
	if (owner == this) {
		if (responData.resultCode != 0) {
			log_error(false, k_module, __FILE__, __LINE__, "sticker download error,use default icon");
			emit DownLoadError();
			setUseDefaultIcon(true);
		} else if (!responData.filePath.isEmpty() && QFileInfo::exists(responData.filePath)) {
			// The order counts: computeDrawRect and loadFrames read thumbnail, and loadFrames sets
			// the frameDelay the timer starts with.
			thumbnail = responData;
			setUseDefaultIcon(false);
			computeDrawRect();
			loadFrames();
			// nextImageDelay can give 0 or -1, for which 100 ms is used.
			timer.start(frameDelay > 0 ? frameDelay : 100, this);
		} else {
			log_error(false, k_module, __FILE__, __LINE__,
				  "sticker file name is not exsit,use default icon");
			setUseDefaultIcon(true);
		}
		return;
	}
	setLoadingIconVisible(false);
	SetClicked(false);
	if (responData.resultCode != 0) {
		log_error(false, k_module, __FILE__, __LINE__, "original sticker download error");
		const QByteArray id = responData.taskData.uniqueId.toUtf8();
		log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, {{"PTSLogType", "event"}},
		       "Download Giphy ItemId('%s') failed", id.constData());
		emit DownLoadError();
	} else if (responData.filePath.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "original sticker file name is empty");
	} else {
		emit OriginalDownloaded(sticker, responData.filePath, responData.taskData.extraData);
	}
}

// Shrinks by the longer side, so both sides fit and the proportions stay. A picture twice
// k_draw_max wide and k_draw_max high gets the factor 0.5 and becomes k_draw_max wide and half as
// high. Smaller pictures are not enlarged.
QSize MovieLabel::FitDrawSize(const QSize &size)
{
	if (size.width() <= k_draw_max && size.height() <= k_draw_max)
		return size;
	float factor = 1.0f;
	if (size.width() > size.height()) {
		if (size.width() > 0)
			factor = float(k_draw_max) / float(size.width());
	} else if (size.height() > 0) {
		factor = float(k_draw_max) / float(size.height());
	}
	return QSize(int(float(size.width()) * factor), int(float(size.height()) * factor));
}

void MovieLabel::computeDrawRect()
{
	// The size is the one sent with the request, not one read from the file.
	drawSize = FitDrawSize(thumbnail.taskData.imageSize);
	drawRect = QRect((width() - drawSize.width()) / 2, (height() - drawSize.height()) / 2, drawSize.width(),
			 drawSize.height());
}

void MovieLabel::loadFrames()
{
	frames.clear();
	// The cached file can disappear while the frames are dropped; it is then requested again and
	// comes back through downloadCallback.
	if (!QFileInfo::exists(thumbnail.filePath)) {
		setUseDefaultIcon(true);
		requestPreview();
		return;
	}
	QImageReader reader(thumbnail.filePath);
	reader.setQuality(30);
	const int count = reader.imageCount();
	for (int i = 0; i < count; ++i) {
		QImage image;
		// Frames that are dropped below are read too, since the reader moves on only by reading.
		// Of 7 frames 0, 2, 4 and 6 stay; 6 frames are all kept.
		if (!reader.read(&image))
			continue;
		// Long animations keep every second frame: half the memory.
		if (count > 6 && i % 2 == 1)
			continue;
		frames.push_back(QPixmap::fromImage(image));
	}
	frameDelay = reader.nextImageDelay();
}

void MovieLabel::timerEvent(QTimerEvent *event)
{
	// Covers a label that is shown but scrolled out of sight. The timer keeps running, so the
	// frames are loaded again at the first tick after it scrolls back.
	if (visibleRegion().isEmpty()) {
		frames.clear();
		return;
	}
	if (frames.empty())
		loadFrames();
	if (event->timerId() == timer.timerId() && !frames.empty()) {
		// With 4 frames, 3 is followed by 0. An index left over from a longer list also returns to
		// 0.
		frameIndex = frameIndex + 1 >= int(frames.size()) ? 0 : frameIndex + 1;
		update();
	}
}

void MovieLabel::showEvent(QShowEvent *event)
{
	// Only the timer is started here; the frames hideEvent dropped are loaded at its first tick.
	if (frameDelay > 0 && !timer.isActive())
		timer.start(frameDelay, this);
	QLabel::showEvent(event);
}

void MovieLabel::hideEvent(QHideEvent *event)
{
	timer.stop();
	frames.clear();
	QLabel::hideEvent(event);
}

void MovieLabel::paintEvent(QPaintEvent *event)
{
	{
		// The block ends this painter before the base class paints, because a widget can have only
		// one active painter at a time.
		QPainter painter(this);
		painter.setRenderHint(QPainter::SmoothPixmapTransform);
		// frames may have been cleared or become shorter since the index was set; nothing is drawn
		// then.
		if (frameIndex >= 0 && frameIndex < int(frames.size()))
			painter.drawPixmap(drawRect, frames[size_t(frameIndex)]);
	}
	QLabel::paintEvent(event);
}

void MovieLabel::resizeEvent(QResizeEvent *event)
{
	centreLoadingIcon();
	// Only the position depends on the label's size; drawSize stays as computeDrawRect left it.
	drawRect = QRect((width() - drawSize.width()) / 2, (height() - drawSize.height()) / 2, drawSize.width(),
			 drawSize.height());
	QLabel::resizeEvent(event);
}
