/*
 * Feeds printf-style messages straight into the engine's log handlers and reads back what reaches
 * the journal. Small variadic helpers turn ordinary calls into the va_list form the handlers take.
 * Cases on the fixture start a journal in a new folder and check which records come out and in
 * what form; the others call single functions directly and look at what they return. The graphics
 * fault listener outlives a case, so the case that sets one has to remove it again.
 */
#include "journal-records.hpp"

#include "log/engine-log-handlers.hpp"
#include "log/log-setup.hpp"

#include <harness/test-env.h>

#include <util/base.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using vto::test::Record;

namespace {

// The fields go over as a pointer and a count, and an empty vector gives a count of 0. The
// argument list is ended only after the handler has returned.
void call_ex(int level, const std::vector<vto_log_field_pair> &fields, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	obs_log_handler_ex(false, level, format, args, fields.data(), static_cast<int>(fields.size()));
	va_end(args);
}

void call(int level, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	obs_log_handler(level, format, args, nullptr);
	va_end(args);
}

// The text is held in a string of its own, so that va_end() can run before it is returned.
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

	// Subprocess reports are told apart by their "kind"; a record without that key is passed over.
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
	// Also becomes the suffix of the test's name, so it must be unique and hold only letters,
	// digits and underscores.
	const char *name;
	std::vector<vto_log_field_pair> fields;
	bool reported;
};

// The test library finds this by argument type and prints the name in failure messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const SubprocessCase &c, std::ostream *os)
{
	*os << c.name;
}

class SubprocessNoticeTest : public EngineLogHandlersTest, public testing::WithParamInterface<SubprocessCase> {};

// A report needs exactly two fields, one named "process" and one named "pid", in either order and
// both with a value.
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

// Each refused case breaks one condition. "three_fields" does hold a valid pair, but the extra
// "code" is enough to refuse it, and "Process" fails because keys are compared with their case.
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
	// The engine's levels are 100, 200, 300 and 400. 150 falls between two of them and 500 lies
	// above the last, so only the LOG_INFO call leaves a record.
	call_ex(150, {{"k", "v"}}, "at 150");
	call_ex(500, {}, "at 500");
	call_ex(LOG_INFO, {{"k", "v"}}, "at %d", 300);
	const auto records = vto::test::journalRecords();
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0]["message"], "at 300");
	EXPECT_EQ(records[0]["fields"]["k"], "v");
}

TEST(GraphicsFault, EglAndGlErrorsAtTheWarningOrErrorLevelAreFaults)
{
	// Both level and text decide: "device_clear (GL) failed" is no fault at the debug level, and
	// "gs_device_create failed" is none even as an error. Lower-case "egl_bad_access" shows that
	// case matters.
	const struct {
		int level;
		const char *text;
		bool fault;
	} cases[] = {
		{LOG_ERROR, "glBindTexture failed, glGetError returned GL_INVALID_OPERATION(0x502)", true},
		{LOG_ERROR, "device_draw (GL) failed", true},
		{LOG_WARNING, "gs_vertexbuffer_flush (GL) failed", true},
		{LOG_ERROR, "eglMakeCurrent failed: EGL_BAD_ACCESS", true},
		{LOG_ERROR, "Failed to make context current.", true},
		{LOG_WARNING, "Failed to reset current context.", true},
		{LOG_INFO, "glGetError returned GL_INVALID_OPERATION(0x502)", false},
		{LOG_DEBUG, "device_clear (GL) failed", false},
		{LOG_ERROR, "gs_device_create failed", false},
		{LOG_ERROR, "egl_bad_access", false},
		{LOG_WARNING, "", false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(is_graphics_fault(c.level, c.text), c.fault) << c.level << " " << c.text;
}

// The listener below captures nothing, so what it sees is left in these variables.
std::atomic<int> g_fault_reports{0};
std::atomic<bool> g_fault_line_was_logged{false};

TEST_F(EngineLogHandlersTest, AGraphicsFaultIsReportedOnceItsLineIsLogged)
{
	g_fault_reports = 0;
	set_graphics_fault_listener([] {
		++g_fault_reports;
		// The journal is searched from inside the listener, so this becomes true only if the line
		// was written before the fault was reported.
		g_fault_line_was_logged =
			!vto::test::findMessage(vto::test::journalRecords(), "device_clear (GL) failed").is_null();
	});
	call(LOG_ERROR, "%s (GL) failed", "device_clear");
	// Read straight after the call, without a wait: the listener has to have run by the time the
	// handler returns.
	EXPECT_EQ(g_fault_reports, 1);
	EXPECT_TRUE(g_fault_line_was_logged);

	call(LOG_INFO, "%s (GL) failed", "device_clear");
	call(LOG_WARNING, "encoder at %d%% of its budget", 90);
	EXPECT_EQ(g_fault_reports, 1) << "not a fault";
	call_ex(LOG_WARNING, {{"adapter", "llvmpipe"}}, "eglMakeCurrent: %s", "EGL_BAD_MATCH");
	EXPECT_EQ(g_fault_reports, 2);
	// Without this the listener would stay set and be called for faults logged by later cases.
	set_graphics_fault_listener(nullptr);

	// Formatted once: a '%' in the text stays as it is.
	const auto &records = vto::test::journalRecords();
	EXPECT_FALSE(vto::test::findMessage(records, "encoder at 90% of its budget").is_null());
	const Record fault = vto::test::findMessage(records, "eglMakeCurrent: EGL_BAD_MATCH");
	ASSERT_FALSE(fault.is_null());
	EXPECT_EQ(fault["level"], "warn");
	EXPECT_EQ(fault["fields"]["adapter"], "llvmpipe");
}

TEST(CrashReasonKey, KnownReasonsWinInTheirOrder)
{
	// A known reason is cut before its changing number, so crashes of one kind share a key. The
	// third text holds both known reasons and yields the memory one, although it stands second in
	// the text. A text without a known reason, such as the lower-case one, is its own key.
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
	// The format is only two characters long and the argument 2000, so it is the formatted text
	// that is cut.
	const std::string long_text(2000, 'x');
	EXPECT_EQ(crash_text("%s", long_text.c_str()), std::string(1023, 'x'));
	EXPECT_EQ(crash_text("failed at %d", 7), "failed at 7");
}

TEST(JournalRecordHandler, AcceptsEveryRecord)
{
	const vto_datetime_t time{2024, 1, 2, 3, 4, 5, 6};
	// Neither a missing field array with a count of 0 nor the other null pointer makes the handler
	// refuse the record.
	EXPECT_TRUE(journal_record_handler(true, VTO_LOG_ERROR, "obs", time, 1, nullptr, 0, "m", nullptr));
}

} // namespace
