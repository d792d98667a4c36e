// Going live on TORVU TV for real: the main window, the channel store and
// the platform core on the engine, the local back end, the fake TORVU TV
// (its uploads and comment options) with its live endpoints, and the nginx
// ingest. An immediate live is quick-started from the dialog's OK (a picked
// image uploaded first); a scheduled one is opened once the service sees the
// stream publish; the end closes what was opened, and a live the service
// closed stops the stream. Adding the channel signs in on the account's
// login page in the modal browser.

#include "fake-torvutv-live.h"
#include "fake-torvutv.h"
#include "journal-records.hpp"
#include "service-live-fixture.hpp"
#include "shipped-texts.hpp"
#include "webview-test-support.h"

#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "VTOPlatformApi/torvutv/VTOLiveInfoTorvuTV.h"
#include "VTOPlatformApi/torvutv/VTOPlatformTorvuTV.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeTorvuTV;
using vto::services::FakeTorvuTVLive;
using vto::services::PlatformTestDriver;
using vto::services::TorvuLiveChannel;
using vto::services::TorvuLiveRequest;
using vto::services::TorvuSeenRequest;
using Ints = std::vector<int>;
namespace live_route = vto::services::torvu_live_route;
namespace tv_route = vto::services::torvu_route;

namespace torvutv_live_test {
namespace {

constexpr const char *k_uuid = "{torvutv-live}";
constexpr const char *k_nick = "Mina Park";
constexpr int k_first_live_id = 7001;
constexpr int k_schedule_id = 9100;

// The [torvutv] group of the fake TORVU TV without the live addresses and
// without its [backend] group (the local back end is the API base here),
// then the live fake's addresses.
QByteArray torvutv_settings(const FakeTorvuTV &tv, const FakeTorvuTVLive &live)
{
	const QByteArray liveText = live.settingsText();
	QSet<QByteArray> liveKeys;
	for (const QByteArray &line : liveText.split('\n'))
		if (line.contains('='))
			liveKeys.insert(line.left(line.indexOf('=')));
	QByteArray text;
	bool inGroup = false;
	for (const QByteArray &line : tv.settingsText().split('\n')) {
		if (line.startsWith('[')) {
			inGroup = line == "[torvutv]";
			continue;
		}
		if (inGroup && line.contains('=') && !liveKeys.contains(line.left(line.indexOf('='))) &&
		    !line.startsWith("lives_url="))
			text += line + "\n";
	}
	// The schedules from the fake TORVU TV, not from the back end the API base names.
	text += "lives_url=" + tv.baseUrl().toUtf8() + "/tv/lives?api=%1&channelId=%2\n";
	return liveText + text;
}

// The channel store's one-line cookie text as the platform keeps it: one
// "name=value" a line.
QString cookie_lines(const QString &header)
{
	QStringList lines;
	for (const QString &pair : header.split(QStringLiteral("; "), Qt::SkipEmptyParts))
		lines << pair.trimmed();
	return lines.join(QLatin1Char('\n'));
}

// Before the test main takes the environment the cases start from: the page
// engine reads it as its first page starts.
[[maybe_unused]] const bool g_tv_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

// What the account's login page does once shown, as a user would.
enum class TorvuSignIn {
	SignsIn,     // the form sent: the account's cookies set, back to "return_url"
	SignedOut,   // back to "return_url" without them
	ForgedState, // signed in, back with another state
	Waits,       // the page waits: the user closes the window
};

class TorvuLiveTest : public outputs_test::ServiceLiveTest {
protected:
	// What the dialog is answered with, once it shows.
	using DialogAnswer = std::function<void(VTOLiveInfoTorvuTV *dialog, VTOPlatformTorvuTV *platform)>;

	bool withPages() const override { return true; }
	// The live-end summary shows over the studio's frame.
	bool withMainFrame() const override { return true; }

	void startServices() override
	{
		ASSERT_TRUE(tv.start());
		ASSERT_TRUE(live.start());
		// The ingest is the process's, and records each key into one file: a
		// key of each case's own, so that no case reads another's recording.
		static int cases = 0;
		channel = {QStringLiteral("tv-sub-301"), QStringLiteral("tvkey-301-aBcD9-%1").arg(++cases),
			   ingest->url("live")};
		live.addChannel(channel);
		live.setIngest(ingest);
	}

