// The General page of the settings dialog over a real main window: the
// values it loads from global.ini and basic.ini, the update channels and
// the multiview layouts, what construction removes or hides, the scene
// display method's tips and the automatic replay-buffer boxes.

#include "settings-dialog-fixture.hpp"

#include "config-paths.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "obs-app.hpp"
#include "scene/VTOSceneDataManager.h"

#include <harness/test-env.h>

#include <libbasekit/basekit.h>

#include <util/bmem.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTranslator>

#include <chrono>
#include <string>
#include <vector>

namespace {

using settings_dialog_test::SettingsDialogTest;

// The branch list is read once a run; a test that writes its own file lets
// the application read it again.
struct GenBranchListAccess : OBSApp {
	// Naming the member through the derived struct is what grants access to it, and the result is
	// a plain pointer to a member of OBSApp. It can therefore be applied with .* to the running
	// application, and no GenBranchListAccess object is ever made.
	static constexpr bool OBSApp::*read = &GenBranchListAccess::branchListRead;
	static constexpr std::string OBSApp::*locale = &GenBranchListAccess::localeTag;
};

// Languages in an order their names do not sort in.
constexpr const char *gen_locale_ini = "[zu-ZA]\nName=Zulu\n\n[de-DE]\nName=Deutsch\n\n[en-US]\nName=English\n";

// Has to follow each change of the branches file: SetUp calls it after writing the file and
// TearDown after removing it. Without the call, the next dialog would show the list the
// application already holds.
void gen_reread_branches()
{
	settings_dialog_test::settingsApp().*GenBranchListAccess::read = false;
}

// Branches as the updater's file lists them; only those for "windows" are
// offered.
constexpr const char *gen_branches_json = R"([
  {"name": "beta", "display_name": "Beta", "description": "Early", "enabled": true, "visible": true,
   "windows": true},
  {"name": "nightly", "display_name": "Nightly", "description": "Daily", "enabled": true, "visible": false,
   "windows": true},
  {"name": "old", "display_name": "Old", "description": "Gone", "enabled": false, "visible": true,
   "windows": true}
])";

// Answers the dialog's own texts with a mark, so a test can tell which key
// a text came from.
class GenMarkingTranslator : public QTranslator {
public:
	// No file is loaded into this translator, so the base class would report it as empty, and Qt
	// asks this when a translator is installed.
	bool isEmpty() const override { return false; }
	// Returns a null string for a text it does not mark, which makes Qt go on to the next
	// translator and, in the end, to the source text. "Setting.Scene.Display.Text.View" in the
	// dialog's context becomes "T:Setting.Scene.Display.Text.View".
	QString translate(const char *context, const char *source, const char *, int) const override
	{
		if (QByteArray(context) != "OBSBasicSettings" || !QByteArray(source).startsWith("Setting.Scene"))
			return {};
		return QStringLiteral("T:") + QString::fromUtf8(source);
	}
};

// Gives each test a known branches file, language list and running locale before it builds a
// dialog, since the dialog loads its values while it is constructed. Global values go through the
// setGlobal helpers, which note the key so that TearDown can take it out again.
class GeneralLoadTest : public SettingsDialogTest {
protected:
	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		// A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
		// for here. In that case global stays null, which TearDown checks.
		if (HasFatalFailure())
			return;
		global = settings_dialog_test::settingsApp().GlobalConfig();
		ASSERT_NE(global, nullptr);
		char *path = get_config_path_alloc("VeltoCast/updates/branches.json");
		ASSERT_NE(path, nullptr);
		branchesFile = QString::fromUtf8(path);
		// The path comes from libobs' allocator, so bfree has to release it; the QString above
		// already holds a copy.
		bfree(path);
		ASSERT_TRUE(vto::test::writeFile(branchesFile, gen_branches_json));
		gen_reread_branches();
		QCoreApplication::installTranslator(&translator);

