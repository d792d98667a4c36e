// The sticker list file: recent stickers and searched words in the order
// the user last used them, bounded, saved whole, and a damaged file kept.

#include "giphy-test-support.hpp"
#include "giphy/GiphyStickerList.h"

#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QFile>
#include <QJsonDocument>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Stickers differ by number: sticker(2) has the id "s2" and its own original URL. The preview
// members keep their defaults, so a test that needs them sets them itself.
GiphyData sticker(int n)
{
	GiphyData data;
	data.id = QStringLiteral("s%1").arg(n);
	data.originalUrl = QStringLiteral("https://m/%1/giphy.gif").arg(n);
	data.originalSize = {480, 270};
	return data;
}

QStringList ids(const GiphyStickerList &list, const QString &key, const char *member)
{
	QJsonArray array;
	if (!list.GetStickerList(key, array))
		return {QStringLiteral("<none>")};
	QStringList out;
	for (const QJsonValue &v : array)
		out << v.toObject().value(QLatin1String(member)).toString();
	return out;
}

// A missing or unparsable file gives an empty object here, so a test that cares about the syntax
// parses the bytes itself.
QJsonObject file_object(const QString &path)
{
	return QJsonDocument::fromJson(vto::test::readFile(path)).object();
}

// Gives each test its own path in a fresh temporary folder, so no list carries over. The file does
// not exist until the test writes it or the list does.
class StickerListTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		path = vto::test::makeTempDir("sticker") + "/VeltoCast/sticker/sticker.json";
	}
	QString path;
};

TEST_F(StickerListTest, ANewFileHoldsTheThreeEmptyListsAndTheUserFolderIsTheDefault)
{
	GiphyStickerList list(path);
	// Loading where there is no file creates one straight away: the lists are read back from disk
	// below without any call to save.
	list.LoadStickerFile();
	const QJsonObject written = file_object(path);
	EXPECT_EQ(written, QJsonObject({{"historyList", QJsonArray()},
					{"recentList", QJsonArray()},
					{"recommendList", QJsonArray()}}));
	EXPECT_EQ(list.Document(), written);
	// The user folder has to be set before the list without a path is constructed, because its
	// path is expected to lie inside that folder.
	const QString user = vto::test::useCaseUserFolder();
	EXPECT_EQ(GiphyStickerList().FilePath(), user + "/VeltoCast/sticker/sticker.json");
}

TEST_F(StickerListTest, ARecentStickerMovesFirstAndTheListKeepsItsBound)
{
	GiphyStickerList list(path);
	list.LoadStickerFile();
	for (int i = 1; i <= 3; ++i)
		ASSERT_TRUE(list.AddRecentSticker(sticker(i)));
	// Three adds leave s3, s2, s1. Adding sticker 1 again moves its entry instead of making a
	// second one, which gives s1, s3, s2.
	ASSERT_TRUE(list.AddRecentSticker(sticker(1)));
	EXPECT_EQ(ids(list, "recentList", "id"), QStringList({"s1", "s3", "s2"}));

	// These 22 make 25 different stickers, one over the bound of 24. Because sticker 1 was used
	// again above, the oldest is now s2, and s3 becomes the last.
	for (int i = 4; i <= 25; ++i)
		list.AddRecentSticker(sticker(i));
	const QStringList recent = ids(list, "recentList", "id");
	EXPECT_EQ(recent.size(), 24);
	EXPECT_EQ(recent.first(), "s25");
	// The 25th drops only the oldest.
	EXPECT_FALSE(recent.contains("s2"));
	EXPECT_EQ(recent.last(), "s3");
}

// A list already over the bound is not cut to 24 in one go. Each added sticker leaves it one
// shorter than before: 30 entries and a new one end as 29, so two old ones go.
TEST_F(StickerListTest, AHandEditedListOfThirtyShrinksByOnePerSticker)
{
	QJsonArray thirty;
	// The ids s100 to s129 cannot match the sticker added later, so that add is a real insertion
	// and not a move.
	for (int i = 0; i < 30; ++i)
		thirty.append(sticker(100 + i).toJson());
	ASSERT_TRUE(vto::test::writeFile(
		path, QJsonDocument(QJsonObject{{"historyList", QJsonArray()}, {"recentList", thirty}}).toJson()));
	GiphyStickerList list(path);
	list.LoadStickerFile();
	list.AddRecentSticker(sticker(1));
	EXPECT_EQ(ids(list, "recentList", "id").size(), 30 - 1);
}