	void writeSettings() override
	{
		addSettings(torvutv_settings(tv, live) + "login_page_url=" + tv.baseUrl().toUtf8() +
			    "/signin\nlogin_done_url=" + tv.baseUrl().toUtf8() + "/home\n");
		serveLoginPages();
	}

	QJsonObject signedInUser() const override
	{
		return QJsonObject{{"QUIB_SES", "ses-tv"}, {"QUIB_CHK", "chk-tv"}};
	}

	void installSeams() override { qApp->installTranslator(&texts); }

	void removeSeams() override
	{
		if (dialogs)
			qApp->removeEventFilter(dialogs.get());
		dialogs.reset();
		qApp->removeTranslator(&texts);
		VTOPlatformTorvuTV::setCheckPublishingPauseMs(0);
	}

	void stopServices() override
	{
		live.setIngest(nullptr);
		live.stop();
		tv.stop();
	}

	void SetUp() override
	{
		ServiceLiveTest::SetUp();
		if (HasFatalFailure())
			return;
		driver->answerDialogs(PlatformTestDriver::Press::Nothing);
		dialogs = std::make_unique<DialogWatch>(this);
		qApp->installEventFilter(dialogs.get());
	}

	int onAlert(const vto::alerts::AlertRequest &request) override
	{
		const int answer = ServiceLiveTest::onAlert(request);
		if (whenAlerted)
			whenAlerted(request);
		return answer;
	}

	// Answers each TORVU TV dialog once it shows: the case's answer, then OK.
	struct DialogWatch : QObject {
		explicit DialogWatch(TorvuLiveTest *test) : test(test) {}
		bool eventFilter(QObject *watched, QEvent *event) override
		{
			auto *dialog = qobject_cast<VTOLiveInfoTorvuTV *>(watched);
			if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
				return false;
			++shown;
			QTimer::singleShot(0, dialog, [this, dialog] {
				if (test->answer)
					test->answer(dialog, test->platform());
				dialog->okButton()->click();
			});
			return false;
		}
		TorvuLiveTest *test;
		int shown = 0;
	};

	bool seed()
	{
		if (!seedChannel(channelRecord(k_uuid, QStringLiteral("TORVU TV"),
					       {{g_subChannelId, channel.subChannelId},
						{g_nickName, QString::fromLatin1(k_nick)},
						{QStringLiteral("cookie"), cookie_lines(tv.cookieHeader())}})) ||
		    !platform())
			return false;
		// The schedules the fake lists would otherwise bring up the modal notice.
		platform()->scheLiveNoticeShown = true;
		return true;
	}

	// The account's login page on the fake: a form sent at once, its answer
	// the account's cookies and the way back.
	void serveLoginPages()
	{
		tv.route(
			QStringLiteral("/signin"), QStringLiteral("signin"),
			[this](const TorvuSeenRequest &request) {
				if (request.method == QLatin1String("GET") && signIn.load() == TorvuSignIn::Waits)
					return QHttpServerResponse("text/html",
								   QByteArray("<html><body>sign in</body></html>"));
				if (request.method == QLatin1String("GET")) {
					const QString back =
						request.query.queryItemValue("return_url", QUrl::FullyDecoded);
					return QHttpServerResponse(
						"text/html",
						QStringLiteral(
							"<html><body><form id=f method=post action=/signin>"
							"<input name=id value=mina><input type=hidden "
							"name=return_url value=\"%1\"></form><script>"
							"document.getElementById('f').submit();</script></body></html>")
							.arg(back.toHtmlEscaped())
							.toUtf8());
				}
				QUrl back(QUrlQuery(QString::fromUtf8(request.body))
						  .queryItemValue("return_url", QUrl::FullyDecoded));
				if (signIn.load() == TorvuSignIn::ForgedState) {
					QUrlQuery query(back);
					const QString state = query.queryItemValue("state");
					query.removeAllQueryItems("state");
					query.addQueryItem("state", "forged" + state);
					back.setQuery(query);
				}
				QHttpServerResponse reply("text/html", QByteArray(),
							  QHttpServerResponse::StatusCode::Found);
				reply.addHeader("Location", back.toString(QUrl::FullyEncoded).toUtf8());
				if (signIn.load() != TorvuSignIn::SignedOut)
					for (const QString &pair : tv.cookieHeader().split(QStringLiteral("; ")))
						reply.addHeader("Set-Cookie", (pair + "; Path=/").toUtf8());
				return reply;
			},
			true);
		tv.route(
			QStringLiteral("/home"), QStringLiteral("home"),
			[](const TorvuSeenRequest &) {
				return QHttpServerResponse("text/html", QByteArray("<html><body>TORVU</body></html>"));
			},
			true);
	}

