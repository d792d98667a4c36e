// What the platform core makes of the back end's MQTT messages during a
// live of fake platforms, published through a private mosquitto.

#include "mqtt-handling-fixture.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "main/platform-viewer-count.hpp"

#include "../../plugins/plugin-modules.h"

#include <harness/frames.h>
#include <libobs-vto/private-data.h>
#include <velto-backend/backend.h>

#include <QFile>
#include <QImage>

#include <QJsonArray>

#include <algorithm>

namespace live_test {
namespace {

TEST_F(MqttHandlingTest, StatPayloadsSetTheCountersOfActiveServicesAndARepeatCountsOnce)
{
	addChannel("{y}", "Tube", 1, 0, QStringLiteral("YouTube"));
	addChannel("{f}", "Book", 2, 0, QStringLiteral("Facebook"));
	addChannel("{t}", "Torvu", 3, 0, QStringLiteral("TORVU TV"));
	goLive();
	ASSERT_TRUE(api->isRelayLive());
	// The payload covers several rules at once: Facebook's likes and loves are summed, 2 + 3 = 5,
	// a viewer count of 12.7 is cut to 12, and the Twitch entry belongs to no channel of this
	// live.
	const QByteArray stat =
		R"({"youtube":{"likeCount":5,"viewCount":120},"facebook":{"viewCount":9,"commentCount":4,)"
		R"("likeCount":2,"loveCount":3},"torvuTv":{"viewCount":12.7},"twitch":{"viewCount":99}})";
	publish("stat", stat);
	const auto value = [this](const char *uuid, const QString &key) {
		return store->getChannelInfo(QString::fromUtf8(uuid)).value(key);
	};
	EXPECT_EQ(value("{y}", g_viewers).toLongLong(), 120);
	EXPECT_EQ(value("{y}", g_likes).toLongLong(), 5);
	EXPECT_EQ(value("{f}", g_viewers).toLongLong(), 9);
	EXPECT_EQ(value("{f}", g_likes).toLongLong(), 5) << "the reactions add up";
	EXPECT_EQ(value("{f}", g_comments).toLongLong(), 4);
	// This service's count is kept as text, so it is compared as a string and not as a number.
	EXPECT_EQ(value("{t}", g_viewers), QVariant(QStringLiteral("12")));

	// The same payload again changes nothing; a new one does.
	store->setChannelInfoValue(QStringLiteral("{y}"), g_viewers, QStringLiteral("kept"));
	publish("stat", stat);
	// The marker is no number a payload could produce. Had the repeat been handled, 120 would have
	// overwritten it.
	EXPECT_EQ(value("{y}", g_viewers), QVariant(QStringLiteral("kept")));
	publish("stat", R"({"youtube":{"likeCount":6,"viewCount":121}})");
	EXPECT_EQ(value("{y}", g_viewers).toLongLong(), 121);

	// A hook that answers false keeps the counters.
	platform("{y}")->handles = 0;
	// The payload is new, so it is not dropped as a repeat. The viewers stay at 121 because the
	// hook answered false.
	publish("stat", R"({"youtube":{"likeCount":7,"viewCount":122}})");
	EXPECT_EQ(value("{y}", g_viewers).toLongLong(), 121);
}

TEST_F(MqttHandlingTest, AStatusOrderSentBeforeTheLiveIsLivingIsActedOnWhenSentAgainWhileLiving)
{
	// With a start of -1 the second platform does not report that it has started, so the live
	// waits at LiveStarted until the case makes the callback itself.
	scripts["Second"].start = -1;
	addChannel("{a}", "First", 1);
	addChannel("{b}", "Second", 2);
	goLive(VTOPlatformApi::LiveStarted);
	const QByteArray order = R"({"statusType":"STAT_FINISHED_BY_NO_HEARTBEAT"})";
	// The message does reach the core, as publish waits for that, but the core must not remember
	// it as handled. If it did, the same order sent again while living would be dropped.
	publish("status", order);
	EXPECT_TRUE(toasts.empty()) << "not living yet";

	// Delivers the outstanding start, and the live moves on to Living.
	platform("{b}")->liveStartedCallback(true);
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	publish("status", order);
	ASSERT_EQ(toasts.size(), 1u) << "the order repeated while living counts";
	EXPECT_EQ(toasts.front().message, lookup_text("MQTT.FnishedByNoHeartbeat"));
	publish("status", order);
	EXPECT_EQ(toasts.size(), 1u) << "a repeat of an order acted on is ignored";
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living) << "the live goes on";

