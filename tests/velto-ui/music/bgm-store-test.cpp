// The background-music shared store: the library's cache play list, time
// texts, the audio-file test and records made from library items.

#include "music/VTOBgmSharedStore.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace bgm_store_test {

// Only the title, producer and cut are filled in, which is enough because the cache tests do not
// look at addresses.
VTOBgmItemData song(const QString &title, int type, const QString &producer = {})
{
	VTOBgmItemData data;
	data.title = title;
	data.producer = producer;
	data.duration_type = type;
	return data;
}

TEST(BgmSharedStore, TheCacheKeepsOneEntryPerTitleAndCutNewestFirst)
{
	VTOBgmSharedStore &store = VTOBgmSharedStore::Instance();
	// The store is one instance for the whole process, so entries of an earlier test have to go
	// first.
	store.ClearCachePlayList();
	store.AddToCachePlayList(song("a", 3));
	// Title and cut make up an entry's identity and the producer does not count, so this add
	// changes nothing. The four adds leave three entries: b with cut 3, a with cut 0, a with cut
	// 3.
	store.AddToCachePlayList(song("a", 3, "someone else"));
	store.AddToCachePlayList(song("a", 0));
	store.AddToCachePlayList(song("b", 3));
	ASSERT_EQ(store.CachePlayListCount(), 3);
	const QList<VTOBgmItemData> list = store.GetCachePlayList();
	EXPECT_EQ(list[0].title, "b");
	EXPECT_EQ(list[1].duration_type, 0);
	EXPECT_EQ(list[2].producer, "") << "the first of the same entries stays";

	EXPECT_TRUE(store.IsInCachePlayList(song("a", 0)));
	EXPECT_FALSE(store.IsInCachePlayList(song("a", 1)));
	// Removal uses the same identity, so the other producer does not prevent it. The unknown title
	// "c" on the next line is ignored, which leaves 3 - 1 = 2 entries.
	store.RemoveFromCachePlayList(song("a", 3, "another producer"));
	store.RemoveFromCachePlayList(song("c", 3));
	EXPECT_EQ(store.CachePlayListCount(), 2);
	EXPECT_FALSE(store.IsInCachePlayList(song("a", 3)));
	store.ClearCachePlayList();
	EXPECT_EQ(store.CachePlayListCount(), 0);
}

TEST(BgmSharedStore, TimeTexts)
{
	// The cases sit on the edges: hours appear from 3600 on, 86399 is the last second of a day,
	// and a full day or a negative value gives an empty text.
	const std::pair<int, const char *> cases[] = {
		{0, "00:00"},       {59, "00:59"},       {61, "01:01"}, {3599, "59:59"},
		{3600, "01:00:00"}, {86399, "23:59:59"}, {86400, ""},   {-5, ""},
	};
	for (const auto &[seconds, text] : cases)
		EXPECT_EQ(TimeText(seconds), QString(text)) << seconds;
}

TEST(BgmSharedStore, OnlyAWholeAudioSuffixCounts)
{
	// The suffix is what follows the last dot of the file name, compared whole and without regard
	// to case. So "p3" is not taken for "mp3", "aiff" not for "aif", and a dot in a folder name
	// does not count.
	const std::pair<const char *, bool> cases[] = {
		{"/music/Song.MP3", true},
		{"/music/a.wav", true},
		{"/music/a.m4a", true},
		{"/music/a.Ogg", true},
		{"/music/a.flac", true},
		{"/music/a.wma", true},
		{"/music/a.aac", true},
		{"/music/a.aif", true},
		{"/music/track.p3", false},
		{"/music/a.", false},
		{"/music/noext", false},
		{"/music/a", false},
		{"/music/readme.txt", false},
		{"/music/a.mp3.txt", false},
		{"/music.mp3/cover", false},
		{"/music/a.aiff", false},
		{"", false},
	};
	for (const auto &[path, supported] : cases)
		EXPECT_EQ(IsSupportedAudioFile(path), supported) << path;

	// One supported file among the dropped ones is enough.
	EXPECT_TRUE(HasSupportedAudioFile({QUrl::fromLocalFile("/x/readme.txt"), QUrl::fromLocalFile("/x/a b.wav")}));
	EXPECT_FALSE(HasSupportedAudioFile({QUrl::fromLocalFile("/x/readme.txt"), QUrl::fromLocalFile("/x/a.p3")}));
	EXPECT_FALSE(HasSupportedAudioFile({}));
}

TEST(BgmSharedStore, ALibraryItemBecomesAFullSongWithItsCuts)
{
	vto::rsm::Item item;
	// The three durations cover a number, a number written as text and a text that is no number;
	// they are read as 15, 30 and 0. There is no full-length entry, yet the song still gets cut 3
	// with an empty full address.
	item.attrs = QJsonDocument::fromJson(R"({
		"title": "Sunrise", "producer": "Quill Bay",
		"properties": {
			"duration15SecondsMusicInfo": {"url": "https://cdn.test/15.mp3", "duration": 15},
			"duration30SecondsMusicInfo": {"url": "https://cdn.test/same.mp3", "duration": "30"},
			"duration60SecondsMusicInfo": {"url": "https://cdn.test/same.mp3", "duration": "x"}
		}})")
			     .object();
	const VTOBgmItemData data("pop", item);
	EXPECT_EQ(data.title, "Sunrise");
	EXPECT_EQ(data.producer, "Quill Bay");
	EXPECT_EQ(data.group, "pop");
	EXPECT_EQ(data.duration_type, 3);
	EXPECT_TRUE(data.url_full.isEmpty());
	EXPECT_EQ(data.duration_full, 0);
	EXPECT_EQ(data.url_15s, "https://cdn.test/15.mp3");
	EXPECT_EQ(data.duration_15s, 15);
	EXPECT_EQ(data.duration_30s, 30);
	EXPECT_EQ(data.duration_60s, 0);
	// The 60-second cut comes first, so the shared URL is known as it.
	EXPECT_EQ(data.url_types,
		  (QMap<QString, int32_t>{{"https://cdn.test/15.mp3", 0}, {"https://cdn.test/same.mp3", 2}}));
	// The song keeps the library item it was made from, so the item's attributes can still be read
	// through it.
	EXPECT_EQ(data.item.attrText("title"), "Sunrise");
}

} // namespace bgm_store_test
