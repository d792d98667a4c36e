/*
 * Checks that videosFolder reads the XDG user-dirs file, with $HOME replaced by the home folder,
 * and that its default is Videos below the home folder.
 */
#include <platform/linux-platform.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

namespace {

TEST(VideosFolder, FromTheUserDirsFile)
{
	ASSERT_TRUE(vto::test::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs",
					 "XDG_VIDEOS_DIR=\"$HOME/My Videos\"\n"));
	EXPECT_EQ(QString::fromStdString(vto::platform::videosFolder()), vto::test::tempHome() + "/My Videos");
}

TEST(VideosFolder, DefaultsBelowHome)
{
	EXPECT_EQ(QString::fromStdString(vto::platform::videosFolder()), vto::test::tempHome() + "/Videos");
}

} // namespace
