#include "journal-records.hpp"

#include "config-paths.hpp"
#include "main/VTOBasic.h"
#include "main/config-files.hpp"
#include "main/main-window-services.hpp"

#include <host-api/host-api.h>

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

int mode_of(const QString &path)
{
	struct stat st {};
	if (::stat(QFile::encodeName(path).constData(), &st) != 0)
		return -1;
	return static_cast<int>(st.st_mode & 07777);
}

QString config(const QString &relative)
{
	return QString::fromStdString(config_path_string(relative.toUtf8().constData()));
}

class ConfigFilesTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto_set_config_path(get_config_path);
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	}
	void TearDown() override { vto_set_config_path(nullptr); }
};

TEST_F(ConfigFilesTest, TheCookieStoreIsOwnerOnlyEvenWhenItWasNot)
{
	// Left by an older run with the usual umask.
	const QString folder = config("VeltoCast/Cache");
	ASSERT_TRUE(QDir().mkpath(folder));
	ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
	ASSERT_TRUE(vto::test::writeFile(folder + "/cookies.ini", "[Cookies]\nQUIB_SES=old\n"));
	ASSERT_EQ(::chmod(QFile::encodeName(folder + "/cookies.ini").constData(), 0644), 0);

	ConfigFile cookies;
	ASSERT_TRUE(open_private_config_file(cookies, "VeltoCast/Cache/cookies.ini"));
	EXPECT_EQ(mode_of(folder), 0700);
	EXPECT_EQ(mode_of(folder + "/cookies.ini"), 0600);
	EXPECT_STREQ(config_get_string(cookies, "Cookies", "QUIB_SES"), "old");

	config_set_string(cookies, "Cookies", "QUIB_SES", "new");
	ASSERT_EQ(cookies.Save(), CONFIG_SUCCESS);
	EXPECT_EQ(mode_of(folder + "/cookies.ini"), 0600);
}

TEST_F(ConfigFilesTest, AMissingCookieStoreIsCreatedOwnerOnly)
{
	ConfigFile cookies;
	ASSERT_TRUE(open_private_config_file(cookies, "VeltoCast/Cache/cookies.ini"));
	EXPECT_EQ(mode_of(config("VeltoCast/Cache")), 0700);
	EXPECT_EQ(mode_of(config("VeltoCast/Cache/cookies.ini")), 0600);
}

TEST_F(ConfigFilesTest, APathTooLongForTheBufferLeavesTheOpenFileAlone)
{
	ASSERT_TRUE(QDir().mkpath(config("VeltoCast")));
	ConfigFile file;
	ASSERT_TRUE(open_config_file(file, "VeltoCast/global.bak"));
	config_t *before = file;
	config_set_string(file, "Basic", "SceneCollection", "kept");

	const std::string tooLong = "VeltoCast/" + std::string(600, 'x') + ".ini";
	EXPECT_FALSE(open_config_file(file, tooLong.c_str()));
	EXPECT_EQ(static_cast<config_t *>(file), before);
	EXPECT_STREQ(config_get_string(file, "Basic", "SceneCollection"), "kept");
}

TEST_F(ConfigFilesTest, ClearingAFolderEmptiesItAndKeepsIt)
{
	const QString folder = config("VeltoCast/plugin_config");
	ASSERT_TRUE(vto::test::writeFile(folder + "/a.json", "{}"));
	ASSERT_TRUE(vto::test::writeFile(folder + "/.hidden", "x"));
	ASSERT_TRUE(vto::test::writeFile(folder + "/sub/deeper/b.json", "{}"));

	clear_config_directory("VeltoCast/plugin_config");
	EXPECT_TRUE(QFileInfo(folder).isDir());
	EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
	EXPECT_FALSE(
		vto::test::findMessage(vto::test::journalRecords(), "remove config[VeltoCast/plugin_config] successed.")
			.is_null());
}

TEST_F(ConfigFilesTest, ClearingAFileRemovesItAndAMissingOneIsNoError)
{
	const QString file = config("VeltoCast/user/kakao.png");
	ASSERT_TRUE(vto::test::writeFile(file, "png"));
	clear_config_directory("VeltoCast/user/kakao.png");
	EXPECT_FALSE(QFile::exists(file));

	clear_config_directory("VeltoCast/user/none.png");
	EXPECT_FALSE(
		vto::test::findMessage(vto::test::journalRecords(), "remove config[VeltoCast/user/none.png] successed.")
			.is_null());
}

