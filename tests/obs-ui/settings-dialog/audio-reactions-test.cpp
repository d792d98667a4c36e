// What the Audio page changes elsewhere while it is edited: the speaker
// layout's audio bit rates, the audio format locked while libobs video
// runs, and the simple-mode streaming lock.

#include "settings-dialog-fixture.hpp"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <util/config-file.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

using settings_dialog_test::SettingsDialogTest;

// Drops each frame. The tests need only its registration, since a connected raw video callback is
// what makes obs_video_active() return true.
void aud_react_frame_sink(void *, video_data *) {}

// Reads the rates from the item texts and returns the largest. Text that is no number counts as 0,
// and so does an empty list.
int aud_react_highest(QComboBox *box)
{
	int highest = 0;
	for (int i = 0; i < box->count(); ++i)
		highest = std::max(highest, box->itemText(i).toInt());
	return highest;
}

// Starts each test on a surround layout with track 1 at 448, above the 320 limit, so that leaving
// surround has one choice it must lower.
class AudioReactionsTest : public SettingsDialogTest {
protected:
	void writeProfile() override
	{
		set("Audio", "ChannelSetup", "5.1");
		set("AdvOut", "Track1Bitrate", 448);
	}
	void TearDown() override
	{
		// Handlers set by the tests capture locals of the test body, which are gone by now, so the
		// handler goes before the base class tears down the rest.
		vto::alerts::clearHandler();
		SettingsDialogTest::TearDown();
	}
};

// Leaving a surround layout cuts every audio bit-rate list at 320 and
// marks the lists whose choice it had to lower, for the next save; a
// surround layout again offers the higher rates.
TEST_F(AudioReactionsTest, SpeakerLayoutCutsAndRefillsTheBitRates)
{
	int questions = 0;
	// Counts the questions and answers Yes, so a surround choice further down is kept.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++questions;
		return int(QDialogButtonBox::Yes);
	});
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_EQ(ui->channelSetup->currentText(), QStringLiteral("5.1"));
	ASSERT_EQ(ui->advOutTrack1Bitrate->currentText(), QStringLiteral("448"));
	// The list has to offer more than 320 beforehand, or the cut checked below would prove
	// nothing.
	ASSERT_GT(aud_react_highest(ui->advOutTrack2Bitrate), 320);
	const QString track2 = ui->advOutTrack2Bitrate->currentText();
	const QString simple = ui->simpleOutputABitrate->currentText();

	ui->channelSetup->setCurrentIndex(1);
	EXPECT_EQ(questions, 0) << "leaving surround asks nothing";
	std::vector<QComboBox *> lists = {ui->simpleOutputABitrate};
	for (QComboBox *track : dialog->AdvTrackBitrateLists())
		lists.push_back(track);
	for (QComboBox *list : lists)
		EXPECT_LE(aud_react_highest(list), 320) << list->objectName().toStdString();
	// An empty choice would read as 0, so the lower bound catches a list that was cut but left
	// without a selection.
	const int lowered = ui->advOutTrack1Bitrate->currentText().toInt();
	EXPECT_GT(lowered, 0);
	EXPECT_LE(lowered, 320);
	EXPECT_EQ(config_get_int(profile, "AdvOut", "Track1Bitrate"), 448) << "nothing is written before a save";
	EXPECT_TRUE(dialog->outputsChanged);
	// These lists are cut too, but their choices have to survive it: only a choice above the limit
	// may move.
	EXPECT_EQ(ui->advOutTrack2Bitrate->currentText(), track2);
	EXPECT_EQ(ui->simpleOutputABitrate->currentText(), simple);

	ui->channelSetup->setCurrentIndex(6);
	EXPECT_EQ(questions, 1) << "entering surround asks";
	EXPECT_EQ(ui->channelSetup->currentText(), QStringLiteral("7.1"));
	EXPECT_GT(aud_react_highest(ui->advOutTrack2Bitrate), 320);
	EXPECT_GT(aud_react_highest(ui->simpleOutputABitrate), 320);
}

// The lowered rates reach the profile with Apply, and Cancel leaves the
// profile as it was: in memory, where every later save would find it, and
// on disk.
TEST_F(AudioReactionsTest, LoweredBitRatesWaitForApplyAndCancelDropsThem)
{
	// Cancel goes first. Each round puts the bit rates back but not ChannelSetup, which the cancel
	// round expects to read as 5.1.
	for (const bool apply : {false, true}) {
		SCOPED_TRACE(apply ? "apply" : "cancel");
		set("AdvOut", "Track1Bitrate", 448);
		// Without a user value here, config_has_user_value() tells after Apply whether the save
		// wrote this track.
		config_remove_value(profile, "AdvOut", "Track2Bitrate");
		saveProfile();
		// Read after saveProfile(), so the bytes already hold this round's values and any later
		// difference comes from the dialog.
		const QByteArray disk = vto::test::readFile(folder + "/basic.ini");
		auto dialog = makeDialog();
		dialog->show();
		Ui::OBSBasicSettings *ui = dialog->form();
		ui->channelSetup->setCurrentIndex(1);
		const int lowered = ui->advOutTrack1Bitrate->currentText().toInt();
		ASSERT_LE(lowered, 320);
		const QDialogButtonBox::StandardButton button =
			apply ? QDialogButtonBox::Apply : QDialogButtonBox::Cancel;
		ui->buttonBox->button(button)->click();
		if (apply) {
			EXPECT_EQ(config_get_int(profile, "AdvOut", "Track1Bitrate"), lowered);
			EXPECT_FALSE(config_has_user_value(profile, "AdvOut", "Track2Bitrate"))
				<< "a list that kept its choice is not written";
			EXPECT_NE(vto::test::readFile(folder + "/basic.ini"), disk);
		} else {
			EXPECT_EQ(config_get_int(profile, "AdvOut", "Track1Bitrate"), 448);
			EXPECT_EQ(std::string(config_get_string(profile, "Audio", "ChannelSetup")), "5.1");
			EXPECT_EQ(vto::test::readFile(folder + "/basic.ini"), disk);
		}
	}
}

