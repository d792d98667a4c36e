// The policy files: which copy wins, what each section parse leaves, the
// getters' fall-back chain and the shopping-live white list across threads.

#include "policy-fixture.hpp"

#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <atomic>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace policy_test {
namespace {

using namespace std::chrono_literals;

TEST_F(PolicyTest, TheDownloadedCopyWinsUnlessItsVersionIsLower)
{
	// The built-in copies ship at version 3.
	const struct {
		const char *what;
		QByteArray library; // empty: no downloaded folder at all
		// A tie goes to the downloaded copy. A missing version, or one given as text such as "9",
		// loses to the built-in 3 just as a version of 0 would.
		bool libraryWins;
	} cases[] = {
		{"same version", R"({"version": 3, "marker": "library"})", true},
		{"higher version", R"({"version": 7, "marker": "library"})", true},
		{"no version", R"({"marker": "library"})", false},
		{"version not a number", R"({"version": "9", "marker": "library"})", false},
		{"lower version", R"({"version": 2, "marker": "library"})", false},
		{"no downloaded folder", {}, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Removed before each case, so that no file is left from the case before and the last case
		// really runs without the folder.
		QDir(VTOSyncServerManager::libraryPolicyFolder()).removeRecursively();
		if (!c.library.isEmpty())
			writeLibrary("Policy_Platform.json", c.library);
		QJsonObject chosen;
		manager->getPolicyJsonObject("Policy_Platform.json", chosen);
		// The marker is found only in the downloaded texts of the table, so it tells which copy
		// was chosen.
		EXPECT_EQ(chosen.value("marker").toString() == "library", c.libraryWins);
		if (!c.libraryWins) {
			EXPECT_EQ(chosen.value("version").toInt(), 3);
			EXPECT_TRUE(chosen.value("torvushopping").isObject()) << "the built-in copy";
		}
	}
}

TEST_F(PolicyTest, BothCopiesUnreadableGiveAnEmptyObjectThatClearsOnlyTheWhiteListAndTheBitrate)
{
	// Neither side can be read: the downloaded text is no JSON, and there is no built-in file of
	// this name.
	writeLibrary("Policy_Nowhere.json", "{ not json");
	// The object starts with content, so the check shows that a failed read empties it and does
	// not simply leave it alone.
	QJsonObject chosen{{"stale", true}};
	manager->getPolicyJsonObject("Policy_Nowhere.json", chosen);
	EXPECT_TRUE(chosen.isEmpty());

	// Fills the members from the usual files first, since an empty store could not show which of
	// them an empty object leaves alone.
	manager->updateJsonObjectData();
	const QVariantMap service = Peer::streamService(manager);
	const QStringList platforms = Peer::platforms(manager);
	ASSERT_FALSE(Peer::whiteList(manager).isEmpty());
	ASSERT_FALSE(service.isEmpty());
	manager->initSupportedResolutionFPS(chosen);
	manager->initRtmpDestination(chosen);
	manager->initMultiplePlatformMaxBitrate(chosen);
	manager->initTorvuPlatformWhiteList(chosen);
	manager->initStreamService(chosen);
	manager->initSupportedPlatforms(chosen);
	manager->initTorvuShoppingInfo(chosen);
	manager->initWatermarkInfo(chosen);
	EXPECT_TRUE(Peer::whiteList(manager).isEmpty());
	// An engaged optional holding 0, not an empty one: the missing key was taken as a value.
	EXPECT_EQ(Peer::bitrate(manager), std::optional<int>(0));
	EXPECT_EQ(Peer::streamService(manager), service);
	EXPECT_EQ(Peer::platforms(manager), platforms);
	EXPECT_FALSE(Peer::watermark(manager).isEmpty());
	EXPECT_FALSE(Peer::termOfUse(manager).isEmpty());
}

TEST_F(PolicyTest, EachSectionParseKeepsItsMembersOnAbsentOrWrongTypedSections)
{
	const QJsonObject valid = QJsonDocument::fromJson(R"({
		"supportedResolutionFPS": {"twitch": {"hasResolutionLimit": true, "resolutionFps": {"1280x720": ["30"]}},
					   "youtube": {"hasResolutionLimit": false}},
		"rtmpDestination": [{"streamName": "A", "rtmpUrl": "rtmp://a", "exposure": true, "order": 1,
				     "hasResolutionLimit": true, "id": "a", "resolutionFps": {"1280x720": ["30"]}}],
		"multiplePlatformMaxBitrate": 8000,
		"torvuPlatformWhitelist": ["^rtmp://a"],
		"streamService": {"YouTube": {"name": ["x"]}},
		"platformLiveTimeLimit": {"directLive": {}},
		"remoteControlPlatforms": {"YouTube": {"mobilePlatform": "yt"}},
		"win64": {"requiredVersion": {"youtube": {"version": "1.0"}}},
		"discord": {"url": "https://d/valid"},
		"supportedPlatforms": {"login": {"Google": {}}, "channel": {"YouTube": {}}, "resolutionGuide": [{"channel_name": "Twitch"}]}
	})")
					  .object();
	const QJsonObject platformValid = QJsonDocument::fromJson(R"({
		"torvushopping": {"serviceTermsOfUse": "t", "operationPolicy": "o", "serviceNotes": "n",
				  "noticeOnAutomaticExtractionOfProductSections": {"US": "nu"},
				  "voluntaryReviewProducts": {"US": "vu"}, "category": [{"categoryId": "c"}]},
		"twitch": {"whipServer": "https://whip"}
	})")
						  .object();
	// Resets the manager and parses both valid objects, so that every check begins from the same
	// members. The parsers are handed the objects directly, which leaves the choice between
	// downloaded and built-in files out of this test.
	const auto fill = [&] {
		manager->resetForTesting();
		manager->initSupportedResolutionFPS(valid);
		manager->initRtmpDestination(valid);
		manager->initMultiplePlatformMaxBitrate(valid);
		manager->initTorvuPlatformWhiteList(valid);
		manager->initStreamService(valid);
		manager->initPlatformLiveTimeLimit(valid);
		manager->initRemoteControlInfo(valid);
		manager->initPlatformRequiredVersion(valid);
		manager->initTorvuShoppingInfo(platformValid);
		manager->initTwitchWhipServer(platformValid);
		manager->initSupportedPlatforms(valid);
		manager->initDiscordInfo(valid);
	};
	fill();
	// The starting state is confirmed here, because a member that was never filled could pass for
	// one that was kept.
	ASSERT_EQ(Peer::fps(manager).keys(), QStringList{"twitch"}) << "only limited platforms are kept";
	ASSERT_EQ(Peer::destinations(manager).size(), 1);
	ASSERT_EQ(Peer::rtmpFps(manager).keys(), QStringList{"a"});
	ASSERT_EQ(Peer::platforms(manager).first(), "Twitch") << "the global configuration's order";
	ASSERT_EQ(Peer::notice(manager), "nu") << "the country has no entry: US";

