// The Audio page of the settings dialog: the profile's audio format, the
// meters, the global devices and the push-to-mute and push-to-talk rows of
// the audio sources, which follow libobs while the dialog is open.

#include "window-basic-settings.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "settings-silent-widgets.hpp"
#include "source-label.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"

#include <obs.hpp>
#include <util/config-file.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>
#include <array>
#include <climits>

namespace {

// Channel setups by the index of channelSetup.
constexpr std::array<const char *, 7> aud_channel_setups = {"Mono", "Stereo", "2.1", "4.0", "4.1", "5.1", "7.1"};
// The length is QString's, in UTF-16 units. A name of 79 is shown whole, while one of 100 becomes
// its first 80 plus three dots.
constexpr int aud_label_limit = 80;

// Compares the text shown in the combo box, not its index, so the entries must be spelled exactly
// like these layouts. Mono, Stereo and an empty text all give false.
bool aud_is_surround(const QString &setup)
{
	for (const char *layout : {"2.1", "4.0", "4.1", "5.1", "7.1"})
		if (setup == QLatin1String(layout))
			return true;
	return false;
}

// Turns the stored name into a combo box index. "5.1" gives 5. A null, empty or unknown name falls
// through to 1, Stereo, which is why the loop can skip that entry.
int aud_channel_index(const char *setup)
{
	const QString text = QString::fromUtf8(setup ? setup : "");
	for (int i = 0; i < int(aud_channel_setups.size()); ++i)
		if (i != 1 && text == QLatin1String(aud_channel_setups[i]))
			return i;
	return 1;
}

// Inverse of aud_decay_rate: 11.76 gives 1 and 8.57 gives 2. Any other value, including the 0.0 of
// a missing key, selects the first entry.
int aud_decay_index(double rate)
{
	// The stored value is one of the three written below, so an exact
	// comparison is what tells them apart.
	if (rate == 11.76)
		return 1;
	if (rate == 8.57)
		return 2;
	return 0;
}

// Index 0 and the -1 of an empty selection both give 23.53, so a save has a usable rate whatever
// the combo box holds.
double aud_decay_rate(int index)
{
	if (index == 1)
		return 11.76;
	if (index == 2)
		return 8.57;
	return 23.53;
}

// The label text cut to the limit, the whole name as tool tip once cut. A
// source label paints its own text, so it gets the cut one through SetText.
void aud_set_row_label_text(SourceLabel *label, const QString &name)
{
	if (name.size() < aud_label_limit) {
		// The same label is updated again on a rename, so the tip of an earlier long name has to
		// be cleared here.
		label->setToolTip(QString());
		label->SetText(name);
	} else {
		label->setToolTip(name);
		label->SetText(name.left(aud_label_limit) + QStringLiteral("..."));
	}
}

// Used on two levels: the outer form has one row per source, and an inner form holds the four
// controls of one source. Passing the parent to the constructor installs the layout on it, which
// is how AddAudioSourceRows later finds the outer form through the container.
QFormLayout *aud_sources_form(QWidget *parent)
{
	auto *form = new QFormLayout(parent);
	form->setVerticalSpacing(10);
	form->setHorizontalSpacing(20);
	form->setContentsMargins(0, 0, 0, 0);
	form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
	return form;
}

// The label in the label column of the widget's row, or null.
QWidget *aud_row_label(QFormLayout *form, QWidget *field)
{
	// The row stays negative when the widget is not in this form, and role is not read afterwards.
	int row = -1;
	QFormLayout::ItemRole role;
	form->getWidgetPosition(field, &row, &role);
	if (row < 0)
		return nullptr;
	// There is no item in the label column when the row spans both columns or has no label.
	QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
	return item ? item->widget() : nullptr;
}

} // namespace

