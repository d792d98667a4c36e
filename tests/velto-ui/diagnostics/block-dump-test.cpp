// The UI hang watchdog: its block rule, its dumps on a scaled clock with
// fake capture programs, and one real core of this process by velto-dump.
#include "journal-records.hpp"
#include "main/launcher-arguments.hpp"
#include "main/windows/VTOBlockDump.h"

#include <harness/test-env.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using vto::test::Record;

// Where the UI thread hangs in the real-hang case; gdb must name it.
extern "C" __attribute__((noinline, visibility("default"))) void
vto_test_block_ui_thread(const std::function<bool()> &done)
{
	// The 90 s limit ends the hang even when no dump comes; the assertions after the call then
	// fail instead of the run standing still.
	const auto until = std::chrono::steady_clock::now() + 90s;
	while (!done() && std::chrono::steady_clock::now() < until)
		std::this_thread::sleep_for(20ms);
	// Together with noinline, the empty asm statement keeps this a real call with a frame of its
	// own, which the backtrace must show.
	asm volatile("" ::: "memory");
}

namespace {

// Counted on the case's clock, not in real time: 10000 ticks are 250 ms at scale 40, 100 ms at
// scale 100 and 50 ms at scale 200.
constexpr uint32_t k_threshold_ticks = 10000;

// The journal is read afresh on each call, so polling sees new records. SetUp starts a journal in
// a new folder, so counts cover the whole of one case and nothing before it.
std::vector<Record> watchdog_records()
{
	std::vector<Record> found;
	for (const Record &record : vto::test::journalRecords()) {
		const std::string message = record.value("message", "");
		if (message.starts_with("[VTOBlockDump]"))
			found.push_back(record);
	}
	return found;
}

// Matches the start of the message, as several records end in text that varies. Each match adds 1,
// the value of a true bool.
int count_of(const std::vector<Record> &records, const std::string &prefix)
{
	int count = 0;
	for (const Record &record : records)
		count += record.value("message", "").starts_with(prefix);
	return count;
}

// A process counts as gone when /proc has no entry for it or when its state is Z: a zombie has
// ended and merely waits for its parent to collect it.
bool process_gone(pid_t pid)
{
	QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
	if (!stat.open(QIODevice::ReadOnly))
		return true;
	const QByteArray text = stat.readAll();
	// The program name stands in brackets and may hold brackets itself, so the state is found from
	// the last one. In "12 (a) b) Z 1" the last ')' is at index 8 and the state at index 10.
	const qsizetype close = text.lastIndexOf(')');
	return close > 0 && text.mid(close + 2, 1) == "Z";
}

// All cases work on the one VTOBlockDump instance, so what a case changes in it would reach the
// next one; TearDown puts it back. The test thread plays the UI thread: it beats by calling
// onAppNotify and blocks by not calling it. The results are read from the journal, where the
// watcher writes its records.
class BlockDumpTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		dump = VTOBlockDump::instance();
	}
	void TearDown() override
	{
		// Stopped first, so that no watcher is at work while the timing and the program are reset.
		dump->stop();
		dump->setTiming({});
		dump->setCaptureProgram({});
	}

	// A clock that runs `scale` times faster than real time, and waits that
	// are `scale` times shorter.
	void scaleTime(uint32_t scale)
	{
		// The scale is captured by value because the watcher calls the function long after this
		// method has returned. At scale 40, 25 ms of real time count as 1000 ticks.
		dump->setTiming({[scale] { return VTOBlockDump::currentTick() * scale; },
				 [] { return k_threshold_ticks; }, scale});
	}

	// A capture program of the case's own: a shell script.
	QString fakeCapture(const QByteArray &body)
	{
		// Each script gets a folder of its own. The watchdog runs it with the dump path as its
		// second argument, so a body finds it in $2.
		const QString path = vto::test::makeTempDir("capture") + "/velto-dump";
		EXPECT_TRUE(vto::test::writeFile(path, "#!/bin/sh\n" + body));
		// The script is started as a program, so it needs the execute bit as well as its first
		// line.
		QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		return path;
	}

	// Beats until the watcher logged the recovery.
	bool recover(int recoveries)
	{
		// The number is the total in the journal since the case began, not the recoveries since
		// this call: after a second block a case asks for 2. Beating on every poll also keeps a
		// new block from starting meanwhile.
		return vto::test::waitUntil(
			[&] {
				dump->onAppNotify(nullptr, nullptr);
				return count_of(watchdog_records(), "[VTOBlockDump]  UI thread recovered") >=
				       recoveries;
			},
			10s);
	}

	// No beat for the whole block, on the real clock.
	static void hold(std::chrono::milliseconds span) { std::this_thread::sleep_for(span); }

	VTOBlockDump *dump = nullptr;
};