		// The languages are read from "<program folder>/../../data".
		const QString root = vto::test::makeTempDir(QStringLiteral("program"));
		// With the program folder set to root/bin/64bit below, "../../data" leads to root/data,
		// where this file lies.
		ASSERT_TRUE(
			vto::test::writeFile(root + QStringLiteral("/data/velto-studio/locale.ini"), gen_locale_ini));
		// The folder stays empty but must exist: the file system resolves ".." only through
		// folders that are there.
		ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/bin/64bit")));
		vto_set_app_dir_override(root + QStringLiteral("/bin/64bit"));
		OBSApp &app = settings_dialog_test::settingsApp();
		savedLocale = app.*GenBranchListAccess::locale;
		// "de-DE" is second in the file but first by name, so selecting it at index 0 shows that
		// the list was sorted before the running language was looked up.
		app.*GenBranchListAccess::locale = "de-DE";
	}

	// GoogleTest runs this even after a fatal failure in SetUp, so it has to cope with a setup
	// that stopped half way.
	void TearDown() override
	{
		QCoreApplication::removeTranslator(&translator);
		vto_set_app_dir_override(QString());
		settings_dialog_test::settingsApp().*GenBranchListAccess::locale = savedLocale;
		if (global) {
			// A key set in several rounds of a test is noted several times; the first removal
			// takes the value out and the later ones find nothing.
			for (const auto &[section, key] : written)
				config_remove_value(global, section.c_str(), key.c_str());
		}
		QFile::remove(branchesFile);
		gen_reread_branches();
		// The base class comes last, because the steps above still use the application and its
		// configuration.
		SettingsDialogTest::TearDown();
	}

	// A global value for this test only.
	void setGlobal(const char *section, const char *key, bool value)
	{
		config_set_bool(global, section, key, value);
		written.emplace_back(section, key);
	}
	void setGlobal(const char *section, const char *key, const char *value)
	{
		config_set_string(global, section, key, value);
		written.emplace_back(section, key);
	}
	// The bool and int64_t overloads rank equally for a plain int, so callers pass an int64_t
	// explicitly to avoid an ambiguous call.
	void setGlobal(const char *section, const char *key, int64_t value)
	{
		config_set_int(global, section, key, value);
		written.emplace_back(section, key);
	}

	// Has a name of its own because a double converts equally well to bool and to int64_t, which
	// would make a call to setGlobal ambiguous.
	void setGlobalDouble(const char *section, const char *key, double value)
	{
		config_set_double(global, section, key, value);
		written.emplace_back(section, key);
	}

	// Owned by the application; the fixture only borrows it.
	config_t *global = nullptr;
	QString branchesFile;
	std::string savedLocale;
	GenMarkingTranslator translator;
	// Section and key of each global value the test has set, in the order of the calls and with
	// repeats.
	std::vector<std::pair<std::string, std::string>> written;
};

// Gives one entry for each item in list order, with an empty string for an item without data, so
// comparing with an expected list checks count, order and values at once.
QStringList gen_item_data(const QComboBox *box)
{
	QStringList data;
	for (int i = 0; i < box->count(); ++i)
		data << box->itemData(i).toString();
	return data;
}

// Reads the flags from the standard item model and answers false for any other kind of model. The
// index must be one of the box's items, as the model returns null for a row it does not have.
bool gen_item_selectable(const QComboBox *box, int index)
{
	const auto *model = qobject_cast<const QStandardItemModel *>(box->model());
	return model && (model->item(index)->flags() & Qt::ItemIsEnabled) &&
	       (model->item(index)->flags() & Qt::ItemIsSelectable);
}

