// Whether the user interface speaks a language, and the cloud-B2B guide
// pages that follow it.

#include <host-api/host-api.h>
#include <host-api/language-match.h>
#include <host-api/settings.h>

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <QDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace {

// A plain function cannot capture the folder, so the test puts it here and match_config_path reads
// it. The static is made on first use, and the reference lets the caller assign to it.
QString &match_folder()
{
	static QString folder;
	return folder;
}

// Returns what snprintf returns, the length the whole path needs even when the buffer cuts it
// short. The temporary from toUtf8() lives to the end of the statement, so the pointer holds for
// the call.
int match_config_path(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "%s/%s", match_folder().toUtf8().constData(), name);
}

TEST(HostApiLanguageMatch, TheLanguageCountsWhateverTheRegion)
{
	match_folder() = vto::test::makeTempDir("language");
	ASSERT_TRUE(QDir().mkpath(match_folder() + "/VeltoCast"));
	vto_set_config_path(match_config_path);
	struct Case {
		const char *setting;
		QLocale::Language language;
		bool matches;
	};
	// The region plays no part: en-GB matches English just as en-US does. AnyLanguage is no
	// wildcard and matches nothing here.
	const Case cases[] = {
		{"ko-KR", QLocale::Korean, true},  {"ko-KR", QLocale::English, false},
		{"en-US", QLocale::English, true}, {"en-GB", QLocale::English, true},
		{"en-US", QLocale::Korean, false}, {"ko-KR", QLocale::AnyLanguage, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.setting);
		// The file is rewritten in each round without a reload, so a value kept from the round
		// before would fail the next check.
		ASSERT_TRUE(vto::test::writeFile(match_folder() + "/VeltoCast/global.ini",
						 QByteArray("[General]\nLanguage=") + c.setting + "\n"));
		EXPECT_EQ(vto_is_match_current_language(c.language), c.matches);
	}
	// What a web page is told the user reads.
	const std::pair<const char *, const char *> accepts[] = {
		{"en-US", "en-US,en;q=0.9"}, {"ko-KR", "ko-KR,ko;q=0.9"}, {"ko", "ko"}};
	// A setting with a region is followed by its bare language at lower weight, en-US giving
	// en-US,en;q=0.9. A bare ko has nothing to fall back to and stands alone.
	for (const auto &[setting, accept] : accepts) {
		SCOPED_TRACE(setting);
		ASSERT_TRUE(vto::test::writeFile(match_folder() + "/VeltoCast/global.ini",
						 QByteArray("[General]\nLanguage=") + setting + "\n"));
		EXPECT_EQ(vto_get_current_accept_language(), accept);
	}
	vto_set_config_path(nullptr);
}

TEST(HostApiLanguageMatch, TheGuidePagesAreSettingsWithNoneBuiltIn)
{
	const QString path = vto::test::makeTempDir("guide") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(path, "[backend]\n"));
	qputenv("VELTOCAST_SERVICE_SETTINGS", path.toUtf8());
	vto::settings::reload();
	EXPECT_TRUE(vto::settings::zrb2bGuideUrl(true).isEmpty());
	EXPECT_TRUE(vto::settings::zrb2bGuideUrl(false).isEmpty());

	// The blank after the Korean address is deliberate: it must be gone from the value read back.
	// The argument true picks the kr key, false the en key.
	ASSERT_TRUE(vto::test::writeFile(path, "[pages]\nzrb2b_guide_kr_url=https://guide.example/ko \n"
					       "zrb2b_guide_en_url=https://guide.example/en\n"));
	vto::settings::reload();
	EXPECT_EQ(vto::settings::zrb2bGuideUrl(true), "https://guide.example/ko");
	EXPECT_EQ(vto::settings::zrb2bGuideUrl(false), "https://guide.example/en");
	// The variable goes first and the reload second, or the reload would read the temporary file
	// again.
	qunsetenv("VELTOCAST_SERVICE_SETTINGS");
	vto::settings::reload();
}

} // namespace
