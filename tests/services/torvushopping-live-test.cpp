// Going live on the shopping service for real: the main window, the channel
// store and the platform core on the engine, the local back end, the fake
// service and the nginx ingest. The live-information dialog, pressed as a
// user would, creates the living, reads its share link back and splits its publish address into the
// ingest's server and key; the stream reaches the ingest; the status poll
// (at a shorter interval) copies the service's edits; a living the service
// closes stops the stream with its alert; the end sends the stop. Adding
// the channel runs the shopping-live login module, loaded from the run
// folder, on the fake's account login page in the modal browser.

#include "fake-torvushopping-live.h"
#include "journal-records.hpp"
#include "service-live-fixture.hpp"
#include "torvushopping-terms-config.hpp"
#include "webview-test-support.h"

#include "VTOPlatformApi/VTOServerStreamHandler.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVE.h"
#include "main/config-files.hpp"
#include "main/service-cookies.hpp"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/login-info.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs-module.h>

#include <util/util.hpp>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeShoppingLive;
using vto::services::PlatformTestDriver;
using vto::services::ShoppingSignIn;
using Platform = VTOPlatformTorvuShoppingLIVE;

namespace outputs_test {
namespace {

using Ints = std::vector<int>;

constexpr const char *k_shop_uuid = "{shopping-live}";
constexpr const char *k_shop_token = "token-of-the-live-shop-5d2";

// Before the test main takes the environment the cases start from: the page
// engine reads it as its first page starts.
[[maybe_unused]] const bool g_shop_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

// The login module as the studio loads it; it stays loaded for the process.
bool load_shopping_login()
{
	static const bool loaded = [] {
		const std::string run = vto::test::runDir().toStdString();
		obs_module_t *module = nullptr;
		if (obs_open_module(&module, (run + "/velto-plugins/64bit/torvu-shopping-live-login.so").c_str(),
				    (run + "/data/velto-plugins/torvu-shopping-live-login").c_str()) != MODULE_SUCCESS)
			return false;
		return obs_init_module(module);
	}();
	return loaded;
}

class ShoppingLiveTest : public ServiceLiveTest {
protected:
	// The service streams portrait video.
	uint32_t baseCx() const override { return 720; }
	uint32_t baseCy() const override { return 1280; }
	// The cases that add the channel themselves start without one.
	virtual bool seedsChannel() const { return true; }

	bool withPages() const override { return true; }

	void startServices() override
	{
		fake = std::make_unique<FakeShoppingLive>();
		ASSERT_TRUE(fake->start());
		fake->setPublishBase(ingest->url("live"));
	}

	// The shopping service is the fake, the back end the local one.
	void writeSettings() override
	{
		addSettings("[torvushopping]\nhost=" + fake->baseUrl().toUtf8() +
			    "\nrouting_key=routing-live\ntorvu_login_url=" + fake->loginPageUrl().toUtf8() + "\n");
	}

	QJsonObject signedInUser() const override
	{
		return QJsonObject{{"QUIB_SES", "QUIB_SES=ses-live-shop"}, {"QUIB_CHK", "QUIB_CHK=chk-live-shop"}};
	}