// "stable" comes first although the file does not name it. "old" is disabled but visible, so it is
// listed in each case, while "nightly" is invisible and appears only when it is the configured
// branch. A configured name the file lacks, such as "gone-branch", falls back to "stable".
TEST_F(GeneralLoadTest, UpdateChannelsShowTheConfiguredBranch)
{
	struct Case {
		const char *configured; // null: not set
		QStringList listed;
		const char *selected;
	};
	const Case cases[] = {
		// Invisible, but configured: listed.
		{"nightly", {"stable", "beta", "nightly", "old"}, "nightly"},
		{"beta", {"stable", "beta", "old"}, "beta"},
		{"gone-branch", {"stable", "beta", "old"}, "stable"},
		{"", {"stable", "beta", "old"}, "stable"},
		{nullptr, {"stable", "beta", "old"}, "stable"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.configured ? c.configured : "(unset)");
		// The cases share one configuration, so the unset case has to remove the value the case
		// before it left behind.
		if (c.configured)
			setGlobal("General", "UpdateBranch", c.configured);
		else
			config_remove_value(global, "General", "UpdateBranch");
		auto dialog = makeDialog();
		QComboBox *box = dialog->form()->updateChannelBox;
		EXPECT_EQ(gen_item_data(box), c.listed);
		EXPECT_EQ(box->currentData().toString(), QString::fromLatin1(c.selected));
		// Filling the box and selecting the branch must not count as a change made by the user.
		EXPECT_FALSE(dialog->generalChanged);

		// Loading again after a discard lists every channel once.
		dialog->LoadGeneralSettings();
		EXPECT_EQ(gen_item_data(box), c.listed);
	}
}

TEST_F(GeneralLoadTest, ChannelTextsMarkTheDefaultAndTheDisabledBranch)
{
	auto dialog = makeDialog();
	QComboBox *box = dialog->form()->updateChannelBox;
	// The checks below address items by position, so the order is settled first.
	ASSERT_EQ(gen_item_data(box), (QStringList{"stable", "beta", "old"}));
	// No locale texts are loaded here: a missing text shows its key.
	const QString defaultMark = QStringLiteral("Basic.Settings.General.UpdateChannelDefault");
	const QString disabledMark = QStringLiteral("Basic.Settings.General.UpdateChannelDisabled");
	// An item reads as name, " - " and description. For "stable" both parts are empty here, which
	// leaves the bare separator before the mark.
	EXPECT_EQ(box->itemText(0), QStringLiteral(" - ") + QLatin1Char(' ') + defaultMark);
	EXPECT_EQ(box->itemText(1), QStringLiteral("Beta - Early"));
	// The mark for a disabled branch goes before the name, while the default mark goes after the
	// text.
	EXPECT_EQ(box->itemText(2), disabledMark + QStringLiteral(" Old - Gone"));

	EXPECT_TRUE(gen_item_selectable(box, 0));
	EXPECT_TRUE(gen_item_selectable(box, 1));
	EXPECT_FALSE(gen_item_selectable(box, 2)) << "a disabled branch cannot be chosen";
}

TEST_F(GeneralLoadTest, MultiviewLayoutsInTheirOrderSelectByValue)
{
	// The layout value at each position of the list. 5 and 4 stand in swapped places, so value 5
	// is at index 4 and value 4 at index 5.
	const int values[] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9};
	// 5 and 4 would select the wrong item if the stored value were taken as an index; 9 and 0 are
	// the two ends of the list.
	for (int stored : {5, 4, 9, 0}) {
		SCOPED_TRACE(stored);
		setGlobal("BasicWindow", "MultiviewLayout", int64_t(stored));
		auto dialog = makeDialog();
		QComboBox *box = dialog->form()->multiviewLayout;
		ASSERT_EQ(box->count(), 10);
		for (int i = 0; i < 10; ++i)
			EXPECT_EQ(box->itemData(i).toInt(), values[i]) << "item " << i;
		EXPECT_EQ(box->currentData().toInt(), stored);
		if (stored == 5) {
			EXPECT_EQ(box->currentIndex(), 4) << "the 18-scene layout sits fifth";
			EXPECT_EQ(box->currentText(),
				  lookup_text("Basic.Settings.General.MultiviewLayout.Horizontal.18Scene.Top"));
		}
		// The box is filled again, so the load has to clear the old items or the count would
		// double to 20.
		dialog->LoadGeneralSettings();
		EXPECT_EQ(box->count(), 10);
	}
}

