#pragma once
// A named block of memory shared by the processes of one user. POSIX shared
// memory under the key's own name: Qt's System V blocks take their number
// from a file's inode, and two keys whose files share its low bits end up in
// one block.

#include <QString>

namespace vto {

class SharedBlock {
public:
	enum class Access { ReadOnly, ReadWrite };
	enum class Error { None, AlreadyExists, NotFound, Other };

	explicit SharedBlock(const QString &key);
	~SharedBlock();
	SharedBlock(const SharedBlock &) = delete;
	SharedBlock &operator=(const SharedBlock &) = delete;

	// Makes the block, zero-filled and readable by this user only; fails with
	// AlreadyExists when another process made it first.
	bool create(qsizetype size);
	bool attach(Access access = Access::ReadWrite);
	// The block stays for other processes; remove() takes its name away.
	void detach();
	bool remove();

	bool isAttached() const { return bytes != nullptr; }
	void *data() { return bytes; }
	const void *constData() const { return bytes; }
	qsizetype size() const { return length; }
	// Between processes and between blocks of one process alike.
	bool lock();
	void unlock();

	Error error() const { return lastError; }
	QString errorString() const { return lastErrorText; }
	// The name under /dev/shm.
	QString name() const { return blockName; }

private:
	bool map(int fd, Access access);
	void fail(Error error, const QString &what);

	QString blockName;
	int fd = -1;
	void *bytes = nullptr;
	qsizetype length = 0;
	Error lastError = Error::None;
	QString lastErrorText;
};

} // namespace vto
