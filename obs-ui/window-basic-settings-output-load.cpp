// The Output page read from the profile: the fixed lists, the encoder
// lists, the simple and advanced settings, the encoder properties views and
// the audio bit-rate lists.

#include "window-basic-settings.hpp"

#include "audio-encoders.hpp"
#include "locale.hpp"
#include "output-formats.hpp"
#include "properties-view-maker.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main-outputs.hpp"
#include "window-basic-main.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <obs.hpp>
#include <util/config-file.h>
#include <util/platform.h>

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QStandardItemModel>

#include <array>
#include <cstring>
#include <utility>

namespace {

// Callers cap the bit rates at 320 for a layout not named here. A null setup counts as not
// surround and gets the cap as well.
bool is_surround(const char *setup)
{
	for (const char *layout : {"2.1", "4.0", "4.1", "5.1", "7.1"}) {
		if (setup && std::strcmp(setup, layout) == 0)
			return true;
	}
	return false;
}

QString text_of(const char *value)
{
	return QString::fromUtf8(value ? value : "");
}

// Deprecated or internal encoders are offered only when a profile names one.
bool encoder_hidden(const char *id)
{
	return (obs_get_encoder_caps(id) & (OBS_ENCODER_CAP_DEPRECATED | OBS_ENCODER_CAP_INTERNAL)) != 0;
}

// Reads the layout that AdvOutGetSelectedAudioTracks writes: a mask of 5 ticks tracks 1 and 3 and
// unticks the other four.
void check_tracks(const std::array<QAbstractButton *, 6> &boxes, int64_t mask)
{
	for (size_t i = 0; i < boxes.size(); i++)
		boxes[i]->setChecked((mask & (int64_t(1) << i)) != 0);
}

// The index counts from 1, unlike the array. A value outside 1 to 6 changes nothing and leaves the
// radio that was already set.
void check_track_radio(const std::array<QAbstractButton *, 6> &radios, int64_t index)
{
	if (index >= 1 && index <= 6)
		radios[size_t(index - 1)]->setChecked(true);
}

} // namespace

// On false the selection is untouched, and the caller decides what a missing value means: the
// first entry, no entry, or an inserted one. A null value is looked up as empty text.
bool OBSBasicSettings::selectComboItemByData(QComboBox *combo, const char *value)
{
	const int index = combo->findData(QString::fromUtf8(value ? value : ""), Qt::UserRole, Qt::MatchExactly);
	if (index == -1)
		return false;
	combo->setCurrentIndex(index);
	return true;
}

// Shows a value the list doesn't offer as a disabled entry at the top. The user can't pick it
// again after leaving it, and the entries behind it move up by one index.
bool OBSBasicSettings::insertInvalidComboItem(QComboBox *combo, const QString &text, const QString &data)
{
	combo->insertItem(0, text, data);
	auto *model = qobject_cast<QStandardItemModel *>(combo->model());
	QStandardItem *item = model ? model->item(0) : nullptr;
	if (!item)
		return false;
	item->setFlags(Qt::NoItemFlags);
	combo->setCurrentIndex(0);
	return true;
}

void OBSBasicSettings::selectComboItemByText(QComboBox *combo, const char *name)
{
	const int index = combo->findText(QString::fromUtf8(name ? name : ""), Qt::MatchExactly);
	if (index != -1)
		combo->setCurrentIndex(index);
}

// An entry matches only if both the name and the MIME type do, with null and empty text counted as
// equal. Without a match the first entry is chosen.
void OBSBasicSettings::selectFormatItem(QComboBox *combo, const char *name, const char *mimeType)
{
	const auto same = [](const char *a, const char *b) { return std::strcmp(a ? a : "", b ? b : "") == 0; };
	for (int i = 0; i < combo->count(); i++) {
		const QVariant data = combo->itemData(i);
		// An entry that carries no format can't be compared and is passed over.
		if (data.isNull() || !data.canConvert<FFmpegFormat>())
			continue;
		const FFmpegFormat format = data.value<FFmpegFormat>();
		if (same(format.name, name) && same(format.mime_type, mimeType)) {
			combo->setCurrentIndex(i);
			return;
		}
	}
	combo->setCurrentIndex(0);
}

void OBSBasicSettings::selectCodecItem(QComboBox *combo, const char *name, int id)
{
	const int index = FindEncoder(combo, name, id);
	if (index != -1)
		combo->setCurrentIndex(index);
}

// The rates are read from the entries' texts, so the answer is limited to what this list offers at
// the moment, for example after limitAudioBitrateChoices has shortened it.
int OBSBasicSettings::FindClosestAvailableAudioBitrate(QComboBox *combo, int bitrate)
{
	std::vector<int> offered;
	for (int i = 0; i < combo->count(); i++)
		offered.push_back(combo->itemText(i).toInt());
	return find_closest_bitrate(offered, bitrate);
}

