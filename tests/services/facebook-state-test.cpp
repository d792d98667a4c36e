// The Facebook platform's shared state: its lists, the live video's
// defaults, the lookups by item type key, the tokens by destination and the
// privacy rule, checked against the tables they are written from. No
// translations are loaded, so every translated text is its key.

#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace facebook_state_test {
namespace {

// The destination type is matched by its displayed text, so a test has to pass one of these three
// strings exactly. The token test shows that "Timeline" and "page" match none of them.
const QString k_timeline = "facebook.channel.type.timeline";
const QString k_group = "facebook.channel.type.group";
const QString k_page = "facebook.channel.type.page";

class FacebookStateTest : public testing::Test {
protected:
	// The order matters here. initChannelInfo() empties the game list, as the clearing test
	// checks, so the record goes in before the lists are filled.
	void SetUp() override
	{
		vto::test::app();
		platform = std::make_unique<VTOPlatformFacebook>();
		platform->initChannelInfo({{"access_token", "user-token"}});
		// The id g1 appears twice with different names, so a lookup by id shows which entry it
		// takes: "Runners", the first.
		platform->setGroupInfos({{"g1", "Runners", ""}, {"g2", "Readers", ""}, {"g1", "Runners again", ""}});
		// The two p1 entries differ only in their token, and p2 has an empty one. The name lookup
		// cannot tell the p1 entries apart, but the token lookup can, and it is expected to give
		// the last.
		platform->setPageInfos(
			{{"p1", "Plays", "page-token-1"}, {"p2", "Cooks", ""}, {"p1", "Plays", "page-token-last"}});
		platform->setGameInfos({{"1001", "Star Harbor"}, {"1002", "star harbor"}, {"1003", "Star Harbor"}});
	}

	// Copies the current live info, changes two fields and writes the whole record back.
	// secondObjectName keeps its old value and may not fit the new id, so the tests that use this
	// rest on the type and the id alone.
	void choose(const QString &type, const QString &id)
	{
		FacebookLivingInfo info = platform->getLivingInfoRef();
		info.firstObjectName = type;
		info.secondObjectId = id;
		platform->setLivingInfo(info);
	}

