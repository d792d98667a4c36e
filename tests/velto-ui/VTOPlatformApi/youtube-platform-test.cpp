// The YouTube platform against a local server answering the Data API's
// routes per case: the start chains and their failures at the alert sink,
// the reuse of a broadcast whose stream step failed, the selection written
// to the channel record, the back end's start item, and its dialog while
// preparing.

#include "journal-records.hpp"
#include "live-fixture.hpp"

#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "VTOPlatformApi/youtube/VTOLiveInfoYoutube.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/YoutubeHandler.h"

#include <harness/events.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>

#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;

namespace youtube_platform_test {
namespace {

using Route = vto::test::LocalHttpServer::Handler;

// Leaves the status at the constructor's default, 200 OK, so a case using it rests on the body
// alone.
QHttpServerResponse json_reply(const QJsonObject &object)
{
	return QHttpServerResponse("application/json", QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Answers 200 OK with a body that is no JSON. The request itself succeeds, so a failure after it
// can only come from reading the body, unlike with error_reply().
QHttpServerResponse text_reply(const QByteArray &body)
{
	return QHttpServerResponse("text/html", body);
}

// The body here is well-formed JSON and the failure lies in the 500 status, the counterpart of
// text_reply().
QHttpServerResponse error_reply()
{
	return QHttpServerResponse("application/json", R"({"error":{"code":500,"errors":[{"reason":"backendError"}]}})",
				   QHttpServerResponse::StatusCode::InternalServerError);
}

// The thumbnail address is derived from the id, so "b1" gives "thumb-b1" and replies for different
// broadcasts stay distinguishable.
QJsonObject broadcast_reply(const QString &id)
{
	return {{"id", id},
		{"snippet", QJsonObject{{"thumbnails", QJsonObject{{"medium", QJsonObject{{"url", "thumb-" + id}}}}}}},
		{"contentDetails", QJsonObject{{"latencyPreference", "normal"}, {"enableAutoStart", true}}}};
}

// The stream name is built from the id, so a case can tell from the platform's stream key alone
// which stream was taken: "s1" gives "key-s1" and "s-new" gives "key-s-new".
QJsonObject stream_item(const QString &id, const QString &status, const QString &type, const QString &address)
{
	return {{"id", id},
		{"status", QJsonObject{{"streamStatus", status}}},
		{"cdn", QJsonObject{{"ingestionType", type},
				    {"frameRate", "variable"},
				    {"resolution", "variable"},
				    {"ingestionInfo",
				     QJsonObject{{"streamName", "key-" + id}, {"ingestionAddress", address}}}}}};
}

// A missing key gives an empty string, so a comparison with an expected id fails plainly.
QString query_value(const vto::test::RecordedRequest &request, const char *key)
{
	return QUrlQuery(request.url).queryItemValue(QLatin1String(key));
}

// Ties one local server, a table of replaceable answers and a recording alert sink to the live
// fixture. A case changes `routes`, drives the platform through save() or onPrepareLive(), then
// judges it by the requests recorded, the alerts shown and the platform's own state.
class YoutubePlatformTest : public live_test::LiveTest {
protected:
	void SetUp() override
	{
		// A fatal assertion in the base only leaves the base's own SetUp, so its outcome is
		// checked before anything below uses what it prepares.
		live_test::LiveTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// The server has to run before useSettings(), which writes its base URL into the settings
		// file.
		ASSERT_GT(server.start(), 0);
		// The back end gets an address of its own, apart from the test server, so the recorded
		// requests are those sent to YouTube's hosts.
		useSettings(QStringLiteral("http://127.0.0.1:1"));
		// The real platforms of the services: YouTube's own class.
		api->setPlatformFactory({});
		// The answer is read when the alert is raised, not when the handler is set, so a case may
		// change alertAnswer between two saves.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			shownAlerts.push_back(request);
			return alertAnswer;
		});
		// Every route answers as YouTube does until a case says otherwise.
		routes["POST /liveBroadcasts"] = [](const QHttpServerRequest &) {
			return json_reply(broadcast_reply("b1"));
		};
		// The id differs from the "s1" that the scheduled cases use, so "s-new" in a bind or a
		// selection means a stream was inserted for this start.
		routes["POST /liveStreams"] = [](const QHttpServerRequest &) {
			return json_reply(stream_item("s-new", "ready", "rtmp", "rtmp://127.0.0.1/live2"));
		};
		routes["POST /liveBroadcasts/bind"] = [](const QHttpServerRequest &) {
			return json_reply(QJsonObject{{"id", "bound"}});
		};
		routes["PUT /videos"] = [](const QHttpServerRequest &) { return json_reply(QJsonObject{{"id", "v"}}); };
		routes["POST /liveBroadcasts/transition"] = [](const QHttpServerRequest &) {
			return json_reply(QJsonObject{{"id", "t"}});
		};
		// The dialog lists the categories as it opens.
		routes["GET /videoCategories"] = [](const QHttpServerRequest &) {
			return json_reply(QJsonObject{
				{"items", QJsonArray{QJsonObject{{"id", "22"},
								 {"snippet", QJsonObject{{"title", "People & Blogs"},
											 {"assignable", true}}}}}}});
		};
		// Only the paths in this list reach the table. A case that needs another path must add it
		// here as well as an entry in `routes`.
		for (const char *path : {"/liveBroadcasts", "/liveStreams", "/liveBroadcasts/bind", "/videos",
					 "/liveBroadcasts/transition", "/videoCategories"}) {
			server.route(QLatin1String(path), [this, path](const QHttpServerRequest &request) {
				// Another method maps to "OTHER", for which no entry exists, so it ends in the 404
				// below.
				const QString method = request.method() == QHttpServerRequest::Method::Get    ? "GET"
						       : request.method() == QHttpServerRequest::Method::Put  ? "PUT"
						       : request.method() == QHttpServerRequest::Method::Post ? "POST"
													      : "OTHER";
				// The table is searched on each request, with keys such as "PUT /videos". This
				// lets a case swap, add or erase an answer long after the path was registered.
				const auto it = routes.find(method + " " + path);
				// GET /liveStreams, GET /liveBroadcasts and PUT /liveBroadcasts have no default
				// entry, so they answer 404 until a case sets one.
				if (it == routes.end())
					return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
				return it->second(request);
			});
		}
	}

	void TearDown() override
	{
		// A poller that fired has deleted itself and its QPointer is null, which delete accepts.
		// The others must go before the base is torn down, as their callbacks refer to locals of
		// the finished case.
		for (const QPointer<QTimer> &timer : pollers)
			delete timer.data();
		// The api can be null when the base SetUp failed. Otherwise the live status a case forced
		// is put back before the base takes the fixture down.
		if (api)
			api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		live_test::LiveTest::TearDown();
	}

	// Writes a new file in a new directory and switches to it, so it can be called again in
	// mid-case to change the back end while YouTube's hosts stay on the local server.
	void useSettings(const QString &backend)
	{
		const QString file = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			file, "[backend]\nbase_url=" + backend.toUtf8() + "\n[youtube]\napi_host=" +
				      server.baseUrl().toUtf8() + "\ngoogle_api_host=" + server.baseUrl().toUtf8() +
				      "\ntoken_url=" + server.baseUrl().toUtf8() + "/token\n"));
		vto::settings::useFile(file);
	}

