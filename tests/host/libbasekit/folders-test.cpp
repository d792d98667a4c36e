/*
 * Checks the folder lookups and the file helpers against real temporary folders. The lookups
 * depend on process-wide state, an override and two environment variables, so each test that
 * changes it also puts it back. The write tests look at the disk afterwards, not just at the
 * returned bool, to see what a success or a failure leaves behind. The walk test builds a small
 * tree with a link in it and collects what the callback is handed.
 */
#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

// The first lookup comes before vto::test::app(), so it may not rely on that call; both ways must
// give the same canonical folder, without a trailing slash.
TEST(BasekitAppDir, IsTheTestProgramsFolderEvenBeforeTheApplication)
{
	const QString before_app = vto_get_app_dir();
	vto::test::app();
	const QString expected = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();

	EXPECT_EQ(before_app, expected);
	EXPECT_FALSE(before_app.endsWith(QLatin1Char('/')));
}

TEST(BasekitAppDir, OverrideReplacesItAndEmptyRestores)
{
	const QString real = vto_get_app_dir();

	// The trailing slash is given on purpose: the override comes back without it, so callers can
	// append "/name" in either case.
	vto_set_app_dir_override(QStringLiteral("/opt/velto/bin/64bit/"));
	EXPECT_EQ(vto_get_app_dir(), QStringLiteral("/opt/velto/bin/64bit"));

	vto_set_app_dir_override(QString());
	EXPECT_EQ(vto_get_app_dir(), real);
}

struct DataDirCase {
	const char *label;
	const char *xdg; // null: unset
	const char *home;
	const char *expected;
};

void PrintTo(const DataDirCase &c, std::ostream *os)
{
	*os << c.label;
}

class BasekitAppDataDir : public testing::TestWithParam<DataDirCase> {
protected:
	void SetUp() override
	{
		saved_xdg_ = qgetenv("XDG_CONFIG_HOME");
		// qgetenv() returns an empty array for an unset variable as well as for an empty one, so
		// this flag is what lets TearDown restore the right one of the two.
		had_xdg_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
		saved_home_ = qgetenv("HOME");
	}
	void TearDown() override
	{
		if (had_xdg_)
			qputenv("XDG_CONFIG_HOME", saved_xdg_);
		else
			qunsetenv("XDG_CONFIG_HOME");
		qputenv("HOME", saved_home_);
	}

private:
	QByteArray saved_xdg_;
	QByteArray saved_home_;
	bool had_xdg_ = false;
};

TEST_P(BasekitAppDataDir, FollowsXdgConfigHome)
{
	const DataDirCase &c = GetParam();
	if (c.xdg)
		qputenv("XDG_CONFIG_HOME", c.xdg);
	else
		qunsetenv("XDG_CONFIG_HOME");
	qputenv("HOME", c.home);

	EXPECT_EQ(vto_get_app_data_dir(QStringLiteral("VeltoCast")), QString::fromUtf8(c.expected));
}

