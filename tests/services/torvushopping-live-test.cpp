// Going live on the shopping service for real: the main window, the channel
// store and the platform core on the engine, the local back end, the fake
// service and the nginx ingest. The live-information dialog, pressed as a
// user would, creates the living, reads its share link back and splits its publish address into the
// ingest's server and key; the stream reaches the ingest; the status poll
// (at a shorter interval) copies the service's edits; a living the service
// closes stops the stream with its alert; the end sends the stop.

#include "fake-torvushopping-live.h"
#include "ingest.h"
#include "journal-records.hpp"
#include "outputs-fixture.hpp"
#include "platform-driver.h"
#include "torvushopping-terms-config.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOServerStreamHandler.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVE.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "main/config-files.hpp"
#include "main/service-cookies.hpp"

#include <velto-backend/backend.h>

#include <harness/ffprobe.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <util/util.hpp>

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeShoppingLive;
using vto::services::Ingest;
using vto::services::PlatformTestDriver;
using Platform = VTOPlatformTorvuShoppingLIVE;

namespace outputs_test {
namespace {

using Ints = std::vector<int>;

constexpr const char *k_shop_uuid = "{shopping-live}";
constexpr const char *k_shop_token = "token-of-the-live-shop-5d2";

class ShoppingLiveTest : public OutputsEngineTest {
protected:
	// The service streams portrait video.
	uint32_t baseCx() const override { return 720; }
	uint32_t baseCy() const override { return 1280; }

	void SetUp() override
	{
		vto::test::app();
		logs = vto::test::makeTempDir("logs");
		ASSERT_TRUE(vto::test::startJournal(logs));
		ingest = Ingest::shared();
		ASSERT_TRUE(ingest) << "nginx-rtmp did not start";
		ingest->clearPublished();
		ASSERT_GT(backend.start(), 0);
		fake = std::make_unique<FakeShoppingLive>();
		ASSERT_TRUE(fake->start());
		fake->setPublishBase(ingest->url("live"));
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
		// The shopping service is the fake, the back end the local one.
		QByteArray settings = vto::test::readFile(settingsPath);
		settings += "\n[torvushopping]\nhost=" + fake->baseUrl().toUtf8() + "\nrouting_key=routing-live\n";
		ASSERT_TRUE(vto::test::writeFile(settingsPath, settings));
		vto::settings::useFile(settingsPath);
		VTOLoginUserInfo::instance()->setUserInfo(
			QJsonObject{{"QUIB_SES", "QUIB_SES=ses-live-shop"}, {"QUIB_CHK", "QUIB_CHK=chk-live-shop"}});
		OutputsEngineTest::SetUp();
		ASSERT_TRUE(open_private_config_file(cookies, "VeltoCast/Cache/cookies.ini"));
		set_login_cookie_cache(cookies);
		const QByteArray shoppingPath = (vto::test::makeTempDir("shopping") + "/torvu_shopping.ini").toUtf8();
		ASSERT_EQ(shoppingConfig.Open(shoppingPath.constData(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
		shopping_test::settle_shopping_checks(shoppingConfig);
		Platform::setShoppingConfigForTesting(shoppingConfig);
		window->DeferSaveEnd();
		window->ResetOutputs();
		set("Output", "Reconnect", int64_t(0));
		// A resolution and frame rate the service's policy allows.
		set("Video", "FPSType", int64_t(0));
		set("Video", "FPSCommon", "30");
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			codes << request.properties.value(QStringLiteral("errorCode")).toInt();
			return int(QDialogButtonBox::Ok);
		});
		Platform::setStatusPollIntervalMs(150);
		api = VTOPlatformApi::instance();
		store = VTOChannelDataAPI::instance();
		store->connectUIsignals();
		followOutputEventsWhile(window.get());
		panel = std::make_unique<GoLivePannel>();
		ASSERT_TRUE(api->initialize());
		driver = std::make_unique<PlatformTestDriver>();
		// The presser below answers the dialog; the driver's own answer (OK)
		// would race it and, when first, turn a rehearsal into a live.
		driver->answerDialogs(PlatformTestDriver::Press::Nothing);
		thumbnail = vto::test::makeTempDir("thumbnail") + "/cover.png";
		ASSERT_TRUE(vto::test::writeFile(thumbnail, vto::services::shopping_png()));
		// The live-information dialog is answered as a user would: its button, once it may be pressed.
		presser.setInterval(20);
		QObject::connect(&presser, &QTimer::timeout, [this] {
			auto *open = qobject_cast<VTOLiveInfoTorvuShoppingLIVE *>(QApplication::activeModalWidget());
			if (!open || open == pressed.data() || open->isLoading())
				return;
			auto *button = open->findChild<QPushButton *>(pressButton);
			if (!button || !button->isEnabled())
				return;
			pressed = open;
			button->click();
		});
		presser.start();
		platform = seed();
		ASSERT_TRUE(platform);
		// The user the living is created for.
		bool refreshed = false;
		platform->getUserInfo(
			QStringLiteral("Torvu Shopping LIVE"), store->getChannelInfo(k_shop_uuid),
			[&refreshed](const QList<QVariantMap> &) { refreshed = true; }, false);
		ASSERT_TRUE(vto::test::waitUntil([&] { return refreshed; }, 10s));
		ASSERT_EQ(platform->userInfo().broadcasterId, QStringLiteral("bc-7"));
		QString refused;
		ASSERT_TRUE(VTOServerStreamHandler::instance()->checkResolutionAndFps(refused))
			<< refused.toStdString() << " "
			<< VTOServerStreamHandler::instance()->getOutputResolution(false).toStdString() << "@"
			<< VTOServerStreamHandler::instance()->getOutputFps().toStdString();
	}

	void TearDown() override
	{
		if (driver && api && api->getLiveStatus() != VTOPlatformApi::Normal)
			driver->endLive();
		driver.reset();
		presser.stop();
		vto::alerts::clearHandler();
		Platform::setStatusPollIntervalMs(0);
		panel.reset();
		OutputsEngineTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		Platform::setShoppingConfigForTesting(nullptr);
		set_login_cookie_cache(nullptr);
		vto::settings::useFile({});
		backend.stop();
		if (fake)
			fake->stop();
	}

	Platform *seed()
	{
		const QVariantMap record{{g_channelUUID, k_shop_uuid},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("Torvu Shopping LIVE")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("Torvu Shopping LIVE")},
					 {g_channelStatus, Valid},
					 {g_channelUserStatus, Enabled},
					 {g_displayOrder, 0},
					 {g_channelDualOutput, NoSet},
					 {g_nickName, QStringLiteral("Mina Shop")},
					 {QStringLiteral("access_token"), k_shop_token}};
		store->addChannelInfo(record, false);
		if (!vto::test::waitUntil([this] { return store->isChannelInfoExists(k_shop_uuid); }, 5s))
			return nullptr;
		store->setChannelInfoValue<int>(k_shop_uuid, g_channelDualOutput, NoSet);
		api->onActive(k_shop_uuid);
		return qobject_cast<Platform *>(api->getExistedPlatformById(k_shop_uuid));
	}

