// The mixer's strips: one per active audio source, made and removed as
// libobs activates and deactivates sources.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "mixer-content.hpp"
#include "obs-app.hpp"
#include "ui_OBSBasic.h"
#include "volume-control.hpp"

#include <obs-compat/obs-compat.h>

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// Set by the main window on the six global audio devices.
constexpr uint32_t k_global_device_flag = 8;

bool vertical_mixer()
{
	auto *app = qobject_cast<OBSApp *>(QCoreApplication::instance());
	return app && app->GlobalConfig() && config_get_bool(app->GlobalConfig(), "BasicWindow", "VerticalVolControl");
}

bool private_flag(obs_source_t *source, const char *name)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	return obs_data_get_bool(settings, name);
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
	if (!source || !obs_source_active(source) || !obs_source_audio_active(source) ||
	    private_flag(source, "mixer_hidden"))
		return;
	// Activation and audio activation both lead here.
	const bool shown = std::any_of(volumeControls.begin(), volumeControls.end(),
				       [&](VolControl *strip) { return strip->GetSource() == source.Get(); });
	if (shown)
		return;

	const bool vertical = vertical_mixer();
	auto *strip = new VolControl(source, true, vertical);
	strip->EnableSlider(!private_flag(source, "volume_locked"));
	strip->SetMeterDecayRate(decay_rate(profileConfig));
	strip->SetPeakMeterType(peak_meter_type(profileConfig));
	strip->setContextMenuPolicy(Qt::CustomContextMenu);
	connect(strip, &QWidget::customContextMenuRequested, this, [this, strip] { VolControlContextMenu(strip); });
	connect(strip, &VolControl::ConfigClicked, this, [this, strip] { VolControlContextMenu(strip); });
	volumeControls.push_back(strip);

	OBSSceneAutoRelease scene = GetCurrentScene();
	const char *sceneUuid = scene ? obs_source_get_uuid(obs_scene_get_source(scene)) : nullptr;
	if (sceneUuid && *sceneUuid) {
		const bool global = (obs_source_get_flags(source) & k_global_device_flag) != 0;
		mixerOrder.insertSource(global ? std::string() : std::string(sceneUuid), obs_source_get_uuid(source),
					obs_source_get_name(source));
		// TODO(VTOMixerOrderHelper): sortVolControls orders volumeControls for the current scene
	}
	AddStripsToMixer();
}

void OBSBasic::DeactivateAudioSource(OBSSource source)
{
	auto found = std::find_if(volumeControls.begin(), volumeControls.end(),
				  [&](VolControl *strip) { return strip->GetSource() == source.Get(); });
	if (found == volumeControls.end())
		return;
	// Still active with audio: the other of the two signals deactivated it.
	if (obs_source_active(source) && obs_source_audio_active(source) && !private_flag(source, "mixer_hidden"))
		return;
	VolControl *strip = *found;
	volumeControls.erase(found);
	delete strip;
}

void OBSBasic::AddStripsToMixer()
{
	VTOMixerContent *content = vertical_mixer() ? static_cast<VTOMixerContent *>(ui->vVolumeWidgets)
						    : static_cast<VTOMixerContent *>(ui->hVolumeWidgets);
	for (VolControl *strip : volumeControls)
		content->addWidget(strip);
}

void OBSBasic::RebuildVolumeControls()
{
	// Strips take their orientation when they are made.
	std::vector<OBSSource> sources;
	for (VolControl *strip : volumeControls) {
		sources.emplace_back(strip->GetSource());
		delete strip;
	}
	volumeControls.clear();
	for (const OBSSource &source : sources)
		ActivateAudioSource(source);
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
	OBSDataAutoRelease settings = obs_source_get_private_settings(strip->GetSource());
	obs_data_set_bool(settings, "volume_locked", lock);
	strip->EnableSlider(!lock);
}

void OBSBasic::VolControlContextMenu(VolControl *strip)
{
	QMenu menu(this);
	QAction *lock = menu.addAction(lookup_text("LockVolume"));
	lock->setCheckable(true);
	lock->setChecked(private_flag(strip->GetSource(), "volume_locked"));
	QPointer<VolControl> guard(strip);
	connect(lock, &QAction::toggled, this, [this, guard](bool on) { LockVolumeControl(guard, on); });
	// TODO(OBSBasic strip menu): hide, filters, properties, advanced audio and the mixer's layout entries

	strip->openMenu = &menu;
	menu.exec(QCursor::pos());
	if (guard)
		guard->openMenu = nullptr;
}
