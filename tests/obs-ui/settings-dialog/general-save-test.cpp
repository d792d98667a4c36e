// Saving the settings dialog's General page: only the controls the user
// changed reach global.ini and basic.ini, with the keys written on every
// save; the language reaches the file at once.

#include "settings-dialog-fixture.hpp"

#include "config-paths.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>

#include <libbasekit/basekit.h>

#include <util/bmem.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>

#include <map>
#include <string>

namespace {

using settings_dialog_test::SettingsDialogTest;

// Drives the settings dialog's General page and compares global.ini before and after a save. The
// fixture first points the program at a written branch list and a small program folder with two
// languages, then unsets the keys the tests expect to see appear. Each comparison takes one
// snapshot after the dialog is built and another after the save; the difference between the two
// maps is what the save wrote. TearDown unsets keys again and saves the file, because the global
// configuration object is shared with the application.
struct GsvBranchListAccess : OBSApp {
	// Naming the member through the derived struct satisfies the access check, yet the pointer has
	// type bool OBSApp::*, so it can be applied to the running application object without a cast.
	static constexpr bool OBSApp::*read = &GsvBranchListAccess::branchListRead;
};

// The test looks the entry up by its "name" value, so that string has to stay equal to the one
// passed to findData and expected in the file.
constexpr const char *gsv_branches_json =
	R"([{"name": "beta", "display_name": "Beta", "description": "Early", "enabled": true, "visible": true,
	     "windows": true}])";

// "Section/Key" -> value of an INI text as libobs writes it.
std::map<std::string, std::string> gsv_parse_ini(const QByteArray &text)
{
	// With "[BasicWindow]" followed by "SnapDistance=12.5" the map gets "BasicWindow/SnapDistance"
	// -> "12.5". A repeated key keeps its last value.
	std::map<std::string, std::string> values;
	std::string section;
	for (QByteArray line : text.split('\n')) {
		line = line.trimmed();
		if (line.startsWith('[') && line.endsWith(']')) {
			section = line.mid(1, line.size() - 2).toStdString();
			continue;
		}
		const qsizetype eq = line.indexOf('=');
		// Position 0 would mean an empty key and -1 a line without "=", so blank lines and such
		// fall through without an entry.
		if (eq > 0)
			values[section + "/" + line.left(eq).trimmed().toStdString()] = line.mid(eq + 1).toStdString();
	}
	return values;
}

class GeneralSaveTest : public SettingsDialogTest {
protected:
	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		// A fatal assertion in the base SetUp returns from that function alone; without this check
		// the code below would go on with a half-built fixture.
		if (HasFatalFailure())
			return;
		OBSApp &app = settings_dialog_test::settingsApp();
		global = app.GlobalConfig();
		ASSERT_NE(global, nullptr);
		char *path = get_config_path_alloc("VeltoCast/global.ini");
		ASSERT_NE(path, nullptr);
		globalFile = QString::fromUtf8(path);
		bfree(path);
		path = get_config_path_alloc("VeltoCast/updates/branches.json");
		ASSERT_NE(path, nullptr);
		branchesFile = QString::fromUtf8(path);
		bfree(path);
		ASSERT_TRUE(vto::test::writeFile(branchesFile, gsv_branches_json));
		// Cleared once the file is in place and again in TearDown, so the flag's state does not
		// carry over from one test to the next.
		app.*GsvBranchListAccess::read = false;
		// The language setter finds global.ini where the program keeps it.
		vto_set_config_path_builder(get_config_path);
		// The override below ends in bin/64bit while the data folder sits two levels above it, at
		// the root. Two languages are listed so that the test has another one to switch to.
		const QString root = vto::test::makeTempDir(QStringLiteral("program"));
		ASSERT_TRUE(vto::test::writeFile(root + QStringLiteral("/data/velto-studio/locale.ini"),
						 "[en-US]\nName=English\n\n[de-DE]\nName=Deutsch\n"));
		ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/bin/64bit")));
		vto_set_app_dir_override(root + QStringLiteral("/bin/64bit"));

