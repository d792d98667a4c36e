/*
 * Wraps a named POSIX shared memory object that processes use to exchange bytes. Both create and
 * attach open a descriptor and pass it to map, which owns it from then on and fills the fields
 * that detach resets. The descriptor stays open beside the mapping because lock and unlock use it
 * for flock. Detaching leaves the named object in place; only remove unlinks it.
 */
#include "libbasekit/shared-block.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vto {

namespace {

// A POSIX name is one path element: anything but a slash, at most NAME_MAX.
QString block_name(const QString &key)
{
	QString name = key;
	name.replace(QLatin1Char('/'), QLatin1Char('_'));
	return name.left(NAME_MAX);
}

// shm_open wants a leading slash, and block_name has replaced the others: the key "a/b" opens
// "/a_b".
QByteArray posix_name(const QString &name)
{
	return '/' + QFile::encodeName(name);
}

} // namespace

SharedBlock::SharedBlock(const QString &key) : blockName(block_name(key)) {}

SharedBlock::~SharedBlock()
{
	detach();
}

// Reads errno for the text, so it has to run before any cleanup call that could change it.
void SharedBlock::fail(Error error, const QString &what)
{
	lastError = error;
	lastErrorText = QStringLiteral("%1 %2: %3").arg(what, blockName, QString::fromLocal8Bit(std::strerror(errno)));
}

bool SharedBlock::create(qsizetype size)
{
	if (isAttached())
		detach();
	// O_EXCL lets just one process be the maker; the others get AlreadyExists and can attach
	// instead.
	const int created = ::shm_open(posix_name(blockName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (created < 0) {
		fail(errno == EEXIST ? Error::AlreadyExists : Error::Other, QStringLiteral("cannot create"));
		return false;
	}
	// The umask may have taken bits away, never given any: 0600 stands.
	if (size <= 0 || ::ftruncate(created, off_t(size)) != 0) {
		// The name is unlinked again, or an unsized block would stay behind and make every later
		// create fail.
		fail(Error::Other, QStringLiteral("cannot size"));
		::shm_unlink(posix_name(blockName).constData());
		::close(created);
		return false;
	}
	return map(created, Access::ReadWrite);
}

bool SharedBlock::attach(Access access)
{
	// An existing mapping is kept with the access it has, whatever is asked for now. Detach first
	// to change it.
	if (isAttached())
		return true;
	const int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
	const int opened = ::shm_open(posix_name(blockName).constData(), flags, 0);
	if (opened < 0) {
		fail(errno == ENOENT ? Error::NotFound : Error::Other, QStringLiteral("cannot attach"));
		return false;
	}
	return map(opened, access);
}

bool SharedBlock::map(int opened, Access access)
{
	struct stat info {};
	// A block its maker has not sized yet is not there to read.
	if (::fstat(opened, &info) != 0 || info.st_size <= 0) {
		// A successful fstat sets no errno, so the error text needs one put there.
		if (info.st_size <= 0)
			errno = ENOENT;
		fail(Error::NotFound, QStringLiteral("cannot map"));
		::close(opened);
		return false;
	}
	const int protection = access == Access::ReadOnly ? PROT_READ : PROT_READ | PROT_WRITE;
	void *mapped = ::mmap(nullptr, size_t(info.st_size), protection, MAP_SHARED, opened, 0);
	if (mapped == MAP_FAILED) {
		fail(Error::Other, QStringLiteral("cannot map"));
		::close(opened);
		return false;
	}
	fd = opened;
	bytes = mapped;
	// The size comes from the object itself, so one that attaches need not know what the maker
	// asked for.
	length = qsizetype(info.st_size);
	lastError = Error::None;
	lastErrorText.clear();
	return true;
}

void SharedBlock::detach()
{
	if (bytes)
		::munmap(bytes, size_t(length));
	if (fd >= 0)
		::close(fd);
	bytes = nullptr;
	fd = -1;
	length = 0;
}

// Processes that still have the block mapped keep their memory; only the name goes. A name already
// gone counts as success.
bool SharedBlock::remove()
{
	detach();
	if (::shm_unlink(posix_name(blockName).constData()) == 0 || errno == ENOENT)
		return true;
	fail(Error::Other, QStringLiteral("cannot remove"));
	return false;
}

// Waits until the lock is free. flock belongs to the open descriptor, so it separates processes
// and separate SharedBlock objects, but not two threads using the same object.
bool SharedBlock::lock()
{
	if (fd < 0)
		return false;
	while (::flock(fd, LOCK_EX) != 0) {
		if (errno != EINTR) {
			fail(Error::Other, QStringLiteral("cannot lock"));
			return false;
		}
	}
	return true;
}

void SharedBlock::unlock()
{
	if (fd >= 0)
		::flock(fd, LOCK_UN);
}

} // namespace vto
