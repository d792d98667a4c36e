// The Output page keeping itself consistent while the user edits it:
// encoders and containers that cannot go together, the recording warnings,
// the replay buffer's memory estimate, the split-file rows and the check
// before saving.

#include "window-basic-settings.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "output-formats.hpp"
#include "properties-view.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main-outputs.hpp"
#include "window-basic-main.hpp"

#include <obs.hpp>
#include <util/platform.h>

#include <QComboBox>
#include <QStandardItemModel>
#include <QStyle>

#include <array>
#include <cstring>

namespace {

// DisableIncompatibleCodecs writes this text on the entry whose data is "none", and
// AdvReplayBufferChanged and LockStreamEncoderForMultitrack recognise that entry by comparing the
// shown text with it. All of them must go through this one lookup.
QString use_stream_encoder_text()
{
	return lookup_text("Basic.Settings.Output.Adv.Recording.UseStreamEncoder");
}

// Texts without a translation have no place for the value.
QString fill_first(const QString &text, const QString &value)
{
	return text.contains("%1") ? text.arg(value, 0, QChar(' ')) : text;
}

// An index of -1, which is a list with nothing chosen, gives an empty string, and the callers read
// that as no encoder.
std::string item_string(QComboBox *combo, int index)
{
	return index < 0 ? std::string() : combo->itemData(index).toString().toStdString();
}

std::string current_string(QComboBox *combo)
{
	return item_string(combo, combo->currentIndex());
}

// An unusable entry stays in the list but can't be picked by the user. The flags are also the only
// record of the verdict: item_usable reads them back to decide whether the current choice has to
// be cleared.
void set_item_usable(QComboBox *combo, int index, bool usable)
{
	auto *model = qobject_cast<QStandardItemModel *>(combo->model());
	if (!model)
		return;
	if (QStandardItem *item = model->item(index))
		item->setFlags(usable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags);
}

bool item_usable(QComboBox *combo, int index)
{
	auto *model = qobject_cast<QStandardItemModel *>(combo->model());
	QStandardItem *item = model ? model->item(index) : nullptr;
	return item && item->isEnabled();
}

// FFmpeg's codec names, which the container table uses, are lower case;
// some encoders report theirs in capitals ("AAC").
std::string codec_of_encoder(const std::string &id)
{
	// An empty id, or one libobs has no codec for, ends as an empty codec name and not as a null
	// pointer.
	const char *codec = id.empty() ? nullptr : obs_get_encoder_codec(id.c_str());
	return QString::fromUtf8(codec ? codec : "").toLower().toStdString();
}

// The simple modes' names for their audio encoders are the codec itself.
std::string codec_of_simple_encoder(const std::string &name)
{
	if (name == "opus" || name == "aac")
		return name;
	return codec_of_encoder(simple_encoder_name_to_id(name.c_str()));
}

} // namespace

// Greys and marks each entry whose codec the container can't hold, and clears the selection if it
// is one of them. The "none" entry has no codec of its own, so it is judged by the stream's
// encoder. AdvOutRecCheckCodecs notices a clearing by comparing the index before and after.
void OBSBasicSettings::DisableIncompatibleCodecs(QComboBox *combo, const QString &format, const QString &formatText,
						 const QString &streamEncoder)
{
	const std::string container = format.toStdString();
	const std::string current = current_string(combo);
	const QString remark = fill_first(lookup_text("CodecCompat.Incompatible"), formatText);
	bool allowed = true;

	for (int i = 0; i < combo->count(); i++) {
		const std::string id = item_string(combo, i);
		const bool useStream = id == "none";
		const std::string encoder = useStream ? streamEncoder.toStdString() : id;
		// Reached for "none" while no stream encoder is chosen, or for an entry without data.
		// There is nothing to judge, so its label and flags stay as they were.
		if (encoder.empty())
			continue;
		const QString label = useStream ? use_stream_encoder_text()
						: QString::fromUtf8(obs_encoder_get_display_name(encoder.c_str()));
		const std::string codec = codec_of_encoder(encoder);
		const bool compatible = RecordingCodecCompatible(container.c_str(), codec.c_str());
		set_item_usable(combo, i, compatible);
		// The label is built afresh from the encoder's name and not from the item's present text,
		// so repeated runs don't pile up remarks and a compatible entry loses its old one.
		combo->setItemText(i, compatible ? label : label + " " + remark);
		if (!compatible && id == current)
			allowed = false;
	}
	// Done after the loop, so the index signal goes out when each entry already has its new state.
	if (!allowed)
		combo->setCurrentIndex(-1);
}

