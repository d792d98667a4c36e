// The General page of the settings dialog: its construction steps, loading
// and saving, the update channels, the languages and the scene display
// method.

#include "app-access.hpp"
#include "window-basic-settings.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "scene-order.hpp"
#include "studio-window.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"
#include "window-projector.hpp"

#include <libbasekit/basekit.h>

#include <util/config-file.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWindow>

#include <algorithm>

namespace {

constexpr const char *gen_module = "setting";

// The multiview layouts in the order they are offered: the 18-scene layout
// comes before the extended one although its value is higher.
constexpr std::pair<int, const char *> gen_multiview_layouts[] = {
	{0, "Basic.Settings.General.MultiviewLayout.Horizontal.Top"},
	{1, "Basic.Settings.General.MultiviewLayout.Horizontal.Bottom"},
	{2, "Basic.Settings.General.MultiviewLayout.Vertical.Left"},
	{3, "Basic.Settings.General.MultiviewLayout.Vertical.Right"},
	{5, "Basic.Settings.General.MultiviewLayout.Horizontal.18Scene.Top"},
	{4, "Basic.Settings.General.MultiviewLayout.Horizontal.Extended.Top"},
	{6, "Basic.Settings.General.MultiviewLayout.4Scene"},
	{7, "Basic.Settings.General.MultiviewLayout.9Scene"},
	{8, "Basic.Settings.General.MultiviewLayout.16Scene"},
	{9, "Basic.Settings.General.MultiviewLayout.25Scene"},
};

// The position in this list is the value stored as SceneDisplayMethod. Reordering the entries
// would change the meaning of saved settings.
constexpr const char *gen_scene_display_views[] = {
	"Setting.Scene.Display.Realtime.View",
	"Setting.Scene.Display.Thumbnail.View",
	"Setting.Scene.Display.Text.View",
};

// Runs parallel to gen_scene_display_views: the tip at an index explains the view at the same
// index.
constexpr const char *gen_scene_display_tips[] = {
	"Setting.Scene.Display.Realtime.Tips",
	"Setting.Scene.Display.Thumbnail.Tips",
	"Setting.Scene.Display.Text.Tips",
};

// The real-time view is too heavy above this many scenes.
constexpr int gen_realtime_scene_limit = 10;

// A null control, or one that never got the property, counts as unchanged.
bool gen_changed(const QObject *control)
{
	return control && control->property("changed").toBool();
}

// Looks the key up in Qt's translations under the dialog's context, unlike lookup_text. A key
// without a translation comes back as it is.
QString gen_settings_text(const char *key)
{
	return QCoreApplication::translate("OBSBasicSettings", key);
}

// A flag-role value of 0 leaves an item neither enabled nor selectable.
void gen_disable_item(QComboBox *box, int index)
{
	// This is the role under which the combo box's standard model keeps the item flags. It stops
	// the user from picking the item; setCurrentIndex can still select it.
	box->setItemData(index, 0, Qt::UserRole - 1);
}

// Takes a row out of a form layout; its items are kept alive by the caller
// so that the form's pointers to them stay valid.
void gen_take_row(QFormLayout *form, QObject *inRow, std::vector<std::unique_ptr<QLayoutItem>> &kept)
{
	// A missing form or row object is ignored. So is a row already taken, because its position is
	// no longer found and the row number stays negative.
	if (!form || !inRow)
		return;
	int row = -1;
	QFormLayout::ItemRole role;
	if (auto *widget = qobject_cast<QWidget *>(inRow))
		form->getWidgetPosition(widget, &row, &role);
	else if (auto *layout = qobject_cast<QLayout *>(inRow))
		form->getLayoutPosition(layout, &row, &role);
	if (row < 0)
		return;
	// takeRow deletes neither the items nor their widgets, and ownership of the items passes to
	// the caller.
	const QFormLayout::TakeRowResult taken = form->takeRow(row);
	if (taken.labelItem)
		kept.emplace_back(taken.labelItem);
	if (taken.fieldItem)
		kept.emplace_back(taken.fieldItem);
}

} // namespace

