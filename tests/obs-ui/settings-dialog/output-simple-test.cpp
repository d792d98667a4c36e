// The simple Output mode while it is edited: the preset list of each encoder
// family, the HEVC warning, the replay-buffer and stream-delay estimates,
// the Opus bit rates cut for stereo, the lossless question and the service's
// bit-rate warning.

#include "output-test-encoders.hpp"
#include "settings-dialog-fixture.hpp"

#include "locale.hpp"
#include "obs-app.hpp"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStandardItemModel>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace outputsimple_test {

using settings_dialog_test::SettingsDialogTest;

// The page's texts with their numbers, from a locale file of the test's own.
void outputsimple_texts()
{
	// InitLocale is called on the running application, so the texts below replace the loaded ones
	// for the dialogs built later.
	OBSApp &app = settings_dialog_test::settingsApp();
	// The temporary tree copies the layout of an installation: the program folder in bin/64bit,
	// with the data folder two levels above it. The locale file is looked up from the program
	// folder, so both branches are needed.
	const QString root = vto::test::makeTempDir("simple_texts");
	QDir().mkpath(root + "/bin/64bit");
	QDir().mkpath(root + "/data/velto-studio/locale");
	// The placeholders %1 and %2 make the computed numbers visible in the labels, so the tests can
	// compare exact texts. Presets without a line here, such as superfast, have no translation,
	// and one test depends on that.
	vto::test::writeFile(root + "/data/velto-studio/locale/en-US.ini",
			     "Basic.Settings.Output.ReplayBuffer.Estimate=\"Estimate %1 MB\"\n"
			     "Basic.Settings.Output.ReplayBuffer.EstimateTooLarge=\"Too large %1 MB over %2 MB\"\n"
			     "Basic.Settings.Output.ReplayBuffer.EstimateUnknown=\"Unknown size\"\n"
			     "Basic.Settings.Advanced.StreamDelay.MemoryUsage=\"Uses %1 MB\"\n"
			     "Basic.Settings.Output.Simple.Warn.VideoBitrate=\"Video at most %1\"\n"
			     "Basic.Settings.Output.Simple.Warn.AudioBitrate=\"Audio at most %1\"\n"
			     "Basic.Settings.Output.EncoderPreset.ultrafast=\"%1 (light)\"\n"
			     "Basic.Settings.Output.EncoderPreset.veryfast=\"%1 (default)\"\n"
			     "Basic.Settings.Output.EncoderPreset.fast=\"%1 (heavy)\"\n"
			     "Hevc.tip.kmova=\"HEVC may not play everywhere\"\n");
	// The override must be in place before InitLocale runs and is cleared right after it, so that
	// other path lookups are not sent to the temporary tree.
	vto_set_app_dir_override(root + "/bin/64bit");
	app.InitLocale();
	vto_set_app_dir_override(QString());
}

// Adds to the shared dialog fixture what editing tests need: own texts, a way to select encoders
// this machine does not offer, and access to the alert labels beside the controls.
class OutputSimpleTest : public SettingsDialogTest {
protected:
	void writeProfile() override
	{
		// Encoders and texts come before the window and the dialogs, which take their lists and
		// labels from them as they are built.
		output_test_encoders::registerAll();
		outputsimple_texts();
		set("Audio", "ChannelSetup", "Stereo");
	}
	void TearDown() override
	{
		// A handler may capture local variables of the test body by reference, and these are gone
		// by now. It is removed before the base tears down the window, so that a late alert cannot
		// call into it.
		vto::alerts::clearHandler();
		SettingsDialogTest::TearDown();
	}

	// Selects an encoder by its item data and first adds an entry if the list has none. This lets
	// the preset logic run for families such as "nvenc" or "apple_h264" without their hardware.
	static void selectEncoder(QComboBox *combo, const char *name)
	{
		int index = combo->findData(QString::fromLatin1(name));
		if (index == -1) {
			combo->addItem(QString::fromLatin1(name), QString::fromLatin1(name));
			index = combo->count() - 1;
		}
		// Qt signals a change only if the index differs. Selecting the encoder that is already
		// current runs no handler, and callers that depend on one must call it themselves.
		combo->setCurrentIndex(index);
	}

	// Returns the stored values and not the shown texts, because the texts are translated and the
	// values are what gets saved.
	static std::vector<std::string> itemData(QComboBox *combo)
	{
		std::vector<std::string> data;
		for (int i = 0; i < combo->count(); i++)
			data.push_back(combo->itemData(i).toString().toStdString());
		return data;
	}

