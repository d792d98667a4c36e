// scripts/test-report over a ctest run of a small program of the test main
// whose cases have faults planted in them: what fails the run, and what it
// names.

#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

struct ReportRun {
	int ctestStatus = -1;
	ProcessResult report;
};

// A build folder of its own with the child as its one program, a shared
// process and an isolated case as the suite's CMake files make them; ctest
// runs it, then the report.
ReportRun runSuite(const QString &plant, const QString &select = {}, const QString &plainTests = {})
{
	const QString build = makeTempDir("build");
	const QString results = makeTempDir("results");
	const QString program = QFileInfo(buildPath(VTO_SELFTEST_REPORT_CHILD)).fileName();
	EXPECT_TRUE(QDir(build).mkpath("tests/bin"));
	EXPECT_TRUE(QFile::link(buildPath(VTO_SELFTEST_REPORT_CHILD), build + "/tests/bin/" + program));
	const QString path = build + "/tests/bin/" + program;
	const QString tests =
		QString("add_test(%1.shared-offscreen \"%2\" \"--gtest_filter=vto-shared=Offscreen\")\n"
			"add_test(report_child.HarnessReportChildAlone.Passes \"%2\" "
			"\"--gtest_filter=HarnessReportChildAlone.Passes\")\n"
			"set_tests_properties(%1.shared-offscreen report_child.HarnessReportChildAlone.Passes "
			"PROPERTIES WORKING_DIRECTORY \"%3/tests\")\n")
			.arg(program, path, build) +
		plainTests;
	EXPECT_TRUE(writeFile(build + "/CTestTestfile.cmake", tests.toUtf8()));

	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	// Ours would make the child a death-test child of this process, or
	// pick and order its cases.
	for (const char *name : {"VTO_TEST_TEMP_ROOT", "VTO_TEST_SELECT", "VTO_TEST_SEQUENCE", "GTEST_SHUFFLE",
				 "GTEST_RANDOM_SEED", "GTEST_FILTER"})
		env.remove(name);
	env.insert("VTO_TEST_RESULTS", results);
	env.insert("VTO_SELFTEST_PLANT", plant);
	env.insert("VTO_SELFTEST_MARKS", makeTempDir("marks"));
	// As scripts/test -R selects: the cases inside the shared processes,
	// which ctest always runs.
	QStringList ctestArgs;
	if (!select.isEmpty()) {
		env.insert("VTO_TEST_SELECT", select);
		ctestArgs << "-R"
			  << "(" + select + ")|[.]shared-";
	}

	ReportRun run;
	const ProcessResult ctest = runProcess("ctest", ctestArgs, 90s, env, build);
	EXPECT_TRUE(ctest.started && !ctest.timedOut) << ctest.err.toStdString();
	run.ctestStatus = ctest.exitCode;
	run.report = runProcess(sourcePath("scripts/test-report"), {build, results, QString::number(ctest.exitCode)},
				90s, env, build);
	EXPECT_TRUE(run.report.started && !run.report.timedOut) << run.report.err.toStdString();
	return run;
}

TEST(HarnessTestReport, WhatFailsTheRunIsNamedAndWhatPassesStands)
{
	const QString isolated = "report_child.HarnessReportChildAlone.Passes";
	const QString second = "report_child.HarnessReportChild.Second";
	const struct {
		const char *plant;
		int status;
		QStringList shown;
	} cases[] = {
		{"", 0, {"cases: 3 passed, 0 failed"}},
		// Both processes end by abort after main, their cases all passed.
		{"crash",
		 1,
		 {"ended badly",
		  "harness-selftest-report-child.shared-offscreen: signal 6 (SIGABRT) after its last case",
		  isolated + ": signal 6 (SIGABRT) after its last case", "cases: 3 passed, 0 failed"}},
		// The window it leaves fails it in its process and alone.
		{"leak", 1, {"failed twice:\n  " + second, "cases: 2 passed, 1 failed"}},
		{"order",
		 1,
		 {"order-dependent", second + "  (after report_child.HarnessReportChild.First)",
		  "cases: 2 passed, 1 failed"}},
		// A flaky case alone passes the run.
		{"flaky", 0, {"flaky (failed, then passed on the rerun):\n  " + second, "cases: 3 passed, 0 failed"}},
		// Its process, and its rerun's, ended in their teardown: that the
		// case failed once explains neither.
		{"flaky,teardown-exit",
		 1,
		 {"flaky (failed, then passed on the rerun):\n  " + second, "ended badly",
		  "harness-selftest-report-child.shared-offscreen: a non-zero status after its last case",
		  "rerun of " + second, "status 1 after its last case"}},
		{"flaky,teardown-kill",
		 1,
		 {"flaky (failed, then passed on the rerun):\n  " + second, "ended badly",
		  "harness-selftest-report-child.shared-offscreen: a non-zero status after its last case",
		  "signal 9 (SIGKILL) after its last case"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.plant);
		const ReportRun run = runSuite(c.plant);
		const QString out = QString::fromLocal8Bit(run.report.out);
		// ctest fails a flaky case's process too; the report lets it pass.
		EXPECT_EQ(run.ctestStatus != 0, c.status != 0 || QString(c.plant).contains("flaky"));
		EXPECT_EQ(run.report.exitCode, c.status) << out.toStdString() << run.report.err.toStdString();
		for (const QString &text : c.shown)
			EXPECT_TRUE(out.contains(text)) << text.toStdString() << "\nin:\n" << out.toStdString();
		if (c.status == 0) {
			EXPECT_FALSE(out.contains("ended badly")) << out.toStdString();
		}
		// Each crashed process's stack, from its log, under its name.
		if (c.plant == QLatin1String("crash") && !QStandardPaths::findExecutable("gdb").isEmpty()) {
			const qsizetype shared = out.indexOf(c.shown[1]), alone = out.indexOf(c.shown[2]);
			const qsizetype first = std::min(shared, alone), last = std::max(shared, alone);
			EXPECT_TRUE(out.mid(first, last - first).contains("abort ()")) << out.toStdString();
			EXPECT_TRUE(out.mid(last).contains("abort ()")) << out.toStdString();
		}
	}
}

// Tests ctest runs that are no program of the test main (the fuzz inputs'
// replays), picked alone with -R: they are what was tested.
TEST(HarnessTestReport, PlainTestsPickedAloneAreTestedByTheirVerdict)
{
	const struct {
		const char *what;
		const char *command;
		int status;
		QStringList shown;
	} cases[] = {
		{"passing", "true", 0, {"plain tests: 1 passed, 0 failed"}},
		{"failing",
		 "false",
		 1,
		 {"plain tests: 0 passed, 1 failed", "failed in ctest, with no case run:\n  plain-replay"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QString command = QStandardPaths::findExecutable(c.command);
		ASSERT_FALSE(command.isEmpty());
		const ReportRun run = runSuite("", "^plain-", QString("add_test(plain-replay \"%1\")\n").arg(command));
		const QString out = QString::fromLocal8Bit(run.report.out);
		EXPECT_EQ(run.report.exitCode, c.status) << out.toStdString() << run.report.err.toStdString();
		for (const QString &text : c.shown)
			EXPECT_TRUE(out.contains(text)) << text.toStdString() << "\nin:\n" << out.toStdString();
		EXPECT_FALSE(out.contains("no case ran")) << out.toStdString();
	}
	// A selection that matches nothing at all still fails.
	const ReportRun none = runSuite("", "^nothing-of-the-sort");
	EXPECT_EQ(none.report.exitCode, 1);
	EXPECT_TRUE(QString::fromLocal8Bit(none.report.out).contains("no case ran"));
}

} // namespace
