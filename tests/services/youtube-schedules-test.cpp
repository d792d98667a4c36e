// The YouTube platform's lists against the fake YouTube over real HTTP: the
// upcoming broadcasts the dialog offers (which ones, in which order, which
// reply counts), the guide page's maps through the platform core, the
// categories, the details of a broadcast's video, the refresh of the
// selected broadcast, and how the dialog's choices compare with the record.

#include "fake-youtube.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"
#include "youtube-rest-fixture.hpp"

#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <host-api/source-names.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeYoutube;
using vto::services::Fault;
using vto::services::SeenRequest;
using vto::services::YoutubeChannel;

namespace youtube_schedules_test {
namespace {

const YoutubeChannel k_channel{"UCschedules", "ya29.schedules-access", "1//schedules-refresh"};
constexpr const char *k_uuid = "{youtube-schedules}";

using live_test::iso;

QStringList titles_of(const std::vector<VTOYoutubeLiveinfoData> &list)
{
	QStringList titles;
	for (const VTOYoutubeLiveinfoData &record : list)
		titles << record.title;
	return titles;
}

const VTOYoutubeLiveinfoData *find_record(const std::vector<VTOYoutubeLiveinfoData> &list, const QString &id)
{
	for (const VTOYoutubeLiveinfoData &record : list)
		if (record.id == id)
			return &record;
	return nullptr;
}

// An outcome a callback writes once; count says how often it was called.
struct Outcome {
	std::optional<bool> value;
	int count = 0;
};

class YoutubeSchedulesTest : public live_test::YoutubeChannelTest {
protected:
	YoutubeSchedulesTest() : YoutubeChannelTest(k_channel, false) {}

	void SetUp() override
	{
		YoutubeChannelTest::SetUp();
		if (HasFatalFailure())
			return;
		now = QDateTime::currentSecsSinceEpoch();
		vto::clock::setNowForTesting([this] { return now; });
		seedChannel(k_uuid);
		if (HasFatalFailure())
			return;
		// One that an earlier case's channel change left waiting ends here, not in the case.
		ASSERT_TRUE(refreshSchedules());
		baseline = int(youtube.requests().size());
	}

	void TearDown() override
	{
		vto::clock::setNowForTesting({});
		vto::alerts::clearHandler();
		vto::settings::useFile({});
		youtube.stop();
		YoutubeChannelTest::TearDown();
	}

	// A broadcast of the channel starting at the given second.
	QString addAt(const QString &title, qint64 secs, QJsonObject snippet = {}, const QJsonObject &more = {})
	{
		snippet.insert("title", title);
		if (!snippet.contains("scheduledStartTime"))
			snippet.insert("scheduledStartTime", iso(secs));
		QJsonObject fields = more;
		fields.insert("snippet", snippet);
		return youtube.addBroadcast(k_channel.id, fields);
	}

	static std::function<void(bool)> recorder(const std::shared_ptr<Outcome> &outcome)
	{
		return [outcome](bool ok) {
			outcome->value = ok;
			++outcome->count;
		};
	}

	std::optional<bool> scheduleList(bool isShowAlert = true)
	{
		auto outcome = std::make_shared<Outcome>();
		platform->requestScheduleList(recorder(outcome), platform, isShowAlert);
		vto::test::waitUntil([&] { return outcome->count > 0; }, 10s);
		return outcome->value;
	}

	std::optional<bool> categoryList()
	{
		auto outcome = std::make_shared<Outcome>();
		platform->requestCategoryList(recorder(outcome), nullptr);
		vto::test::waitUntil([&] { return outcome->count > 0; }, 10s);
		return outcome->value;
	}

	std::optional<bool> categoryId(const QString &id)
	{
		auto outcome = std::make_shared<Outcome>();
		platform->requestCategoryID(recorder(outcome), id, platform, true);
		vto::test::waitUntil([&] { return outcome->count > 0; }, 10s);
		return outcome->value;
	}

	std::optional<bool> currentSelectData()
	{
		auto outcome = std::make_shared<Outcome>();
		platform->requestCurrentSelectData(recorder(outcome), nullptr);
		vto::test::waitUntil([&] { return outcome->count > 0; }, 10s);
		return outcome->value;
	}