	// A signed-in YouTube channel whose token is fresh: no refresh first.
	VTOPlatformYoutube *addYoutube(const QString &uuid)
	{
		// Both tokens are derived from the uuid, so "yt-start" gets "access-yt-start" and
		// "refresh-yt-start". A case can then check which channel's token was sent, or search the
		// log for it.
		QVariantMap record{{g_channelUUID, uuid},
				   {g_data_type, ChannelType},
				   {QStringLiteral("channel_name"), QStringLiteral("YouTube")},
				   {QStringLiteral("fix_platform_name"), QStringLiteral("YouTube")},
				   {g_channelStatus, Valid},
				   {g_channelUserStatus, Enabled},
				   {g_nickName, QStringLiteral("Nick")},
				   {g_channelToken, QStringLiteral("access-") + uuid},
				   {g_refreshToken, QStringLiteral("refresh-") + uuid},
				   {g_createTime, QDateTime::currentDateTime()},
				   {g_expires_in, 3600}};
		// The record goes to the store first, and the platform is looked up only once the store
		// and the api have settled.
		store->addChannelInfo(record, true);
		EXPECT_TRUE(settle());
		// The cast gives null both for a missing platform and for one of another class, which is
		// why callers assert on the result before using it.
		return qobject_cast<VTOPlatformYoutube *>(api->getExistedPlatformById(uuid));
	}

	// The outcome of one save of the platform, waited for.
	std::optional<bool> save(VTOPlatformYoutube *platform, const VTOYoutubeLiveinfoData &data,
				 bool needUpdate = true, std::chrono::milliseconds timeout = 5s)
	{
		// The callback shares ownership of the result, so an answer that arrives after the timeout
		// still writes to live memory and not to a stack frame that is gone.
		auto result = std::make_shared<std::optional<bool>>();
		platform->saveSettings([result](bool ok) { *result = ok; }, needUpdate, data, platform);
		// No answer in time leaves the result empty. Callers therefore compare with
		// optional(false) and not with "not true", which would take a hanging save for a failed
		// one.
		vto::test::waitUntil([result] { return result->has_value(); }, timeout);
		return *result;
	}

	// Returns copies in the order of the server's record and ignores the query, which
	// query_value() reads. The record runs through the whole case, so a loop over several rows has
	// to compare with a count taken earlier.
	std::vector<vto::test::RecordedRequest> requestsTo(const QString &method, const QString &path) const
	{
		std::vector<vto::test::RecordedRequest> found;
		for (const auto &request : server.requests())
			if (request.method == method && request.url.path() == path)
				found.push_back(request);
		return found;
	}

	// Runs action once pred holds, polled from the event loop (also inside a dialog's own).
	void whenTrue(std::function<bool()> pred, std::function<void()> action)
	{
		// Being a child of the api, the timer goes with it at the latest.
		auto *timer = new QTimer(api);
		timer->setInterval(10);
		QObject::connect(timer, &QTimer::timeout, timer, [timer, pred, action] {
			if (!pred())
				return;
			// Stopped before the action runs: the action may spin an event loop of its own, and a
			// running timer would fire there again and repeat it. Deletion is deferred because
			// this code is the timer's own slot.
			timer->stop();
			timer->deleteLater();
			action();
		});
		timer->start();
		pollers.push_back(timer);
	}

	// Runs action on the YouTube dialog once it is shown and done loading.
	void whenDialogShows(std::function<void(VTOLiveInfoYoutube *)> action)
	{
		// Must be armed before the call that opens the dialog, since that call comes back only
		// when the dialog has closed. The poller then fires inside the dialog's own event loop.
		whenTrue(
			[] {
				// The cast rejects any other modal widget, so the poller keeps waiting until the
				// YouTube dialog itself is on top.
				auto *dialog = qobject_cast<VTOLiveInfoYoutube *>(QApplication::activeModalWidget());
				return dialog && !dialog->isLoading();
			},
			[action] { action(qobject_cast<VTOLiveInfoYoutube *>(QApplication::activeModalWidget())); });
	}

	static void click(QDialog *dialog, const char *name)
	{
		// The assertion only leaves this helper; the calling action goes on after it.
		auto *button = dialog->findChild<QPushButton *>(QLatin1String(name));
		ASSERT_NE(button, nullptr) << name;
		// click() does nothing on a disabled button, so whatever enables the button has to be done
		// first, such as answerNotForKids() before "okButton".
		button->click();
	}

	// A new broadcast asks whether it is made for kids before OK is offered.
	static void answerNotForKids(QDialog *dialog)
	{
		auto *radio = dialog->findChild<QRadioButton *>(QStringLiteral("notKidsRadioButton"));
		ASSERT_NE(radio, nullptr);
		// click() emits the clicked signal as a user's press does, which setChecked() would not.
		radio->click();
	}

	vto::test::LocalHttpServer server;
	// Keyed by method and path, for example "POST /liveStreams". Replacing an entry takes effect
	// with the next request.
	std::map<QString, Route> routes;
	// Alerts in the order they were raised. Cases that loop over rows clear it before each save so
	// that the count belongs to that row alone.
	std::vector<vto::alerts::AlertRequest> shownAlerts;
	// What the sink reports as the pressed button; the expired-login case changes it per row.
	int alertAnswer = 0x00000400;
	// Pollers that never fired stop with their case.
	std::vector<QPointer<QTimer>> pollers;
};

