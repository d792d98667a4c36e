// The maximum live time of a live of fake platforms on a scaled clock: the
// policy's reminders and end, the timers each mix of services runs, the
// cloud-B2B service's own notices over MQTT, and a rehearsal turned live.

#include "mqtt-handling-fixture.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "locale.hpp"
#include "shipped-texts.hpp"

#include <host-api/frontend-events.h>

#include <QJsonArray>

namespace live_test {
namespace {

// At 4 ms a minute, a limit of 120 minutes is over after 480 ms, with the reminders due at about
// 440 and 476 ms. That fits well within the 5-second waits.
constexpr int k_minute_ms = 4;

class LiveLimitsTest : public MqttHandlingTest {
public:
	void SetUp() override
	{
		MqttHandlingTest::SetUp();
		VTOSyncServerManager *policy = VTOSyncServerManager::instance();
		// Every section read first: one found empty later reads them all again.
		policy->updateJsonObjectData();
		ASSERT_FALSE(ResolutionGuidePage::getResolutionItems().isEmpty());
		// The length is static and so holds for every platform; TearDown has to put back the real
		// 60000 ms for the tests that follow.
		VTOPlatformBase::setMinuteLengthMs(k_minute_ms);
	}
	void TearDown() override
	{
		VTOPlatformBase::setMinuteLengthMs(60000);
		VTOSyncServerManager::instance()->resetForTesting();
		// The active lists hold plain pointers to fakes that live in the test bodies, so they are
		// emptied before the base takes the rest down.
		api->setActivePlatformsForTesting({}, {});
		MqttHandlingTest::TearDown();
	}
	// The same limits pushed directly and through the relay.
	static void setLimits(int community, int shopping, int general)
	{
		// Builds one service's entry: the maximum in minutes, and reminders at 10 and 1 minutes
		// before the end. The reminder minutes are strings, while the maximum is a number.
		const auto limit = [](int max) {
			return QJsonObject{{"maxLiveMinutes", max},
					   {"countdownReminderMinutesList", QJsonArray{"10", "1"}}};
		};
		const QJsonObject kinds{
			{"gavo", limit(community)}, {"torvushopping", limit(shopping)}, {"general", limit(general)}};
		VTOSyncServerManager::instance()->initPlatformLiveTimeLimit(QJsonObject{
			{"platformLiveTimeLimit", QJsonObject{{"directLive", kinds}, {"inDirectLive", kinds}}}});
	}
	// Keeps the order in which the toasts came, so comparing vectors also checks that the
	// reminders precede the end.
	std::vector<QString> toastTexts() const
	{
		std::vector<QString> texts;
		for (const auto &t : toasts)
			texts.push_back(t.message);
		return texts;
	}
};

TEST_F(LiveLimitsTest, TheCommunityServiceIsRemindedTwiceAndEndedAtItsLimit)
{
	// Only the community service gets a limit; -1 switches the other two off, so any reminder seen
	// here is its own.
	setLimits(120, -1, -1);
	// The placeholders take the channel's name, the limit in hours and the minutes left: 120
	// minutes give 2, followed by 10 or 1.
	const QString left10 =
		lookup_text("MQTT.Max.Live.Time.Gavo.TorvuShopping.Left.Minute").arg("Community").arg(2).arg(10);
	const QString left1 =
		lookup_text("MQTT.Max.Live.Time.Gavo.TorvuShopping.Left.Minute").arg("Community").arg(2).arg(1);
	const QString end = lookup_text("MQTT.Max.Live.Time.Gavo.TorvuShopping.End.Live").arg("Community");

	// Alone: the whole live ends, with an error box.
	addChannel("{g}", "Community", 1, 0, QStringLiteral("GAVO"));
	goLive();
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 5s))
		<< "120 scaled minutes";
	EXPECT_EQ(toastTexts(), (std::vector<QString>{left10, left1}));
	EXPECT_EQ(alerts, std::vector<QString>{end});
	EXPECT_EQ(api->getLiveEndReason().toStdString(),
		  "MQTT message end live because Community live reach max live time");
	ASSERT_TRUE(settle());

