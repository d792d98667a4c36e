// The main window's stream control against a local RTMP server and a local
// back end: front-end events as a plug-in sees them, and the abort reports
// of starts that fail.

#include "outputs-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "frame-log-capture.hpp"
#include "frontend-api/RUZOriravAPI.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOBasicStatusPanel.h"
#include "main/output-failure-reports.hpp"
#include "ui-validation.hpp"
#include "velto-login/auth-base.hpp"

#include <harness/process.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>
#include <velto-backend/backend.h>

#include <obs-frontend-api.h>

#include <QLabel>

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QListWidget>
#include <QSignalSpy>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// Copies each string up to the null entry that ends the array, so the snapshot stays as it was if
// the environment is changed or moved later. The order is kept, so comparing two snapshots also
// notices entries that changed places.
std::vector<std::string> environment_entries()
{
	std::vector<std::string> entries;
	for (char **entry = environ; *entry; ++entry)
		entries.emplace_back(*entry);
	return entries;
}

// Shared ground for the stream control cases. What the window does is collected in three places:
// front-end events in `frontendEvents`, message boxes in `alerts`, and HTTP reports in `backend`.
// A test sets up outputs and a service itself, starts, and then reads these records.
class StreamingControlTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		// Comes first because `window`, used further down, belongs to the base fixture.
		OutputsEngineTest::SetUp();
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		// Not through the environment: the engine's threads read it.
		vto::settings::useFile(settings);
		// The request is recorded before it is answered, and `reply` is looked up at each alert,
		// so a test can change the answer between two boxes. The lambda holds `this` and must be
		// cleared before the fixture goes.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return reply(request);
		});
		// Registered before the deferral ends, so no event that passes is missed. Removal needs
		// the same function and pointer pair.
		obs_frontend_add_event_callback(recordEvent, this);
		// Start-up is over: front-end events pass from now on.
		window->DeferSaveEnd();
		// The platform object is a singleton and keeps values across tests, such as the 42 of a
		// dual output case. Both directions go back to 0, which the start treats as having no
		// live; `true` selects the vertical one.
		VTOPlatformVelto::instance()->setLiveSeq(false, 0);
		VTOPlatformVelto::instance()->setLiveSeq(true, 0);
		// Any status but 0 would do to make the end of a live visible: cases with a failed start
		// expect to find 0 afterwards.
		VTOPlatformApi::instance()->setLiveStatusForTesting(3);
	}

	void TearDown() override
	{
		// The event callback and the alert handler both point into this fixture, so they are taken
		// out before the base tear-down. The settings file is dropped last, so whatever runs
		// during that tear-down still finds the test's back end.
		obs_frontend_remove_event_callback(recordEvent, this);
		vto::alerts::clearHandler();
		OutputsEngineTest::TearDown();
		vto::settings::useFile({});
	}

	// Static because the front-end API takes a plain function; the fixture comes back through
	// `data`.
	static void recordEvent(obs_frontend_event event, void *data)
	{
		static_cast<StreamingControlTest *>(data)->frontendEvents.push_back(event);
	}

	// Searches everything recorded since the last clear. A test that starts twice has to empty
	// `frontendEvents` in between, or the event of the first round ends the second wait at once.
	bool sawEvent(obs_frontend_event event) const
	{
		return std::find(frontendEvents.begin(), frontendEvents.end(), event) != frontendEvents.end();
	}

	// The horizontal stream output, until 300 ms after its stop.
	bool liveStreamOutput() const
	{
		// A missing handler counts as no live output, so a wait for the output to go ends at once.
		BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
		return handler && window->hasStreamOutput(handler->streamOutput);
	}

	// Sets the service of the horizontal output only; dual output cases give the vertical one
	// through `SetVerticalService`. An empty server address is accepted here and makes the later
	// start fail in its set-up.
	void useService(const QString &server, const QString &key)
	{
		OBSServiceAutoRelease made = customService(server, key);
		window->SetService(made);
	}

	// The "/veltopc/liverecord" reports that carry a failure code.
	QList<QJsonObject> abortReports() const
	{
		QList<QJsonObject> found;
		// Reports without a failure code are left out, so an empty list means that no start was
		// aborted, not that nothing was reported.
		for (const auto &request : backend.requestsTo("/veltopc/liverecord"))
			if (request.json.contains("failCode"))
				found << request.json;
		return found;
	}

	// Polls because the report travels over HTTP and arrives after the start has returned. A
	// matching report from earlier in the same test also counts, so a test that waits twice needs
	// two different codes, as 9006 and then 9005.
	bool waitForAbort(int code)
	{
		return vto::test::waitUntil(
			[&] {
				// The list is built anew at each poll, so reports that arrive during the wait are
				// seen.
				for (const QJsonObject &report : abortReports())
					if (report.value("failCode").toInt() == code)
						return true;
				return false;
			},
			10s);
	}

	// Taken before the set-up starts the engine, whose threads read the
	// environment without a lock.
	char **const environmentArray = environ;
	// The strings are kept besides the array's address: replacing the value of an existing
	// variable can leave the array where it is and still change an entry.
	const std::vector<std::string> environmentBefore = environment_entries();
	vto::backend::Backend backend;
	// Not started by the set-up. Tests that need a connection start it themselves; the others fail
	// before or during connecting.
	vto::test::RtmpServer server;
	// In order of arrival, duplicates included, so a test can compare the whole sequence.
	std::vector<obs_frontend_event> frontendEvents;
	std::vector<vto::alerts::AlertRequest> alerts;
	// The button each alert is answered with.
	std::function<int(const vto::alerts::AlertRequest &)> reply = [](const vto::alerts::AlertRequest &) {
		return int(QDialogButtonBox::Ok);
	};
};