// Cuts the entries above maxBitrate from each list, which has to be in ascending order because
// everything behind the limit goes. With 320 as the limit and 448 selected, 384 and 448 are
// removed and the rate closest to 160 is chosen and marked as changed. A selection within the
// limit is kept.
void OBSBasicSettings::limitAudioBitrateChoices(const std::vector<QComboBox *> &combos, int maxBitrate)
{
	for (QComboBox *combo : combos) {
		const int previous = combo->currentIndex();
		const int limitIndex =
			combo->findText(QString::number(FindClosestAvailableAudioBitrate(combo, maxBitrate)));
		if (limitIndex == -1)
			continue;
		// Removing the selected entry would move the selection and send a signal for each step, so
		// signals wait until the final choice is made.
		const bool blocked = combo->blockSignals(true);
		while (combo->count() > limitIndex + 1)
			combo->removeItem(combo->count() - 1);
		combo->blockSignals(blocked);
		if (previous > limitIndex) {
			const int half = FindClosestAvailableAudioBitrate(combo, maxBitrate / 2);
			combo->setCurrentIndex(combo->findText(QString::number(half)));
			combo->setProperty("changed", true);
		} else {
			combo->setCurrentIndex(previous);
		}
	}
}

// Refills the list for the codec and goes to the rate closest to the one shown before. The map is
// sorted by bit rate, which gives the ascending order limitAudioBitrateChoices relies on. An empty
// map leaves the old list in place.
void OBSBasicSettings::PopulateSimpleBitrates(QComboBox *combo, bool opus)
{
	const std::map<int, std::string> &rates = opus ? get_opus_bitrate_map() : get_aac_bitrate_map();
	if (rates.empty())
		return;
	const QString remembered = combo->currentText();
	combo->clear();
	for (const auto &[bitrate, encoder] : rates) {
		combo->addItem(QString::number(bitrate));
		combo->setItemData(combo->count() - 1, QString::fromStdString(encoder_display_name(encoder.c_str())),
				   Qt::ToolTipRole);
	}
	const int closest = FindClosestAvailableAudioBitrate(combo, remembered.toInt());
	combo->setCurrentIndex(combo->findText(QString::number(closest)));
}

// A track has one bit rate for both stream and recording, so only rates both encoders take are
// offered: 128, 160, 192 against 160, 192, 256 leaves 160 and 192. If either encoder has no rates,
// the lists stay as they are.
void OBSBasicSettings::PopulateAdvancedBitrates(const std::vector<QComboBox *> &combos, const char *streamEncoder,
						const char *recEncoder)
{
	const std::vector<int> &streamRates = get_audio_encoder_bitrates(streamEncoder);
	const std::vector<int> &recRates = get_audio_encoder_bitrates(recEncoder);
	if (streamRates.empty() || recRates.empty())
		return;
	for (QComboBox *combo : combos) {
		const QString remembered = combo->currentText();
		// A refill that keeps the bit rate is no change of it.
		const bool blocked = combo->blockSignals(true);
		combo->clear();
		for (int rate : recRates) {
			if (std::find(streamRates.begin(), streamRates.end(), rate) != streamRates.end())
				combo->addItem(QString::number(rate));
		}
		const int closest = FindClosestAvailableAudioBitrate(combo, remembered.toInt());
		combo->setCurrentIndex(combo->findText(QString::number(closest)));
		combo->blockSignals(blocked);
		// Signals were blocked during the refill, so a real change is announced by hand, unless
		// the caller had blocked them already.
		if (combo->currentText() != remembered && !blocked)
			emit combo->currentIndexChanged(combo->currentIndex());
	}
}

void OBSBasicSettings::LoadFormats()
{
	formats = GetSupportedFormats();
	FillFFmpegFormatList(ui->advOutFFFormat, formats);
	AddRecordingFormats(ui->simpleOutRecFormat, false);
	AddRecordingFormats(ui->advOutRecFormat, true);
}

// Reads the compatibility box at the time of the call, so the lists need another run when the box
// changes as well as when the format does.
void OBSBasicSettings::ReloadCodecs(const FFmpegFormat &format)
{
	FillFFmpegCodecLists(ui->advOutFFAEncoder, ui->advOutFFVEncoder, format, ui->advOutFFIgnoreCompat->isChecked());
}