	// Gives an empty string when the control has no label of this kind, so a test can compare with
	// QString() to check that an alert is absent.
	static QString alertText(OBSBasicSettings &dialog, int kind, QObject *control)
	{
		QLabel *label = dialog.alertLabel(kind, control);
		return label ? label->text() : QString();
	}
};

TEST_F(OutputSimpleTest, PresetListFollowsTheEncoderFamily)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	const std::vector<std::string> x264 = {"ultrafast", "superfast", "veryfast", "faster", "fast"};
	std::vector<std::string> x264Slow = x264;
	// A stored "slow" is not among the regular x264 presets. It is expected as an extra entry at
	// the end.
	x264Slow.push_back("slow");
	// The member pointer names the dialog field that holds the loaded preset of that family. QSV,
	// AMD, AMD AV1 and NVENC each have their own, so each row writes to the field its encoder
	// reads.
	const struct {
		const char *encoder;
		QString OBSBasicSettings::*loaded;
		const char *value;
		std::vector<std::string> items;
		const char *selected;
	} cases[] = {
		{"x264", &OBSBasicSettings::simplePreset, "slow", x264Slow, "slow"},
		{"x264", &OBSBasicSettings::simplePreset, "", x264, "veryfast"},
		{"x264", &OBSBasicSettings::simplePreset, "faster", x264, "faster"},
		{"qsv", &OBSBasicSettings::simpleQsvPreset, "", {"speed", "balanced", "quality"}, "balanced"},
		{"qsv_av1", &OBSBasicSettings::simpleQsvPreset, "quality", {"speed", "balanced", "quality"}, "quality"},
		{"amd", &OBSBasicSettings::simpleAmdPreset, "speed", {"speed", "balanced", "quality"}, "speed"},
		{"amd_av1",
		 &OBSBasicSettings::simpleAmdAv1Preset,
		 "highQuality",
		 {"speed", "balanced", "quality", "highQuality"},
		 "highQuality"},
		// No NVIDIA encoder here: nothing to offer, nothing selected.
		{"nvenc", &OBSBasicSettings::simpleNvencPreset, "p5", {}, ""},
		{"apple_h264", &OBSBasicSettings::simplePreset, "", {}, ""},
	};
	for (const auto &c : cases) {
		// The trace names the row in each failure message. The preset is written into the dialog
		// before the encoder is selected, because filling the list reads it.
		SCOPED_TRACE(std::string(c.encoder) + " " + c.value);
		(*dialog).*(c.loaded) = QString::fromLatin1(c.value);
		selectEncoder(ui->simpleOutStrEncoder, c.encoder);
		// Called directly because three x264 rows follow each other: the index does not change
		// between them, so no signal would refresh the list.
		dialog->SimpleStreamingEncoderChanged();
		EXPECT_EQ(itemData(ui->simpleOutPreset), c.items);
		// An empty stored preset gives the family's default: "veryfast" for x264, "balanced" for
		// QSV. With an empty list there is no current data, which converts to an empty string and
		// matches the last two rows.
		EXPECT_EQ(ui->simpleOutPreset->currentData().toString(), QString::fromLatin1(c.selected));
		const bool apple = std::string(c.encoder) == "apple_h264";
		// isHidden reports the widget's own flag, whereas isVisible would also be false when the
		// dialog is not on screen.
		EXPECT_EQ(ui->simpleOutPreset->isHidden(), apple);
		EXPECT_EQ(ui->simpleOutAdvanced->isHidden(), apple);
		if (apple) {
			EXPECT_FALSE(ui->simpleOutAdvanced->isChecked());
		}
	}

	// x264's translated names, and a preset set by hand shown but not offered.
	dialog->simplePreset = QStringLiteral("slow");
	selectEncoder(ui->simpleOutStrEncoder, "x264");
	dialog->SimpleStreamingEncoderChanged();
	EXPECT_EQ(ui->simpleOutPreset->itemText(0), QStringLiteral("ultrafast (light)"));
	// superfast has no line in the locale file, so the bare preset name is shown.
	EXPECT_EQ(ui->simpleOutPreset->itemText(1), QStringLiteral("superfast"));
	EXPECT_EQ(ui->simpleOutPreset->itemText(2), QStringLiteral("veryfast (default)"));
	EXPECT_EQ(ui->simpleOutPreset->itemText(4), QStringLiteral("fast (heavy)"));
	// A combo box has no call of its own to disable one entry. The state sits in the item of its
	// standard model.
	auto *model = qobject_cast<QStandardItemModel *>(ui->simpleOutPreset->model());
	ASSERT_NE(model, nullptr);
	// Entry 5 is the added "slow": disabled, so the user cannot pick it again after leaving it.
	// Entry 4, "fast", is the last regular one and stays enabled.
	EXPECT_FALSE(model->item(5)->isEnabled());
	EXPECT_TRUE(model->item(4)->isEnabled());
	// Code may select a disabled entry, so the stored preset is still shown as the current one.
	EXPECT_EQ(ui->simpleOutPreset->currentIndex(), 5);
}

