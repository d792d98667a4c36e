// The settings dialog in English: every text the form and the dialog's code
// ask for has an English text in the shipped locale, with the places the
// code fills, and the form's literals stay as the code reads them back.

#include "form-walk.hpp"
#include "locale.hpp"

#include <harness/test-env.h>

#include <util/text-lookup.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using vto::test::settingsform::FormHost;

// The shipped English texts, loaded as the application loads them.
struct EngLookup {
	EngLookup()
	{
		load_locale_files(lookup, (vto::test::sourceDir() + "/data/velto-studio/locale").toStdString(),
				  "en-US");
	}
	~EngLookup()
	{
		if (lookup)
			text_lookup_destroy(lookup);
	}
	EngLookup(const EngLookup &) = delete;
	EngLookup &operator=(const EngLookup &) = delete;

	bool find(const QString &key, QString &text) const
	{
		const char *out = nullptr;
		if (!lookup || !text_lookup_getstr(lookup, key.toUtf8().constData(), &out))
			return false;
		text = QString::fromUtf8(out);
		return true;
	}

	lookup_t *lookup = nullptr;
};

// Answers like the application's translator, blanks dropped from the key,
// and keeps every source the form asked for.
class EngRecordingTranslator : public QTranslator {
public:
	explicit EngRecordingTranslator(const EngLookup &texts) : texts(texts) {}

	bool isEmpty() const override { return false; }
	QString translate(const char *context, const char *sourceText, const char *, int) const override
	{
		const QString source = QString::fromUtf8(sourceText);
		// Qt asks for its own entries under other contexts.
		if (qstrcmp(context, "OBSBasicSettings") == 0)
			asked.insert(source);
		QString key = source;
		key.remove(QLatin1Char(' '));
		QString text;
		return texts.find(key, text) ? text : source;
	}

	const EngLookup &texts;
	mutable std::set<QString> asked;
};

// Form strings that are no keys: numbers, sizes, channel layouts, sample
// rates and unit suffixes shown as written, and the style role words.
const QSet<QString> &eng_form_literals()
{
	static const QSet<QString> literals = {
		QStringLiteral("1"),        QStringLiteral("2"),       QStringLiteral("3"),
		QStringLiteral("4"),        QStringLiteral("5"),       QStringLiteral("6"),
		QStringLiteral("32"),       QStringLiteral("48"),      QStringLiteral("64"),
		QStringLiteral("80"),       QStringLiteral("96"),      QStringLiteral("112"),
		QStringLiteral("128"),      QStringLiteral("160"),     QStringLiteral("192"),
		QStringLiteral("256"),      QStringLiteral("320"),     QStringLiteral("1080x1920"),
		QStringLiteral("720x1280"), QStringLiteral("2.1"),     QStringLiteral("4.0"),
		QStringLiteral("4.1"),      QStringLiteral("5.1"),     QStringLiteral("7.1"),
		QStringLiteral("44.1 kHz"), QStringLiteral("48 kHz"),  QStringLiteral(" MB"),
		QStringLiteral(" min"),     QStringLiteral(" s"),      QStringLiteral("FormLabelRole"),
		QStringLiteral("error"),    QStringLiteral("warning"),
	};
	return literals;
}

class TextsEnglishTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_NE(english.lookup, nullptr);
		host = std::make_unique<FormHost>();
		translator = std::make_unique<EngRecordingTranslator>(english);
		QCoreApplication::installTranslator(translator.get());
		host->ui.retranslateUi(host->content());
	}

	void TearDown() override
	{
		if (translator)
			QCoreApplication::removeTranslator(translator.get());
	}

	EngLookup english;
	std::unique_ptr<FormHost> host;
	std::unique_ptr<EngRecordingTranslator> translator;
};

