// Going live on a cloud B2B channel for real: the main window, the channel
// store and the platform core on the engine, the local back end, the fake
// partner service and the nginx ingest. The dialog's OK creates the
// broadcast, whose stream path names the ingest; the back end's start
// carries the platform's item; the stream reaches the ingest; after the
// live the channel is back at a new broadcast.

#include "VTOPlatformApi/policy-fixture.hpp"
#include "fake-zrb2b.h"
#include "journal-records.hpp"
#include "outro/overlay-fixture.hpp"
#include "service-live-fixture.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/zrb2b/VTOPlatformZRB2B.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/DefaultPlatformsAddList.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "outro/VTOOutro.h"
#include "outro/VTOWatermark.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <velto-backend/backend.h>
#include <velto-backend/email-accounts.h>

#include <harness/events.h>
#include <harness/ffprobe.h>
#include <harness/frames.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/gpop-connection.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QToolButton>
#include <QUrlQuery>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeZrb2b;
using vto::services::PlatformTestDriver;

namespace outputs_test {
namespace {

namespace zroute = vto::services::zrb2b_route;
using Ints = std::vector<int>;

constexpr const char *k_zrb2b_live_uuid = "{zrb2b-live}";
constexpr const char *k_zrb2b_live_service = "svc-live-3";
constexpr const char *k_zrb2b_live_channel = "zch-live-5";
// This is the whole cookie pair, name included. The fake is built with it and signedInUser stores
// it whole under QUIB_SES, while the chat-page check below searches for the value part alone, so a
// page that dropped the cookie's name would still be caught.
const QByteArray k_zrb2b_live_session = "QUIB_SES=ses-live-zrb2b";

// The fake plugs into the base fixture through the overridden hooks. They depend on each other:
// writeSettings and signedInUser both read from the fake, so startServices must have created it
// first, and startServices itself needs a running ingest to name. The service, channel and session
// constants above are shared by the fake, the user record and the expectations, so a change to one
// of them reaches all three.
class Zrb2bLiveTest : public ServiceLiveTest {
protected:
	// The live-end summary shows over the studio's frame.
	bool withMainFrame() const override { return true; }

	void SetUp() override
	{
		// Qt refuses a translator while no application object exists, so the application comes
		// first. The translator goes in before the base set-up so that texts looked up during
		// start-up already pass through it.
		vto::test::app();
		ASSERT_TRUE(QCoreApplication::installTranslator(&texts));
		ServiceLiveTest::SetUp();
	}

	void TearDown() override
	{
		// The reverse of SetUp: the base takes its windows down while the translator is still
		// installed, and the translator leaves the application before the member that holds it is
		// destroyed.
		ServiceLiveTest::TearDown();
		QCoreApplication::removeTranslator(&texts);
	}

	void startServices() override
	{
		// The fake gets the back end's test gateway key, the same key the chat-page check later
		// searches for.
		fake = std::make_unique<FakeZrb2b>(vto::backend::testGatewayKey(), k_zrb2b_live_session,
						   QString::fromLatin1(k_zrb2b_live_service));
		ASSERT_TRUE(fake->start());
		// Broadcasts the fake creates name this address as their stream server. That is what turns
		// a stream arriving at nginx into proof that the studio followed the service's answer
		// rather than a setting.
		fake->setRtmpBase(ingest->url("live"));
		fake->addChannel({QString::fromLatin1(k_zrb2b_live_channel), QStringLiteral("Live Cloud")});
	}

	void writeSettings() override { useApiBase(fake->baseUrl()); }

	// The tokens come from the running fake, so they match what it accepts. Despite its name,
	// ZORP_expires_in holds a point in time, not a duration: at epoch second 1,000,000 it would be
	// 1,003,600, one hour ahead.
	QJsonObject signedInUser() const override
	{
		return QJsonObject{{"QUIB_SES", QString::fromUtf8(k_zrb2b_live_session)},
				   {"QUIB_CHK", "QUIB_CHK=chk-live-zrb2b"},
				   {"ZORP_service_id", k_zrb2b_live_service},
				   {"ZORP_access_token", fake->accessToken()},
				   {"ZORP_refresh_token", fake->refreshToken()},
				   {"ZORP_expires_in", QDateTime::currentSecsSinceEpoch() + 3600}};
	}

	void stopServices() override
	{
		// The fake is absent when the set-up stopped before startServices created it.
		if (fake)
			fake->stop();
	}

	// Returns null when the channel could not be seeded or its platform is of another class, so
	// callers assert on the result. It also connects the placeholder overlays, which makes it a
	// precondition of usePictures: that one's slot has to be connected second.
	VTOPlatformZRB2B *seed()
	{
		VTOPlatformBase *platform = seedChannel(
			channelRecord(QString::fromLatin1(k_zrb2b_live_uuid), zrb2b_data::g_platformName,
				      {{g_subChannelId, k_zrb2b_live_channel},
				       {g_nickName, QStringLiteral("Live Cloud")},
				       {QStringLiteral("cookie"), QStringLiteral("cookie-of-live-cloud")}}));
		if (!platform)
			return nullptr;
		prepareOverlays();
		return qobject_cast<VTOPlatformZRB2B *>(platform);
	}

	static void useUserFolder()
	{
		// The resolver is installed only when no user path is set, and it then serves the whole
		// process. The folder is a static inside the lambda, so it is created at the first lookup
		// and stays the same for later cases; files left in it by one case are visible to the
		// next.
		if (vto_get_user_path(QStringLiteral("VeltoCast")).isEmpty())
			vto_set_config_path([](char *buffer, size_t size, const char *name) {
				static const QString folder = vto::test::makeTempDir("zrb2b-config");
				return std::snprintf(buffer, size, "%s/%s", folder.toUtf8().constData(), name);
			});
	}

	void prepareOverlays()
	{
		// A cloud-B2B live alone goes only with its downloaded watermark and outro:
		// in place as each preparation begins, under a user folder of the case's.
		useUserFolder();
		// The text is set here and again at each PrepareLive, so that a configuration replaced in
		// between does not leave the outro without it.
		VTOLoginDataHandler::instance()->getZRB2BServiceConfig().insert(QStringLiteral("serviceOutroText"),
										QStringLiteral("Thanks"));
		// The panel is the context object, so the connection ends with it. The direct connection
		// runs the slot inside the emit, which puts the files in place before the emitting
		// preparation goes on.
		QObject::connect(
			api, &VTOPlatformApi::liveStatusChanged, panel.get(),
			[](int status) {
				if (status != VTOPlatformApi::PrepareLive)
					return;
				VTOLoginDataHandler::instance()->getZRB2BServiceConfig().insert(
					QStringLiteral("serviceOutroText"), QStringLiteral("Thanks"));
				VTOSyncServerManager *policy = VTOSyncServerManager::instance();
				const QString name = QStringLiteral("TORVU Cloud B2B");
				// The content is three letters, not a picture: these placeholders only make the
				// files exist. Cases that look at pixels overwrite them through usePictures. The
				// key "outroPtah" is spelled this way in the map that is read, so it must stay as
				// it is.
				for (const QString &path :
				     {policy->getWaterMarkResLocalPath(name),
				      policy->getOutroResLocalPathAndText(name).value("outroPtah").toString()})
					EXPECT_TRUE(vto::test::writeFile(path, "png")) << path.toStdString();
			},
			Qt::DirectConnection);
	}

