// The program in English: every text the settings form and the dialog's
// code ask for has an English text in the shipped locale, with the places
// the code fills, and the form's literals stay as the code reads them back;
// every key the sources and forms look up has an English text.

#include "form-walk.hpp"
#include "locale.hpp"

#include <harness/test-env.h>

#include <util/text-lookup.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using vto::test::settingsform::FormHost;

// The shipped English texts, loaded as the application loads them.
struct EngLookup {
	// Loading reports no error from here. If it fails to provide a lookup, the pointer keeps its
	// initial null, which the tests assert against or which find() turns into a miss.
	EngLookup()
	{
		load_locale_files(lookup, (vto::test::sourceDir() + "/data/velto-studio/locale").toStdString(),
				  "en-US");
	}
	~EngLookup()
	{
		// Nothing is there to destroy when loading left the pointer null.
		if (lookup)
			text_lookup_destroy(lookup);
	}
	// The struct owns the lookup through a raw pointer, so a copy would make two destructors
	// destroy the same one. Deleting the copies rules out moves too.
	EngLookup(const EngLookup &) = delete;
	EngLookup &operator=(const EngLookup &) = delete;

	// Returns false and leaves text untouched when the lookup is null or does not know the key. A
	// key whose English text is empty still counts as found, so callers test for blank text
	// themselves.
	bool find(const QString &key, QString &text) const
	{
		const char *out = nullptr;
		// The bytes of toUtf8() live until the end of this condition, long enough for the call.
		// The pointer must not be kept in a variable beyond it.
		if (!lookup || !text_lookup_getstr(lookup, key.toUtf8().constData(), &out))
			return false;
		// fromUtf8 copies the characters, so the result does not depend on how long the pointer
		// stays valid.
		text = QString::fromUtf8(out);
		return true;
	}

	lookup_t *lookup = nullptr;
};

// Answers like the application's translator, blanks dropped from the key,
// and keeps every source the form asked for.
class EngRecordingTranslator : public QTranslator {
public:
	// Only a reference is kept, so the EngLookup has to outlive the translator.
	explicit EngRecordingTranslator(const EngLookup &texts) : texts(texts) {}

	// By default a QTranslator that has loaded no file is empty, and installTranslator then
	// returns false and announces no language change.
	bool isEmpty() const override { return false; }
	// A source without an English text comes back exactly as given. For the suffix " MB" the key
	// looked up is "MB"; as that has no text, " MB" is returned with its blank intact.
	QString translate(const char *context, const char *sourceText, const char *, int) const override
	{
		const QString source = QString::fromUtf8(sourceText);
		// Qt asks for its own entries under other contexts.
		if (qstrcmp(context, "OBSBasicSettings") == 0)
			asked.insert(source);
		// The blanks are dropped from a copy, so that asked keeps the source as written and can be
		// compared with the literals, which contain blanks, such as "44.1 kHz".
		QString key = source;
		key.remove(QLatin1Char(' '));
		QString text;
		return texts.find(key, text) ? text : source;
	}

	const EngLookup &texts;
	// Mutable because Qt declares translate() const, yet each request is recorded in it. Being a
	// set, it holds a source once however often the form asks for it.
	mutable std::set<QString> asked;
};

// Form strings that are no keys: numbers, sizes, channel layouts, sample
// rates and unit suffixes shown as written, and the style role words.
const QSet<QString> &eng_form_literals()
{
	// Matches are exact, blanks included: " MB" is listed with its leading blank, and "MB" would
	// not match.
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

// Puts the whole form into English through a translator that records what was asked, so the tests
// can check both the requests and the texts the widgets end up with.
class TextsEnglishTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which
		// therefore has to cope with a translator that was not created.
		ASSERT_NE(english.lookup, nullptr);
		host = std::make_unique<FormHost>();
		translator = std::make_unique<EngRecordingTranslator>(english);
		// Qt does not take ownership of an installed translator; the fixture keeps it and removes
		// it in TearDown.
		QCoreApplication::installTranslator(translator.get());
		// The form was built before the translator was installed. This call makes it ask for its
		// texts again, which fills asked and replaces the texts in the widgets. Without it both
		// would reflect the state before English was in place.
		host->ui.retranslateUi(host->content());
	}

	void TearDown() override
	{
		// Removed while the form and the lookup still exist, so that a later test in the same
		// process does not get its texts from here. The pointer is null when SetUp stopped early.
		if (translator)
			QCoreApplication::removeTranslator(translator.get());
	}

	// Declared first and so destroyed last: the translator below refers to it.
	EngLookup english;
	std::unique_ptr<FormHost> host;
	std::unique_ptr<EngRecordingTranslator> translator;
};