// Fills the page from the configuration. The format and meter values belong to the profile, while
// low-latency buffering is global and reads as off without a global configuration. Without a
// profile the controls are left as they are.
void OBSBasicSettings::LoadAudioSettings()
{
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	if (!profile)
		return;
	const uint64_t sampleRate = config_get_uint(profile, "Audio", "SampleRate");
	const char *channelSetup = config_get_string(profile, "Audio", "ChannelSetup");
	const double meterDecay = config_get_double(profile, "Audio", "MeterDecayRate");
	const uint64_t peakType = config_get_uint(profile, "Audio", "PeakMeterType");
	const bool lowLatency = global && config_get_bool(global, "Audio", "LowLatencyAudioBuffering");

	// The old value is restored at the end instead of writing false. When this runs inside a
	// larger load, the flag has to stay set for the pages that follow.
	const bool wasLoading = loading;
	loading = true;

	// Two rates are offered, so anything but 48000 is shown as 44.1 kHz. A stored 96000, for
	// example, selects 44.1 kHz.
	const int rateIndex =
		ui->sampleRate->findText(sampleRate == 48000 ? QStringLiteral("48 kHz") : QStringLiteral("44.1 kHz"));
	if (rateIndex != -1)
		ui->sampleRate->setCurrentIndex(rateIndex);
	// A changed index reaches SurroundWarning once the slots are connected. With loading set, it
	// records the index and asks no question.
	ui->channelSetup->setCurrentIndex(aud_channel_index(channelSetup));
	ui->meterDecayRate->setCurrentIndex(aud_decay_index(meterDecay));
	ui->peakMeterType->setCurrentIndex(int(peakType));
	ui->lowLatencyBuffering->setChecked(lowLatency);

	LoadAudioDevices();
	LoadAudioSources();
	loading = wasLoading;
}

// Fills the six device lists from the properties of the platform's input and output capture types.
// Channels 1 and 2 are the desktop devices and 3 to 6 the auxiliary ones, the same numbers
// saveAudioSettings passes to ApplyAudioDevice.
void OBSBasicSettings::LoadAudioDevices()
{
	const std::string inputType = OBSApp::InputAudioSourceId();
	const std::string outputType = OBSApp::OutputAudioSourceId();
	// Properties fetched by type need no existing source. The caller owns them, and the device
	// list belongs to them, so they are destroyed after LoadListValues has copied the names and
	// ids.
	obs_properties_t *input = obs_get_source_properties(inputType.c_str());
	obs_properties_t *output = obs_get_source_properties(outputType.c_str());

	if (input) {
		obs_property_t *devices = obs_properties_get(input, "device_id");
		QComboBox *boxes[] = {ui->auxAudioDevice1, ui->auxAudioDevice2, ui->auxAudioDevice3,
				      ui->auxAudioDevice4};
		// Box 0 shows output channel 3 and box 3 shows channel 6.
		for (int i = 0; i < 4; ++i)
			LoadListValues(boxes[i], devices, i + 3);
		obs_properties_destroy(input);
	}
	if (output) {
		obs_property_t *devices = obs_properties_get(output, "device_id");
		LoadListValues(ui->desktopAudioDevice1, devices, 1);
		LoadListValues(ui->desktopAudioDevice2, devices, 2);
		obs_properties_destroy(output);
	}

	// The audio format is locked while video is active. Nothing here enables the two boxes again.
	if (obs_video_active()) {
		ui->sampleRate->setEnabled(false);
		ui->channelSetup->setEnabled(false);
	}
}

// Lists the devices with the name as text and the id as item data, then selects the device of the
// source on the given output channel. Saving reads the id back from the item data, so the text can
// be translated freely.
void OBSBasicSettings::LoadListValues(QComboBox *widget, obs_property_t *prop, int channel)
{
	widget->clear();
	widget->addItem(lookup_text("Basic.Settings.Audio.Disabled"), QStringLiteral("disabled"));
	// Without a device property the list still gets its Disabled entry, plus the current device if
	// a source is set on the channel.
	const size_t count = prop ? obs_property_list_item_count(prop) : 0;
	for (size_t i = 0; i < count; ++i) {
		const char *name = obs_property_list_item_name(prop, i);
		const char *id = obs_property_list_item_string(prop, i);
		widget->addItem(QString::fromUtf8(name ? name : ""), QString::fromUtf8(id ? id : ""));
	}

	// An output channel without a source means the device is off. The selection then stays on
	// Disabled, which became current as the first item added to an empty box.
	OBSSourceAutoRelease source = obs_get_output_source(static_cast<uint32_t>(channel));
	if (!source)
		return;
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	if (!settings)
		return;
	const QString deviceId = QString::fromUtf8(obs_data_get_string(settings, "device_id"));
	// Matched by id because names are for display and two devices may share one.
	const int index = widget->findData(deviceId);
	if (index != -1) {
		widget->setCurrentIndex(index);
		return;
	}
	// Kept, so a device that is only unplugged is not lost by a save.
	widget->insertItem(0, lookup_text("Basic.Settings.Audio.UnknownAudioDevice"), deviceId);
	// The unknown device was inserted in front, so it is now at index 0 and Disabled has moved to
	// 1.
	widget->setCurrentIndex(0);
	if (QWidget *label = aud_row_label(ui->formLayout_53, widget)) {
		// Style sheet rules that select by object name are evaluated when a widget is polished, so
		// the label must be unpolished and polished again for the new name to show.
		label->setObjectName(QStringLiteral("errorLabel"));
		label->style()->unpolish(label);
		label->style()->polish(label);
	}
}