// Fills the simple recording lists from one table, leaving out encoders this system doesn't have.
// The entries appear in the order of the rows.
void OBSBasicSettings::FillSimpleRecordingValues()
{
	struct Row {
		QComboBox *combo;
		// This is the entry's data, by which LoadSimpleOutputSettings finds the profile's value
		// again. Changing one would orphan the choice in existing profiles.
		const char *data;
		const char *key;
		// One available encoder out of these is enough; an empty list means the row is always
		// offered.
		std::vector<const char *> anyOf;
		// Set for rows that are offered only if, in addition, the process runs under emulation.
		bool emulated = false;
	};
	const std::vector<Row> rows = {
		{ui->simpleOutRecQuality, "Stream", "Basic.Settings.Output.Simple.RecordingQuality.Stream", {}},
		{ui->simpleOutRecQuality, "Small", "Basic.Settings.Output.Simple.RecordingQuality.Small", {}},
		{ui->simpleOutRecQuality, "HQ", "Basic.Settings.Output.Simple.RecordingQuality.HQ", {}},
		{ui->simpleOutRecQuality, "Lossless", "Basic.Settings.Output.Simple.RecordingQuality.Lossless", {}},
		{ui->simpleOutRecEncoder, "x264", "Basic.Settings.Output.Simple.Encoder.Software", {}},
		{ui->simpleOutRecEncoder, "x264_lowcpu", "Basic.Settings.Output.Simple.Encoder.SoftwareLowCPU", {}},
		{ui->simpleOutRecEncoder,
		 "qsv",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.QSV.H264",
		 {"obs_qsv11"}},
		{ui->simpleOutRecEncoder,
		 "qsv_av1",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.QSV.AV1",
		 {"obs_qsv11_av1"}},
		{ui->simpleOutRecEncoder,
		 "nvenc",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.H264",
		 {"ffmpeg_nvenc"}},
		{ui->simpleOutRecEncoder,
		 "nvenc_av1",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.AV1",
		 {"jim_av1_nvenc"}},
		{ui->simpleOutRecEncoder,
		 "amd_hevc",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.AMD.HEVC",
		 {"h265_texture_amf"}},
		{ui->simpleOutRecEncoder,
		 "nvenc_hevc",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.HEVC",
		 {"ffmpeg_hevc_nvenc"}},
		{ui->simpleOutRecEncoder,
		 "amd",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.AMD.H264",
		 {"h264_texture_amf"}},
		{ui->simpleOutRecEncoder,
		 "amd_av1",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.AMD.AV1",
		 {"av1_texture_amf"}},
		{ui->simpleOutRecEncoder,
		 "apple_h264",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.Apple.H264",
		 {"com.apple.videotoolbox.videoencoder.ave.avc"},
		 true},
		{ui->simpleOutRecEncoder,
		 "apple_hevc",
		 "Basic.Settings.Output.Simple.Encoder.Hardware.Apple.HEVC",
		 {"com.apple.videotoolbox.videoencoder.ave.hevc"},
		 true},
		{ui->simpleOutRecAEncoder,
		 "aac",
		 "Basic.Settings.Output.Simple.Codec.AAC.Default",
		 {"CoreAudio_AAC", "libfdk_aac", "ffmpeg_aac"}},
		{ui->simpleOutRecAEncoder, "opus", "Basic.Settings.Output.Simple.Codec.Opus", {"ffmpeg_opus"}},
	};
	for (const Row &row : rows) {
		// The "aac" row, for example, starts as false and becomes true as soon as one of its three
		// encoders is available.
		bool offered = row.anyOf.empty();
		for (const char *id : row.anyOf)
			offered = offered || EncoderAvailable(id);
		if (row.emulated)
			offered = offered && os_get_emulation_status();
		if (offered)
			row.combo->addItem(lookup_text(row.key), QString(row.data));
	}
}

void OBSBasicSettings::ResetEncoders(bool streamOnly)
{
	// The stream page knows the service's codecs, so it owns the lists.
	rebuildEncoderLists(streamOnly);
}

// Puts off building an encoder's properties view until it is needed. defer() stores the settings,
// the first get() turns them into a view through the build function, and settings() answers in
// either state.
DeferredEncoderView::DeferredEncoderView(std::function<OBSPropertiesView *(obs_data_t *)> build)
	: build(std::move(build))
{
}

// The old view has to go first: settings() prefers a view to waiting data and would otherwise go
// on answering for the previous encoder.
void DeferredEncoderView::defer(obs_data_t *settings)
{
	reset();
	waiting = settings;
}

// Takes over a view made elsewhere and drops waiting settings, so that a later get() doesn't build
// another in its place. An earlier view is not deleted here; reset() does that.
void DeferredEncoderView::set(OBSPropertiesView *made)
{
	waiting = nullptr;
	view = made;
}

void DeferredEncoderView::reset()
{
	waiting = nullptr;
	delete view.data();
}

// Builds at most once for each defer(), and later calls return the same view. With neither
// settings nor a view the result is null.
OBSPropertiesView *DeferredEncoderView::get() const
{
	if (waiting) {
		// Cleared first: the view's own signals may reach back here.
		OBSData settings = waiting;
		waiting = nullptr;
		view = build(settings);
	}
	return view.data();
}

// For callers that only want to act on a view that is already there; settings still waiting stay
// waiting.
OBSPropertiesView *DeferredEncoderView::built() const
{
	return view.data();
}

// A built view's settings include the user's edits; before that, the loaded ones are returned. The
// result can be null, and the caller gets no reference of its own to release.
obs_data_t *DeferredEncoderView::settings() const
{
	return view ? view->GetSettings() : waiting.Get();
}

// Stored values are laid over the encoder's defaults, so a key the file lacks keeps its default.
// An unknown encoder starts from empty data, so the result is not null. Without a file name, or if
// the file can't be read, only the defaults remain.
OBSDataAutoRelease OBSBasicSettings::encoderSettings(const char *encoder, const char *file) const
{
	OBSDataAutoRelease settings = obs_encoder_defaults(encoder);
	if (!settings)
		settings = obs_data_create();
	char path[512];
	if (file && main && main->ProfileFilePath(path, sizeof(path), file) > 0) {
		OBSDataAutoRelease stored = obs_data_create_from_json_file_safe(path, "bak");
		if (stored)
			obs_data_apply(settings, stored);
	}
	return settings;
}