	// The record of the dialog's list with that id, selected for going live.
	bool select(const QString &id)
	{
		if (scheduleList() != std::optional<bool>(true))
			return false;
		const VTOYoutubeLiveinfoData *record = find_record(platform->getYoutubeScheduleList(), id);
		if (!record)
			return false;
		platform->setSelectData(*record);
		return true;
	}

	// The platform core's refresh of every platform's guide-page list, waited for.
	bool refreshSchedules()
	{
		bool updated = false;
		const QMetaObject::Connection connection = QObject::connect(
			api, &VTOPlatformApi::allScheduleListUpdated, api, [&updated] { updated = true; });
		api->updateAllScheduleList();
		const bool done = vto::test::waitUntil([&] { return updated; }, 10s);
		QObject::disconnect(connection);
		return done;
	}

	// The requests of the route since the set-up.
	QList<SeenRequest> requestsOf(const QString &route) const
	{
		QList<SeenRequest> found;
		const QList<SeenRequest> all = youtube.requests();
		for (int i = baseline; i < all.size(); ++i)
			if (all[i].route == route)
				found << all[i];
		return found;
	}

	static bool logged(const std::string &message)
	{
		return vto::test::indexOfMessage(vto::test::journalRecords(), message) >= 0;
	}

	static std::string messageStartingWith(const std::string &prefix)
	{
		const std::vector<vto::test::Record> records = vto::test::journalRecords();
		const int at = vto::test::indexOfMessageStartingWith(records, prefix);
		return at < 0 ? std::string() : records[size_t(at)].value("message", "");
	}

	qint64 now = 0;
	int baseline = 0;
};

// ---- The dialog's schedule list ----------------------------------------------------

TEST_F(YoutubeSchedulesTest, OffersBoundBroadcastsComingOnesFirstThenPastOnesThenUntimed)
{
	const qint64 hour = 3600;
	addAt("Past three hours", now - 3 * hour);
	addAt("In two hours", now + 2 * hour);
	addAt("Default broadcast", now + 5 * hour, {{"isDefaultBroadcast", true}});
	addAt("Past one hour", now - hour);
	addAt("No stream bound", now + 3 * hour, {},
	      {{"contentDetails", QJsonObject{{"boundStreamId", QJsonValue()}}}});
	addAt("In one hour", now + hour);
	// No start time: the publishing time stands in.
	const QString published = addAt("Published two hours ago", 0,
					{{"scheduledStartTime", QJsonValue()}, {"publishedAt", iso(now - 2 * hour)}});
	const QString untimed = addAt("Never timed", 0, {{"scheduledStartTime", "1970-01-01T00:00:00Z"}});

	ASSERT_EQ(scheduleList(), std::optional<bool>(true));
	EXPECT_EQ(titles_of(platform->getYoutubeScheduleList()),
		  (QStringList{"In one hour", "In two hours", "Past one hour", "Published two hours ago",
			       "Past three hours", "Never timed"}));
	const VTOYoutubeLiveinfoData *byPublishing = find_record(platform->getYoutubeScheduleList(), published);
	ASSERT_NE(byPublishing, nullptr);
	EXPECT_EQ(byPublishing->timeStamp, now - 2 * hour);
	EXPECT_EQ(byPublishing->startTimeOrigin, iso(now - 2 * hour));
	const VTOYoutubeLiveinfoData *never = find_record(platform->getYoutubeScheduleList(), untimed);
	ASSERT_NE(never, nullptr);
	EXPECT_EQ(never->timeStamp, 0);
	EXPECT_TRUE(never->startTimeOrigin.isEmpty());
	EXPECT_TRUE(never->startTimeShort.isEmpty());
	EXPECT_TRUE(never->startTimeUTC.isEmpty());
	EXPECT_FALSE(never->isNormalLive);
	EXPECT_TRUE(never->isKidsChoiceMade);

	const QList<SeenRequest> asked = requestsOf("GET /liveBroadcasts");
	ASSERT_EQ(asked.size(), 1);
	EXPECT_EQ(asked[0].param("broadcastStatus"), "upcoming");
	EXPECT_EQ(asked[0].param("part"), "contentDetails,snippet,status");
	EXPECT_EQ(asked[0].param("maxResults"), "51");
	const std::string ignored = messageStartingWith("dealScheduleListSucceed succeed with ignore titles:");
	EXPECT_EQ(ignored, "dealScheduleListSucceed succeed with ignore titles:No stream bound,   ");
	EXPECT_TRUE(logged("dealScheduleListSucceed succeed with itemCount:8"));
	EXPECT_TRUE(shownAlerts.empty());
}

TEST_F(YoutubeSchedulesTest, ARecordReadsWhatTheBroadcastSaysAndFalseForWhatItLacks)
{
	const QString full = addAt("Full", now + 600, {{"description", "All of it"}},
				   {{"status", QJsonObject{{"privacyStatus", "unlisted"}, {"madeForKids", true}}},
				    {"contentDetails", QJsonObject{{"enableAutoStart", true},
								   {"enableAutoStop", true},
								   {"latencyPreference", "ultraLow"},
								   {"closedCaptionsType", "closedCaptionsHttpPost"}}}});
	const QString bare = addAt("Bare", now + 1200, {{"thumbnails", QJsonValue()}},
				   {{"contentDetails", QJsonObject{{"monitorStream", QJsonValue()},
								   {"enableAutoStart", QJsonValue()},
								   {"enableAutoStop", QJsonValue()},
								   {"closedCaptionsType", QJsonValue()}}}});
	ASSERT_EQ(scheduleList(), std::optional<bool>(true));

	const QJsonObject fullBroadcast = youtube.broadcast(full);
	const VTOYoutubeLiveinfoData *first = find_record(platform->getYoutubeScheduleList(), full);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->description, "All of it");
	EXPECT_EQ(first->privacyStatus, "unlisted");
	EXPECT_TRUE(first->isForKids);
	EXPECT_EQ(first->latency, VTOYoutubeLiveinfoData::Latency::UltraLow);
	EXPECT_EQ(first->startData, (VTOYoutubeStart{true, true, true}));
	EXPECT_TRUE(first->isCaptionsOn);
	EXPECT_EQ(first->boundStreamId, fullBroadcast["contentDetails"]["boundStreamId"].toString());
	EXPECT_EQ(first->liveChatId, "chat-" + full);
	EXPECT_EQ(first->thumbnailUrl, fullBroadcast["snippet"]["thumbnails"]["medium"]["url"].toString());
	EXPECT_FALSE(first->thumbnailUrl.isEmpty());

