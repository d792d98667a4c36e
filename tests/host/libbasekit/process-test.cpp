/*
 * Programs are started through the process functions and judged by what they saw themselves: shell
 * scripts write their arguments, session and open descriptors to a file in their own folder, and
 * the test polls for that file. Each script writes under a temporary name and renames it at the
 * end, so once the file exists it is complete. The handle is destroyed before the result is read,
 * which shows that the program runs on without it. The debugger tests use a forked child that asks
 * to be traced, and the last tests set process-wide values that they put back.
 */
#include <libbasekit/basekit-testing.h>
#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <functional>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Records its working folder, its "state ppid pgrp session ..." and its
// arguments (NUL-separated) beside itself, then ends.
constexpr const char *k_recorder = R"(#!/bin/sh
dir=$(dirname "$0")
{
	pwd
	read -r stat < /proc/self/stat
	echo "${stat##*) }"
	printf '%s\0' "$@"
} > "$dir/record.tmp"
mv "$dir/record.tmp" "$dir/record"
)";

// Filled by wait_for_record from the recorder's output; the group and session are the kernel's
// numbers for the shell that ran the script.
struct Record {
	QString workingDir;
	qint64 processGroup = 0;
	qint64 session = 0;
	QStringList args;
};

// The execute bit is set explicitly, because without it the start would fail with EACCES, as the
// "not executable" case further down shows.
QString write_recorder(const QString &dir)
{
	const QString path = dir + "/recorder";
	EXPECT_TRUE(vto::test::writeFile(path, k_recorder));
	QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	return path;
}

// Returns false when no record appears within 10 seconds or its stat line is too short. The first
// line is the folder, the second the stat fields, and everything after that the arguments.
bool wait_for_record(const QString &dir, Record &record)
{
	const QString path = dir + "/record";
	if (!vto::test::waitUntil([&] { return QFileInfo::exists(path); }, 10s))
		return false;
	const QByteArray data = vto::test::readFile(path);
	const qsizetype first = data.indexOf('\n');
	const qsizetype second = data.indexOf('\n', first + 1);
	record.workingDir = QString::fromUtf8(data.left(first));
	// The script has cut the text up to the closing parenthesis, so "S 41 40 39 ..." splits into
	// state S, parent 41, group 40 and session 39, at indexes 0 to 3.
	const QList<QByteArray> stat = data.mid(first + 1, second - first - 1).split(' ');
	if (stat.size() < 4)
		return false;
	record.processGroup = stat[2].toLongLong();
	record.session = stat[3].toLongLong();
	QByteArray rest = data.mid(second + 1);
	// Each argument ends with a NUL, so an empty one survives: "two words\0\0" gives "two words"
	// and then "". A start without arguments is recorded as one empty argument, since printf runs
	// its format once anyway.
	while (!rest.isEmpty()) {
		const qsizetype end = rest.indexOf('\0');
		record.args.append(QString::fromUtf8(rest.left(end)));
		rest = rest.mid(end + 1);
	}
	return true;
}

TEST(BasekitProcess, PassesEveryArgumentAsItIsWithoutAShell)
{
	const QString dir = vto::test::makeTempDir("process");
	const QString work = vto::test::makeTempDir("work");
	// A shell on the way would split the second, expand the third, run the fourth and might drop
	// the empty one. The last is a single character of three UTF-8 bytes, which tests the
	// encoding.
	const QStringList args{"--velto-pid=42", "two words", "$HOME", "; touch injected", "", "\xed\x95\x9c"};
	vto_process_t *process = vto_process_create(write_recorder(dir), args, work, true);
	ASSERT_NE(process, nullptr) << vto_last_error();
	EXPECT_GT(vto_process_id(process), 0);
	vto_process_destroy(process);

	Record record;
	ASSERT_TRUE(wait_for_record(dir, record));
	EXPECT_EQ(record.args, args);
	EXPECT_EQ(QFileInfo(record.workingDir).canonicalFilePath(), QFileInfo(work).canonicalFilePath());
	// The injected command would have created its file in the working folder, so that is where to
	// look.
	EXPECT_FALSE(QFileInfo::exists(work + "/injected"));
}

