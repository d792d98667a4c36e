// The profile operations end to end, as a plug-in asks for them through the
// C front-end API.
#include "profiles-fixture.hpp"

#include <QDir>
#include <QFileInfo>

namespace profiles_test {
namespace {

class ProfilePluginTest : public ProfilesTest {};

TEST_F(ProfilePluginTest, APluginListsCreatesCopiesSwitchesAndDeletesProfiles)
{
	writeProfile("base", "Base", {{"Video/BaseCX", "960"}, {"Video/BaseCY", "540"}});
	setCurrent("Base", "base");
	openWindow();
	EXPECT_EQ(plugin.profiles(), QStringList{"Base"});
	EXPECT_EQ(plugin.currentProfile(), "Base");

	plugin.createProfile("Clean One");
	// The events are compared as plain numbers, so a changed value in the interface that plug-ins
	// are built against would show here.
	EXPECT_EQ(plugin.takeEvents(), (std::vector<int>{35, 16, 15}));
	EXPECT_EQ(plugin.currentProfile(), "Clean One");
	EXPECT_TRUE(QFileInfo::exists(folderPath("Clean_One") + "/basic.ini"));

	plugin.setCurrentProfile("Base");
	// Switching lacks the 16 that creating sends in between, since the set of profiles stays the
	// same.
	EXPECT_EQ(plugin.takeEvents(), (std::vector<int>{35, 15}));
	EXPECT_EQ(plugin.currentProfile(), "Base");
	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	EXPECT_EQ(ovi.base_width, 960u);

	plugin.duplicateProfile("Base Copy");
	EXPECT_EQ(plugin.takeEvents(), (std::vector<int>{35, 16, 15}));
	EXPECT_EQ(onDisk("Base_Copy", "Video", "BaseCX"), "960");
	// The copy was made last and is listed last: the order is that of creation, not of the names.
	EXPECT_EQ(plugin.profiles(), (QStringList{"Base", "Clean One", "Base Copy"}));

	plugin.createProfile("Base");
	EXPECT_TRUE(plugin.takeEvents().empty()) << "a listed name makes nothing";

	plugin.deleteProfile("Clean One");
	// The deleted profile was not current, so "Base Copy" stays in use and no switch is announced.
	EXPECT_EQ(plugin.takeEvents(), (std::vector<int>{16}));
	EXPECT_EQ(plugin.profiles(), (QStringList{"Base", "Base Copy"}));
	EXPECT_EQ(plugin.currentProfile(), "Base Copy");
}

} // namespace
} // namespace profiles_test
