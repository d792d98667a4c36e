// A YouTube live after it started, for real: the main window, the local back
// end, the fake YouTube and its nginx ingest. The status polls and their
// health toasts, the rehearsal that YouTube tests and then starts itself,
// a broadcast YouTube ends, ending or re-arming the broadcast, and the tip
// about YouTube's auto start.

#include "fake-youtube.h"
#include "ingest.h"
#include "journal-records.hpp"
#include "outputs-fixture.hpp"
#include "platform-driver.h"
#include "shipped-texts.hpp"
#include "youtube-engine-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"
#include "common/VTOWebPageOpener.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"

#include <velto-backend/backend.h>

#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/frontend-events.h>
#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeYoutube;
using vto::services::Fault;
using vto::services::Ingest;
using vto::services::PlatformTestDriver;
using vto::services::SeenRequest;
using vto::services::YoutubeChannel;

namespace outputs_test::live_phase {
namespace {

// The fake's one account. Tests seed the studio's channel from it, and addBroadcast takes its id
// to make scheduled broadcasts.
const YoutubeChannel k_channel{"UCvelto-phase", "ya29.phase-access-token", "1//refresh-token-of-phase"};
constexpr const char *k_uuid = "{youtube-phase}";
// The broadcast's id follows directly. A live shares k_share + id, a rehearsal k_rehearsal + id,
// and useLinks writes both to the settings with %1 in the id's place.
constexpr const char *k_share = "https://share.test/watch?v=";
constexpr const char *k_rehearsal = "https://rehearsal.test/video/";
// Here the id goes in the middle, so tests fill %1 with arg instead of appending.
constexpr const char *k_studio = "https://studio.test/video/%1/livestreaming";
// Button values of QDialogButtonBox: OK, Cancel and the tip's second button.
constexpr int k_ok = 0x00000400;
constexpr int k_cancel = 0x00400000;
// A bit apart from OK's, so buttons & k_goto_page tells a tip with a second button from one with
// OK alone: 1024 | 8192 is 9216.
constexpr int k_goto_page = 8192;
// Compared whole with getLiveEndReason, so a change of its wording in the studio must be made here
// too.
constexpr const char *k_end_reason =
	"MQTT message live abort because YouTube receive mqtt REQUEST_BROADCAST_END message";
// The end question's buttons: No ends the live, Yes goes on.
constexpr int k_end = 0x00010000;
constexpr int k_go_on = 0x00004000;

// What ships, read from the locale file.
const vto::test::ShippedTexts &shipped()
{
	// Built on first use and kept for the run, so the locale file is not read again for each text.
	static const vto::test::ShippedTexts texts;
	return texts;
}

// The text the studio shows for a key (the key itself in a test, which
// loads no locale); the key must ship with a text of its own.
QString t(const char *key)
{
	// EXPECT and not ASSERT, since an ASSERT can only leave a function that returns void. A key
	// without a text fails the test, which still runs on.
	EXPECT_FALSE(shipped().texts.value(QString::fromLatin1(key)).isEmpty()) << key << " ships no text";
	return lookup_text(key);
}

QString youtubeText(const char *key)
{
	// With no locale loaded the text is the key, which has no %1. Replace then leaves it as it is,
	// where arg would log a warning.
	return t(key).replace("%1", "YouTube");
}

// Runs the studio against the fake and records what the user would meet: alerts, toasts, opened
// pages and front-end events. Tests go live through the driver, move the broadcast on the fake,
// and compare these records with the requests the fake saw.
class YoutubeLivePhaseTest : public YoutubeEngineTest {
protected:
	YoutubeLivePhaseTest() : YoutubeEngineTest(k_channel) {}

	// Some tests put platforms into the active list by hand. The list is emptied first, so the
	// base class does not tear down with them in it. The api is null when the set-up failed before
	// it was fetched.
	void TearDown() override
	{
		if (api)
			api->setActivePlatformsForTesting({}, {});
		YoutubeEngineTest::TearDown();
	}

	// Needs the [youtube] group in the file already, which writeSettings puts there.
	void useSettings() override { useLinks(QString::fromLatin1(k_studio)); }
	int onAlert(const vto::alerts::AlertRequest &request) override
	{
		// Recorded before the answer is worked out, so sequence holds the alert at the moment it
		// opened. A test that sets no answer presses OK.
		alerts.push_back(request);
		sequence << "alert:" + request.message;
		return answer ? answer(request) : k_ok;
	}
	void installSeams() override
	{
		// Toasts are kept here instead of shown, and a page is noted instead of opened, so no
		// browser starts during a run.
		vto::toasts::setPresenter(
			{[this](const vto::toasts::ToastRequest &request) { toasts.push_back(request); }, {}, {}});
		vto::setWebPageOpener([this](const QUrl &url) {
			opened << url;
			return true;
		});
		// Registered with this as its data. removeSeams must pass the same pair to take it out
		// again.
		ASSERT_TRUE(vto_frontend_add_event_callback(&YoutubeLivePhaseTest::onHostEvent, this));
	}
	void removeSeams() override
	{
		// Undone in the reverse order of installSeams. All three hold a pointer to this fixture
		// and must not be called once it is gone.
		vto_frontend_remove_event_callback(&YoutubeLivePhaseTest::onHostEvent, this);
		vto::setWebPageOpener({});
		vto::toasts::clearPresenter();
	}

	// Static, because the front end takes a plain function with a data pointer, which carries the
	// fixture.
	static void onHostEvent(int event, const QVariantList &, void *data)
	{
		auto *self = static_cast<YoutubeLivePhaseTest *>(data);
		self->events.push_back(event);
		self->sequence << QStringLiteral("event:%1").arg(event);
	}

	// The YouTube links of this run: share, rehearsal and the Studio page.
	void useLinks(const QString &studio)
	{
		// Rewrites the file as a whole: the text up to the group's header, the three links, then
		// the old lines without earlier links. It can thus run again within a test, as the one for
		// the tip's link does for each of its cases.
		QByteArray text = vto::test::readFile(settingsPath);
		const QByteArray links = "share_url=" + QByteArray(k_share) +
					 "%1\nrehearsal_url=" + QByteArray(k_rehearsal) +
					 "%1\nstudio_manager_url=" + studio.toUtf8() + "\n";
		const int group = text.indexOf("[youtube]\n");
		ASSERT_GE(group, 0);
		// The header with its line break is 10 characters long. The links go right behind it, so
		// they belong to this group whatever follows.
		QByteArray rest = text.mid(group + 10);
		// Earlier links of this run give way.
		QByteArrayList lines = rest.split('\n');
		// Without this a second call would leave the same keys twice in the group. It looks at the
		// lines from the header to the end of the file.
		lines.erase(std::remove_if(lines.begin(), lines.end(),
					   [](const QByteArray &line) {
						   return line.startsWith("share_url=") ||
							  line.startsWith("rehearsal_url=") ||
							  line.startsWith("studio_manager_url=");
					   }),
			    lines.end());
		text = text.left(group + 10) + links + lines.join('\n');
		ASSERT_TRUE(vto::test::writeFile(settingsPath, text));
		vto::settings::useFile(settingsPath);
	}