	// Among others: only its channel leaves the live.
	addChannel("{a}", "First", 2);
	// The first live left two toasts and one alert; both lists are emptied so that the second live
	// is counted alone.
	toasts.clear();
	alerts.clear();
	goLive(VTOPlatformApi::Living, k_seq + 1);
	// Here the end is a third toast and not an error box, because the live goes on with the other
	// channel.
	ASSERT_TRUE(vto::test::waitUntil([&] { return toasts.size() == 3; }, 5s));
	ASSERT_TRUE(settle());
	EXPECT_EQ(toastTexts(), (std::vector<QString>{left10, left1, end}));
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(store->getChannelStatus(QStringLiteral("{g}")), LoginError);
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
}

TEST_F(LiveLimitsTest, EachMixOfServicesRunsItsOwnTimers)
{
	setLimits(120, 120, 120);
	FakePlatform youtube(2, &scripts), shopping(8, &scripts), b2b(11, &scripts), gavo(6, &scripts);
	struct Mix {
		const char *name;
		VTOPlatformList active;
		bool shoppingRuns, gavoRuns;
		size_t generals;
	};
	// A cloud-B2B service in the mix keeps all the timers off, even for shopping and GAVO.
	// Shopping runs its own timer while the general one covers YouTube beside it, and GAVO alone
	// needs just its own.
	const std::vector<Mix> mixes = {
		{"YouTube and shopping", {&youtube, &shopping}, true, false, 1},
		{"cloud B2B and YouTube", {&b2b, &youtube}, false, false, 0},
		{"cloud B2B, shopping and GAVO", {&shopping, &gavo, &b2b}, false, false, 0},
		{"GAVO alone", {&gavo}, false, true, 0},
	};
	for (const Mix &m : mixes) {
		SCOPED_TRACE(m.name);
		api->setActivePlatformsForTesting(m.active, {});
		// Made anew for each mix, so the count below covers one start only.
		LogLines log;
		api->startMaxLiveTimers();
		EXPECT_EQ(shopping.isMaxLiveTimerRunning(), m.shoppingRuns);
		EXPECT_EQ(gavo.isMaxLiveTimerRunning(), m.gavoRuns);
		EXPECT_FALSE(youtube.isMaxLiveTimerRunning()) << "the general timer is the core's own";
		EXPECT_EQ(log.count("start general platform max live timer"), m.generals);
		// The fakes are shared by all the mixes, so a timer left running would show up as a wrong
		// result in the next one.
		api->stopGeneralMaxLiveTimer();
		shopping.stopMaxLiveTimer();
		gavo.stopMaxLiveTimer();
	}
}

TEST_F(LiveLimitsTest, AMaximumBelowZeroNeverRemindsNorEnds)
{
	setLimits(-1, -1, -1);
	FakePlatform youtube(2, &scripts), gavo(6, &scripts);
	api->setActivePlatformsForTesting({&youtube, &gavo}, {});
	LogLines log;
	api->startMaxLiveTimers();
	EXPECT_FALSE(gavo.isMaxLiveTimerRunning());
	// The log line tells a timer turned down for its limit from one that was never considered:
	// each of the two services leads to one such line.
	EXPECT_EQ(log.count("not need max live timer"), 2u) << "the community and the general timer";
	api->stopGeneralMaxLiveTimer();
	EXPECT_TRUE(toasts.empty());
}