	// The next live forgets this one's payloads.
	endLive();
	// Without the script the second platform starts by itself, so this live reaches Living. It
	// runs under the next sequence number, so the same bytes go to a different topic.
	scripts.clear();
	goLive(VTOPlatformApi::Living, k_seq + 1);
	publish("status", order, k_seq + 1);
	EXPECT_EQ(toasts.size(), 2u) << "the same order in a new live counts";
}

TEST_F(MqttHandlingTest, AFinishNoticeMakesTheNextBroadcastEndIgnoredAndTheOneAfterAsks)
{
	addChannel("{y}", "Tube", 1, 0, QStringLiteral("YouTube"));
	addChannel("{a}", "First", 2);
	goLive();
	// The status lists name a channel by this number. It has to match the simulcastSeq in the
	// payload for the order to find its platform.
	platform("{y}")->simulcastSeq = 501;
	LogLines log;
	// The notice with no minutes left marks the service as finishing. The next end request for it
	// uses up that mark and is ignored, and the one after is treated as a normal request.
	publish("status",
		R"({"statusType":"NOTICE_LONG_BROADCAST","notice":{"leftMinutes":0,"livePlatform":"YOUTUBE"}})");
	publish("status", statusList("REQUEST_BROADCAST_END", 501, "END_BROADCAST", R"(,"reason":{"n":1})"));
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(log.count("mqtt ignore REQUEST_BROADCAST_END message, livePlatform is YouTube"), 1u);

	// Continue: the live goes on.
	answer = int(QDialogButtonBox::Yes);
	// The changing number in the reason makes each request a new payload. Otherwise the second and
	// third would be dropped as repeats before any question was asked.
	publish("status", statusList("REQUEST_BROADCAST_END", 501, "END_BROADCAST", R"(,"reason":{"n":2})"));
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts.front(), lookup_text("MQTT.Request.Broadcast.End.Content").arg("Tube", "Tube"));
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);

	// End: the live ends, its abort told.
	answer = int(QDialogButtonBox::No);
	publish("status", statusList("REQUEST_BROADCAST_END", 501, "END_BROADCAST", R"(,"reason":{"n":3})"));
	// The stop is queued and not carried out while the message is handled, so the return to Normal
	// has to be waited for.
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 5s));
	EXPECT_EQ(api->getLiveEndReason(),
		  "MQTT message live abort because YouTube receive mqtt REQUEST_BROADCAST_END message");
	EXPECT_EQ(log.count("reason json is"), 1u) << "the abort is told with the reason";
}

TEST_F(MqttHandlingTest, AnEndedBroadcastIsRecordedAtTheBackEndWithItsCode)
{
	// The live goes through a local back end, which also takes its records.
	vto::backend::Backend backend;
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("live-settings") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeLiveServiceSettings(settings, 5000));
	{
		// The broker's section is added to the file the back end wrote. The inner block closes the
		// file, which flushes it, before the settings are read from it.
		QFile file(settings);
		ASSERT_TRUE(file.open(QIODevice::Append));
		file.write(QStringLiteral("[mqtt]\nhost=127.0.0.1\nport=%1\npassword=%2\n")
				   .arg(broker.port())
				   .arg(k_password)
				   .toUtf8());
	}
	vto::settings::useFile(settings);
	// The client's stored session and the one the back end knows must be the same, "ses-1", so
	// that the back end accepts the live's requests.
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "ses-1"}, {"QUIB_CHK", "chk-1"}});
	ASSERT_TRUE(backend.signInAs("studio-user@example.com", "ses-1"));
	addChannel("{a}", "First", 1);
	addChannel("{b}", "Second", 2);
	// goLive is not used here, because it would set a sequence number of its own. This live must
	// take the number that the back end hands out.
	emit store->sigTrySetBroadcastState(LiveGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Living; }, 10s));
	const int seq = VTOPlatformVelto::instance()->liveSeq(false);
	ASSERT_GT(seq, 0) << "the back end's live";
	// The order below goes out on the status topic, so that is the subscription to wait for.
	// goLive waits for the chat topic.
	ASSERT_TRUE(broker.waitSubscribed(QStringLiteral("velto/live/%1/priv/status").arg(seq), 10s));
	platform("{a}")->simulcastSeq = 551;
	answer = int(QDialogButtonBox::No);
	publish("status", statusList("REQUEST_BROADCAST_END", 551, "END_BROADCAST"), seq);
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 10s));
	// The record is sent on its own time and others may be sent before it, so every request to
	// that path is searched for the code each time the wait polls.
	const auto recorded = [&] {
		for (const auto &r : backend.requestsTo("/veltopc/liverecord"))
			if (r.json.value("failCode").toInt() == 9018)
				return true;
		return false;
	};
	EXPECT_TRUE(vto::test::waitUntil(recorded, 10s)) << "the abort's record, with its code";
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return !backend.requestsTo(QStringLiteral("/live/%1/end").arg(seq)).isEmpty(); }, 10s))
		<< "the back end's live ended";
	// The login is a singleton and would otherwise remain signed in for the tests that follow.
	VTOLoginUserInfo::instance()->clear();
}

