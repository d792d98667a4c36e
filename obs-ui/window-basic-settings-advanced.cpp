// The Advanced and Accessibility pages of the settings dialog: their fixed
// lists, loading and saving.

#include "app-access.hpp"
#include "window-basic-settings.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "platform-helpers.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"

#include <libwidgetkit/VTOColorDialogView.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

// The one entry LoadRendererList() puts in the renderer list, and so the name
// saveAdvancedSettings() stores.
constexpr const char *adv_opengl = "OpenGL";
// The stored ColorPreset for the last item of the preset list. It is a value, not an index: with
// three items, index 2 is saved as 99, and a stored 99 is clamped back to index 2 on loading.
constexpr int adv_custom_preset = 99;

// A null string becomes an empty one, so the results of libobs getters can go straight to Qt
// controls.
QString adv_text(const char *value)
{
	return QString::fromUtf8(value ? value : "");
}

// Reads the dynamic "changed" property. A null widget or a property that was never set counts as
// unchanged, which is why the savers can be handed controls that may have been removed.
bool adv_changed(const QWidget *widget)
{
	return widget && widget->property("changed").toBool();
}

// The page's writers: a control's value goes to the file only once the user
// touched it, unless the key is one the page always writes.
void adv_save_check(config_t *config, const QCheckBox *box, const char *section, const char *key)
{
	if (config && adv_changed(box))
		config_set_bool(config, section, key, box->isChecked());
}

void adv_save_spin(config_t *config, const QSpinBox *box, const char *section, const char *key)
{
	if (config && adv_changed(box))
		config_set_int(config, section, key, box->value());
}

void adv_save_line(config_t *config, const QLineEdit *edit, const char *section, const char *key)
{
	// The temporary UTF-8 array lives until the end of the full expression, so the pointer stays
	// valid for the whole call.
	if (config && adv_changed(edit))
		config_set_string(config, section, key, edit->text().toUtf8().constData());
}

// The stored identifier of the selected item. With no selection the result is empty, and its
// constData() is still a valid empty C string, never null.
QByteArray adv_current_data(const QComboBox *combo)
{
	if (!combo || combo->currentIndex() < 0)
		return QByteArray();
	return combo->currentData().toString().toUtf8();
}

// Stores the item's data rather than its text: the text is translated, so storing it would tie the
// profile to the interface language.
void adv_save_combo_data(config_t *config, const QComboBox *combo, const char *section, const char *key)
{
	if (config && adv_changed(combo))
		config_set_string(config, section, key, adv_current_data(combo).constData());
}

// Selects the item whose data is value; false (no change) when none is.
bool adv_select_data(QComboBox *combo, const char *value)
{
	return combo && OBSBasicSettings::selectComboItemByData(combo, value);
}

// A stored value no longer offered: listed first, selected and greyed, so
// the user sees what the profile holds and cannot pick it again.
void adv_insert_gone_value(QComboBox *combo, const QString &text, const QString &data, Qt::ItemFlags flags)
{
	combo->insertItem(0, text, data);
	// The flags replace the item's defaults, so leaving out Qt::ItemIsEnabled greys it. Only a
	// QStandardItemModel, which a combo box has by default, offers this; with another model the
	// item stays an ordinary one.
	if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
		if (QStandardItem *item = model->item(0))
			item->setFlags(flags);
	// Inserting above the selected item keeps the old item selected and shifts its index, so the
	// new one has to be selected explicitly.
	combo->setCurrentIndex(0);
}

// libobs' monitoring-device enumeration appends each device to the list.
bool adv_add_monitoring_device(void *data, const char *name, const char *id)
{
	// data is the combo box that LoadMonitoringDevices() hands to the enumeration.
	static_cast<QComboBox *>(data)->addItem(adv_text(name), adv_text(id));
	// True asks libobs to go on with the next device.
	return true;
}

// A list property of "rtmp_output" as items: its names shown, its strings
// as data. Nothing when the output lacks the property.
void adv_fill_from_list_property(QComboBox *combo, obs_properties_t *props, const char *name)
{
	// Null props are accepted, so FillNetworkOptions() need not check whether the output type
	// exists.
	obs_property_t *property = props ? obs_properties_get(props, name) : nullptr;
	if (!combo || !property)
		return;
	const size_t count = obs_property_list_item_count(property);
	for (size_t i = 0; i < count; i++)
		combo->addItem(adv_text(obs_property_list_item_name(property, i)),
			       adv_text(obs_property_list_item_string(property, i)));
}