// The simple page's counterpart of DisableIncompatibleCodecs. Entries hold simple names such as
// "x264", which are turned into codecs first, and an unusable entry is greyed without a remark in
// its text.
void OBSBasicSettings::DisableIncompatibleSimpleCodecs(QComboBox *combo, const QString &format)
{
	const std::string container = format.toStdString();
	const int current = combo->currentIndex();
	for (int i = 0; i < combo->count(); i++) {
		const std::string codec = codec_of_simple_encoder(item_string(combo, i));
		set_item_usable(combo, i, ContainerSupportsCodec(container.c_str(), codec.c_str()));
	}
	if (current >= 0 && !item_usable(combo, current))
		combo->setCurrentIndex(-1);
}

// The check in the other direction: the encoders are given and the containers are greyed. A
// container has to hold both codecs, so with a video codec it takes and an audio codec it refuses,
// it is unusable.
void OBSBasicSettings::DisableIncompatibleSimpleContainer(QComboBox *combo, const QString &currentFormat,
							  const QString &videoEncoder, const QString &audioEncoder)
{
	// An encoder not chosen yet refuses no container.
	const std::string video = videoEncoder.isEmpty() ? "" : codec_of_simple_encoder(videoEncoder.toStdString());
	// Used as a codec name as it stands, so the caller must pass "aac" or "opus" and not an
	// encoder id.
	const std::string audio = audioEncoder.toStdString();
	int currentIndex = -1;
	for (int i = 0; i < combo->count(); i++) {
		const std::string container = item_string(combo, i);
		const bool usable = (video.empty() || ContainerSupportsCodec(container.c_str(), video.c_str())) &&
				    (audio.empty() || ContainerSupportsCodec(container.c_str(), audio.c_str()));
		set_item_usable(combo, i, usable);
		if (QString::fromStdString(container) == currentFormat)
			currentIndex = i;
	}
	// The index found here is only used to clear the choice. A current format that is usable, or
	// not in the list at all, leaves the selection alone.
	if (currentIndex >= 0 && !item_usable(combo, currentIndex))
		combo->setCurrentIndex(-1);
}

void OBSBasicSettings::AdvOutRecCheckCodecs()
{
	const QString format = ui->advOutRecFormat->currentData().toString();
	const QString formatText = ui->advOutRecFormat->currentText();

	const QString tipKey = "Basic.Settings.Output.Format.TT." + format;
	const QString tip = lookup_text(tipKey.toUtf8().constData());
	// A text that still begins with the key's own prefix is taken as untranslated, and the tip is
	// left empty so that the user doesn't see the key.
	ui->advOutRecFormat->setToolTip(tip.startsWith("Basic.Settings.Output") ? QString() : tip);

	// Kept from before the check, to tell afterwards whether the check cleared the selection.
	const int videoIndex = ui->advOutRecEncoder->currentIndex();
	DisableIncompatibleCodecs(ui->advOutRecEncoder, format, formatText,
				  ui->advOutEncoder->currentData().toString());
	DisableIncompatibleCodecs(ui->advOutRecAEncoder, format, formatText,
				  ui->advOutAEncoder->currentData().toString());
	// A cleared video selection runs the warnings through its own signal;
	// the audio list's signal runs none, so its clearing counts as no change.
	if (videoIndex == ui->advOutRecEncoder->currentIndex())
		AdvOutRecCheckWarnings();
}