	// For each section: what an absent section and one of the wrong type leave.
	const struct {
		const char *key;
		bool platformFile;
		// For win64 the outer object stays valid and the fault is one level down, in
		// requiredVersion. The other rows give the section itself a wrong type.
		QJsonValue wrong;
		// Goes through the peer each time it is called, so it sees the members as they are after
		// the parse and not as they were when the table was built.
		std::function<bool()> unchanged;
	} sections[] = {
		{"supportedResolutionFPS", false, QJsonArray{1}, [&] { return Peer::fps(manager).size() == 1; }},
		{"rtmpDestination", false, QJsonObject{}, [&] { return Peer::destinations(manager).size() == 1; }},
		{"streamService", false, QJsonArray{}, [&] { return Peer::streamService(manager).size() == 1; }},
		{"platformLiveTimeLimit", false, 5, [&] { return Peer::liveTime(manager).size() == 1; }},
		{"remoteControlPlatforms", false, "x", [&] { return Peer::remote(manager).size() == 1; }},
		{"win64", false, QJsonObject{{"requiredVersion", "x"}},
		 [&] { return Peer::versions(manager).size() == 1; }},
		{"discord", false, "x", [&] { return Peer::discord(manager) == "https://d/valid"; }},
		{"supportedPlatforms", false, QJsonArray{}, [&] { return Peer::platforms(manager).size() > 1; }},
		{"torvushopping", true, QJsonArray{}, [&] { return Peer::termOfUse(manager) == "t"; }},
		{"twitch", true, "x", [&] { return Peer::whip(manager) == "https://whip"; }},
	};
	for (const auto &s : sections) {
		for (const bool absent : {true, false}) {
			SCOPED_TRACE(std::string(s.key) + (absent ? " absent" : " of the wrong type"));
			// Filled again for each of the twenty runs, ten sections both absent and mistyped, so
			// that no run inherits members from another.
			fill();
			QJsonObject object = s.platformFile ? platformValid : valid;
			if (absent)
				object.remove(s.key);
			else
				object.insert(s.key, s.wrong);
			// Only the parsers of the section's own file run. The white list and the bitrate are
			// missing here because they treat an absent key as a value; they are checked among the
			// exceptions below.
			if (s.platformFile) {
				manager->initTorvuShoppingInfo(object);
				manager->initTwitchWhipServer(object);
			} else {
				manager->initSupportedResolutionFPS(object);
				manager->initRtmpDestination(object);
				manager->initStreamService(object);
				manager->initPlatformLiveTimeLimit(object);
				manager->initRemoteControlInfo(object);
				manager->initPlatformRequiredVersion(object);
				manager->initSupportedPlatforms(object);
				manager->initDiscordInfo(object);
			}
			EXPECT_TRUE(s.unchanged());
		}
	}

