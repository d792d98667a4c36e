// The mixer's strips: one per active audio source, made and removed as
// libobs activates and deactivates sources, in the order kept per scene,
// with the strip and mixer-area menus.

#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "common/VTONameDialog.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "mixer-content.hpp"
#include "mixer-mute-control.hpp"
#include "obs-app.hpp"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"
#include "volume-control.hpp"
#include "window-basic-adv-audio.hpp"

#include <libwidgetkit/VTOViews.h>
#include <obs-compat/obs-compat.h>

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

constexpr const char *k_menu_module = "main/main-menu";

bool vertical_mixer()
{
	config_t *global = global_config();
	return global && config_get_bool(global, "BasicWindow", "VerticalVolControl");
}

// Checked while the strips stand in columns.
QAction *add_layout_toggle(QMenu &menu, OBSBasic *window)
{
	QAction *layout = menu.addAction(lookup_text("VerticalLayout"));
	layout->setCheckable(true);
	layout->setChecked(vertical_mixer());
	QObject::connect(layout, &QAction::toggled, window, &OBSBasic::ToggleMixerLayout);
	return layout;
}

// How the mixer area shows, the head of its menus but a strip's.
void add_view_actions(QMenu &menu, OBSBasic *window)
{
	QObject::connect(menu.addAction(lookup_text("UnhideAll")), &QAction::triggered, window,
			 &OBSBasic::UnhideAllAudioControls);
	menu.addSeparator();
	add_layout_toggle(menu, window);
}

bool private_flag(obs_source_t *source, const char *name)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	return obs_data_get_bool(settings, name);
}

void set_private_flag(obs_source_t *source, const char *name, bool value)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	obs_data_set_bool(settings, name, value);
}

// Holds the source until the main thread has seen it.
void relay(void *data, calldata_t *params, void (OBSBasic::*slot)(OBSSource))
{
	auto *window = static_cast<OBSBasic *>(data);
	OBSSource source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	if (!source)
		return;
	QMetaObject::invokeMethod(
		window, [window, source, slot] { (window->*slot)(source); }, Qt::QueuedConnection);
}

// The profile's meter settings, their defaults before a profile is open.
double decay_rate(config_t *profile)
{
	return profile ? config_get_double(profile, "Audio", "MeterDecayRate") : 23.53;
}

int peak_meter_type(config_t *profile)
{
	return profile && config_get_uint(profile, "Audio", "PeakMeterType") == 1 ? 1 : 0;
}

VolControl *strip_of(QObject *sender)
{
	auto *action = qobject_cast<QAction *>(sender);
	return action ? action->property("volControl").value<VolControl *>() : nullptr;
}

} // namespace

void OBSBasic::SourceActivated(void *data, calldata_t *params)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	if (source && (obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO))
		relay(data, params, &OBSBasic::ActivateAudioSource);
}

void OBSBasic::SourceDeactivated(void *data, calldata_t *params)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	if (source && (obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO))
		relay(data, params, &OBSBasic::DeactivateAudioSource);
}

void OBSBasic::SourceAudioActivated(void *data, calldata_t *params)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	if (source && obs_source_active(source))
		relay(data, params, &OBSBasic::ActivateAudioSource);
}

void OBSBasic::SourceAudioDeactivated(void *data, calldata_t *params)
{
	relay(data, params, &OBSBasic::DeactivateAudioSource);
}