	const VTOYoutubeLiveinfoData *second = find_record(platform->getYoutubeScheduleList(), bare);
	ASSERT_NE(second, nullptr);
	// Absent start options are off, not their defaults; absent captions type means captions on.
	EXPECT_EQ(second->startData, (VTOYoutubeStart{false, false, false}));
	EXPECT_TRUE(second->isCaptionsOn);
	EXPECT_TRUE(second->thumbnailUrl.isEmpty());
}

// Two quick calls: only the second's callback runs, with the second reply,
// whatever the first reply was (the first is answered first).
TEST_F(YoutubeSchedulesTest, OnlyTheLastOfTwoQuickCallsIsAnswered)
{
	struct Case {
		const char *name;
		Fault first;
	};
	const QByteArray stale =
		QJsonDocument(QJsonObject{{"items", QJsonArray{QJsonObject{
							    {"id", "stale"},
							    {"snippet", QJsonObject{{"title", "Stale"}}},
							    {"contentDetails", QJsonObject{{"boundStreamId", "s"}}}}}}})
			.toJson();
	const Case cases[] = {
		{"first succeeds", Fault{0, {}, stale}},
		{"first fails", Fault{500}},
		{"first is not json", Fault{0, {}, {}, true}},
	};
	addAt("Current", now + 60);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		youtube.fail("GET /liveBroadcasts", c.first);
		// The second answers after the first.
		youtube.fail("GET /liveBroadcasts", Fault{0, {}, {}, false, 200});
		const int before = int(requestsOf("GET /liveBroadcasts").size());
		auto first = std::make_shared<Outcome>();
		auto second = std::make_shared<Outcome>();
		platform->requestScheduleList(recorder(first), platform, true);
		platform->requestScheduleList(recorder(second), platform, true);
		ASSERT_TRUE(vto::test::waitUntil([&] { return second->count > 0; }, 10s));
		EXPECT_EQ(requestsOf("GET /liveBroadcasts").size(), before + 2);
		EXPECT_EQ(second->value, std::optional<bool>(true));
		EXPECT_EQ(second->count, 1);
		EXPECT_EQ(first->count, 0);
		EXPECT_EQ(titles_of(platform->getYoutubeScheduleList()), QStringList{"Current"});
		EXPECT_TRUE(shownAlerts.empty());
	}
}