// Ties one overridable colour to its configuration key, its dialog member and its value in the two
// fixed presets. Colours are 0xBBGGRR with red in the low byte: 0x4C4CFF is red 255, green 76,
// blue 76.
struct AdvColorSlot {
	const char *key;
	// A pointer to member, so one loop can read or write every colour through this->*slot.member.
	int OBSBasicSettings::*member;
	int builtIn;
	int colorBlind;
};

// The order is part of the interface: pickSlotColor() takes the position plus one, and
// refreshColorSwatches() pairs the entries with color1 to color9. Moving an entry here without
// moving its label and swatch would show and edit the wrong colour.
const std::array<AdvColorSlot, 9> &adv_color_slots()
{
	using S = OBSBasicSettings;
	static const std::array<AdvColorSlot, 9> colorSlots = {{
		{"SelectRed", &S::selectRed, 0x35FCEC, 0x3349F9},
		{"SelectGreen", &S::selectGreen, 0x5141C3, 0xFF56C9},
		{"SelectBlue", &S::selectBlue, 0xFF9100, 0xB09B44},
		{"MixerGreen", &S::mixerGreen, 0x2E4821, 0x4A1A60},
		{"MixerYellow", &S::mixerYellow, 0x275E63, 0x1F2C97},
		{"MixerRed", &S::mixerRed, 0x222255, 0x675B28},
		{"MixerGreenActive", &S::mixerGreenActive, 0x4CFF4C, 0x742E94},
		{"MixerYellowActive", &S::mixerYellowActive, 0x4CFFFF, 0x3349F9},
		{"MixerRedActive", &S::mixerRedActive, 0x4C4CFF, 0xBEAC63},
	}};
	return colorSlots;
}

// The specifiers a recording's file name may hold, each with its tool-tip key.
const std::array<const char *, 28> &adv_filename_specifiers()
{
	// The order is that of the rows in the tool-tip.
	static const std::array<const char *, 28> specifiers = {
		"CCYY", "YY", "MM", "DD", "hh", "mm", "ss", "%", "a", "A", "b",   "B",    "d",    "H",
		"I",    "m",  "M",  "p",  "s",  "S",  "y",  "Y", "z", "Z", "FPS", "CRES", "ORES", "VF",
	};
	return specifiers;
}

} // namespace

// Fills the fixed lists and removes the controls that do not apply. It has to run before
// LoadAdvancedSettings(), which selects items by their data and would find nothing in empty lists.
void OBSBasicSettings::SetUpAdvancedPage()
{
	QWidget *colors = ui->colorsGroupBox;
	// clicked() is not emitted by setChecked(), so LoadA11ySettings() sets the group's enabled
	// state itself.
	connect(ui->colorCheckBox, &QCheckBox::clicked, colors, &QWidget::setEnabled);

	const std::pair<const char *, const char *> focusTypes[] = {
		{"Basic.Settings.Advanced.Hotkeys.NeverDisableHotkeys", "NeverDisableHotkeys"},
		{"Basic.Settings.Advanced.Hotkeys.DisableHotkeysInFocus", "DisableHotkeysInFocus"},
		{"Basic.Settings.Advanced.Hotkeys.DisableHotkeysOutOfFocus", "DisableHotkeysOutOfFocus"},
	};
	for (const auto &[key, data] : focusTypes)
		ui->hotkeyFocusType->addItem(lookup_text(key), QString::fromLatin1(data));

	// Deleting a widget also takes it out of its parent, so later findChild() calls for
	// "monitoringDevice" return null; the loading and saving code relies on that.
	if (!obs_audio_monitoring_available()) {
		delete ui->monitoringDeviceLabel;
		delete ui->monitoringDevice;
		ui->monitoringDeviceLabel = nullptr;
		ui->monitoringDevice = nullptr;
	}

	const std::pair<const char *, const char *> priorities[] = {
		{"Basic.Settings.Advanced.General.ProcessPriority.High", "High"},
		{"Basic.Settings.Advanced.General.ProcessPriority.AboveNormal", "AboveNormal"},
		{"Basic.Settings.Advanced.General.ProcessPriority.Normal", "Normal"},
		{"Basic.Settings.Advanced.General.ProcessPriority.BelowNormal", "BelowNormal"},
		{"Basic.Settings.Advanced.General.ProcessPriority.Idle", "Idle"},
	};
	for (const auto &[key, data] : priorities)
		ui->processPriority->addItem(lookup_text(key), QString::fromLatin1(data));

	// macOS options: no use on this platform.
	delete ui->disableOSXVSync;
	// Cleared so that no dangling pointer stays in the form; the same goes for the other deleted
	// controls.
	ui->disableOSXVSync = nullptr;
	delete ui->resetOSXVSync;
	ui->resetOSXVSync = nullptr;

	connect(ui->streamDelaySec, &QSpinBox::valueChanged, this, &OBSBasicSettings::UpdateStreamDelayEstimate);

	LoadColorRanges();
	LoadColorSpaces();
	LoadColorFormats();

	if (obs_audio_monitoring_available())
		LoadMonitoringDevices();
}