TEST_F(TextsEnglishTest, EveryFormKeyHasAnEnglishText)
{
	// Enough of the form was asked for that a missing page would show.
	ASSERT_GT(translator->asked.size(), 200u);
	std::vector<std::string> missing;
	for (const QString &source : translator->asked) {
		if (eng_form_literals().contains(source))
			continue;
		QString key = source;
		key.remove(QLatin1Char(' '));
		QString text;
		if (!english.find(key, text) || text.trimmed().isEmpty())
			missing.push_back(source.toStdString());
	}
	EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);

	auto &ui = host->ui;
	EXPECT_EQ(ui.listWidget->item(0)->text(), QStringLiteral("General"));
	EXPECT_EQ(ui.listWidget->item(4)->text(), QStringLiteral("Video"));
	EXPECT_FALSE(ui.dynBitrate->toolTip().isEmpty());
	EXPECT_FALSE(ui.dynBitrate->toolTip().startsWith(QLatin1String("Basic.")));
}

TEST_F(TextsEnglishTest, LiteralsTheCodeReadsBackStayAsWritten)
{
	auto &ui = host->ui;
	// A text for a suffix key would lose the blank the key carries.
	for (const char *suffixKey : {"MB", "min", "s"}) {
		QString text;
		EXPECT_FALSE(english.find(QString::fromLatin1(suffixKey), text))
			<< suffixKey << " = " << text.toStdString();
	}
	// The sample rate is read back from the shown text, and the common
	// frame rate is stored in the profile as shown.
	QStringList rates;
	for (int i = 0; i < ui.sampleRate->count(); ++i)
		rates << ui.sampleRate->itemText(i);
	EXPECT_EQ(rates, (QStringList{QStringLiteral("44.1 kHz"), QStringLiteral("48 kHz")}));
	const QStringList common = {QStringLiteral("10"),     QStringLiteral("20"),     QStringLiteral("24 NTSC"),
				    QStringLiteral("25 PAL"), QStringLiteral("29.97"),  QStringLiteral("30"),
				    QStringLiteral("48"),     QStringLiteral("50 PAL"), QStringLiteral("59.94"),
				    QStringLiteral("60")};
	ASSERT_EQ(ui.fpsCommon->count(), common.size());
	for (int i = 0; i < common.size(); ++i)
		EXPECT_EQ(ui.fpsCommon->itemText(i), common[i]) << i;
}

// Keys the dialog's code looks up, with the number of places it fills.
struct EngCodeKey {
	const char *key;
	int places;
};

int eng_places(const QString &text)
{
	QSet<QString> found;
	const QRegularExpression place(QStringLiteral("%([1-9])"));
	for (auto it = place.globalMatch(text); it.hasNext();)
		found.insert(it.next().captured(1));
	return int(found.size());
}

