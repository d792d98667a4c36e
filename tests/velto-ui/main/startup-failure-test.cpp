/*
 * Checks what VTOApp::reportInitFailure() leaves behind for a set of failure codes. SetUp() starts
 * a journal in a temporary folder and lowers both exit flags, because the call under test raises
 * them and they would carry over to the next case. The test body then expects the code back
 * unchanged, a single error record with the detail and message of that code, and both flags
 * raised.
 */
#include "journal-records.hpp"

#include "main/VTOApp.h"

#include <libbasekit/basekit.h>
#include <libobs-vto/vto-obs.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

using vto::test::Record;

namespace {

struct FailureCase {
	unsigned code;
	const char *detail;
	const char *message;
};

// GoogleTest finds this by argument lookup and prints the code in hex when a case fails, instead
// of the bytes of the struct.
void PrintTo(const FailureCase &c, std::ostream *os)
{
	*os << std::hex << "0x" << c.code;
}

class StartupFailureTest : public testing::TestWithParam<FailureCase> {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		vto_set_app_exiting(false);
		vto_set_obs_exiting(false);
	}
};

TEST_P(StartupFailureTest, LogsTheCodeAndMarksTheProcessExiting)
{
	const FailureCase &c = GetParam();
	EXPECT_EQ(VTOApp::reportInitFailure(c.code), c.code);

	const auto records = vto::test::journalRecords();
	// Fatal, because front() on an empty list is undefined.
	ASSERT_EQ(records.size(), 1u);
	const Record &record = records.front();
	EXPECT_EQ(record["level"], "error");
	EXPECT_EQ(record["module"], "main/main-frame");
	EXPECT_EQ(record["fields"]["launchFailed"], c.detail);
	EXPECT_EQ(record["message"], c.message);
	EXPECT_TRUE(vto_get_app_exiting());
	EXPECT_TRUE(vto_get_obs_exiting());
}

INSTANTIATE_TEST_SUITE_P(Codes, StartupFailureTest,
			 testing::Values(FailureCase{0x1001, "0x1001common",
						     "failed to initialize, Failed to initialize, common error."},
					 FailureCase{0x100A, "0x100afailed_load_locale",
						     "failed to initialize, Failed to initialize, failed load locale."},
					 FailureCase{0x100F, "0x100ffailed_main_view", "failed to initialize, "},
					 FailureCase{0x1010, "0x1010already_running",
						     "failed to initialize, velto is already running."}),
			 [](const testing::TestParamInfo<FailureCase> &info) {
				 // std::to_string() writes decimal, so the case for 0x1001 is named code_4097.
				 return "code_" + std::to_string(info.param.code);
			 });

} // namespace
