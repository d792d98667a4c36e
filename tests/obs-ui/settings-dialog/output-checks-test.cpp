// The Output page's checks while the user edits: encoders a recording
// container refuses, the recording and stream-encoder warnings, the replay
// buffer's estimate, the split-file rows and the check before saving.

#include "output-test-encoders.hpp"
#include "settings-dialog-fixture.hpp"

#include "locale.hpp"
#include "main/VTOPropertiesView.h"
#include "obs-app.hpp"
#include "output-form.hpp"

#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <obs.hpp>
#include <util/platform.h>

#include <QFile>
#include <QLabel>
#include <QStandardItemModel>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace outputchecks_test {

using settings_dialog_test::SettingsDialogTest;

// Tests the Output page by driving the real dialog's widgets and reading back what the user would
// see: usable list entries, alert labels, the estimate text, form rows and the alerts raised on
// saving. The encoders are registered before the base set-up runs; SetUp then stores a plain
// advanced profile, and a test overrides single keys before makeDialog(), which loads them. After
// that, some checks run through the signals of a changed widget and others are called directly.
// Alerts go to a handler that the test installs and TearDown removes.
class OutputChecksTest : public SettingsDialogTest {
protected:
	// Before the main window, which may probe the audio bit rates.
	void writeProfile() override
	{
		output_test_encoders::registerAll();
		output_test_encoders::loadOutputTestTexts();
	}
	// Common starting point: x264 streams, and the stored "none" makes the recording take the
	// stream's encoders, which is entry 0 of the recording lists. RecTracks is a bit mask, so 1
	// records track 1 and 0b101 would record tracks 1 and 3, while TrackIndex is a plain track
	// number.
	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		// When the base set-up leaves started false, no profile value is written.
		if (!started)
			return;
		set("Output", "Mode", "Advanced");
		set("AdvOut", "Encoder", "obs_x264");
		set("AdvOut", "RecEncoder", "none");
		set("AdvOut", "AudioEncoder", "ffmpeg_aac");
		set("AdvOut", "RecAudioEncoder", "none");
		set("AdvOut", "RecFormat2", "mkv");
		set("AdvOut", "RecType", "Standard");
		set("AdvOut", "RecTracks", 1);
		set("AdvOut", "TrackIndex", 1);
		set("AdvOut", "StreamMultiTrackAudioMixes", 1);
		set("Audio", "ChannelSetup", "Stereo");
	}
	// The handlers capture locals of the test body by reference, and those are gone by now.
	// Clearing the handler first keeps an alert raised in the base tear-down from writing into a
	// destroyed vector.
	void TearDown() override
	{
		vto::alerts::clearHandler();
		SettingsDialogTest::TearDown();
	}

	// Replaces a file in the profile folder. A failed ASSERT leaves only this helper, not the
	// calling test, which then goes on with the failure recorded.
	void writeFile(const char *name, const QByteArray &bytes)
	{
		QFile file(folder + "/" + name);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
		file.write(bytes);
	}

	// A refused encoder or format stays in its list and loses its item flags, so both flags are
	// read from the model. An index without an item, such as -1, also gives false. A test that
	// expects false must therefore assert first that the entry was found.
	static bool itemUsable(QComboBox *combo, int index)
	{
		auto *model = qobject_cast<QStandardItemModel *>(combo->model());
		return model && model->item(index) && model->item(index)->isEnabled() &&
		       model->item(index)->isSelectable();
	}

	// Reads the label attached to the widget given as key: kind 1 is a warning, 0 an error. An
	// empty result stands for a missing label as well as for one without text, so tests compare
	// with QString() to say "no alert".
	static QString alertText(OBSBasicSettings &dialog, bool warning, QObject *key)
	{
		QLabel *label = dialog.alertLabel(warning ? 1 : 0, key);
		return label ? label->text() : QString();
	}

	// Finds the entry by its stored id, not by its translated text, and changes the index as a
	// user's choice would, so that the page's own signal handlers run. Choosing the format that is
	// already current emits nothing.
	static void selectFormat(OBSBasicSettings &dialog, const char *format)
	{
		const int index = dialog.ui->advOutRecFormat->findData(QString(format));
		ASSERT_NE(index, -1) << format;
		dialog.ui->advOutRecFormat->setCurrentIndex(index);
	}
};

