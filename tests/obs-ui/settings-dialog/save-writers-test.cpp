// Saving: the writers the page saves share, the Output page's save (read
// back from the profile), the save's order of resets and its log, and a
// video reset refused while an output of libobs runs.

#include "settings-dialog-fixture.hpp"

#include "locale.hpp"
#include "main/VTOPropertiesView.h"
#include "output-formats.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <libjournal/journal.h>

#include <obs.hpp>
#include <util/config-file.h>
#include <util/util.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace savewriters_test {

using namespace std::chrono_literals;
using settings_dialog_test::SettingsDialogTest;

// Every message of the "setting" module while it exists.
class SavLogCapture {
public:
	// The handler receives this object's address as its parameter, so the capture has to stay
	// where it was built until the destructor resets the handler.
	SavLogCapture() { vto_set_log_handler(&SavLogCapture::handle, this); }
	~SavLogCapture() { vto_reset_log_handler(); }
	// A copy's destructor would reset the handler while the first capture is still waiting for
	// messages, so copying is ruled out.
	SavLogCapture(const SavLogCapture &) = delete;
	SavLogCapture &operator=(const SavLogCapture &) = delete;

	std::vector<std::string> messages() const
	{
		// The copy is made under the lock, so a caller can walk the result while other threads go
		// on logging.
		std::lock_guard lock(mutex);
		return logged;
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<SavLogCapture *>(param);
		// Both pointers are tested before a std::string is built from them, since building one
		// from null is undefined. A message without a module is dropped, and a null text from the
		// "setting" module is kept as an empty entry.
		if (module && std::string(module) == "setting") {
			std::lock_guard lock(self->mutex);
			self->logged.emplace_back(message ? message : "");
		}
		// The answer is the same for messages of other modules, which are not recorded.
		return true;
	}

	// Mutable so that the const messages() can take the lock.
	mutable std::mutex mutex;
	std::vector<std::string> logged;
};

// The helpers look at the profile in memory. Tests that care about what reached the disk open
// basic.ini a second time through their own ConfigFile.
class SaveWritersTest : public SettingsDialogTest {
protected:
	// A missing value comes back as "<null>", which keeps it apart from a key written with an
	// empty text. Libobs also answers with a registered default here, so a match alone does not
	// prove that a save wrote the key; has() does.
	std::string str(const char *section, const char *key) const
	{
		const char *value = config_get_string(profile, section, key);
		return value ? value : "<null>";
	}
	// Defaults do not count, but a key written with an empty value does.
	bool has(const char *section, const char *key) const { return config_has_user_value(profile, section, key); }

	QByteArray fileBytes(const QString &name) const { return vto::test::readFile(folder + "/" + name); }

	// Gives 0 when libobs has no video, which no case here takes for a real width.
	uint32_t runningBaseWidth() const
	{
		obs_video_info ovi = {};
		return obs_get_video_info(&ovi) ? ovi.base_width : 0;
	}
};