	// The story behind a failure: the alerts so far, the requests the fake saw and the log.
	// Streamed behind an assertion it is built only when that assertion fails, so passing checks
	// don't pay for it.
	std::string why() const
	{
		std::string text;
		for (const vto::alerts::AlertRequest &alert : alerts)
			text += "alert: " + alert.message.toStdString() + "\n";
		return text + youtube.routes().join(", ").toStdString() + "\n" + liveLog();
	}
	// Counts the records whose message begins with the prefix, over the journal and not since the
	// last call. A test that repeats a step takes the count before it and compares the difference.
	int logCount(const std::string &prefix) const
	{
		int count = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			if (record.value("message", "").rfind(prefix, 0) == 0)
				++count;
		return count;
	}
	// The count is a total and a lower bound: with one such line logged before, waiting for the
	// next one means passing 2.
	bool waitLog(const std::string &prefix, int count, std::chrono::milliseconds bound = 10s) const
	{
		return vto::test::waitUntil([&] { return logCount(prefix) >= count; }, bound);
	}
	// The requests of the live phase: the polls, statistics and transitions.
	QStringList phaseRoutes() const
	{
		QStringList out;
		for (const SeenRequest &request : youtube.requests()) {
			// The same route also serves requests without an id, which do not belong to the polls
			// and are left out.
			const bool poll = request.route == "GET /liveBroadcasts" && request.query.hasQueryItem("id");
			if (poll || request.route == "GET /liveStreams" || request.route == "GET /videos" ||
			    request.route == "POST /liveBroadcasts/transition")
				out << request.route;
		}
		return out;
	}
	// Matches the route alone. Callers that need one kind of request, such as the transitions to
	// testing, look at its parameters themselves.
	QList<SeenRequest> seen(const QString &route) const
	{
		QList<SeenRequest> out;
		for (const SeenRequest &request : youtube.requests())
			if (request.route == route)
				out << request;
		return out;
	}
	// The whole text must match, so expected messages come from t or youtubeText.
	int countAlerts(const QString &message) const
	{
		return int(std::count_if(alerts.begin(), alerts.end(), [&](const vto::alerts::AlertRequest &alert) {
			return alert.message == message;
		}));
	}
	// The toasts of the YouTube platform: the studio's notice about chat
	// sources at every stream start is someone else's.
	std::vector<vto::toasts::ToastRequest> youtubeToasts() const
	{
		// The notice is known by its text up to the first %1, as what follows varies. In a test
		// the text is the key, which has no %1: indexOf gives -1 and left(-1) returns the whole
		// string.
		const QString chat = t("Chat.Toast.NoChatSource.WhenStreaming");
		const QString chatStart = chat.left(chat.indexOf("%1"));
		std::vector<vto::toasts::ToastRequest> out;
		for (const vto::toasts::ToastRequest &toast : toasts)
			if (!toast.message.startsWith(chatStart))
				out.push_back(toast);
		return out;
	}
	QStringList toastTexts() const
	{
		QStringList out;
		for (const vto::toasts::ToastRequest &toast : youtubeToasts())
			out << toast.message;
		return out;
	}
	// Finished, and the stream output gone too (300 ms after its stop): the next live can start.
	bool waitIdle(std::chrono::milliseconds bound = 30s) const
	{
		// All four must hold at once, since the platform, the store and the output come to rest at
		// different moments. No handler counts as no output.
		return vto::test::waitUntil(
			[&] {
				BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
				return api->getLiveStatus() == VTOPlatformApi::Normal &&
				       store->currentBroadcastState() == LiveReady && !window->StreamingActive() &&
				       !(handler && window->hasStreamOutput(handler->streamOutput));
			},
			bound);
	}
	// Waits only when the driver's end succeeded; a failed end is reported at once and not after
	// 30 seconds.
	bool endLive() { return driver->endLive() && waitIdle(); }
	// The end asks YouTube to complete the broadcast and goes on without its
	// answer, which a loaded machine delivers after the studio is at rest.
	bool completed(const QString &broadcastId) const
	{
		return vto::test::waitUntil(
			[&] {
				return youtube.broadcast(broadcastId)["status"]["lifeCycleStatus"].toString() ==
				       "complete";
			},
			10s);
	}
	QString boundStreamOf(const QString &broadcastId) const
	{
		return youtube.broadcast(broadcastId)["contentDetails"]["boundStreamId"].toString();
	}
	bool streamActive(const QString &streamId) const
	{
		// A field that is missing on the way reads as an empty string, so a wait on this goes on
		// instead of failing.
		return youtube.stream(streamId)["status"]["streamStatus"].toString() == "active";
	}
	// A scheduled broadcast of the fake as the dialog would offer it selected.
	VTOYoutubeLiveinfoData selectScheduled(VTOPlatformYoutube *platform, const QString &broadcastId)
	{
		// Built from the fake's own answers, first the broadcast, then its video's details. The
		// record goes into the schedule list before it is selected, so the selection names a
		// listed broadcast.
		VTOYoutubeLiveinfoData record(youtube.broadcast(broadcastId));
		record.readVideoDetails(youtube.video(broadcastId));
		record.categoryID = "20";
		platform->setScheduleListForTesting({record});
		platform->setSelectData(record);
		return record;
	}

