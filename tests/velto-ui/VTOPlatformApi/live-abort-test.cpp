// A live through the channel store, the platform core and the real main
// window to local RTMP servers, with reconnecting off: the server going away
// mid-live, a vertical side that cannot connect, and the end pages and
// notices after a live and a recording.

#include "outputs-fixture.hpp"

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "locale.hpp"
#include "obs-app.hpp"

#include <harness/process.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace {

using vto::test::Record;

// Matches the whole message, not a part of it. The journal is read anew on each call, so a count
// covers everything logged up to then, and a record without a message is passed over.
std::vector<Record> with_message(const std::string &message)
{
	std::vector<Record> found;
	for (const Record &record : vto::test::journalRecords())
		if (record.value("message", "") == message)
			found.push_back(record);
	return found;
}

// Drives the store as the user interface would and watches three things: the journal, the toasts
// and alerts, and the end pages that opened. The application object is shared by the suite, the
// rest is set up for each test.
class LiveAbortTest : public OutputsEngineTest {
protected:
	// The global settings the stream's follow-ups and the end pages read.
	static void SetUpTestSuite()
	{
		// Qt keeps references to argc and argv for as long as the application lives, so they have
		// to be static.
		static int argc = 1;
		static char name[] = "veltoui-live-abort-test";
		static char *argv[] = {name, nullptr};
		// Only one application object may exist at a time, so the harness's own goes first.
		vto::test::releaseApp();
		app = std::make_unique<OBSApp>(argc, argv, nullptr);
		QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast");
		ASSERT_TRUE(app->InitGlobalConfig());
		ASSERT_TRUE(app->InitGlobalConfigDefaults());
	}
	// Destroyed here and not at program exit, where the order of destruction among statics is hard
	// to rely on.
	static void TearDownTestSuite() { app.reset(); }

	bool withMainFrame() const override { return true; }