// Takes the choices for address and IP family from the streaming output's own properties, so they
// match what that output accepts.
void OBSBasicSettings::FillNetworkOptions()
{
	obs_properties_t *props = obs_get_output_properties("rtmp_output");
	adv_fill_from_list_property(ui->bindToIP, props, "bind_ip");
	adv_fill_from_list_property(ui->ipFamily, props, "ip_family");
	// The properties belong to the caller. They can be destroyed here because the names and
	// strings were already copied into the combo boxes.
	obs_properties_destroy(props);
}

void OBSBasicSettings::LoadColorFormats()
{
	// libobs 29 has no P216 or P416 output format.
	const std::pair<const char *, const char *> formats[] = {
		{"NV12", "Basic.Settings.Advanced.Video.ColorFormat.NV12"},
		{"I420", "Basic.Settings.Advanced.Video.ColorFormat.I420"},
		{"I444", "Basic.Settings.Advanced.Video.ColorFormat.I444"},
		{"P010", "Basic.Settings.Advanced.Video.ColorFormat.P010"},
		{"I010", "Basic.Settings.Advanced.Video.ColorFormat.I010"},
		{"RGB", "Basic.Settings.Advanced.Video.ColorFormat.BGRA"},
	};
	for (const auto &[data, key] : formats)
		ui->colorFormat->addItem(lookup_text(key), QString::fromLatin1(data));
}

void OBSBasicSettings::LoadColorRanges()
{
	ui->colorRange->addItem(lookup_text("Basic.Settings.Advanced.Video.ColorRange.Partial"),
				QStringLiteral("Partial"));
	ui->colorRange->addItem(lookup_text("Basic.Settings.Advanced.Video.ColorRange.Full"), QStringLiteral("Full"));
}

// The order matters: checkColorFormatWarnings() recognises the HDR spaces by their indices, 3 for
// 2100PQ and 4 for 2100HLG. An entry inserted before them would shift the warnings to the wrong
// spaces.
void OBSBasicSettings::LoadColorSpaces()
{
	const std::pair<const char *, const char *> spaces[] = {
		{"sRGB", "Basic.Settings.Advanced.Video.ColorSpace.sRGB"},
		{"709", "Basic.Settings.Advanced.Video.ColorSpace.709"},
		{"601", "Basic.Settings.Advanced.Video.ColorSpace.601"},
		{"2100PQ", "Basic.Settings.Advanced.Video.ColorSpace.2100PQ"},
		{"2100HLG", "Basic.Settings.Advanced.Video.ColorSpace.2100HLG"},
	};
	for (const auto &[data, key] : spaces)
		ui->colorSpace->addItem(lookup_text(key), QString::fromLatin1(data));
}

void OBSBasicSettings::LoadMonitoringDevices()
{
	// Looked up by name because SetUpAdvancedPage() removes the control when libobs cannot monitor
	// audio.
	auto *combo = content()->findChild<QComboBox *>(QStringLiteral("monitoringDevice"));
	if (!combo)
		return;
	// Emptied first, so a repeated call does not list the devices twice. The default entry then
	// goes in ahead of the enumerated ones.
	combo->clear();
	combo->addItem(lookup_text("Basic.Settings.Advanced.Audio.MonitoringDevice.Default"),
		       QStringLiteral("default"));
	obs_enum_audio_monitoring_devices(adv_add_monitoring_device, combo);
}

// Estimates the memory a stream delay takes: kilobits per second times seconds, divided by 8000,
// gives megabytes. 6000 kbps for 20 s is 120000 / 8000 = 15. The division truncates, so 2500 kbps
// for 3 s shows 0.
QString OBSBasicSettings::MakeMemorySizeString(int kbps, int seconds)
{
	// Widened before the multiplication, since a high bitrate with a long delay could overflow
	// int.
	const long long megabytes = static_cast<long long>(kbps) * seconds / 8000;
	return lookup_text("Basic.Settings.Advanced.StreamDelay.MemoryUsage").arg(megabytes);
}

