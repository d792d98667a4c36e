// The advanced and custom Output modes while they are edited: the encoder
// property views that follow the choice, the recording's rescale row, the
// custom output's codec controls for the container, and the multitrack
// group that follows the mode.

#include "output-test-encoders.hpp"
#include "settings-dialog-fixture.hpp"

#include "locale.hpp"
#include "main/VTOPropertiesView.h"
#include "output-formats.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QFile>
#include <QFormLayout>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace outputadvanced_test {

using settings_dialog_test::SettingsDialogTest;

// Tests start from a profile in Advanced mode with obs_x264 as both encoders, then adjust the
// profile or its files and call makeDialog themselves. Whatever the dialog should load when it is
// built has to be in place before that call.
class OutputAdvancedTest : public SettingsDialogTest {
protected:
	void writeProfile() override
	{
		// The tests look encoder ids up in the combo boxes and stop if findData returns -1, so
		// these encoders must be registered before a dialog fills its lists.
		output_test_encoders::registerAll();
		output_test_encoders::loadOutputTestTexts();
	}
	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		// Without a started base fixture none of the profile values below are written.
		if (!started)
			return;
		set("Output", "Mode", "Advanced");
		set("AdvOut", "Encoder", "obs_x264");
		set("AdvOut", "RecEncoder", "obs_x264");
		set("AdvOut", "RecType", "Standard");
		set("Audio", "ChannelSetup", "Stereo");
	}

	// Returns void because ASSERT_TRUE leaves the function with a bare return. QFile flushes and
	// closes when it goes out of scope, so the bytes are on disk once this returns.
	void writeFile(const char *name, const QByteArray &bytes)
	{
		QFile file(folder + "/" + name);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
		file.write(bytes);
	}

	// Finds the entry by the name inside its FFmpegFormat, not by the displayed text. Entries
	// holding other data or a null name are skipped, since strcmp can't take null; the first match
	// wins and -1 means none.
	static int formatIndex(QComboBox *list, const char *name)
	{
		for (int i = 0; i < list->count(); i++) {
			const QVariant data = list->itemData(i);
			if (data.canConvert<FFmpegFormat>() && data.value<FFmpegFormat>().name &&
			    std::strcmp(data.value<FFmpegFormat>().name, name) == 0)
				return i;
		}
		return -1;
	}
};

TEST_F(OutputAdvancedTest, StreamEncoderViewShowsSavedSettingsOnlyForTheSavedEncoder)
{
	writeFile("streamEncoder.json", R"({"bitrate": 3456, "rate_control": "VBR"})");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_TRUE(dialog->streamEncoderProps);
	EXPECT_EQ(obs_data_get_int(dialog->streamEncoderProps->GetSettings(), "bitrate"), 3456);
	const int x264 = ui->advOutEncoder->findData(QStringLiteral("obs_x264"));
	const int other = ui->advOutEncoder->findData(QString::fromLatin1(output_test_encoders::kHevc));
	ASSERT_NE(x264, -1);
	ASSERT_NE(other, -1);

	// The switch replaces the property view during this call, so streamEncoderProps is read from
	// the dialog again after each change instead of being kept in a local.
	ui->advOutEncoder->setCurrentIndex(other);
	ASSERT_TRUE(dialog->streamEncoderProps);
	// obs_data_get_int would also return a default, so only the user-value check shows that the
	// saved 3456 did not carry over to the other encoder.
	EXPECT_FALSE(obs_data_has_user_value(dialog->streamEncoderProps->GetSettings(), "bitrate"));
	// Choosing another encoder is enough to mark the new view as changed; no property has been
	// edited yet.
	EXPECT_TRUE(dialog->streamEncoderProps->property("changed").toBool());

	ui->advOutEncoder->setCurrentIndex(x264);
	ASSERT_TRUE(dialog->streamEncoderProps);
	EXPECT_EQ(obs_data_get_int(dialog->streamEncoderProps->GetSettings(), "bitrate"), 3456);
	EXPECT_STREQ(obs_data_get_string(dialog->streamEncoderProps->GetSettings(), "rate_control"), "VBR");

	// The other encoder's defaults replace the file on the next save.
	ui->advOutEncoder->setCurrentIndex(other);
	// Writing to the settings object makes this a user value, which is what the JSON keeps. The
	// saved file should then hold keyint_sec 4 but no bitrate, showing that the old contents were
	// replaced, not merged.
	obs_data_set_int(dialog->streamEncoderProps->GetSettings(), "keyint_sec", 4);
	dialog->saveSettings();
	QFile file(folder + "/streamEncoder.json");
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
	EXPECT_FALSE(saved.contains("bitrate"));
	EXPECT_EQ(saved.value("keyint_sec").toInt(), 4);
	EXPECT_EQ(QString::fromUtf8(config_get_string(profile, "AdvOut", "Encoder")),
		  QString::fromLatin1(output_test_encoders::kHevc));
}