// Rebuilds the push-to-mute and push-to-talk rows from scratch. The group layout holds a single
// row, a container with one form row per audio source. The values come from libobs again, so edits
// not yet saved in the old rows are lost.
void OBSBasicSettings::LoadAudioSources()
{
	// This load answers a reload put off by ReloadAudioSources.
	audioSourcesReloadPending = false;
	// The whole row goes: a taken item alone would leave an empty row first.
	if (ui->audioSourceLayout->rowCount() > 0) {
		// takeRow gives the row's items to the caller and deletes nothing. Deleting an item does
		// not delete its widget, so both are handled below.
		const QFormLayout::TakeRowResult old = ui->audioSourceLayout->takeRow(0);
		for (QLayoutItem *item : {old.labelItem, old.fieldItem}) {
			if (!item)
				continue;
			if (QWidget *widget = item->widget()) {
				// The widget lives on until the event loop deletes it. Hiding it now keeps the old
				// rows from showing beside the new ones.
				widget->hide();
				widget->deleteLater();
			}
			delete item;
		}
	}

	// Before the old rows go: the relays hold them as plain pointers.
	for (OBSSignal &signal : audioSourceSignals)
		signal.Disconnect();
	audioSourceSignals.clear();
	// Refilled together with the signals by AddAudioSourceRows: one entry here and four signal
	// connections per source.
	audioSources.clear();

	// Has no parent yet; addRow below gives it one. It must be in the layout before the sources
	// are enumerated, because AddAudioSourceRows looks it up there.
	auto *container = new QWidget();
	QFormLayout *form = aud_sources_form(container);
	ui->audioSourceLayout->addRow(container);

	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			// The result is ignored and true returned, since a source without rows must not end
			// the enumeration.
			static_cast<OBSBasicSettings *>(data)->AddAudioSourceRows(source);
			return true;
		},
		this);

	// The form has one row per accepted source, so the group disappears when no source has audio.
	ui->audioHotkeysGroupBox->setVisible(form->rowCount() > 0);
}

