// Going live on a Facebook page for real: the main window, the channel
// store and the platform core on the engine, the local back end, the fake
// Graph API and the nginx ingest. A stand-in for the live-information
// dialog chooses the page and starts the live video as the dialog does; the
// live video's address on this machine splits into the push address and
// the key, the stream reaches the ingest, and the end asks Facebook to end
// the live video with the page's token.

#include "fake-facebook.h"
#include "ingest.h"
#include "journal-records.hpp"
#include "outputs-fixture.hpp"
#include "platform-driver.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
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
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FacebookFault;
using vto::services::FacebookSeenRequest;
using vto::services::FacebookUser;
using vto::services::FakeFacebook;
using vto::services::Ingest;
using vto::services::PlatformTestDriver;
using Ints = std::vector<int>;
namespace route = vto::services::facebook_route;

namespace outputs_test {
namespace {

constexpr const char *k_fb_live_uuid = "{facebook-live}";
const QString k_page_id = QStringLiteral("77701");
const QString k_page_token = QStringLiteral("EAApage-one-4m8w");
const QString k_live_id = QStringLiteral("9100100");
const QString k_key = QStringLiteral("FB-9100100-0-AbzKeyLive");

class FacebookPlatformLiveTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		logs = vto::test::makeTempDir("logs");
		ASSERT_TRUE(vto::test::startJournal(logs));
		ingest = Ingest::shared();
		ASSERT_TRUE(ingest) << "nginx-rtmp did not start";
		ingest->clearPublished();
		ASSERT_TRUE(fake.start());
		FacebookUser user;
		user.pages = {{k_page_id, "Mina Plays", k_page_token}};
		fake.setUser(user);
		ASSERT_GT(backend.start(), 0);
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
		QFile settings(settingsPath);
		ASSERT_TRUE(settings.open(QIODevice::Append));
		settings.write("\n" + fake.settingsText());
		settings.close();
		vto::settings::useFile(settingsPath);
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "ses-fb"}, {"QUIB_CHK", "chk-fb"}});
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
		vto::liveinfo::setDialogRunnerForTesting("Facebook", {});
		driver.reset();
		vto::alerts::clearHandler();
		panel.reset();
		OutputsEngineTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		backend.stop();
		fake.stop();
	}

	bool seed()
	{
		const QVariantMap record{{g_channelUUID, k_fb_live_uuid},
					 {g_data_type, ChannelType},
					 {QStringLiteral("channel_name"), QStringLiteral("Facebook")},
					 {QStringLiteral("fix_platform_name"), QStringLiteral("Facebook")},
					 {g_channelStatus, Valid},
					 {g_channelUserStatus, Enabled},
					 {g_displayOrder, 0},
					 {g_channelDualOutput, NoSet},
					 {g_nickName, QStringLiteral("Mina Park")},
					 {QStringLiteral("access_token"), fake.user().longToken}};
		store->addChannelInfo(record, false);
		if (!vto::test::waitUntil([this] { return store->isChannelInfoExists(k_fb_live_uuid); }, 5s))
			return false;
		store->setChannelInfoValue<int>(k_fb_live_uuid, g_channelDualOutput, NoSet);
		api->onActive(k_fb_live_uuid);
		platform = qobject_cast<VTOPlatformFacebook *>(api->getExistedPlatformById(k_fb_live_uuid));
		if (platform)
			platform->initChannelInfo(store->getChannelInfo(k_fb_live_uuid));
		return platform != nullptr;
	}

	// The live video the fake answers: its address is the ingest's.
	void scriptStart(const QString &liveId)
	{
		QJsonObject answer{{"secure_stream_url", ingest->url("live") + "/" + k_key},
				   {"video", QJsonObject{{"id", "V" + k_live_id}}}};
		if (!liveId.isEmpty())
			answer.insert("id", liveId);
		fake.fail(route::liveVideos, {200, QJsonDocument(answer).toJson()});
	}

	// Plays the dialog: the page chosen, the live video started, OK when it was.
	void answerAsDialog(std::function<void()> afterStart = {})
	{
		vto::liveinfo::setDialogRunnerForTesting(
			"Facebook", [this, afterStart](const QString &, const QVariantMap &, QWidget *) {
				++dialogs;
				FacebookLivingInfo info;
				info.firstObjectName = VTOPlatformFacebook::pageTypeName();
				info.secondObjectId = k_page_id;
				info.secondObjectName = QStringLiteral("Mina Plays");
				info.title = QStringLiteral("Harbor at night");
				platform->setLivingInfo(info);
				platform->setPageInfos({{k_page_id, "Mina Plays", k_page_token}});
				auto result = std::make_shared<std::optional<int>>();
				platform->startLiving(
					[result](const VTOErrorHandler::RetData &data) { *result = data.veltoCode; });
				if (!vto::test::waitUntil([&] { return result->has_value(); }, 10s))
					return 0;
				if (afterStart)
					afterStart();
				return **result == 0 ? 1 : 0;
			});
	}

	// The requests to the Graph API that end a live video.
	QList<FacebookSeenRequest> endRequests() const
	{
		QList<FacebookSeenRequest> found;
		for (const FacebookSeenRequest &request : fake.requests())
			if (request.method == "POST" && request.query.hasQueryItem("end_live_video"))
				found << request;
		return found;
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
	FakeFacebook fake;
	vto::backend::Backend backend;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	VTOPlatformFacebook *platform = nullptr;
	std::unique_ptr<GoLivePannel> panel;
	std::unique_ptr<PlatformTestDriver> driver;
	int dialogs = 0;
};