// Sets no id. The id comes from the server's answer to the insert, "b1" by default, so an id in
// the selection shows that the chain went through.
VTOYoutubeLiveinfoData new_broadcast(const QString &title = QStringLiteral("My live"))
{
	VTOYoutubeLiveinfoData data;
	data.title = title;
	data.privacyStatus = QStringLiteral("Public");
	data.categoryID = QStringLiteral("22");
	return data;
}

// The request's name sits two maps deep, in "args" and then "requestPath". A missing level gives
// an empty string.
QString alert_request_name(const vto::alerts::AlertRequest &request)
{
	return request.properties.value(QStringLiteral("args")).toMap().value(QStringLiteral("requestPath")).toString();
}

// Empty when the alert carries no such property, which is_alert_of() relies on.
QString alert_custom_name(const vto::alerts::AlertRequest &request)
{
	return request.properties.value(QStringLiteral("customErrName")).toString();
}

// Whether the alert is the one of the custom error name: its text (a failed
// request's alert reaches the sink without the name itself).
::testing::AssertionResult is_alert_of(const vto::alerts::AlertRequest &request, const QString &customName)
{
	// A name that is present must match. An empty one is no mismatch, and the text below then
	// decides alone.
	const QString named = alert_custom_name(request);
	if (!named.isEmpty() && named != customName)
		return ::testing::AssertionFailure() << "named " << named.toStdString();
	// The expected text is taken from the error handler's own table, so a change of wording there
	// does not break the cases; only an alert of the wrong kind does.
	const QString expected = VTOErrorHandler::instance()
					 ->getAlertStringByCustomErrName(customName, QStringLiteral("YouTube"))
					 .alertMsg;
	if (request.message != expected)
		return ::testing::AssertionFailure()
		       << "text \"" << request.message.toStdString() << "\", not \"" << expected.toStdString() << "\"";
	return ::testing::AssertionSuccess();
}

// ---- The new broadcast's chain -----------------------------------------------------

TEST_F(YoutubePlatformTest, EachFailedStepOfTheNewBroadcastAlertsWithItsNames)
{
	// One step of the chain made to fail in one way, with the request name the alert should carry.
	struct Row {
		const char *route;
		bool notJson; // else the request fails
		const char *requestName;
	};
	const Row rows[] = {
		{"POST /liveBroadcasts", true, "YouTube Post /liveBroadcasts"},
		{"POST /liveBroadcasts", false, "YouTube Post /liveBroadcasts"},
		{"POST /liveStreams", true, "YouTube Post /liveStreams"},
		{"POST /liveStreams", false, "YouTube Post /liveStreams"},
		{"POST /liveBroadcasts/bind", true, "YouTube Post /liveBroadcasts/bind"},
		{"POST /liveBroadcasts/bind", false, "YouTube Post /liveBroadcasts/bind"},
		{"PUT /videos", true, "YouTube Put /videos"},
		{"PUT /videos", false, "YouTube Put /videos"},
	};
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	int index = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(std::string(row.route) + (row.notJson ? " not json" : " failed"));
		// Each row needs a platform of its own. A platform keeps the broadcast of a failed stream
		// step for its next try, so with a shared one the rows after "POST /liveStreams" would no
		// longer start from a clean insert.
		VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-%1").arg(index++));
		ASSERT_NE(platform, nullptr);
		// The normal answer is put back right after the save, so in each row exactly one step
		// fails and the steps before it succeed.
		const Route kept = routes[row.route];
		routes[row.route] = [row](const QHttpServerRequest &) {
			return row.notJson ? text_reply("<html>busy</html>") : error_reply();
		};
		shownAlerts.clear();
		EXPECT_EQ(save(platform, new_broadcast()), std::optional<bool>(false));
		routes[row.route] = kept;

		// Exactly one alert: the failing step reports it, and the chain that ends because of it
		// adds no second one.
		ASSERT_EQ(shownAlerts.size(), 1u);
		// Updating the video is reported as a failed update of the live information, while a
		// failed insert, stream or bind is reported as a failed start.
		const QString expectedName = QString::fromUtf8(row.route) == "PUT /videos"
						     ? QString(VTOErrCustomKey_UpdateLiveInfoFailed)
						     : QString(VTOErrCustomKey_StartLiveFailed_Single);
		EXPECT_TRUE(is_alert_of(shownAlerts.back(), expectedName));
		EXPECT_EQ(alert_request_name(shownAlerts.back()), QLatin1String(row.requestName));
		// For a body that cannot be read the whole text is fixed, for example "YouTube Post
		// /liveStreams body not json". For a failed request only the leading name is checked.
		if (row.notJson) {
			EXPECT_EQ(platform->getErrorText(), QLatin1String(row.requestName) + " body not json");
		} else {
			EXPECT_TRUE(platform->getErrorText().startsWith(QLatin1String(row.requestName) + " "));
		}
		// Nothing of the failed try reached the selection.
		EXPECT_TRUE(platform->getSelectData().id.isEmpty());
		// The key is checked apart from the selection, because the platform holds it in a member
		// of its own.
		EXPECT_TRUE(platform->streamKey.empty());
	}
}

TEST_F(YoutubePlatformTest, NewBroadcastChainSelectsTheStartedBroadcast)
{
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-ok"));
	ASSERT_NE(platform, nullptr);
	// With the default answers the chain inserts broadcast "b1", inserts stream "s-new", binds the
	// two and updates the video, and only then answers true.
	EXPECT_EQ(save(platform, new_broadcast()), std::optional<bool>(true));
	EXPECT_TRUE(shownAlerts.empty());

	const VTOYoutubeLiveinfoData &selected = platform->getSelectData();
	EXPECT_EQ(selected.id, "b1");
	EXPECT_EQ(selected.boundStreamId, "s-new");
	// Stream key and server both come from the inserted stream's reply: "s-new" makes "key-s-new",
	// and the address is the one given in SetUp.
	EXPECT_EQ(platform->streamKey, "key-s-new");
	EXPECT_EQ(platform->streamServer, "rtmp://127.0.0.1/live2");
	const auto binds = requestsTo("POST", "/liveBroadcasts/bind");
	ASSERT_EQ(binds.size(), 1u);
	// The bind has to join the two ids that came from two separate replies.
	EXPECT_EQ(query_value(binds[0], "id"), "b1");
	EXPECT_EQ(query_value(binds[0], "streamId"), "s-new");
	// The id is written to the channel record too, not just held by the platform.
	EXPECT_EQ(store->getChannelInfoValue<QString>(QStringLiteral("yt-ok"), g_broadcastID, {}), "b1");
	// Neither the stream key nor the broadcast id in the clear in the log.
	EXPECT_EQ(vto::test::secretsInJournals({{"stream key", "key-s-new"}}), std::vector<std::string>{});
}