OBSPropertiesView *OBSBasicSettings::CreateEncoderPropertyView(const char *encoder, const char *file, bool changed,
							       bool streamView, QLayout *into)
{
	OBSDataAutoRelease settings = encoderSettings(encoder, file);
	return CreateEncoderPropertyView(encoder, settings, changed, streamView, into);
}

OBSPropertiesView *OBSBasicSettings::CreateEncoderPropertyView(const char *encoder, obs_data_t *settings, bool changed,
							       bool streamView, QLayout *into)
{
	PropertiesViewOptions options;
	options.labelMinWidth = 170;
	// Loading is put off until the view is in its layout; LoadPropertiesNow does it below.
	options.loadNow = false;
	options.showKeyframeHint = streamView;
	OBSPropertiesView *view = make_properties_view(
		this, settings, encoder, PropertiesTypeReloadCallback(obs_get_encoder_properties), options);
	// In its place before the rows are built: built elsewhere, every row
	// would be styled once there and again under the dialog's style sheet.
	into->addWidget(view);
	view->LoadPropertiesNow(true);
	view->setFrameShape(QFrame::NoFrame);
	view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
	view->setProperty("changed", changed);
	view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
	// Connected after the rows are loaded, so that filling them in isn't reported as a change of
	// the outputs.
	connect(view, &OBSPropertiesView::Changed, this, &OBSBasicSettings::OutputsChanged);
	return view;
}

// The build function of the stream encoder's view. It takes the encoder from curAdvStreamEncoder,
// which must be set before the first get().
OBSPropertiesView *OBSBasicSettings::buildStreamEncoderView(obs_data_t *settings)
{
	// Built late, its rows are still what was loaded, not a change.
	const bool wasLoading = std::exchange(loading, true);
	const QByteArray id = curAdvStreamEncoder.toUtf8();
	OBSPropertiesView *view =
		CreateEncoderPropertyView(id.constData(), settings, false, true, ui->advOutEncoderLayout);
	connect(view, &OBSPropertiesView::Changed, this, &OBSBasicSettings::UpdateStreamDelayEstimate);
	connect(view, &OBSPropertiesView::Changed, this, &OBSBasicSettings::AdvReplayBufferChanged);
	// The lock may have been set while the view was only deferred; LockStreamEncoderForMultitrack
	// had no widgets to grey then.
	if (streamEncoderLocked)
		for (QWidget *w : view->findChildren<QWidget *>())
			w->setEnabled(false);
	// Put back to what it was and not to false, since the view may be built in the middle of a
	// page load.
	loading = wasLoading;
	return view;
}

// Like buildStreamEncoderView, but for the encoder in curAdvRecordEncoder. The multitrack lock
// concerns only the stream's view, so it is not applied here.
OBSPropertiesView *OBSBasicSettings::buildRecordEncoderView(obs_data_t *settings)
{
	const bool wasLoading = std::exchange(loading, true);
	const QByteArray id = curAdvRecordEncoder.toUtf8();
	OBSPropertiesView *view =
		CreateEncoderPropertyView(id.constData(), settings, false, false, ui->advOutRecEncoderProps->layout());
	connect(view, &OBSPropertiesView::Changed, this, &OBSBasicSettings::AdvReplayBufferChanged);
	loading = wasLoading;
	return view;
}

void OBSBasicSettings::LoadOutputSettings()
{
	// Inside the load of every page the flag stays for the pages after it.
	const bool wasLoading = loading;
	loading = true;
	// The lists come first, because the loads below select by an entry's data and can only find
	// what is already listed.
	ResetEncoders(false);

	config_t *config = main->ProfileConfig();
	// Any other value, or none, means the simple mode at index 0. CheckOutputSettingsOnExit uses
	// the same index to pick which page it checks.
	ui->outputMode->setCurrentIndex(QString::fromUtf8(config_get_string(config, "Output", "Mode"))
								.compare("Advanced", Qt::CaseInsensitive) == 0
						? 1
						: 0);

	LoadSimpleOutputSettings();
	LoadAdvOutputStreamingSettings();
	LoadAdvOutputStreamingEncoderProperties();
	if (!selectComboItemByData(ui->advOutAEncoder, config_get_string(config, "AdvOut", "AudioEncoder")))
		ui->advOutAEncoder->setCurrentIndex(0);
	LoadAdvOutputRecordingSettings();
	LoadAdvOutputRecordingEncoderProperties();
	if (!selectComboItemByData(ui->advOutRecAEncoder, config_get_string(config, "AdvOut", "RecAudioEncoder")))
		ui->advOutRecAEncoder->setCurrentIndex(-1);
	LoadAdvOutputFFmpegSettings();
	LoadAdvOutputAudioSettings();

	// While video is in use by an output, these settings can't be changed. This only disables;
	// nothing here enables them again.
	if (obs_video_active()) {
		for (QWidget *w : std::initializer_list<QWidget *>{
			     ui->outputMode, ui->outputModeLabel, ui->simpleOutStrEncoderLabel, ui->simpleOutStrEncoder,
			     ui->simpleOutStrAEncoderLabel, ui->simpleOutStrAEncoder, ui->simpleRecordingGroupBox,
			     ui->simpleReplayBuf, ui->advOutTopContainer, ui->advOutRecTopContainer,
			     ui->advOutRecTypeContainer, ui->advOutputAudioTracksTab, ui->widget})
			w->setEnabled(false);
		ui->advNetworkGroupBox->setEnabled(false);
	}
	// A load started within a larger one leaves the flag set, while a load on its own clears it.
	loading = wasLoading;
}

