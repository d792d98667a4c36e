// The dialog's Reset button over a real main window and libobs: the
// question, the refusal while anything outputs (with the tip's text for what
// runs, nothing touched), and the reset itself read back from global.ini,
// basic.ini and the profile folder.

#include "settings-dialog-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "config-paths.hpp"
#include "hotkey-edit.hpp"
#include "locale.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>

#include <gtest/gtest.h>

#include <obs.hpp>
#include <util/config-file.h>
#include <util/util.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>

#include <chrono>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace core_reset_test {

using settings_dialog_test::SettingsDialogTest;

// The live configuration of the application: prepare changes it here and the tests read it back
// here. What reached the disk is checked apart, through rstGlobalPath.
config_t *rstGlobal()
{
	return settings_dialog_test::settingsApp().GlobalConfig();
}

// get_config_path returns a positive length on success. A failure is reported but does not stop
// the caller, which then goes on with whatever path it got.
QString rstGlobalPath()
{
	char path[512];
	EXPECT_GT(get_config_path(path, sizeof(path), "VeltoCast/global.ini"), 0);
	return QString::fromUtf8(path);
}

// An output of the test's own module, taking raw video only.
struct RstOutput {
	obs_output_t *output;
};

void rst_register_output()
{
	// The registered id outlasts the test that asked for it, so a second call in the same process
	// must do nothing.
	static bool done = false;
	if (done)
		return;
	done = true;
	obs_output_info info = {};
	info.id = "settings_reset_test_output";
	info.flags = OBS_OUTPUT_VIDEO;
	info.get_name = [](void *) { return "Settings Reset Test Output"; };
	// The return type is spelled out because a lambda converts to a C callback only when the types
	// match exactly; deduced, it would be RstOutput * and not void *.
	info.create = [](obs_data_t *, obs_output_t *output) -> void * { return new RstOutput{output}; };
	info.destroy = [](void *data) { delete static_cast<RstOutput *>(data); };
	info.start = [](void *data) {
		return obs_output_begin_data_capture(static_cast<RstOutput *>(data)->output, 0);
	};
	info.stop = [](void *data, uint64_t) { obs_output_end_data_capture(static_cast<RstOutput *>(data)->output); };
	info.raw_video = [](void *, video_data *) {};
	obs_register_output(&info);
}

// The hotkey is never pressed in these tests; only its bindings matter, so the callback has
// nothing to do.
void rst_noop(void *, obs_hotkey_id, obs_hotkey_t *, bool) {}

// Names one configuration entry. Both pointers refer to string literals, so nothing here is owned
// or freed.
struct RstKey {
	const char *section;
	const char *key;
};

