#include "journal-records.hpp"

#include "log/engine-log-handlers.hpp"
#include "log/log-setup.hpp"

#include <harness/test-env.h>

#include <util/base.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using vto::test::Record;

namespace {

void call_ex(int level, const std::vector<vto_log_field_pair> &fields, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	obs_log_handler_ex(false, level, format, args, fields.data(), static_cast<int>(fields.size()));
	va_end(args);
}

std::string crash_text(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	std::string text = format_crash_message(format, args);
	va_end(args);
	return text;
}

class EngineLogHandlersTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs"))); }

	std::vector<Record> subprocess_records()
	{
		std::vector<Record> found;
		for (const Record &record : vto::test::journalRecords())
			if (record.value("kind", "") == "subprocess")
				found.push_back(record);
		return found;
	}
};

struct SubprocessCase {
	const char *name;
	std::vector<vto_log_field_pair> fields;
	bool reported;
};

void PrintTo(const SubprocessCase &c, std::ostream *os)
{
	*os << c.name;
}

class SubprocessNoticeTest : public EngineLogHandlersTest, public testing::WithParamInterface<SubprocessCase> {};

TEST_P(SubprocessNoticeTest, ReportsOnlyAProcessAndPidPair)
{
	call_ex(VTO_LOG_SUBPROCESS_EXCEPTION, GetParam().fields, "child failed");

	const auto reports = subprocess_records();
	if (!GetParam().reported) {
		EXPECT_TRUE(reports.empty());
	} else {
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0]["fields"]["process"], "obs-ffmpeg-mux");
		EXPECT_EQ(reports[0]["fields"]["pid"], "4242");
	}
	// The notice itself is never an ordinary record.
	EXPECT_TRUE(vto::test::findMessage(vto::test::journalRecords(), "child failed").is_null());
}

INSTANTIATE_TEST_SUITE_P(
	Fields, SubprocessNoticeTest,
	testing::Values(SubprocessCase{"process_then_pid", {{"process", "obs-ffmpeg-mux"}, {"pid", "4242"}}, true},
			SubprocessCase{"pid_then_process", {{"pid", "4242"}, {"process", "obs-ffmpeg-mux"}}, true},
			SubprocessCase{"one_field", {{"process", "obs-ffmpeg-mux"}}, false},
			SubprocessCase{
				"three_fields", {{"process", "obs-ffmpeg-mux"}, {"pid", "4242"}, {"code", "1"}}, false},
			SubprocessCase{"key_case_differs", {{"Process", "obs-ffmpeg-mux"}, {"pid", "4242"}}, false},
			SubprocessCase{"two_pids", {{"pid", "1"}, {"pid", "4242"}}, false},
			SubprocessCase{"null_value", {{"process", nullptr}, {"pid", "4242"}}, false}),
	[](const testing::TestParamInfo<SubprocessCase> &info) { return std::string(info.param.name); });

TEST_F(EngineLogHandlersTest, ExtendedLevelsOutsideTheEngineScaleAreDropped)
{
	call_ex(150, {{"k", "v"}}, "at 150");
	call_ex(500, {}, "at 500");
	call_ex(LOG_INFO, {{"k", "v"}}, "at %d", 300);
	const auto records = vto::test::journalRecords();
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0]["message"], "at 300");
	EXPECT_EQ(records[0]["fields"]["k"], "v");
}

TEST(CrashReasonKey, KnownReasonsWinInTheirOrder)
{
	const struct {
		std::string text;
		std::string key;
	} cases[] = {
		{"Out of memory while trying to allocate 1048576 bytes at 0x7f00",
		 "Out of memory while trying to allocate"},
		{"obs-hotkey: Could not find hotkey id 12", "obs-hotkey: Could not find hotkey id"},
		{"obs-hotkey: Could not find hotkey id 3; Out of memory while trying to allocate 8",
		 "Out of memory while trying to allocate"},
		{"out of memory while trying to allocate 8", "out of memory while trying to allocate 8"},
		{"gs_device_create failed", "gs_device_create failed"},
		{"", ""},
	};
	for (const auto &c : cases)
		EXPECT_EQ(crash_reason_key(c.text), c.key) << c.text;
}

TEST(CrashMessage, LongMessagesAreCutTo1023Characters)
{
	const std::string long_text(2000, 'x');
	EXPECT_EQ(crash_text("%s", long_text.c_str()), std::string(1023, 'x'));
	EXPECT_EQ(crash_text("failed at %d", 7), "failed at 7");
}

TEST(JournalRecordHandler, AcceptsEveryRecord)
{
	const vto_datetime_t time{2024, 1, 2, 3, 4, 5, 6};
	EXPECT_TRUE(journal_record_handler(true, VTO_LOG_ERROR, "obs", time, 1, nullptr, 0, "m", nullptr));
}

} // namespace
