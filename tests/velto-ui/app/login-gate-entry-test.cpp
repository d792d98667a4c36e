// Starts that end at the login gate, through the whole program entry in this
// process: the exit status and the records of each.

#include "journal-records.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"

#include "main/VTOBasic.h"
#include "velto-login/VTOLoginMainView.h"

#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vto::test::Record;

namespace {

constexpr int k_gate_timed_out = -1;

// velto_main with these switches and the studio window, bounded.
int run_entry(const QStringList &switches)
{
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	set_main_window_factory([](QWidget *parent) -> OBSBasic * {
		QTimer::singleShot(60s, qApp, [] { QCoreApplication::exit(k_gate_timed_out); });
		return new VTOBasic(parent);
	});
	return vto::test::runProgramEntry(switches);
}

TEST(LoginGateEntry, ACancelledLoginEndsTheProgramWithTheFailureCode)
{
	VTOLoginMainView::setAnswerForTesting(QDialog::Rejected);
	const int status = run_entry({"--type=1"});
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	EXPECT_EQ(status, 1);

	const std::vector<Record> records = vto::test::runLogRecords();
	EXPECT_FALSE(records.empty()) << "the run wrote one log file";
	const int cancelled =
		vto::test::indexOfMessage(records, "the login window was left without a sign-in; start-up ends");
	const int ended = vto::test::indexOfMessage(records, "init mainView failed");
	EXPECT_GE(cancelled, 0);
	EXPECT_GT(ended, cancelled);
	EXPECT_EQ(vto::test::indexOfMessageStartingWith(records, "velto login success name = "), -1);
	EXPECT_EQ(vto::test::indexOfMessageStartingWith(records, "==== Startup complete ===="), -1);
	EXPECT_GT(vto::test::indexOfMessage(records, "exit code 0x1001 (common), exit status 1"), ended);
}

TEST(LoginGateEntry, AnUpdateLaunchWithoutTheInstallerFailsWithTheStartUpReport)
{
	const int status = run_entry({"--type=3"});
	EXPECT_EQ(status, 1);

	const std::vector<Record> records = vto::test::runLogRecords();
	EXPECT_FALSE(records.empty()) << "the run wrote one log file";
	const int failed =
		vto::test::indexOfMessage(records, "failed to initialize, Failed to initialize, common error.");
	ASSERT_GE(failed, 0);
	EXPECT_EQ(records[failed]["fields"]["launchFailed"], "0x1001common");
	EXPECT_EQ(vto::test::indexOfMessage(records, "appInstallFileUrl = "), -1);
}

} // namespace
