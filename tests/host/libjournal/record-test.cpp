// What one record holds, for each kind of record.

#include "journal-fixture.h"

#include <libjournal/log-format.h>

#include <gmock/gmock.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <functional>

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

namespace {

// Record is an ordered JSON type that keeps keys in the order they were read, so this shows the
// order in the file and not an alphabetical one.
std::vector<std::string> keysOf(const Record &object)
{
	std::vector<std::string> keys;
	for (const auto &item : object.items())
		keys.push_back(item.key());
	return keys;
}

} // namespace

TEST_F(JournalTest, RecordCarriesContextSourceAndFieldsInOrder)
{
	// The set-up comes before the log is opened because its third argument, the session, names the
	// file.
	ASSERT_TRUE(vto_velto_log_init("4.4.2.618", "velto-log", "3f2a-session"));
	vto_add_global_field("veltoSession", "3f2a-session", 0);
	vto_add_global_field("OSType", "Linux", 0);
	openLog();
	EXPECT_EQ(vto_log_file_path(), folder() + "/3f2a-session.log");

	// The keys are deliberately not in alphabetical order, so a writer that sorted them would fail
	// the check on their order below.
	vto_logex(true, VTO_LOG_WARN, "studio", "studio-main.cpp", 42, {{"zeta", "1"}, {"alpha", "2"}, {"mid", "3"}}, 1,
		  "started %s", "scene");

	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 1u);
	const Record &r = records[0];
	// The time has milliseconds and a numeric offset, such as 2024-05-01T09:30:00.123+02:00; a
	// trailing "Z" would not match.
	EXPECT_THAT(
		r["time"].get<std::string>(),
		MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}[+-][0-9]{2}:[0-9]{2}"));
	EXPECT_EQ(r["level"], "warn");
	EXPECT_EQ(r["kind"], "log");
	EXPECT_EQ(r["module"], "studio");
	EXPECT_EQ(r["file"], "studio-main.cpp");
	EXPECT_EQ(r["line"], 42);
	EXPECT_EQ(r["thread"], unsigned(syscall(SYS_gettid)));
	EXPECT_EQ(r["personal"], true);
	EXPECT_EQ(r["message"], "started scene");
	EXPECT_THAT(keysOf(r["fields"]), ElementsAre("zeta", "alpha", "mid"));
	EXPECT_EQ(r["fields"]["alpha"], "2");
	EXPECT_EQ(r["project"], "velto-log");
	EXPECT_EQ(r["version"], "4.4.2.618");
	EXPECT_EQ(r["session"], "3f2a-session");
	EXPECT_EQ(r["global"]["veltoSession"], "3f2a-session");
	EXPECT_EQ(r["global"]["OSType"], "Linux");
}

TEST_F(JournalTest, GlobalFieldsApplyFromTheirAdditionAndCanBeReplacedOrRemoved)
{
	// Each record holds the global fields as they stood when it was logged. The four records see
	// the field absent, "one", "two" and absent again, and later changes do not touch the earlier
	// records.
	openLog();
	vto_info(false, "m", nullptr, 0, 0, "before");
	vto_add_global_field("veltoSubSession", "one", 0);
	vto_info(false, "m", nullptr, 0, 0, "added");
	vto_add_global_field("veltoSubSession", "two", 1);
	vto_info(false, "m", nullptr, 0, 0, "replaced");
	// A null value removes the field; it does not leave an empty one behind.
	vto_add_global_field("veltoSubSession", nullptr, 0);
	vto_info(false, "m", nullptr, 0, 0, "removed");

	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 4u);
	EXPECT_FALSE(records[0]["global"].contains("veltoSubSession"));
	EXPECT_EQ(records[1]["global"]["veltoSubSession"], "one");
	EXPECT_EQ(records[2]["global"]["veltoSubSession"], "two");
	EXPECT_FALSE(records[3]["global"].contains("veltoSubSession"));
}

TEST_F(JournalTest, UserIdsNameTheUserInLaterRecordsByTag)
{
	openLog();
	vto_info(false, "m", nullptr, 0, 0, "signed out");
	// The second argument selects the field: 1 sets hashedUserId and 2 sets userId, while 3 is
	// ignored. An empty id removes the field of its own tag only, so hashedUserId outlives the
	// clearing of tag 2.
	vto_set_user_id("Hr_4471", 1);
	vto_set_user_id("4471", 2);
	vto_set_user_id("ignored", 3);
	vto_info(false, "m", nullptr, 0, 0, "signed in");
	vto_set_user_id("", 2);
	vto_info(false, "m", nullptr, 0, 0, "user code gone");

	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 3u);
	EXPECT_FALSE(records[0]["global"].contains("userId"));
	EXPECT_FALSE(records[0]["global"].contains("hashedUserId"));
	EXPECT_EQ(records[1]["global"]["hashedUserId"], "Hr_4471");
	EXPECT_EQ(records[1]["global"]["userId"], "4471");
	// The exact size catches a field added for tag 3 under whatever name.
	EXPECT_EQ(records[1]["global"].size(), 2u) << "tag 3 names nothing";
	EXPECT_FALSE(records[2]["global"].contains("userId"));
	EXPECT_EQ(records[2]["global"]["hashedUserId"], "Hr_4471");
}