// An empty XDG_CONFIG_HOME counts as unset: both fall back to .config under HOME, while "/srv/cfg"
// is used as it is and HOME is ignored.
const DataDirCase k_data_dir_cases[] = {
	{"xdg_set", "/srv/cfg", "/home/u", "/srv/cfg/VeltoCast"},
	{"xdg_empty", "", "/home/u", "/home/u/.config/VeltoCast"},
	{"xdg_unset", nullptr, "/home/u", "/home/u/.config/VeltoCast"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BasekitAppDataDir, testing::ValuesIn(k_data_dir_cases),
			 [](const testing::TestParamInfo<DataDirCase> &info) { return std::string(info.param.label); });

// Both separators count whatever the platform, and the later one wins: "mixed/dir\file.txt" gives
// "file.txt". A path that ends in a separator has an empty last component.
TEST(BasekitPathFileName, TakesTheLastComponentOfEitherSeparator)
{
	const struct {
		const char *path;
		const char *name;
	} cases[] = {
		{"/home/u/.config/VeltoCast/global.ini", "global.ini"},
		{"C:\\Users\\u\\scene.json", "scene.json"},
		{"mixed/dir\\file.txt", "file.txt"},
		{"mixed\\dir/file.txt", "file.txt"},
		{"plain.txt", "plain.txt"},
		{"/trailing/", ""},
		{"", ""},
	};
	for (const auto &c : cases)
		EXPECT_EQ(vto_get_path_file_name(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(BasekitWriteData, ReplacesTheWholeFileAndLeavesNoTemporary)
{
	const QString dir = vto::test::makeTempDir(QStringLiteral("write"));
	const QString path = dir + QStringLiteral("/state.json");

	ASSERT_TRUE(vto_write_data(path, QByteArray("a much longer first content")));
	// The second content is shorter, so bytes left over from the first would show if the file were
	// overwritten without being cut.
	ASSERT_TRUE(vto_write_data(path, QByteArray("short")));

	EXPECT_EQ(vto::test::readFile(path), QByteArray("short"));
	// Hidden entries are listed too, so a temporary file with a leading dot would also be noticed.
	EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
		  QStringList{QStringLiteral("state.json")});
}

TEST(BasekitWriteData, EmptyDataMakesAnEmptyFile)
{
	const QString path = vto::test::makeTempDir(QStringLiteral("write")) + QStringLiteral("/empty");
	ASSERT_TRUE(vto_write_data(path, QByteArray()));
	EXPECT_TRUE(QFileInfo(path).isFile());
	EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(BasekitWriteData, FailsWhenTheFolderIsAPlainFile)
{
	const QString dir = vto::test::makeTempDir(QStringLiteral("write"));
	const QString blocker = dir + QStringLiteral("/not-a-folder");
	ASSERT_TRUE(vto::test::writeFile(blocker, QByteArray("x")));

	// The parent of the target is a plain file, so the write must fail, and the file in the way
	// must keep its content.
	EXPECT_FALSE(vto_write_data(blocker + QStringLiteral("/state.json"), QByteArray("data")));
	EXPECT_EQ(vto::test::readFile(blocker), QByteArray("x"));
}

TEST(BasekitWriteData, CreatesNoMissingFolders)
{
	const QString dir = vto::test::makeTempDir(QStringLiteral("write"));

	// Making the folder is up to the caller: a failed write must not leave a new "missing" folder
	// behind.
	EXPECT_FALSE(vto_write_data(dir + QStringLiteral("/missing/state.json"), QByteArray("data")));
	EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/missing")));
	EXPECT_FALSE(vto_write_data(QString(), QByteArray("data")));
}

} // namespace

TEST(BasekitEnumDir, HandsWhatSkipLeavesGoesDownWithoutLinksAndStopsWhenAsked)
{
	const QString dir = vto::test::makeTempDir(QStringLiteral("enum"));
	ASSERT_TRUE(vto::test::writeFile(dir + "/a.ttf", "a"));
	ASSERT_TRUE(vto::test::writeFile(dir + "/notes.txt", "n"));
	ASSERT_TRUE(vto::test::writeFile(dir + "/sub/deeper/b.ttf", "b"));
	const QString outside = vto::test::makeTempDir(QStringLiteral("outside"));
	ASSERT_TRUE(vto::test::writeFile(outside + "/c.ttf", "c"));
	// The linked folder holds c.ttf. A walk that followed the link would also report
	// "linked/c.ttf", and a link to a parent could make it endless.
	ASSERT_TRUE(QFile::link(outside, dir + "/linked"));

	QStringList seen;
	// Returning true asks for the next entry. Paths are kept relative to the root so that they can
	// be compared with fixed names.
	auto record = [&seen, &dir](const QString &, const QFileInfo &info) {
		seen << QDir(dir).relativeFilePath(info.filePath());
		return true;
	};
	// Only files are skipped by name here; a folder ending in .txt would still be handed over.
	auto skipText = [](const QString &name, const QFileInfo &info) {
		return info.isFile() && name.endsWith(QStringLiteral(".txt"));
	};
	ASSERT_TRUE(vto_enum_dir(dir, record, skipText, true));
	// The order of the walk is not part of what is tested, so the result is sorted before
	// comparing.
	seen.sort();
	EXPECT_EQ(seen, (QStringList{"a.ttf", "linked", "sub", "sub/deeper", "sub/deeper/b.ttf"}))
		<< "the link is handed, not followed";

	seen.clear();
	ASSERT_TRUE(vto_enum_dir(dir, record, skipText, false));
	seen.sort();
	EXPECT_EQ(seen, (QStringList{"a.ttf", "linked", "sub"}));

	int handed = 0;
	// The callback returns true for the first entry (1 < 2) and false for the second (2 < 2), so
	// the count stays at 2. Stopping early still counts as success; false is for a root that is no
	// folder.
	ASSERT_TRUE(vto_enum_dir(
		dir, [&handed](const QString &, const QFileInfo &) { return ++handed < 2; }, {}, true));
	EXPECT_EQ(handed, 2) << "false ends the walk";

	EXPECT_FALSE(vto_enum_dir(dir + "/a.ttf", record, {}, true)) << "no folder";
}
