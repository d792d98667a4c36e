// Going live on ZIBBO for real: the main window, the channel store and the
// platform core on the engine, the local back end, the fake ZIBBO and the
// nginx ingest. The dialog's OK creates the broadcast, whose stream path
// names the ingest; the back end's start carries the platform's item; the
// stream reaches the ingest under the broadcast's key; the live's end
// resets only the channel that took part. Adding the channel signs in with
// the studio's account: the back end's token, then the channel list.

#include "fake-zibbo.h"
#include "ingest.h"
#include "journal-records.hpp"
#include "outputs-fixture.hpp"
#include "platform-driver.h"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/zibbo/VTOPlatformZibbo.h"
#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <velto-backend/backend.h>

#include <harness/events.h>
#include <harness/ffprobe.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>

#include <map>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeZibbo;
using vto::services::Ingest;
using vto::services::PlatformTestDriver;
using vto::services::ZibboChannel;

namespace outputs_test {
namespace {

namespace zroute = vto::services::zibbo_route;
using Ints = std::vector<int>;

constexpr const char *k_zibbo_live_uuid = "{zibbo-live}";
constexpr const char *k_zibbo_idle_uuid = "{zibbo-idle}";
const QByteArray k_zibbo_live_session = "QUIB_SES=ses-live-zibbo";

const vto::test::ShippedTexts *g_zibbo_texts = nullptr;

// The texts a user reads, as the locale file ships them.
const char *zibbo_shipped_text(const char *key)
{
	static std::map<std::string, QByteArray> kept;
	if (!g_zibbo_texts || !g_zibbo_texts->texts.contains(QLatin1String(key)))
		return nullptr;
	QByteArray &text = kept[key];
	text = g_zibbo_texts->texts.value(QLatin1String(key)).toUtf8();
	return text.constData();
}

ZibboChannel zibbo_live_channel()
{
	ZibboChannel channel;
	channel.channelId = QStringLiteral("zlive-7");
	channel.token = QStringLiteral("token-live-c0ffee");
	channel.name = QStringLiteral("Live Zibbo");
	channel.title = QStringLiteral("Studio night");
	channel.categoryId = QStringLiteral("c-talk");
	channel.categoryName = QStringLiteral("Talk");
	return channel;
}

ZibboChannel zibbo_idle_channel()
{
	ZibboChannel channel;
	channel.channelId = QStringLiteral("zidle-8");
	channel.token = QStringLiteral("token-idle-beef");
	channel.name = QStringLiteral("Idle Zibbo");
	channel.title = QStringLiteral("Not tonight");
	return channel;
}

class ZibboLiveTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		logs = vto::test::makeTempDir("logs");
		ASSERT_TRUE(vto::test::startJournal(logs));
		ingest = Ingest::shared();
		ASSERT_TRUE(ingest) << "nginx-rtmp did not start";
		ingest->clearPublished();
		ASSERT_GT(backend.start(), 0);
		zibbo = std::make_unique<FakeZibbo>(vto::backend::testGatewayKey(), k_zibbo_live_session);
		ASSERT_TRUE(zibbo->start());
		zibbo->setRtmpBase(ingest->url("live"));
		zibbo->addChannel(zibbo_live_channel());
		zibbo->addChannel(zibbo_idle_channel());
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
		// The studio's API base is the fake's, the rest of the back end the local one.
		QByteArray settings = vto::test::readFile(settingsPath);
		settings.replace("[backend]\n", "[backend]\napi_base=" + zibbo->baseUrl().toUtf8() + "\n");
		settings += "\n[pages]\nzibbo_api_host=https://zibbo.example\n";
		ASSERT_TRUE(vto::test::writeFile(settingsPath, settings));
		vto::settings::useFile(settingsPath);
		VTOLoginUserInfo::instance()->setUserInfo(
			QJsonObject{{"QUIB_SES", QString::fromUtf8(k_zibbo_live_session)},
				    {"QUIB_CHK", "QUIB_CHK=chk-live-zibbo"}});
		OutputsEngineTest::SetUp();
		window->DeferSaveEnd();
		window->ResetOutputs();
		set("Output", "Reconnect", int64_t(0));
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
		api = VTOPlatformApi::instance();
		store = VTOChannelDataAPI::instance();
		store->connectUIsignals();
		followOutputEventsWhile(window.get());
		panel = std::make_unique<GoLivePannel>();
		ASSERT_TRUE(api->initialize());
		driver = std::make_unique<PlatformTestDriver>();
	}

