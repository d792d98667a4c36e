// The Twitch platform against the fake Helix API over real HTTP: the stream
// key, the ingest it picks and the category in the channel record; each
// failure's alert and an expired login; what its logs show of the
// broadcaster id; the video lookup at the end of a live and the link the
// next start request sends, going live through the local back end; its
// chat and start parameters.

#include "fake-twitch.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/rtmp/VTOPlatformRtmp.h"
#include "VTOPlatformApi/torvutv/VTOPlatformTorvuTV.h"
#include "VTOPlatformApi/twitch/VTOPlatformTwitch.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <velto-backend/backend.h>

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeTwitch;
using vto::services::TwitchChannel;
using vto::services::TwitchFault;
using vto::services::TwitchRequest;

namespace twitch_platform_test {
namespace {

constexpr const char *k_uuid = "{twitch-platform}";
constexpr const char *k_rtmp_uuid = "{twitch-rtmp-neighbour}";
const TwitchChannel k_channel{"583920174615", "velto_tester", "tw-access-9Qe3xZ", "live_583920174615_Kd83jfQ",
			      "Just Chatting"};
constexpr const char *k_key_route = "GET /helix/streams/key";
constexpr const char *k_channels_route = "GET /helix/channels";
constexpr const char *k_videos_route = "GET /helix/videos";
constexpr const char *k_session = "tw-ses-cookie";
constexpr const char *k_check = "tw-chk-cookie";

// The masked form a log may show: the first and the last character, stars between.
QString masked(const QString &value)
{
	return value.left(1) + QString(value.size() - 2, QLatin1Char('*')) + value.right(1);
}

// The host's texts (the error handler's alerts) as they ship.
const vto::test::ShippedTexts *g_twitch_texts = nullptr;

const char *twitch_shipped_text(const char *key)
{
	static std::map<std::string, QByteArray> kept;
	if (!g_twitch_texts || !g_twitch_texts->texts.contains(QLatin1String(key)))
		return nullptr;
	QByteArray &text = kept[key];
	text = g_twitch_texts->texts.value(QLatin1String(key)).toUtf8();
	return text.constData();
}

QJsonObject ingests_of(const QStringList &templates)
{
	QJsonArray list;
	for (const QString &urlTemplate : templates)
		list.append(
			QJsonObject{{"name", "ingest " + QString::number(list.size())}, {"url_template", urlTemplate}});
	return QJsonObject{{"ingests", list}};
}

// A Twitch channel whose dialog step is the OK of a dialog that saved: the
// stream key request, its answer the step's outcome. Everything else is
// the platform's own.
class TwitchWithoutDialog : public VTOPlatformTwitch {
public:
	explicit TwitchWithoutDialog(QWidget *standIn) { receiverWidget = standIn; }
	void onPrepareLive(bool value) override
	{
		if (!value) {
			prepareLiveCallback(false);
			return;
		}
		requestStreamKey(true, [this](bool ok) { prepareLiveCallback(ok); });
	}
};

struct Outcome {
	std::optional<bool> value;
	int count = 0;
};

class TwitchPlatformTest : public live_test::LiveTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		ASSERT_TRUE(twitch.start());
		twitch.addChannel(k_channel);
		twitch.setGlobalIngestHost("global-ingest.test:1935");
		settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 3000));
		ASSERT_TRUE(twitch.writeSettings(settingsPath, true));
		vto::settings::useFile(settingsPath);
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", k_session}, {"QUIB_CHK", k_check}});
		ASSERT_TRUE(backend.signInAs("twitch-user@example.com", k_session));
		LiveTest::SetUp();
		if (HasFatalFailure())
			return;
		qApp->installTranslator(&texts);
		g_twitch_texts = &texts;
		vto_set_translate_cb(twitch_shipped_text);
		// The policy limits another service's resolutions, not Twitch's: the
		// cases' outputs have none a main window would give. Read whole
		// first, so that no later read of an empty part reloads it.
		VTOSyncServerManager::instance()->updateJsonObjectData();
		VTOSyncServerManager::instance()->initSupportedResolutionFPS(QJsonObject{
			{"supportedResolutionFPS",
			 QJsonObject{{"youtube", QJsonObject{{"hasResolutionLimit", true},
							     {"resolutionFps", QJsonObject{{"1920x1080", "30"}}}}}}}});
		standIn = std::make_unique<QWidget>();
		api->setPlatformFactory([this](int type) -> VTOPlatformBase * {
			if (type == 0)
				return new VTOPlatformRtmp;
			if (type == 1)
				return withoutDialog ? new TwitchWithoutDialog(standIn.get()) : new VTOPlatformTwitch;
			return nullptr;
		});
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			shownAlerts.push_back(request);
			return alertAnswer;
		});
		VTOLoginDataHandler::instance()->getTwitchIngestsObject() = ingests_of(
			{"rtmp://ingest-one.test/app/{stream_key}", "rtmp://ingest-two.test/app/{stream_key}"});
	}

	void TearDown() override
	{
		LiveTest::TearDown();
		VTOSyncServerManager::instance()->resetForTesting();
		vto_set_translate_cb(nullptr);
		g_twitch_texts = nullptr;
		qApp->removeTranslator(&texts);
		VTOLoginDataHandler::instance()->getTwitchIngestsObject() = QJsonObject();
		VTOLoginUserInfo::instance()->clear();
		vto::alerts::clearHandler();
		vto::settings::useFile({});
		standIn.reset();
		twitch.stop();
		backend.stop();
	}

	QVariantMap record(const QString &broadcasterId) const
	{
		QVariantMap channel{{g_channelUUID, k_uuid},
				    {g_data_type, ChannelType},
				    {QStringLiteral("channel_name"), QStringLiteral("Twitch")},
				    {QStringLiteral("fix_platform_name"), QStringLiteral("Twitch")},
				    {g_channelStatus, Valid},
				    {g_channelUserStatus, Enabled},
				    {g_displayOrder, 1},
				    {g_nickName, k_channel.login},
				    {g_catogry, QStringLiteral("Old category")},
				    {g_displayLine2, QStringLiteral("Old category")},
				    {g_shareUrl, QStringLiteral("https://www.twitch.tv/velto_tester")},
				    {g_channelToken, k_channel.accessToken}};
		if (!broadcasterId.isNull())
			channel.insert(QStringLiteral("broadcast_id"), broadcasterId);
		return channel;
	}

	// The Twitch channel in the store, active; its platform in `platform`.
	void seedChannel(const QString &broadcasterId = k_channel.broadcasterId)
	{
		store->addChannelInfo(record(broadcasterId), false);
		ASSERT_TRUE(vto::test::waitUntil([this] { return store->isChannelInfoExists(k_uuid); }, 5s));
		api->onActive(k_uuid);
		platform = qobject_cast<VTOPlatformTwitch *>(api->getExistedPlatformById(k_uuid));
		ASSERT_NE(platform, nullptr);
		// The dialog sets itself as the receiver; the stand-in does here.
		platform->receiverWidget = standIn.get();
	}

	static std::function<void(bool)> recorder(const std::shared_ptr<Outcome> &outcome)
	{
		return [outcome](bool ok) {
			outcome->value = ok;
			++outcome->count;
		};
	}

	// requestStreamKey's outcome; nullopt when it gave none in time.
	std::optional<bool> streamKey()
	{
		auto outcome = std::make_shared<Outcome>();
		platform->requestStreamKey(true, recorder(outcome));
		if (!vto::test::waitUntil([&] { return outcome->count > 0; }, 10s))
			return std::nullopt;
		EXPECT_TRUE(settle());
		EXPECT_EQ(outcome->count, 1);
		return outcome->value;
	}

	std::optional<bool> channelInfo()
	{
		auto outcome = std::make_shared<Outcome>();
		platform->getChannelInfo(recorder(outcome));
		if (!vto::test::waitUntil([&] { return outcome->count > 0; }, 10s))
			return std::nullopt;
		EXPECT_TRUE(settle());
		EXPECT_EQ(outcome->count, 1);
		return outcome->value;
	}

	// A shipped text with the service's name in it.
	QString shipped(const char *key) const { return texts.texts.value(QLatin1String(key)).arg("Twitch"); }

	QString stored(const QString &key) const { return store->getChannelInfo(k_uuid).value(key).toString(); }

	// True once the live runs; false when it ended instead or never came.
	bool goLive()
	{
		const int ended = liveEndedCount;
		emit store->sigTrySetBroadcastState(LiveGo);
		return vto::test::waitUntil(
			       [&] { return api->getLiveStatus() == VTOPlatformApi::Living || liveEndedCount > ended; },
			       10s) &&
		       api->getLiveStatus() == VTOPlatformApi::Living;
	}
	bool finish()
	{
		const int ended = liveEndedCount;
		emit store->sigTrySetBroadcastState(LiveStopGo);
		return vto::test::waitUntil([&] { return liveEndedCount > ended; }, 10s) && settle();
	}
	// The platform item of the latest start request of that path.
	QJsonObject lastStartItem(const QString &path, bool relayed)
	{
		const QList<vto::backend::ReceivedRequest> starts = backend.requestsTo(path);
		if (starts.isEmpty())
			return {};
		const QJsonObject body = starts.last().json;
		if (!relayed)
			return body.value("livePlatform").toObject();
		for (const QJsonValue &item : body.value("livePlatformList").toArray())
			if (item.toObject().value("platform").toString() == "TWITCH")
				return item.toObject();
		return {};
	}

	vto::test::ShippedTexts texts;
	vto::backend::Backend backend;
	FakeTwitch twitch;
	QString settingsPath;
	std::unique_ptr<QWidget> standIn;
	bool withoutDialog = false;
	int alertAnswer = int(QDialogButtonBox::Ok);
	std::vector<vto::alerts::AlertRequest> shownAlerts;
	VTOPlatformTwitch *platform = nullptr;
};

