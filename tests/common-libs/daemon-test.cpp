// The watchdog daemon with a fake studio beside it: which ends of the studio
// start it again, with what arguments, and how the exit mark stops that.

#include <harness/process.h>
#include <harness/test-env.h>

#include <libbasekit/basekit-process.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

using namespace std::chrono_literals;

namespace {

// Plain paths, so copying a Folder copies no files. The fake studio reads `plan` through
// FAKE_STUDIO_PLAN and appends to `starts` through FAKE_STUDIO_LOG; `starts` does not exist until
// a studio has been started.
struct Folder {
	QString dir;
	QString plan;
	QString starts;
};

// The daemon finds the studio in its own folder, so both are copied into one.
Folder make_folder(const QByteArray &plan)
{
	Folder folder;
	folder.dir = vto::test::makeTempDir("daemon");
	folder.plan = folder.dir + "/plan";
	folder.starts = folder.dir + "/starts";
	// The copies are renamed because run_chain starts "VeltoCast" and the fake studio looks for
	// "VeltoDaemon" beside itself. EXPECT is used since ASSERT cannot return from a function with
	// a result.
	EXPECT_TRUE(QFile::copy(vto::test::buildPath(VELTO_DAEMON_PATH), folder.dir + "/VeltoDaemon"));
	EXPECT_TRUE(QFile::copy(vto::test::buildPath(FAKE_STUDIO_PATH), folder.dir + "/VeltoCast"));
	EXPECT_TRUE(vto::test::writeFile(folder.plan, plan));
	return folder;
}

QString daemon_log()
{
	// The session name is fixed in the fake studio, so chains share this one log whatever their
	// Folder. The path depends on XDG_CONFIG_HOME being set.
	return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs/fake-session.log";
}

QStringList daemon_messages()
{
	QStringList messages;
	// Each log line is a JSON object. A piece that does not parse, like the empty one after the
	// last newline, gives an empty object, whose module does not match.
	for (const QByteArray &line : vto::test::readFile(daemon_log()).split('\n')) {
		const QJsonObject record = QJsonDocument::fromJson(line).object();
		if (record.value("module").toString() == "VeltoDaemon")
			messages.append(record.value("message").toString());
	}
	return messages;
}

// One list of arguments for each start, oldest first. A log of "\n--type=daemon\tx\n" gives an
// empty list for the first start and two arguments for the second.
QList<QStringList> starts_of(const Folder &folder)
{
	QList<QStringList> starts;
	QStringList lines = QString::fromUtf8(vto::test::readFile(folder.starts)).split('\n');
	// Drops the empty piece after the final newline. Empty text also splits into one empty piece,
	// so there is something to remove and no starts give an empty result.
	lines.removeLast();
	// Skipping empty parts turns the blank line of a start without arguments into an empty list,
	// not a list holding one empty string.
	for (const QString &line : lines)
		starts.append(line.split('\t', Qt::SkipEmptyParts));
	return starts;
}

// Runs the first studio, which starts the daemon, and waits for the daemon's end.
QStringList run_chain(const Folder &folder, bool debugger = false)
{
	// Later starts come from the daemon, not from here, yet they count and read the same two
	// files, so the variables have to be handed down through it.
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert("FAKE_STUDIO_PLAN", folder.plan);
	env.insert("FAKE_STUDIO_LOG", folder.starts);
	if (debugger)
		env.insert("FAKE_STUDIO_DEBUGGER", "1");
	QProcess studio;
	studio.setProcessEnvironment(env);
	studio.start(folder.dir + "/VeltoCast", {});
	// This covers the first studio alone and is true after a crash too. Relaunched studios may
	// still be running when it returns.
	EXPECT_TRUE(studio.waitForFinished(30000));
	// The daemon is not a child of this process, so its end is read from its farewell in the log.
	// An older farewell in the same log would satisfy this at once, so a caller with several
	// chains removes the log first.
	EXPECT_TRUE(vto::test::waitUntil([] { return daemon_messages().contains("Daemon moudle. byebye!"); }, 30s))
		<< vto::test::readFile(daemon_log()).toStdString();
	return daemon_messages();
}

// For messages whose tail varies, such as one ending in a generated session id.
bool has_prefix(const QStringList &messages, const QString &prefix)
{
	return std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return m.startsWith(prefix); });
}