// Runs before the page is loaded: LoadGeneralSettings and saveGeneralSettings test the pointer
// cleared here to decide whether the capture option exists.
void OBSBasicSettings::SetUpGeneralPage()
{
	if (OBSApp *app = App(); app && app->IsUpdaterDisabled())
		ui->updateSettingsGroupBox->hide();

	// Window hiding from capture needs a system this build is never for.
	delete ui->hideOBSFromCapture;
	// Deleting the widget does not reset the pointer, and the later checks depend on it being
	// null.
	ui->hideOBSFromCapture = nullptr;

	// Events for the page's contents now pass through this dialog's eventFilter first.
	ui->scrollAreaWidgetContents_2->installEventFilter(this);
}

// Reduces the page to the options on offer. The hidden controls stay alive, so loading and saving
// can still read and write them.
void OBSBasicSettings::adjustGeneralPageLayout()
{
	ui->openStatsOnStartup->hide();
	gen_take_row(ui->formLayout_32, ui->verticalLayout_32, generalTakenRows);
	if (ui->updateSettingsGroupBox)
		ui->updateSettingsGroupBox->hide();

	// The watermark options are shown when the login information names a service.
	ui->waterMarkGroupBox->setVisible(!VTOLoginUserInfo::instance()->getZORPServiceName().isEmpty());

	for (QCheckBox *box : {ui->warnBeforeStreamStart, ui->warnBeforeStreamStop, ui->warnBeforeRecordStop}) {
		// Hidden as well as taken out: a widget that leaves a layout keeps its parent and would
		// still be drawn at its last position.
		box->hide();
		gen_take_row(ui->formLayout_2, box, generalTakenRows);
	}
	ui->groupBox_19->hide();
}

// Lists the locales with the name as text and the tag as data, and remembers the running one in
// currentLocale. If no tag matches, the entry added first stays selected and currentLocale is left
// unchanged.
void OBSBasicSettings::LoadLanguageList()
{
	ui->language->clear();
	auto *app = App();
	const std::string running = app ? app->GetLocale() : std::string();

	for (const auto &[tag, name] : load_locale_names()) {
		ui->language->addItem(QString::fromStdString(name), QString::fromStdString(tag));
		if (tag == running) {
			ui->language->setCurrentIndex(ui->language->count() - 1);
			currentLocale = {tag, name};
		}
		log_debug(false, gen_module, __FILE__, __LINE__, "language = %s------%s", name.c_str(), tag.c_str());
	}
	// Sorted by name after filling. The combo box tracks its current item through the sort, so the
	// selected language stays selected while its index may change.
	ui->language->model()->sort(0);
}

// Replaces each text for which the locale has a translation. Otherwise the caller's value stays,
// so the texts that came with the branch serve as the fallback.
void OBSBasicSettings::updateBranchTexts(const QString &name, QString &displayName, QString &description)
{
	// lookup_text answers a key without a text with the key itself.
	const auto translated = [](const QString &key, QString &out) {
		const QString text = lookup_text(key.toUtf8().constData());
		if (!text.startsWith(QLatin1String("Basic.Settings.")))
			out = text;
	};
	translated(QStringLiteral("Basic.Settings.General.ChannelName.") + name, displayName);
	translated(QStringLiteral("Basic.Settings.General.ChannelDescription.") + name, description);
}