// Bit 0 stands for track 1, so tracks 1 and 3 give 1 + 4 = 5. check_tracks reads the same layout
// when the profile is loaded, and 0 means that no track is ticked.
int OBSBasicSettings::AdvOutGetSelectedAudioTracks()
{
	const std::array<QAbstractButton *, 6> boxes = {ui->advOutRecTrack1, ui->advOutRecTrack2, ui->advOutRecTrack3,
							ui->advOutRecTrack4, ui->advOutRecTrack5, ui->advOutRecTrack6};
	int tracks = 0;
	for (size_t i = 0; i < boxes.size(); i++) {
		if (boxes[i]->isChecked())
			tracks |= 1 << i;
	}
	return tracks;
}

// The same bit layout as for recording, taken from the boxes for streaming several tracks.
int OBSBasicSettings::AdvOutGetStreamingSelectedAudioTracks()
{
	const std::array<QAbstractButton *, 6> boxes = {ui->advOutMultiTrack1, ui->advOutMultiTrack2,
							ui->advOutMultiTrack3, ui->advOutMultiTrack4,
							ui->advOutMultiTrack5, ui->advOutMultiTrack6};
	int tracks = 0;
	for (size_t i = 0; i < boxes.size(); i++) {
		if (boxes[i]->isChecked())
			tracks |= 1 << i;
	}
	return tracks;
}

// The same bit layout again, from the simple page's recording boxes.
int OBSBasicSettings::SimpleOutGetSelectedAudioTracks()
{
	const std::array<QAbstractButton *, 6> boxes = {ui->simpleOutRecTrack1, ui->simpleOutRecTrack2,
							ui->simpleOutRecTrack3, ui->simpleOutRecTrack4,
							ui->simpleOutRecTrack5, ui->simpleOutRecTrack6};
	int tracks = 0;
	for (size_t i = 0; i < boxes.size(); i++) {
		if (boxes[i]->isChecked())
			tracks |= 1 << i;
	}
	return tracks;
}

// Works out the recording page's messages from scratch: those of an earlier run are cleared, the
// ones that apply now are set, and the display is refreshed once at the end. A message whose cause
// is gone therefore disappears.
void OBSBasicSettings::AdvOutRecCheckWarnings()
{
	const int trackCount = __builtin_popcount(unsigned(AdvOutGetSelectedAudioTracks()));

	clearAlertMessage(true, ui->advOutRecEncoder, false);
	clearAlertMessage(false, ui->advOutRecFormat, false);
	clearAlertMessage(true, ui->advOutRecFormat, false);

	// The encoder is tested by position: entry 0 has to be the one that uses the stream's encoder.
	// LoadAdvOutputRecordingEncoderProperties keeps it there by inserting hidden encoders at index
	// 1. Recording type 0 is the standard one; 1 is FFmpeg.
	if (ui->advOutRecEncoder->currentIndex() == 0 && ui->advOutRecType->currentIndex() == 0)
		setAlertMessage(true, ui->advOutRecEncoder, lookup_text("setting.adv.pause.rec.warn"));

	const QString format = ui->advOutRecFormat->currentData().toString();
	// FLV has its own page of track radios, one of which is set on load, so the warning about no
	// ticked track is for the other containers only.
	if (format == "flv") {
		ui->advRecTrackWidget->setCurrentWidget(ui->flvTracks);
	} else {
		ui->advRecTrackWidget->setCurrentWidget(ui->recTracks);
		if (trackCount == 0)
			setAlertMessage(false, ui->advOutRecFormat, lookup_text("OutputWarnings.NoTracksSelected"));
	}

	const QString remux = lookup_text("Basic.Settings.Advanced.AutoRemux").arg(QStringLiteral("mp4"));
	if (format == "mp4" || format == "mov") {
		setAlertMessage(true, ui->advOutRecFormat, lookup_text("OutputWarnings.MP4Recording"));
		ui->autoRemux->setText(remux + QLatin1Char(' ') + lookup_text("Basic.Settings.Advanced.AutoRemux.MP4"));
	} else {
		ui->autoRemux->setText(remux);
	}

	// Either list is at -1 after DisableIncompatibleCodecs has cleared it, or when the profile
	// names an encoder the list doesn't have.
	if (ui->advOutRecEncoder->currentIndex() == -1 || ui->advOutRecAEncoder->currentIndex() == -1)
		setAlertMessage(true, ui->advOutRecFormat, lookup_text("OutputWarnings.CodecIncompatible"));

	refreshAlertMessages();
}