// Takes one HEVC stream encoder from mkv to flv and back. The recording starts on entry 0, which
// has no codec of its own, so the entry has to be judged by the stream encoder's codec.
TEST_F(OutputChecksTest, FlvRefusesAnHevcStreamEncoderForTheRecording)
{
	set("AdvOut", "Encoder", output_test_encoders::kHevc);
	set("AdvOut", "RecFormat2", "mkv");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	ASSERT_EQ(ui->advOutEncoder->currentData().toString(), output_test_encoders::kHevc);
	ASSERT_EQ(ui->advOutRecEncoder->currentData().toString(), "none");

	const QString useStream = "(Use stream encoder)";
	EXPECT_EQ(ui->advOutRecEncoder->itemText(0), useStream) << "Matroska takes HEVC";
	EXPECT_TRUE(itemUsable(ui->advOutRecEncoder, 0));

	selectFormat(*dialog, "flv");
	EXPECT_FALSE(itemUsable(ui->advOutRecEncoder, 0));
	EXPECT_EQ(ui->advOutRecEncoder->itemText(0), "(Use stream encoder) (not for FLV file)");
	EXPECT_EQ(ui->advOutRecEncoder->currentIndex(), -1) << "the refused selection is cleared";
	EXPECT_EQ(alertText(*dialog, true, ui->advOutRecFormat), lookup_text("OutputWarnings.CodecIncompatible"));

	// x264 itself stays a usable recording encoder, with its plain name.
	const int x264 = ui->advOutRecEncoder->findData(QString("obs_x264"));
	ASSERT_NE(x264, -1);
	EXPECT_TRUE(itemUsable(ui->advOutRecEncoder, x264));
	EXPECT_EQ(ui->advOutRecEncoder->itemText(x264), QString(obs_encoder_get_display_name("obs_x264")));
	// The test's HEVC encoder as a recording encoder of its own is refused too.
	const int hevc = ui->advOutRecEncoder->findData(QString(output_test_encoders::kHevc));
	// Without this check a missing entry would give -1, and the expectation below would hold for
	// the wrong reason.
	ASSERT_NE(hevc, -1);
	EXPECT_FALSE(itemUsable(ui->advOutRecEncoder, hevc));

	ui->advOutRecEncoder->setCurrentIndex(x264);
	EXPECT_EQ(alertText(*dialog, true, ui->advOutRecFormat), QString()) << "an encoder again: no warning";
	EXPECT_EQ(alertText(*dialog, true, ui->advOutRecEncoder), QString());

	// Recording with the stream encoder cannot pause: said beside it.
	selectFormat(*dialog, "mkv");
	// The format went back to mkv first, so entry 0 is usable again when it is chosen.
	ui->advOutRecEncoder->setCurrentIndex(0);
	EXPECT_EQ(alertText(*dialog, true, ui->advOutRecEncoder), lookup_text("setting.adv.pause.rec.warn"));

	EXPECT_TRUE(itemUsable(ui->advOutRecEncoder, 0));
	// The remark about FLV goes away together with the refusal, and the entry has its plain name
	// back.
	EXPECT_EQ(ui->advOutRecEncoder->itemText(0), useStream);
}

TEST_F(OutputChecksTest, MovRefusesOpusAndMp4WarnsOfItsFiles)
{
	set("AdvOut", "RecAudioEncoder", "ffmpeg_opus");
	set("AdvOut", "RecEncoder", "obs_x264");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	const int opus = ui->advOutRecAEncoder->findData(QString("ffmpeg_opus"));
	const int aac = ui->advOutRecAEncoder->findData(QString("ffmpeg_aac"));
	ASSERT_NE(opus, -1);
	ASSERT_NE(aac, -1);
	// Opus has to be the current choice here; otherwise the -1 expected below would not show that
	// the refusal cleared it.
	ASSERT_EQ(ui->advOutRecAEncoder->currentIndex(), opus);

	selectFormat(*dialog, "mov");
	EXPECT_FALSE(itemUsable(ui->advOutRecAEncoder, opus));
	EXPECT_TRUE(itemUsable(ui->advOutRecAEncoder, aac));
	EXPECT_EQ(ui->advOutRecAEncoder->currentIndex(), -1);
	EXPECT_EQ(alertText(*dialog, true, ui->advOutRecFormat), lookup_text("OutputWarnings.CodecIncompatible"))
		<< "the missing encoder outweighs the MP4 warning";

	selectFormat(*dialog, "mp4");
	EXPECT_TRUE(itemUsable(ui->advOutRecAEncoder, opus));
	// The refusal left the list at -1, so the test chooses Opus again. With an encoder present,
	// the same label changes from the missing codec to the remark about MP4 files.
	ui->advOutRecAEncoder->setCurrentIndex(opus);
	EXPECT_EQ(alertText(*dialog, true, ui->advOutRecFormat), lookup_text("OutputWarnings.MP4Recording"));

	selectFormat(*dialog, "mkv");
	EXPECT_EQ(alertText(*dialog, true, ui->advOutRecFormat), QString());
}