TEST_F(YoutubeSchedulesTest, TheEditedBroadcastStaysWhenYoutubeNoLongerListsIt)
{
	const QString edited = addAt("Being edited", now + 600);
	const QString other = addAt("Other", now + 1200);
	ASSERT_TRUE(select(edited));
	youtube.removeBroadcast(edited);

	ASSERT_EQ(scheduleList(), std::optional<bool>(true));
	EXPECT_EQ(titles_of(platform->getYoutubeScheduleList()), (QStringList{"Being edited", "Other"}));

	// An empty reply leaves the edited broadcast alone in the list.
	youtube.removeBroadcast(other);
	ASSERT_EQ(scheduleList(), std::optional<bool>(true));
	EXPECT_EQ(titles_of(platform->getYoutubeScheduleList()), QStringList{"Being edited"});
	EXPECT_TRUE(logged("dealScheduleListSucceed succeed with itemCount:0"));

	// The new-broadcast entry is never put into it.
	platform->setSelectData(platform->getNormalData());
	ASSERT_EQ(scheduleList(), std::optional<bool>(true));
	EXPECT_TRUE(platform->getYoutubeScheduleList().empty());
}

TEST_F(YoutubeSchedulesTest, AFailedListAlertsOnlyWhenAskedAndKeepsTheList)
{
	struct Case {
		const char *name;
		Fault fault;
		bool isShowAlert;
		size_t alerts;
		const char *errorText; // the platform's last failure text, when alerted
	};
	const Case cases[] = {
		{"failed, alert", Fault{500}, true, 1, nullptr},
		{"failed, quiet", Fault{500}, false, 0, nullptr},
		{"not json, alert", Fault{0, {}, {}, true}, true, 1,
		 "YouTube Get /liveBroadcasts?broadcastStatus=upcoming body not json"},
		{"not json, quiet", Fault{0, {}, {}, true}, false, 0, nullptr},
	};
	addAt("Kept", now + 60);
	ASSERT_EQ(scheduleList(), std::optional<bool>(true));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		youtube.fail("GET /liveBroadcasts", c.fault);
		EXPECT_EQ(scheduleList(c.isShowAlert), std::optional<bool>(false));
		EXPECT_EQ(titles_of(platform->getYoutubeScheduleList()), QStringList{"Kept"});
		ASSERT_EQ(shownAlerts.size(), c.alerts);
		if (c.alerts) {
			EXPECT_EQ(shownAlerts[0].message,
				  VTOErrorHandler::instance()
					  ->getAlertStringByCustomErrName(VTOErrCustomKey_LoadLiveInfoFailed, "YouTube")
					  .alertMsg);
		}
		if (c.errorText) {
			EXPECT_EQ(platform->getErrorText(), c.errorText);
		}
	}
}

// ---- The guide page's list ------------------------------------------------------------

