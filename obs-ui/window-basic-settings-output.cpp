// The Output page of the settings dialog: the custom output's format
// handlers and the pieces that wait for pages not built yet. Loading is in
// window-basic-settings-output-load.cpp, the checks in
// window-basic-settings-output-checks.cpp. Its save writes the keys of the
// controls the user changed and those it writes always.

#include "window-basic-settings.hpp"

#include "locale.hpp"
#include "output-formats.hpp"
#include "properties-view.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"

#include <util/config-file.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <array>
#include <vector>

namespace {

// The simple mode keeps one preset per encoder family.
const char *simple_preset_key(const QString &encoder)
{
	// The key goes by family, not codec: qsv and qsv_av1 share QSVPreset, so a preset saved for
	// one replaces the one saved for the other.
	if (encoder == QLatin1String("qsv") || encoder == QLatin1String("qsv_av1"))
		return "QSVPreset";
	// All three NVENC encoders share one key, so changing from nvenc to nvenc_hevc keeps writing
	// to the same place.
	if (encoder == QLatin1String("nvenc") || encoder == QLatin1String("nvenc_av1") ||
	    encoder == QLatin1String("nvenc_hevc"))
		return "NVENCPreset2";
	if (encoder == QLatin1String("amd") || encoder == QLatin1String("amd_hevc"))
		return "AMDPreset";
	// Kept apart from the other two AMD encoders: saving a preset for amd_av1 leaves AMDPreset as
	// it was.
	if (encoder == QLatin1String("amd_av1"))
		return "AMDAV1Preset";
	if (encoder == QLatin1String("apple_h264") || encoder == QLatin1String("apple_hevc"))
		return "ApplePreset";
	// Every id not matched above ends here, and so does the empty string that a list with nothing
	// selected gives.
	return "Preset";
}

// Packs six check boxes into one integer, box i setting bit i. With the first and third checked
// the result is 1 | 4 = 5; with none it is 0. The pointers are used unchecked, so all six must be
// set.
int output_check_mask(const std::array<QAbstractButton *, 6> &boxes)
{
	int mask = 0;
	for (size_t i = 0; i < boxes.size(); ++i)
		if (boxes[i]->isChecked())
			mask |= 1 << i;
	return mask;
}

} // namespace

