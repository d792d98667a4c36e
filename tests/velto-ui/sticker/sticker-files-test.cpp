// A reaction-sticker package's files: the two parameter readers, the still
// image the frame table picks, the list of downloaded stickers, and the
// paths a package may name.

#include "giphy/giphy-test-support.hpp"
#include "sticker/VTOStickerDataHandler.h"
#include "sticker/VTOStickerParamWrapper.h"

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct StickerParamEntry {
	QString folder;
	int frameRate;
	int landscape;
	// The defaulted comparison checks the three fields, which lets whole vectors be compared with
	// one EXPECT_EQ.
	bool operator==(const StickerParamEntry &) const = default;
};

// GoogleTest finds this by its name and argument type, and prints a mismatch as "land@25L" instead
// of raw bytes.
void PrintTo(const StickerParamEntry &e, std::ostream *os)
{
	*os << e.folder.toStdString() << "@" << e.frameRate << (e.landscape ? "L" : "P");
}

TEST(StickerParams, ReadersFollowTheirGroupsFormat)
{
	struct Case {
		const char *what;
		QString group;
		QByteArray text; // empty: no file at all
		bool ok;
		std::vector<StickerParamEntry> entries;
		QString firstText;
	};
	// The touch reader takes only the exact "LANDSCAPE" as landscape; lower case or no orientation
	// gives 0. The random-touch reader gives 1 even for "PORTRAIT", and takes firstText from the
	// name where the touch reader takes stickerId. An item that is no object, such as 7, still
	// yields an empty entry. Bad JSON parses as true with no entries; only a file that can't be
	// read gives false.
	const Case cases[] = {
		{"touch orientations",
		 "Touch",
		 R"({"stickerId":"s1","name":"Heart","items":[
		     {"frameCount":3,"resourceDirectory":"land","fps":25,"orientation":"LANDSCAPE"},
		     {"frameCount":3,"resourceDirectory":"lower","fps":30,"orientation":"landscape"},
		     {"frameCount":3,"resourceDirectory":"none","fps":12}]})",
		 true,
		 {{"land", 25, 1}, {"lower", 30, 0}, {"none", 12, 0}},
		 "s1"},
		{"touch without group",
		 "",
		 R"({"items":[{"resourceDirectory":"a","fps":5,"orientation":"LANDSCAPE"}, 7]})",
		 true,
		 {{"a", 5, 1}, {"", 0, 0}},
		 ""},
		{"random touch",
		 "RandomTouch",
		 R"({"name":"Popping","randomItems":[{"resourceCount":4,"resourceDirectory":"r1","frameRate":24},
		     {"resourceDirectory":"r2","frameRate":10,"orientation":"PORTRAIT"}]})",
		 true,
		 {{"r1", 24, 1}, {"r2", 10, 1}},
		 "Popping"},
		{"random touch, empty", "RandomTouch", R"({"name":"Empty","randomItems":[]})", true, {}, "Empty"},
		// The random-touch keys are not read by the touch reader.
		{"random file, touch reader",
		 "Touch",
		 R"({"name":"x","randomItems":[{"resourceDirectory":"r"}]})",
		 true,
		 {},
		 ""},
		{"bad json", "Touch", "{not json", true, {}, ""},
		{"unreadable", "RandomTouch", QByteArray(), false, {}, ""},
	};
	const QString dir = vto::test::makeTempDir("params");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const QString path = dir + "/" + QString::fromUtf8(c.what) + ".json";
		// An empty text leaves the file unwritten, which makes the "unreadable" case.
		if (!c.text.isEmpty()) {
			ASSERT_TRUE(vto::test::writeFile(path, c.text));
		}
		// The group alone chooses the reader, and an empty group gets the touch one.
		auto reader = VTOStickerDataHandler::CreateParamWrapper(c.group);
		EXPECT_EQ(reader->Parse(path), c.ok);
		std::vector<StickerParamEntry> got;
		for (const StickerFrameParam &p : reader->params)
			got.push_back({p.resourceDirectory, p.frameRate, p.landscape});
		EXPECT_EQ(got, c.entries);
		EXPECT_EQ(reader->firstText, c.firstText);
	}
}

