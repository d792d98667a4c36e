// The Audio page loaded from the profile and the global configuration, its
// device lists from capture types registered under the program's ids, the
// restart notice and the warnings, and what a save of the page writes.

#include "audio-capture-types.hpp"
#include "settings-dialog-fixture.hpp"

#include "locale.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <util/config-file.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using settings_dialog_test::SettingsDialogTest;

// Capture types under the ids the program asks for, with fixed devices.
void aud_load_register_capture_types()
{
	settings_dialog_test::captureInputs() = {{"Mic A", "mic-a"}, {"Mic B", "mic-b"}};
	settings_dialog_test::captureOutputs() = {{"Speakers", "speakers"}};
	settings_dialog_test::registerCaptureTypes();
}

// A capture source on a channel, with its device.
void aud_load_put_device(const char *type, const char *device, uint32_t channel)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "device_id", device);
	const std::string name = std::string("channel ") + std::to_string(channel);
	OBSSourceAutoRelease source = obs_source_create(type, name.c_str(), settings, nullptr);
	obs_set_output_source(channel, source);
}

QStringList aud_load_data(QComboBox *box)
{
	QStringList data;
	for (int i = 0; i < box->count(); ++i)
		data << box->itemData(i).toString();
	return data;
}

class AudioLoadTest : public SettingsDialogTest {
protected:
	void TearDown() override
	{
		vto::alerts::clearHandler();
		settings_dialog_test::captureInputs().clear();
		settings_dialog_test::captureOutputs().clear();
		for (uint32_t channel = 1; channel <= 6; ++channel)
			obs_set_output_source(channel, nullptr);
		if (config_t *global = settings_dialog_test::settingsApp().GlobalConfig())
			config_remove_value(global, "Audio", "LowLatencyAudioBuffering");
		SettingsDialogTest::TearDown();
	}
};

TEST_F(AudioLoadTest, StoredFormatSelectsItsEntries)
{
	struct Case {
		int64_t sampleRate;
		const char *channels;
		double decay;
		int64_t peakType;
		bool lowLatency;
		const char *rateText;
		int channelIndex;
		int decayIndex;
	};
	const Case cases[] = {
		{48000, "Mono", 11.76, 1, true, "48 kHz", 0, 1},    {44100, "5.1", 8.57, 0, false, "44.1 kHz", 5, 2},
		{48000, "Stereo", 23.53, 0, false, "48 kHz", 1, 0}, {48000, "2.1", 11.7601, 1, false, "48 kHz", 2, 0},
		{22050, "Quad", 0.0, 0, false, "44.1 kHz", 1, 0},   {44100, "7.1", 8.57, 1, false, "44.1 kHz", 6, 2},
		{48000, "4.0", 23.53, 0, false, "48 kHz", 3, 0},    {48000, "4.1", 23.53, 0, false, "48 kHz", 4, 0},
	};
	config_t *global = settings_dialog_test::settingsApp().GlobalConfig();
	ASSERT_NE(global, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.channels);
		config_set_uint(profile, "Audio", "SampleRate", uint64_t(c.sampleRate));
		config_set_string(profile, "Audio", "ChannelSetup", c.channels);
		config_set_double(profile, "Audio", "MeterDecayRate", c.decay);
		config_set_uint(profile, "Audio", "PeakMeterType", uint64_t(c.peakType));
		config_set_bool(global, "Audio", "LowLatencyAudioBuffering", c.lowLatency);

		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		EXPECT_EQ(ui->sampleRate->currentText(), QString::fromLatin1(c.rateText));
		EXPECT_EQ(ui->channelSetup->currentIndex(), c.channelIndex);
		EXPECT_EQ(ui->meterDecayRate->currentIndex(), c.decayIndex);
		EXPECT_EQ(ui->peakMeterType->currentIndex(), int(c.peakType));
		EXPECT_EQ(ui->lowLatencyBuffering->isChecked(), c.lowLatency);
		// What the constructor keeps for the restart notice.
		EXPECT_EQ(dialog->channelIndex, c.channelIndex);
		EXPECT_EQ(dialog->llBufferingEnabled, c.lowLatency);
		// Loading is no edit.
		EXPECT_FALSE(dialog->audioChanged);
		EXPECT_FALSE(dialog->applyButton()->isEnabled());
	}
}

