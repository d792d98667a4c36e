// The keys a save writes, as a table: each control edited once in one
// dialog, the keys taken out of both files, one save, and the files read
// back from disk hold each key in its section, in its file and in its type;
// the keys written on every save are there without an edit, and an
// untouched control's key keeps what it held.

#include "settings-dialog-fixture.hpp"

#include "config-paths.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <util/config-file.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include <string>
#include <vector>

namespace save_keys_test {

using settings_dialog_test::SettingsDialogTest;

// Checks that one save puts each setting under the right section and key, in the right file, as
// text that parses as its type. Two tables of rows drive it: one names a control to edit, the
// other lists keys written without an edit. The test edits all controls in one dialog, removes the
// keys from both configs, saves once and reads fresh copies of the files from disk. That order
// matters, because a key left in place before the save would pass without having been written.
// keys_edit changes a control by its widget class, and keys_expect_type judges what was stored.
enum class KeyType { Bool, Int, Double, String };

// One expected key. A new setting is covered by adding a row; the test body needs no change unless
// its control is of a class keys_edit doesn't know.
struct KeyRow {
	// The control's object name on the form, matched exactly by findChild. Rows for keys written
	// on every save leave it empty, as no control is looked up for them.
	const char *control;
	const char *section;
	const char *key;
	// True for the application's global.ini, false for the profile's basic.ini. It picks the
	// config for the removal before the save as well as the file read after it, so a wrong value
	// here fails the row.
	bool global;
	// How the stored text has to parse, which need not follow from the widget: audio bitrates come
	// from combo boxes and are kept as String, while the sample rate is kept as Int.
	KeyType type;
};

// The rows whose control writes one key once the user changed it.
const KeyRow k_changed_rows[] = {
	{"snappingEnabled", "BasicWindow", "SnappingEnabled", true, KeyType::Bool},
	{"screenSnapping", "BasicWindow", "ScreenSnapping", true, KeyType::Bool},
	{"centerSnapping", "BasicWindow", "CenterSnapping", true, KeyType::Bool},
	{"sourceSnapping", "BasicWindow", "SourceSnapping", true, KeyType::Bool},
	{"snapDistance", "BasicWindow", "SnapDistance", true, KeyType::Double},
	{"previewSafeAreas", "BasicWindow", "ShowSafeAreas", true, KeyType::Bool},
	{"doubleClickSwitch", "BasicWindow", "TransitionOnDoubleClick", true, KeyType::Bool},
	{"automaticSearch", "General", "AutomaticCollectionSearch", true, KeyType::Bool},
	{"hideProjectorCursor", "BasicWindow", "HideProjectorCursor", true, KeyType::Bool},
	{"projectorAlwaysOnTop", "BasicWindow", "ProjectorAlwaysOnTop", true, KeyType::Bool},
	{"recordWhenStreaming", "BasicWindow", "RecordWhenStreaming", true, KeyType::Bool},
	{"systemTrayEnabled", "BasicWindow", "SysTrayEnabled", true, KeyType::Bool},
	{"saveProjectors", "BasicWindow", "SaveProjectors", true, KeyType::Bool},
	{"studioPortraitLayout", "BasicWindow", "StudioPortraitLayout", true, KeyType::Bool},
	{"multiviewDrawNames", "BasicWindow", "MultiviewDrawNames", true, KeyType::Bool},
	{"multiviewLayout", "BasicWindow", "MultiviewLayout", true, KeyType::Int},
	{"simpleOutputVBitrate", "SimpleOutput", "VBitrate", false, KeyType::Int},
	{"simpleOutputPath", "SimpleOutput", "FilePath", false, KeyType::String},
	{"simpleNoSpace", "SimpleOutput", "FileNameWithoutSpace", false, KeyType::Bool},
	{"simpleOutAdvanced", "SimpleOutput", "UseAdvanced", false, KeyType::Bool},
	{"simpleOutCustom", "SimpleOutput", "x264Settings", false, KeyType::String},
	{"simpleRBSecMax", "SimpleOutput", "RecRBTime", false, KeyType::Int},
	{"simpleRBMegsMax", "SimpleOutput", "RecRBSize", false, KeyType::Int},
	{"advOutRecPath", "AdvOut", "RecFilePath", false, KeyType::String},
	{"advOutNoSpace", "AdvOut", "RecFileNameWithoutSpace", false, KeyType::Bool},
	{"advOutMuxCustom", "AdvOut", "RecMuxerCustom", false, KeyType::String},
	{"advOutSplitFile", "AdvOut", "RecSplitFile", false, KeyType::Bool},
	{"advOutSplitFileTime", "AdvOut", "RecSplitFileTime", false, KeyType::Int},
	{"advOutSplitFileSize", "AdvOut", "RecSplitFileSize", false, KeyType::Int},
	{"advOutFFRecPath", "AdvOut", "FFFilePath", false, KeyType::String},
	{"advOutFFNoSpace", "AdvOut", "FFFileNameWithoutSpace", false, KeyType::Bool},
	{"advOutFFURL", "AdvOut", "FFURL", false, KeyType::String},
	{"advOutFFMCfg", "AdvOut", "FFMCustom", false, KeyType::String},
	{"advOutFFVBitrate", "AdvOut", "FFVBitrate", false, KeyType::Int},
	{"advOutFFVGOPSize", "AdvOut", "FFVGOPSize", false, KeyType::Int},
	{"advOutFFUseRescale", "AdvOut", "FFRescale", false, KeyType::Bool},
	{"advOutFFVCfg", "AdvOut", "FFVCustom", false, KeyType::String},
	{"advOutFFABitrate", "AdvOut", "FFABitrate", false, KeyType::Int},
	{"advOutFFACfg", "AdvOut", "FFACustom", false, KeyType::String},
	{"advOutTrack2Name", "AdvOut", "Track2Name", false, KeyType::String},
	{"advReplayBuf", "AdvOut", "RecRB", false, KeyType::Bool},
	{"advRBSecMax", "AdvOut", "RecRBTime", false, KeyType::Int},
	{"advRBMegsMax", "AdvOut", "RecRBSize", false, KeyType::Int},
	{"peakMeterType", "Audio", "PeakMeterType", false, KeyType::Int},
	{"meterDecayRate", "Audio", "MeterDecayRate", false, KeyType::Double},
	{"fpsType", "Video", "FPSType", false, KeyType::Int},
	{"fpsInteger", "Video", "FPSInt", false, KeyType::Int},
	{"fpsNumerator", "Video", "FPSNum", false, KeyType::Int},
	{"fpsDenominator", "Video", "FPSDen", false, KeyType::Int},
	{"streamDelayPreserve", "Output", "DelayPreserve", false, KeyType::Bool},
	{"reconnectEnable", "Output", "Reconnect", false, KeyType::Bool},
	{"reconnectRetryDelay", "Output", "RetryDelay", false, KeyType::Int},
	{"reconnectMaxRetries", "Output", "MaxRetries", false, KeyType::Int},
	{"overwriteIfExists", "Output", "OverwriteIfExists", false, KeyType::Bool},
	{"autoRemux", "Video", "AutoRemux", false, KeyType::Bool},
	{"dynBitrate", "Output", "DynamicBitrate", false, KeyType::Bool},
	{"simpleRBPrefix", "SimpleOutput", "RecRBPrefix", false, KeyType::String},
	{"sdrWhiteLevel", "Video", "SdrWhiteLevel", false, KeyType::Int},
	{"confirmOnExit", "General", "ConfirmOnExit", true, KeyType::Bool},
	{"watermarkCheckBox", "General", "Watermark", true, KeyType::Bool},
	{"openStatsOnStartup", "General", "OpenStatsOnStartup", false, KeyType::Bool},
	{"enableAutoUpdates", "General", "EnableAutoUpdates", true, KeyType::Bool},
	{"overflowHide", "BasicWindow", "OverflowHidden", true, KeyType::Bool},
	{"previewSpacingHelpers", "BasicWindow", "SpacingHelpersEnabled", true, KeyType::Bool},
	{"keepRecordStreamStops", "BasicWindow", "KeepRecordingWhenStreamStops", true, KeyType::Bool},
	{"replayWhileStreaming", "BasicWindow", "ReplayBufferWhileStreaming", true, KeyType::Bool},
	{"keepReplayStreamStops", "BasicWindow", "KeepReplayBufferStreamStops", true, KeyType::Bool},
	{"systemTrayWhenStarted", "BasicWindow", "SysTrayWhenStarted", true, KeyType::Bool},
	{"systemTrayAlways", "BasicWindow", "SysTrayMinimizeToTray", true, KeyType::Bool},
	{"closeProjectors", "BasicWindow", "CloseExistingProjectors", true, KeyType::Bool},
	{"prevProgLabelToggle", "BasicWindow", "StudioModeLabels", true, KeyType::Bool},
	{"multiviewMouseSwitch", "BasicWindow", "MultiviewMouseSwitch", true, KeyType::Bool},
	{"multiviewDrawAreas", "BasicWindow", "MultiviewDrawAreas", true, KeyType::Bool},
	{"simpleOutputABitrate", "SimpleOutput", "ABitrate", false, KeyType::String},
	{"simpleOutRecFormat", "SimpleOutput", "RecFormat2", false, KeyType::String},
	{"simpleOutRecAEncoder", "SimpleOutput", "RecAudioEncoder", false, KeyType::String},
	{"simpleReplayBuf", "SimpleOutput", "RecRB", false, KeyType::Bool},
	{"simpleOutRecEncoder", "SimpleOutput", "RecEncoder", false, KeyType::String},
	{"advOutEncoder", "AdvOut", "Encoder", false, KeyType::String},
	{"advOutRescale", "AdvOut", "RescaleRes", false, KeyType::String},
	{"advOutRescaleFilter", "AdvOut", "RescaleFilter", false, KeyType::String},
	{"advOutRecFormat", "AdvOut", "RecFormat2", false, KeyType::String},
	{"advOutRecEncoder", "AdvOut", "RecEncoder", false, KeyType::String},
	{"advOutRecAEncoder", "AdvOut", "RecAudioEncoder", false, KeyType::String},
	{"advOutRecRescale", "AdvOut", "RecRescaleRes", false, KeyType::String},
	{"advOutRecRescaleFilter", "AdvOut", "RecRescaleFilter", false, KeyType::String},
	{"advOutFFIgnoreCompat", "AdvOut", "FFIgnoreCompat", false, KeyType::Bool},
	{"advOutFFRescale", "AdvOut", "FFRescaleRes", false, KeyType::String},
	{"advOutTrack1Bitrate", "AdvOut", "Track1Bitrate", false, KeyType::String},
	{"sampleRate", "Audio", "SampleRate", false, KeyType::Int},
	{"baseResolution", "Video", "BaseCX", false, KeyType::Int},
	{"outputResolution", "Video", "OutputCY", false, KeyType::Int},
	{"fpsCommon", "Video", "FPSCommon", false, KeyType::String},
	{"downscaleFilter", "Video", "ScaleType", false, KeyType::String},
	{"enableNewSocketLoop", "Output", "NewSocketLoopEnable", false, KeyType::Bool},
	{"enableLowLatencyMode", "Output", "LowLatencyEnable", false, KeyType::Bool},
	{"hotkeyFocusType", "General", "HotkeyFocusType", true, KeyType::String},
	{"colorFormat", "Video", "ColorFormat", false, KeyType::String},
	{"colorSpace", "Video", "ColorSpace", false, KeyType::String},
	{"colorRange", "Video", "ColorRange", false, KeyType::String},
	{"hdrNominalPeakLevel", "Video", "HdrNominalPeakLevel", false, KeyType::Int},
	{"disableAudioDucking", "Audio", "DisableAudioDucking", true, KeyType::Bool},
	{"filenameFormatting", "Output", "FilenameFormatting", false, KeyType::String},
	{"simpleRBSuffix", "SimpleOutput", "RecRBSuffix", false, KeyType::String},
	{"streamDelayEnable", "Output", "DelayEnable", false, KeyType::Bool},
	{"streamDelaySec", "Output", "DelaySec", false, KeyType::Int},
	{"bindToIP", "Output", "BindIP", false, KeyType::String},
};

// Keys every save of their page writes.
const KeyRow k_always_rows[] = {
	{"", "Output", "Mode", false, KeyType::String},
	{"", "SimpleOutput", "RecTracks", false, KeyType::Int},
	{"", "AdvOut", "StreamMultiTrackAudioMixes", false, KeyType::Int},
	{"", "AdvOut", "RecType", false, KeyType::String},
	{"", "AdvOut", "RecSplitFileType", false, KeyType::String},
	{"", "AdvOut", "RecTracks", false, KeyType::Int},
	{"", "AdvOut", "FLVTrack", false, KeyType::Int},
	{"", "AdvOut", "FFOutputToFile", false, KeyType::Bool},
	{"", "AdvOut", "FFVEncoderId", false, KeyType::Int},
	{"", "AdvOut", "FFAEncoderId", false, KeyType::Int},
	{"", "AdvOut", "FFAudioMixes", false, KeyType::Int},
	{"", "General", "ProcessPriority", true, KeyType::String},
	{"", "General", "BrowserHWAccel", true, KeyType::Bool},
	{"", "BasicWindow", "WarnBeforeStartingStream", true, KeyType::Bool},
	{"", "BasicWindow", "WarnBeforeStoppingStream", true, KeyType::Bool},
	{"", "BasicWindow", "WarnBeforeStoppingRecord", true, KeyType::Bool},
	{"", "AdvOut", "TrackIndex", false, KeyType::Int},
	{"", "AdvOut", "TrackIndexV", false, KeyType::Int},
};

// Moves a control to a value other than its present one, through the widget's own setter, so that
// its change signal fires as it would for a user. The assertion inside returns from this helper
// only, and the test goes on with the next row.
void keys_edit(QObject *control)
{
	if (auto *combo = qobject_cast<QComboBox *>(control)) {
		// With a single entry the step below would land on the same index, no signal would fire,
		// and the row would fail later for a less obvious reason.
		ASSERT_GE(combo->count(), 2) << combo->objectName().toStdString();
		// Steps on by one and wraps: index 2 of 3 entries goes to 0. With nothing selected, -1
		// becomes 0.
		combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
	} else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
		// Covers check boxes and other checkable buttons. Flipping the state is a change from
		// either start.
		button->setChecked(!button->isChecked());
	} else if (auto *group = qobject_cast<QGroupBox *>(control)) {
		// A checkable group box is not a QAbstractButton, so it needs a branch of its own.
		group->setChecked(!group->isChecked());
	} else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
		// Appending gives a different text even when the field was empty. A path edited this way
		// need not exist, as only the key is checked.
		edit->setText(edit->text() + QStringLiteral("x"));
	} else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
		// Goes down at the upper limit, since a spin box clamps: at 100 of at most 100, adding 1
		// would leave 100 and signal nothing, so it becomes 99.
		spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->value() - 1);
	} else if (auto *real = qobject_cast<QDoubleSpinBox *>(control)) {
		// The same step for fractional values. QDoubleSpinBox is not a QSpinBox, so the cast above
		// doesn't match it.
		real->setValue(real->value() < real->maximum() ? real->value() + 1 : real->value() - 1);
	} else {
		// Reported without stopping, so one run names every row whose control has no branch here.
		ADD_FAILURE() << control->objectName().toStdString() << " is no control this test edits";
	}
}

