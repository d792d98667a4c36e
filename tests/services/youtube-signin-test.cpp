// Adding a YouTube channel as Google asks installed apps to sign in: the
// system browser (a stand-in following the address) on the fake's
// authorize page, the redirect to the studio's one-shot listener on
// 127.0.0.1, PKCE, the code exchange at the fake's token address and the
// account's channel; then that channel goes live to nginx-rtmp, and its
// token is renewed before a call once it has run out.

#include "fake-browser.h"
#include "fake-youtube.h"
#include "form-fields.h"
#include "ingest.h"
#include "journal-records.hpp"
#include "platform-driver.h"
#include "shipped-texts.hpp"
#include "youtube-engine-fixture.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/youtube/VTOAPIYoutube.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "main/VTOMainView.h"

#include <harness/events.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/channel-signin-loopback.h>
#include <host-api/host-api.h>
#include <host-api/login-info.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::BrowserVisit;
using vto::services::FakeBrowser;
using vto::services::FakeYoutube;
using vto::services::GoogleSignIn;
using vto::services::PlatformTestDriver;
using vto::services::SeenRequest;
using vto::services::YoutubeChannel;
using Ints = std::vector<int>;

namespace youtube_signin_test {
namespace {

using outputs_test::YoutubeEngineTest;

// No access token before the sign-in: the fake hands one out for the code.
const YoutubeChannel k_channel{"UCsignin-tester", "", "1//refresh-of-the-signed-in", "Velto Signs In"};

QDialog *waiting_dialog()
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (auto *dialog = qobject_cast<QDialog *>(widget);
		    dialog && dialog->isVisible() &&
		    dialog->objectName() == QLatin1String(vto::signin::loopback::k_waiting_dialog_name))
			return dialog;
	return nullptr;
}

bool port_answers(int port)
{
	QTcpSocket socket;
	socket.connectToHost(QHostAddress::LocalHost, quint16(port));
	return socket.waitForConnected(1000);
}

class YoutubeSignInTest : public YoutubeEngineTest {
protected:
	YoutubeSignInTest() : YoutubeEngineTest(k_channel) {}

	// The live-end summary shows over the studio's frame.
	bool withMainFrame() const override { return true; }

	void installSeams() override
	{
		vto::signin::loopback::setBrowser([this](const QUrl &url) { return browser.open(url); });
		translateAsShipped(texts);
	}

	void removeSeams() override
	{
		vto_set_main_view(nullptr);
		vto::signin::loopback::setBrowser({});
		vto::signin::loopback::setAnswerTimeout(0ms);
	}

	// Add channel -> YouTube as the add-channel window runs it; whileWaiting
	// runs once the browser's visit ended, as the user would act then.
	// True once the sign-in answered.
	bool addYoutubeChannel(const std::function<void()> &whileWaiting = {})
	{
		vto_set_main_view(window.get());
		if (!store->getHandler(QStringLiteral("YouTube")))
			store->registerPlatformHandlers();
		const QSharedPointer<ChannelDataBaseHandler> handler = store->getHandler(QStringLiteral("YouTube"));
		if (!handler)
			return false;
		int finished = 0;
		const QMetaObject::Connection done = QObject::connect(
			handler.data(), &ChannelDataBaseHandler::loginFinished, [&finished] { ++finished; });
		const int visitsBefore = browser.finished();
		runCMD(QStringLiteral("YouTube"));
		bool acted = !whileWaiting;
		const bool answered = vto::test::waitUntil(
			[&] {
				if (!acted && browser.finished() > visitsBefore && waiting_dialog()) {
					acted = true;
					whileWaiting();
				}
				return finished > 0;
			},
			30s);
		QObject::disconnect(done);
		return answered;
	}

	QList<QVariantMap> youtubeChannels() const { return channelsOf(QStringLiteral("YouTube")); }

	QList<SeenRequest> seen(const QString &route) const
	{
		QList<SeenRequest> found;
		for (const SeenRequest &request : youtube.requests())
			if (request.route == route)
				found << request;
		return found;
	}

	// The port the studio listened on, from the redirect it asked for.
	static int redirectPort(const SeenRequest &authorize) { return QUrl(authorize.param("redirect_uri")).port(); }

