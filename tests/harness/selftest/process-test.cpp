/*
 * Runs small shell commands through runProcess() and checks how it reports exits, signals,
 * timeouts and programs that cannot start. Further cases cover the environment and folder handed
 * to the child, and the killing of processes the child itself started. One case follows the cache
 * that runProcess() keeps for files made by ffmpeg, by altering the kept copy and watching which
 * later runs return the change. The last checks that freeLoopbackPort() names a port a server can
 * bind.
 */
#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <signal.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

TEST(HarnessProcess, ReportsHowTheProgramEnded)
{
	// An exit code of -1 means there was none to report, either because a signal ended the program
	// or because it never started; the two flags tell these apart.
	const struct {
		const char *name;
		QString program;
		QStringList args;
		bool started;
		bool crashed;
		int exitCode;
		QByteArray out;
		QByteArray err;
	} cases[] = {
		{"success with output", "sh", {"-c", "printf out; printf err >&2"}, true, false, 0, "out", "err"},
		{"exit code", "sh", {"-c", "exit 3"}, true, false, 3, "", ""},
		{"killed by a signal", "sh", {"-c", "kill -SEGV $$"}, true, true, -1, "", ""},
		{"stdin is empty", "cat", {}, true, false, 0, "", ""},
		{"missing program", "/nonexistent/program", {}, false, false, -1, "", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const ProcessResult r = runProcess(c.program, c.args, 10s);
		EXPECT_EQ(r.started, c.started);
		EXPECT_FALSE(r.timedOut);
		EXPECT_EQ(r.crashed, c.crashed);
		EXPECT_EQ(r.exitCode, c.exitCode);
		EXPECT_EQ(r.out, c.out);
		// The text of a start failure comes from the system, so that row is checked for having a
		// message, not for its wording.
		if (c.started)
			EXPECT_EQ(r.err, c.err);
		else
			EXPECT_FALSE(r.err.isEmpty()) << "a start failure says why";
	}
}

TEST(HarnessProcess, TimeoutKillsTheProgramWithinTheBound)
{
	// The steady clock does not jump when the system time is set, so the bounds below measure real
	// waiting.
	const auto begin = std::chrono::steady_clock::now();
	const ProcessResult r = runProcess("sleep", {"30"}, 300ms);
	const auto elapsed = std::chrono::steady_clock::now() - begin;
	EXPECT_TRUE(r.started);
	EXPECT_TRUE(r.timedOut);
	// The program was killed on purpose at the limit, so it counts as timed out and not as
	// crashed.
	EXPECT_FALSE(r.crashed);
	EXPECT_EQ(r.exitCode, -1);
	EXPECT_GE(elapsed, 300ms);
	EXPECT_LT(elapsed, 5s);
}

bool isGone(qint64 pid)
{
	// Signal 0 sends nothing and merely asks whether the process can be signalled.
	if (::kill(static_cast<pid_t>(pid), 0) != 0)
		return true;
	// Orphans may wait for a reaper that never comes; a zombie is gone enough.
	const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
	// The state letter follows the program name, which stands in brackets and may hold brackets or
	// spaces itself, so the search is for the last one. In "71 (sleep) S 1" the letter is two
	// characters after it. An empty file, from a process that ended meanwhile, gives -1 and so
	// false, and the next poll settles it.
	const int close = stat.lastIndexOf(')');
	return close > 0 && stat.mid(close + 2, 1) == "Z";
}

TEST(HarnessProcess, TimeoutAlsoKillsWhatTheProgramStarted)
{
	// The shell prints the number of its background child and then waits, so both are still
	// running when the limit is reached.
	const ProcessResult r = runProcess("sh", {"-c", "sleep 30 & echo $!; wait"}, 500ms);
	ASSERT_TRUE(r.timedOut);
	bool ok = false;
	const qint64 grandchild = r.out.trimmed().toLongLong(&ok);
	ASSERT_TRUE(ok) << r.out.toStdString();
	EXPECT_TRUE(waitUntil([&] { return isGone(grandchild); }, 3s));
}

TEST(HarnessProcess, PassesEnvironmentAndWorkingFolder)
{
	const QString dir = makeTempDir("cwd");
	QProcessEnvironment env;
	// The child gets just the variables inserted here. PATH is carried over for finding programs,
	// and HOME is left out, so the shell prints "none" for it.
	env.insert("PATH", qEnvironmentVariable("PATH"));
	env.insert("VTO_PROBE", "hello");
	const ProcessResult r =
		runProcess("sh", {"-c", "echo \"$VTO_PROBE\"; echo \"${HOME:-none}\"; pwd"}, 10s, env, dir);
	ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
	EXPECT_EQ(QString::fromLocal8Bit(r.out), "hello\nnone\n" + dir + "\n");
}

// Gives an empty array when the file cannot be opened, which the callers turn into a failure or a
// difference.
QByteArray fileBytes(const QString &path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The kept copy is what a second run hands back, so changing it shows
// which runs were served from the cache and which ran ffmpeg.
TEST(HarnessProcess, FfmpegFixturesAreMadeOnceAndKeyedByTheirInputs)
{
	const QString dir = makeTempDir("media");
	const QString cache = dir + "/cache";
	qputenv("VTO_TEST_MEDIA_CACHE", cache.toUtf8());
	// Runs ffmpeg with the given input arguments, the output name last, and returns the bytes of
	// the file that was made.
	const auto wav = [&](const QString &name, const QStringList &input) {
		const QString out = dir + "/" + name;
		const ProcessResult r =
			runProcess("ffmpeg", QStringList{"-v", "error", "-y"} + input + QStringList{out}, 30s);
		EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
		return fileBytes(out);
	};
	const QStringList sine{"-f", "lavfi", "-i", "sine=duration=0.1", "-c:a", "pcm_s16le"};
	const QByteArray first = wav("a.wav", sine);
	ASSERT_FALSE(first.isEmpty());
	const QStringList kept = QDir(cache).entryList(QDir::Files);
	// True for exactly one entry: value(0) of an empty list is an empty string, and a list holding
	// that differs from an empty list.
	ASSERT_EQ(kept, QStringList{kept.value(0)});
	QFile marked(cache + "/" + kept[0]);
	ASSERT_TRUE(marked.open(QIODevice::Append));
	marked.write("mark");
	marked.close();
	EXPECT_EQ(wav("b.wav", sine), first + "mark") << "the same arguments are served from the cache";

	// A file input is keyed by its bytes, not its name.
	const QString input = dir + "/in.wav";
	ASSERT_TRUE(QFile::copy(dir + "/a.wav", input));
	// The same arguments serve both conversions below, so nothing but the bytes of in.wav can tell
	// the two runs apart.
	const QStringList convert{"-i", input, "-c:a", "pcm_s16le"};
	const QByteArray converted = wav("c.wav", convert);
	ASSERT_FALSE(converted.isEmpty());
	ASSERT_FALSE(wav("long.wav", {"-f", "lavfi", "-i", "sine=duration=0.3", "-c:a", "pcm_s16le"}).isEmpty());
	// QFile::copy() does not overwrite, so the old input has to go first.
	ASSERT_TRUE(QFile::remove(input));
	ASSERT_TRUE(QFile::copy(dir + "/long.wav", input));
	// The new input lasts 0.3 s against 0.1 s, so its file is about three times as large; a stale
	// copy from the cache would be the same size as before.
	EXPECT_GT(wav("d.wav", convert).size(), converted.size() * 2) << "a changed input is encoded again";

	// A path inside a filter's text cannot be keyed: never kept.
	const qsizetype before = QDir(cache).entryList(QDir::Files).size();
	wav("e.wav", {"-f", "lavfi", "-i", "amovie=" + input, "-c:a", "pcm_s16le"});
	EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), before);
	qunsetenv("VTO_TEST_MEDIA_CACHE");
}

TEST(HarnessProcess, FreeLoopbackPortCanBeBound)
{
	const int port = freeLoopbackPort();
	ASSERT_GT(port, 0);
	QTcpServer server;
	EXPECT_TRUE(server.listen(QHostAddress::LocalHost, port)) << server.errorString().toStdString();
}

} // namespace
