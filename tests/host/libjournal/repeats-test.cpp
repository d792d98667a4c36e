// Lines logged thousands of times are counted, not written each time; every
// copy is accounted for and distinct lines all reach the file in order.

#include "journal-fixture.h"

#include <harness/test-env.h>

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using Clock = std::chrono::steady_clock;

// The test's clock: it moves only when the case moves it.
std::atomic<Clock::rep> fakeNow{0};
// The journal is handed a plain function, which can hold no state of its own, so the time lives in
// a global.
Clock::time_point fakeClock()
{
	return Clock::time_point(Clock::duration(fakeNow.load()));
}
void advance(Clock::duration by)
{
	fakeNow += by.count();
}

class RepeatsTest : public JournalTest {
protected:
	void SetUp() override
	{
		// The base class resets the journal first and the fake clock is installed after that. The
		// test that resets between its cases keeps the same order.
		JournalTest::SetUp();
		// Starting again at one hour keeps the time advanced by one test from leaking into the
		// next.
		fakeNow = Clock::duration(std::chrono::hours(1)).count();
		vto_log_set_repeat_clock_for_testing(fakeClock);
	}

	static long long fileSize(const std::string &path)
	{
		struct stat info = {};
		return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
	}

	// What the records say of one line: copies written, the counts stated,
	// and where the last copy and the last count stand.
	struct Account {
		// For each line, written plus counted must equal the number of times it was logged.
		long long written = 0;
		long long counted = 0;
		int summaries = 0;
		int lastCopy = -1;
		int lastSummary = -1;
	};
	// Sorts records into copies and summaries, keyed by the text of the line. A summary is
	// credited to the line it quotes, not to its own message.
	static std::map<std::string, Account> accounts(const std::vector<Record> &records)
	{
		std::map<std::string, Account> result;
		for (size_t i = 0; i < records.size(); ++i) {
			const Record &record = records[i];
			const std::string message = record["message"];
			// The kind is checked as well, so an ordinary line that happens to carry a field named
			// "repeats" is not taken for a summary.
			if (record["kind"] == "journal" && record["fields"].contains("repeats")) {
				// "\"<line>\" was logged N more times in S s ..."
				const size_t close = message.rfind("\" was logged ");
				// The search runs from the end, so a line that itself contains this phrase is
				// still cut at the right quote. For "frame dropped" in quotes the closing quote is
				// at index 14, and the 13 characters from index 1 are the line.
				EXPECT_NE(close, std::string::npos) << message;
				if (close == std::string::npos)
					continue;
				Account &account = result[message.substr(1, close - 1)];
				account.counted += std::stoll(record["fields"]["repeats"].get<std::string>());
				++account.summaries;
				account.lastSummary = int(i);
			} else {
				Account &account = result[message];
				++account.written;
				account.lastCopy = int(i);
			}
		}
		return result;
	}
};

TEST_F(RepeatsTest, InterleavedRepeatsGiveASmallFileThatAccountsForEveryCopy)
{
	openLog();
	vto_log_add_secret("s3cr3t-token-value");
	// text is what is logged and written is what the file must show. They differ only where the
	// secret is masked, and the accounts are looked up by the masked form.
	struct Line {
		bool personal;
		vto_log_level_t level;
		const char *module;
		std::string text;
		std::string written;
	};
	const std::vector<Line> lines = {
		{false, VTO_LOG_ERROR, "obs", "glBindTexture failed, glGetError returned GL_INVALID_OPERATION(0x502)",
		 "glBindTexture failed, glGetError returned GL_INVALID_OPERATION(0x502)"},
		{false, VTO_LOG_ERROR, "obs", "device_draw (GL) failed", "device_draw (GL) failed"},
		{true, VTO_LOG_WARN, "obs", "upload with s3cr3t-token-value refused", "upload with **** refused"},
	};
	const int total = 100000;
	std::map<std::string, long long> logged;
	std::vector<std::string> distinct;
	for (int i = 0; i < total; ++i) {
		// The three lines take turns, so no two copies of the same line are adjacent and counting
		// only consecutive repeats would not be enough. The first line is logged 33,334 times and
		// the others 33,333 times each.
		const Line &line = lines[size_t(i % 3)];
		vto_log(line.personal, line.level, line.module, nullptr, 0, 1, "%s", line.text.c_str());
		++logged[line.written];
		// Gives 20 distinct lines scattered through the flood, which must all be written in their
		// order.
		if (i % 5000 == 0) {
			distinct.push_back("distinct line " + std::to_string(i));
			vto_info(false, "main", nullptr, 0, 0, distinct.back().c_str());
		}
	}
	const std::string path = vto_log_file_path();
	// Closing the log writes the counts still pending. The fake clock has not moved, so each line
	// is still in its first window and gets exactly one summary.
	vto_log_cleanup();

	// 100,000 copies of the first line alone take more than 8 MB.
	EXPECT_LT(fileSize(path), 64 * 1024);
	EXPECT_THAT(readText(path), Not(HasSubstr("s3cr3t-token-value")));
	const auto records = readRecords(path);
	const auto found = accounts(records);
	for (const Line &line : lines) {
		SCOPED_TRACE(line.written);
		ASSERT_EQ(found.count(line.written), 1u);
		const Account &account = found.at(line.written);
		EXPECT_EQ(account.written + account.counted, logged[line.written]);
		EXPECT_GT(account.written, 0);
		EXPECT_LE(account.written, 20) << "a few copies, not thousands";
		EXPECT_EQ(account.summaries, 1) << "one window, stated at the close";
		EXPECT_GT(account.lastSummary, account.lastCopy);
		// A summary takes over the personal flag, level and module of its line, so filtering the
		// file by these finds the count together with the copies.
		const Record &summary = records[size_t(account.lastSummary)];
		EXPECT_EQ(summary["personal"], line.personal);
		EXPECT_EQ(summary["level"], line.level == VTO_LOG_ERROR ? "error" : "warn");
		EXPECT_EQ(summary["module"], line.module);
	}

	std::vector<std::string> seen;
	for (const Record &record : records)
		if (record["message"].get<std::string>().starts_with("distinct line "))
			seen.push_back(record["message"]);
	EXPECT_EQ(seen, distinct);
}