// A surround layout and low-latency buffering each add their lines to the
// page's warning as it opens; Stereo without buffering shows none.
TEST_F(AudioLoadTest, OpeningShowsTheLayoutAndBufferingWarnings)
{
	struct Case {
		const char *channels;
		bool lowLatency;
		bool multichannel;
	};
	const Case cases[] = {
		{"Stereo", false, false}, {"5.1", false, true}, {"Mono", true, false}, {"7.1", true, true}};
	config_t *global = settings_dialog_test::settingsApp().GlobalConfig();
	const QString multichannel = lookup_text("Basic.Settings.Audio.MultichannelWarning.Enabled");
	const QString buffering = lookup_text("Basic.Settings.Audio.LowLatencyBufferingWarning.Enabled");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.channels);
		config_set_string(profile, "Audio", "ChannelSetup", c.channels);
		config_set_bool(global, "Audio", "LowLatencyAudioBuffering", c.lowLatency);
		auto dialog = makeDialog();
		dialog->form()->listWidget->setCurrentRow(OBSBasicSettings::AudioRow);
		QLabel *warning = dialog->alertLabel(1, dialog->form()->audioPage);
		const QString text = warning ? warning->text() : QString();
		EXPECT_EQ(text.contains(multichannel), c.multichannel) << text.toStdString();
		EXPECT_EQ(text.contains(buffering), c.lowLatency) << text.toStdString();
		// Each warning is its state and its explanation, a line each.
		const int lines = (c.multichannel ? 2 : 0) + (c.lowLatency ? 2 : 0);
		EXPECT_EQ(text.isEmpty() ? 0 : int(text.split('\n').size()), lines) << text.toStdString();
	}
}

TEST_F(AudioLoadTest, DeviceListsOfferTheCaptureDevicesAndKeepAnUnknownOneFirst)
{
	aud_load_register_capture_types();
	aud_load_put_device("pulse_output_capture", "speakers", 1);
	aud_load_put_device("pulse_input_capture", "unplugged-mic", 3);
	aud_load_put_device("pulse_input_capture", "mic-b", 4);

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	const QString unknown = lookup_text("Basic.Settings.Audio.UnknownAudioDevice");
	const QString disabled = lookup_text("Basic.Settings.Audio.Disabled");

	struct Case {
		QComboBox *box;
		QStringList data;
		QString current;
		QString label; // the object name its form label ends with
		QString labelWas;
	};
	const Case cases[] = {
		{ui->desktopAudioDevice1, {"disabled", "speakers"}, "speakers", "label_2", "label_2"},
		{ui->desktopAudioDevice2, {"disabled", "speakers"}, "disabled", "label_3", "label_3"},
		{ui->auxAudioDevice1,
		 {"unplugged-mic", "disabled", "mic-a", "mic-b"},
		 "unplugged-mic",
		 "errorLabel",
		 "label_4"},
		{ui->auxAudioDevice2, {"disabled", "mic-a", "mic-b"}, "mic-b", "label_5", "label_5"},
		{ui->auxAudioDevice3, {"disabled", "mic-a", "mic-b"}, "disabled", "label_6", "label_6"},
		{ui->auxAudioDevice4, {"disabled", "mic-a", "mic-b"}, "disabled", "label_67", "label_67"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.box->objectName().toStdString());
		EXPECT_EQ(aud_load_data(c.box), c.data);
		EXPECT_EQ(c.box->currentData().toString(), c.current);
		auto *label = qobject_cast<QLabel *>(ui->formLayout_53->labelForField(c.box));
		ASSERT_NE(label, nullptr);
		EXPECT_EQ(label->objectName(), c.label);
	}
	EXPECT_EQ(ui->auxAudioDevice1->itemText(0), unknown);
	EXPECT_EQ(ui->auxAudioDevice1->itemText(1), disabled);
	EXPECT_EQ(ui->desktopAudioDevice1->itemText(1), QStringLiteral("Speakers"));
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
}

