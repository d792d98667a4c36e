// The Output page's simple mode while it is edited: the preset list of each
// encoder family, the rows each recording quality needs, the warnings in the
// alert area, and the replay-buffer and stream-delay memory estimates of both
// modes.

#include "window-basic-settings.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "properties-view.hpp"
#include "rtmp-services-answers.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main-outputs.hpp"
#include "window-basic-main.hpp"

#include <obs-frontend-api.h>
#include <obs.hpp>
#include <util/config-file.h>
#include <util/platform.h>

#include <QCheckBox>
#include <QComboBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Matches the layout text exactly, so mono, stereo, an empty selection or any unlisted layout
// counts as not surround, and SimpleStreamAudioEncoderChanged then applies its 320 cap.
bool simple_is_surround(const QString &setup)
{
	for (const char *layout : {"2.1", "4.0", "4.1", "5.1", "7.1"})
		if (setup == QLatin1String(layout))
			return true;
	return false;
}

// Texts without a translation have no place for the value.
QString simple_fill(const QString &text, const QString &value)
{
	return text.contains("%1") ? text.arg(value) : text;
}

// Both values go in with one arg call, so a percent sequence inside the first value is not taken
// as a place for the second. A text with only %1 drops the second value, and one with neither
// comes back as it is.
QString simple_fill(const QString &text, const QString &first, const QString &second)
{
	if (text.contains("%2"))
		return text.arg(first, second);
	return simple_fill(text, first);
}

QString x264_preset_text(const char *key, const char *preset)
{
	return simple_fill(lookup_text(key), QString::fromLatin1(preset));
}

void simple_add_items(QComboBox *combo, std::initializer_list<std::pair<const char *, const char *>> items)
{
	for (const auto &[text, data] : items)
		combo->addItem(QString::fromLatin1(text), QString::fromLatin1(data));
}

// The encoder's own "preset2" list; none when its properties are missing.
void simple_add_nvenc_presets(QComboBox *combo, const char *id)
{
	// Each step passes a null on, so a null id, missing properties or a "preset2" that is not a
	// list all end in a count of 0 and leave the combo box empty.
	obs_properties_t *props = id ? obs_get_encoder_properties(id) : nullptr;
	obs_property_t *list = props ? obs_properties_get(props, "preset2") : nullptr;
	const size_t count =
		list && obs_property_get_type(list) == OBS_PROPERTY_LIST ? obs_property_list_item_count(list) : 0;
	for (size_t i = 0; i < count; i++) {
		const char *name = obs_property_list_item_name(list, i);
		const char *value = obs_property_list_item_string(list, i);
		combo->addItem(QString::fromUtf8(name ? name : ""), QString::fromUtf8(value ? value : ""));
	}
	// The names and values read above belong to these properties. They are copied into QStrings in
	// the loop, so the properties can be released only after it.
	obs_properties_destroy(props);
}

// Greys the newest entry while it stays in the list. This relies on the standard item model that a
// QComboBox has by default; with another model, or an empty list, nothing happens.
void simple_disable_last_item(QComboBox *combo)
{
	if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
		if (QStandardItem *item = model->item(combo->count() - 1))
			item->setEnabled(false);
}

} // namespace