TEST(StickerParams, TheTouchReaderKeepsTheNameAndFrameCount)
{
	const QString path = vto::test::makeTempDir("params") + "/p.json";
	ASSERT_TRUE(vto::test::writeFile(
		path, R"({"stickerId":"s9","name":"Wave","items":[{"frameCount":17,"resourceDirectory":"f"}]})"));
	// Made directly and not through CreateParamWrapper(), to check the two values that the table
	// above leaves out.
	Touch2DStickerParamWrapper reader;
	ASSERT_TRUE(reader.Parse(path));
	EXPECT_EQ(reader.secondText, "Wave");
	ASSERT_EQ(reader.params.size(), 1);
	EXPECT_EQ(reader.params[0].frameCount, 17);
}

// One frame table for the whole process: the policy keeps what it read first.
void write_sticker_frame_table()
{
	const QString user = vto::test::useCaseUserFolder();
	// A failed assertion here leaves only this function, and the calling case goes on. The numbers
	// are set against three image files: s1 names the second and third, zero lies below the first,
	// and high lies past the last.
	ASSERT_TRUE(vto::test::writeFile(
		user + "/VeltoCast/resources/library/Library_Policy_PC/Velto_Sticker_Reaction.json",
		R"({"reaction":{"Touch":[
		{"itemId":"other","landscapeFrame":1,"portraitFrame":1},
		{"itemId":"s1","landscapeFrame":2,"portraitFrame":3},
		{"itemId":"zero","landscapeFrame":0,"portraitFrame":-1},
		{"itemId":"high","landscapeFrame":4,"portraitFrame":99}]}})"));
}

