// Going live on the community service for real: the main window, the
// channel store and the platform core on the engine, the local back end,
// the fake community service and the nginx ingest. The dialog's OK creates
// the live, whose publish address names the ingest; the stream reaches the
// ingest under the live's key; the live's end (status 8) ends that live id
// on the service.

#include "fake-community.h"
#include "ingest.h"
#include "journal-records.hpp"
#include "outputs-fixture.hpp"
#include "platform-driver.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/gavo/VTOPlatformGavo.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <velto-backend/backend.h>

#include <harness/ffprobe.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonObject>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeCommunity;
using vto::services::Ingest;
using vto::services::PlatformTestDriver;

namespace outputs_test {
namespace {

namespace groute = vto::services::gavo_route;
using Ints = std::vector<int>;

constexpr const char *k_gavo_live_uuid = "{gavo-live}";

class GavoLiveTest : public OutputsEngineTest {
protected:
	// The service takes 1280x720 or 1920x1080 at 30 or 60 frames only.
	uint32_t baseCx() const override { return 1280; }
	uint32_t baseCy() const override { return 720; }

	void SetUp() override
	{
		vto::test::app();
		logs = vto::test::makeTempDir("logs");
		ASSERT_TRUE(vto::test::startJournal(logs));
		ingest = Ingest::shared();
		ASSERT_TRUE(ingest) << "nginx-rtmp did not start";
		ingest->clearPublished();
		ASSERT_GT(backend.start(), 0);
		gavo = std::make_unique<FakeCommunity>(QStringLiteral("gavo-live-client"),
						       QByteArray("gavo-live-secret"));
		ASSERT_TRUE(gavo->start());
		gavo->setRtmpBase(ingest->url("live"));
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
		ASSERT_TRUE(gavo->writeSettings(settingsPath, {}, true));
		vto::settings::useFile(settingsPath);
		VTOLoginUserInfo::instance()->setUserInfo(
			QJsonObject{{"QUIB_SES", "QUIB_SES=ses-live-gavo"}, {"QUIB_CHK", "QUIB_CHK=chk-live-gavo"}});
		OutputsEngineTest::SetUp();
		window->DeferSaveEnd();
		set("Video", "FPSType", int64_t(0));
		set("Video", "FPSCommon", "30");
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
		if (gavo)
			gavo->stop();
	}

	VTOPlatformGavo *seed(const QString &uuid)
	{
		const QStringList tokens = gavo->issueToken();
		const QVariantMap record{{g_channelUUID, uuid},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("GAVO")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("GAVO")},
					 {g_channelStatus, Valid},
					 {g_channelUserStatus, Enabled},
					 {g_displayOrder, 0},
					 {g_channelDualOutput, NoSet},
					 {g_subChannelId, QStringLiteral("gk-live")},
					 {g_nickName, QStringLiteral("Live Group")},
					 {QStringLiteral("access_token"), tokens.value(0)},
					 {g_refreshToken, tokens.value(1)},
					 {g_createTime, QDateTime::currentDateTime()},
					 {g_expires_in, 3600}};
		store->addChannelInfo(record, false);
		if (!vto::test::waitUntil([this, uuid] { return store->isChannelInfoExists(uuid); }, 5s))
			return nullptr;
		store->setChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
		api->onActive(uuid);
		return qobject_cast<VTOPlatformGavo *>(api->getExistedPlatformById(uuid));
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
	std::unique_ptr<FakeCommunity> gavo;
	vto::backend::Backend backend;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<GoLivePannel> panel;
	std::unique_ptr<PlatformTestDriver> driver;
};

TEST_F(GavoLiveTest, OkCreatesTheLiveStreamsToItsAddressAndTheEndEndsThatLive)
{
	VTOPlatformGavo *live = seed(k_gavo_live_uuid);
	ASSERT_TRUE(live);
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(driver->dialogsShown(), 1);

	ASSERT_EQ(gavo->requests(groute::liveCreate).size(), 1) << why();
	EXPECT_EQ(gavo->requests(groute::liveCreate).first().query.queryItemValue("gavo_key"), "gk-live");
	ASSERT_EQ(gavo->openLives().size(), 1);
	const QString liveId = gavo->openLives().first();
	const QString key = "key-" + liveId;
	EXPECT_EQ(QString::fromStdString(live->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(live->streamKey), key);

	const QString recording = ingest->server().recordingPath(key, "live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return ingest->published().contains(key); }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
		<< QFileInfo(recording).size();

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	ASSERT_EQ(gavo->requests(groute::liveOff).size(), 1);
	EXPECT_EQ(gavo->requests(groute::liveOff).first().query.queryItemValue("live_id"), liveId);
	EXPECT_TRUE(gavo->openLives().isEmpty());

	const std::optional<vto::test::ProbeResult> probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe) << recording.toStdString();
	const vto::test::ProbedStream *video = probe->firstOf("video");
	ASSERT_TRUE(video);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_TRUE(alerts.isEmpty()) << why();
}

} // namespace
} // namespace outputs_test