TEST_F(RepeatsTest, TheNextCopyAfterAWindowStatesItsCountFirstAndOpensANewWindow)
{
	openLog();
	const std::string path = vto_log_file_path();
	int handed = 0;
	vto_set_log_handler(
		[](bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
		   const char *message, void *param) {
			// The ordinary line reaches this handler too, so only the repeated text is counted.
			if (std::string_view(message) == "frame dropped")
				++*static_cast<int *>(param);
			return true;
		},
		&handed);

	// Ten of these 25 copies are written and 15 are counted. The copy at 30 s falls in the same
	// window and makes the count 16.
	for (int i = 0; i < 25; ++i)
		vto_warn(false, "video", nullptr, 0, 0, "frame dropped");
	advance(30s);
	vto_warn(false, "video", nullptr, 0, 0, "frame dropped");
	vto_info(false, "video", nullptr, 0, 0, "an ordinary line");
	// Written as it is logged, not held back with the counted ones.
	EXPECT_EQ(messages(readRecords(path)).back(), "an ordinary line");
	// The clock now stands at 61 s, past the end of the window, so the next copy first brings out
	// the old count and then opens a new window.
	advance(31s);
	vto_warn(false, "video", nullptr, 0, 0, "frame dropped");

	const auto records = readRecords(path);
	ASSERT_GE(records.size(), 3u);
	const Record &summary = records[records.size() - 2];
	EXPECT_EQ(summary["message"], "\"frame dropped\" was logged 16 more times in 30 s (counted, not written)");
	EXPECT_EQ(summary["fields"]["repeats"], "16");
	// The seconds run to the last counted copy, at 30 s, and not to the moment at 61 s when the
	// count is written.
	EXPECT_EQ(summary["fields"]["seconds"], "30");
	EXPECT_EQ(records.back()["message"], "frame dropped") << "the new window's first copy follows its count";
	const auto found = accounts(records);
	// 10 written and 16 counted in the first window, plus 1 written in the second, make the 27
	// logged.
	EXPECT_EQ(found.at("frame dropped").written + found.at("frame dropped").counted, 27);
	EXPECT_EQ(handed, 27) << "the handler sees counted copies too";
	vto_reset_log_handler();

	// The new window has one copy and nothing counted: the close adds nothing.
	const size_t before = records.size();
	vto_log_cleanup();
	EXPECT_EQ(readRecords(path).size(), before);
}

TEST_F(RepeatsTest, ACountIsWrittenWhenItsWindowEndsThoughNothingElseIsLogged)
{
	// This test needs time to pass by itself, so it puts the journal back on its real clock and
	// shortens the window to 300 ms.
	vto_log_set_repeat_clock_for_testing(nullptr);
	vto_log_set_repeat_limits_for_testing(300ms, 10, 256, 256 * 1024);
	openLog();
	// With a limit of 10 written copies, 15 leave 5 to be counted.
	for (int i = 0; i < 15; ++i)
		vto_error(false, "obs", nullptr, 0, 0, "device_clear (GL) failed");
	const std::string path = vto_log_file_path();
	// Only reads the file and logs nothing, so the count can only come from the window running
	// out, not from a later log call.
	const auto counted = [&] {
		const auto records = readRecords(path);
		return !records.empty() && records.back()["fields"].value("repeats", "") == "5";
	};
	EXPECT_TRUE(vto::test::waitUntil(counted, 5s)) << readText(path);
}

