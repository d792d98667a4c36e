// The service's recommended limits on the Video page, the ignore switch
// that lifts them, and the stream encoder lists rebuilt for the service.

#include "stream-fixture.hpp"

#include "locale.hpp"

#include <QStandardItemModel>

#include <cstdlib>
#include <cstring>

namespace settings_dialog_test {
namespace {

// A disabled item, an index without an item and a model of another kind all give false.
bool streamItemEnabled(const QComboBox *combo, int index)
{
	const auto *model = qobject_cast<const QStandardItemModel *>(combo->model());
	return model && model->item(index) && model->item(index)->isEnabled();
}

// Lovecast lists 1920x1080 and 1280x720 with at most 30 frames a second.
class StreamLimitsTest : public StreamPageTest {
protected:
	// A fatal failure in the base SetUp only returns from that function, so it is checked here
	// before the engine and the store are used.
	void SetUp() override
	{
		StreamPageTest::SetUp();
		if (HasFatalFailure())
			return;
		addActiveChannel("Lovecast", 1);
		installService("Lovecast", {}, {});
		usePolicyTable({{"Lovecast", QJsonObject{{"name", QJsonArray{"Lovecast"}}}}});
	}

	// What the engine's list says of Lovecast.
	QStringList listedResolutions() const
	{
		// A service or key that is absent yields an empty list, and listedMaxFps then yields 0.
		// The test compares both with fixed values first, so the later checks cannot pass on empty
		// data.
		QStringList sizes;
		for (const QJsonValue &size :
		     engineService("Lovecast").value("recommended").toObject().value("supported resolutions").toArray())
			sizes << size.toString();
		return sizes;
	}
	int listedMaxFps() const
	{
		return engineService("Lovecast").value("recommended").toObject().value("max fps").toInt();
	}

	// The size selected is the listed one nearest to the text before.
	void expectLimited(Ui::OBSBasicSettings *ui, bool fromSixty = true, const QString &nearest = "1280x720")
	{
		EXPECT_FALSE(ui->outputResolution->isEditable());
		EXPECT_EQ(itemTexts(ui->outputResolution), listedResolutions());
		EXPECT_EQ(ui->outputResolution->currentText(), nearest);
		EXPECT_EQ(ui->fpsType->currentIndex(), 0);
		// The first call comes before 60 was chosen, so the selected rate is not checked then.
		if (fromSixty) {
			EXPECT_EQ(ui->fpsCommon->currentText(), "30") << "the allowed rate nearest to 60";
		}
		for (int i = 0; i < ui->fpsCommon->count(); i++) {
			SCOPED_TRACE(ui->fpsCommon->itemText(i).toStdString());
			// strtod reads the number at the start of the text: with a maximum of 30, "29.97" must
			// be enabled and "59.94" greyed.
			EXPECT_EQ(streamItemEnabled(ui->fpsCommon, i),
				  std::strtod(ui->fpsCommon->itemText(i).toUtf8().constData(), nullptr) <=
					  listedMaxFps());
		}
		EXPECT_FALSE(streamItemEnabled(ui->fpsType, 1));
		EXPECT_FALSE(streamItemEnabled(ui->fpsType, 2));
	}