TEST_F(TextsEnglishTest, EveryFormKeyHasAnEnglishText)
{
	// Enough of the form was asked for that a missing page would show.
	ASSERT_GT(translator->asked.size(), 200u);
	// Missing keys are gathered and reported together, so one run shows the full list.
	std::vector<std::string> missing;
	for (const QString &source : translator->asked) {
		if (eng_form_literals().contains(source))
			continue;
		// The blanks go just as in translate(), so the key tested is the one the form's request
		// led to.
		QString key = source;
		key.remove(QLatin1Char(' '));
		QString text;
		// A text of nothing but blanks counts as missing, since the user would see an empty label.
		if (!english.find(key, text) || text.trimmed().isEmpty())
			missing.push_back(source.toStdString());
	}
	EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);

	// These samples prove that the texts reached the widgets. An untranslated source is returned
	// as it is, so a tool tip that starts with "Basic." would be a key showing through.
	auto &ui = host->ui;
	EXPECT_EQ(ui.listWidget->item(0)->text(), QStringLiteral("General"));
	EXPECT_EQ(ui.listWidget->item(4)->text(), QStringLiteral("Video"));
	EXPECT_FALSE(ui.dynBitrate->toolTip().isEmpty());
	EXPECT_FALSE(ui.dynBitrate->toolTip().startsWith(QLatin1String("Basic.")));
}

// Covers texts that serve as data as well as display: the translation run in SetUp must not have
// altered them.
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
	// The whole list is compared, so an added, missing or reordered rate fails as well as a
	// changed spelling.
	for (int i = 0; i < ui.sampleRate->count(); ++i)
		rates << ui.sampleRate->itemText(i);
	EXPECT_EQ(rates, (QStringList{QStringLiteral("44.1 kHz"), QStringLiteral("48 kHz")}));
	const QStringList common = {QStringLiteral("10"),     QStringLiteral("20"),     QStringLiteral("24 NTSC"),
				    QStringLiteral("25 PAL"), QStringLiteral("29.97"),  QStringLiteral("30"),
				    QStringLiteral("48"),     QStringLiteral("50 PAL"), QStringLiteral("59.94"),
				    QStringLiteral("60")};
	// Equal counts are asserted first, so that the index in the loop is valid for both lists and
	// an extra entry in the box does not go unnoticed.
	ASSERT_EQ(ui.fpsCommon->count(), common.size());
	for (int i = 0; i < common.size(); ++i)
		EXPECT_EQ(ui.fpsCommon->itemText(i), common[i]) << i;
}

// Keys the dialog's code looks up, with the number of places it fills.
struct EngCodeKey {
	// Not owned. It points to a string literal or into a string of the built list, which has to
	// outlive the row.
	const char *key;
	// How many different places the text must have, not how often they occur.
	int places;
};

// Counts the distinct places in a text: "%1 x %2" gives 2, and "%1 of %1" gives 1, as one argument
// fills both.
int eng_places(const QString &text)
{
	QSet<QString> found;
	// One digit from 1 to 9 is taken, so a percent sign before anything else, such as "50% full",
	// is no place.
	const QRegularExpression place(QStringLiteral("%([1-9])"));
	for (auto it = place.globalMatch(text); it.hasNext();)
		found.insert(it.next().captured(1));
	return int(found.size());
}

