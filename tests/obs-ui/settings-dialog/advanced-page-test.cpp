// The Advanced and Accessibility pages over a real main window and libobs:
// what the loader makes of stored values (gone devices and addresses,
// unknown priorities and renderers), the stream delay's memory estimate,
// what a save writes, the file-name field and the accessibility colours.

#include "settings-dialog-fixture.hpp"

#include "config-paths.hpp"
#include "locale.hpp"
#include "main/VTOCompleter.h"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOColorDialogView.h>

#include <gtest/gtest.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

#include <string>
#include <vector>

namespace advanced_page_test {

using settings_dialog_test::SettingsDialogTest;

// Builds the settings dialog over a real main window, feeds it stored values, and compares the
// widgets, the change marks and the configuration a save leaves. Values have to be stored before
// makeAdvancedDialog(), since the dialog loads them while it is being built. Global values go
// through setGlobal() or forgetGlobal(), which note the key so that TearDown can remove it from
// the configuration the cases share. AdvReadBack opens a saved file again, which tells a value
// really written from one that is only held in memory or comes from a default.
config_t *advGlobal()
{
	return settings_dialog_test::settingsApp().GlobalConfig();
}

std::string advText(const QString &text)
{
	return text.toStdString();
}

// Returns the rows' data in list order, so one comparison covers the entries, their order and any
// extra row.
std::vector<std::string> advItemData(QComboBox *combo)
{
	std::vector<std::string> data;
	for (int i = 0; i < combo->count(); i++)
		data.push_back(combo->itemData(i).toString().toStdString());
	return data;
}

// The INI file as written, opened afresh.
struct AdvReadBack {
	// gtest's ASSERT macros return from a void function and cannot be used in a constructor, hence
	// EXPECT.
	explicit AdvReadBack(const std::string &path)
	{
		EXPECT_EQ(file.Open(path.c_str(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS) << path;
	}
	// No defaults are registered on this fresh handle, so an absent key reads as 0 or false
	// through num() and flag(). Only has() tells an absent key from a stored zero.
	bool has(const char *section, const char *key) { return config_has_user_value(file, section, key); }
	std::string str(const char *section, const char *key)
	{
		const char *value = config_get_string(file, section, key);
		// An absent key gives a null pointer, from which no std::string may be built; the
		// placeholder makes the comparison fail with a readable text.
		return value ? value : "(null)";
	}
	int64_t num(const char *section, const char *key) { return config_get_int(file, section, key); }
	bool flag(const char *section, const char *key) { return config_get_bool(file, section, key); }
	ConfigFile file;
};

std::string advGlobalPath()
{
	char path[512];
	EXPECT_GT(get_config_path(path, sizeof(path), "VeltoCast/global.ini"), 0);
	return path;
}

// Adds three things to the base dialog fixture: a small locale of known texts, a record of the
// global keys a case touched, and a monitoring list where the form has none.
class AdvancedPageDialogTest : public SettingsDialogTest {
protected:
	void writeProfile() override
	{
		// Texts with their numbers in, so the estimate and the remux remark
		// show what was filled in.
		OBSApp &app = settings_dialog_test::settingsApp();
		const QString root = vto::test::makeTempDir("advanced_texts");
		QDir().mkpath(root + "/bin/64bit");
		QDir().mkpath(root + "/data/velto-studio/locale");
		// The doubled backslash puts a backslash and an n into the file, which is the INI escape
		// for a line break. The file-name case relies on it to get two completer words from this
		// one text.
		vto::test::writeFile(root + "/data/velto-studio/locale/en-US.ini",
				     "Basic.Settings.Advanced.StreamDelay.MemoryUsage=\"About %1 MB\"\n"
				     "Basic.Settings.Advanced.AutoRemux=\"Remux to %1\"\n"
				     "Basic.Settings.Advanced.AutoRemux.MP4=\"(as mkv)\"\n"
				     "FilenameFormatting.completer=\"%CCYY-%MM-%DD\\n%hh-%mm-%ss\"\n"
				     "FilenameFormatting.TT.Percent=\"A percent sign\"\n"
				     "Basic.Settings.Advanced.General.ProcessPriority.Normal=\"Normal priority\"\n");
		// The texts are found relative to the application's folder, so the override has to be in
		// place while InitLocale() reads them. It is lifted right after, so that later lookups use
		// the real folder again.
		vto_set_app_dir_override(root + "/bin/64bit");
		app.InitLocale();
		vto_set_app_dir_override(QString());
	}

	// Cases that loop note the same key several times; removing a value that is already gone does
	// no harm.
	void TearDown() override
	{
		// The global configuration outlives the case in memory.
		for (const auto &[section, key] : globalKeys)
			config_remove_value(advGlobal(), section, key);
		SettingsDialogTest::TearDown();
	}

	void setGlobal(const char *section, const char *key, const char *value)
	{
		config_set_string(advGlobal(), section, key, value);
		globalKeys.emplace_back(section, key);
	}
	// A literal 0 would be ambiguous between this overload and the pointer one, so a zero has to
	// be passed as int64_t(0).
	void setGlobal(const char *section, const char *key, int64_t value)
	{
		config_set_int(advGlobal(), section, key, value);
		globalKeys.emplace_back(section, key);
	}
	// Makes the dialog see the default of the key. The key is noted as well, because a save in the
	// case may write it again.
	void forgetGlobal(const char *section, const char *key)
	{
		config_remove_value(advGlobal(), section, key);
		globalKeys.emplace_back(section, key);
	}

	// The dialog, with the Audio page's monitoring list added when the form
	// does not have it (yet): the loader fills and reads it by name.
	std::unique_ptr<OBSBasicSettings> makeAdvancedDialog()
	{
		// The dialog has loaded once when makeDialog() returns, so a list added afterwards needs a
		// second load of its own.
		auto dialog = makeDialog();
		if (!monitoringList(*dialog) && obs_audio_monitoring_available()) {
			auto *combo = new QComboBox(dialog->form()->audioPage);
			combo->setObjectName(QStringLiteral("monitoringDevice"));
			connect_tracked(*dialog, combo);
			// Filling the list fires currentIndexChanged; with the loading flag up this does not
			// count as an edit, and the cases can expect advancedChanged to start as false.
			dialog->loading = true;
			// The entries go in first, because the stored device is then looked up among them.
			dialog->LoadMonitoringDevices();
			dialog->LoadAdvancedSettings();
			dialog->loading = false;
		}
		return dialog;
	}

	// Gives null where the form has no such list and the engine offers no audio monitoring, so
	// callers test the result before they use it.
	static QComboBox *monitoringList(OBSBasicSettings &dialog)
	{
		return dialog.content()->findChild<QComboBox *>(QStringLiteral("monitoringDevice"));
	}

	// As the dialog hooks the form's own list.
	static void connect_tracked(OBSBasicSettings &dialog, QComboBox *combo)
	{
		QObject::connect(combo, &QComboBox::currentIndexChanged, &dialog, &OBSBasicSettings::AdvancedChanged);
		// The control starts as untouched; a real change marks it through this property and
		// through the dialog's own flag.
		combo->setProperty("changed", false);
	}

	// Also false for a row that does not exist or a model of another kind, so a check for a greyed
	// row should first establish that the row is there.
	static bool itemEnabled(QComboBox *combo, int index)
	{
		auto *model = qobject_cast<QStandardItemModel *>(combo->model());
		return model && model->item(index) && model->item(index)->isEnabled();
	}

	// Holds the pointers as given, without copies, so section and key must outlive the case.
	// String literals do.
	std::vector<std::pair<const char *, const char *>> globalKeys;
};

// A stored device or address that is no longer offered stays selected as a greyed first row. A
// priority or renderer that is unknown is not kept in that way: the priority falls back to Normal,
// the renderer to the single entry.
TEST_F(AdvancedPageDialogTest, LoaderShowsStoredValuesAndGreysGoneOnesFirst)
{
	struct Case {
		const char *what;
		const char *monitorId;
		const char *bindIp;
		const char *priority;
		const char *renderer;
		// Expected.
		bool goneMonitor;
		bool goneBind;
		const char *priorityShown;
	};
	// The gone address is taken from a block reserved for documentation, so a machine running the
	// tests should not own it.
	const Case cases[] = {
		{"gone device and address, unknown priority and renderer", "alsa_output.gone-headset", "203.0.113.77",
		 "Realtime", "Direct3D 11", true, true, "Normal"},
		{"everything still offered", "default", "default", "BelowNormal", "OpenGL", false, false,
		 "BelowNormal"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		set("Audio", "MonitoringDeviceName", "Old headset");
		set("Audio", "MonitoringDeviceId", c.monitorId);
		set("Output", "BindIP", c.bindIp);
		set("Output", "DelaySec", 20);
		set("Output", "DelayEnable", int64_t(0));
		set("SimpleOutput", "VBitrate", 5872);
		set("SimpleOutput", "ABitrate", 128);
		set("Video", "ColorFormat", "I444");
		set("Video", "SdrWhiteLevel", 200);
		setGlobal("General", "ProcessPriority", c.priority);
		setGlobal("Video", "Renderer", c.renderer);
		setGlobal("General", "HotkeyFocusType", "DisableHotkeysOutOfFocus");

		auto dialog = makeAdvancedDialog();
		Ui::OBSBasicSettings *ui = dialog->form();

		// Without audio monitoring there is no list, and this part is skipped rather than failed.
		if (QComboBox *monitor = monitoringList(*dialog)) {
			if (c.goneMonitor) {
				EXPECT_EQ(advText(monitor->itemText(0)), "Old headset");
				EXPECT_EQ(advText(monitor->itemData(0).toString()), c.monitorId);
				EXPECT_EQ(monitor->currentIndex(), 0);
				auto *model = qobject_cast<QStandardItemModel *>(monitor->model());
				ASSERT_NE(model, nullptr);
				// With no flags at all the row can neither be enabled nor selected from the list:
				// the user can move away from it but not back.
				EXPECT_EQ(model->item(0)->flags(), Qt::NoItemFlags);
				// The inserted row pushes the regular entries down by one, so the default device
				// moves from row 0 to row 1.
				EXPECT_EQ(advText(monitor->itemData(1).toString()), "default");
			} else {
				EXPECT_EQ(advText(monitor->currentData().toString()), "default");
				EXPECT_TRUE(itemEnabled(monitor, monitor->currentIndex()));
				// The match is by id. The stored name is outdated, but since its id is still
				// offered, no extra row appears under the old name.
				EXPECT_EQ(monitor->findText(QStringLiteral("Old headset")), -1);
			}
		}

		if (c.goneBind) {
			EXPECT_EQ(advText(ui->bindToIP->itemText(0)), c.bindIp);
			EXPECT_EQ(advText(ui->bindToIP->itemData(0).toString()), c.bindIp);
			EXPECT_EQ(ui->bindToIP->currentIndex(), 0);
			EXPECT_FALSE(itemEnabled(ui->bindToIP, 0));
		} else {
			EXPECT_EQ(advText(ui->bindToIP->currentData().toString()), c.bindIp);
			EXPECT_TRUE(itemEnabled(ui->bindToIP, ui->bindToIP->currentIndex()));
		}

		EXPECT_EQ(advText(ui->processPriority->currentData().toString()), c.priorityShown);
		EXPECT_EQ(advItemData(ui->processPriority),
			  (std::vector<std::string>{"High", "AboveNormal", "Normal", "BelowNormal", "Idle"}));
		EXPECT_EQ(advText(ui->processPriority->itemText(2)), "Normal priority");

		// One renderer here, whatever global.ini names; no adapter row.
		ASSERT_EQ(ui->renderer->count(), 1);
		EXPECT_EQ(advText(ui->renderer->currentText()), "OpenGL");
		EXPECT_EQ(ui->adapter, nullptr);
		EXPECT_EQ(ui->adapterLabel, nullptr);
		EXPECT_EQ(ui->disableOSXVSync, nullptr);
		EXPECT_EQ(ui->resetOSXVSync, nullptr);

		EXPECT_EQ(advItemData(ui->colorFormat),
			  (std::vector<std::string>{"NV12", "I420", "I444", "P010", "I010", "RGB"}));
		EXPECT_EQ(advText(ui->colorFormat->currentData().toString()), "I444");
		EXPECT_EQ(advItemData(ui->colorSpace),
			  (std::vector<std::string>{"sRGB", "709", "601", "2100PQ", "2100HLG"}));
		EXPECT_EQ(advItemData(ui->colorRange), (std::vector<std::string>{"Partial", "Full"}));
		EXPECT_EQ(ui->sdrWhiteLevel->value(), 200);
		EXPECT_EQ(advText(ui->hotkeyFocusType->currentData().toString()), "DisableHotkeysOutOfFocus");

		// (5872 + 128) kb/s held 20 s: 15 MB.
		EXPECT_EQ(ui->streamDelaySec->value(), 20);
		EXPECT_EQ(advText(ui->streamDelayInfo->text()), "About 15 MB");
		EXPECT_FALSE(ui->streamDelayEnable->isChecked());
		// The delay is stored as switched off, so its controls are greyed although they still show
		// the stored seconds and the estimate.
		for (QWidget *w :
		     {static_cast<QWidget *>(ui->streamDelaySec), static_cast<QWidget *>(ui->label_56),
		      static_cast<QWidget *>(ui->streamDelayInfo), static_cast<QWidget *>(ui->streamDelayPreserve)})
			EXPECT_FALSE(w->isEnabled()) << advText(w->objectName());

		EXPECT_EQ(ui->streamDelayEnable->accessibleName(), lookup_text("Basic.Settings.Advanced.StreamDelay"));
		EXPECT_EQ(ui->reconnectEnable->accessibleName(), lookup_text("Basic.Settings.Output.Reconnect"));

		// Loading marks nothing; a second load lists every entry once.
		EXPECT_FALSE(dialog->advancedChanged);
		EXPECT_FALSE(dialog->applyButton()->isEnabled());
		// The number of addresses and devices depends on the machine, so the first load's counts
		// serve as the expectation for the second.
		const int bindCount = ui->bindToIP->count();
		const int monitorCount = monitoringList(*dialog) ? monitoringList(*dialog)->count() : 0;
		dialog->LoadSettings(false);
		EXPECT_EQ(ui->renderer->count(), 1);
		EXPECT_EQ(ui->bindToIP->count(), bindCount);
		if (QComboBox *monitor = monitoringList(*dialog)) {
			EXPECT_EQ(monitor->count(), monitorCount);
		}
		EXPECT_FALSE(dialog->advancedChanged);
	}
}

// Ignores the frames: being registered is enough to make the engine's video count as active.
void advFrameSink(void *, video_data *) {}

// While the engine's video runs, its pipeline and the network options
// cannot change; idle, they can.
TEST_F(AdvancedPageDialogTest, ActiveVideoLocksThePipelineAndTheNetwork)
{
	{
		// The inner scope closes this dialog before video becomes active, so the two states never
		// share a dialog.
		auto idle = makeAdvancedDialog();
		EXPECT_TRUE(idle->form()->advancedVideoContainer->isEnabled());
		EXPECT_TRUE(idle->form()->advNetworkGroupBox->isEnabled());
	}
	video_scale_info conversion = {};
	conversion.format = VIDEO_FORMAT_NV12;
	conversion.width = kCx;
	conversion.height = kCy;
	obs_add_raw_video_callback(&conversion, advFrameSink, nullptr);
	ASSERT_TRUE(obs_video_active());
	// The dialog reads the video state while it is built, so the callback can be removed at once
	// and the widgets still show the locked state.
	auto dialog = makeAdvancedDialog();
	obs_remove_raw_video_callback(advFrameSink, nullptr);

	Ui::OBSBasicSettings *ui = dialog->form();
	// isEnabled() is also false when a parent is disabled, so these checks hold whether a control
	// or its whole group was locked.
	for (QWidget *w : {static_cast<QWidget *>(ui->renderer), static_cast<QWidget *>(ui->colorFormat),
			   static_cast<QWidget *>(ui->colorSpace), static_cast<QWidget *>(ui->colorRange),
			   static_cast<QWidget *>(ui->sdrWhiteLevel), static_cast<QWidget *>(ui->hdrNominalPeakLevel),
			   static_cast<QWidget *>(ui->bindToIP), static_cast<QWidget *>(ui->ipFamily),
			   static_cast<QWidget *>(ui->enableNewSocketLoop)})
		EXPECT_FALSE(w->isEnabled()) << advText(w->objectName());
	// Controls on the same page that do not touch the running pipeline have to stay usable.
	for (QWidget *w : {static_cast<QWidget *>(ui->streamDelayEnable), static_cast<QWidget *>(ui->processPriority),
			   static_cast<QWidget *>(ui->filenameFormatting)})
		EXPECT_TRUE(w->isEnabled()) << advText(w->objectName());
}

// Debian's libobs 29 RTMP output offers no IP family: its row would be an
// empty box to choose nothing from. A stored family stays stored.
TEST_F(AdvancedPageDialogTest, TheIpFamilyRowShowsOnlyWhatTheEngineOffers)
{
	// The expectation is asked of the engine at run time, so the case holds both for a libobs that
	// offers families and for one that offers none.
	obs_properties_t *props = obs_get_output_properties("rtmp_output");
	obs_property_t *families = props ? obs_properties_get(props, "ip_family") : nullptr;
	const bool offered = families && obs_property_list_item_count(families) > 0;
	obs_properties_destroy(props);

	set("Output", "IPFamily", "IPv4");
	auto dialog = makeAdvancedDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// The dialog is never shown, so isVisible() would be false for everything; isHidden() tells
	// whether the row itself was hidden.
	ASSERT_FALSE(ui->bindToIP->isHidden()) << "an RTMP service shows the network rows";
	EXPECT_EQ(!ui->ipFamily->isHidden(), offered);
	EXPECT_EQ(!ui->ipFamilyLabel->isHidden(), offered);
	if (offered) {
		EXPECT_GT(ui->ipFamily->count(), 0);
	}
	dialog->saveSettings();
	EXPECT_STREQ(config_get_string(profile, "Output", "IPFamily"), "IPv4");
}

TEST_F(AdvancedPageDialogTest, DelayEstimateFollowsBitrateAndSeconds)
{
	auto dialog = makeAdvancedDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// Index 0 is the simple output mode, which makes the estimate use the two simple bit rates set
	// and read here.
	ui->outputMode->setCurrentIndex(0);
	struct Case {
		int video;
		int seconds;
		const char *shown;
	};
	// The audio bit rate is whatever the form selected. Taking it off the video value keeps the
	// sum fixed: with 160 kb/s of audio, the first case sets 5840 kb/s of video for a total of
	// 6000.
	const int audio = ui->simpleOutputABitrate->currentText().toInt();
	ASSERT_GT(audio, 0);
	const Case cases[] = {
		{6000 - audio, 20, "About 15 MB"},
		{6000 - audio, 1800, "About 1350 MB"},
		// 7999 kb over one second is still under a megabyte.
		{7999 - audio, 1, "About 0 MB"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.shown);
		ui->simpleOutputVBitrate->setValue(c.video);
		ui->streamDelaySec->setValue(c.seconds);
		EXPECT_EQ(advText(ui->streamDelayInfo->text()), c.shown);
	}
	// 6000 kb/s over 20 s is 120000 kb, and at 8000 kb to the megabyte that makes 15. The 1800 s
	// case gives 1350 in the same way.
	EXPECT_EQ(advText(OBSBasicSettings::MakeMemorySizeString(6000, 20)), "About 15 MB");
}

// In advanced mode the stream encoder's own bit rate and the streamed
// track's audio bit rate count; a track number out of range adds no audio.
TEST_F(AdvancedPageDialogTest, AdvancedModeEstimateUsesTheEncoderAndTheStreamedTrack)
{
	OBSDataAutoRelease defaults = obs_encoder_defaults("obs_x264");
	ASSERT_NE(defaults.Get(), nullptr);
	// No encoder settings are stored, so the estimate has to come from the encoder's defaults.
	// They are read here, as a fixed number could differ between libobs builds.
	const int video = int(obs_data_get_int(defaults, "bitrate"));
	ASSERT_GT(video, 0);
	struct Case {
		int64_t track;
		bool audioCounts;
	};
	// libobs mixes six audio tracks, so 2 is valid and 7 is not.
	const Case cases[] = {{2, true}, {7, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.track);
		set("Output", "Mode", "Advanced");
		set("AdvOut", "TrackIndex", c.track);
		auto dialog = makeAdvancedDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		ASSERT_EQ(ui->outputMode->currentIndex(), 1);
		// findText() gives -1 when 96 is not offered, which would clear the selection; the
		// assertion below catches that.
		ui->advOutTrack2Bitrate->setCurrentIndex(ui->advOutTrack2Bitrate->findText(QStringLiteral("96")));
		ASSERT_EQ(ui->advOutTrack2Bitrate->currentText(), QStringLiteral("96"));
		// A long delay makes the audio part visible after the integer division: 96 kb/s over 1000
		// s adds 12 MB. With 2500 kb/s of video the texts would say 324 MB with audio and 312 MB
		// without.
		ui->streamDelaySec->setValue(1000);
		const int kbps = video + (c.audioCounts ? 96 : 0);
		EXPECT_EQ(advText(ui->streamDelayInfo->text()), "About " + std::to_string(kbps * 1000 / 8000) + " MB");
	}
}

TEST_F(AdvancedPageDialogTest, SaveWritesChangedKeysAndThoseWrittenAlways)
{
	set("Audio", "MonitoringDeviceName", "Old headset");
	set("Audio", "MonitoringDeviceId", "alsa_output.gone-headset");
	saveProfile();
	// The global keys are cleared first, so a value found in the file afterwards was put there by
	// this save.
	forgetGlobal("General", "ProcessPriority");
	forgetGlobal("General", "BrowserHWAccel");
	forgetGlobal("General", "ConfirmOnExit");
	forgetGlobal("Video", "Renderer");
	forgetGlobal("General", "HotkeyFocusType");

	auto dialog = makeAdvancedDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// As the main window starts with the stored device.
	ASSERT_TRUE(obs_set_audio_monitoring_device("Old headset", "alsa_output.gone-headset"));

	// What the user touches.
	ui->streamDelayEnable->setChecked(true);
	ui->streamDelaySec->setValue(45);
	ui->filenameFormatting->setText(QStringLiteral("%CCYY %hh"));
	ui->colorFormat->setCurrentIndex(ui->colorFormat->findData(QStringLiteral("P010")));
	ui->hotkeyFocusType->setCurrentIndex(ui->hotkeyFocusType->findData(QStringLiteral("DisableHotkeysInFocus")));
	// Toggled rather than set, so it is a real change whatever the default is.
	ui->confirmOnExit->setChecked(!ui->confirmOnExit->isChecked());
	ui->enableNewSocketLoop->setChecked(true);
	ui->enableLowLatencyMode->setChecked(true);
	QComboBox *monitor = monitoringList(*dialog);
	if (monitor)
		monitor->setCurrentIndex(monitor->findData(QStringLiteral("default")));
	ASSERT_TRUE(dialog->advancedChanged);
	EXPECT_TRUE(dialog->applyButton()->isEnabled());
	// setChecked() works on a disabled box too, so this check is needed to show that a user could
	// have ticked it.
	EXPECT_TRUE(ui->enableLowLatencyMode->isEnabled());

	// The page is saved into the open configurations first. Both are then written to disk, because
	// AdvReadBack sees nothing but the files.
	dialog->saveAdvancedSettings();
	saveProfile();
	ASSERT_EQ(config_save(advGlobal()), CONFIG_SUCCESS);

	AdvReadBack profileFile((window->profileFolder() + "/basic.ini").toStdString());
	EXPECT_TRUE(profileFile.flag("Output", "DelayEnable"));
	EXPECT_EQ(profileFile.num("Output", "DelaySec"), 45);
	EXPECT_EQ(profileFile.str("Output", "FilenameFormatting"), "%CCYY %hh");
	EXPECT_EQ(profileFile.str("Video", "ColorFormat"), "P010");
	EXPECT_TRUE(profileFile.flag("Output", "NewSocketLoopEnable"));
	EXPECT_TRUE(profileFile.flag("Output", "LowLatencyEnable"));
	// Untouched controls write nothing.
	for (const auto &[section, key] :
	     std::vector<std::pair<const char *, const char *>>{{"Output", "DelayPreserve"},
								{"Output", "Reconnect"},
								{"Output", "RetryDelay"},
								{"Output", "MaxRetries"},
								{"Output", "BindIP"},
								{"Output", "IPFamily"},
								{"Output", "OverwriteIfExists"},
								{"Output", "DynamicBitrate"},
								{"Video", "ColorSpace"},
								{"Video", "ColorRange"},
								{"Video", "SdrWhiteLevel"},
								{"Video", "HdrNominalPeakLevel"},
								{"Video", "AutoRemux"},
								{"SimpleOutput", "RecRBPrefix"},
								{"SimpleOutput", "RecRBSuffix"}})
		EXPECT_FALSE(profileFile.has(section, key)) << section << "/" << key;

	if (monitor) {
		EXPECT_EQ(profileFile.str("Audio", "MonitoringDeviceId"), "default");
		// The name has to change together with the id, or the old headset's name would stay beside
		// the new device.
		EXPECT_EQ(profileFile.str("Audio", "MonitoringDeviceName"), advText(monitor->currentText()));
		// The engine follows the new device at once.
		const char *name = nullptr;
		const char *id = nullptr;
		// The two pointers refer to strings owned by libobs: they are read here and must not be
		// freed.
		obs_get_audio_monitoring_device(&name, &id);
		EXPECT_STREQ(id, "default");
	}

	AdvReadBack globalFile(advGlobalPath());
	EXPECT_EQ(globalFile.str("General", "HotkeyFocusType"), "DisableHotkeysInFocus");
	EXPECT_EQ(globalFile.flag("General", "ConfirmOnExit"), ui->confirmOnExit->isChecked());
	// Written on every save of the page, changed or not.
	EXPECT_EQ(globalFile.str("General", "ProcessPriority"), advText(ui->processPriority->currentData().toString()));
	// The key was removed above and its box was never touched, so its presence shows that the save
	// does not depend on a change mark.
	EXPECT_TRUE(globalFile.has("General", "BrowserHWAccel"));
	EXPECT_EQ(globalFile.flag("General", "BrowserHWAccel"), ui->browserHWAccel->isChecked());
	// The renderer global.ini named by default is rewritten as the one used.
	EXPECT_EQ(globalFile.str("Video", "Renderer"), "OpenGL");
}

TEST_F(AdvancedPageDialogTest, FilenameFieldDropsRefusedCharactersAndOffersSpecifiers)
{
	auto dialog = makeAdvancedDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	QLineEdit *field = ui->filenameFormatting;

	struct Case {
		const char *typed;
		const char *kept;
	};
	// One text mixes kept and refused characters, one passes whole with its percent signs, hyphen
	// and space, and one has nothing left.
	const Case cases[] = {
		{"a<b>c:d\"e|f?g*h", "abcdefgh"},
		{"%CCYY-%MM %hh", "%CCYY-%MM %hh"},
		{"<>:\"|?*", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.typed);
		field->clear();
		field->setFocus();
		// Sent as single key presses, so the field handles each character as it would from a
		// keyboard: a refused one drops out and typing goes on behind the kept ones.
		QTest::keyClicks(field, QString::fromUtf8(c.typed));
		EXPECT_EQ(advText(field->text()), c.kept);
	}
	EXPECT_TRUE(dialog->advancedChanged);

	VTOCompleter *completer = VTOCompleter::attached(field);
	ASSERT_NE(completer, nullptr);
	EXPECT_EQ(completer->words(), (QStringList{QStringLiteral("%CCYY-%MM-%DD"), QStringLiteral("%hh-%mm-%ss")}));
	const QString tip = field->toolTip();
	EXPECT_TRUE(tip.startsWith(QStringLiteral("<table>")));
	EXPECT_TRUE(tip.endsWith(QStringLiteral("</table>")));
	// One row per specifier, so adding or dropping one in the tooltip has to change this count.
	EXPECT_EQ(tip.count(QStringLiteral("<tr>")), 28);
	EXPECT_TRUE(tip.contains(QStringLiteral("<tr><th align='left'>%%</th><td>A percent sign</td></tr>")));
	// The fixture's locale gives a description for the percent sign alone, so this row is checked
	// by its heading.
	EXPECT_TRUE(tip.contains(QStringLiteral("<th align='left'>%VF</th>")));

	// A picked word arrives without the field's signals and still counts.
	dialog->ClearChanged();
	// The field's own mark is reset along with the dialog's, so both marks seen below come from
	// the pick and not from the typing above.
	field->setProperty("changed", false);
	completer->pick(QStringLiteral("%hh-%mm-%ss"));
	EXPECT_EQ(advText(field->text()), "%hh-%mm-%ss");
	EXPECT_TRUE(dialog->advancedChanged);
	EXPECT_TRUE(field->property("changed").toBool());
	EXPECT_TRUE(dialog->applyButton()->isEnabled());
}

TEST_F(AdvancedPageDialogTest, RemuxBoxNamesTheRemarkForMp4AndMovOnly)
{
	auto dialog = makeAdvancedDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// The format list used below belongs to the advanced output mode, index 1, so that mode has to
	// be active for it to decide the text.
	ui->outputMode->setCurrentIndex(1);
	struct Case {
		const char *format;
		const char *text;
	};
	// mkv stands between the two others to show that the remark goes away again and then comes
	// back.
	const Case cases[] = {
		{"mp4", "Remux to mp4 (as mkv)"}, {"mkv", "Remux to mp4"}, {"mov", "Remux to mp4 (as mkv)"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.format);
		const int index = ui->advOutRecFormat->findData(QString::fromLatin1(c.format));
		// findData() gives -1 for a format that is not offered, and selecting -1 would leave the
		// list without a choice.
		ASSERT_GE(index, 0);
		ui->advOutRecFormat->setCurrentIndex(index);
		dialog->AdvOutRecCheckWarnings();
		EXPECT_EQ(advText(ui->autoRemux->text()), c.text);
	}
}

TEST_F(AdvancedPageDialogTest, AccessibilityColoursRoundTrip)
{
	struct Case {
		const char *what;
		int64_t preset;
		int selectedIndex;
		// Swatch texts of slots 1 and 2 after loading.
		const char *first;
		const char *second;
	};
	// Custom is stored as 99 but sits in row 2. The values 5 and -1 land on the same row, yet the
	// stored SelectRed is not taken for them: the first swatch keeps #ecfc35.
	const Case cases[] = {
		// Custom: the stored colour, and the held default where none is stored.
		{"custom", 99, 2, "#563412", "#c34151"},
		{"colour-blind", 1, 1, "#f94933", "#c956ff"},
		// Not a preset of the list: Custom shown, the held colours kept.
		{"unknown", 5, 2, "#ecfc35", "#c34151"},
		{"negative", -1, 2, "#ecfc35", "#c34151"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		setGlobal("Accessibility", "ColorPreset", c.preset);
		setGlobal("Accessibility", "OverrideColors", int64_t(1));
		// The lowest byte is red: 0x123456 has red 0x56, green 0x34 and blue 0x12, shown as
		// #563412 when the preset is Custom.
		setGlobal("Accessibility", "SelectRed", 0x123456);
		// With no stored value the second slot has to fall back to the colour the dialog already
		// holds.
		forgetGlobal("Accessibility", "SelectGreen");

		auto dialog = makeAdvancedDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		EXPECT_EQ(ui->colorPreset->currentIndex(), c.selectedIndex);
		EXPECT_TRUE(ui->colorCheckBox->isChecked());
		EXPECT_TRUE(ui->colorsGroupBox->isEnabled());
		EXPECT_EQ(advText(ui->color1->text()), c.first);
		EXPECT_EQ(advText(ui->color2->text()), c.second);
		EXPECT_FALSE(dialog->a11yChanged);

		// The switch greys the group and marks both.
		ui->colorCheckBox->click();
		// Loading switched the overrides on, so the click switches them off; the saved flag is
		// therefore expected to be false further down.
		EXPECT_FALSE(ui->colorsGroupBox->isEnabled());
		EXPECT_TRUE(dialog->a11yChanged);
		EXPECT_TRUE(ui->colorsGroupBox->property("changed").toBool());

		dialog->saveAccessibility();
		ASSERT_EQ(config_save(advGlobal()), CONFIG_SUCCESS);
		AdvReadBack file(advGlobalPath());
		EXPECT_FALSE(file.flag("Accessibility", "OverrideColors"));
		// An unknown preset is written back as it was: 5 stays 5 and -1 stays -1, although the
		// list shows Custom.
		EXPECT_EQ(file.num("Accessibility", "ColorPreset"), c.preset);
		// Only the switch was touched, yet the save is expected to write all nine colours.
		for (const char *key : {"SelectRed", "SelectGreen", "SelectBlue", "MixerGreen", "MixerYellow",
					"MixerRed", "MixerGreenActive", "MixerYellowActive", "MixerRedActive"})
			EXPECT_TRUE(file.has("Accessibility", key)) << key;
		const QString firstText = ui->color1->text();
		// The file holds red in the lowest byte, while QColor takes red first, so the bytes are
		// picked from the bottom up: 0x123456 becomes QColor(0x56, 0x34, 0x12), named #563412.
		const uint32_t first = uint32_t(file.num("Accessibility", "SelectRed"));
		EXPECT_EQ(
			advText(QColor(int(first & 0xFF), int((first >> 8) & 0xFF), int((first >> 16) & 0xFF)).name()),
			advText(firstText));
	}
}

// Choosing a preset shows its colours at once and makes them the defaults,
// while only a save writes the user's values.
TEST_F(AdvancedPageDialogTest, ChoosingThePresetShowsItsColoursBeforeAnySave)
{
	// The keys have to be absent at the start, or the check for a missing user value below would
	// say nothing about the preset change.
	forgetGlobal("Accessibility", "ColorPreset");
	forgetGlobal("Accessibility", "SelectRed");
	forgetGlobal("Accessibility", "MixerRedActive");
	auto dialog = makeAdvancedDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	EXPECT_EQ(ui->colorPreset->currentIndex(), 0);
	EXPECT_EQ(advText(ui->color1->text()), "#ecfc35");

	ui->colorPreset->setCurrentIndex(1);
	EXPECT_EQ(advText(ui->color1->text()), "#f94933");
	// Slot 9 is the active red of the mixer: the 0xBEAC63 expected after the save, with its bytes
	// turned round.
	EXPECT_EQ(advText(ui->color9->text()), "#63acbe");
	EXPECT_TRUE(dialog->a11yChanged);
	EXPECT_FALSE(config_has_user_value(advGlobal(), "Accessibility", "SelectRed"));
	// A value can be read although no user value exists, so it comes from the defaults the preset
	// has just set. 0x3349F9 is the #f94933 of the first swatch.
	EXPECT_EQ(config_get_int(advGlobal(), "Accessibility", "SelectRed"), 0x3349F9);

	dialog->saveAccessibility();
	EXPECT_EQ(config_get_int(advGlobal(), "Accessibility", "ColorPreset"), 1);
	EXPECT_TRUE(config_has_user_value(advGlobal(), "Accessibility", "SelectRed"));
	EXPECT_EQ(config_get_int(advGlobal(), "Accessibility", "MixerRedActive"), 0xBEAC63);
	// The dialog's own copy has to agree with the configuration, as a later save takes the colours
	// from there.
	EXPECT_EQ(dialog->mixerRedActive, 0xBEAC63);
}

} // namespace advanced_page_test

namespace advanced_page_test {

// Picking one colour by hand turns the preset into Custom, even when the
// colour equals the preset's; a cancelled pick changes and marks nothing.
TEST_F(AdvancedPageDialogTest, PickingAColourMakesThePresetCustom)
{
	// An absent preset loads as row 0, which gives the change to Custom a visible starting point.
	forgetGlobal("Accessibility", "ColorPreset");
	forgetGlobal("Accessibility", "SelectBlue");
	// The buttons take clicks only while the overrides are on.
	setGlobal("Accessibility", "OverrideColors", int64_t(1));
	auto dialog = makeAdvancedDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_TRUE(ui->choose3->isEnabled());

	QString askedTitle;
	QColor offered;
	QColor answer;
	// Replaces the modal colour dialog, which would block the case. It captures `answer` by
	// reference, so assigning to that variable decides the outcome of the next click.
	VTOColorDialogView::setAnswerForTests(
		[&](const QColor &initial, QWidget *, const QString &title, QColorDialog::ColorDialogOptions) {
			askedTitle = title;
			offered = initial;
			return answer;
		});

	// An invalid colour is what QColorDialog returns when the user cancels.
	answer = QColor();
	ui->choose3->click();
	// The fixture's locale has no text for this title, so the lookup gives back the key itself.
	EXPECT_EQ(advText(askedTitle), "Basic.Settings.Accessibility.ColorOverrides.SelectBlue");
	// The built-in 0xFF9100 is blue 0xFF, green 0x91, red 0.
	EXPECT_EQ(offered, QColor(0x00, 0x91, 0xFF, 0x00));
	EXPECT_EQ(ui->colorPreset->currentIndex(), 0);
	EXPECT_FALSE(dialog->a11yChanged);
	EXPECT_EQ(advText(ui->color3->text()), "#0091ff");

	answer = QColor(0x10, 0x20, 0x30);
	ui->choose3->click();
	// Row 2 is the list position of Custom, and 99 is the value that gets stored for it.
	EXPECT_EQ(ui->colorPreset->currentIndex(), 2);
	EXPECT_EQ(dialog->a11yPreset, 99);
	EXPECT_TRUE(dialog->a11yChanged);
	EXPECT_TRUE(dialog->applyButton()->isEnabled());
	EXPECT_EQ(advText(ui->color3->text()), "#102030");
	// A picked colour is opaque, so its top byte is 0xFF and the value no longer fits a positive
	// int. Both sides are compared as unsigned to avoid a sign mismatch.
	EXPECT_EQ(uint32_t(dialog->selectBlue), 0xFF302010u);

	dialog->saveAccessibility();
	EXPECT_EQ(config_get_int(advGlobal(), "Accessibility", "ColorPreset"), 99);
	EXPECT_EQ(uint32_t(config_get_int(advGlobal(), "Accessibility", "SelectBlue")), 0xFF302010u);

	// The same colour as shown still makes it Custom.
	ui->colorPreset->setCurrentIndex(0);
	// This is #ecfc35, the first colour of the preset just chosen again, so the colour itself does
	// not change and only the act of picking can.
	answer = QColor(0xEC, 0xFC, 0x35);
	ui->choose1->click();
	EXPECT_EQ(ui->colorPreset->currentIndex(), 2);
	// The callback refers to locals of this case and has to go before they do. No fatal assertion
	// stands between setting and clearing it, so this line is reached.
	VTOColorDialogView::setAnswerForTests(nullptr);
}

} // namespace advanced_page_test

namespace advanced_page_test {

// A swatch is painted opaque whatever alpha the colour holds (the built-in
// colours hold 0), with black text on light colours and white on dark ones.
TEST_F(AdvancedPageDialogTest, SwatchesAreOpaqueWithReadableText)
{
	// The first two values have a top byte of 0, which would be fully transparent if it were taken
	// as alpha. The names follow from the low bytes: 0x222255 has red 0x55, giving #552222.
	const struct {
		uint32_t value;
		const char *name;
		const char *text;
	} cases[] = {
		{0x0035FCEC, "#ecfc35", "#000000"},
		{0x00222255, "#552222", "#ffffff"},
		{0xFF302010, "#102030", "#ffffff"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		QLabel swatch;
		// 0xFF302010 turns negative as an int, so this row also shows that the sign does not
		// disturb the colour bytes.
		OBSBasicSettings::paintColorSwatch(&swatch, int(c.value));
		EXPECT_EQ(advText(swatch.text()), c.name);
		// name() leaves the alpha out, so the opacity needs a check of its own.
		EXPECT_EQ(swatch.palette().color(QPalette::Window).alpha(), 255);
		EXPECT_EQ(advText(swatch.palette().color(QPalette::Window).name()), c.name);
		EXPECT_EQ(advText(swatch.styleSheet()),
			  std::string("background-color: ") + c.name + "; color: " + c.text + ";");
		// A label paints the Window colour of its palette only when this is set.
		EXPECT_TRUE(swatch.autoFillBackground());
		EXPECT_EQ(swatch.alignment(), Qt::AlignCenter);
		EXPECT_EQ(swatch.frameStyle(), QFrame::Sunken | QFrame::Panel);
	}
}

} // namespace advanced_page_test