	void SetUp() override
	{
		// Comes before the base set-up so that what the window logs while it is being made is in
		// the journal too.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		OutputsEngineTest::SetUp();
		// A failed ASSERT in the base returns only from the base's function. Without this check
		// the lines below would use a window that may not exist.
		if (HasFatalFailure())
			return;
		set("Output", "Reconnect", int64_t(0));
		vto::toasts::setPresenter(
			{[this](const vto::toasts::ToastRequest &request) { toasts << request.message; }, {}, {}});
		// Answers with the alert's default button, so no alert waits for a user.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			return request.defaultButton;
		});
		window->DeferSaveEnd();
		window->ResetOutputs();
		followOutputEventsWhile(window.get());
		api = VTOPlatformApi::instance();
		ASSERT_TRUE(api->initialize());
		store = VTOChannelDataAPI::instance();
		frame->show();
		// Each end page is noted and closed as it opens: it runs modally.
		QObject::connect(&pageCloser, &QTimer::timeout, [this] {
			// Other modal widgets are left alone, as the cast gives null for them.
			if (auto *page = qobject_cast<VTOLiveEndDialog *>(QApplication::activeModalWidget())) {
				pages.push_back(page->pageType());
				page->reject();
			}
		});
		pageCloser.start(20);
	}

	// The store, the platform core and the application outlive a test, so what the test put into
	// them is taken out before the base takes down the window.
	void TearDown() override
	{
		pageCloser.stop();
		// Null when the set-up stopped before it got the store.
		if (store) {
			store->clearAll();
			emit store->sigAllClear();
			// Queued: with no platform left to wait for, it must still be
			// handled here, not in the next case's go-live.
			QCoreApplication::sendPostedEvents(api, QEvent::MetaCall);
			// Platforms go away asynchronously. One that is left would take part in the next
			// test's live.
			vto::test::waitUntil([&] { return api->getAllPlatforms().empty(); }, 5s);
			store->setLiving(false);
			store->setRecording(false);
			store->isClickToStopRecord = false;
		}
		// Removing the values, rather than setting them to false, brings the defaults back for the
		// next test.
		if (config_t *global = app ? app->GlobalConfig() : nullptr) {
			config_remove_value(global, "BasicWindow", "RecordWhenStreaming");
			config_remove_value(global, "BasicWindow", "KeepRecordingWhenStreamStops");
		}
		// The presenter and the handler both hold this fixture's address and must be gone before
		// it is.
		vto::toasts::clearPresenter();
		vto::alerts::clearHandler();
		OutputsEngineTest::TearDown();
	}

	// A selected custom RTMP channel (output: 0 none, 1 horizontal, 2 vertical).
	void addChannel(const QString &uuid, const QString &name, const QString &url, int output = 0)
	{
		// The display order is the number of channels added so far, so 0, 1 and so on. The stream
		// key is the name in lower case: "Wide" streams under "wide", the name the tests use to
		// find the server's recording.
		store->addChannelInfo(QVariantMap{{g_channelUUID, uuid},
						  {g_data_type, RTMPType},
						  {"channel_name", name},
						  {g_channelStatus, Valid},
						  {g_channelUserStatus, Enabled},
						  {g_displayOrder, int(uuids.size())},
						  {g_channelRtmpUrl, url},
						  {g_streamKey, name.toLower()}},
				      false);
		// The entry may appear only after a while, and the output side can be written only to a
		// channel that exists.
		ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(uuid); }, 5s));
		store->setChannelInfoValue<int>(uuid, g_channelDualOutput, output);
		api->onActive(uuid);
		uuids << uuid;
	}

	// False after 20 seconds without reaching Living. Callers then print journalTail() to show
	// why.
	bool goLive()
	{
		emit store->toStartBroadcast();
		return vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Living; }, 20s);
	}
	// What the studio said last, for a go-live that did not start.
	static std::string journalTail()
	{
		const std::vector<Record> records = vto::test::journalRecords();
		std::string text;
		// Takes the last 40 records: of 100 it starts at 60, of 30 at 0. The comparison is needed
		// because the sizes are unsigned and 30 - 40 would wrap round to a huge number.
		for (size_t i = records.size() > 40 ? records.size() - 40 : 0; i < records.size(); ++i)
			text += "\n  " + records[i].value("message", "");
		return text;
	}
	// The core, the store and the window come to rest at different moments, so all three must
	// agree before a test looks at the result.
	bool liveOver()
	{
		return vto::test::waitUntil(
			[&] {
				return api->getLiveStatus() == VTOPlatformApi::Normal &&
				       store->currentBroadcastState() == LiveReady && !window->StreamingActive();
			},
			30s);
	}
	// Needs both the window's output and the store's state, as one can change before the other.
	bool recordingOver()
	{
		return vto::test::waitUntil(
			[&] { return !window->RecordingActive() && store->currentRecordState() == RecordReady; }, 15s);
	}
	bool streamedTo(const QString &path)
	{
		// A file that does not exist yet has size 0, so this also waits for the server to create
		// it.
		return vto::test::waitUntil([&] { return QFileInfo(path).size() > 4096; }, 15s);
	}
	static void setGlobal(const char *key, bool value)
	{
		config_set_bool(app->GlobalConfig(), "BasicWindow", key, value);
	}

	static inline std::unique_ptr<OBSApp> app;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	QStringList uuids;
	QStringList toasts;
	QStringList alerts;
	// The page types in the order the pages opened, so a comparison also catches a page too many.
	std::vector<int> pages;
	QTimer pageCloser;
};