	bool addCloudChannel() { return addChannel(zrb2b_data::g_platformName); }
	QList<QVariantMap> cloudChannels() const { return channelsOf(zrb2b_data::g_platformName); }

	vto::test::ShippedTexts texts;
	std::unique_ptr<FakeZrb2b> fake;
};

// Covers the whole way from the add action to the end of a live, with no seeded record: the
// channel's id, name and picture must come from the fake's answers. Because seed() is not used,
// the case calls prepareOverlays itself before going live.
TEST_F(Zrb2bLiveTest, AddingTheCloudChannelTakesItFromTheB2BSignInAndItGoesLive)
{
	ASSERT_TRUE(addCloudChannel()) << why();
	const QList<vto::services::Zrb2bSeenRequest> lists = fake->requests(zroute::channelList);
	ASSERT_FALSE(lists.isEmpty()) << why();
	EXPECT_EQ(lists.first().status, 200);

	// The new channel: the account's channel, its name and picture.
	const QString uuid = waitForAddedChannel(zrb2b_data::g_platformName);
	ASSERT_FALSE(uuid.isEmpty()) << why();
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_subChannelId).toString(), k_zrb2b_live_channel);
	EXPECT_EQ(record.value(g_displayLine1).toString(), "Live Cloud");
	const QImage picture(record.value(g_userIconCachePath).toString());
	ASSERT_FALSE(picture.isNull());
	EXPECT_EQ(picture.pixelColor(1, 1), QColor(40, 90, 200));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	// Going live on it, and the summary at its end names it.
	frame->show();
	ASSERT_TRUE(selectForLive(uuid));
	prepareOverlays();
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	// Taking the statuses also empties the list: the second call, after the live, expects only 5,
	// 6, 7, 8, 0 and not the four seen here.
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	const QList<vto::services::Zrb2bLive> lives = fake->lives();
	ASSERT_EQ(lives.size(), 1) << why();
	EXPECT_EQ(lives.first().channelId, k_zrb2b_live_channel);
	// The key is read from the broadcast the fake recorded, not from the studio, so the ingest
	// check ties the published stream to the service's answer.
	const QString key = lives.first().streamKey;
	ASSERT_TRUE(streamsToTheIngest(key));
	QStringList summary;
	ASSERT_TRUE(endLiveReadingSummary(QStringLiteral("Live Cloud"), summary));
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	// The summary's first entry is the dialog's kind written as a number; the texts it shows
	// follow.
	EXPECT_EQ(summary.first(), QString::number(VTOLiveEndDialog::Live));
	EXPECT_TRUE(summary.contains(QStringLiteral("Live Cloud"))) << summary.join(" | ").toStdString();
	EXPECT_TRUE(recordedH264());
	EXPECT_TRUE(alerts.isEmpty()) << why();
	EXPECT_TRUE(noSecretLogged({{"access token", fake->accessToken().toStdString()}}));
}

// A studio signed in without a B2B account, a token the service refuses, a
// failing channel list and an account without a channel each leave no
// channel, and the user reads why.
TEST_F(Zrb2bLiveTest, WithoutTheB2BSignInOrItsChannelsAddingAddsNoChannelAndSaysWhy)
{
	// One way for adding to fail. A status of 0 leaves the fake's channel list unscripted, and
	// `said` is a part of the alert, compared without regard to case.
	struct Case {
		const char *name;
		bool b2bSignIn;
		int status;
		QByteArray body;
		const char *said;
	};
	const Case cases[] = {
		{"signed in by e-mail", false, 0, {}, "sign in to VeltoCast with TORVU Cloud B2B"},
		{"token refused", true, 401, R"({"code":401,"message":"access token not valid"})",
		 "did not accept your B2B sign-in"},
		{"channel list 500", true, 500, "{}", "its server answered 500"},
		{"no channel", true, 200, R"({"channels":[]})", "has no channel yet"},
	};
	// The alerts are compared with wording, not with text keys, so the shipped translations must
	// be loaded before the first case runs.
	translateAsShipped(texts);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		const QJsonObject b2b = signedInUser();
		// The user is set afresh in each round, since the first case leaves one with no ZORP
		// entries. That e-mail user keeps the session and check cookies: the studio is signed in,
		// but has no service id and no tokens to ask with.
		VTOLoginUserInfo::instance()->setUserInfo(c.b2bSignIn
								  ? b2b
								  : QJsonObject{{"QUIB_SES", b2b.value("QUIB_SES")},
										{"QUIB_CHK", b2b.value("QUIB_CHK")}});
		if (c.status)
			fake->script(zroute::channelList, {c.status, c.body});
		ASSERT_TRUE(addCloudChannel()) << why();
		// Queued work runs before the check, so a channel added late would still be noticed.
		// Exactly one alert is then allowed, which also rules out the same failure being reported
		// twice.
		vto::test::drainEvents();
		EXPECT_TRUE(cloudChannels().isEmpty());
		ASSERT_EQ(alerts.size(), 1) << why();
		EXPECT_TRUE(alerts.first().contains(QLatin1String(c.said), Qt::CaseInsensitive))
			<< alerts.first().toStdString();
		EXPECT_TRUE(alerts.first().contains(QLatin1String("no channel was added"), Qt::CaseInsensitive))
			<< alerts.first().toStdString();
	}
}