// Refills the preset list for the chosen stream encoder and reselects the preset remembered for
// that encoder's family. Each family has its own remembered value, so switching between encoders
// does not carry a preset name over to a list that lacks it.
void OBSBasicSettings::SimpleStreamingEncoderChanged()
{
	SimpleStreamEncoderCheckWarnings();

	// The Apple branch below hides these three, so they are shown again first for every other
	// encoder.
	ui->simpleOutAdvanced->setVisible(true);
	ui->simpleOutPresetLabel->setVisible(true);
	ui->simpleOutPreset->setVisible(true);
	// Refilling the list is not the user's choice of a preset.
	QComboBox *combo = ui->simpleOutPreset;
	// Lives until the function returns, so it also covers the setCurrentIndex at the end, not just
	// the refill.
	const QSignalBlocker blocker(combo);
	combo->clear();

	const QString name = ui->simpleOutStrEncoder->currentData().toString();
	QString loaded;
	QString fallback;
	if (name == QLatin1String("qsv") || name == QLatin1String("qsv_av1")) {
		simple_add_items(combo, {{"speed", "speed"}, {"balanced", "balanced"}, {"quality", "quality"}});
		loaded = simpleQsvPreset;
		fallback = QStringLiteral("balanced");
	} else if (name == QLatin1String("nvenc") || name == QLatin1String("nvenc_hevc") ||
		   name == QLatin1String("nvenc_av1")) {
		// The presets come from the encoder behind the chosen name, so H.264, HEVC and AV1 can
		// each offer a different list.
		simple_add_nvenc_presets(combo, simple_encoder_name_to_id(name.toUtf8().constData()));
		loaded = simpleNvencPreset;
		fallback = QStringLiteral("default");
	} else if (name == QLatin1String("amd") || name == QLatin1String("amd_hevc")) {
		simple_add_items(combo, {{"Speed", "speed"}, {"Balanced", "balanced"}, {"Quality", "quality"}});
		loaded = simpleAmdPreset;
		fallback = QStringLiteral("balanced");
	} else if (name == QLatin1String("apple_h264") || name == QLatin1String("apple_hevc")) {
		// Apple encoders get no preset here: loaded and fallback stay empty, the list stays empty
		// and the index ends at -1.
		ui->simpleOutAdvanced->setChecked(false);
		ui->simpleOutAdvanced->setVisible(false);
		ui->simpleOutPreset->setVisible(false);
		ui->simpleOutPresetLabel->setVisible(false);
	} else if (name == QLatin1String("amd_av1")) {
		simple_add_items(combo, {{"Speed", "speed"},
					 {"Balanced", "balanced"},
					 {"Quality", "quality"},
					 {"High Quality", "highQuality"}});
		loaded = simpleAmdAv1Preset;
		fallback = QStringLiteral("balanced");
	} else {
		// Reached for x264 and for every name not matched above, including an empty selection.
		combo->addItem(x264_preset_text("Basic.Settings.Output.EncoderPreset.ultrafast", "ultrafast"),
			       QStringLiteral("ultrafast"));
		combo->addItem(QStringLiteral("superfast"), QStringLiteral("superfast"));
		combo->addItem(x264_preset_text("Basic.Settings.Output.EncoderPreset.veryfast", "veryfast"),
			       QStringLiteral("veryfast"));
		combo->addItem(QStringLiteral("faster"), QStringLiteral("faster"));
		combo->addItem(x264_preset_text("Basic.Settings.Output.EncoderPreset.fast", "fast"),
			       QStringLiteral("fast"));
		loaded = simplePreset;
		fallback = QStringLiteral("veryfast");
		// A slower preset set by hand stays shown, but is not offered.
		if (!loaded.isEmpty() && combo->findData(loaded) == -1) {
			// With "medium" remembered, findData gives -1, so it is appended as entry 5 after the
			// five presets above and greyed. The lookup below then finds it and selects it; a
			// disabled entry can still be set from code, though the user can't pick it again.
			combo->addItem(loaded, loaded);
			simple_disable_last_item(combo);
		}
	}

	// The remembered preset comes first, then the family's fallback. If the list holds neither, -1
	// leaves nothing selected.
	int index = loaded.isEmpty() ? -1 : combo->findData(loaded);
	if (index == -1 && !fallback.isEmpty())
		index = combo->findData(fallback);
	combo->setCurrentIndex(index);
}

void OBSBasicSettings::SimpleStreamEncoderCheckWarnings()
{
	// Cleared before the test, so that moving from an HEVC encoder to another takes the tip away.
	// The codec is asked of the encoder itself, which covers HEVC from any vendor without listing
	// names.
	clearAlert(1, ui->simpleOutStrEncoder, false);
	const QString name = ui->simpleOutStrEncoder->currentData().toString();
	if (!name.isEmpty()) {
		const char *id = simple_encoder_name_to_id(name.toUtf8().constData());
		const char *codec = id ? obs_get_encoder_codec(id) : nullptr;
		if (codec && std::strcmp(codec, "hevc") == 0)
			putAlert(1, ui->simpleOutStrEncoder, lookup_text("Hevc.tip.kmova"));
	}
	refreshAlerts();
}

