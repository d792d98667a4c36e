// Going live on the community service for real: the main window, the
// channel store and the platform core on the engine, the local back end,
// the fake community service and the nginx ingest. The dialog's OK creates
// the live, whose publish address names the ingest; the stream reaches the
// ingest under the live's key; the live's end (status 8) ends that live id
// on the service. Adding the channel signs in on the fake's sign-in page in
// the studio's browser, with a state, and the code's exchange brings the
// group with its cover.

#include "fake-community.h"
#include "journal-records.hpp"
#include "service-live-fixture.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/gavo/VTOPlatformGavo.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs-module.h>

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeCommunity;
using vto::services::GavoFault;
using vto::services::GavoGroup;
using vto::services::PlatformTestDriver;

namespace outputs_test {
namespace {

namespace groute = vto::services::gavo_route;
using Ints = std::vector<int>;

constexpr const char *k_gavo_live_uuid = "{gavo-live}";
const GavoGroup k_group{QStringLiteral("gk-harbor"), QStringLiteral("Harbor Runners"), QStringLiteral("harbor.png")};

// Before the test main takes the environment the cases start from: the page
// engine reads it as its first page starts.
[[maybe_unused]] const bool g_gavo_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

// The login module as the studio loads it; it stays loaded for the process.
bool load_gavo_login()
{
	static const bool loaded = [] {
		const std::string run = vto::test::runDir().toStdString();
		obs_module_t *module = nullptr;
		if (obs_open_module(&module, (run + "/velto-plugins/64bit/gavo-login.so").c_str(),
				    (run + "/data/velto-plugins/gavo-login").c_str()) != MODULE_SUCCESS)
			return false;
		return obs_init_module(module);
	}();
	return loaded;
}

class GavoLiveTest : public ServiceLiveTest {
protected:
	// The service takes 1280x720 or 1920x1080 at 30 or 60 frames only.
	uint32_t baseCx() const override { return 1280; }
	uint32_t baseCy() const override { return 720; }

	bool withPages() const override { return true; }
	// The live-end summary shows over the studio's frame.
	bool withMainFrame() const override { return true; }

	void startServices() override
	{
		gavo = std::make_unique<FakeCommunity>(QStringLiteral("gavo-live-client"),
						       QByteArray("gavo-live-secret"));
		ASSERT_TRUE(gavo->start());
		gavo->setRtmpBase(ingest->url("live"));
		gavo->setGroups({k_group});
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

	// Add channel -> GAVO, as the add-channel window runs it; the browser
	// window is closed once the sign-in page was asked for when closeWindow.
	bool addGavoChannel(bool closeWindow = false)
	{
		if (!load_gavo_login())
			return false;
		const qsizetype pages = gavo->requests(groute::authorize).size();
		QTimer closer;
		QObject::connect(&closer, &QTimer::timeout, [&] {
			if (gavo->requests(groute::authorize).size() > pages)
				closeOpenDialogs();
		});
		if (closeWindow)
			closer.start(50);
		return addChannel(QStringLiteral("GAVO"), SignInWindow::Browser);
	}

	QList<QVariantMap> gavoChannels() const { return channelsOf(QStringLiteral("GAVO")); }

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

TEST_F(GavoLiveTest, AddingGavoSignsInOnItsPageWithAStateAndTheNewChannelGoesLiveAndEndsNamed)
{
	ASSERT_TRUE(addGavoChannel()) << why();

	// The sign-in page, asked as the code flow asks, with a state of its own.
	const QList<vto::services::GavoSeenRequest> pages = gavo->requests(groute::authorize);
	ASSERT_EQ(pages.size(), 1) << why();
	EXPECT_EQ(pages.first().query.queryItemValue("client_id"), "gavo-live-client");
	EXPECT_EQ(pages.first().query.queryItemValue("response_type"), "code");
	const QString state = pages.first().query.queryItemValue("state", QUrl::FullyDecoded);
	EXPECT_GE(state.size(), 16);

	// The new channel: the group's name and cover in the strip.
	const QString uuid = waitForAddedChannel(QStringLiteral("GAVO"));
	ASSERT_FALSE(uuid.isEmpty()) << why();
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_subChannelId).toString(), k_group.key);
	EXPECT_EQ(record.value(g_displayLine1).toString(), k_group.name);
	const QImage picture(record.value(g_userIconCachePath).toString());
	ASSERT_FALSE(picture.isNull());
	EXPECT_EQ(picture.size(), QSize(8, 8));
	EXPECT_TRUE(alerts.isEmpty()) << why();
	// The code went to the token address with the client's credentials.
	const QList<vto::services::GavoSeenRequest> tokens = gavo->requests(groute::token);
	ASSERT_EQ(tokens.size(), 1) << why();
	EXPECT_TRUE(tokens.first().basicOk);
	EXPECT_EQ(tokens.first().status, 200);