TEST_F(OutputChecksTest, NoRecordingTrackIsAnErrorExceptForFlv)
{
	set("AdvOut", "RecTracks", int64_t(0));
	set("AdvOut", "RecEncoder", "obs_x264");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	const QString noTracks = lookup_text("OutputWarnings.NoTracksSelected");

	// Nothing has changed since the dialog was built, so the check is called by hand.
	dialog->AdvOutRecCheckWarnings();
	EXPECT_EQ(alertText(*dialog, false, ui->advOutRecFormat), noTracks);
	// The track area is a stack of two pages: recTracks for the usual formats and flvTracks for
	// FLV. The current page shows which rule is in force.
	EXPECT_EQ(ui->advRecTrackWidget->currentWidget(), ui->recTracks);

	std::vector<vto::alerts::AlertRequest> asked;
	// Answers Ok at once in place of a user and keeps each request, so the tests can count the
	// alerts as well as read them.
	vto::alerts::setHandler([&asked](const vto::alerts::AlertRequest &request) {
		asked.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	// False means that saving must stop. The page has to give its reason in exactly one alert.
	EXPECT_FALSE(dialog->CheckOutputSettingsOnExit());
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0].title, lookup_text("OutputWarnings.NoTracksSelectedOnExit.Title"));
	EXPECT_EQ(asked[0].message, lookup_text("OutputWarnings.NoTracksSelectedOnExit.Text"));

	selectFormat(*dialog, "flv");
	EXPECT_EQ(alertText(*dialog, false, ui->advOutRecFormat), QString()) << "FLV records its one radio track";
	EXPECT_EQ(ui->advRecTrackWidget->currentWidget(), ui->flvTracks);
	EXPECT_TRUE(dialog->CheckOutputSettingsOnExit());
	// The count is unchanged: a check that passes raises no alert.
	EXPECT_EQ(asked.size(), 1u);

	// No streamed track is refused whatever the format.
	ui->advOutMultiTrack1->setChecked(false);
	EXPECT_FALSE(dialog->CheckOutputSettingsOnExit());
	EXPECT_EQ(asked.size(), 2u);

	// A missing encoder is named first.
	ui->advOutMultiTrack1->setChecked(true);
	// Track 1 is streamed again, so the third alert comes from the cleared audio encoder and not
	// from the tracks.
	ui->advOutAEncoder->setCurrentIndex(-1);
	EXPECT_FALSE(dialog->CheckOutputSettingsOnExit());
	ASSERT_EQ(asked.size(), 3u);
	EXPECT_EQ(asked[2].title, lookup_text("CodecCompat.CodecMissingOnExit.Title"));
}