// A disconnect has to leave one abort line for the live, one line for each of the two platforms,
// and a failure report, and still show the live's end page.
TEST_F(LiveAbortTest, TheServerGoingAwayMidLiveIsReportedAsADisconnectAndEndsTheLive)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	// Two channels go through the relay, whose address the stream service holds.
	OBSServiceAutoRelease relay = customService(server.url(), "relay");
	window->SetService(relay);
	addChannel("{first}", "First", server.url());
	addChannel("{second}", "Second", server.url());
	// Checked before going live, as with a single platform the relay would not be used.
	ASSERT_EQ(api->activePlatformCount(), 2);

	ASSERT_TRUE(goLive()) << window->eventNames().join(",").toStdString() << journalTail();
	EXPECT_TRUE(api->isRelayLive());
	ASSERT_TRUE(streamedTo(server.recordingPath("relay")));

	server.stop();
	ASSERT_TRUE(liveOver()) << "status " << api->getLiveStatus() << ", state " << store->currentBroadcastState();

	// The service name appears twice because both channels are custom ones, and each platform
	// taking part is listed.
	const std::string detail = "[Custom RTMP,Custom RTMP] receive obs error code string is OBS_OUTPUT_DISCONNECTED";
	const std::vector<Record> aborts = with_message(detail);
	ASSERT_EQ(aborts.size(), 1u) << "the abort is reported once";
	// The code is libobs's OBS_OUTPUT_DISCONNECTED, -5, the one the text above names.
	EXPECT_EQ(aborts[0]["fields"]["liveAbort"], "live abort because obs error code:-5");
	EXPECT_EQ(aborts[0]["fields"]["flow"], "LiveStatus");
	const std::vector<Record> services = with_message("Custom RTMP abort living.");
	ASSERT_EQ(services.size(), 2u) << "one line per platform taking part";
	for (const Record &record : services) {
		EXPECT_EQ(record["fields"]["liveAbortService"], "Custom RTMP");
		EXPECT_EQ(record["fields"]["liveAbortType"], detail);
	}
	// The failed live's record carries the detail and the code.
	bool reported = false;
	// Several reports may have been written, and one that holds all three values together is
	// enough.
	for (const Record &record : with_message("report analog fields"))
		reported = reported || (record["fields"].value("analog_failReason", "") == detail &&
					record["fields"].value("analog_failCode", "") == "-5" &&
					record["fields"].value("analog_isSuccess", "") == "false");
	EXPECT_TRUE(reported);
	EXPECT_EQ(pages, std::vector<int>{VTOLiveEndDialog::Live}) << "the live had started: its end page";
}

// One side's connection failure must not end the live: the failed channel is marked and toasted,
// the other streams on.
TEST_F(LiveAbortTest, AVerticalSideThatCannotConnectKeepsTheHorizontalLiveAndIsToasted)
{
	// Kept for the whole test so that the port goes on refusing connections.
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	// Done after dual output is switched on, so that the outputs match the new mode.
	window->ResetOutputs();
	const int nobody = refusing.port();
	addChannel("{wide}", "Wide", server.url("live"), HorizontalOutput);
	addChannel("{tall}", "Tall", QString("rtmp://127.0.0.1:%1/vertical").arg(nobody), VerticalOutput);

	ASSERT_TRUE(goLive()) << window->eventNames().join(",").toStdString() << journalTail();
	ASSERT_TRUE(streamedTo(server.recordingPath("wide", "live"))) << "the horizontal side streams";
	const QString connectText = VTOErrorHandler::instance()
					    ->getAlertStringByErrCode(QString::number(OBS_OUTPUT_CONNECT_FAILED),
								      VTOErrApiKey_OutputStream, {}, {})
					    .alertMsg;
	// Only toasts about the vertical channel are compared, and there must be exactly one, with the
	// text for a failed connection.
	EXPECT_EQ(toasts.filter(QRegularExpression("^Tall: ")), QStringList{"Tall: " + connectText});
	ASSERT_EQ(api->getFailedPlatforms().size(), 1u);
	EXPECT_EQ(api->getFailedPlatforms().front()->getChannelName(), "Tall");
	// The channel's status can follow later than the toast, hence the wait.
	EXPECT_TRUE(vto::test::waitUntil([&] { return store->getChannelStatus("{tall}") == LoginError; }, 5s));
	EXPECT_EQ(store->getChannelStatus("{wide}"), Valid);
	EXPECT_TRUE(window->OutputHandler()->horizontalHandler()->StreamingActive());
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);

	emit store->toStopBroadcast(DualOutputBoth);
	ASSERT_TRUE(liveOver());
	EXPECT_EQ(api->getLiveEndReason(), "Click finish button");
}