// A save applies every device box to its channel: an unknown device stays
// as stored, a chosen one gets its channel's source, Disabled clears one.
TEST_F(AudioLoadTest, SavingAppliesTheDeviceBoxesToTheirChannels)
{
	aud_load_register_capture_types();
	aud_load_put_device("pulse_output_capture", "speakers", 1);
	aud_load_put_device("pulse_input_capture", "unplugged-mic", 3);
	aud_load_put_device("pulse_input_capture", "mic-b", 4);

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ui->auxAudioDevice3->setCurrentIndex(ui->auxAudioDevice3->findData(QStringLiteral("mic-a")));
	ui->auxAudioDevice2->setCurrentIndex(ui->auxAudioDevice2->findData(QStringLiteral("disabled")));
	ASSERT_TRUE(dialog->audioChanged);
	dialog->saveAudioSettings();

	auto deviceOn = [](uint32_t channel) {
		OBSSourceAutoRelease source = obs_get_output_source(channel);
		if (!source)
			return QString();
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		return QString::fromUtf8(obs_data_get_string(settings, "device_id"));
	};
	EXPECT_EQ(deviceOn(1), QStringLiteral("speakers"));
	EXPECT_EQ(deviceOn(2), QString());
	EXPECT_EQ(deviceOn(3), QStringLiteral("unplugged-mic"));
	EXPECT_EQ(deviceOn(4), QString()) << "Disabled clears the channel";
	EXPECT_EQ(deviceOn(5), QStringLiteral("mic-a"));
	EXPECT_EQ(deviceOn(6), QString());
	OBSSourceAutoRelease third = obs_get_output_source(5);
	ASSERT_NE(third.Get(), nullptr);
	EXPECT_STREQ(obs_source_get_id(third), "pulse_input_capture");
	EXPECT_EQ(QString::fromUtf8(obs_source_get_name(third)), lookup_text("Basic.AuxDevice3"));
}

// Without the capture types libobs gives no device lists: the boxes stay as
// the form made them.
TEST_F(AudioLoadTest, MissingCaptureTypesLeaveTheDeviceBoxesEmpty)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	for (QComboBox *box : {ui->desktopAudioDevice1, ui->desktopAudioDevice2, ui->auxAudioDevice1,
			       ui->auxAudioDevice2, ui->auxAudioDevice3, ui->auxAudioDevice4})
		EXPECT_EQ(box->count(), 0) << box->objectName().toStdString();
}

// A change of the audio format shows the restart notice; going back to the
// loaded format takes it away but keeps the page changed.
TEST_F(AudioLoadTest, RestartNoticeFollowsTheDistanceFromTheLoadedFormat)
{
	config_set_string(profile, "Audio", "ChannelSetup", "Stereo");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ui->listWidget->setCurrentRow(OBSBasicSettings::AudioRow);
	auto notice = [&] {
		QLabel *label = dialog->alertLabel(0, ui->audioPage);
		return label ? label->text() : QString();
	};
	const QString restart = lookup_text("Basic.Settings.ProgramRestart");

	ui->sampleRate->setCurrentIndex(0);
	EXPECT_EQ(notice(), restart);
	EXPECT_TRUE(dialog->audioChanged);
	ui->sampleRate->setCurrentIndex(1);
	EXPECT_EQ(notice(), QString());
	ui->channelSetup->setCurrentIndex(0);
	EXPECT_EQ(notice(), restart);
	ui->channelSetup->setCurrentIndex(1);
	EXPECT_EQ(notice(), QString());
	EXPECT_TRUE(dialog->audioChanged);
	EXPECT_TRUE(ui->channelSetup->property("changed").toBool());
	EXPECT_TRUE(dialog->applyButton()->isEnabled());
}

// Switching low-latency buffering on asks first: No unchecks it and shows
// nothing, Yes shows the restart notice and the warning; off again, with
// the format as loaded, takes the notice away.
TEST_F(AudioLoadTest, LowLatencyBufferingAsksBeforeItCounts)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ui->listWidget->setCurrentRow(OBSBasicSettings::AudioRow);
	int answer = QDialogButtonBox::No;
	QStringList titles;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		titles << request.title;
		return answer;
	});
	auto notice = [&] {
		QLabel *label = dialog->alertLabel(0, ui->audioPage);
		return label ? label->text() : QString();
	};
	auto warning = [&] {
		QLabel *label = dialog->alertLabel(1, ui->audioPage);
		return label ? label->text() : QString();
	};
	const QString restart = lookup_text("Basic.Settings.ProgramRestart");
	const QString buffering = lookup_text("Basic.Settings.Audio.LowLatencyBufferingWarning.Enabled");

	ui->lowLatencyBuffering->click();
	ASSERT_EQ(titles, QStringList{lookup_text("Basic.Settings.Audio.LowLatencyBufferingWarning.Title")});
	ASSERT_TRUE(vto::test::waitUntil([&] { return !ui->lowLatencyBuffering->isChecked(); }, 5s));
	EXPECT_EQ(notice(), QString());
	EXPECT_FALSE(warning().contains(buffering));

	answer = QDialogButtonBox::Yes;
	ui->lowLatencyBuffering->click();
	EXPECT_EQ(titles.size(), 2);
	EXPECT_TRUE(ui->lowLatencyBuffering->isChecked());
	EXPECT_EQ(notice(), restart);
	ASSERT_TRUE(vto::test::waitUntil([&] { return warning().contains(buffering); }, 5s));
	EXPECT_TRUE(dialog->audioChanged);

	ui->lowLatencyBuffering->click();
	EXPECT_EQ(titles.size(), 2) << "switching off asks nothing";
	EXPECT_EQ(notice(), QString());
	ASSERT_TRUE(vto::test::waitUntil([&] { return !warning().contains(buffering); }, 5s));
}