	std::unique_ptr<VTOPlatformFacebook> platform;
};

TEST_F(FacebookStateTest, ANewPlatformOffersTheThreeDestinationsAndPrivacies)
{
	// A platform of its own, because the fixture's one already has a token and filled lists.
	VTOPlatformFacebook fresh;
	EXPECT_EQ(fresh.getServiceType(), 3);
	EXPECT_EQ(fresh.getChannelTypeNames(), (QStringList{k_timeline, k_group, k_page}));
	// Ids and names are parallel lists: the entry at one index in the first belongs to the entry
	// at the same index in the second.
	EXPECT_EQ(fresh.getItemIds(FacebookPrivacyItemType),
		  (QStringList{"{value:'EVERYONE'}", "{value:'ALL_FRIENDS'}", "{value:'SELF'}"}));
	EXPECT_EQ(fresh.getItemNames(FacebookPrivacyItemType),
		  (QStringList{"facebook.privacy.type.all", "facebook.privacy.type.all.friends",
			       "facebook.privacy.type.self"}));
	const FacebookLivingInfo &info = fresh.getLivingInfoRef();
	// Gathering the fields in one list lets a single comparison cover them, and a failure prints
	// them together. The two privacy values in the middle are the first privacy entry, since a
	// timeline post keeps its privacy as the second object.
	const QStringList fields{info.title,          info.description, info.firstObjectName, info.secondObjectName,
				 info.secondObjectId, info.gameName,    info.gameId,          info.liveId,
				 info.videoId,        info.shareLink,   info.streamUrl};
	EXPECT_EQ(fields, (QStringList{"", "", k_timeline, "facebook.privacy.type.all", "{value:'EVERYONE'}", "", "",
				       "", "", "", ""}));
	EXPECT_TRUE(fresh.getUserAccessToken().isEmpty());
	EXPECT_TRUE(fresh.getItemIds(FacebookGroupItemType).isEmpty());
}

TEST_F(FacebookStateTest, TheLookupsSelectTheListByKeyAndMatchExactly)
{
	// Both lists of a row must have the same length, because the loop below takes its bound from
	// ids and indexes names with it.
	struct Case {
		const char *key;
		QStringList ids;
		QStringList names;
	};
	// The last two rows use keys that select no list, so the lookups must return empty lists and
	// not fall back to another one.
	const std::vector<Case> cases = {
		{FacebookGameItemType, {"1001", "1002", "1003"}, {"Star Harbor", "star harbor", "Star Harbor"}},
		{FacebookGroupItemType, {"g1", "g2", "g1"}, {"Runners", "Readers", "Runners again"}},
		{FacebookPageItemType, {"p1", "p2", "p1"}, {"Plays", "Cooks", "Plays"}},
		{FacebookPrivacyItemType,
		 {"{value:'EVERYONE'}", "{value:'ALL_FRIENDS'}", "{value:'SELF'}"},
		 {"facebook.privacy.type.all", "facebook.privacy.type.all.friends", "facebook.privacy.type.self"}},
		{"facebookGameItemType", {}, {}},
		{"", {}, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		EXPECT_EQ(platform->getItemIds(c.key), c.ids);
		EXPECT_EQ(platform->getItemNames(c.key), c.names);
		// A row without ids skips this loop, so its key is tested only by the out-of-range calls
		// that follow.
		for (int i = 0; i < c.ids.size(); ++i) {
			// The marker text shows whether the call wrote anything; an empty start value could
			// not be told from an empty result.
			QString name = "untouched";
			QString id = "untouched";
			platform->getItemInfo(c.key, i, name, id);
			EXPECT_EQ(name, c.names[i]);
			EXPECT_EQ(id, c.ids[i]);
		}
		// Outside the list, or another key: the outputs stay as they were.
		for (int index : {-1, int(c.ids.size())}) {
			// The group list has three entries, so the indexes tried are -1 and 3, one step beyond
			// either end. For an unknown key they are -1 and 0.
			QString name = "untouched";
			QString id = "untouched";
			platform->getItemInfo(c.key, index, name, id);
			EXPECT_EQ(name, "untouched");
			EXPECT_EQ(id, "untouched");
		}
	}
	// The first entry wins; ids and names are compared case-sensitively.
	EXPECT_EQ(platform->getItemName("g1", FacebookGroupItemType), "Runners");
	EXPECT_EQ(platform->getItemName("G1", FacebookGroupItemType), "");
	// The id exists, but under the group key. A lookup searches only the list its key selects.
	EXPECT_EQ(platform->getItemName("g1", FacebookPageItemType), "");
	EXPECT_EQ(platform->getItemName("{value:'SELF'}", FacebookPrivacyItemType), "facebook.privacy.type.self");
	// 1001 and 1003 share this name, so the later one cannot be reached by name.
	EXPECT_EQ(platform->getGameIdByName("Star Harbor"), "1001");
	EXPECT_EQ(platform->getGameIdByName("star harbor"), "1002");
	EXPECT_EQ(platform->getGameIdByName("STAR HARBOR"), "");
}

TEST_F(FacebookStateTest, TheTokenAndThePrivacyFollowTheDestination)
{
	struct Case {
		const char *name;
		QString type;
		QString id;
		QString token;
		bool isPrivate;
	};
	// Only a page type looks for a page token. A page that is found gives its own token even when
	// that is empty (p2), while an unknown page (p9) falls back to the user's. On the timeline the
	// friends and only-me ids are private and an unrelated id such as p1 is not. An unmatched type
	// is not private, even with the SELF id.
	const std::vector<Case> cases = {
		{"timeline, everyone", k_timeline, "{value:'EVERYONE'}", "user-token", false},
		{"timeline, friends", k_timeline, "{value:'ALL_FRIENDS'}", "user-token", true},
		{"timeline, only me", k_timeline, "{value:'SELF'}", "user-token", true},
		{"timeline, a page's id", k_timeline, "p1", "user-token", false},
		{"group", k_group, "g1", "user-token", true},
		{"page: the last entry of the id", k_page, "p1", "page-token-last", false},
		{"page without a token of its own", k_page, "p2", "", false},
		{"page the list does not hold", k_page, "p9", "user-token", false},
		{"unmatched type", "Timeline", "{value:'SELF'}", "user-token", false},
		{"unmatched type with a page id", "page", "p1", "user-token", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The rows share one platform; setting both type and id each time keeps one row from
		// leaking into the next.
		choose(c.type, c.id);
		EXPECT_EQ(platform->getItemAccessToken(), c.token);
		EXPECT_EQ(platform->isPrivate(), c.isPrivate);
	}
	// The record is changed in place through the reference, and both getters must show it at once.
	// This stays after the loop because the rows above need the token.
	platform->getChannelInfoRef().remove("access_token");
	choose(k_timeline, "{value:'EVERYONE'}");
	EXPECT_EQ(platform->getUserAccessToken(), "");
	EXPECT_EQ(platform->getItemAccessToken(), "");
}

TEST_F(FacebookStateTest, ClearingResetsTheLiveVideoAndListsButKeepsTheRest)
{
	FacebookLivingInfo chosen;
	chosen.title = "Late run";
	chosen.firstObjectName = k_page;
	chosen.secondObjectName = "Plays";
	chosen.secondObjectId = "p1";
	chosen.gameName = "Star Harbor";
	chosen.gameId = "1001";
	chosen.liveId = "live-1";
	chosen.streamUrl = "rtmps://127.0.0.1/rtmp/key";
	platform->setLivingInfo(chosen);
	platform->setUserInfo("Mina Park", "/cache/avatar.png", "10221987654321");
	platform->setLivingPrivacy("{value:'SELF'}");
	// The platform belongs to the fixture and outlives this local object, so it must cope with the
	// dialog being destroyed first.
	QObject dialog;
	platform->setLiveInfoDialog(&dialog);

	platform->clearLivingInfo();
	const FacebookLivingInfo defaults;
	EXPECT_EQ(platform->getLivingInfoRef().title, defaults.title);
	EXPECT_EQ(platform->getLivingInfoRef().firstObjectName, k_timeline);
	EXPECT_EQ(platform->getLivingInfoRef().secondObjectId, "{value:'EVERYONE'}");
	EXPECT_TRUE(platform->getLivingInfoRef().liveId.isEmpty());
	EXPECT_TRUE(platform->getLivingInfoRef().streamUrl.isEmpty());
	for (const char *key : {FacebookGameItemType, FacebookGroupItemType, FacebookPageItemType})
		EXPECT_TRUE(platform->getItemIds(key).isEmpty()) << key;
	// The privacy choices are fixed entries and not account data, so they survive the clearing.
	EXPECT_EQ(platform->getItemIds(FacebookPrivacyItemType).size(), 3);
	EXPECT_EQ(platform->getUserAccessToken(), "user-token");
	EXPECT_EQ(platform->getUserName(), "Mina Park");
	EXPECT_EQ(platform->getUserImagePath(), "/cache/avatar.png");
	EXPECT_EQ(platform->getUserId(), "10221987654321");
	EXPECT_EQ(platform->getLiveInfoDialog(), &dialog);

	// A new channel record resets the same way.
	platform->setGameInfos({{"1001", "Star Harbor"}});
	// A game was put back just before this call. The earlier clearing had emptied the list, and
	// without that entry the last check would pass even if nothing were reset.
	platform->initChannelInfo({{"access_token", "other-token"}});
	EXPECT_EQ(platform->getUserAccessToken(), "other-token");
	EXPECT_TRUE(platform->getItemIds(FacebookGameItemType).isEmpty());
}

TEST_F(FacebookStateTest, TheDialogIsForgottenOnceItIsGone)
{
	auto dialog = std::make_unique<QObject>();
	platform->setLiveInfoDialog(dialog.get());
	EXPECT_EQ(platform->getLiveInfoDialog(), dialog.get());
	// Destroys the object while the platform still knows its address. The getter must then return
	// null, not a dangling pointer.
	dialog.reset();
	EXPECT_EQ(platform->getLiveInfoDialog(), nullptr);
}

} // namespace
} // namespace facebook_state_test