// Each box shows its key, whichever way the key is stored.
TEST_F(GeneralLoadTest, BoxesShowTheirStoredKeys)
{
	struct Key {
		const char *control;
		const char *section;
		const char *key;
	};
	const Key keys[] = {
		{"enableAutoUpdates", "General", "EnableAutoUpdates"},
		{"watermarkCheckBox", "General", "Watermark"},
		{"recordWhenStreaming", "BasicWindow", "RecordWhenStreaming"},
		{"keepRecordStreamStops", "BasicWindow", "KeepRecordingWhenStreamStops"},
		{"replayWhileStreaming", "BasicWindow", "ReplayBufferWhileStreaming"},
		{"keepReplayStreamStops", "BasicWindow", "KeepReplayBufferStreamStops"},
		{"systemTrayEnabled", "BasicWindow", "SysTrayEnabled"},
		{"systemTrayWhenStarted", "BasicWindow", "SysTrayWhenStarted"},
		{"systemTrayAlways", "BasicWindow", "SysTrayMinimizeToTray"},
		{"saveProjectors", "BasicWindow", "SaveProjectors"},
		{"closeProjectors", "BasicWindow", "CloseExistingProjectors"},
		{"snappingEnabled", "BasicWindow", "SnappingEnabled"},
		{"screenSnapping", "BasicWindow", "ScreenSnapping"},
		{"centerSnapping", "BasicWindow", "CenterSnapping"},
		{"sourceSnapping", "BasicWindow", "SourceSnapping"},
		{"warnBeforeStreamStart", "BasicWindow", "WarnBeforeStartingStream"},
		{"previewSpacingHelpers", "BasicWindow", "SpacingHelpersEnabled"},
		{"warnBeforeStreamStop", "BasicWindow", "WarnBeforeStoppingStream"},
		{"warnBeforeRecordStop", "BasicWindow", "WarnBeforeStoppingRecord"},
		{"hideProjectorCursor", "BasicWindow", "HideProjectorCursor"},
		{"projectorAlwaysOnTop", "BasicWindow", "ProjectorAlwaysOnTop"},
		{"overflowHide", "BasicWindow", "OverflowHidden"},
		{"overflowAlwaysVisible", "BasicWindow", "OverflowAlwaysVisible"},
		{"overflowSelectionHide", "BasicWindow", "OverflowSelectionHidden"},
		{"previewSafeAreas", "BasicWindow", "ShowSafeAreas"},
		{"automaticSearch", "General", "AutomaticCollectionSearch"},
		{"doubleClickSwitch", "BasicWindow", "TransitionOnDoubleClick"},
		{"studioPortraitLayout", "BasicWindow", "StudioPortraitLayout"},
		{"prevProgLabelToggle", "BasicWindow", "StudioModeLabels"},
		{"multiviewMouseSwitch", "BasicWindow", "MultiviewMouseSwitch"},
		{"multiviewDrawNames", "BasicWindow", "MultiviewDrawNames"},
		{"multiviewDrawAreas", "BasicWindow", "MultiviewDrawAreas"},
	};
	// Two rounds with opposite values, so no box can pass by its default.
	for (const bool first : {true, false}) {
		SCOPED_TRACE(first ? "alternating from true" : "alternating from false");
		bool value = first;
		// Neighbouring keys get opposite values, so a box that reads the key next to its own fails
		// too.
		for (const Key &k : keys) {
			setGlobal(k.section, k.key, value);
			value = !value;
		}
		// This one is kept in the profile, not in the global configuration, and so is set and
		// checked apart from the table.
		config_set_bool(profile, "General", "OpenStatsOnStartup", first);
		setGlobalDouble("BasicWindow", "SnapDistance", first ? 7.5 : 42.0);

		auto dialog = makeDialog();
		// The second walk over the table has to restart from the same value to arrive at what was
		// stored for each key.
		value = first;
		for (const Key &k : keys) {
			// The box is looked up by its object name, so the control names in the table must
			// match those in the form.
			auto *box = dialog->content()->findChild<QCheckBox *>(QString::fromLatin1(k.control));
			ASSERT_NE(box, nullptr) << k.control;
			EXPECT_EQ(box->isChecked(), value) << k.control;
			value = !value;
		}
		EXPECT_EQ(dialog->form()->openStatsOnStartup->isChecked(), first);
		EXPECT_DOUBLE_EQ(dialog->form()->snapDistance->value(), first ? 7.5 : 42.0);
		// Setting the boxes during the load emits their signals, yet neither the page mark nor the
		// Apply button may react.
		EXPECT_FALSE(dialog->generalChanged);
		EXPECT_FALSE(dialog->applyButton()->isEnabled());
	}
}