// The live's end gives only a toast while the recording runs. The recording's page comes when the
// recording itself stops.
TEST_F(LiveAbortTest, ARecordingThatOutlivesTheLiveGivesANoticeAndItsOwnPageLater)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	addChannel("{only}", "Only", server.url());
	emit store->toStartRecord();
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->currentRecordState() == RecordStarted; }, 15s));
	ASSERT_TRUE(goLive()) << journalTail();
	ASSERT_TRUE(streamedTo(server.recordingPath("only")));
	// Earlier toasts are dropped so that the notice of the live's end can be compared as the only
	// one.
	toasts.clear();

	emit store->toStopBroadcast(DualOutputBoth);
	ASSERT_TRUE(liveOver());
	ASSERT_TRUE(vto::test::waitUntil([&] { return !toasts.isEmpty(); }, 5s));
	EXPECT_EQ(toasts, QStringList{lookup_text("broadcast.end.live")});
	EXPECT_TRUE(pages.empty()) << "no page while the recording goes on";
	EXPECT_TRUE(window->RecordingActive());

	emit store->toStopRecord();
	ASSERT_TRUE(recordingOver());
	ASSERT_TRUE(vto::test::waitUntil([&] { return !pages.empty(); }, 5s));
	EXPECT_EQ(pages, std::vector<int>{VTOLiveEndDialog::Record});
}

// The recording starts and stops with the stream, so the live's page stands for both. The flag
// that skips the recording's page must be used up by that one stop and not swallow the page of a
// later recording.
TEST_F(LiveAbortTest, ARecordingStoppedWithTheLiveSkipsItsOwnPageExactlyOnce)
{
	setGlobal("RecordWhenStreaming", true);
	setGlobal("KeepRecordingWhenStreamStops", false);
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	addChannel("{only}", "Only", server.url());
	ASSERT_TRUE(goLive()) << journalTail();
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->currentRecordState() == RecordStarted; }, 15s))
		<< "the recording starts with the stream";

	emit store->toStopBroadcast(DualOutputBoth);
	ASSERT_TRUE(liveOver());
	ASSERT_TRUE(recordingOver());
	// The recording's end is handled on its own, perhaps after the live's. Checking the pages
	// before this line is logged could miss a page still to come.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return !with_message("Show end with parameter ignore this record end page").empty(); }, 5s));
	EXPECT_EQ(pages, std::vector<int>{VTOLiveEndDialog::Live});
	// Already cleared by the skipped page.
	EXPECT_FALSE(api->isIgnoreNextRecordEnd());

	// The next recording of its own has its page again.
	emit store->toStartRecord();
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->currentRecordState() == RecordStarted; }, 15s));
	emit store->toStopRecord();
	ASSERT_TRUE(recordingOver());
	ASSERT_TRUE(vto::test::waitUntil([&] { return pages.size() == 2; }, 5s));
	EXPECT_EQ(pages, (std::vector<int>{VTOLiveEndDialog::Live, VTOLiveEndDialog::Record}));
	// Still one line in the whole journal, so the second recording was not skipped.
	EXPECT_EQ(with_message("Show end with parameter ignore this record end page").size(), 1u);
}