// ---- The stream key, the ingest and the category ----------------------------------------

TEST_F(TwitchPlatformTest, TheStreamKeyRequestFillsKeyIngestAndCategoryWithTheAppsCredentials)
{
	seedChannel();
	ASSERT_EQ(streamKey(), true);
	EXPECT_EQ(platform->streamKey, k_channel.streamKey.toStdString());
	EXPECT_EQ(platform->streamServer, "rtmp://ingest-one.test/app") << "the first ingest, cut at its last '/'";
	EXPECT_EQ(platform->getBroadcasterId(), k_channel.broadcasterId.toStdString());
	EXPECT_EQ(stored(g_catogry), k_channel.gameName);
	EXPECT_EQ(stored(g_displayLine2), k_channel.gameName);
	EXPECT_TRUE(shownAlerts.empty());

	ASSERT_EQ(twitch.routes(), (QStringList{k_key_route, k_channels_route}));
	for (const TwitchRequest &sent : twitch.requests()) {
		SCOPED_TRACE(sent.route.toStdString());
		EXPECT_EQ(sent.status, 200);
		EXPECT_EQ(sent.param("broadcaster_id"), k_channel.broadcasterId);
		EXPECT_EQ(sent.headers.value("client-id"), twitch.clientId().toUtf8());
		EXPECT_EQ(sent.headers.value("authorization"), "Bearer " + k_channel.accessToken.toUtf8());
		EXPECT_EQ(sent.headers.value("accept"), "application/vnd.twitchtv.v5+json");
		EXPECT_TRUE(sent.headers.value("content-type").startsWith("application/json"));
	}
}