// No to the surround question puts the previous layout back.
TEST_F(AudioReactionsTest, RefusedSurroundGoesBackToThePreviousLayout)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::No); });
	// Makes Mono the layout to return to in place of the loaded 5.1: the next line asks, the
	// answer is No, and index 0 has to come back.
	ui->channelSetup->setCurrentIndex(0);
	ui->channelSetup->setCurrentIndex(5);
	// The old layout may be put back only once events are processed, hence the wait instead of a
	// direct check.
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return ui->channelSetup->currentIndex() == 0; }, std::chrono::seconds(5)));
	EXPECT_EQ(ui->channelSetup->currentText(), QStringLiteral("Mono"));

	// From one surround layout to another asks nothing.
	int questions = 0;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++questions;
		return int(QDialogButtonBox::Yes);
	});
	// Index 5 is entered from Mono and asks once. Index 6 is then entered from a surround layout,
	// so the count stays at 1.
	ui->channelSetup->setCurrentIndex(5);
	EXPECT_EQ(questions, 1);
	ui->channelSetup->setCurrentIndex(6);
	EXPECT_EQ(questions, 1);
	// Lets queued work run first, so that a late return to the previous layout would show in the
	// text below.
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_EQ(ui->channelSetup->currentText(), QStringLiteral("7.1"));
}

// While libobs video runs the sample rate and the layout cannot change.
TEST_F(AudioReactionsTest, ActiveVideoLocksTheAudioFormat)
{
	{
		// The idle case for comparison. The scope ends this dialog before video starts, and a new
		// one is built afterwards.
		auto idle = makeDialog();
		EXPECT_TRUE(idle->form()->sampleRate->isEnabled());
		EXPECT_TRUE(idle->form()->channelSetup->isEnabled());
	}
	video_scale_info conversion = {};
	conversion.format = VIDEO_FORMAT_NV12;
	conversion.width = kCx;
	conversion.height = kCy;
	obs_add_raw_video_callback(&conversion, aud_react_frame_sink, nullptr);
	ASSERT_TRUE(obs_video_active());
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	EXPECT_FALSE(ui->sampleRate->isEnabled());
	EXPECT_FALSE(ui->channelSetup->isEnabled());
	// The lock covers the audio format, not the whole page.
	EXPECT_TRUE(ui->meterDecayRate->isEnabled());

	// The streaming lock keeps the encoder choices off while video runs,
	// whatever it is asked.
	dialog->LockSimpleStreaming(false);
	for (QWidget *w :
	     {static_cast<QWidget *>(ui->simpleOutStrEncoder), static_cast<QWidget *>(ui->simpleOutStrAEncoder)})
		EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
	// The bit rate is not tied to running video, so it follows the unlock while the encoders stay
	// off.
	EXPECT_TRUE(ui->simpleOutputVBitrate->isEnabled());
	// libobs finds the callback by function and parameter, so both must match the ones registered
	// above.
	obs_remove_raw_video_callback(aud_react_frame_sink, nullptr);
}

// With the recording quality on "Stream" the recording uses the stream's settings, so the lock
// must leave them editable. With a quality of its own, the same controls go off and on with the
// lock.
TEST_F(AudioReactionsTest, SimpleStreamingLockSparesAStreamQualityRecording)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	const std::vector<QWidget *> rates = {ui->simpleOutputVBitrateLabel, ui->simpleOutputVBitrate,
					      ui->simpleOutputABitrateLabel, ui->simpleOutputABitrate,
					      ui->simpleOutPresetLabel,      ui->simpleOutPreset,
					      ui->simpleOutCustomLabel,      ui->simpleOutCustom};
	const std::vector<QWidget *> encoders = {ui->simpleOutStrEncoderLabel, ui->simpleOutStrEncoder,
						 ui->simpleOutStrAEncoderLabel, ui->simpleOutStrAEncoder};
	// Looked up by the stored data, which does not depend on the translated text. findData()
	// returns -1 for a missing entry, hence the checks below.
	const int streamQuality = ui->simpleOutRecQuality->findData(QStringLiteral("Stream"));
	const int smallQuality = ui->simpleOutRecQuality->findData(QStringLiteral("Small"));
	ASSERT_GE(streamQuality, 0);
	ASSERT_GE(smallQuality, 0);

	struct Case {
		bool lock;
		int quality;
		bool enabled;
	};
	// The order matters: the first case disables the controls, the second enables them again, and
	// the third must keep them enabled although the lock is asked for.
	const Case cases[] = {{true, smallQuality, false}, {false, smallQuality, true}, {true, streamQuality, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.lock) + "/" + std::to_string(c.quality));
		// The quality is chosen before the call, because the outcome of the lock depends on it.
		ui->simpleOutRecQuality->setCurrentIndex(c.quality);
		dialog->LockSimpleStreaming(c.lock);
		for (QWidget *w : rates)
			EXPECT_EQ(w->isEnabled(), c.enabled) << w->objectName().toStdString();
		for (QWidget *w : encoders)
			EXPECT_EQ(w->isEnabled(), c.enabled) << w->objectName().toStdString();
	}
}

} // namespace