	Platform::PrepareLiveInfo newBroadcast() const
	{
		Platform::PrepareLiveInfo prepared;
		prepared.title = QStringLiteral("Spring live");
		prepared.thumbnailPath = thumbnail;
		prepared.externalExposeAgreementStatus = QStringLiteral("AGREED");
		prepared.releaseLevel = QStringLiteral("REAL");
		prepared.standByImage = QStringLiteral("https://img.example/stand-by.png");
		prepared.description = QStringLiteral("Fresh goods");
		prepared.liveType = 1;
		Platform::ProductInfo product;
		product.key = QStringLiteral("prod-11");
		product.represent = true;
		product.attachmentType = QStringLiteral("MAIN");
		prepared.shoppingProducts = {product};
		return prepared;
	}

	QString record(const QString &key) const { return store->getChannelInfo(k_shop_uuid).value(key).toString(); }

	std::string why() const
	{
		std::string text = alerts.join("; ").toStdString() + "\n";
		for (const vto::test::Record &record : vto::test::journalRecords())
			text += record.value("module", "") + ": " + record.value("message", "") + "\n";
		return text;
	}

	QString logs;
	QString thumbnail;
	QTimer presser;
	QPointer<QDialog> pressed;
	QString pressButton = QStringLiteral("okButton");
	QStringList alerts;
	QList<int> codes;
	Ingest *ingest = nullptr;
	std::unique_ptr<FakeShoppingLive> fake;
	vto::backend::Backend backend;
	ConfigFile cookies;
	ConfigFile shoppingConfig;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	Platform *platform = nullptr;
	std::unique_ptr<GoLivePannel> panel;
	std::unique_ptr<PlatformTestDriver> driver;
};

TEST_F(ShoppingLiveTest, ANewBroadcastStreamsToItsPublishAddressFollowsTheServiceAndStopsAtTheEnd)
{
	platform->setPrepareLiveInfo(newBroadcast());
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));