	bool addTorvuChannel(const std::function<bool()> &closeWhen = {})
	{
		return addChannel(QStringLiteral("TORVU TV"), SignInWindow::Browser, closeWhen);
	}
	QList<QVariantMap> torvuChannels() const { return channelsOf(QStringLiteral("TORVU TV")); }

	// Each TORVU TV channel's id and picture, for a failure's message.
	std::string pictures() const
	{
		std::string text;
		for (const QVariantMap &record : torvuChannels())
			text += record.value(g_subChannelId).toString().toStdString() + ": " +
				record.value(g_userIconCachePath).toString().toStdString() + " (" +
				std::to_string(QFileInfo(record.value(g_userIconCachePath).toString()).size()) +
				" bytes)\n";
		return text;
	}

	VTOPlatformTorvuTV *platform() const
	{
		return qobject_cast<VTOPlatformTorvuTV *>(api->getExistedPlatformById(k_uuid));
	}

	QString stored(const QString &key) const { return store->getChannelInfo(k_uuid).value(key).toString(); }

	// The fake's scheduled live with title, chosen in the dialog's menu.
	DialogAnswer chooseSchedule(const QString &title)
	{
		tv.setLivesReply(QJsonDocument(QJsonObject{{"meta", QJsonArray{QJsonObject{{"oliveId", k_schedule_id},
											   {"title", title}}}}})
					 .toJson());
		return [](VTOLiveInfoTorvuTV *dialog, VTOPlatformTorvuTV *) {
			emit dialog->scheduleCombox()->pressed();
			const QString id = QString::number(k_schedule_id);
			ASSERT_TRUE(vto::test::waitUntil(
				[&] {
					const auto &items = dialog->menuItems();
					return !items.empty() && items.front().id == id;
				},
				10s));
			emit dialog->scheduleCombox()->menuItemClicked(id);
			dialog->scheduleCombox()->menu()->hide();
		};
	}

	QJsonObject startItem() const
	{
		const QList<vto::backend::ReceivedRequest> starts = backend.requestsTo("/live/direct/v2/start");
		return starts.isEmpty() ? QJsonObject() : starts.last().json.value("livePlatform").toObject();
	}

	QList<int> closedIds() const
	{
		QList<int> ids;
		for (const TorvuLiveRequest &request : live.requests(live_route::close))
			ids << request.query.queryItemValue("liveId").toInt();
		return ids;
	}

	// The texts as they ship, for the titles and the alert the user sees.
	QString shipped(const char *key, const QString &argument) const
	{
		return texts.texts.value(QLatin1String(key)).arg(argument);
	}