// Lists the update channels with the branch name as data and selects the configured one. A missing
// or unknown setting selects "stable" without writing it to the configuration.
void OBSBasicSettings::LoadBranchesList()
{
	ui->updateChannelBox->clear();
	config_t *global = global_config();
	const char *stored = global ? config_get_string(global, "General", "UpdateBranch") : nullptr;
	QString configured = QString::fromUtf8(stored ? stored : "");
	bool notFound = true;

	auto *app = App();
	// Without an application object the list is a single visible and enabled "stable" branch.
	const std::vector<UpdateBranch> branches =
		app ? app->UpdateBranches()
		    : std::vector<UpdateBranch>{{QStringLiteral("stable"), QString(), QString(), true, true}};
	for (const UpdateBranch &branch : branches) {
		if (branch.name == configured)
			notFound = false;
		// A hidden branch is still listed when it is the configured one, so the user can see the
		// current choice.
		if (!branch.isVisible && branch.name != configured)
			continue;

		QString displayName = branch.displayName;
		QString description = branch.description;
		updateBranchTexts(branch.name, displayName, description);
		QString text = displayName + QStringLiteral(" - ") + description;
		// A disabled branch gets the prefix alone. The default mark is added to "stable" when that
		// branch is enabled.
		if (!branch.isEnabled)
			text.prepend(lookup_text("Basic.Settings.General.UpdateChannelDisabled") + QLatin1Char(' '));
		else if (branch.name == QLatin1String("stable"))
			text.append(QLatin1Char(' ') + lookup_text("Basic.Settings.General.UpdateChannelDefault"));

		ui->updateChannelBox->addItem(text, branch.name);
		if (!branch.isEnabled)
			gen_disable_item(ui->updateChannelBox, ui->updateChannelBox->count() - 1);
	}

	// Replaced after the loop, because the loop compares each branch with the value as it was
	// stored.
	if (configured.isEmpty() || notFound)
		configured = QStringLiteral("stable");
	// Selects nothing when the branches contain no "stable" to fall back on.
	ui->updateChannelBox->setCurrentIndex(ui->updateChannelBox->findData(configured));
}