void OBSBasicSettings::SimpleStreamAudioEncoderChanged()
{
	const bool opus = ui->simpleOutStrAEncoder->currentData().toString() == QLatin1String("opus");
	{
		// A refill is no choice of a bit rate; a cut that lowers it is.
		const QSignalBlocker blocker(ui->simpleOutputABitrate);
		PopulateSimpleBitrates(ui->simpleOutputABitrate, opus);
	}
	// Runs after the blocker's scope has ended, so a selection changed by this cut still signals.
	// Surround layouts keep the higher rates.
	if (!simple_is_surround(ui->channelSetup->currentText()))
		limitAudioBitrateChoices({ui->simpleOutputABitrate}, 320);
	// The refill above was silent, so both estimates that read this bit rate are brought up to
	// date by hand.
	UpdateStreamDelayEstimate();
	SimpleReplayBufferChanged();
}

void OBSBasicSettings::SimpleRecordingQualityChanged()
{
	const QString quality = ui->simpleOutRecQuality->currentData().toString();
	const bool stream = quality == QLatin1String("Stream");
	const bool lossless = quality == QLatin1String("Lossless");
	// Stream quality reuses the stream's encoders and lossless takes no encoder choice, so only
	// the remaining qualities show the encoder rows.
	const bool ownEncoders = !stream && !lossless;
	for (QWidget *widget :
	     {static_cast<QWidget *>(ui->simpleOutRecEncoder), static_cast<QWidget *>(ui->simpleOutRecEncoderLabel),
	      static_cast<QWidget *>(ui->simpleOutRecAEncoder), static_cast<QWidget *>(ui->simpleOutRecAEncoderLabel)})
		widget->setVisible(ownEncoders);
	ui->simpleOutRecFormat->setVisible(!lossless);
	ui->simpleOutRecFormatLabel->setVisible(!lossless);

	UpdateMultitrackVideo();
	// Goes before the replay buffer update because it can clear the selected format, which that
	// update reads.
	SimpleRecordingEncoderChanged();
	SimpleReplayBufferChanged();
}

// Asks for confirmation when the user picks lossless, and remembers the last accepted index so
// that a refusal can go back to it.
void OBSBasicSettings::SimpleRecordingQualityLosslessWarning(int index)
{
	// An index of -1 comes from a list with no selection. An index equal to the remembered one
	// includes the return after a refusal, which therefore asks nothing.
	if (index == -1 || index == lastSimpleRecQualityIdx)
		return;
	// While settings load, the stored choice is taken as accepted without a question.
	if (loading) {
		lastSimpleRecQualityIdx = index;
		return;
	}
	if (ui->simpleOutRecQuality->itemData(index).toString() == QLatin1String("Lossless")) {
		const QString text = lookup_text("Basic.Settings.Output.Simple.Warn.Lossless") +
				     QStringLiteral("\n\n") +
				     lookup_text("Basic.Settings.Output.Simple.Warn.Lossless.Msg");
		const auto answer = message_box_question(
			this, lookup_text("Basic.Settings.Output.Simple.Warn.Lossless.Title"), text);
		if (answer == QMessageBox::No) {
			// Queued, so the selection goes back only after the handlers of the current change are
			// done. The remembered index is left as it was: going from 1 to lossless at 3 and
			// answering No queues a change to 1, which then matches the remembered 1.
			QMetaObject::invokeMethod(ui->simpleOutRecQuality, "setCurrentIndex", Qt::QueuedConnection,
						  Q_ARG(int, lastSimpleRecQualityIdx));
			return;
		}
	}
	lastSimpleRecQualityIdx = index;
}