TEST_F(RepeatsTest, LinesFollowedStayBoundedAndEveryCountSurvivesBeingGivenUp)
{
	struct Case {
		const char *name;
		size_t maxKeys;
		size_t maxBytes;
		int repeatingLines;
		// Copies of each in a row, each round.
		int copies;
	};
	// The first case logs 1000 distinct lines against 256 followed, and the single flood must not
	// lose its place. The other two have more floods than the limit on keys or on bytes allows, so
	// the journal has to give some up while they still repeat.
	const Case cases[] = {
		{"a flood among many distinct lines", 256, 256 * 1024, 1, 1},
		{"more floods than lines followed", 8, 256 * 1024, 20, 15},
		{"more floods than bytes followed", 256, 4 * 1024, 20, 15},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		vto_log_reset_for_testing();
		// The clock is not advanced in this test, so a count is written because its line is given
		// up or the log is closed, not because a window ended.
		vto_log_set_repeat_clock_for_testing(fakeClock);
		vto_log_set_repeat_limits_for_testing(60s, 10, c.maxKeys, c.maxBytes);
		// A folder each: the file of the case before would be appended to.
		ASSERT_TRUE(vto_log_set_directory(vto::test::makeTempDir("repeats").toUtf8().constData()));
		const std::string path = vto_log_file_path();

		const int rounds = 20;
		std::vector<std::string> distinct;
		size_t mostKeys = 0;
		size_t mostBytes = 0;
		for (int round = 0; round < rounds; ++round) {
			for (int line = 0; line < c.repeatingLines; ++line)
				for (int copy = 0; copy < c.copies; ++copy)
					vto_error(false, "obs", nullptr, 0, 1, "flood %d", line);
			for (int i = 0; i < 50; ++i) {
				distinct.push_back("distinct " + std::to_string(round) + "." + std::to_string(i));
				vto_info(false, "main", nullptr, 0, 0, distinct.back().c_str());
			}
			// Both sizes are sampled at the end of each round, while the journal is still
			// following lines.
			mostKeys = std::max(mostKeys, vto_log_repeat_keys_for_testing());
			mostBytes = std::max(mostBytes, vto_log_repeat_bytes_for_testing());
		}
		EXPECT_LE(mostKeys, c.maxKeys);
		EXPECT_LE(mostBytes, c.maxBytes);
		vto_log_cleanup();

		const auto records = readRecords(path);
		const auto found = accounts(records);
		for (int line = 0; line < c.repeatingLines; ++line) {
			const std::string text = "flood " + std::to_string(line);
			ASSERT_EQ(found.count(text), 1u) << text;
			// Logged in total: 20 copies in the first case and 20 * 15 = 300 of each line in the
			// others. A line given up and followed again may have several summaries, and their
			// counts add up.
			EXPECT_EQ(found.at(text).written + found.at(text).counted, rounds * c.copies) << text;
			// Fifteen copies in a row pass the limit of 10 within one round, so something must be
			// counted even if the line is given up between rounds.
			if (c.copies > 10) {
				EXPECT_GT(found.at(text).counted, 0) << text;
			}
		}
		if (c.repeatingLines == 1) {
			// If the distinct lines pushed the flood out, each round would start it afresh and all
			// 20 copies would be written.
			EXPECT_LE(found.at("flood 0").written, 10) << "distinct lines never push a flood out";
		}
		std::vector<std::string> seen;
		for (const Record &record : records)
			if (record["message"].get<std::string>().starts_with("distinct "))
				seen.push_back(record["message"]);
		EXPECT_EQ(seen, distinct);
	}
}

TEST_F(RepeatsTest, LinesThatDifferInFieldsOrFlagsAreNotRepeatsOfEachOther)
{
	openLog();
	// Twelve rounds are enough to pass the limit of 10 copies. If the personal flag, level, module
	// or fields were left out of the comparison, the last two copies of that line would be counted
	// and fewer than 12 * 4 = 48 records written.
	for (int i = 0; i < 12; ++i) {
		const std::string index = std::to_string(i);
		vto_logex(false, VTO_LOG_INFO, "output", nullptr, 0, {{"frame", index.c_str()}}, 0, "frame sent");
		// Alternating the flag gives six copies of each variant, below the limit; the next two
		// calls do the same for level and module.
		vto_log(i % 2 == 0, VTO_LOG_INFO, "output", nullptr, 0, 0, "state read");
		vto_log(false, i % 2 == 0 ? VTO_LOG_INFO : VTO_LOG_DEBUG, "output", nullptr, 0, 0, "tick");
		vto_log(false, VTO_LOG_INFO, i % 2 == 0 ? "output" : "input", nullptr, 0, 0, "polled");
	}
	const auto records = readRecords(vto_log_file_path());
	EXPECT_EQ(records.size(), 48u) << "every one written, none counted";
}

} // namespace