TEST_F(LiveLimitsTest, TheCloudB2BServiceRemindsAndEndsByItsOwnNotices)
{
	addChannel("{z}", "Cloud", 1, 0, QStringLiteral("TORVU Cloud B2B"));
	addChannel("{a}", "First", 2);
	goLive();
	// No limits are set in this test, as the notice carries its own: 240 minutes become 4 hours in
	// the text, with 30 minutes left.
	publish("status",
		R"({"statusType":"NOTICE_LONG_BROADCAST","notice":{"leftMinutes":30,"liveLimitMinutes":240,"livePlatform":"ZORP"}})");
	EXPECT_EQ(
		toastTexts(),
		std::vector<QString>{
			lookup_text("MQTT.Max.Live.Time.Gavo.TorvuShopping.Left.Minute").arg("Cloud").arg(4).arg(30)});
	// Zero minutes left means the end. The whole live stops although a second channel is on it,
	// unlike the community service, which leaves alone.
	publish("status",
		R"({"statusType":"NOTICE_LONG_BROADCAST","notice":{"leftMinutes":0,"liveLimitMinutes":240,"livePlatform":"ZORP"}})");
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 5s));
	EXPECT_EQ(alerts,
		  std::vector<QString>{lookup_text("MQTT.Max.Live.Time.Gavo.TorvuShopping.End.Live").arg("Cloud")});
	EXPECT_EQ(api->getLiveEndReason(),
		  "MQTT message end live because TORVU Cloud B2B receive mqtt NOTICE_LONG_BROADCAST");
}

TEST_F(LiveLimitsTest, ARehearsalTurnedLiveStartsTheTimers)
{
	setLimits(120, -1, -1);
	FakePlatform gavo(6, &scripts);
	api->setActivePlatformsForTesting({&gavo}, {});
	// The event goes straight to the handler and no live is started, so a running timer can only
	// come from this event.
	VTOBasic::hostFrontendEventHandler(VTO_FRONTEND_EVENT_REHEARSAL_TO_LIVE, {}, main.get());
	EXPECT_TRUE(gavo.isMaxLiveTimerRunning());
	// The fake is local, so its timer is stopped before it goes out of scope.
	gavo.stopMaxLiveTimer();
}

TEST(LiveBookkeepingTexts, EveryTextShownShipsWithItsPlaceholders)
{
	const vto::test::ShippedTexts shipped;
	// The number is the highest placeholder a text must contain; the code that shows the text
	// fills in as many values.
	const std::pair<const char *, int> keys[] = {
		{"DualOutput.Streaming.No.Platform", 0},
		{"Zrb2b.Watermark.Resource.Not.Existed", 0},
		{"login.check.note.network", 0},
		{"Broadcast.Bitrate.Too.High", 1},
		{"MQTT.FnishedByNoHeartbeat", 0},
		{"MQTT.Request.Broadcast.End.Content", 1},
		{"MQTT.Live.Finished.By.Platform.Content", 2},
		{"MQTT.Live.Finished.By.Platform.Simulcast.Toast", 1},
		{"MQTT.Simulcast.Unstable.Cannot.Connect.Server", 2},
		{"LiveInfo.live.error.stoped.byRemote", 1},
		{"MQTT.Token.Expired", 1},
		{"MQTT.Max.Live.Time.General.Platform.Left.Minute", 1},
		{"MQTT.Max.Live.Time.General.Platform.End.Live", 0},
		{"MQTT.Max.Live.Time.Gavo.TorvuShopping.Left.Minute", 3},
		{"MQTT.Max.Live.Time.Gavo.TorvuShopping.End.Live", 1},
	};
	for (const auto &[key, placeholders] : keys) {
		SCOPED_TRACE(key);
		const QString text = shipped.texts.value(QString::fromUtf8(key));
		// An absent key gives an empty text, and the assertion then ends the test at that key.
		ASSERT_FALSE(text.isEmpty());
		// "%%1" with n filled in becomes "%1", "%2" or "%3". For a count of 1 the text must have
		// %1 and neither of the others: a missing marker would lose its value, and a surplus one
		// would be shown as it stands.
		for (int n = 1; n <= 3; ++n)
			EXPECT_EQ(text.contains(QStringLiteral("%%1").arg(n)), n <= placeholders) << n;
	}
}

} // namespace
} // namespace live_test