	// The exceptions: values assigned even from an empty or missing key.
	fill();
	QJsonObject bare = valid;
	bare.remove("torvuPlatformWhitelist");
	bare.remove("multiplePlatformMaxBitrate");
	// The section is there but has no url, unlike the absent sections above. That is enough for
	// the parse to go ahead and replace the link with an empty one.
	bare.insert("discord", QJsonObject{});
	bare.insert("supportedPlatforms", QJsonObject{{"resolutionGuide", 3}});
	manager->initTorvuPlatformWhiteList(bare);
	manager->initMultiplePlatformMaxBitrate(bare);
	manager->initDiscordInfo(bare);
	manager->initSupportedPlatforms(bare);
	// The three plain texts, t, o and n before this call, are assigned before the notice map is
	// looked for. That is why they end up empty while the notice keeps its value.
	manager->initTorvuShoppingInfo(QJsonObject{{"torvushopping", QJsonObject{}}});
	manager->initTwitchWhipServer(QJsonObject{{"twitch", QJsonObject{}}});
	EXPECT_TRUE(Peer::whiteList(manager).isEmpty());
	EXPECT_EQ(Peer::bitrate(manager), std::optional<int>(0)) << "holds a value from now on";
	EXPECT_TRUE(Peer::discord(manager).isEmpty());
	EXPECT_TRUE(Peer::login(manager).isEmpty());
	EXPECT_TRUE(Peer::channel(manager).isEmpty());
	EXPECT_EQ(Peer::platforms(manager).first(), "Twitch") << "no guide array: the list stays";
	EXPECT_TRUE(Peer::termOfUse(manager).isEmpty());
	EXPECT_TRUE(Peer::operationPolicy(manager).isEmpty());
	EXPECT_TRUE(Peer::notes(manager).isEmpty());
	EXPECT_EQ(Peer::notice(manager), "nu") << "the parse stopped at the missing notice map";
	EXPECT_TRUE(Peer::whip(manager).isEmpty());
}