TEST_F(MqttHandlingTest, InDualOutputABroadcastEndWhileTheOtherOutputIsLiveEndsThatOutputUnasked)
{
	// Dual output is switched on before the channels are added and the live starts, as each
	// channel here is given its own output.
	vto_set_dual_output_on(true);
	addChannel("{h}", "Wide", 1, HorizontalOutput, QStringLiteral("YouTube"));
	addChannel("{v}", "Tall", 2, VerticalOutput);
	goLive();
	ASSERT_GT(VTOPlatformVelto::instance()->liveSeq(true), 0);
	platform("{h}")->simulcastSeq = 701;
	platform("{h}")->handles = 1;
	int stopped = -1;
	// Records which output the core asks to stop. The initial -1 shows that no stop was asked for.
	connections << QObject::connect(
		store, &VTOChannelDataAPI::toStopBroadcast, window.get(), [&](int output) { stopped = output; },
		Qt::DirectConnection);
	// The request goes out on the horizontal output's own topic, which is the output that YouTube
	// is on.
	publish("status", statusList("REQUEST_BROADCAST_END", 701, "END_BROADCAST"),
		VTOPlatformVelto::instance()->liveSeq(false));
	EXPECT_TRUE(alerts.empty()) << "no question while the other output is live";
	EXPECT_EQ(stopped, int(DualOutputHorizontal));
	// Only the stopped output loses its MQTT client. The other one must keep its client, since its
	// live goes on.
	EXPECT_FALSE(api->getMqttClient(DualOutputHorizontal));
	EXPECT_TRUE(api->getMqttClient(DualOutputVertical));
}

TEST_F(MqttHandlingTest, AServiceFinishingTheLiveAloneAsksAndAmongOthersIsDroppedAlone)
{
	addChannel("{y}", "Tube", 1, 0, QStringLiteral("YouTube"));
	goLive();
	platform("{y}")->simulcastSeq = 801;
	platform("{y}")->handles = 1;
	LogLines log;
	// With a single channel there is nothing left to carry on, so the user is asked, and No ends
	// the live.
	answer = int(QDialogButtonBox::No);
	publish("status",
		R"({"statusType":"LIVE_FINISHED_BY_PLATFORM","reason":{"simulcastSeq":801,"livePlatform":"YOUTUBE"}})");
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts.front(), lookup_text("MQTT.Live.Finished.By.Platform.Content").arg("Tube", "Tube"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 5s));
	EXPECT_EQ(api->getLiveEndReason(), "MQTT message end live because Tube receive mqtt LIVE_FINISHED_BY_PLATFORM");
	EXPECT_EQ(log.count("reason json is"), 1u) << "the abort is told with the reason";
	ASSERT_TRUE(settle());

	// A second channel changes the outcome of the same order: a toast in place of the question,
	// and the finished channel alone is set to LoginError.
	addChannel("{a}", "First", 2);
	alerts.clear();
	goLive(VTOPlatformApi::Living, k_seq + 1);
	// The platform gets a new number, and the payload carries the same one, so the order is both
	// matched and distinct from the one in the first live.
	platform("{y}")->simulcastSeq = 802;
	publish("status",
		R"({"statusType":"LIVE_FINISHED_BY_PLATFORM","reason":{"simulcastSeq":802,"livePlatform":"YOUTUBE"}})",
		k_seq + 1);
	EXPECT_TRUE(alerts.empty());
	ASSERT_EQ(toasts.size(), 1u);
	EXPECT_EQ(toasts.front().message, lookup_text("MQTT.Live.Finished.By.Platform.Simulcast.Toast").arg("Tube"));
	EXPECT_EQ(store->getChannelStatus(QStringLiteral("{y}")), LoginError);
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living) << "the others go on";
}