	void prepareWindow() override
	{
		ASSERT_TRUE(open_private_config_file(cookies, "VeltoCast/Cache/cookies.ini"));
		set_login_cookie_cache(cookies);
		const QByteArray shoppingPath = (vto::test::makeTempDir("shopping") + "/torvu_shopping.ini").toUtf8();
		ASSERT_EQ(shoppingConfig.Open(shoppingPath.constData(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
		shopping_test::settle_shopping_checks(shoppingConfig);
		Platform::setShoppingConfigForTesting(shoppingConfig);
		// A resolution and frame rate the service's policy allows.
		set("Video", "FPSType", int64_t(0));
		set("Video", "FPSCommon", "30");
	}

	int onAlert(const vto::alerts::AlertRequest &request) override
	{
		codes << request.properties.value(QStringLiteral("errorCode")).toInt();
		return ServiceLiveTest::onAlert(request);
	}

	void installSeams() override { Platform::setStatusPollIntervalMs(150); }

	void removeSeams() override
	{
		presser.stop();
		Platform::setStatusPollIntervalMs(0);
	}

	void stopServices() override
	{
		if (fake)
			fake->stop();
		Platform::setShoppingConfigForTesting(nullptr);
		set_login_cookie_cache(nullptr);
	}

	void SetUp() override
	{
		ServiceLiveTest::SetUp();
		if (HasFatalFailure())
			return;
		// The presser below answers the dialog; the driver's own answer (OK)
		// would race it and, when first, turn a rehearsal into a live.
		driver->answerDialogs(PlatformTestDriver::Press::Nothing);
		thumbnail = vto::test::makeTempDir("thumbnail") + "/cover.png";
		ASSERT_TRUE(vto::test::writeFile(thumbnail, vto::services::shopping_png()));
		// The live-information dialog is answered as a user would: its button, once it may be pressed.
		presser.setInterval(20);
		QObject::connect(&presser, &QTimer::timeout, [this] {
			auto *open = qobject_cast<VTOLiveInfoTorvuShoppingLIVE *>(QApplication::activeModalWidget());
			if (!open || open == pressed.data() || open->isLoading())
				return;
			auto *button = open->findChild<QPushButton *>(pressButton);
			if (!button || !button->isEnabled())
				return;
			pressed = open;
			button->click();
		});
		presser.start();
		if (seedsChannel()) {
			platform = seed();
			ASSERT_TRUE(platform);
			// The user the living is created for.
			bool refreshed = false;
			platform->getUserInfo(
				QStringLiteral("Torvu Shopping LIVE"), store->getChannelInfo(k_shop_uuid),
				[&refreshed](const QList<QVariantMap> &) { refreshed = true; }, false);
			ASSERT_TRUE(vto::test::waitUntil([&] { return refreshed; }, 10s));
			ASSERT_EQ(platform->userInfo().broadcasterId, QStringLiteral("bc-7"));
		}
		QString refused;
		ASSERT_TRUE(VTOServerStreamHandler::instance()->checkResolutionAndFps(refused))
			<< refused.toStdString() << " "
			<< VTOServerStreamHandler::instance()->getOutputResolution(false).toStdString() << "@"
			<< VTOServerStreamHandler::instance()->getOutputFps().toStdString();
	}

	Platform *seed()
	{
		return qobject_cast<Platform *>(seedChannel(channelRecord(
			k_shop_uuid, QStringLiteral("Torvu Shopping LIVE"),
			{{g_nickName, QStringLiteral("Mina Shop")}, {QStringLiteral("access_token"), k_shop_token}})));
	}

	Platform::PrepareLiveInfo newBroadcast() const
	{
		Platform::PrepareLiveInfo prepared;
		prepared.title = QStringLiteral("Spring live");
		prepared.thumbnailPath = thumbnail;
		prepared.externalExposeAgreementStatus = QStringLiteral("AGREED");
		prepared.releaseLevel = QStringLiteral("REAL");
		prepared.standByImage = QStringLiteral("https://img.example/stand-by.png");
		prepared.description = QStringLiteral("Fresh goods");
		prepared.liveType = 1;
		Platform::ProductInfo product;
		product.key = QStringLiteral("prod-11");
		product.represent = true;
		product.attachmentType = QStringLiteral("MAIN");
		prepared.shoppingProducts = {product};
		return prepared;
	}

	QString record(const QString &key) const { return store->getChannelInfo(k_shop_uuid).value(key).toString(); }

	// Add channel -> the shopping live, as the add-channel window runs it,
	// the choice dialog answered with the account button the first time and
	// closed after that; true once the sign-in has answered.
	bool addShoppingChannel(const std::function<bool()> &closeWhen = {})
	{
		if (!load_shopping_login())
			return false;
		choices = 0;
		QTimer chooser;
		QPointer<QWidget> answered;
		chooser.setInterval(20);
		QObject::connect(&chooser, &QTimer::timeout, [&] {
			auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
			if (!dialog || dialog == answered || !dialog->inherits("VTOLoginDlg") || !dialog->isVisible())
				return;
			answered = dialog;
			if (++choices > 1) {
				dialog->reject();
				return;
			}
			if (auto *button = dialog->findChild<QPushButton *>(QStringLiteral("torvuLoginButton")))
				button->click();
		});
		chooser.start();
		return addChannel(QStringLiteral("Torvu Shopping LIVE"), SignInWindow::Browser, closeWhen);
	}

	QList<QVariantMap> shoppingChannels() const { return channelsOf(QStringLiteral("Torvu Shopping LIVE")); }

	int choices = 0;
	QString thumbnail;
	QTimer presser;
	QPointer<QDialog> pressed;
	QString pressButton = QStringLiteral("okButton");
	QList<int> codes;
	std::unique_ptr<FakeShoppingLive> fake;
	ConfigFile cookies;
	ConfigFile shoppingConfig;
	Platform *platform = nullptr;
};

TEST_F(ShoppingLiveTest, ANewBroadcastStreamsToItsPublishAddressFollowsTheServiceAndStopsAtTheEnd)
{
	platform->setPrepareLiveInfo(newBroadcast());
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));

	const auto creates = fake->seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts"));
	ASSERT_EQ(creates.size(), 1) << why();
	const QJsonObject body = creates.first().json;
	EXPECT_EQ(body.value("title").toString(), QStringLiteral("Spring live"));
	EXPECT_EQ(body.value("broadcasterId").toString(), QStringLiteral("bc-7"));
	EXPECT_EQ(body.value("serviceId").toString(), QStringLiteral("SELECTIVE"));
	EXPECT_EQ(body.value("releaseLevel").toString(), QStringLiteral("REAL"));
	EXPECT_EQ(body.value("shoppingProducts").toArray().first().toObject().value("key").toString(),
		  QStringLiteral("prod-11"));
	EXPECT_FALSE(body.value("shoppingProducts").toArray().first().toObject().contains("introducing"));

	const QString id = platform->livingInfo().id;
	ASSERT_FALSE(id.isEmpty());
	const QString key = QStringLiteral("key-") + id;
	EXPECT_EQ(QString::fromStdString(platform->streamServer), ingest->url("live"));
	EXPECT_EQ(QString::fromStdString(platform->streamKey), key);
	// The share link is read back from the living.
	EXPECT_EQ(platform->getShareUrl(), QStringLiteral("https://shop.example/lives/") + id);
	EXPECT_EQ(record(g_shareUrl), platform->getShareUrl());
	EXPECT_EQ(record(g_viewers), QStringLiteral("0"));
	EXPECT_EQ(record(g_likes), QStringLiteral("0"));

	const QList<vto::backend::ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
	ASSERT_EQ(starts.size(), 1) << why();
	const QJsonObject item = starts.first().json.value("livePlatform").toObject();
	EXPECT_EQ(item.value("deviceId").toString(), QStringLiteral("VeltoCast"));
	EXPECT_EQ(item.value("liveId").toString(), id);
	EXPECT_FALSE(item.value("isRehearsal").toBool());

	ASSERT_TRUE(streamsToTheIngest(key));

	// An edit on the service's side reaches the prepared broadcast.
	fake->editLiving(id, {{"title", "Edited on the service"}, {"description", "New summary"}});
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return platform->prepareLiveInfo().title == QStringLiteral("Edited on the service"); }, 10s));
	EXPECT_EQ(platform->prepareLiveInfo().description, QStringLiteral("New summary"));
	EXPECT_TRUE(platform->isPollRunning());

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(fake->seenOf(QStringLiteral("PATCH"), QStringLiteral("/v1/broadcasts/") + id + "/end/1").size(), 1);
	EXPECT_FALSE(platform->isPollRunning());
	// A broadcast that went live forgets itself.
	EXPECT_TRUE(platform->livingInfo().id.isEmpty());
	EXPECT_TRUE(record(g_shareUrl).isEmpty());