TEST_F(PolicyTest, RtmpDestinationsAndResolutionLimitsFollowTheirEdgeCases)
{
	manager->initRtmpDestination(QJsonDocument::fromJson(R"({"rtmpDestination": [
		{"streamName": "First", "rtmpUrl": "rtmp://1", "exposure": true, "order": 2},
		{"streamName": "Later", "rtmpUrl": "rtmp://2", "exposure": true, "order": 2, "hasResolutionLimit": true, "id": "l",
		 "resolutionFps": {"1280x720": ["30"]}},
		{"streamName": "Hidden", "rtmpUrl": "rtmp://3", "exposure": false, "order": 1, "hasResolutionLimit": true, "id": "h"}]})")
					     .object());
	// Three entries leave one destination. The map is keyed by order, so Later takes the place of
	// First at 2, and Hidden is skipped because it is not exposed, although its order is free.
	ASSERT_EQ(Peer::destinations(manager).size(), 1);
	EXPECT_EQ(Peer::destinations(manager).value(2).streamName, "Later") << "the later of one order";
	EXPECT_EQ(Peer::rtmpFps(manager).keys(), QStringList{"l"}) << "unexposed entries give no limits";

	// An empty array and an array of hidden entries are told apart: the first leaves the maps as
	// they are, the second rebuilds them and finds nothing to put in.
	manager->initRtmpDestination(QJsonObject{{"rtmpDestination", QJsonArray{}}});
	EXPECT_EQ(Peer::destinations(manager).size(), 1) << "an empty array keeps the maps";
	manager->initRtmpDestination(
		QJsonDocument::fromJson(R"({"rtmpDestination": [{"streamName": "H", "exposure": false, "order": 1}]})")
			.object());
	EXPECT_TRUE(Peer::destinations(manager).isEmpty()) << "all unexposed: both maps empty";
	EXPECT_TRUE(Peer::rtmpFps(manager).isEmpty());

	// Neither platform is limited: one says so, the other lacks the key, and both are left out of
	// the map.
	manager->initSupportedResolutionFPS(
		QJsonDocument::fromJson(
			R"({"supportedResolutionFPS": {"twitch": {"hasResolutionLimit": false}, "gavo": {}}})")
			.object());
	EXPECT_TRUE(Peer::fps(manager).isEmpty()) << "cleared first";
}

TEST_F(PolicyTest, ACloudServiceEntryIsOfferedOnlyToThatServicesUsers)
{
	// The global configuration as the app-init step leaves it without a back end.
	VTOGpopData::instance()->initGpopData(QByteArray());
	// The user is signed in to the cloud platform under the service beta. Channel entries that
	// name this platform are compared by serviceName, so Twitch (beta) stays and YouTube (alpha)
	// goes. GAVO names no service and is not filtered.
	VTOLoginUserInfo::instance()->setUserInfo({{"login_name", "TORVU Cloud B2B"}, {"ZORP_service_name", "beta"}});
	manager->initSupportedPlatforms(QJsonDocument::fromJson(R"({"supportedPlatforms": {"resolutionGuide": [],
		"channel": {"YouTube": {"serviceName": "alpha", "platform": "TORVU Cloud B2B"},
			    "Twitch": {"serviceName": "beta", "platform": "TORVU Cloud B2B"},
			    "GAVO": {"name": "GAVO"}}}})")
						.object());
	// The user info is shared by the whole process, so it is cleared before anything is checked.
	// The platform list was built by the parse above and is not affected.
	VTOLoginUserInfo::instance()->clear();
	const QStringList platforms = Peer::platforms(manager);
	EXPECT_EQ(platforms.first(), "beta") << "the user's service first, from the global configuration";
	EXPECT_TRUE(platforms.contains("Twitch"));
	EXPECT_FALSE(platforms.contains("YouTube")) << "another service's entry";
	EXPECT_TRUE(platforms.contains("GAVO"));
	EXPECT_TRUE(platforms.contains("Facebook")) << "a name the channel object lacks is still offered";
}