// Works through the page in sections: mode, simple output, streaming, recording, FFmpeg, audio
// tracks, replay buffer, and last the two encoder files. Calls that go straight to config_set_*
// write whether or not the control was touched. Without a main window there is no profile to write
// to and nothing happens.
void OBSBasicSettings::saveOutputSettings()
{
	if (!main)
		return;
	config_t *profile = main->ProfileConfig();

	// Only index 1 means Advanced; any other index, -1 for no selection included, is stored as
	// Simple.
	config_set_string(profile, "Output", "Mode", ui->outputMode->currentIndex() == 1 ? "Advanced" : "Simple");

	saveSpinBox(ui->simpleOutputVBitrate, "SimpleOutput", "VBitrate");
	saveComboData(ui->simpleOutStrEncoder, "SimpleOutput", "StreamEncoder");
	// With nothing selected the index is -1 and there is no data to store, so the key keeps its
	// earlier value instead of being emptied.
	if (ui->simpleOutStrAEncoder->currentIndex() >= 0)
		saveComboData(ui->simpleOutStrAEncoder, "SimpleOutput", "StreamAudioEncoder");
	saveComboText(ui->simpleOutputABitrate, "SimpleOutput", "ABitrate");
	saveLineEdit(ui->simpleOutputPath, "SimpleOutput", "FilePath");
	saveCheckBox(ui->simpleNoSpace, "SimpleOutput", "FileNameWithoutSpace");
	saveComboData(ui->simpleOutRecFormat, "SimpleOutput", "RecFormat2");
	saveCheckBox(ui->simpleOutAdvanced, "SimpleOutput", "UseAdvanced");
	// The key follows the encoder selected now. With nvenc_hevc selected the preset goes to
	// NVENCPreset2, and the presets of the other families stay in the profile untouched.
	saveComboData(ui->simpleOutPreset, "SimpleOutput",
		      simple_preset_key(ui->simpleOutStrEncoder->currentData().toString()));
	saveLineEdit(ui->simpleOutCustom, "SimpleOutput", "x264Settings");
	saveComboData(ui->simpleOutRecQuality, "SimpleOutput", "RecQuality");
	saveComboData(ui->simpleOutRecEncoder, "SimpleOutput", "RecEncoder");
	saveComboData(ui->simpleOutRecAEncoder, "SimpleOutput", "RecAudioEncoder");
	saveLineEdit(ui->simpleOutMuxCustom, "SimpleOutput", "MuxerCustom");
	saveGroupBox(ui->simpleReplayBuf, "SimpleOutput", "RecRB");
	saveSpinBox(ui->simpleRBSecMax, "SimpleOutput", "RecRBTime");
	saveSpinBox(ui->simpleRBMegsMax, "SimpleOutput", "RecRBSize");
	config_set_int(profile, "SimpleOutput", "RecTracks", simpleRecordTrackMask());

	// Remembers which encoder streamEncoder.json is about to be saved for.
	// on_advOutEncoder_currentIndexChanged compares against it to decide whether the file may fill
	// a new view, so it has to be updated together with the file.
	curAdvStreamEncoder = ui->advOutEncoder->currentData().toString();
	saveComboData(ui->advOutEncoder, "AdvOut", "Encoder");
	if (ui->advOutAEncoder->currentIndex() >= 0)
		saveComboData(ui->advOutAEncoder, "AdvOut", "AudioEncoder");
	saveComboText(ui->advOutRescale, "AdvOut", "RescaleRes");
	saveComboData(ui->advOutRescaleFilter, "AdvOut", "RescaleFilter");
	saveTrackChoice(profile, "AdvOut", "TrackIndex",
			{ui->advOutTrack1, ui->advOutTrack2, ui->advOutTrack3, ui->advOutTrack4, ui->advOutTrack5,
			 ui->advOutTrack6});
	saveTrackChoice(profile, "AdvOut", "TrackIndexV",
			{ui->advOutTrack1_2, ui->advOutTrack2_2, ui->advOutTrack3_2, ui->advOutTrack4_2,
			 ui->advOutTrack5_2, ui->advOutTrack6_2});
	config_set_int(profile, "AdvOut", "StreamMultiTrackAudioMixes", AdvOutGetStreamingSelectedAudioTracks());

	config_set_string(profile, "AdvOut", "RecType", ui->advOutRecType->currentIndex() == 1 ? "FFmpeg" : "Standard");
	// The counterpart of curAdvStreamEncoder for recordEncoder.json, read by
	// on_advOutRecEncoder_currentIndexChanged.
	curAdvRecordEncoder = ui->advOutRecEncoder->currentData().toString();
	saveLineEdit(ui->advOutRecPath, "AdvOut", "RecFilePath");
	saveCheckBox(ui->advOutNoSpace, "AdvOut", "RecFileNameWithoutSpace");
	saveComboData(ui->advOutRecFormat, "AdvOut", "RecFormat2");
	saveComboData(ui->advOutRecEncoder, "AdvOut", "RecEncoder");
	saveComboData(ui->advOutRecAEncoder, "AdvOut", "RecAudioEncoder");
	saveComboText(ui->advOutRecRescale, "AdvOut", "RecRescaleRes");
	saveComboData(ui->advOutRecRescaleFilter, "AdvOut", "RecRescaleFilter");
	saveLineEdit(ui->advOutMuxCustom, "AdvOut", "RecMuxerCustom");
	saveCheckBox(ui->advOutSplitFile, "AdvOut", "RecSplitFile");
	// Stored as a word, not as the index: 1 is Size, 2 is Manual, and everything else, -1
	// included, is Time. Reordering the list's entries would change what gets saved.
	const int splitType = ui->advOutSplitFileType->currentIndex();
	config_set_string(profile, "AdvOut", "RecSplitFileType",
			  splitType == 1 ? "Size" : (splitType == 2 ? "Manual" : "Time"));
	saveSpinBox(ui->advOutSplitFileTime, "AdvOut", "RecSplitFileTime");
	saveSpinBox(ui->advOutSplitFileSize, "AdvOut", "RecSplitFileSize");
	config_set_int(profile, "AdvOut", "RecTracks", AdvOutGetSelectedAudioTracks());
	config_set_int(profile, "AdvOut", "FLVTrack", CurrentFLVTrack());

	// Index 0 is output to a file, any other index output to a URL.
	// on_advOutFFType_currentIndexChanged relies on the same order.
	config_set_bool(profile, "AdvOut", "FFOutputToFile", ui->advOutFFType->currentIndex() == 0);
	saveLineEdit(ui->advOutFFRecPath, "AdvOut", "FFFilePath");
	saveCheckBox(ui->advOutFFNoSpace, "AdvOut", "FFFileNameWithoutSpace");
	saveLineEdit(ui->advOutFFURL, "AdvOut", "FFURL");
	saveContainerChoice(ui->advOutFFFormat);
	saveLineEdit(ui->advOutFFMCfg, "AdvOut", "FFMCustom");
	saveSpinBox(ui->advOutFFVBitrate, "AdvOut", "FFVBitrate");
	saveSpinBox(ui->advOutFFVGOPSize, "AdvOut", "FFVGOPSize");
	saveCheckBox(ui->advOutFFUseRescale, "AdvOut", "FFRescale");
	saveCheckBox(ui->advOutFFIgnoreCompat, "AdvOut", "FFIgnoreCompat");
	saveComboText(ui->advOutFFRescale, "AdvOut", "FFRescaleRes");
	saveCodecChoice(ui->advOutFFVEncoder, "AdvOut", "FFVEncoder");
	saveLineEdit(ui->advOutFFVCfg, "AdvOut", "FFVCustom");
	saveSpinBox(ui->advOutFFABitrate, "AdvOut", "FFABitrate");
	saveCodecChoice(ui->advOutFFAEncoder, "AdvOut", "FFAEncoder");
	saveLineEdit(ui->advOutFFACfg, "AdvOut", "FFACustom");
	// Written on every save as a bit mask: tracks 1 and 2 checked give 3, track 6 alone gives 32.
	config_set_int(profile, "AdvOut", "FFAudioMixes",
		       output_check_mask({ui->advOutFFTrack1, ui->advOutFFTrack2, ui->advOutFFTrack3,
					  ui->advOutFFTrack4, ui->advOutFFTrack5, ui->advOutFFTrack6}));

	// The bitrate lists come in a vector whose length is checked in the loop, while the name edits
	// are a fixed six. A shorter vector skips only the bitrates it lacks; the names are still
	// saved.
	const std::vector<QComboBox *> bitrates = AdvTrackBitrateLists();
	QLineEdit *const names[] = {ui->advOutTrack1Name, ui->advOutTrack2Name, ui->advOutTrack3Name,
				    ui->advOutTrack4Name, ui->advOutTrack5Name, ui->advOutTrack6Name};
	for (int i = 0; i < 6; ++i) {
		// Keys count from 1 and the loop from 0, so i = 0 writes Track1Bitrate and i = 5 writes
		// Track6Bitrate. The byte arrays own the text that constData() points to and must outlive
		// the calls below.
		const QByteArray bitrateKey = QStringLiteral("Track%1Bitrate").arg(i + 1).toUtf8();
		const QByteArray nameKey = QStringLiteral("Track%1Name").arg(i + 1).toUtf8();
		if (size_t(i) < bitrates.size())
			saveComboText(bitrates[size_t(i)], "AdvOut", bitrateKey.constData());
		saveLineEdit(names[i], "AdvOut", nameKey.constData());
	}

	// The VOD-track controls exist only for a Twitch destination.
	if (vodTrackCheckbox) {
		// Only vodTrackCheckbox is tested, so simpleVodTrack and the six vodTrack buttons must
		// exist whenever it does.
		saveCheckBox(simpleVodTrack, "SimpleOutput", "VodTrackEnabled");
		saveCheckBox(vodTrackCheckbox, "AdvOut", "VodTrackEnabled");
		saveTrackChoice(profile, "AdvOut", "VodTrackIndex",
				{vodTrack[0], vodTrack[1], vodTrack[2], vodTrack[3], vodTrack[4], vodTrack[5]});
	}

	saveCheckBox(ui->advReplayBuf, "AdvOut", "RecRB");
	saveSpinBox(ui->advRBSecMax, "AdvOut", "RecRBTime");
	saveSpinBox(ui->advRBMegsMax, "AdvOut", "RecRBSize");

	// A view never built was never changed: its file stays as it is.
	saveEncoderSettingsFile(streamEncoderProps.built(), "streamEncoder.json");
	saveEncoderSettingsFile(recordEncoderProps.built(), "recordEncoder.json");

	// Comes last, so that whatever it reads from the profile or the encoder files is already the
	// new state.
	main->ResetOutputs();
}