// Adds one source to the container built by LoadAudioSources. Returns false, with nothing created,
// when the source is removed, has no audio output or there is no container to add to.
bool OBSBasicSettings::AddAudioSourceRows(obs_source_t *source)
{
	if (obs_source_removed(source) || !(obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO))
		return false;
	// A widget added to a form without a label takes the whole row, so it is found under the
	// spanning role.
	QWidget *container = ui->audioSourceLayout->rowCount() > 0
				     ? ui->audioSourceLayout->itemAt(0, QFormLayout::SpanningRole)->widget()
				     : nullptr;
	auto *form = container ? qobject_cast<QFormLayout *>(container->layout()) : nullptr;
	if (!form)
		return false;

	auto *rows = new QWidget(container);
	QFormLayout *sourceForm = aud_sources_form(rows);
	const QString muteText = lookup_text("Basic.Settings.Audio.EnablePushToMute");
	const QString muteDelayText = lookup_text("Basic.Settings.Audio.PushToMuteDelay");
	const QString talkText = lookup_text("Basic.Settings.Audio.EnablePushToTalk");
	const QString talkDelayText = lookup_text("Basic.Settings.Audio.PushToTalkDelay");

	auto makeDelay = [rows](int value) {
		auto *delay = new SilentUpdateSpinBox(rows);
		// The no-break space keeps the number and its unit together.
		delay->setSuffix(QString(QChar(0x00A0)) + QStringLiteral("ms"));
		// The range must be set before the value. A spin box starts with a maximum of 99, so a
		// delay of 250 would otherwise be clamped to 99.
		delay->setRange(0, INT_MAX);
		delay->setValue(value);
		return delay;
	};
	auto *mute = new SilentUpdateCheckBox(muteText, rows);
	mute->setChecked(obs_source_push_to_mute_enabled(source));
	SilentUpdateSpinBox *muteDelay = makeDelay(int(obs_source_get_push_to_mute_delay(source)));
	auto *talk = new SilentUpdateCheckBox(talkText, rows);
	talk->setChecked(obs_source_push_to_talk_enabled(source));
	SilentUpdateSpinBox *talkDelay = makeDelay(int(obs_source_get_push_to_talk_delay(source)));
	sourceForm->addRow(mute);
	sourceForm->addRow(muteDelayText, muteDelay);
	sourceForm->addRow(talk);
	sourceForm->addRow(talkDelayText, talkDelay);

	// Connected after the initial values are set, so filling the rows does not reach AudioChanged
	// and count as an edit.
	for (QCheckBox *box : {static_cast<QCheckBox *>(mute), static_cast<QCheckBox *>(talk)}) {
		connect(box, &QCheckBox::toggled, this, &OBSBasicSettings::AudioChanged);
		box->setProperty("changed", QVariant(false));
	}
	for (QSpinBox *delay : {static_cast<QSpinBox *>(muteDelay), static_cast<QSpinBox *>(talkDelay)}) {
		connect(delay, &QSpinBox::valueChanged, this, &OBSBasicSettings::AudioChanged);
		delay->setProperty("changed", QVariant(false));
	}

	// Each relay gets its control as callback data and is called on the thread that raises the
	// signal, which need not be the UI thread.
	signal_handler_t *handler = obs_source_get_signal_handler(source);
	audioSourceSignals.emplace_back(handler, "push_to_mute_changed", settings_push_to_mute_changed_relay, mute);
	audioSourceSignals.emplace_back(handler, "push_to_mute_delay", settings_push_to_mute_delay_relay, muteDelay);
	audioSourceSignals.emplace_back(handler, "push_to_talk_changed", settings_push_to_talk_changed_relay, talk);
	audioSourceSignals.emplace_back(handler, "push_to_talk_delay", settings_push_to_talk_delay_relay, talkDelay);
	// A weak reference, so an open dialog does not keep a deleted source alive. saveAudioSettings
	// has to turn it into a strong one before use.
	audioSources.push_back({OBSGetWeakRef(source), mute, muteDelay, talk, talkDelay});

	auto *label = new OBSSourceLabel(source, container);
	// Set through the helper at once, because Renamed reports later names and a long first name
	// must be cut too.
	aud_set_row_label_text(label, QString::fromUtf8(obs_source_get_name(source)));
	label->setMinimumSize(170, 0);
	label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	label->setIndent(0);
	label->setProperty("useFor", QStringLiteral("FormLabelRole"));
	// The label is also the context object, so the connection ends when the row is deleted.
	connect(label, &OBSSourceLabel::Renamed, label,
		[label](const char *name) { aud_set_row_label_text(label, QString::fromUtf8(name)); });
	// Raised on the thread that removes or destroys the source.
	connect(label, &OBSSourceLabel::Removed, this, &OBSBasicSettings::ReloadAudioSources, Qt::QueuedConnection);
	connect(label, &OBSSourceLabel::Destroyed, this, &OBSBasicSettings::ReloadAudioSources, Qt::QueuedConnection);
	form->addRow(label, rows);
	return true;
}

// Rebuilds the rows at once when the Audio page is showing and otherwise leaves a mark for
// AudioPageSelected. Several sources removed while another page is open thus cost one rebuild.
void OBSBasicSettings::ReloadAudioSources()
{
	if (ui->listWidget->currentRow() == AudioRow) {
		LoadAudioSources();
		// The rebuilt rows contain new labels, so the alignment has to be repeated after the load.
		alignFormLabels(ui->audioPage);
	} else {
		audioSourcesReloadPending = true;
	}
}