TEST(VeltoDaemon, ThreeCrashesGiveTwoRelaunchesWithTheBudgetLeftAndFreshSubSessions)
{
	// The first studio is watched by pid, the relaunches as the daemon's children.
	const Folder folder = make_folder("segv\nabort\nsegv\n");
	const QStringList messages = run_chain(folder);
	const QList<QStringList> starts = starts_of(folder);
	// Three crashes make three starts: the first studio and two relaunches. The third crash finds
	// no retries left.
	ASSERT_EQ(starts.size(), 3);
	EXPECT_TRUE(starts[0].isEmpty());
	const QRegularExpression braced(
		"^--velto-sub-session=\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$");
	for (int i = 1; i < 3; ++i) {
		SCOPED_TRACE(i);
		ASSERT_EQ(starts[i].size(), 4);
		EXPECT_EQ(starts[i][0], "--type=daemon");
		EXPECT_EQ(starts[i][1], "--velto-session=fake-session");
		EXPECT_TRUE(braced.match(starts[i][2]).hasMatch()) << starts[i][2].toStdString();
		// The limit passed on is what remains after this relaunch: 1 for the first and 0 for the
		// second.
		EXPECT_EQ(starts[i][3], QString("--daemon-retry-limit=%1").arg(2 - i));
	}
	EXPECT_NE(starts[1][2], starts[2][2]);
	EXPECT_TRUE(messages.contains("Daemon moudle. ignore repull: velto retry count is used up."));
	// As a signed 32-bit number 0x80000000 is -2147483648. The first studio is no child of the
	// daemon, so its code carries no signal number; the relaunched one adds 6 for SIGABRT, giving
	// 0x80000006, or -2147483642.
	EXPECT_TRUE(has_prefix(messages, "Daemon moudle. velto current retry count is:2, returnCode:-2147483648, "
					 "returnCode_hex:0x80000000"));
	EXPECT_TRUE(has_prefix(messages, "Daemon moudle. velto current retry count is:1, returnCode:-2147483642, "
					 "returnCode_hex:0x80000006 codeReason:SIGABRT"))
		<< "the child's SIGABRT";
	EXPECT_TRUE(has_prefix(messages, "Daemon moudle. start velto succeed:1, reason:0 subSessionID:{"));
}