// Rebuilds the alerts of the recording rows from the present selections, greys the formats and
// encoders that don't fit together, and picks the matching track page. It clears the alerts of
// five controls first, so each run starts afresh.
void OBSBasicSettings::SimpleRecordingEncoderChanged()
{
	for (QObject *control :
	     {static_cast<QObject *>(ui->simpleOutRecQuality), static_cast<QObject *>(ui->simpleOutRecEncoder),
	      static_cast<QObject *>(ui->simpleOutputVBitrate), static_cast<QObject *>(ui->simpleOutputABitrate),
	      static_cast<QObject *>(ui->simpleOutRecFormat)})
		clearAlert(1, control, false);

	if (main && !ui->ignoreRecommended->isChecked()) {
		if (OBSService service = effectiveStreamService()) {
			const int video = ui->simpleOutputVBitrate->value();
			const int audio = ui->simpleOutputABitrate->currentText().toInt();
			// A returned value below the one entered means the service caps it. With 8000 entered
			// and 6000 returned, the alert names 6000; equal values give none.
			const auto [maxVideo, maxAudio] = rtmp_services::capped_bitrates(service, video, audio);
			if (maxVideo < video)
				putAlert(1, ui->simpleOutputVBitrate,
					 simple_fill(lookup_text("Basic.Settings.Output.Simple.Warn.VideoBitrate"),
						     QString::number(maxVideo)));
			if (maxAudio < audio)
				putAlert(1, ui->simpleOutputABitrate,
					 simple_fill(lookup_text("Basic.Settings.Output.Simple.Warn.AudioBitrate"),
						     QString::number(maxAudio)));
		}
	}

	// Read once, before the greying below can clear the selection. The remux text and the track
	// page further down use this value, not what the list holds afterwards.
	const QString format = ui->simpleOutRecFormat->currentData().toString();
	const QByteArray tipKey = ("Basic.Settings.Output.Format.TT." + format).toUtf8();
	const QString tip = lookup_text(tipKey.constData());
	// A key without a translation comes back as the key itself, so a text that still starts like
	// the key gives an empty tooltip.
	ui->simpleOutRecFormat->setToolTip(tip.startsWith(QLatin1String("Basic.Settings.Output")) ? QString() : tip);

	const QString quality = ui->simpleOutRecQuality->currentData().toString();
	const bool asStream = quality == QLatin1String("Stream");
	if (quality == QLatin1String("Lossless")) {
		putAlert(1, ui->simpleOutRecQuality, lookup_text("Basic.Settings.Output.Simple.Warn.Lossless"));
		putAlert(1, ui->simpleOutRecEncoder, lookup_text("Basic.Settings.Output.Simple.Warn.Encoder"));
	} else if (!asStream) {
		const QString recEncoder = ui->simpleOutRecEncoder->currentData().toString();
		// Both the stream and the recording would then encode with x264, each on its own.
		if ((recEncoder == QLatin1String("x264") || recEncoder == QLatin1String("x264_lowcpu")) &&
		    ui->simpleOutStrEncoder->currentData().toString() == QLatin1String("x264"))
			putAlert(1, ui->simpleOutRecEncoder, lookup_text("Basic.Settings.Output.Simple.Warn.Encoder"));
	}

	// Clearing a refused selection signals this handler again.
	if (!greyingSimpleChoices) {
		// The nested run started by a cleared selection skips this block, which would otherwise
		// call itself again; the outer run finishes the greying.
		greyingSimpleChoices = true;
		// The format wins: first the encoders it refuses are greyed, then
		// the formats that refuse the encoders still chosen. Recording at
		// stream quality uses the stream's encoders.
		if (!asStream) {
			DisableIncompatibleSimpleCodecs(ui->simpleOutRecEncoder, format);
			DisableIncompatibleSimpleCodecs(ui->simpleOutRecAEncoder, format);
		}
		// Read after the encoder lists were greyed, since that step may have cleared a choice.
		const QString video = asStream ? ui->simpleOutStrEncoder->currentData().toString()
					       : ui->simpleOutRecEncoder->currentData().toString();
		const QString audio = asStream ? ui->simpleOutStrAEncoder->currentData().toString()
					       : ui->simpleOutRecAEncoder->currentData().toString();
		DisableIncompatibleSimpleContainer(ui->simpleOutRecFormat, format, video, audio);
		greyingSimpleChoices = false;
	}
	// Stream quality has no encoder choice of its own to clear, so a conflict shows as an empty
	// format. For the other qualities it shows as an empty video or audio encoder.
	if (asStream) {
		if (ui->simpleOutRecFormat->currentIndex() == -1)
			putAlert(1, ui->simpleOutRecEncoder,
				 lookup_text("Basic.Settings.Output.Simple.Warn.IncompatibleContainer"));
		putAlert(1, ui->simpleOutRecEncoder, lookup_text("Basic.Settings.Output.Simple.Warn.CannotPause"));
	} else if (quality != QLatin1String("Lossless") &&
		   (ui->simpleOutRecEncoder->currentIndex() == -1 || ui->simpleOutRecAEncoder->currentIndex() == -1)) {
		putAlert(1, ui->simpleOutRecEncoder, lookup_text("OutputWarnings.CodecIncompatible"));
	}

	const QString autoRemux = simple_fill(lookup_text("Basic.Settings.Advanced.AutoRemux"), QStringLiteral("mp4"));
	if (quality != QLatin1String("Lossless") &&
	    (format == QLatin1String("mp4") || format == QLatin1String("mov"))) {
		putAlert(1, ui->simpleOutRecFormat, lookup_text("OutputWarnings.MP4Recording"));
		ui->autoRemux->setText(autoRemux + QStringLiteral(" ") +
				       lookup_text("Basic.Settings.Advanced.AutoRemux.MP4"));
	} else {
		ui->autoRemux->setText(autoRemux);
	}

	// Stream quality and flv share one track page. This agrees with SimpleReplayBufferChanged,
	// which also sets these two cases apart from the rest.
	if (quality == QLatin1String("Stream"))
		ui->simpleRecTrackWidget->setCurrentWidget(ui->simpleFlvTracks);
	else if (quality == QLatin1String("Lossless"))
		ui->simpleRecTrackWidget->setCurrentWidget(ui->simpleRecTracks);
	else
		ui->simpleRecTrackWidget->setCurrentWidget(format == QLatin1String("flv") ? ui->simpleFlvTracks
											  : ui->simpleRecTracks);
	refreshAlerts();
}