		// Keys this test expects to appear start out unset.
		for (const char *key : {"WarnBeforeStartingStream", "WarnBeforeStoppingStream",
					"WarnBeforeStoppingRecord", "OverflowHidden", "OverflowAlwaysVisible",
					"OverflowSelectionHidden", "SnapDistance", "MultiviewLayout", "SaveProjectors"})
			config_remove_value(global, "BasicWindow", key);
		for (const char *key : {"UpdateBranch", "Language", "Watermark"})
			config_remove_value(global, "General", key);
	}

	void TearDown() override
	{
		// Null when SetUp stopped before fetching it; the configuration and the application are
		// then left alone, but the path overrides are still undone.
		if (global) {
			for (const char *key : {"WarnBeforeStartingStream", "WarnBeforeStoppingStream",
						"WarnBeforeStoppingRecord", "OverflowHidden", "OverflowAlwaysVisible",
						"OverflowSelectionHidden", "SnapDistance", "MultiviewLayout"})
				config_remove_value(global, "BasicWindow", key);
			for (const char *key : {"UpdateBranch", "Language"})
				config_remove_value(global, "General", key);
			// Unsetting changes the configuration in memory; the save carries the removal into
			// global.ini, which the tests have written.
			config_save_safe(global, "tmp", nullptr);
		}
		QFile::remove(branchesFile);
		vto_set_config_path_builder(nullptr);
		vto_set_app_dir_override(QString());
		if (global)
			settings_dialog_test::settingsApp().*GsvBranchListAccess::read = false;
		SettingsDialogTest::TearDown();
	}

	// Reads the file back instead of asking the config object, so the comparison covers what
	// really reached the disk. EXPECT is used because a fatal ASSERT cannot stand in a function
	// that returns a value.
	std::map<std::string, std::string> savedGlobal()
	{
		EXPECT_EQ(config_save_safe(global, "tmp", nullptr), CONFIG_SUCCESS);
		return gsv_parse_ini(vto::test::readFile(globalFile));
	}

	config_t *global = nullptr;
	QString globalFile;
	QString branchesFile;
};

TEST_F(GeneralSaveTest, WritesTheChangedControlsAndTheAlwaysKeys)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// Taken after the dialog is built, so anything its construction might write is not counted as
	// written by the save.
	const auto before = savedGlobal();

	// What a user changes; the language goes to the other shipped one.
	ASSERT_GE(ui->language->count(), 2);
	// Index 1 goes to 0 and any other index to 1, so the selection changes whatever language the
	// dialog opened with.
	const int language = ui->language->currentIndex() == 1 ? 0 : 1;
	const QString tag = ui->language->itemData(language).toString();
	ui->language->setCurrentIndex(language);
	const int beta = ui->updateChannelBox->findData(QStringLiteral("beta"));
	ASSERT_GE(beta, 0);
	ui->updateChannelBox->setCurrentIndex(beta);
	ui->snapDistance->setValue(12.5);
	// The file is expected to hold the item's data, 7, and not its position in the box, hence the
	// lookup by data.
	ui->multiviewLayout->setCurrentIndex(ui->multiviewLayout->findData(7));
	// Inverted from the current state rather than set to a fixed value: a box set to the state it
	// already has emits no change.
	const bool overflowHidden = !ui->overflowHide->isChecked();
	ui->overflowHide->setChecked(overflowHidden);
	const bool stats = !ui->openStatsOnStartup->isChecked();
	ui->openStatsOnStartup->setChecked(stats);
	ASSERT_TRUE(dialog->generalChanged);
	// Choosing another branch in the box does not raise this flag; it is expected to be true after
	// the save below.
	EXPECT_FALSE(dialog->updateBranchChanged);

	dialog->saveGeneralSettings();
	// The language reached global.ini before the configuration is saved.
	EXPECT_TRUE(gsv_parse_ini(vto::test::readFile(globalFile))["General/Language"] == tag.toStdString());
	EXPECT_EQ(vto_velto_get_locale(), tag);
	EXPECT_TRUE(dialog->updateBranchChanged);

	const auto after = savedGlobal();
	std::map<std::string, std::string> written;
	// Collects new keys and changed values. A key that vanished would not show up here, so the
	// loop over the old snapshot checks for that separately.
	for (const auto &[key, value] : after) {
		const auto it = before.find(key);
		if (it == before.end() || it->second != value)
			written[key] = value;
	}
	const auto text = [](bool on) { return std::string(on ? "true" : "false"); };
	const std::map<std::string, std::string> expected = {
		{"General/Language", tag.toStdString()},
		{"General/UpdateBranch", "beta"},
		{"BasicWindow/SnapDistance", "12.5"},
		{"BasicWindow/MultiviewLayout", "7"},
		// The three overflow keys go together.
		{"BasicWindow/OverflowHidden", text(overflowHidden)},
		{"BasicWindow/OverflowAlwaysVisible", text(ui->overflowAlwaysVisible->isChecked())},
		{"BasicWindow/OverflowSelectionHidden", text(ui->overflowSelectionHide->isChecked())},
		// Written on every save.
		{"BasicWindow/WarnBeforeStartingStream", text(ui->warnBeforeStreamStart->isChecked())},
		{"BasicWindow/WarnBeforeStoppingStream", text(ui->warnBeforeStreamStop->isChecked())},
		{"BasicWindow/WarnBeforeStoppingRecord", text(ui->warnBeforeRecordStop->isChecked())},
	};
	// Comparing whole maps makes an unexpected extra key fail the test just as a missing one does.
	EXPECT_EQ(written, expected);
	for (const auto &[key, value] : before)
		EXPECT_TRUE(after.count(key)) << key << " was removed";

	// The statistics window belongs to the profile.
	EXPECT_TRUE(config_has_user_value(profile, "General", "OpenStatsOnStartup"));
	EXPECT_EQ(config_get_bool(profile, "General", "OpenStatsOnStartup"), stats);
	EXPECT_FALSE(config_has_user_value(global, "General", "OpenStatsOnStartup"));
}

