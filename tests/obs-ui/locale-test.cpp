/*
 * Runs the application's locale loading and lookups against small ini files written into an
 * InstallTree, then reads the texts back through each route: lookup_text, TranslateString,
 * vto_translate, the Qt translator and the raw lookup. Most tests first name a system locale and
 * call InitLocale, since the lookups answer from whatever that loaded. The application object, the
 * system locale name, the translation hooks and the log handler outlive a single test, so whatever
 * a test sets there has to be undone before the next one.
 */
#include "install-tree.hpp"
#include "locale.hpp"
#include "obs-app.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit-testing.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include <string>
#include <vector>

using obsui_test::InstallTree;
using obsui_test::obsApp;

namespace {

// "한국어" and two Korean texts, spelled out so the source stays ASCII.
const char *const k_korean_name = "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4";
const char *const k_korean_both = "\xeb\x91\x98 \xeb\x8b\xa4";
const char *const k_korean_alert = "\xec\x95\x8c\xeb\xa6\xbc";

// A null lookup and an absent key both give "<missing>", so neither can pass for a text that is
// empty.
std::string text_of(lookup_t *lookup, const char *key)
{
	const char *out = nullptr;
	return lookup && text_lookup_getstr(lookup, key, &out) ? out : "<missing>";
}

class Locale : public testing::Test {
protected:
	void SetUp() override
	{
		// "Both" stands in both files and shows which language won; "OnlyEnglish" is left out of
		// the Korean file to show the fallback.
		tree.writeLocale("en-US.ini", "OnlyEnglish=\"english only\"\n"
					      "Both=\"both in english\"\n"
					      "Alert.Title=\"Alert\"\n"
					      "Dialog.About.Button.Forums=\"VELTO Forums by VELTO\"\n");
		// Starting from a QByteArray makes each + join text; two plain literals could not be
		// added.
		tree.writeLocale("ko-KR.ini", QByteArray("Both=\"") + k_korean_both + "\"\n" + "Alert.Title=\"" +
						      k_korean_alert + "\"\n");
	}
	// The name set by a test is global, so it is cleared here even when the test failed.
	void TearDown() override { vto_set_system_locale_name_for_testing(QString()); }

	// Returns void because ASSERT_TRUE needs it; a failure ends this helper, not the calling test.
	void initAs(const char *systemLocale)
	{
		vto_set_system_locale_name_for_testing(systemLocale);
		ASSERT_TRUE(obsApp().InitLocale());
	}