// A plain TEST, since compareVersion is static and needs neither the manager nor any file.
TEST(PolicyVersions, ComparedComponentByComponentUpToTheShorter)
{
	const struct {
		const char *a;
		const char *b;
		// The sign of the comparison. 1.10 is above 1.9 because 10 and 9 are compared as numbers.
		// 2 and 2.0.1 give 0 because the shorter one ends after its first component, so 0 does not
		// mean that the texts are the same. x.1 is below 0.2: x ties with 0, and then 1 is less
		// than 2.
		int result;
	} cases[] = {
		{"1.10", "1.9", 1},        {"1.9", "1.10", -1}, {"2", "2.0.1", 0},  {"1.2", "1.2.5", 0},
		{"4.4.2.618", "4.3.0", 1}, {"", "0", 0},        {"x.1", "0.2", -1}, {"3.0", "3.0", 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
		EXPECT_EQ(VTOSyncServerManager::compareVersion(c.a, c.b), c.result);
	}
}

TEST_F(PolicyTest, AnEmptyMemberIsReadAgainThenTakenFromTheBuiltInCopy)
{
	// A newer download that lacks most sections: the getters fall to the built-in copy.
	writeLibrary("Policy_Publish.json", R"({"version": 9, "streamService": {"Only": {"name": ["n"]}}})");
	// Version 9 beats the built-in 3, so this file is chosen as a whole although it has no section
	// at all. The two copies are not merged when they are read; a getter that still finds its
	// member empty afterwards turns to the built-in copy.
	writeLibrary("Policy_Platform.json", R"({"version": 9})");

	const size_t before = reloads();
	EXPECT_EQ(manager->getStreamService().keys(), QStringList{"Only"}) << "the re-read's answer";
	// The member was empty after the reset, so a single call costs a single re-read.
	EXPECT_EQ(reloads(), before + 1);
	EXPECT_EQ(manager->getRemoteControlMobilePlatform("Twitch"), "twitch") << "built-in copy";
	EXPECT_EQ(manager->getTwitchWhipServer(), "https://whip.twitch.example/v1/whip");
	EXPECT_EQ(manager->getTorvuShoppingTermOfUse(), "https://shopping.torvu.example/policy/terms");
	EXPECT_EQ(manager->getPlatformVersionInfo().keys(), (QStringList{"twitch", "youtube"}));
	EXPECT_EQ(manager->getProductCategoryJsonArray().size(), 4);
	EXPECT_EQ(manager->getMultiplePlatformMaxBitrate(), 0) << "absent: 0, and never empty again";
	// From here on the members asked for again below are filled, so their getters must not move
	// the count.
	const size_t settled = reloads();
	EXPECT_EQ(manager->getStreamService().keys(), QStringList{"Only"});
	EXPECT_EQ(manager->getMultiplePlatformMaxBitrate(), 0);
	EXPECT_EQ(manager->getTwitchWhipServer(), "https://whip.twitch.example/v1/whip");
	EXPECT_EQ(reloads(), settled) << "filled members answer from memory";

	// A member neither copy fills re-reads on every call.
	EXPECT_TRUE(manager->getOpenSourceLicense().isEmpty());
	EXPECT_TRUE(manager->getOpenSourceLicense().isEmpty());
	// Two calls, two re-reads: a fruitless attempt is not remembered, so a later download can
	// still fill the member.
	EXPECT_EQ(reloads(), settled + 2);
}

TEST_F(PolicyTest, LiveTimeLimitsOfTheBuiltInCopy)
{
	const struct {
		bool direct;
		const char *platform;
		QStringList reminders;
		// GAVO gives 120 and gavo gives -1 for the same kind of live, so platform names are
		// matched with their case. 0 and -1 are separate answers and must not be folded into one.
		int maxMinutes;
	} cases[] = {
		{true, "YouTube", {}, -1},
		{false, "GAVO", {"10", "1", "0"}, 120},
		{true, "General_Platform", {}, -1},
		{true, "TORVU Cloud B2B", {}, 0},
		{false, "gavo", {}, -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.platform);
		const VTOSyncServerManager::LiveTimeLimit limit =
			manager->getPlatformLiveTimeLimit(c.direct, c.platform);
		EXPECT_EQ(limit.countdownReminderMinutesList, c.reminders);
		EXPECT_EQ(limit.maxLiveMinutes, c.maxMinutes);
	}
	EXPECT_TRUE(manager->getRemoteControlMobilePlatform("Nowhere").isEmpty());
}

TEST_F(PolicyTest, TheDiscordLinkFallsBackToTheBuiltInLinkAndKeepsIt)
{
	const QString link = manager->getDiscordUrl();
	EXPECT_EQ(link, "https://discord.gg/veltocast") << "the built-in copies carry no discord section";
	// Counted after the first call, which may read the files. The second must answer from the link
	// that the fall-back stored.
	const size_t settled = reloads();
	EXPECT_EQ(manager->getDiscordUrl(), link);
	EXPECT_EQ(reloads(), settled);
}

TEST_F(PolicyTest, TheWhiteListIsFetchedWhileEmptyAndKeptOnceFilled)
{
	// Neither copy has patterns: every call reads again and answers false.
	writeLibrary("Policy_Publish.json", R"({"version": 9})");
	const QJsonObject builtin = Peer::defaultPublish(manager);
	// Emptying the built-in object through the peer takes the last source of patterns away. This
	// changes the manager itself, so the saved object is put back before the next part.
	Peer::defaultPublish(manager) = {};
	const size_t before = reloads();
	EXPECT_FALSE(manager->isTorvuPlatformWhiteListed("rtmp://live.shopping.torvu.example/live"));
	EXPECT_FALSE(manager->isTorvuPlatformWhiteListed("rtmp://live.shopping.torvu.example/live"));
	// One re-read for each of the two calls, because a list that stays empty is looked for again
	// each time.
	EXPECT_EQ(reloads(), before + 2);
	Peer::defaultPublish(manager) = builtin;

	EXPECT_TRUE(manager->isTorvuPlatformWhiteListed("RTMP://LIVE.SHOPPING.TORVU.EXAMPLE/live"))
		<< "the built-in patterns, without case";
	EXPECT_FALSE(manager->isTorvuPlatformWhiteListed("rtmp://elsewhere.example/live"));

	// A reload that changes the list leaves the patterns first taken.
	writeLibrary("Policy_Publish.json",
		     R"({"version": 9, "torvuPlatformWhitelist": ["^rtmp://other\\.example/"]})");
	// Emitted by hand in place of a download. The manager's slot has read the new file by the time
	// the call returns, so the checks can follow at once.
	emit manager->libraryNeedUpdate(true);
	// The getter and the matching do not share their state after a reload. The getter shows the
	// new pattern, while the matching keeps those it took when the list was first filled, so a
	// changed download does not alter its answers.
	EXPECT_EQ(manager->getTorvuPlatformWhiteList(), QStringList{"^rtmp://other\\.example/"});
	EXPECT_TRUE(manager->isTorvuPlatformWhiteListed("rtmp://live.shopping.torvu.example/live"));
	EXPECT_FALSE(manager->isTorvuPlatformWhiteListed("rtmp://other.example/live"));
}

TEST_F(PolicyTest, TheStoreThreadReadsTheWhiteListWithoutEverReloading)
{
	// The kernel's thread id is used because the ids are compared with the thread field of the
	// journal records; std::thread::id offers no such number.
	const std::string mainThread = std::to_string(unsigned(syscall(SYS_gettid)));
	std::atomic<bool> stop{false};
	std::atomic<int> answers{0};
	std::atomic<int> matched{0};
	// An ordinary string is enough: the store thread writes it before its loop, and this thread
	// reads it only after join().
	std::string storeThread;
	std::thread store([&] {
		storeThread = std::to_string(unsigned(syscall(SYS_gettid)));
		while (!stop) {
			matched += manager->isTorvuPlatformWhiteListed("rtmp://live.shopping.torvu.example/live");
			++answers;
		}
	});
	// More than 50 answers make sure that the store thread has really asked while the list was
	// empty. The main thread fills nothing until this has been checked, so a match here could not
	// be a matter of timing.
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers > 50; }, 5s));
	EXPECT_EQ(matched, 0) << "nothing filled yet: false, without reading the files";

	// The main thread fills the list, then reloads while the store reads.
	manager->getTorvuPlatformWhiteList();
	for (int i = 0; i < 5; ++i) {
		writeLibrary("Policy_Publish.json",
			     QStringLiteral(R"({"version": %1, "torvuPlatformWhitelist": ["^rtmp://x%1/"]})")
				     .arg(10 + i)
				     .toUtf8());
		emit manager->libraryNeedUpdate(true);
	}
	// Read after the last reload, so the 50 further matches counted next happen with the final
	// list already in place.
	const int seen = matched;
	ASSERT_TRUE(vto::test::waitUntil([&] { return matched > seen + 50; }, 5s)) << "the first list answers";
	stop = true;
	// Joined before the journal is read: the store's thread id is ready by then and that thread
	// can add no more records.
	store.join();

	size_t mainReloads = 0;
	for (const vto::test::Record &record : vto::test::journalRecords()) {
		if (record.value("message", "") !=
		    "sync server status: start update policy publish and policy platform json object")
			continue;
		// The thread may be recorded as text or as a number, and dump() turns a number into the
		// same digits. A record without the field becomes "null", which equals neither id.
		const vto::test::Record &field = record.contains("thread") ? record["thread"] : vto::test::Record();
		const std::string thread = field.is_string() ? field.get<std::string>() : field.dump();
		EXPECT_NE(thread, storeThread) << "a reload ran on the store's thread";
		mainReloads += thread == mainThread;
	}
	// One reload for each of the five signals. The bound is a lower one because the first fill of
	// the list may read the files as well.
	EXPECT_GE(mainReloads, 5u);
}