TEST_F(TwitchPlatformTest, TheIngestIsTheFirstTemplateCutAtItsLastSlashOrTheGlobalOne)
{
	struct IngestCase {
		const char *name;
		QStringList templates;
		std::string server;
	};
	const IngestCase cases[] = {
		{"several servers",
		 {"rtmp://first.test:1935/app/{stream_key}", "rtmp://second.test/app/{stream_key}"},
		 "rtmp://first.test:1935/app"},
		{"a template without a slash", {"no-slash-at-all"}, "no-slash-at-all"},
		{"no ingest", {}, "rtmp://global-ingest.test:1935/app"},
	};
	seedChannel();
	for (const IngestCase &c : cases) {
		SCOPED_TRACE(c.name);
		VTOLoginDataHandler::instance()->getTwitchIngestsObject() = ingests_of(c.templates);
		platform->streamServer.clear();
		ASSERT_EQ(streamKey(), true);
		EXPECT_EQ(platform->streamServer, c.server);
	}
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "get twitch service list failed, will use globalServer = "
						     "rtmp://global-ingest.test:1935/app"),
		  0);
}

TEST_F(TwitchPlatformTest, AKeyReplyWithoutDataStoresNoKeyAndStillSucceedsThroughTheChannel)
{
	seedChannel();
	platform->streamKey = "an old key";
	twitch.fail(k_key_route, TwitchFault{.emptyData = true});
	ASSERT_EQ(streamKey(), true);
	EXPECT_EQ(platform->streamKey, "");
	EXPECT_EQ(twitch.routes(), (QStringList{k_key_route, k_channels_route}));
	EXPECT_EQ(stored(g_catogry), k_channel.gameName);
}

