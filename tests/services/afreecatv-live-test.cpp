// Going live on AfreecaTV for real: the main window, the channel store and
// the platform core on the engine, the local back end, the fake AfreecaTV
// and its nginx ingest. The dialog's OK reads the key from the main page,
// the back end's start carries the platform's item, and the stream reaches
// the ingest the dashboard names under the user id and the key. Adding the
// channel signs in on the fake's login page in the modal browser.

#include "fake-afreecatv.h"
#include "journal-records.hpp"
#include "service-live-fixture.hpp"
#include "shipped-texts.hpp"
#include "webview-test-support.h"

#include "VTOPlatformApi/afreecatv/VTOPlatformAfreecaTV.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QImage>
#include <QJsonObject>
#include <QUrlQuery>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::AfreecaChannel;
using vto::services::AfreecaSignIn;
using vto::services::FakeAfreecaTV;
using vto::services::PlatformTestDriver;
using Ints = std::vector<int>;
namespace route = vto::services::afreeca_route;

namespace outputs_test {
namespace {

constexpr const char *k_aftv_live_uuid = "{afreecatv-live}";

// Before the test main takes the environment the cases start from: the page
// engine reads it as its first page starts.
[[maybe_unused]] const bool g_aftv_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

class AfreecaLiveTest : public ServiceLiveTest {
protected:
	bool withPages() const override { return true; }
	// The live-end summary shows over the studio's frame.
	bool withMainFrame() const override { return true; }

	void startServices() override
	{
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
	}

	void writeSettings() override { ASSERT_TRUE(afreeca.writeSettings(settingsPath, true)); }

	QJsonObject signedInUser() const override
	{
		return QJsonObject{{"QUIB_SES", "ses-af"}, {"QUIB_CHK", "chk-af"}};
	}

	void stopServices() override { afreeca.stop(); }

	// The signed-in channel, selected for going live and active.
	bool seed()
	{
		return seedChannel(channelRecord(k_aftv_live_uuid, QStringLiteral("afreecaTV"),
						 {{g_subChannelId, channel.userId},
						  {g_nickName, channel.nickname},
						  {QStringLiteral("cookie"), channel.cookie}})) != nullptr;
	}

	bool addAfreecaChannel(const std::function<bool()> &closeWhen = {})
	{
		return addChannel(QStringLiteral("afreecaTV"), SignInWindow::Browser, closeWhen);
	}
	QList<QVariantMap> afreecaChannels() const { return channelsOf(QStringLiteral("afreecaTV")); }

	AfreecaChannel channel;
	FakeAfreecaTV afreeca;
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