// A tick below the last beat is not a block. For 5000 and 1000 a bare unsigned subtraction would
// give 4294963296, far over the threshold, yet the answer must be false. Just before the wrap,
// 0xFFFFFFFF less 0xFFFFD8EF is 10000, which meets the threshold exactly.
TEST(BlockRule, ThresholdAndTickWrap)
{
	const struct {
		uint32_t last;
		uint32_t now;
		bool blocked;
	} cases[] = {
		{1000, 11000, true},                  // exactly T
		{1000, 10999, false},                 // T - 1 ms
		{1000, 1000, false},                  // no time passed
		{5000, 1000, false},                  // a tick below the last beat
		{0xFFFFF000u, 0x00001000u, false},    // the tick wrapped
		{0xFFFFD8F0u - 1, 0xFFFFFFFFu, true}, // just before the wrap
		{0, 0xFFFFFFFFu, true},
	};
	for (const auto &c : cases)
		EXPECT_EQ(VTOBlockDump::isBlocked(c.last, c.now, 10000), c.blocked) << c.last << " " << c.now;
}

TEST_F(BlockDumpTest, ABlockGivesThreeSpacedDumpsAndOneRecoveryAndTheNextNumbersGoOn)
{
	// The script adds its start time in nanoseconds to this file, then creates an empty file at
	// the dump path and reports success.
	const QString times = vto::test::tempHome() + "/capture-times";
	dump->setCaptureProgram(fakeCapture("date +%s%N >> '" + times.toUtf8() + "'\n: > \"$2\"\nexit 0\n"));
	// 45 s of block take 1.1 s.
	scaleTime(40);
	dump->start();
	dump->onAppNotify(nullptr, nullptr);
	// 1125 ms at scale 40 are 45 s. With the first dump after 10 s and gaps of 10 s and 20 s, the
	// third falls near 40 s, which leaves about 5 s, or 125 ms of real time, to spare.
	hold(1125ms);
	ASSERT_TRUE(recover(1));

	std::vector<Record> records = watchdog_records();
	EXPECT_EQ(count_of(records, "[VTOBlockDump]  UI thread is blocked"), 1);
	EXPECT_EQ(count_of(records, "[VTOBlockDump] Finish MiniDumpWriteDump(). "), 3);
	EXPECT_EQ(count_of(records, "[VTOBlockDump] blocked dump is sent to log process"), 3);
	// The last line break leaves an empty piece at the end, so three stamps give four pieces.
	const QList<QByteArray> stamps = vto::test::readFile(times).split('\n');
	ASSERT_GE(stamps.size(), 3);
	// e is taken after each dump: the gaps are at least 10 s and 20 s.
	const double gap1 = (stamps[1].toDouble() - stamps[0].toDouble()) / 1e6 * 40;
	// Nanoseconds become milliseconds, then ticks: 500 ms between two starts count as 20000. A
	// double rounds stamps of this size to a few hundred nanoseconds, which does not matter here.
	const double gap2 = (stamps[2].toDouble() - stamps[1].toDouble()) / 1e6 * 40;
	// The allowance of 40 ticks is 1 ms of real time.
	EXPECT_GE(gap1, 10000 - 40);
	EXPECT_GE(gap2, 20000 - 40);
	EXPECT_LT(gap1, 20000);

	// The fields the log process reads.
	const Record blocked = records[vto::test::indexOfMessage(records, "[VTOBlockDump]  UI thread is blocked")];
	EXPECT_EQ(blocked["global"]["blockTimeoutS"], "10");
	EXPECT_EQ(blocked["fields"]["UIBlock"], log_session_id());
	const int sent = vto::test::indexOfMessage(records, "[VTOBlockDump] blocked dump is sent to log process");
	const std::string first = records[sent]["global"]["blockDumpPath"];
	EXPECT_THAT(first, testing::EndsWith("(1).dmp"));
	EXPECT_THAT(first, testing::HasSubstr("/VeltoCast/blockDump/BLOCK_"));
	// The file name carries the process id and then the running number of the dump in brackets.
	EXPECT_THAT(first, testing::HasSubstr("_" + std::to_string(getpid()) + "(1)"));
	const Record recovered = records[vto::test::indexOfMessage(records, "[VTOBlockDump]  UI thread recovered")];
	// Recovery sets the path back to empty, so it no longer names the last dump of the block.
	EXPECT_EQ(recovered["global"]["blockDumpPath"], "");
	EXPECT_EQ(recovered["fields"]["UIRecover"], log_session_id());

	// A second block.
	hold(1125ms);
	// The second recovery brings the journal's total to 2; asking for 1 would return at once on
	// the first block's record.
	ASSERT_TRUE(recover(2));
	records = watchdog_records();
	std::vector<std::string> paths;
	for (const Record &record : records)
		if (record["message"] == "[VTOBlockDump] blocked dump is sent to log process")
			paths.push_back(record["global"]["blockDumpPath"]);
	// Three dumps for each block. The numbering does not start over, so paths[3], the first of the
	// second block, ends in (4).
	ASSERT_EQ(paths.size(), 6u);
	for (int n = 4; n <= 6; ++n)
		EXPECT_THAT(paths[n - 1], testing::EndsWith("(" + std::to_string(n) + ").dmp"));

	struct stat folder {};
	ASSERT_EQ(::stat(QFile::encodeName(dump->dumpFolder()).constData(), &folder), 0);
	// The mask keeps the permission bits: the folder is open to its owner and nobody else.
	EXPECT_EQ(folder.st_mode & 0777, 0700u);
	dump->stop();
	records = watchdog_records();
	// The exit record is the last one because stop() waits for the watcher. By then the block's
	// time-out must have left the global fields.
	const Record exited = records.back();
	EXPECT_EQ(exited["message"], "[VTOBlockDump] Thread for UI block to exit.");
	EXPECT_FALSE(exited["global"].contains("blockTimeoutS"));
}