	// Not emptied between the cases of a test by itself: a loop that counts alerts for each case
	// clears it at the top.
	std::vector<vto::alerts::AlertRequest> alerts;
	// Tells which button an alert gets. Left empty, it means OK.
	std::function<int(const vto::alerts::AlertRequest &)> answer;
	// Holds the chat notice too. Use youtubeToasts or toastTexts for checks in a test that runs a
	// live.
	std::vector<vto::toasts::ToastRequest> toasts;
	QList<QUrl> opened;
	std::vector<int> events;
	// Alerts and front-end events in one list, as "alert:..." and "event:8", because two separate
	// lists could not show which came first.
	QStringList sequence;
};

// Follows one live from its start to the completed broadcast: five health answers with two toasts,
// one transition at the end, and a fresh selection for the next live.
TEST_F(YoutubeLivePhaseTest, ALiveReportsTheStreamsHealthAndEndsTheBroadcastOnYoutube)
{
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	VTOPlatformYoutube *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	EXPECT_EQ(api->getLiveStatus(), 4);
	// Checked before the timer is stopped below. With it still running, its own ticks would add
	// requests and upset the count of five health polls.
	EXPECT_TRUE(platform->isStatusTimerActive());
	EXPECT_EQ(platform->getStatusTimerInterval(), 5000);
	// The ticks are the test's from here.
	platform->stopStatusTimerForTesting();

	// The go-live made this broadcast, so its id is known only now. The share link and the bound
	// stream follow from it.
	const QString id = platform->getSelectID();
	ASSERT_FALSE(id.isEmpty());
	EXPECT_EQ(store->getChannelInfo(k_uuid).value(g_shareUrlTemp).toString(), k_share + id);
	const QString streamId = boundStreamOf(id);
	// The stream reaches the fake through nginx in its own time, so the script of health answers
	// waits until the fake has it active.
	ASSERT_TRUE(vto::test::waitUntil([&] { return streamActive(streamId); }, 20s)) << why();

	// Health is asked every second tick; the first two "noData" of a live
	// are its start, an unknown status is only logged.
	youtube.scriptHealth(streamId, {"noData", "noData", "noData", "good", "unexpected"});
	const std::string answered = "dealLiveStreamStatusSucceed succeed.";
	// Ticks 0, 2, 4, 6 and 8 ask, one for each scripted answer. The first two noData are passed
	// over, the third gives a toast, good gives the second toast, and unexpected is logged.
	for (int tick = 0, polls = 0; tick <= 8; ++tick) {
		platform->statusTickForTesting();
		// Each answer is awaited before the next tick. Otherwise two polls could be under way
		// together and the answers be handled out of order.
		if (tick % 2 == 0) {
			ASSERT_TRUE(waitLog(answered, ++polls)) << "tick " << tick << "\n" << why();
		}
	}
	// Five requests for nine ticks: the odd ones sent none.
	EXPECT_EQ(seen("GET /liveStreams").size(), 5) << phaseRoutes().join(", ").toStdString();
	EXPECT_EQ(toastTexts(),
		  (QStringList{t("LiveInfo.live.health.status.nodata"), t("LiveInfo.live.health.status.good")}));
	for (const vto::toasts::ToastRequest &toast : youtubeToasts())
		EXPECT_EQ(toast.type, VTO_TOAST_WARNING);
	// One line for each noData that was passed over, so the toast above came from the third.
	EXPECT_EQ(logCount("the youtube health status ignore nodata, current count: 2"), 1);
	EXPECT_EQ(logCount("the youtube health status ignore nodata, current count: 1"), 1);
	// The log masks what follows "key:".
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	// Searched by the start of the message only, because the status behind it does not appear in
	// clear.
	const int unknown = vto::test::indexOfMessageStartingWith(records, "the youtube health status is error key: ");
	ASSERT_GE(unknown, 0) << liveLog();
	EXPECT_EQ(records[unknown]["level"], "error");

	ASSERT_TRUE(endLive()) << why();
	EXPECT_TRUE(completed(id)) << youtube.broadcast(id)["status"]["lifeCycleStatus"].toString().toStdString();
	// The broadcast may be complete before the studio's own request for it
	// arrives: the end of the ingest completes it too.
	vto::test::waitUntil([&] { return !seen("POST /liveBroadcasts/transition").isEmpty(); }, 10s);
	// The result of the wait above is not looked at: if no request came, the size check below
	// fails and prints the story.
	const QList<SeenRequest> transitions = seen("POST /liveBroadcasts/transition");
	ASSERT_EQ(transitions.size(), 1) << why();
	EXPECT_EQ(transitions[0].param("broadcastStatus"), "complete");
	EXPECT_EQ(transitions[0].param("id"), id);
	EXPECT_FALSE(platform->isStatusTimerActive());

	// The next live starts from a new broadcast of its own.
	const VTOYoutubeLiveinfoData &next = platform->getSelectData();
	// The selection is a new one without id or stream, yet with a title. An id left over would tie
	// the next live to the completed broadcast.
	EXPECT_TRUE(next.isNormalLive);
	EXPECT_TRUE(next.id.isEmpty());
	EXPECT_TRUE(next.boundStreamId.isEmpty());
	EXPECT_FALSE(next.title.isEmpty());
	EXPECT_TRUE(store->getChannelInfo(k_uuid).value(g_broadcastID).toString().isEmpty());
	EXPECT_EQ(youtubeToasts().size(), 2u) << "no failure was told";
	EXPECT_TRUE(alerts.empty()) << why();

	// Both ids passed through requests and answers during the live, and neither may stand in the
	// log.
	const std::vector<vto::test::NamedSecret> secrets = {{"stream id", streamId.toStdString()},
							     {"broadcast id", id.toStdString()}};
	EXPECT_TRUE(noSecretLogged(secrets));
}

// The status timer runs by itself here. The fake plays YouTube's side by moving the broadcast from
// testing to liveStarting and live, and the studio must follow through its polls.
TEST_F(YoutubeLivePhaseTest, ARehearsalIsTestedOnceAndGoesLiveWhenYoutubeStartsIt)
{
	// The timer ticks every 5 seconds and asks for the broadcast on every third tick, so three
	// more polls would take about 45 seconds, longer than the waits below. At fifty times the
	// speed they take about one.
	vto::clock::setSpeedForTesting(50);
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	driver->answerDialogs(PlatformTestDriver::Press::Rehearsal);
	ASSERT_TRUE(driver->goLive()) << why();
	VTOPlatformYoutube *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	EXPECT_TRUE(platform->isRehearsal());
	EXPECT_TRUE(store->isRehearsal());
	const QString id = platform->getSelectID();
	EXPECT_EQ(store->getChannelInfo(k_uuid).value(g_shareUrlTemp).toString(), k_rehearsal + id);

	// A rehearsal's broadcast neither starts nor stops with its stream, and YouTube shows it to its owner.
	const QList<SeenRequest> inserts = seen("POST /liveBroadcasts");
	ASSERT_EQ(inserts.size(), 1);
	const QJsonObject details = inserts[0].json["contentDetails"].toObject();
	EXPECT_EQ(details["enableAutoStart"], QJsonValue(false));
	EXPECT_EQ(details["enableAutoStop"], QJsonValue(false));
	EXPECT_EQ(details["monitorStream"]["enableMonitorStream"], QJsonValue(true));

	// The end of a live uses the same route with "complete", so the parameter decides what is
	// counted.
	const auto testing = [&] {
		int count = 0;
		for (const SeenRequest &request : seen("POST /liveBroadcasts/transition"))
			count += request.param("broadcastStatus") == "testing" ? 1 : 0;
		return count;
	};
	ASSERT_TRUE(vto::test::waitUntil([&] { return testing() == 1; }, 20s)) << why();
	EXPECT_TRUE(platform->isTestStarted());
	// Counts by route alone, including what the start sent. Only differences from a number taken
	// earlier mean anything.
	const auto polls = [&] { return int(seen("GET /liveBroadcasts").size()); };
	const int pollsThen = polls();
	// Three further answers that say testing give the studio the chance to ask again, which makes
	// the count of one below meaningful.
	ASSERT_TRUE(vto::test::waitUntil([&] { return polls() >= pollsThen + 3; }, 20s)) << why();
	EXPECT_EQ(testing(), 1) << "asked once";
	EXPECT_EQ(youtube.broadcast(id)["status"]["lifeCycleStatus"].toString(), "testing");
	EXPECT_TRUE(seen("GET /videos").isEmpty()) << "no statistics of a rehearsal";
	// Event 8 belongs to the switch from rehearsal to live. None may come before it, and exactly
	// one after.
	EXPECT_EQ(std::count(events.begin(), events.end(), 8), 0);

	// YouTube's site starts it.
	youtube.setLifeCycle(id, "liveStarting");
	const QString switched = t("LiveInfo.rehearasl.switchto.live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return countAlerts(switched) == 1; }, 20s)) << why();
	// Set only now: liveStarting alone was enough for the switch.
	youtube.setLifeCycle(id, "live");
	EXPECT_FALSE(platform->isRehearsal());
	EXPECT_TRUE(platform->isRehearsalToLive());
	EXPECT_FALSE(store->isRehearsal());
	EXPECT_EQ(store->getChannelInfo(k_uuid).value(g_shareUrlTemp).toString(), k_share + id);
	// Must be known to be there first. For a missing entry indexOf gives -1, which would pass as
	// earlier than the alert.
	ASSERT_TRUE(sequence.contains("event:8")) << sequence.join(", ").toStdString();
	EXPECT_LT(sequence.indexOf("event:8"), sequence.indexOf("alert:" + switched))
		<< "the alert opens after the reply: " << sequence.join(", ").toStdString();
	const auto alert = std::find_if(alerts.begin(), alerts.end(), [&](const vto::alerts::AlertRequest &each) {
		return each.message == switched;
	});
	// Ends the test before the iterator is used, should no alert match.
	ASSERT_NE(alert, alerts.end());
	EXPECT_EQ(alert->kind, "warning");
	EXPECT_EQ(alert->title, t("Alert.Title"));
	// OK alone: the user is told of the switch and has nothing to choose.
	EXPECT_EQ(alert->buttons, k_ok);

	// Statistics from now on, and the switch happens once.
	const int afterSwitch = polls();
	// Two more polls of the broadcast would show a second switch, and the statistics, asked on
	// every tick now, must have come at least three times.
	ASSERT_TRUE(vto::test::waitUntil([&] { return polls() >= afterSwitch + 2 && seen("GET /videos").size() >= 3; },
					 20s))
		<< why();
	EXPECT_EQ(std::count(events.begin(), events.end(), 8), 1);
	EXPECT_EQ(countAlerts(switched), 1);

	ASSERT_TRUE(endLive()) << why();
	// Once it went live the broadcast is completed at the end, unlike a scheduled one that stayed
	// a rehearsal, which is re-armed.
	EXPECT_TRUE(completed(id)) << youtube.broadcast(id)["status"]["lifeCycleStatus"].toString().toStdString();
	EXPECT_FALSE(toastTexts().contains(youtubeText("LiveInfo.youtube.end.failed")))
		<< toastTexts().join("; ").toStdString();
}

// Which requests each tick of the status timer sends: health every second
// tick; in a rehearsal the stream on every tick until YouTube sees it active,
// and the broadcast every third tick; statistics every tick once YouTube made
// the rehearsal a live.
TEST_F(YoutubeLivePhaseTest, EachTickOfTheStatusTimerPollsWhatItsNumberSays)
{
	// Drives the ticks by hand and compares the requests of each with a table, from tick 0 to 12.
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	driver->answerDialogs(PlatformTestDriver::Press::Rehearsal);
	ASSERT_TRUE(driver->goLive()) << why();
	VTOPlatformYoutube *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	platform->stopStatusTimerForTesting();
	const QString id = platform->getSelectID();
	const QString streamId = boundStreamOf(id);
	// The real activation must have happened before the status is set back to ready. Coming later,
	// it would overwrite ready and the table's first rows would not hold.
	ASSERT_TRUE(vto::test::waitUntil([&] { return streamActive(streamId); }, 20s)) << why();
	// YouTube has not seen the stream yet.
	youtube.setStreamStatus(streamId, "ready");
	// The requests of this kind that the start itself sent. They stay in the list, so each tick
	// looks only at what was added after it began.
	const int preparing = int(phaseRoutes().size());

	const QString stream = "GET /liveStreams", broadcast = "GET /liveBroadcasts", videos = "GET /videos",
		      transition = "POST /liveBroadcasts/transition";
	// What changes on YouTube just before a tick.
	enum Before { Nothing, StreamSeen, YoutubeStartsIt };
	struct Tick {
		int n;
		QStringList routes;
		Before before = Nothing;
	};
	// Even ticks ask for health and multiples of three for the broadcast. Ticks 0 and 2 need the
	// stream for health and for its being active, yet send one request. Tick 5 is odd, no multiple
	// of three, and the stream is already active, so it sends nothing. Tick 12 meets every rule
	// and sends all three polls.
	const Tick ticks[] = {
		{0, {stream, broadcast}},
		{1, {stream}},
		{2, {stream}},
		// Its first answer as active asks for the testing transition.
		{3, {stream, broadcast, transition}, StreamSeen},
		{4, {stream}},
		{5, {}},
		{6, {stream, broadcast}, YoutubeStartsIt},
		{7, {videos}},
		{8, {stream, videos}},
		{9, {broadcast, videos}},
		{10, {stream, videos}},
		{11, {videos}},
		{12, {stream, broadcast, videos}},
	};
	for (const Tick &tick : ticks) {
		SCOPED_TRACE(tick.n);
		if (tick.before == StreamSeen)
			youtube.setStreamStatus(streamId, "active");
		if (tick.before == YoutubeStartsIt)
			youtube.setLifeCycle(id, "liveStarting");
		const int before = int(phaseRoutes().size());
		ASSERT_GE(before, preparing);
		// The tick's number decides what is sent, so a stray tick would shift all later rows. This
		// catches it at the row where it happens.
		ASSERT_EQ(platform->getStatusTickCount(), tick.n);
		platform->statusTickForTesting();
		// Waits for at least the wanted number, so that a surplus request ends the wait too and
		// shows in the comparison below.
		ASSERT_TRUE(
			vto::test::waitUntil([&] { return phaseRoutes().size() >= before + tick.routes.size(); }, 10s))
			<< why();
		// The request alone does not switch the rehearsal, its answer does. Without this wait tick
		// 7 could run still as a rehearsal and send no statistics.
		if (tick.before == YoutubeStartsIt) {
			ASSERT_TRUE(vto::test::waitUntil([&] { return platform->isRehearsalToLive(); }, 10s)) << why();
		}
		QStringList routes = phaseRoutes().mid(before);
		QStringList wanted = tick.routes;
		// The requests of one tick may arrive in any order, so both lists are sorted before they
		// are compared.
		routes.sort();
		wanted.sort();
		EXPECT_EQ(routes, wanted);
	}
	youtube.setLifeCycle(id, "live");
}

// YouTube ended the broadcast (its site, a revocation, or it is gone): the
// polls stop and the user is asked; End ends the output with the reason.
TEST_F(YoutubeLivePhaseTest, ABroadcastEndedOnYoutubeAsksWhetherToEndTheLive)
{
	// Several rehearsals run one after the other on the real timer, which would be slow at normal
	// speed.
	vto::clock::setSpeedForTesting(50);
	struct Case {
		const char *name;
		const char *lifeCycle; // null: the broadcast is gone
		// The button given to the end question. Its label, not its standard name, tells the user
		// what it does: No is shown as End and Yes as Continue.
		int press;
		bool ends;
	};
	// The first three differ in how the broadcast ends, the last only in the answer.
	const Case cases[] = {
		{"complete", "complete", k_end, true},
		{"revoked", "revoked", k_end, true},
		{"gone", nullptr, k_end, true},
		{"complete, go on", "complete", k_go_on, false},
	};
	const QString question = youtubeText("MQTT.Request.Broadcast.End.Content");
	const QString failedEnd = youtubeText("LiveInfo.youtube.end.failed");
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	driver->answerDialogs(PlatformTestDriver::Press::Rehearsal);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		// Only the question gets the case's button. Another alert is answered with OK, so it
		// cannot end the live by accident.
		answer = [&](const vto::alerts::AlertRequest &request) {
			return request.message == question ? c.press : k_ok;
		};
		ASSERT_TRUE(driver->goLive()) << why();
		// Each go-live makes a new broadcast, so the id is read again in each round.
		VTOPlatformYoutube *platform = api->getPlatformYoutube();
		ASSERT_TRUE(platform);
		const QString id = platform->getSelectID();
		// Once YouTube tests it, as a rehearsal runs.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return youtube.broadcast(id)["status"]["lifeCycleStatus"].toString() == "testing"; },
			20s))
			<< why();
		if (c.lifeCycle)
			youtube.setLifeCycle(id, c.lifeCycle);
		else
			youtube.removeBroadcast(id);
		// The broadcast's next poll brings the news, and the question follows from its answer.
		ASSERT_TRUE(vto::test::waitUntil([&] { return countAlerts(question) == 1; }, 20s)) << why();
		const auto asked =
			std::find_if(alerts.begin(), alerts.end(),
				     [&](const vto::alerts::AlertRequest &each) { return each.message == question; });
		ASSERT_NE(asked, alerts.end());
		EXPECT_EQ(asked->buttonLabels.value(k_end), t("MQTT.Request.Broadcast.End.End.Button"));
		EXPECT_EQ(asked->buttonLabels.value(k_go_on), t("MQTT.Request.Broadcast.End.Continue.Button"));
		// With the polls still running, the same ended broadcast would be found again on the next
		// one.
		EXPECT_FALSE(platform->isStatusTimerActive());
		if (c.ends) {
			// Nobody asks for an end here: the answer to the question alone has to bring the
			// studio to rest.
			ASSERT_TRUE(waitIdle()) << why();
			EXPECT_EQ(api->getLiveEndReason(), k_end_reason);
		} else {
			// Going on keeps the live running although YouTube ended its broadcast. It then ends
			// as a user's own finish, with that reason.
			EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
			ASSERT_TRUE(endLive()) << why();
			EXPECT_EQ(api->getLiveEndReason(), "Click finish button");
		}
		// Counted again after the end, which must not ask a second time.
		EXPECT_EQ(countAlerts(question), 1);
		// YouTube ended it: nothing is left running there to tell about.
		EXPECT_FALSE(toastTexts().contains(failedEnd)) << toastTexts().join("; ").toStdString();
	}
}

