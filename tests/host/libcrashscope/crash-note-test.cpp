// A fatal signal leaves a crash note and still kills the process by that
// signal. The death-test child runs this program again, so the note folder
// is named from the shared HOME, the same in parent and child.

#include <libcrashscope/crashscope.h>

#include <harness/test-env.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace {

std::string noteFolder(const std::string &name)
{
	return vto::test::tempHome().toStdString() + "/VeltoCast/crashes-" + name;
}

std::vector<std::filesystem::path> notesIn(const std::string &folder)
{
	std::vector<std::filesystem::path> notes;
	std::error_code ec;
	for (const auto &entry : std::filesystem::directory_iterator(folder, ec))
		notes.push_back(entry.path());
	return notes;
}

std::string readText(const std::filesystem::path &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

unsigned mode(const std::string &path)
{
	struct stat info = {};
	return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The rest of the line after `label`, or "<missing>".
std::string lineValue(const std::string &text, const std::string &label)
{
	const size_t start = text.find(label);
	if (start == std::string::npos)
		return "<missing>";
	const size_t valueStart = start + label.size();
	return text.substr(valueStart, text.find('\n', valueStart) - valueStart);
}

void arm(const std::string &folder)
{
	vto_set_crash_note_dir(folder.c_str());
	vto_catch_unhandled_exceptions("crash-test", "build 4.4.2.618");
}

void writeToAddress16()
{
	volatile uintptr_t address = 0x10;
	*reinterpret_cast<volatile int *>(address) = 1;
}

void divideByZero()
{
	// Both operands volatile: gcc turns 1 / x into a comparison.
	volatile int numerator = 7;
	volatile int zero = 0;
	volatile int result = numerator / zero;
	(void)result;
}

void executeIllegalInstruction()
{
	__builtin_trap();
}

void raiseBusError()
{
	raise(SIGBUS);
}

void abortProcess()
{
	std::abort();
}

// Not a tail call: every frame stays until the stack runs out, long before
// the bound is reached.
__attribute__((noinline)) int recurse(int depth)
{
	volatile char frame[512];
	frame[0] = char(depth);
	if (depth > (1 << 30))
		return frame[0];
	return recurse(depth + 1) + frame[0];
}

void overflowTheStack()
{
	recurse(0);
}

struct FatalCase {
	const char *name;
	int signal;
	void (*crash)();
	const char *addressPattern;
};

const FatalCase kFatalCases[] = {
	{"SIGSEGV", SIGSEGV, writeToAddress16, "address: 0x10\n"},
	{"SIGFPE", SIGFPE, divideByZero, "address: 0x[0-9a-f]+\n"},
	{"SIGILL", SIGILL, executeIllegalInstruction, "address: 0x[0-9a-f]+\n"},
	{"SIGBUS", SIGBUS, raiseBusError, nullptr},
	{"SIGABRT", SIGABRT, abortProcess, nullptr},
};

void PrintTo(const FatalCase &c, std::ostream *out)
{
	*out << c.name;
}

class CrashScopeSignalDeathTest : public ::testing::TestWithParam<FatalCase> {
protected:
	void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

} // namespace

TEST_P(CrashScopeSignalDeathTest, NoteIsWrittenAndTheProcessDiesByTheSignal)
{
	const FatalCase &c = GetParam();
	const std::string folder = noteFolder(c.name);
	EXPECT_EXIT(
		{
			arm(folder);
			c.crash();
		},
		::testing::KilledBySignal(c.signal),
		std::string("crash-test: fatal signal ") + c.name + ", crash note ");

	const auto notes = notesIn(folder);
	ASSERT_EQ(notes.size(), 1u) << folder;
	EXPECT_THAT(notes[0].filename().string(), MatchesRegex("crash-[0-9]+-[0-9]+\\.txt"));
	EXPECT_EQ(mode(notes[0].string()), 0600u);
	EXPECT_EQ(mode(folder), 0700u);

	const std::string note = readText(notes[0]);
	EXPECT_THAT(note, HasSubstr("process: crash-test\n"));
	EXPECT_THAT(note, HasSubstr("extra: build 4.4.2.618\n"));
	EXPECT_THAT(note, HasSubstr("signal: " + std::string(c.name) + " (" + std::to_string(c.signal) + ")\n"));
	if (c.addressPattern)
		EXPECT_THAT(note, testing::ContainsRegex(c.addressPattern));
	else
		EXPECT_EQ(lineValue(note, "sent by pid: "), lineValue(note, "\npid: "));
	// The frames come after the heading; at least the handler's own.
	const size_t heading = note.find("backtrace:\n");
	ASSERT_NE(heading, std::string::npos);
	EXPECT_GT(note.size(), heading + std::string("backtrace:\n").size());
}

INSTANTIATE_TEST_SUITE_P(CrashScope, CrashScopeSignalDeathTest, ::testing::ValuesIn(kFatalCases),
			 [](const auto &info) { return std::string(info.param.name); });

TEST(CrashScopeDeathTest, StackOverflowIsNotedFromTheAlternateStack)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const std::string folder = noteFolder("overflow");
	EXPECT_EXIT(
		{
			arm(folder);
			overflowTheStack();
		},
		::testing::KilledBySignal(SIGSEGV), "fatal signal SIGSEGV");
	const auto notes = notesIn(folder);
	ASSERT_EQ(notes.size(), 1u);
	EXPECT_THAT(readText(notes[0]), HasSubstr("signal: SIGSEGV (11)"));
}

TEST(CrashScopeDeathTest, NoFolderMeansNoNoteButTheSameDeath)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const std::string folder = noteFolder("cleared");
	EXPECT_EXIT(
		{
			arm(folder);
			vto_set_crash_note_dir(nullptr);
			std::abort();
		},
		::testing::KilledBySignal(SIGABRT), "crash-test: fatal signal SIGABRT\n");
	EXPECT_TRUE(notesIn(folder).empty());
}

TEST(CrashScopeTest, NoteFolderIsMadeAndReported)
{
	const std::string folder = noteFolder("made") + "/nested";
	vto_set_crash_note_dir((folder + "/").c_str());
	EXPECT_EQ(vto_crash_note_dir(), folder);
	EXPECT_EQ(mode(folder), 0700u);
	vto_set_crash_note_dir("");
	EXPECT_EQ(vto_crash_note_dir(), "");
}