// Three quarters of the memory in megabytes: multiplying by 3 and shifting by 22 equals 3/4
// divided by 1048576. 16 GiB gives 12288. A total of 0 means the size is unknown and gives 8192.
uint64_t OBSBasicSettings::ReplayBufferMemoryLimitMegabytes(uint64_t totalBytes)
{
	return totalBytes ? (totalBytes * 3) >> 22 : 8192;
}

int64_t OBSBasicSettings::ReplayBufferEstimateMegabytes(int videoKbps, int audioKbps, int seconds)
{
	// A kilobit is 125 bytes. 6000 and 160 kbps over 20 seconds give 6160 * 20 * 125 = 15400000
	// bytes, cut down to 14 MB. The sum is done in 64 bits because a high rate over a long time
	// overflows an int.
	const int64_t estimate = (int64_t(videoKbps) + int64_t(audioKbps)) * int64_t(seconds) * 125 / 1048576;
	// At least 1, which also keeps the cast to unsigned in SimpleReplayBufferChanged from seeing a
	// negative value.
	return estimate < 1 ? 1 : estimate;
}

void OBSBasicSettings::SimpleReplayBufferChanged()
{
	const bool streamQuality = ui->simpleOutRecQuality->currentData().toString() == QLatin1String("Stream");
	ui->simpleRBMegsMax->setVisible(!streamQuality);
	ui->simpleRBMegsMaxLabel->setVisible(!streamQuality);

	int audio = ui->simpleOutputABitrate->currentText().toInt();
	if (ui->simpleOutRecFormat->currentText() != QLatin1String("flv") && !streamQuality) {
		int tracks = 0;
		for (QCheckBox *box : {ui->simpleOutRecTrack1, ui->simpleOutRecTrack2, ui->simpleOutRecTrack3,
				       ui->simpleOutRecTrack4, ui->simpleOutRecTrack5, ui->simpleOutRecTrack6})
			tracks += box->isChecked() ? 1 : 0;
		audio *= tracks;
	}
	const int video = ui->simpleOutputVBitrate->value();
	const int seconds = ui->simpleRBSecMax->value();
	// Without a memory query the total is 0, which selects the fixed limit.
	const uint64_t limit = ReplayBufferMemoryLimitMegabytes(systemMemoryTotal ? systemMemoryTotal() : 0);

	QLabel *label = ui->simpleRBEstimate;
	// The style sheet can pick the label by its object name, so a warning left from the previous
	// call is dropped first.
	label->setObjectName(QString());
	// Only stream quality has a known bit rate to estimate from. The other qualities show the
	// estimate as unknown and bound the buffer by the user's megabyte maximum instead.
	if (streamQuality) {
		const int64_t estimate = ReplayBufferEstimateMegabytes(video, audio, seconds);
		if (uint64_t(estimate) > limit) {
			label->setText(simple_fill(lookup_text("Basic.Settings.Output.ReplayBuffer.EstimateTooLarge"),
						   QString::number(estimate), QString::number(limit)));
			label->setObjectName(QStringLiteral("warningLabel"));
		} else {
			label->setText(simple_fill(lookup_text("Basic.Settings.Output.ReplayBuffer.Estimate"),
						   QString::number(estimate)));
		}
	} else {
		label->setText(lookup_text("Basic.Settings.Output.ReplayBuffer.EstimateUnknown"));
		// Capped at INT_MAX before the cast, since the limit is 64 bits wide and the control takes
		// an int.
		ui->simpleRBMegsMax->setMaximum(int(std::min<uint64_t>(limit, INT_MAX)));
	}
	// Changing the object name does not restyle a widget already shown; removing and applying the
	// style again does.
	label->style()->unpolish(label);
	label->style()->polish(label);
	UpdateAutomaticReplayBufferCheckboxes();
}

