// Going live on Twitch for real: the main window, the channel store and the
// platform core on the engine, the local back end, the fake Helix API, a
// stand-in of Twitch's editor page in Qt WebEngine and the nginx ingest.
// The dialog opens on the page, OK makes the page save, the key, the
// ingest and the category come from Helix, and the stream reaches the
// ingest under the key Helix gave.

#include "fake-twitch.h"
#include "journal-records.hpp"
#include "panel-cookies.hpp"
#include "service-live-fixture.hpp"
#include "shipped-texts.hpp"
#include "twitch-dashboard-page.h"
#include "webview-test-support.h"

#include "VTOPlatformApi/twitch/VTOLiveInfoTwitch.h"
#include "VTOPlatformApi/twitch/VTOPlatformTwitch.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwebview/browser-panel.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QPushButton>
#include <QTimer>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeTwitch;
using vto::services::PlatformTestDriver;
using vto::services::TwitchChannel;
using vto::services::TwitchDashboardPage;
using vto::services::TwitchRequest;
using vto::services::TwitchSignIn;
using Ints = std::vector<int>;

namespace twitch_live_test {
namespace {

const TwitchChannel k_channel{"141981764",     "velto_tester", "twitch-live-access-token", "live_141981764_tH1sKeY",
			      "Just Chatting", "Velto Tester"};
constexpr const char *k_uuid = "{twitch-tester}";

// Before the test main takes the environment the cases start from: the page
// engine reads it as its first page starts.
[[maybe_unused]] const bool g_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

class TwitchLiveTest : public outputs_test::ServiceLiveTest {
protected:
	// A canvas Twitch's policy lets go live (its 854 x 480 is not a
	// multiple of four, which the encoder's frames are).
	static constexpr uint32_t k_width = 1280;
	static constexpr uint32_t k_height = 720;
	uint32_t baseCx() const override { return k_width; }
	uint32_t baseCy() const override { return k_height; }

	bool withPages() const override { return true; }
	// The live-end summary shows over the studio's frame.
	bool withMainFrame() const override { return true; }

	void startServices() override
	{
		ASSERT_TRUE(twitch.start());
		twitch.addChannel(k_channel);
		ASSERT_TRUE(page.start());
		page.addUser(k_channel.login, TwitchDashboardPage::Behaviour::Saves);
	}

	void writeSettings() override
	{
		ASSERT_TRUE(twitch.writeSettings(settingsPath, true));
		addSettings("[pages]\ntwitch_dashboard_url=" + page.baseUrl().toUtf8() + "\n");
	}

	QJsonObject signedInUser() const override
	{
		return QJsonObject{{"QUIB_SES", "ses-tw"}, {"QUIB_CHK", "chk-tw"}};
	}

	void prepareWindow() override
	{
		// A frame rate Twitch's policy takes at that size.
		set("Video", "FPSType", int64_t(0));
		set("Video", "FPSCommon", "30");
	}

	void installSeams() override
	{
		// Twitch's ingest list names the local ingest.
		VTOLoginDataHandler::instance()->getTwitchIngestsObject() = QJsonObject{
			{"ingests", QJsonArray{QJsonObject{{"name", "local"},
							   {"url_template", ingest->url("live") + "/{stream_key}"}}}}};
	}

	void removeSeams() override { VTOLoginDataHandler::instance()->getTwitchIngestsObject() = QJsonObject(); }

	void stopServices() override
	{
		twitch.stop();
		page.stop();
	}

	bool seedChannel() { return seedChannel(k_uuid, k_channel) && api->getPlatformTwitch() != nullptr; }

	// A signed-in channel of that account, active.
	bool seedChannel(const QString &uuid, const TwitchChannel &channel)
	{
		return qobject_cast<VTOPlatformTwitch *>(ServiceLiveTest::seedChannel(
			       channelRecord(uuid, QStringLiteral("Twitch"),
					     {{g_nickName, QStringLiteral("Tester")},
					      {g_userName, channel.login},
					      {QStringLiteral("broadcast_id"), channel.broadcasterId},
					      {g_channelToken, channel.accessToken},
					      {g_createTime, QDateTime::currentDateTime()},
					      {g_expires_in, 3600}}))) != nullptr;
	}