TEST_F(OutputChecksTest, SimpleModeNeedsAContainer)
{
	set("Output", "Mode", "Simple");
	set("SimpleOutput", "RecFormat2", "hls");
	// The simple mode's list has no hls entry, so the stored format leaves the format list without
	// a choice. That is the missing container this test needs.
	auto dialog = makeDialog();
	std::vector<QString> titles;
	vto::alerts::setHandler([&titles](const vto::alerts::AlertRequest &request) {
		titles.push_back(request.title);
		return int(QDialogButtonBox::Ok);
	});
	// No format refuses every recording encoder too; that one is told first.
	EXPECT_FALSE(dialog->CheckOutputSettingsOnExit());
	ASSERT_EQ(titles.size(), 1u);
	EXPECT_EQ(titles[0], lookup_text("CodecCompat.CodecMissingOnExit.Title"));
	titles.clear();
	// Hiding both encoder lists takes them out of the check and lets the next reason, the missing
	// container, come through. The test does not show the dialog, so hide() and show() only change
	// the widget's own hidden flag, which isHidden() reads; isVisible() would not tell the lists
	// apart here.
	dialog->ui->simpleOutRecEncoder->hide();
	dialog->ui->simpleOutRecAEncoder->hide();
	EXPECT_FALSE(dialog->CheckOutputSettingsOnExit());
	ASSERT_EQ(titles.size(), 1u);
	EXPECT_EQ(titles[0], lookup_text("CodecCompat.ContainerMissingOnExit.Title"));

	dialog->ui->simpleOutRecFormat->setCurrentIndex(dialog->ui->simpleOutRecFormat->findData(QString("mkv")));
	EXPECT_TRUE(dialog->CheckOutputSettingsOnExit());
	dialog->ui->simpleOutRecEncoder->show();
	dialog->ui->simpleOutRecAEncoder->show();
	// The lists count again once shown, so both get an encoder that mkv accepts before the check
	// is repeated.
	dialog->ui->simpleOutRecEncoder->setCurrentIndex(dialog->ui->simpleOutRecEncoder->findData(QString("x264")));
	dialog->ui->simpleOutRecAEncoder->setCurrentIndex(dialog->ui->simpleOutRecAEncoder->findData(QString("aac")));
	EXPECT_TRUE(dialog->CheckOutputSettingsOnExit());

	// A recording encoder list without a choice counts only while shown.
	dialog->ui->simpleOutRecEncoder->setCurrentIndex(-1);
	EXPECT_FALSE(dialog->CheckOutputSettingsOnExit());
	// One title is left from the missing container, as the list was last emptied before that
	// check, and the missing encoder adds the second.
	ASSERT_EQ(titles.size(), 2u);
	EXPECT_EQ(titles[1], lookup_text("CodecCompat.CodecMissingOnExit.Title"));
	dialog->ui->simpleOutRecEncoder->hide();
	EXPECT_TRUE(dialog->CheckOutputSettingsOnExit());

	// No recorded track matters unless the recording takes the stream's.
	dialog->ui->simpleOutRecTrack1->setChecked(false);
	EXPECT_FALSE(dialog->CheckOutputSettingsOnExit());
	ASSERT_EQ(titles.size(), 3u);
	EXPECT_EQ(titles[2], lookup_text("OutputWarnings.NoTracksSelectedOnExit.Title"));
	dialog->ui->simpleOutRecQuality->setCurrentIndex(dialog->ui->simpleOutRecQuality->findData(QString("Stream")));
	EXPECT_TRUE(dialog->CheckOutputSettingsOnExit());
	EXPECT_EQ(titles.size(), 3u);
}

TEST_F(OutputChecksTest, StreamEncoderWarnsOfHevc)
{
	set("AdvOut", "Encoder", output_test_encoders::kHevc);
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	// Called directly here and after the change below, so the result does not depend on which
	// signals reach the check.
	dialog->AdvOutStreamEncoderCheckWarnings();
	EXPECT_EQ(alertText(*dialog, true, ui->advOutEncoder), lookup_text("Hevc.tip.kmova"));

	ui->advOutEncoder->setCurrentIndex(ui->advOutEncoder->findData(QString("obs_x264")));
	dialog->AdvOutStreamEncoderCheckWarnings();
	EXPECT_EQ(alertText(*dialog, true, ui->advOutEncoder), QString());
}