// The rows are kept by hand and have to follow the code. The source scan further down finds
// missing texts by itself but does not look at places, so a change in the number of arguments is
// checked only here.
TEST(TextsEnglishCode, EveryCodeKeyHasAnEnglishTextWithItsPlaces)
{
	vto::test::app();
	const EngLookup english;
	ASSERT_NE(english.lookup, nullptr);

	// Not const, because the keys put together below are appended to the same list and go through
	// the same checks.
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
	// Each specifier is joined to the prefix, "CCYY" giving "FilenameFormatting.TT.CCYY". Case
	// matters, as "MM" and "mm" are separate entries.
	for (const char *specifier :
	     {"CCYY", "YY", "MM", "DD", "hh", "mm", "ss", "Percent", "a", "A", "b",   "B",    "d",    "H",
	      "I",    "m",  "M",  "p",  "s",  "S",  "y",  "Y",       "z", "Z", "FPS", "CRES", "ORES", "VF"})
		built.push_back(std::string("FilenameFormatting.TT.") + specifier);
	// Gives the keys ending in Track1 up to Track6.
	for (int i = 1; i <= 6; ++i)
		built.push_back("Basic.Settings.Output.Adv.Audio.Track" + std::to_string(i));
	for (const char *slot : {"SelectRed", "SelectGreen", "SelectBlue", "MixerGreen", "MixerYellow", "MixerRed",
				 "MixerGreenActive", "MixerYellowActive", "MixerRedActive"})
		built.push_back(std::string("Basic.Settings.Accessibility.ColorOverrides.") + slot);
	// The rows take pointers into the strings of built. The list must be complete before this loop
	// and stay unchanged until the checks are done, since a growing vector moves its strings and
	// would leave the pointers dangling.
	for (const std::string &key : built)
		keys.push_back({key.c_str(), 0});

	for (const EngCodeKey &row : keys) {
		SCOPED_TRACE(row.key);
		QString text;
		// A missing key ends the test at once, as there is no text to judge. Blank texts and wrong
		// counts are noted and the loop goes on.
		ASSERT_TRUE(english.find(QString::fromUtf8(row.key), text));
		EXPECT_FALSE(text.trimmed().isEmpty());
		// The count has to match exactly. With a place too few, QString::arg has nowhere to put a
		// value; with one too many, a raw "%2" stays in the shown text. Rows with 0 must have no
		// place at all.
		EXPECT_EQ(eng_places(text), row.places) << text.toStdString();
	}
}

TEST(TextsEnglishCode, FileNameCompletionsAreFormatsOnTheirOwnLines)
{
	vto::test::app();
	// The lookup needs no assert of its own here: find() returns false for a null one, and the
	// next assert catches that.
	const EngLookup english;
	QString text;
	ASSERT_TRUE(english.find(QStringLiteral("FilenameFormatting.completer"), text));
	// The escaped line breaks of the file must reach the lookup as breaks.
	const QStringList words = text.split(QLatin1Char('\n'));
	// split returns a single word when the text has no line break, so more than one proves that
	// breaks arrived.
	ASSERT_GT(words.size(), 1);
	for (const QString &word : words) {
		// split keeps empty parts, so a doubled break or one at the end of the text fails here.
		EXPECT_FALSE(word.trimmed().isEmpty());
		EXPECT_TRUE(word.startsWith(QLatin1Char('%'))) << word.toStdString();
		// The literal is a backslash followed by an n, the two characters that would remain if an
		// escape had not been turned into a break.
		EXPECT_FALSE(word.contains(QLatin1String("\\n"))) << word.toStdString();
	}
}

// Form and code strings that are shown as written, or never shown: the
// designer's placeholders the code replaces, and names.
const QSet<QString> &eng_shown_as_written()
{
	// Entries match whole strings, with case, spelling and blanks as in the sources. Changing such
	// a string in a form means changing it here too.
	static const QSet<QString> literals = {
		// Window titles of embedded forms and placeholders filled at run time.
		QStringLiteral(".MainWindow"),
		QStringLiteral("Form"),
		QStringLiteral("Widget"),
		QStringLiteral("Frame"),
		QStringLiteral("Dialog"),
		QStringLiteral("CheckBox"),
		QStringLiteral("TextLabel"),
		QStringLiteral("Text"),
		QStringLiteral("Icon"),
		QStringLiteral("pix"),
		QStringLiteral("*"),
		QStringLiteral("BrowserView"),
		QStringLiteral("VTOSettingGeneralView"),
		QStringLiteral("Platform"),
		QStringLiteral("Catogery"),
		QStringLiteral("UserName"),
		QStringLiteral("UserIcon"),
		QStringLiteral("LikeNumber"),
		QStringLiteral("LikePic"),
		QStringLiteral("ViewerNumber"),
		QStringLiteral("ViewerPic"),
		QStringLiteral("no error"),
		QStringLiteral("user thumbnail"),
		QStringLiteral("user nickname"),
		QStringLiteral("Store Name"),
		QStringLiteral("VELTO Launcher"),
		// Names.
		QStringLiteral("Velto Cast"),
		QStringLiteral("VELTO Discord"),
	};
	return literals;
}