// The plain good case: one start, one user stop, four events, no alert and no abort report.
TEST_F(StreamingControlTest, StartAndUserStopReachPluginsInOrder)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	useService(server.url(), "main");
	// Both spies exist before the start, since a signal sent inside `StartStreaming` would
	// otherwise be lost.
	QSignalSpy preparing(window.get(), &OBSBasic::StreamingPreparing);
	QSignalSpy stopped(window.get(), &OBSBasic::StreamingStopped);

	window->StartStreaming();
	// Checked without a wait: the signal is sent before `StartStreaming` returns.
	EXPECT_EQ(preparing.count(), 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
	// The mark is 1 for a start that went through; a failed set-up leaves it at 0.
	EXPECT_EQ(window->GetMarkedState(0), 1);
	EXPECT_TRUE(window->StreamingActive());

	window->StopStreaming(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 15s));
	// The whole list is compared, so an extra or repeated event fails the test as much as a wrong
	// order.
	EXPECT_EQ(frontendEvents, (std::vector<obs_frontend_event>{OBS_FRONTEND_EVENT_STREAMING_STARTING,
								   OBS_FRONTEND_EVENT_STREAMING_STARTED,
								   OBS_FRONTEND_EVENT_STREAMING_STOPPING,
								   OBS_FRONTEND_EVENT_STREAMING_STOPPED}));
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->StreamingActive(); }, 5s));
	// Ends the test on an empty spy, because `last()` below needs at least one entry.
	ASSERT_GE(stopped.count(), 1);
	EXPECT_FALSE(stopped.last().value(0).toBool());
	EXPECT_TRUE(alerts.empty());
	EXPECT_TRUE(abortReports().isEmpty()) << "a clean stop is no abort";
}

TEST_F(StreamingControlTest, AStreamStartedWithoutAChannelKeepsStreaming)
{
	// As --startstreaming does: no channel is selected, no live is under way.
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	VTOPlatformApi *api = VTOPlatformApi::instance();
	ASSERT_TRUE(api->initialize());
	// Overrides the 3 from the set-up, which would make it look as if a live were running.
	api->setLiveStatusForTesting(0);
	ASSERT_EQ(api->activePlatformCount(), 0);
	window->ResetOutputs();
	useService(server.url(), "switch");

	window->StartStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	// Twice the frame rate is two seconds of output, for example 60 frames at 30 per second. That
	// gives a wrongly triggered stop time to show before the checks below.
	ASSERT_TRUE(waitForOutputFrames(handler->streamOutput, 2 * framesPerSecond()));
	EXPECT_TRUE(window->StreamingActive());
	// Has to come before the test's own stop, which sends this event itself.
	EXPECT_FALSE(sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPING)) << "no live was there to end";
	EXPECT_EQ(api->getLiveStatus(), 0);
	EXPECT_TRUE(alerts.empty());

	window->StopStreaming(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 15s));
	EXPECT_EQ(api->getLiveStatus(), 0);
}

// Leaving out the argument must act like `StopStreaming(true)`. The call by name goes through Qt's
// meta-object system, which matches the argument list, so the form without arguments has to be
// known there too.
TEST_F(StreamingControlTest, StopWithoutArgumentsIsAUserStop)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	useService(server.url(), "plain");
	// A direct call, and a call by name as the broadcast flow and plug-ins make it.
	const std::function<void()> stops[] = {
		[&] { window->StopStreaming(); },
		[&] { QMetaObject::invokeMethod(window.get(), "StopStreaming", Qt::DirectConnection); },
	};
	for (size_t i = 0; i < std::size(stops); i++) {
		// Tells in a failure which stop was used: 0 is the direct call, 1 the call by name.
		SCOPED_TRACE(i);
		// Without this, the second round would find the first round's STARTED event and stop
		// before its own connection stands.
		frontendEvents.clear();
		window->StartStreaming();
		ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
		stops[i]();
		ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 15s));
		// The flag can fall a moment after the event, and the next round's start needs it down.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !window->StreamingActive(); }, 5s));
		// A start is refused while the stopped output still counts as live.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !liveStreamOutput(); }, 5s));
	}
}

// A start that fails before any output runs: it is reported, the live is ended, one box is shown,
// and plug-ins hear nothing of a start.
TEST_F(StreamingControlTest, SetupFailureAbortsWith9024AndShowsTheError)
{
	window->ResetOutputs();
	// The empty address is what makes the set-up fail.
	useService("", "key");
	QSignalSpy stopped(window.get(), &OBSBasic::StreamingStopped);

	window->StartStreaming();
	// On a timeout the message gives the number of requests received, which tells a missing report
	// from one with another code.
	ASSERT_TRUE(waitForAbort(9024)) << backend.requests().size();
	const QJsonObject report = abortReports().first();
	EXPECT_FALSE(report.value("isSuccess").toBool());
	EXPECT_EQ(report.value("failReason").toString(), "live abort because start setup push streaming failed");
	// The set-up had put this to 3, so 0 shows that the failed start ended the live.
	EXPECT_EQ(VTOPlatformApi::instance()->getLiveStatus(), 0) << "the live was ended";
	EXPECT_EQ(window->GetMarkedState(0), 0);
	EXPECT_EQ(stopped.count(), 1);
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "critical");
	EXPECT_FALSE(sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTING));
}

// The base set-up leaves both live numbers at 0, so neither output may start although both outputs
// exist and the horizontal server is reachable.
TEST_F(StreamingControlTest, DualOutputWithoutAnyLiveEndsTheAttemptAtOnce)
{
	// Small tall canvases in these cases: their size is not what they look
	// at, and encoding one at full size took cores.
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	// Has to follow the switch to dual output: the vertical handler is made by the reset, as the
	// case without a reset shows.
	window->ResetOutputs();
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	useService(server.url(), "nobody-asked");
	QSignalSpy stopped(window.get(), &OBSBasic::StreamingStopped);

	window->StartStreaming();
	// No wait here: the attempt has to be over when `StartStreaming` returns. The report below is
	// waited for because it goes over HTTP.
	EXPECT_EQ(stopped.count(), 1) << "not left preparing";
	EXPECT_EQ(alerts.size(), 1u);
	ASSERT_TRUE(waitForAbort(9024));
	EXPECT_FALSE(window->StreamingActive());
	EXPECT_EQ(window->outputCount(), 0);
}

