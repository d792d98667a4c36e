// A failed start: which code it ends with, what it logs and what it reports.

#include "app-test-support.hpp"
#include "journal-records.hpp"

#include "main/VTOApp.h"

#include <libbasekit/basekit.h>
#include <libcrashscope/installed-software.h>
#include <libobs-vto/vto-obs.h>
#include <velto-backend/backend.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class InitFailureTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		app_test::useServiceSettings(settings);
		vto_set_app_exiting(false);
		vto_set_obs_exiting(false);
	}
	void TearDown() override { vto_set_installed_software_source_for_testing({}, nullptr); }

	void installedPackages(const QByteArray &status)
	{
		const QString path = vto::test::makeTempDir("dpkg") + "/status";
		ASSERT_TRUE(vto::test::writeFile(path, status));
		vto_set_installed_software_source_for_testing(path.toStdString(), nullptr);
	}

	// The one start-up report, once it has arrived.
	QJsonObject report()
	{
		vto::test::waitUntil([&] { return !backend.requestsTo("/veltopc/runapp").isEmpty(); }, 10s);
		const auto received = backend.requestsTo("/veltopc/runapp");
		EXPECT_EQ(received.size(), 1);
		if (received.isEmpty())
			return {};
		EXPECT_TRUE(received.first().signatureOk);
		return received.first().json;
	}

	vto::backend::Backend backend;
};

struct CodeCase {
	const char *name;
	unsigned code;
	bool blockedSoftware;
	unsigned result;
	const char *detail;
	const char *reason;
};

void PrintTo(const CodeCase &c, std::ostream *os)
{
	*os << c.name;
}

class InitCodeTest : public InitFailureTest, public testing::WithParamInterface<CodeCase> {};

TEST_P(InitCodeTest, EndsWithTheCodeLogsItAndReportsTheReason)
{
	const CodeCase &c = GetParam();
	installedPackages(c.blockedSoftware ? "Package: fasoo-dsd\nStatus: install ok installed\nVersion: 5.1\n"
					    : "Package: bash\nStatus: install ok installed\nVersion: 5.2\n");

	EXPECT_EQ(VTOApp::handleInitFailure(c.code), c.result);
	EXPECT_TRUE(vto_get_app_exiting());
	EXPECT_TRUE(vto_get_obs_exiting());

	const auto records = vto::test::journalRecords();
	const auto failed = vto::test::findMessage(records, std::string("failed to initialize, ") + c.reason);
	ASSERT_FALSE(failed.is_null());
	EXPECT_EQ(failed["level"], "error");
	EXPECT_EQ(failed["module"], "main/main-frame");
	EXPECT_EQ(failed["fields"]["launchFailed"], c.detail);

	const QJsonObject sent = report();
	EXPECT_FALSE(sent.value("successFail").toBool(true));
	ASSERT_TRUE(sent.value("failReason").isString());
	EXPECT_EQ(sent.value("failReason").toString(), c.reason);
	app_test::expectCommonFields(sent);
	EXPECT_TRUE(sent.contains("envCpu"));
}

INSTANTIATE_TEST_SUITE_P(
	Codes, InitCodeTest,
	testing::Values(CodeCase{"engine_driver_with_blocked_software", 0x1002, true, 0x100E, "0x100efasoo_reason",
				 "Failed to initialize, fasoo reason."},
			CodeCase{"engine_driver", 0x1002, false, 0x1002, "0x1002not_support_engine_driver",
				 "Failed to initialize, not support engine driver."},
			// Blocked software explains only the engine failure.
			CodeCase{"user_directory_with_blocked_software", 0x100C, true, 0x100C,
				 "0x100cfailed_create_user_directory",
				 "Failed to initialize, failed create user directory."},
			CodeCase{"main_view_has_no_text", 0x100F, false, 0x100F, "0x100ffailed_main_view", ""},
			CodeCase{"already_running", 0x1010, false, 0x1010, "0x1010already_running",
				 "velto is already running."}),
	[](const testing::TestParamInfo<CodeCase> &info) { return std::string(info.param.name); });

TEST_F(InitFailureTest, AThrownTextIsLoggedWithTheUnknownFailure)
{
	installedPackages("Package: bash\nStatus: install ok installed\n");
	VTOApp::reportUnknownFailure("locale file is corrupt");

	const auto records = vto::test::journalRecords();
	const auto failed = vto::test::findMessage(records, "failed to initialize, unknown exception catched");
	ASSERT_FALSE(failed.is_null());
	EXPECT_EQ(failed["fields"]["launchFailed"], "0x100dunknown_exception");
	EXPECT_EQ(failed["fields"]["exceptionText"], "locale file is corrupt");
	EXPECT_TRUE(vto_get_app_exiting());
	// Blocked software is looked for afterwards.
	EXPECT_FALSE(vto::test::findMessage(records, "No blacklist software installed. \nblacklist softName : No .")
			     .is_null());

	const QJsonObject sent = report();
	EXPECT_EQ(sent.value("failReason").toString(), "unknown exception");
}

TEST_F(InitFailureTest, AnUnknownFailureWithoutTextLogsNoTextField)
{
	VTOApp::reportUnknownFailure({});
	const auto failed =
		vto::test::findMessage(vto::test::journalRecords(), "failed to initialize, unknown exception catched");
	ASSERT_FALSE(failed.is_null());
	EXPECT_FALSE(failed["fields"].contains("exceptionText"));
}

} // namespace