TEST_F(GeneralLoadTest, LanguagesAreSortedByNameWithTheRunningOneSelected)
{
	auto dialog = makeDialog();
	QComboBox *box = dialog->form()->language;
	EXPECT_EQ(gen_item_data(box), (QStringList{"de-DE", "en-US", "zu-ZA"}));
	EXPECT_EQ(box->itemText(0), QStringLiteral("Deutsch"));
	EXPECT_EQ(box->itemText(2), QStringLiteral("Zulu"));
	EXPECT_EQ(box->currentData().toString(), QStringLiteral("de-DE"));
	// The pair holds the language tag first and the name shown second.
	EXPECT_EQ(dialog->currentLocale, (std::pair<std::string, std::string>{"de-DE", "Deutsch"}));
	EXPECT_EQ(dialog->languageIndexAtLoad, 0);
	// No output uses libobs video here: the language can change.
	EXPECT_TRUE(box->isEnabled());

	dialog->LoadGeneralSettings();
	EXPECT_EQ(box->count(), 3);
	EXPECT_FALSE(dialog->generalChanged);
}

TEST_F(GeneralLoadTest, ConstructionRemovesAndHidesWhatThisSystemDoesNotOffer)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// The pointer in the form is null after the removal, so code that uses this box has to check
	// it first.
	EXPECT_EQ(ui->hideOBSFromCapture, nullptr);
	EXPECT_EQ(dialog->content()->findChild<QCheckBox *>(QStringLiteral("hideOBSFromCapture")), nullptr);

	for (QWidget *hidden : std::initializer_list<QWidget *>{
		     ui->openStatsOnStartup, ui->updateSettingsGroupBox, ui->warnBeforeStreamStart,
		     ui->warnBeforeStreamStop, ui->warnBeforeRecordStop, ui->groupBox_19, ui->waterMarkGroupBox}) {
		SCOPED_TRACE(hidden->objectName().toStdString());
		// isHidden reports an explicit hide, so it tells these widgets from the others even though
		// the dialog itself was never shown.
		EXPECT_TRUE(hidden->isHidden());
	}
	// The hidden rows are out of their layouts; the rows after them move up.
	int row = -1;
	QFormLayout::ItemRole role;
	// An index of -1 means the layout no longer holds the item; hiding a widget alone would leave
	// its row in place.
	EXPECT_EQ(ui->formLayout_32->indexOf(ui->verticalLayout_32), -1);
	EXPECT_EQ(ui->formLayout_32->rowCount(), 2);
	ui->formLayout_32->getLayoutPosition(ui->verticalLayout_43, &row, &role);
	EXPECT_EQ(row, 1);
	// The casts give the list one common element type, since the boxes are accessed as plain
	// widgets here.
	for (QWidget *box :
	     {static_cast<QWidget *>(ui->warnBeforeStreamStart), static_cast<QWidget *>(ui->warnBeforeStreamStop),
	      static_cast<QWidget *>(ui->warnBeforeRecordStop)})
		EXPECT_EQ(ui->formLayout_2->indexOf(box), -1);
	ui->formLayout_2->getWidgetPosition(ui->recordWhenStreaming, &row, &role);
	EXPECT_EQ(row, 0);

	// The page's labels share one column width.
	for (QLabel *label : {ui->label, ui->label_9, ui->label_10, ui->label_64}) {
		SCOPED_TRACE(label->objectName().toStdString());
		EXPECT_EQ(label->styleSheet(), QStringLiteral("min-width:133px;"));
		EXPECT_TRUE(label->wordWrap());
		EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
	}
	EXPECT_EQ(ui->snappingEnabled->accessibleName(), lookup_text("Basic.Settings.General.Snapping"));
	EXPECT_EQ(ui->systemTrayEnabled->accessibleName(), lookup_text("Basic.Settings.General.SysTray"));
	// Hooked for change tracking, and unchanged after construction.
	EXPECT_EQ(ui->snapDistance->property("changed"), QVariant(false));
	EXPECT_EQ(ui->watermarkCheckBox->property("changed"), QVariant(false));
}