TEST_F(YoutubePlatformTest, NextTryReusesTheBroadcastOfAFailedStreamStep)
{
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-orphan"));
	ASSERT_NE(platform, nullptr);
	const Route kept = routes["POST /liveStreams"];
	// The insert still succeeds here, so the first try leaves "b1" on the server with no stream
	// bound to it.
	routes["POST /liveStreams"] = [](const QHttpServerRequest &) { return error_reply(); };
	EXPECT_EQ(save(platform, new_broadcast()), std::optional<bool>(false));
	// The selection stays empty, so the broadcast kept for the next try is not remembered through
	// it.
	EXPECT_TRUE(platform->getSelectData().id.isEmpty());

	routes["POST /liveStreams"] = kept;
	// A second insert would now answer "b2". Finding "b1" in the bind and in the selection
	// therefore proves that the first broadcast was taken again.
	routes["POST /liveBroadcasts"] = [](const QHttpServerRequest &) { return json_reply(broadcast_reply("b2")); };
	EXPECT_EQ(save(platform, new_broadcast()), std::optional<bool>(true));

	// Counted over both tries: the first one made the insert, the second must add none.
	EXPECT_EQ(requestsTo("POST", "/liveBroadcasts").size(), 1u) << "a second broadcast was inserted";
	const auto binds = requestsTo("POST", "/liveBroadcasts/bind");
	ASSERT_EQ(binds.size(), 1u);
	EXPECT_EQ(query_value(binds[0], "id"), "b1");
	EXPECT_EQ(platform->getSelectData().id, "b1");
}

TEST_F(YoutubePlatformTest, FailedPrepareCompletesTheBroadcastItInserted)
{
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-end"));
	ASSERT_NE(platform, nullptr);
	// Leaves the same half-made state as in the case above: "b1" inserted, its stream refused.
	routes["POST /liveStreams"] = [](const QHttpServerRequest &) { return error_reply(); };
	EXPECT_EQ(save(platform, new_broadcast()), std::optional<bool>(false));

	// Tells the platform that preparing failed as a whole, upon which it must end the broadcast it
	// had inserted. The request goes out asynchronously, hence the wait.
	platform->onAllPrepareLive(false);
	ASSERT_TRUE(
		vto::test::waitUntil([this] { return !requestsTo("POST", "/liveBroadcasts/transition").empty(); }, 5s));
	const auto ends = requestsTo("POST", "/liveBroadcasts/transition");
	ASSERT_EQ(ends.size(), 1u);
	EXPECT_EQ(query_value(ends[0], "id"), "b1");
	EXPECT_EQ(query_value(ends[0], "broadcastStatus"), "complete");
	// The selection was never touched.
	EXPECT_TRUE(platform->getSelectData().id.isEmpty());
}

TEST_F(YoutubePlatformTest, RehearsalInsertsWithTheRehearsalsStartOptions)
{
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-rehearsal"));
	ASSERT_NE(platform, nullptr);
	// Has to come before the save, since the options travel in the insert's body.
	platform->setIsRehearsal(true);
	EXPECT_EQ(save(platform, new_broadcast()), std::optional<bool>(true));
	const auto inserts = requestsTo("POST", "/liveBroadcasts");
	ASSERT_EQ(inserts.size(), 1u);
	const QJsonObject details =
		QJsonDocument::fromJson(inserts[0].body).object().value("contentDetails").toObject();
	// A missing key yields an undefined value, which does not equal false. The options must
	// therefore be sent explicitly and not merely left out.
	EXPECT_EQ(details.value("enableAutoStart"), QJsonValue(false));
	EXPECT_EQ(details.value("enableAutoStop"), QJsonValue(false));
	EXPECT_EQ(details.value("monitorStream").toObject().value("enableMonitorStream"), QJsonValue(true));
}

// ---- A scheduled broadcast's stream ------------------------------------------------

VTOYoutubeLiveinfoData scheduled(const QString &id, const QString &streamId)
{
	// Used both as the listed schedule and as the data to save, so the two agree unless a case
	// changes one of them.
	VTOYoutubeLiveinfoData data;
	data.id = id;
	data.boundStreamId = streamId;
	data.title = "Scheduled " + id;
	data.privacyStatus = "public";
	// This flag sets a scheduled broadcast apart from the new-broadcast entry; the start item
	// reports it as "scheduled".
	data.isNormalLive = false;
	data.isKidsChoiceMade = true;
	return data;
}

