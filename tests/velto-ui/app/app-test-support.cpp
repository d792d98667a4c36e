#include "app-test-support.hpp"

#include <host-api/settings.h>

#include <harness/test-env.h>

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace app_test {

void useServiceSettings(const QString &path)
{
	qputenv("VELTOCAST_SERVICE_SETTINGS", path.toUtf8());
	vto::settings::reload();
}

vto::test::ProcessResult runProgramServing(const QStringList &args, std::chrono::milliseconds bound,
					   const QProcessEnvironment &env)
{
	vto::test::ProcessResult result;
	std::atomic<bool> done{false};
	std::thread runner([&] {
		result = vto::test::runProcess(vto::test::programPath(), args, bound, env);
		done = true;
	});
	// runProcess ends by itself within the bound; the margin covers its reaping.
	vto::test::waitUntil([&] { return done.load(); }, bound + std::chrono::seconds(10));
	runner.join();
	return result;
}

void expectCommonFields(const QJsonObject &report)
{
	EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(report.value("hashMac").toString()).hasMatch())
		<< report.value("hashMac").toString().toStdString();
	EXPECT_TRUE(report.contains("hashUserID"));
	EXPECT_EQ(report.value("ver").toString(), "4.4.2.618");
	EXPECT_FALSE(report.value("gcc").toString().isEmpty());
	ASSERT_TRUE(report.value("unixTime").isDouble());
	const qint64 now = QDateTime::currentMSecsSinceEpoch();
	EXPECT_LE(std::llabs(now - report.value("unixTime").toInteger()), 5 * 60 * 1000);
	EXPECT_TRUE(QRegularExpression("^Linux \\d+\\.\\d+\\.\\d+\\.\\d+$")
			    .match(report.value("envOsVer").toString())
			    .hasMatch())
		<< report.value("envOsVer").toString().toStdString();
}

} // namespace app_test