// A count of 0 means the text is taken literally, so a message holding "%s" or "%n" cannot read
// arguments that were not passed. A count of -1 or above 0 runs the formatting.
TEST_F(JournalTest, ArgumentCountDecidesWhetherTheFormatIsInterpreted)
{
	// Far longer than the formatter's 1023-character stack buffer, so this case takes the path for
	// long results.
	const std::string longText(5000, 'x');
	struct Case {
		const char *name;
		std::function<void()> log;
		std::string expected;
	};
	const Case cases[] = {
		{"no arguments keeps percent signs", [] { vto_info(false, "m", nullptr, 0, 0, "100% done %s %d %n"); },
		 "100% done %s %d %n"},
		{"unknown count formats", [] { vto_info(false, "m", nullptr, 0, -1, "%d items in %s", 5, "queue"); },
		 "5 items in queue"},
		{"known count formats",
		 [] { vto_logex(false, VTO_LOG_INFO, "m", nullptr, 0, {}, 2, "%s=%d", "width", 1920); }, "width=1920"},
		{"long result is not cut", [&] { vto_warn(false, "m", nullptr, 0, 1, "<%s>", longText.c_str()); },
		 "<" + longText + ">"},
		{"null format", [] { vto_info(false, "m", nullptr, 0, 0, nullptr); }, ""},
	};
	openLog();
	// The cases log in array order, so record i belongs to case i. The assertion on the size keeps
	// the loop below from indexing past the records.
	for (const Case &c : cases)
		c.log();

	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); ++i) {
		SCOPED_TRACE(cases[i].name);
		EXPECT_EQ(records[i]["message"], cases[i].expected);
	}
}

TEST_F(JournalTest, LevelsAreNamed)
{
	struct Case {
		std::function<void()> log;
		const char *expected;
	};
	// The last case casts 9 to a level that has no name of its own; such a value is written as
	// "debug".
	const Case cases[] = {
		{[] { vto_error(false, "m", "f.cpp", 1, 0, "x"); }, "error"},
		{[] { vto_warn(false, "m", "f.cpp", 1, 0, "x"); }, "warn"},
		{[] { vto_info(false, "m", "f.cpp", 1, 0, "x"); }, "info"},
		{[] { vto_debug(false, "m", "f.cpp", 1, 0, "x"); }, "debug"},
		{[] { vto_log(false, VTO_LOG_ERROR, "m", "f.cpp", 1, 0, "x"); }, "error"},
		{[] { vto_log(false, vto_log_level_t(9), "m", "f.cpp", 1, 0, "x"); }, "debug"},
	};
	openLog();
	for (const Case &c : cases)
		c.log();

	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); ++i)
		EXPECT_EQ(records[i]["level"], cases[i].expected) << "case " << i;
}

TEST_F(JournalTest, RecordWithoutFileOmitsIt)
{
	// A null and an empty file name are treated alike: the key is left out instead of being
	// written empty.
	openLog();
	vto_info(false, "m", nullptr, 0, 0, "no file");
	vto_info(false, "m", "", 0, 0, "empty file");
	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 2u);
	EXPECT_FALSE(records[0].contains("file"));
	EXPECT_FALSE(records[1].contains("file"));
}

TEST_F(JournalTest, InvalidUtf8IsReplacedNotDropped)
{
	openLog();
	// In the message, \xc3 opens a two-byte sequence but a space follows, so that one byte becomes
	// one U+FFFD, written EF BF BD. In the field neither \xff nor \xfe can occur in UTF-8, and
	// each gets its own replacement.
	vto_logex(false, VTO_LOG_INFO, "m", nullptr, 0, {{"name", "cam\xff\xfe"}}, 0, "bad \xc3 byte");
	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0]["message"], "bad \xef\xbf\xbd byte");
	EXPECT_EQ(records[0]["fields"]["name"], "cam\xef\xbf\xbd\xef\xbf\xbd");
}