	// Going live on it, and the summary at its end names it.
	frame->show();
	ASSERT_TRUE(selectForLive(uuid));
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	ASSERT_EQ(gavo->openLives().size(), 1) << why();
	EXPECT_EQ(gavo->requests(groute::liveCreate).first().query.queryItemValue("gavo_key"), k_group.key);
	ASSERT_TRUE(streamsToTheIngest("key-" + gavo->openLives().first()));
	QStringList summary;
	ASSERT_TRUE(endLiveReadingSummary(k_group.name, summary));
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(summary.first(), QString::number(VTOLiveEndDialog::Live));
	EXPECT_TRUE(summary.contains(k_group.name)) << summary.join(" | ").toStdString();
	EXPECT_TRUE(gavo->openLives().isEmpty());
	EXPECT_TRUE(recordedH264(QSize(1280, 720)));
	EXPECT_TRUE(alerts.isEmpty()) << why();
	EXPECT_TRUE(noSecretLogged({{"state", state.toStdString()},
				    {"login code", "gavo-login-code-7c2e"},
				    {"client secret", "gavo-live-secret"},
				    {"access token", record.value("access_token").toString().toStdString()}}));
}

// A refusal, an answer of another sign-in, a closed window and a failing
// token address each leave no channel, and the user reads which service and why.
TEST_F(GavoLiveTest, ARefusedForgedClosedOrFailedSignInAddsNoChannelAndSaysWhy)
{
	struct Case {
		const char *name;
		FakeCommunity::SignIn answer;
		int tokenStatus;
		const char *said;
	};
	const Case cases[] = {
		{"refused", FakeCommunity::SignIn::Deny, 0, "You did not allow VeltoCast to use your GAVO account"},
		{"wrong state", FakeCommunity::SignIn::ForgedState, 0, "GAVO sign-in did not belong to this sign-in"},
		{"window closed", FakeCommunity::SignIn::Stay, 0, "The GAVO sign-in window was closed"},
		{"token address 500", FakeCommunity::SignIn::Consent, 500,
		 "GAVO could not complete the sign-in (its server answered 500)"},
	};
	translateAsShipped(vto::test::ShippedTexts());
	// The channel strip shows the errors an add left, as it does in the studio.
	QObject strip;
	QObject::connect(
		store, &VTOChannelDataAPI::networkInvalidOcurred, &strip, [this] { store->handleNetworkInvalid(); },
		Qt::QueuedConnection);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		gavo->setSignIn(c.answer);
		if (c.tokenStatus)
			gavo->fail(groute::token, {GavoFault::Answer, c.tokenStatus});
		ASSERT_TRUE(addGavoChannel(c.answer == FakeCommunity::SignIn::Stay)) << why();
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s)) << why();
		vto::test::drainEvents();
		EXPECT_TRUE(gavoChannels().isEmpty());
		ASSERT_EQ(alerts.size(), 1) << why();
		EXPECT_TRUE(alerts.first().contains(QLatin1String(c.said))) << alerts.first().toStdString();
		EXPECT_TRUE(alerts.first().contains(QLatin1String("no channel was added"), Qt::CaseInsensitive))
			<< alerts.first().toStdString();
	}
	EXPECT_EQ(gavo->requests(groute::token).size(), 1) << "only the consent's code was exchanged";
}

} // namespace
} // namespace outputs_test