	const auto creates = fake->seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts"));
	ASSERT_EQ(creates.size(), 1) << why();
	const QJsonObject body = creates.first().json;
	EXPECT_EQ(body.value("title").toString(), QStringLiteral("Spring live"));
	EXPECT_EQ(body.value("broadcasterId").toString(), QStringLiteral("bc-7"));
	EXPECT_EQ(body.value("serviceId").toString(), QStringLiteral("SELECTIVE"));
	EXPECT_EQ(body.value("releaseLevel").toString(), QStringLiteral("REAL"));
	EXPECT_EQ(body.value("shoppingProducts").toArray().first().toObject().value("key").toString(),
		  QStringLiteral("prod-11"));
	EXPECT_FALSE(body.value("shoppingProducts").toArray().first().toObject().contains("introducing"));

	const QString id = platform->livingInfo().id;
	ASSERT_FALSE(id.isEmpty());
	const QString key = QStringLiteral("key-") + id;
	EXPECT_EQ(QString::fromStdString(platform->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(platform->streamKey), key);
	// The share link is read back from the living.
	EXPECT_EQ(platform->getShareUrl(), QStringLiteral("https://shop.example/lives/") + id);
	EXPECT_EQ(record(g_shareUrl), platform->getShareUrl());
	EXPECT_EQ(record(g_viewers), QStringLiteral("0"));
	EXPECT_EQ(record(g_likes), QStringLiteral("0"));

	const QList<vto::backend::ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(starts.size(), 1) << why();
	const QJsonObject item = starts.first().json.value("livePlatform").toObject();
	EXPECT_EQ(item.value("deviceId").toString(), QStringLiteral("VeltoCast"));
	EXPECT_EQ(item.value("liveId").toString(), id);
	EXPECT_FALSE(item.value("isRehearsal").toBool());

	const QString recording = ingest->server().recordingPath(key, "live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return ingest->published().contains(key); }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s));

	// An edit on the service's side reaches the prepared broadcast.
	fake->editLiving(id, {{"title", "Edited on the service"}, {"description", "New summary"}});
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return platform->prepareLiveInfo().title == QStringLiteral("Edited on the service"); }, 10s));
	EXPECT_EQ(platform->prepareLiveInfo().description, QStringLiteral("New summary"));
	EXPECT_TRUE(platform->isPollRunning());

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(fake->seenOf(QStringLiteral("PATCH"), QStringLiteral("/v1/broadcasts/") + id + "/end/1").size(), 1);
	EXPECT_FALSE(platform->isPollRunning());
	// A broadcast that went live forgets itself.
	EXPECT_TRUE(platform->livingInfo().id.isEmpty());
	EXPECT_TRUE(record(g_shareUrl).isEmpty());

	const std::optional<vto::test::ProbeResult> probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe) << recording.toStdString();
	const vto::test::ProbedStream *video = probe->firstOf("video");
	ASSERT_TRUE(video);
	EXPECT_EQ(video->codec, "h264");
	// Going live ends with the copyright warning, and nothing else.
	EXPECT_EQ(alerts, QStringList{"torvushopping.copyright.alert.title"}) << why();
	const std::vector<std::string> found = vto::test::secretsInJournals(
		{{"channel token", k_shop_token}, {"rotated token", "rotated-token-71"}}, logs);
	EXPECT_TRUE(found.empty()) << found.front();
}