// Isolated: the HEVC encoder it registers under AMD's id never goes.
TEST_F(OutputSimpleTest, HevcStreamEncoderIsWarnedAbout)
{
	// Starts zeroed so that the callbacks not set below are null. libobs copies the structure on
	// registration, so a local variable is enough.
	obs_encoder_info hevc = {};
	hevc.id = "h265_texture_amf";
	hevc.type = OBS_ENCODER_VIDEO;
	hevc.codec = "hevc";
	// A lambda without captures converts to the plain function pointer that libobs expects.
	hevc.get_name = [](void *) { return "Simple Test HEVC"; };
	hevc.create = output_test_encoders::create;
	hevc.destroy = output_test_encoders::destroy;
	hevc.encode = output_test_encoders::encode;
	obs_register_encoder(&hevc);

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// The registration has to come before the dialog, which looks at the available encoders.
	// "amd_hevc" is the simple mode's name for the encoder with the AMD id above.
	selectEncoder(ui->simpleOutStrEncoder, "amd_hevc");
	EXPECT_EQ(alertText(*dialog, 1, ui->simpleOutStrEncoder), QStringLiteral("HEVC may not play everywhere"));
	selectEncoder(ui->simpleOutStrEncoder, "x264");
	// Going back to x264 must also take the warning away, not just leave it in place with another
	// text.
	EXPECT_EQ(alertText(*dialog, 1, ui->simpleOutStrEncoder), QString());
}

TEST_F(OutputSimpleTest, EstimatesCountMegabytesAsTheTableSays)
{
	// Kilobits per second times seconds times 125 gives bytes: (2500 + 160) * 60 * 125 = 19950000,
	// which divided by 1048576 and cut to a whole number is 19. The next two results would be 0
	// and are raised to 1.
	EXPECT_EQ(OBSBasicSettings::ReplayBufferEstimateMegabytes(2500, 160, 60), 19);
	EXPECT_EQ(OBSBasicSettings::ReplayBufferEstimateMegabytes(1, 0, 1), 1);
	EXPECT_EQ(OBSBasicSettings::ReplayBufferEstimateMegabytes(0, 0, 0), 1);
	// The limit is three quarters of the memory: 16 GiB are 16384 MB, which gives 12288. An
	// unknown total of 0 gives a fixed 8192.
	EXPECT_EQ(OBSBasicSettings::ReplayBufferMemoryLimitMegabytes(16ull << 30), 12288u);
	EXPECT_EQ(OBSBasicSettings::ReplayBufferMemoryLimitMegabytes(0), 8192u);

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// Replaces the query for the machine's memory, so the limit is 12288 MB wherever the test
	// runs. It has to be set before the edits below, which compute the estimate again.
	dialog->systemMemoryTotal = [] { return uint64_t(16) << 30; };
	ui->simpleOutRecQuality->setCurrentIndex(ui->simpleOutRecQuality->findData(QStringLiteral("Stream")));
	ASSERT_EQ(ui->simpleOutRecQuality->currentData().toString(), QStringLiteral("Stream"));
	// The audio rate counts towards the estimate. It is read from the dialog and subtracted below,
	// so that the sums are round numbers whatever the default is.
	const int audio = ui->simpleOutputABitrate->currentText().toInt();
	ASSERT_GT(audio, 0);

	// The first row sums to 2660 kbps for 60 seconds, 19 MB. The second stays under one megabyte
	// and shows the minimum of 1. The third, 50000 kbps for 3000 seconds, needs 17881 MB and
	// passes the limit.
	const struct {
		int video, seconds;
		bool tooLarge;
	} cases[] = {{2660 - audio, 60, false}, {200, 5, false}, {50000 - audio, 3000, true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.video);
		ui->simpleOutputVBitrate->setValue(c.video);
		ui->simpleRBSecMax->setValue(c.seconds);
		// A spin box silently clamps a value outside its range. These checks make sure that the
		// estimate is computed from the numbers of the row.
		ASSERT_EQ(ui->simpleOutputVBitrate->value(), c.video);
		ASSERT_EQ(ui->simpleRBSecMax->value(), c.seconds);
		// The cast comes before the multiplication because the third row reaches 18750000000, more
		// than 32 bits can hold.
		const long long megabytes =
			std::max(1LL, (long long)(c.video + audio) * c.seconds * 125 / (1024 * 1024));
		if (c.tooLarge) {
			EXPECT_EQ(ui->simpleRBEstimate->text(),
				  QStringLiteral("Too large %1 MB over 12288 MB").arg(megabytes));
			// The object name changes together with the text. It must also go back to empty once
			// the estimate fits again, as the other branch checks.
			EXPECT_EQ(ui->simpleRBEstimate->objectName(), QStringLiteral("warningLabel"));
		} else {
			EXPECT_EQ(ui->simpleRBEstimate->text(), QStringLiteral("Estimate %1 MB").arg(megabytes));
			EXPECT_EQ(ui->simpleRBEstimate->objectName(), QString());
		}
		// With stream quality the size follows from the bit rates, so the field for a size of the
		// user's own stays hidden.
		EXPECT_TRUE(ui->simpleRBMegsMax->isHidden());
	}
	// The last row is still shown. The literal number checks the result without the formula used
	// in the loop.
	EXPECT_EQ(ui->simpleRBEstimate->text(), QStringLiteral("Too large 17881 MB over 12288 MB"));

	// Without stream quality the size is the user's, bounded by the memory.
	ui->simpleOutRecQuality->setCurrentIndex(ui->simpleOutRecQuality->findData(QStringLiteral("Small")));
	EXPECT_EQ(ui->simpleRBEstimate->text(), QStringLiteral("Unknown size"));
	EXPECT_FALSE(ui->simpleRBMegsMax->isHidden());
	EXPECT_EQ(ui->simpleRBMegsMax->maximum(), 12288);

	// The stream delay: 8000 kbps for 10 seconds.
	EXPECT_EQ(OBSBasicSettings::MakeMemorySizeString(8000, 10), QStringLiteral("Uses 10 MB"));
	// 8000 * 10 * 125 = 10000000 bytes are about 9.54 MB, shown as 10, where the replay buffer's
	// cut to whole numbers would give 9. The video rate is set to 8000 less the audio rate, since
	// the delay counts both.
	ui->streamDelaySec->setValue(10);
	ui->simpleOutputVBitrate->setValue(8000 - audio);
	EXPECT_EQ(ui->streamDelayInfo->text(), QStringLiteral("Uses 10 MB"));
}