	EXPECT_TRUE(recordedH264());
	// Going live ends with the copyright warning, and nothing else.
	EXPECT_EQ(alerts, QStringList{"torvushopping.copyright.alert.title"}) << why();
	EXPECT_TRUE(noSecretLogged({{"channel token", k_shop_token}, {"rotated token", "rotated-token-71"}}));
}

TEST_F(ShoppingLiveTest, ARehearsalOfARealScheduleRunsAsATestLivingAndGivesTheSchedulesLinkBack)
{
	// Starting tomorrow, as the service's UTC+9 clock reads it.
	const QString start =
		QDateTime::currentDateTime().addDays(1).toTimeZone(QTimeZone(9 * 3600)).toString("yyyy-MM-ddTHH:mm:ss");
	QJsonObject schedule{{"id", 7001},
			     {"title", "Planned sale"},
			     {"description", "Planned goods"},
			     {"presetting", true},
			     {"releaseLevel", "REAL"},
			     {"broadcastType", "PLANNING"},
			     {"expectedStartDate", start},
			     {"sendNotification", true},
			     {"standByImage", fake->addImage("planned.png", vto::services::shopping_png())},
			     {"broadcastEndUrl", "https://shop.example/schedules/7001"}};
	fake->setSchedules({schedule});
	Platform::PrepareLiveInfo prepared = newBroadcast();
	prepared.isNowLiving = false;
	prepared.scheduleId = QStringLiteral("7001");
	prepared.shareUrl = QStringLiteral("https://shop.example/schedules/7001");
	platform->setPrepareLiveInfo(prepared);
	// The dialog's Rehearsal makes it a rehearsal.
	pressButton = QStringLiteral("rehearsalButton");
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(platform->prepareLiveInfo().liveType, 2);
	EXPECT_TRUE(driver->pressed().empty());

	// Not the schedule's own living: a test living of its own.
	EXPECT_TRUE(fake->seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts/7001/onair")).isEmpty());
	const auto creates = fake->seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts"));
	ASSERT_EQ(creates.size(), 1) << why();
	EXPECT_EQ(creates.first().json.value("releaseLevel").toString(), QStringLiteral("TEST"));
	const QString id = platform->livingInfo().id;
	const QVariantMap live = store->getChannelInfo(k_shop_uuid);
	EXPECT_FALSE(live.contains(g_viewers));
	EXPECT_FALSE(live.contains(g_likes));
	const QString key = QStringLiteral("key-") + id;
	ASSERT_TRUE(publishes(key));

	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(fake->seenOf(QStringLiteral("PATCH"), QStringLiteral("/v1/broadcasts/") + id + "/end/0").size(), 1);
	EXPECT_TRUE(fake->seenOf(QStringLiteral("PATCH"), QStringLiteral("/v1/broadcasts/") + id + "/end/1").isEmpty());
	EXPECT_EQ(platform->getShareUrl(), QStringLiteral("https://shop.example/schedules/7001"));
	EXPECT_EQ(record(g_shareUrl), QStringLiteral("https://shop.example/schedules/7001"));
	EXPECT_EQ(platform->prepareLiveInfo().scheduleId, QStringLiteral("7001"));
}

TEST_F(ShoppingLiveTest, ALivingTheServiceClosesStopsTheStreamWithItsAlert)
{
	platform->setPrepareLiveInfo(newBroadcast());
	ASSERT_TRUE(driver->goLive()) << why();
	const QString id = platform->livingInfo().id;
	const QString key = QStringLiteral("key-") + id;
	ASSERT_TRUE(publishes(key));
	driver->takeStatuses();

	fake->editLiving(id, {{"displayType", "CLOSE"}});
	ASSERT_TRUE(vto::test::waitUntil([&] { return codes.contains(30026); }, 10s)) << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 30s)) << why();
	EXPECT_FALSE(platform->isPollRunning());
	// The output reports its stop after the live status is back.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->StreamingActive(); }, 20s)) << why();
	EXPECT_EQ(codes.count(30026), 1);
}

