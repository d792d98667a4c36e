// The YouTube platform's lists against the fake YouTube over real HTTP: the
// upcoming broadcasts the dialog offers (which ones, in which order, which
// reply counts) and the guide page's maps through the platform core.

#include "fake-youtube.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"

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

QString iso(qint64 secs)
{
	return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
}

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

class YoutubeSchedulesTest : public live_test::LiveTest {
protected:
	void SetUp() override
	{
		live_test::LiveTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_TRUE(youtube.start());
		youtube.addChannel(k_channel);
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(youtube.writeSettings(settingsPath));
		vto::settings::useFile(settingsPath);
		// YouTube's own platform class, not the fixture's fakes.
		api->setPlatformFactory({});
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			shownAlerts.push_back(request);
			return 0x00000400;
		});
		now = QDateTime::currentSecsSinceEpoch();
		vto::clock::setNowForTesting([this] { return now; });

		const QVariantMap record{{g_channelUUID, k_uuid},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("YouTube")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("YouTube")},
					 {g_channelStatus, Valid},
					 {g_channelUserStatus, Enabled},
					 {g_subChannelId, k_channel.id},
					 {g_nickName, QStringLiteral("Tester")},
					 {g_channelToken, k_channel.accessToken},
					 {g_refreshToken, k_channel.refreshToken},
					 {g_createTime, QDateTime::currentDateTime()},
					 {g_expires_in, 3600}};
		// Added quietly: a channel's arrival would start a guide-page refresh of its own.
		store->addChannelInfo(record, false);
		ASSERT_TRUE(vto::test::waitUntil([this] { return store->isChannelInfoExists(k_uuid); }, 5s));
		api->onActive(k_uuid);
		platform = qobject_cast<VTOPlatformYoutube *>(api->getExistedPlatformById(k_uuid));
		ASSERT_NE(platform, nullptr);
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
		live_test::LiveTest::TearDown();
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

	FakeYoutube youtube;
	VTOPlatformYoutube *platform = nullptr;
	std::vector<vto::alerts::AlertRequest> shownAlerts;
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
	addAt("No stream bound", now + 3 * hour, {}, {{"contentDetails", QJsonObject{{"boundStreamId", QJsonValue()}}}});
	addAt("In one hour", now + hour);
	// No start time: the publishing time stands in.
	const QString published =
		addAt("Published two hours ago", 0, {{"scheduledStartTime", QJsonValue()}, {"publishedAt", iso(now - 2 * hour)}});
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
	const QString bare =
		addAt("Bare", now + 1200, {{"thumbnails", QJsonValue()}},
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
	const QByteArray stale = QJsonDocument(QJsonObject{{"items", QJsonArray{QJsonObject{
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

} // namespace
} // namespace youtube_schedules_test