// Follows one stream key through four places: the fake's broadcast, the platform object, the item
// in the back end's start request and the ingest. A mismatch at one of them shows which hand-over
// failed.
TEST_F(Zrb2bLiveTest, OkCreatesTheBroadcastAndStreamsToTheIngestItNames)
{
	VTOPlatformZRB2B *live = seed();
	ASSERT_TRUE(live);

	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(driver->dialogsShown(), 1);

	// One OK must create one broadcast; a second create request would leave a live at the service
	// that nobody streams to.
	const QList<vto::services::Zrb2bSeenRequest> creates = fake->requests(zroute::createLive);
	ASSERT_EQ(creates.size(), 1) << why();
	EXPECT_EQ(creates.first().status, 200);
	EXPECT_EQ(creates.first().json.value("title").toString(), "Live Cloud's live");
	const QList<vto::services::Zrb2bLive> lives = fake->lives();
	ASSERT_EQ(lives.size(), 1);
	const vto::services::Zrb2bLive broadcast = lives.first();
	EXPECT_EQ(QString::fromStdString(live->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(live->streamKey), broadcast.streamKey);

	// The back end is told the same address and key the platform streams with, together with the
	// partner's own live id and access token. The channel's cookie in the item is the one from the
	// seeded record, not the login session.
	const QList<vto::backend::ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(starts.size(), 1) << why();
	const QJsonObject item = starts.first().json.value("livePlatform").toObject();
	EXPECT_EQ(item.value("streamUrl").toString(), ingest->url("live"));
	EXPECT_EQ(item.value("streamKey").toString(), broadcast.streamKey);
	EXPECT_EQ(item.value("cookie").toString(), "cookie-of-live-cloud");
	EXPECT_EQ(item.value("channelId").toString(), k_zrb2b_live_channel);
	EXPECT_EQ(item.value("simulcastChannel").toString(), "Live Cloud");
	EXPECT_EQ(item.value("serviceId").toString(), k_zrb2b_live_service);
	EXPECT_EQ(item.value("accessToken").toString(), fake->accessToken());
	EXPECT_EQ(item.value("zorpLiveId").toString(), broadcast.liveId);

	// Mended: the chat page gets neither the login cookie nor the signing key.
	const QByteArray chat = QJsonDocument(live->getWebChatInitParams()).toJson();
	EXPECT_FALSE(chat.contains("ses-live-zrb2b"));
	EXPECT_FALSE(chat.contains(vto::backend::testGatewayKey()));
	EXPECT_FALSE(chat.contains("hmac_salt"));
	EXPECT_FALSE(chat.contains("access_token"));

	ASSERT_TRUE(streamsToTheIngest(broadcast.streamKey));

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	// After the live the channel is back at a new broadcast.
	EXPECT_TRUE(live->getPrepareLiveData().isNewLive);
	// An empty live id together with isNewLive means that the next OK creates a broadcast again
	// instead of returning to the one that has just ended.
	EXPECT_TRUE(live->getPrepareLiveData().liveId.isEmpty());
	EXPECT_EQ(live->getPrepareLiveData().title, "Live Cloud's live");

	// Read after endLive, when the recording of the stream is complete.
	EXPECT_TRUE(recordedH264());
	EXPECT_TRUE(alerts.isEmpty()) << why();

	EXPECT_TRUE(noSecretLogged({{"session cookie", k_zrb2b_live_session.toStdString()},
				    {"access token", fake->accessToken().toStdString()},
				    {"stream key", broadcast.streamKey.toStdString()}}));
}

// The live's overlays: the policy's watermark over the program while it
// streams, and at the user's stop the outro on its channel for its duration
// before nginx hears the stream end.
class Zrb2bOverlaysTest : public Zrb2bLiveTest {
protected:
	// The order matters. The ingest listener captures this object and writes its members, so it
	// goes first. The global config is dropped next, because a case may have handed over one that
	// lived only in its own body. The base then takes down the engine and the services.
	void TearDown() override
	{
		if (listener)
			ingest->unlisten(listener);
		VTOPlatformApi::setGlobalConfigForTesting(nullptr);
		Zrb2bLiveTest::TearDown();
		// The policies set here would give a later live of the process this case's outro.
		VTOSyncServerManager::instance()->resetForTesting();
	}

	// Real pictures where the live's preparation expects the downloaded ones
	// (written after the fixture's placeholders), and the overlays' policies.
	void usePictures(const QJsonObject &outroPolicy)
	{
		// Qt calls slots in the order they were connected, so this one, connected after seed()'s,
		// overwrites the placeholders at the same PrepareLive. Calling usePictures before seed()
		// would leave three-letter files where the pictures belong.
		QObject::connect(
			api, &VTOPlatformApi::liveStatusChanged, panel.get(),
			[this](int status) {
				if (status != VTOPlatformApi::PrepareLive)
					return;
				VTOSyncServerManager *policy = VTOSyncServerManager::instance();
				const QString name = QStringLiteral("TORVU Cloud B2B");
				QImage watermark(100, 100, QImage::Format_ARGB32);
				watermark.fill(Qt::red);
				EXPECT_TRUE(watermark.save(policy->getWaterMarkResLocalPath(name), "PNG"));
				QImage outro(260, 24, QImage::Format_ARGB32);
				outro.fill(Qt::green);
				// The path is known only once a preparation has begun, so outroPicture stays empty
				// until goLive has run.
				outroPicture = policy->getOutroResLocalPathAndText(name).value("outroPtah").toString();
				EXPECT_TRUE(outro.save(outroPicture, "PNG"));
			},
			Qt::DirectConnection);
		// The policies are written straight into the manager rather than at PrepareLive, so they
		// also hold in cases that never start a live. The watermark sits at the top right, 24 px
		// from both edges, while the outro's entry is the caller's, with or without a duration.
		VTOSyncServerManager *manager = VTOSyncServerManager::instance();
		policy_test::Peer::watermark(manager) = QJsonObject{
			{"policy",
			 QJsonObject{{"velto", QJsonObject{{"schema", "none"},
							   {"resource", QJsonObject{{"paddingH", 24},
										    {"paddingV", 24},
										    {"alignmentH", "right"},
										    {"alignmentV", "top"}}}}}}}};
		policy_test::Peer::outro(manager) = outroPolicy;
	}

	// Counts nginx's publish ends of the live's key from now on.
	void followUnpublish(const QString &key)
	{
		// Publish starts and other keys are ignored. The exchange returns the earlier value, so
		// only the first matching end records its time and a repeated end cannot move it.
		listener = ingest->listen([this, key](const vto::services::PublishEvent &event) {
			if (!event.started && event.streamKey == key && !unpublished.exchange(true))
				unpublishedAt = std::chrono::steady_clock::now();
		});
	}

	// Returns the live's stream key once the ingest reports it as published, or an empty string
	// when the start failed or nothing arrived within 20 seconds. Waiting for the publish matters:
	// followUnpublish is called next, and the end it looks for must belong to a stream that has
	// begun.
	QString goLive()
	{
		driver->answerDialogs(PlatformTestDriver::Press::Ok);
		if (!driver->goLive())
			return {};
		const QString key = fake->lives().isEmpty() ? QString() : fake->lives().first().streamKey;
		if (!vto::test::waitUntil([&] { return ingest->published().contains(key); }, 20s))
			return {};
		return key;
	}

	// Sends the store's stop signal instead of calling the driver's endLive, so that the case can
	// watch the outro between the request and the end of the stream.
	void stopAsTheUser() { emit store->sigTrySetBroadcastState(LiveStopGo); }

	static obs_source_t *onChannel(uint32_t channel)
	{
		// The engine hands out a counted reference, and it is released when the function returns.
		// The result therefore serves for comparing pointers, not for using the source; null means
		// that the channel is empty.
		OBSSourceAutoRelease shown = obs_get_output_source(channel);
		return shown.Get();
	}

	QString outroPicture;
	// Zero means that no listener is registered, which is how TearDown knows whether there is one
	// to remove.
	int listener = 0;
	std::atomic<bool> unpublished{false};
	std::atomic<std::chrono::steady_clock::time_point> unpublishedAt{};
};

TEST_F(Zrb2bOverlaysTest, TheWatermarkShowsWhileLiveAndTheOutroPlaysBeforeTheStreamEnds)
{
	ASSERT_TRUE(seed());
	usePictures(QJsonObject{{"velto", QJsonObject{{"timeoutMs", 1500}}}});
	// One source is audible and one is muted by the user. The outro must silence both and
	// afterwards bring back only the first, which a single source could not show.
	OBSSourceAutoRelease music = obs_source_create("ffmpeg_source", "music", nullptr, nullptr);
	OBSSourceAutoRelease microphone = obs_source_create("ffmpeg_source", "microphone", nullptr, nullptr);
	obs_source_set_muted(microphone, true);

	const QString key = goLive();
	ASSERT_FALSE(key.isEmpty()) << why();
	followUnpublish(key);
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->currentWatermark() != nullptr; }, 10s)) << why();
	// The overlays have their own output channels: 20 carries the watermark's scene and 21 the
	// outro, apart from the program on channel 0.
	EXPECT_EQ(onChannel(20), obs_scene_get_source(window->currentWatermark()->scene()));
	// 100×100 shows at 96×96, 24 px from the top right corner of 320×180.
	overlay_test::Pixels pixels = overlay_test::readMainCanvas(kCx, kCy);
	// The watermark spans x from 320-24-96=200 to 296 and y from 24 to 120, so (248, 72) is its
	// centre. The point (190, 72) lies 10 px left of its edge, where the scene's own colour must
	// still show.
	EXPECT_TRUE(overlay_test::near(pixels.at(248, 72), Qt::red)) << pixels.at(248, 72).name().toStdString();
	EXPECT_TRUE(overlay_test::near(pixels.at(190, 72), QColor(0xC0, 0x60, 0x30)));

	stopAsTheUser();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->currentOutro() && window->currentOutro()->isStarted(); },
					 10s))
		<< why();
	// Taken when the wait noticed the outro, so slightly after its real start. The measured span
	// can thus be shorter than 1500 ms, which is why the check below accepts 1400 ms.
	const auto outroStarted = std::chrono::steady_clock::now();
	// The overlays take turns: by the time the outro has started, the watermark is gone and its
	// channel is empty.
	EXPECT_EQ(window->currentWatermark(), nullptr);
	EXPECT_EQ(onChannel(20), nullptr);
	EXPECT_NE(onChannel(21), nullptr);
	EXPECT_EQ(window->currentOutro()->getDurationMs(), 1500);
	pixels = overlay_test::readMainCanvas(kCx, kCy);
	// A corner away from the outro's picture is black, which shows that the outro covers the
	// program instead of lying over it.
	EXPECT_TRUE(overlay_test::near(pixels.at(5, 5), Qt::black)) << pixels.at(5, 5).name().toStdString();
	EXPECT_TRUE(obs_source_muted(music));
	EXPECT_TRUE(obs_source_muted(microphone));
	EXPECT_FALSE(unpublished) << "the stream ended under the outro";

	ASSERT_TRUE(vto::test::waitUntil([&] { return unpublished.load(); }, 20s)) << why();
	EXPECT_GE(unpublishedAt.load() - outroStarted, 1400ms);
	// The mutes and the outro's channel are checked after the status is back to Normal, since the
	// stream's end at nginx is only a step on the way there.
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 20s));
	EXPECT_EQ(onChannel(21), nullptr);
	EXPECT_FALSE(obs_source_muted(music));
	EXPECT_TRUE(obs_source_muted(microphone)) << "the user's own mute was lost";
	obs_source_remove(music);
	obs_source_remove(microphone);
}