// Goes one way: the key row appears and the button that asked for it disappears, with nothing here
// to turn it back.
void OBSBasicSettings::UseStreamKeyAdvClicked()
{
	ui->streamKeyWidget->setVisible(true);
	ui->streamKeyLabel->setVisible(true);
	ui->useStreamKeyAdv->setVisible(false);
}

// A property view fits one encoder only, so a change of encoder drops the old view and builds
// another. While the dialog is loading the view is left alone and only the warnings and the
// rescale controls are refreshed.
void OBSBasicSettings::on_advOutEncoder_currentIndexChanged(int)
{
	const QString id = ui->advOutEncoder->currentData().toString();
	if (!loading) {
		// Dropped before its successor is put into the same layout. With an empty id, as when
		// nothing is selected, no successor is built.
		streamEncoderProps.reset();
		// The profile's saved settings belong to the encoder they were saved for.
		if (!id.isEmpty()) {
			const QByteArray encoder = id.toUtf8();
			// If the saved encoder is A and the user picks B, the view gets nullptr instead of a
			// file; going back to A before saving passes streamEncoder.json again.
			OBSPropertiesView *view = CreateEncoderPropertyView(
				encoder.constData(), id == curAdvStreamEncoder ? "streamEncoder.json" : nullptr, true,
				true, ui->advOutEncoderLayout);
			streamEncoderProps.set(view);
			// Connected per view, since these connections end with the view object and a new one
			// starts with none.
			connect(view, &OBSPropertiesView::Changed, this, &OBSBasicSettings::UpdateStreamDelayEstimate);
			connect(view, &OBSPropertiesView::Changed, this, &OBSBasicSettings::AdvReplayBufferChanged);
		}
	}
	AdvOutStreamEncoderCheckWarnings();
	ui->advOutUseRescale->setVisible(true);
	ui->advOutRescale->setVisible(true);
}