// Asks for the live's end page directly, without streaming, in each combination of rehearsal,
// recording and a platform taking part.
TEST_F(LiveAbortTest, ALiveEndShowsThePageTheNoticeOrNothingByRehearsalAndRecording)
{
	struct Case {
		const char *name;
		bool rehearsal;
		bool recording;
		bool withPlatform;
		std::vector<int> pages;
		QStringList toasts;
		// Whether the signal that the live's end has been shown must come. It does for a toast or
		// for nothing shown, but not when no platform is left.
		bool completed;
	};
	// A custom RTMP channel has no rehearsal page of its own.
	const Case cases[] = {
		{"live", false, false, true, {VTOLiveEndDialog::Live}, {}, true},
		{"rehearsal", true, false, true, {}, {}, true},
		{"no platform left", false, false, false, {}, {}, false},
		{"live, still recording", false, true, true, {}, {lookup_text("broadcast.end.live")}, true},
		{"rehearsal, still recording", true, true, true, {}, {lookup_text("broadcast.end.rehearsal")}, true},
		{"rehearsal, still recording, no platform left", true, true, false, {}, {}, false},
	};
	int completed = 0;
	QObject::connect(api, &VTOPlatformApi::liveEndPageShowComplected, window.get(),
			 [&](bool isRecordEnd) { completed += isRecordEnd ? 0 : 1; });
	// Once started, the recording runs to the end of the table. Cases without a recording
	// therefore have to stand before those with one.
	bool recording = false;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.recording && !recording) {
			emit store->toStartRecord();
			ASSERT_TRUE(vto::test::waitUntil(
				[&] {
					return store->currentRecordState() == RecordStarted && api->isRecordingActive();
				},
				15s));
			recording = true;
		}
		if (uuids.isEmpty())
			addChannel("{only}", "Only", QStringLiteral("rtmp://127.0.0.1/live"));
		// An earlier case may have taken the platform out, as "no platform left" does before
		// "live, still recording".
		if (c.withPlatform && api->activePlatformCount() == 0)
			api->onActive("{only}");
		if (!c.withPlatform)
			api->onInactive("{only}");
		store->setRehearsal(c.rehearsal);
		pages.clear();
		toasts.clear();
		completed = 0;

		// A page opened here runs modally until the page closer rejects it, so the results can be
		// checked right after the call.
		api->showEndView(false, true);
		EXPECT_EQ(pages, c.pages);
		EXPECT_EQ(toasts, c.toasts);
		EXPECT_EQ(completed, c.completed ? 1 : 0);
	}
	store->setRehearsal(false);
	emit store->toStopRecord();
	ASSERT_TRUE(recordingOver());
}

// The main window's close has to end the page's own event loop, or the call that opened it would
// not return.
TEST_F(LiveAbortTest, AClosingMainWindowEndsAnOpenEndPage)
{
	// The fixture's closer would otherwise reject the page before the main window gets to close
	// it.
	pageCloser.stop();
	// The page runs its own loop: what the test does meanwhile runs from a timer.
	int type = 0;
	QWidget *parent = nullptr;
	QTimer closing;
	QObject::connect(&closing, &QTimer::timeout, [&] {
		if (auto *page = qobject_cast<VTOLiveEndDialog *>(QApplication::activeModalWidget())) {
			// Type and parent are read before the signal, which makes the page go away.
			type = page->pageType();
			parent = page->parentWidget();
			closing.stop();
			emit window->mainClosing();
		}
	});
	closing.start(20);
	// Should the close not end the page, the test ends it.
	QTimer::singleShot(10000, [] {
		if (auto *page = qobject_cast<VTOLiveEndDialog *>(QApplication::activeModalWidget()))
			page->reject();
	});
	bool closed = false;
	// Started from the event loop because the call returns only when the page has closed. The flag
	// set after it shows that it did return.
	QTimer::singleShot(0, window.get(), [&] {
		api->showLiveEndDialog(VTOLiveEndDialog::Record);
		closed = true;
	});
	ASSERT_TRUE(vto::test::waitUntil([&] { return closed; }, 15s));
	EXPECT_EQ(type, VTOLiveEndDialog::Record);
	EXPECT_EQ(parent, window.get());
	// Logged when the main window forces the page shut, which tells this apart from the fallback
	// timer's reject.
	EXPECT_EQ(with_message("VTOEnd Dialog disbind and force to close").size(), 1u) << "the page stayed open";
	EXPECT_EQ(with_message("VTOEnd Dialog closed").size(), 1u);
	EXPECT_EQ(with_message("show live end view - record").size(), 1u);
}