TEST_F(YoutubePlatformTest, ScheduledStreamStatesDecideTheStart)
{
	// The stream list YouTube returns for the bound stream, and how the start should end with it.
	struct Row {
		QJsonArray items;
		std::optional<int> code; // no alert: the start goes on
		const char *reason;
	};
	// The rows fix the order of the checks. An "active" rtmp stream fails on its status with
	// 28010, but an "active" dash stream fails on its type with 28011, so the type is judged
	// first. An empty list counts as an unsupported type, and "RTMP" passes, so case does not
	// matter.
	const Row rows[] = {
		{{stream_item("s1", "active", "rtmp", "rtmp://h/a")}, 28010, "remote status invalid"},
		{{stream_item("s1", "error", "hls", "rtmp://h/a")}, 28010, "remote status invalid"},
		{{stream_item("s1", "active", "dash", "rtmp://h/a")}, 28011, "ingestion type not support"},
		{{stream_item("s1", "ready", "dash", "rtmp://h/a")}, 28011, "ingestion type not support"},
		{{}, 28011, "ingestion type not support"},
		{{stream_item("s1", "ready", "RTMP", "rtmp://h/a")}, std::nullopt, ""},
		{{stream_item("s1", "inactive", "hls", "srt://h/a")}, std::nullopt, ""},
	};
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	int index = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(index);
		VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-s%1").arg(index++));
		ASSERT_NE(platform, nullptr);
		// The listed schedule equals the one being saved, so no options have to be written and the
		// stream is read straight away.
		platform->setScheduleListForTesting({scheduled("a", "s1")});
		routes["GET /liveStreams"] = [row](const QHttpServerRequest &) {
			return json_reply(QJsonObject{{"items", row.items}});
		};
		shownAlerts.clear();
		const std::optional<bool> result = save(platform, scheduled("a", "s1"), false);
		if (row.code) {
			EXPECT_EQ(result, std::optional<bool>(false));
			ASSERT_EQ(shownAlerts.size(), 1u);
			EXPECT_EQ(shownAlerts.back().properties.value("errorCode").toInt(), *row.code);
			EXPECT_EQ(alert_custom_name(shownAlerts.back()),
				  QString(VTOErrCustomKey_StartLiveFailed_Single));
			EXPECT_EQ(platform->getErrorText(), QString("YouTube Get /liveStreams ") + row.reason);
			// A refused stream must not count as checked; in the rows that pass, the flag is set.
			EXPECT_FALSE(platform->isStreamChecked());
		} else {
			EXPECT_EQ(result, std::optional<bool>(true));
			EXPECT_TRUE(shownAlerts.empty());
			EXPECT_TRUE(platform->isStreamChecked());
			EXPECT_EQ(platform->getSelectData().id, "a");
			// The key of the broadcast's own stream, "s1", and not that of an inserted one.
			EXPECT_EQ(platform->getSelectData().streamKey, "key-s1");
		}
	}
	// An address of neither kind is taken as it is: no stream of its own.
	EXPECT_TRUE(requestsTo("POST", "/liveStreams").empty());
}

TEST_F(YoutubePlatformTest, ScheduledBroadcastGetsAStreamOfItsOwnWhenItsStreamDoesNotFit)
{
	// The schedules the platform knows and the address its stream reports; either of them can make
	// stream "s1" unfit.
	struct Row {
		std::vector<VTOYoutubeLiveinfoData> schedules;
		const char *address;
	};
	const Row rows[] = {
		// Another schedule is bound to the same stream.
		{{scheduled("a", "s1"), scheduled("b", "s1")}, "rtmp://127.0.0.1/live"},
		// An HLS address while this live wants RTMPS.
		{{scheduled("a", "s1")}, "https://127.0.0.1/hls"},
	};
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	int index = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(index);
		VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-d%1").arg(index++));
		ASSERT_NE(platform, nullptr);
		platform->setScheduleListForTesting(row.schedules);
		const QString address = QString::fromUtf8(row.address);
		routes["GET /liveStreams"] = [address](const QHttpServerRequest &) {
			return json_reply(
				QJsonObject{{"items", QJsonArray{stream_item("s1", "ready", "rtmp", address)}}});
		};
		// The server's record spans both rows, so the second row would see two inserts in total.
		// Only the difference to the earlier count belongs to the row.
		const size_t insertsBefore = requestsTo("POST", "/liveStreams").size();
		const size_t bindsBefore = requestsTo("POST", "/liveBroadcasts/bind").size();
		EXPECT_EQ(save(platform, scheduled("a", "s1"), false), std::optional<bool>(true));
		EXPECT_EQ(requestsTo("POST", "/liveStreams").size(), insertsBefore + 1);
		const auto binds = requestsTo("POST", "/liveBroadcasts/bind");
		ASSERT_EQ(binds.size(), bindsBefore + 1);
		// The scheduled broadcast keeps its id "a" and only its stream is replaced, so the bind
		// pairs "a" with "s-new" instead of "s1".
		EXPECT_EQ(query_value(binds.back(), "id"), "a");
		EXPECT_EQ(query_value(binds.back(), "streamId"), "s-new");
		EXPECT_EQ(platform->getSelectData().boundStreamId, "s-new");
		// The key has to follow the new stream; "key-s1" here would mean the old one was still in
		// use.
		EXPECT_EQ(platform->streamKey, "key-s-new");
	}
}

TEST_F(YoutubePlatformTest, ScheduledPathFailuresAlertWithTheirNames)
{
	struct Row {
		const char *route;
		bool notJson;
		const char *customName;
		const char *requestName;
	};
	const Row rows[] = {
		{"GET /liveStreams", true, VTOErrCustomKey_LoadLiveInfoFailed, "YouTube Get /liveStreams"},
		{"GET /liveStreams", false, VTOErrCustomKey_LoadLiveInfoFailed, "YouTube Get /liveStreams"},
		{"PUT /liveBroadcasts", true, VTOErrCustomKey_UpdateLiveInfoFailed, "YouTube Put /liveBroadcasts"},
		{"PUT /liveBroadcasts", false, VTOErrCustomKey_UpdateLiveInfoFailed, "YouTube Put /liveBroadcasts"},
	};
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	int index = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(std::string(row.route) + (row.notJson ? " not json" : " failed"));
		VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-f%1").arg(index++));
		ASSERT_NE(platform, nullptr);
		// A schedule listed with another latency gets its options written
		// first; with the same one its stream is read at once.
		const bool update = QString(row.route) == "PUT /liveBroadcasts";
		VTOYoutubeLiveinfoData listed = scheduled("a", "s1");
		if (update)
			listed.latency = VTOYoutubeLiveinfoData::Latency::Low;
		platform->setScheduleListForTesting({listed});
		// Neither route has a default, and the previous row's answer must not carry over. In the
		// PUT rows the stream route stays at 404, but the start stops before it gets there.
		routes.erase("GET /liveStreams");
		routes.erase("PUT /liveBroadcasts");
		routes[row.route] = [row](const QHttpServerRequest &) {
			return row.notJson ? text_reply("not json") : error_reply();
		};
		shownAlerts.clear();
		EXPECT_EQ(save(platform, scheduled("a", "s1"), false), std::optional<bool>(false));
		ASSERT_EQ(shownAlerts.size(), 1u);
		EXPECT_TRUE(is_alert_of(shownAlerts.back(), QLatin1String(row.customName)));
		EXPECT_EQ(alert_request_name(shownAlerts.back()), QLatin1String(row.requestName));
	}
}