// Shows a tip for HEVC and AV1 stream encoders and none for other codecs or an empty selection.
// The comparison can be exact because codec_of_encoder returns lower case.
void OBSBasicSettings::AdvOutStreamEncoderCheckWarnings()
{
	clearAlertMessage(true, ui->advOutEncoder, false);
	const std::string id = current_string(ui->advOutEncoder);
	if (!id.empty()) {
		const std::string codec = codec_of_encoder(id);
		if (codec == "hevc")
			setAlertMessage(true, ui->advOutEncoder, lookup_text("Hevc.tip.kmova"));
		else if (codec == "av1")
			setAlertMessage(true, ui->advOutEncoder, lookup_text("Av1.tip"));
	}
	refreshAlertMessages();
}

// Estimates the replay buffer's memory from the encoder's bit rate, the recorded tracks' bit rates
// and the length in seconds. If the bit rate can't be known in advance, the user gets a memory
// limit to set instead. It has to run after a change to any of these, as it reads them all from
// the page.
void OBSBasicSettings::AdvReplayBufferChanged()
{
	const bool useStream = ui->advOutRecEncoder->currentText() == use_stream_encoder_text();
	const DeferredEncoderView &view = useStream ? streamEncoderProps : recordEncoderProps;

	OBSDataAutoRelease ownSettings;
	obs_data_t *settings = nullptr;
	// settings() also answers for a view that is still deferred, so the estimate doesn't force the
	// view to be built.
	if (view.settings()) {
		settings = view.settings();
	} else {
		const std::string id =
			useStream ? current_string(ui->advOutEncoder) : current_string(ui->advOutRecEncoder);
		// Without a view the encoder's defaults are the base and stored values are laid over them.
		// ownSettings holds the reference, because settings is a plain pointer used until the end
		// of the method.
		ownSettings = obs_encoder_defaults(id.c_str());
		if (!ownSettings)
			return;
		char path[512];
		if (main && main->ProfileFilePath(path, sizeof(path), "recordEncoder.json") > 0) {
			OBSDataAutoRelease stored = obs_data_create_from_json_file_safe(path, "bak");
			if (stored)
				obs_data_apply(ownSettings, stored);
		}
		settings = ownSettings;
	}

	const int video = settings ? int(obs_data_get_int(settings, "bitrate")) : 0;
	const char *rateControlText = settings ? obs_data_get_string(settings, "rate_control") : "";
	const QString rateControl = QString::fromUtf8(rateControlText ? rateControlText : "");

	// Lossless recording and the FFmpeg type, index 1, rule the replay buffer out. The checkbox
	// itself is then disabled too, while its tick is kept.
	const bool unavailable = rateControl == "lossless" || ui->advOutRecType->currentIndex() == 1;
	const bool enabled = ui->advReplayBuf->isChecked();

	const std::array<QAbstractButton *, 6> tracks = {ui->advOutRecTrack1, ui->advOutRecTrack2, ui->advOutRecTrack3,
							 ui->advOutRecTrack4, ui->advOutRecTrack5, ui->advOutRecTrack6};
	const std::array<QComboBox *, 6> bitrates = {ui->advOutTrack1Bitrate, ui->advOutTrack2Bitrate,
						     ui->advOutTrack3Bitrate, ui->advOutTrack4Bitrate,
						     ui->advOutTrack5Bitrate, ui->advOutTrack6Bitrate};
	// Only the recorded tracks count: tracks 1 and 2 at 160 each add 320, whatever the other lists
	// show.
	int audio = 0;
	for (size_t i = 0; i < tracks.size(); i++) {
		if (tracks[i]->isChecked())
			audio += bitrates[i]->currentText().toInt();
	}

	const int seconds = ui->advRBSecMax->value();
	const uint64_t limit = ReplayBufferMemoryLimitMegabytes(systemMemoryTotal ? systemMemoryTotal() : 0);
	const int64_t estimate = ReplayBufferEstimateMegabytes(video, audio, seconds);
	// Only these modes aim at a bit rate to calculate with. With CQP, for example, or with a bit
	// rate of 0, the size is unknown and the limit field is shown.
	const bool known = (rateControl.compare("CBR", Qt::CaseInsensitive) == 0 ||
			    rateControl.compare("VBR", Qt::CaseInsensitive) == 0 ||
			    rateControl.compare("ABR", Qt::CaseInsensitive) == 0) &&
			   video != 0;

	// The style sheet picks the warning look by object name, so the name is cleared first and set
	// again only if the estimate exceeds the limit.
	ui->advRBEstimate->setObjectName(QString());
	if (known) {
		ui->advRBMegsMax->setVisible(false);
		ui->advRBMegsMaxLabel->setVisible(false);
		if (uint64_t(estimate) > limit) {
			const QString text = lookup_text("Basic.Settings.Output.ReplayBuffer.EstimateTooLarge");
			ui->advRBEstimate->setText(text.contains("%2") ? text.arg(estimate).arg(limit) : text);
			ui->advRBEstimate->setObjectName("warningLabel");
		} else {
			ui->advRBEstimate->setText(fill_first(
				lookup_text("Basic.Settings.Output.ReplayBuffer.Estimate"), QString::number(estimate)));
		}
	} else {
		ui->advRBMegsMax->setVisible(true);
		ui->advRBMegsMaxLabel->setVisible(true);
		// The limit is 64 bits wide and the spin box takes an int, so a larger value is cut to
		// INT_MAX and can't turn negative.
		ui->advRBMegsMax->setMaximum(int(std::min<uint64_t>(limit, INT_MAX)));
		ui->advRBEstimate->setText(lookup_text("Basic.Settings.Output.ReplayBuffer.EstimateUnknown"));
	}
	// Qt doesn't match the style rules again when an object name changes; taking the style off and
	// putting it back makes it do so.
	ui->advRBEstimate->style()->unpolish(ui->advRBEstimate);
	ui->advRBEstimate->style()->polish(ui->advRBEstimate);

	ui->advReplayBufferFrame->setEnabled(!unavailable && enabled);
	ui->advReplayBuf->setEnabled(!unavailable);
	UpdateAutomaticReplayBufferCheckboxes();
}