// The exit stops both outputs within the call itself, and the live still counts as a success in
// its report.
TEST_F(LiveAbortTest, StoppingForTheExitEndsTheLiveAndTheRecordingWithoutEndPages)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	addChannel("{only}", "Only", server.url());
	emit store->toStartRecord();
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->currentRecordState() == RecordStarted; }, 15s));
	ASSERT_TRUE(goLive()) << journalTail();
	ASSERT_TRUE(streamedTo(server.recordingPath("only")));

	const auto began = std::chrono::steady_clock::now();
	api->ensureStopOutput();
	// Stays below 15 seconds only if the wait ends when the outputs have stopped, not when its
	// time is up.
	EXPECT_LT(std::chrono::steady_clock::now() - began, 15s) << "it waited for its bound";
	EXPECT_FALSE(window->StreamingActive());
	EXPECT_FALSE(window->RecordingActive());
	// replay buffer, recording, live status, virtual camera
	EXPECT_EQ(with_message("ensureStopOutput : 0 1 4 0").size(), 1u);
	EXPECT_EQ(with_message("ensureStopOutput .end: 0 0 0").size(), 1u);
	EXPECT_EQ(with_message("obs exit event causes stopping the push stream").size(), 1u);
	EXPECT_EQ(api->getLiveEndReason(), "end live because obs exit event causes stopping the push stream");
	bool ended = false;
	for (const Record &record : with_message("report analog fields"))
		ended = ended || (record["fields"].value("analog_live", "") == "true" &&
				  record["fields"].value("analog_isSuccess", "") == "true");
	EXPECT_TRUE(ended) << "the live's record";
	ASSERT_TRUE(liveOver());
	EXPECT_TRUE(pages.empty()) << "no end page while the studio closes";
}

// The wait must follow the live status too and not just the outputs, none of which is active here.
TEST_F(LiveAbortTest, StoppingForTheExitWaitsForTheLiveToEndAfterItsStreamStopped)
{
	// No stream runs any more and the live's end is still on its way, as
	// when libobs clears the stream's flag before its stop is delivered.
	api->setLiveStatusForTesting(VTOPlatformApi::ToStop);
	// Fires only if ensureStopOutput() keeps handling events while it waits.
	QTimer::singleShot(300ms, api, [this] { api->onLiveStopped(); });
	const auto began = std::chrono::steady_clock::now();
	api->ensureStopOutput();
	// The bound is 50 ms below the timer's 300 ms, as a timer may fire a little early.
	EXPECT_GE(std::chrono::steady_clock::now() - began, 250ms) << "it did not wait for the live's end";
	EXPECT_EQ(with_message("ensureStopOutput .end: 0 0 0").size(), 1u);
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
}