	ASSERT_TRUE(streamsToTheIngest(key));

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(store->getChannelInfo(k_aftv_live_uuid).value(g_shareUrl).toString(),
		  afreeca.baseUrl() + "/bj/aflive");
	EXPECT_TRUE(recordedH264(QSize(kCx, kCy)));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	EXPECT_TRUE(noSecretLogged({{"cookie", channel.cookie.toStdString()},
				    {"stream key", channel.streamKey.toStdString()},
				    {"password", channel.password.toStdString()}}));
}

TEST_F(AfreecaLiveTest, AddingAfreecaTVSignsInOnItsLoginPageAndTheNewChannelGoesLiveOnThatAccount)
{
	afreeca.setSignIn(channel.userId, AfreecaSignIn::SignsIn);
	ASSERT_TRUE(addAfreecaChannel()) << why();

	// The service's login page, asked to come back to the configured page
	// with this sign-in's state.
	// First asked whether it answers at all, before any browser opens.
	const QList<vto::services::AfreecaSeenRequest> pages = afreeca.requests(route::login);
	ASSERT_EQ(pages.size(), 3) << why();
	EXPECT_NE(pages[0].method, "GET") << "a HEAD, which the fake names OTHER";
	EXPECT_EQ(pages[1].method, "GET");
	EXPECT_EQ(pages[1].query.queryItemValue("szFrom"), "full");
	const QUrl back(pages[1].query.queryItemValue("request_uri", QUrl::FullyDecoded));
	EXPECT_EQ(back.adjusted(QUrl::RemoveQuery).toString(), afreeca.baseUrl() + "/home");
	EXPECT_GE(QUrlQuery(back).queryItemValue("state").size(), 16);
	EXPECT_EQ(pages[2].method, "POST");
	EXPECT_EQ(pages[2].form.value("szUserID"), channel.userId);
	// The account was asked with the cookies the login set.
	const QList<vto::services::AfreecaSeenRequest> accounts = afreeca.requests(route::userInfo);
	ASSERT_FALSE(accounts.isEmpty()) << why();
	EXPECT_EQ(accounts.first().userId, channel.userId);

	// The new channel: the account's name and picture.
	const QString uuid = waitForAddedChannel(QStringLiteral("afreecaTV"));
	ASSERT_FALSE(uuid.isEmpty()) << why();
	QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_subChannelId).toString(), channel.userId);
	EXPECT_EQ(record.value(g_displayLine1).toString(), channel.nickname);
	const QImage picture(record.value(g_userIconCachePath).toString());
	ASSERT_FALSE(picture.isNull());
	EXPECT_EQ(picture.size(), QSize(1, 1));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	// Going live on it: the key of that account's main page, to the ingest;
	// its end summary names it.
	frame->show();
	ASSERT_TRUE(selectForLive(uuid));
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	const QString key = channel.userId + "-" + channel.streamKey;
	ASSERT_TRUE(streamsToTheIngest(key));
	QStringList summary;
	ASSERT_TRUE(endLiveReadingSummary(channel.nickname, summary));
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(summary.first(), QString::number(VTOLiveEndDialog::Live));
	EXPECT_TRUE(summary.contains(channel.nickname)) << summary.join(" | ").toStdString();
	EXPECT_TRUE(recordedH264());
	EXPECT_TRUE(alerts.isEmpty()) << why();
	EXPECT_TRUE(noSecretLogged({{"cookie", "live-ticket"}}));
}

// A login given up, a return of another sign-in, a closed window and an
// account address failing each leave no channel, and the user reads why.
TEST_F(AfreecaLiveTest, AGivenUpOrForgedOrFailedSignInAddsNoChannelAndSaysWhy)
{
	struct Case {
		const char *name;
		AfreecaSignIn behaviour;
		int accountStatus;
		const char *said;
	};
	const Case cases[] = {
		{"signed out", AfreecaSignIn::SignedOut, 0, "AfreecaTV sent back no sign-in"},
		{"wrong state", AfreecaSignIn::ForgedState, 0, "did not belong to this sign-in"},
		{"window closed", AfreecaSignIn::Waits, 0, "The AfreecaTV sign-in window was closed"},
		{"account address 500", AfreecaSignIn::SignsIn, 500, "its server answered 500"},
	};
	translateAsShipped(vto::test::ShippedTexts());
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		afreeca.setSignIn(channel.userId, c.behaviour);
		if (c.accountStatus)
			afreeca.fail(route::userInfo, {c.accountStatus});
		const qsizetype pages = afreeca.requests(route::login).size();
		ASSERT_TRUE(addAfreecaChannel([&] {
			return c.behaviour == AfreecaSignIn::Waits && afreeca.requests(route::login).size() > pages + 1;
		})) << why();
		vto::test::drainEvents();
		EXPECT_TRUE(afreecaChannels().isEmpty());
		ASSERT_EQ(alerts.size(), 1) << why();
		EXPECT_TRUE(alerts.first().contains(QLatin1String(c.said))) << alerts.first().toStdString();
		EXPECT_TRUE(alerts.first().contains(QLatin1String("no channel was added"), Qt::CaseInsensitive))
			<< alerts.first().toStdString();
	}
}

} // namespace
} // namespace outputs_test