void OBSBasicSettings::LoadRendererList()
{
	config_t *global = global_config();
	const QString stored = global ? adv_text(config_get_string(global, "Video", "Renderer")) : QString();

	ui->renderer->clear();
	// Direct3D is not built here: whatever global.ini names, OpenGL renders.
	ui->renderer->addItem(QString::fromLatin1(adv_opengl));
	// -1 when the stored name is not in the list, including when it is empty; the last line then
	// falls back to the first item.
	const int found = ui->renderer->findText(stored);

	// On a repeated call both pointers are already null, and deleting null does nothing.
	delete ui->adapterLabel;
	ui->adapterLabel = nullptr;
	delete ui->adapter;
	ui->adapter = nullptr;

	ui->renderer->setCurrentIndex(found >= 0 ? found : 0);
}

// Copies the profile's and the global configuration's values into the controls. If either
// configuration is missing it returns before touching any control, so the page is not left half
// loaded.
void OBSBasicSettings::LoadAdvancedSettings()
{
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	config_t *global = global_config();
	if (!profile || !global)
		return;

	const bool monitoring = obs_audio_monitoring_available();
	const QString monitorName =
		monitoring ? adv_text(config_get_string(profile, "Audio", "MonitoringDeviceName")) : QString();
	const QByteArray monitorId =
		monitoring ? QByteArray(config_get_string(profile, "Audio", "MonitoringDeviceId")) : QByteArray();

	// The earlier value is restored at the end instead of false, so a caller that is itself
	// loading stays in that state.
	const bool wasLoading = loading;
	loading = true;
	LoadRendererList();

	auto *monitoringDevice = content()->findChild<QComboBox *>(QStringLiteral("monitoringDevice"));
	// The stored device may be unplugged. Its saved name and id then go in as an extra item, so
	// the selection does not silently show another device.
	if (monitoring && monitoringDevice && !adv_select_data(monitoringDevice, monitorId.constData()))
		insertInvalidComboItem(monitoringDevice, monitorName, QString::fromUtf8(monitorId));

	ui->confirmOnExit->setChecked(config_get_bool(global, "General", "ConfirmOnExit"));
	ui->filenameFormatting->setText(adv_text(config_get_string(profile, "Output", "FilenameFormatting")));
	ui->overwriteIfExists->setChecked(config_get_bool(profile, "Output", "OverwriteIfExists"));
	ui->simpleRBPrefix->setText(adv_text(config_get_string(profile, "SimpleOutput", "RecRBPrefix")));
	ui->simpleRBSuffix->setText(adv_text(config_get_string(profile, "SimpleOutput", "RecRBSuffix")));
	ui->advReplayBuf->setChecked(config_get_bool(profile, "AdvOut", "RecRB"));
	// QSpinBox::setValue() clamps to the control's range, so an out-of-range number in the file
	// shows as the nearest limit.
	ui->advRBSecMax->setValue(int(config_get_int(profile, "AdvOut", "RecRBTime")));
	ui->advRBMegsMax->setValue(int(config_get_int(profile, "AdvOut", "RecRBSize")));
	ui->reconnectEnable->setChecked(config_get_bool(profile, "Output", "Reconnect"));
	ui->reconnectRetryDelay->setValue(int(config_get_int(profile, "Output", "RetryDelay")));
	ui->reconnectMaxRetries->setValue(int(config_get_int(profile, "Output", "MaxRetries")));
	ui->streamDelaySec->setValue(int(config_get_int(profile, "Output", "DelaySec")));
	ui->streamDelayPreserve->setChecked(config_get_bool(profile, "Output", "DelayPreserve"));
	ui->streamDelayEnable->setChecked(config_get_bool(profile, "Output", "DelayEnable"));
	ui->autoRemux->setChecked(config_get_bool(profile, "Video", "AutoRemux"));
	ui->dynBitrate->setChecked(config_get_bool(profile, "Output", "DynamicBitrate"));

	// The result is ignored for these lists: a stored value that is not offered leaves the current
	// item selected.
	adv_select_data(ui->colorFormat, config_get_string(profile, "Video", "ColorFormat"));
	adv_select_data(ui->colorSpace, config_get_string(profile, "Video", "ColorSpace"));
	adv_select_data(ui->colorRange, config_get_string(profile, "Video", "ColorRange"));
	adv_select_data(ui->ipFamily, config_get_string(profile, "Output", "IPFamily"));
	ui->sdrWhiteLevel->setValue(int(config_get_uint(profile, "Video", "SdrWhiteLevel")));
	ui->hdrNominalPeakLevel->setValue(int(config_get_uint(profile, "Video", "HdrNominalPeakLevel")));

	const char *bindIp = config_get_string(profile, "Output", "BindIP");
	// Happens when the stored address no longer belongs to this computer. The item carries the
	// address as its data too, so saving it would write the same address back.
	if (!adv_select_data(ui->bindToIP, bindIp))
		adv_insert_gone_value(ui->bindToIP, adv_text(bindIp), adv_text(bindIp),
				      Qt::ItemIsSelectable); // not enabled: greyed

	// libobs refuses to reset video while an output is using it, so these settings are locked.
	// Nothing in this method enables the container again.
	if (obs_video_active())
		ui->advancedVideoContainer->setEnabled(false);

	if (auto *ducking = content()->findChild<QCheckBox *>(QStringLiteral("disableAudioDucking")))
		ducking->setChecked(config_get_bool(global, "Audio", "DisableAudioDucking"));

	// An unknown priority falls back to Normal. Without this the list's first item, High, could
	// stay selected, and saveAdvancedSettings(), which writes the priority even when untouched,
	// would store it.
	if (!adv_select_data(ui->processPriority, config_get_string(global, "General", "ProcessPriority")))
		adv_select_data(ui->processPriority, "Normal");

	ui->enableNewSocketLoop->setChecked(config_get_bool(profile, "Output", "NewSocketLoopEnable"));
	ui->enableLowLatencyMode->setChecked(config_get_bool(profile, "Output", "LowLatencyEnable"));
	ui->enableLowLatencyMode->setToolTip(lookup_text("Basic.Settings.Advanced.Network.TCPPacing.Tooltip"));

	ui->browserHWAccel->setChecked(config_get_bool(global, "General", "BrowserHWAccel"));
	// Kept because saveAdvancedSettings() overwrites the stored value every time, after which the
	// configuration no longer tells what it was at loading.
	browserAccelAtLoad = ui->browserHWAccel->isChecked();

	adv_select_data(ui->hotkeyFocusType, config_get_string(global, "General", "HotkeyFocusType"));
	loading = wasLoading;
}

