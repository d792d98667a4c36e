// Going live on the community service for real: the main window, the
// channel store and the platform core on the engine, the local back end,
// the fake community service and the nginx ingest. The dialog's OK creates
// the live, whose publish address names the ingest; the stream reaches the
// ingest under the live's key; the live's end (status 8) ends that live id
// on the service.

#include "fake-community.h"
#include "service-live-fixture.hpp"

#include "VTOPlatformApi/gavo/VTOPlatformGavo.h"

#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QJsonObject>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeCommunity;
using vto::services::PlatformTestDriver;

namespace outputs_test {
namespace {

namespace groute = vto::services::gavo_route;
using Ints = std::vector<int>;

constexpr const char *k_gavo_live_uuid = "{gavo-live}";

class GavoLiveTest : public ServiceLiveTest {
protected:
	// The service takes 1280x720 or 1920x1080 at 30 or 60 frames only.
	uint32_t baseCx() const override { return 1280; }
	uint32_t baseCy() const override { return 720; }

	void startServices() override
	{
		gavo = std::make_unique<FakeCommunity>(QStringLiteral("gavo-live-client"),
						       QByteArray("gavo-live-secret"));
		ASSERT_TRUE(gavo->start());
		gavo->setRtmpBase(ingest->url("live"));
	}

	void writeSettings() override { ASSERT_TRUE(gavo->writeSettings(settingsPath, {}, true)); }

	QJsonObject signedInUser() const override
	{
		return QJsonObject{{"QUIB_SES", "QUIB_SES=ses-live-gavo"}, {"QUIB_CHK", "QUIB_CHK=chk-live-gavo"}};
	}

	void prepareWindow() override
	{
		set("Video", "FPSType", int64_t(0));
		set("Video", "FPSCommon", "30");
	}

	void stopServices() override
	{
		if (gavo)
			gavo->stop();
	}

	VTOPlatformGavo *seed(const QString &uuid)
	{
		const QStringList tokens = gavo->issueToken();
		return qobject_cast<VTOPlatformGavo *>(
			seedChannel(channelRecord(uuid, QStringLiteral("GAVO"),
						  {{g_subChannelId, QStringLiteral("gk-live")},
						   {g_nickName, QStringLiteral("Live Group")},
						   {QStringLiteral("access_token"), tokens.value(0)},
						   {g_refreshToken, tokens.value(1)},
						   {g_createTime, QDateTime::currentDateTime()},
						   {g_expires_in, 3600}})));
	}

	std::unique_ptr<FakeCommunity> gavo;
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

	ASSERT_TRUE(streamsToTheIngest(key));

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	ASSERT_EQ(gavo->requests(groute::liveOff).size(), 1);
	EXPECT_EQ(gavo->requests(groute::liveOff).first().query.queryItemValue("live_id"), liveId);
	EXPECT_TRUE(gavo->openLives().isEmpty());

	EXPECT_TRUE(recordedH264());
	EXPECT_TRUE(alerts.isEmpty()) << why();
}

} // namespace
} // namespace outputs_test