// Each writer runs twice on the same key, first with the control's "changed" property false, then
// true. The property is set by hand, so the result does not depend on which signals the dialog has
// connected.
TEST_F(SaveWritersTest, EachWriterWritesOnlyAControlTheUserChanged)
{
	auto dialog = makeDialog();
	QWidget *parent = dialog->form()->generalPage;

	auto *check = new QCheckBox(parent);
	check->setChecked(true);
	auto *group = new QGroupBox(parent);
	group->setCheckable(true);
	group->setChecked(false);
	auto *spin = new QSpinBox(parent);
	spin->setRange(0, 100);
	spin->setValue(42);
	auto *text = new QComboBox(parent);
	// The text and the data differ on purpose: saveComboText must write "720p", so a writer that
	// took the data would store "ignored" and fail.
	text->addItem("720p", "ignored");
	auto *data = new QComboBox(parent);
	data->addItems({"a", "b"});
	// Here the visible text of the chosen entry is "b", and saveComboData must write the data
	// "x264" instead.
	data->setItemData(1, "x264");
	data->setCurrentIndex(1);
	// With no entries there is no current data. The writer is still expected to store an empty
	// value, not to leave the key out.
	auto *empty = new QComboBox(parent);
	auto *line = new QLineEdit("a path", parent);
	auto *plain = new QPlainTextEdit(parent);
	plain->setPlainText("line \"one\"\nline two");

	// The writers take different control types, so each one is wrapped in a lambda of one common
	// signature. The lambdas capture the local pointers by reference, which is fine as the table
	// is used only inside this test.
	const struct {
		const char *key;
		QObject *control;
		std::function<void(OBSBasicSettings &, const char *)> write;
		const char *expected;
	} cases[] = {
		{"check", check, [&](OBSBasicSettings &d, const char *k) { d.saveCheckBox(check, "T", k); }, "true"},
		{"group", group, [&](OBSBasicSettings &d, const char *k) { d.saveGroupBox(group, "T", k); }, "false"},
		{"spin", spin, [&](OBSBasicSettings &d, const char *k) { d.saveSpinBox(spin, "T", k); }, "42"},
		{"text", text, [&](OBSBasicSettings &d, const char *k) { d.saveComboText(text, "T", k); }, "720p"},
		{"data", data, [&](OBSBasicSettings &d, const char *k) { d.saveComboData(data, "T", k); }, "x264"},
		{"empty", empty, [&](OBSBasicSettings &d, const char *k) { d.saveComboData(empty, "T", k); }, ""},
		{"line", line, [&](OBSBasicSettings &d, const char *k) { d.saveLineEdit(line, "T", k); }, "a path"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.key);
		// The untouched pass has to come first: once the key is written, has() stays true and
		// could no longer show that a write was skipped.
		c.control->setProperty("changed", false);
		c.write(*dialog, c.key);
		EXPECT_FALSE(has("T", c.key)) << "untouched controls write nothing";
		c.control->setProperty("changed", true);
		c.write(*dialog, c.key);
		EXPECT_EQ(str("T", c.key), c.expected);
	}

	// The text holds quotes and a line break, both of which JSON must escape. The stored value is
	// therefore parsed before it is compared, and then run through DeserializeConfigText to prove
	// the round trip.
	plain->setProperty("changed", false);
	dialog->saveTextEditAsJson(plain, "T", "json");
	EXPECT_FALSE(has("T", "json"));
	plain->setProperty("changed", true);
	dialog->saveTextEditAsJson(plain, "T", "json");
	const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(str("T", "json")));
	ASSERT_TRUE(json.isObject());
	EXPECT_EQ(json.object().value("text").toString(), "line \"one\"\nline two");
	EXPECT_EQ(json.object().size(), 1);
	EXPECT_EQ(OBSBasicSettings::DeserializeConfigText(str("T", "json").c_str()), "line \"one\"\nline two");
}

TEST_F(SaveWritersTest, ValueFunctionsOfTheSaveAndLoadCode)
{
	// Starting from an empty string, the first name goes in without a separator and the second is
	// preceded by a comma and a space.
	std::string changed;
	OBSBasicSettings::AddChangedVal(changed, "Audio");
	OBSBasicSettings::AddChangedVal(changed, "Video");
	EXPECT_EQ(changed, "Audio, Video");

	// Only an object whose "text" is a string yields a text. A missing member, a number, an array
	// at the root and unparsable input all give an empty string, not an error.
	const struct {
		const char *json;
		const char *text;
	} texts[] = {
		{R"({"text":"override"})", "override"},
		{R"({"other":"x"})", ""},
		{R"({"text":5})", ""},
		{R"(["text"])", ""},
		{"not json", ""},
		{"", ""},
	};
	for (const auto &t : texts)
		EXPECT_EQ(OBSBasicSettings::DeserializeConfigText(t.json), t.text) << t.json;
	// Null is checked apart from the table because the loop streams its pointer into the failure
	// message.
	EXPECT_EQ(OBSBasicSettings::DeserializeConfigText(nullptr), "");

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	QRadioButton *flv[] = {ui->flvTrack1, ui->flvTrack2, ui->flvTrack3,
			       ui->flvTrack4, ui->flvTrack5, ui->flvTrack6};
	// The radios exclude each other, so checking one unchecks the one before. Tracks count from 1
	// and the array from 0: track 3 is flv[2].
	for (int track = 1; track <= 6; ++track) {
		flv[track - 1]->setChecked(true);
		EXPECT_EQ(dialog->CurrentFLVTrack(), track);
	}
	// Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity must go
	// first to reach the state with no track, which reads as 0.
	for (QRadioButton *radio : flv) {
		radio->setAutoExclusive(false);
		radio->setChecked(false);
	}
	EXPECT_EQ(dialog->CurrentFLVTrack(), 0);

	QCheckBox *tracks[] = {ui->simpleOutRecTrack1, ui->simpleOutRecTrack2, ui->simpleOutRecTrack3,
			       ui->simpleOutRecTrack4, ui->simpleOutRecTrack5, ui->simpleOutRecTrack6};
	// Box i stands for bit i. Tracks 1, 3 and 6 are checked, giving 1 + 4 + 32 = 37, and the other
	// boxes are cleared explicitly so that loaded values cannot add bits.
	for (int i = 0; i < 6; ++i)
		tracks[i]->setChecked(i == 0 || i == 2 || i == 5);
	EXPECT_EQ(dialog->simpleRecordTrackMask(), 1 + 4 + 32);
}