// Sets values in the open configurations and applies a few at once: process priority, audio
// ducking and the monitoring device. It does not write the files to disk itself. Most keys are
// written only for touched controls, so defaults the user left alone do not become explicit
// settings.
void OBSBasicSettings::saveAdvancedSettings()
{
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	config_t *global = global_config();
	if (!profile || !global)
		return;

	// Copied before the key is overwritten further down, where the old id decides whether the
	// device has to be switched.
	const QByteArray storedMonitorId = config_get_string(profile, "Audio", "MonitoringDeviceId");

	// A renderer this build cannot offer is rewritten as the one it uses.
	const QByteArray renderer = ui->renderer->currentText().toUtf8();
	// An empty text means nothing is selected and is not stored. A stored name other than OpenGL
	// is replaced even if the user never touched the list.
	if (!renderer.isEmpty() &&
	    (adv_changed(ui->renderer) || renderer != QByteArray(config_get_string(global, "Video", "Renderer"))))
		config_set_string(global, "Video", "Renderer", renderer.constData());

	const QByteArray priority = adv_current_data(ui->processPriority);
	config_set_string(global, "General", "ProcessPriority", priority.constData());
	// The running process changes priority now only while outputs are active; otherwise the value
	// is just stored.
	if (main->OutputsActive())
		set_process_priority(priority.constData());

	adv_save_check(profile, ui->enableNewSocketLoop, "Output", "NewSocketLoopEnable");
	adv_save_check(profile, ui->enableLowLatencyMode, "Output", "LowLatencyEnable");
	config_set_bool(global, "General", "BrowserHWAccel", ui->browserHWAccel->isChecked());
	adv_save_combo_data(global, ui->hotkeyFocusType, "General", "HotkeyFocusType");
	adv_save_combo_data(profile, ui->colorFormat, "Video", "ColorFormat");
	adv_save_combo_data(profile, ui->colorSpace, "Video", "ColorSpace");
	adv_save_combo_data(profile, ui->colorRange, "Video", "ColorRange");
	adv_save_spin(profile, ui->sdrWhiteLevel, "Video", "SdrWhiteLevel");
	adv_save_spin(profile, ui->hdrNominalPeakLevel, "Video", "HdrNominalPeakLevel");

	// The check is false for a null control, so ducking can be dereferenced in the body.
	if (auto *ducking = content()->findChild<QCheckBox *>(QStringLiteral("disableAudioDucking"));
	    adv_changed(ducking)) {
		config_set_bool(global, "Audio", "DisableAudioDucking", ducking->isChecked());
		set_audio_ducking_disabled(ducking->isChecked());
	}

	adv_save_check(global, ui->confirmOnExit, "General", "ConfirmOnExit");
	adv_save_line(profile, ui->filenameFormatting, "Output", "FilenameFormatting");
	adv_save_line(profile, ui->simpleRBPrefix, "SimpleOutput", "RecRBPrefix");
	adv_save_line(profile, ui->simpleRBSuffix, "SimpleOutput", "RecRBSuffix");
	adv_save_check(profile, ui->overwriteIfExists, "Output", "OverwriteIfExists");
	adv_save_check(profile, ui->streamDelayEnable, "Output", "DelayEnable");
	adv_save_spin(profile, ui->streamDelaySec, "Output", "DelaySec");
	adv_save_check(profile, ui->streamDelayPreserve, "Output", "DelayPreserve");
	adv_save_check(profile, ui->reconnectEnable, "Output", "Reconnect");
	adv_save_spin(profile, ui->reconnectRetryDelay, "Output", "RetryDelay");
	adv_save_spin(profile, ui->reconnectMaxRetries, "Output", "MaxRetries");
	adv_save_combo_data(profile, ui->bindToIP, "Output", "BindIP");
	adv_save_combo_data(profile, ui->ipFamily, "Output", "IPFamily");
	adv_save_check(profile, ui->autoRemux, "Video", "AutoRemux");
	adv_save_check(profile, ui->dynBitrate, "Output", "DynamicBitrate");

	auto *monitoringDevice = content()->findChild<QComboBox *>(QStringLiteral("monitoringDevice"));
	// Also false when the combo box was removed, so the lines below can use it without a null
	// check.
	if (obs_audio_monitoring_available() && adv_changed(monitoringDevice)) {
		const QByteArray name = monitoringDevice->currentText().toUtf8();
		const QByteArray id = adv_current_data(monitoringDevice);
		config_set_string(profile, "Audio", "MonitoringDeviceName", name.constData());
		config_set_string(profile, "Audio", "MonitoringDeviceId", id.constData());
		// Name and id are stored either way, but the device is switched only for a different id,
		// so picking the same one again does not disturb monitoring.
		if (id != storedMonitorId) {
			obs_set_audio_monitoring_device(name.constData(), id.constData());
			blog(LOG_INFO, "Audio monitoring device:\n\tname: %s\n\tid: %s", name.constData(),
			     id.constData());
		}
	}
}

