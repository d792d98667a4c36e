// A start in which no main window is made, through the whole program entry:
// the application object, the engine and the exit status, in this process.

#include "journal-records.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"

#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vto::test::Record;

namespace {

constexpr int k_timed_out = -1;

TEST(NoMainWindow, TheStartEndsWithTheCommonCodeAndItsExitStatus)
{
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	bool asked = false;
	set_main_window_factory([&asked](QWidget *) -> OBSBasic * {
		asked = true;
		// Bounds a start that would otherwise never end.
		QTimer::singleShot(30s, qApp, [] { QCoreApplication::exit(k_timed_out); });
		return nullptr;
	});

	const int status = vto::test::runProgramEntry();

	ASSERT_TRUE(asked);
	EXPECT_EQ(status, 1);

	const std::vector<Record> records = vto::test::runLogRecords();
	EXPECT_FALSE(records.empty()) << "the run wrote one log file";
	const int not_made = vto::test::indexOfMessage(records, "init mainView failed");
	const int failed =
		vto::test::indexOfMessage(records, "failed to initialize, Failed to initialize, common error.");
	EXPECT_GE(not_made, 0);
	ASSERT_GT(failed, not_made);
	EXPECT_EQ(records[failed]["fields"]["launchFailed"], "0x1001common");
	EXPECT_GT(vto::test::indexOfMessage(records, "exit code 0x1001 (common), exit status 1"), failed);
}

} // namespace