	static void pressCancel()
	{
		if (QDialog *dialog = waiting_dialog())
			dialog->findChild<QPushButton *>("cancelButton")->click();
	}

	// The newly signed-in channel once the store holds it with its picture.
	QString waitForTheChannel() { return waitForAddedChannel(QStringLiteral("YouTube")); }

	const vto::test::ShippedTexts texts;
	FakeBrowser browser;
};

TEST_F(YoutubeSignInTest, AddingYoutubeSignsInThroughTheBrowserAndTheNewChannelGoesLive)
{
	youtube.setSignIn(k_channel.id, GoogleSignIn::Consent);
	ASSERT_TRUE(addYoutubeChannel()) << why();

	// The authorize page as Google documents it for installed apps.
	const QList<SeenRequest> authorize = seen("GET /o/oauth2/v2/auth");
	ASSERT_FALSE(authorize.isEmpty()) << why();
	// One sign-in, one state: the browser's HTTP stack may send a GET again
	// on a connection the fake had closed, never with another state.
	QSet<QString> states;
	for (const SeenRequest &request : authorize)
		states.insert(request.param("state"));
	ASSERT_EQ(states.size(), 1) << why();
	const SeenRequest &asked = authorize.first();
	EXPECT_EQ(asked.param("client_id"), youtube.clientId());
	EXPECT_EQ(asked.param("response_type"), "code");
	EXPECT_EQ(asked.param("code_challenge_method"), "S256");
	EXPECT_EQ(asked.param("access_type"), "offline");
	EXPECT_GE(asked.param("state").size(), 16);
	const QUrl redirect(asked.param("redirect_uri"));
	EXPECT_EQ(redirect.scheme(), "http");
	EXPECT_EQ(redirect.host(), "127.0.0.1");
	EXPECT_GT(redirect.port(), 0);
	EXPECT_TRUE(youtube.violations().isEmpty()) << youtube.violations().join("; ").toStdString();

	// The browser ended on the studio's own page, in the user's words.
	ASSERT_EQ(browser.visits().size(), 1);
	const BrowserVisit visit = browser.visits().first();
	EXPECT_EQ(visit.ended.port(), redirect.port());
	EXPECT_EQ(visit.status, 200);
	EXPECT_TRUE(visit.page.contains("You can close this tab")) << visit.page.toStdString();
	EXPECT_FALSE(port_answers(redirect.port())) << "the listener closed after its answer";

	// The code went back with the verifier whose hash the authorize page saw.
	const QList<SeenRequest> tokens = seen("POST /token");
	ASSERT_EQ(tokens.size(), 1) << why();
	EXPECT_EQ(tokens.first().status, 200) << tokens.first().body.toStdString();
	const vto::services::FormFields form = vto::services::decodeForm(tokens.first().body);
	EXPECT_EQ(form.value("grant_type"), "authorization_code");
	EXPECT_EQ(form.value("redirect_uri"), asked.param("redirect_uri"));
	EXPECT_EQ(form.value("client_secret").toUtf8(), youtube.clientSecret());
	const QString verifier = form.value("code_verifier");
	EXPECT_GE(verifier.size(), 43);
	EXPECT_EQ(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
			  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
		  asked.param("code_challenge").toLatin1());

	// The new channel: its name, id, picture and the tokens the fake gave.
	const QString uuid = waitForTheChannel();
	ASSERT_FALSE(uuid.isEmpty()) << why();
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_displayLine1).toString(), k_channel.title);
	EXPECT_EQ(record.value(g_nickName).toString(), k_channel.title);
	EXPECT_EQ(record.value(g_subChannelId).toString(), k_channel.id);
	const QString access = record.value(g_channelToken).toString();
	EXPECT_TRUE(access.startsWith("ya29.fake-")) << access.toStdString();
	EXPECT_EQ(record.value(g_refreshToken).toString(), k_channel.refreshToken);
	EXPECT_EQ(record.value(g_expires_in).toInt(), 3600);
	const QImage picture(record.value(g_userIconCachePath).toString());
	ASSERT_FALSE(picture.isNull());
	EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), FakeYoutube::pictureColour());
	for (const SeenRequest &request : seen("GET /channels")) {
		EXPECT_EQ(request.headers.value("authorization"), "Bearer " + access.toUtf8());
		EXPECT_EQ(request.param("mine"), "true");
	}
	EXPECT_TRUE(alerts.isEmpty()) << why();

	// That channel goes live on the account it signed in to, and its end
	// summary names it; the summary runs modally and is read as it opens.
	QStringList summary;
	QTimer summaryReader;
	QElapsedTimer pageShown;
	QObject::connect(&summaryReader, &QTimer::timeout, [&] {
		auto *page = qobject_cast<VTOLiveEndDialog *>(QApplication::activeModalWidget());
		if (!page)
			return;
		// Its rows are filled a moment after it opens: read it once they
		// name the channel, or as it stands after a bound.
		if (!pageShown.isValid())
			pageShown.start();
		QStringList texts{QString::number(page->pageType())};
		for (const QLabel *label : page->findChildren<QLabel *>())
			texts << label->text();
		if (!texts.contains(k_channel.title) && pageShown.elapsed() < 5000)
			return;
		summary = texts;
		page->reject();
	});
	summaryReader.start(20);
	frame->show();
	store->setChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	store->setChannelUserStatus(uuid, Enabled, true);
	api->onActive(uuid);
	ASSERT_TRUE(api->getPlatformYoutube()) << why();
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	ASSERT_EQ(youtube.broadcastIds().size(), 1);
	EXPECT_EQ(youtube.requests().last().headers.value("authorization"), "Bearer " + access.toUtf8());
	const QString streamId =
		youtube.broadcast(youtube.broadcastIds().first())["contentDetails"]["boundStreamId"].toString();
	const QString key = youtube.stream(streamId)["cdn"]["ingestionInfo"]["streamName"].toString();
	ASSERT_TRUE(vto::test::waitUntil([&] { return youtube.publishedKeys() == QStringList{key}; }, 20s)) << why();
	ASSERT_TRUE(streamsToTheIngest(key));
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(youtube.broadcast(youtube.broadcastIds().first())["status"]["lifeCycleStatus"].toString(),
		  "complete");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !summary.isEmpty(); }, 10s)) << why();
	EXPECT_EQ(summary.first(), QString::number(VTOLiveEndDialog::Live));
	EXPECT_TRUE(summary.contains(k_channel.title)) << summary.join(" | ").toStdString();
	EXPECT_TRUE(recordedH264(QSize(kCx, kCy)));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	const std::vector<vto::test::NamedSecret> secrets = {{"access token", access.toStdString()},
							     {"refresh token", k_channel.refreshToken.toStdString()},
							     {"client secret", youtube.clientSecret().toStdString()},
							     {"authorization code", form.value("code").toStdString()},
							     {"code verifier", verifier.toStdString()},
							     {"state", asked.param("state").toStdString()}};
	EXPECT_TRUE(noSecretLogged(secrets));
}