TEST_F(JournalTest, UiStepNamesControlAndAction)
{
	openLog();
	vto_ui_step(true, "main-window", "StartStreamButton", "click", "main-window.cpp", 88);
	vto_ui_stepex(false, "settings", "OutputTab", "select", "settings.cpp", 12, {{"index", "2"}});

	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0]["kind"], "ui");
	EXPECT_EQ(records[0]["message"], "StartStreamButton: click");
	EXPECT_EQ(records[0]["module"], "main-window");
	EXPECT_EQ(records[0]["line"], 88);
	EXPECT_EQ(records[0]["personal"], true);
	// The journal's own two fields come first and the caller's follow, whatever their names.
	EXPECT_THAT(keysOf(records[1]["fields"]), ElementsAre("controls", "action", "index"));
	EXPECT_EQ(records[1]["fields"]["controls"], "OutputTab");
	EXPECT_EQ(records[1]["fields"]["action"], "select");
}

TEST_F(JournalTest, RuntimeStatsTellTimeSinceProcessStart)
{
	openLog();
	// The elapsed time is taken between the two time points passed in, not from the clock at the
	// moment of the call. The second lies 1500 ms after the first, so the expected text is exact.
	const auto start = std::chrono::steady_clock::now();
	vto_runtime_stats(1, start, {{"pid", "4242"}});
	vto_runtime_stats(2, start + std::chrono::milliseconds(1500), {{"qtVersion", "6.4.2"}});

	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0]["kind"], "stats");
	EXPECT_EQ(records[0]["message"], "runtime statistics: process start");
	EXPECT_EQ(records[0]["fields"]["statType"], "1");
	EXPECT_EQ(records[0]["fields"]["pid"], "4242");
	EXPECT_EQ(records[1]["fields"]["statType"], "2");
	EXPECT_EQ(records[1]["fields"]["sinceStartMs"], "1500");
	EXPECT_EQ(records[1]["fields"]["qtVersion"], "6.4.2");
}

TEST_F(JournalTest, SubprocessExceptionIsAnError)
{
	openLog();
	// The call takes no level; the journal writes it as an error, and name and pid appear both as
	// fields and inside the message.
	vto_subprocess_exception("obs-browser-page", "31337");
	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0]["level"], "error");
	EXPECT_EQ(records[0]["kind"], "subprocess");
	EXPECT_EQ(records[0]["fields"]["process"], "obs-browser-page");
	EXPECT_EQ(records[0]["fields"]["pid"], "31337");
	EXPECT_EQ(records[0]["message"], "child process obs-browser-page (pid 31337) failed");
}

TEST_F(JournalTest, SecondInitIsRefusedAndKeepsTheFirst)
{
	EXPECT_TRUE(vto_velto_log_init("1.0", "first", "s1"));
	EXPECT_FALSE(vto_velto_log_init("2.0", "second", "s2"));
	openLog();
	vto_info(false, "m", nullptr, 0, 0, "x");
	// Finding the record in s1.log shows that the refused call left the session alone too, not
	// only the project and version.
	const auto records = readRecords(folder() + "/s1.log");
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0]["project"], "first");
	EXPECT_EQ(records[0]["version"], "1.0");
}

TEST_F(JournalTest, FileNameFallsBackAndCannotEscapeTheFolder)
{
	struct Case {
		const char *session;
		const char *fileName;
	};
	// A null or empty session falls back to "session". Otherwise slashes and spaces become
	// underscores while dots stay, so "../../etc/evil" turns into one plain file name inside the
	// folder.
	const Case cases[] = {
		{nullptr, "session.log"},
		{"", "session.log"},
		{"../../etc/evil", ".._.._etc_evil.log"},
		{"a b/c", "a_b_c.log"},
	};
	for (const Case &c : cases) {
		// The trace text must not be a null pointer, so the null session is given a name.
		SCOPED_TRACE(c.session ? c.session : "null");
		// A second set-up is refused until the journal is reset, so without this only the first
		// case would take effect.
		vto_log_reset_for_testing();
		ASSERT_TRUE(vto_velto_log_init("1", "p", c.session));
		openLog();
		EXPECT_EQ(vto_log_file_path(), folder() + "/" + c.fileName);
	}
}

namespace {

// Turns a variable argument list into the va_list that vto_log_format takes, the way a logging
// function would. The list is ended only after the text has been built.
std::string formatted(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	std::string text = vto_log_format(format, args);
	va_end(args);
	return text;
}

} // namespace

// The engine's lines and the journal's records share this formatting; its
// stack buffer holds 1023 characters, and "[", "]7" add three.
TEST(JournalFormat, TextsAroundTheBufferSizeAreWhole)
{
	// The three added characters make 1020 the longest body that fits: 1020 + 3 = 1023. The
	// lengths next to it test both sides of that edge, 0 gives "[]7", and 70000 is far beyond the
	// buffer.
	for (const size_t length : {0u, 1019u, 1020u, 1021u, 1022u, 70000u}) {
		SCOPED_TRACE(length);
		const std::string body(length, 'q');
		EXPECT_EQ(formatted("[%s]%d", body.c_str(), 7), "[" + body + "]7");
	}
	// A null format gives an empty text and is not read.
	EXPECT_EQ(formatted(nullptr), "");
}