TEST_F(TwitchPlatformTest, TheChannelAnswerSetsOrEmptiesTheCategoryAndAFailureKeepsIt)
{
	struct ChannelCase {
		const char *name;
		std::optional<TwitchFault> fault;
		bool ok;
		QString category;
	};
	const ChannelCase cases[] = {
		{"a category", std::nullopt, true, "Just Chatting"},
		{"an empty data array", TwitchFault{.emptyData = true}, true, ""},
		{"a server error", TwitchFault{.status = 503}, false, "Old category"},
	};
	seedChannel();
	for (const ChannelCase &c : cases) {
		SCOPED_TRACE(c.name);
		store->setChannelInfoValue(k_uuid, g_catogry, QStringLiteral("Old category"));
		store->setChannelInfoValue(k_uuid, g_displayLine2, QStringLiteral("Old category"));
		ASSERT_TRUE(settle());
		if (c.fault)
			twitch.fail(k_channels_route, *c.fault);
		EXPECT_EQ(channelInfo(), c.ok);
		EXPECT_EQ(stored(g_catogry), c.category);
		EXPECT_EQ(stored(g_displayLine2), c.category);
	}
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "channel error status code 503"), 0);
	EXPECT_TRUE(shownAlerts.empty()) << "the channel request alerts nothing itself";
}

TEST_F(TwitchPlatformTest, TheRecordsBroadcastIdGoesOutAsOneQueryItemEvenWhenMissingOrOdd)
{
	struct IdCase {
		const char *name;
		QString stored; // null: the record has none
		QString sent;
	};
	const IdCase cases[] = {
		{"no broadcast_id", QString(), ""},
		{"query text inside the id", "12&broadcaster_id=34#x", "12&broadcaster_id=34#x"},
	};
	// Helix takes a foreign id for an expired login: an OK would hand the
	// channel to the store, which removes it and its platform.
	alertAnswer = int(QDialogButtonBox::Cancel);
	seedChannel();
	for (const IdCase &c : cases) {
		SCOPED_TRACE(c.name);
		store->setChannelInfo(record(c.stored), false);
		ASSERT_TRUE(settle());
		const qsizetype asked = twitch.requests().size();
		EXPECT_EQ(streamKey(), false) << "Helix refuses both";
		const QList<TwitchRequest> sent = twitch.requests().mid(asked);
		ASSERT_EQ(sent.size(), 1);
		EXPECT_EQ(sent.first().route, k_key_route);
		EXPECT_EQ(sent.first().query.queryItems(QUrl::FullyDecoded),
			  (QList<std::pair<QString, QString>>{{"broadcaster_id", c.sent}}));
		EXPECT_EQ(platform->getBroadcasterId(), c.sent.toStdString());
		EXPECT_EQ(shownAlerts.size(), 1u);
		shownAlerts.clear();
	}
}