// The stream's poll is refused with 401 in a live and in a rehearsal. Both mark the channel as
// expired and stop the timer, and neither ends the live or opens an alert; only the live shows a
// toast.
TEST_F(YoutubeLivePhaseTest, AnExpiredLoginStopsThePollsAndIsToldOutsideARehearsal)
{
	vto::clock::setSpeedForTesting(50);
	struct Case {
		const char *name;
		PlatformTestDriver::Press press;
		bool told;
	};
	const Case cases[] = {
		{"live", PlatformTestDriver::Press::Ok, true},
		{"rehearsal", PlatformTestDriver::Press::Rehearsal, false},
	};
	const QString expired = youtubeText("MQTT.Token.Expired");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A channel of its own for each case, as the first one stays expired.
		const QString uuid = QStringLiteral("{youtube-expiry-%1}").arg(int(c.press));
		toasts.clear();
		ASSERT_TRUE(driver->seedYoutubeChannel(uuid, k_channel));
		// Every poll of the stream from now on, as a revoked access answers it.
		youtube.fail("GET /liveStreams", Fault{401, "authError", {}, false, 0, -1});
		// The fault is in place before the start, so the first poll of the stream already meets
		// it.
		driver->answerDialogs(c.press);
		ASSERT_TRUE(driver->goLive()) << why();
		// Looked up by uuid and not as the YouTube platform, since the channel differs from case
		// to case.
		auto *platform = qobject_cast<VTOPlatformYoutube *>(api->getExistedPlatformById(uuid));
		ASSERT_TRUE(platform);
		// The status is set once the refused answer was handled, so the checks below need no wait
		// of their own.
		ASSERT_TRUE(vto::test::waitUntil([&] { return store->getChannelStatus(uuid) == Expired; }, 20s))
			<< why();
		EXPECT_FALSE(platform->isStatusTimerActive());
		EXPECT_EQ(toastTexts().contains(expired), c.told) << toastTexts().join("; ").toStdString();
		EXPECT_TRUE(alerts.empty()) << why();
		// An expired login must not keep the user from ending the live.
		ASSERT_TRUE(endLive()) << why();
		// The store removes the channel in its own time. Still there, it would take part in the
		// next case's go-live.
		store->removeChannelInfo(uuid);
		ASSERT_TRUE(vto::test::waitUntil([&] { return !store->isChannelInfoExists(uuid); }, 5s));
	}
}