TEST_F(OutputSimpleTest, OpusForStereoIsCutAt320AndAHigherChoiceFallsTo160)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// Offered for WHIP destinations, which libobs 29 has not: put in by hand.
	if (ui->simpleOutStrAEncoder->findData(QStringLiteral("opus")) == -1) {
		// Keeps the combo box silent while the entry is added, so no handler runs before the test
		// selects Opus itself.
		const QSignalBlocker blocker(ui->simpleOutStrAEncoder);
		ui->simpleOutStrAEncoder->addItem(QStringLiteral("Opus"), QStringLiteral("opus"));
	}
	const int opus = ui->simpleOutStrAEncoder->findData(QStringLiteral("opus"));
	const int aac = ui->simpleOutStrAEncoder->findData(QStringLiteral("aac"));
	ASSERT_NE(opus, -1);
	ASSERT_NE(aac, -1);
	QComboBox *list = ui->simpleOutputABitrate;

	// The full Opus list with its top rate chosen, as a surround layout had it.
	{
		// The blocker covers just this scope. The list can be filled without handlers, while the
		// selections after it signal as usual.
		const QSignalBlocker blocker(list);
		OBSBasicSettings::PopulateSimpleBitrates(list, true);
	}
	ASSERT_GT(list->itemText(list->count() - 1).toInt(), 320) << "Opus offers more than stereo may use";
	list->setCurrentIndex(list->count() - 1);
	// Cleared so that the check for true below shows that the switch to Opus marked the list as
	// changed, which is what gets the new rate saved.
	list->setProperty("changed", false);
	ui->simpleOutStrAEncoder->setCurrentIndex(opus);
	// The list now ends at 320, but the choice that was cut falls to 160 and not to the highest
	// rate left.
	EXPECT_EQ(list->itemText(list->count() - 1), QStringLiteral("320"));
	EXPECT_EQ(list->currentText(), QStringLiteral("160"));
	EXPECT_TRUE(list->property("changed").toBool());

	// A choice within the cut is kept.
	ui->simpleOutStrAEncoder->setCurrentIndex(aac);
	// findText gives -1 if the rate is missing, which would clear the selection. The assertion
	// that follows catches this.
	list->setCurrentIndex(list->findText(QStringLiteral("128")));
	ASSERT_EQ(list->currentText(), QStringLiteral("128"));
	ui->simpleOutStrAEncoder->setCurrentIndex(opus);
	EXPECT_EQ(list->currentText(), QStringLiteral("128"));
	EXPECT_EQ(list->itemText(list->count() - 1), QStringLiteral("320"));
}