	// Checks only that the choices are open again, not which size or rate is selected.
	void expectFree(Ui::OBSBasicSettings *ui)
	{
		EXPECT_TRUE(ui->outputResolution->isEditable());
		for (int i = 0; i < ui->fpsCommon->count(); i++)
			EXPECT_TRUE(streamItemEnabled(ui->fpsCommon, i)) << i;
		EXPECT_TRUE(streamItemEnabled(ui->fpsType, 1));
		EXPECT_TRUE(streamItemEnabled(ui->fpsType, 2));
	}
};

// The switch goes on with Yes, off, and on again with No. The questions are not cleared in
// between, so the counts 1, 1 and 2 show which clicks asked.
TEST_F(StreamLimitsTest, UncheckedIgnoreRecommendedHoldsTheVideoPageToTheLimits)
{
	ASSERT_EQ(listedResolutions(), (QStringList{"1920x1080", "1280x720"}));
	ASSERT_EQ(listedMaxFps(), 30);
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_FALSE(ui->ignoreRecommended->isChecked()) << "the profile's default";
	// Lets work that was queued while the dialog loaded run before the page is checked.
	ASSERT_TRUE(vto::test::drainEvents());
	// The profile's output is 320x180, which is nearer to 1280x720 than to 1920x1080.
	expectLimited(ui, false);
	// A rate above the maximum moves to the nearest one allowed.
	ui->fpsCommon->setCurrentIndex(ui->fpsCommon->findText("60"));
	ASSERT_TRUE(dialog->UpdateResFPSLimits());
	expectLimited(ui);

	// Checking asks; Yes lifts the limits.
	answer = int(QDialogButtonBox::Yes);
	// The answer has to be set before the click, since the handler returns it as soon as the
	// question comes.
	ui->ignoreRecommended->click();
	ASSERT_TRUE(vto::test::drainEvents());
	ASSERT_EQ(questions.size(), 1u);
	EXPECT_EQ(questions.back().title, lookup_text("Basic.Settings.Stream.IgnoreRecommended.Warn.Title"));
	EXPECT_TRUE(ui->ignoreRecommended->isChecked());
	expectFree(ui);

	// Unchecking asks nothing and brings them back.
	ui->outputResolution->setEditText("1900x1000");
	// 1900x1000 is 20 by 80 away from 1920x1080 but 620 by 280 from 1280x720, so the larger size
	// is expected now.
	ui->ignoreRecommended->click();
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_EQ(questions.size(), 1u);
	expectLimited(ui, true, "1920x1080");

	// No keeps the switch off.
	answer = int(QDialogButtonBox::No);
	ui->ignoreRecommended->click();
	// The click checks the box first and the refusal takes it back, so the test waits for that
	// instead of reading the state at once.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !ui->ignoreRecommended->isChecked(); }, std::chrono::seconds(5)));
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_EQ(questions.size(), 2u);
	expectLimited(ui, true, "1920x1080");
}

// The rounds build on each other: the first saves true, and the second starts from that and saves
// false. Only the first is a question to answer.
TEST_F(StreamLimitsTest, IgnoreRecommendedKeepsWhatWasSaved)
{
	for (const bool ignore : {true, false}) {
		SCOPED_TRACE(ignore);
		answer = int(QDialogButtonBox::Yes);
		{
			// The inner block ends this dialog before another is made, so the second one shows
			// what was saved and not what was left in a widget.
			auto dialog = makeDialog();
			QCheckBox *box = dialog->form()->ignoreRecommended;
			ASSERT_EQ(box->isChecked(), !ignore);
			box->click();
			ASSERT_TRUE(vto::test::drainEvents());
			ASSERT_EQ(box->isChecked(), ignore);
			ASSERT_TRUE(dialog->stream1Changed);
			dialog->SaveStream1Settings();
		}
		EXPECT_EQ(config_get_bool(profile, "Stream1", "IgnoreRecommended"), ignore);
		auto reloaded = makeDialog();
		EXPECT_EQ(reloaded->form()->ignoreRecommended->isChecked(), ignore);
	}
}

// A video encoder of HEVC alone, which the RTMP output cannot carry.
const char *streamHevcOnlyName(void *)
{
	return "Stream test HEVC";
}
// Giving no instance is enough, because the tests only look at how the encoder is listed and do
// not start it.
void *streamHevcOnlyCreate(obs_data_t *, obs_encoder_t *)
{
	return nullptr;
}
void streamHevcOnlyDestroy(void *) {}
bool streamHevcOnlyEncode(void *, encoder_frame *, encoder_packet *, bool *)
{
	return false;
}

class StreamEncodersTest : public StreamPageTest {
protected:
	// Registration needs a running engine and must come before a test makes its dialog, so that
	// the lists can include the encoder. It is repeated for each case because TearDown shuts the
	// engine down.
	void SetUp() override
	{
		StreamPageTest::SetUp();
		if (HasFatalFailure())
			return;
		// libobs copies the structure when it registers it, so a local is enough.
		obs_encoder_info info = {};
		info.id = "stream_test_hevc_only";
		info.type = OBS_ENCODER_VIDEO;
		info.codec = "hevc";
		info.get_name = streamHevcOnlyName;
		info.create = streamHevcOnlyCreate;
		info.destroy = streamHevcOnlyDestroy;
		info.encode = streamHevcOnlyEncode;
		obs_register_encoder(&info);
		addActiveChannel("YouTube", 1);
		installService("YouTube - RTMPS", {}, {});
	}