// The horizontal live number stays 0 from the set-up and the vertical one becomes 42, so one of
// two configured outputs runs, and that is enough for the STARTED event.
TEST_F(StreamingControlTest, DualOutputStartsOnlyTheOutputWithALive)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	window->ResetOutputs();
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	useService(server.url(), "wide");
	OBSServiceAutoRelease tall = customService(server.url("live"), "tall");
	window->SetVerticalService(tall);
	VTOPlatformVelto::instance()->setLiveSeq(true, 42);

	window->StartStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
	// Index 1 is the vertical output and index 0 the horizontal one. The wait covers a flag that
	// rises slightly after the event.
	EXPECT_TRUE(vto::test::waitUntil([] { return output_activity().streaming[1].load(); }, 5s));
	EXPECT_FALSE(output_activity().streaming[0].load()) << "the horizontal output has no live";
	EXPECT_EQ(window->GetMarkedState(0), 1);
	window->StopStreaming(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 15s));
}

// The GL driver compiles the first scene's shaders on the graphics thread
// and reads the environment as it does; a variable added meanwhile moves the
// array it walks.
TEST_F(StreamingControlTest, TheSetUpLeavesTheEnvironmentThatEngineThreadsReadAlone)
{
	// Compares the address of the array: adding a variable can make the C library allocate a new
	// one while another thread still walks the old.
	EXPECT_EQ(environ, environmentArray) << "the environment was reallocated under the engine's threads";
	EXPECT_EQ(environment_entries(), environmentBefore);
	// Shows that the back end's address really came through the settings file, so the two checks
	// above did not pass merely because nothing was set.
	EXPECT_EQ(vto::settings::backendBaseUrl(), backend.baseUrl()) << "the back end is still the one asked";
}

TEST_F(StreamingControlTest, DualOutputSwitchedOnWithoutAResetEndsThePreparation)
{
	// The order is the point here: the reset runs while dual output is still off, so no vertical
	// handler is made, and the switch comes after it.
	window->ResetOutputs();
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	// Pins the precondition; with a vertical handler present the test would follow another path.
	ASSERT_EQ(window->OutputHandler()->verticalHandler(), nullptr);
	// Nothing has to listen at this address, since the attempt ends before any output starts.
	OBSServiceAutoRelease tall = customService("rtmp://127.0.0.1:1/live", "tall");
	window->SetVerticalService(tall);
	VTOPlatformVelto::instance()->setLiveSeq(true, 42);
	QSignalSpy stopped(window.get(), &OBSBasic::StreamingStopped);

	window->StartStreaming();
	// Waits instead of checking at once, so the preparation may also end after the call has
	// returned. The count has to be exactly 1.
	ASSERT_TRUE(vto::test::waitUntil([&] { return stopped.count() == 1; }, 5s)) << "left preparing";
	EXPECT_TRUE(waitForAbort(9024));
	EXPECT_FALSE(sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTING));
	EXPECT_FALSE(window->StreamingActive());
}

// Here the set-up succeeds and the connection fails, so the report carries the libobs code (-2)
// instead of 9024, and its reason names that code.
TEST_F(StreamingControlTest, RefusedConnectionReportsTheOutputErrorCode)
{
	// Lives until the end of the test, so the port is held while the output tries to connect.
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	window->ResetOutputs();
	useService(QString("rtmp://127.0.0.1:%1/live").arg(refusing.port()), "refused");

	window->StartStreaming();
	ASSERT_TRUE(waitForAbort(OBS_OUTPUT_CONNECT_FAILED));
	// A plain check after the wait: the stop event is out by the time the back end has the report.
	EXPECT_TRUE(sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED));
	EXPECT_FALSE(sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED));
	const QString reason = abortReports().last().value("failReason").toString();
	EXPECT_TRUE(reason.contains("OBS_OUTPUT_CONNECT_FAILED")) << reason.toStdString();
}

// Two refusals with a good start between them. Each has its own code, 9006 for disabled outputs
// and 9005 for a start while one is running, so the waits cannot be satisfied by each other's
// report.
TEST_F(StreamingControlTest, RefusedStartsReportTheirCodes)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	useService(server.url(), "twice");

	// Any start is refused while this count is not 0; it is put back below so that the next one
	// passes.
	window->disableOutputsRef = 1;
	window->StartStreaming();
	ASSERT_TRUE(waitForAbort(9006));
	EXPECT_TRUE(alerts.empty()) << "disabled outputs show no box";
	window->disableOutputsRef = 0;

	window->StartStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
	window->StartStreaming();
	ASSERT_TRUE(waitForAbort(9005));
	// Exactly one over the whole test, because the first refusal showed none.
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].title, "Output.StreamEncodeError.Title");
	EXPECT_TRUE(window->StreamingActive()) << "the running stream is left alone";
	window->ForceStopStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 15s));
}