// The policy has the studio's entry but no timeoutMs, so the outro still plays and its length
// falls back to 3000 ms.
TEST_F(Zrb2bOverlaysTest, WithoutAPolicyDurationTheOutroPlaysThreeSeconds)
{
	ASSERT_TRUE(seed());
	usePictures(QJsonObject{{"velto", QJsonObject{}}});
	const QString key = goLive();
	ASSERT_FALSE(key.isEmpty()) << why();
	followUnpublish(key);

	// GetOutroInfo passes on the picture, the text from the service's configuration and no
	// duration, so the three seconds checked below are chosen after this step.
	QJsonObject info;
	window->GetOutroInfo(info);
	EXPECT_EQ(info.value("file").toString(), outroPicture);
	EXPECT_EQ(info.value("text").toString(), "Thanks");
	EXPECT_FALSE(info.contains("timeoutMs"));

	stopAsTheUser();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->currentOutro() && window->currentOutro()->isStarted(); },
					 10s))
		<< why();
	EXPECT_EQ(window->currentOutro()->getDurationMs(), 3000);
	// This wait is meant to run out: with 3000 ms to play, the stream must still be up 2 seconds
	// later. The wait after it then sees the end.
	EXPECT_FALSE(vto::test::waitUntil([&] { return unpublished.load(); }, 2s)) << "the outro ended at once";
	ASSERT_TRUE(vto::test::waitUntil([&] { return unpublished.load(); }, 20s)) << why();
}

// The outro is set to 60 seconds so that its timer cannot explain an early end. The stream must be
// gone within 10 seconds of the second stop, so that stop must have cut the outro short.
TEST_F(Zrb2bOverlaysTest, ASecondStopDuringTheOutroEndsItAtOnce)
{
	ASSERT_TRUE(seed());
	usePictures(QJsonObject{{"velto", QJsonObject{{"timeoutMs", 60000}}}});
	const QString key = goLive();
	ASSERT_FALSE(key.isEmpty()) << why();
	followUnpublish(key);
	stopAsTheUser();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->currentOutro() && window->currentOutro()->isStarted(); },
					 10s))
		<< why();

	const auto again = std::chrono::steady_clock::now();
	// The second stop takes effect within the call: the outro has stopped and its channel is empty
	// on the very next lines, with no waiting. The outro object itself is still there to be asked.
	window->StopStreaming(true);
	EXPECT_FALSE(window->currentOutro()->isStarted());
	EXPECT_EQ(onChannel(21), nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return unpublished.load(); }, 20s)) << why();
	EXPECT_LT(unpublishedAt.load() - again, 10s);
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 20s));
}