TEST_F(YoutubeSchedulesTest, ThePlatformCoreGetsTheGuideMapsInReplyOrderOrTheErrorMap)
{
	const qint64 later = now + 7200;
	const qint64 sooner = now + 600;
	addAt("Later", later);
	addAt("Unbound", now + 900, {}, {{"contentDetails", QJsonObject{{"boundStreamId", QJsonValue()}}}});
	addAt("Sooner", sooner);

	ASSERT_TRUE(refreshSchedules());
	const QVariantList maps = api->getAllScheduleList();
	ASSERT_EQ(maps.size(), 2);
	const QStringList names{"Later", "Sooner"};
	const QList<qint64> times{later, sooner};
	for (int i = 0; i < 2; ++i) {
		const QVariantMap map = maps[i].toMap();
		EXPECT_EQ(map.value(g_nickName).toString(), names[i]);
		EXPECT_EQ(map.value(g_timeStamp).toLongLong(), times[i]);
		EXPECT_EQ(map.value(g_channelUUID).toString(), k_uuid);
		EXPECT_EQ(map.value("channel_name").toString(), "YouTube");
	}
	EXPECT_TRUE(api->getAllScheduleSelections().isEmpty());
	EXPECT_TRUE(logged("start to request schedule list by guide page"));
	EXPECT_EQ(messageStartingWith("dealScheduleListGuidePageSucceed succeed with ignore titles:"),
		  "dealScheduleListGuidePageSucceed succeed with ignore titles:Unbound,   ");
	// The dialog's list is not the guide page's.
	EXPECT_TRUE(platform->getYoutubeScheduleList().empty());

	youtube.fail("GET /liveBroadcasts", Fault{503});
	ASSERT_TRUE(refreshSchedules());
	EXPECT_TRUE(api->getAllScheduleList().isEmpty());
	const QVariantList errors = api->getAllScheduleSelections();
	ASSERT_EQ(errors.size(), 1);
	const QVariantMap error = errors[0].toMap();
	EXPECT_EQ(error.value("channel_name").toString(), "YouTube");
	EXPECT_TRUE(error.contains(g_errorRetdata));
	EXPECT_EQ(error.value(g_errorString).toString(),
		  VTOErrorHandler::instance()
			  ->getAlertStringByCustomErrName(VTOErrCustomKey_LoadLiveInfoFailed, "YouTube")
			  .alertMsg);
	EXPECT_TRUE(shownAlerts.empty()) << shownAlerts.front().message.toStdString();
}

// ---- Categories ---------------------------------------------------------------------------

TEST_F(YoutubeSchedulesTest, CategoriesAreAskedOnceAndOnlyAssignableOnesKept)
{
	ASSERT_EQ(categoryList(), std::optional<bool>(true));
	ASSERT_EQ(categoryList(), std::optional<bool>(true));
	const QList<SeenRequest> asked = requestsOf("GET /videoCategories");
	ASSERT_EQ(asked.size(), 1);
	EXPECT_EQ(asked[0].param("regionCode"), "US");
	EXPECT_EQ(asked[0].param("part"), "snippet");
	EXPECT_EQ(asked[0].param("hl"), vto_get_current_language());

	// YouTube's assignable categories of the US region, in its order.
	const VTOPlatformYoutube::CategoryList expected = {{"1", "Film & Animation"},
							   {"2", "Autos & Vehicles"},
							   {"10", "Music"},
							   {"15", "Pets & Animals"},
							   {"17", "Sports"},
							   {"19", "Travel & Events"},
							   {"20", "Gaming"},
							   {"22", "People & Blogs"},
							   {"23", "Comedy"},
							   {"24", "Entertainment"},
							   {"25", "News & Politics"},
							   {"26", "Howto & Style"},
							   {"27", "Education"},
							   {"28", "Science & Technology"},
							   {"29", "Nonprofits & Activism"}};
	EXPECT_EQ(platform->getCategoryList(), expected);
}

TEST_F(YoutubeSchedulesTest, CategoriesThatGiveNothingAnswerFalseAndAreAskedAgain)
{
	struct Case {
		const char *name;
		std::optional<Fault> fault;
		const char *log;
		size_t alerts;
	};
	const Case cases[] = {
		{"none assignable", std::nullopt,
		 "VTOPlatformYoutube::dealCategoriesSucceed failed, item count is zero", 0},
		{"not json", Fault{0, {}, {}, true},
		 "VTOPlatformYoutube::dealCategoriesSucceed failed, doc is not object", 1},
		{"failed", Fault{500}, nullptr, 1},
	};
	youtube.setCategories(QJsonArray{
		QJsonObject{{"id", "18"}, {"snippet", QJsonObject{{"title", "Short Movies"}, {"assignable", false}}}},
		QJsonObject{{"id", "21"},
			    {"snippet", QJsonObject{{"title", "Videoblogging"}, {"assignable", false}}}}});
	int asked = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		if (c.fault)
			youtube.fail("GET /videoCategories", *c.fault);
		EXPECT_EQ(categoryList(), std::optional<bool>(false));
		EXPECT_EQ(requestsOf("GET /videoCategories").size(), ++asked);
		EXPECT_TRUE(platform->getCategoryList().empty());
		if (c.log) {
			EXPECT_TRUE(logged(c.log));
		}
		EXPECT_EQ(shownAlerts.size(), c.alerts);
	}
}