TEST_F(MqttHandlingTest, AnUnstableSimulcastTellsEndsOrIgnoresByItsStatus)
{
	addChannel("{y}", "Tube", 1, 0, QStringLiteral("YouTube"), QStringLiteral("Secret-Key-5150"));
	addChannel("{a}", "First", 2);
	goLive();
	HookPlatform *tube = platform("{y}");
	tube->simulcastSeq = 901;
	// The server and key form the address that the toast quotes. The key must come out as ****,
	// and the check on the toast's text makes sure that the real one is nowhere in it.
	tube->streamServer = "rtmp://127.0.0.1/live";
	tube->streamKey = "Secret-Key-5150";

	// An unstable notice whose status still says the channel is on air leads to nothing, neither a
	// toast nor a question.
	publish("status", statusList("SIMULCAST_UNSTABLE", 901, "ON_BROADCAST"));
	EXPECT_TRUE(toasts.empty());
	EXPECT_TRUE(alerts.empty());

	publish("status", statusList("SIMULCAST_UNSTABLE", 901, "CANNOT_CONNECT_TO_SERVER"));
	ASSERT_EQ(toasts.size(), 1u);
	EXPECT_EQ(
		toasts.front().message,
		lookup_text("MQTT.Simulcast.Unstable.Cannot.Connect.Server").arg("Tube", "rtmp://127.0.0.1/live/****"));
	EXPECT_FALSE(toasts.front().message.contains("Secret-Key-5150"));
	// A server that cannot be reached sets just this channel aside. The later message then meets a
	// channel that is no longer valid.
	EXPECT_EQ(store->getChannelStatus(QStringLiteral("{y}")), LoginError);
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);

	// A channel no longer valid is skipped; once valid again the live ends.
	publish("status", statusList("SIMULCAST_UNSTABLE", 901, "CANNOT_FIND_SERVER"));
	EXPECT_TRUE(alerts.empty());
	store->setChannelStatus(QStringLiteral("{y}"), Valid);
	// The write lands on the store's thread; the next message must find it.
	ASSERT_TRUE(settle());
	LogLines log;
	// The added number keeps this from being taken as a repeat of the skipped message, so the
	// outcome depends on the channel's status alone.
	publish("status", statusList("SIMULCAST_UNSTABLE", 901, "CANNOT_FIND_SERVER", R"(,"n":2)"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 5s));
	// The whole list is compared, so this also shows that the earlier messages raised no alert.
	EXPECT_EQ(alerts, std::vector<QString>{lookup_text("LiveInfo.live.error.stoped.byRemote").arg("Tube")});
	EXPECT_EQ(api->getLiveEndReason(), "MQTT message simulcast_unstable status is 4");
	EXPECT_EQ(log.count("live abort because mqtt SIMULCAST_UNSTABLE"), 1u);
}