TEST_F(OutputChecksTest, ReplayBufferEstimateFromBitRatesAndSeconds)
{
	// Written before the dialog exists, because the encoder's stored settings are read from this
	// file. The mask 0b11 below records tracks 1 and 2, which is where the two 160 kbit/s in the
	// estimate come from.
	writeFile("streamEncoder.json", R"({"bitrate": 6000, "rate_control": "CBR"})");
	set("AdvOut", "RecTracks", 0b11);
	set("AdvOut", "Track1Bitrate", 160);
	set("AdvOut", "Track2Bitrate", 160);
	set("AdvOut", "RecRB", int64_t(1));
	set("AdvOut", "RecRBTime", 20);
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	ui->advReplayBuf->setChecked(true);
	ui->advRBSecMax->setValue(20);
	// Both lists must really show 160, or the sum expected below would be wrong without the
	// estimate being at fault.
	ASSERT_EQ(ui->advOutTrack1Bitrate->currentText(), "160");
	ASSERT_EQ(ui->advOutTrack2Bitrate->currentText(), "160");

	dialog->AdvReplayBufferChanged();
	// (6000 + 2 x 160) kbit/s for 20 s: 6320 * 20 * 125 / 1048576 = 15.07 MB.
	EXPECT_EQ(ui->advRBEstimate->text(), "Estimate 15 MB");
	// A known size needs no limit from the user, so the megabyte box is hidden.
	EXPECT_TRUE(ui->advRBMegsMax->isHidden());
	EXPECT_TRUE(ui->advReplayBufferFrame->isEnabled());

	// Without a bit rate the size is unknown: the user caps it, up to three
	// quarters of the memory.
	obs_data_set_string(dialog->streamEncoderProps->GetSettings(), "rate_control", "CRF");
	// The rate control was changed in the settings object behind the view. No widget reports that,
	// so the estimate is recomputed by hand, here and after the later changes of this kind.
	dialog->AdvReplayBufferChanged();
	EXPECT_EQ(ui->advRBEstimate->text(), "Unknown size");
	EXPECT_FALSE(ui->advRBMegsMax->isHidden());
	const uint64_t memory = os_get_sys_total_size();
	// With 16 GiB of memory this is 16384 * 3 / 4 = 12288 MB; 8192 stands in when the memory size
	// is reported as 0. The comparison below allows a difference of 1 for rounding.
	const uint64_t limit = memory ? memory / 1048576 * 3 / 4 : 8192;
	EXPECT_NEAR(double(ui->advRBMegsMax->maximum()), double(limit), 1.0);

	// Too large for the memory: both numbers and the warning style.
	obs_data_set_string(dialog->streamEncoderProps->GetSettings(), "rate_control", "VBR");
	obs_data_set_int(dialog->streamEncoderProps->GetSettings(), "bitrate", 1000000);
	// A spin box clamps its value to its maximum, so the maximum has to be raised before the value
	// is set.
	ui->advRBSecMax->setMaximum(100000);
	ui->advRBSecMax->setValue(100000);
	dialog->AdvReplayBufferChanged();
	EXPECT_EQ(ui->advRBEstimate->objectName(), "warningLabel");
	// 1000000 kbit/s for 100000 s, in whole megabytes.
	const int64_t huge = int64_t(1000000 + 320) * 100000 * 125 / 1048576;
	// The second number is read from the box itself, so the expectation holds whatever amount of
	// memory the machine has.
	EXPECT_EQ(ui->advRBEstimate->text(),
		  QString("Too large %1 MB over %2 MB").arg(huge).arg(ui->advRBMegsMax->maximum()));

	// Lossless video or the custom output: no replay buffer.
	obs_data_set_string(dialog->streamEncoderProps->GetSettings(), "rate_control", "lossless");
	dialog->AdvReplayBufferChanged();
	EXPECT_FALSE(ui->advReplayBuf->isEnabled());
	EXPECT_FALSE(ui->advReplayBufferFrame->isEnabled());

	obs_data_set_string(dialog->streamEncoderProps->GetSettings(), "rate_control", "CBR");
	dialog->AdvReplayBufferChanged();
	// The bit rate and the seconds are still the huge ones: an estimate that is too large warns
	// but leaves the replay buffer usable. It also makes sure that the disabling below comes from
	// the recording type.
	EXPECT_TRUE(ui->advReplayBuf->isEnabled());
	ui->advOutRecType->setCurrentIndex(1);
	EXPECT_FALSE(ui->advReplayBuf->isEnabled()) << "the type's change recomputes at once";
	EXPECT_FALSE(ui->advReplayBufferFrame->isEnabled());
}

