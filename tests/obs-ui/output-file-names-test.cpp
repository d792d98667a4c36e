// Recording file names: extensions, the user's format, numbering.

#include "install-tree.hpp"
#include "output-file-names.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <obs.h>

using vto::test::writeFile;

namespace {

// libobs formats file names with the video settings, so it must be up.
class EngineRunning {
public:
	// The application comes first, then the platform choice, then the engine. A constructor cannot
	// use the fatal ASSERT macros, so a failure only leaves started false, and SetUp() of the
	// fixture turns that into a stop.
	EngineRunning()
	{
		obsui_test::obsApp();
		const bool x11 = vto::test::selectX11EnginePlatform();
		EXPECT_TRUE(x11) << "needs an X display";
		if (!x11)
			return;
		started = obs_startup("en-US", nullptr, nullptr);
		EXPECT_TRUE(started);
	}
	~EngineRunning()
	{
		// Without a display, or after a failed startup, there is no engine to shut down.
		if (started)
			vto::test::shutdownEngine();
	}
	bool started = false;
};

TEST(OutputFileNames, ContainerFormatsGiveTheirExtension)
{
	const std::pair<const char *, const char *> cases[] = {
		{"fragmented_mp4", "mp4"},
		{"hybrid_mp4", "mp4"},
		{"fragmented_mov", "mov"},
		{"hls", "m3u8"},
		{"mpegts", "ts"},
		{"mkv", "mkv"},
		{"flv", "flv"},
		// Exact names only.
		{"HLS", "HLS"},
	};
	// A name with no mapping comes back unchanged, as "mkv", "flv" and the upper-case "HLS" do.
	for (const auto &[format, extension] : cases)
		EXPECT_EQ(recording_format_extension(format), extension) << format;
}

struct FormatCase {
	const char *format;
	const char *prefix;
	const char *suffix;
	const char *result;
};

TEST(OutputFileNames, PrefixSuffixAndUnsafeCharacters)
{
	// Backslashes become slashes first, and the prefix goes after the last slash: "a\b\%hh" with
	// "Pre" gives "a/b/Pre %hh". A joining space is added only where the prefix or suffix has
	// none. Other unsafe characters turn into underscores, in the prefix and suffix too.
	const FormatCase cases[] = {
		{"%CCYY-%MM-%DD", "", "", "%CCYY-%MM-%DD"},
		{"%CCYY-%MM-%DD", "Show", "", "Show %CCYY-%MM-%DD"},
		{"%CCYY-%MM-%DD", "Show ", "", "Show %CCYY-%MM-%DD"},
		{"videos/%hh-%mm", "Show", "", "videos/Show %hh-%mm"},
		{"a\\b\\%hh", "Pre", "", "a/b/Pre %hh"},
		{"%hh", "", "take", "%hh take"},
		{"%hh", "", " take", "%hh take"},
		{"%hh:%mm", "", "", "%hh_%mm"},
		{"a*b?c\"d|e<f>g", "", "", "a_b_c_d_e_f_g"},
		{"%hh", "x:y", "z|w", "x_y %hh z_w"},
	};
	for (const FormatCase &c : cases)
		EXPECT_EQ(apply_filename_format(c.format, c.prefix, c.suffix), c.result)
			<< c.format << " / " << c.prefix << " / " << c.suffix;
}

// GoogleTest builds a new fixture for each test, so each one gets its own engine run and
// recordings folder.
class BuildOutputFilenameTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(engine.started); }
	// A handler may capture locals of the test body, which are gone by now, so it must not stay
	// installed.
	void TearDown() override { vto::alerts::clearHandler(); }
	EngineRunning engine;
	QString folder = vto::test::makeTempDir("recordings");
};