	// Every dialog that opens is answered as the user does: OK once its page shows.
	void pressOkOnceThePageShows()
	{
		driver->answerDialogs(PlatformTestDriver::Press::Nothing, [](VTOLiveInfoBase *base) {
			auto *poll = new QTimer(base);
			QObject::connect(poll, &QTimer::timeout, base, [base, poll] {
				if (base->isLoading())
					return;
				poll->stop();
				base->findChild<QPushButton *>("pushButtonOk")->click();
			});
			poll->start(20);
		});
	}

	// The account whose token and id each Helix request since `from` carried,
	// as "<route> <broadcaster or user id> <token>".
	QStringList accountsAsked(qsizetype from = 0) const
	{
		QStringList asked;
		const QList<TwitchRequest> all = twitch.requests();
		for (qsizetype i = from; i < all.size(); ++i) {
			const TwitchRequest &request = all[i];
			const QString id = request.hasParam("user_id") ? request.param("user_id")
								       : request.param("broadcaster_id");
			asked << request.route + " " + id + " " +
					 QString::fromUtf8(request.headers.value("authorization"));
		}
		return asked;
	}

	// Add channel -> Twitch, as the add-channel window runs it; true once
	// the sign-in has answered (the window closed by the bound otherwise).
	bool addTwitchChannel(const std::function<bool()> &closeWhen = {})
	{
		const bool added = addChannel(QStringLiteral("Twitch"), SignInWindow::Browser, closeWhen);
		// The live-information dialog's page makes its own panel, as the
		// dialog cases have it.
		if (panelSet) {
			release_browser_panel();
			panelSet = false;
		}
		return added;
	}

	QList<QVariantMap> twitchChannels() const { return channelsOf(QStringLiteral("Twitch")); }

	// As the user does: wait for the page, then press OK once.
	void pressOkOnTheEditorPage(bool &coveredAtFirst, bool &okPressed, QStringList &pageEvents)
	{
		driver->answerDialogs(PlatformTestDriver::Press::Nothing, [&](VTOLiveInfoBase *base) {
			auto *dialog = qobject_cast<VTOLiveInfoTwitch *>(base);
			ASSERT_NE(dialog, nullptr);
			coveredAtFirst = dialog->isLoading();
			auto *web =
				dialog->browserWidget() ? dialog->browserWidget()->findChild<QCefWidget *>() : nullptr;
			ASSERT_NE(web, nullptr);
			QObject::connect(web, &QCefWidget::msgRecevied, dialog,
					 [&](const QString &, const QJsonObject &message) {
						 const QString event = message.value("data").toString();
						 if (!event.endsWith("Input"))
							 pageEvents << event;
					 });
			auto *poll = new QTimer(dialog);
			QObject::connect(poll, &QTimer::timeout, dialog, [&, dialog, poll] {
				if (dialog->isLoading() || okPressed)
					return;
				poll->stop();
				okPressed = true;
				dialog->findChild<QPushButton *>("pushButtonOk")->click();
			});
			poll->start(20);
		});
	}