TEST_F(YoutubeSchedulesTest, CategoryIdAsksForTheListedIdsMaskedAndFillsTheirRecords)
{
	const QString a = addAt("A", now + 600);
	const QString b = addAt("B", now + 1200);
	youtube.patchVideo(a, {{"snippet", QJsonObject{{"categoryId", "27"},
						       {"tags", QJsonArray{"math", "live"}},
						       {"defaultLanguage", "ko"}}},
			       {"status", QJsonObject{{"license", "youtube"}, {"publicStatsViewable", true}}}});
	youtube.patchVideo(b, {{"snippet", QJsonObject{{"categoryId", "10"}}}});
	ASSERT_EQ(scheduleList(), std::optional<bool>(true));
	std::vector<VTOYoutubeLiveinfoData> list = platform->getYoutubeScheduleList();
	VTOYoutubeLiveinfoData unsaved;
	unsaved.title = "Not on YouTube";
	unsaved.isNormalLive = false;
	unsaved.categoryID = "1";
	list.insert(list.begin() + 1, unsaved);
	platform->setScheduleListForTesting(list);

	ASSERT_EQ(categoryId({}), std::optional<bool>(true));
	const QList<SeenRequest> asked = requestsOf("GET /videos");
	ASSERT_EQ(asked.size(), 1);
	EXPECT_EQ(asked[0].param("id"), a + "," + b);
	EXPECT_EQ(asked[0].param("part"), "snippet,status");
	EXPECT_TRUE(logged("VTOPlatformYoutube::requestCategoryID succeed"));

	const VTOYoutubeLiveinfoData *first = find_record(platform->getYoutubeScheduleList(), a);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->categoryID, "27");
	EXPECT_EQ(first->videoSnippetJson,
		  (QJsonObject{{"tags", QJsonArray{"math", "live"}}, {"defaultLanguage", "ko"}}));
	// What the update sends back: the status without what the platform sets itself.
	const QJsonObject videoStatus = youtube.video(a)["status"].toObject();
	QJsonObject expectedStatus = videoStatus;
	for (const char *key : {"uploadStatus", "privacyStatus", "madeForKids", "selfDeclaredMadeForKids"}) {
		EXPECT_TRUE(expectedStatus.contains(key)) << key;
		expectedStatus.remove(key);
	}
	EXPECT_EQ(first->videoStatusJson, expectedStatus);
	EXPECT_TRUE(first->videoStatusJson.contains("license"));
	const VTOYoutubeLiveinfoData *second = find_record(platform->getYoutubeScheduleList(), b);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->categoryID, "10");
	EXPECT_EQ(second->videoSnippetJson, (QJsonObject{{"tags", QJsonArray{}}}));
	EXPECT_EQ(platform->getYoutubeScheduleList()[1].title, "Not on YouTube");
	EXPECT_EQ(platform->getYoutubeScheduleList()[1].categoryID, "1");

	// One id changes only its own record.
	youtube.patchVideo(a, {{"snippet", QJsonObject{{"categoryId", "28"}}}});
	youtube.patchVideo(b, {{"snippet", QJsonObject{{"categoryId", "28"}}}});
	ASSERT_EQ(categoryId(b), std::optional<bool>(true));
	EXPECT_EQ(find_record(platform->getYoutubeScheduleList(), a)->categoryID, "27");
	EXPECT_EQ(find_record(platform->getYoutubeScheduleList(), b)->categoryID, "28");

	// No item: false, the records as they were.
	youtube.removeBroadcast(a);
	EXPECT_EQ(categoryId(a), std::optional<bool>(false));
	EXPECT_TRUE(logged("VTOPlatformYoutube::dealCategoriesRequestDatas failed, item count is zero"));
	EXPECT_EQ(find_record(platform->getYoutubeScheduleList(), a)->categoryID, "27");
	EXPECT_TRUE(shownAlerts.empty());

	const std::vector<std::string> found = vto::test::secretsInJournals(
		{{"broadcast id a", a.toStdString()}, {"broadcast id b", b.toStdString()}});
	EXPECT_TRUE(found.empty()) << found.front();
}

// ---- The selected broadcast ------------------------------------------------------------