TEST_F(StickerListTest, SearchedWordsMoveFirstAreDeletedAndStayBounded)
{
	GiphyStickerList list(path);
	list.LoadStickerFile();
	for (const char *word : {"cat", "dog", "sun"})
		ASSERT_TRUE(list.UpdateSearchHistory(word, false));
	// The words stand as sun, dog, cat before this, newest first. Using cat again moves it to the
	// front without a second entry.
	list.UpdateSearchHistory("cat", false);
	EXPECT_EQ(ids(list, "historyList", "content"), QStringList({"cat", "sun", "dog"}));
	// Deleting a word that is not in the list still reports success and changes nothing.
	ASSERT_TRUE(list.UpdateSearchHistory("moon", true));
	EXPECT_EQ(ids(list, "historyList", "content"), QStringList({"cat", "sun", "dog"}));
	list.UpdateSearchHistory("sun", true);
	EXPECT_EQ(ids(list, "historyList", "content"), QStringList({"cat", "dog"}));

	// With the two words left over, 62 different ones have been used, enough to reach the bound.
	// The newest, w59, must be the first.
	for (int i = 0; i < 60; ++i)
		list.UpdateSearchHistory(QStringLiteral("w%1").arg(i), false);
	const QStringList words = ids(list, "historyList", "content");
	EXPECT_EQ(words.size(), GiphyStickerList::k_history_max);
	EXPECT_EQ(words.first(), "w59");
}

TEST_F(StickerListTest, ASaveWritesTheListsAndAShorterOneLeavesNothingOfTheOld)
{
	// A file longer than what will be saved, with a member of its own.
	QJsonArray many;
	// The ids run from s0 to s19, so the sticker 7 added below is already present and has to move
	// to the front.
	for (int i = 0; i < 20; ++i)
		many.append(sticker(i).toJson());
	ASSERT_TRUE(vto::test::writeFile(path, QJsonDocument(QJsonObject{{"historyList", QJsonArray()},
									 {"recentList", many},
									 {"recommendList", QJsonArray()},
									 {"other", "kept"}})
						       .toJson()));
	GiphyStickerList list(path);
	list.LoadStickerFile();
	list.UpdateSearchHistory("a b", false);
	ASSERT_TRUE(list.AddRecentSticker(sticker(7)));
	ASSERT_TRUE(list.SaveStickerFile());
	const QByteArray saved = vto::test::readFile(path);
	QJsonParseError error;
	// The parse error is checked as well as the content: the tail of a longer old file left behind
	// the new text would be reported as an error.
	const QJsonObject back = QJsonDocument::fromJson(saved, &error).object();
	ASSERT_EQ(error.error, QJsonParseError::NoError) << saved.toStdString();
	// The list does not know this member, yet it must come through the save, so saving may not
	// rebuild the file from the three lists alone.
	EXPECT_EQ(back.value("other").toString(), "kept");
	EXPECT_EQ(back.value("recentList").toArray().first().toObject().value("id").toString(), "s7");
	EXPECT_EQ(back.value("historyList").toArray().first().toObject().value("content").toString(), "a b");

	// The same lists padded on disk: the save is shorter and the file is
	// exactly its text.
	ASSERT_TRUE(vto::test::writeFile(path, "{" + QByteArray(8192, ' ') + saved.mid(1)));
	// The 8192 spaces stand after the opening brace, where JSON allows them, so the same lists
	// load from a much longer file. mid(1) drops the brace that the padded text already supplies.
	GiphyStickerList small(path);
	small.LoadStickerFile();
	ASSERT_TRUE(small.SaveStickerFile());
	const QByteArray again = vto::test::readFile(path);
	// Writing over the start of the old file without cutting it would leave it longer than 8192
	// bytes.
	EXPECT_LT(again.size(), 8192);
	EXPECT_EQ(QJsonDocument::fromJson(again).object(), back);
}

// Loading puts the damaged text aside before anything is saved, so the first save cannot destroy
// the only copy. Recording then works as with a new file.
TEST_F(StickerListTest, AnUnreadableFileIsKeptAsABackupAndFreshListsStart)
{
	// The text breaks off inside the first sticker, so neither the array nor the object is closed.
	const QByteArray damaged = "{\"recentList\": [ {\"id\": \"s1\"";
	ASSERT_TRUE(vto::test::writeFile(path, damaged));
	GiphyStickerList list(path);
	list.LoadStickerFile();
	EXPECT_EQ(vto::test::readFile(path + ".bad"), damaged);
	ASSERT_TRUE(list.AddRecentSticker(sticker(3)));
	ASSERT_TRUE(list.UpdateSearchHistory("cat", false));
	ASSERT_TRUE(list.SaveStickerFile());
	const QJsonObject saved = file_object(path);
	EXPECT_EQ(saved.value("recentList").toArray().size(), 1);
	EXPECT_EQ(saved.value("historyList").toArray().size(), 1);
	EXPECT_TRUE(saved.value("recommendList").isArray());
	// Checked again after the save, which must write the list file and leave the backup alone.
	EXPECT_EQ(vto::test::readFile(path + ".bad"), damaged);
}