	FakeTwitch twitch;
	TwitchDashboardPage page;
};

TEST_F(TwitchLiveTest, OkOnTheEditorPageSavesThereAndStreamsToTheIngestUnderHelixsKey)
{
	ASSERT_TRUE(seedChannel());
	bool coveredAtFirst = false;
	bool okPressed = false;
	QStringList pageEvents;
	pressOkOnTheEditorPage(coveredAtFirst, okPressed, pageEvents);
	ASSERT_TRUE(driver->goLive(60s)) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(driver->dialogsShown(), 1);
	EXPECT_TRUE(coveredAtFirst) << "covered until the page showed";
	EXPECT_TRUE(okPressed);
	EXPECT_EQ(page.loads(k_channel.login), 1);
	EXPECT_EQ(pageEvents.mid(0, 3), (QStringList{"pageShow", "clickStart", "saveSuccess"}))
		<< pageEvents.join(",").toStdString();

	// Once the page saved: the key, then the channel's category, each with
	// the app's credentials.
	ASSERT_EQ(twitch.routes(), (QStringList{"GET /helix/streams/key", "GET /helix/channels"})) << why();
	for (const TwitchRequest &request : twitch.requests()) {
		SCOPED_TRACE(request.route.toStdString());
		EXPECT_EQ(request.headers.value("client-id"), twitch.clientId().toUtf8());
		EXPECT_EQ(request.headers.value("authorization"), "Bearer " + k_channel.accessToken.toUtf8());
		EXPECT_EQ(request.headers.value("accept"), "application/vnd.twitchtv.v5+json");
		EXPECT_EQ(request.param("broadcaster_id"), k_channel.broadcasterId);
		EXPECT_EQ(request.status, 200);
	}
	VTOPlatformTwitch *platform = api->getPlatformTwitch();
	ASSERT_TRUE(platform);
	EXPECT_EQ(QString::fromStdString(platform->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(platform->streamKey), k_channel.streamKey);
	const QVariantMap record = store->getChannelInfo(k_uuid);
	EXPECT_EQ(record.value(g_catogry).toString(), k_channel.gameName);
	EXPECT_EQ(record.value(g_displayLine2).toString(), k_channel.gameName);

	// One platform: a direct start with the address and the key.
	const QList<vto::backend::ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(starts.size(), 1) << why();
	const QJsonObject start = starts.first().json;
	EXPECT_EQ(start.value("publishUrl").toString(), ingest->url("live") + "/" + k_channel.streamKey);
	const QJsonObject item = start.value("livePlatform").toObject();
	EXPECT_EQ(item.value("streamUrl").toString(), ingest->url("live"));
	EXPECT_EQ(item.value("streamKey").toString(), k_channel.streamKey);
	// Sent as the platform holds it: nothing of Twitch's fills it.
	ASSERT_TRUE(item.contains("simulcastChannel"));
	EXPECT_EQ(item.value("simulcastChannel").toString(), "");

	ASSERT_TRUE(streamsToTheIngest(k_channel.streamKey));
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_TRUE(recordedH264(QSize(k_width, k_height)));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	EXPECT_TRUE(noSecretLogged({{"access token", k_channel.accessToken.toStdString()},
				    {"stream key", k_channel.streamKey.toStdString()}}));
}

// Two Twitch accounts: whichever channel goes live asks Helix with its own
// token for its own key, streams under it, and its end asks for its own
// videos; the other account is never asked.
TEST_F(TwitchLiveTest, EachOfTwoTwitchChannelsGoesLiveOnItsOwnAccountsKey)
{
	const TwitchChannel second{"902214377", "second_streamer", "twitch-second-access-token",
				   "live_902214377_s3c0ndKey", "Art"};
	constexpr const char *k_second_uuid = "{twitch-second}";
	twitch.addChannel(second);
	page.addUser(second.login, TwitchDashboardPage::Behaviour::Saves);
	ASSERT_TRUE(seedChannel(k_uuid, k_channel));
	ASSERT_TRUE(seedChannel(k_second_uuid, second));
	auto *first = qobject_cast<VTOPlatformTwitch *>(api->getExistedPlatformById(k_uuid));
	auto *other = qobject_cast<VTOPlatformTwitch *>(api->getExistedPlatformById(k_second_uuid));
	ASSERT_TRUE(first && other && first != other);
	// The second alone goes live: the first stays the first Twitch platform.
	api->onInactive(k_uuid);
	ASSERT_EQ(api->getPlatformTwitch(), first);
	pressOkOnceThePageShows();

	ASSERT_TRUE(driver->goLive(60s)) << why();
	EXPECT_EQ(page.loads(second.login), 1);
	EXPECT_EQ(page.loads(k_channel.login), 0);
	ASSERT_TRUE(publishes(second.streamKey));
	EXPECT_EQ(QString::fromStdString(other->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(other->streamKey), second.streamKey);
	EXPECT_EQ(first->streamKey, "") << "the other account's key is not asked for";
	const QString bearer2 = "Bearer " + second.accessToken;
	EXPECT_EQ(accountsAsked(), (QStringList{"GET /helix/streams/key " + second.broadcasterId + " " + bearer2,
						"GET /helix/channels " + second.broadcasterId + " " + bearer2}))
		<< why();
	EXPECT_EQ(store->getChannelInfo(k_second_uuid).value(g_catogry).toString(), second.gameName);
	EXPECT_EQ(store->getChannelInfo(k_uuid).value(g_catogry).toString(), "");
	const QList<vto::backend::ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(starts.size(), 1);
	EXPECT_EQ(starts.first().json.value("publishUrl").toString(), ingest->url("live") + "/" + second.streamKey);
	EXPECT_EQ(starts.first().json.value("livePlatform").toObject().value("accessToken").toString(),
		  second.accessToken);
	const qsizetype beforeEnd = twitch.requests().size();
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(accountsAsked(beforeEnd), (QStringList{"GET /helix/videos " + second.broadcasterId + " " + bearer2}));

	// Then the first alone, on its own key.
	ingest->clearPublished();
	api->onInactive(k_second_uuid);
	api->onActive(k_uuid);
	const qsizetype beforeFirst = twitch.requests().size();
	ASSERT_TRUE(driver->goLive(60s)) << why();
	ASSERT_TRUE(publishes(k_channel.streamKey));
	EXPECT_EQ(ingest->published(), QStringList{k_channel.streamKey});
	EXPECT_EQ(QString::fromStdString(first->streamKey), k_channel.streamKey);
	const QString bearer1 = "Bearer " + k_channel.accessToken;
	EXPECT_EQ(accountsAsked(beforeFirst),
		  (QStringList{"GET /helix/streams/key " + k_channel.broadcasterId + " " + bearer1,
			       "GET /helix/channels " + k_channel.broadcasterId + " " + bearer1}));
	const qsizetype beforeSecondEnd = twitch.requests().size();
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(accountsAsked(beforeSecondEnd),
		  (QStringList{"GET /helix/videos " + k_channel.broadcasterId + " " + bearer1}));
	EXPECT_EQ(store->getChannelInfo(k_second_uuid).value(g_catogry).toString(), second.gameName);
	EXPECT_TRUE(alerts.isEmpty()) << why();
}

TEST_F(TwitchLiveTest, AddingTwitchSignsInOnTwitchsPageAndTheNewChannelCarriesThatAccount)
{
	twitch.setSignIn(k_channel.login, TwitchSignIn::Authorize);
	ASSERT_TRUE(addTwitchChannel()) << why();

	// Twitch's implicit grant, as its documentation asks for it.
	const QList<TwitchRequest> authorize = twitch.requestsTo("GET /oauth2/authorize");
	ASSERT_EQ(authorize.size(), 1) << why();
	const TwitchRequest &asked = authorize.first();
	EXPECT_EQ(asked.param("client_id"), twitch.clientId());
	EXPECT_EQ(asked.param("redirect_uri"), twitch.redirectUrl());
	EXPECT_EQ(asked.param("response_type"), "token");
	EXPECT_EQ(asked.param("force_verify"), "true");
	EXPECT_GE(asked.param("state").size(), 16);
	const QStringList scopes = asked.param("scope").split(' ');
	for (const QString &scope : FakeTwitch::requiredScopes())
		EXPECT_TRUE(scopes.contains(scope)) << scope.toStdString();
	const QList<TwitchRequest> validations = twitch.requestsTo("GET /oauth2/validate");
	ASSERT_EQ(validations.size(), 1);
	EXPECT_EQ(validations.first().headers.value("authorization"), "OAuth " + k_channel.accessToken.toUtf8());

	// The new channel: the account's name and picture.
	const QString uuid = waitForAddedChannel(QStringLiteral("Twitch"));
	ASSERT_FALSE(uuid.isEmpty()) << why();
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_displayLine1).toString(), k_channel.displayName);
	EXPECT_EQ(record.value(g_userName).toString(), k_channel.login);
	EXPECT_EQ(record.value(g_channelToken).toString(), k_channel.accessToken);
	EXPECT_EQ(record.value(g_broadcastID).toString(), k_channel.broadcasterId);
	EXPECT_EQ(record.value(g_expires_in).toInt(), 5011271);
	const QImage picture(record.value(g_userIconCachePath).toString());
	ASSERT_FALSE(picture.isNull());
	EXPECT_EQ(picture.size(), QSize(64, 64));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	// Its platform asks Helix with the token the sign-in brought.
	store->setChannelUserStatus(uuid, Enabled, true);
	api->onActive(uuid);
	ASSERT_TRUE(api->getPlatformTwitch());
	const QList<TwitchRequest> users = twitch.requestsTo("GET /helix/users");
	ASSERT_EQ(users.size(), 1);
	EXPECT_EQ(users.first().headers.value("authorization"), "Bearer " + k_channel.accessToken.toUtf8());
	EXPECT_EQ(users.first().headers.value("client-id"), twitch.clientId().toUtf8());

	EXPECT_TRUE(noSecretLogged({{"access token", k_channel.accessToken.toStdString()}}));
}

// Right after the sign-in added it, the new channel goes live: the editor
// page of that account, its key from Helix, the stream at the ingest.
TEST_F(TwitchLiveTest, AChannelJustAddedBySignInGoesLiveOnItsAccountsKey)
{
	twitch.setSignIn(k_channel.login, TwitchSignIn::Authorize);
	ASSERT_TRUE(addTwitchChannel()) << why();
	const QString uuid = waitForAddedChannel(QStringLiteral("Twitch"));
	ASSERT_FALSE(uuid.isEmpty()) << why();
	frame->show();
	selectForLive(uuid);
	ASSERT_TRUE(api->getPlatformTwitch());
	pressOkOnceThePageShows();
	// A dialog left open by a failed start holds the live's loop: closed by
	// the bound, the case fails instead of hanging.
	QTimer bound;
	bound.setSingleShot(true);
	QObject::connect(&bound, &QTimer::timeout, &closeOpenDialogs);
	bound.start(50000);

	ASSERT_TRUE(driver->goLive(60s)) << why();
	ASSERT_TRUE(bound.isActive()) << why();
	bound.stop();
	EXPECT_EQ(page.loads(k_channel.login), 1);
	const QList<TwitchRequest> keys = twitch.requestsTo("GET /helix/streams/key");
	ASSERT_EQ(keys.size(), 1) << why();
	EXPECT_EQ(keys.first().param("broadcaster_id"), k_channel.broadcasterId);
	EXPECT_EQ(keys.first().headers.value("authorization"), "Bearer " + k_channel.accessToken.toUtf8());
	ASSERT_TRUE(streamsToTheIngest(k_channel.streamKey));
	// Its end summary names it.
	QStringList summary;
	ASSERT_TRUE(endLiveReadingSummary(k_channel.displayName, summary));
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4, 5, 6, 7, 8, 0}));
	EXPECT_EQ(summary.first(), QString::number(VTOLiveEndDialog::Live));
	EXPECT_TRUE(summary.contains(k_channel.displayName)) << summary.join(" | ").toStdString();
	EXPECT_TRUE(recordedH264());
	EXPECT_TRUE(alerts.isEmpty()) << why();
}