void OBSBasic::ActivateAudioSource(OBSSource source)
{
	if (vto_is_main_window_destroyed()) {
		log_warn(false, k_menu_module, __FILE__, __LINE__, "Invalid invoking in %s",
			 "OBSBasic::ActivateAudioSource");
		return;
	}
	if (!source || private_flag(source, "mixer_hidden") || !obs_source_active(source))
		return;
	OBSMixerMuteControl *control = mixer_mute_control();
	if (control)
		control->checkAllMuted();
	if (!obs_source_audio_active(source))
		return;
	if (control)
		control->muteNewSource(source);

	const bool vertical = vertical_mixer();
	auto *strip = new VolControl(source, true, vertical);
	strip->EnableSlider(!private_flag(source, "volume_locked"));
	strip->SetMeterDecayRate(decay_rate(profileConfig));
	strip->SetPeakMeterType(peak_meter_type(profileConfig));
	strip->setContextMenuPolicy(Qt::CustomContextMenu);
	connect(strip, &QWidget::customContextMenuRequested, this, &OBSBasic::ShowVolControlMenu);
	connect(strip, &VolControl::ConfigClicked, this, &OBSBasic::ShowVolControlMenu);

	// Activation and audio activation both lead here: one strip a source.
	auto old = std::find_if(volumeControls.begin(), volumeControls.end(),
				[&](VolControl *s) { return s->GetSource() == source.Get(); });
	if (old != volumeControls.end()) {
		delete *old;
		volumeControls.erase(old);
	}
	volumeControls.push_back(strip);

	OBSSceneAutoRelease scene = GetCurrentScene();
	const char *sceneUuid = scene ? obs_source_get_uuid(obs_scene_get_source(scene)) : nullptr;
	if (sceneUuid && *sceneUuid) {
		const bool global = (obs_source_get_flags(source) & VTOMixerOrderHelper::GlobalDeviceFlag) != 0;
		mixerOrder.insertSource(global ? std::string() : std::string(sceneUuid), obs_source_get_uuid(source),
					obs_source_get_name(source));
		mixerOrder.sortVolControls(sceneUuid, volumeControls);
	}
	AddStripsToMixer();
}

void OBSBasic::DeactivateAudioSource(OBSSource source)
{
	auto found = std::find_if(volumeControls.begin(), volumeControls.end(),
				  [&](VolControl *strip) { return strip->GetSource() == source.Get(); });
	if (found != volumeControls.end()) {
		// Still active with audio: the other of the two signals deactivated it.
		if (obs_source_active(source) && obs_source_audio_active(source) &&
		    !private_flag(source, "mixer_hidden"))
			return;
		VolControl *strip = *found;
		volumeControls.erase(found);
		delete strip;
	}
	if (OBSMixerMuteControl *control = mixer_mute_control())
		control->onAudioSourceDeactivated(source);
}

void OBSBasic::AddStripsToMixer()
{
	VTOMixerContent *content = vertical_mixer() ? static_cast<VTOMixerContent *>(ui->vVolumeWidgets)
						    : static_cast<VTOMixerContent *>(ui->hVolumeWidgets);
	for (VolControl *strip : volumeControls)
		content->addWidget(strip);
}

void OBSBasic::SortVolumeControls()
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	const char *uuid = scene ? obs_source_get_uuid(obs_scene_get_source(scene)) : nullptr;
	if (!uuid || !*uuid)
		return;
	mixerOrder.sortVolControls(uuid, volumeControls);
	AddStripsToMixer();
}

void OBSBasic::ClearVolumeControls()
{
	for (VolControl *strip : volumeControls)
		delete strip;
	volumeControls.clear();
}

void OBSBasic::RebuildVolumeControls()
{
	// Strips take their orientation when they are made.
	std::vector<OBSSource> sources;
	for (VolControl *strip : volumeControls)
		sources.emplace_back(strip->GetSource());
	ClearVolumeControls();
	for (const OBSSource &source : sources)
		ActivateAudioSource(source);
}

void OBSBasic::ToggleMixerLayout()
{
	config_t *global = global_config();
	if (!global)
		return;
	const bool vertical = !config_get_bool(global, "BasicWindow", "VerticalVolControl");
	config_set_bool(global, "BasicWindow", "VerticalVolControl", vertical);
	config_save_safe(global, "tmp", nullptr);
	ApplyMixerLayout(vertical);
	updateMixerLayoutActionText();
}

void OBSBasic::UpdateVolumeControlsDecayRate()
{
	const double rate = decay_rate(profileConfig);
	for (VolControl *strip : volumeControls)
		strip->SetMeterDecayRate(rate);
}

void OBSBasic::UpdateVolumeControlsPeakMeterType()
{
	const int type = peak_meter_type(profileConfig);
	for (VolControl *strip : volumeControls)
		strip->SetPeakMeterType(type);
}