// With a 60-second duration in the policy, an outro that tried to play without its picture would
// miss the 10-second limit. The case also expects that no outro object was created.
TEST_F(Zrb2bOverlaysTest, AMissingOutroPictureStopsTheStreamAtOnce)
{
	ASSERT_TRUE(seed());
	usePictures(QJsonObject{{"velto", QJsonObject{{"timeoutMs", 60000}}}});
	const QString key = goLive();
	ASSERT_FALSE(key.isEmpty()) << why();
	followUnpublish(key);
	// The file is removed only after going live, because the preparation writes it; removed
	// earlier, it would be back by the time of the stop.
	ASSERT_TRUE(QFile::remove(outroPicture));

	const auto stoppedAt = std::chrono::steady_clock::now();
	stopAsTheUser();
	ASSERT_TRUE(vto::test::waitUntil([&] { return unpublished.load(); }, 20s)) << why();
	EXPECT_LT(unpublishedAt.load() - stoppedAt, 10s);
	EXPECT_FALSE(window->currentOutro());
	EXPECT_EQ(onChannel(21), nullptr);
}

// No live is started here: configureWatermark is called directly, once for each condition.
// PrepareLive does not come, so usePictures contributes its policies and not its pictures. Each
// negative check follows a state in which the other conditions hold, so that it tests one cause.
TEST_F(Zrb2bOverlaysTest, TheWatermarkNeedsTheSettingThePolicyEntryAndTheCloudPlatform)
{
	VTOPlatformZRB2B *live = seed();
	ASSERT_TRUE(live);
	usePictures(QJsonObject{{"velto", QJsonObject{{"timeoutMs", 1000}}}});
	// A config held in memory replaces the studio's, so the setting can be switched without
	// touching a file. TearDown takes it away again.
	ConfigFile global;
	global.OpenString("");
	VTOPlatformApi::setGlobalConfigForTesting(global);

	config_set_bool(global, "General", "Watermark", false);
	window->configureWatermark();
	EXPECT_EQ(window->currentWatermark(), nullptr);

	config_set_bool(global, "General", "Watermark", true);
	window->configureWatermark();
	// An assertion, because the following lines use the watermark; an expectation would go on with
	// a null pointer.
	ASSERT_NE(window->currentWatermark(), nullptr);
	EXPECT_EQ(window->currentWatermark()->getConfig()->outputChannel, 20u);
	EXPECT_EQ(QString::fromStdWString(window->currentWatermark()->getConfig()->path),
		  VTOSyncServerManager::instance()->getWaterMarkResLocalPath("TORVU Cloud B2B"));
	// A second start replaces the first watermark.
	const std::shared_ptr<VTOWatermarkConfig> first = window->currentWatermark()->getConfig();
	window->configureWatermark();
	ASSERT_NE(window->currentWatermark(), nullptr);
	// The first configuration is still held by `first`, so its address cannot be reused for the
	// new one, and differing pointers do mean a new watermark.
	EXPECT_NE(window->currentWatermark()->getConfig(), first);
	EXPECT_EQ(onChannel(20), obs_scene_get_source(window->currentWatermark()->scene()));
	// Clearing the collection's channels leaves the watermark's alone.
	window->ClearSceneData();
	// The scene's channel is emptied, which shows that the clearing took place, while channel 20
	// keeps its source.
	EXPECT_EQ(onChannel(0), nullptr);
	EXPECT_EQ(onChannel(20), obs_scene_get_source(window->currentWatermark()->scene()));
	window->removeWatermark();
	EXPECT_EQ(onChannel(20), nullptr);

	// A policy without the studio's entry: none.
	policy_test::Peer::watermark(VTOSyncServerManager::instance()) =
		QJsonObject{{"policy", QJsonObject{{"other", QJsonObject{}}}}};
	window->configureWatermark();
	EXPECT_EQ(window->currentWatermark(), nullptr);

	// Another platform first in the list: neither watermark nor outro.
	usePictures(QJsonObject{{"velto", QJsonObject{{"timeoutMs", 1000}}}});
	// The usePictures call above has brought back a valid watermark policy, so the platform's
	// changed name is the only condition that now fails. The outro's information is then empty
	// altogether, not just without a duration.
	QVariantMap record = live->getChannelInfo();
	record.insert(QStringLiteral("fix_platform_name"), QStringLiteral("Twitch"));
	live->setChannelInfo(record);
	window->configureWatermark();
	EXPECT_EQ(window->currentWatermark(), nullptr);
	QJsonObject info;
	window->GetOutroInfo(info);
	EXPECT_TRUE(info.isEmpty());
}

// The same channel with no fake: the local back end is the B2B service
// ("demo") and hands out the nginx ingest as its own.
class Zrb2bLocalBackEndTest : public Zrb2bLiveTest {
protected:
	// Repeats the base set-up, fake included, and then points the studio at the local back end.
	// The order counts: the settings file must be switched after the base has written its own, and
	// the user folder must exist before files under it are removed.
	void SetUp() override
	{
		Zrb2bLiveTest::SetUp();
		// An assertion that fails in the base set-up only leaves that function, so the failure has
		// to be asked for here before going on.
		if (HasFatalFailure())
			return;
		// Far fewer rounds of password hashing keep the sign-up and the sign-in quick.
		backend.setPasswordIterations(1000);
		backend.setZrb2bSettings({QStringLiteral("demo"), ingest->url("live")});
		const QString path = vto::test::makeTempDir("local-settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(path));
		vto::settings::useFile(path);
		useUserFolder();
		// The folder is the program's: a login saved by an earlier case goes,
		// and so do the service's pictures it downloaded.
		QFile::remove(vto_get_user_path(QStringLiteral("VeltoCast/user/cache")));
		// The path is asked for a made-up file name, and its parent is the folder to empty.
		// Pictures kept from an earlier case would otherwise pass for ones downloaded in this one.
		QDir(QFileInfo(VTOLoginDataHandler::instance()->getZRB2BServiceResPath(QStringLiteral("x"))).path())
			.removeRecursively();
		// The base has signed in the fake's user; these cases must start signed out and get their
		// tokens through the real steps.
		VTOLoginUserInfo::instance()->clear();
		const vto::backend::AccountAnswer joined = backend.accounts().signUp(
			{{"email", k_email}, {"password", k_password}, {"nickname", "Bea Cloud"}, {"agreement", true}});
		ASSERT_EQ(joined.status, 200);
	}

	// A status of 0 means that no answer came.
	struct Sent {
		int status = 0;
		QByteArray body;
		QByteArray location;
	};

	// What the user's browser sends: unsigned, no redirect followed.
	static Sent browse(const QUrl &url, const QByteArray &form = {})
	{
		// An empty form makes a GET and a filled one a POST.
		vto::http::Request request;
		request.method(form.isEmpty() ? vto::http::Request::Get : vto::http::Request::Post)
			.url(url)
			.additional([](QNetworkRequest &sent) {
				// With redirects followed, the 302 and its Location would be gone, and the
				// callback would be loaded as a page instead of being handed to the login handler.
				sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
						  QNetworkRequest::ManualRedirectPolicy);
			})
			.workInMainThread()
			.timeout(10000);
		if (!form.isEmpty())
			request.body(form).rawHeader("Content-Type", "application/x-www-form-urlencoded");
		// Shared with the callback, so a reply that arrives after the wait below has given up
		// still has somewhere to write.
		auto got = std::make_shared<std::optional<Sent>>();
		request.result([got](const vto::http::Reply &reply) {
			*got = Sent{reply.statusCode(), reply.data(), reply.rawHeader("Location")};
		});
		vto::http::request(request);
		// The wait outlasts the request's own 10-second timeout, so a timed-out request can still
		// report before the wait gives up.
		vto::test::waitUntil([&] { return got->has_value(); }, 15s);
		return got->value_or(Sent{});
	}