TEST_F(SaveWritersTest, ChoicesOfTracksCodecsAndContainers)
{
	auto dialog = makeDialog();
	QWidget *parent = dialog->form()->generalPage;

	// Track radios: the first checked, nothing when none is.
	QList<QAbstractButton *> radios;
	// Without auto-exclusion two radios can be checked at once, which the "first one wins" case
	// below needs.
	for (int i = 0; i < 6; ++i) {
		auto *radio = new QRadioButton(parent);
		radio->setAutoExclusive(false);
		radios << radio;
	}
	config_set_int(profile, "T", "Track", 3);
	OBSBasicSettings::saveTrackChoice(profile, "T", "Track", radios);
	EXPECT_EQ(config_get_int(profile, "T", "Track"), 3) << "none checked keeps the value";
	// Indexes 4 and 5 are both checked; the first wins and is stored counting from 1, so the key
	// becomes 5.
	radios[4]->setChecked(true);
	radios[5]->setChecked(true);
	OBSBasicSettings::saveTrackChoice(profile, "T", "Track", radios);
	EXPECT_EQ(config_get_int(profile, "T", "Track"), 5);

	// Codecs, whatever the "changed" property says.
	RegisterFFmpegMetaTypes();
	auto *codecs = new QComboBox(parent);
	codecs->setProperty("changed", false);
	FFmpegCodec libx264;
	libx264.name = "libx264";
	libx264.id = 27;
	codecs->addItem("libx264", QVariant::fromValue(libx264));
	// An entry without codec data stands for no codec: choosing it must overwrite the id 27 with 0
	// and the name with an empty value, not leave the earlier choice in place.
	codecs->addItem("no data");
	codecs->setCurrentIndex(0);
	dialog->saveCodecChoice(codecs, "T", "Codec");
	EXPECT_EQ(config_get_int(profile, "T", "CodecId"), 27);
	EXPECT_EQ(str("T", "Codec"), "libx264");
	codecs->setCurrentIndex(1);
	dialog->saveCodecChoice(codecs, "T", "Codec");
	EXPECT_EQ(config_get_int(profile, "T", "CodecId"), 0);
	// Libobs keeps a null text as an empty value.
	EXPECT_TRUE(has("T", "Codec"));
	EXPECT_EQ(str("T", "Codec"), "");

	// Containers.
	FFmpegFormat withList;
	withList.name = "mp4";
	withList.mime_type = "video/mp4";
	// Only the first extension of the comma-separated list is stored, so "mp4,m4a" becomes "mp4".
	withList.extensions = "mp4,m4a";
	FFmpegFormat withoutList;
	withoutList.name = "rawish";
	auto *formats = new QComboBox(parent);
	formats->addItem("default");
	formats->addItem("mp4", QVariant::fromValue(withList));
	formats->addItem("rawish", QVariant::fromValue(withoutList));

	formats->setCurrentIndex(1);
	dialog->saveContainerChoice(formats);
	EXPECT_EQ(str("AdvOut", "FFFormat"), "mp4");
	EXPECT_EQ(str("AdvOut", "FFFormatMimeType"), "video/mp4");
	EXPECT_EQ(str("AdvOut", "FFExtension"), "mp4");
	// Coming after the mp4 entry, this also shows that the old extension does not linger: the key
	// is still there, but empty.
	formats->setCurrentIndex(2);
	dialog->saveContainerChoice(formats);
	EXPECT_EQ(str("AdvOut", "FFFormat"), "rawish");
	EXPECT_TRUE(has("AdvOut", "FFExtension"));
	EXPECT_EQ(str("AdvOut", "FFExtension"), "") << "a format without extensions";
	// The default entry differs from a format without extensions: the name and MIME type are
	// written empty, while the extension key is removed altogether.
	formats->setCurrentIndex(0);
	dialog->saveContainerChoice(formats);
	EXPECT_TRUE(has("AdvOut", "FFFormat"));
	EXPECT_EQ(str("AdvOut", "FFFormat"), "");
	EXPECT_EQ(str("AdvOut", "FFFormatMimeType"), "");
	EXPECT_FALSE(has("AdvOut", "FFExtension")) << "the default entry removes it";

	// A null name survives the profile's file.
	saveProfile();
	// A second ConfigFile reads the values from disk, so the profile's state in memory cannot hide
	// a value lost in writing.
	ConfigFile reread;
	ASSERT_EQ(reread.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	EXPECT_EQ(config_get_int(reread, "T", "CodecId"), 0);
	EXPECT_FALSE(config_has_user_value(reread, "AdvOut", "FFExtension"));
}

TEST_F(SaveWritersTest, AnEncoderFileIsWrittenOnlyOnceItsViewChangedAndKeepsABackup)
{
	set("Output", "Mode", "Advanced");
	auto dialog = makeDialog();
	OBSPropertiesView *view = dialog->streamEncoderProps;
	ASSERT_NE(view, nullptr);
	const QString file = folder + "/streamEncoder.json";

	// A null view must be accepted and write nothing; the check for the missing file below covers
	// this call too.
	dialog->saveEncoderSettingsFile(nullptr, "streamEncoder.json");
	// This changes the view's data directly, without marking the view as changed, so the save must
	// skip it although the bitrate is new.
	obs_data_set_int(view->GetSettings(), "bitrate", 4321);
	dialog->saveOutputSettings();
	EXPECT_FALSE(QFile::exists(file)) << "an unchanged view writes no file";

	view->setProperty("changed", true);
	dialog->saveOutputSettings();
	ASSERT_TRUE(QFile::exists(file));
	EXPECT_EQ(QJsonDocument::fromJson(fileBytes("streamEncoder.json")).object().value("bitrate").toInt(), 4321);
	// Only the stream encoder's view was marked, so the same save must not create the recording
	// encoder's file.
	EXPECT_FALSE(QFile::exists(folder + "/recordEncoder.json"));

	// The second write finds the first file in place. The new file must hold 5555 and the backup
	// the 4321 it replaced.
	obs_data_set_int(view->GetSettings(), "bitrate", 5555);
	dialog->saveEncoderSettingsFile(view, "streamEncoder.json");
	EXPECT_EQ(QJsonDocument::fromJson(fileBytes("streamEncoder.json")).object().value("bitrate").toInt(), 5555);
	EXPECT_EQ(QJsonDocument::fromJson(fileBytes("streamEncoder.json.bak")).object().value("bitrate").toInt(), 4321);
}

TEST_F(SaveWritersTest, TheOutputPageWritesItsChangedControlsAndItsAlwaysKeys)
{
	set("SimpleOutput", "MuxerCustom", "kept");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();

	// Keys written always, taken away first.
	const std::pair<const char *, const char *> always[] = {
		{"Output", "Mode"},         {"SimpleOutput", "RecTracks"},  {"AdvOut", "StreamMultiTrackAudioMixes"},
		{"AdvOut", "RecType"},      {"AdvOut", "RecSplitFileType"}, {"AdvOut", "RecTracks"},
		{"AdvOut", "FLVTrack"},     {"AdvOut", "FFOutputToFile"},   {"AdvOut", "FFVEncoderId"},
		{"AdvOut", "FFAEncoderId"}, {"AdvOut", "FFAudioMixes"},     {"AdvOut", "FFFormat"},
	};
	// With the keys removed, finding them after the save proves that this save wrote them, even
	// those whose controls nobody touched.
	for (const auto &[section, key] : always)
		config_remove_value(profile, section, key);

	ui->simpleOutputVBitrate->setValue(2500);
	ui->advOutFFVBitrate->setValue(3100);
	ui->simpleOutRecTrack2->setChecked(true);
	// Index 2 is expected to be stored as "Manual", and index 1 of the recording type below as
	// "FFmpeg": the profile keeps names, not positions.
	ui->advOutSplitFileType->setCurrentIndex(2);
	ui->advOutRecType->setCurrentIndex(1);
	config_set_int(profile, "AdvOut", "TrackIndex", 4);
	// TrackIndex is not among the keys written always. With every radio unchecked the save has no
	// track to store, and the 4 set above must survive.
	for (QRadioButton *radio : {ui->advOutTrack1, ui->advOutTrack2, ui->advOutTrack3, ui->advOutTrack4,
				    ui->advOutTrack5, ui->advOutTrack6}) {
		radio->setAutoExclusive(false);
		radio->setChecked(false);
	}
	ASSERT_TRUE(dialog->outputsChanged);
	dialog->saveOutputSettings();

	for (const auto &[section, key] : always)
		EXPECT_TRUE(has(section, key)) << section << "/" << key;
	EXPECT_EQ(str("Output", "Mode"), "Simple");
	EXPECT_EQ(config_get_int(profile, "SimpleOutput", "VBitrate"), 2500);
	EXPECT_EQ(config_get_int(profile, "AdvOut", "FFVBitrate"), 3100);
	// Track 1 was already checked when the page loaded and the test adds track 2, so the mask is
	// 3.
	EXPECT_EQ(config_get_int(profile, "SimpleOutput", "RecTracks"), 1 + 2);
	EXPECT_EQ(str("AdvOut", "RecSplitFileType"), "Manual");
	EXPECT_EQ(str("AdvOut", "RecType"), "FFmpeg");
	EXPECT_EQ(config_get_int(profile, "AdvOut", "TrackIndex"), 4) << "no track radio checked keeps it";
	EXPECT_EQ(str("SimpleOutput", "MuxerCustom"), "kept") << "an untouched control writes nothing";
	EXPECT_FALSE(has("AdvOut", "FFURL"));

	// Read back from the file the save wrote.
	dialog->saveSettings();
	ConfigFile reread;
	ASSERT_EQ(reread.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	EXPECT_EQ(config_get_int(reread, "SimpleOutput", "VBitrate"), 2500);
	EXPECT_STREQ(config_get_string(reread, "AdvOut", "RecSplitFileType"), "Manual");
}

TEST_F(SaveWritersTest, TheSimplePresetKeyFollowsTheStreamEncoder)
{
	// Several encoders may share a key, as both Apple ones do, while AMD's AV1 encoder has one of
	// its own beside the key for its HEVC encoder.
	const struct {
		const char *encoder;
		const char *key;
	} cases[] = {
		{"amd_hevc", "AMDPreset"},
		{"apple_hevc", "ApplePreset"},
		{"apple_h264", "ApplePreset"},
		{"nvenc_hevc", "NVENCPreset2"},
		{"qsv_av1", "QSVPreset"},
		{"amd_av1", "AMDAV1Preset"},
		{"x264", "Preset"},
	};
	const char *keys[] = {"AMDPreset", "ApplePreset", "NVENCPreset2", "QSVPreset", "AMDAV1Preset", "Preset"};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.encoder);
		// All six keys are reset in each round, so a "chosen" left by the previous encoder cannot
		// pass for a write of this one.
		for (const char *key : keys)
			config_set_string(profile, "SimpleOutput", key, "before");
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		int index = ui->simpleOutStrEncoder->findData(QString::fromLatin1(c.encoder));
		// The list may lack an encoder that the machine does not offer. Adding the entry by hand
		// lets every row run on any hardware.
		if (index < 0) {
			ui->simpleOutStrEncoder->addItem(QString::fromLatin1(c.encoder),
							 QString::fromLatin1(c.encoder));
			index = ui->simpleOutStrEncoder->count() - 1;
		}
		ui->simpleOutStrEncoder->setCurrentIndex(index);
		// The entry is added after the encoder is selected, so that a refill of the preset list by
		// that selection could not drop it.
		ui->simpleOutPreset->addItem("chosen preset", "chosen");
		ui->simpleOutPreset->setCurrentIndex(ui->simpleOutPreset->count() - 1);
		dialog->saveOutputSettings();
		// Exactly one key may take the new preset. For "qsv_av1" that is QSVPreset, and the other
		// five must still read "before".
		for (const char *key : keys)
			EXPECT_EQ(str("SimpleOutput", key), std::string(key) == c.key ? "chosen" : "before") << key;
	}
}