// The value as stored text reads as its type.
void keys_expect_type(config_t *file, const KeyRow &row)
{
	// Names the section and key in each failure below, as the same checks run for every row.
	SCOPED_TRACE(std::string(row.section) + "/" + row.key);
	// config_get_string falls back to a default when there is one. This asks for a value set in
	// the file itself, so a default can't stand in for a key the save left out.
	ASSERT_TRUE(config_has_user_value(file, row.section, row.key));
	const char *stored = config_get_string(file, row.section, row.key);
	ASSERT_NE(stored, nullptr);
	const QString text = QString::fromUtf8(stored);
	// Stays true for String, where any text will do; the other types overwrite it.
	bool ok = true;
	switch (row.type) {
	case KeyType::Bool:
		// libobs stores a bool as one of these two words, so a key written through the integer
		// call, as 0 or 1, fails here.
		ok = text == QLatin1String("true") || text == QLatin1String("false");
		break;
	case KeyType::Int:
		// Only ok matters and the number is dropped. Text such as "2.5" or an empty value sets it
		// to false, so a double or a string under an Int key is caught.
		text.toLongLong(&ok);
		break;
	case KeyType::Double:
		// A whole number such as "10" passes too, so this tells a number from other text but not a
		// double from an integer.
		text.toDouble(&ok);
		break;
	case KeyType::String:
		break;
	}
	EXPECT_TRUE(ok) << stored;
}

