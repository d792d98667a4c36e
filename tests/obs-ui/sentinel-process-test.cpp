// The unclean-shutdown sentinel across real runs of the program.

#include <harness/process.h>
#include <harness/test-env.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Runs the real program as a child process and checks the marker file it keeps under the
// configuration home: gone after a clean end, left by a kill, and reported in the next start's
// log. runToTheEnd() gives the program no display, so it stops by itself within the time bound,
// and newLogText() reads just the logs missing from an earlier listing. Cases that pass an empty
// listing read all logs, so they need a configuration home where no earlier run has logged the
// report.
constexpr auto k_bound = 60s;
const char *const k_detected = "the previous run did not end cleanly";

QString configHome()
{
	return qEnvironmentVariable("XDG_CONFIG_HOME");
}

QString sentinel()
{
	return configHome() + "/ruz-orirav/safe_mode";
}

// Ends on its own before any main window: no display server.
QProcessEnvironment headless()
{
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.remove("DISPLAY");
	env.remove("WAYLAND_DISPLAY");
	env.insert("QT_QPA_PLATFORM", "offscreen");
	return env;
}

QStringList logFiles()
{
	return QDir(configHome() + "/VeltoCast/logs").entryList({"*.log"}, QDir::Files, QDir::Name);
}

// The text of the logs that appeared since `before`.
QByteArray newLogText(const QStringList &before)
{
	QByteArray text;
	for (const QString &name : logFiles())
		if (!before.contains(name))
			text += vto::test::readFile(configHome() + "/VeltoCast/logs/" + name);
	return text;
}

vto::test::ProcessResult runToTheEnd(const QStringList &args = {})
{
	return vto::test::runProcess(vto::test::programPath(), args, k_bound, headless());
}

// A failed ASSERT leaves only this helper, so the caller's own checks still run after it.
void expectCleanEnd(const vto::test::ProcessResult &result)
{
	ASSERT_TRUE(result.started);
	ASSERT_FALSE(result.timedOut);
	EXPECT_FALSE(result.crashed) << result.err.toStdString();
}

TEST(SentinelProcess, CleanEndRemovesIt)
{
	const auto result = runToTheEnd();
	expectCleanEnd(result);
	EXPECT_FALSE(QFileInfo::exists(sentinel()));
	EXPECT_FALSE(newLogText({}).contains(k_detected));
}

TEST(SentinelProcess, KilledRunLeavesItAndTheNextStartReportsIt)
{
	// A FIFO as a profile's basic.ini holds the program in its start-up,
	// after the sentinel, until it is killed.
	const QString profile = configHome() + "/VeltoCast/basic/profiles/Held";
	ASSERT_TRUE(QDir().mkpath(profile));
	const QByteArray fifo = QFile::encodeName(profile + "/basic.ini");
	// Opening a FIFO for reading blocks until a writer opens it, and nothing here ever does.
	ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

	QProcess program;
	program.setProcessEnvironment(headless());
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.start(vto::test::programPath(), {});
	ASSERT_TRUE(program.waitForStarted(10000));
	// Both outcomes are kept and asserted later, so a failure cannot leave the case before the
	// child is killed and reaped.
	const bool made = vto::test::waitUntil([] { return QFileInfo::exists(sentinel()); }, 30s);
	const bool stillRunning = program.state() == QProcess::Running;
	program.kill();
	ASSERT_TRUE(program.waitForFinished(10000));
	ASSERT_TRUE(made);
	ASSERT_TRUE(stillRunning);
	// QProcess reports an end by signal as a crash, which tells the kill from a normal exit.
	EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);

	EXPECT_TRUE(QFileInfo::exists(sentinel()));
	EXPECT_EQ(QFileInfo(sentinel()).size(), 0);
	// Left in place, the FIFO would hold the next run as well.
	ASSERT_TRUE(QFile::remove(profile + "/basic.ini"));

	// Listed after the kill, so the killed run's own log is not taken for the next one's.
	const QStringList before = logFiles();
	const auto next = runToTheEnd();
	expectCleanEnd(next);
	EXPECT_TRUE(newLogText(before).contains(k_detected));
	EXPECT_FALSE(QFileInfo::exists(sentinel()));
}

TEST(SentinelProcess, DisabledCheckIgnoresALeftoverAndStillRemovesIt)
{
	ASSERT_TRUE(vto::test::writeFile(sentinel(), {}));
	const auto result = runToTheEnd({"--disable-shutdown-check"});
	expectCleanEnd(result);
	EXPECT_FALSE(newLogText({}).contains(k_detected));
	EXPECT_FALSE(QFileInfo::exists(sentinel()));
}

} // namespace