TEST_F(BlockDumpTest, WithoutTheCaptureProgramEachOfTheThreeAttemptsSaysSo)
{
	// A path that does not exist. The attempts keep to their schedule, so the same hold gives
	// three, but none may report a finished or sent dump.
	dump->setCaptureProgram(vto::test::tempHome() + "/no/velto-dump");
	scaleTime(40);
	dump->start();
	dump->onAppNotify(nullptr, nullptr);
	hold(1125ms);
	ASSERT_TRUE(recover(1));
	const std::vector<Record> records = watchdog_records();
	EXPECT_EQ(count_of(records, "[VTOBlockDump] command line exe is not found"), 3);
	EXPECT_EQ(count_of(records, "[VTOBlockDump] Finish MiniDumpWriteDump()"), 0);
	EXPECT_EQ(count_of(records, "[VTOBlockDump] blocked dump is sent"), 0);
}

TEST_F(BlockDumpTest, AnExitDuringADumpIgnoresItAndEndsTheCapture)
{
	const QString pidFile = vto::test::tempHome() + "/capture-pid";
	// exec puts sleep in the shell's place, so the id written from $$ is that of the process that
	// has to be ended.
	dump->setCaptureProgram(fakeCapture("echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n"));
	scaleTime(40);
	dump->start();
	// The file exists a moment before the id is written to it, so the wait asks for content as
	// well.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return count_of(watchdog_records(), "[VTOBlockDump] Success to run command line exe") == 1 &&
			       QFile::exists(pidFile) && !vto::test::readFile(pidFile).trimmed().isEmpty();
		},
		10s));
	dump->notifyExit();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return count_of(watchdog_records(), "[VTOBlockDump] Thread for UI block to exit.") == 1; }, 10s));

	const std::vector<Record> records = watchdog_records();
	const int detected = vto::test::indexOfMessage(
		records, "[VTOBlockDump] Detected exit event and will ignore command line exe");
	const int ignored =
		vto::test::indexOfMessage(records, "[VTOBlockDump] Ignore the saved block dump because to exit thread");
	const int exiting =
		vto::test::indexOfMessage(records, "[VTOBlockDump]  VELTO is exiting, so we think UI thread recovered");
	// The order matters: the watcher gives up the capture, drops its dump and then reports the
	// block as over with an empty path.
	ASSERT_GE(detected, 0);
	EXPECT_GT(ignored, detected);
	EXPECT_GT(exiting, ignored);
	EXPECT_EQ(records[exiting]["global"]["blockDumpPath"], "");
	EXPECT_EQ(count_of(records, "[VTOBlockDump] blocked dump is sent"), 0);
	// Checked without a wait: the capture must already have ended when the watcher logs its own
	// exit.
	EXPECT_TRUE(process_gone(vto::test::readFile(pidFile).trimmed().toInt()));
}

