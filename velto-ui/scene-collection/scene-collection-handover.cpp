#include "scene-collection-handover.hpp"

#include "log/log-wrappers.hpp"

#include <QBuffer>
#include <QDataStream>
#include <QSharedMemory>

#include <cstring>
#include <unistd.h>

namespace {

constexpr const char *k_startup = "launcher/startup";

// Holds the block's lock for the lifetime of the holder.
class MemoryLock {
public:
	explicit MemoryLock(QSharedMemory &memory) : memory(memory), locked(memory.lock()) {}
	~MemoryLock()
	{
		if (locked)
			memory.unlock();
	}
	MemoryLock(const MemoryLock &) = delete;
	MemoryLock &operator=(const MemoryLock &) = delete;

private:
	QSharedMemory &memory;
	bool locked;
};

} // namespace

QString launcher_shared_memory_key()
{
	return QStringLiteral("VTOLauncherSharedMemory-%1").arg(::getuid());
}

void hand_over_scene_collection_path(const QString &path)
{
	QSharedMemory memory(launcher_shared_memory_key());
	if (!memory.attach()) {
		const QByteArray error = memory.errorString().toUtf8();
		log_error(false, k_startup, __FILE__, __LINE__, "sendFilePathToSharedMemeory err: %s",
			  error.constData());
		return;
	}

	QBuffer buffer;
	buffer.open(QIODevice::WriteOnly);
	QDataStream out(&buffer);
	out << path;
	const QByteArray &bytes = buffer.data();

	{
		MemoryLock lock(memory);
		const qsizetype size = std::min<qsizetype>(memory.size(), bytes.size());
		std::memset(memory.data(), 0, static_cast<size_t>(memory.size()));
		std::memcpy(memory.data(), bytes.constData(), static_cast<size_t>(size));
	}
	memory.detach();
}

QString take_handed_over_scene_collection_path()
{
	QSharedMemory memory(launcher_shared_memory_key());
	if (!memory.attach())
		return {};

	QString path;
	{
		MemoryLock lock(memory);
		const QByteArray bytes(static_cast<const char *>(memory.constData()), memory.size());
		QDataStream in(bytes);
		in >> path;
		if (in.status() != QDataStream::Ok)
			path.clear();
		std::memset(memory.data(), 0, static_cast<size_t>(memory.size()));
	}
	memory.detach();
	return path;
}