TEST_F(OutputChecksTest, SplitRowsFollowTheSplitType)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	QFormLayout *form = ui->formLayout_16;
	// Gives the form row that holds the field, or -1 when the field is not in the layout. This
	// tells a row taken out of the form from one that is only hidden.
	const auto rowOf = [form](QWidget *field) {
		int row = -1;
		QFormLayout::ItemRole role;
		form->getWidgetPosition(field, &row, &role);
		return row;
	};

	ui->advOutSplitFile->setChecked(true);
	// The types are chosen by index: 0 splits by time, 1 by size, and 2 needs neither row.
	ui->advOutSplitFileType->setCurrentIndex(2);
	dialog->AdvOutSplitFileChanged();
	EXPECT_TRUE(ui->advOutSplitFileTime->isHidden());
	EXPECT_TRUE(ui->advOutSplitFileSize->isHidden());
	EXPECT_TRUE(ui->advOutSplitFileTimeLabel->isHidden());
	EXPECT_TRUE(ui->advOutSplitFileSizeLabel->isHidden());

	ui->advOutSplitFileType->setCurrentIndex(1);
	dialog->AdvOutSplitFileChanged();
	EXPECT_FALSE(ui->advOutSplitFileSize->isHidden());
	EXPECT_EQ(rowOf(ui->advOutSplitFileSize), form->rowCount() - 1) << "the size row comes back last";
	EXPECT_EQ(rowOf(ui->advOutSplitFileTime), -1);

	ui->advOutSplitFile->setChecked(false);
	dialog->AdvOutSplitFileChanged();
	EXPECT_FALSE(ui->advOutSplitFileType->isEnabled());
	// Turning splitting off takes out the size row although the type is still 1, so the checkbox
	// outweighs the type.
	EXPECT_EQ(rowOf(ui->advOutSplitFileSize), -1);
	EXPECT_EQ(rowOf(ui->advOutSplitFileTime), -1);

	ui->advOutSplitFile->setChecked(true);
	ui->advOutSplitFileType->setCurrentIndex(0);
	dialog->AdvOutSplitFileChanged();
	EXPECT_EQ(rowOf(ui->advOutSplitFileTime), form->rowCount() - 1);
	EXPECT_FALSE(ui->advOutSplitFileTime->isHidden());
	// The row has to return as a pair; a field put back without its label would pass the two
	// checks above.
	EXPECT_EQ(form->labelForField(ui->advOutSplitFileTime), ui->advOutSplitFileTimeLabel);
}

TEST_F(OutputChecksTest, FormatListsOfTheDialog)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	// No hybrid MP4: libobs 29 cannot write it.
	EXPECT_EQ(ui->simpleOutRecFormat->count(), 7);
	EXPECT_EQ(ui->simpleOutRecFormat->findData(QString("hls")), -1);
	EXPECT_EQ(ui->advOutRecFormat->count(), 8);
	EXPECT_EQ(ui->advOutRecFormat->itemData(7).toString(), "hls");
	// An empty list would satisfy the search for devices below, so the list must first prove to be
	// filled.
	ASSERT_GT(ui->advOutFFFormat->count(), 100);
	EXPECT_TRUE(ui->advOutFFFormat->itemData(0).isNull());
	// Output devices are never offered.
	for (const char *device : {"alsa", "pulse", "xv", "fbdev", "sdl,sdl2", "opengl"})
		EXPECT_EQ(ui->advOutFFFormat->findText(device), -1) << device;

	// Choosing a format fills both encoder lists, the disable entry first.
	const int flv = ui->advOutFFFormat->findText("flv");
	ASSERT_NE(flv, -1);
	ui->advOutFFFormat->setCurrentIndex(flv);
	EXPECT_EQ(ui->advOutFFVEncoder->itemText(0), lookup_text("Basic.Settings.Output.Adv.FFmpeg.AVEncoderDisable"));
	EXPECT_GT(ui->advOutFFVEncoder->count(), 1);
	EXPECT_GT(ui->advOutFFAEncoder->count(), 1);
}

} // namespace outputchecks_test

