// Play-list rows of the background-music source read into records and
// written back.

#include "music/VTOBgmPlayListRow.h"

#include <obs.hpp>

#include <QSequentialIterable>
#include <QVariant>

#include <gtest/gtest.h>

namespace bgm_rows_test {

// Type and duration are stored as strings, the form the rows use, so a test can also pass text
// that is not a number. A null type leaves the key out. The returned object owns the row and
// releases it at the end of the caller's scope.
OBSDataAutoRelease makeRow(const char *type, const char *music, const char *duration)
{
	OBSDataAutoRelease row = obs_data_create();
	obs_data_set_string(row, "title", "Tune");
	obs_data_set_string(row, "producer", "Band");
	if (type)
		obs_data_set_string(row, "duration_type", type);
	obs_data_set_string(row, "music", music);
	obs_data_set_string(row, "duration", duration);
	return row;
}

TEST(BgmPlayListRow, TheDurationTypeChoosesTheCutTheSongLandsIn)
{
	// The member pointers name the one address field and the one length field that the song has to
	// land in.
	struct Case {
		const char *type; // null: no key
		int expectedType;
		const char *duration;
		int expectedDuration;
		QString VTOBgmItemData::*url;
		int32_t VTOBgmItemData::*length;
	};
	// Numbers are read from the start of the text as far as they go: "2abc" is 2, "12.9" is 12,
	// and "x", "" or a missing key is 0, the 15 s cut. Type -1 is kept as -1 but uses the fields
	// of the whole song. A negative length is passed through.
	const Case cases[] = {
		{"0", 0, "15", 15, &VTOBgmItemData::url_15s, &VTOBgmItemData::duration_15s},
		{"1", 1, "30", 30, &VTOBgmItemData::url_30s, &VTOBgmItemData::duration_30s},
		{"2", 2, "60", 60, &VTOBgmItemData::url_60s, &VTOBgmItemData::duration_60s},
		{"3", 3, "215", 215, &VTOBgmItemData::url_full, &VTOBgmItemData::duration_full},
		{"-1", -1, "12.9", 12, &VTOBgmItemData::url_full, &VTOBgmItemData::duration_full},
		{"x", 0, "-4", -4, &VTOBgmItemData::url_15s, &VTOBgmItemData::duration_15s},
		{"", 0, "7", 7, &VTOBgmItemData::url_15s, &VTOBgmItemData::duration_15s},
		{nullptr, 0, "", 0, &VTOBgmItemData::url_15s, &VTOBgmItemData::duration_15s},
		{"2abc", 2, "9s", 9, &VTOBgmItemData::url_60s, &VTOBgmItemData::duration_60s},
	};
	const QString music = "/songs/tune.mp3";
	for (const Case &c : cases) {
		// A null type has no text to print, so the trace gets a placeholder.
		SCOPED_TRACE(c.type ? c.type : "(none)");
		OBSDataAutoRelease row = makeRow(c.type, "/songs/tune.mp3", c.duration);
		const VTOBgmItemData data = ReadPlayListRow(row);
		EXPECT_EQ(data.duration_type, c.expectedType);
		EXPECT_EQ(data.*c.url, music);
		EXPECT_EQ(data.*c.length, c.expectedDuration);
		// The map leads from the address to the type as it was read, so it holds -1 for the row
		// whose song sits in url_full.
		EXPECT_EQ(data.url_types, (QMap<QString, int32_t>{{music, c.expectedType}}));
		// Only the one cut is filled.
		int filled = 0;
		for (const QString *url : {&data.url_15s, &data.url_30s, &data.url_60s, &data.url_full})
			filled += url->isEmpty() ? 0 : 1;
		EXPECT_EQ(filled, 1);
		EXPECT_EQ(data.title, "Tune");
		EXPECT_EQ(data.producer, "Band");
	}

	// A row without an address is still read but adds no entry to the map.
	OBSDataAutoRelease empty = makeRow("3", "", "1");
	EXPECT_TRUE(ReadPlayListRow(empty).url_types.isEmpty());
	// Null data gives a default record, recognisable by its type -1.
	const VTOBgmItemData none = ReadPlayListRow(nullptr);
	EXPECT_EQ(none.duration_type, -1);
	EXPECT_TRUE(none.url_full.isEmpty());
}

TEST(BgmPlayListRow, AUrlKeepsTheTypeItFirstCameWith)
{
	VTOBgmItemData data;
	data.setUrl("a.mp3", 2);
	// The address is stored in the second cut as well, but the map keeps 2, the type from the
	// first call.
	data.setUrl("a.mp3", 0);
	data.setUrl("b.mp3", 1);
	// Clears the 30 s field that b.mp3 had filled. The map is not touched, so b.mp3 stays in it
	// with type 1.
	data.setUrl("", 1);
	EXPECT_EQ(data.url_types, (QMap<QString, int32_t>{{"a.mp3", 2}, {"b.mp3", 1}}));
	EXPECT_EQ(data.url_60s, "a.mp3");
	EXPECT_EQ(data.url_15s, "a.mp3");
	EXPECT_TRUE(data.url_30s.isEmpty()) << "an empty URL still clears its cut";
}

TEST(BgmPlayListRow, TheWriterFillsEveryKeyAndLeavesTheOthers)
{
	OBSDataAutoRelease fresh = obs_data_create();
	// A key the writer does not know stands in for a message that carries a row; it has to survive
	// the write.
	obs_data_set_string(fresh, "method", "bgm_play");
	// A default record writes its type -1 and length 0 as text, and its address as an empty
	// string.
	WritePlayListRow(fresh, VTOBgmItemData());
	EXPECT_STREQ(obs_data_get_string(fresh, "method"), "bgm_play");
	EXPECT_STREQ(obs_data_get_string(fresh, "music"), "");
	EXPECT_STREQ(obs_data_get_string(fresh, "duration_type"), "-1");
	EXPECT_STREQ(obs_data_get_string(fresh, "duration"), "0");
	for (const char *flag : {"is_local_file", "has_cover", "is_current", "is_disable"}) {
		// A missing flag would read as false as well, so only has_user_value proves that it was
		// written.
		EXPECT_TRUE(obs_data_has_user_value(fresh, flag)) << flag;
		EXPECT_FALSE(obs_data_get_bool(fresh, flag)) << flag;
	}

	VTOBgmItemData song;
	// Letters outside ASCII check that the title survives the way through UTF-8 and back.
	song.title = QString::fromUtf8("Morgenlied \xc3\xa9t\xc3\xa9");
	song.producer = "Band";
	song.group = "pop";
	// The record has two cuts, but a row has room for one. Type 1 selects the 30 s address and its
	// length of 30; the whole song with its 200 s is not written.
	song.duration_type = 1;
	song.setUrl("https://cdn.test/30.mp3", 1);
	song.setUrl("https://cdn.test/full.mp3", 3);
	song.setDuration(1, 30);
	song.setDuration(3, 200);
	song.cover_path = "/tmp/musicImages/musicImages-1";
	song.is_local_file = true;
	song.has_cover = true;
	song.is_current = true;
	song.is_disable = true;
	OBSDataAutoRelease row = obs_data_create();
	// An old value under a key the writer does know has to be replaced.
	obs_data_set_string(row, "title", "old");
	WritePlayListRow(row, song);
	EXPECT_STREQ(obs_data_get_string(row, "music"), "https://cdn.test/30.mp3");
	EXPECT_STREQ(obs_data_get_string(row, "duration"), "30");
	EXPECT_STREQ(obs_data_get_string(row, "group"), "pop");

	const VTOBgmItemData back = ReadPlayListRow(row);
	EXPECT_EQ(back.title, song.title);
	EXPECT_EQ(back.producer, song.producer);
	EXPECT_EQ(back.duration_type, 1);
	EXPECT_EQ(back.url_30s, song.url_30s);
	EXPECT_EQ(back.duration_30s, 30);
	// The whole song's address was lost in the row, so a record read back knows only the cut that
	// was chosen.
	EXPECT_TRUE(back.url_full.isEmpty());
	EXPECT_EQ(back.cover_path, song.cover_path);
	EXPECT_TRUE(back.is_local_file && back.has_cover && back.is_current && back.is_disable);
	EXPECT_TRUE(back.group.isEmpty()) << "the group is not read";
}

TEST(BgmPlayListRow, APlayListReadsBackInOrder)
{
	// a.mp3 appears twice with different types, so a reader that merged equal addresses would
	// return two rows.
	const QList<std::pair<QString, int>> songs = {{"a.mp3", 0}, {"b.mp3", 3}, {"a.mp3", 3}};
	OBSDataArrayAutoRelease array = obs_data_array_create();
	for (const auto &[url, type] : songs) {
		VTOBgmItemData song;
		song.title = url;
		song.duration_type = type;
		song.setUrl(url, type);
		OBSDataAutoRelease row = obs_data_create();
		WritePlayListRow(row, song);
		obs_data_array_push_back(array, row);
	}
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_array(settings, "play list", array);
	const QList<VTOBgmItemData> list = ReadPlayList(settings);
	ASSERT_EQ(list.size(), 3);
	for (int i = 0; i < 3; ++i) {
		// url() gives the address of the cut with that type, so this fails if a song landed in the
		// wrong cut.
		EXPECT_EQ(list[i].url(list[i].duration_type), songs[i].first);
		EXPECT_EQ(list[i].duration_type, songs[i].second);
	}
	// The same address with another cut is another song; the title plays no part.
	EXPECT_FALSE(list[0].isSameSong(list[2]));
	// Same address and type under a different title, the opposite of the pair above.
	VTOBgmItemData renamed = list[1];
	renamed.title = "other";
	EXPECT_TRUE(renamed.isSameSong(list[1]));

	// Data without the "play list" key and null data both give an empty list.
	OBSDataAutoRelease without = obs_data_create();
	EXPECT_TRUE(ReadPlayList(without).isEmpty());
	EXPECT_TRUE(ReadPlayList(nullptr).isEmpty());
}

TEST(BgmPlayListRow, TheRecordTravelsInsideAVariant)
{
	// Has to come first: the lookup by name at the end finds only types that have been registered.
	RegisterBgmMetaTypes();
	VTOBgmItemData song;
	song.title = "x";
	QList<VTOBgmItemData> list{song, song};
	const QVariant value = QVariant::fromValue(list);
	EXPECT_TRUE(value.canConvert<QVariantList>());
	int count = 0;
	// Walks the list through the variant alone, as code that does not know the element type at
	// compile time would, and unpacks each entry.
	for (const QVariant &entry : value.value<QSequentialIterable>()) {
		EXPECT_EQ(entry.value<VTOBgmItemData>().title, "x");
		++count;
	}
	EXPECT_EQ(count, 2);
	EXPECT_TRUE(QMetaType::fromName("VTOBgmItemData").isValid());
}

} // namespace bgm_rows_test
