// Going live on AfreecaTV for real: the main window, the channel store and
// the platform core on the engine, the local back end, the fake AfreecaTV
// and its nginx ingest. The dialog's OK reads the key from the main page,
// the back end's start carries the platform's item, and the stream reaches
// the ingest the dashboard names under the user id and the key. Adding the
// channel signs in on the fake's login page in the modal browser.

#include "config-paths.hpp"
#include "fake-afreecatv.h"
#include "ingest.h"
#include "journal-records.hpp"
#include "obs-app.hpp"
#include "outputs-fixture.hpp"
#include "panel-cookies.hpp"
#include "platform-driver.h"
#include "shipped-texts.hpp"
#include "studio-web-app.hpp"
#include "webview-test-support.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/afreecatv/VTOPlatformAfreecaTV.h"
#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <velto-backend/backend.h>

#include <harness/ffprobe.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebview/browser-panel.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::AfreecaChannel;
using vto::services::AfreecaSignIn;
using vto::services::FakeAfreecaTV;
using vto::services::Ingest;
using vto::services::PlatformTestDriver;
using Ints = std::vector<int>;
namespace route = vto::services::afreeca_route;

namespace outputs_test {
namespace {

constexpr const char *k_aftv_live_uuid = "{afreecatv-live}";

const vto::test::ShippedTexts *g_aftv_texts = nullptr;

// The texts a user reads, as the locale file ships them.
const char *aftv_shipped_text(const char *key)
{
	static std::map<std::string, QByteArray> kept;
	if (!g_aftv_texts || !g_aftv_texts->texts.contains(QLatin1String(key)))
		return nullptr;
	QByteArray &text = kept[key];
	text = g_aftv_texts->texts.value(QLatin1String(key)).toUtf8();
	return text.constData();
}

// Before the test main takes the environment the cases start from: the page
// engine reads it as its first page starts.
[[maybe_unused]] const bool g_aftv_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

class AfreecaLiveTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		// The sign-in's page engine needs the studio's application object.
		services_test::studioWebApp();
		vto_set_config_path(get_config_path);
		ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast"));
		ASSERT_TRUE(App()->InitGlobalConfig());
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
		vto_set_main_view(nullptr);
		if (panelSet)
			release_browser_panel();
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

	// Add channel -> AfreecaTV, as the add-channel window runs it; true once
	// the sign-in has answered (the window closed by the bound otherwise).
	bool addAfreecaChannel()
	{
		vto_set_main_view(window.get());
		if (!browser_panel) {
			set_browser_panel(vto_create_qcef());
			panelSet = true;
		}
		if (!store->getHandler(QStringLiteral("afreecaTV")))
			store->registerPlatformHandlers();
		const QSharedPointer<ChannelDataBaseHandler> handler = store->getHandler(QStringLiteral("afreecaTV"));
		if (!handler)
			return false;
		int finished = 0;
		const QMetaObject::Connection done = QObject::connect(
			handler.data(), &ChannelDataBaseHandler::loginFinished, [&finished] { ++finished; });
		QTimer bound;
		bound.setSingleShot(true);
		QObject::connect(&bound, &QTimer::timeout, [] {
			for (QWidget *widget : QApplication::topLevelWidgets())
				if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
					dialog->reject();
		});
		bound.start(40000);
		runCMD(QStringLiteral("afreecaTV"));
		const bool answered = vto::test::waitUntil([&] { return finished > 0; }, 45s);
		QObject::disconnect(done);
		return answered && bound.isActive();
	}

	QList<QVariantMap> afreecaChannels() const
	{
		return store->getAllChannelInfoByPlatform(QStringLiteral("afreecaTV"), ChannelType);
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
	bool panelSet = false;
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

TEST_F(AfreecaLiveTest, AddingAfreecaTVSignsInOnItsLoginPageAndTheNewChannelGoesLiveOnThatAccount)
{
	afreeca.setSignIn(channel.userId, AfreecaSignIn::SignsIn);
	ASSERT_TRUE(addAfreecaChannel()) << why();

	// The service's login page, asked to come back to the configured page
	// with this sign-in's state.
	const QList<vto::services::AfreecaSeenRequest> pages = afreeca.requests(route::login);
	ASSERT_EQ(pages.size(), 2) << why();
	EXPECT_EQ(pages[0].method, "GET");
	EXPECT_EQ(pages[0].query.queryItemValue("szFrom"), "full");
	const QUrl back(pages[0].query.queryItemValue("request_uri", QUrl::FullyDecoded));
	EXPECT_EQ(back.adjusted(QUrl::RemoveQuery).toString(), afreeca.baseUrl() + "/home");
	EXPECT_GE(QUrlQuery(back).queryItemValue("state").size(), 16);
	EXPECT_EQ(pages[1].method, "POST");
	EXPECT_EQ(pages[1].form.value("szUserID"), channel.userId);
	// The account was asked with the cookies the login set.
	const QList<vto::services::AfreecaSeenRequest> accounts = afreeca.requests(route::userInfo);
	ASSERT_FALSE(accounts.isEmpty()) << why();
	EXPECT_EQ(accounts.first().userId, channel.userId);

	// The new channel: the account's name and picture.
	QString uuid;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QList<QVariantMap> channels = afreecaChannels();
			if (channels.size() != 1 || channels.first().value(g_userIconCachePath).toString().isEmpty())
				return false;
			uuid = channels.first().value(g_channelUUID).toString();
			return true;
		},
		20s))
		<< why();
	QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_subChannelId).toString(), channel.userId);
	EXPECT_EQ(record.value(g_displayLine1).toString(), channel.nickname);
	const QImage picture(record.value(g_userIconCachePath).toString());
	ASSERT_FALSE(picture.isNull());
	EXPECT_EQ(picture.size(), QSize(1, 1));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	// Going live on it: the key of that account's main page, to the ingest.
	store->setChannelUserStatus(uuid, Enabled, true);
	store->setChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	api->onActive(uuid);
	ASSERT_TRUE(api->getExistedPlatformById(uuid));
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	const QString key = channel.userId + "-" + channel.streamKey;
	const QString recording = ingest->server().recordingPath(key, "live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return ingest->published().contains(key); }, 20s))
		<< ingest->published().join(",").toStdString() << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
		<< QFileInfo(recording).size();
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	const std::optional<vto::test::ProbeResult> probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe) << recording.toStdString();
	ASSERT_TRUE(probe->firstOf("video"));
	EXPECT_EQ(probe->firstOf("video")->codec, "h264");
	EXPECT_TRUE(alerts.isEmpty()) << why();
	const std::vector<std::string> found = vto::test::secretsInJournals({{"cookie", "live-ticket"}}, logs);
	EXPECT_TRUE(found.empty()) << found.front();
}

// A login given up, a return of another sign-in and an account address
// failing each leave no channel, and the user reads why.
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
		{"account address 500", AfreecaSignIn::SignsIn, 500, "its server answered 500"},
	};
	const vto::test::ShippedTexts texts;
	g_aftv_texts = &texts;
	vto_set_translate_cb(aftv_shipped_text);
	vto::test::atCaseEnd([] {
		vto_set_translate_cb(nullptr);
		g_aftv_texts = nullptr;
	});
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		afreeca.setSignIn(channel.userId, c.behaviour);
		if (c.accountStatus)
			afreeca.fail(route::userInfo, {c.accountStatus});
		ASSERT_TRUE(addAfreecaChannel()) << why();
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