	// Looks for the exact id among the registered encoder types; the enumeration returns false
	// past the last one and ends the loop.
	static bool registered(const char *id)
	{
		const char *type = nullptr;
		for (size_t i = 0; obs_enum_encoder_types(i, &type); i++)
			if (std::strcmp(type, id) == 0)
				return true;
		return false;
	}
};

TEST_F(StreamEncodersTest, AnEncoderOfACodecTheServiceCannotTakeIsGreyed)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_EQ(ui->service->currentText(), "YouTube - RTMPS");
	dialog->rebuildEncoderLists(false);

	// findData gives -1 for an encoder that is not in the list. The assertion keeps a missing
	// entry from passing as a greyed one.
	const int hevc = ui->advOutEncoder->findData("stream_test_hevc_only");
	ASSERT_GE(hevc, 0) << "still listed";
	EXPECT_FALSE(streamItemEnabled(ui->advOutEncoder, hevc));
	// The space at the end requires more text after the name, and the next check requires that
	// text to name the service. The x264 entry below must have its plain name.
	EXPECT_TRUE(ui->advOutEncoder->itemText(hevc).startsWith("Stream test HEVC "));
	EXPECT_TRUE(ui->advOutEncoder->itemText(hevc).contains("YouTube - RTMPS"));

	const int x264 = ui->advOutEncoder->findData("obs_x264");
	ASSERT_GE(x264, 0);
	EXPECT_TRUE(streamItemEnabled(ui->advOutEncoder, x264));
	EXPECT_EQ(ui->advOutEncoder->itemText(x264), QString::fromUtf8(obs_encoder_get_display_name("obs_x264")));

	// Recording is not bound to the service.
	const int recorded = ui->advOutRecEncoder->findData("stream_test_hevc_only");
	ASSERT_GE(recorded, 0);
	EXPECT_TRUE(streamItemEnabled(ui->advOutRecEncoder, recorded));
	EXPECT_EQ(ui->advOutRecEncoder->itemData(0).toString(), "none");
}

// Each case makes a stored id the only entry of one list and rebuilds. The result depends on the
// machine: "obs_qsv11_av1" becomes "obs_qsv11" where that is registered, else "obs_x264".
TEST_F(StreamEncodersTest, StoredEncodersNoLongerOfferedTakeTheirReplacements)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// The tables' replacement where this machine offers it, else the
	// encoder every machine has.
	auto offered = [](const char *replacement, const char *always) {
		return registered(replacement) ? replacement : always;
	};
	struct Case {
		QComboBox *combo;
		const char *stored;
		QString expected;
	};
	const Case cases[] = {
		{ui->advOutEncoder, "obs_qsv11_av1", offered("obs_qsv11", "obs_x264")},
		{ui->advOutEncoder, "jim_av1_nvenc", offered("jim_nvenc", "obs_x264")},
		{ui->advOutEncoder, "retired_video_encoder", "obs_x264"},
		{ui->simpleOutStrEncoder, "nvenc_av1", registered("ffmpeg_nvenc") ? "nvenc" : "x264"},
		{ui->simpleOutStrEncoder, "qsv_av1", registered("obs_qsv11") ? "qsv" : "x264"},
		{ui->advOutAEncoder, "retired_audio_encoder", "ffmpeg_aac"},
		{ui->simpleOutStrAEncoder, "opus", "aac"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored);
		// Leaves the stored id as the only, selected entry, as if the profile had named an encoder
		// that is no longer offered.
		c.combo->clear();
		c.combo->addItem(c.stored, QString::fromUtf8(c.stored));
		c.combo->setCurrentIndex(0);
		// Filling the list can itself set these marks, so they are cleared after it and right
		// before the rebuild they are meant to test.
		c.combo->setProperty("changed", false);
		dialog->outputsChanged = false;

		dialog->rebuildEncoderLists(true);
		EXPECT_EQ(c.combo->currentData().toString(), c.expected);
		// The replacement has to count as an edit, or a save could leave the old id in the
		// profile.
		EXPECT_TRUE(c.combo->property("changed").toBool());
		EXPECT_TRUE(dialog->outputsChanged);
	}
}

} // namespace
} // namespace settings_dialog_test
