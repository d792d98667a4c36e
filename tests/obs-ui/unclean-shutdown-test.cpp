#include "launch-switches.hpp"
#include "unclean-shutdown.hpp"

#include <harness/test-env.h>

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class UncleanShutdownTest : public testing::Test {
protected:
	void SetUp() override
	{
		launch_switches::reset();
		path = QString::fromStdString(unclean_shutdown_sentinel_path());
		ASSERT_FALSE(path.isEmpty());
	}

	QString path;
};

TEST_F(UncleanShutdownTest, LivesFromStartToCleanExit)
{
	EXPECT_TRUE(path.endsWith("/ruz-orirav/safe_mode")) << path.toStdString();
	EXPECT_TRUE(path.startsWith(vto::test::tempHome())) << path.toStdString();

	create_unclean_shutdown_sentinel();
	ASSERT_TRUE(QFileInfo::exists(path));
	EXPECT_EQ(QFileInfo(path).size(), 0);

	remove_unclean_shutdown_sentinel();
	EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(UncleanShutdownTest, ALeftoverSentinelIsKeptAsItIs)
{
	ASSERT_TRUE(vto::test::writeFile(path, "left by a crash"));
	create_unclean_shutdown_sentinel();
	EXPECT_EQ(vto::test::readFile(path), "left by a crash");
}

TEST_F(UncleanShutdownTest, DisabledCheckCreatesNothingButStillRemoves)
{
	launch_switches::disable_shutdown_check = true;
	create_unclean_shutdown_sentinel();
	EXPECT_FALSE(QFileInfo::exists(path));

	ASSERT_TRUE(vto::test::writeFile(path, {}));
	remove_unclean_shutdown_sentinel();
	EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