TEST(VeltoDaemon, EndsThatAreNotCrashesOrCameInTheExitStageStartNothing)
{
	// Six rows expect no relaunch. The two with two starts are the counterparts that do relaunch,
	// and their plans end in "exit 0" so that the chain stops there.
	const struct {
		const char *name;
		QByteArray plan;
		bool debugger;
		bool ignoreRepull;
		// Counts the first studio as well, so 1 means that nothing was relaunched.
		int starts;
		// Matched as a prefix, so a line ending in "codeReason:" accepts whatever reason follows.
		const char *line;
	} cases[] = {
		{"the exit mark", "over-segv\n", false, false, 1,
		 "Daemon moudle. ignore repull: velto crash in exiting"},
		{"the login window left", "exit 1\n", false, false, 1,
		 "Daemon moudle. ignore repull: velto is not re-pull code: codeReason:"},
		{"a clean exit", "exit 0\n", false, false, 1,
		 "Daemon moudle. ignore repull: velto is not re-pull code: codeReason:"},
		{"a second instance", "exit 16\n", false, false, 1,
		 "Daemon moudle. ignore repull: velto is not re-pull code: codeReason:already_running"},
		{"the exit watchdog", "exit 101\n", false, false, 1,
		 "Daemon moudle. ignore repull: velto is not re-pull code: codeReason:exit_timeout"},
		{"under a debugger that ignores repulls", "segv\n", true, true, 1,
		 "Daemon moudle. ignore repull: in debugger case."},
		{"under a debugger without the setting", "segv\nexit 0\n", true, false, 2,
		 "Daemon moudle. QSettings IgnoreRepull:false"},
		{"the engine crash status", "exit 201\nexit 0\n", false, false, 2,
		 "Daemon moudle. retry to run velto with limit retry count:1, currentCodeReason:engine_crash"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Otherwise run_chain would find the previous row's farewell and return too early.
		QFile::remove(daemon_log());
		if (c.ignoreRepull) {
			// The settings object goes out of scope before the chain starts, which writes the
			// value to disk where the daemon can read it.
			QSettings settings(vto_get_app_data_dir("VeltoCast") + "/VeltoCast.ini", QSettings::IniFormat);
			settings.setValue("IgnoreRepull", true);
		}
		const Folder folder = make_folder(c.plan);
		const QStringList messages = run_chain(folder, c.debugger);
		EXPECT_EQ(starts_of(folder).size(), c.starts);
		EXPECT_TRUE(has_prefix(messages, c.line)) << messages.join('\n').toStdString();
		EXPECT_EQ(vto_parse_daemon_exit_state(vto_get_temp_sharememory(shared_values::k_daemon_sm_key)).mark,
			  QByteArray())
			<< "the mark is cleared";
		// Keeps IgnoreRepull from reaching the next row.
		QFile::remove(vto_get_app_data_dir("VeltoCast") + "/VeltoCast.ini");
	}
}

// A mark left by a run that had no daemon must not stop the relaunch of the next.
TEST(VeltoDaemon, AStaleExitMarkFromAnEarlierRunDoesNotStopTheRelaunch)
{
	const Folder folder = make_folder("segv\nexit 0\n");
	// With "--plant-over" the fake studio returns before it logs a start, so this run is not among
	// the two expected below.
	ASSERT_EQ(vto::test::runProcess(folder.dir + "/VeltoCast", {"--plant-over"}, 10s).exitCode, 0);
	// The value has outlived the process that wrote it; without this check the case could pass
	// with no mark to ignore.
	ASSERT_EQ(vto_get_temp_sharememory(shared_values::k_daemon_sm_key), "over");
	const QStringList messages = run_chain(folder);
	EXPECT_EQ(starts_of(folder).size(), 2) << messages.join('\n').toStdString();
	EXPECT_FALSE(messages.contains("Daemon moudle. ignore repull: velto crash in exiting"));
}

// A pid of another program (a mistake, a test's stand-in) starts no studio.
TEST(VeltoDaemon, APidOfAnotherProgramIsNotWatched)
{
	const Folder folder = make_folder("exit 0\n");
	QProcess other;
	// Sleeps longer than the daemon's 10 s limit, so the pid still belongs to a live process when
	// the daemon looks at it.
	other.start("/bin/sh", {"-c", "sleep 30"});
	ASSERT_TRUE(other.waitForStarted(5000));
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert("VELTOCAST_LOG_STDERR", "1");
	const vto::test::ProcessResult result = vto::test::runProcess(
		folder.dir + "/VeltoDaemon", {"--velto-pid=" + QString::number(other.processId())}, 10s, env);
	other.kill();
	other.waitForFinished(5000);
	EXPECT_EQ(result.exitCode, 0);
	EXPECT_TRUE(result.err.contains("Daemon moudle. the pid is not the velto program")) << result.err.toStdString();
	// This is the line the fake studio takes as the sign that the daemon is watching.
	EXPECT_FALSE(result.err.contains("wait velto exit"));
	EXPECT_TRUE(starts_of(folder).isEmpty());
}

TEST(VeltoDaemon, WithoutAPidItLogsTheInvalidPidAndExitsZero)
{
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert("VELTOCAST_LOG_STDERR", "1");
	// No pid at all, then a pid that is not a number beside an argument that merely resembles the
	// debugger flag. No studio has to be found, so the daemon runs from the build folder.
	for (const QStringList &args : {QStringList{}, QStringList{"--velto-pid=abc", "--parent-is-debugger-x"}}) {
		const vto::test::ProcessResult result =
			vto::test::runProcess(vto::test::buildPath(VELTO_DAEMON_PATH), args, 10s, env);
		ASSERT_TRUE(result.started);
		EXPECT_EQ(result.exitCode, 0);
		const QString err = QString::fromUtf8(result.err);
		EXPECT_TRUE(err.contains("Daemon moudle. the pid is invalid, exit daemon process. pid:"))
			<< result.err.toStdString();
		EXPECT_TRUE(err.contains("Daemon moudle. byebye!"));
		EXPECT_FALSE(err.contains("start in loop"));
	}
}

} // namespace
