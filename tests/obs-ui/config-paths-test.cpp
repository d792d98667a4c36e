/*
 * Checks where configuration files live, how display names become file names, how profiles and
 * scene collections are found by name, and how the oldest folder layout is moved to the newer one.
 * The tests write real files below XDG_CONFIG_HOME, or set up an InstallTree for portable mode,
 * call one function and then compare the returned text or what is on disk. Portable mode is a
 * switch for the whole process, so the fixture turns it off after each of its tests. The migration
 * tests need a configuration folder without leftovers, because a folder that already exists
 * changes what is moved.
 */
#include "config-paths.hpp"
#include "install-tree.hpp"
#include "portable-mode.hpp"

#include <harness/test-env.h>

#include <util/bmem.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <string>

using obsui_test::InstallTree;
using vto::test::writeFile;

namespace {

// Read from the environment at each call, so it follows whatever folder is set for the running
// test.
std::string configHome()
{
	return qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
}

// Puts the allocating form into a std::string and frees its buffer with bfree, as memory from
// libobs' allocator requires. A null result becomes "<null>", so that a comparison fails with
// readable text instead of crashing.
std::string alloc_string(const char *name)
{
	char *path = get_config_path_alloc(name);
	std::string result = path ? path : "<null>";
	bfree(path);
	return result;
}

class ConfigPaths : public testing::Test {
protected:
	// Runs after a failed ASSERT too, so portable mode cannot leak into the next test.
	void TearDown() override { set_portable_mode(false); }