TEST(TextsEnglishCode, EveryCodeKeyHasAnEnglishTextWithItsPlaces)
{
	vto::test::app();
	const EngLookup english;
	ASSERT_NE(english.lookup, nullptr);

	std::vector<EngCodeKey> keys = {
		{"AspectRatio", 2},
		{"Basic.Settings.Hotkeys.Pair", 1},
		{"Basic.Settings.Output.ReplayBuffer.Estimate", 1},
		{"Basic.Settings.Output.ReplayBuffer.EstimateTooLarge", 2},
		{"Basic.Settings.Advanced.StreamDelay.MemoryUsage", 1},
		{"Basic.Settings.Advanced.AutoRemux", 1},
		{"CodecCompat.Incompatible", 1},
		{"Basic.Settings.Stream.Recommended.MaxVideoBitrate", 1},
		{"Basic.Settings.Stream.Recommended.MaxAudioBitrate", 1},
		{"Basic.Settings.Stream.Recommended.MaxResolution", 1},
		{"Basic.Settings.Stream.Recommended.MaxFPS", 1},
		{"MultitrackVideo.Info", 2},
		{"Basic.Settings.MultitrackVideoDisabledSettings", 2},
		{"Basic.Settings.Output.ReplayBuffer.EstimateUnknown", 0},
		{"Basic.Settings.Advanced.AutoRemux.MP4", 0},
		{"Basic.Settings.ConfirmTitle", 0},
		{"Basic.Settings.Confirm", 0},
		{"Basic.Settings.ProgramRestart", 0},
		{"Basic.Settings.General.language.changed", 0},
		{"Basic.Settings.General.HideOBSWindowsFromCapture", 0},
		{"Basic.Settings.General.HideOBSWindowsFromCapture.Message", 0},
		{"Basic.Settings.General.UpdateChannelDisabled", 0},
		{"Basic.Settings.General.UpdateChannelDefault", 0},
		{"Basic.Settings.General.MultiviewLayout.Horizontal.Top", 0},
		{"Basic.Settings.General.MultiviewLayout.Horizontal.Bottom", 0},
		{"Basic.Settings.General.MultiviewLayout.Vertical.Left", 0},
		{"Basic.Settings.General.MultiviewLayout.Vertical.Right", 0},
		{"Basic.Settings.General.MultiviewLayout.Horizontal.Extended.Top", 0},
		{"Basic.Settings.General.MultiviewLayout.Horizontal.18Scene.Top", 0},
		{"Basic.Settings.General.MultiviewLayout.4Scene", 0},
		{"Basic.Settings.General.MultiviewLayout.9Scene", 0},
		{"Basic.Settings.General.MultiviewLayout.16Scene", 0},
		{"Basic.Settings.General.MultiviewLayout.25Scene", 0},
		{"Setting.Scene.Display.Realtime.View", 0},
		{"Setting.Scene.Display.Thumbnail.View", 0},
		{"Setting.Scene.Display.Text.View", 0},
		{"Setting.Scene.Display.Realtime.Tips", 0},
		{"Setting.Scene.Display.Thumbnail.Tips", 0},
		{"Setting.Scene.Display.Text.Tips", 0},
		{"Basic.Settings.General.Snapping", 0},
		{"Basic.Settings.General.SysTray", 0},
		{"Basic.Settings.Output.Adv.Recording.RecType", 0},
		{"Basic.Settings.Advanced.StreamDelay", 0},
		{"Basic.Settings.Output.Reconnect", 0},
		{"Basic.AutoConfig.StreamPage.StreamKey", 0},
		{"Basic.AutoConfig.StreamPage.EncoderKey", 0},
		{"Basic.AutoConfig.StreamPage.BearerToken", 0},
		{"Basic.AutoConfig.StreamPage.DisconnectAccount.Confirm.Title", 0},
		{"Basic.AutoConfig.StreamPage.DisconnectAccount.Confirm.Text", 0},
		{"Basic.Settings.Stream.TTVAddon.None", 0},
		{"Basic.Settings.Stream.TTVAddon.BTTV", 0},
		{"Basic.Settings.Stream.TTVAddon.FFZ", 0},
		{"Basic.Settings.Stream.TTVAddon.Both", 0},
		{"Basic.Settings.Stream.IgnoreRecommended.Warn.Title", 0},
		{"Basic.Settings.Stream.IgnoreRecommended.Warn.Text", 0},
		{"Basic.Settings.Output.Simple.TwitchVodTrack", 0},
		{"Basic.Settings.Output.Adv.TwitchVodTrack", 0},
		{"Basic.Settings.Output.Adv.Recording.UseStreamEncoder", 0},
		{"Basic.Settings.Output.Adv.Rescale.Disabled", 0},
		{"Basic.Settings.Output.Simple.RecordingQuality.Stream", 0},
		{"Basic.Settings.Output.Simple.RecordingQuality.Small", 0},
		{"Basic.Settings.Output.Simple.RecordingQuality.HQ", 0},
		{"Basic.Settings.Output.Simple.RecordingQuality.Lossless", 0},
		{"Basic.Settings.Output.Simple.Encoder.Software", 0},
		{"Basic.Settings.Output.Simple.Encoder.SoftwareLowCPU", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.H264", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.HEVC", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.AV1", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.AMD.H264", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.AMD.HEVC", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.AMD.AV1", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.QSV.H264", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.QSV.AV1", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.Apple.H264", 0},
		{"Basic.Settings.Output.Simple.Encoder.Hardware.Apple.HEVC", 0},
		{"Basic.Settings.Output.Simple.Codec.AAC.Default", 0},
		{"Basic.Settings.Output.Simple.Codec.Opus", 0},
		{"Basic.Settings.Output.SelectDirectory", 0},
		{"CodecCompat.CodecPlaceholder", 0},
		{"CodecCompat.ContainerPlaceholder", 0},
		{"CodecCompat.CodecMissingOnExit.Title", 0},
		{"CodecCompat.CodecMissingOnExit.Text", 0},
		{"CodecCompat.ContainerMissingOnExit.Title", 0},
		{"CodecCompat.ContainerMissingOnExit.Text", 0},
		{"OutputWarnings.NoTracksSelected", 0},
		{"OutputWarnings.NoTracksSelectedOnExit.Title", 0},
		{"OutputWarnings.NoTracksSelectedOnExit.Text", 0},
		{"OutputWarnings.MP4Recording", 0},
		{"OutputWarnings.CodecIncompatible", 0},
		{"Hevc.tip.kmova", 0},
		{"Av1.tip", 0},
		{"setting.adv.pause.rec.warn", 0},
		{"Basic.Settings.Audio.Disabled", 0},
		{"Basic.Settings.Audio.UnknownAudioDevice", 0},
		{"Basic.Settings.Audio.EnablePushToMute", 0},
		{"Basic.Settings.Audio.PushToMuteDelay", 0},
		{"Basic.Settings.Audio.EnablePushToTalk", 0},
		{"Basic.Settings.Audio.PushToTalkDelay", 0},
		{"Basic.Settings.Audio.LowLatencyBufferingWarning", 0},
		{"Basic.Settings.Audio.LowLatencyBufferingWarning.Confirm", 0},
		{"Basic.Settings.Audio.LowLatencyBufferingWarning.Enabled", 0},
		{"Basic.Settings.Audio.LowLatencyBufferingWarning.Title", 0},
		{"Basic.Settings.Audio.MultichannelWarning", 0},
		{"Basic.Settings.Audio.MultichannelWarning.Confirm", 0},
		{"Basic.Settings.Audio.MultichannelWarning.Enabled", 0},
		{"Basic.Settings.Audio.MultichannelWarning.Title", 0},
		{"Basic.DesktopDevice1", 0},
		{"Basic.DesktopDevice2", 0},
		{"Basic.AuxDevice1", 0},
		{"Basic.AuxDevice2", 0},
		{"Basic.AuxDevice3", 0},
		{"Basic.AuxDevice4", 0},
		{"Basic.Settings.Video.DownscaleFilter.Bilinear", 0},
		{"Basic.Settings.Video.DownscaleFilter.Area", 0},
		{"Basic.Settings.Video.DownscaleFilter.Bicubic", 0},
		{"Basic.Settings.Video.DownscaleFilter.Lanczos", 0},
		{"Basic.Settings.Video.DownscaleFilter.Unavailable", 0},
		{"Basic.Settings.Video.CurrentlyActive", 0},
		{"Basic.Settings.Video.InvalidResolution", 0},
		{"DualOutput.Settings.Video.Horizontal", 0},
		{"DualOutput.Settings.Video.Vertical", 0},
		{"Basic.Settings.Hotkeys.DuplicateWarning", 0},
		{"Basic.Settings.Advanced.General.ProcessPriority.High", 0},
		{"Basic.Settings.Advanced.General.ProcessPriority.AboveNormal", 0},
		{"Basic.Settings.Advanced.General.ProcessPriority.Normal", 0},
		{"Basic.Settings.Advanced.General.ProcessPriority.BelowNormal", 0},
		{"Basic.Settings.Advanced.General.ProcessPriority.Idle", 0},
		{"Basic.Settings.Advanced.Hotkeys.NeverDisableHotkeys", 0},
		{"Basic.Settings.Advanced.Hotkeys.DisableHotkeysInFocus", 0},
		{"Basic.Settings.Advanced.Hotkeys.DisableHotkeysOutOfFocus", 0},
		{"Basic.Settings.Advanced.Network.TCPPacing.Tooltip", 0},
		{"Basic.Settings.Advanced.Audio.MonitoringDevice.Default", 0},
		{"Basic.Settings.Advanced.Video.ColorFormat.NV12", 0},
		{"Basic.Settings.Advanced.Video.ColorFormat.I420", 0},
		{"Basic.Settings.Advanced.Video.ColorFormat.I444", 0},
		{"Basic.Settings.Advanced.Video.ColorFormat.P010", 0},
		{"Basic.Settings.Advanced.Video.ColorFormat.I010", 0},
		{"Basic.Settings.Advanced.Video.ColorFormat.BGRA", 0},
		{"Basic.Settings.Advanced.Video.ColorSpace.sRGB", 0},
		{"Basic.Settings.Advanced.Video.ColorSpace.601", 0},
		{"Basic.Settings.Advanced.Video.ColorSpace.709", 0},
		{"Basic.Settings.Advanced.Video.ColorSpace.2100PQ", 0},
		{"Basic.Settings.Advanced.Video.ColorSpace.2100HLG", 0},
		{"Basic.Settings.Advanced.Video.ColorRange.Partial", 0},
		{"Basic.Settings.Advanced.Video.ColorRange.Full", 0},
		{"Show", 0},
		{"Hide", 0},
		{"Confirm", 0},
		// The account view and the password view.
		{"Contact.Email.Report.ID.Prefix", 0},
		{"Basic.MainMenu.File.Logout", 0},
		{"setting.account.button.signout", 0},
		{"setting.account.note.confirmSignout", 0},
		{"main.message.logout_alert", 0},
		{"login.change.password", 0},
		{"login.old.password", 0},
		{"login.new.password", 0},
		{"login.forgot.password.question", 0},
		{"login.velto.error.invalid.password", 0},
		{"OK", 0},
		{"Cancel", 0},
	};
	// Keys the code builds from a name.
	std::vector<std::string> built;
	for (const char *specifier :
	     {"CCYY", "YY", "MM", "DD", "hh", "mm", "ss", "Percent", "a", "A", "b",   "B",    "d",    "H",
	      "I",    "m",  "M",  "p",  "s",  "S",  "y",  "Y",       "z", "Z", "FPS", "CRES", "ORES", "VF"})
		built.push_back(std::string("FilenameFormatting.TT.") + specifier);
	for (int i = 1; i <= 6; ++i)
		built.push_back("Basic.Settings.Output.Adv.Audio.Track" + std::to_string(i));
	for (const char *slot : {"SelectRed", "SelectGreen", "SelectBlue", "MixerGreen", "MixerYellow", "MixerRed",
				 "MixerGreenActive", "MixerYellowActive", "MixerRedActive"})
		built.push_back(std::string("Basic.Settings.Accessibility.ColorOverrides.") + slot);
	for (const std::string &key : built)
		keys.push_back({key.c_str(), 0});

	for (const EngCodeKey &row : keys) {
		SCOPED_TRACE(row.key);
		QString text;
		ASSERT_TRUE(english.find(QString::fromUtf8(row.key), text));
		EXPECT_FALSE(text.trimmed().isEmpty());
		EXPECT_EQ(eng_places(text), row.places) << text.toStdString();
	}
}

TEST(TextsEnglishCode, FileNameCompletionsAreFormatsOnTheirOwnLines)
{
	vto::test::app();
	const EngLookup english;
	QString text;
	ASSERT_TRUE(english.find(QStringLiteral("FilenameFormatting.completer"), text));
	// The escaped line breaks of the file must reach the lookup as breaks.
	const QStringList words = text.split(QLatin1Char('\n'));
	ASSERT_GT(words.size(), 1);
	for (const QString &word : words) {
		EXPECT_FALSE(word.trimmed().isEmpty());
		EXPECT_TRUE(word.startsWith(QLatin1Char('%'))) << word.toStdString();
		EXPECT_FALSE(word.contains(QLatin1String("\\n"))) << word.toStdString();
	}
}

} // namespace
