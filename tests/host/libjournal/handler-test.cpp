// The log handler and the developer's stderr echo.

#include "journal-fixture.h"

#include <gmock/gmock.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Owned copies of what one handler call was given, so the checks can run after the handler has
// returned.
struct Seen {
	bool personal;
	vto_log_level_t level;
	std::string module;
	int year;
	unsigned thread;
	std::string file;
	int line;
	std::string message;
	bool alreadyInFile;
};

struct Collector {
	std::vector<Seen> seen;
	bool logFromHandler = false;
};

// Runs inside the logging call and copies its arguments into the Collector passed as param. It
// logs through the journal itself only when the test asks for it.
bool collect(bool personal, vto_log_level_t level, const char *module, const vto_datetime_t &time, unsigned thread,
	     const char *file, int line, const char *message, void *param)
{
	auto *collector = static_cast<Collector *>(param);
	// Reading the journal file back from inside the handler shows whether the record was written
	// before the handler ran. The path is empty while no log is open, and alreadyInFile is then
	// false.
	const std::string path = vto_log_file_path();
	const bool inFile = !path.empty() && JournalTest::readText(path).find(message) != std::string::npos;
	// A null module or file becomes an empty string, since a std::string must not be built from a
	// null pointer.
	collector->seen.push_back(
		{personal, level, module ? module : "", time.year, thread, file ? file : "", line, message, inFile});
	// The flag stays set, so if this nested record were handed back, collect would log again from
	// within itself without end.
	if (collector->logFromHandler)
		vto_info(false, "handler", nullptr, 0, 0, "logged by the handler");
	return true;
}

} // namespace

TEST_F(JournalTest, HandlerSeesEachRecordOnceItIsWrittenUntilReset)
{
	Collector collector;
	openLog();
	vto_set_log_handler(collect, &collector);
	vto_error(true, "encoder", "encoder.cpp", 31, 1, "encoder %s failed", "x264");
	vto_ui_step(false, "ui", "SettingsButton", "click", "ui.cpp", 5);
	// The record after this reset still goes to the file. That is why the file ends with three
	// records and the collector with two.
	vto_reset_log_handler();
	vto_info(false, "m", nullptr, 0, 0, "not seen");

	ASSERT_EQ(collector.seen.size(), 2u);
	const Seen &first = collector.seen[0];
	EXPECT_TRUE(first.personal);
	EXPECT_EQ(first.level, VTO_LOG_ERROR);
	EXPECT_EQ(first.module, "encoder");
	EXPECT_EQ(first.file, "encoder.cpp");
	EXPECT_EQ(first.line, 31);
	EXPECT_EQ(first.message, "encoder x264 failed");
	// The handler is given the kernel's id of the logging thread, which here is the thread running
	// the test.
	EXPECT_EQ(first.thread, unsigned(syscall(SYS_gettid)));
	EXPECT_GE(first.year, 2024);
	EXPECT_TRUE(first.alreadyInFile);
	// UI steps reach the same handler, with control and action already joined into one message.
	EXPECT_EQ(collector.seen[1].message, "SettingsButton: click");
	EXPECT_EQ(readRecords(vto_log_file_path()).size(), 3u);
}

TEST_F(JournalTest, HandlerSeesBufferedRecordsAndOnlyCensoredText)
{
	// The log is not opened in this test, so the record can only be buffered. The handler is
	// called for it at once all the same, with the value after "password=" already masked.
	Collector collector;
	vto_set_log_handler(collect, &collector);
	vto_info(false, "m", nullptr, 0, 0, "login with password=hunter2");
	ASSERT_EQ(collector.seen.size(), 1u);
	EXPECT_EQ(collector.seen[0].message, "login with password=****");
	EXPECT_FALSE(collector.seen[0].alreadyInFile);
}

TEST_F(JournalTest, RecordsLoggedByTheHandlerAreWrittenButNotHandedBack)
{
	Collector collector;
	collector.logFromHandler = true;
	openLog();
	vto_set_log_handler(collect, &collector);
	vto_info(false, "m", nullptr, 0, 0, "outer");
	vto_reset_log_handler();

	// The nested call leaves no second entry here, while the file holds both records with the
	// outer one first.
	ASSERT_EQ(collector.seen.size(), 1u);
	EXPECT_EQ(collector.seen[0].message, "outer");
	EXPECT_THAT(messages(readRecords(vto_log_file_path())),
		    ::testing::ElementsAre("outer", "logged by the handler"));
}

TEST_F(JournalTest, StderrEchoFollowsTheEnvironment)
{
	struct Case {
		const char *value;
		bool echoed;
	};
	// Covers the variable unset, set to "0" and set to "1"; only the last turns the echo on.
	for (const Case c : {Case{nullptr, false}, Case{"0", false}, Case{"1", true}}) {
		SCOPED_TRACE(c.value ? c.value : "unset");
		if (c.value)
			setenv("VELTOCAST_LOG_STDERR", c.value, 1);
		else
			unsetenv("VELTOCAST_LOG_STDERR");
		// The reset follows the change of the variable, so each case logs from a fresh journal
		// under its own setting.
		vto_log_reset_for_testing();

		::testing::internal::CaptureStderr();
		vto_warn(false, "echo-module", nullptr, 0, 0, "echo me token=abc");
		const std::string captured = ::testing::internal::GetCapturedStderr();
		if (c.echoed) {
			// The echoed line carries level, module and message, and the token is masked there as
			// it is in a record.
			EXPECT_THAT(captured, HasSubstr("warn [echo-module] echo me token=****"));
		} else {
			EXPECT_THAT(captured, Not(HasSubstr("echo me")));
		}
	}
	// The environment belongs to the whole process, so the variable is removed before other tests
	// run.
	unsetenv("VELTOCAST_LOG_STDERR");
}

// The caller frees what the handler was handed once the handler is reset.
TEST_F(JournalTest, AResetWaitsForTheHandlerStillRunningOnAnotherThread)
{
	struct Slow {
		// Both flags are set on the worker thread and read on the test's thread. The 200 ms
		// between them is the time in which a reset that does not wait would return with done
		// still false.
		std::atomic<bool> entered = false;
		std::atomic<bool> done = false;
	} slow;
	const auto handler = [](bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *,
				int, const char *, void *param) {
		auto *state = static_cast<Slow *>(param);
		state->entered = true;
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		state->done = true;
		return true;
	};
	vto_set_log_handler(handler, &slow);
	std::thread logger([] { vto_info(false, "worker", nullptr, 0, 0, "from a worker"); });
	// Without this wait the reset could come before the worker logs; the handler would then not
	// run and done would stay false.
	while (!slow.entered)
		std::this_thread::yield();
	vto_reset_log_handler();
	// An expectation that lets the test go on, because the thread must still be joined: destroying
	// a joinable std::thread ends the process.
	EXPECT_TRUE(slow.done) << "the reset returned while the handler ran";
	logger.join();
}

TEST_F(JournalTest, AHandlerMayResetItself)
{
	int calls = 0;
	const auto handler = [](bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *,
				int, const char *, void *param) {
		++*static_cast<int *>(param);
		// This reset runs on the thread that is inside the handler. If it waited for that call to
		// finish, as a reset from another thread does, it would wait for itself for ever.
		vto_reset_log_handler();
		return true;
	};
	vto_set_log_handler(handler, &calls);
	vto_info(false, "m", nullptr, 0, 0, "first");
	vto_info(false, "m", nullptr, 0, 0, "second");
	// The second record finds no handler, so the count stays at one.
	EXPECT_EQ(calls, 1);
}