TEST_F(GeneralLoadTest, SceneDisplayMethodShowsTheTipOfTheSelectedView)
{
	struct Case {
		int64_t stored; // -1: not set
		int selected;
	};
	// Outside 0 to 2 counts as not set; with ten scenes or fewer that is
	// the real-time view.
	const Case cases[] = {{2, 2}, {1, 1}, {0, 0}, {7, 0}, {-1, 0}};
	const char *tips[] = {"Setting.Scene.Display.Realtime.Tips", "Setting.Scene.Display.Thumbnail.Tips",
			      "Setting.Scene.Display.Text.Tips"};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored);
		if (c.stored >= 0)
			setGlobal("BasicWindow", "SceneDisplayMethod", c.stored);
		else
			config_remove_value(global, "BasicWindow", "SceneDisplayMethod");
		// Built after the value is stored, because the method is read during construction.
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		QComboBox *box = ui->sceneDisplayComboBox;
		ASSERT_EQ(box->count(), 3);
		EXPECT_EQ(box->itemText(0), QStringLiteral("T:Setting.Scene.Display.Realtime.View"));
		EXPECT_EQ(box->itemText(1), QStringLiteral("T:Setting.Scene.Display.Thumbnail.View"));
		EXPECT_EQ(box->itemText(2), QStringLiteral("T:Setting.Scene.Display.Text.View"));
		EXPECT_TRUE(gen_item_selectable(box, 0));
		EXPECT_EQ(box->currentIndex(), c.selected);
		EXPECT_EQ(ui->sceneDisplayTipsLabel->text(),
			  QStringLiteral("T:") + QString::fromLatin1(tips[c.selected]));
		EXPECT_FALSE(dialog->applyButton()->isEnabled());

		// Choosing a view shows its tip and enables Apply, marking no page.
		const int other = (c.selected + 1) % 3;
		box->setCurrentIndex(other);
		EXPECT_EQ(ui->sceneDisplayTipsLabel->text(), QStringLiteral("T:") + QString::fromLatin1(tips[other]));
		EXPECT_TRUE(dialog->applyButton()->isEnabled());
		EXPECT_FALSE(dialog->AnyChanged());

		// An index without a view leaves the tip as it is.
		dialog->OnSceneDisplayMethodIndexChanged(3);
		dialog->OnSceneDisplayMethodIndexChanged(-1);
		EXPECT_EQ(ui->sceneDisplayTipsLabel->text(), QStringLiteral("T:") + QString::fromLatin1(tips[other]));

		// Loaded again, the list holds the three views once.
		dialog->LoadGeneralSettings();
		EXPECT_EQ(box->count(), 3);
	}
}

// Starting the replay buffer with the stream can be asked only while the
// output mode shown has its replay buffer on.
TEST_F(GeneralLoadTest, ReplayBufferWhileStreamingFollowsTheShownModesBuffer)
{
	struct Case {
		int mode;
		bool simpleBuffer;
		bool advancedBuffer;
		bool whileStreaming;
		bool replayEnabled;
		bool keepEnabled;
	};
	// The first flag to count is the buffer of the mode shown: mode 0 looks at the simple one and
	// mode 1 at the advanced one. Keeping the buffer also needs the while-streaming box to be
	// checked. So {0, true, false, false} enables the first box but not the second, and {0, false,
	// true, true} disables both.
	const Case cases[] = {
		{0, true, false, true, true, true},   {0, true, false, false, true, false},
		{0, false, true, true, false, false}, {1, false, true, true, true, true},
		{1, true, false, true, false, false}, {1, false, true, false, true, false},
	};
	// One dialog serves all cases, so a box disabled by one case must also be enabled again by a
	// later one.
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << " simple " << c.simpleBuffer << " advanced "
						<< c.advancedBuffer << " while streaming " << c.whileStreaming);
		ui->outputMode->setCurrentIndex(c.mode);
		ui->simpleReplayBuf->setChecked(c.simpleBuffer);
		ui->advReplayBuf->setChecked(c.advancedBuffer);
		ui->replayWhileStreaming->setChecked(c.whileStreaming);
		// Called directly because a control set to the value it already has sends no signal.
		dialog->UpdateAutomaticReplayBufferCheckboxes();
		EXPECT_EQ(ui->replayWhileStreaming->isEnabled(), c.replayEnabled);
		EXPECT_EQ(ui->keepReplayStreamStops->isEnabled(), c.keepEnabled);
	}
}