	// A record of how far the sign-in got. The run returns at the first step that fails, so the
	// later members keep their empty or false values and a case can tell where it stopped.
	struct SignIn {
		QUrl authorize;
		Sent page;
		Sent form;
		bool token = false;
		bool joined = false;
	};

	// The login window's cloud-B2B steps (service name, authorize page,
	// token at the callback, join-login), the page's form sent by the user's
	// browser; tamper changes the form before it goes.
	SignIn signInWithB2B(const std::function<void(QUrlQuery &)> &tamper = {})
	{
		SignIn run;
		VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
		bool answered = false;
		// Both the success and the failure callback end the wait. A failure leaves the authorize
		// address invalid, and the next check returns on that.
		handler->getZORPServiceId(
			QStringLiteral("demo"),
			[&](const QString &url) {
				run.authorize = QUrl(url);
				answered = true;
			},
			[&](int, int) { answered = true; });
		if (!vto::test::waitUntil([&] { return answered; }, 20s) || !run.authorize.isValid())
			return run;
		run.page = browse(run.authorize);
		const QUrlQuery asked(run.authorize);
		QUrlQuery form;
		// The form must return the state and the redirect address it was given. Each is fully
		// decoded and then encoded once, since QUrlQuery expects encoded values: an "&" inside a
		// value goes out as %26 and does not split it, and one already encoded does not become
		// %2526.
		for (const char *name : {"state", "redirect_uri"})
			form.addQueryItem(name,
					  QUrl::toPercentEncoding(asked.queryItemValue(name, QUrl::FullyDecoded)));
		form.addQueryItem("email", QUrl::toPercentEncoding(k_email));
		form.addQueryItem("password", QUrl::toPercentEncoding(k_password));
		form.addQueryItem("action", "allow");
		if (tamper)
			tamper(form);
		run.form = browse(QUrl(run.authorize.adjusted(QUrl::RemoveQuery)),
				  form.query(QUrl::FullyEncoded).toUtf8());
		// Without a redirect there is no code to exchange. This is where a form with a wrong state
		// ends.
		if (run.form.location.isEmpty())
			return run;
		// The browser's redirect target goes to the handler whole, and the handler exchanges the
		// code in it for the token.
		run.token = handler->getZORPAccessToken(QString::fromUtf8(run.form.location));
		if (!run.token)
			return run;
		// The login name is set before the join request, so it is known while the user's
		// information is fetched.
		handler->setLoginName(QStringLiteral("TORVU Cloud B2B"));
		run.joined = handler->getVeltoUserInfoFromRemote(
			{}, VTONetUrlValues::VELTO_ZORP_AUTH_JOIN_API_ACT().arg(vto_get_gpop_connection().apiBase),
			vto::http::Request::Post);
		// As the main window's start-up does after a sign-in: the session's check
		// cookie, then the service's configuration and the pictures it names.
		if (run.joined) {
			handler->refreshVeltoToken();
			handler->getVeltoThumbnail({});
		}
		return run;
	}

	// The first key that publishes at the ingest: the back end hands it out.
	QString firstPublished() const
	{
		// There is no fake to ask for the key here, so it is learnt from the ingest, which must
		// have no other stream. The result is empty when nothing publishes within 20 seconds.
		QString key;
		vto::test::waitUntil(
			[&] {
				const QStringList published = ingest->published();
				key = published.isEmpty() ? QString() : published.first();
				return !key.isEmpty();
			},
			20s);
		return key;
	}

	// The added channel's picture is the one the back end serves.
	testing::AssertionResult showsTheServedPicture(const QVariantMap &record)
	{
		const QImage picture(record.value(g_userIconCachePath).toString());
		if (picture.isNull())
			return testing::AssertionFailure() << "the channel has no picture";
		// The channel's own address: its picture carries the channel's initial.
		const QString address = record.value(g_userProfileImg).toString();
		// The slash is part of the comparison: without it, an address on port 8080 would pass for
		// one on port 80 of the same host.
		if (!address.startsWith(backend.baseUrl() + "/"))
			return testing::AssertionFailure()
			       << "the channel's picture is not the back end's: " << address.toStdString();
		const QImage served = QImage::fromData(browse(QUrl(address)).body);
		if (served.isNull())
			return testing::AssertionFailure() << "the back end served no picture";
		// The centres are compared and not the whole pictures, so the cached copy may have another
		// size than the served one.
		const QColor shown = picture.pixelColor(picture.width() / 2, picture.height() / 2);
		const QColor original = served.pixelColor(served.width() / 2, served.height() / 2);
		if (shown != original)
			return testing::AssertionFailure() << "the picture shows " << shown.name().toStdString()
							   << ", the back end's " << original.name().toStdString();
		return testing::AssertionSuccess();
	}

	// The added channel goes live as the user does, its overlays in place,
	// to the ingest the back end hands out, and the live ends: `key` is
	// what it streamed under.
	testing::AssertionResult goesLiveToTheIngest(const QString &uuid, QString &key)
	{
		if (!selectForLive(uuid))
			return testing::AssertionFailure() << "the channel has no platform";
		// The checks inside are assertions in a void function, which end that function alone; the
		// line after it turns their failure into this one's result.
		expectServedOverlaysInPlace();
		if (HasFatalFailure())
			return testing::AssertionFailure() << "the served overlays are not in place";
		driver->answerDialogs(PlatformTestDriver::Press::Ok);
		if (!driver->goLive())
			return testing::AssertionFailure() << "the live did not start\n" << why();
		key = firstPublished();
		if (key.isEmpty())
			return testing::AssertionFailure() << "nothing reached the ingest\n" << why();
		// The inner result is returned as it is, so its message reaches the case.
		if (testing::AssertionResult streamed = streamsToTheIngest(key); !streamed)
			return streamed;
		// The live is ended here, before returning, so that callers can read a finished recording.
		if (!driver->endLive())
			return testing::AssertionFailure() << "the live did not end\n" << why();
		return testing::AssertionSuccess();
	}