// The testing transition fails: when YouTube has the broadcast in testing
// already, or moved it on itself, the rehearsal goes on untold.
TEST_F(YoutubeLivePhaseTest, TheRehearsalOutlivesOnlyTheTestingFailuresThatLeaveItRunning)
{
	// No live runs here. A scheduled broadcast is selected, the platform is marked as rehearsing
	// by hand, and the request is sent directly, once for each failure.
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	VTOPlatformYoutube *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	const QString id = youtube.addBroadcast(k_channel.id);
	selectScheduled(platform, id);
	platform->setIsRehearsal(true);
	struct Case {
		const char *name;
		int status;
		const char *reason;
		const char *kept; // the log line of a failure the rehearsal outlives
	};
	// The two outlived failures log different codes, so each line is expected exactly once in the
	// whole test.
	const Case cases[] = {
		{"already testing", 403, "redundantTransition",
		 "youtube requestStartTest failed but the rehearsal can continue. the veltoCode is : 28008"},
		{"moved on by YouTube", 403, "invalidTransition",
		 "youtube requestStartTest failed but the rehearsal can continue. the veltoCode is : 28003"},
		{"server error", 500, "backendError", nullptr},
		{"refused", 403, "forbidden", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		// Requests and log lines pile up over the cases, so both are counted before the step.
		const int asked = int(seen("POST /liveBroadcasts/transition").size());
		const int failed = logCount("youtube requestStartTest failed");
		youtube.fail("POST /liveBroadcasts/transition", Fault{c.status, c.reason});
		platform->requestStartTest();
		// The kept lines begin with the same words, so this wait serves both kinds of failure.
		// After it the answer has been handled.
		ASSERT_TRUE(waitLog("youtube requestStartTest failed", failed + 1)) << why();
		const QList<SeenRequest> transitions = seen("POST /liveBroadcasts/transition");
		ASSERT_EQ(transitions.size(), asked + 1);
		EXPECT_EQ(transitions.last().param("broadcastStatus"), "testing");
		EXPECT_EQ(transitions.last().param("id"), id);
		if (c.kept) {
			EXPECT_EQ(logCount(c.kept), 1) << liveLog();
			EXPECT_TRUE(alerts.empty()) << why();
		} else {
			// A failure that may stop the rehearsal is told once. Only its having a text is
			// checked, not which.
			ASSERT_EQ(alerts.size(), 1u) << why();
			EXPECT_FALSE(alerts[0].message.isEmpty());
		}
		// Holds for all four: the failed request does not itself clear the mark.
		EXPECT_TRUE(platform->isRehearsal());
	}
}

// After a rehearsal of a scheduled broadcast the broadcast stays upcoming on
// YouTube for its real live: a new stream bound, the old one deleted and the
// user's start options back, silently; the end goes on in any case.
TEST_F(YoutubeLivePhaseTest, EndingARehearsedScheduledBroadcastReArmsItForItsLive)
{
	// The same rehearsal is ended twice, once with the new stream granted and once refused. The
	// end must come to rest both times, without an alert.
	vto::clock::setSpeedForTesting(50);
	struct Case {
		const char *name;
		bool insertFails;
	};
	const Case cases[] = {{"re-armed", false}, {"the new stream refused", true}};
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	VTOPlatformYoutube *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	driver->answerDialogs(PlatformTestDriver::Press::Rehearsal);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The opposite of what a rehearsal sets, on all three options. Finding them again
		// afterwards proves that they were put back and not just left alone.
		const QJsonObject userOptions{{"enableAutoStart", true},
					      {"enableAutoStop", true},
					      {"monitorStream", QJsonObject{{"enableMonitorStream", false}}}};
		const QString id = youtube.addBroadcast(k_channel.id, {{"contentDetails", userOptions}});
		// Read before the live, to tell afterwards whether the binding moved.
		const QString oldStream = boundStreamOf(id);
		selectScheduled(platform, id);
		ASSERT_TRUE(driver->goLive()) << why();
		EXPECT_TRUE(platform->isRehearsal());
		// The rehearsal has overwritten the user's option, so there is something to restore.
		EXPECT_EQ(youtube.broadcast(id)["contentDetails"]["enableAutoStart"], QJsonValue(false));
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return youtube.broadcast(id)["status"]["lifeCycleStatus"].toString() == "testing"; },
			20s))
			<< why();

		// Set only after the start, so that it meets the stream the end asks for.
		if (c.insertFails)
			youtube.fail("POST /liveStreams", Fault{500});
		// Both marks are taken right before the end, so what is new afterwards comes from the
		// re-arming.
		const int from = int(youtube.requests().size());
		const QStringList streamsBefore = youtube.streamIds();
		ASSERT_TRUE(endLive()) << why();
		QStringList sent;
		// The status timer still runs, and its polls may fall into this span. Leaving out the GETs
		// keeps only what changes something on YouTube.
		for (const SeenRequest &request : youtube.requests().mid(from))
			if (!request.route.startsWith("GET "))
				sent << request.route;
		const QJsonObject after = youtube.broadcast(id);
		if (c.insertFails) {
			// The chain stops at its first step: nothing is bound, deleted or updated, so the
			// broadcast keeps a stream that exists.
			EXPECT_EQ(sent, QStringList{"POST /liveStreams"});
			EXPECT_EQ(boundStreamOf(id), oldStream);
		} else {
			ASSERT_EQ(sent.size(), 4) << sent.join(", ").toStdString();
			// The new stream must exist before it can be bound. The deletion and the update come
			// after, in either order.
			EXPECT_EQ(sent.mid(0, 2), (QStringList{"POST /liveStreams", "POST /liveBroadcasts/bind"}));
			EXPECT_TRUE(sent.contains("DELETE /liveStreams") && sent.contains("PUT /liveBroadcasts"))
				<< sent.join(", ").toStdString();
			// What is left after taking away the earlier streams is the one the end created.
			QStringList added = youtube.streamIds();
			for (const QString &stream : streamsBefore)
				added.removeAll(stream);
			ASSERT_EQ(added.size(), 1);
			EXPECT_EQ(boundStreamOf(id), added.first());
			EXPECT_TRUE(youtube.stream(oldStream).isEmpty()) << "the rehearsal's stream is deleted";
			EXPECT_EQ(seen("DELETE /liveStreams").last().param("id"), oldStream);
			const QJsonObject details = after["contentDetails"].toObject();
			EXPECT_EQ(details["enableAutoStart"], QJsonValue(true));
			EXPECT_EQ(details["enableAutoStop"], QJsonValue(true));
			EXPECT_EQ(details["monitorStream"]["enableMonitorStream"], QJsonValue(false));
		}
		// A completed broadcast could not go live any more, so the end must not send that
		// transition in either case.
		EXPECT_EQ(after["status"]["lifeCycleStatus"].toString(), "testing") << "not completed";
		EXPECT_TRUE(alerts.empty()) << why();
		// Alerts are held back only during the re-arming. The mark must be down again afterwards,
		// also when the new stream was refused.
		EXPECT_FALSE(platform->isIgnoreAlert());
		EXPECT_FALSE(platform->isRehearsal());
	}
}