// ---- Failures -----------------------------------------------------------------------------

TEST_F(TwitchPlatformTest, EachKeyFailureAlertsAndAnswersFalse)
{
	struct FailureCase {
		const char *name;
		std::function<void()> arrange;
		QString message; // the alert's text
	};
	const QString loginExpired = shipped("Live.Error.ChannelLoginExpired");
	const FailureCase cases[] = {
		{"a server error", [this] { twitch.fail(k_key_route, TwitchFault{.status = 500}); },
		 shipped("Alert.Request.Failed")},
		{"a reply that is not JSON", [this] { twitch.fail(k_key_route, TwitchFault{.notJson = true}); },
		 shipped("Live.Error.FailedToStartLive")},
		{"a refused token", [this] { twitch.fail(k_key_route, TwitchFault{.status = 401}); }, loginExpired},
		{"a client id Twitch does not know", [this] { twitch.setClientId("another-client"); }, loginExpired},
		{"no answer",
		 [this] {
			 ASSERT_TRUE(vto::test::writeFile(settingsPath, "[twitch]\napi_base_url=http://127.0.0.1:1\n"
									"client_id=test-client-id\n"));
			 vto::settings::useFile(settingsPath);
		 },
		 texts.texts.value("Alert.Network.Error")},
	};
	seedChannel();
	// The cancelled expiry alert asks nothing of the store.
	alertAnswer = int(QDialogButtonBox::Cancel);
	QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
	QSignalSpy closing(platform, &VTOPlatformTwitch::closeDialogByExpired);
	for (const FailureCase &c : cases) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		const qsizetype asked = twitch.requests().size();
		c.arrange();
		EXPECT_EQ(streamKey(), false);
		ASSERT_EQ(shownAlerts.size(), 1u);
		EXPECT_FALSE(c.message.isEmpty()) << "a shipped text";
		EXPECT_EQ(shownAlerts.front().message, c.message);
		const QStringList routes = twitch.routes().mid(asked);
		EXPECT_FALSE(routes.contains(k_channels_route)) << "no channel request after a failed key";
	}
	EXPECT_EQ(expired.count(), 0);
	EXPECT_EQ(closing.count(), 0);
}

TEST_F(TwitchPlatformTest, AnExpiredTokenConfirmedWithOkClosesTheDialogAndHandsTheChannelToTheStore)
{
	seedChannel();
	QStringList order;
	QObject::connect(platform, &VTOPlatformTwitch::closeDialogByExpired, platform, [&] { order << "close"; });
	QObject::connect(
		store, &VTOChannelDataAPI::channelExpired, platform,
		[&](const QString &uuid, bool toAsk) {
			order << QStringLiteral("expired %1 %2").arg(uuid, toAsk ? "ask" : "quiet");
		},
		Qt::DirectConnection);
	twitch.fail(k_key_route, TwitchFault{.status = 401});
	EXPECT_EQ(streamKey(), false);
	ASSERT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(shownAlerts.front().message, shipped("Live.Error.ChannelLoginExpired"));
	EXPECT_EQ(order, (QStringList{"close", QStringLiteral("expired %1 quiet").arg(k_uuid)}));
}