	void TearDown() override
	{
		if (driver && api && api->getLiveStatus() != VTOPlatformApi::Normal)
			driver->endLive();
		driver.reset();
		vto_set_main_view(nullptr);
		vto::alerts::clearHandler();
		panel.reset();
		OutputsEngineTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		backend.stop();
		if (zibbo)
			zibbo->stop();
	}

	VTOPlatformZibbo *seed(const QString &uuid, const ZibboChannel &channel, bool selected, int order)
	{
		const QVariantMap record{{g_channelUUID, uuid},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("ZIBBO")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("ZIBBO")},
					 {g_channelStatus, Valid},
					 {g_channelUserStatus, selected ? Enabled : Disabled},
					 {g_displayOrder, order},
					 {g_channelDualOutput, NoSet},
					 {g_subChannelId, channel.channelId},
					 {g_nickName, channel.name},
					 {QStringLiteral("cookie"), channel.token}};
		store->addChannelInfo(record, false);
		if (!vto::test::waitUntil([this, uuid] { return store->isChannelInfoExists(uuid); }, 5s))
			return nullptr;
		store->setChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
		if (selected)
			api->onActive(uuid);
		else
			api->onAddChannel(uuid);
		return qobject_cast<VTOPlatformZibbo *>(api->getExistedPlatformById(uuid));
	}

	// Add channel -> ZIBBO, as the add-channel window runs it; true once
	// the sign-in has answered.
	bool addZibboChannel()
	{
		vto_set_main_view(window.get());
		if (!store->getHandler(QStringLiteral("ZIBBO")))
			store->registerPlatformHandlers();
		const QSharedPointer<ChannelDataBaseHandler> handler = store->getHandler(QStringLiteral("ZIBBO"));
		if (!handler)
			return false;
		int finished = 0;
		const QMetaObject::Connection done = QObject::connect(
			handler.data(), &ChannelDataBaseHandler::loginFinished, [&finished] { ++finished; });
		runCMD(QStringLiteral("ZIBBO"));
		const bool answered = vto::test::waitUntil([&] { return finished > 0; }, 30s);
		QObject::disconnect(done);
		return answered;
	}

	QList<QVariantMap> zibboChannels() const
	{
		return store->getAllChannelInfoByPlatform(QStringLiteral("ZIBBO"), ChannelType);
	}

	std::string why() const
	{
		std::string text = alerts.join("; ").toStdString() + "\n";
		for (const vto::test::Record &record : vto::test::journalRecords())
			text += record.value("module", "") + ": " + record.value("message", "") + "\n";
		return text;
	}

	QString logs;
	QStringList alerts;
	Ingest *ingest = nullptr;
	std::unique_ptr<FakeZibbo> zibbo;
	vto::backend::Backend backend;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<GoLivePannel> panel;
	std::unique_ptr<PlatformTestDriver> driver;
};