TEST_F(MqttHandlingTest, TheRelaysWordOnEachChannelSetsItAsideAndBringsItBack)
{
	addChannel("{y}", "Tube", 1, 0, QStringLiteral("YouTube"));
	addChannel("{a}", "First", 2);
	goLive();
	ASSERT_TRUE(api->isRelayLive());
	platform("{y}")->simulcastSeq = 903;
	platform("{a}")->simulcastSeq = 904;
	// Pairs what the relay last said about the channel with its reason. A record without these
	// keys reads as 0 and an empty text, which is how a channel that has heard nothing looks.
	const auto result = [this](const char *uuid) {
		const QVariantMap record = store->getChannelInfo(QString::fromUtf8(uuid));
		return std::pair{record.value(g_relayResult).toInt(), record.value(g_relayReason).toString()};
	};

	publish("status", statusList("BROADCAST_STATUS", 904, "ON_BROADCAST"));
	EXPECT_EQ(result("{a}"), std::pair(RelayReached, QString()));
	// statusList has no place for a failure reason, so one is inserted in front of broadcastStatus
	// inside the list entry. Put in `extra`, it would land outside the list.
	publish("status", statusList("SIMULCAST_UNSTABLE", 903, "CANNOT_CONNECT_TO_SERVER", R"(,"n":1)")
				  .replace(R"("broadcastStatus")", R"("failReason":"REFUSED","broadcastStatus")"));
	EXPECT_EQ(result("{y}"), std::pair(RelayNotReached, QStringLiteral("REFUSED")));
	EXPECT_EQ(store->getChannelStatus(QStringLiteral("{y}")), LoginError);
	EXPECT_EQ(toasts.size(), 1u);
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living) << "the others go on";

	// Its server came up: the channel takes its place in the live again.
	publish("status", statusList("BROADCAST_STATUS", 903, "ON_BROADCAST"));
	// Reaching the server also clears the reason kept from the failure, so the channel does not
	// carry "REFUSED" on.
	EXPECT_EQ(result("{y}"), std::pair(RelayReached, QString()));
	EXPECT_EQ(store->getChannelStatus(QStringLiteral("{y}")), Valid);

	// One the relay reached and then lost says both.
	publish("status", statusList("SIMULCAST_UNSTABLE", 904, "CANNOT_CONNECT_TO_SERVER", R"(,"n":3)")
				  .replace(R"("broadcastStatus")", R"("failReason":"LOST","broadcastStatus")"));
	// The status is the same one that gave RelayNotReached for the other channel. The result is
	// RelayLost here because 904 had been reported as on air first.
	EXPECT_EQ(result("{a}"), std::pair(RelayLost, QStringLiteral("LOST")));

	// What one live said is not the next one's.
	endLive();
	// The sequence number is the same as before, so the clearing comes from the new live and not
	// from a new number.
	goLive();
	EXPECT_EQ(result("{y}"), std::pair(0, QString()));
	EXPECT_EQ(result("{a}"), std::pair(0, QString()));
}

TEST_F(MqttHandlingTest, ABroadcastStatusReachesOnlyAValidChannel)
{
	addChannel("{y}", "Tube", 1, 0, QStringLiteral("YouTube"));
	addChannel("{a}", "First", 2);
	goLive();
	HookPlatform *tube = platform("{y}");
	ASSERT_NE(tube, nullptr);
	tube->simulcastSeq = 902;
	// Counts how often the hook was given kind 6. The fake notes each kind it is handed, so 0
	// means that the message stopped before reaching the platform.
	const auto told = [tube] { return std::count(tube->kinds.begin(), tube->kinds.end(), 6); };

	// The status is written on the store's thread, so the case settles before publishing.
	// Otherwise the message could still find the channel valid.
	store->setChannelStatus(QStringLiteral("{y}"), LoginError);
	ASSERT_TRUE(settle());
	publish("status", statusList("BROADCAST_STATUS", 902, "ON_BROADCAST"));
	EXPECT_EQ(told(), 0) << "a channel no longer valid is skipped";

	store->setChannelStatus(QStringLiteral("{y}"), Valid);
	ASSERT_TRUE(settle());
	// The first message was dropped because of the channel's status. The extra number makes this
	// one a payload of its own, so that it is judged by the status again.
	publish("status", statusList("BROADCAST_STATUS", 902, "ON_BROADCAST", R"(,"n":2)"));
	EXPECT_EQ(told(), 1);
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
}

