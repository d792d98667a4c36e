// Going live on a Facebook page for real: the main window, the channel
// store and the platform core on the engine, the local back end, the fake
// Graph API and the nginx ingest. A stand-in for the live-information
// dialog chooses the page and starts the live video as the dialog does; the
// live video's address splits into the push address and the key, the
// stream reaches the ingest under that key, and the end asks Facebook to
// end the live video with the page's token. Adding the channel signs in on
// the fake's OAuth dialog in the studio's browser, and the short-lived token
// is exchanged for a long-lived one before the channel shows.

#include "facebook-cache-guard.hpp"
#include "fake-facebook.h"
#include "journal-records.hpp"
#include "service-live-fixture.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs-module.h>
#include <obs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTimer>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FacebookFault;
using vto::services::FacebookOAuthScript;
using vto::services::FacebookSeenRequest;
using vto::services::FacebookUser;
using vto::services::FakeFacebook;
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

// Before the test main takes the environment the cases start from: the page
// engine reads it as its first page starts.
[[maybe_unused]] const bool g_fb_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

// The login module as the studio loads it; it stays loaded for the process.
bool load_facebook_login()
{
	static const bool loaded = [] {
		const std::string run = vto::test::runDir().toStdString();
		obs_module_t *module = nullptr;
		if (obs_open_module(&module, (run + "/velto-plugins/64bit/facebook-signin.so").c_str(),
				    (run + "/data/velto-plugins/facebook-signin").c_str()) != MODULE_SUCCESS)
			return false;
		return obs_init_module(module);
	}();
	return loaded;
}

class FacebookPlatformLiveTest : public ServiceLiveTest {
protected:
	TmpCacheGuard cacheGuard;

	void startServices() override
	{
		ASSERT_TRUE(fake.start());
		FacebookUser user;
		user.pages = {{k_page_id, "Mina Plays", k_page_token}};
		fake.setUser(user);
	}

	void writeSettings() override { addSettings(fake.settingsText()); }

	QJsonObject signedInUser() const override
	{
		return QJsonObject{{"QUIB_SES", "ses-fb"}, {"QUIB_CHK", "chk-fb"}};
	}

	void prepareWindow() override { ASSERT_TRUE(listIngestForFacebook()); }

	void removeSeams() override { vto::liveinfo::setDialogRunnerForTesting("Facebook", {}); }

	void stopServices() override
	{
		fake.stop();
		restoreServiceList();
	}

	// The engine's service list replaces a server it does not list by the
	// first it does: this case's list names the ingest for Facebook.
	bool listIngestForFacebook()
	{
		obs_module_t *module = obs_get_module("rtmp-services");
		if (!module)
			return false;
		char *path = obs_module_get_config_path(module, "services.json");
		const QString file = QString::fromUtf8(path);
		bfree(path);
		const QJsonObject server{{"name", "Default"}, {"url", ingest->url("live")}};
		const QJsonObject service{{"name", "Facebook Live"}, {"common", true}, {"servers", QJsonArray{server}}};
		const QJsonObject list{{"format_version", 4}, {"services", QJsonArray{service}}};
		// The folder is the engine's, kept for the process: put it back after the case.
		servicesFile = file;
		QFile old(file);
		servicesBefore =
			old.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(old.readAll()) : std::nullopt;
		return QDir().mkpath(QFileInfo(file).absolutePath()) &&
		       vto::test::writeFile(file, QJsonDocument(list).toJson());
	}

	void restoreServiceList()
	{
		if (servicesFile.isEmpty())
			return;
		if (servicesBefore)
			vto::test::writeFile(servicesFile, *servicesBefore);
		else
			QFile::remove(servicesFile);
		servicesFile.clear();
	}

	QString servicesFile;
	std::optional<QByteArray> servicesBefore;

	bool seed() { return seed(k_fb_live_uuid, fake.user().longToken, platform); }

	// A signed-in channel of the account whose token is given, active.
	bool seed(const QString &uuid, const QString &token, VTOPlatformFacebook *&made)
	{
		if (!storeChannel(channelRecord(
			    uuid, QStringLiteral("Facebook"),
			    {{g_nickName, QStringLiteral("Mina Park")}, {QStringLiteral("access_token"), token}}))) {
			ADD_FAILURE() << "the store did not take the channel";
			return false;
		}
		api->onActive(uuid);
		made = qobject_cast<VTOPlatformFacebook *>(api->getPlatformById(uuid, store->getChannelInfo(uuid)));
		EXPECT_TRUE(made) << "no Facebook platform for the channel";
		if (made)
			made->initChannelInfo(store->getChannelInfo(uuid));
		return made != nullptr;
	}

