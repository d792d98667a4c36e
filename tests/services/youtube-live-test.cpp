// Going live on YouTube for real: the main window, the channel store and the
// platform core on the engine, the local back end, the fake YouTube and its
// nginx ingest. The dialog's OK creates the broadcast and its stream on the
// fake, and the stream reaches the ingest under the key the fake gave.

#include "journal-records.hpp"
#include "youtube-engine-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <velto-backend/backend.h>

#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeYoutube;
using vto::services::Ingest;
using vto::services::PlatformTestDriver;
using vto::services::SeenRequest;
using vto::services::YoutubeChannel;
using Ints = std::vector<int>;

namespace outputs_test {
namespace {

const YoutubeChannel k_channel{"UCvelto-tester", "ya29.first-access-token", "1//refresh-token-of-tester"};
constexpr const char *k_uuid = "{youtube-tester}";

class YoutubeLiveTest : public YoutubeEngineTest {
protected:
	YoutubeLiveTest() : YoutubeEngineTest(k_channel) {}

	// The log records that hold one of the secrets, each shown in its place.
	static std::string linesHolding(const std::vector<vto::test::NamedSecret> &secrets)
	{
		std::string text;
		for (const vto::test::Record &record : vto::test::journalRecords()) {
			std::string line = record.dump();
			bool holds = false;
			for (const vto::test::NamedSecret &secret : secrets)
				for (size_t at = line.find(secret.value); at != std::string::npos;
				     at = line.find(secret.value, at)) {
					line.replace(at, secret.value.size(), "<" + secret.name + ">");
					holds = true;
				}
			if (holds)
				text += line + "\n";
		}
		return text;
	}
};

TEST_F(YoutubeLiveTest, OkCreatesTheBroadcastOnYoutubeAndStreamsToItsIngest)
{
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel, "Tester"));
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	const QDateTime before = QDateTime::currentDateTimeUtc();
	ASSERT_TRUE(driver->goLive()) << why();
	const QDateTime after = QDateTime::currentDateTimeUtc();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(driver->dialogsShown(), 1);
	EXPECT_EQ(driver->pressed(), std::vector<QString>{"okButton"});

	// The token was fresh: the dialog's categories, then the four requests
	// of a new broadcast, in order, each with the channel's bearer.
	ASSERT_EQ(youtube.routes(), (QStringList{"GET /videoCategories", "POST /liveBroadcasts", "POST /liveStreams",
						 "POST /liveBroadcasts/bind", "PUT /videos"}))
		<< why();
	const QList<SeenRequest> seen = youtube.requests();
	for (const SeenRequest &request : seen) {
		EXPECT_EQ(request.headers.value("authorization"), "Bearer " + k_channel.accessToken.toUtf8())
			<< request.route.toStdString();
		EXPECT_EQ(request.channelId, k_channel.id) << request.route.toStdString();
		EXPECT_FALSE(request.query.hasQueryItem("key")) << "no API key is configured";
		EXPECT_EQ(request.status, 200) << request.route.toStdString() << " " << request.body.toStdString();
	}
	EXPECT_TRUE(youtube.violations().isEmpty()) << youtube.violations().join("; ").toStdString();