void OBSBasicSettings::LoadSimpleOutputSettings()
{
	config_t *config = main->ProfileConfig();
	const char *path = config_get_string(config, "SimpleOutput", "FilePath");
	const bool noSpace = config_get_bool(config, "SimpleOutput", "FileNameWithoutSpace");
	const char *format = config_get_string(config, "SimpleOutput", "RecFormat2");
	const int videoBitrate = int(config_get_uint(config, "SimpleOutput", "VBitrate"));
	const char *streamEncoder = config_get_string(config, "SimpleOutput", "StreamEncoder");
	const char *streamAudioEncoder = config_get_string(config, "SimpleOutput", "StreamAudioEncoder");
	const int audioBitrate = int(config_get_uint(config, "SimpleOutput", "ABitrate"));
	const bool advanced = config_get_bool(config, "SimpleOutput", "UseAdvanced");
	const char *custom = config_get_string(config, "SimpleOutput", "x264Settings");
	const char *quality = config_get_string(config, "SimpleOutput", "RecQuality");
	const char *recEncoder = config_get_string(config, "SimpleOutput", "RecEncoder");
	const char *recAudioEncoder = config_get_string(config, "SimpleOutput", "RecAudioEncoder");
	const char *muxCustom = config_get_string(config, "SimpleOutput", "MuxerCustom");
	const bool replayBuffer = config_get_bool(config, "SimpleOutput", "RecRB");
	const int rbTime = int(config_get_int(config, "SimpleOutput", "RecRBTime"));
	const int rbSize = int(config_get_int(config, "SimpleOutput", "RecRBSize"));
	const int64_t tracks = config_get_int(config, "SimpleOutput", "RecTracks");

	check_tracks({ui->simpleOutRecTrack1, ui->simpleOutRecTrack2, ui->simpleOutRecTrack3, ui->simpleOutRecTrack4,
		      ui->simpleOutRecTrack5, ui->simpleOutRecTrack6},
		     tracks);

	simplePreset = text_of(config_get_string(config, "SimpleOutput", "Preset"));
	simpleQsvPreset = text_of(config_get_string(config, "SimpleOutput", "QSVPreset"));
	simpleNvencPreset = text_of(config_get_string(config, "SimpleOutput", "NVENCPreset2"));
	simpleAmdPreset = text_of(config_get_string(config, "SimpleOutput", "AMDPreset"));
	simpleAmdAv1Preset = text_of(config_get_string(config, "SimpleOutput", "AMDAV1Preset"));

	// The stored bit rate is matched to the table of the codec in use, the same one the list is
	// filled from below, so that it can be found by its text.
	const bool opus = streamAudioEncoder && std::strcmp(streamAudioEncoder, "opus") == 0;
	const int closestAudio =
		opus ? find_closest_opus_bitrate(audioBitrate) : find_closest_aac_bitrate(audioBitrate);

	ui->simpleOutputPath->setText(text_of(path));
	ui->simpleNoSpace->setChecked(noSpace);
	ui->simpleOutputVBitrate->setValue(videoBitrate);

	// A container that isn't offered leaves the list empty, and CheckOutputSettingsOnExit then
	// refuses to save until one is chosen.
	if (!selectComboItemByData(ui->simpleOutRecFormat, OfferedRecordingFormat(format)))
		ui->simpleOutRecFormat->setCurrentIndex(-1);

	PopulateSimpleBitrates(ui->simpleOutputABitrate, opus);
	// The cap comes before the stored rate is selected. A rate above it is then no longer in the
	// list, selectComboItemByText finds nothing, and the entry already chosen stays.
	if (!is_surround(config_get_string(config, "Audio", "ChannelSetup")))
		limitAudioBitrateChoices({ui->simpleOutputABitrate}, 320);
	selectComboItemByText(ui->simpleOutputABitrate, std::to_string(closestAudio).c_str());

	ui->simpleOutAdvanced->setChecked(advanced);
	ui->simpleOutCustom->setText(text_of(custom));

	// Quality and stream encoders fall back to the first entry. The two recording encoders below
	// fall back to none, so that the user has to choose and isn't given another codec unnoticed.
	if (!selectComboItemByData(ui->simpleOutRecQuality, quality))
		ui->simpleOutRecQuality->setCurrentIndex(0);
	if (!selectComboItemByData(ui->simpleOutStrEncoder, streamEncoder))
		ui->simpleOutStrEncoder->setCurrentIndex(0);
	if (!selectComboItemByData(ui->simpleOutStrAEncoder, streamAudioEncoder))
		ui->simpleOutStrAEncoder->setCurrentIndex(0);
	if (!selectComboItemByData(ui->simpleOutRecEncoder, recEncoder))
		ui->simpleOutRecEncoder->setCurrentIndex(-1);
	if (!selectComboItemByData(ui->simpleOutRecAEncoder, recAudioEncoder))
		ui->simpleOutRecAEncoder->setCurrentIndex(-1);

	ui->simpleOutMuxCustom->setText(text_of(muxCustom));
	ui->simpleReplayBuf->setChecked(replayBuffer);
	ui->simpleRBSecMax->setValue(rbTime);
	ui->simpleRBMegsMax->setValue(rbSize);

	// Called last, when the presets and selections above are all in place.
	SimpleStreamingEncoderChanged();
}