TEST_F(ShoppingLiveTest, ALivingCreatedForAStartTheBackEndRefusesIsStopped)
{
	backend.script(QStringLiteral("/live/direct/v2/start"),
		       {vto::backend::ScriptedReply{500, R"({"code":50001,"message":"start refused"})"}});
	platform->setPrepareLiveInfo(newBroadcast());
	EXPECT_FALSE(driver->goLive(20s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 20s));
	const QStringList ids = fake->livingIds();
	ASSERT_EQ(ids.size(), 1);
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return fake->seenOf(QStringLiteral("PATCH"),
					    QStringLiteral("/v1/broadcasts/") + ids.first() + "/end/1")
				       .size() == 1;
		},
		10s))
		<< why();
	EXPECT_FALSE(platform->isLivingCreated());
	EXPECT_FALSE(platform->isPollRunning());
	// The refusal's alert comes queued: it must reach this case's handler,
	// not a real dialog after the case.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return alerts.size() > alerts.count(QStringLiteral("torvushopping.copyright.alert.title")); },
		10s))
		<< why();
}

class ShoppingSignInTest : public ShoppingLiveTest {
protected:
	bool seedsChannel() const override { return false; }
	// The live-end summary shows over the studio's frame.
	bool withMainFrame() const override { return true; }
};