// A key sequence or a unit suffix, which a lookup may leave as written.
bool eng_is_shortcut_or_suffix(const QString &text)
{
	// Accepts a modifier with something after its plus sign, one of a few key names, or F with one
	// or two digits. "Shift+X" and "F12" match, "Shift" alone does not.
	static const QRegularExpression shape(
		QStringLiteral("^(?:(?:Ctrl|Shift|Alt|Meta)\\+.+|Return|Enter|Del|Esc|F[0-9]{1,2})$"));
	// A leading blank marks a unit suffix such as " MB". Callers must therefore pass the text as
	// written, not the key with its blanks dropped.
	return text.startsWith(QLatin1Char(' ')) || shape.match(text).hasMatch();
}

// Turns the inside of a quoted C++ literal into the text it stands for, as far as keys need it: \n
// becomes a line break, and any other escape becomes the character after the backslash, so \"
// gives a quote.
QString eng_unescape(const QString &literal)
{
	QString out;
	for (qsizetype i = 0; i < literal.size(); ++i) {
		if (literal[i] == QLatin1Char('\\') && i + 1 < literal.size()) {
			// Stepping over the backslash first means the escaped character is consumed with it.
			// Two backslashes followed by an n thus give one backslash and an n, not a line break.
			++i;
			out += literal[i] == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : literal[i];
		} else {
			out += literal[i];
		}
	}
	return out;
}

struct EngKeyUse {
	// What the lookup is asked for, after any dropping of blanks.
	QString key;
	// The file relative to the source root, followed for code by the function called. It is used
	// in the failure message.
	QString where;
	// As written, before the translator drops its blanks.
	QString written;
};

// The lookups of one source file: calls of the text functions with a literal
// key, and of the file's own helpers that pass their key to one of them.
std::vector<EngKeyUse> eng_code_keys(const QString &path, const QString &relative)
{
	QFile file(path);
	// An unreadable file yields no uses and no failure of its own. The lower bound on all uses in
	// the source test guards against that happening widely.
	if (!file.open(QIODevice::ReadOnly))
		return {};
	const QString text = QString::fromUtf8(file.readAll());

	// The functions known from the start; the file's own helpers are added before the calls are
	// searched.
	QStringList lookups = {QStringLiteral("lookup_text"),     QStringLiteral("vto_translate"),
			       QStringLiteral("QTStr"),           QStringLiteral("Str"),
			       QStringLiteral("obs_module_text"), QStringLiteral("tr")};
	// Finds function definitions that start at the beginning of a line, return a string type and
	// take a const char * first. From "QString page_text(const char *key)" it captures page_text
	// and key.
	static const QRegularExpression helper(
		QStringLiteral("^(?:static\\s+)?(?:inline\\s+)?(?:QString|std::string|const char \\*)\\s*(\\w+)\\("
			       "const char \\*(\\w+)[,)]"),
		QRegularExpression::MultilineOption);
	for (auto it = helper.globalMatch(text); it.hasNext();) {
		const QRegularExpressionMatch m = it.next();
		// The body is taken to end at the first closing brace in the first column. If there is
		// none, the rest of the file is searched.
		const qsizetype end = text.indexOf(QStringLiteral("\n}"), m.capturedEnd());
		const QString body = text.mid(m.capturedEnd(), end < 0 ? -1 : end - m.capturedEnd());
		// The helper counts if its parameter appears in a call of one of these functions before
		// the next semicolon. The word boundaries keep a parameter named key from matching keys. A
		// helper that merely calls another helper is not recognised.
		const QRegularExpression passes(
			QStringLiteral("(?:lookup_text|vto_translate|translate|text_lookup_getstr|TranslateString)"
				       "\\([^;]*\\b%1\\b")
				.arg(m.captured(2)));
		if (passes.match(body).hasMatch())
			lookups << m.captured(1);
	}

	std::vector<EngKeyUse> uses;
	// The group holds what is between the quotes; an escaped quote inside does not end it.
	const QString literal = QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\"");
	// The lookbehind rejects a name preceded by a word character, a dot or a ">". So Str is not
	// found inside QTStr, and a member call such as obj.tr(...) is left out. Filling both places
	// with one arg call keeps inserted text from being scanned for places again.
	const QRegularExpression call(
		QStringLiteral("(?<![\\w.>])(?:QObject::)?(%1)\\(\\s*%2").arg(lookups.join(QLatin1Char('|')), literal));
	for (auto it = call.globalMatch(text); it.hasNext();) {
		const QRegularExpressionMatch m = it.next();
		const QString written = eng_unescape(m.captured(2));
		QString key = written;
		// The translator drops blanks from the key it is given.
		if (m.captured(1) == QLatin1String("tr"))
			key.remove(QLatin1Char(' '));
		// Both forms are kept: "Two Words" given to tr is looked up as "TwoWords", while the
		// exceptions are matched against the written text.
		uses.push_back({key, relative + QStringLiteral(": ") + m.captured(1), written});
	}
	// translate needs its own pass because its key is the second argument; the first literal is
	// the context and is skipped. These uses are appended after the others, not in the order of
	// the file.
	const QRegularExpression translate(QStringLiteral("\\btranslate\\(\\s*\"[^\"]*\"\\s*,\\s*%1").arg(literal));
	for (auto it = translate.globalMatch(text); it.hasNext();) {
		const QString written = eng_unescape(it.next().captured(1));
		QString key = written;
		key.remove(QLatin1Char(' '));
		uses.push_back({key, relative + QStringLiteral(": translate"), written});
	}
	return uses;
}