// Indexes above 0 have their own encoder settings and show them with the rescale row. Index 0 and
// -1 hide both, and the row is taken out of the form instead of only being hidden. The row's label
// is a layout, which has no visibility of its own to switch.
void OBSBasicSettings::on_advOutRecEncoder_currentIndexChanged(int index)
{
	if (!loading)
		recordEncoderProps.reset();
	QFormLayout *form = ui->formLayout_16;
	if (index > 0) {
		const QString id = ui->advOutRecEncoder->itemData(index).toString();
		if (!loading && !id.isEmpty()) {
			const QByteArray encoder = id.toUtf8();
			OBSPropertiesView *view = CreateEncoderPropertyView(
				encoder.constData(), id == curAdvRecordEncoder ? "recordEncoder.json" : nullptr, true,
				false, ui->advOutRecEncoderProps->layout());
			recordEncoderProps.set(view);
			connect(view, &OBSPropertiesView::Changed, this, &OBSBasicSettings::AdvReplayBufferChanged);
		}
		ui->advOutRecUseRescale->setVisible(true);
		ui->advOutRecEncoderProps->setVisible(true);
		// The rescale row comes back where it stood in the form.
		if (form->indexOf(ui->advOutRecRescaleContainer) == -1) {
			// Taking the items out empties their cells but keeps the row, so row 7 is still there
			// to fill. The number has to match the row's place in the form.
			form->setLayout(7, QFormLayout::LabelRole, ui->horizontalLayout_24);
			form->setWidget(7, QFormLayout::FieldRole, ui->advOutRecRescaleContainer);
		}
		ui->horizontalLayout_24->setContentsMargins(0, 0, 0, 0);
		ui->horizontalLayout_24->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		ui->advOutRecRescaleContainer->setVisible(true);
	} else {
		ui->advOutRecUseRescale->setVisible(false);
		ui->advOutRecEncoderProps->setVisible(false);
		// Removing a widget from a layout neither hides nor deletes it, hence the separate call to
		// hide it.
		form->removeWidget(ui->advOutRecRescaleContainer);
		ui->advOutRecRescaleContainer->setVisible(false);
		// Kept by the dialog while out of the form, so it can go back.
		if (form->indexOf(ui->horizontalLayout_24) != -1) {
			// The form gives up ownership of the item here. The parent is cleared because Qt will
			// not add a layout that still has one, which would stop the row from coming back. On a
			// second pass with the row already out, indexOf() gives -1 and the parked layout is
			// not touched.
			form->removeItem(ui->horizontalLayout_24);
			ui->horizontalLayout_24->setParent(nullptr);
			parkedRecRescaleLabel.reset(ui->horizontalLayout_24);
		}
	}
	// Once back in the form the layout belongs to the form again, so the holder lets go without
	// deleting it; otherwise both would delete it. After the hiding branch the layout is not in
	// the form and the holder keeps it.
	if (form->indexOf(ui->horizontalLayout_24) != -1)
		(void)parkedRecRescaleLabel.release();
}

