// An engine crash ends the process with status 201, after the user has seen
// the alert or the wait for it ran out.

#include "journal-records.hpp"

#include "log/engine-log-handlers.hpp"
#include "log/log-setup.hpp"

#include <host-api/alert-sink.h>
#include <libjournal/journal-testing.h>

#include <harness/test-env.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QThread>

#include <util/base.h>

#include <chrono>
#include <cstdio>
#include <thread>

using vto::test::Record;
using namespace std::chrono_literals;

namespace {

constexpr int k_engine_crash_status = 201;

// Death-test children run this program again; a folder with a fixed name
// is one that the parent can read afterwards.
QString crash_log_folder()
{
	return vto::test::tempHome() + "/crash-logs";
}

// Runs inside the death-test child. The session name becomes the name of the log file,
// "crash-session.log", which crash_record() opens in the parent, so the two have to stay in step.
void start_logging_for_crash()
{
	vto_log_reset_for_testing();
	const auto now = std::chrono::steady_clock::now();
	init_logging("crash-session", &now, "");
	vto_log_set_directory(crash_log_folder().toUtf8().constData());
}

// Returns the first record of the crash module, or a null record when there is none. Callers check
// is_null() before they read any field.
Record crash_record()
{
	const auto records = vto::test::recordsOfFile(crash_log_folder() + "/crash-session.log");
	for (const Record &record : records)
		if (record.value("module", "") == "main/notice")
			return record;
	return nullptr;
}

// Runs a crash on an engine thread while the application thread serves events.
[[noreturn]] void crash_on_engine_thread(const char *text)
{
	// The thread is detached because the crash is expected to end the whole process. It captures
	// only the pointer, so the text must outlive this call, as the string literals passed here do.
	std::thread([text] { bcrash("%s", text); }).detach();
	vto::test::waitUntil([] { return false; }, 60s);
	// Reached only if the crash has not ended the process within 60 s. Status 0 then fails the
	// expected exit code.
	std::exit(0);
}

TEST(EngineCrash, WithoutApplicationEndsAtOnceAndLogsTheReason)
{
	// The statement runs in a child process, so nothing it changes in memory reaches the parent.
	// The log file is the way to see what was recorded, and it must be written before the child
	// exits.
	EXPECT_EXIT(
		{
			start_logging_for_crash();
			bcrash("Out of memory while trying to allocate %d bytes", 4096);
		},
		testing::ExitedWithCode(k_engine_crash_status), "");

	const Record record = crash_record();
	ASSERT_FALSE(record.is_null());
	EXPECT_EQ(record["level"], "error");
	EXPECT_EQ(record["message"],
		  "bcrash is called from libobs, reason: Out of memory while trying to allocate 4096 bytes");
	EXPECT_THAT(vto::test::fieldKeys(record), testing::ElementsAre("PTSLogType", "EngineCrash"));
	EXPECT_EQ(record["fields"]["PTSLogType"], "event");
	// The field holds the fixed part of the reason without the number, while the message above
	// keeps the full text with 4096.
	EXPECT_EQ(record["fields"]["EngineCrash"], "Out of memory while trying to allocate");
}

TEST(EngineCrash, LongMessageIsLoggedCut)
{
	static const std::string long_text(3000, 'z');
	EXPECT_EXIT(
		{
			start_logging_for_crash();
			bcrash("%s", long_text.c_str());
		},
		testing::ExitedWithCode(k_engine_crash_status), "");

	const Record record = crash_record();
	ASSERT_FALSE(record.is_null());
	// The limit applies to the crash text alone: 1023 of the 3000 characters remain, and the words
	// in front of them are not counted.
	EXPECT_EQ(record["message"], "bcrash is called from libobs, reason: " + std::string(1023, 'z'));
	EXPECT_EQ(record["fields"]["EngineCrash"], std::string(1023, 'z'));
}

TEST(EngineCrash, AlertThatNeverClosesDoesNotKeepTheProcessAlive)
{
	const auto started = std::chrono::steady_clock::now();
	EXPECT_EXIT(
		{
			start_logging_for_crash();
			vto::test::app();
			set_crash_alert_timeout(200ms);
			vto::alerts::setHandler([](const vto::alerts::AlertRequest &) {
				// Blocks far longer than the 200 ms limit, so the exit has to come from the limit
				// running out and not from an answer to the alert.
				std::this_thread::sleep_for(30s);
				return int(QDialogButtonBox::Ok);
			});
			crash_on_engine_thread("gs_device_create failed");
		},
		testing::ExitedWithCode(k_engine_crash_status), "");
	// Well below the 30 s the alert would have kept it.
	EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
	EXPECT_FALSE(crash_record().is_null());
}

TEST(EngineCrash, AlertIsShownOnTheApplicationThreadThenTheProcessEnds)
{
	EXPECT_EXIT(
		{
			start_logging_for_crash();
			auto &app = vto::test::app();
			set_crash_alert_timeout(60s);
			vto::alerts::setHandler([&app](const vto::alerts::AlertRequest &request) {
				const bool on_app_thread = QThread::currentThread() == app.thread();
				// Standard error is what the death test matches against its pattern, so the child
				// reports there which alert it was asked to show and on which thread.
				fprintf(stderr, "alert kind=%s title=%s text=%s app-thread=%d\n",
					qPrintable(request.kind), qPrintable(request.title),
					qPrintable(request.message), on_app_thread ? 1 : 0);
				return int(QDialogButtonBox::Ok);
			});
			crash_on_engine_thread("gs_device_create failed");
		},
		testing::ExitedWithCode(k_engine_crash_status),
		"alert kind=information title=obs.engine.error.title text=obs.engine.error.content app-thread=1");
}

} // namespace
