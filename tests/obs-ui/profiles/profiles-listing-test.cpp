// Which folders are profiles, their order and names, the folder names of
// new profiles, and the profile menu built from them.
#include "profiles-fixture.hpp"

#include "../frame-app.hpp"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace profiles_test {
namespace {

// Holds the folder as its last path component, without the test's own root. The defaulted
// comparison lets whole vectors be compared, so a wrong order fails just like a wrong entry.
struct ListedProfile {
	std::string name;
	std::string folder;
	bool operator==(const ListedProfile &) const = default;
};

// Runs the real enumeration and collects what its callback is given. Returning true keeps the
// enumeration going to the last profile.
std::vector<ListedProfile> listed_profiles()
{
	std::vector<ListedProfile> listed;
	ForEachProfile([&](const char *name, const char *path) {
		listed.push_back({name, QFileInfo(QString::fromUtf8(path)).fileName().toStdString()});
		return true;
	});
	return listed;
}

// Works on plain data without touching the disk. Each folder is given as name, creation time and
// modification time, and -1 stands for a creation time that is not known.
TEST(ProfileFolderOrder, CreationTimeFirstThenTheMostRecentlyModified)
{
	struct Case {
		const char *what;
		std::vector<ProfileFolderTimes> folders;
		QStringList expected;
	};
	// In the second case "unborn" counts as 100 and "recent" as 400, so "born" with 250 lands
	// between them. In the third all were created at 100, so the modification times 3, 2, 1 give
	// b, c, a.
	const Case cases[] = {
		{"oldest birth first, whatever the modification",
		 {{"late", 300, 10}, {"early", 100, 900}, {"middle", 200, 500}},
		 {"early", "middle", "late"}},
		{"no birth time: the modification time stands in",
		 {{"born", 250, 250}, {"unborn", -1, 100}, {"recent", -1, 400}},
		 {"unborn", "born", "recent"}},
		{"equal creation: most recently modified first",
		 {{"a", 100, 1}, {"b", 100, 3}, {"c", 100, 2}},
		 {"b", "c", "a"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(OrderProfileFolders(c.folders), c.expected);
	}
}

class ProfileListingTest : public ProfilesTest {};

TEST_F(ProfileListingTest, SkipsFoldersWithoutAnOpenableIniAndNamesThemFromGeneralName)
{
	// The creation order is fixed before any basic.ini is written: zeta, alpha, empty, broken,
	// plain. Later writes move only the modification times, which do not count while the creation
	// times differ.
	QDir().mkpath(folderPath("zeta"));
	waitForNewerBirth("alpha", "zeta");
	waitForNewerBirth("empty", "alpha");
	waitForNewerBirth("broken", "empty");
	waitForNewerBirth("plain", "broken");
	writeProfile("zeta", "Zeta Name");
	writeProfile("alpha", "Alpha Name");
	// Without a Name line the folder name has to serve as the display name.
	writeProfile("plain", nullptr);
	// A basic.ini that is there but is no file libobs can read.
	QDir().mkpath(folderPath("broken") + "/basic.ini");
	// A folder with content but no basic.ini must be passed over too.
	QDir().mkpath(folderPath("empty") + "/sub");
	setCurrent("Zeta Name", "zeta");

	const std::vector<ListedProfile> expected = {
		{"Zeta Name", "zeta"}, {"Alpha Name", "alpha"}, {"plain", "plain"}};
	EXPECT_EQ(listed_profiles(), expected) << "creation order, not the names'";
	EXPECT_TRUE(QFileInfo(folderPath("empty")).isDir()) << "skipped folders are left";
	EXPECT_TRUE(QFileInfo(folderPath("broken")).isDir());
	// Five folders exist, but only the three that can be opened count.
	EXPECT_EQ(CountValidProfiles(), 3);
	// The current folder is among the listed ones, so the listing leaves the setting alone.
	EXPECT_EQ(global("ProfileDir"), "zeta");
}

TEST_F(ProfileListingTest, AMissingProfileDirMakesTheOldestCurrent)
{
	QDir().mkpath(folderPath("older"));
	waitForNewerBirth("newer", "older");
	writeProfile("newer", "Newer");
	// "older" is written last, so its place at the front can come only from its creation time.
	writeProfile("older", "Older");
	setCurrent("Gone", "gone");

	// Listing has a side effect: it replaces a current folder that is not found. It must therefore
	// run before the global values are checked.
	const std::vector<ListedProfile> listed = listed_profiles();
	ASSERT_EQ(listed.size(), 2u);
	EXPECT_EQ(global("Profile"), "Older");
	EXPECT_EQ(global("ProfileDir"), "older");
	// The global configuration on disk still names the old folder: the
	// listing does not save it.
	ConfigFile saved = frame_test::readGlobalConfigFile();
	// An unreadable file and an absent key both become an empty string below, since std::string
	// must not be built from null.
	const char *savedDir = saved ? config_get_string(saved, "Basic", "ProfileDir") : nullptr;
	EXPECT_NE(std::string(savedDir ? savedDir : ""), "older")
		<< "the listing does not save the global configuration";
}

TEST_F(ProfileListingTest, TheMenuListsTheProfilesWithApplyFirstAndTheCurrentChecked)
{
	QDir().mkpath(folderPath("first"));
	waitForNewerBirth("second", "first");
	writeProfile("first", "First");
	writeProfile("second", "Second");
	// The second profile is current, so a mark that simply went to the first entry would be
	// noticed.
	setCurrent("Second", "second");
	openWindow();

	const std::vector<QMenu *> menus = profileSubmenus();
	ASSERT_EQ(menus.size(), 2u);
	EXPECT_EQ(menus[0]->title(), "First");
	EXPECT_EQ(menus[1]->title(), "Second");
	// The order matters beyond looks, because the checks below reach Delete as index 3.
	const QStringList texts = {"Apply", "Show Profile Folder", "Rename", "Delete", "Duplicate"};
	for (QMenu *submenu : menus) {
		SCOPED_TRACE(submenu->title().toStdString());
		QStringList shown;
		for (QAction *action : submenu->actions()) {
			shown << action->text();
			EXPECT_EQ(action->property("name").toString(), submenu->title());
			// Lowercasing the title gives the folder only because this test names them so, "First"
			// in "first".
			EXPECT_EQ(action->property("file_name").toString(), folderPath(submenu->title().toLower()));
		}
		EXPECT_EQ(shown, texts);
		EXPECT_TRUE(submenu->menuAction()->isCheckable());
		EXPECT_EQ(submenu->menuAction()->isChecked(), submenu->title() == "Second");
		EXPECT_TRUE(submenu->actions()[3]->isEnabled()) << "Delete with two profiles";
	}
	// The checked entry keeps its mark when triggered.
	menus[1]->menuAction()->trigger();
	// A checkable action toggles when triggered, so a click on the current profile would clear its
	// mark if nothing kept it.
	EXPECT_TRUE(menus[1]->menuAction()->isChecked());

	// With one profile left that opens, Delete is off.
	QFile::remove(folderPath("first") + "/basic.ini");
	// The folder itself stays and only its basic.ini is gone. The submenus are fetched again
	// afterwards, because the refresh rebuilds them and the old pointers must not be used.
	window->RefreshProfiles();
	const std::vector<QMenu *> left = profileSubmenus();
	ASSERT_EQ(left.size(), 1u);
	EXPECT_FALSE(left[0]->actions()[3]->isEnabled());
	// The form's own entries stay.
	auto *menu = window->findChild<QMenu *>(QStringLiteral("profileMenu"));
	EXPECT_TRUE(menu->actions().contains(window->findChild<QAction *>(QStringLiteral("actionNewProfile"))));
}

TEST_F(ProfileListingTest, FolderNamesAreFileSafeFreeAndNeverForAListedName)
{
	// Display name and folder differ on purpose: "Taken" is free as a folder name, so its refusal
	// below can come only from the display name.
	writeProfile("other", "Taken");
	setCurrent("Taken", "other");

	struct Step {
		const char *name;
		bool made;
		const char *folder;
	};
	// The steps build on each other. "My Profile!" loses the mark and gets an underscore for the
	// blank; "My Profile?" comes to the same name, finds it taken and gets a 2, and "My Profile."
	// then gets a 3. A name with nothing usable left falls back to a fixed one.
	const Step steps[] = {
		{"My Profile!", true, "My_Profile"},
		{"My Profile?", true, "My_Profile2"},
		// "-" is dropped, no blank to replace.
		{"My-Profile", true, "MyProfile"},
		{"My Profile.", true, "My_Profile3"},
		{"!!!", true, "characters_only"},
		{"Taken", false, nullptr},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		std::string folder;
		const bool made = MakeProfileDirName(step.name, folder);
		if (step.folder) {
			// Ends the test on failure, since the later steps count on the folders made by the
			// earlier ones.
			ASSERT_TRUE(made);
			EXPECT_EQ(folder, step.folder);
			// The next name must find this one taken.
			writeProfile(QString::fromStdString(folder), step.name);
		} else {
			EXPECT_FALSE(made) << "a listed display name is refused whatever its folder";
		}
	}
}

} // namespace
} // namespace profiles_test