// Gives the file name field word completion and a tool-tip listing its specifiers. The words come
// from one translated string, separated by line breaks.
void OBSBasicSettings::SetUpFilenameFormatting()
{
	const QStringList words = lookup_text("FilenameFormatting.completer").split(QLatin1Char('\n'));
	if (VTOCompleter *completer = VTOCompleter::attachCompleter(this, ui->filenameFormatting, words)) {
		filenameCompleter = completer;
		// A picked word reaches the field without its change signals.
		connect(completer, &VTOCompleter::activated, this, [this] {
			// Does by hand what an edit would have done. Without the "changed" property
			// adv_save_line() would skip the field, and the picked word would be lost on saving.
			advancedChanged = true;
			ui->filenameFormatting->setProperty("changed", QVariant(true));
			if (QPushButton *apply = applyButton())
				apply->setEnabled(true);
		});
	}

	QString tip = QStringLiteral("<table>");
	for (const char *specifier : adv_filename_specifiers()) {
		// The percent sign gets a spelled-out key: "%" looks up FilenameFormatting.TT.Percent and
		// is shown as %%, while "CCYY" looks up FilenameFormatting.TT.CCYY and is shown as %CCYY.
		const std::string key =
			std::string("FilenameFormatting.TT.") + (std::string(specifier) == "%" ? "Percent" : specifier);
		tip += QStringLiteral("<tr><th align='left'>%") + QString::fromLatin1(specifier) +
		       QStringLiteral("</th><td>") + lookup_text(key.c_str()) + QStringLiteral("</td></tr>");
	}
	tip += QStringLiteral("</table>");
	ui->filenameFormatting->setToolTip(tip);
}

// Removes refused characters as the user types or pastes: "a:b?c" becomes "abc". Slashes and
// backslashes are not in the set and stay.
void OBSBasicSettings::on_filenameFormatting_textEdited(const QString &text)
{
	// Characters no file system of the supported ones takes in a name.
	static const QRegularExpression refused(QStringLiteral("[<>:\"|?*]"));
	QString cleaned = text;
	cleaned.remove(refused);
	// setText() does not emit textEdited(), so this does not call itself again. It moves the
	// cursor to the end, hence it runs only when something was removed.
	if (cleaned != text)
		ui->filenameFormatting->setText(cleaned);
}

// Does nothing: SetUpAdvancedPage() deletes the button it is named after.
void OBSBasicSettings::on_disableOSXVSync_clicked() {}