void OBSBasicSettings::LoadAdvOutputStreamingSettings()
{
	config_t *config = main->ProfileConfig();
	const char *rescaleRes = config_get_string(config, "AdvOut", "RescaleRes");
	const int64_t rescaleFilter = config_get_int(config, "AdvOut", "RescaleFilter");
	const int64_t trackIndex = config_get_int(config, "AdvOut", "TrackIndex");
	// A profile that never set a track for the vertical output uses the main stream's. The test
	// asks for a value of the user's own, because a default would hide that it was never set.
	const int64_t verticalTrack = config_has_user_value(config, "AdvOut", "TrackIndexV")
					      ? config_get_int(config, "AdvOut", "TrackIndexV")
					      : trackIndex;
	const int64_t mixes = config_get_int(config, "AdvOut", "StreamMultiTrackAudioMixes");

	ui->advOutRescale->setEnabled(rescaleFilter != 0);
	ui->advOutRescale->setCurrentText(text_of(rescaleRes));
	// A filter value the list doesn't have leaves the selection as it was.
	const int filterIndex = ui->advOutRescaleFilter->findData(int(rescaleFilter));
	if (filterIndex != -1)
		ui->advOutRescaleFilter->setCurrentIndex(filterIndex);

	SetUpFilenameFormatting();

	check_track_radio({ui->advOutTrack1, ui->advOutTrack2, ui->advOutTrack3, ui->advOutTrack4, ui->advOutTrack5,
			   ui->advOutTrack6},
			  trackIndex);
	check_track_radio({ui->advOutTrack1_2, ui->advOutTrack2_2, ui->advOutTrack3_2, ui->advOutTrack4_2,
			   ui->advOutTrack5_2, ui->advOutTrack6_2},
			  verticalTrack);
	check_tracks({ui->advOutMultiTrack1, ui->advOutMultiTrack2, ui->advOutMultiTrack3, ui->advOutMultiTrack4,
		      ui->advOutMultiTrack5, ui->advOutMultiTrack6},
		     mixes);

	// A single SRT or RIST destination carries several audio tracks.
	const bool multiTracks = !vto_is_dual_output_on() && main && main->singleSrtOrRistChannel();
	ui->advStreamTrackWidget->setCurrentWidget(multiTracks ? ui->streamMultiTracks : ui->streamSingleTracks);
}

void OBSBasicSettings::LoadAdvOutputStreamingEncoderProperties()
{
	const char *encoder = config_get_string(main->ProfileConfig(), "AdvOut", "Encoder");
	const std::string id = encoder ? encoder : "";
	// The old view goes before the id changes, so it is never left standing for the new encoder.
	streamEncoderProps.reset();
	// Set before get() below, since buildStreamEncoderView reads the encoder from here.
	curAdvStreamEncoder = QString::fromStdString(id);
	// A profile naming no encoder has nothing to show.
	if (id.empty())
		return;

	OBSDataAutoRelease settings = encoderSettings(id.c_str(), "streamEncoder.json");
	streamEncoderProps.defer(settings);
	// The view is built at once only if the user is looking at the page. Otherwise it stays
	// deferred, which spares the time when the dialog opens.
	if (ui->outputPage->isVisible())
		streamEncoderProps.get();

	// A deprecated or internal encoder isn't in the list, so the one this profile uses is added at
	// the top. An id that is neither listed nor hidden leaves the selection as it is.
	if (!selectComboItemByData(ui->advOutEncoder, id.c_str()) && !id.empty() && encoder_hidden(id.c_str())) {
		ui->advOutEncoder->insertItem(0, QString::fromUtf8(obs_encoder_get_display_name(id.c_str())),
					      QString::fromStdString(id));
		ui->advOutEncoder->setCurrentIndex(0);
	}
	UpdateStreamDelayEstimate();
}