TEST_F(SaveWritersTest, TheLogNamesTheMarkedPagesInOrder)
{
	auto dialog = makeDialog();
	{
		// The inner scope ends this capture before the next one begins. Were it to live on, its
		// destructor would reset the handler after the second capture had set its own.
		SavLogCapture log;
		dialog->saveSettings();
		for (const std::string &message : log.messages())
			EXPECT_EQ(message.find("Settings changed"), std::string::npos) << message;
	}
	// The marks are set in another order than the log's, which shows that the line follows a fixed
	// page order and not the order of the changes.
	dialog->hotkeysChanged = true;
	dialog->generalChanged = true;
	dialog->videoChanged = true;
	SavLogCapture log;
	dialog->saveSettings();
	const std::vector<std::string> messages = log.messages();
	const auto line = std::find(messages.begin(), messages.end(), "Settings changed (general, video, hotkeys)");
	ASSERT_NE(line, messages.end());
	// The position after the match must be checked before it is read, as the match could be the
	// last message.
	ASSERT_NE(line + 1, messages.end());
	EXPECT_EQ(*(line + 1), std::string(48, '-'));
	EXPECT_TRUE(dialog->generalChanged && dialog->videoChanged && dialog->hotkeysChanged)
		<< "the caller clears the marks";
}