	// Plays the dialog of whichever channel goes live: its own page chosen
	// from its own list, the live video started.
	void answerAsDialogOnEachPage(const QMap<QString, FacebookPageInfo> &pageOfChannel)
	{
		vto::liveinfo::setDialogRunnerForTesting("Facebook", [this, pageOfChannel](const QString &uuid,
											   const QVariantMap &,
											   QWidget *) {
			++dialogs;
			auto *live = qobject_cast<VTOPlatformFacebook *>(api->getExistedPlatformById(uuid));
			if (!live || !pageOfChannel.contains(uuid))
				return 0;
			const FacebookPageInfo page = pageOfChannel.value(uuid);
			FacebookLivingInfo info;
			info.firstObjectName = VTOPlatformFacebook::pageTypeName();
			info.secondObjectId = page.pageId;
			info.secondObjectName = page.pageName;
			info.title = "On " + page.pageName;
			live->setLivingInfo(info);
			live->setPageInfos({page});
			auto result = std::make_shared<std::optional<int>>();
			live->startLiving([result](const VTOErrorHandler::RetData &data) { *result = data.veltoCode; });
			if (!vto::test::waitUntil([&] { return result->has_value(); }, 10s))
				return 0;
			return **result == 0 ? 1 : 0;
		});
	}

