// The built program's start-up report, as the local back end receives it.

#include "app-test-support.hpp"

#include <velto-backend/backend.h>

#include <harness/test-env.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr auto k_bound = 60s;

class StartupReportTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_GT(backend.start(), 0);
		settings = vto::test::makeTempDir("service") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		env = QProcessEnvironment::systemEnvironment();
		env.insert("VELTOCAST_SERVICE_SETTINGS", settings);
	}

	vto::backend::Backend backend;
	QString settings;
	QProcessEnvironment env;
};

TEST_F(StartupReportTest, AnUnwritableConfigurationFolderIsReportedAsAFailedStart)
{
	// A plain file where the product folder should be.
	ASSERT_TRUE(vto::test::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast", "not a folder"));

	const auto result = app_test::runProgramServing({}, k_bound, env);
	ASSERT_TRUE(result.started);
	ASSERT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitCode, 0x100C & 0xFF) << result.err.toStdString();

	const auto reports = backend.requestsTo("/veltopc/runapp");
	ASSERT_EQ(reports.size(), 1);
	EXPECT_TRUE(reports.first().signatureOk);
	const QJsonObject report = reports.first().json;
	EXPECT_FALSE(report.value("successFail").toBool(true));
	EXPECT_EQ(report.value("failReason").toString(), "Failed to initialize, failed create user directory.");
	app_test::expectCommonFields(report);

	// The application-init data was asked for first, signed as well.
	const auto appInit = backend.requestsTo(vto::backend::Backend::appInitPath());
	ASSERT_EQ(appInit.size(), 1);
	EXPECT_TRUE(appInit.first().signatureOk);
	EXPECT_EQ(appInit.first().query.queryItemValue("platformType"), "LINUX64");
	EXPECT_EQ(appInit.first().query.queryItemValue("appType"), "VELTO_CAST");
	EXPECT_EQ(appInit.first().query.queryItemValue("version"), "4.4.2");
}

TEST_F(StartupReportTest, AStartedStudioReportsSuccessWithItsEnvironment)
{
	QProcess program;
	program.setProcessEnvironment(env);
	// A returning user: the studio opens without asking for a sign-in, and
	// the back end knows the stored session.
	EXPECT_TRUE(vto::test::storeReturningUser());
	backend.script(vto::backend::Backend::sessionPath(),
		       {{200, R"({"token":"tok-returning-5e6f","userCode":"u-returning-1","authType":"email"})"}});
	program.setProgram(vto::test::programPath());
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	const bool reported = vto::test::waitUntil(
		[&] {
			return !backend.requestsTo("/veltopc/runapp").isEmpty() ||
			       program.state() == QProcess::NotRunning;
		},
		k_bound);
	program.kill();
	program.waitForFinished(10000);
	ASSERT_TRUE(reported);

	const auto reports = backend.requestsTo("/veltopc/runapp");
	ASSERT_EQ(reports.size(), 1) << program.readAllStandardError().toStdString();
	EXPECT_TRUE(reports.first().signatureOk);
	const QJsonObject report = reports.first().json;
	EXPECT_TRUE(report.value("successFail").toBool()) << report.value("failReason").toString().toStdString();
	app_test::expectCommonFields(report);
	for (const char *key : {"envCpu", "envGpu", "envMem"})
		EXPECT_TRUE(report.contains(key)) << key;
	EXPECT_EQ(reports.first().headers.value("x-velto-device"), "Linux OS");
}

} // namespace