TEST_F(BuildOutputFilenameTest, TakenNamesAreNumberedUnlessOverwriting)
{
	const std::string dir = folder.toStdString();
	// The two flags are "no spaces" and "overwrite". The call only picks a name, so the test
	// writes the file itself to make that name taken.
	const std::string first = build_output_filename(dir, "fragmented_mp4", false, false, "my show");
	EXPECT_EQ(first, dir + "/my show.mp4");
	ASSERT_TRUE(writeFile(QString::fromStdString(first), "recorded"));

	// Numbering starts at 2, since the unnumbered file counts as the first. With overwrite set,
	// the taken name is returned as it is.
	EXPECT_EQ(build_output_filename(dir, "fragmented_mp4", false, false, "my show"), dir + "/my show (2).mp4");
	EXPECT_EQ(build_output_filename(dir, "fragmented_mp4", false, true, "my show"), first);

	// Without spaces the name itself loses them too.
	const std::string noSpace = build_output_filename(dir + "/", "mkv", true, false, "my show");
	// The folder was passed with a trailing slash here, which must not be doubled in the result.
	EXPECT_EQ(noSpace, dir + "/my_show.mkv");
	ASSERT_TRUE(writeFile(QString::fromStdString(noSpace), "recorded"));
	ASSERT_TRUE(writeFile(folder + "/my_show_2.mkv", "recorded"));
	// Both my_show.mkv and my_show_2.mkv exist, so the search goes on to 3.
	EXPECT_EQ(build_output_filename(dir, "mkv", true, false, "my show"), dir + "/my_show_3.mkv");
}

TEST_F(BuildOutputFilenameTest, FormatMayNameSubfolders)
{
	const std::string dir = folder.toStdString();
	EXPECT_EQ(build_output_filename(dir, "hls", false, false, "day/part"), dir + "/day/part.m3u8");
	// The subfolder is made while the name is built, before there is a recording to put in it.
	EXPECT_TRUE(QFileInfo(folder + "/day").isDir());
}

TEST_F(BuildOutputFilenameTest, UnusableFolderGivesNothing)
{
	int alerts = 0;
	vto::alerts::setHandler([&alerts](const vto::alerts::AlertRequest &) {
		++alerts;
		return 0;
	});
	ASSERT_TRUE(writeFile(folder + "/file", "x"));
	// Three unusable folders follow: one that does not exist, a path that is a plain file, and an
	// empty path. Each gives an empty name, and the missing folder is not created on the way.
	const std::string missing = (folder + "/missing").toStdString();
	EXPECT_EQ(build_output_filename(missing, "mkv", false, false, "a"), "");
	EXPECT_EQ(build_output_filename((folder + "/file").toStdString(), "mkv", false, false, "a"), "");
	EXPECT_EQ(build_output_filename("", "mkv", false, false, "a"), "");
	EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing)));
	// No main window to show it on.
	EXPECT_EQ(alerts, 0);
}

TEST(FindBestFilename, OnlyTakenNamesWithAnExtensionChange)
{
	const QString dir = vto::test::makeTempDir("names");
	ASSERT_TRUE(writeFile(dir + "/clip.mkv", "x"));
	ASSERT_TRUE(writeFile(dir + "/clip (2).mkv", "x"));
	ASSERT_TRUE(writeFile(dir + "/plain", "x"));
	ASSERT_TRUE(writeFile(dir + "/v1.0/plain", "x"));

	// "clip (2).mkv" blocks only the spaced style, so clip.mkv becomes "clip (3).mkv" with spaces
	// but "clip_2.mkv" without. "plain" is taken too, yet keeps its name because it has no
	// extension to put a number before.
	struct {
		QString path;
		bool noSpace;
		QString result;
	} const cases[] = {
		{dir + "/free.mkv", false, dir + "/free.mkv"},
		{dir + "/clip.mkv", false, dir + "/clip (3).mkv"},
		{dir + "/clip.mkv", true, dir + "/clip_2.mkv"},
		{dir + "/plain", false, dir + "/plain"},
		// The dot of a folder is not the file's extension.
		{dir + "/v1.0/plain", false, dir + "/v1.0/plain"},
	};
	for (const auto &c : cases) {
		std::string path = c.path.toStdString();
		// The path is changed in place, so each case works on its own copy.
		find_best_filename(path, c.noSpace);
		EXPECT_EQ(path, c.result.toStdString()) << c.path.toStdString();
	}
}

TEST(EnsureParentDir, MakesTheFoldersAboveTheFile)
{
	const QString dir = vto::test::makeTempDir("parents");
	// Backslashes count as separators here; taken literally on Linux they would be part of one
	// long file name. The last component is left uncreated.
	ensure_parent_dir((dir + "\\a\\b\\file.mkv").toStdString());
	EXPECT_TRUE(QFileInfo(dir + "/a/b").isDir());
	EXPECT_FALSE(QFileInfo::exists(dir + "/a/b/file.mkv"));
}

} // namespace