// Fills the page from the global configuration, apart from OpenStatsOnStartup, which belongs to
// the profile. The flag loading is set throughout, so slots that test it can tell these changes
// from edits by the user.
void OBSBasicSettings::LoadGeneralSettings()
{
	loading = true;
	LoadLanguageList();

	config_t *global = global_config();
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	// Without a global configuration every option reads as off.
	const auto globalBool = [global](const char *section, const char *key) {
		return global && config_get_bool(global, section, key);
	};

	ui->enableAutoUpdates->setChecked(globalBool("General", "EnableAutoUpdates"));
	LoadBranchesList();
	ui->openStatsOnStartup->setChecked(profile && config_get_bool(profile, "General", "OpenStatsOnStartup"));

	if (ui->hideOBSFromCapture) {
		ui->hideOBSFromCapture->setChecked(globalBool("BasicWindow", "HideOBSWindowsFromCapture"));
		// The page can be loaded more than once. The unique connection keeps a repeated load from
		// showing the message twice.
		connect(ui->hideOBSFromCapture, &QCheckBox::stateChanged, this, &OBSBasicSettings::HideOBSWindowWarning,
			Qt::UniqueConnection);
	}

	const std::pair<QCheckBox *, const char *> boxes[] = {
		{ui->watermarkCheckBox, "Watermark"},
		{ui->recordWhenStreaming, "RecordWhenStreaming"},
		{ui->keepRecordStreamStops, "KeepRecordingWhenStreamStops"},
		{ui->replayWhileStreaming, "ReplayBufferWhileStreaming"},
		{ui->keepReplayStreamStops, "KeepReplayBufferStreamStops"},
		{ui->systemTrayEnabled, "SysTrayEnabled"},
		{ui->systemTrayWhenStarted, "SysTrayWhenStarted"},
		{ui->systemTrayAlways, "SysTrayMinimizeToTray"},
		{ui->saveProjectors, "SaveProjectors"},
		{ui->closeProjectors, "CloseExistingProjectors"},
		{ui->snappingEnabled, "SnappingEnabled"},
		{ui->screenSnapping, "ScreenSnapping"},
		{ui->centerSnapping, "CenterSnapping"},
		{ui->sourceSnapping, "SourceSnapping"},
	};
	// The watermark is the one box of this table stored under "General"; the others are under
	// "BasicWindow".
	for (const auto &[box, key] : boxes)
		box->setChecked(globalBool(box == ui->watermarkCheckBox ? "General" : "BasicWindow", key));
	// The 10.0 stands in when there is no global configuration at all, not for a missing key.
	ui->snapDistance->setValue(global ? config_get_double(global, "BasicWindow", "SnapDistance") : 10.0);

	const std::pair<QCheckBox *, const char *> moreBoxes[] = {
		{ui->warnBeforeStreamStart, "WarnBeforeStartingStream"},
		{ui->previewSpacingHelpers, "SpacingHelpersEnabled"},
		{ui->warnBeforeStreamStop, "WarnBeforeStoppingStream"},
		{ui->warnBeforeRecordStop, "WarnBeforeStoppingRecord"},
		{ui->hideProjectorCursor, "HideProjectorCursor"},
		{ui->projectorAlwaysOnTop, "ProjectorAlwaysOnTop"},
		{ui->overflowHide, "OverflowHidden"},
		{ui->overflowAlwaysVisible, "OverflowAlwaysVisible"},
		{ui->overflowSelectionHide, "OverflowSelectionHidden"},
		{ui->previewSafeAreas, "ShowSafeAreas"},
		{ui->automaticSearch, "AutomaticCollectionSearch"},
		{ui->doubleClickSwitch, "TransitionOnDoubleClick"},
		{ui->studioPortraitLayout, "StudioPortraitLayout"},
		{ui->prevProgLabelToggle, "StudioModeLabels"},
		{ui->multiviewMouseSwitch, "MultiviewMouseSwitch"},
		{ui->multiviewDrawNames, "MultiviewDrawNames"},
		{ui->multiviewDrawAreas, "MultiviewDrawAreas"},
	};
	// Here the automatic search is the exception stored under "General".
	for (const auto &[box, key] : moreBoxes)
		box->setChecked(globalBool(box == ui->automaticSearch ? "General" : "BasicWindow", key));

	// Cleared first, since a second load would otherwise add each layout again.
	ui->multiviewLayout->clear();
	for (const auto &[value, key] : gen_multiview_layouts)
		ui->multiviewLayout->addItem(lookup_text(key), value);
	const int layout = global ? int(config_get_int(global, "BasicWindow", "MultiviewLayout")) : 0;
	// Found by value, not by position: a stored 4 selects row 5, because the 18-scene layout with
	// value 5 sits in row 4. A value that is not in the table leaves nothing selected.
	ui->multiviewLayout->setCurrentIndex(ui->multiviewLayout->findData(layout));

	// Taken after LoadLanguageList has sorted the list, as the index of a language is not final
	// before that.
	languageIndexAtLoad = ui->language->currentIndex();
	if (obs_video_active())
		ui->language->setEnabled(false);

	// Has to stay last, because it sets loading to false when it ends. Controls filled after it
	// would look edited by the user.
	loadSceneDisplayMethod();
	loading = false;
}

// Shows the message the first time the option is ticked. Loading the page, clearing the box (state
// 0) and every later tick pass silently.
void OBSBasicSettings::HideOBSWindowWarning(int state)
{
	config_t *global = global_config();
	if (loading || state == 0 || !global || config_get_bool(global, "General", "WarnedAboutHideOBSFromCapture"))
		return;
	message_box_information(this, lookup_text("Basic.Settings.General.HideOBSWindowsFromCapture"),
				lookup_text("Basic.Settings.General.HideOBSWindowsFromCapture.Message"));
	config_set_bool(global, "General", "WarnedAboutHideOBSFromCapture", true);
	// Saved at once, so the message stays away even if the dialog is cancelled. The file is
	// written through a temporary one with the extension "tmp", and no backup is kept.
	config_save_safe(global, "tmp", nullptr);
}