// First shows that the same output can be reused, then that an output from replaced handlers
// blocks a start until its last reference is gone.
TEST_F(StreamingControlTest, AStartWaitsUntilTheEarlierStreamOutputIsDestroyed)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	useService(server.url(), "again");
	// The handler keeps its stream output: started, stopped and started again.
	for (int round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		// Each round must wait for its own events, not for those of the round before.
		frontendEvents.clear();
		window->StartStreaming();
		ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
		window->StopStreaming(true);
		ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 15s));
		// libobs clears its active flag just after the stop signal.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !window->StreamingActive(); }, 5s));
		ASSERT_TRUE(vto::test::waitUntil([&] { return !liveStreamOutput(); }, 5s));
	}
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	// Takes a counted reference, standing for a plug-in that holds on to the output. It keeps the
	// output in existence when the reset below drops the old handlers.
	OBSOutputAutoRelease earlier = obs_output_get_ref(handler->streamOutput);
	EXPECT_TRUE(window->isOutputAlive(earlier));
	EXPECT_TRUE(window->isOutputAlive(handler->fileOutput));
	// Made directly through libobs and never handed to the window, so it exists but is not one of
	// the window's outputs.
	OBSOutputAutoRelease stranger = obs_output_create("rtmp_output", "not ours", nullptr, nullptr);
	EXPECT_FALSE(window->isOutputAlive(stranger));

	// New handlers; a plug-in still holds the earlier stream output.
	window->ResetOutputs();
	ASSERT_TRUE(window->isOutputAlive(earlier));
	QSignalSpy preparing(window.get(), &OBSBasic::StreamingPreparing);
	alerts.clear();
	// Set by hand so that a change would be noticed: a start that goes on to fail in its set-up
	// leaves 0, so a 1 that survives shows the refusal came earlier.
	window->markState(0, 1);
	window->StartStreaming();
	EXPECT_EQ(preparing.count(), 0);
	EXPECT_TRUE(alerts.empty()) << "refused without a box";
	EXPECT_EQ(VTOPlatformApi::instance()->getLiveStatus(), 0) << "the live is given up and ended";
	EXPECT_EQ(window->GetMarkedState(0), 1) << "refused before the start is marked";

	// Once the reference below is dropped, this is only an address to look up and no longer points
	// to an output.
	obs_output_t *gone = earlier.Get();
	earlier = nullptr;
	EXPECT_FALSE(window->isOutputAlive(gone)) << "destroyed by libobs";
	// The refused start ended the live, so the status is set again to make the next start an
	// ordinary one.
	VTOPlatformApi::instance()->setLiveStatusForTesting(3);
	frontendEvents.clear();
	window->StartStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
	window->StopStreaming(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 15s));
}

// The window inside its main frame, shown, with one reconnect attempt.
class StreamingInFrameTest : public StreamingControlTest {
protected:
	bool withMainFrame() const override { return true; }
	void SetUp() override
	{
		// The reconnect values written after this allow one try after one second, which keeps the
		// way from a lost connection to the final stop well inside the 20 seconds that tests wait
		// for it.
		StreamingControlTest::SetUp();
		set("Output", "Reconnect", 1);
		set("Output", "RetryDelay", 1);
		set("Output", "MaxRetries", 1);
		// Qt counts a child widget as visible only when its parents are shown too, so the window
		// needs its frame shown.
		frame->show();
		window->show();
	}
	VTOBasicStatusBar *bar() const { return frame->bottomStatusBar(); }
	// Picks the boxes about failed outputs, which carry an `apiKey` property, and leaves out other
	// questions and notices.
	std::vector<vto::alerts::AlertRequest> errorAlerts() const
	{
		std::vector<vto::alerts::AlertRequest> found;
		for (const auto &alert : alerts)
			if (alert.properties.contains("apiKey"))
				found.push_back(alert);
		return found;
	}
};

// Follows one stream through its life: live, lost, reconnecting, failed. Window and status bar
// must agree at each stage.
TEST_F(StreamingInFrameTest, LiveStateAndReconnectsFollowTheStreamUntilItFails)
{
	ASSERT_TRUE(window->isVisible());
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	useService(server.url(), "gone");

	window->StartStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
	EXPECT_TRUE(window->isLiveUiState());
	EXPECT_TRUE(vto::test::waitUntil([&] { return bar()->isLiveState(); }, 2s)) << "the live timer runs";
	// Kept to ask the status bar about the same output after the stop. The handler holds on to its
	// stream output, so the pointer stays good.
	obs_output_t *output = window->OutputHandler()->horizontalHandler()->streamOutput;
	EXPECT_TRUE(bar()->isWatching(output));

	// Breaks the running connection and leaves nothing to reconnect to, so the single permitted
	// try fails as well and the stream stops.
	server.stop();
	EXPECT_TRUE(vto::test::waitUntil([&] { return bar()->reconnectCount() == 1; }, 10s));
	EXPECT_TRUE(bar()->isReconnecting());
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 20s));

	EXPECT_FALSE(window->isLiveUiState());
	EXPECT_TRUE(vto::test::waitUntil([&] { return !bar()->isLiveState(); }, 2s));
	EXPECT_FALSE(bar()->isWatching(output)) << "forgotten at the stop";
	EXPECT_EQ(bar()->reconnectCount(), 0);
	const auto shown = errorAlerts();
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0].kind, "critical");
	// The code of the lost connection (-5) is shown, not the one of a failed connect, although the
	// last thing that failed was the reconnect.
	EXPECT_EQ(shown[0].properties.value("errorCode").toString(), QString::number(OBS_OUTPUT_DISCONNECTED));
	EXPECT_EQ(shown[0].properties.value("apiKey").toString(), VTOErrApiKey_OutputStream);
	EXPECT_EQ(shown[0].properties.value("outputLabel").toString(), "rtmp_output");
	EXPECT_EQ(shown[0].title, "Output.ConnectFail.Title");
	// Only the beginning is compared, because detail from the output may follow the text.
	EXPECT_TRUE(shown[0].message.startsWith("Output.ConnectFail.Disconnected")) << shown[0].message.toStdString();
}