void OBSBasic::RefreshVolumeColors()
{
	for (VolControl *strip : volumeControls)
		strip->RefreshMeterColors();
}

void OBSBasic::LockVolumeControl(VolControl *strip, bool lock)
{
	if (!strip)
		return;
	set_private_flag(strip->GetSource(), "volume_locked", lock);
	strip->EnableSlider(!lock);
}

void OBSBasic::LockVolumeControl(bool lock)
{
	LockVolumeControl(strip_of(sender()), lock);
}

void OBSBasic::HideAudioControl()
{
	VolControl *strip = strip_of(sender());
	if (!strip)
		return;
	OBSSource source = strip->GetSource();
	if (private_flag(source, "mixer_hidden"))
		return;
	set_private_flag(source, "mixer_hidden", true);
	// The strip's own menu action is still running.
	QMetaObject::invokeMethod(
		this, [this, source] { DeactivateAudioSource(source); }, Qt::QueuedConnection);
}

void OBSBasic::UnhideAllAudioControls()
{
	std::vector<OBSSource> hidden;
	obs_enum_sources(
		[](void *param, obs_source_t *source) {
			if (obs_source_active(source) && private_flag(source, "mixer_hidden"))
				static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
			return true;
		},
		&hidden);
	for (const OBSSource &source : hidden) {
		set_private_flag(source, "mixer_hidden", false);
		ActivateAudioSource(source);
	}
}

void OBSBasic::ToggleHideMixer()
{
	SourceTree *tree = SourceList();
	if (!tree)
		return;
	const QList<OBSSceneItem> items = tree->ItemList();
	const int row = tree->currentIndex().row();
	if (row < 0 || row >= items.size())
		return;
	OBSSource source = obs_sceneitem_get_source(items[row]);
	if (private_flag(source, "mixer_hidden")) {
		set_private_flag(source, "mixer_hidden", false);
		ActivateAudioSource(source);
	} else {
		set_private_flag(source, "mixer_hidden", true);
		DeactivateAudioSource(source);
	}
}

