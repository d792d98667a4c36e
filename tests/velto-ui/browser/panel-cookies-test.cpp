// The shared panel cookie store and the cookie id that names the folders.

#include "browser-test-app.hpp"
#include "config-paths.hpp"
#include "journal-records.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "window-basic-main.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QWebEngineProfile>

#include <util/bmem.h>
#include <util/config-file.h>

#include <set>

namespace {

std::string global_id()
{
	const char *id = config_get_string(App()->GlobalConfig(), "Panels", "CookieId");
	return id ? id : "<none>";
}

// The path is allocated by libobs' allocator, so it is copied into a QString and released with
// bfree, which accepts null. No path gives an empty string.
QString folder_of(const std::string &relative)
{
	char *path = browser_panel->cookieStorePath(relative);
	const QString folder = path ? QString::fromUtf8(path) : QString();
	bfree(path);
	return folder;
}

// SetUp does not set the panel, so a case that needs one calls setPanel() itself. TearDown
// releases it for all of them.
class PanelCookiesTest : public testing::Test {
protected:
	void SetUp() override { browser_test::prepare(); }
	void TearDown() override { browser_test::releasePanel(); }
};

TEST_F(PanelCookiesTest, IdsAreSixteenHexDigitsPaddedWithBlanks)
{
	// The width is fixed at 16: 255 becomes 14 blanks and FF, 0 becomes 15 blanks and one digit,
	// and a value with 16 digits has no blanks at all.
	const struct {
		unsigned long long value;
		const char *text;
	} cases[] = {
		{255ull, "              FF"},
		{0ull, "               0"},
		{0xABCull, "             ABC"},
		{0x0FFFFFFFFFFFFFFFull, " FFFFFFFFFFFFFFF"},
		{0x1000000000000000ull, "1000000000000000"},
		{0xFFFFFFFFFFFFFFFFull, "FFFFFFFFFFFFFFFF"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(format_cookie_id(c.value), c.text);

	// Blanks may stand only in front, and the digits are upper case. The pattern leaves the length
	// open, so that is checked apart.
	const QRegularExpression form(QStringLiteral("^ *[0-9A-F]+$"));
	std::set<std::string> seen;
	for (int i = 0; i < 8; ++i) {
		const std::string id = generate_cookie_id();
		EXPECT_EQ(id.size(), 16u);
		EXPECT_TRUE(form.match(QString::fromStdString(id)).hasMatch()) << id;
		seen.insert(id);
	}
	// Two different ids among the eight are enough; the check is that the generator is not
	// constant, not that ids never repeat.
	EXPECT_GT(seen.size(), 1u);
}

TEST_F(PanelCookiesTest, TheIdIsMadeOnceAndSavedAtOnce)
{
	ensure_cookie_id();
	const std::string id = global_id();
	ASSERT_NE(id, "<none>");
	// The second call finds an id and must leave it alone, or the folders named after it would no
	// longer be found.
	ensure_cookie_id();
	EXPECT_EQ(global_id(), id);

	// Reads the file through a separate config object, so the id must be on disk and not merely in
	// the application's memory.
	ConfigFile saved;
	ASSERT_EQ(saved.Open(config_path_string("VeltoCast/global.ini").c_str(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	EXPECT_STREQ(config_get_string(saved, "Panels", "CookieId"), id.c_str());
	// Once, though the log's masker hides the id (a name with "Cookie" in it).
	const auto records = vto::test::journalRecords();
	int made = 0;
	// rfind with position 0 matches only at the start of the message, so this counts the records
	// that begin with the text.
	for (const auto &record : records)
		made += record.value("message", "").rfind("create a new CookieId = ", 0) == 0;
	EXPECT_EQ(made, 1);
}

TEST_F(PanelCookiesTest, WithoutThePanelsNothingIsMadeAndNoIdChanges)
{
	// A known id is set but no panel, so both calls below must leave without a store, a new id or
	// a copy.
	config_set_string(App()->GlobalConfig(), "Panels", "CookieId", "              FF");
	OBSBasic::InitBrowserPanelSafeBlock();
	EXPECT_EQ(panel_cookie_store, nullptr);
	ConfigFile profile;
	ASSERT_EQ(profile.Open((vto::test::tempHome() + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS),
		  CONFIG_SUCCESS);
	clone_profile_cookies(profile);
	EXPECT_EQ(global_id(), "              FF");
	// Asks for a value set in the profile itself, which a default would not satisfy.
	EXPECT_FALSE(config_has_user_value(profile, "Panels", "CookieId"));
}

TEST_F(PanelCookiesTest, TwoSetUpsMakeOneStoreInTheFolderOfTheId)
{
	config_set_string(App()->GlobalConfig(), "Panels", "CookieId", "              FF");
	browser_test::setPanel();
	OBSBasic::InitBrowserPanelSafeBlock();
	QCefCookieManager *first = panel_cookie_store;
	ASSERT_NE(first, nullptr);
	// The second set-up must keep the pointer; a new store would leave holders of the first one
	// behind.
	OBSBasic::InitBrowserPanelSafeBlock();
	EXPECT_EQ(panel_cookie_store, first);
	EXPECT_EQ(vto_cookie_store_profile(first)->persistentStoragePath(),
		  vto_browser_cookie_root() + "/velto_profile_cookies/              FF");

	// Gone after the clean-up; the next set-up opens it again.
	clear_panel_cookies();
	// The global pointer is null after this, and the case does not use the first pointer again.
	delete_cookie_manager();
	EXPECT_EQ(panel_cookie_store, nullptr);
	OBSBasic::InitBrowserPanelSafeBlock();
	// Only non-null is asked for, as a new store may well be given the address of the old one.
	EXPECT_NE(panel_cookie_store, nullptr);
}

TEST_F(PanelCookiesTest, CloningCopiesTheStoresFilesAndSwapsTheIds)
{
	config_set_string(App()->GlobalConfig(), "Panels", "CookieId", "              FF");
	browser_test::setPanel();
	const QString source = folder_of("velto_profile_cookies/              FF");
	ASSERT_TRUE(vto::test::writeFile(source + "/Cookies", "cookie database"));
	ASSERT_TRUE(vto::test::writeFile(source + "/Preferences", "{}"));
	// A file in a subfolder, there to show that the copy takes the folder's own files and does not
	// descend.
	ASSERT_TRUE(vto::test::writeFile(source + "/Local Storage/leveldb/000003.log", "nested"));

	ConfigFile profile;
	ASSERT_EQ(profile.Open((vto::test::tempHome() + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS),
		  CONFIG_SUCCESS);
	clone_profile_cookies(profile);

	// The ids trade places: the global config moves to a fresh id, while the profile keeps FF and
	// with it the original folder.
	const std::string newId = global_id();
	EXPECT_NE(newId, "              FF");
	EXPECT_EQ(newId.size(), 16u);
	EXPECT_STREQ(config_get_string(profile, "Panels", "CookieId"), "              FF");
	const QString target = folder_of("velto_profile_cookies/" + newId);
	EXPECT_EQ(vto::test::readFile(target + "/Cookies"), "cookie database");
	EXPECT_EQ(vto::test::readFile(target + "/Preferences"), "{}");
	EXPECT_FALSE(QFileInfo::exists(target + "/Local Storage"));
	// Masks out the read bits of group and others; both must be clear, so the copied cookie file
	// is not readable by other users of the machine.
	EXPECT_EQ(QFile::permissions(target + "/Cookies") & (QFile::ReadGroup | QFile::ReadOther), 0);
	// The source stays as it was.
	EXPECT_EQ(vto::test::readFile(source + "/Cookies"), "cookie database");
}

} // namespace