TEST_F(ConfigFilesTest, ClearUserConfigsEmptiesTheListedPathsAndPutsTheLauncherBackupBack)
{
	ASSERT_TRUE(vto::test::writeFile(config("VeltoCast/global.ini"), "[General]\nLanguage=ko-KR\n"));
	ASSERT_TRUE(vto::test::writeFile(config("VeltoCast/global.bak"), "[LauncherConfig]\nDontShow=true\n"));
	ASSERT_TRUE(vto::test::writeFile(config("VeltoCast/Cache/cookies.ini"), "secret"));
	ASSERT_TRUE(vto::test::writeFile(config("VeltoCast/user/config.ini"), "x"));
	ASSERT_TRUE(vto::test::writeFile(config("VeltoCast/basic/profiles/p/basic.ini"), "kept"));
	ASSERT_TRUE(vto::test::writeFile(config("VeltoCast/user/cache/thumbs/a.png"), "png"));
	ASSERT_TRUE(vto::test::writeFile(config("VeltoCast/user/gcc.json"), "{}"));
	ASSERT_TRUE(vto::test::writeFile(config("VeltoCast/user/token.dat"), "kept"));
	ASSERT_FALSE(QFileInfo::exists(config("VeltoCast/torvu_shopping")));

	VTOBasic::clearUserConfigs();
	EXPECT_TRUE(QDir(config("VeltoCast/user/cache")).exists()) << "the folder itself stays";
	EXPECT_TRUE(
		QDir(config("VeltoCast/user/cache")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
	EXPECT_FALSE(QFile::exists(config("VeltoCast/user/gcc.json")));
	EXPECT_TRUE(QFile::exists(config("VeltoCast/user/token.dat"))) << "only the listed paths go";
	const auto records = vto::test::journalRecords();
	EXPECT_FALSE(vto::test::findMessage(records, "user info expired, clear user configs").is_null());
	EXPECT_FALSE(vto::test::findMessage(records, "remove config[VeltoCast/torvu_shopping] successed.").is_null());
	EXPECT_EQ(vto::test::readFile(config("VeltoCast/global.ini")), "[LauncherConfig]\nDontShow=true\n");
	EXPECT_FALSE(QFile::exists(config("VeltoCast/global.bak")));
	EXPECT_FALSE(QFile::exists(config("VeltoCast/Cache/cookies.ini")));
	EXPECT_FALSE(QFile::exists(config("VeltoCast/user/config.ini")));
	EXPECT_TRUE(QFile::exists(config("VeltoCast/basic/profiles/p/basic.ini")));

	// Without a backup the settings just go.
	ASSERT_TRUE(vto::test::writeFile(config("VeltoCast/global.ini"), "[General]\nLanguage=ko-KR\n"));
	VTOBasic::clearUserConfigs();
	EXPECT_FALSE(QFile::exists(config("VeltoCast/global.ini")));
}

struct PictureCase {
	const char *name;
	const char *authType;
	bool removed;
};

void PrintTo(const PictureCase &c, std::ostream *os)
{
	*os << c.name;
}

class UserPictureTest : public ConfigFilesTest, public testing::WithParamInterface<PictureCase> {};

TEST_P(UserPictureTest, OnlyAPlainLoginTypeNamesThePictureToRemove)
{
	const PictureCase &c = GetParam();
	// There once the studio has run; ".." is resolved through it.
	ASSERT_TRUE(QDir().mkpath(config("VeltoCast/user")));
	// The file the login type would name once the path is resolved.
	const QString target = QDir::cleanPath(config("VeltoCast/user") + "/" + c.authType + ".png");
	ASSERT_TRUE(vto::test::writeFile(target, "png"));

	clear_user_picture(QString::fromUtf8(c.authType));
	EXPECT_EQ(QFile::exists(target), !c.removed) << target.toStdString();
	const auto refused = vto::test::findMessage(vto::test::journalRecords(),
						    "user picture not removed: the login type is not a plain name");
	EXPECT_EQ(refused.is_null(), c.removed);
}

INSTANTIATE_TEST_SUITE_P(LoginTypes, UserPictureTest,
			 testing::Values(PictureCase{"plain", "kakao", true},
					 PictureCase{"beside_the_user_folder", "../global", false},
					 PictureCase{"outside_the_configuration", "../../../outside", false},
					 PictureCase{"in_a_sub_folder", "cache/kakao", false}),
			 [](const testing::TestParamInfo<PictureCase> &info) { return std::string(info.param.name); });

} // namespace
