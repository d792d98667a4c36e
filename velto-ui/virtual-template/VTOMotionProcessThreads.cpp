/*
 * Runs the file manager's background work in three loops that take items from a queue and hand
 * them to a processor. Adding a file checks and probes it, writes a thumbnail PNG, caches the
 * pixmap and emits the new record; error bits are gathered per view and emitted once the queue
 * runs empty. Deleting removes the thumbnail file and the cached pixmap. Building tile pixmaps
 * happens on the worker, but the tile is called from the manager's thread. The loops test
 * stillRunning again after a take, so an item taken during a stop is not started.
 */
#include "VTOMotionProcessThreads.h"

#include "VTOMotionFileManager.h"

#include "log/log-wrappers.hpp"
#include <host-api/host-api.h>
#include <libobs-vto/media-info.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <map>

namespace {

const char k_module[] = "MotionFileManager";

// Lower case, as the suffix is lowered before the lookup. Together the two lists match the file
// dialog's filter in VTOMyMotionListView; a kind added there alone could be picked but would end
// in AddErrorKind.
const QStringList k_image_kinds = {"bmp", "tga", "png", "jpg", "psd", "jfif"};
const QStringList k_video_kinds = {"gif", "mp4", "ts", "mov", "flv", "mkv", "avi", "webm"};

// Frees the probe on every way out; the frame's pixels live until then.
struct Probe {
	mi_handle_t handle = nullptr;
	~Probe() { mi_free(handle); }
};

} // namespace

// Returns 0 or a single VTOAddError bit. md is filled and the signal sent after the last check has
// passed, so a refused file leaves md untouched and no listener hears of a new item.
int VTOAddMyResourcesProcessor::addMyResource(MotionData &md, QObject *sourceUi, const QString &path,
					      VTOAddMyResourcesThread *queue)
{
	const QFileInfo info(path);
	if (!info.isFile())
		return AddErrorNotFile;
	const QString suffix = info.suffix().toLower();
	int type = 0;
	bool gif = false;
	const bool image = k_image_kinds.contains(suffix);
	if (image) {
		type = 2;
	} else if (k_video_kinds.contains(suffix)) {
		type = 1;
		gif = suffix == QLatin1String("gif");
	} else {
		return AddErrorKind;
	}
	Probe probe;
	// An absolute path: read as a file, never taken for an address.
	const QByteArray utf8 = info.absoluteFilePath().toUtf8();
	if (!mi_open(&probe.handle, utf8.constData(), MI_OPEN_PROBE))
		return AddErrorOpen;
	// The suffix gives a first guess and the frame count corrects it: a gif with 3 frames becomes
	// type 2 and one with 4 stays type 1, while a png with 4 frames becomes type 1.
	if (gif || image) {
		const int64_t frames = mi_get_int(probe.handle, "frame_count");
		if (gif && frames <= 3)
			type = 2;
		else if (image && frames > 3)
			type = 1;
	}
	const int64_t width = mi_get_int(probe.handle, "width");
	const int64_t height = mi_get_int(probe.handle, "height");
	// The limit itself is refused: 3840 x 2160 is exactly 8294400 and fails, 3840 x 2159 passes.
	// The 64-bit factors keep large sizes from overflowing an int.
	if (width * height >= 8294400)
		return AddErrorTooLarge;
	const mi_frame *frame = mi_get_frame(probe.handle, "first_frame_obj");
	if (!frame || !frame->data || frame->width <= 0 || frame->height <= 0)
		return AddErrorNoFrame;
	const QString itemId = QUuid::createUuid().toString(QUuid::Id128);
	// Shares the probe's pixels: saved before the probe goes.
	const QImage picture(frame->data, frame->width, frame->height, frame->width * 4, QImage::Format_RGBX8888);
	QString thumbnailPath;
	if (!saveThumbnailImage(thumbnailPath, picture, QSize(int(width), int(height)), itemId, path))
		return AddErrorThumbnail;

	md.canDelete = true;
	md.title = info.fileName();
	md.itemId = itemId;
	md.groupId = QStringLiteral("MY");
	md.type = type;
	md.resourcePath = path;
	md.staticImgPath = md.thumbnailPath = thumbnailPath;
	md.resourceState = md.staticImgState = md.thumbnailState = 1;
	md.foregroundState = md.foregroundStaticImgState = 4;
	// Cached before the signal, so the pixmap is in place when a list starts showing the item.
	VTOMotionFileManager::instance()->setThumbnailPixmap(itemId, QPixmap(thumbnailPath));
	// The current file has already been taken from the queue, so it does not count itself.
	const bool isLast = queue->isLastOf(sourceUi);
	emit addResourceFinished(sourceUi, md, isLast);
	return 0;
}

