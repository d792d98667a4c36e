// The daemon's view of processes: which ends ask for a relaunch, how a
// watched process's end is told, and the exit-state text.

#include <harness/test-env.h>

#include <libbasekit/basekit-process.h>
#include <libbasekit/basekit-task.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <cerrno>
#include <chrono>
#include <csignal>

using namespace std::chrono_literals;

namespace {

TEST(ProcessWatch, OnlyCrashesTheEngineCrashAndUnrecordedDeathsAskForARelaunch)
{
	// A death by signal is written as the flag combined with the signal number. The flag matters:
	// SIGSEGV is 11 on Linux, and so is the plain start-up code 0x0B, yet only the flagged one
	// asks for a relaunch. SIGKILL and SIGTERM carry the flag too but are ends that somebody asked
	// for, so the flag alone does not decide.
	const struct {
		const char *name;
		unsigned code;
		bool repull;
	} cases[] = {
		{"SIGSEGV", vto_exit_code_signal_flag | SIGSEGV, true},
		{"SIGBUS", vto_exit_code_signal_flag | SIGBUS, true},
		{"SIGILL", vto_exit_code_signal_flag | SIGILL, true},
		{"SIGFPE", vto_exit_code_signal_flag | SIGFPE, true},
		{"SIGABRT", vto_exit_code_signal_flag | SIGABRT, true},
		{"the engine crash", 201, true},
		{"died without a record", vto_exit_code_died, true},
		{"a clean exit", 0, false},
		{"the login window left", 1, false},
		{"a second instance", 16, false},
		{"a start-up code", 0x0B, false},
		{"the exit watchdog", 101, false},
		{"SIGKILL", vto_exit_code_signal_flag | SIGKILL, false},
		{"SIGTERM", vto_exit_code_signal_flag | SIGTERM, false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(vto_is_repull_exit_code(int(c.code)), c.repull) << c.name;
}

TEST(ProcessWatch, AChildsStatusAndSignalAreSeenAndAMissingProgramIsAnError)
{
	const struct {
		// In the second script $$ is the shell's own pid, so the spawned process itself dies by
		// the signal and not a child of it.
		const char *script;
		unsigned code;
	} cases[] = {{"exit 7", 7}, {"kill -SEGV $$", vto_exit_code_signal_flag | SIGSEGV}};
	for (const auto &c : cases) {
		vto_process_t *child = vto_process_spawn("/bin/sh", {"-c", c.script}, QDir::tempPath());
		ASSERT_NE(child, nullptr) << c.script;
		EXPECT_TRUE(vto_process_wait(child, 10000));
		// 0xFFFFFFFFu equals neither expected code, so an answer that merely handed it back would
		// fail. The wait comes first because the code exists only once the child has ended.
		EXPECT_EQ(vto_process_exit_code(child, 0xFFFFFFFFu), c.code) << c.script;
		vto_process_destroy(child);
	}
	// The folder exists and is empty, so the failure concerns the program file alone.
	EXPECT_EQ(vto_process_spawn(vto::test::makeTempDir("none") + "/VeltoCast", {}, {}), nullptr);
	EXPECT_EQ(vto_last_error(), ENOENT);
	EXPECT_FALSE(vto_is_valid_process_id(0));
	// This is -1 read as an unsigned number.
	EXPECT_FALSE(vto_is_valid_process_id(0xFFFFFFFFu));
	EXPECT_TRUE(vto_is_valid_process_id(unsigned(vto_current_process_id())));
}

TEST(ProcessWatch, TheExitStateKeepsTheMarkBesideTheStatus)
{
	// "over\nexit:201" splits into the mark "over" and the status 201. In "exit:x" no number
	// follows, so the whole text stays as the mark. A status of 0 can mean a clean exit or no
	// status at all; hasStatus tells the two apart.
	const struct {
		QByteArray text;
		QByteArray mark;
		bool hasStatus;
		int status;
	} cases[] = {
		{"", "", false, 0},
		{"over", "over", false, 0},
		{"exit:0", "", true, 0},
		{"over\nexit:201", "over", true, 201},
		{"exit:x", "exit:x", false, 0},
	};
	for (const auto &c : cases) {
		const vto_daemon_exit_state state = vto_parse_daemon_exit_state(c.text);
		EXPECT_EQ(state.mark, c.mark) << c.text.constData();
		EXPECT_EQ(state.hasStatus, c.hasStatus) << c.text.constData();
		EXPECT_EQ(state.status, c.status) << c.text.constData();
	}
}

// A program of that name in a fresh folder that runs until the folder holds
// "stop" (bounded to 30 s). Its /proc/<pid>/comm is its own file name.
QString make_waiting_script(const QString &name)
{
	// The fresh folder gives each script a stop file of its own. The loop runs at most 600 rounds
	// of 0.05 s, so a script left behind by a failed test ends by itself.
	const QString path = vto::test::makeTempDir("proc-name") + "/" + name;
	EXPECT_TRUE(vto::test::writeFile(path, "#!/bin/sh\n"
					       "n=0\n"
					       "while [ ! -e \"$(dirname \"$0\")/stop\" ] && [ $n -lt 600 ]; do\n"
					       "  sleep 0.05; n=$((n+1))\n"
					       "done\n"));
	QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	return path;
}

// For callers that only need yes or no; the pid found is dropped.
bool running(const wchar_t *name)
{
	int pid = -1;
	return vto_is_process_running(name, pid);
}

TEST(ProcessWatch, AProcessIsFoundByItsExecutableNameWhileItRunsAndNotOnceItEnded)
{
	const QString program = make_waiting_script("VTOProbeApp");
	// Asked before the start, so that a leftover process of that name cannot pass for the new one.
	EXPECT_FALSE(running(L"VTOProbeApp"));
	vto_process_t *process = vto_process_create(program, {}, {}, true);
	ASSERT_NE(process, nullptr);
	const int started = int(vto_process_id(process));
	vto_process_destroy(process);

	int pid = 0;
	EXPECT_TRUE(vto::test::waitUntil([&] { return vto_is_process_running(L"VTOProbeApp", pid); }, 10s));
	EXPECT_EQ(pid, started);
	// A shorter name, a longer one, another letter case, an empty name and one with a slash must
	// all miss: the match is on the exact file name.
	for (const wchar_t *other : {L"VTOProbe", L"VTOProbeApp2", L"vtoprobeapp", L"", L"/VTOProbeApp"})
		EXPECT_FALSE(running(other)) << QString::fromWCharArray(other).toStdString();

	ASSERT_TRUE(vto::test::writeFile(QFileInfo(program).path() + "/stop", ""));
	EXPECT_TRUE(vto::test::waitUntil([] { return !running(L"VTOProbeApp"); }, 10s))
		<< "an ended process (even one nobody reaped) is not running";
	EXPECT_EQ(pid, started) << "pid is not touched by the later calls";
}

TEST(ProcessWatch, ANameLongerThanTheKernelKeepsMustMatchTheWholeFileName)
{
	// A real executable: a script's /proc/<pid>/exe names its interpreter.
	const QString folder = vto::test::makeTempDir("proc-long");
	const QString program = folder + "/VTOProbeLongerName";
	ASSERT_TRUE(QFile::copy("/bin/sleep", program));
	QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	// The 30 seconds limit how long the copy lives if the test stops before the kill below.
	vto_process_t *process = vto_process_create(program, {"30"}, {}, true);
	ASSERT_NE(process, nullptr);
	// The pid is kept because the handle is given up at once and the kill needs it.
	const qint64 pid = vto_process_id(process);
	vto_process_destroy(process);

	EXPECT_TRUE(vto::test::waitUntil([] { return running(L"VTOProbeLongerName"); }, 10s));
	// The kernel keeps 15 bytes of a process name, here "VTOProbeLongerN". All three names asked
	// for begin with them, so only the full name of the executable can tell them apart.
	EXPECT_FALSE(running(L"VTOProbeLongerNameX")) << "same 15 first bytes, another file name";
	EXPECT_FALSE(running(L"VTOProbeLongerNam"));
	::kill(pid_t(pid), SIGKILL);
	EXPECT_TRUE(vto::test::waitUntil([] { return !running(L"VTOProbeLongerName"); }, 10s));
}

TEST(ProcessWatch, PathAndStringListHelpers)
{
	const QByteArray before = qgetenv("PATH");
	vto_env_add_path("/opt/jobline-test");
	// Added twice on purpose: the folder must come first in PATH yet appear there once.
	vto_env_add_path("/opt/jobline-test");
	const QStringList parts = QString::fromLocal8Bit(qgetenv("PATH")).split(':');
	EXPECT_EQ(parts.first(), "/opt/jobline-test");
	EXPECT_EQ(parts.count("/opt/jobline-test"), 1);
	// The checks above are all EXPECT, so a failed one still reaches this line and later tests get
	// the old PATH back.
	qputenv("PATH", before);
	// Entries that are not strings are dropped, not converted: 1 and true leave no trace and the
	// order of the rest is kept.
	EXPECT_EQ(vto_to_string_list(QJsonArray{"a", 1, true, "b"}), (QStringList{"a", "b"}));
}

} // namespace