TEST_F(MqttHandlingTest, TokenRequestsRefreshUntilGivenUp)
{
	addChannel("{w}", "Twitchy", 1, 0, QStringLiteral("Twitch"));
	addChannel("{a}", "First", 2);
	goLive();
	platform("{w}")->simulcastSeq = 111;

	// Twitch cannot renew during a live: it gives up once, with a toast.
	publish("status", statusList("REQUEST_ACCESS_TOKEN", 111, "ON_BROADCAST"));
	ASSERT_EQ(toasts.size(), 1u);
	EXPECT_EQ(toasts.front().message, lookup_text("MQTT.Token.Expired").arg("Twitchy"));
	EXPECT_EQ(platform("{w}")->tokenRefreshState, 2);
	// The channel is made valid again so that its status cannot be what stops the second request.
	// Only the refresh state the first one left behind is then being tested.
	store->setChannelStatus(QStringLiteral("{w}"), Valid);
	ASSERT_TRUE(settle());
	publish("status", statusList("REQUEST_ACCESS_TOKEN", 111, "ON_BROADCAST", R"(,"n":2)"));
	EXPECT_EQ(toasts.size(), 1u) << "given up: not asked again";
}

TEST_F(MqttHandlingTest, AfreecaChatDisabledMarksTheChannelAndTellsThePages)
{
	// The AfreecaTV platform needs no live of its own: the order names none.
	QVariantMap afreeca{{g_channelUUID, "{af}"},       {g_data_type, ChannelType},
			    {"channel_name", "afreecaTV"}, {"fix_platform_name", "afreecaTV"},
			    {g_channelStatus, Valid},      {g_channelUserStatus, Enabled}};
	store->addChannelInfo(afreeca, true);
	ASSERT_TRUE(settle());
	// No live is started here. The sequence number, the client and the Living status are set by
	// hand, because status orders are not acted on before the live is living.
	VTOPlatformVelto::instance()->setLiveSeq(false, k_seq);
	api->startMqttOfOutput(DualOutputHorizontal);
	api->setLiveStatusForTesting(VTOPlatformApi::Living);
	// Drops what the pages received during the preparation, so the count below covers this order
	// alone.
	pages.clear();
	// The message is handed straight to the core without going through the broker, so there is no
	// subscription to wait for.
	api->onMqttMessage(QStringLiteral("velto/live/61/priv/status"),
			   QStringLiteral(R"({"statusType":"AFREECATV_LIVE_CHAT_DISABLED"})"), DualOutputHorizontal);
	// Put back before the first ASSERT that could leave the test, so TearDown does not find a live
	// to end.
	api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	ASSERT_EQ(pages.size(), 2u) << "own and foreign pages";
	EXPECT_EQ(pages.front().message.value("type").toString(), "permission");
	EXPECT_EQ(pages.front().message.value("data").toObject(),
		  (QJsonObject{{"isPrivate", true}, {"platform", "AFREECATV"}}));
	auto *platformObject = qobject_cast<VTOPlatformAfreecaTV *>(api->getExistedPlatformById("{af}"));
	ASSERT_TRUE(platformObject);
	EXPECT_TRUE(platformObject->getIsChatDisabled());
}

TEST_F(MqttHandlingTest, ChatLinesOfActiveServicesReachThePagesAndOthersNothing)
{
	addChannel("{w}", "Twitchy", 1, 0, QStringLiteral("Twitch"));
	addChannel("{a}", "First", 2);
	goLive();
	std::vector<QJsonObject> emitted;
	connections << QObject::connect(api, &VTOPlatformApi::sendWebChatDataJsonObject, api,
					[&](const QJsonObject &data) { emitted.push_back(data); });
	pages.clear();
	// Neither service has a channel in this live. With no line left over, nothing is sent at all,
	// not even an empty list.
	publish("chat", R"([{"livePlatform":"youtube","text":"a"},{"livePlatform":"facebook","text":"b"}])");
	EXPECT_TRUE(pages.empty());
	EXPECT_TRUE(emitted.empty());
	publish("chat", R"([{"livePlatform":"youtube","text":"a"},{"livePlatform":"twitch","text":"안녕"}])");
	ASSERT_EQ(emitted.size(), 1u);
	// The "message" field holds the lines as JSON text inside the JSON object, so it is parsed a
	// second time. The YouTube line of the mixed payload has been taken out.
	const QJsonArray lines = QJsonDocument::fromJson(emitted.front().value("message").toString().toUtf8()).array();
	EXPECT_EQ(lines, (QJsonArray{QJsonObject{{"livePlatform", "twitch"}, {"text", "안녕"}}}));
	ASSERT_EQ(pages.size(), 2u);
	EXPECT_EQ(pages.front().event, "velto_events");
	EXPECT_EQ(pages.front().message.value("type").toString(), "chat");
	// The pages get the same object that the signal carried, wrapped with the type "chat".
	EXPECT_EQ(pages.front().message.value("data").toObject(), emitted.front());
}

