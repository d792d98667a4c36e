// Going live on ZIBBO for real: the main window, the channel store and the
// platform core on the engine, the local back end, the fake ZIBBO and the
// nginx ingest. The dialog's OK creates the broadcast, whose stream path
// names the ingest; the back end's start carries the platform's item; the
// stream reaches the ingest under the broadcast's key; the live's end
// resets only the channel that took part. Adding the channel signs in with
// the studio's account: the back end's token, then the channel list.

#include "fake-zibbo.h"
#include "journal-records.hpp"
#include "service-live-fixture.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/zibbo/VTOPlatformZibbo.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QImage>
#include <QJsonObject>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeZibbo;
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

class ZibboLiveTest : public ServiceLiveTest {
protected:
	// The live-end summary shows over the studio's frame.
	bool withMainFrame() const override { return true; }

	void startServices() override
	{
		zibbo = std::make_unique<FakeZibbo>(vto::backend::testGatewayKey(), k_zibbo_live_session);
		ASSERT_TRUE(zibbo->start());
		zibbo->setRtmpBase(ingest->url("live"));
		zibbo->addChannel(zibbo_live_channel());
		zibbo->addChannel(zibbo_idle_channel());
	}

	void writeSettings() override
	{
		useApiBase(zibbo->baseUrl());
		addSettings("[pages]\nzibbo_api_host=https://zibbo.example\n");
	}

	QJsonObject signedInUser() const override
	{
		return QJsonObject{{"QUIB_SES", QString::fromUtf8(k_zibbo_live_session)},
				   {"QUIB_CHK", "QUIB_CHK=chk-live-zibbo"}};
	}

	void stopServices() override
	{
		if (zibbo)
			zibbo->stop();
	}

	VTOPlatformZibbo *seed(const QString &uuid, const ZibboChannel &channel, bool selected, int order)
	{
		return qobject_cast<VTOPlatformZibbo *>(
			seedChannel(channelRecord(uuid, QStringLiteral("ZIBBO"),
						  {{g_subChannelId, channel.channelId},
						   {g_nickName, channel.name},
						   {QStringLiteral("cookie"), channel.token}},
						  selected, order)));
	}

	bool addZibboChannel() { return addChannel(QStringLiteral("ZIBBO")); }
	QList<QVariantMap> zibboChannels() const { return channelsOf(QStringLiteral("ZIBBO")); }

	std::unique_ptr<FakeZibbo> zibbo;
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

	ASSERT_TRUE(streamsToTheIngest(broadcast.streamKey));

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	// The live's channel starts again from its record; the other keeps what it loaded.
	EXPECT_TRUE(live->getLiveInfo().title.isEmpty());
	EXPECT_EQ(live->getLiveInfo().liveId, zibbo_live_channel().channelId);
	EXPECT_EQ(idle->getLiveInfo().title, zibbo_idle_channel().title);

	EXPECT_TRUE(recordedH264());
	EXPECT_TRUE(alerts.isEmpty()) << why();

	EXPECT_TRUE(noSecretLogged({{"channel token", zibbo_live_channel().token.toStdString()},
				    {"session cookie", k_zibbo_live_session.toStdString()},
				    {"stream key", broadcast.streamKey.toStdString()}}));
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
	const QString uuid = waitForAddedChannel(QStringLiteral("ZIBBO"));
	ASSERT_FALSE(uuid.isEmpty()) << why();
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

	// Going live on it: the broadcast it creates names the ingest; its end
	// summary names it.
	frame->show();
	ASSERT_TRUE(selectForLive(uuid));
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	const QList<vto::services::ZibboLive> lives = zibbo->lives();
	ASSERT_EQ(lives.size(), 1) << why();
	EXPECT_EQ(lives.first().channelId, zibbo_live_channel().channelId);
	ASSERT_TRUE(streamsToTheIngest(lives.first().streamKey));
	QStringList summary;
	ASSERT_TRUE(endLiveReadingSummary(zibbo_live_channel().name, summary));
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(summary.first(), QString::number(VTOLiveEndDialog::Live));
	EXPECT_TRUE(summary.contains(zibbo_live_channel().name)) << summary.join(" | ").toStdString();
	EXPECT_TRUE(recordedH264());
	EXPECT_TRUE(alerts.isEmpty()) << why();
	EXPECT_TRUE(noSecretLogged({{"channel token", zibbo_live_channel().token.toStdString()},
				    {"session cookie", k_zibbo_live_session.toStdString()}}));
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
		// The studio's back end no longer knows the session: sign in again.
		{"session expired", "QUIB_SES=ses-of-someone-else", {}, 0, false, "VeltoCast sign-in has expired"},
		{"token address 500", k_zibbo_live_session, zroute::token, 500, false, "its server answered 500"},
		{"channel list 503", k_zibbo_live_session, zroute::channelList, 503, false, "its server answered 503"},
		{"no channel to stream on", k_zibbo_live_session, {}, 0, true, "has no channel yet"},
	};
	translateAsShipped(vto::test::ShippedTexts());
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
		// Only the expired session sends the user back to the login.
		const bool signedOut = VTOLoginUserInfo::instance()->getSessionCookie().isEmpty();
		EXPECT_EQ(signedOut, c.session.isEmpty() || QByteArray(c.name) == "session expired");
	}
}

} // namespace
} // namespace outputs_test