TEST_F(TwitchPlatformTest, ARepliedKeyIsDroppedOnceTheDialogAndTheMainWindowAreGone)
{
	seedChannel();
	auto outcome = std::make_shared<Outcome>();
	platform->requestStreamKey(true, recorder(outcome));
	// The dialog closes before the answer arrives; there is no main window.
	platform->receiverWidget = nullptr;
	standIn.reset();
	// The request library logs the answer before it hands it on.
	const std::string answered = "GET " + twitch.baseUrl().toStdString() + "/helix/streams/key?broadcaster_id=" +
				     masked(k_channel.broadcasterId).toStdString() + ": 200";
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), answered) >= 0; },
		10s));
	ASSERT_TRUE(settle());
	EXPECT_EQ(outcome->count, 0);
	EXPECT_TRUE(shownAlerts.empty());
	EXPECT_EQ(twitch.routes(), (QStringList{k_key_route})) << "nothing goes on to the channel request";
	standIn = std::make_unique<QWidget>();
}

// ---- Logs ---------------------------------------------------------------------------------

TEST_F(TwitchPlatformTest, LogsShowTheBroadcasterIdMaskedWhileTheRequestsCarryIt)
{
	withoutDialog = true;
	seedChannel();
	twitch.setVideos(k_channel.broadcasterId, {"1900000001"});
	ASSERT_TRUE(goLive());
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	ASSERT_TRUE(finish());
	ASSERT_EQ(twitch.routes(), (QStringList{k_key_route, k_channels_route, k_videos_route}));
	for (const TwitchRequest &sent : twitch.requests())
		EXPECT_TRUE(sent.param("broadcaster_id") == k_channel.broadcasterId ||
			    sent.param("user_id") == k_channel.broadcasterId)
			<< sent.route.toStdString();

	EXPECT_EQ(vto::test::secretsInJournals({{"the broadcaster id", k_channel.broadcasterId.toStdString()},
						{"the stream key", k_channel.streamKey.toStdString()},
						{"the token", k_channel.accessToken.toStdString()}}),
		  std::vector<std::string>{});
	int maskedLines = 0;
	for (const vto::test::Record &line : vto::test::journalRecords())
		if (QString::fromStdString(line.dump()).contains(masked(k_channel.broadcasterId)))
			++maskedLines;
	EXPECT_GE(maskedLines, 3) << "each request is logged with the id masked";
}

// ---- The end of a live and the next start -------------------------------------------------

TEST_F(TwitchPlatformTest, ADirectLiveAsksForItsVideoAndTheNextStartSendsItsLink)
{
	withoutDialog = true;
	seedChannel();
	twitch.setVideos(k_channel.broadcasterId, {"1900000002", "1800000001"});

	ASSERT_TRUE(goLive());
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	EXPECT_FALSE(api->isRelayLive());
	QJsonObject item = lastStartItem("/live/direct/v2/start", false);
	EXPECT_EQ(item.value("platform").toString(), "TWITCH");
	EXPECT_EQ(item.value("streamUrl").toString(), "rtmp://ingest-one.test/app");
	EXPECT_EQ(item.value("streamKey").toString(), k_channel.streamKey);
	EXPECT_EQ(item.value("accessToken").toString(), k_channel.accessToken);
	EXPECT_TRUE(item.contains("simulcastChannel"));
	EXPECT_FALSE(item.contains("serviceLiveLink")) << "no video looked up yet";
	EXPECT_EQ(backend.requestsTo("/live/direct/v2/start").last().json.value("publishUrl").toString(),
		  "rtmp://ingest-one.test/app/" + k_channel.streamKey);

	ASSERT_TRUE(finish());
	const QList<TwitchRequest> lookups = twitch.requestsTo(k_videos_route);
	ASSERT_EQ(lookups.size(), 1);
	EXPECT_EQ(lookups.first().param("user_id"), k_channel.broadcasterId);
	EXPECT_EQ(lookups.first().headers.value("authorization"), "Bearer " + k_channel.accessToken.toUtf8());
	EXPECT_EQ(platform->getServiceLiveLink(), FakeTwitch::videoUrl("1900000002"));
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal) << "the end chain went on";

	ASSERT_TRUE(goLive());
	item = lastStartItem("/live/direct/v2/start", false);
	EXPECT_EQ(item.value("serviceLiveLink").toString(), FakeTwitch::videoUrl("1900000002"));
	ASSERT_TRUE(finish());
}

