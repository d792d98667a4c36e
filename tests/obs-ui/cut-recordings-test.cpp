// The note of the recordings in progress, as a start after a crash reads it.

#include "cut-recordings.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>

namespace {

// XDG_CONFIG_HOME is read at each call, so the path follows the folder the environment names at
// that moment.
QString note()
{
	return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/recordings-in-progress.json";
}

TEST(CutRecordings, ARunsOwnNoteIsNotACutAndAStopRemovesIt)
{
	const QString file = vto::test::makeTempDir("recordings") + "/now.mkv";
	ASSERT_TRUE(vto::test::writeFile(file, "frames"));
	note_recordings_in_progress({file});
	ASSERT_TRUE(QFile::exists(note()));
	// The note stays on disk through this call, because its recording still belongs to the running
	// process; an empty list alone would not prove that.
	EXPECT_EQ(take_cut_recordings(), QStringList()) << "still recording here";
	EXPECT_TRUE(QFile::exists(note()));
	note_recordings_in_progress({});
	EXPECT_FALSE(QFile::exists(note()));
	EXPECT_EQ(take_cut_recordings(), QStringList());
}

TEST(CutRecordings, AnEndedRunsRecordingsStillOnDiskAreNamedOnce)
{
	const QString folder = vto::test::makeTempDir("recordings");
	ASSERT_TRUE(vto::test::writeFile(folder + "/cut.mkv", "frames"));
	const struct {
		const char *what;
		// Of the two names in the first row just cut.mkv was written, so it alone is expected
		// back. The second row's text ends inside an open string and cannot be parsed.
		QByteArray text;
		QStringList cut;
	} cases[] = {
		{"its file is there",
		 R"({"pid":1,"recordings":[")" + folder.toUtf8() + R"(/cut.mkv",")" + folder.toUtf8() +
			 R"(/never-made.mkv"]})",
		 {folder + "/cut.mkv"}},
		{"damaged", R"({"pid":1,"recordings":[")", {}},
		{"not an object", "[1, 2]", {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(vto::test::writeFile(note(), c.text));
		EXPECT_EQ(take_cut_recordings(), c.cut);
		EXPECT_FALSE(QFile::exists(note())) << "taken";
		// The second call finds no note, so even the valid row gives an empty list now.
		EXPECT_EQ(take_cut_recordings(), QStringList()) << "once";
	}
}

} // namespace