void OBSBasicSettings::LoadAdvOutputRecordingSettings()
{
	config_t *config = main->ProfileConfig();
	const QString type = text_of(config_get_string(config, "AdvOut", "RecType"));
	// Index 1 is the FFmpeg type, which AdvReplayBufferChanged and AdvOutRecCheckWarnings test by
	// the same number.
	ui->advOutRecType->setCurrentIndex(type.compare("FFmpeg", Qt::CaseInsensitive) == 0 ? 1 : 0);
	if (!selectComboItemByData(ui->advOutRecFormat,
				   OfferedRecordingFormat(config_get_string(config, "AdvOut", "RecFormat2"))))
		ui->advOutRecFormat->setCurrentIndex(-1);
	ui->advOutRecPath->setText(text_of(config_get_string(config, "AdvOut", "RecFilePath")));
	ui->advOutNoSpace->setChecked(config_get_bool(config, "AdvOut", "RecFileNameWithoutSpace"));
	ui->advOutRecRescale->setCurrentText(text_of(config_get_string(config, "AdvOut", "RecRescaleRes")));
	const int filterIndex =
		ui->advOutRecRescaleFilter->findData(int(config_get_int(config, "AdvOut", "RecRescaleFilter")));
	if (filterIndex != -1)
		ui->advOutRecRescaleFilter->setCurrentIndex(filterIndex);
	ui->advOutMuxCustom->setText(text_of(config_get_string(config, "AdvOut", "RecMuxerCustom")));
	check_tracks({ui->advOutRecTrack1, ui->advOutRecTrack2, ui->advOutRecTrack3, ui->advOutRecTrack4,
		      ui->advOutRecTrack5, ui->advOutRecTrack6},
		     config_get_int(config, "AdvOut", "RecTracks"));

	const std::array<QAbstractButton *, 6> flv = {ui->flvTrack1, ui->flvTrack2, ui->flvTrack3,
						      ui->flvTrack4, ui->flvTrack5, ui->flvTrack6};
	const int64_t flvTrack = config_get_int(config, "AdvOut", "FLVTrack");
	// Track 2 is index 1 and track 6 is index 5; a stored 0, 1 or 7 ends at index 0, so one radio
	// is set whatever the profile says.
	flv[flvTrack >= 2 && flvTrack <= 6 ? size_t(flvTrack - 1) : 0]->setChecked(true);

	ui->advOutSplitFile->setChecked(config_get_bool(config, "AdvOut", "RecSplitFile"));
	const QString splitType = text_of(config_get_string(config, "AdvOut", "RecSplitFileType"));
	// These indexes are the types AdvOutSplitFileChanged works with; an unknown or missing type
	// splits by time.
	ui->advOutSplitFileType->setCurrentIndex(splitType.compare("Size", Qt::CaseInsensitive) == 0     ? 1
						 : splitType.compare("Manual", Qt::CaseInsensitive) == 0 ? 2
													 : 0);
	ui->advOutSplitFileTime->setValue(int(config_get_int(config, "AdvOut", "RecSplitFileTime")));
	ui->advOutSplitFileSize->setValue(int(config_get_int(config, "AdvOut", "RecSplitFileSize")));
}

void OBSBasicSettings::LoadAdvOutputRecordingEncoderProperties()
{
	const char *encoder = config_get_string(main->ProfileConfig(), "AdvOut", "RecEncoder");
	const std::string id = encoder ? encoder : "";
	recordEncoderProps.reset();
	curAdvRecordEncoder = QString::fromStdString(id);

	// With "none" the recording uses the stream's encoder and has no properties of its own, so the
	// view stays empty.
	if (!id.empty() && QString::fromStdString(id).compare("none", Qt::CaseInsensitive) != 0) {
		OBSDataAutoRelease settings = encoderSettings(id.c_str(), "recordEncoder.json");
		recordEncoderProps.defer(settings);
		if (ui->outputPage->isVisible())
			recordEncoderProps.get();
	}

	if (selectComboItemByData(ui->advOutRecEncoder, id.c_str()))
		return;
	if (!id.empty() && encoder_hidden(id.c_str())) {
		// Inserted second, because AdvOutRecCheckWarnings takes index 0 to be the entry for the
		// stream's encoder.
		ui->advOutRecEncoder->insertItem(1, QString::fromUtf8(obs_encoder_get_display_name(id.c_str())),
						 QString::fromStdString(id));
		ui->advOutRecEncoder->setCurrentIndex(1);
	} else {
		ui->advOutRecEncoder->setCurrentIndex(-1);
	}
}