TEST_F(YoutubePlatformTest, LatencyYoutubeDidNotApplyFailsTheStart)
{
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-lat"));
	ASSERT_NE(platform, nullptr);
	VTOYoutubeLiveinfoData listed = scheduled("a", "s1");
	listed.latency = VTOYoutubeLiveinfoData::Latency::Low;
	platform->setScheduleListForTesting({listed});
	// The update succeeds as a request but reports "low", the latency the schedule already had.
	// Success alone must not be trusted: the value in the reply is compared with the wanted one.
	routes["PUT /liveBroadcasts"] = [](const QHttpServerRequest &) {
		return json_reply(QJsonObject{{"contentDetails", QJsonObject{{"latencyPreference", "low"}}}});
	};
	VTOYoutubeLiveinfoData wanted = scheduled("a", "s1");
	wanted.latency = VTOYoutubeLiveinfoData::Latency::UltraLow;
	EXPECT_EQ(save(platform, wanted, false), std::optional<bool>(false));
	ASSERT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(shownAlerts.back().properties.value("errorCode").toInt(), 28012);
	EXPECT_EQ(alert_custom_name(shownAlerts.back()), QString(VTOErrCustomKey_UpdateLiveInfoFailed));
	EXPECT_EQ(platform->getErrorText(), "YouTube Put /liveBroadcasts latency change failed");
	const auto updates = requestsTo("PUT", "/liveBroadcasts");
	ASSERT_EQ(updates.size(), 1u);
	// Shows that "ultraLow" really was asked for, so the failure comes from the reply and not from
	// a wrong request.
	EXPECT_EQ(QJsonDocument::fromJson(updates[0].body)
			  .object()
			  .value("contentDetails")
			  .toObject()
			  .value("latencyPreference"),
		  QJsonValue("ultraLow"));
}

// ---- Alerts of an expired login ----------------------------------------------------

TEST_F(YoutubePlatformTest, ExpiredLoginClosesTheDialogAndMarksTheChannel)
{
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	// Going live, as the store sees it too (started up, a live on its way):
	// an expiry only marks the channel.
	ASSERT_TRUE(vto_sync_invoke_for(
		store, [this] { store->setInitialized(true); }, std::chrono::seconds(5)));
	// Must be in place before the first save, since how an expiry is handled depends on the
	// store's live state.
	store->forceStatesForTesting(LiveGo, RecordReady);
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-exp"));
	ASSERT_NE(platform, nullptr);
	routes["POST /liveBroadcasts"] = [](const QHttpServerRequest &) {
		// The session's expired-login answer, as the error tables know it.
		return QHttpServerResponse("application/json", R"({"code":11001})",
					   QHttpServerResponse::StatusCode::Unauthorized);
	};
	int closed = 0;
	std::vector<std::pair<QString, bool>> expired;
	QObject::connect(platform, &VTOPlatformYoutube::closeDialogByExpired, platform, [&closed] { ++closed; });
	// The slot runs with the platform as its context and fills a local list, so the connection is
	// kept and cut again before that list goes out of scope.
	auto connection =
		QObject::connect(store, &VTOChannelDataAPI::channelExpired, platform,
				 [&expired](const QString &uuid, bool ask) { expired.emplace_back(uuid, ask); });

	// The button pressed and whether alerts are ignored, then the expected numbers of alerts,
	// dialog closings and expiry signals.
	struct Row {
		int answer;
		bool ignore;
		int alerts, closes, expiries;
	};
	// OK marks the channel expired without asking; another button only
	// closes the dialog; ignored alerts show and do nothing.
	const Row rows[] = {{0x00000400, false, 1, 1, 1}, {0x00400000, false, 1, 1, 0}, {0x00000400, true, 0, 0, 0}};
	for (const Row &row : rows) {
		shownAlerts.clear();
		closed = 0;
		expired.clear();
		alertAnswer = row.answer;
		// With alerts ignored none reaches the sink, so the last row expects 0 alerts, 0 closings
		// and 0 expiries, while the save still answers false.
		platform->setIgnoreAlert(row.ignore);
		EXPECT_EQ(save(platform, new_broadcast()), std::optional<bool>(false));
		// The signals may be delivered after the save has answered, so pending events are worked
		// off before counting.
		settle();
		EXPECT_EQ(int(shownAlerts.size()), row.alerts);
		EXPECT_EQ(closed, row.closes);
		// A fatal check, because the lines below read the first element.
		ASSERT_EQ(int(expired.size()), row.expiries);
		if (row.expiries) {
			EXPECT_EQ(expired[0].first, "yt-exp");
			// False means the channel is marked without the user being asked.
			EXPECT_FALSE(expired[0].second);
		}
	}
	QObject::disconnect(connection);
}

// ---- The selection in the channel record --------------------------------------------

TEST_F(YoutubePlatformTest, SelectionWritesTheChannelRecord)
{
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-sel"));
	ASSERT_NE(platform, nullptr);
	int modified = 0;
	// Counts only this channel's changes: the comparison adds 1 for "yt-sel" and 0 for any other
	// channel.
	auto connection = QObject::connect(store, &VTOChannelDataAPI::channelModified, platform,
					   [&modified](const QString &uuid) { modified += uuid == "yt-sel"; });
	int idChanges = 0;
	QObject::connect(platform, &VTOPlatformYoutube::selectIDChanged, platform, [&idChanges] { ++idChanges; });

	VTOYoutubeLiveinfoData data = new_broadcast("Evening");
	data.id = "b9";
	data.privacyStatus = "unlisted";
	data.streamKey = "k9";
	data.streamUrl = "rtmp://127.0.0.1/live";
	// Stored in the record as the enum's integer, which is 2 for this value.
	data.latency = VTOYoutubeLiveinfoData::Latency::UltraLow;
	platform->setSelectData(data);
	// The record is read only after the store has worked off the change.
	settle();

	const QVariantMap record = store->getChannelInfo("yt-sel");
	// The record holds the status as display text: "unlisted" is shown as "Unlisted".
	EXPECT_EQ(record.value(g_displayLine2).toString(), "Unlisted");
	EXPECT_EQ(record.value(g_broadcastID).toString(), "b9");
	EXPECT_EQ(record.value(g_youtube_latency).toInt(), 2);
	// The number of record changes for one selection is left open, whereas the id must be
	// announced exactly once.
	EXPECT_GE(modified, 1);
	EXPECT_EQ(idChanges, 1);
	EXPECT_EQ(platform->getLiveTitle(), "Evening");
	EXPECT_EQ(platform->streamKey, "k9");
	EXPECT_EQ(platform->getTempSelectID(), "b9");
	EXPECT_EQ(platform->getNormalData().id, "b9");
	QObject::disconnect(connection);
}