// Both directions get the refusing address and a live number other than 0, so both outputs start
// and both fail.
TEST_F(StreamingInFrameTest, EachFailingOutputOfADualStreamShowsItsOwnAlert)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	window->ResetOutputs();
	const QString refused = QString("rtmp://127.0.0.1:%1/live").arg(refusing.port());
	useService(refused, "wide");
	OBSServiceAutoRelease tall = customService(refused, "tall");
	window->SetVerticalService(tall);
	VTOPlatformVelto::instance()->setLiveSeq(false, 41);
	VTOPlatformVelto::instance()->setLiveSeq(true, 42);

	window->StartStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 20s));
	const auto shown = errorAlerts();
	// The boxes are not merged, though both outputs fail with the same code.
	ASSERT_EQ(shown.size(), 2u) << "one per failing output";
	for (const auto &alert : shown)
		EXPECT_EQ(alert.properties.value("errorCode").toString(), QString::number(OBS_OUTPUT_CONNECT_FAILED));
	EXPECT_FALSE(window->isLiveUiState());
}

TEST_F(StreamingInFrameTest, OutputErrorReportsFollowTheirRules)
{
	window->ResetOutputs();
	using Args = QVariantMap;
	// Each row gives the call and then what is expected. Code 0 shows nothing. A hidden window
	// suppresses -4 for a stream and -7 for a recording, but an encoder error, -8, is shown even
	// then. The output's last error is passed on for some codes only: -4 gives `lastError` for a
	// stream but not for the replay buffer, and -8 uses other argument names and passes nothing
	// when the text is empty.
	const struct {
		const char *report;
		int code;
		QString lastError;
		bool visible;
		bool alert;
		Args args;
		QString label;
	} cases[] = {
		{"stream", 0, "x", true, false, {}, {}},
		{"stream", -4, "x", false, false, {}, {}},
		{"stream", -4, "x", true, true, {{"lastError", "x"}}, "stream output"},
		{"stream", -3, "x", true, true, {}, "stream output"},
		{"stream", -8, "", false, true, {}, "stream output"},
		{"stream", -8, "enc", false, true, {{"hasErrorCode", "1"}, {"arg_lastError", "enc"}}, "stream output"},
		{"vertical", -2, "x", true, true, {{"lastError", "x"}}, "stream output"},
		{"record", -7, "x", true, true, {{"lastError", "x"}}, "ffmpeg_muxer"},
		{"record", -7, "x", false, false, {}, {}},
		{"replay", -4, "x", true, true, {}, "replay buffer"},
		{"replay", 0, "", true, false, {}, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.report << " " << c.code << " visible " << c.visible);
		// Set for each row, since the row before may have left the window hidden.
		window->setVisible(c.visible);
		alerts.clear();
		const QString report = c.report;
		// Both directions share one function and differ in a flag; the expected label is the same
		// for both.
		if (report == "stream" || report == "vertical")
			showStreamOutputError(window.get(), c.code, c.lastError, report == "vertical", window.get());
		else if (report == "record")
			showRecordOutputError(window.get(), c.code, c.lastError, window.get());
		else
			showReplayBufferError(window.get(), c.code, c.lastError, window.get());
		// Ends the test on a wrong count, because the checks below read `alerts[0]`.
		ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
		if (!c.alert)
			continue;
		EXPECT_EQ(alerts[0].properties.value("args").toMap(), c.args);
		EXPECT_EQ(alerts[0].properties.value("outputLabel").toString(), c.label);
		EXPECT_EQ(alerts[0].properties.value("apiKey").toString(), report == "record" || report == "replay"
										   ? VTOErrApiKey_OutputRecord
										   : VTOErrApiKey_OutputStream);
	}
	// The record title of a full disk, the text with its detail.
	window->show();
	alerts.clear();
	showRecordOutputError(window.get(), -7, "disk full", window.get());
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].title, "Output.RecordNoSpace.Title");
	// The detail follows the translated text after an empty line.
	EXPECT_EQ(alerts[0].message, "Output.RecordNoSpace.Msg\n\ndisk full");
}

TEST_F(StreamingControlTest, VirtualCameraUnavailableWarnsAndStartsNothing)
{
	window->ResetOutputs();
	// Stands for a system without the camera, whatever is installed where the test runs.
	window->vcamEnabled = false;
	window->VirtualCamActionTriggered();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_FALSE(window->VirtualCamActive());
	window->RestartingVirtualCam();
	EXPECT_FALSE(window->VirtualCamActive()) << "no pending restart, nothing happens";
}

TEST_F(StreamingInFrameTest, VirtualCameraEventsDriveTheSideBarButtonAndStopHidesTheTip)
{
	window->ResetOutputs();
	// The handlers are called directly, so no camera has to run for the button and the front-end
	// event to be checked.
	window->OnVirtualCamStart();
	EXPECT_TRUE(frame->sideBarButtonShowMode(9));
	EXPECT_TRUE(sawEvent(OBS_FRONTEND_EVENT_VIRTUALCAM_STARTED));
	window->OnVirtualCamStop(0);
	EXPECT_FALSE(frame->sideBarButtonShowMode(9));

	frame->showVirtualCameraTips("guide");
	// A `QPointer` turns null when the widget is destroyed, so the wait below can look at it after
	// the deletion.
	QPointer<QWidget> tip = frame->findChild<QWidget *>("VirtualCameraTipsLabel");
	ASSERT_NE(tip, nullptr);
	window->StopVirtualCam();
	EXPECT_TRUE(vto::test::waitUntil([&] { return tip.isNull(); }, 5s))
		<< "a stop closes the tip even without a running camera";
}