// A refusal, an answer of another sign-in and a failing token address each
// leave no channel, and the user reads why.
TEST_F(YoutubeSignInTest, ARefusedForgedOrFailedSignInAddsNoChannelAndSaysWhy)
{
	struct Case {
		const char *name;
		GoogleSignIn behaviour;
		int tokenStatus;
		const char *page;
		const char *said;
	};
	const Case cases[] = {
		{"refused", GoogleSignIn::Deny, 0, "You did not allow VeltoCast",
		 "You did not allow VeltoCast to use your YouTube account"},
		// The forged answer is refused and the sign-in waits on: the user cancels.
		{"wrong state", GoogleSignIn::ForgedState, 0, "does not belong to the sign-in",
		 "did not belong to this sign-in"},
		{"token address 500", GoogleSignIn::Consent, 500, "You can close this tab", "its server answered 500"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		youtube.setSignIn(k_channel.id, c.behaviour);
		if (c.tokenStatus)
			youtube.fail("POST /token", {c.tokenStatus});
		QString waitingText;
		ASSERT_TRUE(addYoutubeChannel([&] {
			if (c.behaviour != GoogleSignIn::ForgedState)
				return;
			waitingText = waiting_dialog()->findChild<QLabel *>("waitingText")->text();
			pressCancel();
		})) << why();
		ASSERT_TRUE(vto::test::waitUntil([&] { return browser.visits().last().done; }, 10s));
		vto::test::drainEvents();
		EXPECT_TRUE(youtubeChannels().isEmpty());
		EXPECT_TRUE(browser.visits().last().page.contains(c.page))
			<< browser.visits().last().page.toStdString();
		if (c.behaviour == GoogleSignIn::ForgedState) {
			EXPECT_EQ(browser.visits().last().status, 400);
			EXPECT_TRUE(waitingText.contains("was refused")) << waitingText.toStdString();
		}
		ASSERT_EQ(alerts.size(), 1) << why();
		EXPECT_TRUE(alerts.first().contains(QLatin1String(c.said))) << alerts.first().toStdString();
		EXPECT_TRUE(alerts.first().contains(QLatin1String("No channel was added"), Qt::CaseInsensitive))
			<< alerts.first().toStdString();
		EXPECT_EQ(waiting_dialog(), nullptr);
	}
	EXPECT_TRUE(seen("GET /channels").isEmpty()) << "no account was asked for";
	EXPECT_TRUE(youtube.violations().isEmpty()) << youtube.violations().join("; ").toStdString();

	// Each sign-in made its own state and verifier.
	QSet<QString> states, challenges;
	for (const SeenRequest &request : seen("GET /o/oauth2/v2/auth")) {
		states.insert(request.param("state"));
		challenges.insert(request.param("code_challenge"));
	}
	EXPECT_EQ(states.size(), 3);
	EXPECT_EQ(challenges.size(), 3);
}

// The user closed the browser: the time-out ends the sign-in and says so;
// a Cancel in the studio ends it at once without an alert. Either way the
// listener is gone.
// A tile of a service this studio has no channel sign-in for says so, in
// the user's words, and adds nothing: it did nothing at all.
TEST_F(YoutubeSignInTest, AServiceWithoutAChannelSignInSaysSoAndAddsNothing)
{
	// Every tile of the studio has a sign-in now: a service a newer policy
	// names stands for one without.
	const QString service = QStringLiteral("Streamhall");
	const QString notBuilt = texts.texts.value(QStringLiteral("Channels.SignIn.NotBuilt"));
	ASSERT_TRUE(notBuilt.contains("%1"));
	alerts.clear();
	std::optional<bool> answered;
	vto_channel_login_async([&answered](bool ok, const QHash<QString, QVariant> &) { answered = ok; }, service,
				window.get());
	ASSERT_TRUE(vto::test::waitUntil([&] { return answered.has_value(); }, 10s)) << why();
	EXPECT_FALSE(*answered);
	EXPECT_EQ(alerts, QStringList{notBuilt.arg(service)});
}

TEST_F(YoutubeSignInTest, ABrowserThatNeverAnswersEndsAtTheTimeOutOrAtCancel)
{
	youtube.setSignIn(k_channel.id, GoogleSignIn::NoAnswer);
	vto::signin::loopback::setAnswerTimeout(1500ms);
	ASSERT_TRUE(addYoutubeChannel()) << why();
	vto::test::drainEvents();
	ASSERT_EQ(alerts.size(), 1) << why();
	EXPECT_TRUE(alerts.first().contains("got no answer from your browser in time")) << alerts.first().toStdString();
	EXPECT_FALSE(port_answers(redirectPort(seen("GET /o/oauth2/v2/auth").last())));

	alerts.clear();
	vto::signin::loopback::setAnswerTimeout(60s);
	QElapsedTimer clock;
	clock.start();
	ASSERT_TRUE(addYoutubeChannel(pressCancel)) << why();
	EXPECT_LT(clock.elapsed(), 30000);
	vto::test::drainEvents();
	EXPECT_TRUE(alerts.isEmpty()) << why();
	EXPECT_EQ(waiting_dialog(), nullptr);
	EXPECT_FALSE(port_answers(redirectPort(seen("GET /o/oauth2/v2/auth").last())));
	EXPECT_TRUE(youtubeChannels().isEmpty());
	EXPECT_TRUE(seen("POST /token").isEmpty());
}

// The signed-in channel's token ran out: the next call renews it first
// with the refresh token the sign-in stored, and only that channel's record
// takes the new one. A renewal Google refuses sends the channel to sign in
// again, and the user is told.
TEST_F(YoutubeSignInTest, AnExpiredTokenIsRenewedBeforeTheCallAndARefusedRenewalSignsInAgain)
{
	youtube.setSignIn(k_channel.id, GoogleSignIn::Consent);
	ASSERT_TRUE(addYoutubeChannel()) << why();
	const QString uuid = waitForTheChannel();
	ASSERT_FALSE(uuid.isEmpty()) << why();
	const YoutubeChannel other{"UCother-account", "ya29.other-access", "1//refresh-of-other", "Other"};
	youtube.addChannel(other);
	ASSERT_TRUE(driver->seedYoutubeChannel("{youtube-other}", other, "Other"));
	store->setChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	api->onActive(uuid);
	auto *platform = qobject_cast<VTOPlatformYoutube *>(api->getExistedPlatformById(uuid));
	ASSERT_TRUE(platform);

	// An hour and more later.
	store->setChannelInfoValue(uuid, g_createTime, QDateTime::currentDateTime().addSecs(-3700));
	youtube.setNextAccessToken(k_channel.id, "ya29.renewed-for-signin");
	const qsizetype before = youtube.requests().size();
	int succeeded = 0;
	VTOAPIYoutube::requestCategoryList(
		platform, platform, [&](const QByteArray &) { ++succeeded; }, [](int, const QByteArray &, auto) {},
		VTOAPICommon::ValidRefresh);
	ASSERT_TRUE(vto::test::waitUntil([&] { return succeeded == 1; }, 10s)) << why();
	const QList<SeenRequest> after = youtube.requests().mid(before);
	ASSERT_EQ(after.size(), 2);
	EXPECT_EQ(after[0].route, "POST /token");
	const vto::services::FormFields form = vto::services::decodeForm(after[0].body);
	EXPECT_EQ(form.value("grant_type"), "refresh_token");
	EXPECT_EQ(form.value("refresh_token"), k_channel.refreshToken);
	EXPECT_EQ(form.value("client_id"), youtube.clientId());
	EXPECT_EQ(after[1].route, "GET /videoCategories");
	EXPECT_EQ(after[1].headers.value("authorization"), "Bearer ya29.renewed-for-signin");
	EXPECT_EQ(store->getChannelInfo(uuid).value(g_channelToken).toString(), "ya29.renewed-for-signin");
	EXPECT_EQ(store->getChannelInfo("{youtube-other}").value(g_channelToken).toString(), other.accessToken);

	// Google no longer takes the refresh token: the channel goes, the user
	// is told and the sign-in opens again.
	store->setChannelInfoValue(uuid, g_createTime, QDateTime::currentDateTime().addSecs(-3700));
	youtube.fail(
		"POST /token",
		{400, {}, R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})"});
	youtube.setSignIn(k_channel.id, GoogleSignIn::NoAnswer);
	const int authorizeBefore = int(seen("GET /o/oauth2/v2/auth").size());
	bool failed = false;
	platform->requestScheduleList([&](bool ok) { failed = !ok; }, platform, true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return failed; }, 10s)) << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !store->isChannelInfoExists(uuid); }, 10s)) << why();
	EXPECT_TRUE(store->isChannelInfoExists("{youtube-other}"));
	EXPECT_EQ(store->getChannelInfo("{youtube-other}").value(g_channelToken).toString(), other.accessToken);
	ASSERT_FALSE(alerts.isEmpty()) << why();
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return int(seen("GET /o/oauth2/v2/auth").size()) > authorizeBefore; }, 10s))
		<< why();
	ASSERT_TRUE(vto::test::waitUntil([] { return waiting_dialog() != nullptr; }, 5s));
	pressCancel();
	vto::test::drainEvents();
}

} // namespace
} // namespace youtube_signin_test