// Shows the row for the chosen way of splitting: -1 stands for splitting off, 0 for time and 1 for
// size. Type 2 is manual, which has no value to set, so both fields are just hidden and the form's
// rows are left as they are.
void OBSBasicSettings::AdvOutSplitFileChanged()
{
	const bool split = ui->advOutSplitFile->isChecked();
	const int type = split ? ui->advOutSplitFileType->currentIndex() : -1;
	ui->advOutSplitFileType->setEnabled(split);
	ui->advOutSplitFileTimeLabel->setVisible(type == 0);
	ui->advOutSplitFileTime->setVisible(type == 0);
	ui->advOutSplitFileSizeLabel->setVisible(type == 1);
	ui->advOutSplitFileSize->setVisible(type == 1);

	QFormLayout *form = ui->formLayout_16;
	// The rows leave the form with their widgets kept, and come back last.
	const auto takeRow = [form](QWidget *label, QWidget *field) {
		const int row = [&] {
			int r = -1;
			QFormLayout::ItemRole role;
			form->getWidgetPosition(field, &r, &role);
			return r;
		}();
		// The row is -1 when the field is not in the form. Taking it out twice therefore does
		// nothing, and this method can run on any change.
		if (row < 0)
			return;
		// takeRow hands the two layout items to the caller, so they are deleted here. The widgets
		// inside them are not, which lets appendRow use them again.
		QFormLayout::TakeRowResult taken = form->takeRow(row);
		delete taken.labelItem;
		delete taken.fieldItem;
		(void)label;
	};
	const auto appendRow = [form](QWidget *label, QWidget *field) {
		int row = -1;
		QFormLayout::ItemRole role;
		form->getWidgetPosition(field, &row, &role);
		// A field already in the form is not added a second time.
		if (row >= 0)
			return;
		form->addRow(label, field);
	};
	switch (type) {
	case -1:
		takeRow(ui->advOutSplitFileSizeLabel, ui->advOutSplitFileSize);
		takeRow(ui->advOutSplitFileTimeLabel, ui->advOutSplitFileTime);
		break;
	case 0:
		appendRow(ui->advOutSplitFileTimeLabel, ui->advOutSplitFileTime);
		takeRow(ui->advOutSplitFileSizeLabel, ui->advOutSplitFileSize);
		break;
	case 1:
		appendRow(ui->advOutSplitFileSizeLabel, ui->advOutSplitFileSize);
		takeRow(ui->advOutSplitFileTimeLabel, ui->advOutSplitFileTime);
		break;
	default:
		break;
	}
}