// Greys the replay buffer boxes of the current output mode and the two options that depend on
// them. A running buffer locks the main box, but the dependent options still follow whether it is
// checked.
void OBSBasicSettings::UpdateAutomaticReplayBufferCheckboxes()
{
	const bool running = obs_frontend_replay_buffer_active();
	bool enabled = false;
	switch (ui->outputMode->currentIndex()) {
	case 0:
		enabled = ui->simpleReplayBuf->isChecked();
		ui->simpleReplayBuf->setEnabled(!running && ui->simpleOutRecQuality->currentData().toString() !=
								    QLatin1String("Lossless"));
		break;
	case 1:
		enabled = ui->advReplayBuf->isChecked();
		// Recording type 1 and a lossless stream encoder both rule the buffer out; type 1 also
		// shows the custom FFmpeg note below.
		ui->advReplayBuf->setEnabled(!running && ui->advOutRecType->currentIndex() != 1 &&
					     !advStreamEncoderLossless());
		ui->advReplayBufCustomFFmpeg->setVisible(ui->advOutRecType->currentIndex() == 1);
		break;
	default:
		break;
	}
	ui->replayWhileStreaming->setEnabled(enabled);
	// Needs both the replay buffer and its start with the stream, so unchecking either greys it.
	ui->keepReplayStreamStops->setEnabled(enabled && ui->replayWhileStreaming->isChecked());
}

// False when no encoder settings are loaded, so a missing view does not lock the replay buffer
// box.
bool OBSBasicSettings::advStreamEncoderLossless() const
{
	obs_data_t *settings = streamEncoderProps.settings();
	const char *rateControl = settings ? obs_data_get_string(settings, "rate_control") : nullptr;
	return rateControl && std::strcmp(rateControl, "lossless") == 0;
}

void OBSBasicSettings::UpdateStreamDelayEstimate()
{
	if (ui->outputMode->currentIndex() != 0)
		updateAdvancedDelayEstimate();
	else
		updateSimpleDelayEstimate();
	// Also run here because a changed stream encoder setting can switch lossless on or off, which
	// advStreamEncoderLossless reports to the boxes.
	UpdateAutomaticReplayBufferCheckboxes();
}

void OBSBasicSettings::updateSimpleDelayEstimate()
{
	// An empty bit rate list converts to 0, leaving the video rate alone in the sum.
	const int kbps = ui->simpleOutputVBitrate->value() + ui->simpleOutputABitrate->currentText().toInt();
	ui->streamDelayInfo->setText(MakeMemorySizeString(kbps, ui->streamDelaySec->value()));
}

void OBSBasicSettings::updateAdvancedDelayEstimate()
{
	// Only the stream encoder's view knows its bit rate.
	obs_data_t *settings = streamEncoderProps.settings();
	// Returning here leaves the label with its previous text.
	if (!settings || !main)
		return;
	const int video = settings ? int(obs_data_get_int(settings, "bitrate")) : 0;
	const int track = int(config_get_int(main->ProfileConfig(), "AdvOut", "TrackIndex"));
	const std::vector<QComboBox *> bitrates = AdvTrackBitrateLists();
	// The stored track counts from 1 and the list from 0, so track 2 reads entry 1. A track of 0
	// or beyond the list adds no audio instead of reading outside it.
	const int audio =
		track >= 1 && track <= int(bitrates.size()) ? bitrates[size_t(track - 1)]->currentText().toInt() : 0;
	ui->streamDelayInfo->setText(MakeMemorySizeString(video + audio, ui->streamDelaySec->value()));
}