// Runs a real stream and a recording, drives the statistics by hand, and reads the figures from
// the status bar, the panel and the plug-in events.
TEST_F(StreamingInFrameTest, TheStatisticsTickMeasuresTheStreamAndTheRecording)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	useService(server.url(), "stats");
	window->StartStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
	window->StartRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_RECORDING_STARTED); }, 15s));
	struct Heard {
		std::vector<int> events;
		double kbps = 0;
	} heard;
	// Captures nothing, so that it converts to the plain function pointer the API takes; its
	// results go through `param`.
	const auto listen = [](int event, const QVariantList &arguments, void *param) {
		auto *h = static_cast<Heard *>(param);
		h->events.push_back(event);
		// Keeps the highest rate heard, so a later sample of 0 does not wipe out an earlier one.
		if (event == 14 && !arguments.isEmpty())
			h->kbps = std::max(h->kbps, arguments[0].value<VeltoStatus>().kbps);
	};
	window->getApi()->vto_frontend_add_event_callback(listen, &heard);
	window->toggleStatusPanel(1);
	VTOBasicStatusPanel *panel = window->getStatusPanel();
	ASSERT_NE(panel, nullptr);

	VTOBasicStatusBar *statusBar = bar();
	// Takes the number before the first space, so "1.5 MB" gives 1.5. Text that is no number gives
	// 0, which the wait below reads as nothing sent yet.
	const auto sent = [&] { return panel->valueText("streamMegabytes").section(' ', 0, 0).toDouble(); };
	// Ticks as the bar's timer gives them: a rate over less than 10 ms is 0.
	QElapsedTimer sinceTick;
	sinceTick.start();
	const auto tick = [&] {
		// The wait polls more often than statistics can usefully be taken. Calls within 200 ms of
		// the last tick do nothing, which keeps each rate measured over a long enough span.
		if (sinceTick.elapsed() < 200)
			return;
		statusBar->UpdateCPUUsage();
		sinceTick.restart();
	};
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			tick();
			return statusBar->statusData().streamKbps > 0 && statusBar->statusData().recordKbps > 0 &&
			       sent() > 0;
		},
		20s))
		<< "stream " << statusBar->statusData().streamKbps << " kb/s, record "
		<< statusBar->statusData().recordKbps << " kb/s";
	const double first = sent();
	// The figure comes from displayed text, so growth shows only once it reaches the digits on
	// screen, which can take several ticks.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			tick();
			return sent() > first;
		},
		20s))
		<< "the megabytes sent grow";
	// Checks only the end of the unit, so the prefix may change with the rate.
	EXPECT_TRUE(panel->valueText("streamBitrate").endsWith("b/s"));
	EXPECT_GT(heard.kbps, 0.0) << "the bit rate event while streaming";
	EXPECT_NE(std::find(heard.events.begin(), heard.events.end(), 13), heard.events.end()) << "the drops event";
	// Needs the same function and pointer as the registration, and has to happen before `heard`
	// goes out of scope.
	window->getApi()->vto_frontend_remove_event_callback(listen, &heard);

	window->StopRecording();
	window->StopStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_RECORDING_STOPPED); }, 15s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 15s));
	// One more tick by hand, so that the figures are worked out again after the stop.
	statusBar->UpdateCPUUsage();
	EXPECT_EQ(statusBar->statusData().streamKbps, 0.0) << "stopped";
}

using FrameLog = vto::test::FrameLogCapture;

// An account made without any login. The tests rely on the two flags: an external one skips the
// check of the stream settings, and one with the broadcast flow is asked to set up a broadcast
// first.
std::shared_ptr<Auth> account(bool external, bool broadcastFlow)
{
	return std::make_shared<Auth>(AccountDefinition{"Test Service", 1, external, broadcastFlow});
}

// Adds a shown window with a scene that has a picture, so that the question about missing sources
// does not come up unless a test removes the picture.
class StreamConfirmationTest : public StreamingControlTest {
protected:
	void SetUp() override
	{
		StreamingControlTest::SetUp();
		// A failed assertion in the base set-up only returns from that function, so this one has
		// to stop by itself before it uses what may not exist.
		if (HasFatalFailure())
			return;
		emptyScene = obs_scene_create("empty scene");
		window->SetScene(scene);
		window->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return window->isVisible(); }, 5s));
	}
	void TearDown() override
	{
		// The window may be missing when the set-up failed early.
		if (window)
			window->SetScene(nullptr);
		// Released here because the member's own destructor would run only after the base
		// tear-down.
		emptyScene = nullptr;
		StreamingControlTest::TearDown();
	}

	void answerWith(QDialogButtonBox::StandardButton button)
	{
		// The button is captured by value, so the answer stays good after this call and holds
		// until the next one replaces it.
		reply = [button](const vto::alerts::AlertRequest &) { return int(button); };
	}

	// Takes the colour source out, so that no source shows a picture.
	void removePictures()
	{
		// Items are collected first and removed after the walk, so the scene's list does not
		// change while libobs goes through it. Each entry holds a reference.
		std::vector<OBSSceneItem> items;
		obs_scene_enum_items(
			scene,
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
				return true;
			},
			&items);
		for (const OBSSceneItem &item : items)
			obs_sceneitem_remove(item);
		// These references would keep the removed items, and so their sources, in existence, and
		// the count below would not fall.
		items.clear();
		ASSERT_TRUE(vto::test::waitUntil([] { return count_video_sources() == 0; }, 5s));
	}
	void addPicture()
	{
		// The local reference ends with the function; the scene item then keeps the source.
		OBSSourceAutoRelease color = obs_source_create("color_source", "color again", nullptr, nullptr);
		obs_scene_add(scene, color);
	}

	OBSSceneAutoRelease emptyScene;
};

