// The "music" category against a catalogue on 127.0.0.1: which songs load,
// what "HOT" lists, and that nothing but the document is fetched.

#include "bgm-library-fixture.hpp"

#include "music/VTOBgmItemData.h"

namespace bgm_library_test {

class MusicCategory : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(catalogue.start());
	}
	Catalogue catalogue;
};

TEST_F(MusicCategory, LoadsSongsWithACutAndListsTheRecommendedOnesInHotAsWell)
{
	const QString base = catalogue.base();
	const QJsonArray retro = {
		// Only the whole song: loaded.
		Catalogue::song("m1", "Whole only", {{}, {}, {}, {base + "/m1.mp3", 200}}),
		// Four empty addresses: not loaded, recommended or not.
		Catalogue::song("m2", "No cut", {{}, {}, {}, {}}, true),
		Catalogue::song("m3", "Hit", {{base + "/m3-15.mp3", 15}, {}, {}, {base + "/m3.mp3", 180}}, true),
	};
	QJsonObject noProperties{{"itemId", "m4"}, {"title", "Bare"}, {"recommendFlag", true}};
	const QJsonArray action = {noProperties,
				   Catalogue::song("m5", "Runner", {{}, {base + "/m5-30.mp3", 30}, {}, {}}, false)};
	ASSERT_TRUE(catalogue.load({Catalogue::group("RETRO", retro), Catalogue::group("ACTION", action)}));

	EXPECT_EQ(groupIds(), (QStringList{"RETRO", "ACTION", "HOT"}));
	EXPECT_EQ(titlesOf("RETRO"), (QStringList{"Whole only", "Hit"}));
	EXPECT_EQ(titlesOf("ACTION"), (QStringList{"Runner"}));
	EXPECT_EQ(titlesOf("HOT"), (QStringList{"Hit"}));

	// The "HOT" entry is the song itself: a record made of it is the same.
	const VTOBgmItemData hot("HOT", CategoryMusic::instance().getGroup("HOT").items.first());
	const VTOBgmItemData own("RETRO", CategoryMusic::instance().getGroup("RETRO").items.last());
	EXPECT_EQ(hot.url(0), base + "/m3-15.mp3");
	EXPECT_EQ(hot.url(3), own.url(3));
	EXPECT_EQ(hot.duration(3), 180);
	EXPECT_EQ(hot.producer, own.producer);

	// Songs are played from their addresses: only the document was asked for.
	EXPECT_EQ(catalogue.requestedPaths(), (QStringList{"/list"}));
}

TEST_F(MusicCategory, NoRecommendedSongPutsNothingInHotAndALoadAgainDoesNotListTwice)
{
	const QString base = catalogue.base();
	const QJsonObject hit = Catalogue::song("h1", "Hit", {{}, {}, {}, {base + "/h1.mp3", 100}}, true);
	// In two groups: one item, listed in "HOT" once.
	ASSERT_TRUE(catalogue.load({Catalogue::group("RETRO", {hit}), Catalogue::group("PLAYFUL", {hit})}));
	ASSERT_TRUE(catalogue.load({Catalogue::group("RETRO", {hit}), Catalogue::group("PLAYFUL", {hit})}));
	EXPECT_EQ(titlesOf("HOT"), (QStringList{"Hit"}));

	ASSERT_TRUE(catalogue.load(
		{Catalogue::group("RETRO", {Catalogue::song("q1", "Quiet", {{}, {}, {}, {base + "/q1.mp3", 100}})})}));
	EXPECT_EQ(groupIds(), (QStringList{"RETRO"}));
	EXPECT_FALSE(CategoryMusic::instance().getGroup("HOT").isValid());
}

} // namespace bgm_library_test
