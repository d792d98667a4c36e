// Runs small programs built with the test main and checks what they were given.

#include <harness/process.h>
#include <harness/test-env.h>
#include <harness/test-main.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

// What the child did and what it said of itself. value() of a name the child never printed is an
// empty string, so where a case expects "" the name may be empty or not reported at all.
struct ChildRun {
	ProcessResult result;
	QMap<QString, QString> reported;
};

// program: the child's path below the build folder.
ChildRun runChild(const QString &program, const QMap<QString, QString> &set, const QStringList &unset = {},
		  const QStringList &args = {})
{
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	// Ours would otherwise make the child look like a death-test child of this process.
	env.remove("VTO_TEST_TEMP_ROOT");
	// Removals come before insertions, so a name given in both unset and set ends up set.
	for (const QString &name : unset)
		env.remove(name);
	for (auto it = set.begin(); it != set.end(); ++it)
		env.insert(it.key(), it.value());

	ChildRun run;
	run.result = runProcess(buildPath(program), args, 30s, env);
	// Other output, such as gtest's own, shares this stream and is skipped. The prefix has 10
	// characters, so mid(10) leaves "NAME=value".
	for (const QByteArray &line : run.result.out.split('\n')) {
		if (!line.startsWith("vto-child:"))
			continue;
		const QString entry = QString::fromLocal8Bit(line.mid(10));
		// Only the first '=' splits: "A=b=c" gives the name A and the value "b=c". A name printed
		// twice keeps its last value.
		run.reported.insert(entry.section('=', 0, 0), entry.section('=', 1));
	}
	return run;
}