// Brings the nine colours in line with the preset and repaints the swatches. With presetChange
// false the preset and the override switch are read from the configuration first; with true,
// a11yPreset was just set by the preset list and must not be read again.
void OBSBasicSettings::LoadA11ySettings(bool presetChange)
{
	config_t *global = global_config();
	if (!global)
		return;
	const bool wasLoading = loading;
	loading = true;

	if (!presetChange) {
		a11yPreset = int(config_get_int(global, "Accessibility", "ColorPreset"));
		{
			// Without the blocker the selection would call on_colorPreset_currentIndexChanged(),
			// which sets a11yPreset from the index and enters this method a second time.
			const QSignalBlocker blocker(ui->colorPreset);
			// Compared unsigned: a negative preset, like any beyond the
			// list, selects the last item (Custom).
			const unsigned last = unsigned(std::max(ui->colorPreset->count() - 1, 0));
			// With three items a stored 99 gives index 2. So does -1, which as unsigned is
			// 4294967295. a11yPreset itself keeps the stored number.
			ui->colorPreset->setCurrentIndex(int(std::min(last, unsigned(a11yPreset))));
		}
		const bool overrides = config_get_bool(global, "Accessibility", "OverrideColors");
		ui->colorCheckBox->setChecked(overrides);
		ui->colorsGroupBox->setEnabled(overrides);
	}

	// Makes the current colours the configuration's defaults; values the user has saved still take
	// precedence over them when read.
	const auto writeDefaults = [&] {
		for (const AdvColorSlot &slot : adv_color_slots())
			config_set_default_int(global, "Accessibility", slot.key, this->*slot.member);
	};
	switch (a11yPreset) {
	case 0:
	case 1:
		for (const AdvColorSlot &slot : adv_color_slots())
			this->*slot.member = a11yPreset == 1 ? slot.colorBlind : slot.builtIn;
		writeDefaults();
		break;
	case adv_custom_preset:
		// The defaults have to be set before the read: a colour with no saved value then keeps
		// what is shown now. Coming from preset 0 with no saved SelectRed, the read returns
		// 0x35FCEC again.
		writeDefaults();
		for (const AdvColorSlot &slot : adv_color_slots())
			this->*slot.member = int(config_get_int(global, "Accessibility", slot.key));
		break;
	// An unknown preset leaves the colours as they are.
	default:
		break;
	}

	refreshColorSwatches();
	loading = wasLoading;
}

// The last item stands for the custom preset: with three items, index 2 becomes 99 while 0 and 1
// stay. An emptied list, with index -1 and count 0, also counts as custom.
void OBSBasicSettings::on_colorPreset_currentIndexChanged(int index)
{
	a11yPreset = index + 1 == ui->colorPreset->count() ? adv_custom_preset : index;
	LoadA11ySettings(true);
}

// Lets the user pick the colour of one slot, numbered from 1 as the swatches are; a number outside
// the table is ignored.
void OBSBasicSettings::pickSlotColor(int slot)
{
	if (slot < 1 || slot > int(adv_color_slots().size()))
		return;
	const AdvColorSlot &colorSlot = adv_color_slots()[size_t(slot - 1)];
	// Unsigned, so that the shifts do not carry a sign bit: a colour with a high alpha is a
	// negative int.
	const auto value = static_cast<uint32_t>(this->*colorSlot.member);
	const QColor initial(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF),
			     int((value >> 24) & 0xFF));
	const std::string titleKey = std::string("Basic.Settings.Accessibility.ColorOverrides.") + colorSlot.key;
	const QColor picked = VTOColorDialogView::getColor(initial, this, lookup_text(titleKey.c_str()));
	// Cancelling the colour dialog returns an invalid colour, and everything stays as it was.
	if (!picked.isValid())
		return;

	// An edited colour no longer matches a fixed preset, so the selection moves to custom.
	a11yPreset = adv_custom_preset;
	// Packed back in the same byte order, with alpha on top: opaque pure red is 0xFF0000FF, held
	// in the int as -16776961.
	this->*colorSlot.member = int(uint32_t(picked.red()) | uint32_t(picked.green()) << 8 |
				      uint32_t(picked.blue()) << 16 | uint32_t(picked.alpha()) << 24);
	{
		// Without the blocker the change of item would run LoadA11ySettings(true), which reads the
		// custom colours from the configuration and could replace the one just picked.
		const QSignalBlocker blocker(ui->colorPreset);
		ui->colorPreset->setCurrentIndex(ui->colorPreset->count() - 1);
	}
	A11yChanged();
	// Needed here because the blocked signal did not repaint the swatches.
	refreshColorSwatches();
}