	// The token each Graph request since `from` carried, by its path.
	QStringList tokensAsked(qsizetype from = 0) const
	{
		QStringList asked;
		const QList<FacebookSeenRequest> all = fake.requests();
		for (qsizetype i = from; i < all.size(); ++i) {
			const FacebookSeenRequest &request = all[i];
			if (request.route == route::picture)
				continue;
			const QString token = request.query.hasQueryItem("access_token")
						      ? request.query.queryItemValue("access_token", QUrl::FullyDecoded)
						      : request.form.value("access_token");
			asked << request.method + " " + request.path.section('/', 2) + " " + token;
		}
		return asked;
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

	FakeFacebook fake;
	VTOPlatformFacebook *platform = nullptr;
	int dialogs = 0;
};

TEST_F(FacebookPlatformLiveTest, APageLiveStreamsWithItsKeyAndTheEndUsesThePageToken)
{
	ASSERT_TRUE(seed());
	answerAsDialog();
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(dialogs, 1);

	const QList<FacebookSeenRequest> starts = fake.requests(route::liveVideos);
	ASSERT_EQ(starts.size(), 1);
	EXPECT_TRUE(starts.first().path.endsWith("/" + k_page_id + "/live_videos"));
	EXPECT_EQ(starts.first().query.queryItemValue("access_token", QUrl::FullyDecoded) +
			  starts.first().form.value("access_token"),
		  k_page_token);
	ASSERT_EQ(fake.liveVideos().size(), 1);
	const vto::services::FacebookLiveVideo live = fake.liveVideos().first();
	// The fake's address "rtmps://live-api-s.facebook.com:443/rtmp/<key>".
	const QString key = "FB-" + live.id + "-0-AbzKey" + live.videoId;
	EXPECT_EQ(QString::fromStdString(platform->streamServer), "rtmps://live-api-s.facebook.com:443/rtmp");
	EXPECT_EQ(QString::fromStdString(platform->streamKey), key);

	const QList<vto::backend::ReceivedRequest> backendStarts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(backendStarts.size(), 1) << why();
	const QJsonObject body = backendStarts.first().json;
	EXPECT_EQ(body.value("title").toString(), "Harbor at night");
	const QJsonObject item = body.value("livePlatform").toObject();
	EXPECT_EQ(item.value("platform").toString(), "FACEBOOK");
	EXPECT_EQ(item.value("streamKey").toString(), key);
	EXPECT_EQ(item.value("target").toString(), "PAGE");
	EXPECT_EQ(item.value("accessToken").toString(), k_page_token);
	EXPECT_EQ(item.value("broadcastId").toString(), live.id);
	EXPECT_FALSE(item.value("isPrivate").toBool());
	EXPECT_EQ(store->getChannelInfo(k_fb_live_uuid).value(g_shareUrl).toString(),
		  fake.shareLinkFor(k_page_id, live.videoId));

	ASSERT_TRUE(streamsToTheIngest(key));

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	const QList<FacebookSeenRequest> ends = endRequests();
	ASSERT_EQ(ends.size(), 1) << why();
	EXPECT_TRUE(ends.first().path.endsWith("/" + live.id)) << ends.first().path.toStdString();
	EXPECT_EQ(ends.first().query.queryItemValue("end_live_video"), "true");
	EXPECT_EQ(ends.first().query.queryItemValue("access_token", QUrl::FullyDecoded), k_page_token);
	EXPECT_EQ(fake.liveVideos().first().status, "VOD");
	// The channel shows the user again once the live is over.
	EXPECT_EQ(store->getChannelInfo(k_fb_live_uuid).value(g_catogry).toString(), "facebook.privacy.type.all");
	EXPECT_TRUE(store->getChannelInfo(k_fb_live_uuid).value(g_shareUrl).toString().isEmpty());
	EXPECT_TRUE(platform->getLivingInfoRef().liveId.isEmpty());

	EXPECT_TRUE(recordedH264(QSize(kCx, kCy)));
}

// Two Facebook channels of two accounts, each live on a page of its own:
// whichever goes live asks, streams, reads back and ends with its own
// account's tokens, and refreshing one leaves the other's record alone.
TEST_F(FacebookPlatformLiveTest, EachOfTwoFacebookChannelsGoesLiveAndEndsOnItsOwnAccount)
{
	FacebookUser second;
	second.id = QStringLiteral("10229988776655");
	second.name = QStringLiteral("Jun Seo");
	second.shortToken = QStringLiteral("EAAshort-second-2b8c");
	second.longToken = QStringLiteral("EAAlong-second-6d4e");
	const FacebookPageInfo secondPage{"88802", "Jun Draws", "EAApage-two-8h1x"};
	second.pages = {{secondPage.pageId, secondPage.pageName, secondPage.pageAccessToken}};
	fake.addUser(second);
	const FacebookPageInfo firstPage{k_page_id, "Mina Plays", k_page_token};
	constexpr const char *k_second_uuid = "{facebook-second}";
	VTOPlatformFacebook *other = nullptr;
	ASSERT_TRUE(seed());
	ASSERT_TRUE(seed(k_second_uuid, second.longToken, other));
	ASSERT_NE(platform, other);
	ASSERT_EQ(api->getPlatformFacebook(), platform);
	answerAsDialogOnEachPage({{k_fb_live_uuid, firstPage}, {k_second_uuid, secondPage}});

	// The second alone.
	api->onInactive(k_fb_live_uuid);
	ASSERT_TRUE(driver->goLive()) << why();
	ASSERT_EQ(fake.liveVideos().size(), 1);
	const vto::services::FacebookLiveVideo secondLive = fake.liveVideos().first();
	EXPECT_EQ(secondLive.targetId, secondPage.pageId);
	EXPECT_EQ(secondLive.title, "On Jun Draws");
	const QString secondKey = "FB-" + secondLive.id + "-0-AbzKey" + secondLive.videoId;
	EXPECT_EQ(QString::fromStdString(other->streamKey), secondKey);
	EXPECT_EQ(platform->streamKey, "");
	ASSERT_TRUE(publishes(secondKey));
	EXPECT_EQ(store->getChannelInfo(k_second_uuid).value(g_nickName).toString(), secondPage.pageName);
	EXPECT_EQ(store->getChannelInfo(k_fb_live_uuid).value(g_nickName).toString(), "Mina Park");
	const qsizetype beforeEnd = fake.requests().size();
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(tokensAsked(beforeEnd), QStringList{"POST " + secondLive.id + " " + secondPage.pageAccessToken});
	EXPECT_EQ(fake.liveVideos().first().status, "VOD");
	// Every request of that live was the second account's.
	EXPECT_EQ(tokensAsked(), (QStringList{"POST 88802/live_videos " + secondPage.pageAccessToken,
					      "GET 88802 " + secondPage.pageAccessToken,
					      "POST " + secondLive.id + " " + secondPage.pageAccessToken}))
		<< why();

	// Refreshing the second reads its own account into its own record.
	const qsizetype beforeRefresh = fake.requests().size();
	auto refreshed = std::make_shared<std::optional<int>>();
	other->getUserInfo([refreshed](const VTOErrorHandler::RetData &data) { *refreshed = data.veltoCode; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return refreshed->has_value(); }, 10s));
	EXPECT_EQ(**refreshed, 0);
	EXPECT_EQ(tokensAsked(beforeRefresh), QStringList{"GET me " + second.longToken});
	EXPECT_EQ(other->getChannelInfoRef().value(g_nickName).toString(), second.name);
	EXPECT_EQ(platform->getChannelInfoRef().value(g_nickName).toString(), "Mina Park");