TEST_F(ShoppingLiveTest, ARehearsalOfARealScheduleRunsAsATestLivingAndGivesTheSchedulesLinkBack)
{
	// Starting tomorrow, as the service's UTC+9 clock reads it.
	const QString start =
		QDateTime::currentDateTime().addDays(1).toTimeZone(QTimeZone(9 * 3600)).toString("yyyy-MM-ddTHH:mm:ss");
	QJsonObject schedule{{"id", 7001},
			     {"title", "Planned sale"},
			     {"description", "Planned goods"},
			     {"presetting", true},
			     {"releaseLevel", "REAL"},
			     {"broadcastType", "PLANNING"},
			     {"expectedStartDate", start},
			     {"sendNotification", true},
			     {"standByImage", fake->addImage("planned.png", vto::services::shopping_png())},
			     {"broadcastEndUrl", "https://shop.example/schedules/7001"}};
	fake->setSchedules({schedule});
	Platform::PrepareLiveInfo prepared = newBroadcast();
	prepared.isNowLiving = false;
	prepared.scheduleId = QStringLiteral("7001");
	prepared.shareUrl = QStringLiteral("https://shop.example/schedules/7001");
	platform->setPrepareLiveInfo(prepared);
	// The dialog's Rehearsal makes it a rehearsal.
	pressButton = QStringLiteral("rehearsalButton");
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(platform->prepareLiveInfo().liveType, 2);
	EXPECT_TRUE(driver->pressed().empty());

	// Not the schedule's own living: a test living of its own.
	EXPECT_TRUE(fake->seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts/7001/onair")).isEmpty());
	const auto creates = fake->seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts"));
	ASSERT_EQ(creates.size(), 1) << why();
	EXPECT_EQ(creates.first().json.value("releaseLevel").toString(), QStringLiteral("TEST"));
	const QString id = platform->livingInfo().id;
	const QVariantMap live = store->getChannelInfo(k_shop_uuid);
	EXPECT_FALSE(live.contains(g_viewers));
	EXPECT_FALSE(live.contains(g_likes));
	const QString key = QStringLiteral("key-") + id;
	ASSERT_TRUE(vto::test::waitUntil([&] { return ingest->published().contains(key); }, 20s)) << why();

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(fake->seenOf(QStringLiteral("PATCH"), QStringLiteral("/v1/broadcasts/") + id + "/end/0").size(), 1);
	EXPECT_TRUE(fake->seenOf(QStringLiteral("PATCH"), QStringLiteral("/v1/broadcasts/") + id + "/end/1").isEmpty());
	EXPECT_EQ(platform->getShareUrl(), QStringLiteral("https://shop.example/schedules/7001"));
	EXPECT_EQ(record(g_shareUrl), QStringLiteral("https://shop.example/schedules/7001"));
	EXPECT_EQ(platform->prepareLiveInfo().scheduleId, QStringLiteral("7001"));
}

TEST_F(ShoppingLiveTest, ALivingTheServiceClosesStopsTheStreamWithItsAlert)
{
	platform->setPrepareLiveInfo(newBroadcast());
	ASSERT_TRUE(driver->goLive()) << why();
	const QString id = platform->livingInfo().id;
	const QString key = QStringLiteral("key-") + id;
	ASSERT_TRUE(vto::test::waitUntil([&] { return ingest->published().contains(key); }, 20s)) << why();
	driver->takeStatuses();

	fake->editLiving(id, {{"displayType", "CLOSE"}});
	ASSERT_TRUE(vto::test::waitUntil([&] { return codes.contains(30026); }, 10s)) << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 30s)) << why();
	EXPECT_FALSE(platform->isPollRunning());
	// The output reports its stop after the live status is back.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->StreamingActive(); }, 20s)) << why();
	EXPECT_EQ(codes.count(30026), 1);
}

TEST_F(ShoppingLiveTest, ALivingCreatedForAStartTheBackEndRefusesIsStopped)
{
	backend.script(QStringLiteral("/live/direct/v2/start"),
		       {vto::backend::ScriptedReply{500, R"({"code":50001,"message":"start refused"})"}});
	platform->setPrepareLiveInfo(newBroadcast());
	EXPECT_FALSE(driver->goLive(20s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 20s));
	const QStringList ids = fake->livingIds();
	ASSERT_EQ(ids.size(), 1);
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return fake->seenOf(QStringLiteral("PATCH"),
					    QStringLiteral("/v1/broadcasts/") + ids.first() + "/end/1")
				       .size() == 1;
		},
		10s))
		<< why();
	EXPECT_FALSE(platform->isLivingCreated());
	EXPECT_FALSE(platform->isPollRunning());
	// The refusal's alert comes queued: it must reach this case's handler,
	// not a real dialog after the case.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return alerts.size() > alerts.count(QStringLiteral("torvushopping.copyright.alert.title")); },
		10s))
		<< why();
}

} // namespace
} // namespace outputs_test
