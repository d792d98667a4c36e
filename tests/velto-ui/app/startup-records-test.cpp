#include "journal-records.hpp"

#include "launch-switches.hpp"
#include "main/main-window-services.hpp"
#include "main/startup-records.hpp"

#include <libcrashscope/installed-software.h>

#include <harness/test-env.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class StartupRecordsTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs"))); }
	void TearDown() override { vto_set_installed_software_source_for_testing({}, nullptr); }

	void useStatus(const QByteArray &text)
	{
		const QString path = vto::test::makeTempDir("dpkg") + "/status";
		ASSERT_TRUE(vto::test::writeFile(path, text));
		vto_set_installed_software_source_for_testing(path.toStdString(), nullptr);
	}
};

TEST_F(StartupRecordsTest, NoBlockedSoftwareIsOneRecord)
{
	useStatus("Package: ffmpeg\nStatus: install ok installed\nVersion: 7:5.1\n\n");
	EXPECT_FALSE(log_blacklisted_software("VeltoStarted"));
	const auto records = vto::test::journalRecords();
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0]["message"], "No blacklist software installed. \nblacklist softName : No .");
	EXPECT_EQ(records[0]["fields"]["softName"], "No");
}

TEST_F(StartupRecordsTest, EachBlockedPackageIsOneRecordWithItsStage)
{
	useStatus("Package: fasoo-drm-agent\nStatus: install ok installed\nVersion: 3.2\nMaintainer: Fasoo "
		  "<x@fasoo.example>\n\n"
		  "Package: softcamp-guard\nStatus: install ok installed\nVersion: 1.0\nMaintainer: SoftCamp\n");
	EXPECT_TRUE(log_blacklisted_software("VeltoInitFailed"));
	const auto records = vto::test::journalRecords();
	ASSERT_EQ(records.size(), 2u);
	const auto &first = records[0];
	EXPECT_EQ(vto::test::fieldKeys(first), (std::vector<std::string>{"stageDesc", "blacklistKey", "softName",
									 "softVersion", "softDesc", "softPublisher"}));
	EXPECT_EQ(first["fields"]["stageDesc"], "VeltoInitFailed");
	EXPECT_EQ(first["fields"]["blacklistKey"], "fasoo");
	EXPECT_EQ(first["fields"]["softName"], "fasoo-drm-agent");
	EXPECT_EQ(first["fields"]["softVersion"], "3.2");
	EXPECT_EQ(first["fields"]["softDesc"], "fasoo-drm-agent v3.2");
	EXPECT_EQ(first["fields"]["softPublisher"], "Fasoo <x@fasoo.example>");
	const std::string message = first["message"];
	EXPECT_EQ(message.rfind("Installed blacklist software detected. \nstageDesc : VeltoInitFailed \nblacklistKey : "
				"fasoo \nsoftDesc",
				0),
		  0u);
	EXPECT_NE(message.find("\nsoftDesc : fasoo-drm-agent v3.2 \nsoftPublisher : Fasoo <x@fasoo.example> "),
		  std::string::npos);
	EXPECT_EQ(records[1]["fields"]["softName"], "softcamp-guard");
}

TEST_F(StartupRecordsTest, LaunchDurationIsWholeSecondsAndLoggedOnce)
{
	launch_switches::start_time = std::chrono::steady_clock::now() - std::chrono::milliseconds(2900);
	launch_duration_pending = true;
	log_launch_duration();
	EXPECT_FALSE(launch_duration_pending);
	const auto record = vto::test::findMessage(vto::test::journalRecords(), "VeltoCast launch duration");
	ASSERT_FALSE(record.is_null());
	EXPECT_EQ(record["fields"]["launchDuration"], "2");
}

TEST(CurrentTimeText, HasMilliseconds)
{
	EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$")
			    .match(QString::fromStdString(current_time_text()))
			    .hasMatch());
}

} // namespace