// The watermark switch is offered to users of a cloud-B2B service only.
TEST_F(GeneralLoadTest, WatermarkGroupShowsForACloudServiceUserOnly)
{
	VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
	struct Case {
		const char *service;
		bool shown;
	};
	const Case cases[] = {{"Acme Cloud", true}, {"", false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.service);
		user->setUserInfo(QJsonObject{{"token", "gen-test-token"}, {"ZORP_service_name", c.service}});
		// Makes sure the user object took the name from the JSON before the dialog's reaction to
		// it is judged.
		ASSERT_EQ(user->getZORPServiceName(), QString::fromUtf8(c.service));
		auto dialog = makeDialog();
		EXPECT_EQ(dialog->form()->waterMarkGroupBox->isHidden(), !c.shown);
	}
	// The user object is shared, so the login is emptied for whatever runs next.
	user->clear();
}

// Past ten scenes the live previews cost too much: thumbnails by default,
// the real-time view not offered unless it was stored.
TEST_F(GeneralLoadTest, SceneDisplayMethodFollowsTheSceneCount)
{
	const struct {
		int scenes;
		int64_t stored; // -1: not set
		int selected;
		bool realtimeOffered;
	} cases[] = {{11, -1, 1, false}, {10, -1, 0, true}, {11, 7, 1, false}, {11, 0, 0, false}};
	VTOSceneDataManager *scenes = VTOSceneDataManager::instance();
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.scenes) + " scenes, stored " + std::to_string(c.stored));
		SceneEntryList entries;
		for (int i = 0; i < c.scenes; ++i)
			entries.push_back(SceneEntry{QStringLiteral("scene %1").arg(i)});
		// Only the number of entries matters, and it has to be in place before the dialog is
		// built.
		scenes->setSceneItems(entries);
		if (c.stored >= 0)
			setGlobal("BasicWindow", "SceneDisplayMethod", c.stored);
		else
			config_remove_value(global, "BasicWindow", "SceneDisplayMethod");
		auto dialog = makeDialog();
		QComboBox *box = dialog->form()->sceneDisplayComboBox;
		EXPECT_EQ(box->currentIndex(), c.selected);
		EXPECT_EQ(gen_item_selectable(box, 0), c.realtimeOffered);
	}
	// The manager is shared, so the scene count goes back to none.
	scenes->setSceneItems({});
}

// While an output uses libobs video the program's language cannot change.
TEST_F(GeneralLoadTest, LanguageIsLockedWhileAnOutputUsesVideo)
{
	window->SetScene(scene);
	window->ResetOutputs();
	ASSERT_NE(window->OutputHandler(), nullptr);
	window->StartRecording();
	// Recording does not start at once. The dialog checks for active video while it loads, so it
	// may be built only after both conditions hold; the test gives up after ten seconds.
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->RecordingActive() && obs_video_active(); },
					 std::chrono::seconds(10)));

	auto dialog = makeDialog();
	QComboBox *box = dialog->form()->language;
	EXPECT_FALSE(box->isEnabled());
	// The locked box still has to show the running language, and the index noted at load has to
	// match it.
	EXPECT_EQ(box->currentData().toString(), QStringLiteral("de-DE"));
	EXPECT_EQ(dialog->languageIndexAtLoad, box->currentIndex());
}

} // namespace