// Returns false, after a message, if the settings can't be saved as they stand. One message is
// shown at a time: a missing codec comes before a missing container, and that before missing
// tracks.
bool OBSBasicSettings::CheckOutputSettingsOnExit()
{
	bool codecMissing = false;
	bool containerMissing = false;
	bool tracksMissing = false;

	if (ui->outputMode->currentIndex() == 1) {
		for (QComboBox *combo :
		     {static_cast<QComboBox *>(ui->advOutRecEncoder), static_cast<QComboBox *>(ui->advOutEncoder),
		      static_cast<QComboBox *>(ui->advOutRecAEncoder), static_cast<QComboBox *>(ui->advOutAEncoder)})
			codecMissing = codecMissing || combo->currentIndex() == -1;
		const bool flv = ui->advOutRecFormat->currentData().toString() == "flv";
		// FLV takes its track from its own radios, so an empty set of recording boxes is no
		// obstacle there.
		tracksMissing =
			(AdvOutGetSelectedAudioTracks() == 0 && !flv) || AdvOutGetStreamingSelectedAudioTracks() == 0;
	} else {
		// Shown means within the simple page, whichever page the dialog shows.
		for (QComboBox *combo : {static_cast<QComboBox *>(ui->simpleOutRecEncoder),
					 static_cast<QComboBox *>(ui->simpleOutStrEncoder),
					 static_cast<QComboBox *>(ui->simpleOutRecAEncoder),
					 static_cast<QComboBox *>(ui->simpleOutStrAEncoder)})
			codecMissing = codecMissing ||
				       (combo->currentIndex() == -1 && combo->isVisibleTo(ui->easyOutputsPage));
		containerMissing = ui->simpleOutRecFormat->currentIndex() == -1;
		// With the quality "Stream" or the FLV format, the simple page's track boxes may all be
		// empty.
		tracksMissing = SimpleOutGetSelectedAudioTracks() == 0 &&
				ui->simpleOutRecQuality->currentData().toString() != "Stream" &&
				ui->simpleOutRecFormat->currentData().toString() != "flv";
	}

	const char *title = nullptr;
	const char *text = nullptr;
	if (codecMissing) {
		title = "CodecCompat.CodecMissingOnExit.Title";
		text = "CodecCompat.CodecMissingOnExit.Text";
	} else if (containerMissing) {
		title = "CodecCompat.ContainerMissingOnExit.Title";
		text = "CodecCompat.ContainerMissingOnExit.Text";
	} else if (tracksMissing) {
		title = "OutputWarnings.NoTracksSelectedOnExit.Title";
		text = "OutputWarnings.NoTracksSelectedOnExit.Text";
	}
	if (!title)
		return true;
	message_box_warning(this, lookup_text(title), lookup_text(text));
	return false;
}