TEST_F(FacebookPlatformLiveTest, APageLiveStreamsToItsAddressAndTheEndUsesThePageToken)
{
	ASSERT_TRUE(seed());
	scriptStart(k_live_id);
	answerAsDialog();
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(dialogs, 1);

	const QList<FacebookSeenRequest> starts = fake.requests(route::liveVideos);
	ASSERT_EQ(starts.size(), 1);
	EXPECT_TRUE(starts.first().path.endsWith("/" + k_page_id + "/live_videos"));
	EXPECT_EQ(starts.first().form.value("access_token"), k_page_token);
	EXPECT_EQ(QString::fromStdString(platform->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(platform->streamKey), k_key);

	const QList<vto::backend::ReceivedRequest> backendStarts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(backendStarts.size(), 1) << why();
	const QJsonObject body = backendStarts.first().json;
	EXPECT_EQ(body.value("title").toString(), "Harbor at night");
	const QJsonObject item = body.value("livePlatform").toObject();
	EXPECT_EQ(item.value("platform").toString(), "FACEBOOK");
	EXPECT_EQ(item.value("streamUrl").toString(), ingest->url("live"));
	EXPECT_EQ(item.value("streamKey").toString(), k_key);
	EXPECT_EQ(item.value("target").toString(), "PAGE");
	EXPECT_EQ(item.value("accessToken").toString(), k_page_token);
	EXPECT_EQ(item.value("broadcastId").toString(), k_live_id);
	EXPECT_FALSE(item.value("isPrivate").toBool());

	const QString recording = ingest->server().recordingPath(k_key, "live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return ingest->published().contains(k_key); }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
		<< QFileInfo(recording).size();

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	const QList<FacebookSeenRequest> ends = endRequests();
	ASSERT_EQ(ends.size(), 1);
	EXPECT_TRUE(ends.first().path.endsWith("/" + k_live_id)) << ends.first().path.toStdString();
	EXPECT_EQ(ends.first().query.queryItemValue("end_live_video"), "true");
	EXPECT_EQ(ends.first().query.queryItemValue("access_token"), k_page_token);
	// The channel shows the user again once the live is over.
	EXPECT_EQ(store->getChannelInfo(k_fb_live_uuid).value(g_catogry).toString(), "facebook.privacy.type.all");
	EXPECT_TRUE(platform->getLivingInfoRef().liveId.isEmpty());

	const std::optional<vto::test::ProbeResult> probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe) << recording.toStdString();
	const vto::test::ProbedStream *video = probe->firstOf("video");
	ASSERT_TRUE(video);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_EQ(video->width, int(kCx));
	EXPECT_EQ(video->height, int(kCy));
}

TEST_F(FacebookPlatformLiveTest, WithoutALiveVideoIdTheEndSendsNothingAndTheChainEnds)
{
	ASSERT_TRUE(seed());
	scriptStart(k_live_id);
	// The live goes on although the platform holds no live video id.
	answerAsDialog([this] { platform->getLivingInfoRef().liveId.clear(); });
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	const int before = fake.requests().size();
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_TRUE(endRequests().isEmpty());
	for (const FacebookSeenRequest &request : fake.requests().mid(before))
		EXPECT_NE(request.method, "POST") << request.path.toStdString();
}

} // namespace
} // namespace outputs_test