// A refresh of the channel starts its live information afresh, the
// platform's chosen broadcast too; a live keeps the broadcast it runs on.
TEST_F(YoutubePlatformTest, ARefreshOfTheChannelResetsTheChosenBroadcastOutsideALive)
{
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-reset"));
	ASSERT_NE(platform, nullptr);
	YoutubeHandler handler;
	// A live status, and whether the chosen broadcast survives a refresh made in it.
	struct Case {
		const char *what;
		int status;
		bool kept;
	};
	for (const Case &c : {Case{"idle", VTOPlatformApi::Normal, false}, Case{"living", VTOPlatformApi::Living, true},
			      Case{"after the live", VTOPlatformApi::LiveEnded, false}}) {
		SCOPED_TRACE(c.what);
		api->setLiveStatusForTesting(c.status);
		// A scheduled broadcast is chosen on purpose. A reset then shows twice, in the empty id
		// and in isNormalLive turning from false to true.
		platform->setSelectData(scheduled("b7", "s7"));
		settle();
		ASSERT_EQ(platform->getSelectID(), "b7");
		// The store's refresh of this channel, on the store's thread: the
		// reset is the refreshed channel's own.
		auto answered = std::make_shared<std::atomic<bool>>(false);
		ASSERT_TRUE(vto_sync_invoke_for(
			store,
			[this, &handler, answered] {
				handler.resetData(2);
				handler.tryToUpdate(store->getChannelInfo(QStringLiteral("yt-reset")),
						    [answered](const QList<QVariantMap> &) { *answered = true; });
			},
			std::chrono::seconds(5)));
		// The update answers through its callback, possibly after the call above has returned.
		// settle() then lets the reset reach the platform before it is checked.
		ASSERT_TRUE(vto::test::waitUntil([&] { return answered->load(); }, 5s));
		settle();
		if (c.kept) {
			EXPECT_EQ(platform->getSelectID(), "b7");
			// The flag must survive along with the id, otherwise the running live would turn into
			// a new broadcast.
			EXPECT_FALSE(platform->getSelectData().isNormalLive);
		} else {
			EXPECT_TRUE(platform->getSelectID().isEmpty());
			EXPECT_TRUE(platform->getSelectData().isNormalLive) << "the new-broadcast entry";
			EXPECT_TRUE(platform->getTempSelectID().isEmpty());
			EXPECT_FALSE(platform->isRehearsal());
		}
	}
	api->setLiveStatusForTesting(VTOPlatformApi::Normal);
}

// ---- The back end's start item -----------------------------------------------------

TEST_F(YoutubePlatformTest, StartItemCarriesTheBroadcastAndTheRefreshTokenOnlyOverSafeLinks)
{
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-start"));
	ASSERT_NE(platform, nullptr);
	platform->syncChannelInfo();
	VTOYoutubeLiveinfoData data = scheduled("sb1", "s1");
	data.privacyStatus = "unlisted";
	platform->setSelectData(data);

	// A back end address, and whether the refresh token may be sent to it.
	struct Row {
		const char *backend;
		bool withToken;
	};
	const Row rows[] = {
		{"https://backend.example.com", true}, {"http://127.0.0.1:8080", true}, {"http://localhost:8080", true},
		{"http://backend.example.com", false}, {"http://10.0.0.1:8080", false},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.backend);
		// The platform object stays the same throughout, so the address has to be looked up afresh
		// for each start item.
		useSettings(QString::fromUtf8(row.backend));
		const QJsonObject item = platform->getLiveStartParams();
		EXPECT_EQ(item.value("accessToken").toString(), "access-yt-start");
		EXPECT_EQ(item.value("broadcastId").toString(), "sb1");
		// The back end expects upper case: "unlisted" is sent as "UNLISTED".
		EXPECT_EQ(item.value("privacyStatus").toString(), "UNLISTED");
		EXPECT_EQ(item.value("scheduled"), QJsonValue(true));
		EXPECT_EQ(item.value("isRehearsal"), QJsonValue(false));
		EXPECT_EQ(item.value("simulcastChannel").toString(), "Nick");
		// Tests for the key itself, so a withheld token has to be absent and not merely empty.
		EXPECT_EQ(item.contains("refreshToken"), row.withToken);
		if (row.withToken) {
			EXPECT_EQ(item.value("refreshToken").toString(), "refresh-yt-start");
		}
	}
	const auto records = vto::test::journalRecords();
	int withheld = 0;
	for (const auto &record : records)
		withheld += record.value("message", "").find("refresh token left out") != std::string::npos;
	// Two of the five rows withhold the token, yet the note may appear just once.
	EXPECT_EQ(withheld, 1) << "said once, not per start";
	EXPECT_EQ(vto::test::secretsInJournals({{"refresh token", "refresh-yt-start"}}), std::vector<std::string>{});

	// The new-broadcast entry is not scheduled.
	platform->setSelectData(new_broadcast());
	EXPECT_EQ(platform->getLiveStartParams().value("scheduled"), QJsonValue(false));
	EXPECT_EQ(platform->getLiveStartParams().value("privacyStatus").toString(), "PUBLIC");
}

// ---- The dialog while preparing ----------------------------------------------------

TEST_F(YoutubePlatformTest, PrepareWithFalseShowsNoDialog)
{
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-false"));
	ASSERT_NE(platform, nullptr);
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	bool dialogShown = false;
	// Not expected to fire. If a dialog did open, rejecting it keeps the case from hanging in the
	// dialog's event loop, so it fails instead.
	whenDialogShows([&dialogShown](VTOLiveInfoYoutube *dialog) {
		dialogShown = true;
		dialog->reject();
	});
	platform->onPrepareLive(false);
	vto::test::drainEvents();
	EXPECT_FALSE(dialogShown);
	EXPECT_EQ(platform->getApiPrepared(), 2);
	// An unsuccessful prepare must take the api out of PrepareLive again.
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
}