TEST(BasekitProcess, ADetachedProcessHasASessionOfItsOwnAndIsNotOurChild)
{
	struct Case {
		bool detached;
	};
	for (const Case c : {Case{true}, Case{false}}) {
		SCOPED_TRACE(c.detached ? "detached" : "attached");
		const QString dir = vto::test::makeTempDir("process");
		vto_process_t *process = vto_process_create(write_recorder(dir), {}, {}, c.detached);
		ASSERT_NE(process, nullptr) << vto_last_error();
		const pid_t pid = static_cast<pid_t>(vto_process_id(process));
		vto_process_destroy(process);

		Record record;
		ASSERT_TRUE(wait_for_record(dir, record));
		// Nothing of ours is left to reap, detached or not.
		EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
		// ECHILD tells that the pid is no child of this process at all; a child still running
		// would have given 0 instead of -1.
		EXPECT_EQ(errno, ECHILD);
		if (c.detached) {
			// The comparison is with this test's own session and group: a detached program must
			// have left both, an attached one must still share them.
			EXPECT_NE(record.session, ::getsid(0));
			EXPECT_NE(record.processGroup, ::getpgrp());
		} else {
			EXPECT_EQ(record.session, ::getsid(0));
			EXPECT_EQ(record.processGroup, ::getpgrp());
		}
	}
}

// Tells whether each descriptor named is open, its session and where its
// standard error goes, one a line, beside itself.
constexpr const char *k_channels_recorder = R"(#!/bin/sh
dir=$(dirname "$0")
{
	for fd in "$@"; do
		if [ -e "/proc/self/fd/$fd" ]; then echo "fd $fd open"; else echo "fd $fd closed"; fi
	done
	read -r stat < /proc/self/stat
	set -- ${stat##*) }
	echo "$4"
	readlink /proc/self/fd/2
} > "$dir/seen.tmp"
mv "$dir/seen.tmp" "$dir/seen"
)";

// Whatever way a program starts, it gets no descriptor of ours but the
// standard ones: a pipe held there keeps its reader waiting.
TEST(BasekitProcess, AStartedProgramGetsOnlyTheStandardChannelsItsWayGives)
{
	int ends[2];
	ASSERT_EQ(::pipe(ends), 0);
	// Inheritable, as glibc's popen leaves its pipe; far above the shell's own.
	constexpr int k_held = 200;
	// dup2 clears the close-on-exec flag on the copy, so descriptor 200 would reach a started
	// program unless the start code closes it.
	ASSERT_EQ(::dup2(ends[1], k_held), k_held);
	::close(ends[1]);
	char target[256] = {};
	// readlink adds no terminating NUL. The zeroed buffer and the one byte held back provide it.
	ASSERT_GT(::readlink("/proc/self/fd/2", target, sizeof(target) - 1), 0);
	const QString ourError = QString::fromLocal8Bit(target);

	// One row for each way to start a program, with the session and standard error expected of it.
	// Only the detached way sends standard error to /dev/null; the other two keep ours.
	struct Case {
		const char *label;
		std::function<vto_process_t *(const QString &, const QStringList &)> start;
		bool ownSession;
		QString standardError;
	};
	const Case cases[] = {
		{"detached", [](const QString &p, const QStringList &a) { return vto_process_create(p, a, {}, true); },
		 true, "/dev/null"},
		{"attached", [](const QString &p, const QStringList &a) { return vto_process_create(p, a, {}, false); },
		 false, ourError},
		{"in a session of its own", vto_process_create_in_own_session, true, ourError},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		const QString dir = vto::test::makeTempDir("process");
		const QString recorder = dir + "/recorder";
		ASSERT_TRUE(vto::test::writeFile(recorder, k_channels_recorder));
		QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		vto_process_t *process = c.start(recorder, {QString::number(k_held)});
		ASSERT_NE(process, nullptr) << vto_last_error();
		vto_process_destroy(process);

		ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(dir + "/seen"); }, 10s));
		const QStringList seen = QString::fromUtf8(vto::test::readFile(dir + "/seen")).trimmed().split('\n');
		// The script was given one descriptor, so it writes three lines: "fd 200 closed", its
		// session number and the target of its standard error. The size check guards the indexes
		// used below.
		ASSERT_EQ(seen.size(), 3) << seen.join('|').toStdString();
		EXPECT_EQ(seen[0], QStringLiteral("fd %1 closed").arg(k_held));
		if (c.ownSession) {
			EXPECT_NE(seen[1].toLongLong(), ::getsid(0));
		} else {
			EXPECT_EQ(seen[1].toLongLong(), ::getsid(0));
		}
		EXPECT_EQ(seen[2], c.standardError);
	}
	::close(k_held);
	::close(ends[0]);
}