// The translated strings of a form: texts of properties and attributes,
// less those marked untranslatable, dynamic properties and shortcuts.
std::vector<EngKeyUse> eng_form_keys(const QString &path, const QString &relative)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return {};
	std::vector<EngKeyUse> uses;
	QXmlStreamReader xml(&file);
	// A stack with one flag for each open property or attribute, telling whether the strings
	// inside are translated. It is pushed at the start tag and popped at the end tag.
	std::vector<bool> translated;
	// atEnd() is also true after a parse error, so a malformed form ends the loop and is reported
	// below.
	while (!xml.atEnd()) {
		xml.readNext();
		if (xml.isStartElement()) {
			const QStringView name = xml.name();
			if (name == QLatin1String("property") || name == QLatin1String("attribute")) {
				const auto attrs = xml.attributes();
				// An element without a stdset attribute gives an empty value here and so counts as
				// translated. Only an explicit "0", which marks a dynamic property, or the name
				// "shortcut" switches it off.
				translated.push_back(attrs.value(QStringLiteral("stdset")) != QLatin1String("0") &&
						     attrs.value(QStringLiteral("name")) != QLatin1String("shortcut"));
			} else if (name == QLatin1String("stringlist")) {
				// uic leaves the whole list untranslated.
				if (!translated.empty() &&
				    xml.attributes().value(QStringLiteral("notr")) == QLatin1String("true"))
					translated.back() = false;
			} else if (name == QLatin1String("string") && !translated.empty() && translated.back() &&
				   xml.attributes().value(QStringLiteral("notr")) != QLatin1String("true")) {
				// Reads on to the end tag of the string, so the loop does not see that tag again.
				const QString written = xml.readElementText();
				QString key = written;
				key.remove(QLatin1Char(' '));
				// An empty or blank string leaves no key and needs no text.
				if (!key.isEmpty())
					uses.push_back({key, relative, written});
			}
		} else if (xml.isEndElement() &&
			   (xml.name() == QLatin1String("property") || xml.name() == QLatin1String("attribute"))) {
			// The reader reports an end tag only for an element it has opened, so the stack cannot
			// be empty here.
			translated.pop_back();
		}
	}
	// A broken form is recorded as a failure of the calling test, while the keys read before the
	// error are still returned.
	EXPECT_FALSE(xml.hasError()) << relative.toStdString();
	return uses;
}