TEST_F(BlockDumpTest, ACaptureThatNeverEndsIsKilledWithItsChildrenAtTheTimeOut)
{
	// The shell starts sleep as a child and waits for it, and the file gets the child's id. Ending
	// the shell alone would leave that child running.
	const QString pidFile = vto::test::tempHome() + "/stuck-pid";
	// The stuck child stands for a gdb that never returns.
	dump->setCaptureProgram(fakeCapture("sleep 600 &\necho $! > '" + pidFile.toUtf8() + "'\nwait\n"));
	// The 60 s time-out takes 300 ms.
	dump->setTiming({[] { return VTOBlockDump::currentTick() * 200; }, [] { return k_threshold_ticks; }, 200});
	dump->start();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return count_of(watchdog_records(), "[VTOBlockDump] Timeout to wait command line exe exit") >=
			       1;
		},
		10s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFile::exists(pidFile); }, 5s));
	const pid_t stuck = vto::test::readFile(pidFile).trimmed().toInt();
	// An empty file would read as 0, and since /proc/0 does not exist, process_gone would then
	// hold for the wrong reason.
	ASSERT_GT(stuck, 0);
	EXPECT_TRUE(vto::test::waitUntil([&] { return process_gone(stuck); }, 5s)) << "the helper's group is ended";
	// The watcher writes its record once the killed helper has been reaped.
	std::vector<Record> records;
	int finish = -1;
	vto::test::waitUntil(
		[&] {
			records = watchdog_records();
			finish = vto::test::indexOfMessageStartingWith(records,
								       "[VTOBlockDump] Finish MiniDumpWriteDump()");
			return finish >= 0;
		},
		5s);
	ASSERT_GE(finish, 0);
	// The script never creates a file at the dump path, so the record has to say that there is no
	// dump.
	EXPECT_THAT(records[finish]["message"].get<std::string>(), testing::EndsWith("success:no dump: no dump"));
	// The program goes on watching.
	ASSERT_TRUE(recover(1));
}