TEST_F(StreamConfirmationTest, CheckStreamSettingsNamesWhatTheServiceLacks)
{
	const struct {
		const char *id;
		const char *server;
		const char *key;
		// Null: nothing is missing and nothing is asked.
		const char *missing;
	} services[] = {
		{"rtmp_custom", "", "key", "Basic.Settings.Stream.MissingUrl"},
		// A custom server's address may carry the key.
		{"rtmp_custom", "rtmp://127.0.0.1/live", "", nullptr},
		{"rtmp_custom", "", "", "Basic.Settings.Stream.MissingUrl"},
		{"rtmp_custom", "rtmp://127.0.0.1/live", "key", nullptr},
		{"rtmp_common", "rtmp://127.0.0.1/live", "", "Basic.Settings.Stream.MissingStreamKey"},
		{"rtmp_common", "", "", "Basic.Settings.Stream.MissingUrlAndApiKey"},
		{"rtmp_common", "rtmp://127.0.0.1/live", "key", nullptr},
	};
	// The result for each way of leaving the box. These apply only to services that lack
	// something.
	const struct {
		QDialogButtonBox::StandardButton pressed;
		StreamSettingsChoice result;
	} answers[] = {
		{QDialogButtonBox::Open, StreamSettingsChoice::ShowSettings},
		{QDialogButtonBox::Cancel, StreamSettingsChoice::CancelStart},
		// Closed without a choice.
		{QDialogButtonBox::NoButton, StreamSettingsChoice::Proceed},
	};
	// Each service meets each answer: 7 times 3 gives 21 rounds. Four services lack something, so
	// 12 rounds show a box and 9 do not.
	for (const auto &s : services) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "server", s.server);
		obs_data_set_string(settings, "key", s.key);
		OBSServiceAutoRelease service = obs_service_create(s.id, "checked", settings, nullptr);
		ASSERT_NE(service.Get(), nullptr) << s.id;
		for (const auto &a : answers) {
			SCOPED_TRACE(std::string(s.id) + " server '" + s.server + "' key '" + s.key + "' answer " +
				     std::to_string(a.pressed));
			alerts.clear();
			answerWith(a.pressed);
			const StreamSettingsChoice result =
				UIValidation::CheckStreamSettings(window.get(), OBSService(service));
			// The prepared answer must have no influence here, as no box is shown.
			if (!s.missing) {
				EXPECT_EQ(result, StreamSettingsChoice::Proceed);
				EXPECT_TRUE(alerts.empty());
				continue;
			}
			EXPECT_EQ(result, a.result);
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0].title, "Basic.Settings.Stream.MissingSettingAlert");
			EXPECT_EQ(alerts[0].message, s.missing);
			EXPECT_EQ(alerts[0].buttonLabels.value(QDialogButtonBox::Open),
				  "Basic.Settings.Stream.StreamSettingsWarning");
			EXPECT_EQ(alerts[0].buttonLabels.value(QDialogButtonBox::Cancel), "Cancel");
		}
	}
}

TEST_F(StreamConfirmationTest, NoSourcesIsAskedEveryTimeOnlyWhenNoSourceShowsAPictureOnAShownWindow)
{
	// The scene on show is empty, but the fixture's other scene still holds the colour source, and
	// that is enough to suppress the question.
	window->SetScene(emptyScene);
	EXPECT_TRUE(UIValidation::NoSourcesConfirmation(window.get()));
	EXPECT_TRUE(alerts.empty()) << "a source elsewhere still shows a picture";

	removePictures();
	// With no picture left, only the hidden window now keeps the question away, and the result is
	// to go on.
	window->hide();
	EXPECT_TRUE(UIValidation::NoSourcesConfirmation(window.get()));
	EXPECT_TRUE(alerts.empty()) << "nobody to ask";

	window->show();
	answerWith(QDialogButtonBox::No);
	EXPECT_FALSE(UIValidation::NoSourcesConfirmation(window.get()));
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "question");
	EXPECT_EQ(alerts[0].title, "Confirm");
	EXPECT_EQ(alerts[0].message, "NoSources.Text\n\nNoSources.Text.AddSource");
	EXPECT_EQ(alerts[0].buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));

	answerWith(QDialogButtonBox::Yes);
	EXPECT_TRUE(UIValidation::NoSourcesConfirmation(window.get()));
	// One box from the No before and one from this Yes.
	EXPECT_EQ(alerts.size(), 2u) << "no answer is remembered";
}

// Goes through the button's action, which asks its questions before it starts anything. Each part
// leaves one reason to refuse, so the alert title shows which question was met.
TEST_F(StreamConfirmationTest, StreamActionStartsNothingWhenAQuestionIsRefused)
{
	window->ResetOutputs();
	QSignalSpy preparing(window.get(), &OBSBasic::StreamingPreparing);

	// Nothing shows a picture, answered No.
	removePictures();
	useService("rtmp://127.0.0.1/live", "key");
	answerWith(QDialogButtonBox::No);
	window->StreamActionTriggered();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].title, "Confirm");
	EXPECT_EQ(preparing.count(), 0);
	// Asks again instead of using the earlier answer, hence the second alert.
	EXPECT_FALSE(window->startStreamingCheck()) << "the check alone refuses alike";
	EXPECT_EQ(alerts.size(), 2u);
	// Brings a picture back, so that the next question can only be the one about settings.
	addPicture();

	// Settings incomplete: cancel, then open the settings.
	useService("", "key");
	alerts.clear();
	answerWith(QDialogButtonBox::Cancel);
	window->StreamActionTriggered();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].title, "Basic.Settings.Stream.MissingSettingAlert");
	EXPECT_EQ(preparing.count(), 0);

	answerWith(QDialogButtonBox::Open);
	window->StreamActionTriggered();
	EXPECT_EQ(window->settingsDialog(), nullptr) << "the dialog is queued, not opened inside the check";
	// It opens on the first page; closed as soon as it shows.
	int page = -1;
	// Runs from the event loop while the wait below spins it, which is how the test can act on a
	// dialog opened from that same loop.
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, [&] {
		QWidget *dialog = window->settingsDialog();
		// The dialog can exist before it is shown; closing is left until it is visible.
		if (!dialog || !dialog->isVisible())
			return;
		if (auto *pages = dialog->findChild<QListWidget *>(QStringLiteral("listWidget")))
			page = pages->currentRow();
		dialog->close();
	});
	poll.start(20);
	// -1 means that no page has been read yet.
	EXPECT_TRUE(vto::test::waitUntil([&] { return page != -1; }, 10s));
	EXPECT_EQ(page, 0);
	EXPECT_TRUE(vto::test::waitUntil([&] { return window->settingsDialog() == nullptr; }, 5s));
	poll.stop();
	EXPECT_EQ(preparing.count(), 0);
	EXPECT_FALSE(sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTING));
	EXPECT_EQ(window->outputCount(), 0);
}