// The studio does not wait for YouTube's answer to the end. The live comes to rest first, and the
// refusal is told when it arrives.
TEST_F(YoutubeLivePhaseTest, AFailedEndOnYoutubeIsToldAndTheLiveStillEnds)
{
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	api->getPlatformYoutube()->stopStatusTimerForTesting();
	youtube.fail("POST /liveBroadcasts/transition", Fault{503, "backendError"});
	ASSERT_TRUE(endLive()) << why();
	const QString failedEnd = youtubeText("LiveInfo.youtube.end.failed");
	// The toast may come after the studio is at rest, so it is awaited separately.
	ASSERT_TRUE(vto::test::waitUntil([&] { return toastTexts().contains(failedEnd); }, 10s)) << why();
	// Counted once its answer was told: the live ends without waiting for it.
	EXPECT_EQ(seen("POST /liveBroadcasts/transition").size(), 1);
	EXPECT_EQ(toastTexts(), QStringList{failedEnd});
	EXPECT_EQ(youtubeToasts().front().type, VTO_TOAST_ERROR);
}

// A scheduled broadcast whose auto start is off waits for its owner on
// YouTube: the tip after the start offers YouTube Studio's page of it.
TEST_F(YoutubeLivePhaseTest, AStartedBroadcastWithoutAutoStartOffersYoutubeStudio)
{
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	VTOPlatformYoutube *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	const QString id = youtube.addBroadcast(k_channel.id);
	// The tip depends on this option, so the test stops here should the fake's default change.
	ASSERT_EQ(youtube.broadcast(id)["contentDetails"]["enableAutoStart"], QJsonValue(false));
	selectScheduled(platform, id);
	// Presses the second button wherever one is offered, which is what opens the page.
	answer = [](const vto::alerts::AlertRequest &request) {
		return request.buttons & k_goto_page ? k_goto_page : k_ok;
	};
	driver->answerDialogs(PlatformTestDriver::Press::Ok);
	ASSERT_TRUE(driver->goLive()) << why();
	// The tip is shown after the start, possibly once goLive has returned.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !opened.isEmpty(); }, 10s)) << why();
	EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(k_studio).arg(id))});
	ASSERT_EQ(alerts.size(), 1u) << why();
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_EQ(alerts[0].message, youtubeText("LiveInfo.live.Check.AutoStart.Channel"));
	// 0x400 | 0x2000 is 0x2400: both buttons and no third.
	EXPECT_EQ(alerts[0].buttons, k_ok | k_goto_page);
	EXPECT_EQ(alerts[0].buttonLabels.value(k_goto_page), t("Live.Check.youtube.gotoPage"));
	EXPECT_FALSE(toastTexts().contains(alerts[0].message)) << "one live channel: an alert, no toast";
	ASSERT_TRUE(endLive()) << why();
	EXPECT_FALSE(toastTexts().contains(youtubeText("LiveInfo.youtube.end.failed")))
		<< "a broadcast never started is not left running: " << toastTexts().join("; ").toStdString();
}

