#include "config-paths.hpp"
#include "install-tree.hpp"
#include "obs-app.hpp"
#include "portable-mode.hpp"

#include <harness/test-env.h>
#include <libbasekit/basekit-testing.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using obsui_test::InstallTree;
using obsui_test::modeOf;
using obsui_test::obsApp;
using vto::test::writeFile;

namespace {

QString config(const char *name)
{
	return QString::fromStdString(config_path_string(name));
}

// What AppInit needs of an installation: an English locale file.
void writeEnglish(const InstallTree &tree)
{
	tree.writeLocale("en-US.ini", "Untitled=\"Untitled\"\n");
}

unsigned appInitCode()
{
	try {
		obsApp().AppInit();
	} catch (VTOCode::init_exception_code code) {
		return code;
	}
	return 0;
}

TEST(UserDirs, MakeUserDirsCreatesThePrivateTree)
{
	ASSERT_TRUE(obsApp().MakeUserDirs());

	const char *folders[] = {
		"VeltoCast",         "VeltoCast/basic",          "VeltoCast/logs",      "VeltoCast/profiler_data",
		"VeltoCast/crashes", "VeltoCast/user",           "VeltoCast/updates",   "VeltoCast/plugin_config",
		"VeltoCast/Cache",   "VeltoCast/torvu_shopping", "VeltoCast/crashDump", "VeltoCast/laboratory",
	};
	for (const char *folder : folders) {
		SCOPED_TRACE(folder);
		EXPECT_TRUE(QFileInfo(config(folder)).isDir());
		EXPECT_EQ(modeOf(config(folder)), 0700);
	}
	// Profiles and collections come later, after the migrations.
	EXPECT_FALSE(QFileInfo::exists(config("VeltoCast/basic/profiles")));

	const QStringList logs = QDir(config("VeltoCast/logs")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
	ASSERT_EQ(logs.size(), 1);
	EXPECT_TRUE(QRegularExpression("^\\d{14}\\.txt$").match(logs.first()).hasMatch()) << logs.first().toStdString();
	EXPECT_EQ(QFileInfo(config("VeltoCast/logs") + "/" + logs.first()).size(), 0);

	// A second start finds the logs folder in use and adds nothing.
	ASSERT_TRUE(obsApp().MakeUserDirs());
	EXPECT_EQ(QDir(config("VeltoCast/logs")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), logs);
}

TEST(UserDirs, LogsFolderInUseGetsNoDatedFile)
{
	ASSERT_TRUE(writeFile(config("VeltoCast/logs") + "/.hidden-session", ""));
	ASSERT_TRUE(obsApp().MakeUserDirs());
	EXPECT_EQ(QDir(config("VeltoCast/logs")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
		  QStringList{".hidden-session"});
}

TEST(UserDirs, PortableModeBuildsTheTreeBesideTheInstallation)
{
	InstallTree tree;
	set_portable_mode(true);
	const bool made = obsApp().MakeUserDirs() && obsApp().MakeUserProfileDirs();
	set_portable_mode(false);

	ASSERT_TRUE(made);
	EXPECT_TRUE(QFileInfo(tree.root() + "/config/VeltoCast/basic/profiles").isDir());
	EXPECT_EQ(modeOf(tree.root() + "/config"), 0700);
	EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast"));
}

TEST(UserDirs, FileInPlaceOfTheConfigFolderFailsStartUp)
{
	InstallTree tree;
	writeEnglish(tree);
	ASSERT_TRUE(writeFile(config("VeltoCast"), "not a folder"));

	EXPECT_FALSE(obsApp().MakeUserDirs());
	EXPECT_EQ(appInitCode(), 0x100Cu);
}

TEST(UserDirs, FileInPlaceOfAFolderLaterInTheListFails)
{
	ASSERT_TRUE(writeFile(config("VeltoCast/crashDump"), "not a folder"));
	EXPECT_FALSE(obsApp().MakeUserDirs());
}

TEST(UserDirs, FileInPlaceOfTheScenesFolderFailsAfterTheLocale)
{
	InstallTree tree;
	writeEnglish(tree);
	ASSERT_TRUE(writeFile(config("VeltoCast/basic/profiles/Untitled/basic.ini"), ""));
	ASSERT_TRUE(writeFile(config("VeltoCast/basic/scenes"), "not a folder"));

	EXPECT_EQ(appInitCode(), 0x1006u);
	EXPECT_STREQ(obsApp().GetLocale(), "en-US");
}

TEST(UserDirs, MissingLocaleFolderFailsStartUp)
{
	InstallTree tree;
	EXPECT_EQ(appInitCode(), 0x100Au);
	// The folders come first and are there anyway.
	EXPECT_TRUE(QFileInfo(config("VeltoCast/logs")).isDir());
}

TEST(UserDirs, AppInitMigratesOldLayoutUnderTheTranslatedName)
{
	InstallTree tree;
	writeEnglish(tree);
	tree.writeLocale("ko-KR.ini", "Untitled=\"\xec\xa0\x9c\xeb\xaa\xa9 \xec\x97\x86\xec\x9d\x8c\"\n");
	vto_set_system_locale_name_for_testing("ko_KR");

	const QString basic = config("VeltoCast/basic");
	ASSERT_TRUE(writeFile(basic + "/basic.ini", "[General]\nName=Old\n"));
	ASSERT_TRUE(writeFile(basic + "/scenes.json", R"({"name":"Old"})"));

	EXPECT_EQ(appInitCode(), 0u);
	vto_set_system_locale_name_for_testing(QString());

	const QString untitled = QString::fromUtf8("\xec\xa0\x9c\xeb\xaa\xa9 \xec\x97\x86\xec\x9d\x8c");
	EXPECT_STREQ(obsApp().GetLocale(), "ko-KR");
	EXPECT_TRUE(QFileInfo::exists(basic + "/profiles/" + untitled + "/basic.ini"));
	EXPECT_TRUE(QFileInfo::exists(basic + "/scenes/" + untitled + ".json"));
	EXPECT_EQ(find_profile_dir("old"), untitled.toStdString());
	EXPECT_EQ(modeOf(basic + "/scenes"), 0700);
}

TEST(UserDirs, TranslationThatWouldLeaveTheFolderIsNotUsed)
{
	InstallTree tree;
	tree.writeLocale("en-US.ini", "Untitled=\"../../escaped\"\n");
	const QString basic = config("VeltoCast/basic");
	ASSERT_TRUE(writeFile(basic + "/scenes.json", "{}"));

	EXPECT_EQ(appInitCode(), 0u);
	EXPECT_TRUE(QFileInfo::exists(basic + "/scenes/Untitled.json"));
	EXPECT_FALSE(QFileInfo::exists(config("VeltoCast/escaped.json")));
}

} // namespace