TEST_F(SaveWritersTest, OnlyAVideoOrAdvancedMarkResetsTheVideo)
{
	// The marks are pointers to members, so one loop can set a different flag per row; the null
	// pointer stands for a save with nothing marked.
	const struct {
		const char *what;
		bool OBSBasicSettings::*mark;
		bool resets;
	} cases[] = {
		{"nothing marked", nullptr, false},
		{"audio", &OBSBasicSettings::audioChanged, false},
		{"outputs", &OBSBasicSettings::outputsChanged, false},
		{"advanced", &OBSBasicSettings::advancedChanged, true},
		{"video", &OBSBasicSettings::videoChanged, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// A new dialog for each row keeps the previous row's mark from causing a reset in this
		// one.
		auto dialog = makeDialog();
		const uint32_t before = runningBaseWidth();
		// The wanted width must differ from the running one, or a reset could not be seen. Once
		// the "advanced" row has moved the video to 640, the "video" row asks for 480.
		const uint32_t wanted = before == 640 ? 480 : 640;
		// As the Video page would have written it.
		config_set_uint(profile, "Video", "BaseCX", wanted);
		config_set_uint(profile, "Video", "OutputCX", wanted);
		if (c.mark)
			(*dialog).*(c.mark) = true;
		dialog->saveSettings();
		EXPECT_EQ(runningBaseWidth(), c.resets ? wanted : before);
		// Written to the profile either way.
		ConfigFile reread;
		ASSERT_EQ(reread.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING),
			  CONFIG_SUCCESS);
		EXPECT_EQ(config_get_uint(reread, "Video", "BaseCX"), wanted);
	}
}

