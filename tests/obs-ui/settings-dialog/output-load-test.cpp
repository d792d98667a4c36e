// The Output page read from fixture profiles: mode, split type, track
// choices, audio bit rates mapped onto the offered lists and cut for
// stereo, deprecated encoders, the encoder properties views and the
// controls an active output locks.

#include "output-test-encoders.hpp"
#include "settings-dialog-fixture.hpp"

#include "locale.hpp"
#include "main/VTOPropertiesView.h"
#include "obs-app.hpp"
#include "output-form.hpp"
#include "output-formats.hpp"

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QFile>

#include <cstring>

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace outputload_test {

// Does nothing with the frame. libobs needs a callback to count raw video as in use, and the same
// function and null parameter must be passed when it is removed.
void outputloadFrameSink(void *, video_data *) {}

using settings_dialog_test::SettingsDialogTest;

// The encoder tests share one pattern: write profile values with set(), build a dialog, then read
// its widgets. The values are read as the dialog is built, so a set() after makeDialog() shows
// only in the next dialog.
class OutputLoadTest : public SettingsDialogTest {
protected:
	// Before the main window, which may probe the audio bit rates.
	void writeProfile() override
	{
		// The encoders named by kShortAac, kWideAac and kDeprecated must be registered before a
		// dialog lists what libobs offers, or the tests that select them would find no such
		// entries.
		output_test_encoders::registerAll();
		output_test_encoders::loadOutputTestTexts();
	}
	void SetUp() override
	{
		// The base goes first because set() writes into the profile that it prepares.
		SettingsDialogTest::SetUp();
		// A fatal gtest assertion leaves only the function it stands in, so a failed base setup
		// would still return here. The flag stops the lines below from writing to a profile that
		// is not ready. Those lines are the common starting values, which a test overrides before
		// it builds its dialog.
		if (!started)
			return;
		set("AdvOut", "Encoder", "obs_x264");
		set("AdvOut", "RecEncoder", "none");
		set("AdvOut", "AudioEncoder", "ffmpeg_aac");
		set("AdvOut", "RecAudioEncoder", "none");
		set("AdvOut", "RecFormat2", "mkv");
		set("AdvOut", "RecTracks", 1);
		set("AdvOut", "TrackIndex", 1);
		set("AdvOut", "StreamMultiTrackAudioMixes", 1);
		set("Audio", "ChannelSetup", "Stereo");
	}

	// Puts a file into the profile folder, replacing one of the same name, so a test can change an
	// encoder file between two dialogs. If the open fails, the assertion ends this helper only,
	// and the calling test goes on.
	void writeFile(const char *name, const QByteArray &bytes)
	{
		// The file is closed when this object goes out of scope, so the bytes are on disk before
		// the caller builds its dialog.
		QFile file(folder + "/" + name);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
		file.write(bytes);
	}

	// Returns the shown texts in list order. Comparing the whole vector therefore checks content,
	// order and count at once.
	static std::vector<std::string> itemTexts(QComboBox *combo)
	{
		std::vector<std::string> texts;
		for (int i = 0; i < combo->count(); i++)
			texts.push_back(combo->itemText(i).toStdString());
		return texts;
	}
};

TEST_F(OutputLoadTest, ModeIsAdvancedOnlyForThatWordInAnyCase)
{
	// A null value stands for a missing key, which is a different case from the empty string at
	// the end of the table.
	struct Case {
		const char *value;
		int index;
	};
	// The comparison ignores case but takes the whole string: "ADVANCED" gives index 1, while
	// "Advanced " with its trailing space falls back to 0, as an absent or empty value does.
	for (const Case &c : {Case{nullptr, 0}, Case{"Advanced", 1}, Case{"ADVANCED", 1}, Case{"advanced", 1},
			      Case{"Simple", 0}, Case{"Advanced ", 0}, Case{"", 0}}) {
		if (c.value)
			set("Output", "Mode", c.value);
		else
			config_remove_value(profile, "Output", "Mode");
		auto dialog = makeDialog();
		EXPECT_EQ(dialog->ui->outputMode->currentIndex(), c.index) << (c.value ? c.value : "(absent)");
	}
}

TEST_F(OutputLoadTest, SplitTypeAndTrackChoices)
{
	// One row holds the stored values and what they should select. Split type, FLV track and
	// vertical track are independent of each other, so each row tests three rules together.
	struct Case {
		const char *splitType;
		int splitIndex;
		int flvTrack;
		int checkedFlv; // 1..6
		int trackIndex;
		int64_t verticalTrack; // 0: absent
		int checkedVertical;   // 0: none
	};
	// Split types match in any case, and unknown or empty ones give index 0. FLV tracks outside 1
	// to 6 select track 1, as 0, 7 and -1 show. Without a vertical track the stream's TrackIndex
	// is used: row two has TrackIndex 4 and no TrackIndexV, so vertical track 4 is checked.
	const Case cases[] = {
		{"Size", 1, 0, 1, 1, 0, 1}, {"size", 1, 7, 1, 4, 0, 4},     {"MANUAL", 2, 3, 3, 2, 5, 5},
		{"Time", 0, 6, 6, 6, 0, 6}, {"whatever", 0, 2, 2, 3, 1, 1}, {"", 0, -1, 1, 2, 0, 2},
	};
	for (const Case &c : cases) {
		set("AdvOut", "RecSplitFileType", c.splitType);
		set("AdvOut", "FLVTrack", c.flvTrack);
		set("AdvOut", "TrackIndex", c.trackIndex);
		// The profile lives on between rows, so the key has to be removed and not just left unset.
		// Otherwise the 5 written by the "MANUAL" row would still be there for the "Time" row,
		// which expects 6 from TrackIndex.
		if (c.verticalTrack)
			set("AdvOut", "TrackIndexV", c.verticalTrack);
		else
			config_remove_value(profile, "AdvOut", "TrackIndexV");
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->ui.get();
		const std::string label = std::string(c.splitType) + " / FLV " + std::to_string(c.flvTrack);
		EXPECT_EQ(ui->advOutSplitFileType->currentIndex(), c.splitIndex) << label;

		const QAbstractButton *flv[] = {ui->flvTrack1, ui->flvTrack2, ui->flvTrack3,
						ui->flvTrack4, ui->flvTrack5, ui->flvTrack6};
		const QAbstractButton *vertical[] = {ui->advOutTrack1_2, ui->advOutTrack2_2, ui->advOutTrack3_2,
						     ui->advOutTrack4_2, ui->advOutTrack5_2, ui->advOutTrack6_2};
		// Looking at all six buttons also proves that the other five are off, not just that the
		// expected one is on.
		for (int n = 1; n <= 6; n++) {
			EXPECT_EQ(flv[n - 1]->isChecked(), n == c.checkedFlv) << label << " flv track " << n;
			EXPECT_EQ(vertical[n - 1]->isChecked(), n == c.checkedVertical)
				<< label << " vertical track " << n;
		}
	}
}

TEST_F(OutputLoadTest, TrackBitratesMapOntoTheOfferedList)
{
	set("Output", "Mode", "Advanced");
	set("AdvOut", "AudioEncoder", output_test_encoders::kShortAac);
	set("AdvOut", "RecAudioEncoder", "none");
	// A stored rate moves up to the next offered one, not to the nearest: 161 is one above 160 and
	// still becomes 192. 0 becomes the lowest, 128, an exact 128 stays, and 500, above everything
	// offered, ends at 192.
	const int stored[] = {150, 500, 128, 0, 192, 161};
	const char *expected[] = {"160", "192", "128", "128", "192", "192"};
	for (int n = 0; n < 6; n++)
		set("AdvOut", ("Track" + std::to_string(n + 1) + "Bitrate").c_str(), stored[n]);
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();
	QComboBox *lists[] = {ui->advOutTrack1Bitrate, ui->advOutTrack2Bitrate, ui->advOutTrack3Bitrate,
			      ui->advOutTrack4Bitrate, ui->advOutTrack5Bitrate, ui->advOutTrack6Bitrate};
	for (int n = 0; n < 6; n++) {
		// The offered list comes from the encoder, so it is the same for all six tracks whatever
		// rate each one has stored.
		EXPECT_EQ(itemTexts(lists[n]), (std::vector<std::string>{"128", "160", "192"})) << n + 1;
		EXPECT_EQ(lists[n]->currentText().toStdString(), expected[n]) << "stored " << stored[n];
	}
	// The same mapping called directly, with the list of track 1: 150 lies between 128 and 160 and
	// gives 160.
	EXPECT_EQ(OBSBasicSettings::FindClosestAvailableAudioBitrate(ui->advOutTrack1Bitrate, 150), 160);
	// With no entries there is nothing to map onto, and the function answers with a fixed 192.
	QComboBox empty;
	EXPECT_EQ(OBSBasicSettings::FindClosestAvailableAudioBitrate(&empty, 150), 192) << "nothing offered";
}

TEST_F(OutputLoadTest, StereoCutsTheListsAt320ButSurroundDoesNot)
{
	set("Output", "Mode", "Advanced");
	set("AdvOut", "AudioEncoder", output_test_encoders::kWideAac);
	set("AdvOut", "RecAudioEncoder", output_test_encoders::kWideAac);
	set("AdvOut", "Track1Bitrate", 192);
	set("AdvOut", "Track2Bitrate", 448);
	// A null second means that the stored 448 was cut from the list, so that only the upper bound
	// of the new choice is checked and not its exact value.
	struct Case {
		const char *setup;
		std::vector<std::string> offered;
		const char *second;
	};
	// Track 2 stores 448. Stereo and mono drop 448 and 640 from the encoder's list, while 5.1 and
	// 7.1 keep both, and with them the stored choice.
	const Case cases[] = {
		{"Stereo", {"128", "192", "320"}, nullptr},
		{"Mono", {"128", "192", "320"}, nullptr},
		{"5.1", {"128", "192", "320", "448", "640"}, "448"},
		{"7.1", {"128", "192", "320", "448", "640"}, "448"},
	};
	for (const Case &c : cases) {
		set("Audio", "ChannelSetup", c.setup);
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->ui.get();
		// The first and last tracks stand for all six. The casts give the braced list one element
		// type, which the loop needs to deduce it.
		for (QComboBox *combo : {static_cast<QComboBox *>(ui->advOutTrack1Bitrate),
					 static_cast<QComboBox *>(ui->advOutTrack6Bitrate)})
			EXPECT_EQ(itemTexts(combo), c.offered) << c.setup;
		// 192 is under the cut, so it must survive in every layout.
		EXPECT_EQ(ui->advOutTrack1Bitrate->currentText().toStdString(), "192") << c.setup;
		if (c.second)
			EXPECT_EQ(ui->advOutTrack2Bitrate->currentText().toStdString(), c.second) << c.setup;
		else
			EXPECT_LE(ui->advOutTrack2Bitrate->currentText().toInt(), 320) << c.setup;
	}
}

TEST_F(OutputLoadTest, DeprecatedEncoderNamedByTheProfileComesFirst)
{
	set("Output", "Mode", "Advanced");
	set("AdvOut", "Encoder", output_test_encoders::kDeprecated);
	set("AdvOut", "RecEncoder", output_test_encoders::kDeprecated);
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();

	// More than one entry is needed for "first" to mean anything, and the checks of entry 0 rely
	// on the list not being empty.
	ASSERT_GT(ui->advOutEncoder->count(), 1);
	EXPECT_EQ(ui->advOutEncoder->itemData(0).toString(), output_test_encoders::kDeprecated);
	EXPECT_EQ(ui->advOutEncoder->itemText(0), "Output Test Old H264");
	EXPECT_EQ(ui->advOutEncoder->currentIndex(), 0);
	EXPECT_EQ(ui->advOutEncoder->findData(QString(output_test_encoders::kDeprecated)), 0) << "listed once";

	// The recording list keeps "none", which stands for using the stream encoder, at the top. The
	// deprecated encoder therefore comes first among the real encoders, at index 1.
	EXPECT_EQ(ui->advOutRecEncoder->itemData(0).toString(), "none");
	EXPECT_EQ(ui->advOutRecEncoder->itemData(1).toString(), output_test_encoders::kDeprecated);
	EXPECT_EQ(ui->advOutRecEncoder->currentIndex(), 1);

	// Without a profile naming it, the deprecated encoder is not offered.
	set("AdvOut", "Encoder", "obs_x264");
	set("AdvOut", "RecEncoder", "no_such_encoder");
	// A new dialog is needed because the lists are filled while it is built. The first one keeps
	// its entries.
	auto plain = makeDialog();
	EXPECT_EQ(plain->ui->advOutEncoder->findData(QString(output_test_encoders::kDeprecated)), -1);
	EXPECT_EQ(plain->ui->advOutEncoder->currentData().toString(), "obs_x264");
	EXPECT_EQ(plain->ui->advOutRecEncoder->currentIndex(), -1) << "an unknown recording encoder selects nothing";
}

TEST_F(OutputLoadTest, PropertiesViewsReadTheEncoderFiles)
{
	set("Output", "Mode", "Advanced");
	set("AdvOut", "RecEncoder", "obs_x264");
	// Both files differ from each other and from the defaults, so a view that read the wrong file
	// would show the wrong bitrate. The second leaves out rate_control to show that a missing key
	// is filled by the encoder's default.
	writeFile("streamEncoder.json", R"({"bitrate": 4321, "rate_control": "VBR"})");
	writeFile("recordEncoder.json", R"({"bitrate": 1234})");
	auto dialog = makeDialog();
	// Both views must exist before their settings are read, because the next lines go through
	// these pointers.
	ASSERT_TRUE(dialog->streamEncoderProps);
	ASSERT_TRUE(dialog->recordEncoderProps);
	// These pointers are not released here. They are used only while the dialog that owns the
	// views is alive.
	obs_data_t *stream = dialog->streamEncoderProps->GetSettings();
	obs_data_t *record = dialog->recordEncoderProps->GetSettings();
	EXPECT_EQ(obs_data_get_int(stream, "bitrate"), 4321);
	EXPECT_STREQ(obs_data_get_string(stream, "rate_control"), "VBR");
	EXPECT_EQ(obs_data_get_int(record, "bitrate"), 1234);
	EXPECT_STREQ(obs_data_get_string(record, "rate_control"), "CBR") << "x264's default beneath the file";
	EXPECT_EQ(dialog->curAdvStreamEncoder, "obs_x264");
	EXPECT_EQ(dialog->curAdvRecordEncoder, "obs_x264");

	// Recording with the stream encoder has no view of its own; an
	// unreadable file leaves the defaults.
	set("AdvOut", "RecEncoder", "none");
	// Replaces the valid file from above, so the 4321 it held must no longer appear in the new
	// dialog.
	writeFile("streamEncoder.json", "{ not json");
	auto again = makeDialog();
	EXPECT_FALSE(again->recordEncoderProps);
	ASSERT_TRUE(again->streamEncoderProps);
	// obs_encoder_defaults returns a new reference, which the wrapper releases. Comparing with it
	// avoids writing x264's default bitrate into the test as a number.
	OBSDataAutoRelease defaults = obs_encoder_defaults("obs_x264");
	EXPECT_EQ(obs_data_get_int(again->streamEncoderProps->GetSettings(), "bitrate"),
		  obs_data_get_int(defaults, "bitrate"));
}

TEST_F(OutputLoadTest, SimpleProfileFillsItsControls)
{
	set("SimpleOutput", "RecQuality", "no_such_quality");
	set("SimpleOutput", "RecFormat2", "hls");
	set("SimpleOutput", "RecTracks", 0b100101);
	set("SimpleOutput", "VBitrate", 2500);
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();

	// Quality and format treat an unknown value differently: the quality list selects its first
	// entry, while the format list selects nothing and reports -1.
	EXPECT_EQ(ui->simpleOutRecQuality->currentIndex(), 0) << "unknown quality falls back to the first";
	EXPECT_EQ(ui->simpleOutRecQuality->currentData().toString(), "Stream");
	EXPECT_EQ(ui->simpleOutRecFormat->currentIndex(), -1) << "the simple mode offers no HLS";
	EXPECT_EQ(ui->simpleOutputVBitrate->value(), 2500);
	// RecTracks is a bit mask with track 1 in the lowest bit. 0b100101 has bits 0, 2 and 5 set,
	// which are tracks 1, 3 and 6.
	const bool expectedTracks[] = {true, false, true, false, false, true};
	const QAbstractButton *tracks[] = {ui->simpleOutRecTrack1, ui->simpleOutRecTrack2, ui->simpleOutRecTrack3,
					   ui->simpleOutRecTrack4, ui->simpleOutRecTrack5, ui->simpleOutRecTrack6};
	for (int n = 0; n < 6; n++)
		EXPECT_EQ(tracks[n]->isChecked(), expectedTracks[n]) << n + 1;
	EXPECT_EQ(ui->simpleOutStrEncoder->currentData().toString(), "x264");
	EXPECT_EQ(ui->simpleOutRecEncoder->currentData().toString(), "x264");
	// x264's presets, with the profile's one selected.
	EXPECT_EQ(ui->simpleOutPreset->currentData().toString(), "ultrafast");
	// A second preset shows that the whole list was filled, not just the entry the profile
	// selects.
	EXPECT_NE(ui->simpleOutPreset->findData(QString("veryfast")), -1);
}

TEST_F(OutputLoadTest, ActiveOutputLocksTheModeAndEncoders)
{
	set("Output", "Mode", "Advanced");
	{
		// The check without an output comes first and shows that the controls are normally
		// enabled. Without it, the disabled state below could have another cause. The scope ends
		// this dialog before video becomes active.
		auto idle = makeDialog();
		EXPECT_TRUE(idle->ui->outputMode->isEnabled());
		EXPECT_TRUE(idle->ui->advOutTopContainer->isEnabled());
	}

	// Raw video taken by anyone makes the engine's video active.
	video_scale_info conversion = {};
	// The callback asks for NV12 frames at the size kCx by kCy. The content is of no interest, as
	// the sink drops it.
	conversion.format = VIDEO_FORMAT_NV12;
	conversion.width = kCx;
	conversion.height = kCy;
	obs_add_raw_video_callback(&conversion, outputloadFrameSink, nullptr);
	ASSERT_TRUE(obs_video_active());
	auto dialog = makeDialog();
	// The callback is needed only while the dialog is built. The controls are expected to stay
	// locked afterwards, so the lock reflects the state found at construction.
	obs_remove_raw_video_callback(outputloadFrameSink, nullptr);

	Ui::OBSBasicSettings *ui = dialog->ui.get();
	// The explicit element type lets labels, combo boxes, group boxes and containers share one
	// list. The object name in the message tells which of them was still enabled.
	for (QWidget *w : std::initializer_list<QWidget *>{
		     ui->outputMode, ui->outputModeLabel, ui->simpleOutStrEncoderLabel, ui->simpleOutStrEncoder,
		     ui->simpleOutStrAEncoderLabel, ui->simpleOutStrAEncoder, ui->simpleRecordingGroupBox,
		     ui->simpleReplayBuf, ui->advOutTopContainer, ui->advOutRecTopContainer, ui->advOutRecTypeContainer,
		     ui->advOutputAudioTracksTab, ui->widget})
		EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
	EXPECT_TRUE(ui->advOutputReplayTab->isEnabled()) << "the replay tab stays editable";
}

} // namespace outputload_test