// Kind 0 switches the audio controls, kind 1 the video controls, and other values do nothing.
// listEnabled keeps just the encoder list usable while the rest is off, so that a user who chose
// no codec can still pick one: (0, false, true) disables bitrate, custom settings and tracks but
// not the list.
void OBSBasicSettings::enableFFmpegCodecControls(int kind, bool enabled, bool listEnabled)
{
	if (kind == 0) {
		ui->advOutFFABitrate->setEnabled(enabled);
		ui->advOutFFAEncoder->setEnabled(enabled || listEnabled);
		ui->advOutFFACfg->setEnabled(enabled);
		for (QWidget *track : {ui->advOutFFTrack1, ui->advOutFFTrack2, ui->advOutFFTrack3, ui->advOutFFTrack4,
				       ui->advOutFFTrack5, ui->advOutFFTrack6})
			track->setEnabled(enabled);
	} else if (kind == 1) {
		ui->advOutFFVBitrate->setEnabled(enabled);
		ui->advOutFFVGOPSize->setEnabled(enabled);
		ui->advOutFFUseRescale->setEnabled(enabled);
		// The saved choice, not the check box, until the next save.
		const bool rescale = main && config_get_bool(main->ProfileConfig(), "AdvOut", "FFRescale");
		// Needs both the video controls on and rescaling stored in the profile; with no main
		// window it counts as not stored.
		ui->advOutFFRescale->setEnabled(enabled && rescale);
		ui->advOutFFVEncoder->setEnabled(enabled || listEnabled);
		ui->advOutFFVCfg->setEnabled(enabled);
	}
}