	vto::test::ShippedTexts texts;
	TorvuLiveChannel channel;
	// Runs at each alert, after it is kept.
	std::function<void(const vto::alerts::AlertRequest &)> whenAlerted;
	DialogAnswer answer;
	FakeTorvuTV tv;
	FakeTorvuTVLive live;
	std::unique_ptr<DialogWatch> dialogs;
	std::atomic<TorvuSignIn> signIn{TorvuSignIn::SignsIn};
};

struct ImmediateCase {
	const char *name;
	bool pickImage;
};

class TorvuImmediateLiveTest : public TorvuLiveTest, public testing::WithParamInterface<ImmediateCase> {};

TEST_P(TorvuImmediateLiveTest, OkQuickStartsStreamsToTheIngestAndTheEndClosesTheLiveOnce)
{
	ASSERT_TRUE(seed());
	const QString image = vto::test::makeTempDir("images") + "/thumb.png";
	ASSERT_TRUE(vto::test::writeFile(image, vto::services::torvuPng()));
	const bool pick = GetParam().pickImage;
	answer = [&](VTOLiveInfoTorvuTV *dialog, VTOPlatformTorvuTV *) {
		dialog->titleEdit()->setText(QStringLiteral("Evening talk"));
		if (pick)
			dialog->thumbnailButton()->setImagePath(image);
	};
	ASSERT_TRUE(driver->goLive(60s)) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(dialogs->shown, 1);

	// The picked image first, as the file; its address goes to the quick start.
	const QList<TorvuSeenRequest> uploads = tv.requests(tv_route::upload);
	ASSERT_EQ(uploads.size(), pick ? 1 : 0) << why();
	if (pick) {
		EXPECT_EQ(uploads.first().fileName, "thumb.png");
		EXPECT_EQ(uploads.first().fileData, vto::services::torvuPng());
		EXPECT_EQ(uploads.first().query.queryItemValue("channelId"), channel.subChannelId);
	}
	const QList<TorvuLiveRequest> starts = live.requests(live_route::quickStart);
	ASSERT_EQ(starts.size(), 1) << why();
	const QJsonObject body = starts.first().json;
	EXPECT_EQ(body.value("title").toString(), "Evening talk");
	EXPECT_EQ(body.value("rehearsalYn").toString(), "N");
	ASSERT_TRUE(body.value("thumbnailImageUrl").isString()) << "a text, also without an image";
	EXPECT_EQ(body.value("thumbnailImageUrl").toString(), pick ? tv.baseUrl() + "/images/1.png" : "null");
	EXPECT_EQ(starts.first().query.queryItemValue("channelId"), channel.subChannelId);
	// The API base the studio reads: the local back end's.
	EXPECT_EQ(starts.first().query.queryItemValue("api"), backend.baseUrl());
	// Stream information before it, signed with the studio's key.
	const QList<TorvuLiveRequest> infos = live.requests(live_route::streamInfo);
	ASSERT_EQ(infos.size(), 1);
	EXPECT_TRUE(vto::backend::signatureValid(infos.first().url, vto::backend::testGatewayKey()))
		<< infos.first().url.toStdString();

	EXPECT_EQ(stored(g_shareUrl), live.pcLiveUrl(k_first_live_id));
	EXPECT_EQ(platform()->getShareUrl(), live.pcLiveUrl(k_first_live_id));
	EXPECT_EQ(stored(g_viewers), "0");
	EXPECT_EQ(QString::fromStdString(platform()->getLiveTitle()), "Evening talk");
	const QJsonObject item = startItem();
	EXPECT_EQ(item.value("platform").toString(), "TORVUTV");
	EXPECT_EQ(item.value("streamUrl").toString(), channel.serverUrl);
	EXPECT_EQ(item.value("streamKey").toString(), channel.streamKey);
	EXPECT_EQ(item.value("liveId").toInt(), k_first_live_id);
	EXPECT_EQ(item.value("isRehearsal"), QJsonValue(false));
	EXPECT_EQ(item.value("channelId").toString(), channel.subChannelId);
	EXPECT_EQ(item.value("scheduled"), QJsonValue(false));
	EXPECT_EQ(item.value("simulcastChannel").toString(), k_nick);

	ASSERT_TRUE(streamsToTheIngest(channel.streamKey));
	EXPECT_TRUE(live.requests(live_route::close).isEmpty());
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(closedIds(), QList<int>{k_first_live_id}) << why();
	EXPECT_EQ(live.live(k_first_live_id).status, "CLOSED");
	EXPECT_EQ(stored(g_shareUrl), "");
	// A live that ran: the next one starts from a fresh choice.
	EXPECT_EQ(platform()->selectedScheLiveId, -1);
	EXPECT_EQ(platform()->prepareLiveInfo, nullptr);
	EXPECT_EQ(platform()->currentLive, nullptr);
	EXPECT_TRUE(recordedH264(QSize(kCx, kCy)));
	EXPECT_TRUE(alerts.isEmpty()) << why();

	const std::vector<vto::test::NamedSecret> secrets = {{"stream key", channel.streamKey.toStdString()}};
	EXPECT_TRUE(noSecretLogged(secrets));
}

INSTANTIATE_TEST_SUITE_P(Images, TorvuImmediateLiveTest,
			 testing::Values(ImmediateCase{"NewImage", true}, ImmediateCase{"NoImage", false}),
			 [](const testing::TestParamInfo<ImmediateCase> &info) {
				 return std::string(info.param.name);
			 });

TEST_F(TorvuLiveTest, ARehearsalQuickStartsAsOneClosesNothingAndKeepsTheChoice)
{
	ASSERT_TRUE(seed());
	answer = [](VTOLiveInfoTorvuTV *dialog, VTOPlatformTorvuTV *) {
		dialog->titleEdit()->setText(QStringLiteral("Sound check"));
		// Commits at once; the OK pressed after it is ignored while it runs.
		dialog->rehearsalButton()->click();
	};
	ASSERT_TRUE(driver->goLive(60s)) << why();
	const QList<TorvuLiveRequest> starts = live.requests(live_route::quickStart);
	ASSERT_EQ(starts.size(), 1) << why();
	EXPECT_EQ(starts.first().json.value("rehearsalYn").toString(), "Y");
	EXPECT_EQ(startItem().value("isRehearsal"), QJsonValue(true));
	// No viewers are counted for a rehearsal.
	EXPECT_FALSE(store->getChannelInfo(k_uuid).contains(g_viewers));
	ASSERT_TRUE(streamsToTheIngest(channel.streamKey));
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_TRUE(live.requests(live_route::close).isEmpty()) << why();
	EXPECT_EQ(stored(g_shareUrl), "");
	EXPECT_EQ(platform()->currentLive, nullptr);
	ASSERT_NE(platform()->prepareLiveInfo, nullptr);
	EXPECT_TRUE(platform()->prepareLiveInfo->isRehearsal);
	EXPECT_EQ(platform()->prepareLiveInfo->title, "Sound check");
}

TEST_F(TorvuLiveTest, AScheduledLiveOpensOnceTheServiceSeesTheStreamPublish)
{
	ASSERT_TRUE(seed());
	live.addScheduledLive(k_schedule_id, channel.subChannelId, 41);
	// The service answers "not publishing" until nginx reports the stream.
	VTOPlatformTorvuTV::setCheckPublishingPauseMs(200);
	answer = chooseSchedule(QStringLiteral("  "));
	ASSERT_TRUE(driver->goLive(60s)) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	// Preparing read the key only: nothing is created before the stream runs.
	EXPECT_TRUE(live.requests(live_route::quickStart).isEmpty());
	EXPECT_EQ(live.live(k_schedule_id).opens, 1) << why();
	const QList<TorvuLiveRequest> infos = live.requests(live_route::streamInfo);
	ASSERT_GE(infos.size(), 2) << "one while preparing, then the checks";
	EXPECT_TRUE(ingest->published().contains(channel.streamKey)) << "opened only once published";
	const QList<TorvuSeenRequest> options = tv.requests(tv_route::commentOptions);
	ASSERT_EQ(options.size(), 1) << why();
	EXPECT_EQ(options.first().query.queryItemValue("liveId"), QString::number(k_schedule_id));
	EXPECT_EQ(stored(g_shareUrl), live.pcLiveUrl(k_schedule_id));
	EXPECT_EQ(platform()->getCurrentLive()->pv, 41);
	// A blank title is the default one, for a scheduled live too.
	EXPECT_EQ(platform()->prepareLiveInfo->title, shipped("LiveInfo.live.title.suffix", k_nick));
	const QJsonObject item = startItem();
	EXPECT_EQ(item.value("liveId").toInt(), k_schedule_id);
	EXPECT_EQ(item.value("scheduled"), QJsonValue(true));

	ASSERT_TRUE(streamsToTheIngest(channel.streamKey));
	ASSERT_TRUE(driver->endLive()) << why();
	EXPECT_EQ(closedIds(), QList<int>{k_schedule_id}) << why();
	EXPECT_EQ(platform()->selectedScheLiveId, -1);
	EXPECT_TRUE(recordedH264(QSize(kCx, kCy)));
}

// The back end refuses the start after the platform prepared: an immediate
// live the quick start made is closed, a scheduled one was never opened.
struct RefusedCase {
	const char *name;
	bool scheduled;
	int closes;
};

class TorvuRefusedStartTest : public TorvuLiveTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(TorvuRefusedStartTest, AFailedPrepareClosesOnlyAnImmediateLive)
{
	ASSERT_TRUE(seed());
	live.addScheduledLive(k_schedule_id, channel.subChannelId);
	backend.script("/live/direct/v2/start", {vto::backend::ScriptedReply{500, R"({"code": 500})"}});
	if (GetParam().scheduled)
		answer = chooseSchedule(QStringLiteral("Planned"));
	EXPECT_FALSE(driver->goLive(30s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 10s));
	ASSERT_EQ(live.requests(live_route::quickStart).size(), GetParam().scheduled ? 0 : 1) << why();
	ASSERT_TRUE(vto::test::waitUntil([&] { return live.requests(live_route::close).size() >= GetParam().closes; },
					 10s));
	// Nothing more arrives once the closes that were due came.
	ASSERT_TRUE(vto::test::drainEvents(4, 5s));
	EXPECT_EQ(live.requests(live_route::close).size(), GetParam().closes) << why();
	if (!GetParam().scheduled) {
		EXPECT_EQ(closedIds(), QList<int>{k_first_live_id});
	}
	EXPECT_EQ(stored(g_shareUrl), "");
	EXPECT_TRUE(live.requests(live_route::open).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TorvuRefusedStartTest,
			 testing::Values(RefusedCase{"Immediate", false, 1}, RefusedCase{"Scheduled", true, 0}),
			 [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

TEST_F(TorvuLiveTest, ALiveTheServiceClosedStopsTheStreamBeforeTheAlertOpens)
{
	ASSERT_TRUE(seed());
	ASSERT_TRUE(driver->goLive(60s)) << why();
	ASSERT_TRUE(streamsToTheIngest(channel.streamKey));
	driver->takeStatuses();
	int stopRequests = 0;
	QObject::connect(
		store, &VTOChannelDataAPI::toStopBroadcast, panel.get(), [&](int) { ++stopRequests; },
		Qt::DirectConnection);

	// The service's own words only: a lower-case "closed" is no end.
	live.setLiveStatus(k_first_live_id, QStringLiteral("closed"), 12, 3, 4);
	QMetaObject::invokeMethod(platform(), "onCheckStatus");
	ASSERT_TRUE(vto::test::waitUntil([&] { return stored(g_viewers) == "12"; }, 10s)) << why();
	const QList<TorvuLiveRequest> polls = live.requests(live_route::status);
	ASSERT_EQ(polls.size(), 1);
	EXPECT_EQ(polls.first().headers.value("ticket"), FakeTorvuTVLive::k_ticket_id);
	EXPECT_EQ(polls.first().headers.value("objectid"), FakeTorvuTVLive::k_object_id);
	EXPECT_EQ(polls.first().headers.value("templateid"), FakeTorvuTVLive::k_template_id);
	EXPECT_EQ(polls.first().headers.value("lang"), "ko");
	ASSERT_TRUE(vto::test::drainEvents(4, 5s));
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	EXPECT_EQ(stopRequests, 0);
	EXPECT_TRUE(alerts.isEmpty()) << why();

	// "CLOSED": the stream is asked to stop first, then the user is told.
	std::optional<int> stopsAtAlert;
	QString reasonAtAlert;
	whenAlerted = [&](const vto::alerts::AlertRequest &) {
		stopsAtAlert = stopRequests;
		reasonAtAlert = api->getLiveEndReason();
	};
	live.setLiveStatus(k_first_live_id, QStringLiteral("CLOSED"), 15, 3, 4);
	QMetaObject::invokeMethod(platform(), "onCheckStatus");
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 30s)) << why();
	ASSERT_TRUE(stopsAtAlert.has_value()) << why();
	EXPECT_EQ(*stopsAtAlert, 1);
	EXPECT_EQ(reasonAtAlert, "end live because Torvu TV server end live");
	EXPECT_EQ(alerts, QStringList{shipped("LiveInfo.live.error.stoped.byRemote", "TORVU TV")}) << why();
	// Ended by the service: nothing is left to close, and the choice is cleared.
	EXPECT_TRUE(live.requests(live_route::close).isEmpty()) << why();
	EXPECT_EQ(platform()->prepareLiveInfo, nullptr);
	EXPECT_EQ(platform()->currentLive, nullptr);
	EXPECT_EQ(stored(g_shareUrl), "");
	// The failed live's record for the back end's analytics.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			for (const vto::backend::ReceivedRequest &request : backend.requestsTo("/veltopc/liverecord"))
				if (request.body.contains("9021"))
					return true;
			return false;
		},
		10s))
		<< why();
	bool aborted = false;
	for (const vto::test::Record &record : vto::test::journalRecords()) {
		const vto::test::Record fields = record.value("fields", vto::test::Record::object());
		aborted = aborted || (fields.value("liveAbortService", "") == "TORVU TV" &&
				      fields.value("liveAbortType", "") == "live abort because live platform stop");
	}
	EXPECT_TRUE(aborted) << why();
}

