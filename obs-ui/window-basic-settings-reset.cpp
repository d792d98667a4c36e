// The dialog's Reset button: every setting the dialog edits goes back to the
// program's defaults. Keys are removed rather than written, so that reads
// fall back to the defaults registered at start-up.

#include "app-access.hpp"
#include "window-basic-settings.hpp"

#include "hotkey-edit.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "platform-helpers.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"
#include "window-projector.hpp"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <libwidgetkit/VTOAlertView.h>

#include <util/config-file.h>
#include <util/platform.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <initializer_list>

namespace {

constexpr const char *rst_module = "setting";

// A null config is skipped, so callers can pass the global or profile config unchecked. The
// removal is in memory until the config is saved, which resetAllToDefaults does near its end.
void rst_remove(config_t *config, const char *section, std::initializer_list<const char *> keys)
{
	if (!config)
		return;
	for (const char *key : keys)
		config_remove_value(config, section, key);
}

// Why nothing can be reset now: the output tip's text for what runs;
// empty while nothing does.
QString rst_busy_text()
{
	// Two separate checks are combined. If the tip has a text, that text is returned whatever
	// active says; if only active is true, the general text is; if neither sees an output, the
	// result is empty and the reset may go on.
	const bool active = vto_is_output_actived();
	ResolutionCannotTip tip;
	tip.updateText();
	if (!tip.text.isEmpty())
		return tip.text;
	// Seen by one check and not the other (it began or ended in between):
	// still refused, with a text of its own.
	return active ? lookup_text("Basic.Settings.Reset.OutputActive") : QString();
}

} // namespace

// Asks, checks that no output runs, clears the stored settings, then loads the controls again from
// what is left. The edit marks are cleared between reset and load, and ClearChanged runs after the
// load, so that the dialog does not end up holding unsaved changes.
void OBSBasicSettings::on_resetButton_clicked()
{
	// Only Yes goes on; No is the default button, so pressing Enter changes nothing.
	if (VTOAlertView::question(this, lookup_text("Confirm"), lookup_text("Basic.Settings.Reset.Question"),
				   QDialogButtonBox::Yes | QDialogButtonBox::No,
				   QDialogButtonBox::No) != QDialogButtonBox::Yes)
		return;

	// Checked after the question, not before it, because an output can start while the question is
	// open.
	const QString busy = rst_busy_text();
	if (!busy.isEmpty()) {
		log_info(false, rst_module, __FILE__, __LINE__, "reset to defaults refused: an output is active");
		// Shown only after this click handler has returned. The text is copied into the call,
		// since the local is gone by then, and the guard covers a dialog deleted in the meantime.
		QPointer<OBSBasicSettings> guard(this);
		QMetaObject::invokeMethod(
			this,
			[guard, busy] {
				if (guard)
					vto_alert_error_message(guard, lookup_text("Alert.Title"), busy,
								QDialogButtonBox::Ok, QDialogButtonBox::Ok);
			},
			Qt::QueuedConnection);
		return;
	}

	resetAllToDefaults();
	// Marks of edits made before the reset would save reloaded defaults as
	// the user's own values; the loaders set again the marks they need.
	for (QWidget *control : content()->findChildren<QWidget *>())
		if (control->property("changed").toBool())
			control->setProperty("changed", QVariant(false));
	// Has to follow the reset, since it fills the controls from the configs whose keys were just
	// removed.
	LoadSettings(false);
	ClearChanged();

	// The reset removed both of these keys. They are written back from what the reloaded lists
	// have selected, so the profile names the encoder shown; a list with no selection leaves its
	// key removed.
	if (config_t *profile = main ? main->ProfileConfig() : nullptr) {
		if (ui->simpleOutStrAEncoder->currentIndex() >= 0)
			config_set_string(profile, "SimpleOutput", "StreamAudioEncoder",
					  ui->simpleOutStrAEncoder->currentData().toString().toUtf8().constData());
		if (ui->advOutAEncoder->currentIndex() >= 0)
			config_set_string(profile, "AdvOut", "AudioEncoder",
					  ui->advOutAEncoder->currentData().toString().toUtf8().constData());
	}
	if (main) {
		// Follows the encoder keys above, so that the outputs are not set up while those are still
		// absent.
		main->ResetOutputs();
		main->LoadShowSafeAreas();
	}
	AdvOutRecCheckCodecs();
	log_info(false, rst_module, __FILE__, __LINE__, "settings reset to defaults");
}

