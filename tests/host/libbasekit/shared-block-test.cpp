/*
 * Named shared memory blocks are tested through several block objects on one key, all within this
 * process: one creates, others attach, and a write through one mapping is read through another. A
 * second create on a taken name fails, and removing the name leaves existing mappings usable. The
 * lock is tried from a second thread with a block object of its own. Every test builds its keys
 * with the process id and declares a guard before its blocks, so the name is removed after they
 * are gone.
 */
#include <libbasekit/basekit.h>
#include <libbasekit/shared-block.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared_block_test {
namespace {

using namespace std::chrono_literals;

// The process id keeps test runs going on at the same time from meeting on one name.
QString unique_key(const char *name)
{
	return QStringLiteral("basekit-block-%1-%2").arg(QString::fromLatin1(name)).arg(vto_current_process_id());
}

// Removes the name whatever the case did with it.
struct NameGuard {
	QString key;
	~NameGuard() { vto::SharedBlock(key).remove(); }
};

TEST(SharedBlock, TheMakerAndAnyAttachedBlockShareOneBlockOfThisUserOnly)
{
	NameGuard guard{unique_key("share")};
	vto::SharedBlock maker(guard.key);
	ASSERT_TRUE(maker.create(4096)) << maker.errorString().toStdString();
	ASSERT_EQ(maker.size(), 4096);
	// Byte 4095 is the last of the 4096, so this also shows that the block is mapped to its full
	// size.
	EXPECT_EQ(static_cast<const char *>(maker.constData())[4095], 0) << "zero-filled";

	vto::SharedBlock second(guard.key);
	EXPECT_FALSE(second.create(4096));
	EXPECT_EQ(second.error(), vto::SharedBlock::Error::AlreadyExists);
	ASSERT_TRUE(second.attach());
	// Five bytes are the four letters and the terminating NUL, which the string comparisons rely
	// on.
	std::memcpy(second.data(), "path", 5);
	EXPECT_STREQ(static_cast<const char *>(maker.constData()), "path");

	vto::SharedBlock reader(guard.key);
	ASSERT_TRUE(reader.attach(vto::SharedBlock::Access::ReadOnly));
	EXPECT_STREQ(static_cast<const char *>(reader.constData()), "path");

	struct stat info {};
	// On Linux, glibc keeps shared memory objects as files in /dev/shm, so owner and mode can be
	// read there by name.
	ASSERT_EQ(::stat(QFile::encodeName("/dev/shm/" + maker.name()).constData(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0600u) << std::oct << info.st_mode;
	EXPECT_EQ(info.st_uid, ::getuid());
}

TEST(SharedBlock, KeysAreNeverFoldedTogether)
{
	// Keys alike but for one character, and one with a slash that would
	// otherwise name a folder.
	NameGuard a{unique_key("near-a")}, b{unique_key("near-b")}, slash{unique_key("near/a")};
	vto::SharedBlock first(a.key), second(b.key), third(slash.key);
	ASSERT_TRUE(first.create(64));
	ASSERT_TRUE(second.create(64));
	ASSERT_TRUE(third.create(64)) << third.errorString().toStdString();
	// All three are written before any is read. If two keys led to one block, the later write
	// would show in the earlier one.
	std::memcpy(first.data(), "a", 2);
	std::memcpy(second.data(), "b", 2);
	std::memcpy(third.data(), "c", 2);
	EXPECT_STREQ(static_cast<const char *>(first.constData()), "a");
	EXPECT_STREQ(static_cast<const char *>(second.constData()), "b");
	EXPECT_STREQ(static_cast<const char *>(third.constData()), "c");
}

TEST(SharedBlock, AMissingRemovedOrUnsizedBlockIsNotFound)
{
	NameGuard guard{unique_key("missing")};
	vto::SharedBlock block(guard.key);
	EXPECT_FALSE(block.attach());
	EXPECT_EQ(block.error(), vto::SharedBlock::Error::NotFound);
	EXPECT_FALSE(block.errorString().isEmpty());

	ASSERT_TRUE(block.create(16));
	vto::SharedBlock held(guard.key);
	ASSERT_TRUE(held.attach());
	// Removing takes away the name and this object's own mapping, while the mapping in the other
	// object stays.
	ASSERT_TRUE(block.remove());
	EXPECT_FALSE(block.isAttached());
	EXPECT_FALSE(vto::SharedBlock(guard.key).attach()) << "the name is gone";
	std::memcpy(held.data(), "ok", 3);
	EXPECT_STREQ(static_cast<const char *>(held.constData()), "ok") << "what is mapped stays usable";

	// Made by another process that has not sized it yet.
	const QByteArray name = '/' + QFile::encodeName(block.name());
	// O_EXCL makes this succeed only if the name is really free, and a new object has size 0 until
	// someone sizes it.
	const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
	ASSERT_GE(fd, 0);
	::close(fd);
	EXPECT_FALSE(block.attach());
	EXPECT_EQ(block.error(), vto::SharedBlock::Error::NotFound);
	// The two calls answer differently for the same state: there is nothing to attach to yet, but
	// the name is already taken.
	EXPECT_FALSE(block.create(16));
	EXPECT_EQ(block.error(), vto::SharedBlock::Error::AlreadyExists);
}

TEST(SharedBlock, TheLockKeepsOutEveryOtherBlockOfTheName)
{
	NameGuard guard{unique_key("lock")};
	vto::SharedBlock holder(guard.key);
	ASSERT_TRUE(holder.create(16));
	ASSERT_TRUE(holder.lock());

	std::atomic<bool> entered{false};
	std::thread other([&] {
		// The thread needs a block object of its own, because the lock is between objects that
		// share a name.
		vto::SharedBlock block(guard.key);
		if (block.attach() && block.lock()) {
			entered = true;
			block.unlock();
		}
	});
	std::this_thread::sleep_for(200ms);
	// This is an EXPECT so that a failure still goes on to the unlock and the join.
	EXPECT_FALSE(entered) << "another block entered while the lock was held";
	// The unlock has to come before the join, since the other thread is waiting for this lock and
	// would never end.
	holder.unlock();
	other.join();
	EXPECT_TRUE(entered);
}

} // namespace
} // namespace shared_block_test