TEST_F(PolicyTest, AnotherThreadReadsWholeSectionsWhileTheMainThreadReloads)
{
	// Two downloads that differ in every section the reader looks at.
	const QByteArray versions[2] = {
		R"({"version": 9, "streamService": {"A": {"name": ["a"]}}, "multiplePlatformMaxBitrate": 1000})",
		R"({"version": 9, "streamService": {"B": {"name": ["b"]}, "C": {"name": ["c"]}},
		    "multiplePlatformMaxBitrate": 2000})"};
	writeLibrary("Policy_Publish.json", versions[0]);
	manager->updateJsonObjectData();
	// services[i] is the complete key list of versions[i], so a mixture such as A with B, or B
	// without C, matches neither and is counted as torn.
	const QStringList services[2] = {{"A"}, {"B", "C"}};
	// Both members must hold a value before the reader starts, so that it begins from the first
	// version.
	ASSERT_EQ(manager->getStreamService().keys(), services[0]);
	ASSERT_EQ(manager->getMultiplePlatformMaxBitrate(), 1000);

	std::atomic<bool> stop{false};
	std::atomic<int> reads{0};
	std::atomic<int> torn{0};
	std::thread reader([&] {
		while (!stop) {
			const QStringList keys = manager->getStreamService().keys();
			// A second, separate call: a reload may fall between the two, so the services of one
			// version can come with the bitrate of the other. Each value is therefore checked on
			// its own and the pair is not.
			const int bitrate = manager->getMultiplePlatformMaxBitrate();
			if (keys != services[0] && keys != services[1])
				++torn;
			if (bitrate != 1000 && bitrate != 2000)
				++torn;
			++reads;
		}
	});
	// Runs at least 200 reloads, and goes on until the reader has managed 100 reads, so a reader
	// that starts late still overlaps with them. i begins at 1 because versions[0] is already
	// loaded, which makes each pass a real change. The bound inside ends the loop if the reader
	// never gets that far.
	for (int i = 1; i <= 200 || reads < 100; ++i) {
		writeLibrary("Policy_Publish.json", versions[i % 2]);
		manager->updateJsonObjectData();
		ASSERT_LT(i, 100000);
	}
	stop = true;
	reader.join();
	EXPECT_EQ(torn.load(), 0);
}

