// The guide dialog's cases, which save screenshots to look at, write
// nowhere but in their own temporary home and the build folder: a fixed
// folder elsewhere is shared by every copy of the suite on the machine.
// They run again in a process of this program under strace, which lists
// the files that process makes or opens for writing.

#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// What the program's own processes wrote outside the places allowed; a
// program it starts (a server, a helper) is that program's business.
QStringList writes_outside(const QString &log, const QString &program, const QString &workingDir,
			   const QStringList &allowed)
{
	QFile file(log);
	if (!file.open(QIODevice::ReadOnly))
		return {"no strace log"};
	static const QRegularExpression line(R"(^(\d+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+))");
	static const QRegularExpression firstPath(R"re("((?:[^"\\]|\\.)*)")re");
	QMap<QString, QString> running; // pid: the program it runs
	QStringList outside;
	while (!file.atEnd()) {
		const QString text = QString::fromUtf8(file.readLine()).trimmed();
		const QRegularExpressionMatch m = line.match(text);
		if (!m.hasMatch())
			continue;
		const QString pid = m.captured(1), call = m.captured(2), args = m.captured(3);
		const QString path = firstPath.match(args).captured(1);
		if (call == "execve") {
			running[pid] = path;
			continue;
		}
		if (call.startsWith("clone") || call == "fork" || call == "vfork") {
			running[m.captured(4)] = running.value(pid);
			continue;
		}
		if (running.value(pid) != program || path.isEmpty())
			continue;
		const bool opens = call == "open" || call == "openat";
		if (opens && !args.contains("O_WRONLY") && !args.contains("O_RDWR") && !args.contains("O_CREAT"))
			continue;
		// Relative names against the folder the program ran in.
		if (opens && !path.startsWith('/') && !args.startsWith("AT_FDCWD"))
			continue;
		const QString absolute = QDir::cleanPath(QDir(workingDir).absoluteFilePath(path));
		const bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const QString &root) {
			return absolute == root || absolute.startsWith(root + '/');
		});
		if (!inside && !outside.contains(absolute))
			outside << absolute;
	}
	return outside;
}

TEST(GuideDialogWrites, TheDialogCasesWriteOnlyInTheirHomeAndTheBuildFolder)
{
	const QString strace = QStandardPaths::findExecutable("strace");
	if (strace.isEmpty())
		GTEST_SKIP() << "no strace to watch the writes";
	const QString log = vto::test::makeTempDir("strace") + "/calls";
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	// Ours would make it a death-test child of this process, or pick and
	// order its cases.
	for (const char *name :
	     {"VTO_TEST_TEMP_ROOT", "VTO_TEST_SELECT", "VTO_TEST_SEQUENCE", "GTEST_SHUFFLE", "GTEST_FILTER"})
		env.remove(name);
	const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
	const QString workingDir = vto::test::buildPath("tests");
	const vto::test::ProcessResult run = vto::test::runProcess(
		strace,
		{"-f", "-qq", "--seccomp-bpf", "-e",
		 "trace=execve,clone,clone3,fork,vfork,open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,"
		 "linkat,symlink,symlinkat",
		 "-e", "status=successful", "-o", log, program,
		 "--gtest_filter=DialogTest.ASecondOpeningClosesTheFirstAndNoServiceNameHidesTheTabs:"
		 "DialogTest.WhileStreamingTheRowsAreDisabledAndTheTipHasItsRoom"},
		180s, env, workingDir);
	ASSERT_TRUE(run.started && !run.timedOut) << run.err.toStdString();
	ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
	ASSERT_TRUE(run.out.contains("[  PASSED  ] 2 tests")) << run.out.toStdString();

	const QStringList allowed{QDir::cleanPath(vto::test::buildDir()), QStringLiteral("/dev"),
				  QStringLiteral("/proc"), QStringLiteral("/sys")};
	QStringList outside = writes_outside(log, program, workingDir, allowed);
	// Each process of the test main makes its own root of homes.
	static const QRegularExpression homes("^/tmp/vto-test-[A-Za-z0-9]{6}(/|$)");
	outside.removeIf([](const QString &path) { return homes.match(path).hasMatch(); });
	EXPECT_TRUE(outside.isEmpty()) << outside.join('\n').toStdString();
}

} // namespace
