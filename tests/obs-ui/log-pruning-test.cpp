// Pruning of time-stamped files under the configuration folder.

#include "config-paths.hpp"
#include "install-tree.hpp"
#include "obs-app.hpp"
#include "unclean-shutdown.hpp"

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using obsui_test::obsApp;
using vto::test::writeFile;

namespace {

// These tests call two functions: one turns a file name into a number that orders files by time,
// the other deletes surplus dated files from a folder under the configuration path. The first test
// feeds names straight to the converter, where 0 means that a name carries no usable stamp. The
// fixture's tests fill a real folder, call the rotation and compare directory listings, because a
// call reports nothing itself. With no limit configured they expect ten dated files to be kept and
// at most one to go per call.
TEST(LogNameStamp, ReadsTheSixDigitRuns)
{
	// The digit runs are joined as written, without padding: 2023, 1, 2, 3, 4, 5 gives 202312345,
	// which is shorter than a padded stamp. The two long names differ in the last digit alone and
	// sit on either side of UINT64_MAX, so an overflow has to give 0 and not a wrapped number.
	const struct {
		bool prefix;
		const char *name;
		uint64_t stamp;
	} cases[] = {
		{false, "2023-01-02 10-11-12.txt", 20230102101112u},
		{false, "2023-01-02 10-11-12", 20230102101112u},
		{false, "2023-01-02 10-11-12 (2).json.gz", 20230102101112u},
		{false, " 2023 - 1 - 2  3 - 4 - 5.txt", 20231234 * 10u + 5u},
		// Day and hour need white space between them.
		{false, "2023-01-0210-11-12.txt", 0},
		{false, "2023-01-02 10-11.txt", 0},
		{false, "profiler 2023-01-02 10-11-12.txt", 0},
		{true, "profiler2023-01-02 10-11-12.txt", 20230102101112u},
		{true, "2023-01-02 10-11-12.txt", 20230102101112u},
		// 21 digits do not fit in 64 bits.
		{false, "99999999999-99-99 99-99-99.txt", 0},
		{false, "18446744073709-55-1 6-1-5", UINT64_MAX},
		{false, "18446744073709-55-1 6-1-6", 0},
		{false, "", 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(convert_log_name(c.prefix, c.name), c.stamp) << c.name;
	EXPECT_EQ(convert_log_name(false, nullptr), 0u);
}

class RotateLogsTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }

	// Names run on from one call to the next through the member counter, so a second call adds
	// newer files and overwrites none. Days start at 10, which makes 2024-03-10 the oldest file in
	// each test that uses this helper.
	void addDated(int count, const char *extension = ".txt")
	{
		for (int i = 0; i < count; ++i) {
			const QString name =
				QString("2024-03-%1 08-00-00%2").arg(10 + next++, 2, 10, QChar('0')).arg(extension);
			// A failed ASSERT in a helper returns from the helper only, so the test goes on and
			// fails at its own counts.
			ASSERT_TRUE(writeFile(folder + "/" + name, "x"));
		}
	}
	QStringList files() const
	{
		// Hidden and System make dot files and broken links show up too, so an entry that vanished
		// by mistake changes the list.
		return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
	}

	QString folder = QString::fromStdString(config_path_string("VeltoCast/profiler_data"));
	int next = 0;
};

TEST_F(RotateLogsTest, RemovesOnlyTheOldestOnePerCall)
{
	// 12 dated files and the one from January make 13; the four calls leave 12, 11, 10 and again
	// 10.
	addDated(12);
	// Listed late but older than all of them.
	ASSERT_TRUE(writeFile(folder + "/2024-01-31 23-59-59.csv.gz", "x"));

	rotate_logs(false, "VeltoCast/profiler_data");
	EXPECT_FALSE(QFileInfo::exists(folder + "/2024-01-31 23-59-59.csv.gz"));
	EXPECT_EQ(files().size(), 12);

	rotate_logs(false, "VeltoCast/profiler_data");
	EXPECT_EQ(files().size(), 11);
	EXPECT_FALSE(files().contains("2024-03-10 08-00-00.txt"));

	rotate_logs(false, "VeltoCast/profiler_data");
	EXPECT_EQ(files().size(), 10);
	rotate_logs(false, "VeltoCast/profiler_data");
	EXPECT_EQ(files().size(), 10);
}

TEST_F(RotateLogsTest, CountsOnlyDatedRegularFilesOfTheFolder)
{
	addDated(10);
	const QString outside = vto::test::makeTempDir("outside") + "/2000-01-01 00-00-00.txt";
	ASSERT_TRUE(writeFile(outside, "not ours"));
	ASSERT_TRUE(QFile::link(outside, folder + "/2000-01-01 00-00-00.txt"));
	ASSERT_TRUE(QDir().mkpath(folder + "/2000-01-02 00-00-00"));
	ASSERT_TRUE(writeFile(folder + "/.2000-01-03 00-00-00.txt", "x"));
	ASSERT_TRUE(writeFile(folder + "/log 2000-01-04 00-00-00.txt", "x"));
	ASSERT_TRUE(writeFile(folder + "/99999999999-01-05 00-00-00.txt", "x"));
	// The listing holds 14 names: ten dated files, the link, the dot file, the "log " file and the
	// one whose 21 digits overflow. Only ten count, so nothing may go.
	const QStringList before = files();

	rotate_logs(false, "VeltoCast/profiler_data");
	EXPECT_EQ(files(), before);

	// One more dated file: the oldest real one goes, the link and its
	// target stay.
	addDated(1);
	rotate_logs(false, "VeltoCast/profiler_data");
	EXPECT_FALSE(files().contains("2024-03-10 08-00-00.txt"));
	EXPECT_TRUE(QFileInfo(folder + "/2000-01-01 00-00-00.txt").isSymLink());
	EXPECT_EQ(vto::test::readFile(outside), "not ours");
	EXPECT_TRUE(QFileInfo::exists(folder + "/log 2000-01-04 00-00-00.txt"));
	EXPECT_TRUE(QFileInfo(folder + "/2000-01-02 00-00-00").isDir());
}

TEST_F(RotateLogsTest, PrefixedNamesCountWithThePrefixFlag)
{
	for (int i = 0; i < 11; ++i)
		ASSERT_TRUE(writeFile(folder + QString("/crash%1-01-01 00-00-00.txt").arg(2010 + i), "x"));
	// Without the flag these eleven names have no stamp, so the folder looks empty to the
	// rotation.
	rotate_logs(false, "VeltoCast/profiler_data");
	EXPECT_EQ(files().size(), 11);
	rotate_logs(true, "VeltoCast/profiler_data");
	EXPECT_EQ(files().size(), 10);
	EXPECT_FALSE(files().contains("crash2010-01-01 00-00-00.txt"));
}

TEST_F(RotateLogsTest, LimitComesFromGlobalIni)
{
	ASSERT_TRUE(obsApp().MakeUserDirs());
	ASSERT_TRUE(writeFile(QString::fromStdString(config_path_string("VeltoCast/global.ini")),
			      "[General]\nMaxLogs=3\n"));
	ASSERT_TRUE(obsApp().InitGlobalConfig());
	// Four files are below the usual ten, so a removal here proves that the configured 3 was used.
	addDated(4);
	rotate_logs(false, "VeltoCast/profiler_data");
	EXPECT_EQ(files().size(), 3);
}

TEST_F(RotateLogsTest, FolderOutsideTheConfigurationIsRefused)
{
	const QString escaped = QString::fromStdString(config_path_string("elsewhere"));
	// Twelve files are above the limit, so one would be missing if the path with ".." were
	// followed into this folder.
	for (int i = 0; i < 12; ++i)
		ASSERT_TRUE(writeFile(escaped + QString("/2024-01-%1 00-00-00.txt").arg(10 + i), "x"));
	rotate_logs(false, "VeltoCast/../elsewhere");
	rotate_logs(false, "../elsewhere");
	EXPECT_EQ(QDir(escaped).entryList(QDir::Files).size(), 12);

	// A missing folder is not an error.
	rotate_logs(false, "VeltoCast/no-such-folder");
}

} // namespace