TEST_F(GeneralSaveTest, NothingChangedWritesOnlyTheAlwaysKeys)
{
	auto dialog = makeDialog();
	const auto before = savedGlobal();
	dialog->saveGeneralSettings();
	const auto after = savedGlobal();
	std::map<std::string, std::string> written;
	for (const auto &[key, value] : after)
		if (!before.count(key) || before.at(key) != value)
			written[key] = value;
	// The boxes show the program's defaults, which the save makes explicit.
	const auto text = [](bool on) { return std::string(on ? "true" : "false"); };
	// SetUp unset these three keys, so they are absent from the first snapshot and count as
	// written even though their values equal the defaults.
	const std::map<std::string, std::string> expected = {
		{"BasicWindow/WarnBeforeStartingStream",
		 text(config_get_default_bool(global, "BasicWindow", "WarnBeforeStartingStream"))},
		{"BasicWindow/WarnBeforeStoppingStream",
		 text(config_get_default_bool(global, "BasicWindow", "WarnBeforeStoppingStream"))},
		{"BasicWindow/WarnBeforeStoppingRecord",
		 text(config_get_default_bool(global, "BasicWindow", "WarnBeforeStoppingRecord"))},
	};
	EXPECT_EQ(written, expected);
	EXPECT_FALSE(dialog->updateBranchChanged);
	EXPECT_FALSE(config_has_user_value(profile, "General", "OpenStatsOnStartup"));
}

// The scene display method is written and handed to the main window on
// every save, marked or not.
TEST_F(GeneralSaveTest, SceneDisplayMethodIsWrittenAndApplied)
{
	// Starts from 0 so that index 2 is a real change. The key is not among those TearDown unsets,
	// so the last line of the test puts 0 back.
	config_set_int(global, "BasicWindow", "SceneDisplayMethod", 0);
	auto dialog = makeDialog();
	dialog->form()->sceneDisplayComboBox->setCurrentIndex(2);
	dialog->saveSceneDisplayMethod();
	EXPECT_EQ(config_get_int(global, "BasicWindow", "SceneDisplayMethod"), 2);
	EXPECT_EQ(window->getSceneDisplayMethod(), 2);
	config_set_int(global, "BasicWindow", "SceneDisplayMethod", 0);
}

} // namespace