TEST_F(ShoppingSignInTest, AddingTheShoppingLiveSignsInOnTheAccountPageAndTheNewChannelGoesLiveOnThatAccount)
{
	QJsonObject user{{"broadcasterId", "bc-7"},
			 {"serviceId", "SELECTIVE"},
			 {"nickname", "Mina Shop"},
			 {"broadcastOwnerId", "owner-7"},
			 {"storeAccountNo", "store-70"}};
	user.insert("profileImageUrl", fake->addImage("mina.png", vto::services::shopping_png()));
	fake->setUser(user, QStringLiteral("rotated-token-71"));
	fake->setSignIn(ShoppingSignIn::SignsIn);
	ASSERT_TRUE(addShoppingChannel()) << why();
	EXPECT_EQ(choices, 1);
	// The account page, its form posted.
	EXPECT_FALSE(fake->seenOf("GET", "/login/account").isEmpty()) << why();
	EXPECT_EQ(fake->seenOf("POST", "/login/account").size(), 1) << why();

	// The new channel: the account's name and picture.
	const QString uuid = waitForAddedChannel(QStringLiteral("Torvu Shopping LIVE"));
	ASSERT_FALSE(uuid.isEmpty()) << why();
	const QVariantMap added = store->getChannelInfo(uuid);
	EXPECT_EQ(added.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(added.value(g_nickName).toString(), QStringLiteral("Mina Shop"));
	const QImage picture(added.value(g_userIconCachePath).toString());
	ASSERT_FALSE(picture.isNull());
	EXPECT_EQ(picture.size(), QSize(8, 8));
	// The account was asked with the ID service's login cookies, and its
	// rotated token is the channel's from then on.
	const auto users = fake->seenOf("GET", "/v1/broadcaster");
	ASSERT_FALSE(users.isEmpty());
	const QByteArray sent = users.first().headers.value("cookie");
	const QMap<QString, QString> cookies = fake->loginCookies();
	for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
		EXPECT_TRUE(sent.contains((it.key() + "=" + it.value()).toUtf8())) << sent.toStdString();
	EXPECT_EQ(added.value("access_token").toString(), QStringLiteral("rotated-token-71"));

	// Going live on it, and the summary at its end names it.
	frame->show();
	platform = qobject_cast<Platform *>(selectForLive(uuid));
	ASSERT_TRUE(platform);
	platform->setPrepareLiveInfo(newBroadcast());
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	const auto creates = fake->seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts"));
	ASSERT_EQ(creates.size(), 1) << why();
	EXPECT_EQ(creates.first().json.value("broadcasterId").toString(), QStringLiteral("bc-7"));
	const QString key = QStringLiteral("key-") + platform->livingInfo().id;
	ASSERT_TRUE(streamsToTheIngest(key));
	QStringList summary;
	ASSERT_TRUE(endLiveReadingSummary(QStringLiteral("Mina Shop"), summary));
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(summary.first(), QString::number(VTOLiveEndDialog::Live));
	EXPECT_TRUE(summary.contains(QStringLiteral("Mina Shop"))) << summary.join(" | ").toStdString();
	EXPECT_TRUE(recordedH264());
	EXPECT_EQ(alerts, QStringList{"torvushopping.copyright.alert.title"}) << why();
	EXPECT_TRUE(noSecretLogged({{"login cookie", "aut-of-mina-33"},
				    {"session cookie", "ses-of-mina-31"},
				    {"rotated token", "rotated-token-71"}}));
}

// A sign-in the service refuses, a token handed over by a page that is not
// the service's, a closed window and an account address failing each leave
// no channel, and the user reads why.
TEST_F(ShoppingSignInTest, ARefusedForeignOrFailedSignInAddsNoChannelAndSaysWhy)
{
	struct Case {
		const char *name;
		ShoppingSignIn behaviour;
		int accountStatus;
		int choices;
		const char *said;
	};
	const Case cases[] = {
		{"refused", ShoppingSignIn::SendsNoToken, 0, 2, "sent back no sign-in"},
		{"foreign page", ShoppingSignIn::ForeignPage, 0, 1, "not the service's"},
		// This program installs no texts: the module's own text, the host's key.
		{"window closed", ShoppingSignIn::Waits, 0, 1, "sign-in window was closed"},
		// The sign-in's failed step with its status (this program installs no texts: its key).
		{"account address 500", ShoppingSignIn::SignsIn, 500, 1, "Channels.SignIn.TokenFailed"},
	};
	// The channel strip shows the errors an add left, as it does in the studio.
	QObject strip;
	QObject::connect(
		store, &VTOChannelDataAPI::networkInvalidOcurred, &strip, [this] { store->handleNetworkInvalid(); },
		Qt::QueuedConnection);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		fake->setSignIn(c.behaviour);
		if (c.accountStatus)
			fake->fail("user", {c.accountStatus, QByteArray(), -1});
		const qsizetype pages = fake->seenOf("GET", "/login/account").size();
		ASSERT_TRUE(addShoppingChannel([&] {
			return c.behaviour == ShoppingSignIn::Waits &&
			       fake->seenOf("GET", "/login/account").size() > pages;
		})) << why();
		EXPECT_EQ(choices, c.choices);
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s)) << why();
		vto::test::drainEvents();
		EXPECT_TRUE(shoppingChannels().isEmpty());
		ASSERT_EQ(alerts.size(), 1) << why();
		EXPECT_TRUE(alerts.first().contains(QLatin1String(c.said))) << alerts.first().toStdString();
	}
}

} // namespace
} // namespace outputs_test