// The tip by the channels of the live: YouTube's own with auto start off,
// a custom RTMP channel named "YouTube" (which cannot start itself), both,
// and a rehearsal (no tip: its broadcast is not for viewers yet).
TEST_F(YoutubeLivePhaseTest, TheAutoStartTipFollowsTheChannelsOfTheLive)
{
	// Calls the check directly on platforms set by hand, so the four mixes of channels need no
	// live of their own.
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	auto *youtubePlatform = api->getPlatformYoutube();
	ASSERT_TRUE(youtubePlatform);
	const QString rtmpUuid = "{rtmp-named-youtube}";
	store->addChannelInfo(QVariantMap{{g_channelUUID, rtmpUuid},
					  {g_data_type, RTMPType},
					  {"channel_name", "YouTube"},
					  {g_channelStatus, Valid},
					  {g_channelUserStatus, Enabled},
					  {g_channelRtmpUrl, ingest->url("live")},
					  {g_streamKey, "rtmp-youtube-key"}},
			      false);
	// The store adds the channel in its own time, and the api can take it up only once it is
	// there.
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(rtmpUuid); }, 5s));
	api->onActive(rtmpUuid);
	VTOPlatformBase *rtmpPlatform = api->getExistedPlatformById(rtmpUuid);
	ASSERT_TRUE(rtmpPlatform);
	ASSERT_EQ(rtmpPlatform->getServiceType(), 0);
	// Only the id and the option are changed, the rest of the selection stays. The id makes the
	// expected link, the option turned off is what the tip is about.
	VTOYoutubeLiveinfoData selected = youtubePlatform->getSelectData();
	selected.id = "ybTipBroadcast";
	selected.startData.enableAutoStart = false;
	youtubePlatform->setSelectData(selected);
	const QString studio = QString::fromLatin1(k_studio).arg("ybTipBroadcast");
	answer = [](const vto::alerts::AlertRequest &request) {
		return request.buttons & k_goto_page ? k_goto_page : k_ok;
	};

	const QString rtmpTip = youtubeText("LiveInfo.live.Check.AutoStart.Rrmp");
	const QString pressKey = youtubeText("LiveInfo.live.Check.AutoStart.pressKey");
	struct Case {
		// One mix of channels and what the user gets for it: an alert, a toast or nothing.
		const char *name;
		bool youtube, rtmp, rehearsal;
		QString alertKind; // empty: no alert
		QString text;      // of the alert or the toast
		bool toast;
		QString link; // the toast's link, or the page the alert's button opens
	};
	// With YouTube in it there is a page to open. A custom RTMP channel alone has none, so its
	// alert is critical and has only OK. With both, one toast carries the link instead of an
	// alert.
	const Case cases[] = {
		{"YouTube alone", true, false, false, "warning", youtubeText("LiveInfo.live.Check.AutoStart.Channel"),
		 false, studio},
		{"custom RTMP alone", false, true, false, "critical", rtmpTip, false, {}},
		{"both",
		 true,
		 true,
		 false,
		 {},
		 youtubeText("LiveInfo.live.Check.AutoStart.Both.ChannelAndRtmp").replace(pressKey, studio),
		 true,
		 studio},
		{"rehearsal", true, false, true, {}, {}, false, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		toasts.clear();
		opened.clear();
		// The platforms and the live's channel ids are filled side by side, as both lists must
		// name the same channels.
		VTOPlatformList active;
		std::list<QString> uuids;
		if (c.youtube) {
			active.push_back(youtubePlatform);
			uuids.push_back(k_uuid);
		}
		if (c.rtmp) {
			active.push_back(rtmpPlatform);
			uuids.push_back(rtmpUuid);
		}
		api->setActivePlatformsForTesting(active, {});
		api->setLiveChannelUuidsForTesting(uuids);
		// Set in every round, so that the last case's mark is the only one to undo after the loop.
		youtubePlatform->setIsRehearsal(c.rehearsal);

		VTOPlatformYoutube::showAutoStartCheck();

		if (c.alertKind.isEmpty()) {
			EXPECT_TRUE(alerts.empty()) << why();
		} else {
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0].kind, c.alertKind);
			EXPECT_EQ(alerts[0].title, t("Alert.Title"));
			EXPECT_EQ(alerts[0].message, c.text);
			// The second button appears only where there is a page behind it.
			EXPECT_EQ(alerts[0].buttons, c.link.isEmpty() ? k_ok : k_ok | k_goto_page);
		}
		if (c.toast) {
			ASSERT_EQ(toasts.size(), 1u);
			EXPECT_EQ(toasts[0].type, VTO_TOAST_WARNING);
			EXPECT_EQ(toasts[0].message, c.text);
			EXPECT_EQ(toasts[0].url, c.link);
			EXPECT_EQ(toasts[0].replaceStr, pressKey);
			// A toast waits for a click on its link and opens nothing by itself.
			EXPECT_TRUE(opened.isEmpty());
		} else {
			EXPECT_TRUE(youtubeToasts().empty()) << toastTexts().join("; ").toStdString();
			EXPECT_EQ(opened, c.link.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(c.link)});
		}
	}
	youtubePlatform->setIsRehearsal(false);
}