TEST(StickerTargetImage, TheFrameNumberCountsFilesInNameOrderIgnoringCase)
{
	write_sticker_frame_table();
	const QString frames = vto::test::makeTempDir("frames");
	for (const char *name : {"b.png", "A.png", "C.png"})
		ASSERT_TRUE(vto::test::writeFile(frames + "/" + name, "x"));
	// A folder that sorts before the images. If it were counted, frame 2 would be A.png and not
	// b.png.
	ASSERT_TRUE(QDir(frames).mkdir("a-folder"));
	struct Case {
		QString group, item;
		bool landscape;
		QString file; // empty: no image
	};
	// Ignoring case the order is A, b, C, so frame 2 is b.png and frame 3 is C.png; by character
	// code it would be A, C, b and the two would change places. Item ids do keep their case, so
	// "S1" finds nothing, and neither does a group that the table lacks.
	const Case cases[] = {
		{"Touch", "s1", true, "b.png"}, {"Touch", "s1", false, "C.png"}, {"Touch", "zero", true, ""},
		{"Touch", "zero", false, ""},   {"Touch", "high", true, ""},     {"Touch", "high", false, ""},
		{"Touch", "missing", true, ""}, {"RandomTouch", "s1", true, ""}, {"Touch", "S1", true, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE((c.item + (c.landscape ? " landscape" : " portrait")).toStdString());
		const QString got = VTOStickerDataHandler::GetTargetImagePath(frames, c.group, c.item, c.landscape);
		EXPECT_EQ(got, c.file.isEmpty() ? QString() : frames + "/" + c.file);
	}
	EXPECT_EQ(VTOStickerDataHandler::GetTargetImagePath(frames + "/gone", "Touch", "s1", true), QString());
}

TEST(StickerDownloadCache, EntriesAreAddedReplacedWrittenAndReadBack)
{
	const QString user = vto::test::useCaseUserFolder();
	QJsonObject cache{{"keep", 1}};
	// With no file yet the read fails and leaves the caller's object as it was.
	EXPECT_FALSE(VTOStickerDataHandler::ReadDownloadCache(cache));
	EXPECT_EQ(cache, QJsonObject({{"keep", 1}}));

	cache = {};
	EXPECT_TRUE(VTOStickerDataHandler::AddDownloadCacheEntry("a", 3, cache));
	// A version too large for 32 bits, which must come back from the file whole.
	EXPECT_TRUE(VTOStickerDataHandler::AddDownloadCacheEntry("b", 5'000'000'000LL, cache));
	// The same id again replaces the entry, so "a" ends with version 4 and appears once.
	EXPECT_TRUE(VTOStickerDataHandler::AddDownloadCacheEntry("a", 4, cache));
	ASSERT_TRUE(VTOStickerDataHandler::WriteDownloadCache(cache));

	const QString file = user + "/VeltoCast/velto_sticker/download_cache.json";
	const QJsonObject onDisk = QJsonDocument::fromJson(vto::test::readFile(file)).object();
	// Both sides are compared as parsed objects, so key order and spacing in the file don't
	// matter.
	EXPECT_EQ(onDisk, QJsonDocument::fromJson(R"({"a":{"id":"a","version":4},
		"b":{"id":"b","version":5000000000}})")
				  .object());

	QJsonObject back;
	ASSERT_TRUE(VTOStickerDataHandler::ReadDownloadCache(back));
	EXPECT_EQ(back, onDisk);

	ASSERT_TRUE(vto::test::writeFile(file, "garbage"));
	back = QJsonObject{{"old", 1}};
	// A file that is there but isn't JSON counts as read: the result is true and the old content
	// is cleared, unlike the missing file above.
	EXPECT_TRUE(VTOStickerDataHandler::ReadDownloadCache(back));
	EXPECT_TRUE(back.isEmpty());
}

TEST(StickerPackagePaths, TheUrlBaseNameMakesThePackageOnlyWhenPlain)
{
	struct Case {
		const char *url;
		QString folder; // relative to the archive's folder; empty: refused
	};
	// The name runs to the first dot, so "abc.v2.zip" gives "abc" and ".zip" gives nothing and is
	// refused. Escapes are judged decoded, which makes "..%2Fx.zip" a path and no plain name.
	const Case cases[] = {
		{"http://h/p/abc.v2.zip", "abc"}, {"http://h/p/abc", "abc"},    {"http://h/p/..%2Fx.zip", ""},
		{"http://h/p/.zip", ""},          {"http://h/p/a%5Cb.zip", ""}, {"http://h/p/", ""},
	};
	const QString dir = vto::test::makeTempDir("pkg");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.url);
		// The archive path gives only the folder to unpack beside; its own name, "saved", does not
		// appear in the result.
		const auto paths = VTOStickerDataHandler::PackageOf(dir + "/saved.zip", QUrl::fromEncoded(c.url));
		if (c.folder.isEmpty()) {
			EXPECT_TRUE(paths.folder.isEmpty());
			EXPECT_TRUE(paths.paramFile.isEmpty());
		} else {
			EXPECT_EQ(paths.folder, dir + "/" + c.folder + "/");
			// The parameter file has the package's name too: "abc" gives abc/abc.json.
			EXPECT_EQ(paths.paramFile, dir + "/" + c.folder + "/" + c.folder + ".json");
		}
	}
}

TEST(StickerPackagePaths, AFrameFolderMustStayInsideThePackage)
{
	const QString dir = vto::test::makeTempDir("pkg");
	const QString outside = vto::test::makeTempDir("outside");
	const QString package = dir + "/abc/";
	ASSERT_TRUE(QDir().mkpath(package + "frames"));
	// The name "link" is plain, but it leads out of the package, so looking at the characters
	// alone would let it through.
	ASSERT_TRUE(QFile::link(outside, package + "link"));
	struct Case {
		QString name;
		bool accepted;
	};
	// "not-yet" shows that a folder need not exist to be accepted. The last name is joined from
	// parts because a plain literal would end at the null character and test only "a".
	const Case cases[] = {{"frames", true}, {"not-yet", true},
			      {"../x", false},  {"..", false},
			      {"a/b", false},   {"a\\b", false},
			      {"", false},      {"link", false},
			      {outside, false}, {QString("a") + QChar(0) + "b", false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name.toStdString());
		// An accepted name comes back joined to the package path, which already ends in a slash; a
		// refused one gives an empty string.
		EXPECT_EQ(VTOStickerDataHandler::PathInPackage(package, c.name),
			  c.accepted ? package + c.name : QString());
	}
}

} // namespace