namespace outputchecks_test {

// Two rules work on each other: the format disables the encoders it cannot hold, and the chosen
// encoders disable the formats that cannot hold them. The stored pair of flv and Opus conflicts,
// and has to settle by dropping the encoder.
TEST_F(OutputChecksTest, SimpleFormatGreysEncodersAndEncodersGreyFormats)
{
	set("Output", "Mode", "Simple");
	set("SimpleOutput", "RecQuality", "Small");
	set("SimpleOutput", "RecEncoder", "x264");
	set("SimpleOutput", "RecAudioEncoder", "opus");
	set("SimpleOutput", "RecFormat2", "flv");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	QComboBox *audio = ui->simpleOutRecAEncoder;
	QComboBox *formats = ui->simpleOutRecFormat;
	const int opus = audio->findData(QString("opus"));
	const int aac = audio->findData(QString("aac"));
	ASSERT_NE(opus, -1);
	ASSERT_NE(aac, -1);

	// FLV takes no Opus: the audio encoder goes, the format stays.
	EXPECT_FALSE(itemUsable(audio, opus));
	EXPECT_TRUE(itemUsable(audio, aac));
	EXPECT_EQ(audio->currentIndex(), -1);
	EXPECT_EQ(formats->currentData().toString(), "flv");
	// With the audio choice cleared only H.264 is left to judge the formats, and each of the
	// listed ones accepts it.
	for (int i = 0; i < formats->count(); i++)
		EXPECT_TRUE(itemUsable(formats, i)) << formats->itemData(i).toString().toStdString();

	// mkv has to come first, because Opus is disabled while flv is selected.
	formats->setCurrentIndex(formats->findData(QString("mkv")));
	EXPECT_TRUE(itemUsable(audio, opus));
	audio->setCurrentIndex(opus);
	// H.264 with Opus: the containers of the table that refuse Opus.
	const std::set<std::string> refusing = {"flv", "mov", "fragmented_mov"};
	for (int i = 0; i < formats->count(); i++) {
		const std::string id = formats->itemData(i).toString().toStdString();
		// Of the seven formats, mkv, mp4, fragmented_mp4 and mpegts stay usable. The message names
		// the format that fails.
		EXPECT_EQ(itemUsable(formats, i), !refusing.count(id)) << id;
	}
	EXPECT_EQ(formats->currentData().toString(), "mkv");

	// Recording at stream quality judges the stream's encoders only.
	ui->simpleOutRecQuality->setCurrentIndex(ui->simpleOutRecQuality->findData(QString("Stream")));
	dialog->SimpleRecordingEncoderChanged();
	// The recording list still holds Opus. The formats can all be usable below only because the
	// stream's own audio encoder is AAC and the recording's choice is ignored.
	ASSERT_EQ(ui->simpleOutStrAEncoder->currentData().toString(), "aac");
	for (int i = 0; i < formats->count(); i++)
		EXPECT_TRUE(itemUsable(formats, i)) << formats->itemData(i).toString().toStdString();
}

} // namespace outputchecks_test

namespace outputchecks_test {

TEST_F(OutputChecksTest, MultitrackLocksWhatOnlyTheStreamUses)
{
	set("AdvOut", "RecEncoder", "obs_x264");
	set("AdvOut", "RecAudioEncoder", "ffmpeg_aac");
	set("AdvOut", "TrackIndex", 2);
	set("AdvOut", "RecTracks", 0b101);
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	ASSERT_TRUE(dialog->streamEncoderProps);
	// all_of is true for an empty list, so a view without children is turned down first.
	// isEnabled() takes the parents into account, so disabling the whole view shows up in each
	// child.
	const auto propsEnabled = [&] {
		const QList<QWidget *> children = dialog->streamEncoderProps->findChildren<QWidget *>();
		return !children.isEmpty() &&
		       std::all_of(children.begin(), children.end(), [](QWidget *w) { return w->isEnabled(); });
	};
	ASSERT_TRUE(propsEnabled());

	dialog->LockStreamEncoderForMultitrack(true);
	dialog->LockTrackBitratesForMultitrack(true);
	EXPECT_FALSE(ui->advOutEncoder->isEnabled());
	EXPECT_FALSE(ui->advOutAEncoder->isEnabled());
	EXPECT_FALSE(propsEnabled());
	EXPECT_TRUE(ui->advOutRecEncoder->isEnabled()) << "the recording keeps its own encoder";
	// Track 2 is streamed and not recorded; 1 and 3 are recorded.
	EXPECT_FALSE(ui->advOutTrack2Bitrate->isEnabled());
	EXPECT_FALSE(ui->advOutTrack2BitrateLabel->isEnabled());
	EXPECT_TRUE(ui->advOutTrack1Bitrate->isEnabled());
	EXPECT_TRUE(ui->advOutTrack3Bitrate->isEnabled());

	dialog->LockStreamEncoderForMultitrack(false);
	dialog->LockTrackBitratesForMultitrack(false);
	EXPECT_TRUE(ui->advOutEncoder->isEnabled());
	EXPECT_TRUE(ui->advOutAEncoder->isEnabled());
	EXPECT_TRUE(propsEnabled());
	EXPECT_TRUE(ui->advOutTrack2Bitrate->isEnabled());

	// A recording of the stream's own encoders locks nothing of them.
	ui->advOutRecEncoder->setCurrentIndex(0);
	ui->advOutRecAEncoder->setCurrentIndex(0);
	// With entry 0 in both lists the recording uses the stream's encoders, so the same call that
	// disabled them above must now leave them editable.
	dialog->LockStreamEncoderForMultitrack(true);
	EXPECT_TRUE(ui->advOutEncoder->isEnabled());
	EXPECT_TRUE(ui->advOutAEncoder->isEnabled());
	EXPECT_TRUE(propsEnabled());
}

} // namespace outputchecks_test