// Carries out a reload that was put off while another page was showing. Without one the rows stay,
// and so do the edits in them.
void OBSBasicSettings::AudioPageSelected()
{
	if (!audioSourcesReloadPending)
		return;
	LoadAudioSources();
	alignFormLabels(ui->audioPage);
}

// Slots run in the order they are connected: SurroundWarning asks first, then SpeakerLayoutChanged
// adapts the bitrates. Answering No does not stop the second slot; the queued return to the old
// index runs it again for the old layout.
void OBSBasicSettings::ConnectAudioRecomputeSlots()
{
	connect(ui->channelSetup, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::SurroundWarning);
	connect(ui->channelSetup, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::SpeakerLayoutChanged);
	// clicked is raised by the user and not by setChecked, so taking the tick back after a No does
	// not ask again.
	connect(ui->lowLatencyBuffering, &QCheckBox::clicked, this, &OBSBasicSettings::LowLatencyBufferingChanged);
}

// Takes the values from the controls, not from the configuration, so it has to run after
// LoadAudioSettings and before the user edits anything.
void OBSBasicSettings::RememberLoadedAudioFormat()
{
	channelIndex = ui->channelSetup->currentIndex();
	sampleRateIndex = ui->sampleRate->currentIndex();
	llBufferingEnabled = ui->lowLatencyBuffering->isChecked();
}

// Asks for confirmation when the box is ticked; clearing it needs none. A refused tick returns
// early, so it reaches neither the warning nor AudioChangedRestart.
void OBSBasicSettings::LowLatencyBufferingChanged(bool checked)
{
	if (checked) {
		const QString text = lookup_text("Basic.Settings.Audio.LowLatencyBufferingWarning") +
				     QStringLiteral("\n") +
				     lookup_text("Basic.Settings.Audio.LowLatencyBufferingWarning.Confirm");
		const auto answer = message_box_question(
			this, lookup_text("Basic.Settings.Audio.LowLatencyBufferingWarning.Title"), text);
		if (answer == QMessageBox::No) {
			// Queued, so the box is reset after the handling of the click has finished.
			QMetaObject::invokeMethod(ui->lowLatencyBuffering, "setChecked", Qt::QueuedConnection,
						  Q_ARG(bool, false));
			return;
		}
	}
	QMetaObject::invokeMethod(this, "UpdateAudioWarnings", Qt::QueuedConnection);
	AudioChangedRestart();
}

// Builds one text from the current state of both controls. With 5.1 and low latency on, the two
// parts share one alert, and switching one off leaves the other part in place.
void OBSBasicSettings::UpdateAudioWarnings()
{
	QString text;
	if (aud_is_surround(ui->channelSetup->currentText()))
		text = lookup_text("Basic.Settings.Audio.MultichannelWarning.Enabled") + QStringLiteral("\n") +
		       lookup_text("Basic.Settings.Audio.MultichannelWarning");
	if (ui->lowLatencyBuffering->isChecked()) {
		if (!text.isEmpty())
			text += QStringLiteral("\n");
		text += lookup_text("Basic.Settings.Audio.LowLatencyBufferingWarning.Enabled") + QStringLiteral("\n") +
			lookup_text("Basic.Settings.Audio.LowLatencyBufferingWarning");
	}
	// Every control that asks sits on this page; keyed by the page, so the
	// calls without a sender (the constructor's, the queued one after the
	// low-latency question) show their warning too. An empty text only
	// empties a warning already there.
	if (text.isEmpty())
		clearAlert(1, ui->audioPage);
	else
		putAlert(1, ui->audioPage, text);
}