// Greys the stream encoder's controls, but not those the recording shares. Video and audio are
// judged apart: if the recording uses the stream's video encoder and an audio encoder of its own,
// the video controls stay usable and only the audio ones are locked.
void OBSBasicSettings::LockStreamEncoderForMultitrack(bool on)
{
	const bool recUsesStream = ui->advOutRecEncoder->currentText() == use_stream_encoder_text();
	const bool recAudioUsesStream = current_string(ui->advOutRecAEncoder) == "none";
	const bool lockVideo = on && !recUsesStream;
	const bool lockAudio = on && !recAudioUsesStream;

	ui->advOutAEncLabel->setEnabled(!lockAudio);
	ui->advOutAEncoder->setEnabled(!lockAudio);
	for (QWidget *w : std::initializer_list<QWidget *>{ui->advOutEncLabel, ui->advOutEncoder, ui->advOutUseRescale,
							   ui->advOutRescaleFilter})
		w->setEnabled(!lockVideo);
	// Unlocking alone must not enable the size: it also needs a scaling filter, and a filter value
	// of 0 means none.
	ui->advOutRescale->setEnabled(!lockVideo && ui->advOutRescaleFilter->currentData().toInt() != 0);
	// Remembered for a view that doesn't exist yet; buildStreamEncoderView applies it when the
	// view is made.
	streamEncoderLocked = lockVideo;
	// built() and not get(), so that locking doesn't create the view.
	if (OBSPropertiesView *view = streamEncoderProps.built()) {
		for (QWidget *w : view->findChildren<QWidget *>())
			w->setEnabled(!lockVideo);
	}
}

// Locks the bit rate of a track that is streamed but not recorded. With track 1 streamed and track
// 2 only recorded, only track 1 is locked; once track 1 is recorded as well, its bit rate still
// matters and is freed. Calling this with false unlocks all six.
void OBSBasicSettings::LockTrackBitratesForMultitrack(bool on)
{
	const std::array<QAbstractButton *, 6> streamed = {ui->advOutTrack1, ui->advOutTrack2, ui->advOutTrack3,
							   ui->advOutTrack4, ui->advOutTrack5, ui->advOutTrack6};
	const std::array<QAbstractButton *, 6> recorded = {ui->advOutRecTrack1, ui->advOutRecTrack2,
							   ui->advOutRecTrack3, ui->advOutRecTrack4,
							   ui->advOutRecTrack5, ui->advOutRecTrack6};
	const std::array<QWidget *, 6> labels = {ui->advOutTrack1BitrateLabel, ui->advOutTrack2BitrateLabel,
						 ui->advOutTrack3BitrateLabel, ui->advOutTrack4BitrateLabel,
						 ui->advOutTrack5BitrateLabel, ui->advOutTrack6BitrateLabel};
	// Indexed together with the arrays above, so it must have six entries in track order.
	const std::vector<QComboBox *> lists = AdvTrackBitrateLists();
	// The VOD track's radio streams its track too while its box is checked.
	const bool vodOn = vodTrackCheckbox && vodTrackCheckbox->isChecked();
	for (size_t i = 0; i < 6; i++) {
		const bool vodStreamed = vodOn && vodTrack[i] && vodTrack[i]->isChecked();
		const bool locked = on && (streamed[i]->isChecked() || vodStreamed) && !recorded[i]->isChecked();
		labels[i]->setEnabled(!locked);
		lists[i]->setEnabled(!locked);
	}
}
