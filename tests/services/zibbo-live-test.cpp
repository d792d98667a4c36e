// Going live on ZIBBO for real: the main window, the channel store and the
// platform core on the engine, the local back end, the fake ZIBBO and the
// nginx ingest. The dialog's OK creates the broadcast, whose stream path
// names the ingest; the back end's start carries the platform's item; the
// stream reaches the ingest under the broadcast's key; the live's end
// resets only the channel that took part.

#include "fake-zibbo.h"
#include "ingest.h"
#include "journal-records.hpp"
#include "outputs-fixture.hpp"
#include "platform-driver.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/zibbo/VTOPlatformZibbo.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <velto-backend/backend.h>

#include <harness/ffprobe.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonObject>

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

} // namespace
} // namespace outputs_test