// The tip follows every change of the selection, but Apply is enabled directly, and not while
// loading. This combo box does not depend on the "changed" mark, as saveSceneDisplayMethod writes
// without testing it.
void OBSBasicSettings::connectSceneDisplayMethod()
{
	connect(ui->sceneDisplayComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
		OnSceneDisplayMethodIndexChanged(index);
		if (!loading)
			if (QPushButton *apply = applyButton())
				apply->setEnabled(true);
	});
}

void OBSBasicSettings::OnSceneDisplayMethodIndexChanged(int index)
{
	// Clearing the combo box reports -1, which has no tip; the old text then stays.
	if (index < 0 || index >= int(std::size(gen_scene_display_tips)))
		return;
	ui->sceneDisplayTipsLabel->setText(gen_settings_text(gen_scene_display_tips[index]));
}

// Fills the views and selects the stored method, or a default that depends on the number of
// scenes. The combo box is not written back, so a default stays a default until it is saved.
void OBSBasicSettings::loadSceneDisplayMethod()
{
	loading = true;
	{
		// Clearing and refilling would otherwise report index changes that no one made. The
		// blocker ends with this scope, so the selection further down is reported.
		const QSignalBlocker blocker(ui->sceneDisplayComboBox);
		// Emptied first: the page loads again after changes are discarded.
		ui->sceneDisplayComboBox->clear();
		for (const char *key : gen_scene_display_views)
			ui->sceneDisplayComboBox->addItem(gen_settings_text(key));
	}
	// With 10 scenes the real-time view is still offered; with 11 it is disabled.
	const bool manyScenes = SceneOrder::instance()->getSceneCount() > gen_realtime_scene_limit;
	if (manyScenes)
		gen_disable_item(ui->sceneDisplayComboBox, 0);

	config_t *global = global_config();
	// A missing key reads as 0, which is a method of its own: it counts as none.
	int method = global && config_has_user_value(global, "BasicWindow", "SceneDisplayMethod")
			     ? int(config_get_int(global, "BasicWindow", "SceneDisplayMethod"))
			     : -1;
	// Covers the missing key, -1, and values past the list such as 3. The default is the thumbnail
	// view with many scenes and the real-time view otherwise.
	if (method < 0 || method >= int(std::size(gen_scene_display_views)))
		method = manyScenes ? 1 : 0;
	ui->sceneDisplayComboBox->setCurrentIndex(method);
	// Called directly because setCurrentIndex reports nothing when the index is unchanged. After
	// filling, index 0 is already current, so selecting method 0 would leave the tip unset.
	OnSceneDisplayMethodIndexChanged(method);
	loading = false;
}

// Stores the selected index and passes it to the main window, so the change shows without a
// restart. The window is told even when there is no global configuration to write to.
void OBSBasicSettings::saveSceneDisplayMethod()
{
	const int method = ui->sceneDisplayComboBox->currentIndex();
	// Nothing is selected after resetSceneDisplayMethod has emptied the box, so a save that
	// follows does not write the removed key again.
	if (method < 0)
		return;
	if (config_t *global = global_config())
		config_set_int(global, "BasicWindow", "SceneDisplayMethod", method);
	if (OBSBasic *basic = studio_window())
		basic->setSceneDisplayMethod(method);
}

// Removes the stored choice and switches the main window to the default for the current number of
// scenes. Removing the key, not writing 0, matters because 0 is a real method and the next load
// must see that there is none.
void OBSBasicSettings::resetSceneDisplayMethod()
{
	ui->sceneDisplayComboBox->clear();
	if (config_t *global = global_config())
		config_remove_value(global, "BasicWindow", "SceneDisplayMethod");
	const bool manyScenes = SceneOrder::instance()->getSceneCount() > gen_realtime_scene_limit;
	if (OBSBasic *basic = studio_window())
		basic->setSceneDisplayMethod(manyScenes ? 1 : 0);
}

