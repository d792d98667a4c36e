// global.ini: creation, migrations of older versions, start-up switches and
// the failures AppInit reports.

#include "config-paths.hpp"
#include "install-tree.hpp"
#include "launch-switches.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

using obsui_test::InstallTree;
using obsui_test::obsApp;
using vto::test::writeFile;

namespace {

// Starts the application's global configuration on prepared global.ini files and checks both the
// values in memory and the text left on disk. A test writes the file, sets launch switches if it
// needs them, calls InitGlobalConfig or the whole AppInit, and often reopens the file separately
// to see what was really saved. The application object and the launch switches are shared between
// tests, so the fixture resets the switches before and after each one.
constexpr uint32_t version(uint32_t major, uint32_t minor, uint32_t patch)
{
	// Packs major, minor and patch so that a later version is a larger number: 24.0.3 gives
	// 402653187, below 24.1.0 with 402718720. This holds while minor stays under 256 and patch
	// under 65536.
	return (major << 24) | (minor << 16) | patch;
}

QString config(const char *name)
{
	return QString::fromStdString(config_path_string(name));
}

QString globalIni()
{
	return config("VeltoCast/global.ini");
}

// The file as a later start reads it back.
ConfigFile savedGlobalIni()
{
	ConfigFile file;
	// CONFIG_OPEN_EXISTING does not create the file, so one that was never written is an error
	// here. EXPECT still lets the caller go on, with an empty object.
	EXPECT_EQ(file.Open(globalIni().toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	return file;
}

std::string text(config_t *config, const char *section, const char *key)
{
	if (!config_has_user_value(config, section, key))
		return "<none>";
	return config_get_string(config, section, key);
}

// Returns 0 when AppInit finishes and the code when it throws one; another exception type passes
// through and fails the test.
unsigned appInitCode()
{
	try {
		obsApp().AppInit();
	} catch (VTOCode::init_exception_code code) {
		return code;
	}
	return 0;
}

class GlobalConfigTest : public testing::Test {
protected:
	void SetUp() override
	{
		launch_switches::reset();
		ASSERT_TRUE(obsApp().MakeUserDirs());
	}
	void TearDown() override
	{
		launch_switches::reset();
		// Handlers in these tests capture locals by reference, and those are gone by now.
		vto::alerts::clearHandler();
	}
};

struct MigrationCase {
	const char *name;
	const char *ini; // the file before the start; null for none
	const char *pre19, *pre21, *pre23, *pre24_1;
	const char *hotkeyFocusType;
};

// gtest finds this by argument type and prints the name in place of the struct's bytes.
void PrintTo(const MigrationCase &c, std::ostream *os)
{
	*os << c.name;
}

class GlobalConfigMigrationTest : public GlobalConfigTest, public testing::WithParamInterface<MigrationCase> {};

TEST_P(GlobalConfigMigrationTest, DecidesEachKeyOnceAndSaves)
{
	const MigrationCase &c = GetParam();
	if (c.ini) {
		ASSERT_TRUE(writeFile(globalIni(), c.ini));
	}

	ASSERT_TRUE(obsApp().InitGlobalConfig());

	// Read back from disk: the decisions must survive the run.
	ConfigFile saved = savedGlobalIni();
	ASSERT_TRUE(saved);
	EXPECT_EQ(text(saved, "General", "Pre19Defaults"), c.pre19);
	EXPECT_EQ(text(saved, "General", "Pre21Defaults"), c.pre21);
	EXPECT_EQ(text(saved, "General", "Pre23Defaults"), c.pre23);
	EXPECT_EQ(text(saved, "General", "Pre24.1Defaults"), c.pre24_1);
	EXPECT_EQ(text(saved, "General", "HotkeyFocusType"), c.hotkeyFocusType);
}

// The cases keep c_str() pointers into these strings, so they live at namespace scope and must not
// change.
const std::string k_v23 =
	"[General]\nLastVersion=" + std::to_string(version(23, 0, 0)) + "\nDisableHotkeysInFocus=true\n";
const std::string k_v18 = "[General]\nLastVersion=" + std::to_string(version(18, 0, 2)) + "\n";
const std::string k_v24 =
	"[General]\nLastVersion=" + std::to_string(version(24, 0, 0)) + "\nDisableHotkeysInFocus=true\n";
const std::string k_v24_0_3 = "[General]\nLastVersion=" + std::to_string(version(24, 0, 3)) + "\n";

// A Pre key becomes true when LastVersion is set and older than its version: 18.0.2 is older than
// all four, 23.0.0 only than 24.1. LastVersion 0 counts like a new file, giving false. A key
// already in the file keeps its value, as Pre19Defaults=true does beside LastVersion=0. The case
// names become part of the test names, where gtest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	LastVersion, GlobalConfigMigrationTest,
	testing::Values(MigrationCase{"new_file", nullptr, "false", "false", "false", "false", "<none>"},
			MigrationCase{"version_zero", "[General]\nLastVersion=0\nDisableHotkeysInFocus=true\n", "false",
				      "false", "false", "false", "<none>"},
			MigrationCase{"v18", k_v18.c_str(), "true", "true", "true", "true", "<none>"},
			MigrationCase{"v23_carries_hotkey_focus", k_v23.c_str(), "false", "false", "false", "true",
				      "DisableHotkeysInFocus"},
			// 24.0 already knows the focus type: the old key is not carried.
			MigrationCase{"v24", k_v24.c_str(), "false", "false", "false", "true", "<none>"},
			MigrationCase{"v24_0_3_patch_counts", k_v24_0_3.c_str(), "false", "false", "false", "true",
				      "<none>"},
			MigrationCase{"key_already_decided",
				      "[General]\nLastVersion=0\nPre19Defaults=true\nPre23Defaults=true\n", "true",
				      "false", "true", "false", "<none>"}),
	[](const testing::TestParamInfo<MigrationCase> &info) { return std::string(info.param.name); });

TEST_F(GlobalConfigTest, NothingToMigrateLeavesTheFileUntouched)
{
	// libobs rewrites the whole file on a save, so the comment would go.
	const QByteArray before =
		"; the user's own note\n[General]\nLastVersion=" + QByteArray::number(version(27, 2, 4)) +
		"\nPre19Defaults=false\nPre21Defaults=false\nPre23Defaults=false\n"
		"Pre24.1Defaults=false\n[BasicWindow]\nMultiviewLayout=2\n";
	// 27.2.4 is newer than each migration and the four keys are present, so the start has nothing
	// to decide and the bytes must match.
	ASSERT_TRUE(writeFile(globalIni(), before));

	ASSERT_TRUE(obsApp().InitGlobalConfig());
	EXPECT_EQ(vto::test::readFile(globalIni()), before);
	EXPECT_EQ(config_get_int(obsApp().GlobalConfig(), "BasicWindow", "MultiviewLayout"), 2);
}

TEST_F(GlobalConfigTest, DefaultsApplyWithoutBeingWritten)
{
	ASSERT_TRUE(obsApp().InitGlobalConfig());
	config_t *c = obsApp().GlobalConfig();
	EXPECT_EQ(config_get_uint(c, "General", "MaxLogs"), 10u);
	EXPECT_EQ(config_get_int(c, "General", "InfoIncrement"), -1);
	EXPECT_STREQ(config_get_string(c, "General", "HotkeyFocusType"), "NeverDisableHotkeys");
	EXPECT_STREQ(config_get_string(c, "Video", "Renderer"), "Direct3D 11");
	EXPECT_DOUBLE_EQ(config_get_double(c, "BasicWindow", "SnapDistance"), 10.0);
	EXPECT_TRUE(config_get_bool(c, "BasicWindow", "PreviewProgramMode"));
	EXPECT_FALSE(config_get_bool(c, "BasicWindow", "VerticalPreviewEnabled"));
	EXPECT_TRUE(config_get_bool(c, "Audio", "DisableAudioDucking"));

	ConfigFile saved = savedGlobalIni();
	EXPECT_FALSE(config_has_user_value(saved, "General", "MaxLogs"));
	EXPECT_FALSE(config_has_user_value(saved, "Video", "Renderer"));
}

// value is compared just for converted rows; for the others the stored text itself must survive.
struct LayoutCase {
	const char *stored;
	int value;      // as an integer afterwards
	bool converted; // what SetMultiviewLayoutFromText reports
};

// Names match without regard to case, so VERTICALRIGHT is saved as 3. "2" is a number already and
// "Grid" is no known name, so both stay as written.
TEST_F(GlobalConfigTest, MultiviewLayoutTextBecomesItsNumber)
{
	const LayoutCase cases[] = {
		{"HorizontalTop", 0, true},
		{"horizontalbottom", 1, true},
		{"VerticalLeft", 2, true},
		{"VERTICALRIGHT", 3, true},
		{"2", 2, false},
		{"Grid", 0, false},
	};
	for (const LayoutCase &c : cases) {
		SCOPED_TRACE(c.stored);
		ASSERT_TRUE(writeFile(globalIni(), QByteArray("[BasicWindow]\nMultiviewLayout=") + c.stored + "\n"));
		ASSERT_TRUE(obsApp().InitGlobalConfig());
		ConfigFile saved = savedGlobalIni();
		if (c.converted)
			EXPECT_EQ(config_get_int(saved, "BasicWindow", "MultiviewLayout"), c.value);
		else
			EXPECT_EQ(text(saved, "BasicWindow", "MultiviewLayout"), c.stored);
	}
	EXPECT_FALSE(obsApp().SetMultiviewLayoutFromText(nullptr));
}

TEST_F(GlobalConfigTest, StartupSwitchesPointTheBasicKeysAtExistingOnes)
{
	ASSERT_TRUE(obsApp().MakeUserProfileDirs());
	ASSERT_TRUE(writeFile(config("VeltoCast/basic/scenes/evening_show.json"), R"({"name":"Evening Show"})"));
	ASSERT_TRUE(writeFile(config("VeltoCast/basic/profiles/studio_b/basic.ini"), "[General]\nName=Studio B\n"));
	ASSERT_TRUE(writeFile(globalIni(), "[Basic]\nSceneCollection=Old\nSceneCollectionFile=old\n"
					   "Profile=Old\nProfileDir=old\n"));

	launch_switches::starting_collection = "evening show";
	launch_switches::starting_profile = "Studio B";
	ASSERT_TRUE(obsApp().InitGlobalConfig());

	ConfigFile saved = savedGlobalIni();
	// The name is saved as the switch spells it, in lower case here, while the file key takes the
	// existing file's base name without .json.
	EXPECT_EQ(text(saved, "Basic", "SceneCollection"), "evening show");
	EXPECT_EQ(text(saved, "Basic", "SceneCollectionFile"), "evening_show");
	EXPECT_EQ(text(saved, "Basic", "Profile"), "Studio B");
	EXPECT_EQ(text(saved, "Basic", "ProfileDir"), "studio_b");
}

TEST_F(GlobalConfigTest, StartupSwitchesNamingNothingKeepTheKeys)
{
	ASSERT_TRUE(obsApp().MakeUserProfileDirs());
	ASSERT_TRUE(writeFile(globalIni(), "[Basic]\nSceneCollection=Old\nSceneCollectionFile=old\n"
					   "Profile=Old\nProfileDir=old\n"));
	// No collection or profile has this name, so the keys must stay as they were.
	launch_switches::starting_collection = "missing";
	launch_switches::starting_profile = "missing";
	ASSERT_TRUE(obsApp().InitGlobalConfig());

	config_t *c = obsApp().GlobalConfig();
	EXPECT_EQ(text(c, "Basic", "SceneCollectionFile"), "old");
	EXPECT_EQ(text(c, "Basic", "ProfileDir"), "old");
}

struct OpenFailureCase {
	const char *name;
	// A plain function pointer, so the lambdas given here cannot capture; it puts the obstacle at
	// path before the start.
	void (*prepare)(const QString &path);
	int errorCode;
};

void PrintTo(const OpenFailureCase &c, std::ostream *os)
{
	*os << c.name;
}

class GlobalConfigOpenFailureTest : public GlobalConfigTest, public testing::WithParamInterface<OpenFailureCase> {};

TEST_P(GlobalConfigOpenFailureTest, IsShownAndFailsStartUpWith0x1005)
{
	InstallTree tree;
	tree.writeLocale("en-US.ini", "Untitled=\"Untitled\"\n");
	GetParam().prepare(globalIni());

	std::optional<vto::alerts::AlertRequest> shown;
	vto::alerts::setHandler([&shown](const vto::alerts::AlertRequest &request) {
		shown = request;
		return 0;
	});

	EXPECT_EQ(appInitCode(), 0x1005u);
	ASSERT_TRUE(shown.has_value());
	EXPECT_EQ(shown->kind, "critical");
	EXPECT_EQ(shown->title, "Error");
	// The number is libobs's own result: the folder case ends in -2, the dangling link in -1.
	EXPECT_EQ(shown->message, QString("Failed to open global.ini: %1").arg(GetParam().errorCode));
	EXPECT_EQ(obsApp().GlobalConfig(), nullptr);
}

// The link's target lies in a folder that does not exist, so opening the link can neither find nor
// create global.ini.
INSTANTIATE_TEST_SUITE_P(
	Files, GlobalConfigOpenFailureTest,
	testing::Values(
		// libobs would abort parsing a folder; it must be a plain failure.
		OpenFailureCase{"folder_in_its_place", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
				CONFIG_ERROR},
		OpenFailureCase{
			"link_into_a_missing_folder",
			[](const QString &path) { ASSERT_TRUE(QFile::link(path + ".missing/global.ini", path)); },
			CONFIG_FILENOTFOUND}),
	[](const testing::TestParamInfo<OpenFailureCase> &info) { return std::string(info.param.name); });

TEST_F(GlobalConfigTest, UnwritableConfigFolderFailsBeforeTheFileWith0x100C)
{
	InstallTree tree;
	tree.writeLocale("en-US.ini", "Untitled=\"Untitled\"\n");
	ASSERT_TRUE(QDir(config("VeltoCast")).removeRecursively());
	// A plain file now has the folder's name, so the directories cannot be made and AppInit stops
	// before it opens global.ini.
	ASSERT_TRUE(writeFile(config("VeltoCast"), "not a folder"));

	bool alerted = false;
	vto::alerts::setHandler([&alerted](const vto::alerts::AlertRequest &) {
		alerted = true;
		return 0;
	});
	EXPECT_EQ(appInitCode(), 0x100Cu);
	EXPECT_FALSE(alerted);
}

TEST_F(GlobalConfigTest, AppInitFillsTheBasicKeysWithTheTranslatedUntitled)
{
	InstallTree tree;
	tree.writeLocale("en-US.ini", "Untitled=\"Nameless\"\n");
	// The profile pair is given and the collection pair is not, so one start shows both keeping
	// and filling.
	ASSERT_TRUE(writeFile(globalIni(), "[Basic]\nProfile=Mine\nProfileDir=mine\n"));

	ASSERT_EQ(appInitCode(), 0u);
	config_t *c = obsApp().GlobalConfig();
	EXPECT_EQ(text(c, "Basic", "Profile"), "Mine");
	EXPECT_EQ(text(c, "Basic", "ProfileDir"), "mine");
	// The text comes from the locale file above, which says Nameless, so an untranslated Untitled
	// would show up here.
	EXPECT_EQ(text(c, "Basic", "SceneCollection"), "Nameless");
	EXPECT_EQ(text(c, "Basic", "SceneCollectionFile"), "Nameless");
	EXPECT_TRUE(config_get_bool(c, "Basic", "ConfigOnNewProfile"));

	// Filled in memory only; the next save keeps them.
	ConfigFile saved = savedGlobalIni();
	EXPECT_EQ(text(saved, "Basic", "SceneCollection"), "<none>");
}

} // namespace
