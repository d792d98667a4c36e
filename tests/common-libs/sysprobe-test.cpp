// The session-end watcher on its own: the arguments it takes, the state file
// it starts afresh, and what a session end leaves behind.

#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace std::chrono_literals;

namespace {

QString sysprobe()
{
	return vto::test::buildPath(SYSPROBE_PATH);
}

TEST(Sysprobe, RefusesAnythingButThreeValuesAndAWritableStateFile)
{
	const QString dir = vto::test::makeTempDir("sysprobe");
	const struct {
		const char *name;
		QStringList arguments;
		int code;
	} cases[] = {
		{"none", {}, 1},
		{"one", {dir + "/state"}, 1},
		{"two", {dir + "/state", "S"}, 1},
		{"four", {dir + "/state", "S", "S_pc_shutdown", "extra"}, 1},
		{"an empty session", {dir + "/state", "", "S_pc_shutdown"}, 1},
		{"an event name with a path", {dir + "/state", "S", "../S_pc_shutdown"}, 1},
		{"a state file in no folder", {dir + "/missing/state", "S", "S_pc_shutdown"}, 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const vto::test::ProcessResult result = vto::test::runProcess(sysprobe(), c.arguments, 10s);
		ASSERT_TRUE(result.started);
		EXPECT_EQ(result.exitCode, c.code);
	}
	EXPECT_FALSE(QFile::exists(dir + "/state")) << "a refused start writes nothing";
}

TEST(Sysprobe, ASessionEndWritesTheSessionAndATimeStampedLineAndTheEvent)
{
	const struct {
		int signal;
		const char *word;
	} cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.word);
		const QString dir = vto::test::makeTempDir("sysprobe");
		const QString state = dir + "/state";
		// Left from an earlier run: started afresh.
		ASSERT_TRUE(vto::test::writeFile(state, "old line\n"));
		QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
		env.insert("XDG_RUNTIME_DIR", dir);
		QProcess probe;
		probe.setProcessEnvironment(env);
		probe.start(sysprobe(), {state, "{a1b2}", "{a1b2}_pc_shutdown"});
		ASSERT_TRUE(probe.waitForStarted(5000));
		ASSERT_TRUE(vto::test::waitUntil([&] { return vto::test::readFile(state).isEmpty(); }, 5s));
		EXPECT_FALSE(QFile::exists(dir + "/{a1b2}_pc_shutdown"));

		ASSERT_EQ(::kill(pid_t(probe.processId()), c.signal), 0);
		ASSERT_TRUE(probe.waitForFinished(5000));
		EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
		EXPECT_EQ(probe.exitCode(), 0);
		const QStringList lines = QString::fromUtf8(vto::test::readFile(state)).split('\n', Qt::SkipEmptyParts);
		ASSERT_EQ(lines.size(), 2) << vto::test::readFile(state).toStdString();
		EXPECT_EQ(lines[0], "session: {a1b2}");
		const QRegularExpression stamped(
			QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\S* %1$").arg(c.word));
		EXPECT_TRUE(stamped.match(lines[1]).hasMatch()) << lines[1].toStdString();
		EXPECT_TRUE(QFile::exists(dir + "/{a1b2}_pc_shutdown"));
	}
}

} // namespace
