/*
 * Works through a queue of songs and produces a preview and a cached PNG for each. GetCoverImage
 * queues a song and schedules NextTask, which empties the queue: it reads the embedded picture,
 * scales it, emits GetPreviewImage and only then saves the file. Finished follows only if a file
 * was written, so a preview may come without it. The queue has no lock, so the slots that touch it
 * must run on one thread.
 */
#include "VTOBgmItemCoverThread.h"

#include "VTOBgmDragView.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/media-info.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *k_cover_module = "main/bgm";
constexpr int k_cover_max_side = 390;

// The folder itself, never a link in its place, owned by us and ours alone.
bool coverFolderIsPrivate(const QByteArray &path)
{
	// The open itself fails on a link or on anything but a directory. The checks below use the
	// descriptor, so they concern the folder that was opened even if the path changes meanwhile.
	const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return false;
	struct stat st {};
	bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
	// The mask includes the set-id and sticky bits, so a folder with 0755 or 01700 is brought back
	// to 0700.
	if (ok && (st.st_mode & 07777) != 0700)
		ok = ::fchmod(fd, 0700) == 0;
	::close(fd);
	return ok;
}

} // namespace

QString GetCoverThread::EnsureCoverCacheDir()
{
	const QString folder = VTOBgmDragView::CoverCacheDir();
	if (folder.isEmpty())
		return {};
	const QString parent = QFileInfo(folder).path();
	// Only the parents are made this way; the cover folder itself needs mkdir to be private from
	// its first moment.
	if (!QDir().mkpath(parent))
		return {};
	const QByteArray path = QFile::encodeName(folder);
	// An existing entry is no failure yet: the check that follows decides whether it can be used.
	if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
		return {};
	if (!coverFolderIsPrivate(path)) {
		log_warn(false, k_cover_module, __FILE__, __LINE__,
			 "the cover folder is not the user's own; no cover is cached");
		return {};
	}
	return folder;
}

QString GetCoverThread::MakeCoverCachePath(const QString &suffix, qint64 offset)
{
	const QString folder = EnsureCoverCacheDir();
	if (folder.isEmpty())
		return {};
	// The millisecond keeps names in time order; the random part, taken by
	// an exclusive creation, keeps two covers of one millisecond apart.
	const QString stem = QStringLiteral("musicImages-%1-").arg(QDateTime::currentMSecsSinceEpoch() + offset);
	QByteArray pattern = QFile::encodeName(QDir(folder).filePath(stem + QStringLiteral("XXXXXX") + suffix));
	// mkstemps replaces the six X in place, hence the writable array, and needs the suffix length
	// in bytes, 4 for ".png".
	const int fd = ::mkstemps(pattern.data(), int(QFile::encodeName(suffix).size()));
	if (fd < 0)
		return {};
	::close(fd);
	// The empty file stays behind to hold the name, so a caller that fails to fill it has to
	// remove it.
	return QFile::decodeName(pattern);
}

QImage GetCoverThread::ImageFromCoverData(int width, int height, const uint8_t *bytes, size_t byteCount)
{
	if (!bytes)
		return {};
	// Counted in 64 bits, as a large size would overflow an int. A 100x100 picture needs 40000
	// bytes: 39999 give a null image, while 40100 are logged and the first 40000 used.
	const qint64 needed = width > 0 && height > 0 ? qint64(width) * qint64(height) * 4 : -1;
	if (needed != qint64(byteCount)) {
		log_warn(false, k_cover_module, __FILE__, __LINE__,
			 "cover image size was not correct, width=[%d], height=[%d], size=[%d].", width, height,
			 int(byteCount));
		// Too few bytes for its size: reading them as a picture would run past their end.
		if (needed < 0 || qint64(byteCount) < needed)
			return {};
	}
	const QImage over(bytes, width, height, width * 4, QImage::Format_RGBA8888);
	// The first image merely points into the caller's bytes; the copy keeps the picture valid
	// after NextTask calls mi_free.
	return over.copy();
}

QImage GetCoverThread::FitCover(const QImage &image)
{
	// A null image measures 0x0 and passes through unchanged, so callers need no check of their
	// own.
	if (image.width() <= k_cover_max_side && image.height() <= k_cover_max_side)
		return image;
	// The longer side sets the scale: 1000x500 becomes 390x195 and 500x1000 becomes 195x390. A
	// square goes by its height, with the same result.
	if (image.height() < image.width())
		return image.scaledToWidth(k_cover_max_side, Qt::SmoothTransformation);
	return image.scaledToHeight(k_cover_max_side, Qt::SmoothTransformation);
}

void GetCoverThread::GetCoverImage(const VTOBgmItemData &data)
{
	// Only the call that finds the queue empty schedules a pass; songs added before it runs are
	// handled by the same pass.
	if (queue.isEmpty()) {
		const quint64 id = vto_get_qobject_id(this);
		vto_async_invoke(this, [this, id] {
			if (vto_check_qobject_id(this, id))
				NextTask();
		});
	}
	queue.append(data);
}

void GetCoverThread::NextTask()
{
	while (!queue.isEmpty()) {
		const VTOBgmItemData song = queue.takeFirst();
		const QString url = song.url(song.duration_type);
		mi_handle_t info = nullptr;
		if (url.isEmpty() || !mi_open(&info, url.toUtf8().constData(), MI_OPEN_PROBE)) {
			mi_free(info);
			// A song that cannot be opened still gets an answer, a null image, and the loop goes
			// on to the next.
			emit GetPreviewImage(QImage(), song);
			continue;
		}
		const mi_picture *picture = mi_get_picture(info, "cover_obj");
		// A song's picture is the only video it has: its size is the one told.
		long long width = mi_get_int(info, "width");
		long long height = mi_get_int(info, "height");
		// These numbers feed only the log line; the image below takes its size from the picture
		// itself.
		if ((width <= 0 || height <= 0) && picture) {
			width = picture->width;
			height = picture->height;
		}
		if (width > 0 && height > 0)
			log_info(false, k_cover_module, __FILE__, __LINE__,
				 "bgm thumbnail info. %lldx%lld, vformat:%lld, file:'%s'", width, height,
				 static_cast<long long>(mi_get_int(info, "video_format")),
				 vto_get_path_file_name(url).toUtf8().constData());
		QImage image;
		if (picture)
			image = ImageFromCoverData(picture->width, picture->height, picture->data, picture->size);
		mi_free(info);
		image = FitCover(image);
		// Sent before saving, so a cover that cannot be written to disk is still shown.
		emit GetPreviewImage(image, song);
		SaveAndFinish(song, image);
	}
}

void GetCoverThread::SaveCoverToLocalPath(VTOBgmItemData data, QImage image)
{
	SaveAndFinish(data, image);
}

void GetCoverThread::SaveAndFinish(const VTOBgmItemData &data, const QImage &image)
{
	// No picture, no file: a path to nothing would only be asked about again.
	if (image.isNull())
		return;
	const QString path = MakeCoverCachePath(QStringLiteral(".png"), 0);
	if (path.isEmpty())
		return;
	if (!image.save(path, "PNG")) {
		// The file exists since its name was reserved, so a failed save would leave a useless one
		// behind.
		QFile::remove(path);
		log_warn(false, k_cover_module, __FILE__, __LINE__, "a cover could not be cached");
		return;
	}
	VTOBgmItemData copy = data;
	copy.cover_path = path;
	emit Finished(copy);
}