TEST(HarnessTestMain, EachProcessGetsAFreshHomeThatIsRemovedAtExit)
{
	// The failing row shows that the home goes away after a failed case too, not just after a
	// clean run.
	const struct {
		const char *name;
		bool failing;
		int exitCode;
	} cases[] = {
		{"passing", false, 0},
		{"failing", true, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		QMap<QString, QString> set;
		if (c.failing)
			set.insert("VTO_SELFTEST_CHILD_FAIL", "1");
		const ChildRun run = runChild(VTO_SELFTEST_CHILD, set);
		ASSERT_TRUE(run.result.started);
		EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err.toStdString();

		const QString home = run.reported.value("HOME");
		EXPECT_TRUE(home.startsWith("/tmp/vto-test-")) << home.toStdString();
		// The prefix alone would not tell a fresh home from one taken over from this process, so
		// the two are compared.
		EXPECT_NE(home, tempHome());
		// The whole listing is compared, so an extra entry fails as well as a missing one.
		EXPECT_EQ(run.reported.value("ENTRIES"), ".cache,.config,.local,.runtime,tmp");
		// An empty path would pass here, so this relies on the prefix check above to show that a
		// home was reported.
		EXPECT_FALSE(QFileInfo::exists(home)) << "left behind: " << home.toStdString();
	}
}

TEST(HarnessTestMain, DisplayIsChosenByTheProgram)
{
	// The child is expected to report ":77" alone, so the second line of the file must not end up
	// in DISPLAY.
	const QString displayFile = makeTempDir() + "/display";
	ASSERT_TRUE(writeFile(displayFile, ":77\n4242\n"));

	// The settings in each row differ from what is expected where the child has to decide. The
	// first passes DISPLAY=:5 and expects it emptied; the last passes "offscreen" and expects
	// "xcb", so there the program's display wins over the caller's platform.
	const struct {
		const char *name;
		const char *program;
		QMap<QString, QString> set;
		QStringList unset;
		int exitCode;
		QString display;
		QString platform;
	} cases[] = {
		{"offscreen by default, away from the caller's X session",
		 VTO_SELFTEST_CHILD,
		 {{"DISPLAY", ":5"}},
		 {"QT_QPA_PLATFORM"},
		 0,
		 "",
		 "offscreen"},
		{"a platform the caller chose is kept",
		 VTO_SELFTEST_CHILD,
		 {{"QT_QPA_PLATFORM", "minimal"}},
		 {},
		 0,
		 "",
		 "minimal"},
		{"xvfb program uses the display file",
		 VTO_SELFTEST_CHILD_XVFB,
		 {{displayFileVariable, displayFile}, {"QT_QPA_PLATFORM", "offscreen"}},
		 {},
		 0,
		 ":77",
		 "xcb"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const ChildRun run = runChild(c.program, c.set, c.unset);
		ASSERT_TRUE(run.result.started);
		EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err.toStdString();
		EXPECT_EQ(run.reported.value("DISPLAY"), c.display);
		EXPECT_EQ(run.reported.value("QT_QPA_PLATFORM"), c.platform);
	}
}

TEST(HarnessTestMain, XvfbProgramWithoutADisplayFileFailsLoudly)
{
	// The path lies in a folder made just now, so the file cannot exist by chance.
	const ChildRun run = runChild(VTO_SELFTEST_CHILD_XVFB, {{displayFileVariable, makeTempDir() + "/absent"}});
	ASSERT_TRUE(run.result.started);
	// A failed case gives status 1 as well; the message and the empty report below tell this
	// failure from that one.
	EXPECT_EQ(run.result.exitCode, 1);
	EXPECT_TRUE(run.result.err.contains("no X display")) << run.result.err.toStdString();
	EXPECT_TRUE(run.reported.isEmpty()) << "no test may run without its display";
}

TEST(HarnessTestMain, AProgramOfGroupsRunsEachCaseOnItsGroupsDisplay)
{
	const QString displayFile = makeTempDir() + "/display";
	ASSERT_TRUE(writeFile(displayFile, ":77\n4242\n"));
	const QMap<QString, QString> set{{displayFileVariable, displayFile}, {"DISPLAY", ":5"}};

	// Both rows run the same program in the same environment and differ only in the filter.
	// DISPLAY=:5 is expected in neither: one group empties it, the other replaces it with ":77".
	const struct {
		const char *filter;
		QString display;
		QString platform;
	} cases[] = {
		{"--gtest_filter=HarnessChild.*", "", "offscreen"},
		{"--gtest_filter=HarnessChildXvfb.*", ":77", "xcb"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.filter);
		const ChildRun run = runChild(VTO_SELFTEST_GROUPS_CHILD, set, {"QT_QPA_PLATFORM"}, {c.filter});
		ASSERT_TRUE(run.result.started);
		EXPECT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
		EXPECT_EQ(run.reported.value("DISPLAY"), c.display);
		EXPECT_EQ(run.reported.value("QT_QPA_PLATFORM"), c.platform);
	}
}

TEST(HarnessTestMain, AGroupFilterListsTheCasesOfThatGroupOnly)
{
	// gtest prints each suite's name with a dot on a line of its own. The line end in
	// "HarnessChild.\n" pins the whole name, which "HarnessChildXvfb.\n" does not contain, so
	// neither suite can be taken for the other.
	const struct {
		const char *group;
		const char *listed;
		const char *absent;
	} cases[] = {
		{"child_offscreen", "HarnessChild.\n", "HarnessChildXvfb."},
		{"child_xvfb", "HarnessChildXvfb.\n", "HarnessChild.\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.group);
		// No display file: listing needs none.
		const ChildRun run =
			runChild(VTO_SELFTEST_GROUPS_CHILD, {{displayFileVariable, makeTempDir() + "/absent"}}, {},
				 {"--gtest_list_tests", QString("--gtest_filter=") + groupFilterPrefix + c.group});
		ASSERT_TRUE(run.result.started);
		EXPECT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
		EXPECT_TRUE(run.result.out.contains(c.listed)) << run.result.out.toStdString();
		EXPECT_FALSE(run.result.out.contains(c.absent)) << run.result.out.toStdString();
	}
}

TEST(HarnessTestMain, ASequenceRunsItsCasesInItsOrderAndInGtestsOrderSetsUpOnce)
{
	// The first row is gtest's own order and expects one set-up for both cases. The second
	// reverses it and expects two, so leaving gtest's order costs a set-up for each case here.
	const struct {
		const char *sequence;
		const char *order;
		const char *setups;
	} cases[] = {
		{"HarnessChildOrder.First:HarnessChildOrder.Second", "First,Second,", "1"},
		{"HarnessChildOrder.Second:HarnessChildOrder.First", "Second,First,", "2"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.sequence);
		const ChildRun run = runChild(VTO_SELFTEST_HOLDS_CHILD, {{sequenceVariable, c.sequence}});
		ASSERT_TRUE(run.result.started);
		EXPECT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
		EXPECT_EQ(run.reported.value("ORDER"), c.order);
		EXPECT_EQ(run.reported.value("SETUPS"), c.setups);
		// What the program made once goes after both cases, in either order.
		EXPECT_EQ(run.reported.value("ENDS"), "1");
		// The end must have seen the full order. Had it run between the cases of the second row,
		// this would read "Second," instead of "Second,First,".
		EXPECT_EQ(run.reported.value("ENDED_AFTER"), c.order);
	}
}

// A process whose id an earlier one of the same program had keeps that
// one's results as they were and writes its own beside them.
TEST(HarnessTestMain, AReusedProcessIdLeavesTheEarlierResultsAsTheyWere)
{
	// A new folder, so that the count of files below covers this child's run alone.
	const QString results = makeTempDir("results");
	const ChildRun run =
		runChild(VTO_SELFTEST_HOLDS_CHILD, {{resultsVariable, results}, {"VTO_SELFTEST_EARLIER_RESULTS", "1"}},
			 {}, {"--gtest_filter=HarnessChildFree.*"});
	ASSERT_TRUE(run.result.started);
	EXPECT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
	const QStringList files = QDir(results).entryList({"*.txt"}, QDir::Files);
	// Both entries are indexed below, so any other count has to stop the test here.
	ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
	// Which name sorts first is not fixed, so the suffix tells the files apart. If neither ends in
	// "-1.txt", the second is taken for the child's own and the suffix check below fails.
	const bool earlierFirst = !files[0].endsWith("-1.txt");
	const QString earlier = results + "/" + files[earlierFirst ? 0 : 1];
	const QString own = results + "/" + files[earlierFirst ? 1 : 0];
	// Compared whole: text added to the earlier file would fail this just as overwriting it would.
	EXPECT_EQ(readFile(earlier), "an earlier process\n");
	EXPECT_TRUE(own.endsWith("-1.txt")) << own.toStdString();
	EXPECT_TRUE(readFile(own).contains("HarnessChildFree.ReportsWhatItHolds passed"));
}

// The process the child reported it left running is gone, and the child
// said it ended it.
void expectTheLeftProcessEnded(const ChildRun &run)
{
	// A missing or unreadable value becomes 0. kill() takes 0 and negative ids for groups of
	// processes, this one's own among them, so nothing may be signalled before the id is known to
	// be positive.
	const pid_t left = static_cast<pid_t>(run.reported.value("LEFT").toLong());
	ASSERT_GT(left, 0);
	// Signal 0 delivers nothing and only asks whether the id exists. ESRCH alone means gone, since
	// EPERM would come from a process that is still there. It is polled because an ended process
	// keeps its id until it is reaped.
	const bool gone = waitUntil([&] { return ::kill(left, 0) != 0 && errno == ESRCH; }, 5s);
	// A failing test must not itself leave the helper running.
	if (!gone)
		::kill(left, SIGKILL);
	EXPECT_TRUE(gone) << "sleep " << left << " still runs";
	EXPECT_TRUE(QString::fromLocal8Bit(run.result.err).contains("ended what this process left running: sleep"))
		<< run.result.err.toStdString();
}

// What a test process started and left running ends with it: a helper
// that lives on holds ctest's output pipe, and ctest waits out the time-out.
TEST(HarnessTestMain, WhatAProcessLeavesRunningEndsWithIt)
{
	const ChildRun run = runChild(VTO_SELFTEST_HOLDS_CHILD, {{resultsVariable, makeTempDir("results")}}, {},
				      {"--gtest_filter=HarnessChildLeaves.*"});
	ASSERT_TRUE(run.result.started);
	EXPECT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
	expectTheLeftProcessEnded(run);
}

// A hang is ended at its timeout, and its log says where each thread waited.
TEST(HarnessTestMain, ACasePastItsTimeoutEndsTheProcessWithItsThreadsStacks)
{
	const QString results = makeTempDir("results");
	const ChildRun run = runChild(VTO_SELFTEST_HOLDS_CHILD, {{resultsVariable, results}}, {},
				      {"--gtest_filter=HarnessChildHang.*"});
	ASSERT_TRUE(run.result.started);
	EXPECT_NE(run.result.exitCode, 0);
	const QString err = QString::fromLocal8Bit(run.result.err);
	// The case's limit of 1 s is far below the 30 s that runChild allows, so this message shows
	// that the child ended itself and was not stopped from here.
	EXPECT_TRUE(err.contains("HarnessChildHang.OutlivesItsTimeout is still running after 1 s"))
		<< err.toStdString();
	// The stacks are only looked for where gdb is installed; elsewhere the message above is all
	// that is checked.
	if (!QStandardPaths::findExecutable("gdb").isEmpty()) {
		// gtest makes the class Suite_Case_Test of a case, so this frame is the body of the
		// hanging case itself.
		EXPECT_TRUE(err.contains("HarnessChildHang_OutlivesItsTimeout_Test::TestBody")) << err.toStdString();
	}
}

// The check the harness runs after a case is bounded too.
TEST(HarnessTestMain, AHangInTheCheckAfterACaseEndsTheProcessAtTheCasesTimeout)
{
	const ChildRun run = runChild(VTO_SELFTEST_HOLDS_CHILD, {{resultsVariable, makeTempDir("results")}}, {},
				      {"--gtest_filter=HarnessChildCheckHang.*"});
	ASSERT_TRUE(run.result.started);
	EXPECT_NE(run.result.exitCode, 0);
	const QString err = QString::fromLocal8Bit(run.result.err);
	// The words "in the check after it" set this apart from a hang in the case's own body, which
	// the test above covers.
	EXPECT_TRUE(err.contains("HarnessChildCheckHang.HangsTheCheckAfterIt, in the check after it, is still running "
				 "after 1 s"))
		<< err.toStdString();
}

// The studio ending a shared process on purpose (a hung exit) says so,
// with where each thread stood, instead of leaving only a status.
TEST(HarnessTestMain, AStudioEndingTheSharedProcessOnPurposeSaysSoWithItsThreadsStacks)
{
	const ChildRun run = runChild(VTO_SELFTEST_HOLDS_CHILD, {{resultsVariable, makeTempDir("results")}}, {},
				      {"--gtest_filter=HarnessChildEnd.*"});
	ASSERT_TRUE(run.result.started);
	EXPECT_NE(run.result.exitCode, 0);
	const QString err = QString::fromLocal8Bit(run.result.err);
	// The code in the message is the one the child ended with, so the log keeps the reason as well
	// as the fact.
	EXPECT_TRUE(err.contains("the studio ends the test process on purpose (code 7)")) << err.toStdString();
	if (!QStandardPaths::findExecutable("gdb").isEmpty()) {
		EXPECT_TRUE(err.contains("in vto_process_terminate(unsigned int)")) << err.toStdString();
	}
}

// Ending on purpose runs no exit handler, and a helper left running (a
// muxer stuck in the hung exit) held ctest's output pipe for its time-out.
TEST(HarnessTestMain, WhatAProcessLeavesRunningEndsAlsoWhenTheStudioEndsItOnPurpose)
{
	const ChildRun run = runChild(VTO_SELFTEST_HOLDS_CHILD, {{resultsVariable, makeTempDir("results")}}, {},
				      {"--gtest_filter=HarnessChildEndLeaving.*"});
	ASSERT_TRUE(run.result.started);
	EXPECT_NE(run.result.exitCode, 0);
	expectTheLeftProcessEnded(run);
}

TEST(HarnessTestMain, WhatNoGroupOrNoSingleDisplayCoversFailsBeforeAnyCaseRuns)
{
	// Every row gets a valid display file, so no failure below can come from a missing display.
	const QString displayFile = makeTempDir() + "/display";
	ASSERT_TRUE(writeFile(displayFile, ":77\n4242\n"));
	const struct {
		const char *name;
		const char *program;
		QStringList args;
		const char *message;
	} cases[] = {
		{"cases of two displays", VTO_SELFTEST_GROUPS_CHILD, {}, "need two displays"},
		{"an unknown group",
		 VTO_SELFTEST_GROUPS_CHILD,
		 {"--gtest_list_tests", QString("--gtest_filter=") + groupFilterPrefix + "nothing"},
		 "no test group"},
		{"a group listed beside a case of no group",
		 VTO_SELFTEST_STRAY_CHILD,
		 {"--gtest_list_tests", QString("--gtest_filter=") + groupFilterPrefix + "child_offscreen"},
		 "HarnessChildStray.BelongsToNoGroup"},
		{"a case of no group run",
		 VTO_SELFTEST_STRAY_CHILD,
		 {"--gtest_filter=HarnessChildStray.*"},
		 "belongs to no test group"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const ChildRun run = runChild(c.program, {{displayFileVariable, displayFile}}, {}, c.args);
		ASSERT_TRUE(run.result.started);
		EXPECT_EQ(run.result.exitCode, 1);
		EXPECT_TRUE(run.result.err.contains(c.message)) << run.result.err.toStdString();
		EXPECT_TRUE(run.reported.isEmpty()) << "no case may run";
		// gtest names a case on this stream when it lists or runs it, so the absence of the name
		// rules out both. The message that names the stray case is looked for in err and does not
		// disturb this.
		EXPECT_FALSE(run.result.out.contains("HarnessChild")) << run.result.out.toStdString();
	}
}

// A case holds its group's locks and an encoder slot while it runs, and a
// case of another group holds none; a taken slot sends it to the next one.
TEST(HarnessTestMain, ACaseHoldsItsGroupsLockAndAFreeEncoderSlotWhileItRuns)
{
	const QString locks = makeTempDir("locks");
	const QMap<QString, QString> set{{"VTO_TEST_LOCK_DIR", locks}, {"VTO_TEST_ENCODER_SLOTS", "2"}};
	// In the second row this test holds slot 0, so the child has to take slot 1 and both read as
	// held. In the first, the child takes slot 0 and slot 1 stays free.
	const struct {
		const char *filter;
		bool firstTaken;
		const char *lock, *slot0, *slot1;
	} cases[] = {
		{"HarnessChildHolds.*", false, "held", "held", "free"},
		{"HarnessChildHolds.*", true, "held", "held", "held"},
		{"HarnessChildFree.*", false, "free", "free", "free"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.filter) + (c.firstTaken ? ", first slot taken" : ""));
		// A flock belongs to the open file, which an inherited descriptor would share with the
		// child; O_CLOEXEC keeps it here. Opening alone locks nothing, so the rows that do not
		// take the slot are unaffected.
		const int taken = ::open(qPrintable(locks + "/encoder-slot-0"), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
		ASSERT_GE(taken, 0);
		if (c.firstTaken) {
			// LOCK_NB makes an unexpected holder fail the test at once instead of blocking it.
			ASSERT_EQ(::flock(taken, LOCK_EX | LOCK_NB), 0);
		}
		const ChildRun run =
			runChild(VTO_SELFTEST_HOLDS_CHILD, set, {}, {QString("--gtest_filter=") + c.filter});
		::close(taken);
		ASSERT_TRUE(run.result.started);
		EXPECT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
		EXPECT_EQ(run.reported.value("lock-probe-lock"), c.lock);
		EXPECT_EQ(run.reported.value("encoder-slot-0"), c.slot0);
		EXPECT_EQ(run.reported.value("encoder-slot-1"), c.slot1);
	}
	// Released at the end: another open file locks each at once.
	for (const char *name : {"lock-probe-lock", "encoder-slot-0", "encoder-slot-1"}) {
		// There is no O_CREAT here: a lock file that was never made gives -1 and fails, rather
		// than passing as released.
		const int fd = ::open(qPrintable(locks + "/" + name), O_RDWR | O_CLOEXEC);
		EXPECT_EQ(fd >= 0 ? ::flock(fd, LOCK_EX | LOCK_NB) : -1, 0) << name;
		if (fd >= 0)
			::close(fd);
	}
}

} // namespace