// Asks when the layout goes from mono or stereo to surround. Going from 5.1 to 7.1 does not ask
// again. lastChannelSetupIdx holds the last index that was loaded or accepted.
void OBSBasicSettings::SurroundWarning(int index)
{
	// An index of -1 means nothing is selected. An equal index is the return to the old layout
	// after a No, which needs no question.
	if (index == -1 || index == lastChannelSetupIdx)
		return;
	if (loading) {
		lastChannelSetupIdx = index;
		return;
	}
	const bool surround = aud_is_surround(ui->channelSetup->itemText(index));
	const bool wasSurround = aud_is_surround(ui->channelSetup->itemText(lastChannelSetupIdx));
	if (surround && !wasSurround) {
		const QString text = lookup_text("Basic.Settings.ProgramRestart") + QStringLiteral("\n\n") +
				     lookup_text("Basic.Settings.Audio.MultichannelWarning") + QStringLiteral("\n\n") +
				     lookup_text("Basic.Settings.Audio.MultichannelWarning.Confirm");
		const auto answer =
			message_box_question(this, lookup_text("Basic.Settings.Audio.MultichannelWarning.Title"), text);
		if (answer == QMessageBox::No) {
			// lastChannelSetupIdx is left alone here. Going from Stereo, 1, to 5.1, 5, and
			// answering No queues a return to 1, which then arrives as equal to the last index and
			// is ignored.
			QMetaObject::invokeMethod(ui->channelSetup, "setCurrentIndex", Qt::QueuedConnection,
						  Q_ARG(int, lastChannelSetupIdx));
			return;
		}
	}
	lastChannelSetupIdx = index;
}

// Fits the audio bitrate lists to the layout. Surround fills them again with the choices of the
// chosen encoders, while mono and stereo limit them to 320.
void OBSBasicSettings::SpeakerLayoutChanged(int index)
{
	const QString layout = ui->channelSetup->itemText(index);
	const std::vector<QComboBox *> tracks = AdvTrackBitrateLists();
	if (aud_is_surround(layout)) {
		PopulateSimpleBitrates(ui->simpleOutputABitrate,
				       ui->simpleOutStrAEncoder->currentData().toString() == QLatin1String("opus"));
		const std::string stream = ui->advOutAEncoder->currentData().toString().toStdString();
		std::string record = ui->advOutRecAEncoder->currentData().toString().toStdString();
		// With "none" as the recording encoder, the recording bitrates follow the stream encoder.
		if (record == "none")
			record = stream;
		PopulateAdvancedBitrates(tracks, stream.c_str(), record.c_str());
	} else {
		std::vector<QComboBox *> lists = {ui->simpleOutputABitrate};
		lists.insert(lists.end(), tracks.begin(), tracks.end());
		limitAudioBitrateChoices(lists, 320);
		// A lowered rate is an edit of the Output page: it reaches the
		// profile with that page's save, on Apply or OK, and Cancel drops it.
		const bool lowered = std::any_of(lists.begin(), lists.end(),
						 [](QComboBox *list) { return list->property("changed").toBool(); });
		// While loading, a lowered rate is not an edit by the user and must not mark the Output
		// page.
		if (lowered && !loading)
			OutputsChanged();
	}
	UpdateAudioWarnings();
}

