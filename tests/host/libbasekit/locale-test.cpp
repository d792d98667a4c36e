/*
 * Checks how the interface language is chosen and stored. The order is global.ini's [General]
 * section, then the system locale if a file for it is shipped, then en-US. The fixture points the
 * program folder, the configuration path and the system locale at a temporary tree. All three are
 * process-wide, so TearDown resets them for the tests that follow.
 */
#include <libbasekit/basekit-testing.h>
#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>

namespace {

// Global because the path builder is a plain function and can't carry the fixture's folder with
// it.
std::string g_config_root;

int build_config_path(char *buffer, size_t size, const char *name)
{
	// Returns what snprintf does: the full length needed, even if the buffer was too small for it.
	return snprintf(buffer, size, "%s/%s", g_config_root.c_str(), name);
}

// A program folder laid out like an installation, a configuration folder
// and a pretend system locale.
class BasekitLocale : public testing::Test {
protected:
	void SetUp() override
	{
		root_ = vto::test::makeTempDir(QStringLiteral("locale"));
		// The locale folder is reached through "<program folder>/../..".
		ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/bin/64bit")));
		vto_set_app_dir_override(root_ + QStringLiteral("/bin/64bit"));
		g_config_root = (root_ + QStringLiteral("/config")).toStdString();
		vto_set_config_path_builder(build_config_path);
		vto_set_system_locale_name_for_testing(QStringLiteral("ko_KR"));
	}
	void TearDown() override
	{
		vto_set_system_locale_name_for_testing(QString());
		vto_set_config_path_builder(nullptr);
		vto_set_app_dir_override(QString());
	}

	void shipLocaleFile(const QString &tag)
	{
		ASSERT_TRUE(vto::test::writeFile(root_ + QStringLiteral("/data/velto-studio/locale/") + tag +
							 QStringLiteral(".ini"),
						 "Language=\"x\"\n"));
	}
	void writeGlobalIni(const QByteArray &text)
	{
		ASSERT_TRUE(vto::test::writeFile(root_ + QStringLiteral("/config/VeltoCast/global.ini"), text));
	}

	QString root_;
};

TEST_F(BasekitLocale, GlobalIniLanguageWins)
{
	shipLocaleFile(QStringLiteral("ko-KR"));
	// The Language lines in [Video] and [Other] must be passed over, before and after the right
	// section, and the blanks around the key and the value are dropped.
	writeGlobalIni(
		"[Video]\nLanguage=fr-FR\n\n[General]\nMaxLogs=10\n  Language = de-DE \n[Other]\nLanguage=it-IT\n");
	EXPECT_EQ(vto_velto_get_locale(), QStringLiteral("de-DE"));
}

TEST_F(BasekitLocale, GlobalIniWithAByteOrderMarkIsRead)
{
	// The three leading bytes would otherwise hide the section header, and the carriage returns
	// would end up in the value.
	writeGlobalIni("\xEF\xBB\xBF[General]\r\nLanguage=ja-JP\r\n");
	EXPECT_EQ(vto_velto_get_locale(), QStringLiteral("ja-JP"));
}

TEST_F(BasekitLocale, EmptyLanguageFallsToTheSystemLocale)
{
	shipLocaleFile(QStringLiteral("ko-KR"));
	writeGlobalIni("[General]\nLanguage=\n");
	EXPECT_EQ(vto_velto_get_locale(), QStringLiteral("ko-KR"));
}

TEST_F(BasekitLocale, SystemLocaleNeedsItsShippedFile)
{
	shipLocaleFile(QStringLiteral("ko-KR"));
	EXPECT_EQ(vto_velto_get_locale(), QStringLiteral("ko-KR"));

	// The system name pt_BR becomes the tag pt-BR, for which no file was shipped. The fallback to
	// en-US needs no file.
	vto_set_system_locale_name_for_testing(QStringLiteral("pt_BR"));
	EXPECT_EQ(vto_velto_get_locale(), QStringLiteral("en-US"));
}

TEST_F(BasekitLocale, EnglishWhenNothingElseIsKnown)
{
	vto_set_config_path_builder(nullptr);
	EXPECT_EQ(vto_velto_get_locale(), QStringLiteral("en-US"));
}

// The language is written into global.ini's [General] section and read
// back; everything else of the file stays as it was.
TEST_F(BasekitLocale, SetLocaleWritesGeneralLanguageAndKeepsTheRest)
{
	struct Case {
		const char *name;
		const char *before; // null: no file yet
		const char *after;
	};
	// Each row gives the exact bytes expected. Only the [General] entry is rewritten, and the
	// blanks around it go; a new entry is placed before the blank line that ends its section.
	const Case cases[] = {
		{"no file", nullptr, "[General]\nLanguage=ko-KR\n"},
		{"replaced in place", "[Video]\nLanguage=fr-FR\n[General]\nMaxLogs=10\n Language = de-DE \nX=1\n",
		 "[Video]\nLanguage=fr-FR\n[General]\nMaxLogs=10\nLanguage=ko-KR\nX=1\n"},
		{"added to the section", "[General]\nMaxLogs=10\n\n[Basic]\nProfile=A\n",
		 "[General]\nMaxLogs=10\nLanguage=ko-KR\n\n[Basic]\nProfile=A\n"},
		{"new section at the end", "[Basic]\nProfile=A\n", "[Basic]\nProfile=A\n\n[General]\nLanguage=ko-KR\n"},
		{"byte order mark kept", "\xEF\xBB\xBF[General]\nLanguage=ja-JP\n",
		 "\xEF\xBB\xBF[General]\nLanguage=ko-KR\n"},
	};
	const QString path = root_ + QStringLiteral("/config/VeltoCast/global.ini");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A row without earlier content has to start with no file at all, not with the result of
		// the row before.
		QFile::remove(path);
		if (c.before)
			writeGlobalIni(c.before);
		ASSERT_TRUE(vto_velto_set_locale(QStringLiteral("ko-KR")));
		EXPECT_EQ(vto::test::readFile(path), QByteArray(c.after));
		EXPECT_EQ(vto_velto_get_locale(), QStringLiteral("ko-KR"));
	}
}

TEST_F(BasekitLocale, SetLocaleRefusesWhatCannotBeALanguage)
{
	writeGlobalIni("[General]\nLanguage=de-DE\n");
	EXPECT_FALSE(vto_velto_set_locale(QString()));
	// A line break in the value would start a new section in the file, so such a name is refused
	// and nothing is written.
	EXPECT_FALSE(vto_velto_set_locale(QStringLiteral("en-US\n[Other]")));
	EXPECT_EQ(vto_velto_get_locale(), QStringLiteral("de-DE"));

	// Without a path builder there is nowhere to store the language, so setting fails, while
	// reading still falls back.
	vto_set_config_path_builder(nullptr);
	EXPECT_FALSE(vto_velto_set_locale(QStringLiteral("ko-KR")));
}

} // namespace