// Adds to the dialog fixture a recorder of alerts that answers them without a user, plus a hotkey,
// an audio source and an output whose state a reset would or must not change. Tests call prepare
// first, since SetUp alone leaves the global keys at their values.
class ResetTest : public SettingsDialogTest {
protected:
	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		// A fatal failure in the base only returns from the base's SetUp, so it has to be looked
		// for here before going on.
		if (HasFatalFailure())
			return;
		// The handler captures this fixture, so it must not outlive it; TearDown removes it.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			asked.push_back(request);
			// Only questions get the answer a test has chosen. Other alerts, such as the refusal,
			// are closed with Ok.
			return request.kind == QLatin1String("question") ? answer : int(QDialogButtonBox::Ok);
		});
	}
	void TearDown() override
	{
		// Removed first, so that no alert raised during the rest of the clean-up is added to the
		// list.
		vto::alerts::clearHandler();
		// The id is still invalid if prepare stopped before registering the hotkey.
		if (hotkey != OBS_INVALID_HOTKEY_ID)
			obs_hotkey_unregister(hotkey);
		// Set only when a test ended early, because the refusal test clears it after its own stop.
		// The reference is released once the output is idle or the wait has run out.
		if (output) {
			obs_output_stop(output);
			vto::test::waitUntil([this] { return !obs_output_active(output); }, std::chrono::seconds(10));
			output = nullptr;
		}
		audio = nullptr;
		// The reset puts the global devices on their channels.
		for (uint32_t channel = 1; channel <= 6; ++channel)
			obs_set_output_source(channel, nullptr);
		SettingsDialogTest::TearDown();
	}

	// Profile keys of the table below, each set apart from its default.
	void writeProfile() override
	{
		set("General", "OpenStatsOnStartup", int64_t(1));
		set("Output", "Mode", "Advanced");
		set("AdvOut", "RecFilePath", vto::test::makeTempDir("advanced_recordings").toUtf8().constData());
		set("SimpleOutput", "VBitrate", int64_t(4321));
		set("SimpleOutput", "ApplePreset", "speed");
		set("SimpleOutput", "RecRBPrefix", "before");
		set("AdvOut", "FFURL", "rtmp://127.0.0.1/x");
		set("AdvOut", "Track3Name", "Commentary");
		set("AdvOut", "RecSplitFileTime", int64_t(7));
		set("Stream1", "EnableMultitrackVideo", int64_t(1));
		set("Video", "FPSType", int64_t(2));
		set("Video", "ColorFormat", "I444");
		set("Video", "AutoRemux", int64_t(0));
		set("Audio", "PeakMeterType", int64_t(1));
		set("Output", "DelaySec", int64_t(20));
		set("Output", "FilenameFormatting", "kept-%CCYY");
		set("Output", "IPFamily", "IPv4");
	}
	// Global keys, each set apart from its default, the files on disk.
	void prepare()
	{
		config_t *global = rstGlobal();
		config_set_bool(global, "General", "Watermark", false);
		config_set_bool(global, "General", "EnableAutoUpdates", false);
		config_set_bool(global, "General", "ConfirmOnExit", false);
		config_set_string(global, "General", "HotkeyFocusType", "DisableHotkeysInFocus");
		config_set_string(global, "General", "ProcessPriority", "High");
		config_set_bool(global, "General", "AutomaticCollectionSearch", false);
		config_set_double(global, "BasicWindow", "SnapDistance", 3.5);
		config_set_bool(global, "BasicWindow", "ShowSafeAreas", true);
		config_set_int(global, "BasicWindow", "SceneDisplayMethod", 2);
		config_set_int(global, "Accessibility", "ColorPreset", 1);
		config_set_int(global, "Accessibility", "SelectRed", 5);
		config_set_bool(global, "Audio", "LowLatencyAudioBuffering", true);
		config_set_bool(global, "Audio", "DisableAudioDucking", false);
		config_set_string(global, "Video", "Renderer", "OpenGL");
		// The keys have to be on disk before the reset: the last test looks for their absence in
		// the file, which would prove nothing if they had never been written.
		ASSERT_EQ(config_save(global), CONFIG_SUCCESS);

		// Put there so that their absence after the reset shows a removal.
		for (const char *file : {"streamEncoder.json", "recordEncoder.json"})
			vto::test::writeFile(folder + "/" + file, "{\"bitrate\": 1234}");
		hotkey = obs_hotkey_register_frontend("rst.hotkey", "rst hotkey", rst_noop, nullptr);
		// One combination, F6 without modifiers, so obs_hotkey_save gives an array of one entry: a
		// refused reset must leave the count at 1, a completed one at 0.
		obs_key_combination_t f6 = {0, OBS_KEY_F6};
		obs_hotkey_load_bindings(hotkey, &f6, 1);

		audio = obs_source_create("ffmpeg_source", "rst audio", nullptr, nullptr);
		ASSERT_NE(audio.Get(), nullptr);
		// Push-to-mute and push-to-talk are both on, with different delays of 300 and 400
		// milliseconds, so a reset that clears just one of them is noticed.
		obs_source_enable_push_to_mute(audio, true);
		obs_source_set_push_to_mute_delay(audio, 300);
		obs_source_enable_push_to_talk(audio, true);
		obs_source_set_push_to_talk_delay(audio, 400);
		saveProfile();
	}
	// Takes a snapshot of the contents by file name, with global.ini read from its own path and
	// added to the profile's files. Comparing two snapshots catches a changed byte as well as a
	// file that appeared or went.
	std::map<QString, QByteArray> everyFile() const
	{
		std::map<QString, QByteArray> files = profileFiles();
		files[QStringLiteral("global.ini")] = vto::test::readFile(rstGlobalPath());
		return files;
	}
	int questions() const
	{
		int count = 0;
		// The comparison adds 0 or 1, so a list of one question and one critical alert gives 1.
		for (const auto &request : asked)
			count += request.kind == QLatin1String("question");
		return count;
	}
	// Returns the first critical alert or null. The pointer leads into the asked vector, so it
	// holds only until another alert is recorded or the list is cleared.
	const vto::alerts::AlertRequest *critical() const
	{
		for (const auto &request : asked)
			if (request.kind == QLatin1String("critical"))
				return &request;
		return nullptr;
	}

	// Yes by default, so a test that does not touch it goes past the question.
	int answer = int(QDialogButtonBox::Yes);
	std::vector<vto::alerts::AlertRequest> asked;
	obs_hotkey_id hotkey = OBS_INVALID_HOTKEY_ID;
	OBSSourceAutoRelease audio;
	OBSOutputAutoRelease output;
};