TEST_F(PolicyTest, ChatTagIconsAreCopiedOnlyInsideThePolicyFolder)
{
	const QString root = VTOSyncServerManager::libraryPolicyFolder();
	const QString outside = vto::test::makeTempDir("outside");
	ASSERT_TRUE(vto::test::writeFile(root + "/chat/good.svg", "<svg>good</svg>"));
	// The file above the folder and the one outside really exist, so Climb and Abs cannot be left
	// out merely because there was nothing to copy.
	ASSERT_TRUE(vto::test::writeFile(root + "/../icon.svg", "<svg>above</svg>"));
	ASSERT_TRUE(vto::test::writeFile(outside + "/secret.svg", "<svg>secret</svg>"));
	// The link lies inside the folder while its target does not, so comparing the path text alone
	// would let it through.
	ASSERT_TRUE(QFile::link(outside + "/secret.svg", root + "/chat/link.svg"));
	ASSERT_TRUE(QDir().mkpath(root + "/chat/platform_img"));

	// Wraps a path in the nesting the copy reads, chatIcon and then webIcon.
	const auto icon = [](const QString &web) { return QVariantMap{{"chatIcon", QVariantMap{{"webIcon", web}}}}; };
	// A platform's name becomes the file name of its copy. Slash/Name and .. therefore have a good
	// source and a bad name, while Climb, Abs and Linked have a good name and a source that leads
	// out of the folder.
	Peer::platforms(manager) = {"Good", "Climb", "Abs", "Slash/Name", "..", "Linked", "NoIcon", "Missing"};
	Peer::platformsMap(manager) = {
		{"Good", icon("chat/good.svg")},
		{"Climb", icon("chat/../../icon.svg")},
		{"Abs", icon(outside + "/secret.svg")},
		{"Slash/Name", icon("chat/good.svg")},
		{"..", icon("chat/good.svg")},
		{"Linked", icon("chat/link.svg")},
		{"NoIcon", QVariantMap{}},
		{"Missing", icon("chat/none.svg")},
	};
	manager->copyChatTagIcons();

	const QString made = root + "/chat/platform_img/";
	EXPECT_EQ(vto::test::readFile(made + "Good.svg"), "<svg>good</svg>");
	const QStringList copied = QDir(made).entryList(QDir::Files);
	EXPECT_EQ(copied, QStringList{"Good.svg"}) << "nothing else copied";
	EXPECT_FALSE(QFileInfo::exists(made + "Slash")) << "a name is no path";
	EXPECT_EQ(vto::test::readFile(root + "/../icon.svg"), "<svg>above</svg>");
	// One record each for an entry without a path and an entry whose file is missing. The double
	// space belongs to the logged text and has to stay, because count() compares whole messages.
	EXPECT_EQ(count("chat tag icon path  not exist"), 1u);
	EXPECT_EQ(count("chat tag icon not exist"), 1u);
}

} // namespace
} // namespace policy_test