// Ultra-low latency goes up to 1080p: the shorter side of the output counts.
TEST_F(YoutubeLivePhaseTest, UltraLowLatencyAboveTenEightyIsToldAtTheStart)
{
	// Sets the output's size and the broadcast's latency and reports a start by hand, without
	// streaming.
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	auto *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	using Latency = VTOYoutubeLiveinfoData::Latency;
	// 1920x1200 is told because its shorter side is 1200, while 1080x1920 is not, as its shorter
	// side is 1080 although it is taller. At 2560x1440 only the ultra-low latency is told.
	const struct {
		int cx, cy;
		Latency latency;
		bool told;
	} cases[] = {
		{1920, 1080, Latency::UltraLow, false}, {1920, 1200, Latency::UltraLow, true},
		{1080, 1920, Latency::UltraLow, false}, {2560, 1440, Latency::UltraLow, true},
		{2560, 1440, Latency::Normal, false},   {2560, 1440, Latency::Low, false},
	};
	const QString told = t("LiveInfo.latency.ultra.low.start.1080.toast");
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " latency " << int(c.latency));
		toasts.clear();
		set("Video", "OutputCX", int64_t(c.cx));
		set("Video", "OutputCY", int64_t(c.cy));
		// A changed copy is set back, so the latency is the only field that differs.
		VTOYoutubeLiveinfoData selected = platform->getSelectData();
		selected.latency = c.latency;
		platform->setSelectData(selected);
		platform->onAlLiveStarted(true);
		// The reported start sets the status timer going, and no stream stands behind it to be
		// polled.
		platform->stopStatusTimerForTesting();
		// Counted by text, so other toasts of the start do not matter, and a repeated one would
		// fail.
		EXPECT_EQ(toastTexts().count(told), c.told ? 1 : 0) << toastTexts().join("; ").toStdString();
	}
}

// The Studio link comes from a setting: only a web page with a host opens.
TEST_F(YoutubeLivePhaseTest, TheTipsLinkOpensOnlyAsAWebPage)
{
	ASSERT_TRUE(driver->seedYoutubeChannel(k_uuid, k_channel));
	auto *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	VTOYoutubeLiveinfoData selected = platform->getSelectData();
	selected.id = "ybLinkBroadcast";
	selected.startData.enableAutoStart = false;
	platform->setSelectData(selected);
	api->setActivePlatformsForTesting({platform}, {});
	answer = [](const vto::alerts::AlertRequest &request) {
		return request.buttons & k_goto_page ? k_goto_page : k_ok;
	};
	// The first is a web page with a host. The others fail by one thing each: a file, a scheme of
	// its own, and https without a host.
	const struct {
		const char *link;
		bool opens;
	} cases[] = {
		{"https://studio.test/video/%1/livestreaming", true},
		{"file:///tmp/%1", false},
		{"ytstudio:%1", false},
		{"https:///%1", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.link);
		opened.clear();
		alerts.clear();
		// Replaces the link of the case before. The check that follows relies on the new one being
		// in force.
		useLinks(QString::fromLatin1(c.link));
		VTOPlatformYoutube::showAutoStartCheck();
		// The tip itself appears for every link, and its second button is pressed each time. Only
		// the opening depends on the link.
		ASSERT_EQ(alerts.size(), 1u);
		// The same filling of %1 that the studio does, so the opened page is compared with the id
		// in it.
		const QUrl link(QString::fromLatin1(c.link).arg("ybLinkBroadcast"));
		EXPECT_EQ(opened, c.opens ? QList<QUrl>{link} : QList<QUrl>{});
	}
}

} // namespace
} // namespace outputs_test::live_phase
