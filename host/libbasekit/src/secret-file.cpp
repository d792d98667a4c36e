#include "libbasekit/secret-file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Level by level, so that every folder we make is 0700 from the start
// rather than after a chmod that leaves a window open.
bool make_private_folder(const QString &folder)
{
	const QByteArray path = QFile::encodeName(folder);
	struct stat st {};
	if (::stat(path.constData(), &st) != 0) {
		if (errno != ENOENT)
			return false;
		const QString parent = QFileInfo(folder).absolutePath();
		if (parent != folder && !QFileInfo(parent).isDir() && !make_private_folder(parent))
			return false;
		if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
			return false;
	} else if (!S_ISDIR(st.st_mode)) {
		return false;
	}
	// An older folder may have been made with the usual umask.
	return ::chmod(path.constData(), 0700) == 0;
}

bool write_all(int fd, const QByteArray &data)
{
	const char *at = data.constData();
	qsizetype left = data.size();
	while (left > 0) {
		const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return false;
		at += written;
		left -= written;
	}
	return true;
}

bool read_all(int fd, QByteArray &out)
{
	char buffer[16384];
	for (;;) {
		const ssize_t got = ::read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return false;
		if (got == 0)
			return true;
		out.append(buffer, got);
	}
}

} // namespace

bool vto_write_secret_file(const QString &path, const QByteArray &data)
{
	if (path.isEmpty())
		return false;
	const QFileInfo target(path);
	const QString folder = target.absolutePath();
	if (target.fileName().isEmpty() || !make_private_folder(folder))
		return false;

	QByteArray temporary =
		QFile::encodeName(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
	// mkostemp makes the file 0600 whatever the umask.
	const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
	if (fd < 0)
		return false;
	bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, data) && ::fsync(fd) == 0;
	ok = ::close(fd) == 0 && ok;
	ok = ok && ::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
	if (!ok) {
		::unlink(temporary.constData());
		return false;
	}
	// The rename itself reaches the disk with the folder.
	const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (dir >= 0) {
		::fsync(dir);
		::close(dir);
	}
	return true;
}

vto_private_read_t vto_read_private_file(const QString &path, QByteArray &out)
{
	out.clear();
	if (path.isEmpty())
		return vto_private_read_t::missing;
	// Non-blocking, so that a FIFO put in the file's place cannot hang us
	// before the checks below refuse it.
	const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
	if (fd < 0)
		return errno == ENOENT || errno == ENOTDIR ? vto_private_read_t::missing
							   : vto_private_read_t::unreadable;
	// Checked on the open file, so the file cannot be swapped after the check.
	struct stat st {};
	vto_private_read_t result = vto_private_read_t::ok;
	if (::fstat(fd, &st) != 0)
		result = vto_private_read_t::unreadable;
	else if (!S_ISREG(st.st_mode))
		result = vto_private_read_t::not_a_file;
	else if (st.st_uid != ::geteuid())
		result = vto_private_read_t::other_owner;
	else if ((st.st_mode & 07777) != 0600)
		result = vto_private_read_t::wrong_mode;
	else if (!read_all(fd, out))
		result = vto_private_read_t::unreadable;
	::close(fd);
	if (result != vto_private_read_t::ok)
		out.clear();
	return result;
}

const char *vto_private_read_reason(vto_private_read_t result)
{
	switch (result) {
	case vto_private_read_t::ok:
		return "read";
	case vto_private_read_t::missing:
		return "there is no such file";
	case vto_private_read_t::unreadable:
		return "it cannot be read";
	case vto_private_read_t::not_a_file:
		return "it is not a regular file";
	case vto_private_read_t::other_owner:
		return "it belongs to another user";
	case vto_private_read_t::wrong_mode:
		return "its mode is not 0600";
	}
	return "unknown";
}