// An output of the test's own, not the main window's, recording to FLV.
class SavOwnOutput {
public:
	// Returns true only once the output really runs. On an early failure the members release
	// whatever was created so far.
	bool start()
	{
		const QString path = vto::test::makeTempDir("own_output") + "/own.flv";
		OBSDataAutoRelease videoSettings = obs_data_create();
		obs_data_set_string(videoSettings, "preset", "ultrafast");
		obs_data_set_int(videoSettings, "bitrate", 500);
		video = obs_video_encoder_create("obs_x264", "own video", videoSettings, nullptr);
		audio = obs_audio_encoder_create("ffmpeg_aac", "own audio", nullptr, 0, nullptr);
		if (!video || !audio)
			return false;
		obs_encoder_set_video(video, obs_get_video());
		obs_encoder_set_audio(audio, obs_get_audio());
		OBSDataAutoRelease outputSettings = obs_data_create();
		obs_data_set_string(outputSettings, "path", path.toUtf8().constData());
		output = obs_output_create("flv_output", "own output", outputSettings, nullptr);
		if (!output)
			return false;
		obs_output_set_video_encoder(output, video);
		obs_output_set_audio_encoder(output, audio, 0);
		// A started output becomes active some time later. Both conditions are awaited because
		// libobs refuses a video reset while its video is active, and the tests rely on that
		// refusal.
		return obs_output_start(output) &&
		       vto::test::waitUntil([this] { return obs_output_active(output) && obs_video_active(); }, 10s);
	}
	bool stop()
	{
		// Stopping is also finished later, so the wait lasts until the video is idle and a reset
		// can succeed again.
		obs_output_stop(output);
		return vto::test::waitUntil([this] { return !obs_output_active(output) && !obs_video_active(); }, 10s);
	}
	// A failed assertion leaves a test before its own stop(). Stopping here keeps the output from
	// running on into the next test.
	~SavOwnOutput()
	{
		if (output && obs_output_active(output))
			stop();
	}

private:
	// Members are destroyed in reverse order, so the output gives up its reference before the
	// encoders it uses.
	OBSEncoderAutoRelease video;
	OBSEncoderAutoRelease audio;
	OBSOutputAutoRelease output;
};

