// The gates before the first platform prepares, and the book-keeping once
// the stream has started: fake platforms, the real channel store and
// policy store, alerts answered by the alert sink.

#include "live-checks-fixture.hpp"
#include "live-fixture.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "locale.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace live_test {
namespace {

// Cases here change singletons that outlive them: the network state, the global configuration, the
// login data and the policy store. TearDown puts these back, so a case need not undo them on each
// way out.
class LiveChecksTest : public LiveTest {
public:
	void TearDown() override
	{
		vto::NetworkState::instance()->reportAvailability(true);
		// The configuration a case hands over is a local of its body and is gone by now, so the
		// pointer is dropped before LiveTest::TearDown uses the api again.
		VTOPlatformApi::setGlobalConfigForTesting(nullptr);
		VTOLoginDataHandler::instance()->setZRB2BServiceId({});
		VTOLoginDataHandler::instance()->getZRB2BServiceConfig() = QJsonObject();
		VTOSyncServerManager::instance()->resetForTesting();
		// The platforms given this way are locals of a case too, so the api must forget them
		// before the base class clears the channels.
		api->setActivePlatformsForTesting({}, {});
		LiveTest::TearDown();
	}
	void clearChannels()
	{
		store->clearAll();
		emit store->sigAllClear();
		ASSERT_TRUE(settle());
	}
	// Goes live; true when the live reached Living (and it is ended again).
	bool goLive(bool &relayed)
	{
		// Zeroed first, or the end of an earlier live would satisfy the wait below at once.
		liveEndedCount = 0;
		emit store->sigTrySetBroadcastState(LiveGo);
		// A gate that refuses ends the live without reaching Living, so either outcome stops the
		// wait.
		const bool done = vto::test::waitUntil(
			[&] { return api->getLiveStatus() == VTOPlatformApi::Living || liveEndedCount > 0; }, 5s);
		EXPECT_TRUE(done);
		EXPECT_TRUE(settle());
		relayed = api->isRelayLive();
		if (api->getLiveStatus() != VTOPlatformApi::Living)
			return false;
		emit store->sigTrySetBroadcastState(LiveStopGo);
		EXPECT_TRUE(vto::test::waitUntil([&] { return liveEndedCount > 0; }, 5s));
		EXPECT_TRUE(settle());
		return true;
	}
};

struct Gate {
	const char *name;
	int cx, cy, bitrate;
	// 0 none, 1 one platform, 2 two on one output, 3 one on each output (dual
	// output), 4 a cloud-B2B channel alone.
	int channels;
	// Runs once the window and the channels exist and shortly before the start, so it overrides
	// what the loop has reset, such as the network state.
	std::function<void()> arrange;
	// The alert's text; empty: the live goes on.
	std::function<QString()> alert;
	bool relayed;
	// OK to the alert opens the resolution guide.
	bool guide = false;
};

TEST_F(LiveChecksTest, EachGateOfThePreparationPassesOrEndsItWithItsAlert)
{
	constexpr int k_max = 6000;
	// Every section read first: one found empty later reads them all again.
	VTOSyncServerManager::instance()->updateJsonObjectData();
	ASSERT_FALSE(ResolutionGuidePage::getResolutionItems().isEmpty());
	VTOSyncServerManager::instance()->initMultiplePlatformMaxBitrate(
		QJsonObject{{"multiplePlatformMaxBitrate", k_max}});
	VTOLoginDataHandler *login = VTOLoginDataHandler::instance();
	login->setZRB2BServiceId(QStringLiteral("svc7"));
	login->getZRB2BServiceConfig() = QJsonObject{{"serviceOutroText", "Thanks for watching"}};
	const QString outro = login->getZRB2BServiceOutroPath();
	const QString watermark = login->getZRB2BServiceWatermarkPath();
	ASSERT_FALSE(outro.isEmpty());
	// QFile creates the file but not its folder, so the folder must be there before writeOutro
	// opens it.
	ASSERT_TRUE(QDir().mkpath(QFileInfo(outro).absolutePath()));
	// Three bytes that are no picture: the row that passes with them depends on the file being
	// there, not on what it holds.
	const auto writeOutro = [outro] {
		QFile file(outro);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("png");
	};
	ConfigFile global;
	global.OpenString("");
	VTOPlatformApi::setGlobalConfigForTesting(global);
	const auto watermarkOn = [&global](bool on) { config_set_bool(global, "General", "Watermark", on); };
	const auto none = [] { return QString(); };
	// Gives back a function instead of the text, so the lookup happens when the loop calls alert,
	// after the live attempt.
	const auto key = [](const char *k) { return [k] { return lookup_text(k); }; };

	// 1920x1088 passes with one platform and is refused with two. The bit rate limit is inclusive:
	// with two platforms on one output 6000 passes and 6001 is refused, while 6001 with one
	// platform on each output passes, so the two outputs are not added up.
	const std::vector<Gate> gates = {
		{"two platforms at 1920x1080: relayed", 1920, 1080, 2500, 2, [] {}, none, true},
		{"one platform at 1920x1088: pushed directly", 1920, 1088, 2500, 1, [] {}, none, false},
		{"two platforms at 1920x1088", 1920, 1088, 2500, 2, [] {}, key("Live.Check.Multicast.Greater.1080"),
		 false, true},
		{"two platforms at the policy's maximum bit rate", 1280, 720, k_max, 2, [] {}, none, true},
		{"two platforms 1 kbit/s above it", 1280, 720, k_max + 1, 2, [] {},
		 [] { return lookup_text("Broadcast.Bitrate.Too.High").arg(k_max); }, true},
		{"one platform above it", 1280, 720, k_max + 1, 1, [] {}, none, false},
		{"one platform on each output above it", 1280, 720, k_max + 1, 3, [] {}, none, false},
		{"no network", 1280, 720, 2500, 2, [] { vto::NetworkState::instance()->reportAvailability(false); },
		 key("login.check.note.network"), true},
		{"cloud B2B without its outro", 1280, 720, 2500, 4, [&] { watermarkOn(false); },
		 key("Zrb2b.Watermark.Resource.Not.Existed"), false},
		{"cloud B2B, watermark off and missing, outro there", 1280, 720, 2500, 4,
		 [&] {
			 // The configuration is shared by the rows, so each cloud row sets the switch itself
			 // and does not lean on the one before.
			 watermarkOn(false);
			 writeOutro();
		 },
		 none, false},
		{"cloud B2B, watermark on and missing", 1280, 720, 2500, 4, [&] { watermarkOn(true); },
		 key("Zrb2b.Watermark.Resource.Not.Existed"), false},
	};
	for (const Gate &g : gates) {
		SCOPED_TRACE(g.name);
		clearChannels();
		// A file written by an earlier row would hide the missing-file cases, so both go; removing
		// one that is absent only returns false.
		QFile::remove(outro);
		QFile::remove(watermark);
		vto::NetworkState::instance()->reportAvailability(true);
		vto_set_dual_output_on(g.channels == 3);
		OutputProfileWindow main(g.cx, g.cy, g.bitrate);
		if (g.channels == 4) {
			addChannel("{z}", "Cloud", 1, 0, QStringLiteral("TORVU Cloud B2B"));
		} else {
			addChannel("{a}", "First", 1, g.channels == 3 ? HorizontalOutput : 0);
			if (g.channels >= 2)
				addChannel("{b}", "Second", 2, g.channels == 3 ? VerticalOutput : 0);
		}
		g.arrange();
		LogLines log;
		GuideCloser guide;
		alerts.clear();
		journal().clear();
		bool relayed = false;
		const bool living = goLive(relayed);
		const QString alert = g.alert();
		EXPECT_EQ(living, alert.isEmpty());
		if (alert.isEmpty()) {
			EXPECT_TRUE(alerts.empty()) << alerts.front().toStdString();
			EXPECT_EQ(relayed, g.relayed);
		} else {
			EXPECT_EQ(alerts, std::vector<QString>{alert});
			EXPECT_TRUE(journal().empty()) << "no platform was asked to prepare";
		}
		// Passed and stopped, or refused: both ways must lead back to idle, which the next row
		// starts from.
		EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
		EXPECT_EQ(store->currentBroadcastState(), LiveReady);
		// The pointer stays null when no guide opened; otherwise the guide must belong to this
		// row's window.
		EXPECT_EQ(guide.parent.data(), g.guide ? static_cast<QWidget *>(&main) : nullptr);
		// Both 1088 rows log this once, including the single platform that is let through, so the
		// message does not depend on a refusal.
		if (g.cy > 1080) {
			EXPECT_EQ(log.count("output resolution greater 1080p(1920x1088)"), 1u);
		}
		if (g.channels == 4) {
			EXPECT_EQ(log.count("service id is empty"), alert.isEmpty() ? 0u : 1u)
				<< "missing files are downloaded again";
		}
	}
}

// With the system offline, a start whose back end is this machine goes on
// (a channel's server that cannot be reached fails on its own); with one
// elsewhere it stops at the network alert.
TEST_F(LiveChecksTest, OfflineTheNetworkGatePassesForABackEndOnThisMachineOnly)
{
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// Registered before the first assertion, so the settings file and the network state are
	// restored even when the case leaves early.
	vto::test::atCaseEnd([] {
		vto::settings::useFile({});
		vto::NetworkState::instance()->reportAvailability(true);
	});
	struct Case {
		const char *base;
		bool passes;
	};
	for (const Case &c : {Case{"http://127.0.0.1:9", true}, Case{"http://localhost:9", true},
			      Case{"https://gateway.example", false}}) {
		SCOPED_TRACE(c.base);
		ASSERT_TRUE(vto::test::writeFile(settings, QByteArray("[backend]\nbase_url=") + c.base + "\n"));
		vto::settings::useFile(settings);
		vto::NetworkState::instance()->reportAvailability(false);
		alerts.clear();
		EXPECT_EQ(api->checkNetworkConnected(), c.passes);
		EXPECT_EQ(alerts.empty(), c.passes);
		if (!c.passes && !alerts.empty()) {
			EXPECT_EQ(alerts.front(), lookup_text("login.check.note.network"));
		}
	}
}

// Three counters are filled and the rest left absent. The start turns 57, 3 and 900 into the text
// 0, even the likes that were stored as a number, and the keys checked as absent are not added.
TEST_F(LiveChecksTest, TheStartResetsOnlyTheCountersAChannelAlreadyShows)
{
	addChannel("{a}", "First", 1);
	addChannel("{b}", "Second", 2);
	store->setChannelInfoValue(QStringLiteral("{a}"), g_viewers, QStringLiteral("57"));
	store->setChannelInfoValue(QStringLiteral("{a}"), g_likes, 3);
	store->setChannelInfoValue(QStringLiteral("{b}"), g_totalViewers, QStringLiteral("900"));
	emit store->sigTrySetBroadcastState(LiveGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Living; }, 5s));
	const QVariantMap first = store->getChannelInfo(QStringLiteral("{a}"));
	const QVariantMap second = store->getChannelInfo(QStringLiteral("{b}"));
	EXPECT_EQ(first.value(g_viewers), QVariant(QStringLiteral("0")));
	EXPECT_EQ(first.value(g_likes), QVariant(QStringLiteral("0")));
	EXPECT_FALSE(first.contains(g_comments));
	EXPECT_FALSE(first.contains(g_totalViewers));
	EXPECT_EQ(second.value(g_totalViewers), QVariant(QStringLiteral("0")));
	EXPECT_FALSE(second.contains(g_viewers));
	emit store->sigTrySetBroadcastState(LiveStopGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return liveEndedCount > 0; }, 5s));
}