TEST_F(TorvuLiveTest, AddingTorvuTvSignsInOnTheAccountsLoginPageAndItsChannelGoesLive)
{
	tv.setChannels({{channel.subChannelId, QStringLiteral("Mina's studio")}});
	// The account's picture its user information names.
	tv.route(
		QStringLiteral("/img/mina.png"), QStringLiteral("picture"),
		[](const TorvuSeenRequest &) { return QHttpServerResponse("image/png", vto::services::torvuPng()); },
		true);
	ASSERT_TRUE(addTorvuChannel()) << why();

	// The login page, asked to come back to the configured page with this
	// sign-in's state; the account asked with the cookies it set.
	const QList<TorvuSeenRequest> pages = tv.requests(QStringLiteral("signin"));
	// Its reachability asked first (the same address), then the browser's visit.
	ASSERT_EQ(pages.size(), 3) << why();
	const QUrl back(pages.first().query.queryItemValue("return_url", QUrl::FullyDecoded));
	EXPECT_EQ(back.adjusted(QUrl::RemoveQuery).toString(), tv.baseUrl() + "/home");
	EXPECT_GE(QUrlQuery(back).queryItemValue("state").size(), 16);
	const QList<TorvuSeenRequest> users = tv.requests(tv_route::user);
	ASSERT_FALSE(users.isEmpty()) << why();
	EXPECT_TRUE(users.first().accountCookie);

	// The account's channel: its name and emblem. The store decodes the
	// downloaded emblem into its picture cache as the channel is added and
	// deletes its temporary file then, so the picture is read there: the
	// file's size was 0 because it was gone, not because nothing came.
	QString uuid;
	QImage emblem;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			for (const QVariantMap &record : torvuChannels()) {
				const QString path = record.value(g_userIconCachePath).toString();
				if (record.value(g_subChannelId).toString() != channel.subChannelId || path.isEmpty() ||
				    !store->hasCachedImage(path))
					continue;
				uuid = record.value(g_channelUUID).toString();
				emblem = store->getCachedImage(path, QSize());
				return true;
			}
			return false;
		},
		20s))
		<< pictures() << why();
	// The fake's emblem: one opaque pixel of its own colour.
	const QImage sent = QImage::fromData(vto::services::torvuPng());
	ASSERT_FALSE(sent.isNull());
	ASSERT_EQ(emblem.size(), sent.size());
	EXPECT_EQ(emblem.pixel(0, 0), sent.pixel(0, 0));
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_displayLine1).toString(), "Mina's studio");
	EXPECT_EQ(tv.requests(tv_route::emblem).size(), 1);
	EXPECT_TRUE(alerts.isEmpty()) << why();

	// Going live on it: quick-started, the stream at the ingest, then ended
	// with a summary naming it.
	frame->show();
	auto *added = qobject_cast<VTOPlatformTorvuTV *>(selectForLive(uuid));
	ASSERT_TRUE(added);
	added->scheLiveNoticeShown = true;
	answer = [](VTOLiveInfoTorvuTV *dialog, VTOPlatformTorvuTV *) {
		dialog->titleEdit()->setText(QStringLiteral("First live"));
	};
	ASSERT_TRUE(driver->goLive(60s)) << why();
	EXPECT_EQ(driver->takeStatuses(), (Ints{1, 2, 3, 4}));
	const QList<TorvuLiveRequest> starts = live.requests(live_route::quickStart);
	ASSERT_EQ(starts.size(), 1) << why();
	EXPECT_EQ(starts.first().query.queryItemValue("channelId"), channel.subChannelId);
	ASSERT_TRUE(streamsToTheIngest(channel.streamKey));
	QStringList summary;
	ASSERT_TRUE(endLiveReadingSummary(QStringLiteral("Mina's studio"), summary));
	EXPECT_EQ(summary.first(), QString::number(VTOLiveEndDialog::Live));
	EXPECT_TRUE(summary.contains(QStringLiteral("Mina's studio"))) << summary.join(" | ").toStdString();
	EXPECT_EQ(closedIds(), QList<int>{k_first_live_id}) << why();
	EXPECT_TRUE(recordedH264(QSize(kCx, kCy)));
	EXPECT_TRUE(alerts.isEmpty()) << why();
	EXPECT_TRUE(noSecretLogged({{"login cookie", "ses-4d2a9f"}}));
}