TEST_F(ResetTest, AnythingButYesLeavesEverythingAsItWas)
{
	prepare();
	// NoButton is an answer that names no button at all. With both values tried, the reset has to
	// depend on Yes being given and not merely on No being absent.
	for (const int button : {int(QDialogButtonBox::No), int(QDialogButtonBox::NoButton)}) {
		SCOPED_TRACE(button);
		asked.clear();
		answer = button;
		// Taken before the dialog is built, so building and showing it must leave the files alone
		// too.
		const auto before = everyFile();
		auto dialog = makeDialog();
		dialog->show();
		ASSERT_TRUE(dialog->form()->resetButton->isEnabled());
		dialog->form()->resetButton->click();
		ASSERT_TRUE(vto::test::drainEvents());
		// Exactly one alert, so neither a second question nor a refusal follows. The check is
		// fatal because the lines below read the first entry.
		ASSERT_EQ(asked.size(), 1u);
		EXPECT_EQ(asked[0].kind, QStringLiteral("question"));
		EXPECT_EQ(asked[0].title, lookup_text("Confirm"));
		EXPECT_EQ(asked[0].message, lookup_text("Basic.Settings.Reset.Question"));
		EXPECT_EQ(everyFile(), before);
		// The live values are checked besides the files, because a reset made in memory and not
		// yet saved would leave the files equal.
		EXPECT_EQ(config_get_int(profile, "SimpleOutput", "VBitrate"), 4321);
		EXPECT_FALSE(config_get_bool(rstGlobal(), "General", "Watermark"));
		EXPECT_TRUE(obs_source_push_to_mute_enabled(audio));
	}
}

// The refusal names what runs, as the output tip does, instead of the
// virtual camera whatever runs.
TEST_F(ResetTest, WhileAnythingOutputsTheTipsTextIsShownAndNothingChanges)
{
	enum class Runs { Recording, OtherModule };
	const struct {
		Runs runs;
		const char *what;
	} cases[] = {{Runs::Recording, "recording"}, {Runs::OtherModule, "another module's output"}};
	prepare();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		asked.clear();
		QString expected;
		if (c.runs == Runs::Recording) {
			followOutputEventsWhile(window.get());
			window->DeferSaveEnd();
			window->SetScene(scene);
			window->ResetOutputs();
			window->StartRecording();
			// Both the window and the channel store have to know of the recording, and they may
			// learn of it at different moments.
			ASSERT_TRUE(vto::test::waitUntil(
				[&] {
					return window->RecordingActive() &&
					       VTOChannelDataAPI::instance()->isRecording();
				},
				std::chrono::seconds(10)));
			expected = lookup_text("Resolution.InputIsActived");
		} else {
			rst_register_output();
			output = obs_output_create("settings_reset_test_output", "their output", nullptr, nullptr);
			obs_output_set_media(output, obs_get_video(), obs_get_audio());
			ASSERT_TRUE(obs_output_start(output));
			expected = lookup_text("Resolution.OtherPluginOutputActived").arg("their output");
		}
		// Saved and captured with the output already running, so whatever starting it changed is
		// part of the snapshot and is not mistaken for an effect of the reset.
		saveProfile();
		const auto before = everyFile();

		auto dialog = makeDialog();
		dialog->show();
		ASSERT_TRUE(vto::test::drainEvents());
		EXPECT_FALSE(dialog->form()->resetButton->isEnabled());
		// The button is disabled, and click() does nothing on a disabled button, so the slot is
		// called directly to reach the refusal behind it.
		dialog->on_resetButton_clicked();
		EXPECT_EQ(critical(), nullptr) << "posted, not shown inside the click";
		ASSERT_TRUE(vto::test::drainEvents());
		// The question still comes first and is answered with Yes; the refusal follows it.
		EXPECT_EQ(questions(), 1);
		// Looked up again because the same call gave null before the events were drained.
		const vto::alerts::AlertRequest *refusal = critical();
		ASSERT_NE(refusal, nullptr);
		EXPECT_EQ(refusal->title, lookup_text("Alert.Title"));
		EXPECT_EQ(refusal->message, expected);
		EXPECT_NE(refusal->message, lookup_text("Resolution.VirtualCamIsActived"));
		EXPECT_EQ(refusal->buttons, int(QDialogButtonBox::Ok));

		EXPECT_EQ(everyFile(), before);
		EXPECT_EQ(config_get_int(profile, "SimpleOutput", "VBitrate"), 4321);
		EXPECT_FALSE(config_get_bool(rstGlobal(), "General", "Watermark"));
		EXPECT_TRUE(obs_source_push_to_mute_enabled(audio));
		// The live hotkey must still have its F6 binding. obs_hotkey_save returns a new array,
		// which the wrapper releases.
		OBSDataArrayAutoRelease bindings = obs_hotkey_save(hotkey);
		EXPECT_EQ(obs_data_array_count(bindings), 1u);
		dialog.reset();

		// Each case ends its own output, so the next one begins with nothing else running and its
		// expected text names the right cause.
		if (c.runs == Runs::Recording) {
			window->OutputHandler()->horizontalHandler()->StopRecording(true);
			ASSERT_TRUE(vto::test::waitUntil([&] { return !vto_is_output_actived(); },
							 std::chrono::seconds(10)));
		} else {
			obs_output_stop(output);
			ASSERT_TRUE(vto::test::waitUntil([&] { return !obs_output_active(output); },
							 std::chrono::seconds(10)));
			// Drops the reference, so TearDown finds nothing left to stop.
			output = nullptr;
		}
	}
}