TEST_F(BlockDumpTest, StartsTwiceMakeOneTimerAndWatcherAndAStopEndsBoth)
{
	// Begins from a stopped watchdog. watchersStarted is a running total over the whole process,
	// so the checks compare it with the value read here.
	dump->stop();
	EXPECT_FALSE(dump->timerRunning());
	const int before = dump->watchersStarted();
	dump->start();
	dump->start();
	EXPECT_TRUE(dump->timerRunning());
	EXPECT_TRUE(dump->watcherRunning());
	EXPECT_EQ(dump->watchersStarted(), before + 1);
	// The watcher logs its entry from its own thread, so the record may come after start() has
	// returned.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return count_of(watchdog_records(), "[VTOBlockDump] Thread for UI block entered.") == 1; }, 5s));

	dump->stop();
	EXPECT_FALSE(dump->timerRunning());
	EXPECT_FALSE(dump->watcherRunning());
	dump->start();
	EXPECT_TRUE(dump->timerRunning());
	EXPECT_EQ(dump->watchersStarted(), before + 2);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return count_of(watchdog_records(), "[VTOBlockDump] Thread for UI block entered.") == 2; }, 5s));
	dump->stop();
	// No wait is needed, as stop() has seen both watchers end.
	EXPECT_EQ(count_of(watchdog_records(), "[VTOBlockDump] Thread for UI block to exit."), 2);
}

// Holds the watcher inside a call of its tick while armed, as a slow step
// would.
struct TickGate {
	std::mutex mutex;
	std::condition_variable changed;
	// Set by the case and cleared by open(), while holding is set by the watcher; both are touched
	// under the mutex alone.
	bool armed = false;
	bool holding = false;
	uint32_t tick()
	{
		std::unique_lock lock(mutex);
		if (armed) {
			holding = true;
			changed.notify_all();
			// Waiting releases the mutex, so the case can see holding and later call open() while
			// the watcher stands here.
			changed.wait(lock, [this] { return !armed; });
			holding = false;
		}
		return VTOBlockDump::currentTick();
	}
	void open()
	{
		std::lock_guard lock(mutex);
		armed = false;
		changed.notify_all();
	}
};

TEST_F(BlockDumpTest, AWatcherLeftRunningByATimedOutStopOutlivesItsObjectSafely)
{
	// Shared with the tick function, so the gate lives as long as the watcher's copy even if the
	// case returns early.
	auto gate = std::make_shared<TickGate>();
	// The stop waits 5 s / 100 for the watcher.
	dump->setTiming({[gate] { return gate->tick(); }, [] { return k_threshold_ticks; }, 100});
	dump->start();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return count_of(watchdog_records(), "[VTOBlockDump] Thread for UI block entered.") == 1; }, 5s));
	{
		// Arming and waiting happen under one lock, so the change of holding cannot be missed. The
		// block ends before open() is called, which takes the same mutex on this thread.
		std::unique_lock lock(gate->mutex);
		gate->armed = true;
		ASSERT_TRUE(gate->changed.wait_for(lock, 5s, [&] { return gate->holding; }));
	}
	// The watcher does not end within the stop's wait: it is left running.
	delete dump;
	// The object was deleted while its watcher still stood in the gate, past the 50 ms the stop
	// waits. The pointer is fetched again because the case goes on and TearDown uses it.
	dump = VTOBlockDump::instance();
	EXPECT_EQ(count_of(watchdog_records(), "[VTOBlockDump] Failed to wait block thread exit, detach it"), 1);
	// The watcher is let go after its object has gone, and still has to run to its end and log it.
	gate->open();
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return count_of(watchdog_records(), "[VTOBlockDump] Thread for UI block to exit.") == 1; }, 5s));
}

