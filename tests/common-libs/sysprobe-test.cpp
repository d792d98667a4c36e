// The session-end watcher on its own, on a private system bus with a fake
// logind: the arguments it takes, the lines a session end leaves, the
// semaphore it posts and its exit codes.

#include "private-system-bus.hpp"

#include "sysprobe-time.h"

#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <semaphore.h>

using namespace std::chrono_literals;

namespace {

QString sysprobe_program()
{
	return vto::test::buildPath(SYSPROBE_PATH);
}

QStringList lines_of(const QString &path)
{
	// Dropping empty parts keeps the newline at the end of the last line from counting as one more
	// line.
	return QString::fromUtf8(vto::test::readFile(path)).split('\n', Qt::SkipEmptyParts);
}

// A semaphore made before the probe starts, as the studio makes it.
struct Semaphore {
	Semaphore()
	{
		static int count = 0;
		// The pid and the counter keep names apart between test processes and within one. The
		// event is held without the leading slash, which is added for each sem_ call; the probe is
		// given the bare name.
		event = QString("sysprobe-test-%1-%2_pc_shutdown").arg(::getpid()).arg(++count).toUtf8();
		// O_EXCL makes a name already in use fail instead of sharing its count, and the count
		// starts at 0.
		handle = ::sem_open(("/" + event).constData(), O_CREAT | O_EXCL, 0600, 0);
	}
	~Semaphore()
	{
		if (handle != SEM_FAILED)
			::sem_close(handle);
		::sem_unlink(("/" + event).constData());
	}
	int value() const
	{
		// Stays -1 if the count can't be read, which no expected value equals.
		int v = -1;
		::sem_getvalue(handle, &v);
		return v;
	}
	QByteArray event;
	sem_t *handle = SEM_FAILED;
};

// One probe on the private bus, listening by the time start() returns.
struct RunningProbe {
	RunningProbe(vto::test::FakeLogin1 &login, const QString &log, const QByteArray &event,
		     const QString &zone = "Asia/Seoul")
	{
		// Copies this process's environment as it is now, so the private bus has to exist already
		// for the probe to inherit its address.
		QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
		env.insert("TZ", zone);
		process.setProcessEnvironment(env);
		process.start(sysprobe_program(), {log, "{5e55-10n}", QString::fromUtf8(event)});
		// D-Bus doesn't keep signals for late listeners: one sent before the probe's match rule is
		// in place would be lost. The pid is valid only once the process has started, hence the
		// order.
		listening = process.waitForStarted(5000) &&
			    vto::test::waitUntil([&] { return login.listenedToBy(process.processId()); }, 10s);
	}
	~RunningProbe()
	{
		if (process.state() != QProcess::NotRunning) {
			process.kill();
			process.waitForFinished(5000);
		}
	}
	QProcess process;
	bool listening = false;
};

// Fits the default zone of RunningProbe, Asia/Seoul, whose offset reads +9H. Fields may have one
// digit, as in 2025-5-8 9:5:3.7+9H.
const QRegularExpression k_stamp(QStringLiteral("\\d{4}-\\d{1,2}-\\d{1,2} \\d{1,2}:\\d{1,2}:\\d{1,2}\\.\\d{1,3}\\+9H"));

QRegularExpression line_pattern(const QString &text)
{
	// A whole line is a tab, a space, the stamp, a space, the text and a closing space. The text
	// is escaped because the braces of {5e55-10n} would otherwise be read as pattern syntax.
	return QRegularExpression("^\\t " + k_stamp.pattern() + " " + QRegularExpression::escape(text) + " $");
}

TEST(Sysprobe, RefusesAnythingButThreeValuesAndAWritableLogFile)
{
	const QString dir = vto::test::makeTempDir("sysprobe");
	const struct {
		const char *name;
		QStringList arguments;
		// 1 stands for a wrong number of arguments, 2 for a log file that can't be opened.
		int code;
	} cases[] = {
		{"none", {}, 1},
		{"one", {dir + "/state"}, 1},
		{"two", {dir + "/state", "S"}, 1},
		{"four", {dir + "/state", "S", "S_pc_shutdown", "extra"}, 1},
		{"a log file in no folder", {dir + "/missing/state", "S", "S_pc_shutdown"}, 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const vto::test::ProcessResult result = vto::test::runProcess(sysprobe_program(), c.arguments, 10s);
		ASSERT_TRUE(result.started);
		EXPECT_EQ(result.exitCode, c.code);
	}
	EXPECT_FALSE(QFile::exists(dir + "/state")) << "a refused start writes nothing";
}

TEST(Sysprobe, WithoutASystemBusItEndsWithThreeAndRemovesOnlyTheSemaphoreItMade)
{
	const QString dir = vto::test::makeTempDir("sysprobe");
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	// Names a socket in a fresh folder where nothing listens, so connecting fails whatever the
	// machine's own bus does.
	env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir + "/no-bus");
	// Any leftover of this name is unlinked before the run, so that the probe has to create the
	// semaphore itself.
	const QByteArray own = QString("sysprobe-test-%1-own_pc_shutdown").arg(::getpid()).toUtf8();
	::sem_unlink(("/" + own).constData());
	vto::test::ProcessResult result =
		vto::test::runProcess(sysprobe_program(), {dir + "/state", "S", QString::fromUtf8(own)}, 10s, env);
	EXPECT_EQ(result.exitCode, 3);
	// Cleared so that the ENOENT below can come only from this sem_open, which without O_CREAT
	// opens an existing semaphore and never makes one.
	errno = 0;
	EXPECT_EQ(::sem_open(("/" + own).constData(), 0), SEM_FAILED) << "its own semaphore is left behind";
	EXPECT_EQ(errno, ENOENT);

	// The studio's semaphore is the studio's to remove.
	Semaphore studios;
	ASSERT_NE(studios.handle, SEM_FAILED);
	result = vto::test::runProcess(sysprobe_program(), {dir + "/state", "S", QString::fromUtf8(studios.event)}, 10s,
				       env);
	EXPECT_EQ(result.exitCode, 3);
	sem_t *again = ::sem_open(("/" + studios.event).constData(), 0);
	EXPECT_NE(again, SEM_FAILED) << "the probe removed a semaphore it did not make";
	if (again != SEM_FAILED)
		::sem_close(again);
}

TEST(Sysprobe, AShutdownWritesThreeLinesAndPostsTheStudiosSemaphoreAndACancelAddsEndingNo)
{
	vto::test::PrivateSystemBus bus;
	ASSERT_TRUE(bus.started());
	vto::test::FakeLogin1 login(bus.address());
	ASSERT_TRUE(login.registered());
	Semaphore semaphore;
	ASSERT_NE(semaphore.handle, SEM_FAILED);
	const QString log = vto::test::makeTempDir("sysprobe") + "/pc_state_log.txt";
	// Left from an earlier run: started afresh.
	ASSERT_TRUE(vto::test::writeFile(log, "old line\n"));

	// Declared last, so it is destroyed first: the probe is gone before its semaphore, the fake
	// logind and the bus are.
	RunningProbe probe(login, log, semaphore.event);
	ASSERT_TRUE(probe.listening);
	// Listening alone writes no line; even the "session started" line waits for a session end.
	EXPECT_TRUE(vto::test::readFile(log).isEmpty());
	EXPECT_EQ(semaphore.value(), 0);

	login.prepareForShutdown(true);
	// Waits for at least three lines, then checks for exactly three, so a surplus line fails the
	// test instead of passing unseen.
	ASSERT_TRUE(vto::test::waitUntil([&] { return lines_of(log).size() >= 3; }, 10s));
	QStringList lines = lines_of(log);
	ASSERT_EQ(lines.size(), 3) << vto::test::readFile(log).toStdString();
	EXPECT_TRUE(line_pattern("velto session started: {5e55-10n}").match(lines[0]).hasMatch())
		<< lines[0].toStdString();
	EXPECT_TRUE(line_pattern("WM_QUERYENDSESSION arrived").match(lines[1]).hasMatch()) << lines[1].toStdString();
	EXPECT_TRUE(line_pattern("WM_ENDSESSION arrived, ending:YES").match(lines[2]).hasMatch())
		<< lines[2].toStdString();
	// Just a lower bound, as the probe is still running; the log-off test reads the count after
	// the exit and expects exactly 2.
	EXPECT_GE(semaphore.value(), 1) << "the studio's own semaphore, opened and not replaced";

	login.prepareForShutdown(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return lines_of(log).size() >= 4; }, 10s));
	lines = lines_of(log);
	ASSERT_EQ(lines.size(), 4);
	EXPECT_TRUE(line_pattern("WM_ENDSESSION arrived, ending:NO").match(lines[3]).hasMatch())
		<< lines[3].toStdString();
	EXPECT_EQ(probe.process.state(), QProcess::Running) << "a called-off shutdown is no end";
}