void OBSBasic::MixerRenameSource()
{
	VolControl *strip = strip_of(sender());
	if (!strip)
		return;
	OBSSource source = strip->GetSource();
	std::string name = obs_source_get_name(source);
	for (;;) {
		// The dialog opens on the current name (or the one entered last).
		if (!ask_for_name(this, lookup_text("Basic.Main.MixerRename.Title"),
				  lookup_text("Basic.Main.MixerRename.Text"), name, QString::fromStdString(name), 100))
			return;
		if (name.empty()) {
			alert_warning(this, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"));
			continue;
		}
		// The unchanged name exists too: it is asked again.
		OBSSourceAutoRelease existing = obs_get_source_by_name(name.c_str());
		if (existing) {
			alert_warning(this, lookup_text("Alert.Title"), lookup_text("NameExists.Text"));
			continue;
		}
		obs_source_set_name(source, name.c_str());
		return;
	}
}

void OBSBasic::OpenAudioSourceFilters()
{
	VolControl *strip = strip_of(sender());
	if (!strip)
		return;
	CreateFiltersWindow(strip->GetSource());
}

void OBSBasic::OpenAudioSourceProperties()
{
	VolControl *strip = strip_of(sender());
	if (!strip)
		return;
	CreatePropertiesWindow(strip->GetSource(), 0);
}

void OBSBasic::AudioMixerCopyFilters()
{
	VolControl *strip = strip_of(sender());
	if (!strip)
		return;
	OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(strip->GetSource());
	filterCopySource = weak.Get();
	ui->actionPasteFilters->setEnabled(true);
}

void OBSBasic::AudioMixerPasteFilters()
{
	VolControl *strip = strip_of(sender());
	if (!strip)
		return;
	// Resolved as the Edit menu's paste does: a removed source copies nothing.
	OBSSourceAutoRelease source = obs_weak_source_get_source(filterCopySource);
	SourcePasteFilters(source && !obs_source_removed(source) ? source.Get() : nullptr, strip->GetSource());
}

void OBSBasic::ShowVolControlMenu()
{
	auto *sent = qobject_cast<VolControl *>(sender());
	if (!sent)
		return;
	// The strip can go while the menu runs (its source deactivates).
	QPointer<VolControl> strip(sent);
	OBSSource source = sent->GetSource();
	const QVariant self = QVariant::fromValue(sent);

	QMenu menu(this);
	auto tagged = [&](const char *key) {
		QAction *action = menu.addAction(lookup_text(key));
		action->setProperty("volControl", self);
		return action;
	};
	QAction *lock = tagged("LockVolume");
	lock->setCheckable(true);
	lock->setChecked(private_flag(source, "volume_locked"));
	connect(lock, &QAction::toggled, this, qOverload<bool>(&OBSBasic::LockVolumeControl));
	menu.addSeparator();
	connect(menu.addAction(lookup_text("UnhideAll")), &QAction::triggered, this, &OBSBasic::UnhideAllAudioControls);
	connect(tagged("Hide"), &QAction::triggered, this, &OBSBasic::HideAudioControl);
	connect(tagged("Rename"), &QAction::triggered, this, &OBSBasic::MixerRenameSource);
	menu.addSeparator();
	QAction *copy = tagged("Copy.Filters");
	copy->setEnabled(obs_source_filter_count(source) > 0);
	connect(copy, &QAction::triggered, this, &OBSBasic::AudioMixerCopyFilters);
	QAction *paste = tagged("Paste.Filters");
	paste->setEnabled(HasFilterCopySource());
	connect(paste, &QAction::triggered, this, &OBSBasic::AudioMixerPasteFilters);
	menu.addSeparator();
	QAction *layout = add_layout_toggle(menu, this);
	menu.addSeparator();
	connect(tagged("Filters"), &QAction::triggered, this, &OBSBasic::OpenAudioSourceFilters);
	connect(tagged("Properties"), &QAction::triggered, this, &OBSBasic::OpenAudioSourceProperties);
	connect(menu.addAction(lookup_text("Basic.MainMenu.Edit.AdvAudio")), &QAction::triggered, this,
		&OBSBasic::on_actionAdvAudioProperties_triggered);

	sent->openMenu = &menu;
	QAction *chosen = menu.exec(QCursor::pos());
	// "VerticalLayout" made every strip anew; a deleted strip is not touched.
	if (chosen != layout && strip)
		strip->openMenu = nullptr;
}

void OBSBasic::StackedMixerAreaContextMenuRequested()
{
	QMenu menu(this);
	add_view_actions(menu, this);
	menu.addSeparator();
	connect(menu.addAction(lookup_text("Basic.MainMenu.Edit.AdvAudio")), &QAction::triggered, this,
		&OBSBasic::on_actionAdvAudioProperties_triggered);
	menu.exec(QCursor::pos());
}

void OBSBasic::on_hMixerScrollArea_customContextMenuRequested()
{
	StackedMixerAreaContextMenuRequested();
}

void OBSBasic::on_vMixerScrollArea_customContextMenuRequested()
{
	StackedMixerAreaContextMenuRequested();
}

void OBSBasic::on_actionMixerToolbarMenu_triggered()
{
	QMenu menu(this);
	add_view_actions(menu, this);
	menu.exec(QCursor::pos());
}

void OBSBasic::on_actionAdvAudioProperties_triggered()
{
	if (advAudioWindow) {
		advAudioWindow->raise();
		return;
	}
	config_t *global = global_config();
	const bool icons = !global || config_get_bool(global, "BasicWindow", "ShowSourceIcons");
	advAudioWindow = new OBSBasicAdvAudio(this);
	advAudioWindow->show();
	advAudioWindow->setAttribute(Qt::WA_DeleteOnClose, true);
	advAudioWindow->SetIconsVisible(icons);
}

OBSBasicAdvAudio *OBSBasic::AdvAudioWindow() const
{
	return advAudioWindow.data();
}

void OBSBasic::on_actionMixerToolbarAdvAudio_triggered()
{
	on_actionAdvAudioProperties_triggered();
}