TEST(BasekitProcess, AFailedStartGivesNoHandleAndTheReason)
{
	const QString dir = vto::test::makeTempDir("process");
	const QString notExecutable = dir + "/plain";
	ASSERT_TRUE(vto::test::writeFile(notExecutable, "#!/bin/sh\n"));
	const QString recorder = write_recorder(dir);

	struct Case {
		const char *label;
		QString program;
		QString workingDir;
		int error;
	};
	// The third row uses a recorder that could run, so its ENOENT can only come from the folder.
	// That row is also why the absence of a record is checked after the loop.
	const Case cases[] = {
		{"missing program", dir + "/VeltoDaemon", {}, ENOENT},
		{"not executable", notExecutable, {}, EACCES},
		{"missing working folder", recorder, dir + "/gone", ENOENT},
		{"no program", {}, {}, EINVAL},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(vto_process_create(c.program, {}, c.workingDir, true), nullptr);
		// The error is read straight after the failed start, before another call can replace it.
		EXPECT_EQ(vto_last_error(), c.error);
	}
	EXPECT_FALSE(QFileInfo::exists(dir + "/record")) << "the recorder must not have run";
}

TEST(BasekitDebugger, AnsweredFromTheTracerOfTheProcess)
{
	ASSERT_FALSE(vto_is_debugger_present(-1)) << "this test must not itself run under a debugger";
	EXPECT_FALSE(vto_is_debugger_present(::getpid()));
	EXPECT_FALSE(vto_is_debugger_present(999999999));

	int ready[2];
	ASSERT_EQ(::pipe(ready), 0);
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// PTRACE_TRACEME makes the parent the tracer. The child reports over the pipe whether that
		// was allowed, because some environments forbid it and the test is then skipped rather
		// than failed.
		const char ok = ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 1 : 0;
		(void)::write(ready[1], &ok, 1);
		if (!ok)
			::_exit(2);
		::raise(SIGSTOP);
		::_exit(0);
	}
	::close(ready[1]);
	char traced = 0;
	// The parent has closed its own write end, so if the child dies before writing, this read
	// returns 0 instead of waiting forever.
	ASSERT_EQ(::read(ready[0], &traced, 1), 1);
	::close(ready[0]);
	if (!traced) {
		::waitpid(child, nullptr, 0);
		GTEST_SKIP() << "ptrace is not allowed here";
	}
	int status = 0;
	// Stops of a traced child are reported even without WUNTRACED, so this returns once SIGSTOP
	// has taken effect. The child then stays stopped, and still traced, while the question is
	// asked.
	ASSERT_EQ(::waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFSTOPPED(status));
	EXPECT_TRUE(vto_is_debugger_present(child));
	::kill(child, SIGKILL);
	::waitpid(child, nullptr, 0);
}

TEST(BasekitDebugger, AnInjectedAnswerStandsForThisProcessOnly)
{
	vto_set_debugger_present_for_testing(1);
	EXPECT_TRUE(vto_is_debugger_present(-1));
	// The injected answer applies to the argument -1 only. Naming the same process by its real pid
	// still gives the true answer.
	EXPECT_FALSE(vto_is_debugger_present(::getpid()));
	vto_set_debugger_present_for_testing(0);
	EXPECT_FALSE(vto_is_debugger_present(-1));
	// The injected value is process-wide, so the test ends by passing -1 rather than leaving 0 or
	// 1 for the tests that follow.
	vto_set_debugger_present_for_testing(-1);
	EXPECT_FALSE(vto_is_debugger_present(-1));
}

TEST(BasekitDevFlag, FollowsTheSetter)
{
	EXPECT_FALSE(vto_velto_is_dev());
	vto_velto_set_dev(true);
	EXPECT_TRUE(vto_velto_is_dev());
	// Put back to false because the flag outlives this test, and the first check above relies on
	// that starting value.
	vto_velto_set_dev(false);
	EXPECT_FALSE(vto_velto_is_dev());
}

} // namespace