TEST_F(TwitchPlatformTest, ALookupThatFindsNoVideoOrFailsLeavesNoStaleLinkForTheNextStart)
{
	struct LookupCase {
		const char *name;
		TwitchFault fault;
	};
	const LookupCase cases[] = {
		{"an empty data array", TwitchFault{.emptyData = true}},
		{"a failed lookup", TwitchFault{.status = 500}},
		{"a reply that is not JSON", TwitchFault{.notJson = true}},
	};
	withoutDialog = true;
	seedChannel();
	for (const LookupCase &c : cases) {
		SCOPED_TRACE(c.name);
		// A live whose video is found...
		twitch.setVideos(k_channel.broadcasterId, {"1700000003"});
		ASSERT_TRUE(goLive());
		ASSERT_TRUE(finish());
		ASSERT_EQ(platform->getServiceLiveLink(), FakeTwitch::videoUrl("1700000003"));
		// ...then one whose lookup finds none.
		ASSERT_TRUE(goLive());
		twitch.fail(k_videos_route, c.fault);
		ASSERT_TRUE(finish());
		EXPECT_EQ(platform->getServiceLiveLink(), "");
		EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal) << "the end chain went on";

		ASSERT_TRUE(goLive());
		EXPECT_FALSE(lastStartItem("/live/direct/v2/start", false).contains("serviceLiveLink"));
		twitch.setVideos(k_channel.broadcasterId, {});
		ASSERT_TRUE(finish());
	}
}

TEST_F(TwitchPlatformTest, ARelayedLiveEndsWithoutAskingForAVideo)
{
	withoutDialog = true;
	seedChannel();
	addChannel(k_rtmp_uuid, "Neighbour", 2);
	twitch.setVideos(k_channel.broadcasterId, {"1600000004"});
	ASSERT_TRUE(goLive());
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	ASSERT_TRUE(api->isRelayLive());
	const QJsonObject item = lastStartItem("/live/start", true);
	EXPECT_EQ(item.value("streamKey").toString(), k_channel.streamKey);
	EXPECT_TRUE(item.contains("simulcastChannel"));
	ASSERT_TRUE(finish());
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
	EXPECT_TRUE(twitch.requestsTo(k_videos_route).isEmpty());
}

TEST_F(TwitchPlatformTest, PreparingWithAFailedChainShowsNoDialogAndAnswersFalse)
{
	seedChannel();
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	platform->onPrepareLive(false);
	EXPECT_EQ(platform->getApiPrepared(), 2);
	ASSERT_TRUE(settle());
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	EXPECT_LT(vto::test::indexOfMessageStartingWith(records, "prepare status:   show liveinfo"), 0);
	EXPECT_LT(vto::test::indexOfMessage(records, "Twitch live-information dialog requested; not available yet"), 0);
	EXPECT_TRUE(twitch.requests().isEmpty());
	api->setLiveStatusForTesting(VTOPlatformApi::Normal);
}

// ---- What the platform core reads ---------------------------------------------------------

TEST_F(TwitchPlatformTest, ChatAndStartParametersAndTheMqttAnswer)
{
	seedChannel();
	const QJsonObject chat = platform->getWebChatInitParams();
	EXPECT_EQ(chat.value("name").toString(), "TWITCH");
	EXPECT_EQ(chat.value("accessToken").toString(), k_channel.accessToken);
	EXPECT_EQ(chat.value("clientId").toString(), twitch.clientId());
	EXPECT_TRUE(chat.contains("videoSeq"));
	const QJsonObject start = platform->getLiveStartParams();
	EXPECT_EQ(start, (QJsonObject{{"accessToken", k_channel.accessToken}, {"simulcastChannel", ""}}));
	EXPECT_EQ(platform->getServiceType(), 1);
	EXPECT_EQ(platform->getShareUrl(), "https://www.twitch.tv/velto_tester");
	EXPECT_EQ(platform->getShareUrlMasked(), masked("https://www.twitch.tv/velto_tester"));
	EXPECT_EQ(platform->getServiceLiveLinkMasked(), "");
	for (int kind : {1, 2, 3, 4, 6, 7})
		EXPECT_TRUE(platform->handleMqttMessage(kind, QJsonObject{{"type", kind}})) << kind;
}