// The chat overlay in a scene while a Twitch channel is live: the lines the
// chat's MQTT topic brings reach it as they reach the chat pages, and it
// draws them; its sample conversation is the properties' preview's only.
TEST_F(MqttHandlingTest, TheChatOverlayShowsTheLiveChatLinesInItsPixels)
{
	// The module registers the overlay's source type, so it has to be loaded before the source is
	// created.
	ASSERT_NE(vto::test::loadStudioModule("velto-chatv2-source"), nullptr);
	addChannel("{w}", "Twitchy", 1, 0, QStringLiteral("Twitch"));
	OBSSourceAutoRelease overlay = obs_source_create("velto_chatv2_source", "chat overlay", nullptr, nullptr);
	ASSERT_NE(overlay, nullptr);
	// What goes out, and what the properties' preview shows.
	const auto shown = [&](const char *which = "lines") {
		// Asks the source for its private data and picks one of two lists: "lines" is what goes
		// out, and "preview_lines" is what the properties show. The text is copied into the
		// QString before the data object is released.
		OBSDataAutoRelease out = obs_data_create();
		vto_source_get_private_data(overlay, out);
		return QString::fromUtf8(obs_data_get_string(out, which));
	};
	EXPECT_TRUE(shown("preview_lines").contains("Hello everyone!")) << "no sample in the preview before the live";
	EXPECT_FALSE(shown().contains("Hello everyone!")) << "the sample goes out";

	// As the main window wires them.
	connections << QObject::connect(api, &VTOPlatformApi::sendWebChatDataJsonObject, api, &feed_chat_overlays);
	goLive();
	// Tells the overlays that a live is on. The matching call with false comes after the live has
	// ended, and the last checks depend on it.
	tell_chat_overlays_live(true);
	publish("chat", R"([{"livePlatform":"twitch","nickname":"Mina","text":"WWWW MMMM"},
			    {"livePlatform":"youtube","nickname":"Other","text":"not live here"}])");
	// The line passes through the broker, the core and the overlay, so the text is polled for and
	// not expected at once.
	ASSERT_TRUE(vto::test::waitUntil([&] { return shown().contains("Mina WWWW MMMM"); }, 10s))
		<< shown().toStdString();
	EXPECT_FALSE(shown().contains("Hello everyone!")) << "the sample stayed while live";
	EXPECT_FALSE(shown().contains("not live here")) << "a channel that is not live reached the overlay";

	// The first theme writes its messages in white on nothing: white pixels
	// at the foot of the box, none at its head.
	const uint32_t w = obs_source_get_width(overlay), h = obs_source_get_height(overlay);
	// Gives the share of nearly white pixels, those with red, green and blue all above 235. A null
	// image counts as 0, which also avoids dividing by zero.
	const auto white_share = [](const QImage &image) {
		const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
		long long hits = 0;
		for (int y = 0; y < rgb.height(); ++y)
			for (int x = 0; x < rgb.width(); ++x) {
				const QRgb p = rgb.pixel(x, y);
				hits += qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235;
			}
		return rgb.isNull() ? 0.0 : double(hits) / double(rgb.width() * rgb.height());
	};
	QImage drawn;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			// The overlay is drawn anew at each poll, until more than 1 percent of the bottom
			// eighth is white. `drawn` keeps that last picture, so the check of the upper half
			// looks at the same frame.
			drawn = vto::test::renderSource(overlay, w, h);
			return !drawn.isNull() && white_share(drawn.copy(0, int(h) * 7 / 8, int(w), int(h) / 8)) > 0.01;
		},
		10s));
	EXPECT_LT(white_share(drawn.copy(0, 0, int(w), int(h) / 2)), 0.0005) << "a line drawn where none belongs";

	endLive();
	tell_chat_overlays_live(false);
	// With the live over, the sample is back in the preview, while the outgoing list is an empty
	// JSON array.
	EXPECT_TRUE(shown("preview_lines").contains("Hello everyone!")) << "no sample in the preview after the live";
	EXPECT_EQ(shown(), "[]") << "the live's lines stayed after it";
}

} // namespace
} // namespace live_test