	QString config(const char *name) const { return QString::fromStdString(config_path_string(name)); }
};

TEST_F(ConfigPaths, NormalModeLivesInTheUserConfigFolder)
{
	char buffer[512];
	const int len = get_config_path(buffer, sizeof(buffer), "VeltoCast/global.ini");

	const std::string expected = configHome() + "/VeltoCast/global.ini";
	EXPECT_EQ(std::string(buffer), expected);
	// The returned length leaves out the terminating zero.
	EXPECT_EQ(len, static_cast<int>(expected.size()));
	EXPECT_EQ(alloc_string("VeltoCast/global.ini"), expected);
	EXPECT_EQ(config_path_string("VeltoCast/global.ini"), expected);
}

TEST_F(ConfigPaths, PortableModeUsesConfigBesideTheInstallation)
{
	// Stands for the installation whose config folder is expected, so it has to exist before the
	// mode is switched on and stay until the last call.
	InstallTree tree;
	const std::string folder = QDir::cleanPath(tree.root() + "/config").toStdString();
	set_portable_mode(true);

	// For an empty or null name the two forms differ: the buffer form gives the bare folder, the
	// allocating form the folder with a slash behind it.
	struct Case {
		const char *name;
		std::string path;
		std::string allocated;
	} cases[] = {
		{"VeltoCast/basic", folder + "/VeltoCast/basic", folder + "/VeltoCast/basic"},
		{"", folder, folder + "/"},
		{nullptr, folder, folder + "/"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name ? c.name : "<null>");
		char buffer[512];
		const int len = get_config_path(buffer, sizeof(buffer), c.name);
		EXPECT_EQ(std::string(buffer), c.path);
		EXPECT_EQ(len, static_cast<int>(c.path.size()));
		EXPECT_EQ(alloc_string(c.name), c.allocated);
	}
}

TEST_F(ConfigPaths, PortableFolderDoesNotDependOnTheCurrentDirectory)
{
	InstallTree tree;
	set_portable_mode(true);
	const std::string before = config_path_string("VeltoCast");

	const QString elsewhere = vto::test::makeTempDir("cwd");
	const QString previous = QDir::currentPath();
	ASSERT_TRUE(QDir::setCurrent(elsewhere));
	const std::string after = config_path_string("VeltoCast");
	// Put back before the expectations, because the current directory belongs to the whole
	// process.
	QDir::setCurrent(previous);

	EXPECT_EQ(after, before);
	EXPECT_EQ(after, QDir::cleanPath(tree.root() + "/config/VeltoCast").toStdString());
}

TEST_F(ConfigPaths, ShortBufferIsCutButReportsTheFullLength)
{
	InstallTree tree;
	set_portable_mode(true);
	const std::string full = config_path_string("VeltoCast/basic/profiles");

	// Room for seven characters and the terminating zero. The return value is still the full
	// length, as with snprintf, so a caller can tell that the path was cut.
	char buffer[8];
	const int len = get_config_path(buffer, sizeof(buffer), "VeltoCast/basic/profiles");
	EXPECT_EQ(len, static_cast<int>(full.size()));
	EXPECT_EQ(std::string(buffer), full.substr(0, sizeof(buffer) - 1));
}

TEST_F(ConfigPaths, LongNamesAreNotCutByTheStringForm)
{
	// 710 characters, more than the 512 byte buffers used above. Only the text is compared and
	// nothing is created, so the file system's limit on name length plays no part.
	const std::string name = "VeltoCast/" + std::string(700, 'n');
	EXPECT_EQ(config_path_string(name.c_str()), configHome() + "/" + name);
}

TEST_F(ConfigPaths, MakeDirsCreatesEveryMissingLevelPrivate)
{
	const QString top = config("a");
	ASSERT_TRUE(make_dirs_logged(config("a/b/c").toUtf8().constData()));

	// Each new level is checked, not only the last, since a parent made with a wider mode would be
	// easy to overlook.
	for (const QString &level : {top, top + "/b", top + "/b/c"}) {
		SCOPED_TRACE(level.toStdString());
		EXPECT_TRUE(QFileInfo(level).isDir());
		EXPECT_EQ(obsui_test::modeOf(level), 0700);
	}
	// An existing folder is success and keeps its own mode.
	EXPECT_TRUE(make_dirs_logged(configHome().c_str()));
	// 0755 is the mode the folder had before the call; a call that set its mode on existing
	// folders would leave 0700 here.
	EXPECT_EQ(obsui_test::modeOf(QString::fromStdString(configHome())), 0755);
}

TEST_F(ConfigPaths, MakeDirsFailsWhenAFileIsInTheWay)
{
	// A plain file at the path itself, and then one where a parent folder would have to be, are
	// both failures, as are an empty and a null path.
	ASSERT_TRUE(writeFile(config("blocked"), "x"));
	EXPECT_FALSE(make_dirs_logged(config("blocked").toUtf8().constData()));
	EXPECT_FALSE(make_dirs_logged(config("blocked/below").toUtf8().constData()));
	EXPECT_FALSE(make_dirs_logged(""));
	EXPECT_FALSE(make_dirs_logged(nullptr));
}

TEST(SafeName, KeepsLettersDigitsAndUnderscores)
{
	// Blanks and tabs become underscores, while punctuation, dots and slashes are dropped: "Two
	// Words!" gives "Two_Words". A name of which nothing remains becomes "characters_only".
	// Letters of several UTF-8 bytes stay whole.
	const struct {
		const char *name;
		const char *file;
	} cases[] = {
		{"Two Words!", "Two_Words"},       {"!?*.", "characters_only"},
		{"../../etc/passwd", "etcpasswd"}, {"tab\there", "tab_here"},
		{"snake_case_9", "snake_case_9"},  {"\xeb\xb0\xa9\xec\x86\xa1 1", "\xeb\xb0\xa9\xec\x86\xa1_1"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::string file;
		ASSERT_TRUE(make_file_safe_name(c.name, file));
		EXPECT_EQ(file, c.file);
	}
}

TEST(SafeNameErrors, EmptyOrBrokenTextIsRefused)
{
	// Starts with a known text to show that a refused name leaves the caller's string alone. The
	// bytes ff and fe never occur in valid UTF-8.
	std::string file = "unchanged";
	EXPECT_FALSE(make_file_safe_name("", file));
	EXPECT_FALSE(make_file_safe_name(nullptr, file));
	EXPECT_FALSE(make_file_safe_name("bad \xff\xfe utf8", file));
	EXPECT_EQ(file, "unchanged");
}

TEST_F(ConfigPaths, FreeSceneCollectionFileCountsUpFromTwo)
{
	const QString scenes = config("VeltoCast/basic/scenes");
	std::string file;

	// The result is the bare file name, without folder or extension. With no such file there is no
	// number; Two_Words.json then leads to "Two_Words2", and that file to "Two_Words3".
	ASSERT_TRUE(get_free_scene_collection_file("Two Words!", file));
	EXPECT_EQ(file, "Two_Words");

	ASSERT_TRUE(writeFile(scenes + "/Two_Words.json", "{}"));
	ASSERT_TRUE(get_free_scene_collection_file("Two Words!", file));
	EXPECT_EQ(file, "Two_Words2");

	ASSERT_TRUE(writeFile(scenes + "/Two_Words2.json", "{}"));
	ASSERT_TRUE(get_free_scene_collection_file("Two Words!", file));
	EXPECT_EQ(file, "Two_Words3");

	// Nothing of "%%%" can be kept, and the substitute name is free, so it comes back without a
	// number.
	ASSERT_TRUE(get_free_scene_collection_file("%%%", file));
	EXPECT_EQ(file, "characters_only");

	EXPECT_FALSE(get_free_scene_collection_file("", file));
}

TEST_F(ConfigPaths, ClosestFreeNameWithoutExtension)
{
	const QString base = config("names/take");
	ASSERT_TRUE(writeFile(base, ""));
	ASSERT_TRUE(writeFile(base + "2", ""));

	// Both input and result: the wanted path goes in and the free one comes out. With a null
	// extension the number goes straight to the end, so with "take" and "take2" in place the
	// result is "take3".
	std::string path = base.toStdString();
	EXPECT_TRUE(get_closest_free_file_name(path, nullptr));
	EXPECT_EQ(path, base.toStdString() + "3");
}

TEST_F(ConfigPaths, FindProfileDirMatchesNameIgnoringCase)
{
	const QString profiles = config("VeltoCast/basic/profiles");
	// Two profiles share a name except for case, and B_second is written first. The expected
	// A_first therefore comes from the order of the folder names, not from the order of creation.
	ASSERT_TRUE(writeFile(profiles + "/B_second/basic.ini", "[General]\nName=main\n"));
	ASSERT_TRUE(writeFile(profiles + "/A_first/basic.ini", "[General]\nName=Main\n"));
	ASSERT_TRUE(writeFile(profiles + "/Other/basic.ini", "[General]\nName=Other\n"));
	// A profile's name is in its basic.ini, so a folder without one is not found even by its own
	// folder name.
	ASSERT_TRUE(QDir().mkpath(profiles + "/NoIni"));
	// A plain file that looks like a profile is not one.
	ASSERT_TRUE(writeFile(profiles + "/Loose.ini", "[General]\nName=Loose\n"));

	// The answer is the folder name, not the stored one, and an empty string means that there is
	// no match.
	EXPECT_EQ(find_profile_dir("MAIN"), "A_first");
	EXPECT_EQ(find_profile_dir("other"), "Other");
	EXPECT_EQ(find_profile_dir("NoIni"), "");
	EXPECT_EQ(find_profile_dir("Loose"), "");
	EXPECT_EQ(find_profile_dir(nullptr), "");
}

TEST_F(ConfigPaths, FindSceneCollectionFileReadsNamesAndBackups)
{
	const QString scenes = config("VeltoCast/basic/scenes");
	ASSERT_TRUE(writeFile(scenes + "/b_talk.json", R"({"name":"Talk Show"})"));
	ASSERT_TRUE(writeFile(scenes + "/a_talk.json", R"({"name":"talk show"})"));
	ASSERT_TRUE(writeFile(scenes + "/broken.json", "{ not json"));
	// The name is read from the backup when the main file does not parse, but the answer is still
	// the main file's base name, "broken".
	ASSERT_TRUE(writeFile(scenes + "/broken.json.bak", R"({"name":"Recovered"})"));
	// Holds a valid name, but only .json files are looked at.
	ASSERT_TRUE(writeFile(scenes + "/notes.txt", R"({"name":"Notes"})"));

	EXPECT_EQ(find_scene_collection_file("TALK SHOW"), "a_talk");
	EXPECT_EQ(find_scene_collection_file("recovered"), "broken");
	EXPECT_EQ(find_scene_collection_file("Notes"), "");
	EXPECT_EQ(find_scene_collection_file("Nothing"), "");
	// A search reads the backup but puts nothing over the damaged file.
	EXPECT_EQ(vto::test::readFile(scenes + "/broken.json"), "{ not json");
	EXPECT_EQ(vto::test::readFile(scenes + "/broken.json.bak"), R"({"name":"Recovered"})");
}

TEST_F(ConfigPaths, OldestLayoutMovesIntoUntitledProfile)
{
	const QString basic = config("VeltoCast/basic");
	ASSERT_TRUE(writeFile(basic + "/basic.ini", "[General]\nName=Untitled\n"));
	ASSERT_TRUE(writeFile(basic + "/service.json", "{}"));
	// This entry and the next two must stay behind: a scenes file whatever the case of its name, a
	// name without a dot, and a folder although its name has a dot.
	ASSERT_TRUE(writeFile(basic + "/Scenes.JSON", "{}"));
	ASSERT_TRUE(writeFile(basic + "/README", "no dot"));
	ASSERT_TRUE(QDir().mkpath(basic + "/folder.d"));

	move_basic_to_profiles();

	const QString profile = basic + "/profiles/Untitled";
	EXPECT_TRUE(QFileInfo::exists(profile + "/basic.ini"));
	EXPECT_TRUE(QFileInfo::exists(profile + "/service.json"));
	EXPECT_FALSE(QFileInfo::exists(basic + "/basic.ini"));
	EXPECT_TRUE(QFileInfo::exists(basic + "/Scenes.JSON"));
	EXPECT_TRUE(QFileInfo::exists(basic + "/README"));
	EXPECT_TRUE(QFileInfo(basic + "/folder.d").isDir());
	EXPECT_EQ(obsui_test::modeOf(profile), 0700);
}

TEST_F(ConfigPaths, ProfilesThatExistAreNotMigratedAgain)
{
	const QString basic = config("VeltoCast/basic");
	ASSERT_TRUE(writeFile(basic + "/basic.ini", ""));
	// The folder alone stops the migration, even when it is empty.
	ASSERT_TRUE(QDir().mkpath(basic + "/profiles"));

	move_basic_to_profiles();

	EXPECT_TRUE(QFileInfo::exists(basic + "/basic.ini"));
	EXPECT_FALSE(QFileInfo::exists(basic + "/profiles/Untitled"));
}

TEST_F(ConfigPaths, OldestScenesFileBecomesUntitledCollection)
{
	const QString basic = config("VeltoCast/basic");
	// The stored name is not "Untitled", which shows that the new file name is fixed and not taken
	// from the content.
	ASSERT_TRUE(writeFile(basic + "/scenes.json", R"({"name":"Old"})"));

	move_basic_to_scene_collections();

	EXPECT_FALSE(QFileInfo::exists(basic + "/scenes.json"));
	EXPECT_TRUE(QFileInfo::exists(basic + "/scenes/Untitled.json"));
}

TEST_F(ConfigPaths, SceneMigrationNeedsBasicAndNoScenesFolder)
{
	// No basic folder: nothing is created.
	move_basic_to_scene_collections();
	EXPECT_FALSE(QFileInfo::exists(config("VeltoCast/basic/scenes")));

	// Basic without scenes.json: the folder is made and stays empty.
	ASSERT_TRUE(QDir().mkpath(config("VeltoCast/basic")));
	move_basic_to_scene_collections();
	EXPECT_TRUE(QDir(config("VeltoCast/basic/scenes")).isEmpty());

	// An existing scenes folder stops the move.
	ASSERT_TRUE(writeFile(config("VeltoCast/basic/scenes.json"), "{}"));
	// The scenes folder is the one left by the step above, so the order of the three steps
	// matters.
	move_basic_to_scene_collections();
	EXPECT_TRUE(QFileInfo::exists(config("VeltoCast/basic/scenes.json")));
}

} // namespace