bool VTOAddMyResourcesProcessor::saveThumbnailImage(QString &thumbnailPath, const QImage &frame, const QSize &frameSize,
						    const QString &itemId, const QString &sourcePath)
{
	const double ratio = frameSize.height() > 0 ? double(frameSize.width()) / double(frameSize.height()) : 0.0;
	const int width = ratio < 600.0 / 337.0 ? 600 : 337;
	const QImage scaled = frame.scaledToWidth(width, Qt::FastTransformation);
	thumbnailPath = vto_get_user_path(QStringLiteral("VeltoCast/resources/virtual_bg/") + itemId +
					  QStringLiteral("_thunmb.png"));
	// The order matters: the folder is created before the save, and an empty path stops both. A
	// null frame scales to a null image, whose save returns false and ends in the log lines below.
	const bool saved = !thumbnailPath.isEmpty() && QDir().mkpath(QFileInfo(thumbnailPath).absolutePath()) &&
			   scaled.save(thumbnailPath);
	if (saved)
		return true;
	log_info(false, k_module, __FILE__, __LINE__, "image isNull : %d, width = %d, height = %d", int(frame.isNull()),
		 frameSize.width(), frameSize.height());
	const QByteArray src = sourcePath.toUtf8();
	const QByteArray dst = thumbnailPath.toUtf8();
	log_error(false, k_module, __FILE__, __LINE__, "save thumbnail image failed. src = %s, dst = %s",
		  src.constData(), dst.constData());
	return false;
}

void VTODeleteMyResourcesProcessor::deleteMyResource(QObject *, const MotionData &md)
{
	// A thumbnail path outside the manager's folder is left on disk, and resourcePath is never
	// touched, so the user's original file stays. The cached pixmap is dropped in either case.
	if (isFileInDir(md.thumbnailPath, VTOMotionFileManager::thumbnailFolder())) {
		const QByteArray path = md.thumbnailPath.toUtf8();
		log_debug(false, k_module, __FILE__, __LINE__, "remove thumbnail file: %s", path.constData());
		QFile::remove(md.thumbnailPath);
	}
	VTOMotionFileManager::instance()->removeThumbnailPixmap(md.itemId);
}

void VTOResourcesThumbnailProcessor::createThumbnail(VTOResourcesThumbnailProcessFinished *receiver,
						     const vto::QObjectPtr<QObject> &guard, const MotionData &md,
						     bool style)
{
	QPixmap normal, selected;
	VTOMotionFileManager *manager = VTOMotionFileManager::instance();
	manager->createThumbnailPixmaps(normal, selected, md, style);
	// The receiver is answered on the manager's thread, where tiles are
	// destroyed: one gone by then is not called.
	QThread *worker = QThread::currentThread();
	// Worker and id are read here and copied into the call. It runs later on another thread, where
	// currentThread would name a different thread and the md reference may have ended.
	const QString itemId = md.itemId;
	vto_async_invoke(manager, [receiver, guard, worker, itemId, normal, selected] {
		if (guard)
			receiver->thumbnailProcessFinished(worker, itemId, normal, selected);
	});
}

bool VTOAddMyResourcesThread::isLastOf(QObject *sourceUi)
{
	// Compares the view alone: files queued by another picker do not delay the last mark for this
	// one.
	return !anyQueued([sourceUi](const std::pair<QObject *, QString> &item) { return item.first == sourceUi; });
}

void VTOAddMyResourcesThread::process()
{
	while (stillRunning()) {
		// One entry per view for a single round, which lasts until take comes back empty.
		std::map<QObject *, int> errors;
		auto item = take();
		if (!stillRunning())
			return;
		while (item) {
			MotionData md;
			// A new entry starts at 0, so a view whose files all succeed is still reported, with
			// 0. An unknown kind (8) plus a file that is too large (1) gives 9.
			int &bits = errors[item->first];
			bits |= worker()->addMyResource(md, item->first, item->second, this);
			if (!stillRunning())
				return;
			// A stop seen here returns at once, and the bits gathered in this round are not
			// reported.
			item = take();
			if (!stillRunning())
				return;
		}
		for (const auto &[view, bits] : errors)
			emit worker()->addResourcesFinished(view, bits);
	}
}

void VTODeleteResourcesThread::process()
{
	while (stillRunning()) {
		auto item = take();
		// An empty take falls through to the loop test, which either waits for more work or ends
		// the thread.
		if (item && stillRunning())
			worker()->deleteMyResource(item->first, item->second);
	}
}

void VTOResourcesThumbnailThread::process()
{
	while (stillRunning()) {
		auto item = take();
		// The pixmaps are built on this thread; just the answer crosses over to the manager's.
		if (item && stillRunning())
			worker()->createThumbnail(std::get<0>(*item), std::get<1>(*item), std::get<2>(*item),
						  std::get<3>(*item));
	}
}