void OBSBasicSettings::LoadAdvOutputFFmpegSettings()
{
	config_t *config = main->ProfileConfig();
	ui->advOutFFType->setCurrentIndex(config_get_bool(config, "AdvOut", "FFOutputToFile") ? 0 : 1);
	ui->advOutFFRecPath->setText(text_of(config_get_string(config, "AdvOut", "FFFilePath")));
	ui->advOutFFNoSpace->setChecked(config_get_bool(config, "AdvOut", "FFFileNameWithoutSpace"));
	ui->advOutFFURL->setText(text_of(config_get_string(config, "AdvOut", "FFURL")));
	// The format is selected before the codecs further down, as the codec lists depend on it.
	selectFormatItem(ui->advOutFFFormat, config_get_string(config, "AdvOut", "FFFormat"),
			 config_get_string(config, "AdvOut", "FFFormatMimeType"));
	ui->advOutFFMCfg->setText(text_of(config_get_string(config, "AdvOut", "FFMCustom")));
	ui->advOutFFVBitrate->setValue(int(config_get_int(config, "AdvOut", "FFVBitrate")));
	ui->advOutFFVGOPSize->setValue(int(config_get_int(config, "AdvOut", "FFVGOPSize")));
	const bool rescale = config_get_bool(config, "AdvOut", "FFRescale");
	ui->advOutFFUseRescale->setChecked(rescale);
	// Also set ahead of the codecs, because ReloadCodecs reads this box when it fills their lists.
	ui->advOutFFIgnoreCompat->setChecked(config_get_bool(config, "AdvOut", "FFIgnoreCompat"));
	ui->advOutFFRescale->setEnabled(rescale);
	ui->advOutFFRescale->setCurrentText(text_of(config_get_string(config, "AdvOut", "FFRescaleRes")));
	selectCodecItem(ui->advOutFFVEncoder, config_get_string(config, "AdvOut", "FFVEncoder"),
			int(config_get_int(config, "AdvOut", "FFVEncoderId")));
	ui->advOutFFVCfg->setText(text_of(config_get_string(config, "AdvOut", "FFVCustom")));
	ui->advOutFFABitrate->setValue(int(config_get_int(config, "AdvOut", "FFABitrate")));
	selectCodecItem(ui->advOutFFAEncoder, config_get_string(config, "AdvOut", "FFAEncoder"),
			int(config_get_int(config, "AdvOut", "FFAEncoderId")));
	ui->advOutFFACfg->setText(text_of(config_get_string(config, "AdvOut", "FFACustom")));
	check_tracks({ui->advOutFFTrack1, ui->advOutFFTrack2, ui->advOutFFTrack3, ui->advOutFFTrack4,
		      ui->advOutFFTrack5, ui->advOutFFTrack6},
		     config_get_int(config, "AdvOut", "FFAudioMixes"));
}

// The order is that of the tracks; callers pair entry i with track i + 1.
std::vector<QComboBox *> OBSBasicSettings::AdvTrackBitrateLists() const
{
	return {ui->advOutTrack1Bitrate, ui->advOutTrack2Bitrate, ui->advOutTrack3Bitrate,
		ui->advOutTrack4Bitrate, ui->advOutTrack5Bitrate, ui->advOutTrack6Bitrate};
}

void OBSBasicSettings::LoadAdvOutputAudioSettings()
{
	config_t *config = main->ProfileConfig();
	const std::vector<QComboBox *> lists = AdvTrackBitrateLists();
	const std::array<QLineEdit *, 6> names = {ui->advOutTrack1Name, ui->advOutTrack2Name, ui->advOutTrack3Name,
						  ui->advOutTrack4Name, ui->advOutTrack5Name, ui->advOutTrack6Name};
	std::array<int, 6> bitrates{};
	std::array<QString, 6> trackNames;
	for (size_t i = 0; i < 6; i++) {
		const std::string n = std::to_string(i + 1);
		bitrates[i] = int(config_get_uint(config, "AdvOut", ("Track" + n + "Bitrate").c_str()));
		trackNames[i] = text_of(config_get_string(config, "AdvOut", ("Track" + n + "Name").c_str()));
	}
	const std::string stream = text_of(config_get_string(config, "AdvOut", "AudioEncoder")).toStdString();
	std::string record = text_of(config_get_string(config, "AdvOut", "RecAudioEncoder")).toStdString();
	// The recording takes the stream's audio encoder, so both sides of the comparison are the same
	// and all of its rates are offered.
	if (record == "none")
		record = stream;

	PopulateAdvancedBitrates(lists, stream.c_str(), record.c_str());
	// Fitted to the rates on offer while the lists are still whole. If the cap below then removes
	// the rate, the selection by text finds nothing and the entry chosen by
	// limitAudioBitrateChoices stays.
	for (size_t i = 0; i < 6; i++)
		bitrates[i] = FindClosestAvailableAudioBitrate(lists[i], bitrates[i]);
	if (!is_surround(config_get_string(config, "Audio", "ChannelSetup")))
		limitAudioBitrateChoices(lists, 320);
	for (size_t i = 0; i < 6; i++) {
		selectComboItemByText(lists[i], std::to_string(bitrates[i]).c_str());
		names[i]->setText(trackNames[i]);
	}
}

// Refills the six bit-rate lists when the stream's or the recording's audio encoder changes, with
// "none" standing for the stream's encoder as on load.
void OBSBasicSettings::AdvAudioEncodersChanged()
{
	const std::string stream = ui->advOutAEncoder->currentData().toString().toStdString();
	std::string record = ui->advOutRecAEncoder->currentData().toString().toStdString();
	if (record == "none")
		record = stream;
	const std::vector<QComboBox *> lists = AdvTrackBitrateLists();
	PopulateAdvancedBitrates(lists, stream.c_str(), record.c_str());
	// The page's layout once loaded; before, the Audio page is not loaded yet.
	const QByteArray setup = loading ? QByteArray(config_get_string(main->ProfileConfig(), "Audio", "ChannelSetup"))
					 : ui->channelSetup->currentText().toUtf8();
	// The refill brings back the rates above 320, so the cap has to be applied again each time.
	if (!is_surround(setup.constData()))
		limitAudioBitrateChoices(lists, 320);
	// The recording warnings name a missing audio encoder; its list's own
	// change reaches them only here.
	AdvOutRecCheckWarnings();
}