// A file that does not exist is no error, and one that cannot be deleted is only logged, so the
// rest of the reset goes on either way.
void OBSBasicSettings::removeProfileFile(const char *file)
{
	if (!main || !file)
		return;
	char path[512];
	// A result of zero or less is taken to mean that there is no usable path, and nothing is
	// deleted.
	if (main->ProfileFilePath(path, sizeof(path), file) <= 0)
		return;
	if (os_file_exists(path) && os_unlink(path) != 0)
		log_warn(false, rst_module, __FILE__, __LINE__, "%s could not be removed", file);
}

// Removes the stored keys first, then resets what lives outside the configs, such as encoder
// files, source states, audio devices and hotkeys, then has the main window apply the defaults,
// and saves both configs at the end. It does not refill the dialog as a whole;
// on_resetButton_clicked does that afterwards.
void OBSBasicSettings::resetAllToDefaults()
{
	config_t *global = global_config();
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	// Nothing the reset sets below is an edit of the user's.
	const bool wasLoading = loading;
	// The earlier value is kept and put back at the end, so a caller that was already loading
	// stays so. While it is set, the encoder handlers do not rebuild their property views either.
	loading = true;

	rst_remove(global, "General", {"EnableAutoUpdates"});
	// Written as a value instead of being removed, so it is on whatever default is registered for
	// it.
	if (global)
		config_set_bool(global, "General", "Watermark", true);
	rst_remove(profile, "General", {"OpenStatsOnStartup"});

	rst_remove(global, "BasicWindow",
		   {"HideOBSWindowsFromCapture",
		    "SnappingEnabled",
		    "ScreenSnapping",
		    "CenterSnapping",
		    "SourceSnapping",
		    "SnapDistance",
		    "OverflowAlwaysVisible",
		    "OverflowHidden",
		    "OverflowSelectionHidden",
		    "TransitionOnDoubleClick",
		    "WarnBeforeStartingStream",
		    "WarnBeforeStoppingStream",
		    "WarnBeforeStoppingRecord",
		    "SpacingHelpersEnabled",
		    "HideProjectorCursor",
		    "ProjectorAlwaysOnTop",
		    "RecordWhenStreaming",
		    "KeepRecordingWhenStreamStops",
		    "ReplayBufferWhileStreaming",
		    "KeepReplayBufferStreamStops",
		    "SaveProjectors",
		    "CloseExistingProjectors",
		    "StudioPortraitLayout",
		    "StudioModeLabels",
		    "MultiviewMouseSwitch",
		    "MultiviewDrawNames",
		    "MultiviewDrawAreas",
		    "MultiviewLayout",
		    "SysTrayEnabled",
		    "SysTrayWhenStarted",
		    "SysTrayMinimizeToTray",
		    "ShowSafeAreas"});
	rst_remove(global, "General", {"AutomaticCollectionSearch"});

	rst_remove(profile, "Output", {"Mode"});
	rst_remove(profile, "SimpleOutput",
		   {"VBitrate",   "StreamEncoder",      "ABitrate",        "FilePath",     "FileNameWithoutSpace",
		    "RecFormat2", "UseAdvanced",        "EnforceBitrate",  "QSVPreset",    "NVENCPreset2",
		    "AMDPreset",  "AMDAV1Preset",       "Preset",          "x264Settings", "RecQuality",
		    "RecEncoder", "MuxerCustom",        "RecRB",           "RecRBTime",    "RecRBSize",
		    "TrackIndex", "StreamAudioEncoder", "RecAudioEncoder", "RecTracks"});

	// The FFmpeg codec choices have an id key beside the name key. Both are removed, so that no id
	// is left without its name.
	rst_remove(profile, "AdvOut",
		   {"Encoder",
		    "RescaleFilter",
		    "StreamMultiTrackAudioMixes",
		    "RescaleRes",
		    "TrackIndex",
		    "TrackIndexV",
		    "RecType",
		    "RecFilePath",
		    "RecFileNameWithoutSpace",
		    "RecFormat2",
		    "RecEncoder",
		    "RecRescaleFilter",
		    "RecRescaleRes",
		    "RecMuxerCustom",
		    "RecTracks",
		    "FLVTrack",
		    "RecSplitFile",
		    "RecSplitFileType",
		    "RecSplitFileTime",
		    "RecSplitFileSize",
		    "FFOutputToFile",
		    "FFFilePath",
		    "FFFileNameWithoutSpace",
		    "FFURL",
		    "FFFormat",
		    "FFFormatMimeType",
		    "FFExtension",
		    "FFMCustom",
		    "FFVBitrate",
		    "FFVGOPSize",
		    "FFRescale",
		    "FFIgnoreCompat",
		    "FFRescaleRes",
		    "FFVEncoderId",
		    "FFVEncoder",
		    "FFVCustom",
		    "FFABitrate",
		    "FFAEncoderId",
		    "FFAEncoder",
		    "FFACustom",
		    "FFAudioMixes",
		    "Track1Bitrate",
		    "Track2Bitrate",
		    "Track3Bitrate",
		    "Track4Bitrate",
		    "Track5Bitrate",
		    "Track6Bitrate",
		    "Track1Name",
		    "Track2Name",
		    "Track3Name",
		    "Track4Name",
		    "Track5Name",
		    "Track6Name",
		    "TrackStereoName",
		    "TrackImmersiveName",
		    "RecRB",
		    "RecRBTime",
		    "RecRBSize",
		    "AudioEncoder",
		    "RecAudioEncoder"});

	rst_remove(profile, "Stream1",
		   {"EnableMultitrackVideo", "MultitrackVideoMaximumAggregateBitrateAuto",
		    "MultitrackVideoMaximumAggregateBitrate", "MultitrackVideoMaximumVideoTracksAuto",
		    "MultitrackVideoMaximumVideoTracks", "MultitrackVideoStreamDumpEnabled",
		    "MultitrackVideoConfigOverrideEnabled", "MultitrackVideoConfigOverride"});

	// Encoder settings are kept in files of their own that removing keys does not reach. Left in
	// place, they would bring the old values back for the default encoder.
	removeProfileFile("streamEncoder.json");
	removeProfileFile("recordEncoder.json");

	// Only the stored values go here; the running video changes when ResetVideo is called further
	// down.
	rst_remove(profile, "Video",
		   {"BaseCX", "BaseCY", "OutputCX", "OutputCY", "FPSType", "FPSCommon", "FPSInt", "FPSNum", "FPSDen",
		    "ScaleType"});
	// Removing ScaleType does not move the control, so the list is set by hand.
	selectComboItemByData(ui->downscaleFilter, "bicubic");
	rst_remove(profile, "Video", {"BaseCXV", "BaseCYV", "OutputCXV", "OutputCYV"});

	rst_remove(profile, "Audio", {"SampleRate", "ChannelSetup", "MeterDecayRate", "PeakMeterType"});
	rst_remove(global, "Audio", {"LowLatencyAudioBuffering"});

	rst_remove(global, "Accessibility",
		   {"OverrideColors", "ColorPreset", "SelectRed", "SelectGreen", "SelectBlue", "MixerGreen",
		    "MixerYellow", "MixerRed", "MixerGreenActive", "MixerYellowActive", "MixerRedActive"});

	// Push-to-mute and push-to-talk are states of the sources themselves, not config keys, so each
	// listed source is set directly.
	for (const AudioSourceRow &row : audioSources) {
		// The weak reference yields null if the source is gone, and that row is skipped. Otherwise
		// this holds a strong reference, released at the end of each pass.
		OBSSourceAutoRelease source = obs_weak_source_get_source(row.source);
		if (!source)
			continue;
		obs_source_enable_push_to_mute(source, false);
		obs_source_set_push_to_mute_delay(source, 0);
		obs_source_enable_push_to_talk(source, false);
		obs_source_set_push_to_talk_delay(source, 0);
	}

	if (main) {
		const std::string output = OBSApp::OutputAudioSourceId();
		const std::string input = OBSApp::InputAudioSourceId();
		// Each row gives source kind, device, name and output channel. Channels 1 and 3 get the
		// default desktop and input device, the other four are disabled. The kind is a reference,
		// so the two strings above must outlive the table.
		const struct {
			const std::string &kind;
			const char *device;
			const char *name;
			int channel;
		} channels[] = {
			{output, "default", "Basic.DesktopDevice1", 1}, {output, "disabled", "Basic.DesktopDevice2", 2},
			{input, "default", "Basic.AuxDevice1", 3},      {input, "disabled", "Basic.AuxDevice2", 4},
			{input, "disabled", "Basic.AuxDevice3", 5},     {input, "disabled", "Basic.AuxDevice4", 6},
		};
		// For the third row this asks for the input kind on the default device, named by the text
		// of Basic.AuxDevice1, on channel 3.
		for (const auto &channel : channels)
			main->ResetAudioDevice(channel.kind.c_str(), channel.device,
					       lookup_text(channel.name).toUtf8().constData(), channel.channel);
	}

	rst_remove(global, "Video", {"Renderer"});
	rst_remove(global, "General", {"ProcessPriority"});
	// Applies the registered default to the running process at once; removing the key alone would
	// not change its priority.
	if (global)
		set_process_priority(config_get_default_string(global, "General", "ProcessPriority"));

	rst_remove(profile, "Output", {"NewSocketLoopEnable", "LowLatencyEnable"});
	rst_remove(global, "General", {"BrowserHWAccel", "HotkeyFocusType", "ConfirmOnExit"});

	rst_remove(profile, "Video",
		   {"ColorFormat", "ColorSpace", "ColorRange", "SdrWhiteLevel", "HdrNominalPeakLevel"});
	rst_remove(profile, "Audio", {"MonitoringDeviceName", "MonitoringDeviceId"});
	rst_remove(global, "Audio", {"DisableAudioDucking"});
	rst_remove(profile, "Output",
		   {"FilenameFormatting", "OverwriteIfExists", "DelayEnable", "DelaySec", "DelayPreserve", "Reconnect",
		    "RetryDelay", "MaxRetries", "BindIP", "DynamicBitrate", "IPFamily"});
	rst_remove(profile, "SimpleOutput", {"RecRBPrefix", "RecRBSuffix"});
	rst_remove(profile, "Video", {"AutoRemux"});

	// Looked up by object name, so it may be absent; without it, or with an empty list, the
	// monitoring device in use stays as it is.
	if (auto *monitoring = content()->findChild<QComboBox *>(QStringLiteral("monitoringDevice"));
	    monitoring && monitoring->count() > 0) {
		monitoring->setCurrentIndex(0);
		// The first entry is taken as the default device: its text is passed as the device name
		// and its data as the id.
		obs_set_audio_monitoring_device(monitoring->itemText(0).toUtf8().constData(),
						monitoring->itemData(0).toString().toUtf8().constData());
	}

	// A page never shown has no rows yet, one just shown not all of them:
	// built now, so that their bindings are cleared as well.
	if (!hotkeysLoaded || hotkeyReloadPending)
		LoadHotkeySettings();
	BuildHotkeyRows(-1);
	// Clears the edits, not the stored bindings; saveHotkeySettings below carries the empty state
	// over. Entries without a widget and edits already deleted are passed over.
	for (const HotkeyEntry &entry : hotkeys) {
		if (!entry.widget)
			continue;
		for (const QPointer<OBSHotkeyEdit> &edit : entry.widget->bindingEdits)
			if (edit)
				edit->ClearKey();
	}

	resetSceneDisplayMethod();
	// Must come after the edits are cleared and before the replay buffer binding is written, so
	// that saving the cleared hotkeys cannot replace that binding.
	saveHotkeySettings();
	if (profile) {
		// The one hotkey that is not left empty. The first key holds the binding as JSON, the
		// second the same combination as readable text, so a change to one needs the same change
		// in the other.
		config_set_string(profile, "Hotkeys", "ReplayBuffer",
				  "{\"ReplayBuffer.Save\":[{\"alt\":true,\"key\":\"OBS_KEY_R\"}]}");
		config_set_string(profile, "Others", "Hotkeys.ReplayBuffer", "Alt+R");
	}

	if (main) {
		// Called before the refreshes below, so that they work with the defaults already
		// registered.
		main->InitBasicConfigDefaults();
		// Reads the registered default directly and applies it now, as removing the key does not
		// alter the ducking in effect.
		if (global)
			set_audio_ducking_disabled(config_get_default_bool(global, "Audio", "DisableAudioDucking"));
		main->UpdateVolumeControlsDecayRate();
		main->UpdateVolumeControlsPeakMeterType();
		main->ApplyStudioPortraitLayout();
		OBSProjector::UpdateMultiviewProjectors();
		main->ResetServiceForPlatform(QString());
		main->ResetVideo();
		main->SaveProject();
		main->RefreshVolumeColors();
	}

	// Saving is left until here so that it takes in what the calls above wrote. Both configs are
	// tried even if the first fails, and a null config does not count as a failure.
	QStringList unwritten;
	// Writes to a temporary file first and then puts it in place of the old one, so a failed write
	// leaves the previous file.
	if (profile && config_save_safe(profile, "tmp", nullptr) != CONFIG_SUCCESS)
		unwritten.append(QStringLiteral("basic.ini"));
	if (global && config_save_safe(global, "tmp", nullptr) != CONFIG_SUCCESS)
		unwritten.append(QStringLiteral("global.ini"));
	if (!unwritten.isEmpty()) {
		// The defaults hold for this session; the user hears why they will
		// not after a restart.
		log_error(false, rst_module, __FILE__, __LINE__, "the reset could not be written to %s",
			  unwritten.join(QStringLiteral(", ")).toUtf8().constData());
		// Names the same files as the log, but one per line: if both fail, the log has "basic.ini,
		// global.ini" and the message two lines.
		VTOAlertView::warning(
			this, lookup_text("Basic.Settings.SaveFailed.Title"),
			lookup_text("Basic.Settings.Reset.SaveFailed").arg(unwritten.join(QLatin1Char('\n'))),
			QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	}
	// Every path through the function must reach this line. An early return added above would
	// leave loading set, and changing an encoder would no longer rebuild its settings view.
	loading = wasLoading;
}
