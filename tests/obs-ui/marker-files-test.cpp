/*
 * Checks that files with certain names in the installation root switch on portable mode, turn off
 * the updater or turn off the missing files check. The fixture builds a temporary installation,
 * points the program folder at its bin/64bit and clears the flags; a test then places markers,
 * calls apply_marker_files() and reads the flags back. Those flags are global to the process, so
 * each test depends on the reset in SetUp. The table covers accepted names, near misses and wrong
 * folders, and two further tests cover the current directory and a marker that is a folder.
 */
#include "launch-switches.hpp"
#include "portable-mode.hpp"

#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MarkerCase {
	const char *name;
	std::vector<QString> files; // relative to the installation root
	bool portable_switch;
	bool portable, no_updater, no_missing_files;
};

// Found by googletest through the parameter's namespace; without it a failing case would be
// printed as raw bytes.
void PrintTo(const MarkerCase &c, std::ostream *os)
{
	*os << c.name;
}

// <root>/bin/64bit is the program folder; markers sit in <root>.
class MarkerFilesTest : public testing::TestWithParam<MarkerCase> {
protected:
	void SetUp() override
	{
		root = vto::test::makeTempDir("install");
		ASSERT_TRUE(QDir().mkpath(root + "/bin/64bit"));
		vto_set_app_dir_override(root + "/bin/64bit");
		launch_switches::reset();
		set_portable_mode(false);
	}
	void TearDown() override { vto_set_app_dir_override({}); }

	QString root;
};

TEST_P(MarkerFilesTest, SetsTheFlagsStillOff)
{
	const MarkerCase &c = GetParam();
	for (const QString &file : c.files)
		ASSERT_TRUE(vto::test::writeFile(root + "/" + file, {}));
	// Set before the markers are applied, as a command line would: the case
	// "switch_kept_without_marker" shows that a missing marker does not turn the switch off again.
	launch_switches::portable_mode = c.portable_switch;

	apply_marker_files();

	EXPECT_EQ(launch_switches::portable_mode, c.portable);
	EXPECT_EQ(is_portable_mode(), c.portable);
	EXPECT_EQ(launch_switches::disable_updater, c.no_updater);
	EXPECT_EQ(launch_switches::disable_missing_files_check, c.no_missing_files);
}

// The last argument turns the case name into the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	Trees, MarkerFilesTest,
	testing::Values(
		MarkerCase{"none", {}, false, false, false, false},
		MarkerCase{"obs_portable_mode_txt_alone", {"obs_portable_mode.txt"}, false, true, false, false},
		MarkerCase{"portable_mode", {"portable_mode"}, false, true, false, false},
		MarkerCase{"empty_disable_updater", {"disable_updater"}, false, false, true, false},
		MarkerCase{"disable_updater_txt", {"disable_updater.txt"}, false, false, true, false},
		MarkerCase{"missing_files_check", {"disable_missing_files_check.txt"}, false, false, false, true},
		MarkerCase{"switch_kept_without_marker", {}, true, true, false, false},
		MarkerCase{"all",
			   {"obs_portable_mode", "disable_updater.txt", "disable_missing_files_check"},
			   false,
			   true,
			   true,
			   true},
		MarkerCase{
			"wrong_level", {"bin/portable_mode", "bin/64bit/disable_updater"}, false, false, false, false},
		MarkerCase{"near_miss_names",
			   {"portable-mode", "Portable_mode", "disable_updater.ini"},
			   false,
			   false,
			   false,
			   false}),
	[](const testing::TestParamInfo<MarkerCase> &info) { return std::string(info.param.name); });

TEST_F(MarkerFilesTest, MarkersBesideTheCurrentDirectoryDoNotCount)
{
	const QString elsewhere = vto::test::makeTempDir("elsewhere");
	ASSERT_TRUE(QDir().mkpath(elsewhere + "/a/b"));
	ASSERT_TRUE(vto::test::writeFile(elsewhere + "/portable_mode", {}));
	const QString previous = QDir::currentPath();
	// Two levels below the marker, just as bin/64bit lies below the root, so a lookup of "../.."
	// from the current directory would wrongly find it.
	ASSERT_TRUE(QDir::setCurrent(elsewhere + "/a/b"));

	apply_marker_files();
	// Restored before the expectation, because the current directory is shared by the whole
	// process.
	QDir::setCurrent(previous);

	EXPECT_FALSE(launch_switches::portable_mode);
}

TEST_F(MarkerFilesTest, AMarkerCountsByExistenceEvenWhenItCannotBeRead)
{
	// A folder cannot be read as a file, not even by root.
	ASSERT_TRUE(QDir().mkpath(root + "/portable_mode"));
	apply_marker_files();
	EXPECT_TRUE(launch_switches::portable_mode);
}

} // namespace