TEST_F(SaveWritersTest, AVideoResetRefusedWhileAnOutputRunsAlertsAndReloads)
{
	// Declared before the dialog, so it is destroyed after it and the output outlives the dialog
	// on every way out of the test.
	SavOwnOutput own;
	ASSERT_TRUE(own.start());

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->openOnPage("Video", QString());
	QSignalSpy failed(dialog.get(), &OBSBasicSettings::sigSaveVideoFailed);
	// The keys and the mark are set by hand in place of an edit on the page, so the test covers
	// saveSettings alone; the next test goes through the controls.
	config_set_uint(profile, "Video", "BaseCX", 640);
	config_set_uint(profile, "Video", "OutputCX", 640);
	dialog->videoChanged = true;
	// An unsaved Output page value the reload puts back.
	dialog->loading = true;
	ui->simpleOutputVBitrate->setValue(4444);
	dialog->loading = false;

	// The Advanced page's restart notice, which the reset's alerts leave alone.
	dialog->putAlert(1, ui->advancedPage, "restart notice");
	dialog->saveSettings();
	EXPECT_EQ(failed.count(), 1);
	EXPECT_EQ(runningBaseWidth(), kCx) << "libobs keeps its video";
	EXPECT_EQ(config_get_uint(profile, "Video", "BaseCX"), 640u) << "the key stays for the next reset";
	QLabel *alert = dialog->alertLabel(1, ui->videoPage);
	ASSERT_NE(alert, nullptr);
	EXPECT_EQ(alert->text(), lookup_text("Basic.Settings.Video.CurrentlyActive"));
	EXPECT_FALSE(alert->isHidden());
	EXPECT_FALSE(ui->alertMessageFrame->isHidden());
	// The reload may come after saveSettings has returned, so the value is awaited and not read at
	// once.
	EXPECT_TRUE(vto::test::waitUntil([&] { return ui->simpleOutputVBitrate->value() == 1000; }, 5s))
		<< "the pages that follow the video reload";

	ASSERT_TRUE(own.stop());
	// Nothing is marked again: the refused save left videoChanged set, so this save retries the
	// reset with the stored 640. The signal count staying at 1 shows that it was not refused.
	dialog->saveSettings();
	EXPECT_EQ(failed.count(), 1);
	EXPECT_EQ(runningBaseWidth(), 640u);
	EXPECT_TRUE(alert->text().isEmpty());
	EXPECT_EQ(dialog->alertLabel(1, ui->advancedPage)->text(), "restart notice");
}