TEST_F(ResetTest, YesRemovesTheKeysAndFilesAndLeavesTheDialogUnchanged)
{
	prepare();
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->show();
	// Shows that the dialog loaded the false written by prepare, so the box being checked at the
	// end is the work of the reset.
	ASSERT_FALSE(ui->watermarkCheckBox->isChecked());
	// An edit made before the reset is no edit after it.
	ui->simpleOutputVBitrate->setValue(2500);
	ASSERT_TRUE(dialog->AnyChanged());

	ui->resetButton->click();
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_EQ(questions(), 1);
	EXPECT_EQ(critical(), nullptr);

	// Keys that must have no stored value in basic.ini afterwards. ApplePreset, also written by
	// writeProfile, is not among them because it is expected to survive and is checked further
	// down.
	const RstKey profileKeys[] = {
		{"General", "OpenStatsOnStartup"},
		{"Output", "Mode"},
		{"SimpleOutput", "VBitrate"},
		{"SimpleOutput", "RecRBPrefix"},
		{"AdvOut", "FFURL"},
		{"AdvOut", "Track3Name"},
		{"AdvOut", "RecSplitFileTime"},
		{"Stream1", "EnableMultitrackVideo"},
		{"Video", "FPSType"},
		{"Video", "ColorFormat"},
		{"Video", "AutoRemux"},
		{"Audio", "PeakMeterType"},
		{"Output", "DelaySec"},
		{"Output", "FilenameFormatting"},
		{"Output", "IPFamily"},
		{"AdvOut", "RecFilePath"},
	};
	// The same for global.ini. Watermark and SceneDisplayMethod are missing from the list because
	// both have their value checked after the reset.
	const RstKey globalKeys[] = {
		{"General", "EnableAutoUpdates"},         {"General", "ConfirmOnExit"},
		{"General", "HotkeyFocusType"},           {"General", "ProcessPriority"},
		{"General", "AutomaticCollectionSearch"}, {"BasicWindow", "SnapDistance"},
		{"BasicWindow", "ShowSafeAreas"},         {"Accessibility", "ColorPreset"},
		{"Accessibility", "SelectRed"},           {"Audio", "LowLatencyAudioBuffering"},
		{"Audio", "DisableAudioDucking"},         {"Video", "Renderer"},
	};
	// The key lists differ in length, so each path carries a pointer to its list and the number of
	// entries.
	const struct {
		QString path;
		const RstKey *keys;
		size_t count;
	} files[] = {{folder + "/basic.ini", profileKeys, std::size(profileKeys)},
		     {rstGlobalPath(), globalKeys, std::size(globalKeys)}};
	for (const auto &file : files) {
		ConfigFile read;
		// Opened afresh from disk, apart from the live configuration. Opening only an existing
		// file matters: a new, empty one would pass each of the checks for absent keys.
		ASSERT_EQ(read.Open(file.path.toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
		// Asks whether a value is stored, not what it reads as; a key written back with its
		// default would look the same to a getter but fails here.
		for (size_t i = 0; i < file.count; ++i)
			EXPECT_FALSE(config_has_user_value(read, file.keys[i].section, file.keys[i].key))
				<< file.path.toStdString() << ": " << file.keys[i].section << "/" << file.keys[i].key;
	}
	{
		ConfigFile global;
		ASSERT_EQ(global.Open(rstGlobalPath().toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
		// The reset stores this key instead of removing it: prepare wrote false, and the file must
		// now hold true.
		EXPECT_TRUE(config_has_user_value(global, "General", "Watermark"));
		EXPECT_TRUE(config_get_bool(global, "General", "Watermark"));
		// Removed, then stored again by the main window as the default it
		// applies for a collection of one scene.
		EXPECT_EQ(config_get_int(global, "BasicWindow", "SceneDisplayMethod"), 0);
		ConfigFile basic;
		ASSERT_EQ(basic.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING),
			  CONFIG_SUCCESS);
		// Still the value from writeProfile, so the reset removes chosen keys and does not empty
		// the profile.
		EXPECT_STREQ(config_get_string(basic, "SimpleOutput", "ApplePreset"), "speed");
		// The replay buffer's binding is expected as Alt+R in two forms, the JSON that libobs
		// bindings use and the readable text under Others, and the two have to agree.
		EXPECT_STREQ(config_get_string(basic, "Hotkeys", "ReplayBuffer"),
			     "{\"ReplayBuffer.Save\":[{\"alt\":true,\"key\":\"OBS_KEY_R\"}]}");
		EXPECT_STREQ(config_get_string(basic, "Others", "Hotkeys.ReplayBuffer"), "Alt+R");
		// The front end's own hotkey, written without its binding.
		OBSDataAutoRelease saved = obs_data_create_from_json(config_get_string(basic, "Hotkeys", "rst.hotkey"));
		// Text that is not valid JSON gives null, so this is settled before the bindings are read
		// from it.
		ASSERT_NE(saved.Get(), nullptr);
		OBSDataArrayAutoRelease savedBindings = obs_data_get_array(saved, "bindings");
		EXPECT_EQ(obs_data_array_count(savedBindings), 0u);
	}
	for (const char *file : {"streamEncoder.json", "recordEncoder.json"})
		EXPECT_FALSE(QFile::exists(folder + "/" + file)) << file;
	// The file was checked above; this looks at the hotkey and the source as they are in libobs
	// now, with the delays of 300 and 400 back at 0.
	OBSDataArrayAutoRelease bindings = obs_hotkey_save(hotkey);
	EXPECT_EQ(obs_data_array_count(bindings), 0u);
	EXPECT_FALSE(obs_source_push_to_mute_enabled(audio));
	EXPECT_EQ(obs_source_get_push_to_mute_delay(audio), 0u);
	EXPECT_FALSE(obs_source_push_to_talk_enabled(audio));
	EXPECT_EQ(obs_source_get_push_to_talk_delay(audio), 0u);

	// The pages show the defaults, unmarked, with the audio encoders
	// written back at once.
	EXPECT_TRUE(ui->watermarkCheckBox->isChecked());
	EXPECT_EQ(ui->colorPreset->currentIndex(), 0);
	// The earlier edit to 2500 could leave three traces, namely the dialog's changed state, an
	// enabled Apply button and the mark on the control, and all three must be gone.
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
	EXPECT_FALSE(ui->simpleOutputVBitrate->property("changed").toBool());
	// With no current item the index is -1 and the data reads as an empty string, which would
	// equal a missing configuration value, so a real selection is required first.
	ASSERT_GE(ui->simpleOutStrAEncoder->currentIndex(), 0);
	EXPECT_EQ(QString::fromUtf8(config_get_string(profile, "SimpleOutput", "StreamAudioEncoder")),
		  ui->simpleOutStrAEncoder->currentData().toString());
	ASSERT_GE(ui->advOutAEncoder->currentIndex(), 0);
	EXPECT_EQ(QString::fromUtf8(config_get_string(profile, "AdvOut", "AudioEncoder")),
		  ui->advOutAEncoder->currentData().toString());
	// A default would satisfy the comparison above; this shows that the encoder was really stored.
	EXPECT_TRUE(config_has_user_value(profile, "AdvOut", "AudioEncoder"));
}

} // namespace core_reset_test