// Stopping one side marks only its channel and leaves the live running. Stopping the remaining
// side ends it.
TEST_F(LiveAbortTest, AStopOfTheVerticalOutputKeepsTheHorizontalOneLive)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	window->ResetOutputs();
	addChannel("{wide}", "Wide", server.url("live"), HorizontalOutput);
	addChannel("{tall}", "Tall", server.url("vertical"), VerticalOutput);
	ASSERT_TRUE(goLive()) << journalTail();
	ASSERT_TRUE(streamedTo(server.recordingPath("tall", "vertical")));
	BasicOutputHandler *wide = window->OutputHandler()->horizontalHandler();
	BasicOutputHandler *tall = window->OutputHandler()->verticalHandler();

	api->requestStopLive(QStringLiteral("the vertical live was finished"), 4, DualOutputVertical);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !tall->StreamingActive(); }, 15s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return store->getChannelStatus("{tall}") == LoginError; }, 5s));
	EXPECT_EQ(store->getChannelStatus("{wide}"), Valid);
	EXPECT_TRUE(wide->StreamingActive());
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Living);
	// Measured after the vertical side has stopped. Growth from here on shows that the horizontal
	// side is still sending, which the file's size alone would not.
	const qint64 size = QFileInfo(server.recordingPath("wide", "live")).size();
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return QFileInfo(server.recordingPath("wide", "live")).size() > size + 4096; }, 15s))
		<< "the horizontal side streams on";

	// The second output's stop ends the live.
	api->requestStopLive(QStringLiteral("the horizontal live was finished"), 4, DualOutputHorizontal);
	ASSERT_TRUE(liveOver());
	// The reason is that of the request that ended the live, not of the earlier one for the
	// vertical side.
	EXPECT_EQ(api->getLiveEndReason(), "the horizontal live was finished");
}

// Calls the window's stop handler directly with each code, as no stream is needed to see whether
// an abort is logged.
TEST_F(LiveAbortTest, AStreamStopWithNoSpaceOrUnsupportedIsNoAbort)
{
	window->ResetOutputs();
	const struct {
		int code;
		bool abort;
	} cases[] = {
		{OBS_OUTPUT_NO_SPACE, false},
		{OBS_OUTPUT_UNSUPPORTED, false},
		{OBS_OUTPUT_SUCCESS, false},
		{OBS_OUTPUT_ERROR, true},
	};
	for (const auto &c : cases) {
		// The code is part of the text, so an abort logged for one case cannot be taken for
		// another's in the shared journal.
		const std::string reason = "live abort because obs error code:" + std::to_string(c.code);
		window->StreamingStop(c.code, {}, OBS_OUTPUT_SUCCESS, {});
		bool reported = false;
		for (const Record &record : vto::test::journalRecords())
			reported = reported || record["fields"].value("liveAbort", "") == reason;
		EXPECT_EQ(reported, c.abort) << c.code;
	}
}

// A platform with nothing but a service type and a choice of taking part, enough to be named in an
// error text.
class NamedPlatform : public VTOPlatformBase {
public:
	explicit NamedPlatform(int type, bool part = true) : type(type) { takesPart = part; }
	int getServiceType() const override { return type; }
	int type;
};

// Needs no window or server, so it runs without the fixture.
TEST(LiveAbortText, TheOutputErrorNamesThePlatformsTakingPartInListOrder)
{
	NamedPlatform youtube(2), twitch(1), left(3, false);
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// The second case gives -9, which has a name in libobs. The third gives -10, which has none
	// here, so the text ends after "is ".
	const struct {
		int code;
		std::string text;
	} cases[] = {
		{OBS_OUTPUT_CONNECT_FAILED,
		 "[YouTube,Twitch] receive obs error code string is OBS_OUTPUT_CONNECT_FAILED"},
		{-9, "[YouTube,Twitch] receive obs error code string is OBS_OUTPUT_HDR_DISABLED"},
		{-10, "[YouTube,Twitch] receive obs error code string is "},
	};
	// The one taking no part stands in the middle: it must be left out without disturbing the
	// order of the other two.
	api->setActivePlatformsForTesting({&youtube, &left, &twitch}, {});
	for (const auto &c : cases)
		EXPECT_EQ(api->getOutputErrorText({{"errorCode", c.code}}).toStdString(), c.text) << c.code;
	EXPECT_EQ(api->getLiveAbortDetail(8, {{"errorCode", OBS_OUTPUT_CONNECT_FAILED}}).toStdString(), cases[0].text);
	// The list holds pointers to this function's locals, so it is emptied before they go out of
	// scope.
	api->setActivePlatformsForTesting({}, {});
}

} // namespace
} // namespace outputs_test