	// Then the first alone, on its own page and key.
	ingest->clearPublished();
	api->onInactive(k_second_uuid);
	api->onActive(k_fb_live_uuid);
	const qsizetype beforeFirst = fake.requests().size();
	ASSERT_TRUE(driver->goLive()) << why();
	ASSERT_EQ(fake.liveVideos().size(), 2);
	const vto::services::FacebookLiveVideo firstLive = fake.liveVideos().last();
	EXPECT_EQ(firstLive.targetId, k_page_id);
	const QString firstKey = "FB-" + firstLive.id + "-0-AbzKey" + firstLive.videoId;
	ASSERT_TRUE(publishes(firstKey));
	EXPECT_EQ(ingest->published(), QStringList{firstKey});
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(tokensAsked(beforeFirst),
		  (QStringList{"POST 77701/live_videos " + k_page_token, "GET 77701 " + k_page_token,
			       "POST " + firstLive.id + " " + k_page_token}));
	EXPECT_EQ(fake.liveVideos().last().status, "VOD");
	EXPECT_EQ(fake.liveVideos().first().status, "VOD");
	EXPECT_TRUE(alerts.isEmpty()) << why();
}

TEST_F(FacebookPlatformLiveTest, WithoutALiveVideoIdTheEndSendsNothingAndTheChainEnds)
{
	ASSERT_TRUE(seed());
	scriptStart(k_live_id);
	// The live goes on although the platform holds no live video id.
	answerAsDialog([this] { platform->getLivingInfoRef().liveId.clear(); });
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_TRUE(endRequests().isEmpty());
	// Nothing but the start went to the Graph API as a POST, seen or not by the fake.
	const QString graphPost = "POST " + fake.graphBaseUrl();
	QStringList posts;
	for (const vto::test::Record &record : vto::test::journalRecords()) {
		const QString message = QString::fromStdString(record.value("message", ""));
		if (message.startsWith(graphPost) && !message.contains("/live_videos"))
			posts << message;
	}
	EXPECT_TRUE(posts.isEmpty()) << posts.join("\n").toStdString();
}

class FacebookSignInTest : public FacebookPlatformLiveTest {
protected:
	bool withPages() const override { return true; }
	// The live-end summary shows over the studio's frame.
	bool withMainFrame() const override { return true; }

	// Add channel -> Facebook, as the add-channel window runs it, on a
	// first sign-in's answer (the short-lived token); the browser window is
	// closed once the dialog was asked for when closeWindow.
	bool addFacebookChannel(FacebookOAuthScript script = {}, bool closeWindow = false)
	{
		if (!load_facebook_login())
			return false;
		script.shortLived = true;
		fake.setOAuthScript(script);
		const qsizetype asked = fake.requests(route::dialog).size();
		QTimer closer;
		QObject::connect(&closer, &QTimer::timeout, [&] {
			if (fake.requests(route::dialog).size() > asked)
				closeOpenDialogs();
		});
		if (closeWindow)
			closer.start(50);
		return addChannel(QStringLiteral("Facebook"), SignInWindow::Browser);
	}

	QList<QVariantMap> facebookChannels() const { return channelsOf(QStringLiteral("Facebook")); }
};