namespace outputload_test {

// The muxer FFmpeg has under this name and MIME type.
const AVOutputFormat *outputloadMuxer(const char *name, const char *mime)
{
	// av_muxer_iterate keeps its position in this pointer, which has to start as null for the walk
	// to begin at the first muxer.
	void *cursor = nullptr;
	while (const AVOutputFormat *muxer = av_muxer_iterate(&cursor)) {
		// The name alone is not enough, since FFmpeg has two muxers called "matroska", one for
		// video and one for audio. A muxer without a MIME type counts as having an empty one,
		// which also keeps null away from strcmp.
		if (std::strcmp(muxer->name, name) == 0 &&
		    std::strcmp(muxer->mime_type ? muxer->mime_type : "", mime) == 0)
			return muxer;
	}
	// Callers must expect null: one asserts on the result, another uses it to choose between a
	// MIME type and an empty string.
	return nullptr;
}

TEST_F(OutputLoadTest, CustomOutputSelectsFormatAndEncodersByNameAndId)
{
	const AVOutputFormat *audioMatroska = outputloadMuxer("matroska", "audio/x-matroska");
	ASSERT_TRUE(audioMatroska) << "FFmpeg's audio-only Matroska";
	set("AdvOut", "FFFormat", "matroska");
	set("AdvOut", "FFFormatMimeType", "audio/x-matroska");
	set("AdvOut", "FFAEncoder", "libopus");
	set("AdvOut", "FFAEncoderId", int64_t(AV_CODEC_ID_OPUS));
	set("AdvOut", "FFOutputToFile", int64_t(1));
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->ui.get();

	// Each combo entry carries its FFmpegFormat as item data. An entry with other data would give
	// an empty value, so the name is asserted before it is compared.
	const FFmpegFormat chosen = ui->advOutFFFormat->currentData().value<FFmpegFormat>();
	ASSERT_TRUE(chosen.name);
	EXPECT_STREQ(chosen.name, "matroska");
	EXPECT_STREQ(chosen.mime_type, "audio/x-matroska");
	// Index 0 is the output to a file, matching the stored FFOutputToFile of 1.
	EXPECT_EQ(ui->advOutFFType->currentIndex(), 0);
	const FFmpegCodec audio = ui->advOutFFAEncoder->currentData().value<FFmpegCodec>();
	EXPECT_STREQ(audio.name, "libopus");
	EXPECT_EQ(audio.id, AV_CODEC_ID_OPUS);
	// The video list still starts with its "disable" entry for this audio format.
	EXPECT_EQ(ui->advOutFFVEncoder->itemText(0), lookup_text("Basic.Settings.Output.Adv.FFmpeg.AVEncoderDisable"));

	// A format FFmpeg does not have keeps the default entry and leaves the
	// encoder lists unfilled; the same name with another MIME type is the
	// video Matroska.
	set("AdvOut", "FFFormat", "no_such_muxer");
	set("AdvOut", "FFFormatMimeType", "");
	// The audio encoder stored above is still in the profile, but without a known format there is
	// nothing to fill the lists from.
	auto unknown = makeDialog();
	EXPECT_EQ(unknown->ui->advOutFFFormat->currentIndex(), 0);
	EXPECT_EQ(unknown->ui->advOutFFVEncoder->count(), 0);

	set("AdvOut", "FFFormat", "flv");
	set("AdvOut", "FFFormatMimeType", outputloadMuxer("flv", "video/x-flv") ? "video/x-flv" : "");
	set("AdvOut", "FFIgnoreCompat", int64_t(1));
	set("AdvOut", "FFVEncoder", "libvpx-vp9");
	set("AdvOut", "FFVEncoderId", int64_t(AV_CODEC_ID_VP9));
	// The ignore flag is already set in the profile as this dialog loads, so the VP9 encoder can
	// be found and selected during loading.
	auto ignoring = makeDialog();
	EXPECT_STREQ(ignoring->ui->advOutFFFormat->currentData().value<FFmpegFormat>().name, "flv");
	const FFmpegCodec vp9 = ignoring->ui->advOutFFVEncoder->currentData().value<FFmpegCodec>();
	EXPECT_STREQ(vp9.name, "libvpx-vp9") << "FLV's tags do not list VP9; the ignore box offers it";

	// Clearing the box refills the list for the format alone. FindEncoder returns -1 when no entry
	// has both this name and this id.
	ignoring->ui->advOutFFIgnoreCompat->setChecked(false);
	EXPECT_EQ(FindEncoder(ignoring->ui->advOutFFVEncoder, "libvpx-vp9", AV_CODEC_ID_VP9), -1);
}

} // namespace outputload_test
