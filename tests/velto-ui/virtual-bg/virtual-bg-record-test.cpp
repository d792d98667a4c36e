// The background record read from the library's items, and the file search
// it relies on.

#include "virtual-bg-fixture.hpp"

#include <harness/test-env.h>
#include <libbasekit/find-named-file.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <unistd.h>

using namespace virtual_bg_test;

namespace {

using RecordTest = VirtualBgTest;

// One search: the files are laid out in a new folder and the word is then looked up in it.
struct FindRow {
	const char *name;
	std::vector<const char *> files; // relative to the folder
	const char *word;
	const char *expected; // relative, "" for none
};

// Together the rows describe a search level by level that compares the name up to its first dot.
// In "shallower before deeper", a/b/thumbnail.png lies two levels down and loses to
// z/thumbnail.png at one level, although a sorts before z.
const FindRow k_find_rows[] = {
	{"base name up to its first dot", {"thumbnail.big.png"}, "thumbnail", "thumbnail.big.png"},
	{"containing the word is not enough", {"thumbnail_2.png", "my_thumbnail.png"}, "thumbnail", ""},
	{"case-sensitive", {"Thumbnail.png"}, "thumbnail", ""},
	{"a file without suffix", {"thumbnail"}, "thumbnail", "thumbnail"},
	{"the folder itself before its subfolders", {"a/thumbnail.png", "thumbnail.jpg"}, "thumbnail", "thumbnail.jpg"},
	{"shallower before deeper", {"a/b/thumbnail.png", "z/thumbnail.png"}, "thumbnail", "z/thumbnail.png"},
	{"one level in name order", {"b/thumbnail.png", "a/thumbnail.png"}, "thumbnail", "a/thumbnail.png"},
	{"a folder of that name is no file", {"thumbnail.d/x.png"}, "thumbnail", ""},
};

TEST_F(RecordTest, FindsTheFileNamedAfterTheWord)
{
	for (const FindRow &row : k_find_rows) {
		const QString dir = vto::test::makeTempDir("find");
		// Files are made in the order listed. The row on name order lists b before a, so an answer
		// that merely followed creation order would fail.
		for (const char *file : row.files)
			makeFile(dir + "/" + file);
		const QString found = vto_find_subdir_contains_spec_filename(dir, row.word);
		// A null QString compares equal to an empty one, so the search may return either when it
		// finds nothing.
		const QString expected = *row.expected ? QDir(dir).absoluteFilePath(row.expected) : QString();
		EXPECT_EQ(found, expected) << row.name;
	}
}

TEST_F(RecordTest, LinksAreNeitherFollowedNorReturned)
{
	// The names would match if a link were followed, so an empty result can only mean that links
	// are skipped.
	const QString outside = vto::test::makeTempDir("outside");
	makeFile(outside + "/thumbnail.png");
	makeFile(outside + "/deep/background_static.png");
	const QString dir = vto::test::makeTempDir("find");
	// symlink returns 0 on success. A failure has to end the test, because without the link the
	// empty results below would prove nothing.
	ASSERT_EQ(::symlink(QFile::encodeName(outside + "/thumbnail.png").constData(),
			    QFile::encodeName(dir + "/thumbnail.png").constData()),
		  0);
	// The second link is to a folder, which covers descending into a linked folder as well as
	// returning a linked file.
	ASSERT_EQ(::symlink(QFile::encodeName(outside + "/deep").constData(),
			    QFile::encodeName(dir + "/deep").constData()),
		  0);
	EXPECT_TRUE(vto_find_subdir_contains_spec_filename(dir, "thumbnail").isEmpty());
	EXPECT_TRUE(vto_find_subdir_contains_spec_filename(dir, "background_static").isEmpty());
	// And a record built over that folder does not take the linked file.
	const MotionData md(documentItem("VIRTUAL_BG_9", "static", dir));
	// State 4 goes with a file that was not found, as it does for the absent foreground files of a
	// static item.
	EXPECT_EQ(md.thumbnailState, 4);
	EXPECT_EQ(md.resourceState, 4);
	EXPECT_FALSE(md.isComplete());
}

TEST_F(RecordTest, StaticItemUsesItsStillPictureAsBackground)
{
	const QString dir = vto::test::makeTempDir("item");
	// Placed one folder down, so the record also depends on the search entering subfolders.
	const QString still = makeFile(dir + "/res/background_static.png");
	const QString thumb = makeFile(dir + "/thumbnail.png");
	const MotionData md(documentItem("VIRTUAL_BG_1", "static", dir));
	EXPECT_EQ(md.type, 2);
	EXPECT_EQ(md.version, 3);
	EXPECT_EQ(md.groupId, "FREE");
	EXPECT_FALSE(md.canDelete);
	// A static item has no motion file, so the one still fills both the resource and the static
	// image fields, each with state 1.
	EXPECT_EQ(md.resourcePath, still);
	EXPECT_EQ(md.staticImgPath, still);
	EXPECT_EQ(md.resourceState, 1);
	EXPECT_EQ(md.staticImgState, 1);
	EXPECT_TRUE(md.foregroundPath.isEmpty());
	EXPECT_TRUE(md.foregroundStaticImgPath.isEmpty());
	// The foreground files are missing, yet the record is complete: a static item does not need
	// them.
	EXPECT_EQ(md.foregroundState, 4);
	EXPECT_EQ(md.foregroundStaticImgState, 4);
	EXPECT_EQ(md.thumbnailPath, thumb);
	EXPECT_TRUE(md.isComplete());
}

TEST_F(RecordTest, CompletenessOfDownloadedItems)
{
	struct Row {
		const char *name;
		const char *type;
		std::vector<const char *> files;
		bool complete;
	};
	// The rows for motion items fit one rule: a thumbnail plus one full pair of motion and still,
	// from either the background or the foreground. The third row has neither pair, the fourth has
	// a pair but no thumbnail.
	const Row rows[] = {
		{"motion missing only its foreground motion",
		 "motion",
		 {"background_motion.mp4", "background_static.png", "foreground_static.png", "thumbnail.png"},
		 true},
		{"motion with the foreground pair only",
		 "motion",
		 {"foreground_motion.webm", "foreground_static.png", "thumbnail.png"},
		 true},
		{"motion without its background still", "motion", {"background_motion.mp4", "thumbnail.png"}, false},
		{"motion without a thumbnail", "motion", {"background_motion.mp4", "background_static.png"}, false},
		{"static without a thumbnail", "static", {"background_static.png"}, false},
		// Written "Motion": no type, so nothing but the thumbnail is looked up.
		{"type other than the exact name",
		 "Motion",
		 {"background_motion.mp4", "background_static.png", "thumbnail.png"},
		 false},
	};
	for (const Row &row : rows) {
		const QString dir = vto::test::makeTempDir("item");
		for (const char *file : row.files)
			makeFile(dir + "/" + file);
		const MotionData md(documentItem("VIRTUAL_BG_2", row.type, dir, "VELTO"));
		EXPECT_EQ(md.isComplete(), row.complete) << row.name;
	}
}

TEST_F(RecordTest, UnknownTypeLooksUpOnlyTheThumbnail)
{
	const QString dir = vto::test::makeTempDir("item");
	makeFile(dir + "/background_motion.mp4");
	makeFile(dir + "/background_static.png");
	const QString thumb = makeFile(dir + "/thumbnail.png");
	const MotionData md(documentItem("VIRTUAL_BG_3", "Motion", dir, "VELTO"));
	// The capital letter makes the type 0. Both background files are present in the folder, so the
	// empty paths below show that they were never looked up, and the states read 0 and not the 4
	// of a failed search.
	EXPECT_EQ(md.type, 0);
	EXPECT_TRUE(md.resourcePath.isEmpty());
	EXPECT_TRUE(md.staticImgPath.isEmpty());
	// The library's state of the item (none here) stands for the four others.
	EXPECT_EQ(md.resourceState, 0);
	EXPECT_EQ(md.staticImgState, 0);
	EXPECT_EQ(md.foregroundState, 0);
	EXPECT_EQ(md.foregroundStaticImgState, 0);
	EXPECT_EQ(md.thumbnailPath, thumb);
	EXPECT_EQ(md.thumbnailState, 1);
}

TEST_F(RecordTest, RecordWhoseFilesWereDeletedIsNotComplete)
{
	const QString dir = vto::test::makeTempDir("item");
	makeFile(dir + "/background_static.png");
	makeFile(dir + "/thumbnail.png");
	const MotionData md(documentItem("VIRTUAL_BG_4", "static", dir));
	// Checked before the folder is removed, so that the change below can only come from the
	// deletion.
	ASSERT_TRUE(md.isComplete());
	ASSERT_TRUE(QDir(dir).removeRecursively());
	// The states keep what was read when the record was made, while isComplete looks at the disk
	// at each call. A stored state of 1 is therefore no proof that the file still exists.
	EXPECT_EQ(md.resourceState, 1);
	EXPECT_FALSE(md.isComplete());
}

TEST_F(RecordTest, UserItemIsReadFromItsAttributesOnly)
{
	// Paths that name nothing on disk, and attributes left out.
	const QJsonObject attrs{{"canDelete", true},
				{"itemId", "u1"},
				{"groupId", "MY"},
				{"title", "beach.png"},
				{"type", 2},
				{"resourcePath", "/nowhere/beach.png"},
				{"thumbnailPath", "/nowhere/u1_thunmb.png"},
				{"resourceState", 1},
				{"thumbnailState", 1}};
	// The attributes are all the record has to go on here, as there is no folder to search.
	const vto::rsm::Item item = vto::rsm::getResourceManager()->addCustomItem(
		CategoryVirtualTemplate::id(), QStringLiteral("T"), QStringLiteral("u1"), attrs);
	const MotionData md(item);
	EXPECT_TRUE(md.canDelete);
	EXPECT_EQ(md.itemId, "u1");
	EXPECT_EQ(md.groupId, "MY");
	EXPECT_EQ(md.title, "beach.png");
	EXPECT_EQ(md.type, 2);
	// Attributes that were left out read as defaults: -1 for the version, 0 for a state and an
	// empty string for a path.
	EXPECT_EQ(md.version, -1);
	EXPECT_EQ(md.resourcePath, "/nowhere/beach.png");
	EXPECT_EQ(md.thumbnailPath, "/nowhere/u1_thunmb.png");
	EXPECT_EQ(md.resourceState, 1);
	EXPECT_TRUE(md.staticImgPath.isEmpty());
	EXPECT_EQ(md.staticImgState, 0);
	EXPECT_EQ(md.foregroundState, 0);
	// Both states were given as 1, but neither named file exists.
	EXPECT_FALSE(md.isComplete());
	// The resource manager is shared beyond this test, so the item is taken out again and does not
	// show up in later ones.
	vto::rsm::getResourceManager()->removeCustomItems(CategoryVirtualTemplate::id(), QStringLiteral("T"), false);
}

TEST_F(RecordTest, TypeNamesAndTheDefaultRecord)
{
	// The names match exactly, case included; anything else, the empty string too, gives 0.
	EXPECT_EQ(MotionData::typeFromString("motion"), 1);
	EXPECT_EQ(MotionData::typeFromString("static"), 2);
	EXPECT_EQ(MotionData::typeFromString("Static"), 0);
	EXPECT_EQ(MotionData::typeFromString(""), 0);
	const MotionData none;
	EXPECT_EQ(none.type, 0);
	EXPECT_EQ(none.version, -1);
	EXPECT_FALSE(none.canDelete);
	EXPECT_FALSE(none.isComplete());
	// fromName finds only registered types and gives id 0 for others. The registration lets a
	// record travel by name through the meta-object system, for instance as a queued signal
	// argument.
	EXPECT_NE(QMetaType::fromName("MotionData").id(), 0);
}

} // namespace