// ---- Where the tokens may travel ---------------------------------------------------------

// The Twitch and TORVU TV tokens go to the back end (start item and chat
// message) only over https or plain http to this machine.
TEST_F(TwitchPlatformTest, TheTwitchAndTorvuTvTokensReachTheBackEndOnlyOverSafeAddresses)
{
	const struct {
		const char *backend;
		bool carried;
	} rows[] = {
		{"https://backend.example.com", true}, {"https://10.0.0.1:8443/api", true},
		{"http://127.0.0.1:8080", true},       {"http://localhost:8080", true},
		{"http://[::1]:8080", true},           {"http://backend.example.com", false},
		{"http://10.0.0.1:8080", false},       {"http://127.0.0.1.example.com", false},
		{"ftp://backend.example.com", false},  {"ws://127.0.0.1:8080", false},
		{"file:///tmp/backend", false},
	};
	const QVariantMap record{{g_channelUUID, "{tokens}"},
				 {g_data_type, ChannelType},
				 {QStringLiteral("channel_name"), QStringLiteral("Twitch")},
				 {g_channelToken, QStringLiteral("secret-user-token")}};
	VTOPlatformTwitch twitchPlatform(record);
	VTOPlatformTorvuTV torvu(record);
	for (const auto &row : rows) {
		SCOPED_TRACE(row.backend);
		ASSERT_TRUE(
			vto::test::writeFile(settingsPath, "[backend]\nbase_url=" + QByteArray(row.backend) + "\n"));
		vto::settings::useFile(settingsPath);
		for (const VTOPlatformBase *one : {static_cast<const VTOPlatformBase *>(&twitchPlatform),
						   static_cast<const VTOPlatformBase *>(&torvu)}) {
			SCOPED_TRACE(one->getServiceType());
			EXPECT_EQ(one->getLiveStartParams().value("accessToken").toString(),
				  row.carried ? "secret-user-token" : "");
			EXPECT_EQ(one->getWebChatSendParams().value("accessToken").toString(),
				  row.carried ? "secret-user-token" : "");
			EXPECT_EQ(one->isTokenWithheldFromBackend(), !row.carried);
		}
	}
}

TEST_F(TwitchPlatformTest, ABackEndOverPlainHttpElsewhereRefusesTheLiveAndSaysWhy)
{
	withoutDialog = true;
	seedChannel();
	ASSERT_TRUE(vto::test::writeFile(settingsPath, "[backend]\nbase_url=http://backend.example.com\n"));
	vto::settings::useFile(settingsPath);
	QSignalSpy shown(api, &VTOPlatformApi::alertShown);
	EXPECT_FALSE(goLive());
	ASSERT_TRUE(settle());
	ASSERT_EQ(shownAlerts.size(), 1u);
	ASSERT_EQ(shown.count(), 1);
	EXPECT_EQ(shown.first().first().toString(), "Live.Check.Token.Needs.Https");
	// The text as it ships names the channel and the way out.
	EXPECT_TRUE(shipped("Live.Check.Token.Needs.Https").startsWith("The sign-in of Twitch goes to"))
		<< shipped("Live.Check.Token.Needs.Https").toStdString();
	EXPECT_TRUE(shipped("Live.Check.Token.Needs.Https").contains("https"));
	EXPECT_TRUE(twitch.requests().isEmpty()) << "no step of the live ran";
	EXPECT_TRUE(backend.requestsTo("/live/direct/v2/start").isEmpty());
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
}

} // namespace
} // namespace twitch_platform_test