// The order matters: unblock the lists, set the controls by what the format can hold, refill the
// lists, select the format's default codecs, then run the codec handlers on that selection.
void OBSBasicSettings::on_advOutFFFormat_currentIndexChanged(int index)
{
	const QVariant data = ui->advOutFFFormat->itemData(index);
	// An index of -1 also lands here, as itemData() then gives a null value.
	if (data.isNull() || !data.canConvert<FFmpegFormat>()) {
		// Left blocked until a real format fills them.
		ui->advOutFFAEncoder->blockSignals(true);
		ui->advOutFFVEncoder->blockSignals(true);
		ui->advOutFFAEncoder->clear();
		ui->advOutFFVEncoder->clear();
		ui->advOutFFFormatDesc->setText(lookup_text("Basic.Settings.Output.Adv.FFmpeg.FormatDescDef"));
		return;
	}
	const FFmpegFormat format = data.value<FFmpegFormat>();
	ui->advOutFFAEncoder->blockSignals(false);
	ui->advOutFFVEncoder->blockSignals(false);
	// This is the starting state only. For a format without audio both flags are false and even
	// the encoder list goes off, until the codec handler called at the end decides by the selected
	// item.
	enableFFmpegCodecControls(0, format.HasAudio(), false);
	enableFFmpegCodecControls(1, format.HasVideo(), false);
	ReloadCodecs(format);
	// long_name may be null, which becomes an empty description.
	ui->advOutFFFormatDesc->setText(QString::fromUtf8(format.long_name ? format.long_name : ""));
	const FFmpegCodec audio = format.GetDefaultEncoder(FFmpegCodecType::AUDIO);
	const FFmpegCodec video = format.GetDefaultEncoder(FFmpegCodecType::VIDEO);
	// Selecting works on the items now in the lists, so it has to follow ReloadCodecs.
	selectCodecItem(ui->advOutFFAEncoder, audio.name, audio.id);
	selectCodecItem(ui->advOutFFVEncoder, video.name, video.id);
	// The refill signals no choice; the chosen codecs decide as a choice would.
	on_advOutFFAEncoder_currentIndexChanged(ui->advOutFFAEncoder->currentIndex());
	on_advOutFFVEncoder_currentIndexChanged(ui->advOutFFVEncoder->currentIndex());
}

void OBSBasicSettings::on_advOutFFType_currentIndexChanged(int index)
{
	ui->advOutFFNoSpace->setHidden(index != 0);
}

// Also called directly by the format handler. An item that carries no codec leaves the controls as
// they are.
void OBSBasicSettings::on_advOutFFAEncoder_currentIndexChanged(int index)
{
	const QVariant data = ui->advOutFFAEncoder->itemData(index);
	if (data.isNull() || !data.canConvert<FFmpegCodec>())
		return;
	const FFmpegCodec codec = data.value<FFmpegCodec>();
	// An entry with id 0 and a null name stands for no codec and disables all but the list. Id 0
	// with a name still counts as a codec.
	enableFFmpegCodecControls(0, codec.id != 0 || codec.name, true);
}

void OBSBasicSettings::on_advOutFFVEncoder_currentIndexChanged(int index)
{
	const QVariant data = ui->advOutFFVEncoder->itemData(index);
	if (data.isNull() || !data.canConvert<FFmpegCodec>())
		return;
	const FFmpegCodec codec = data.value<FFmpegCodec>();
	// Passing kind 1 also evaluates the rescale setting in the profile again.
	enableFFmpegCodecControls(1, codec.id != 0 || codec.name, true);
}

// Runs the whole format handler again, so both lists are refilled and both codec selections return
// to the format's defaults.
void OBSBasicSettings::on_advOutFFIgnoreCompat_stateChanged(int)
{
	on_advOutFFFormat_currentIndexChanged(ui->advOutFFFormat->currentIndex());
}