// The recent stickers were added while the local back end answered the
// sticker API on another port; this run's settings name that one as former.
TEST_F(StickerListTest, RecentStickersOfTheBackEndsFormerAddressAreReadWithItsCurrentOne)
{
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[backend]\nbase_url=http://127.0.0.1:40500\n"
						   "former_base_urls=http://127.0.0.1:39001\n"));
	// The settings must be in force before the list loads, since the addresses are expected to be
	// replaced in what it reads.
	vto::settings::useFile(settings);
	// A failed ASSERT returns from the test at once. The guard still resets the settings file
	// then, so later tests do not run with these addresses.
	const auto restore = qScopeGuard([] { vto::settings::useFile({}); });
	GiphyData local = sticker(1);
	local.originalUrl = "http://127.0.0.1:39001/content/gif/1/original.gif";
	local.previewUrl = "http://127.0.0.1:39001/content/gif/1/preview.gif";
	ASSERT_TRUE(vto::test::writeFile(
		path, QJsonDocument(QJsonObject{{"historyList", QJsonArray()},
						{"recentList", QJsonArray{local.toJson(), sticker(2).toJson()}},
						{"recommendList", QJsonArray()}})
			      .toJson()));
	GiphyStickerList list(path);
	list.LoadStickerFile();
	// Only the address part changes: port 39001 becomes 40500 and the path after it stays. The
	// second sticker is on a host the settings do not name and keeps its URL.
	EXPECT_EQ(ids(list, "recentList", "originalUrl"),
		  (QStringList{"http://127.0.0.1:40500/content/gif/1/original.gif", "https://m/2/giphy.gif"}));
	EXPECT_EQ(ids(list, "recentList", "previewUrl").first(), "http://127.0.0.1:40500/content/gif/1/preview.gif");
}

// A file that parses but lacks a list, or holds something else under its
// name, gets that list started empty: recording goes on. A list's other
// content is kept beside as a backup first, and members of its own stay.
TEST_F(StickerListTest, AFileLackingAListStartsItAndGoesOnRecording)
{
	// The backup flag is true only where a list's name holds something else, here the text "s9". A
	// list that is merely absent loses nothing when started empty. None of the cases has a
	// recommendList, so each one also checks that it gets created.
	const struct {
		const char *what;
		QJsonObject file;
		bool backup;
	} cases[] = {
		{"no recent list", {{"historyList", QJsonArray{QJsonObject{{"content", "old"}}}}, {"other", 1}}, false},
		{"no search history", {{"recentList", QJsonArray{sticker(9).toJson()}}, {"other", 1}}, false},
		{"a recent list that is a text",
		 {{"recentList", "s9"}, {"historyList", QJsonArray()}, {"other", 1}},
		 true},
		{"nothing at all", {{"other", 1}}, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The cases share one path, so a backup left by an earlier case would make the check for
		// its absence fail.
		QFile::remove(path + ".bad");
		const QByteArray text = QJsonDocument(c.file).toJson();
		ASSERT_TRUE(vto::test::writeFile(path, text));
		GiphyStickerList list(path);
		list.LoadStickerFile();
		EXPECT_TRUE(list.AddRecentSticker(sticker(1)));
		EXPECT_TRUE(list.UpdateSearchHistory("new", false));
		ASSERT_TRUE(list.SaveStickerFile());
		const QJsonObject saved = file_object(path);
		const QJsonArray recent = saved.value("recentList").toArray();
		ASSERT_FALSE(recent.isEmpty());
		EXPECT_EQ(recent.first().toObject().value("id").toString(), "s1");
		// A usable array had one sticker, so the new one makes two. An absent list or the text
		// "s9" starts empty and ends with one.
		EXPECT_EQ(recent.size(), c.file.value("recentList").isArray() ? 2 : 1);
		const QJsonArray history = saved.value("historyList").toArray();
		ASSERT_FALSE(history.isEmpty());
		EXPECT_EQ(history.first().toObject().value("content").toString(), "new");
		// toArray() gives an empty array for a missing member, so the same sum covers each case:
		// "old" and "new" make 2, and no history at all makes 1.
		EXPECT_EQ(history.size(), c.file.value("historyList").toArray().size() + 1);
		EXPECT_TRUE(saved.value("recommendList").isArray());
		EXPECT_EQ(saved.value("other").toInt(), 1);
		EXPECT_EQ(QFile::exists(path + ".bad"), c.backup);
		if (c.backup) {
			// The backup is the file as it was before loading, byte for byte, not a rewritten form
			// of it.
			EXPECT_EQ(vto::test::readFile(path + ".bad"), text);
		}
	}
}

} // namespace