	InstallTree tree;
};

TEST_F(Locale, UserLanguageOnTopOfEnglish)
{
	// The order matters: English runs second so that Korean texts are already loaded.
	const struct {
		const char *system;
		const char *tag;
		const char *qtLocale;
		std::string both;
	} cases[] = {
		{"ko_KR", "ko-KR", "ko_KR", k_korean_both},
		// Loading again for English must drop the Korean texts.
		{"en_US", "en-US", "en_US", "both in english"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.system);
		initAs(c.system);
		EXPECT_STREQ(obsApp().GetLocale(), c.tag);
		EXPECT_EQ(QLocale().name(), c.qtLocale);
		EXPECT_EQ(lookup_text("Both").toStdString(), c.both);
		EXPECT_EQ(lookup_text("OnlyEnglish"), "english only");
		// A key found in no file comes back as itself.
		EXPECT_EQ(lookup_text("Missing.Key"), "Missing.Key");
	}
}

TEST_F(Locale, LanguageWithoutFileFallsBackToEnglish)
{
	initAs("fr_FR");
	EXPECT_STREQ(obsApp().GetLocale(), "en-US");
	EXPECT_EQ(lookup_text("Both"), "both in english");
}

TEST_F(Locale, NoLocaleFolderFailsInitLocale)
{
	// Built after the fixture's tree and left without locale files, so InitLocale has not even
	// English to fall back on.
	InstallTree empty;
	vto_set_system_locale_name_for_testing("ko_KR");
	EXPECT_FALSE(obsApp().InitLocale());
}

TEST_F(Locale, LookupTextWithoutKeyIsEmpty)
{
	initAs("en_US");
	EXPECT_TRUE(lookup_text(nullptr).isEmpty());
}

TEST_F(Locale, HookWinsInTranslateStringButNotInLookupText)
{
	initAs("ko_KR");
	OBSApp &app = obsApp();
	// A hook returns true to claim the key, with its text in out. The texts are literals, so the
	// pointer stays valid after the call.
	app.PushTranslationHook([](const char *key, const char **out) {
		if (std::string(key) != "Both")
			return false;
		*out = "first hook";
		return true;
	});
	app.PushTranslationHook([](const char *key, const char **out) {
		if (std::string(key) != "Both")
			return false;
		*out = "newest hook";
		return true;
	});

	const char *out = nullptr;
	ASSERT_TRUE(app.TranslateString("Both", &out));
	EXPECT_STREQ(out, "newest hook");
	// A hook that declines passes the key on to the locale files.
	ASSERT_TRUE(app.TranslateString("OnlyEnglish", &out));
	EXPECT_STREQ(out, "english only");
	// A miss is reported as false here, where lookup_text would hand back the key.
	EXPECT_FALSE(app.TranslateString("Missing.Key", &out));

	// Both hooks are still in place, yet these two routes read the locale files directly.
	EXPECT_EQ(lookup_text("Both").toStdString(), k_korean_both);
	EXPECT_STREQ(vto_translate("Both"), k_korean_both);

	app.PopTranslationHook();
	ASSERT_TRUE(app.TranslateString("Both", &out));
	EXPECT_STREQ(out, "first hook");
	app.PopTranslationHook();
	// One pop more than there were pushes: it must do no harm, and the lookup then reaches the
	// Korean file.
	app.PopTranslationHook();
	ASSERT_TRUE(app.TranslateString("Both", &out));
	EXPECT_STREQ(out, k_korean_both);
}

TEST_F(Locale, HostLibraryReadsTheLocaleTexts)
{
	initAs("ko_KR");
	EXPECT_STREQ(vto_translate("Alert.Title"), k_korean_alert);
	EXPECT_STREQ(vto_translate("OnlyEnglish"), "english only");
	EXPECT_STREQ(vto_translate("Missing.Key"), "Missing.Key");
}

TEST_F(Locale, TranslatorDropsSpacesFromTheKey)
{
	initAs("ko_KR");
	OBSTranslator translator;
	ASSERT_TRUE(obsApp().installTranslator(&translator));

	// "Alert. Title" is looked up as "Alert.Title".
	EXPECT_EQ(QCoreApplication::translate("Form", "Alert. Title").toStdString(), k_korean_alert);
	// A key that is not found keeps its spaces in the result.
	EXPECT_EQ(QCoreApplication::translate("Form", "Not A Key"), "Not A Key");
	EXPECT_EQ(translator.translate("Form", "Dialog.About.Button.Forums"), "OBS Forums by OBS");
	EXPECT_EQ(translator.translate("Form", "Dialog.About. Button.Forums"), "OBS Forums by OBS");
	// Qt's installTranslator returns false for a translator that reports itself empty, and one
	// with no file loaded does so by default.
	EXPECT_FALSE(translator.isEmpty());

	obsApp().removeTranslator(&translator);
}

TEST_F(Locale, TranslatorAsksHooksToo)
{
	initAs("en_US");
	obsApp().PushTranslationHook([](const char *key, const char **out) {
		if (std::string(key) != "Plugin.Text")
			return false;
		*out = "from hook";
		return true;
	});
	OBSTranslator translator;
	// The hook compares with "Plugin.Text", so it matches only if the space is gone before hooks
	// are asked.
	EXPECT_EQ(translator.translate("Form", "Plugin. Text"), "from hook");
	obsApp().PopTranslationHook();
}

// Records every message libjournal writes while it lives.
class JournalCapture {
public:
	// The handler gets this as its parameter, so it must be reset before the object goes.
	JournalCapture() { vto_set_log_handler(&JournalCapture::handle, this); }
	~JournalCapture() { vto_reset_log_handler(); }
	std::vector<std::string> messages;

private:
	static bool handle(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
			   const char *message, void *param)
	{
		static_cast<JournalCapture *>(param)->messages.emplace_back(message ? message : "");
		return true;
	}
};

TEST_F(Locale, FilesBeforeFoldersEachByName)
{
	InstallTree order;
	// "en-US.a.ini" sorts first and cannot load: the next file starts the lookup.
	order.writeLocale("en-US.a.ini", "");
	order.writeLocale("en-US.ini", "Top=\"top\"\nFolderOverFile=\"file\"\nByName=\"top\"\n");
	order.writeLocale("en-US.more.ini", "FolderOverFile=\"later file\"\n");
	// Later files override earlier ones: "ByName" goes from "top" to "aaa" to "zzz", and "Nested"
	// from "aaa" to "deeper".
	order.writeLocale("aaa/en-US.ini", "FolderOverFile=\"folder\"\nByName=\"aaa\"\nNested=\"aaa\"\n");
	order.writeLocale("aaa/deeper/en-US.ini", "Nested=\"deeper\"\n");
	order.writeLocale("zzz/en-US.ini", "ByName=\"zzz\"\n");
	// Near misses of the name, in the top folder and below it; loading any one would define
	// "Wrong".
	for (const char *other : {"en-US2.ini", "ko-KR.ini", "en.ini", "xen-US.ini", "aaa/en-USA.ini"})
		order.writeLocale(other, "Wrong=\"loaded\"\n");

	JournalCapture journal;
	// Starts null and is filled by the first file that loads; the test destroys it.
	lookup_t *lookup = nullptr;
	load_locale_files(lookup, order.localeDir().toStdString(), "en-US");

	EXPECT_EQ(text_of(lookup, "Top"), "top");
	EXPECT_EQ(text_of(lookup, "FolderOverFile"), "folder");
	EXPECT_EQ(text_of(lookup, "ByName"), "zzz");
	EXPECT_EQ(text_of(lookup, "Nested"), "deeper");
	EXPECT_EQ(text_of(lookup, "Wrong"), "<missing>");
	text_lookup_destroy(lookup);

	const std::vector<std::string> expected = {
		"Failed to load locale file en-US.a.ini.",
		"Successful to load locale file en-US.ini.",
		"Successful to load locale file en-US.more.ini.",
		"Successful to load locale file aaa/en-US.ini.",
		"Successful to load locale file aaa/deeper/en-US.ini.",
		"Successful to load locale file zzz/en-US.ini.",
	};
	std::vector<std::string> loading;
	// The filter keeps successes and failures alike, so the comparison checks the order and that
	// no other file was tried.
	for (const std::string &message : journal.messages) {
		if (message.find("load locale file") != std::string::npos)
			loading.push_back(message);
	}
	EXPECT_EQ(loading, expected);
}

TEST(LocaleNames, InFileOrder)
{
	InstallTree tree;
	// The sections are not in alphabetical order, and the last has no Name: it must stay in the
	// list with an empty one.
	tree.writeData("locale.ini",
		       QByteArray("[ko-KR]\nName=") + k_korean_name + "\n\n[en-US]\nName=English\n\n[ja-JP]\n");

	const std::vector<std::pair<std::string, std::string>> expected = {
		{"ko-KR", k_korean_name},
		{"en-US", "English"},
		{"ja-JP", ""},
	};
	EXPECT_EQ(load_locale_names(), expected);
}

TEST(LocaleNames, MissingFileGivesNone)
{
	InstallTree tree;
	EXPECT_TRUE(load_locale_names().empty());
}

} // namespace