TEST_F(YoutubePlatformTest, CancelledDialogAnswersFalseAndSendsNothing)
{
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-cancel"));
	ASSERT_NE(platform, nullptr);
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	bool shown = false;
	whenDialogShows([&shown](VTOLiveInfoYoutube *dialog) {
		shown = true;
		click(dialog, "cancelButton");
	});
	// Comes back only after the dialog has closed, so what the action recorded can be checked
	// directly afterwards.
	platform->onPrepareLive(true);
	EXPECT_TRUE(shown);
	EXPECT_EQ(platform->getApiPrepared(), 2);
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
	// Only what the dialog read as it opened (its categories, and the
	// upcoming broadcasts its schedule list fetches when it gets to it).
	EXPECT_TRUE(vto::test::waitUntil([this] { return !server.requests().empty(); }, 5s));
	// Requests can still come in after the dialog has closed; they are let through first so that
	// the check below sees them too.
	vto::test::drainEvents();
	EXPECT_EQ(requestsTo("GET", "/videoCategories").size(), 1);
	// A POST or PUT would mean that the cancelled dialog had created or changed something on
	// YouTube.
	for (const auto &request : server.requests())
		EXPECT_EQ(request.method, "GET") << request.url.toString().toStdString();
}

TEST_F(YoutubePlatformTest, RehearsalPressedThenCancelledStillBeginsTheRehearsal)
{
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-reh"));
	ASSERT_NE(platform, nullptr);
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	// The failing insert keeps the rehearsal's save from closing the dialog, which is what leaves
	// it to be cancelled.
	routes["POST /liveBroadcasts"] = [](const QHttpServerRequest &) { return error_reply(); };
	int rehearsals = 0;
	// The direct connection counts in the thread that emits the signal, at once. A queued delivery
	// could arrive only after the check that follows onPrepareLive().
	auto connection = QObject::connect(
		store, &VTOChannelDataAPI::rehearsalBegin, platform, [&rehearsals] { ++rehearsals; },
		Qt::DirectConnection);
	whenDialogShows([this](VTOLiveInfoYoutube *dialog) {
		answerNotForKids(dialog);
		click(dialog, "rehearsalButton");
		// The failed save leaves the dialog open; then the user gives up.
		QPointer<VTOLiveInfoYoutube> guarded(dialog);
		// A second poller, armed inside the dialog's own loop, waits for the failed save's alert.
		// The dialog may be gone by then, hence the guarded pointer.
		whenTrue([this] { return !shownAlerts.empty(); },
			 [guarded] {
				 if (guarded)
					 click(guarded, "cancelButton");
			 });
	});
	platform->onPrepareLive(true);
	EXPECT_EQ(rehearsals, 1);
	// Neither the failed save nor the cancel takes the rehearsal flag back.
	EXPECT_TRUE(platform->isRehearsal());
	EXPECT_EQ(platform->getApiPrepared(), 2);
	QObject::disconnect(connection);
}

TEST_F(YoutubePlatformTest, OkSavesAndAcceptsTheDialog)
{
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-dlg"));
	ASSERT_NE(platform, nullptr);
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	QString typedTitle;
	whenDialogShows([&typedTitle](VTOLiveInfoYoutube *dialog) {
		auto *title = dialog->findChild<QLineEdit *>("lineEditTitle");
		ASSERT_NE(title, nullptr);
		// Read before it is overwritten, so it holds the title the dialog filled in by itself.
		typedTitle = title->text();
		title->setText("Typed title");
		answerNotForKids(dialog);
		click(dialog, "okButton");
	});
	const QVariantMap record = store->getChannelInfo("yt-dlg");
	// Opens the dialog for a channel's record directly, without onPrepareLive(). Accepted comes
	// back only if the save behind OK went through the whole chain.
	EXPECT_EQ(execLiveInfoDialogOfRow<VTOLiveInfoYoutube>("yt-dlg", record, nullptr), int(QDialog::Accepted));
	// The new-broadcast entry's title as the channel's nickname makes it.
	EXPECT_FALSE(typedTitle.isEmpty());
	EXPECT_EQ(platform->getSelectData().id, "b1");
	EXPECT_EQ(platform->getLiveTitle(), "Typed title");
	const auto updates = requestsTo("PUT", "/videos");
	// The insert alone does not cover the edited details; the typed title must also arrive in the
	// video update, and in just one.
	ASSERT_EQ(updates.size(), 1u);
	const QJsonObject snippet = QJsonDocument::fromJson(updates[0].body).object().value("snippet").toObject();
	EXPECT_EQ(snippet.value("title").toString(), "Typed title");
	// Nobody typed a description, so this line was added on the way to the request.
	EXPECT_TRUE(snippet.value("description").toString().contains("This stream is created with #VeltoCast"));
}

TEST_F(YoutubePlatformTest, RemovingTheChannelClosesItsDialogAndThePrepareFails)
{
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-gone"));
	ASSERT_NE(platform, nullptr);
	// The platform is deleted in the course of this case, so it is used through the guarded
	// pointer after the prepare.
	QPointer<VTOPlatformYoutube> guarded(platform);
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	bool shown = false;
	whenDialogShows([this, &shown](VTOLiveInfoYoutube *) {
		shown = true;
		// Queued to the store, so the removal runs apart from this action and the dialog's event
		// loop is free to react to it.
		QMetaObject::invokeMethod(
			store, [this] { store->removeChannelInfo("yt-gone", true, false); }, Qt::QueuedConnection);
	});
	// Returns although no button was pressed, because removing the channel closes the dialog.
	platform->onPrepareLive(true);
	EXPECT_TRUE(shown);
	// The platform must outlive its own onPrepareLive() call even though its channel is already
	// gone, so the deletion is put off until after it.
	ASSERT_TRUE(guarded);
	EXPECT_EQ(guarded->getApiPrepared(), 2);
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
	// The platform core lets the removed platform go once the prepare answered.
	EXPECT_TRUE(vto::test::waitUntil([&guarded] { return guarded.isNull(); }, 5s));
	// The api must have dropped its entry as well, or a lookup would return a deleted platform.
	EXPECT_EQ(api->getExistedPlatformById("yt-gone"), nullptr);
}

} // namespace
} // namespace youtube_platform_test