TEST_F(ZibboLiveTest, OkCreatesTheBroadcastAndStreamsToTheIngestItNames)
{
	VTOPlatformZibbo *live = seed(k_zibbo_live_uuid, zibbo_live_channel(), true, 0);
	ASSERT_TRUE(live);
	VTOPlatformZibbo *idle = seed(k_zibbo_idle_uuid, zibbo_idle_channel(), false, 1);
	ASSERT_TRUE(idle);
	// The channel left out of the live has its information loaded.
	idle->initLiveInfo();
	bool loaded = false;
	QObject receiver;
	idle->requestLiveInfo(&receiver, [&loaded](bool ok) { loaded = ok; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return loaded; }, 10s)) << why();
	ASSERT_EQ(idle->getLiveInfo().title, zibbo_idle_channel().title);

	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(driver->dialogsShown(), 1);

	const QList<vto::services::ZibboSeenRequest> creates = zibbo->requests(zroute::createLive);
	ASSERT_EQ(creates.size(), 1) << why();
	EXPECT_TRUE(creates.first().signatureOk);
	EXPECT_EQ(creates.first().tokenOf, zibbo_live_channel().channelId);
	const QList<vto::services::ZibboLive> lives = zibbo->lives();
	ASSERT_EQ(lives.size(), 1);
	const vto::services::ZibboLive broadcast = lives.first();
	EXPECT_EQ(QString::fromStdString(live->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(live->streamKey), broadcast.streamKey);

	const QList<vto::backend::ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(starts.size(), 1) << why();
	const QJsonObject item = starts.first().json.value("livePlatform").toObject();
	EXPECT_EQ(item.value("platform").toString(), "ZIBBO");
	EXPECT_EQ(item.value("streamUrl").toString(), ingest->url("live"));
	EXPECT_EQ(item.value("streamKey").toString(), broadcast.streamKey);
	EXPECT_EQ(item.value("cookie").toString(), zibbo_live_channel().token);
	EXPECT_EQ(item.value("simulcastChannel").toString(), zibbo_live_channel().name);
	EXPECT_EQ(item.value("channelId").toString(), zibbo_live_channel().channelId);
	EXPECT_EQ(item.value("partnerLiveId").toString(), broadcast.liveId);
	EXPECT_EQ(item.value("liveLink").toString(), "https://zibbo.example/live/" + zibbo_live_channel().channelId);

	const QString recording = ingest->server().recordingPath(broadcast.streamKey, "live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return ingest->published().contains(broadcast.streamKey); }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
		<< QFileInfo(recording).size();

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	// The live's channel starts again from its record; the other keeps what it loaded.
	EXPECT_TRUE(live->getLiveInfo().title.isEmpty());
	EXPECT_EQ(live->getLiveInfo().liveId, zibbo_live_channel().channelId);
	EXPECT_EQ(idle->getLiveInfo().title, zibbo_idle_channel().title);

	const std::optional<vto::test::ProbeResult> probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe) << recording.toStdString();
	const vto::test::ProbedStream *video = probe->firstOf("video");
	ASSERT_TRUE(video);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_TRUE(alerts.isEmpty()) << why();

	const std::vector<std::string> found =
		vto::test::secretsInJournals({{"channel token", zibbo_live_channel().token.toStdString()},
					      {"session cookie", k_zibbo_live_session.toStdString()},
					      {"stream key", broadcast.streamKey.toStdString()}},
					     logs);
	EXPECT_TRUE(found.empty()) << found.front();
}

