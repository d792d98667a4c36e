// The exit watchdog on its own: quiet when released in time, and the end of
// the process with the time-out's record and status when not.

#include "exit-watchdog.hpp"

#include "journal-records.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(ExitWatchdog, ReleasedInTimeItCanBeArmedAgain)
{
	ExitWatchdog watchdog;
	EXPECT_FALSE(watchdog.armed());
	watchdog.arm(50ms);
	EXPECT_TRUE(watchdog.armed());
	watchdog.release();
	EXPECT_FALSE(watchdog.armed());
	// A second stretch of the shutdown arms it anew.
	watchdog.arm(50ms);
	EXPECT_TRUE(watchdog.armed());
	watchdog.release();
	watchdog.release();
	EXPECT_FALSE(watchdog.armed());
}

TEST(ExitWatchdog, ASecondArmWaitsUntilTheFirstStretchIsReleased)
{
	ExitWatchdog watchdog;
	watchdog.arm(10s);
	std::mutex mutex;
	std::condition_variable changed;
	bool secondArmed = false;
	std::thread other([&] {
		watchdog.arm(10s);
		std::lock_guard lock(mutex);
		secondArmed = true;
		changed.notify_all();
	});
	{
		std::unique_lock lock(mutex);
		EXPECT_FALSE(changed.wait_for(lock, 200ms, [&] { return secondArmed; })) << "armed twice at once";
	}
	watchdog.release();
	{
		std::unique_lock lock(mutex);
		EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return secondArmed; }));
	}
	other.join();
	watchdog.release();
}

TEST(ExitWatchdogDeathTest, AHangPastTheTimeoutEndsTheProcessWith101AndItsRecord)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const QString logs = vto::test::tempHome() + "/watchdog-logs";
	EXPECT_EXIT(
		{
			if (!vto::test::startJournal(logs))
				_exit(99);
			ExitWatchdog watchdog;
			watchdog.arm(200ms);
			// A teardown step that never returns.
			std::mutex mutex;
			std::condition_variable never;
			std::unique_lock lock(mutex);
			never.wait(lock, [] { return false; });
		},
		testing::ExitedWithCode(101), "");

	const QStringList files = QDir(logs).entryList({"*.log"}, QDir::Files);
	ASSERT_EQ(files.size(), 1);
	const std::vector<vto::test::Record> records = vto::test::recordsOfFile(logs + "/" + files.first());
	const vto::test::Record record = vto::test::findMessage(records, "VELTO exit timeout");
	ASSERT_FALSE(record.is_null()) << "the log was not flushed before the end";
	EXPECT_EQ(record["level"], "error");
	EXPECT_EQ(record["module"], "main/main-frame");
	EXPECT_EQ(record["fields"]["exitTimeout"], "4353");
}

} // namespace
