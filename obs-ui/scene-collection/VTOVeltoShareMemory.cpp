/*
 * Passes one path between two processes through a named shared block, as a serialized QString. The
 * instance() object makes the block and, if it succeeded, removes it on destruction. Reading and
 * writing attach through a block object of their own, so the static writer needs no instance() and
 * makes no block. Both do their copying under a BlockLock.
 */
#include "VTOVeltoShareMemory.h"

#include "log/log-wrappers.hpp"
#include "scene-collection-handover.hpp"

#include <QBuffer>
#include <QDataStream>

#include <cstring>

namespace {

constexpr const char *k_share_module = "launcher/shareMemory";
constexpr const char *k_share_startup = "launcher/startup";

// The block's lock for the lifetime of the holder.
class BlockLock {
public:
	explicit BlockLock(vto::SharedBlock &memory) : memory(memory), locked(memory.lock()) {}
	~BlockLock()
	{
		// Unlocks only what the constructor did lock.
		if (locked)
			memory.unlock();
	}
	BlockLock(const BlockLock &) = delete;
	BlockLock &operator=(const BlockLock &) = delete;

private:
	vto::SharedBlock &memory;
	bool locked;
};

} // namespace

VTOVeltoShareMemory *VTOVeltoShareMemory::instance()
{
	static VTOVeltoShareMemory memory;
	return &memory;
}

VTOVeltoShareMemory::VTOVeltoShareMemory() : memory(launcher_shared_memory_key())
{
	setupInitData();
}

VTOVeltoShareMemory::~VTOVeltoShareMemory()
{
	if (made)
		memory.remove();
}

void VTOVeltoShareMemory::setupInitData()
{
	made = memory.create(k_launcher_shared_memory_size);
	if (made)
		return;
	// Another process already made the block; `made` stays false, so this process will not remove
	// it.
	if (memory.error() == vto::SharedBlock::Error::AlreadyExists) {
		log_info(false, k_share_module, __FILE__, __LINE__,
			 "setupInitData err::  QSharedMemory::AlreadyExists");
		return;
	}
	const QByteArray error = memory.errorString().toUtf8();
	log_info(false, k_share_module, __FILE__, __LINE__, "setupInitData err: %s", error.constData());
}

QString VTOVeltoShareMemory::tryGetMemory()
{
	// Opened afresh each time: a later first instance may have made the block anew.
	vto::SharedBlock block(launcher_shared_memory_key());
	if (!block.attach()) {
		const QByteArray error = block.errorString().toUtf8();
		log_info(false, k_share_startup, __FILE__, __LINE__, "tryGetMemory attach err: %s", error.constData());
		return {};
	}

	QString text;
	// Declared after `block`, so it is destroyed first and unlocks while the block is still
	// attached.
	BlockLock lock(block);
	const QByteArray bytes(static_cast<const char *>(block.constData()), block.size());
	QDataStream in(bytes);
	in >> text;
	// A length past the block's end: the write was cut short, not a path.
	if (in.status() != QDataStream::Ok)
		text.clear();
	return text;
}

void VTOVeltoShareMemory::sendFilePathToSharedMemeory(const QString &path)
{
	vto::SharedBlock block(launcher_shared_memory_key());
	if (!block.attach()) {
		const QByteArray error = block.errorString().toUtf8();
		log_info(false, k_share_startup, __FILE__, __LINE__, "sendFilePathToSharedMemeory err: %s",
			 error.constData());
		return;
	}
	QBuffer buffer;
	buffer.open(QIODevice::ReadWrite);
	QDataStream out(&buffer);
	// The stream writes a 4-byte length and then two bytes per UTF-16 unit: "/a/b.json" takes 4 +
	// 18 = 22 bytes. A null string is the length field alone, which is enough to empty the block
	// for the reader.
	out << path;
	const QByteArray &bytes = buffer.data();
	{
		BlockLock lock(block);
		// Never writes past the block. A path that does not fit is cut, but its length field still
		// gives the full size, so tryGetMemory() runs out of bytes and returns empty.
		const qsizetype size = std::min<qsizetype>(block.size(), bytes.size());
		std::memcpy(block.data(), bytes.constData(), size_t(size));
	}
	buffer.close();
}