TEST_F(FacebookSignInTest, AddingFacebookSignsInOnItsDialogAndTheNewChannelGoesLiveAndEndsNamed)
{
	ASSERT_TRUE(addFacebookChannel()) << why();

	// Facebook's dialog, asked for a token with a state of this sign-in.
	const QList<FacebookSeenRequest> dialogs = fake.requests(route::dialog);
	ASSERT_EQ(dialogs.size(), 1) << why();
	EXPECT_EQ(dialogs.first().query.queryItemValue("client_id"), vto::services::FacebookApp().clientId);
	EXPECT_EQ(dialogs.first().query.queryItemValue("response_type"), "token");
	EXPECT_EQ(dialogs.first().query.queryItemValue("redirect_uri", QUrl::FullyDecoded), fake.redirectUrl());
	const QString state = dialogs.first().query.queryItemValue("state", QUrl::FullyDecoded);
	EXPECT_GE(state.size(), 16);

	// The new channel: the account's name and picture, on the long-lived token.
	const QString uuid = waitForAddedChannel(QStringLiteral("Facebook"));
	ASSERT_FALSE(uuid.isEmpty()) << why();
	const FacebookUser user = fake.user();
	const QList<FacebookSeenRequest> exchanges = fake.requests(route::exchange);
	ASSERT_EQ(exchanges.size(), 1) << why();
	EXPECT_EQ(exchanges.first().form.value("fb_exchange_token"), user.shortToken);
	EXPECT_EQ(exchanges.first().status, 200);
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_displayLine1).toString(), user.name);
	EXPECT_EQ(record.value("access_token").toString(), user.longToken);
	const QImage picture(record.value(g_userIconCachePath).toString());
	EXPECT_FALSE(picture.isNull()) << record.value(g_userIconCachePath).toString().toStdString();
	EXPECT_TRUE(alerts.isEmpty()) << why();

	// Going live on it, on its page, and the summary at its end names it.
	frame->show();
	platform = qobject_cast<VTOPlatformFacebook *>(selectForLive(uuid));
	ASSERT_TRUE(platform);
	answerAsDialog();
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	ASSERT_EQ(fake.liveVideos().size(), 1) << why();
	const vto::services::FacebookLiveVideo live = fake.liveVideos().first();
	const QString key = "FB-" + live.id + "-0-AbzKey" + live.videoId;
	ASSERT_TRUE(streamsToTheIngest(key));
	QStringList summary;
	ASSERT_TRUE(endLiveReadingSummary(QStringLiteral("Mina Plays"), summary));
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(summary.first(), QString::number(VTOLiveEndDialog::Live));
	EXPECT_TRUE(summary.contains("Mina Plays") || summary.contains(user.name)) << summary.join(" | ").toStdString();
	EXPECT_EQ(fake.liveVideos().first().status, "VOD");
	EXPECT_TRUE(recordedH264(QSize(kCx, kCy)));
	EXPECT_TRUE(alerts.isEmpty()) << why();
	EXPECT_TRUE(noSecretLogged({{"state", state.toStdString()},
				    {"short-lived token", user.shortToken.toStdString()},
				    {"long-lived token", user.longToken.toStdString()},
				    {"app secret", vto::services::FacebookApp().secret.toStdString()}}));
}

// A refusal, an answer of another sign-in, a closed window and a failing
// token exchange each leave no channel, and the user reads which service and why.
TEST_F(FacebookSignInTest, ARefusedForgedClosedOrFailedSignInAddsNoChannelAndSaysWhy)
{
	struct Case {
		const char *name;
		QString error;
		QString state;
		bool closeWindow;
		int exchangeStatus;
		const char *said;
	};
	const Case cases[] = {
		{"refused", "access_denied", {}, false, 0, "You did not allow VeltoCast to use your Facebook account"},
		{"wrong state",
		 {},
		 "c3RhdGUtb2YtYW5vdGhlcg",
		 false,
		 0,
		 "Facebook sign-in did not belong to this sign-in"},
		{"window closed", {}, {}, true, 0, "The Facebook sign-in window was closed"},
		{"token exchange 500",
		 {},
		 {},
		 false,
		 500,
		 "Facebook could not complete the sign-in (its server answered 500)"},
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
		FacebookOAuthScript script;
		script.error = c.error;
		script.state = c.state;
		script.redirects = !c.closeWindow;
		if (c.exchangeStatus)
			fake.fail(route::exchange, {c.exchangeStatus, R"({"error":{"message":"scripted","code":2}})"});
		ASSERT_TRUE(addFacebookChannel(script, c.closeWindow)) << why();
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s)) << why();
		vto::test::drainEvents();
		EXPECT_TRUE(facebookChannels().isEmpty());
		ASSERT_EQ(alerts.size(), 1) << why();
		EXPECT_TRUE(alerts.first().contains(c.said)) << alerts.first().toStdString();
		EXPECT_TRUE(alerts.first().contains(QLatin1String("no channel was added"), Qt::CaseInsensitive))
			<< alerts.first().toStdString();
	}
	EXPECT_EQ(fake.requests(route::exchange).size(), 1) << "only the consent's token was exchanged";
}

} // namespace
} // namespace outputs_test