// The first constructor argument is the platform type, with 0 for custom RTMP. Numbers follow the
// list order and not the type: rtmp 0, twitch 1, rtmp2 0, facebook 2 although its type is 3.
TEST_F(LiveChecksTest, ServiceNumbersCountTheServicesAndSkipCustomRtmp)
{
	FakePlatform rtmp(0, &scripts), twitch(1, &scripts), rtmp2(0, &scripts), facebook(3, &scripts);
	for (FakePlatform *p : {&rtmp, &twitch, &rtmp2, &facebook}) {
		// Each field starts away from its reset value, so the checks after the call cannot pass by
		// default.
		p->simulcastSeq = 44;
		p->apiPrepared = 1;
		p->liveStartResult = 2;
		p->tokenRefreshState = 2;
		p->takesPart = false;
	}
	api->setActivePlatformsForTesting({&rtmp, &twitch, &rtmp2, &facebook}, {});
	api->resetPlatformsForLive();
	const std::vector<int> indexes = {rtmp.serviceIndex, twitch.serviceIndex, rtmp2.serviceIndex,
					  facebook.serviceIndex};
	EXPECT_EQ(indexes, (std::vector<int>{0, 1, 0, 2}));
	for (FakePlatform *p : {&rtmp, &twitch, &rtmp2, &facebook}) {
		EXPECT_EQ(p->simulcastSeq, 0);
		EXPECT_EQ(p->apiPrepared, 0);
		EXPECT_EQ(p->liveStartResult, 0);
		EXPECT_EQ(p->tokenRefreshState, 0);
		EXPECT_TRUE(p->takesPart);
	}
}

TEST_F(LiveChecksTest, APlatformYetToAnswerHoldsTheStartUntilItDoes)
{
	// Set before the channel is added, so the script is in place when its platform is created.
	scripts["Second"].start = -1;
	addChannel("{a}", "First", 1);
	addChannel("{b}", "Second", 2);
	emit store->sigTrySetBroadcastState(LiveGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::LiveStarted; }, 5s));
	// Gives a wrong step to Living time to show; without it the next check could pass merely by
	// being early.
	ASSERT_TRUE(settle());
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::LiveStarted) << "the second has not answered";
	VTOPlatformBase *second = api->getExistedPlatformById(QStringLiteral("{b}"));
	ASSERT_TRUE(second);
	// The first started: the live goes on even though the second fails.
	second->liveStartedCallback(false);
	// Checked without a wait: the last answer moves the status within the callback itself.
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	EXPECT_EQ(api->getApiStartedResult(), 1);
	emit store->sigTrySetBroadcastState(LiveStopGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return liveEndedCount > 0; }, 5s));
}

} // namespace
} // namespace live_test