	// The picture the back end serves under its own name for the service.
	QImage servedArt(const char *name)
	{
		// The picture is null when the back end serves none under that name or what it sends is
		// not an image; callers check for that.
		return QImage::fromData(browse(QUrl(backend.baseUrl() + "/zrb2b/service-art/" + name + ".png")).body);
	}

	// Where the live's preparation looks for the watermark and the outro:
	// the pictures the sign-in downloaded from the served configuration,
	// nothing of the test's own.
	void expectServedOverlaysInPlace()
	{
		VTOSyncServerManager *policy = VTOSyncServerManager::instance();
		const QString name = QStringLiteral("TORVU Cloud B2B");
		const QString watermark = policy->getWaterMarkResLocalPath(name);
		const QVariantMap outro = policy->getOutroResLocalPathAndText(name);
		const QString outroPicture = outro.value("outroPtah").toString();
		// The downloads may still be running after the sign-in. The wait tries to load the
		// pictures rather than looking for the files, so a half-written file does not count as
		// being in place.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return !QImage(watermark).isNull() && !QImage(outroPicture).isNull(); }, 20s))
			<< watermark.toStdString() << " " << outroPicture.toStdString() << "\n"
			<< why();
		for (const auto &[path, art] : {std::pair{watermark, "watermark"}, {outroPicture, "outro"}}) {
			const QImage served = servedArt(art);
			ASSERT_FALSE(served.isNull()) << art;
			// Equality of two QImages also depends on their pixel format, so both are brought to
			// one format without alpha before they are compared.
			EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32),
				  served.convertToFormat(QImage::Format_RGB32))
				<< art << " is not the served picture";
		}
		EXPECT_EQ(outro.value("outrotext").toString(), "demo - thank you for watching");
	}

	// The frames that went out show the served watermark over the scene
	// where the default policy puts it (top right, 24 px in; a 96×32
	// picture fills bounds 48 high, so 144×48 on the 320×180 canvas), and
	// after the user's end the outro: the served picture's light middle
	// band on black, before the stream stops.
	void expectServedOverlaysWentOut(const QString &recording)
	{
		const QImage watermark = servedArt("watermark");
		const QImage outro = servedArt("outro");
		ASSERT_FALSE(watermark.isNull());
		ASSERT_FALSE(outro.isNull());
		// The picture is enlarged 1.5 times and spans x 152 to 296 and y 24 to 72 on the canvas.
		// Its row 2 lands at 24+2*1.5=27, the top of the strip checked below, so the colour is
		// sampled where the strip begins.
		const QColor mark = watermark.pixelColor(watermark.width() / 2, 2);
		const QColor band = outro.pixelColor(outro.width() / 2, outro.height() / 2);
		const QList<QImage> frames = vto::test::decodeFrames(recording, 5);
		ASSERT_FALSE(frames.isEmpty()) << recording.toStdString();
		// A frame counts as watermarked when the mark's strip and a patch of the scene below it
		// both match, so a frame filled with the mark's colour alone does not pass.
		const QList<vto::test::Expected> live = {{QRect(160, 27, 128, 9), mark},
							 {QRect(10, 90, 120, 60), QColor(0xC0, 0x60, 0x30)}};
		int watermarked = 0;
		int outroFrames = 0;
		for (const QImage &frame : frames) {
			if (vto::test::mismatch(frame, live).empty())
				++watermarked;
			// Two opposite corners must be black, which a frame with the scene still showing would
			// fail.
			const bool black = vto::test::mismatch(frame, {{QRect(0, 0, 60, 10), Qt::black},
								       {QRect(260, 170, 60, 10), Qt::black}})
						   .empty();
			bool banded = false;
			// The band's height on the canvas is not assumed: an 80 by 4 strip around the middle
			// column is tried at each row until one matches. On a 180-line frame the last try is
			// at y=176.
			for (int y = 0; y + 4 <= frame.height() && !banded; ++y)
				banded = vto::test::mismatch(frame, {{QRect(120, y, 80, 4), band}}).empty();
			if (black && banded)
				++outroFrames;
		}
		// One matching frame of each kind is enough, since the recording also holds frames from
		// before the watermark and from after it was taken away.
		EXPECT_GT(watermarked, 0) << "no frame shows the served watermark in its place: "
					  << vto::test::mismatch(frames.first(), live);
		EXPECT_GT(outroFrames, 0) << "no frame shows the served outro picture";
	}

	// The same pair signs up in SetUp and fills the form in signInWithB2B; different values would
	// make the back end refuse the sign-in.
	static constexpr const char *k_email = "bea@example.org";
	static constexpr const char *k_password = "Cloud#2027x";
};

// The assertions follow the order of the sign-in's steps, so the first that fails names the broken
// one: the page, the form's redirect, the token, then the join.
TEST_F(Zrb2bLocalBackEndTest, SignedInWithTheLocalB2BServiceItsChannelIsAddedAndGoesLiveToTheIngest)
{
	const SignIn run = signInWithB2B();
	ASSERT_EQ(run.page.status, 200) << run.page.body.toStdString();
	ASSERT_EQ(run.form.status, 302) << run.form.body.toStdString();
	ASSERT_TRUE(run.token) << why();
	ASSERT_TRUE(run.joined) << why();
	const VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
	EXPECT_FALSE(user->getZORPAccessToken().isEmpty());
	EXPECT_FALSE(user->getZORPServiceId().isEmpty());
	// The back end itself is asked whose session the studio holds, so a session of another account
	// would not pass.
	EXPECT_EQ(backend.accounts().accountOfSession(user->getSessionCookie()), k_email)
		<< "the studio holds the account's session";

	ASSERT_TRUE(addCloudChannel()) << why();
	const QString uuid = waitForAddedChannel(zrb2b_data::g_platformName);
	ASSERT_FALSE(uuid.isEmpty()) << why();
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_displayLine1).toString(), "Bea Cloud");
	// The picture as the back end serves it, read by the test itself.
	const QList<vto::backend::ReceivedRequest> lists =
		backend.requestsTo("/partner/zorp/service/" + user->getZORPServiceId() + "/channel/list");
	ASSERT_FALSE(lists.isEmpty());
	EXPECT_TRUE(showsTheServedPicture(record));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	QString key;
	ASSERT_TRUE(goesLiveToTheIngest(uuid, key));
	EXPECT_TRUE(recordedH264());
	expectServedOverlaysWentOut(ingest->server().recordingPath(key, "live"));
	EXPECT_TRUE(alerts.isEmpty()) << why();
	EXPECT_TRUE(noSecretLogged(
		{{"access token", user->getZORPAccessToken().toStdString()}, {"stream key", key.toStdString()}}));
}