TEST_F(StreamConfirmationTest, BroadcastFlowAccountIsSentToSetUpABroadcastFirst)
{
	window->ResetOutputs();
	// An external login keeps its own settings: their check is skipped.
	window->SetAuth(account(true, true));
	// With any other account these empty fields would bring up the box about missing settings;
	// here the broadcast notice must be the only one.
	useService("", "");
	QSignalSpy preparing(window.get(), &OBSBasic::StreamingPreparing);
	FrameLog log;

	answerWith(QDialogButtonBox::No);
	window->StreamActionTriggered();
	ASSERT_EQ(alerts.size(), 1u);
	// Refers into the vector, which may move its elements when another alert is added, so all
	// checks on it stand before the second attempt.
	const vto::alerts::AlertRequest &info = alerts[0];
	EXPECT_EQ(info.kind, "information");
	EXPECT_EQ(info.title, "Output.NoBroadcast.Title");
	EXPECT_EQ(info.message, "Basic.Main.SetupBroadcast");
	EXPECT_EQ(info.buttonLabels.value(QDialogButtonBox::Yes), "Basic.Main.SetupBroadcast");
	EXPECT_EQ(info.buttonLabels.value(QDialogButtonBox::No), "Close");
	EXPECT_EQ(info.defaultButton, int(QDialogButtonBox::Yes));
	EXPECT_FALSE(log.has("OBSBasic::SetupBroadcast requested"));

	answerWith(QDialogButtonBox::Yes);
	// Calls the start directly instead of the button's action, to show that it meets the same
	// question.
	window->StartStreaming();
	EXPECT_TRUE(log.has("OBSBasic::SetupBroadcast requested"));
	EXPECT_EQ(preparing.count(), 0);
	EXPECT_EQ(window->GetMarkedState(0), 0);
	EXPECT_FALSE(sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTING));
	EXPECT_TRUE(abortReports().isEmpty()) << "no live was given up";
}

// The counterpart of the external account: the same empty fields now bring up the settings box.
TEST_F(StreamConfirmationTest, AccountWithoutBroadcastFlowStillChecksTheSettings)
{
	window->ResetOutputs();
	window->SetAuth(account(false, false));
	useService("", "");
	answerWith(QDialogButtonBox::Cancel);
	QSignalSpy preparing(window.get(), &OBSBasic::StreamingPreparing);
	window->StreamActionTriggered();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].title, "Basic.Settings.Stream.MissingSettingAlert");
	EXPECT_EQ(preparing.count(), 0);
}

TEST_F(StreamConfirmationTest, StreamStopTellsWhetherTheBroadcastFlowIsOn)
{
	window->ResetOutputs();
	QSignalSpy flow(window.get(), &OBSBasic::BroadcastFlowEnabled);
	// Called directly with success for both outputs, so no stream is needed to see the signal.
	window->StreamingStop(OBS_OUTPUT_SUCCESS, {}, OBS_OUTPUT_SUCCESS, {});
	ASSERT_EQ(flow.count(), 1);
	EXPECT_FALSE(flow.last().value(0).toBool()) << "no account";

	// Not external but with the broadcast flow, so the signal's value can only come from that
	// flag.
	window->SetAuth(account(false, true));
	window->StreamingStop(OBS_OUTPUT_SUCCESS, {}, OBS_OUTPUT_SUCCESS, {});
	ASSERT_EQ(flow.count(), 2);
	EXPECT_TRUE(flow.last().value(0).toBool());
}

// The fixture's scene shows a picture and the service is complete, so the action passes both
// checks without a box.
TEST_F(StreamConfirmationTest, WithoutAnAccountACompleteStreamStartsAfterTheChecks)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	useService(server.url(), "checked");
	window->StreamActionTriggered();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED); }, 15s));
	EXPECT_TRUE(alerts.empty());
	window->StopStreaming(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return sawEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED); }, 15s));
}

// Checks texts only and needs neither window nor engine, so it uses no fixture.
TEST(LiveAbortTexts, DetailsOfTheStreamStartFailures)
{
	const VTOPlatformApi *platform = VTOPlatformApi::instance();
	const struct {
		int kind;
		QVariantMap info;
		QString text;
	} cases[] = {
		{4, {}, "live abort because duplicated streaming active"},
		{5, {}, "live abort because disabled output ref"},
		{6, {}, "live abort because start setup push streaming failed"},
		{7, {}, "live abort because start prepare push streaming failed"},
		{8, {{"errorCode", -5}}, "[] receive obs error code string is OBS_OUTPUT_DISCONNECTED"},
		{8, {{"errorCode", -42}}, "[] receive obs error code string is "},
		{99, {}, ""},
	};
	// Kinds 4 to 7 have fixed texts. Kind 8 adds the name of the libobs code: -5 gives
	// OBS_OUTPUT_DISCONNECTED, while the unknown -42 leaves the end of the sentence empty. An
	// unknown kind gives an empty text.
	for (const auto &c : cases)
		EXPECT_EQ(platform->getLiveAbortDetail(c.kind, c.info), c.text) << c.kind;
	// The reason is built from the error code, although the detail for the same kind 6 is a fixed
	// text.
	EXPECT_EQ(platform->getLiveAbortReason(6, {{"errorCode", -2}}), "live abort because obs error code:-2");
}

} // namespace
} // namespace outputs_test