// A sample-rate change writes its key and no other key of the page; the
// video stays as it was.
TEST_F(AudioLoadTest, SavingASampleRateChangeWritesOnlyTheSampleRate)
{
	aud_load_register_capture_types();
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	obs_video_info before = {};
	ASSERT_TRUE(obs_get_video_info(&before));
	video_t *videoBefore = obs_get_video();

	ui->sampleRate->setCurrentIndex(0);
	ASSERT_TRUE(dialog->audioChanged);
	dialog->saveAudioSettings();
	saveProfile();

	ConfigFile written;
	ASSERT_EQ(written.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	EXPECT_EQ(config_get_uint(written, "Audio", "SampleRate"), 44100u);
	for (const char *key : {"ChannelSetup", "MeterDecayRate", "PeakMeterType"})
		EXPECT_FALSE(config_has_user_value(written, "Audio", key)) << key;
	config_t *global = settings_dialog_test::settingsApp().GlobalConfig();
	EXPECT_FALSE(config_has_user_value(global, "Audio", "LowLatencyAudioBuffering"));
	// The Disabled entries chose no device: no channel got a source.
	for (uint32_t channel = 1; channel <= 6; ++channel) {
		OBSSourceAutoRelease source = obs_get_output_source(channel);
		EXPECT_EQ(source.Get(), nullptr) << channel;
	}

	obs_video_info after = {};
	ASSERT_TRUE(obs_get_video_info(&after));
	EXPECT_EQ(obs_get_video(), videoBefore);
	EXPECT_EQ(after.base_width, before.base_width);
	EXPECT_EQ(after.output_height, before.output_height);
}

// Each entry of the lists is written as its stored form.
TEST_F(AudioLoadTest, SavedEntriesAsStored)
{
	struct Case {
		int channelIndex;
		const char *channels;
		int decayIndex;
		double decay;
		int peakType;
	};
	// Stereo to a surround layout asks first: Yes keeps it.
	const Case cases[] = {{0, "Mono", 1, 11.76, 1}, {2, "2.1", 2, 8.57, 0}, {3, "4.0", 0, 23.53, 1},
			      {4, "4.1", 1, 11.76, 0},  {5, "5.1", 2, 8.57, 1}, {6, "7.1", 0, 23.53, 0}};
	aud_load_register_capture_types();
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Yes); });
	for (const Case &c : cases) {
		SCOPED_TRACE(c.channels);
		config_set_string(profile, "Audio", "ChannelSetup", "Stereo");
		config_set_double(profile, "Audio", "MeterDecayRate", 99.0);
		config_set_uint(profile, "Audio", "PeakMeterType", 7);
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		ui->channelSetup->setCurrentIndex(c.channelIndex);
		// Index 0 is loaded already: a move away and back marks it.
		ui->meterDecayRate->setCurrentIndex(c.decayIndex == 0 ? 1 : 0);
		ui->meterDecayRate->setCurrentIndex(c.decayIndex);
		ui->peakMeterType->setCurrentIndex(1 - c.peakType);
		ui->peakMeterType->setCurrentIndex(c.peakType);
		dialog->saveAudioSettings();
		EXPECT_STREQ(config_get_string(profile, "Audio", "ChannelSetup"), c.channels);
		EXPECT_DOUBLE_EQ(config_get_double(profile, "Audio", "MeterDecayRate"), c.decay);
		EXPECT_EQ(config_get_uint(profile, "Audio", "PeakMeterType"), uint64_t(c.peakType));
	}
}

} // namespace