TEST_F(OutputSimpleTest, LosslessAnsweredNoReturnsTheQuality)
{
	// The handler captures this by reference, so assigning a new value later changes the reply
	// without a new handler.
	int answer = int(QDialogButtonBox::No);
	int questions = 0;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++questions;
		return answer;
	});
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	const int before = ui->simpleOutRecQuality->currentIndex();
	const int lossless = ui->simpleOutRecQuality->findData(QStringLiteral("Lossless"));
	ASSERT_NE(lossless, -1);
	// If lossless were already selected, choosing it would change no index and no question would
	// be asked.
	ASSERT_NE(before, lossless);

	ui->simpleOutRecQuality->setCurrentIndex(lossless);
	EXPECT_EQ(questions, 1);
	// The question is asked at once, but the return to the earlier quality is waited for, because
	// it may come through the event loop after the handler has finished.
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui->simpleOutRecQuality->currentIndex() == before; },
					 std::chrono::seconds(5)));
	EXPECT_EQ(questions, 1) << "going back asks nothing";

	answer = int(QDialogButtonBox::Yes);
	ui->simpleOutRecQuality->setCurrentIndex(lossless);
	EXPECT_EQ(questions, 2);
	// Runs whatever is still queued, so a delayed return to the old quality would have happened
	// before the next check.
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_EQ(ui->simpleOutRecQuality->currentIndex(), lossless);
	// Lossless records with its own encoder and format.
	EXPECT_TRUE(ui->simpleOutRecFormat->isHidden());
	EXPECT_TRUE(ui->simpleOutRecEncoder->isHidden());
	EXPECT_FALSE(ui->simpleReplayBuf->isEnabled());
	// This text is not among those written by outputsimple_texts, so it is looked up and not
	// spelled out.
	EXPECT_EQ(alertText(*dialog, 1, ui->simpleOutRecQuality),
		  lookup_text("Basic.Settings.Output.Simple.Warn.Lossless"));
}

TEST_F(OutputSimpleTest, TwitchLowersTheVideoBitrateUnlessIgnored)
{
	// Twitch's most, read from Debian's service list.
	QFile file(QStringLiteral("/usr/share/obs/obs-plugins/rtmp-services/services.json"));
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	// Stays 0 if the list has no Twitch entry or the entry has no such limit, because missing JSON
	// values convert to 0. The assertion after the loop then ends the test.
	int most = 0;
	for (const QJsonValue &service : QJsonDocument::fromJson(file.readAll()).object().value("services").toArray())
		if (service.toObject().value("name").toString() == QLatin1String("Twitch"))
			most = service.toObject().value("recommended").toObject().value("max video bitrate").toInt();
	ASSERT_GT(most, 0);
	// The test enters 12000 as the rate that is too high, so the limit must lie below it.
	ASSERT_LT(most, 12000);

	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "service", "Twitch");
	obs_data_set_string(settings, "server", "auto");
	// The service is set on the window before the dialog is built, so that the dialog finds Twitch
	// as the current one. The wrappers release the references held here when the test ends.
	OBSServiceAutoRelease service = obs_service_create("rtmp_common", "default_service", settings, nullptr);
	window->SetService(service);

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ui->ignoreRecommended->setChecked(false);
	ui->simpleOutputVBitrate->setValue(12000);
	EXPECT_EQ(alertText(*dialog, 1, ui->simpleOutputVBitrate), QStringLiteral("Video at most %1").arg(most));
	// The limit itself is allowed: a rate equal to it shows no warning.
	ui->simpleOutputVBitrate->setValue(most);
	EXPECT_EQ(alertText(*dialog, 1, ui->simpleOutputVBitrate), QString());

	// Brings the warning back first. Its absence at the end is then due to the ignore box and not
	// to a rate within the limit.
	ui->simpleOutputVBitrate->setValue(12000);
	ASSERT_NE(alertText(*dialog, 1, ui->simpleOutputVBitrate), QString());
	// Answers Yes to an alert raised while the box is ticked, so the tick stays and nothing waits
	// for a user.
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Yes); });
	ui->ignoreRecommended->setChecked(true);
	// Called directly so that the warnings are worked out again with the box ticked before the
	// label is read.
	dialog->SimpleRecordingEncoderChanged();
	EXPECT_EQ(alertText(*dialog, 1, ui->simpleOutputVBitrate), QString());
}

} // namespace outputsimple_test