// Whether a child of this process may trace it.
bool children_may_trace()
{
	// Where the kernel limits tracing to a process's own descendants, this names the process
	// itself as a permitted tracer, which covers its children too.
	prctl(PR_SET_PTRACER, static_cast<unsigned long>(getpid()), 0, 0, 0);
	const pid_t parent = getpid();
	const pid_t child = fork();
	// The child tries to attach to its parent and passes the answer back as its exit code. _exit
	// skips the exit handlers it copied from the parent.
	if (child == 0)
		_exit(ptrace(PTRACE_SEIZE, parent, nullptr, nullptr) == 0 ? 0 : 1);
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(BlockDumpTest, ARealHangIsDumpedToACoreThatGdbReads)
{
	if (!children_may_trace())
		GTEST_SKIP() << "ptrace is refused on this machine: no core can be taken";
	if (QStandardPaths::findExecutable("gdb").isEmpty())
		GTEST_SKIP() << "gdb is not installed";
	dump->setCaptureProgram(vto::test::buildPath(VTO_DUMP_PROGRAM_PATH));
	// No tick function and scale 1: this case runs in real time, with a threshold of 300 ms.
	dump->setTiming({nullptr, [] { return 300u; }, 1});
	dump->start();
	// The thread sends no beat while it is in here, and stays until the dump is finished, so the
	// core shows it inside this function.
	vto_test_block_ui_thread([] {
		return vto::test::indexOfMessageStartingWith(watchdog_records(),
							     "[VTOBlockDump] Finish MiniDumpWriteDump()") >= 0;
	});
	ASSERT_TRUE(recover(1));
	const std::vector<Record> records = watchdog_records();
	const int finish = vto::test::indexOfMessageStartingWith(records, "[VTOBlockDump] Finish MiniDumpWriteDump()");
	ASSERT_GE(finish, 0);
	EXPECT_THAT(records[finish]["message"].get<std::string>(), testing::HasSubstr("success:yes"));
	const int sent = vto::test::indexOfMessage(records, "[VTOBlockDump] blocked dump is sent to log process");
	ASSERT_GE(sent, 0);
	const QString core = QString::fromStdString(records[sent]["global"]["blockDumpPath"]);
	// Stopped before gdb runs: this thread then waits for it without beating, and at 300 ms that
	// would count as a new block.
	dump->stop();

	struct stat info {};
	ASSERT_EQ(::stat(QFile::encodeName(core).constData(), &info), 0);
	// The core holds the memory of the process, so its owner alone may read it.
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	QProcess gdb;
	// The link is resolved here because inside gdb /proc/self/exe would mean gdb itself. -nx
	// leaves out the user's start-up files.
	gdb.start("gdb", {"-batch", "-nx", "-ex", "thread apply all bt",
			  QFileInfo("/proc/self/exe").canonicalFilePath(), core});
	ASSERT_TRUE(gdb.waitForFinished(120000));
	EXPECT_THAT(gdb.readAllStandardOutput().toStdString(), testing::HasSubstr("vto_test_block_ui_thread"));
	QFile::remove(core);
}

} // namespace

namespace {

TEST(VeltoDump, RefusesBadArgumentsAndFailsWithoutACore)
{
	const QString program = vto::test::buildPath(VTO_DUMP_PROGRAM_PATH);
	const QString folder = vto::test::makeTempDir("dumps");
	// The exit code tells the failures apart: 2 for arguments refused before any capture, 3 when
	// gcore is not found, 4 when the capture fails. "12x" must be refused, not read as 12, and the
	// last id is above the highest Linux gives out.
	const struct {
		QStringList arguments;
		QStringList environment;
		int code;
	} cases[] = {
		{{"Capture", folder + "/a.dmp", "1"}, {}, 2},
		{{"CaptureDump", folder + "/a.dmp"}, {}, 2},
		{{"CaptureDump", folder + "/a.dmp", "12x"}, {}, 2},
		{{"CaptureDump", "relative.dmp", "1"}, {}, 2},
		// No gcore on the search path.
		{{"CaptureDump", folder + "/a.dmp", QString::number(getpid())}, {"PATH=" + folder}, 3},
		// A process that does not exist.
		{{"CaptureDump", folder + "/a.dmp", "2147483646"}, {}, 4},
	};
	for (const auto &c : cases) {
		QProcess process;
		QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
		// Splits at the first '=' alone: "PATH=/a=b" would give the name PATH and the value
		// "/a=b".
		for (const QString &entry : c.environment)
			environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
		process.setProcessEnvironment(environment);
		process.start(program, c.arguments);
		ASSERT_TRUE(process.waitForFinished(60000));
		EXPECT_EQ(process.exitCode(), c.code) << c.arguments.join(' ').toStdString();
		EXPECT_FALSE(QFile::exists(folder + "/a.dmp"));
	}
	// The check in the loop knows one name; this one finds a file left under any other.
	EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "no half-written core is left";
}

} // namespace