// The user's way: the policy offers the service by its own name ("demo"),
// and its button on the channels strip adds the channel. One channel, with
// the served picture, that streams to the ingest.
TEST_F(Zrb2bLocalBackEndTest, TheServicesButtonOnTheStripAddsOneChannelThatGoesLiveToTheIngest)
{
	// Checking `joined` is enough here, because it can only be true after the page, the form and
	// the token have succeeded.
	const SignIn run = signInWithB2B();
	ASSERT_TRUE(run.joined) << why();
	VTOLoginDataHandler::instance()->initZRB2BServiceIcons();
	VTOSyncServerManager *manager = VTOSyncServerManager::instance();
	// Copies of the manager's state, taken before it is changed. The manager outlives the case, so
	// both are put back at its end.
	const QStringList platforms = policy_test::Peer::platforms(manager);
	const QVariantMap platformsMap = policy_test::Peer::platformsMap(manager);
	vto::test::atCaseEnd([manager, platforms, platformsMap] {
		policy_test::Peer::platforms(manager) = platforms;
		policy_test::Peer::platformsMap(manager) = platformsMap;
	});
	// Read again for the signed-in user, as the studio does after the sign-in.
	policy_test::Peer::platformsMap(manager).clear();
	// Clearing the map above makes this call build it again. The service is listed under its own
	// name "demo" but belongs to the cloud platform, and the records and handlers go by the
	// platform's name.
	ASSERT_EQ(manager->getSupportedPlatformsMap().value("demo").toMap().value("platform").toString(),
		  "TORVU Cloud B2B");

	vto_set_main_view(window.get());
	// Handlers are registered only when the cloud platform has none yet, so those already present
	// stay.
	if (!store->getHandler(zrb2b_data::g_platformName))
		store->registerPlatformHandlers();
	const QSharedPointer<ChannelDataBaseHandler> handler = store->getHandler(zrb2b_data::g_platformName);
	ASSERT_TRUE(handler);
	int finished = 0;
	// The connection has no receiver object that would end it, and its lambda refers to a local
	// counter, so it is disconnected explicitly at the case's end.
	const QMetaObject::Connection done =
		QObject::connect(handler.data(), &ChannelDataBaseHandler::loginFinished, [&finished] { ++finished; });
	vto::test::atCaseEnd([done] { QObject::disconnect(done); });
	DefaultPlatformsAddList strip;
	auto *button = strip.findChild<QToolButton *>(QStringLiteral("ZRB2B"));
	ASSERT_TRUE(button);
	ASSERT_EQ(button->property("channel_name").toString(), "demo");
	// No real pointer moves over the strip, so the enter event is sent by hand before the inner
	// add button is looked up and clicked.
	QEvent enter(QEvent::Enter);
	QCoreApplication::sendEvent(button, &enter);
	auto *add = button->findChild<QToolButton *>(QStringLiteral("hoverBtn"));
	ASSERT_TRUE(add && add->isEnabled());
	add->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished > 0; }, 30s)) << why();

	// Channels of all platforms are counted, not only the cloud's, so a second record under
	// another platform's name would also break the "one channel" expectation.
	const auto channels = [this] {
		QList<QVariantMap> found;
		for (const QVariantMap &record : store->getAllChannelInfo())
			if (record.value(g_data_type).toInt() == ChannelType)
				found << record;
		return found;
	};
	// The channel's update from the service ends before its picture is fetched.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// The wait also ends as soon as a second channel appears, so a duplicate fails at the
			// size check at once instead of using up the 20 seconds.
			const QList<QVariantMap> all = channels();
			return all.size() > 1 ||
			       (all.size() == 1 && !all.first().value(g_userIconCachePath).toString().isEmpty());
		},
		20s))
		<< channels().size() << why();
	const QList<QVariantMap> all = channels();
	ASSERT_EQ(all.size(), 1) << all.last().value("fix_platform_name").toString().toStdString();
	const QVariantMap record = all.first();
	const QString uuid = record.value(g_channelUUID).toString();
	EXPECT_EQ(record.value("fix_platform_name").toString(), "TORVU Cloud B2B");
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_displayLine1).toString(), "Bea Cloud");
	EXPECT_EQ(cloudChannels().size(), 1);
	EXPECT_TRUE(showsTheServedPicture(record));

	QString key;
	ASSERT_TRUE(goesLiveToTheIngest(uuid, key));
	EXPECT_TRUE(recordedH264());
	expectServedOverlaysWentOut(ingest->server().recordingPath(key, "live"));
	EXPECT_TRUE(alerts.isEmpty()) << why();
}

// A form sent back with another state gets no code; a code the back end
// refuses gets no token: neither signs in nor adds a channel, and the user
// is told.
TEST_F(Zrb2bLocalBackEndTest, AWrongStateOrARefusedCodeSignsNoOneInAndAddsNoChannel)
{
	// The form differs from a good one in its state alone, so the 400 is the answer to that. With
	// no Location the run stops before the token exchange.
	const SignIn forged = signInWithB2B([](QUrlQuery &form) {
		form.removeAllQueryItems("state");
		form.addQueryItem("state", "not-the-state-it-was-given");
	});
	EXPECT_EQ(forged.form.status, 400);
	EXPECT_TRUE(forged.form.location.isEmpty());
	EXPECT_TRUE(forged.form.body.contains("start the sign-in again")) << forged.form.body.toStdString();
	EXPECT_FALSE(forged.token);

	// Only the alert for the refused code is to be counted, so earlier ones are cleared.
	alerts.clear();
	const QString callback =
		backend.baseUrl() + "/velto_pc/velto-auth-api/oauth/zorp/callback?code=made-up&state=s";
	// The handler gets a callback address directly, with a code the back end never issued. It must
	// return false, tell the user once and leave no access token behind.
	EXPECT_FALSE(VTOLoginDataHandler::instance()->getZORPAccessToken(callback));
	ASSERT_EQ(alerts.size(), 1) << why();
	EXPECT_EQ(alerts.first(), QString::fromUtf8(vto_translate("Login.B2B.Login.Failed.Again")));
	EXPECT_TRUE(VTOLoginUserInfo::instance()->getZORPAccessToken().isEmpty());

	alerts.clear();
	// Adding a channel after the failed sign-in takes the same way as for a user without a B2B
	// account: no channel, and one alert.
	ASSERT_TRUE(addCloudChannel()) << why();
	vto::test::drainEvents();
	EXPECT_TRUE(cloudChannels().isEmpty());
	EXPECT_EQ(alerts.size(), 1) << why();
}

} // namespace
} // namespace outputs_test