TEST_F(SaveWritersTest, ApplyingAVideoPageEditWhileAnOutputRunsKeepsItForLater)
{
	SavOwnOutput own;
	ASSERT_TRUE(own.start());
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->show();
	dialog->openOnPage("Video", QString());
	QSignalSpy failed(dialog.get(), &OBSBasicSettings::sigSaveVideoFailed);
	// Setting the text goes through the page's own change handling, which must set the mark; the
	// assertion below makes sure of it before Apply is clicked.
	ui->baseResolution->setCurrentText("640x360");
	ASSERT_TRUE(dialog->videoChanged);

	ui->buttonBox->button(QDialogButtonBox::Apply)->click();
	EXPECT_EQ(failed.count(), 1);
	EXPECT_TRUE(dialog->isVisible());
	// The profile and the running video differ from here on: 640 is stored for the next reset
	// while libobs keeps its old width.
	EXPECT_EQ(config_get_uint(profile, "Video", "BaseCX"), 640u);
	EXPECT_EQ(runningBaseWidth(), kCx);
	QLabel *alert = dialog->alertLabel(1, ui->videoPage);
	ASSERT_NE(alert, nullptr);
	EXPECT_FALSE(alert->isHidden());
	EXPECT_EQ(alert->text(), lookup_text("Basic.Settings.Video.CurrentlyActive"));
}

} // namespace savewriters_test

namespace savewriters_test {

// OK whose video reset libobs refuses stays open over the alert that says
// why, as Apply does; the written keys are kept for the next reset.
TEST_F(SaveWritersTest, OkWithARefusedVideoResetKeepsTheDialogOpenOverItsAlert)
{
	SavOwnOutput own;
	ASSERT_TRUE(own.start());
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->show();
	dialog->openOnPage("Video", QString());
	ui->baseResolution->setCurrentText("640x360");
	ASSERT_TRUE(dialog->videoChanged);

	ui->buttonBox->button(QDialogButtonBox::Ok)->click();
	// Lets a close that was only queued take place first, so that the visibility check cannot pass
	// too early.
	QCoreApplication::processEvents();
	EXPECT_TRUE(dialog->isVisible());
	QLabel *alert = dialog->alertLabel(1, ui->videoPage);
	ASSERT_NE(alert, nullptr);
	EXPECT_FALSE(alert->isHidden());
	EXPECT_EQ(alert->text(), lookup_text("Basic.Settings.Video.CurrentlyActive"));
	EXPECT_EQ(config_get_uint(profile, "Video", "BaseCX"), 640u);

	ASSERT_TRUE(own.stop());
	// A width other than the refused 640 shows that the second OK applies the latest edit: the
	// running width must be 800.
	ui->baseResolution->setCurrentText("800x450");
	ui->buttonBox->button(QDialogButtonBox::Ok)->click();
	EXPECT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 5s)) << "a reset that works closes";
	EXPECT_EQ(runningBaseWidth(), 800u);
}

// A profile file that cannot be written is no save: the user is told, the
// dialog stays open with its edit still marked, and OK saves once the file
// can be written.
TEST_F(SaveWritersTest, AProfileThatCannotBeWrittenIsReportedAndNotTakenAsSaved)
{
	std::vector<vto::alerts::AlertRequest> alerts;
	// The handler answers at once with Ok, so no alert waits for a user, and it keeps each request
	// for the checks below.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	saveProfile();
	// The bytes are taken before the failing save, to show later that it left the existing file
	// untouched.
	const QByteArray before = vto::test::readFile(folder + "/basic.ini");
	// The safe save writes beside the file first; a folder there stops it,
	// also for root.
	ASSERT_TRUE(QDir(folder).mkdir("basic.ini.tmp"));
	auto dialog = makeDialog();
	dialog->show();
	dialog->form()->simpleOutputVBitrate->setValue(2500);

	dialog->form()->buttonBox->button(QDialogButtonBox::Ok)->click();
	QCoreApplication::processEvents();
	EXPECT_TRUE(dialog->isVisible());
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].title, lookup_text("Basic.Settings.SaveFailed.Title"));
	// The mark has to survive the failure, because the second OK below saves without a new edit.
	EXPECT_TRUE(dialog->AnyChanged());
	EXPECT_EQ(vto::test::readFile(folder + "/basic.ini"), before);

	ASSERT_TRUE(QDir(folder).rmdir("basic.ini.tmp"));
	dialog->form()->buttonBox->button(QDialogButtonBox::Ok)->click();
	EXPECT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 5s));
	// Still one alert in total: the save that worked must not report anything.
	EXPECT_EQ(alerts.size(), 1u);
	ConfigFile written;
	ASSERT_EQ(written.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	EXPECT_EQ(config_get_int(written, "SimpleOutput", "VBitrate"), 2500);
	// The handler refers to the local vector, so it must be removed before the test returns.
	vto::alerts::clearHandler();
}

} // namespace savewriters_test