TEST_F(ZibboLiveTest, AddingZibboSignsInWithTheStudioAccountAndTheNewChannelGoesLiveOnIt)
{
	// The account streams on one channel: the other is switched off on ZIBBO.
	ZibboChannel off = zibbo_idle_channel();
	off.enabled = false;
	zibbo->addChannel(off);
	ASSERT_TRUE(addZibboChannel()) << why();

	// The token was asked with the studio's session alone, the list with it.
	const QList<vto::services::ZibboSeenRequest> tokens = zibbo->requests(zroute::token);
	ASSERT_EQ(tokens.size(), 1) << why();
	EXPECT_EQ(tokens.first().method, "POST");
	EXPECT_TRUE(tokens.first().signatureOk);
	EXPECT_TRUE(tokens.first().sessionOk);
	EXPECT_EQ(tokens.first().status, 200);
	const QList<vto::services::ZibboSeenRequest> lists = zibbo->requests(zroute::channelList);
	ASSERT_FALSE(lists.isEmpty()) << why();
	EXPECT_EQ(lists.first().tokenOf, zibbo_live_channel().channelId);

	// The new channel: its name and picture in the strip.
	QString uuid;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QList<QVariantMap> channels = zibboChannels();
			if (channels.size() != 1 || channels.first().value(g_userIconCachePath).toString().isEmpty())
				return false;
			uuid = channels.first().value(g_channelUUID).toString();
			return true;
		},
		20s))
		<< why();
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_subChannelId).toString(), zibbo_live_channel().channelId);
	EXPECT_EQ(record.value(g_displayLine1).toString(), zibbo_live_channel().name);
	EXPECT_EQ(record.value(QStringLiteral("cookie")).toString(), zibbo_live_channel().token);
	const QImage picture(record.value(g_userIconCachePath).toString());
	ASSERT_FALSE(picture.isNull());
	EXPECT_EQ(picture.size(), QSize(2, 2));
	EXPECT_EQ(picture.pixelColor(1, 1), QColor(20, 160, 90));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	// Going live on it: the broadcast it creates names the ingest.
	store->setChannelUserStatus(uuid, Enabled, true);
	store->setChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	api->onActive(uuid);
	ASSERT_TRUE(api->getExistedPlatformById(uuid));
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	const QList<vto::services::ZibboLive> lives = zibbo->lives();
	ASSERT_EQ(lives.size(), 1) << why();
	EXPECT_EQ(lives.first().channelId, zibbo_live_channel().channelId);
	const QString key = lives.first().streamKey;
	const QString recording = ingest->server().recordingPath(key, "live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return ingest->published().contains(key); }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
		<< QFileInfo(recording).size();
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	const std::optional<vto::test::ProbeResult> probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe) << recording.toStdString();
	ASSERT_TRUE(probe->firstOf("video"));
	EXPECT_EQ(probe->firstOf("video")->codec, "h264");
	EXPECT_TRUE(alerts.isEmpty()) << why();
	const std::vector<std::string> found =
		vto::test::secretsInJournals({{"channel token", zibbo_live_channel().token.toStdString()},
					      {"session cookie", k_zibbo_live_session.toStdString()}},
					     logs);
	EXPECT_TRUE(found.empty()) << found.front();
}

// A session the service refuses, a failing token or channel-list address
// and an account without a channel each leave no channel, and the user
// reads why.
TEST_F(ZibboLiveTest, ARefusedOrFailedSignInAddsNoChannelAndSaysWhy)
{
	struct Case {
		const char *name;
		QByteArray session;
		QString failing;
		int status;
		bool noChannel;
		const char *said;
	};
	const Case cases[] = {
		{"not signed in to the studio", "", {}, 0, false, "sign in to VeltoCast first"},
		{"session refused", "QUIB_SES=ses-of-someone-else", {}, 0, false, "did not accept your VeltoCast"},
		{"token address 500", k_zibbo_live_session, zroute::token, 500, false, "its server answered 500"},
		{"channel list 503", k_zibbo_live_session, zroute::channelList, 503, false, "its server answered 503"},
		{"no channel to stream on", k_zibbo_live_session, {}, 0, true, "has no channel yet"},
	};
	const vto::test::ShippedTexts texts;
	g_zibbo_texts = &texts;
	vto_set_translate_cb(zibbo_shipped_text);
	vto::test::atCaseEnd([] {
		vto_set_translate_cb(nullptr);
		g_zibbo_texts = nullptr;
	});
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", QString::fromUtf8(c.session)},
								      {"QUIB_CHK", "QUIB_CHK=chk-live-zibbo"}});
		if (c.status)
			zibbo->fail(c.failing, {c.status});
		for (ZibboChannel channel : {zibbo_live_channel(), zibbo_idle_channel()}) {
			channel.enabled = !c.noChannel;
			zibbo->addChannel(channel);
		}
		ASSERT_TRUE(addZibboChannel()) << why();
		vto::test::drainEvents();
		EXPECT_TRUE(zibboChannels().isEmpty());
		ASSERT_EQ(alerts.size(), 1) << why();
		EXPECT_TRUE(alerts.first().contains(QLatin1String(c.said), Qt::CaseInsensitive))
			<< alerts.first().toStdString();
		EXPECT_TRUE(alerts.first().contains(QLatin1String("no channel was added"), Qt::CaseInsensitive))
			<< alerts.first().toStdString();
	}
}

} // namespace
} // namespace outputs_test