TEST_F(YoutubeSchedulesTest, TheSelectedBroadcastLeavingPrivateIsToldOnce)
{
	struct Case {
		const char *before;
		const char *after;
		int told;
	};
	const Case cases[] = {
		{"private", "public", 1},
		{"private", "unlisted", 1},
		{"public", "unlisted", 0},
		{"private", "private", 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
		const QString id = addAt(QStringLiteral("Privacy %1 %2").arg(c.before, c.after), now + 600, {},
					 {{"status", QJsonObject{{"privacyStatus", c.before}}}});
		youtube.patchVideo(id, {{"snippet", QJsonObject{{"categoryId", "24"}}}});
		ASSERT_TRUE(select(id));
		int told = 0;
		const QMetaObject::Connection connection = QObject::connect(
			platform, &VTOPlatformYoutube::privateChangedToOther, platform, [&told] { ++told; });
		youtube.patchBroadcast(id, {{"status", QJsonObject{{"privacyStatus", c.after}}},
					    {"snippet", QJsonObject{{"title", "Renamed on YouTube"}}}});

		EXPECT_EQ(currentSelectData(), std::optional<bool>(true));
		QObject::disconnect(connection);
		EXPECT_EQ(told, c.told);
		const VTOYoutubeLiveinfoData &selected = platform->getSelectData();
		EXPECT_EQ(selected.id, id);
		EXPECT_EQ(selected.privacyStatus, c.after);
		EXPECT_EQ(selected.title, "Renamed on YouTube");
		EXPECT_EQ(selected.categoryID, "24");
		EXPECT_FALSE(selected.isNormalLive);
		EXPECT_EQ(find_record(platform->getYoutubeScheduleList(), id)->categoryID, "24");
		EXPECT_EQ(store->getChannelInfo(k_uuid).value(g_broadcastID).toString(), id);
	}
	EXPECT_TRUE(shownAlerts.empty());
}

TEST_F(YoutubeSchedulesTest, ASelectedBroadcastDeletedOnYoutubeFallsBackToTheNewBroadcastEntry)
{
	const QString id = addAt("Deleted soon", now + 600);
	ASSERT_TRUE(select(id));
	ASSERT_EQ(store->getChannelInfo(k_uuid).value(g_broadcastID).toString(), id);
	youtube.removeBroadcast(id);

	EXPECT_EQ(currentSelectData(), std::optional<bool>(false));
	EXPECT_TRUE(logged("VTOPlatformYoutube::dealCurrentSelectDataSucceed failed, current selete schedule is maybe "
			   "deleted"));
	const VTOYoutubeLiveinfoData &selected = platform->getSelectData();
	EXPECT_TRUE(selected.isNormalLive);
	EXPECT_TRUE(selected.id.isEmpty());
	EXPECT_FALSE(selected.title.isEmpty());
	EXPECT_TRUE(platform->getTempSelectID().isEmpty());
	EXPECT_FALSE(platform->isRehearsal());
	EXPECT_TRUE(store->getChannelInfo(k_uuid).value(g_broadcastID).toString().isEmpty());
	EXPECT_TRUE(shownAlerts.empty());
	// No video was asked for a broadcast that is gone.
	EXPECT_TRUE(requestsOf("GET /videos").isEmpty());
}

TEST_F(YoutubeSchedulesTest, TheRefreshedSelectionReplacesItsOlderCopyInTheList)
{
	const QString moved = addAt("Moved", now + 600);
	addAt("Fixed", now + 1200);
	ASSERT_TRUE(select(moved));
	// Moved on YouTube's site to after the other one.
	youtube.patchBroadcast(moved, {{"snippet", QJsonObject{{"scheduledStartTime", iso(now + 1800)}}}});
	ASSERT_EQ(currentSelectData(), std::optional<bool>(true));
	platform->mergeSelectDataToScheduleList();
	EXPECT_EQ(titles_of(platform->getYoutubeScheduleList()), (QStringList{"Fixed", "Moved"}));
	EXPECT_EQ(find_record(platform->getYoutubeScheduleList(), moved)->timeStamp, now + 1800);

	// The new-broadcast entry is never merged in.
	platform->setSelectData(platform->getNormalData());
	platform->mergeSelectDataToScheduleList();
	EXPECT_EQ(platform->getYoutubeScheduleList().size(), 2u);
}

// ---- The dialog's choices ----------------------------------------------------------------

TEST_F(YoutubeSchedulesTest, ChoicesEqualToTheEditedRecordAreNoChange)
{
	ASSERT_EQ(categoryList(), std::optional<bool>(true));
	const QString scheduled = addAt("Scheduled", now + 600, {{"description", "Told"}},
					{{"status", QJsonObject{{"privacyStatus", "unlisted"}, {"madeForKids", true}}},
					 {"contentDetails", QJsonObject{{"latencyPreference", "low"}}}});
	youtube.patchVideo(scheduled, {{"snippet", QJsonObject{{"categoryId", "20"}}}});
	// The dialog opening on the new-broadcast entry makes it.
	platform->initTempData();
	const VTOYoutubeLiveinfoData normal = platform->getNormalData();
	ASSERT_FALSE(normal.title.isEmpty());

	const auto indexOf = [this](const QString &id) {
		const VTOPlatformYoutube::CategoryList &list = platform->getCategoryList();
		for (size_t i = 0; i < list.size(); ++i)
			if (list[i].first == id)
				return int(i);
		return -1;
	};
	using Latency = VTOYoutubeLiveinfoData::Latency;
	struct Case {
		const char *name;
		bool editScheduled; // else the new-broadcast entry
		QString title;      // empty: the edited record's
		int category;
		int privacy;
		bool kids;
		bool notKids;
		Latency latency;
		bool modified;
	};
	const int people = indexOf("22");
	const int gaming = indexOf("20");
	const Case cases[] = {
		{"privacy -1", false, "Changed", people, -1, false, false, Latency::Normal, false},
		{"privacy past the keys", false, "Changed", people, 3, false, false, Latency::Normal, false},
		{"category past the list", false, "Changed", 99, 0, false, false, Latency::Normal, false},
		{"all equal, no kids answer", false, {}, people, 0, false, false, Latency::Normal, false},
		{"not for kids newly chosen", false, {}, people, 0, false, true, Latency::Normal, true},
		{"for kids newly chosen", false, {}, people, 0, true, false, Latency::Normal, true},
		{"title", false, "Changed", people, 0, false, false, Latency::Normal, true},
		{"privacy", false, {}, people, 1, false, false, Latency::Normal, true},
		{"category", false, {}, gaming, 0, false, false, Latency::Normal, true},
		{"latency", false, {}, people, 0, false, false, Latency::UltraLow, true},
		{"scheduled all equal", true, {}, gaming, 1, true, false, Latency::Low, false},
		{"scheduled kids answer changed", true, {}, gaming, 1, false, true, Latency::Low, true},
	};
	ASSERT_GE(people, 0);
	ASSERT_GE(gaming, 0);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.editScheduled) {
			ASSERT_TRUE(select(scheduled));
			ASSERT_EQ(categoryId(scheduled), std::optional<bool>(true));
		} else {
			platform->setSelectData(normal);
		}
		const VTOYoutubeLiveinfoData edited = platform->getTempSelectData();
		ASSERT_EQ(edited.isNormalLive, !c.editScheduled);
		VTOYoutubeLiveinfoData ui;
		ui.title = c.title.isEmpty() ? edited.title : c.title;
		ui.description = edited.description;
		ui.latency = c.latency;
		ui.id = "untouched";
		EXPECT_EQ(platform->isModifiedWithNewData(c.category, c.privacy, c.kids, c.notKids, ui), c.modified);
		if (!c.modified) {
			EXPECT_EQ(ui.id, "untouched");
			continue;
		}
		// The edited record with the choices merged in.
		EXPECT_EQ(ui.id, edited.id);
		EXPECT_EQ(ui.title, c.title.isEmpty() ? edited.title : c.title);
		EXPECT_EQ(ui.categoryID, platform->getCategoryList()[size_t(c.category)].first);
		EXPECT_EQ(ui.privacyStatus, (QStringList{"Public", "Unlisted", "Private"}[c.privacy]));
		EXPECT_EQ(ui.latency, c.latency);
		EXPECT_TRUE(ui.isKidsChoiceMade);
		EXPECT_EQ(ui.isForKids, c.kids);
		EXPECT_EQ(ui.isNormalLive, !c.editScheduled);
	}
}

} // namespace
} // namespace youtube_schedules_test
