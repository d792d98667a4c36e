#include "instance-guard.hpp"

#include "config-paths.hpp"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr auto k_poll = std::chrono::milliseconds(50);
constexpr size_t k_max_name = 4096;

int open_lock_file(const QByteArray &path)
{
	// The folder is the studio's own; on a first start it is not there yet.
	const qsizetype slash = path.lastIndexOf('/');
	if (slash > 0) {
		const QByteArray folder = path.left(slash);
		if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
			return -1;
	}
	// Never handed to a child: the daemon or a helper would hold it on.
	int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	// Made by another user (a start under sudo -E): a lock needs no writing.
	if (fd < 0 && errno == EACCES)
		fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	return fd;
}

} // namespace

InstanceGuard::~InstanceGuard()
{
	release();
}

QString InstanceGuard::lockPath()
{
	return QString::fromStdString(config_path_string("VeltoCast/instance.lock"));
}

bool InstanceGuard::tryAcquire()
{
	if (held())
		return true;
	const QString path = lockPath();
	if (path.isEmpty())
		return false;
	const int opened = open_lock_file(QFile::encodeName(path));
	if (opened < 0)
		return false;
	int locked;
	do {
		locked = ::flock(opened, LOCK_EX | LOCK_NB);
	} while (locked != 0 && errno == EINTR);
	if (locked != 0) {
		::close(opened);
		return false;
	}
	fd = opened;
	// What an ended holder wrote is not this one's.
	if (::ftruncate(fd, 0) != 0) {
		// Read-only: the name stays the old one, which answers nobody.
	}
	return true;
}

bool InstanceGuard::acquire(std::chrono::milliseconds bound)
{
	const auto deadline = std::chrono::steady_clock::now() + bound;
	for (;;) {
		if (tryAcquire())
			return true;
		if (holderAnswers() || std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(k_poll);
	}
}

void InstanceGuard::release()
{
	if (fd < 0)
		return;
	// Emptied first: a start that reads it next finds no stale name.
	if (::ftruncate(fd, 0) != 0) {
		// Read-only, see tryAcquire.
	}
	::close(fd);
	fd = -1;
}

bool InstanceGuard::publishServerName(const QString &name)
{
	if (fd < 0)
		return false;
	const QByteArray bytes = QFile::encodeName(name);
	if (::ftruncate(fd, 0) != 0)
		return false;
	return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
}

QString InstanceGuard::holderServerName()
{
	QFile file(lockPath());
	if (!file.open(QIODevice::ReadOnly))
		return {};
	return QFile::decodeName(file.read(k_max_name)).trimmed();
}

bool InstanceGuard::holderAnswers()
{
	const QByteArray name = QFile::encodeName(holderServerName());
	sockaddr_un address{};
	if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
		return false;
	address.sun_family = AF_UNIX;
	std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
	const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (probe < 0)
		return false;
	const bool answers = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
	::close(probe);
	return answers;
}

InstanceGuard &InstanceGuard::process()
{
	static InstanceGuard guard;
	return guard;
}