// Writes the options marked as changed and, where a running part of the program depends on them,
// tells it after the write. Controls that share one refresh are grouped, so it runs once per save.
// Without a global configuration nothing is saved.
void OBSBasicSettings::saveGeneralSettings()
{
	config_t *global = global_config();
	if (!global)
		return;
	// Leaves an untouched option out of the configuration, so its default stays in force.
	const auto saveBox = [global](QCheckBox *box, const char *section, const char *key) {
		if (gen_changed(box))
			config_set_bool(global, section, key, box->isChecked());
	};

	if (gen_changed(ui->language)) {
		// The item data holds the locale tag; the text is the readable name.
		const QString locale = ui->language->currentData().toString();
		config_set_string(global, "General", "Language", locale.toUtf8().constData());
		vto_velto_set_locale(locale);
	}
	saveBox(ui->enableAutoUpdates, "General", "EnableAutoUpdates");
	if (gen_changed(ui->updateChannelBox)) {
		const QString branch = ui->updateChannelBox->currentData().toString();
		config_set_string(global, "General", "UpdateBranch", branch.toUtf8().constData());
		// Records that a new channel was stored in this dialog.
		updateBranchChanged = true;
	}

	if (ui->hideOBSFromCapture && gen_changed(ui->hideOBSFromCapture)) {
		const bool hide = ui->hideOBSFromCapture->isChecked();
		config_set_bool(global, "BasicWindow", "HideOBSWindowsFromCapture", hide);
		// A top-level widget has no window handle until its native window exists, so both
		// conditions are tested before the handle is used.
		if (main)
			for (QWidget *window : QApplication::topLevelWidgets())
				if (window->isVisible() && window->windowHandle())
					main->SetDisplayAffinity(window->windowHandle());
		log_info(false, gen_module, __FILE__, __LINE__, "Hide OBS windows from screen capture: %s",
			 hide ? "true" : "false");
	}

	saveBox(ui->watermarkCheckBox, "General", "Watermark");
	// This option is stored in the profile, so it cannot go through saveBox.
	if (main && gen_changed(ui->openStatsOnStartup))
		config_set_bool(main->ProfileConfig(), "General", "OpenStatsOnStartup",
				ui->openStatsOnStartup->isChecked());

	saveBox(ui->snappingEnabled, "BasicWindow", "SnappingEnabled");
	saveBox(ui->screenSnapping, "BasicWindow", "ScreenSnapping");
	saveBox(ui->centerSnapping, "BasicWindow", "CenterSnapping");
	saveBox(ui->sourceSnapping, "BasicWindow", "SourceSnapping");
	if (gen_changed(ui->snapDistance))
		config_set_double(global, "BasicWindow", "SnapDistance", ui->snapDistance->value());

	// The three overflow options are written together when any of them changed, followed by one
	// reload of the preview.
	if (gen_changed(ui->overflowAlwaysVisible) || gen_changed(ui->overflowHide) ||
	    gen_changed(ui->overflowSelectionHide)) {
		config_set_bool(global, "BasicWindow", "OverflowAlwaysVisible", ui->overflowAlwaysVisible->isChecked());
		config_set_bool(global, "BasicWindow", "OverflowHidden", ui->overflowHide->isChecked());
		config_set_bool(global, "BasicWindow", "OverflowSelectionHidden",
				ui->overflowSelectionHide->isChecked());
		if (main)
			main->LoadPreviewOverflowSettings();
	}
	if (gen_changed(ui->previewSafeAreas)) {
		config_set_bool(global, "BasicWindow", "ShowSafeAreas", ui->previewSafeAreas->isChecked());
		if (main)
			main->LoadShowSafeAreas();
	}
	if (gen_changed(ui->previewSpacingHelpers)) {
		config_set_bool(global, "BasicWindow", "SpacingHelpersEnabled", ui->previewSpacingHelpers->isChecked());
		if (main)
			main->LoadSpacingHelpers();
	}
	saveBox(ui->doubleClickSwitch, "BasicWindow", "TransitionOnDoubleClick");
	saveBox(ui->automaticSearch, "General", "AutomaticCollectionSearch");

	// Written on every save: the page hides these boxes, so nothing else
	// would ever write them.
	config_set_bool(global, "BasicWindow", "WarnBeforeStartingStream", ui->warnBeforeStreamStart->isChecked());
	config_set_bool(global, "BasicWindow", "WarnBeforeStoppingStream", ui->warnBeforeStreamStop->isChecked());
	config_set_bool(global, "BasicWindow", "WarnBeforeStoppingRecord", ui->warnBeforeRecordStop->isChecked());

	// Both marks are read first, so each projector update below can wait until both values are
	// stored.
	const bool cursorChanged = gen_changed(ui->hideProjectorCursor);
	const bool onTopChanged = gen_changed(ui->projectorAlwaysOnTop);
	saveBox(ui->hideProjectorCursor, "BasicWindow", "HideProjectorCursor");
	saveBox(ui->projectorAlwaysOnTop, "BasicWindow", "ProjectorAlwaysOnTop");
	if (main && cursorChanged)
		main->UpdateProjectorsCursor();
	if (main && onTopChanged)
		main->SetProjectorsAlwaysOnTop(ui->projectorAlwaysOnTop->isChecked());

	saveBox(ui->recordWhenStreaming, "BasicWindow", "RecordWhenStreaming");
	saveBox(ui->keepRecordStreamStops, "BasicWindow", "KeepRecordingWhenStreamStops");
	saveBox(ui->replayWhileStreaming, "BasicWindow", "ReplayBufferWhileStreaming");
	saveBox(ui->keepReplayStreamStops, "BasicWindow", "KeepReplayBufferStreamStops");

	// Not done through saveBox, because the tray also has to be updated after the write.
	if (gen_changed(ui->systemTrayEnabled)) {
		config_set_bool(global, "BasicWindow", "SysTrayEnabled", ui->systemTrayEnabled->isChecked());
		if (main)
			main->UpdateSystemTray(false);
	}
	saveBox(ui->systemTrayWhenStarted, "BasicWindow", "SysTrayWhenStarted");
	saveBox(ui->systemTrayAlways, "BasicWindow", "SysTrayMinimizeToTray");
	saveBox(ui->saveProjectors, "BasicWindow", "SaveProjectors");
	saveBox(ui->closeProjectors, "BasicWindow", "CloseExistingProjectors");

	// The portrait layout and the labels share one refresh, which runs after both are written.
	const bool studioLayoutChanged = gen_changed(ui->studioPortraitLayout) || gen_changed(ui->prevProgLabelToggle);
	saveBox(ui->studioPortraitLayout, "BasicWindow", "StudioPortraitLayout");
	saveBox(ui->prevProgLabelToggle, "BasicWindow", "StudioModeLabels");
	if (main && studioLayoutChanged)
		main->ApplyStudioPortraitLayout();

	// Any one of the four multiview options calls for the projectors to be updated.
	const bool multiviewChanged = gen_changed(ui->multiviewMouseSwitch) || gen_changed(ui->multiviewDrawNames) ||
				      gen_changed(ui->multiviewDrawAreas) || gen_changed(ui->multiviewLayout);
	saveBox(ui->multiviewMouseSwitch, "BasicWindow", "MultiviewMouseSwitch");
	saveBox(ui->multiviewDrawNames, "BasicWindow", "MultiviewDrawNames");
	saveBox(ui->multiviewDrawAreas, "BasicWindow", "MultiviewDrawAreas");
	// The item data is stored, not the row: the 18-scene layout in row 4 is saved as 5, the value
	// LoadGeneralSettings searches for.
	if (gen_changed(ui->multiviewLayout))
		config_set_int(global, "BasicWindow", "MultiviewLayout", ui->multiviewLayout->currentData().toInt());
	// Runs after all four values are written. As a static call it does not need the main window.
	if (multiviewChanged)
		OBSProjector::UpdateMultiviewProjectors();
}