// Gathers uses from the source folders first and judges them afterwards, so all missing keys come
// out in a single report.
TEST(TextsEnglishSources, EveryKeyTheCodeAndFormsLookUpHasAnEnglishText)
{
	vto::test::app();
	const EngLookup english;
	ASSERT_NE(english.lookup, nullptr);

	const QString root = vto::test::sourceDir();
	std::vector<EngKeyUse> uses;
	size_t forms = 0;
	for (const char *folder : {"obs-ui", "velto-ui", "host", "platform"}) {
		QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder),
				{QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.hpp"),
				 QStringLiteral("*.ui")},
				QDir::Files, QDirIterator::Subdirectories);
		while (it.hasNext()) {
			const QString path = it.next();
			const QString relative = QDir(root).relativeFilePath(path);
			std::vector<EngKeyUse> found;
			// Forms are parsed as XML; the other file types go through the text search.
			if (path.endsWith(QLatin1String(".ui"))) {
				found = eng_form_keys(path, relative);
				++forms;
			} else {
				found = eng_code_keys(path, relative);
			}
			uses.insert(uses.end(), found.begin(), found.end());
		}
	}
	// Enough was found that a scan gone blind would show.
	ASSERT_GE(forms, 10u);
	// A wrong folder or unreadable files would leave little to check, and the test would then pass
	// with nothing missing. The two bounds turn that into a failure.
	ASSERT_GT(uses.size(), 1000u);

	// Sorted by key. emplace keeps the first entry, so a key missing in many places is listed
	// once, with the first place found.
	std::map<QString, QString> missing;
	for (const EngKeyUse &use : uses) {
		// Shortcuts, suffixes and form literals are compared as written, because dropping the
		// blanks would turn " MB" into "MB" and miss the exception. Strings shown as written are
		// accepted in either form.
		if (eng_is_shortcut_or_suffix(use.written) || eng_form_literals().contains(use.written) ||
		    eng_shown_as_written().contains(use.written) || eng_shown_as_written().contains(use.key))
			continue;
		QString text;
		if (!english.find(use.key, text) || text.trimmed().isEmpty())
			missing.emplace(use.key, use.where);
	}
	std::vector<std::string> shown;
	// A line reads, for example, "a.b.c  (sample.cpp: page_text)".
	for (const auto &[key, where] : missing)
		shown.push_back((key + QStringLiteral("  (") + where + QLatin1Char(')')).toStdString());
	EXPECT_TRUE(shown.empty()) << shown.size() << " keys without English:\n" << ::testing::PrintToString(shown);
}

// The scan itself: a helper that passes its key on counts as a lookup, a
// shortcut and a comment's words do not.
TEST(TextsEnglishSources, TheScanFindsHelpersAndSkipsWhatIsNoKey)
{
	const QString folder = vto::test::makeTempDir("scan");
	QFile file(folder + "/sample.cpp");
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("QString page_text(const char *key)\n{\n\treturn lookup_text(key);\n}\n"
		   "void f()\n{\n\tpage_text(\"a.b.c\");\n\tlookup_text(\"Shift+X\");\n"
		   "\tQObject::tr(\"Two Words\");\n\tother_text(\"not.looked.up\");\n"
		   "\tQCoreApplication::translate(\"Ctx\", \"d.e\");\n}\n");
	// Closing flushes the buffered text to disk, which has to happen before the scan opens the
	// same path.
	file.close();
	std::vector<std::string> keys;
	// The scan does return "Shift+X", since lookup_text is called with it; the filter removes it,
	// as in the test above.
	for (const EngKeyUse &use : eng_code_keys(folder + "/sample.cpp", "sample.cpp"))
		if (!eng_is_shortcut_or_suffix(use.written))
			keys.push_back(use.key.toStdString());
	// "a.b.c" is found because page_text hands its parameter to lookup_text. other_text is neither
	// a known function nor such a helper, so its string is absent, and "Ctx" is left out as a
	// context.
	EXPECT_EQ(keys, (std::vector<std::string>{"a.b.c", "TwoWords", "d.e"}));

	QFile form(folder + "/sample.ui");
	ASSERT_TRUE(form.open(QIODevice::WriteOnly));
	// One property for each rule of eng_form_keys: a plain text, a dynamic property, a shortcut,
	// an attribute with a blank, a string and a list marked untranslatable, and a list that is
	// translated.
	form.write(
		"<ui><widget><property name=\"text\"><string>f.g</string></property>"
		"<property name=\"themeID\" stdset=\"0\"><string>iconSmall</string></property>"
		"<property name=\"shortcut\"><string>Ctrl+E</string></property>"
		"<attribute name=\"title\"><string>Tab Key</string></attribute>"
		"<property name=\"toolTip\"><string notr=\"true\">as written</string></property>"
		"<property name=\"cssNames\"><stringlist notr=\"true\"><string>Sheet</string></stringlist></property>"
		"<property name=\"items\"><stringlist><string>h.i</string></stringlist></property></widget></ui>");
	form.close();
	keys.clear();
	for (const EngKeyUse &use : eng_form_keys(folder + "/sample.ui", "sample.ui"))
		keys.push_back(use.key.toStdString());
	// The themeID, shortcut, toolTip and cssNames strings drop out. "Tab Key" loses its blank, and
	// "h.i" shows that an unmarked list is still read after a marked one, because the flag is
	// popped with its property.
	EXPECT_EQ(keys, (std::vector<std::string>{"f.g", "TabKey", "h.i"}));
}

} // namespace