// A refusal, an answer of another sign-in, a closed window and a failing
// token address each leave no channel, and the user reads why.
TEST_F(TwitchLiveTest, ARefusedOrForgedOrFailedSignInAddsNoChannelAndSaysWhy)
{
	struct Case {
		const char *name;
		TwitchSignIn behaviour;
		int validateStatus;
		const char *said;
	};
	const Case cases[] = {
		{"refused", TwitchSignIn::Deny, 0, "You did not allow VeltoCast to use your Twitch account"},
		{"wrong state", TwitchSignIn::ForgedState, 0, "did not belong to this sign-in"},
		{"window closed", TwitchSignIn::Wait, 0, "The Twitch sign-in window was closed"},
		{"token address 500", TwitchSignIn::Authorize, 500, "its server answered 500"},
	};
	translateAsShipped(vto::test::ShippedTexts());
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		twitch.setSignIn(k_channel.login, c.behaviour);
		if (c.validateStatus)
			twitch.fail("GET /oauth2/validate", {c.validateStatus});
		const qsizetype pages = twitch.requestsTo("GET /oauth2/authorize").size();
		ASSERT_TRUE(addTwitchChannel([&] {
			return c.behaviour == TwitchSignIn::Wait &&
			       twitch.requestsTo("GET /oauth2/authorize").size() > pages;
		})) << why();
		vto::test::drainEvents();
		EXPECT_TRUE(twitchChannels().isEmpty());
		ASSERT_EQ(alerts.size(), 1) << why();
		EXPECT_TRUE(alerts.first().contains(QLatin1String(c.said))) << alerts.first().toStdString();
		EXPECT_TRUE(alerts.first().contains(QLatin1String("No channel was added")) ||
			    alerts.first().contains(QLatin1String("no channel was added")))
			<< alerts.first().toStdString();
	}
	EXPECT_TRUE(twitch.requestsTo("GET /helix/users").isEmpty()) << "no account was asked for";
}

} // namespace
} // namespace twitch_live_test