// A login given up, a return of another sign-in, a closed window, an
// account address and the token exchange failing each leave no channel, and
// the user reads why.
TEST_F(TorvuLiveTest, AGivenUpOrForgedOrFailedSignInAddsNoChannelAndSaysWhy)
{
	struct Case {
		const char *name;
		TorvuSignIn behaviour;
		int accountStatus;
		const char *said;
	};
	const Case cases[] = {
		{"signed out", TorvuSignIn::SignedOut, 0, "TORVU TV sent back no sign-in"},
		{"wrong state", TorvuSignIn::ForgedState, 0, "did not belong to this sign-in"},
		{"window closed", TorvuSignIn::Waits, 0, "The TORVU TV sign-in window was closed"},
		{"account address 500", TorvuSignIn::SignsIn, 500, "its server answered 500"},
		// The channel list's token, exchanged once the account signed in.
		{"token address 500", TorvuSignIn::SignsIn, -500,
		 "TORVU TV could not complete the sign-in (its server answered 500)"},
	};
	translateAsShipped(texts);
	tv.setChannels({{channel.subChannelId, QStringLiteral("Mina's studio")}});
	// The channel strip shows the errors an add left, as it does in the studio.
	QObject strip;
	QObject::connect(
		store, &VTOChannelDataAPI::networkInvalidOcurred, &strip, [this] { store->handleNetworkInvalid(); },
		Qt::QueuedConnection);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		signIn = c.behaviour;
		if (c.accountStatus > 0)
			tv.fail(tv_route::user, {c.accountStatus});
		else if (c.accountStatus < 0)
			tv.fail(tv_route::token, {-c.accountStatus});
		const qsizetype pages = tv.requests(QStringLiteral("signin")).size();
		ASSERT_TRUE(addTorvuChannel([&] {
			return c.behaviour == TorvuSignIn::Waits &&
			       tv.requests(QStringLiteral("signin")).size() > pages + 1;
		})) << why();
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s)) << why();
		vto::test::drainEvents();
		EXPECT_TRUE(torvuChannels().isEmpty());
		ASSERT_EQ(alerts.size(), 1) << why();
		EXPECT_TRUE(alerts.first().contains(QLatin1String(c.said))) << alerts.first().toStdString();
		EXPECT_TRUE(alerts.first().contains(QLatin1String("no channel was added"), Qt::CaseInsensitive))
			<< alerts.first().toStdString();
	}
	EXPECT_TRUE(tv.requests(tv_route::channels).isEmpty()) << "no channel was listed";
}

} // namespace
} // namespace torvutv_live_test
