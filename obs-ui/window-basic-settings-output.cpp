// The Output page of the settings dialog: formats and codecs, loading,
// checks and saving.

#include "window-basic-settings.hpp"

void OBSBasicSettings::LoadOutputSettings()
{
	// TODO(OBSBasicSettings Output page): load the simple and advanced output settings of the profile
}

void OBSBasicSettings::LoadFormats()
{
	// TODO(OBSBasicSettings Output page): the FFmpeg formats and the recording format lists
}

void OBSBasicSettings::FillSimpleRecordingValues()
{
	// TODO(OBSBasicSettings Output page): the simple-mode recording quality, encoder and format lists
}

void OBSBasicSettings::SaveOutputSettings()
{
	// TODO(OBSBasicSettings Output page): write the changed Output page controls to the profile
}

bool OBSBasicSettings::CheckOutputSettingsOnExit()
{
	// TODO(OBSBasicSettings Output page): refuse to save without encoders, container or tracks
	return true;
}

void OBSBasicSettings::UpdateAutomaticReplayBufferCheckboxes()
{
	// TODO(OBSBasicSettings Output page): the General page's automatic replay-buffer boxes
}

void OBSBasicSettings::SimpleStreamingEncoderChanged()
{
	// TODO(OBSBasicSettings Output page): the preset list of the selected simple stream encoder
}

void OBSBasicSettings::SimpleRecordingEncoderChanged()
{
	// TODO(OBSBasicSettings Output page): the simple-mode recording warnings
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
	// TODO(OBSBasicSettings Output page): the stream key's place in advanced mode
}

void OBSBasicSettings::AdvOutSplitFileChanged()
{
	// TODO(OBSBasicSettings Output page): the split-file rows of the recording tab
}

void OBSBasicSettings::AdvReplayBufferChanged()
{
	// TODO(OBSBasicSettings Output page): the advanced replay buffer's memory estimate
}

void OBSBasicSettings::AdvOutRecCheckWarnings()
{
	// TODO(OBSBasicSettings Output page): the recording tab's warnings
}

void OBSBasicSettings::AdvOutRecCheckCodecs()
{
	// TODO(OBSBasicSettings Output page): the recording encoders the chosen format takes
}

void OBSBasicSettings::AdvOutStreamEncoderCheckWarnings()
{
	// TODO(OBSBasicSettings Output page): the stream encoder's warnings
}

void OBSBasicSettings::AdvAudioEncodersChanged()
{
	// TODO(OBSBasicSettings Output page): the track bit rates of the chosen audio encoders
}

void OBSBasicSettings::UpdateStreamDelayEstimate()
{
	// TODO(OBSBasicSettings Output page): the stream delay's memory estimate
}
