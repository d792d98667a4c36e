/*
 * Writes files so that a crash leaves either the old or the new content, and gives one process at
 * a time the use of a data folder. writeFileAtomically fills a temporary file beside the target,
 * syncs it, renames it over the target and syncs the folder. DataFolder::open makes the folder
 * owner-only, takes a lock without waiting and then clears away stale temporary files; the lock
 * lasts until the object is destroyed or opened again. filePath relies on open having succeeded.
 */
#include "velto-backend/data-folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vto::backend {

namespace {

constexpr const char *k_lock_name = ".lock";
// A temporary file is ".<name>.tmp-XXXXXX" beside the file it becomes.
constexpr const char *k_temporary_mark = ".tmp-";

bool data_fail(QString *why, const QString &what, int error)
{
	if (why)
		*why = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
	return false;
}

bool data_write_all(int fd, const QByteArray &bytes)
{
	qsizetype done = 0;
	// write may take fewer bytes than offered: after 60 of 100 the next call sends the remaining
	// 40 from offset 60.
	while (done < bytes.size()) {
		const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		done += n;
	}
	return true;
}

bool data_sync_folder(const QByteArray &folder)
{
	const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return false;
	const bool ok = ::fsync(fd) == 0;
	::close(fd);
	return ok;
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *why)
{
	const QFileInfo info(path);
	const QByteArray folder = QFile::encodeName(info.absolutePath());
	// For /d/a.json this is /d/.a.json.tmp-XXXXXX, and mkostemp puts the final characters into
	// this buffer. It lies in the same folder because rename cannot cross file systems.
	QByteArray temporary = folder + "/." + QFile::encodeName(info.fileName()) + k_temporary_mark + "XXXXXX";
	// mkostemp makes it owner-only.
	const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
	if (fd < 0)
		return data_fail(why, QStringLiteral("cannot make a temporary file beside %1").arg(path), errno);
	const auto failed = [&](const QString &what) {
		// close and unlink may overwrite errno, so it is read before them.
		const int error = errno;
		::close(fd);
		::unlink(temporary.constData());
		return data_fail(why, what, error);
	};
	if (!data_write_all(fd, bytes))
		return failed(QStringLiteral("cannot write %1").arg(path));
	if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
		return failed(QStringLiteral("cannot make %1 owner-only").arg(path));
	// The bytes must be on disk before the rename; otherwise a crash could leave the new name on
	// an incomplete file.
	if (::fsync(fd) != 0)
		return failed(QStringLiteral("cannot sync %1").arg(path));
	// close ends the use of fd even when it reports an error, so the steps from here on no longer
	// go through failed, which would close it twice.
	if (::close(fd) != 0) {
		const int error = errno;
		::unlink(temporary.constData());
		return data_fail(why, QStringLiteral("cannot write %1").arg(path), error);
	}
	if (::rename(temporary.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
		const int error = errno;
		::unlink(temporary.constData());
		return data_fail(why, QStringLiteral("cannot replace %1").arg(path), error);
	}
	// The new name lasts only once the folder is on disk too.
	if (!data_sync_folder(folder))
		return data_fail(why, QStringLiteral("cannot sync the folder of %1").arg(path), errno);
	return true;
}

QString DataFolder::defaultPath()
{
	QString data = qEnvironmentVariable("XDG_DATA_HOME");
	if (data.isEmpty())
		data = QDir::homePath() + QStringLiteral("/.local/share");
	return data + QStringLiteral("/VeltoCast/local-backend");
}

DataFolder::~DataFolder()
{
	if (lockFd >= 0)
		::close(lockFd);
}

bool DataFolder::open(const QString &path, QString *why)
{
	if (lockFd >= 0) {
		::close(lockFd);
		lockFd = -1;
	}
	const QString absolute = QFileInfo(path).absoluteFilePath();
	if (!QDir().mkpath(absolute))
		return data_fail(why, QStringLiteral("cannot make the folder %1").arg(absolute), errno);
	const QByteArray encoded = QFile::encodeName(absolute);
	// Also when it was there before, made by hand or by an older version.
	if (::chmod(encoded.constData(), S_IRWXU) != 0)
		return data_fail(why, QStringLiteral("cannot make %1 owner-only").arg(absolute), errno);
	const QByteArray lockPath = encoded + '/' + k_lock_name;
	// What counts is the lock, not the existence of the file: the kernel drops it when the process
	// ends. O_CLOEXEC keeps started programs from inheriting it.
	const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
	if (fd < 0)
		return data_fail(why, QStringLiteral("cannot open the lock of %1").arg(absolute), errno);
	if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
		const int error = errno;
		::close(fd);
		if (error == EWOULDBLOCK) {
			if (why)
				*why = QStringLiteral("%1 is in use by another local back end").arg(absolute);
			return false;
		}
		return data_fail(why, QStringLiteral("cannot lock %1").arg(absolute), error);
	}
	lockFd = fd;
	folder = absolute;
	// What a back end killed while it wrote left behind; no one else writes
	// here while the lock is held.
	const QDir dir(absolute);
	// QDir::Hidden is needed because the temporary names start with a dot. Run before the lock was
	// taken, this could remove a file still being written.
	for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
		if (name.startsWith(QLatin1Char('.')) && name.contains(QLatin1String(k_temporary_mark)))
			QFile::remove(dir.filePath(name));
	return true;
}

QString DataFolder::filePath(const QString &name) const
{
	return folder + QLatin1Char('/') + name;
}

} // namespace vto::backend