// Both arrays follow the order of adv_color_slots() and need an entry for each of its slots, since
// the loop runs over the table's size.
void OBSBasicSettings::refreshColorSwatches()
{
	QLabel *const labels[] = {ui->colorSelectLabel_1, ui->colorSelectLabel_2, ui->colorSelectLabel_3,
				  ui->colorSelectLabel_4, ui->colorSelectLabel_5, ui->colorSelectLabel_6,
				  ui->colorSelectLabel_7, ui->colorSelectLabel_8, ui->colorSelectLabel_9};
	QLabel *const swatches[] = {ui->color1, ui->color2, ui->color3, ui->color4, ui->color5,
				    ui->color6, ui->color7, ui->color8, ui->color9};
	for (size_t i = 0; i < adv_color_slots().size(); i++) {
		labels[i]->setWordWrap(true);
		paintColorSwatch(swatches[i], this->*adv_color_slots()[i].member);
	}
}

// Shows a colour as a filled label with its hex code: 0x2E4821 has red 0x21, green 0x48 and blue
// 0x2E, so the text reads #21482e.
void OBSBasicSettings::paintColorSwatch(QLabel *swatch, int color)
{
	const auto value = static_cast<uint32_t>(color);
	// Alpha is forced to opaque: the preset colours have a zero top byte and would otherwise be
	// fully transparent.
	const QColor shown(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), 255);
	// Built from a single colour, the palette works out a text colour that is readable on it.
	const QPalette palette(shown);
	swatch->setFrameStyle(QFrame::Sunken | QFrame::Panel);
	swatch->setText(shown.name(QColor::HexRgb));
	swatch->setPalette(palette);
	// Repeats the palette's colours as a style sheet, because an application style sheet would
	// take precedence over the palette.
	swatch->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
				      .arg(palette.color(QPalette::Window).name(QColor::HexRgb),
					   palette.color(QPalette::WindowText).name(QColor::HexRgb)));
	swatch->setAutoFillBackground(true);
	swatch->setAlignment(Qt::AlignCenter);
}

// Writes the preset and all nine colours whether or not they were touched. The colours of a fixed
// preset are stored too, so switching to custom later starts from the colours last saved.
void OBSBasicSettings::saveAccessibility()
{
	config_t *global = global_config();
	if (!global)
		return;
	config_set_bool(global, "Accessibility", "OverrideColors", ui->colorCheckBox->isChecked());
	config_set_int(global, "Accessibility", "ColorPreset", a11yPreset);
	for (const AdvColorSlot &slot : adv_color_slots())
		config_set_int(global, "Accessibility", slot.key, this->*slot.member);
	// Lets the main window's volume meters take up the new colours at once.
	if (main)
		main->RefreshVolumeColors();
}

// Warns when colour format and colour space do not suit each other. For instance, 2100PQ with P010
// and 709 with NV12 give no warning, 2100PQ with NV12 gives the 2100 one, and sRGB with P010 the
// one on precise formats in SDR.
void OBSBasicSettings::checkColorFormatWarnings()
{
	const int space = ui->colorSpace->currentIndex();
	const QString format = ui->colorFormat->currentData().toString();
	// Indices of 2100PQ and 2100HLG in the order LoadColorSpaces() adds them.
	const bool hdr = space == 3 || space == 4;
	const bool precise =
		format == QLatin1String("P010") || format == QLatin1String("P216") || format == QLatin1String("P416");
	// Stays null when the combination is fine, which leads to the clearing branch below.
	const char *warning = nullptr;
	if (hdr) {
		if (format == QLatin1String("I010"))
			warning = "Basic.Settings.Advanced.FormatWarning";
		else if (!precise)
			warning = "Basic.Settings.Advanced.FormatWarning2100";
	} else if (format == QLatin1String("I010") || precise) {
		warning = "Basic.Settings.Advanced.FormatWarningPreciseSdr";
	} else if (format != QLatin1String("NV12")) {
		warning = "Basic.Settings.Advanced.FormatWarning";
	}
	if (warning) {
		putAlert(1, ui->colorFormat, lookup_text(warning));
		refreshAlerts();
	} else {
		// Uses the same number and control as putAlert() above, so it addresses the alert an
		// earlier combination raised.
		clearAlert(1, ui->colorFormat, true);
	}
}

// The verdict depends on both lists, so a change in either one checks the pair again. The new
// index is not used; the check reads the controls itself.
void OBSBasicSettings::on_colorFormat_currentIndexChanged(int)
{
	checkColorFormatWarnings();
}

void OBSBasicSettings::on_colorSpace_currentIndexChanged(int)
{
	checkColorFormatWarnings();
}
