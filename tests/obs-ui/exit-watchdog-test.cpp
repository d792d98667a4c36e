// The exit watchdog on its own: quiet when released in time, kept by a
// stretch that reports progress, and the end of the process with the
// time-out's record and status when not.

#include "exit-watchdog.hpp"

#include "journal-records.hpp"

#include <harness/test-env.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The watchdog runs inside the test process here, so a stretch left armed would end the whole
// suite with status 101 after 50 ms instead of failing one expectation. Each arm therefore has its
// release within the case.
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
	// A second release in a row finds nothing armed and must leave it that way.
	watchdog.release();
	EXPECT_FALSE(watchdog.armed());
}

// arm() blocks while another stretch holds the watchdog, so the second call needs a thread of its
// own while this one decides when to release.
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
		// Set only once arm() has returned, so true means the second stretch was really granted.
		secondArmed = true;
		changed.notify_all();
	});
	{
		std::unique_lock lock(mutex);
		// On time-out wait_for returns the predicate's value, so false says the other thread had
		// not got past arm() within 200 ms.
		EXPECT_FALSE(changed.wait_for(lock, 200ms, [&] { return secondArmed; })) << "armed twice at once";
	}
	watchdog.release();
	{
		std::unique_lock lock(mutex);
		EXPECT_TRUE(changed.wait_for(lock, 5s, [&] { return secondArmed; }));
	}
	// The lambda works on this case's locals by reference, so the thread must be over before they
	// go. Its stretch is then released from this thread, not from the one that armed it.
	other.join();
	watchdog.release();
}

TEST(ExitWatchdog, AStretchThatKeepsProceedingOutlivesItsTimeout)
{
	ExitWatchdog watchdog;
	// Progress from before the stretch buys it nothing; the death tests below
	// show a stretch without progress ends at its time-out.
	watchdog.proceed();
	// One second of time-out against three seconds of work: without the proceed() every 10 ms the
	// process would end about a third of the way through.
	watchdog.arm(1s);
	const auto end = std::chrono::steady_clock::now() + 3s;
	while (std::chrono::steady_clock::now() < end) {
		watchdog.proceed();
		std::this_thread::sleep_for(10ms);
	}
	EXPECT_TRUE(watchdog.armed());
	watchdog.release();
}

// A teardown step that never returns.
[[noreturn]] void hang_for_good()
{
	std::mutex mutex;
	std::condition_variable never;
	std::unique_lock lock(mutex);
	// The predicate sends every spurious wake-up back to waiting, so the abort below only
	// satisfies the noreturn promise.
	never.wait(lock, [] { return false; });
	std::abort();
}

qint64 journal_ms(const vto::test::Record &record)
{
	// A record without a time parses to an invalid date, so a difference of two results means
	// something only when both records carry one.
	return QDateTime::fromString(QString::fromStdString(record.value("time", "")), Qt::ISODateWithMs)
		.toMSecsSinceEpoch();
}

// With a time-out of 1000 ms and a limit of 4000 ms, progress that stops after 1500 ms ends the
// process near 2500 ms, inside 2000 to 4000. Progress that never stops is cut off at the limit,
// inside 4000 to 6000.
TEST(ExitWatchdogDeathTest, AStretchEndsATimeoutAfterItsLastProgressAndAtTheLimitWhateverItReports)
{
	// This style starts the test binary afresh for the child instead of only forking, which
	// matters for code that runs threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	constexpr auto timeout = 1000ms;
	constexpr auto limit = 4000ms;
	constexpr auto progressFor = 1500ms;
	struct Case {
		const char *name;
		bool progressForever;
		qint64 fromMs;
		qint64 toMs;
	};
	// Times from arming to the time-out's record.
	for (const Case c :
	     {Case{"progress_stops", false, 2000, 4000}, Case{"progress_never_stops", true, 4000, 6000}}) {
		SCOPED_TRACE(c.name);
		// A folder for each case keeps the count of one log file below valid.
		const QString logs = vto::test::tempHome() + "/watchdog-logs-" + c.name;
		EXPECT_EXIT(
			{
				if (!vto::test::startJournal(logs))
					_exit(99);
				vto_logex(false, VTO_LOG_INFO, "test", __FILE__, __LINE__, {}, 0, "arming");
				ExitWatchdog watchdog;
				watchdog.arm(timeout, limit);
				const auto progressEnd = std::chrono::steady_clock::now() + progressFor;
				while (c.progressForever || std::chrono::steady_clock::now() < progressEnd) {
					watchdog.proceed();
					std::this_thread::sleep_for(10ms);
				}
				hang_for_good();
			},
			testing::ExitedWithCode(101), "");

		const QStringList files = QDir(logs).entryList({"*.log"}, QDir::Files);
		ASSERT_EQ(files.size(), 1);
		const std::vector<vto::test::Record> records = vto::test::recordsOfFile(logs + "/" + files.first());
		const vto::test::Record arming = vto::test::findMessage(records, "arming");
		const vto::test::Record timedOut = vto::test::findMessage(records, "VELTO exit timeout");
		ASSERT_FALSE(arming.is_null());
		ASSERT_FALSE(timedOut.is_null());
		// Both times come from the child's own journal, so the time the child takes to start does
		// not count.
		const qint64 took = journal_ms(timedOut) - journal_ms(arming);
		EXPECT_GE(took, c.fromMs);
		EXPECT_LT(took, c.toMs);
	}
}

TEST(ExitWatchdogDeathTest, AHangPastTheTimeoutEndsTheProcessWith101AndItsRecord)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const QString logs = vto::test::tempHome() + "/watchdog-logs";
	EXPECT_EXIT(
		{
			if (!vto::test::startJournal(logs))
				_exit(99);
			// The close arms it with its default, which a test may set.
			ExitWatchdog::setDefaultTimeoutForTesting(200ms);
			ExitWatchdog watchdog;
			watchdog.arm();
			// A teardown step that never returns.
			std::mutex mutex;
			std::condition_variable never;
			std::unique_lock lock(mutex);
			never.wait(lock, [] { return false; });
		},
		testing::ExitedWithCode(101), "the shutdown hung; the exit watchdog ends the process");

	const QStringList files = QDir(logs).entryList({"*.log"}, QDir::Files);
	ASSERT_EQ(files.size(), 1);
	const std::vector<vto::test::Record> records = vto::test::recordsOfFile(logs + "/" + files.first());
	const vto::test::Record record = vto::test::findMessage(records, "VELTO exit timeout");
	ASSERT_FALSE(record.is_null()) << "the log was not flushed before the end";
	EXPECT_EQ(record["level"], "error");
	EXPECT_EQ(record["module"], "main/main-frame");
	EXPECT_EQ(record["fields"]["exitTimeout"], "4353");
}

// Two steps are reported, and the message must name the second: a later name replaces the earlier
// one. The pattern is matched against what the child wrote to stderr.
TEST(ExitWatchdogDeathTest, AHangAfterAStepSaysWhichStepWasTheLastDone)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			ExitWatchdog watchdog;
			watchdog.arm(200ms);
			watchdog.proceed("the first step");
			watchdog.proceed("the outputs");
			hang_for_good();
		},
		testing::ExitedWithCode(101),
		"the shutdown hung after \"the outputs\"; the exit watchdog ends the process");
}

} // namespace
