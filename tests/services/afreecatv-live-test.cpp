// Going live on AfreecaTV for real: the main window, the channel store and
// the platform core on the engine, the local back end, the fake AfreecaTV
// and its nginx ingest. The dialog's OK reads the key from the main page,
// the back end's start carries the platform's item, and the stream reaches
// the ingest the dashboard names under the user id and the key.

#include "fake-afreecatv.h"
#include "ingest.h"
#include "journal-records.hpp"
#include "outputs-fixture.hpp"
#include "platform-driver.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/afreecatv/VTOPlatformAfreecaTV.h"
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
using vto::services::AfreecaChannel;
using vto::services::FakeAfreecaTV;
using vto::services::Ingest;
using vto::services::PlatformTestDriver;
using Ints = std::vector<int>;
namespace route = vto::services::afreeca_route;

namespace outputs_test {
namespace {

constexpr const char *k_aftv_live_uuid = "{afreecatv-live}";

class AfreecaLiveTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		logs = vto::test::makeTempDir("logs");
		ASSERT_TRUE(vto::test::startJournal(logs));
		ingest = Ingest::shared();
		ASSERT_TRUE(ingest) << "nginx-rtmp did not start";
		ingest->clearPublished();
		ASSERT_TRUE(afreeca.start());
		channel.userId = QStringLiteral("aflive");
		channel.cookie = QStringLiteral("PdboxTicket=live-ticket; PdboxUser=aflive");
		channel.nickname = QStringLiteral("Live tester");
		channel.streamKey = QStringLiteral("k3y-of-live");
		channel.password = QStringLiteral("pw-of-live");
		channel.title = QStringLiteral("Live from the studio");
		channel.category = QStringLiteral("00130000");
		channel.rtmpServer = ingest->url("live");
		afreeca.addChannel(channel);
		ASSERT_GT(backend.start(), 0);
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
		ASSERT_TRUE(afreeca.writeSettings(settingsPath, true));
		vto::settings::useFile(settingsPath);
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "ses-af"}, {"QUIB_CHK", "chk-af"}});
		OutputsEngineTest::SetUp();
		window->DeferSaveEnd();
		window->ResetOutputs();
		// A lost server ends the stream at once rather than after minutes of retries.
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
		afreeca.stop();
	}

	// The signed-in channel, selected for going live and active.
	bool seed()
	{
		const QVariantMap record{{g_channelUUID, k_aftv_live_uuid},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("afreecaTV")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("afreecaTV")},
					 {g_channelStatus, Valid},
					 {g_channelUserStatus, Enabled},
					 {g_displayOrder, 0},
					 {g_channelDualOutput, NoSet},
					 {g_subChannelId, channel.userId},
					 {g_nickName, channel.nickname},
					 {QStringLiteral("cookie"), channel.cookie}};
		store->addChannelInfo(record, false);
		if (!vto::test::waitUntil([this] { return store->isChannelInfoExists(k_aftv_live_uuid); }, 5s))
			return false;
		store->setChannelInfoValue<int>(k_aftv_live_uuid, g_channelDualOutput, NoSet);
		api->onActive(k_aftv_live_uuid);
		return api->getExistedPlatformById(k_aftv_live_uuid) != nullptr;
	}

	std::string why() const
	{
		std::string text = alerts.join("; ").toStdString() + "\n";
		for (const vto::test::Record &record : vto::test::journalRecords())
			text += record.value("module", "") + ": " + record.value("message", "") + "\n";
		return text;
	}

	AfreecaChannel channel;
	QString logs;
	QStringList alerts;
	Ingest *ingest = nullptr;
	FakeAfreecaTV afreeca;
	vto::backend::Backend backend;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<GoLivePannel> panel;
	std::unique_ptr<PlatformTestDriver> driver;
};

TEST_F(AfreecaLiveTest, OkReadsTheKeyAndStreamsToTheIngestTheDashboardNames)
{
	ASSERT_TRUE(seed());
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(driver->dialogsShown(), 1);
	EXPECT_EQ(driver->pressed(), std::vector<QString>{"okButton"});
	// The title as loaded: the dashboard, the tree and the main page, no update.
	EXPECT_TRUE(afreeca.requests(route::update).isEmpty());
	EXPECT_EQ(afreeca.requests(route::mainPage).size(), 1);

	const QString key = channel.userId + "-" + channel.streamKey;
	auto *platform = qobject_cast<VTOPlatformAfreecaTV *>(api->getExistedPlatformById(k_aftv_live_uuid));
	ASSERT_TRUE(platform);
	EXPECT_EQ(QString::fromStdString(platform->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(platform->streamKey), key);

	const QList<vto::backend::ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(starts.size(), 1) << why();
	const QJsonObject body = starts.first().json;
	EXPECT_EQ(body.value("title").toString(), channel.title);
	EXPECT_EQ(body.value("publishUrl").toString(), ingest->url("live") + "/" + key);
	const QJsonObject item = body.value("livePlatform").toObject();
	EXPECT_EQ(item.value("platform").toString(), "AFREECATV");
	EXPECT_EQ(item.value("streamUrl").toString(), ingest->url("live"));
	EXPECT_EQ(item.value("streamKey").toString(), key);
	EXPECT_EQ(item.value("channelId").toString(), channel.userId);
	EXPECT_EQ(item.value("simulcastChannel").toString(), channel.nickname);
	// The local back end is on this machine: the cookie may go.
	EXPECT_EQ(item.value("cookie").toString(), channel.cookie);
	EXPECT_FALSE(item.contains("accessToken"));
	// Live: the share link is the live one.
	EXPECT_EQ(store->getChannelInfo(k_aftv_live_uuid).value(g_shareUrl).toString(),
		  afreeca.baseUrl() + "/play/aflive");

	const QString recording = ingest->server().recordingPath(key, "live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return ingest->published().contains(key); }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
		<< QFileInfo(recording).size();

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(store->getChannelInfo(k_aftv_live_uuid).value(g_shareUrl).toString(),
		  afreeca.baseUrl() + "/bj/aflive");
	const std::optional<vto::test::ProbeResult> probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe) << recording.toStdString();
	const vto::test::ProbedStream *video = probe->firstOf("video");
	ASSERT_TRUE(video);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_EQ(video->width, int(kCx));
	EXPECT_EQ(video->height, int(kCy));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	const std::vector<std::string> found =
		vto::test::secretsInJournals({{"cookie", channel.cookie.toStdString()},
					      {"stream key", channel.streamKey.toStdString()},
					      {"password", channel.password.toStdString()}},
					     logs);
	EXPECT_TRUE(found.empty()) << found.front();
}

} // namespace
} // namespace outputs_test