// Format and meter values are written when their control is marked as changed. The source rows and
// the six devices are applied on every save. Without a profile nothing is saved, not even the
// global value.
void OBSBasicSettings::saveAudioSettings()
{
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	if (!profile)
		return;
	auto changed = [](QWidget *widget) { return widget->property("changed").toBool(); };

	if (changed(ui->sampleRate))
		config_set_uint(profile, "Audio", "SampleRate",
				ui->sampleRate->currentText() == QLatin1String("48 kHz") ? 48000 : 44100);
	if (changed(ui->channelSetup)) {
		const int index = ui->channelSetup->currentIndex();
		// The index is used directly, so the combo box entries must keep the order of
		// aud_channel_setups. With no selection, -1, Stereo is written.
		const char *setup =
			index >= 0 && index < int(aud_channel_setups.size()) ? aud_channel_setups[index] : "Stereo";
		config_set_string(profile, "Audio", "ChannelSetup", setup);
	}
	if (changed(ui->meterDecayRate)) {
		config_set_double(profile, "Audio", "MeterDecayRate",
				  aud_decay_rate(ui->meterDecayRate->currentIndex()));
		// Called after the new rate is stored. main cannot be null here, since the profile came
		// from it.
		main->UpdateVolumeControlsDecayRate();
	}
	if (changed(ui->peakMeterType)) {
		config_set_uint(profile, "Audio", "PeakMeterType", ui->peakMeterType->currentIndex());
		main->UpdateVolumeControlsPeakMeterType();
	}
	if (global && changed(ui->lowLatencyBuffering))
		config_set_bool(global, "Audio", "LowLatencyAudioBuffering", ui->lowLatencyBuffering->isChecked());

	for (const AudioSourceRow &row : audioSources) {
		// Gives a strong reference for the length of one pass, or null when the source was
		// destroyed while the dialog was open; such a row is skipped.
		OBSSourceAutoRelease source = obs_weak_source_get_source(row.source);
		if (!source)
			continue;
		// A row without its control counts as switched off, and its delay as 0.
		obs_source_enable_push_to_mute(source, row.pushToMute && row.pushToMute->isChecked());
		obs_source_set_push_to_mute_delay(source, row.pushToMuteDelay ? row.pushToMuteDelay->value() : 0);
		obs_source_enable_push_to_talk(source, row.pushToTalk && row.pushToTalk->isChecked());
		obs_source_set_push_to_talk_delay(source, row.pushToTalkDelay ? row.pushToTalkDelay->value() : 0);
	}

	// The channel numbers must match those in LoadAudioDevices, or a device would be saved to
	// another box's channel.
	ApplyAudioDevice(false, ui->desktopAudioDevice1, "Basic.DesktopDevice1", 1);
	ApplyAudioDevice(false, ui->desktopAudioDevice2, "Basic.DesktopDevice2", 2);
	ApplyAudioDevice(true, ui->auxAudioDevice1, "Basic.AuxDevice1", 3);
	ApplyAudioDevice(true, ui->auxAudioDevice2, "Basic.AuxDevice2", 4);
	ApplyAudioDevice(true, ui->auxAudioDevice3, "Basic.AuxDevice3", 5);
	ApplyAudioDevice(true, ui->auxAudioDevice4, "Basic.AuxDevice4", 6);

	// Comes last, once the sources and devices have their new values.
	main->SaveProject();
}

void OBSBasicSettings::ApplyAudioDevice(bool input, QComboBox *widget, const char *descriptionKey, int channel)
{
	if (!main)
		return;
	// The id and both texts are kept in local variables because the pointers passed below must
	// stay valid during the call. Disabled passes the id "disabled".
	const QByteArray deviceId = widget->currentData().toString().toUtf8();
	const std::string type = input ? OBSApp::InputAudioSourceId() : OBSApp::OutputAudioSourceId();
	const QByteArray description = lookup_text(descriptionKey).toUtf8();
	main->ResetAudioDevice(type.c_str(), deviceId.constData(), description.constData(), channel);
}

// Locks or unlocks the simple mode stream controls. When the recording quality is "Stream", the
// lock is ignored and the controls stay usable.
void OBSBasicSettings::LockSimpleStreaming(bool lock)
{
	const bool locked = lock && ui->simpleOutRecQuality->currentData().toString() != QLatin1String("Stream");
	const bool videoActive = obs_video_active();
	for (QWidget *widget :
	     {static_cast<QWidget *>(ui->simpleOutputVBitrateLabel), static_cast<QWidget *>(ui->simpleOutputVBitrate),
	      static_cast<QWidget *>(ui->simpleOutputABitrateLabel), static_cast<QWidget *>(ui->simpleOutputABitrate),
	      static_cast<QWidget *>(ui->simpleOutPresetLabel), static_cast<QWidget *>(ui->simpleOutPreset),
	      static_cast<QWidget *>(ui->simpleOutCustomLabel), static_cast<QWidget *>(ui->simpleOutCustom)})
		widget->setEnabled(!locked);
	// The encoder choices are also locked while video is active, so with lock false and video
	// running the bitrates are enabled but the encoders are not.
	for (QWidget *widget :
	     {static_cast<QWidget *>(ui->simpleOutStrEncoderLabel), static_cast<QWidget *>(ui->simpleOutStrEncoder),
	      static_cast<QWidget *>(ui->simpleOutStrAEncoderLabel), static_cast<QWidget *>(ui->simpleOutStrAEncoder)})
		widget->setEnabled(!(locked || videoActive));
}
