#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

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
		if (c.started)
			EXPECT_EQ(r.err, c.err);
		else
			EXPECT_FALSE(r.err.isEmpty()) << "a start failure says why";
	}
}

TEST(HarnessProcess, TimeoutKillsTheProgramWithinTheBound)
{
	const auto begin = std::chrono::steady_clock::now();
	const ProcessResult r = runProcess("sleep", {"30"}, 300ms);
	const auto elapsed = std::chrono::steady_clock::now() - begin;
	EXPECT_TRUE(r.started);
	EXPECT_TRUE(r.timedOut);
	EXPECT_FALSE(r.crashed);
	EXPECT_EQ(r.exitCode, -1);
	EXPECT_GE(elapsed, 300ms);
	EXPECT_LT(elapsed, 5s);
}

bool isGone(qint64 pid)
{
	if (::kill(static_cast<pid_t>(pid), 0) != 0)
		return true;
	// Orphans may wait for a reaper that never comes; a zombie is gone enough.
	const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
	const int close = stat.lastIndexOf(')');
	return close > 0 && stat.mid(close + 2, 1) == "Z";
}

TEST(HarnessProcess, TimeoutAlsoKillsWhatTheProgramStarted)
{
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
	env.insert("PATH", qEnvironmentVariable("PATH"));
	env.insert("VTO_PROBE", "hello");
	const ProcessResult r =
		runProcess("sh", {"-c", "echo \"$VTO_PROBE\"; echo \"${HOME:-none}\"; pwd"}, 10s, env, dir);
	ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
	EXPECT_EQ(QString::fromLocal8Bit(r.out), "hello\nnone\n" + dir + "\n");
}

TEST(HarnessProcess, FreeLoopbackPortCanBeBound)
{
	const int port = freeLoopbackPort();
	ASSERT_GT(port, 0);
	QTcpServer server;
	EXPECT_TRUE(server.listen(QHostAddress::LocalHost, port)) << server.errorString().toStdString();
}

} // namespace