TEST_F(OutputAdvancedTest, RecordingWithTheStreamEncoderDropsItsViewAndRescaleRow)
{
	writeFile("recordEncoder.json", R"({"bitrate": 1234})");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	QFormLayout *form = ui->formLayout_16;
	ASSERT_TRUE(dialog->recordEncoderProps);
	const int x264 = ui->advOutRecEncoder->findData(QStringLiteral("obs_x264"));
	// Index 0 is the entry that reuses the stream encoder, so obs_x264 must sit above it; this
	// also rejects -1.
	ASSERT_GT(x264, 0);
	ASSERT_NE(form->indexOf(ui->advOutRecRescaleContainer), -1);

	ui->advOutRecEncoder->setCurrentIndex(0);
	EXPECT_FALSE(dialog->recordEncoderProps);
	// An index of -1 means the row has left the form layout, not just been hidden. Its field is a
	// widget and its label a nested layout, so both are looked up.
	EXPECT_EQ(form->indexOf(ui->advOutRecRescaleContainer), -1);
	EXPECT_EQ(form->indexOf(ui->horizontalLayout_24), -1);
	// isHidden reports the widget's own hidden state, so it works even though the dialog is not on
	// screen, where isVisible would be false regardless.
	EXPECT_TRUE(ui->advOutRecRescaleContainer->isHidden());
	EXPECT_TRUE(ui->advOutRecUseRescale->isHidden());
	EXPECT_TRUE(ui->advOutRecEncoderProps->isHidden());

	// Twice back: the row stands once, at 7, with the saved settings.
	for (int round = 0; round < 2; ++round) {
		// In round 0 this moves from 0 to obs_x264. Round 1 begins with obs_x264 already selected,
		// so the call changes nothing and the checks examine what the switches at the end of round
		// 0 left behind.
		ui->advOutRecEncoder->setCurrentIndex(x264);
		ASSERT_TRUE(dialog->recordEncoderProps);
		EXPECT_EQ(obs_data_get_int(dialog->recordEncoderProps->GetSettings(), "bitrate"), 1234);
		ASSERT_NE(form->itemAt(7, QFormLayout::FieldRole), nullptr);
		EXPECT_EQ(form->itemAt(7, QFormLayout::FieldRole)->widget(), ui->advOutRecRescaleContainer);
		EXPECT_EQ(form->itemAt(7, QFormLayout::LabelRole)->layout(), ui->horizontalLayout_24);
		EXPECT_FALSE(ui->advOutRecRescaleContainer->isHidden());
		EXPECT_FALSE(ui->advOutRecUseRescale->isHidden());
		ui->advOutRecEncoder->setCurrentIndex(0);
		ui->advOutRecEncoder->setCurrentIndex(x264);
	}
}