TEST(Sysprobe, TheSignalsOfALogOffCountAsASessionEndAndACrashEndsWithFour)
{
	vto::test::PrivateSystemBus bus;
	ASSERT_TRUE(bus.started());
	vto::test::FakeLogin1 login(bus.address());
	ASSERT_TRUE(login.registered());
	const struct {
		int signal;
		int code;
		// Lines expected in the log, which also decides the semaphore's count: three lines go with
		// two posts, none with no post.
		int lines;
	} cases[] = {{SIGTERM, 0, 3}, {SIGHUP, 0, 3}, {SIGSEGV, 4, 0}, {SIGABRT, 4, 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.signal);
		// Semaphore, log and probe are new for each signal, so counts start from zero; the bus and
		// the fake logind serve all four cases.
		Semaphore semaphore;
		const QString log = vto::test::makeTempDir("sysprobe") + "/pc_state_log.txt";
		RunningProbe probe(login, log, semaphore.event);
		ASSERT_TRUE(probe.listening);
		ASSERT_EQ(::kill(pid_t(probe.process.processId()), c.signal), 0);
		ASSERT_TRUE(probe.process.waitForFinished(5000));
		// Holds for SIGSEGV and SIGABRT too: the probe has to catch them and exit with 4 by
		// itself, since a process killed by the signal would be reported as CrashExit.
		EXPECT_EQ(probe.process.exitStatus(), QProcess::NormalExit);
		EXPECT_EQ(probe.process.exitCode(), c.code);
		const QStringList lines = lines_of(log);
		EXPECT_EQ(lines.size(), c.lines);
		if (c.lines == 3) {
			EXPECT_TRUE(line_pattern("WM_ENDSESSION arrived, ending:YES").match(lines[2]).hasMatch());
		}
		EXPECT_EQ(semaphore.value(), c.lines == 3 ? 2 : 0);
	}
}

TEST(Sysprobe, TimesAreUnpaddedAndTheZoneIsTheStandardOffsetInWholeHours)
{
	tm local{};
	// tm counts years from 1900 and months from 0, so month 4 is May and prints as 5.
	local.tm_year = 2025 - 1900;
	local.tm_mon = 4;
	local.tm_mday = 8;
	local.tm_hour = 9;
	local.tm_min = 5;
	local.tm_sec = 3;
	EXPECT_EQ(sysprobe::time_text(local, 7, "9"), "2025-5-8 9:5:3.7+9H");
	const struct {
		// Seconds west of UTC, so the sign turns over: -32400 is nine hours east and gives 9. Part
		// hours are cut toward zero: -19800 is 5.5 hours east and gives 5, 12600 is 3.5 hours west
		// and gives -3, not -4.
		long secondsWest;
		const char *zone;
	} zones[] = {{-32400, "9"}, {18000, "-5"}, {0, "0"}, {-19800, "5"}, {12600, "-3"}};
	for (const auto &z : zones)
		EXPECT_EQ(sysprobe::zone_text(z.secondsWest), z.zone) << z.secondsWest;
}

} // namespace
