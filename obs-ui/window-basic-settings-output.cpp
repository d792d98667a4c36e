// The Output page of the settings dialog: the custom output's format
// handlers and the pieces that wait for pages not built yet. Loading is in
// window-basic-settings-output-load.cpp, the checks in
// window-basic-settings-output-checks.cpp.

#include "window-basic-settings.hpp"

#include "VTOPropertiesView.h"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"

#include <util/config-file.h>

#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

void OBSBasicSettings::SaveOutputSettings()
{
	// TODO(OBSBasicSettings Output page): write the changed Output page controls to the profile
}

void OBSBasicSettings::UpdateAutomaticReplayBufferCheckboxes()
{
	// Starting the replay buffer with the stream needs one of the mode shown.
	const bool replayBuffer =
		ui->outputMode->currentIndex() == 1 ? ui->advReplayBuf->isChecked() : ui->simpleReplayBuf->isChecked();
	ui->replayWhileStreaming->setEnabled(replayBuffer);
	ui->keepReplayStreamStops->setEnabled(replayBuffer && ui->replayWhileStreaming->isChecked());
}

void OBSBasicSettings::SimpleRecordingQualityChanged()
{
	// TODO(OBSBasicSettings Output page): the simple-mode rows shown for the recording quality
}

void OBSBasicSettings::SimpleRecordingQualityLosslessWarning(int)
{
	// TODO(OBSBasicSettings Output page): the lossless recording question
}

void OBSBasicSettings::SimpleReplayBufferChanged()
{
	// TODO(OBSBasicSettings Output page): the simple replay buffer's memory estimate
}

void OBSBasicSettings::SimpleStreamAudioEncoderChanged()
{
	// TODO(OBSBasicSettings Output page): the simple audio bit rates of the chosen audio encoder
}

void OBSBasicSettings::UseStreamKeyAdvClicked()
{
	ui->streamKeyWidget->setVisible(true);
	ui->streamKeyLabel->setVisible(true);
	ui->useStreamKeyAdv->setVisible(false);
}

void OBSBasicSettings::UpdateStreamDelayEstimate()
{
	if (ui->outputMode->currentIndex() != 0) {
		// Only the stream encoder's view knows its bit rate.
		if (streamEncoderProps) {
			obs_data_t *settings = streamEncoderProps->GetSettings();
			const int video = settings ? int(obs_data_get_int(settings, "bitrate")) : 0;
			const int track = int(config_get_int(main->ProfileConfig(), "AdvOut", "TrackIndex"));
			const std::vector<QComboBox *> bitrates = AdvTrackBitrateLists();
			const int audio = track >= 1 && track <= int(bitrates.size())
						  ? bitrates[size_t(track - 1)]->currentText().toInt()
						  : 0;
			ui->streamDelayInfo->setText(MakeMemorySizeString(video + audio, ui->streamDelaySec->value()));
		}
	} else {
		const int kbps = ui->simpleOutputVBitrate->value() + ui->simpleOutputABitrate->currentText().toInt();
		ui->streamDelayInfo->setText(MakeMemorySizeString(kbps, ui->streamDelaySec->value()));
	}
	UpdateAutomaticReplayBufferCheckboxes();
}

void OBSBasicSettings::on_advOutFFFormat_currentIndexChanged(int index)
{
	// The default entry leaves the encoder lists as they are.
	const QVariant data = ui->advOutFFFormat->itemData(index);
	if (data.isNull() || !data.canConvert<FFmpegFormat>())
		return;
	// TODO(OBSBasicSettings Output page): the format's description, extension and URL rows
	ReloadCodecs(data.value<FFmpegFormat>());
}

void OBSBasicSettings::on_advOutFFIgnoreCompat_stateChanged(int)
{
	on_advOutFFFormat_currentIndexChanged(ui->advOutFFFormat->currentIndex());
}