TEST_F(OutputAdvancedTest, CustomOutputCodecControlsFollowTheContainer)
{
	set("AdvOut", "RecType", "FFmpeg");
	set("AdvOut", "FFRescale", false);
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	const int wav = formatIndex(ui->advOutFFFormat, "wav");
	const int mkv = formatIndex(ui->advOutFFFormat, "matroska");
	ASSERT_NE(wav, -1);
	ASSERT_NE(mkv, -1);

	// No video in the container: its settings go, the codec list stays.
	ui->advOutFFFormat->setCurrentIndex(wav);
	// The casts give the braced list a single element type, which the range-for needs for
	// deduction; the object name in the message tells which control failed.
	for (QWidget *field :
	     {static_cast<QWidget *>(ui->advOutFFVBitrate), static_cast<QWidget *>(ui->advOutFFVGOPSize),
	      static_cast<QWidget *>(ui->advOutFFUseRescale), static_cast<QWidget *>(ui->advOutFFRescale),
	      static_cast<QWidget *>(ui->advOutFFVCfg)})
		EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
	EXPECT_TRUE(ui->advOutFFVEncoder->isEnabled());
	EXPECT_TRUE(ui->advOutFFABitrate->isEnabled());
	EXPECT_FALSE(ui->advOutFFFormatDesc->text().isEmpty());

	// Video again, but rescaling stays off until it is saved on.
	ui->advOutFFFormat->setCurrentIndex(mkv);
	EXPECT_TRUE(ui->advOutFFVBitrate->isEnabled());
	EXPECT_TRUE(ui->advOutFFUseRescale->isEnabled());
	EXPECT_FALSE(ui->advOutFFRescale->isEnabled());
	set("AdvOut", "FFRescale", true);
	// Changing the profile does not notify the dialog, and selecting the current entry again emits
	// no change signal. Going to wav and back makes the format handler run and pick up the new
	// FFRescale value.
	ui->advOutFFFormat->setCurrentIndex(wav);
	ui->advOutFFFormat->setCurrentIndex(mkv);
	EXPECT_TRUE(ui->advOutFFRescale->isEnabled());
	// Its default codecs are chosen.
	const FFmpegFormat format = ui->advOutFFFormat->currentData().value<FFmpegFormat>();
	const FFmpegCodec video = ui->advOutFFVEncoder->currentData().value<FFmpegCodec>();
	EXPECT_EQ(video.id, format.GetDefaultEncoder(FFmpegCodecType::VIDEO).id);

	// The default entry empties both lists and describes itself.
	ui->advOutFFFormat->setCurrentIndex(0);
	EXPECT_EQ(ui->advOutFFAEncoder->count(), 0);
	EXPECT_EQ(ui->advOutFFVEncoder->count(), 0);
	EXPECT_EQ(ui->advOutFFFormatDesc->text(), lookup_text("Basic.Settings.Output.Adv.FFmpeg.FormatDescDef"));
	ui->advOutFFFormat->setCurrentIndex(mkv);
	EXPECT_GT(ui->advOutFFVEncoder->count(), 1);

	// The no-space choice is for files only.
	ui->advOutFFType->setCurrentIndex(1);
	EXPECT_TRUE(ui->advOutFFNoSpace->isHidden());
	ui->advOutFFType->setCurrentIndex(0);
	EXPECT_FALSE(ui->advOutFFNoSpace->isHidden());
}

// One group box is shared by the simple and advanced pages, so a mode switch has to move it
// between their layouts. The last case returns to mode 0 to check that the move also works
// backwards.
TEST_F(OutputAdvancedTest, ModeSwitchMovesTheMultitrackGroup)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	const struct {
		int mode;
		QBoxLayout *layout;
		QWidget *after;
	} cases[] = {{0, ui->verticalLayout_52, ui->simpleStreamingGroupBox},
		     {1, ui->verticalLayout_14, ui->advOutTopContainer},
		     {0, ui->verticalLayout_52, ui->simpleStreamingGroupBox}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mode);
		ui->outputMode->setCurrentIndex(c.mode);
		const int at = c.layout->indexOf(ui->multitrackVideoGroupBox);
		ASSERT_NE(at, -1);
		// The group must come directly after its anchor: with the anchor at position 2, for
		// example, it has to be at 3.
		EXPECT_EQ(at, c.layout->indexOf(c.after) + 1);
	}
}

} // namespace outputadvanced_test