// Adds nothing to the shared fixture; it gives the suite its own name.
class SaveKeysTest : public SettingsDialogTest {};

// All rows share one dialog and one save, so this also shows that the edits don't drop each
// other's keys.
TEST_F(SaveKeysTest, EachRowLandsInItsFileSectionAndType)
{
	auto dialog = makeDialog();
	for (const KeyRow &row : k_changed_rows) {
		// Searches all levels below the dialog's content, so a row need not say which page or
		// group holds its control.
		QObject *control = dialog->content()->findChild<QObject *>(QString::fromLatin1(row.control));
		if (!control) {
			// Skips just this row, as keys_edit needs a real object. The remaining rows are still
			// edited.
			ADD_FAILURE() << row.control << " is not on the form";
			continue;
		}
		// Edits add up in table order. Each control moves on from whatever it holds at its turn,
		// including anything an earlier row caused.
		keys_edit(control);
		// The dialog marks an edited control with this property; one never marked reads as false.
		// Checking it here separates an edit that went unnoticed from a save that wrote the key
		// wrongly.
		EXPECT_TRUE(control->property("changed").toBool()) << row.control;
	}
	// Gone from both files before the save, so that each key read back is
	// one the save wrote.
	config_t *globalConfig = settings_dialog_test::settingsApp().GlobalConfig();
	ASSERT_NE(globalConfig, nullptr);
	// Done after the edits, so the controls already hold their new values and the removal can't
	// affect what they were changed from.
	for (const KeyRow &row : k_changed_rows)
		config_remove_value(row.global ? globalConfig : profile, row.section, row.key);
	for (const KeyRow &row : k_always_rows)
		config_remove_value(row.global ? globalConfig : profile, row.section, row.key);
	// Kept out of the tables because their value may be null, which keys_expect_type rejects. They
	// are removed here all the same, so the check at the end proves that they were written.
	for (const char *key : {"FFVEncoder", "FFAEncoder"})
		config_remove_value(profile, "AdvOut", key);
	// An untouched control's key keeps what it held; the null format is null.
	config_set_string(profile, "SimpleOutput", "MuxerCustom", "kept as it was");
	dialog->form()->advOutFFFormat->setCurrentIndex(0);
	// The single save has to fill both files; nothing else is flushed before they are opened
	// below.
	dialog->saveSettings();

	ConfigFile basic;
	// Opening only an existing file makes a missing one fail here, instead of yielding an empty
	// config and a failure for every row.
	ASSERT_EQ(basic.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	char globalPath[512];
	// Asks the application's own path helper, so the test reads the global file from the place the
	// helper resolves. A result of zero or less stops the test before the path is used.
	ASSERT_GT(get_config_path(globalPath, sizeof(globalPath), "VeltoCast/global.ini"), 0);
	ConfigFile global;
	ASSERT_EQ(global.Open(globalPath, CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	for (const KeyRow &row : k_changed_rows)
		keys_expect_type(row.global ? global : basic, row);
	for (const KeyRow &row : k_always_rows)
		keys_expect_type(row.global ? global : basic, row);
	// The value was put into the profile in memory only, so finding it on disk shows two things:
	// the save wrote the whole profile, and it left the key of an unedited control alone.
	EXPECT_STREQ(config_get_string(basic, "SimpleOutput", "MuxerCustom"), "kept as it was");
	// Here the key must be absent altogether, unlike the two format keys below, which must be
	// present without a value.
	EXPECT_FALSE(config_has_user_value(basic, "AdvOut", "FFExtension")) << "none for the default format";
	// Written as null, which libobs keeps, and a file holds, as nothing after the '='.
	for (const char *key : {"FFFormat", "FFFormatMimeType"}) {
		// In memory the key reads as an empty string. EXPECT_STREQ tells that from a null pointer,
		// so a null fails here.
		EXPECT_STREQ(config_get_string(profile, "AdvOut", key), "") << key;
		EXPECT_TRUE(config_has_user_value(basic, "AdvOut", key)) << key;
		// Read back from the file, the empty value may come as null or as an empty string, and
		// either is accepted. The check above has already shown that the key is there.
		const char *stored = config_get_string(basic, "AdvOut", key);
		EXPECT_TRUE(!stored || !*stored) << key;
	}
	// Always written: the codec's name, or null without one.
	for (const char *key : {"FFVEncoder", "FFAEncoder"})
		EXPECT_TRUE(config_has_user_value(basic, "AdvOut", key)) << key;
}

} // namespace save_keys_test
