/*
 * Passes short texts between processes of one user through named shared blocks. Writers keep their
 * blocks in g_blocks for the life of the process, while a reader opens a block of its own for each
 * call and never creates one. Both sides build the name with user_key and hold the block's lock
 * while they touch the bytes.
 */
#include "libbasekit/basekit-process.h"
#include "libbasekit/basekit.h"
#include "libbasekit/shared-block.h"

#include <QCryptographicHash>
#include <QMutex>

#include <map>
#include <memory>

#include <cstring>
#include <unistd.h>

namespace {

constexpr qsizetype k_block_size = 4096;

// Per user and configuration folder: two users, or a portable copy beside an
// installed one, must not read each other's exit state.
QString user_key(const QString &key)
{
	// The key "exit" for user 1000 becomes "exit-1000-" and the first 12 hex digits of the
	// folder's digest.
	const QByteArray folder = vto_get_app_data_dir(QString()).toUtf8();
	const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12);
	return QStringLiteral("%1-%2-%3").arg(key).arg(::getuid()).arg(QString::fromLatin1(digest));
}

// Guards the map and also keeps our own writers apart, since they share one descriptor and the
// block's lock would not.
QMutex g_mutex;
// Never removed: the block must still be there for the daemon after this
// process has ended.
std::map<QString, std::unique_ptr<vto::SharedBlock>> g_blocks;

vto::SharedBlock *block_for(const QString &key)
{
	std::unique_ptr<vto::SharedBlock> &memory = g_blocks[key];
	if (!memory)
		memory = std::make_unique<vto::SharedBlock>(user_key(key));
	// Tries to be the maker first, then joins a block that is already there. After a failure the
	// unattached object stays in the map and the next call tries again. Callers hold g_mutex.
	if (!memory->isAttached() && !memory->create(k_block_size) && !memory->attach())
		return nullptr;
	return memory.get();
}

} // namespace

bool vto_set_temp_sharememory(const QString &key, const QByteArray &data)
{
	QMutexLocker locker(&g_mutex);
	vto::SharedBlock *memory = block_for(key);
	// Equal size is refused too, so that a zero byte always follows the text: a 4096-byte block
	// takes 4095 bytes at most.
	if (!memory || data.size() >= memory->size())
		return false;
	if (!memory->lock())
		return false;
	auto *bytes = static_cast<char *>(memory->data());
	// Clearing it all keeps the tail of a longer, older text from showing behind a shorter one.
	std::memset(bytes, 0, static_cast<size_t>(memory->size()));
	std::memcpy(bytes, data.constData(), static_cast<size_t>(data.size()));
	memory->unlock();
	return true;
}

QByteArray vto_get_temp_sharememory(const QString &key)
{
	vto::SharedBlock memory(user_key(key));
	if (!memory.attach(vto::SharedBlock::Access::ReadOnly))
		return {};
	if (!memory.lock())
		return {};
	const auto *bytes = static_cast<const char *>(memory.constData());
	// Copies the bytes up to the first zero, so the result outlives the mapping that ends with
	// this function.
	const QByteArray text(bytes, static_cast<qsizetype>(strnlen(bytes, static_cast<size_t>(memory.size()))));
	memory.unlock();
	return text;
}

bool vto_attach_temp_sharememory(const QString &key)
{
	QMutexLocker locker(&g_mutex);
	return block_for(key) != nullptr;
}

QString vto_user_scoped_key(const QString &key)
{
	return user_key(key);
}