	const QJsonObject insert = seen[1].json;
	EXPECT_EQ(seen[1].param("part"), "snippet,status,contentDetails");
	EXPECT_EQ(insert["status"]["privacyStatus"].toString(), "public");
	EXPECT_EQ(insert["status"]["selfDeclaredMadeForKids"], QJsonValue(false));
	const QString startText = insert["snippet"]["scheduledStartTime"].toString();
	EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)").match(startText).hasMatch())
		<< startText.toStdString();
	const QDateTime start = QDateTime::fromString(startText, Qt::ISODate);
	// Whole seconds: the text drops the fraction.
	EXPECT_GE(start.toSecsSinceEpoch(), before.addSecs(20).toSecsSinceEpoch() - 1) << startText.toStdString();
	EXPECT_LE(start.toSecsSinceEpoch(), after.addSecs(20).toSecsSinceEpoch()) << startText.toStdString();
	const QJsonObject details = insert["contentDetails"].toObject();
	EXPECT_EQ(details["enableAutoStart"], QJsonValue(true));
	EXPECT_EQ(details["enableAutoStop"], QJsonValue(true));
	EXPECT_EQ(details["latencyPreference"].toString(), "normal");
	EXPECT_EQ(details["monitorStream"]["enableMonitorStream"], QJsonValue(false));
	const QString title = insert["snippet"]["title"].toString();
	EXPECT_FALSE(title.isEmpty());

	const QJsonObject streamBody = seen[2].json;
	EXPECT_TRUE(QRegularExpression(R"(^\{[0-9a-f-]{36}\}$)")
			    .match(streamBody["snippet"]["title"].toString())
			    .hasMatch())
		<< streamBody["snippet"]["title"].toString().toStdString();
	EXPECT_EQ(streamBody["cdn"].toObject(),
		  (QJsonObject{{"frameRate", "variable"}, {"ingestionType", "rtmp"}, {"resolution", "variable"}}));
	EXPECT_EQ(streamBody["contentDetails"].toObject(), (QJsonObject{{"isReusable", false}}));

	ASSERT_EQ(youtube.broadcastIds().size(), 1);
	const QString broadcastId = youtube.broadcastIds().first();
	const QJsonObject broadcast = youtube.broadcast(broadcastId);
	const QString streamId = broadcast["contentDetails"]["boundStreamId"].toString();
	EXPECT_EQ(seen[3].param("id"), broadcastId);
	EXPECT_EQ(seen[3].param("streamId"), streamId);
	const QJsonObject stream = youtube.stream(streamId);
	ASSERT_FALSE(stream.isEmpty());

	const QJsonObject video = seen[4].json;
	EXPECT_EQ(video["id"].toString(), broadcastId);
	EXPECT_EQ(video["snippet"]["categoryId"].toString(), "22");
	EXPECT_EQ(video["snippet"]["title"].toString(), title);
	EXPECT_EQ(video["snippet"]["description"].toString(), "This stream is created with #VeltoCast");
	EXPECT_EQ(video["status"]["privacyStatus"].toString(), "public");
	EXPECT_EQ(video["status"]["embeddable"], QJsonValue(true));
	EXPECT_EQ(video["status"]["selfDeclaredMadeForKids"], QJsonValue(false));

	// Address and key reach the platform base and, from there, the stream.
	const QString key = stream["cdn"]["ingestionInfo"]["streamName"].toString();
	VTOPlatformYoutube *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	EXPECT_EQ(QString::fromStdString(platform->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(platform->streamKey), key);
	EXPECT_EQ(platform->getSelectID(), broadcastId);
	EXPECT_EQ(store->getChannelInfo(k_uuid).value(g_broadcastID).toString(), broadcastId);
	ASSERT_TRUE(vto::test::waitUntil([&] { return youtube.publishedKeys() == QStringList{key}; }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	ASSERT_TRUE(streamsToTheIngest(key));
	EXPECT_EQ(youtube.stream(streamId)["status"]["streamStatus"].toString(), "active");

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_TRUE(recordedH264(QSize(kCx, kCy)));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	const std::vector<vto::test::NamedSecret> secrets = {{"access token", k_channel.accessToken.toStdString()},
							     {"refresh token", k_channel.refreshToken.toStdString()},
							     {"client secret", youtube.clientSecret().toStdString()},
							     {"stream key", key.toStdString()},
							     {"stream id", streamId.toStdString()},
							     {"broadcast id", broadcastId.toStdString()}};
	EXPECT_TRUE(noSecretLogged(secrets)) << linesHolding(secrets);
}

// Two YouTube channels of two accounts: whichever goes live makes its
// broadcast and stream on its own account with its own bearer, streams
// under its own key, and its end completes only its own broadcast.
TEST_F(YoutubeLiveTest, EachOfTwoYoutubeChannelsGoesLiveAndEndsOnItsOwnAccount)
{
	const YoutubeChannel second{"UCsecond-tester", "ya29.second-access-token", "1//refresh-token-of-second"};
	constexpr const char *k_second_uuid = "{youtube-second}";
	youtube.addChannel(second);
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel, "Tester"));
	ASSERT_TRUE(driver->seedYoutubeChannel(k_second_uuid, second, "Second"));
	auto *first = qobject_cast<VTOPlatformYoutube *>(api->getExistedPlatformById(k_uuid));
	auto *other = qobject_cast<VTOPlatformYoutube *>(api->getExistedPlatformById(k_second_uuid));
	ASSERT_TRUE(first && other && first != other);
	ASSERT_EQ(api->getPlatformYoutube(), first);
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	// What each request since `from` that made or changed something on
	// YouTube was asked with: route and the channel whose bearer it carried.
	// (Reading lists goes on for every channel: the schedules are refreshed
	// for each account with its own bearer.)
	const auto changesAsked = [this](qsizetype from) {
		QStringList list;
		const QList<SeenRequest> all = youtube.requests();
		for (qsizetype i = from; i < all.size(); ++i) {
			// A bearer of no account, or another account's resource, is refused so.
			EXPECT_NE(all[i].status, 401) << all[i].route.toStdString();
			EXPECT_NE(all[i].status, 404) << all[i].route.toStdString();
			if (!all[i].route.startsWith("GET "))
				list << all[i].route + " " + all[i].channelId;
		}
		return list;
	};
	// The end sends its transition to complete and goes on without its
	// answer (the stream's end may complete the broadcast first): what a
	// live's end sent is only known once that request was seen.
	const auto endSeen = [this](qsizetype from) {
		return vto::test::waitUntil(
			[&] {
				const QList<SeenRequest> all = youtube.requests();
				for (qsizetype i = from; i < all.size(); ++i)
					if (all[i].route == "POST /liveBroadcasts/transition" &&
					    all[i].param("broadcastStatus") == "complete")
						return true;
				return false;
			},
			10s);
	};
	const auto onlyBy = [](const QStringList &asked, const QString &channelId) {
		for (const QString &request : asked)
			if (!request.endsWith(" " + channelId))
				return false;
		return !asked.isEmpty();
	};

	api->onInactive(k_uuid);
	ASSERT_TRUE(driver->goLive()) << why();
	ASSERT_EQ(youtube.broadcastIds().size(), 1);
	const QString secondBroadcast = youtube.broadcastIds().first();
	const QString secondKey = youtube.stream(youtube.broadcast(secondBroadcast)["contentDetails"]["boundStreamId"]
							 .toString())["cdn"]["ingestionInfo"]["streamName"]
					  .toString();
	EXPECT_EQ(QString::fromStdString(other->streamKey), secondKey);
	EXPECT_EQ(first->streamKey, "");
	ASSERT_TRUE(vto::test::waitUntil([&] { return youtube.publishedKeys() == QStringList{secondKey}; }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	EXPECT_EQ(store->getChannelInfo(k_second_uuid).value(g_broadcastID).toString(), secondBroadcast);
	EXPECT_NE(store->getChannelInfo(k_uuid).value(g_broadcastID).toString(), secondBroadcast);
	// Its end answered late, as on a busy machine: the next live's requests
	// must not be mistaken for this end's.
	youtube.fail("POST /liveBroadcasts/transition", vto::services::Fault{.delayMs = 500});
	ASSERT_TRUE(driver->endLive()) << why();
	ASSERT_TRUE(endSeen(0)) << changesAsked(0).join("\n").toStdString();
	EXPECT_TRUE(onlyBy(changesAsked(0), second.id)) << changesAsked(0).join("\n").toStdString();
	EXPECT_EQ(youtube.broadcast(secondBroadcast)["status"]["lifeCycleStatus"].toString(), "complete");

	// Then the first alone.
	api->onInactive(k_second_uuid);
	api->onActive(k_uuid);
	const qsizetype beforeFirst = youtube.requests().size();
	ASSERT_TRUE(driver->goLive()) << why();
	ASSERT_EQ(youtube.broadcastIds().size(), 2);
	QString firstBroadcast = youtube.broadcastIds().first();
	if (firstBroadcast == secondBroadcast)
		firstBroadcast = youtube.broadcastIds().last();
	const QString firstKey = youtube.stream(youtube.broadcast(firstBroadcast)["contentDetails"]["boundStreamId"]
							.toString())["cdn"]["ingestionInfo"]["streamName"]
					 .toString();
	ASSERT_NE(firstKey, secondKey);
	EXPECT_EQ(QString::fromStdString(first->streamKey), firstKey);
	ASSERT_TRUE(vto::test::waitUntil([&] { return youtube.publishedKeys().contains(firstKey); }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	ASSERT_TRUE(driver->endLive()) << why();
	ASSERT_TRUE(endSeen(beforeFirst)) << changesAsked(beforeFirst).join("\n").toStdString();
	EXPECT_TRUE(onlyBy(changesAsked(beforeFirst), k_channel.id))
		<< changesAsked(beforeFirst).join("\n").toStdString();
	EXPECT_EQ(youtube.broadcast(firstBroadcast)["status"]["lifeCycleStatus"].toString(), "complete");
	EXPECT_TRUE(alerts.isEmpty()) << why();
}

// Cancel, or the channel removed while its dialog runs (which closes the
// dialog): the prepare answers false, nothing reaches YouTube, no stream starts.
TEST_F(YoutubeLiveTest, ADialogEndedWithoutOkGivesTheLiveUpAndSendsNothing)
{
	struct Case {
		const char *name;
		QString uuid;
		PlatformTestDriver::Press press;
		bool removeChannel;
		std::vector<QString> pressed;
	};
	const Case cases[] = {
		{"cancel", "{youtube-cancelled}", PlatformTestDriver::Press::Cancel, false, {"cancelButton"}},
		{"channel removed", "{youtube-removed}", PlatformTestDriver::Press::Nothing, true, {}},
	};
	int liveEnded = 0;
	QObject::connect(api, &VTOPlatformApi::liveEnded, window.get(), [&](bool, bool) { ++liveEnded; });
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(driver->seedYoutubeChannel(c.uuid, k_channel));
		const int shownBefore = driver->dialogsShown();
		const size_t pressedBefore = driver->pressed().size();
		const int endedBefore = liveEnded;
		QPointer<VTOLiveInfoBase> seenDialog;
		driver->answerDialogs(c.press, [&](VTOLiveInfoBase *dialog) {
			seenDialog = dialog;
			if (c.removeChannel)
				store->removeChannelInfo(c.uuid);
		});
		EXPECT_FALSE(driver->goLive()) << why();
		EXPECT_EQ(driver->dialogsShown(), shownBefore + 1);
		const std::vector<QString> pressed = driver->pressed();
		EXPECT_EQ(std::vector<QString>(pressed.begin() + pressedBefore, pressed.end()), c.pressed);
		EXPECT_FALSE(seenDialog) << "the dialog lived on the prepare's stack and is gone";
		EXPECT_EQ(driver->takeStatuses(), (Ints{1, 0}));
		EXPECT_TRUE(vto::test::waitUntil([&] { return liveEnded == endedBefore + 1; }, 5s));
		// The platform core's guide-page refresh (after a channel change) may
		// read the upcoming broadcasts meanwhile, and the dialog reads the
		// categories as it opens; nothing of the live goes.
		QStringList sent;
		for (const SeenRequest &request : youtube.requests())
			if ((request.route != "GET /liveBroadcasts" ||
			     request.param("broadcastStatus") != "upcoming") &&
			    request.route != "GET /videoCategories")
				sent << request.route;
		EXPECT_TRUE(sent.isEmpty()) << sent.join(", ").toStdString();
		EXPECT_FALSE(window->StreamingActive());
		EXPECT_TRUE(ingest->published().isEmpty()) << ingest->published().join(",").toStdString();
		store->removeChannelInfo(c.uuid);
		ASSERT_TRUE(vto::test::waitUntil([&] { return !store->isChannelInfoExists(c.uuid); }, 5s));
	}
	EXPECT_TRUE(alerts.isEmpty()) << why();
}

} // namespace
} // namespace outputs_test
