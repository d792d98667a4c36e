// Scripted stream events of one or two outputs into the relay: what the main
// window is told, and which toasts are shown, in order.

#include "relay-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/rtmp/VTOPlatformRtmp.h"
#include "locale.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <vector>

namespace relay_test {
namespace {

// Each value stands for one relay method, called in deliver().
enum class Event { Start, Stopping, Stop, DelayStarting, DelayStopping };

// One event of one output, with all that the main window must have been told by the time the relay
// returns. An empty list means that the relay held the event back.
struct Step {
	Event event;
	int output; // 0 horizontal, 1 vertical
	// The stop code for Stop and the delay for the two delay events; Start and Stopping ignore it.
	int value = 0;
	const char *text = "";
	// What reaches the main window (and the toasts) on this step.
	QStringList told;
};

// A whole stream from the start call on. The two arrays are indexed like Step::output: 0 is
// horizontal, 1 vertical.
struct Case {
	const char *name;
	bool dual;
	// False passes a null service for that side, which leaves it out of the stream.
	bool services[2];
	// What each fake handler answers to its start call. The vertical answer has no effect without
	// dual output, since there is no vertical fake then.
	bool startAnswers[2];
	// The start call's result and what it told.
	bool started;
	QStringList toldAtStart;
	std::vector<Step> steps;
};

// Spells a toast as it appears in the window's call list: toast("Wide", "x") gives "toast(1,Wide:
// x,5000)". Both values go into one arg() call, so a "%1" inside the text would not be replaced in
// turn.
QString toast(const char *channels, const QString &text)
{
	return QString("toast(1,%1: %2,5000)").arg(QString::fromUtf8(channels), text);
}

// Looked up at run time, so the expected text follows the loaded locale.
QString stopText(const char *key)
{
	return lookup_text(key);
}

// Plays events into the relay by direct calls on the test's thread, so that the calls to the
// window can be checked after each one. One platform is horizontal and two are vertical, which
// shows how a toast joins several names.
class RelayScriptTest : public RelayTest {
protected:
	void SetUp() override
	{
		RelayTest::SetUp();
		// The platforms are handed over by address, and getFailedPlatforms() is compared with
		// these same pointers.
		VTOPlatformApi::instance()->setActivePlatformsForTesting({&wide}, {&tall, &tallToo});
	}

	void deliver(const Step &step)
	{
		// Asked of the current fake at each step: the relay drops events whose sender belongs to a
		// replaced handler.
		const OutputEventSender sender = fake(step.output)->sender();
		switch (step.event) {
		case Event::Start:
			relay->StreamingStart(sender);
			break;
		case Event::Stopping:
			relay->StreamStopping(sender);
			break;
		case Event::Stop:
			relay->StreamingStop(sender, step.value, QString::fromUtf8(step.text));
			break;
		case Event::DelayStarting:
			relay->StreamDelayStarting(sender, step.value);
			break;
		case Event::DelayStopping:
			relay->StreamDelayStopping(sender, step.value);
			break;
		}
	}

	// The channel name is what a toast puts ahead of the error text.
	VTOPlatformRtmp wide{{{"channel_name", "Wide"}}};
	VTOPlatformRtmp tall{{{"channel_name", "Tall"}}};
	VTOPlatformRtmp tallToo{{{"channel_name", "Tall Two"}}};
};

// With two outputs the relay waits until both sides have reported and then tells the window once.
// The calls read StreamingStop(horizontal code, text, vertical code, text).
TEST_F(RelayScriptTest, StreamEventsReachTheMainWindowMerged)
{
	const QString connectFailed = stopText("Output.ConnectFail.ConnectFailed");
	const QString disconnected = stopText("Output.ConnectFail.Disconnected");
	// When a failure is told depends on its time. If the vertical side fails with -2 before the
	// stream counts as started, a toast comes just ahead of StreamingStart, and the later stop
	// reads (0,,0,) because the error was already told. If it is lost with -5 after both went
	// live, there is no toast and the stop carries it: (0,,-5,gone). If both fail before a start,
	// only the stop is told, with both codes.
	const Case cases[] = {
		{"dual output off: every event at once, the vertical side empty",
		 false,
		 {true, false},
		 {true, false},
		 true,
		 {},
		 {{Event::Start, 0, 0, "", {"StreamingStart"}},
		  {Event::Stopping, 0, 0, "", {"StreamStopping"}},
		  {Event::Stop, 0, 0, "", {"StreamingStop(0,,0,)"}}}},
		{"both live, then both stop: one start, one stop",
		 true,
		 {true, true},
		 {true, true},
		 true,
		 {},
		 {{Event::Start, 1, 0, "", {}},
		  {Event::Start, 0, 0, "", {"StreamingStart"}},
		  {Event::Stopping, 0, 0, "", {}},
		  {Event::Stopping, 1, 0, "", {"StreamStopping"}},
		  {Event::Stop, 1, 0, "", {}},
		  {Event::Stop, 0, 0, "", {"StreamingStop(0,,0,)"}}}},
		{"vertical fails after the horizontal went live: toast at its stop",
		 true,
		 {true, true},
		 {true, true},
		 true,
		 {},
		 {{Event::Start, 0, 0, "", {}},
		  {Event::Stop,
		   1,
		   OBS_OUTPUT_CONNECT_FAILED,
		   "refused",
		   {toast("Tall, Tall Two", connectFailed), "StreamingStart"}},
		  {Event::Stop, 0, 0, "", {"StreamingStop(0,,0,)"}}}},
		{"vertical fails before anything else: told with the horizontal start",
		 true,
		 {true, true},
		 {true, true},
		 true,
		 {},
		 {{Event::Stop, 1, OBS_OUTPUT_CONNECT_FAILED, "refused", {}},
		  {Event::Start, 0, 0, "", {toast("Tall, Tall Two", connectFailed), "StreamingStart"}},
		  {Event::Stop, 0, 0, "", {"StreamingStop(0,,0,)"}}}},
		{"horizontal fails before the vertical went live",
		 true,
		 {true, true},
		 {true, true},
		 true,
		 {},
		 {{Event::Stop, 0, OBS_OUTPUT_DISCONNECTED, "gone", {}},
		  {Event::Start, 1, 0, "", {toast("Wide", disconnected), "StreamingStart"}},
		  {Event::Stop, 1, 0, "", {"StreamingStop(0,,0,)"}}}},
		{"both fail before any start: only the stop, with both codes",
		 true,
		 {true, true},
		 {true, true},
		 true,
		 {},
		 {{Event::Stop, 0, OBS_OUTPUT_CONNECT_FAILED, "a", {}},
		  {Event::Stop, 1, OBS_OUTPUT_DISCONNECTED, "b", {"StreamingStop(-2,a,-5,b)"}}}},
		{"one side lost after both went live: no toast, its code in the stop",
		 true,
		 {true, true},
		 {true, true},
		 true,
		 {},
		 {{Event::Start, 0, 0, "", {}},
		  {Event::Start, 1, 0, "", {"StreamingStart"}},
		  {Event::Stop, 1, OBS_OUTPUT_DISCONNECTED, "gone", {}},
		  {Event::Stop, 0, 0, "", {"StreamingStop(0,,-5,gone)"}}}},
		{"the vertical start call fails: toast at once, the horizontal goes on alone",
		 true,
		 {true, true},
		 {true, false},
		 true,
		 {toast("Tall, Tall Two", "no route")},
		 {{Event::Start, 0, 0, "", {"StreamingStart"}}, {Event::Stop, 0, 0, "", {"StreamingStop(0,,0,)"}}}},
		{"both start calls fail: no toast, nothing started", true, {true, true}, {false, false}, false, {}, {}},
		{"only the vertical output: delays with 0 for the horizontal side",
		 true,
		 {false, true},
		 {true, true},
		 true,
		 {},
		 {{Event::DelayStarting, 1, 5, "", {"StreamDelayStarting(0,5)"}},
		  {Event::Start, 1, 0, "", {"StreamingStart"}},
		  {Event::DelayStopping, 1, 4, "", {"StreamDelayStopping(0,4)"}},
		  {Event::Stop, 1, 0, "", {"StreamingStop(0,,0,)"}}}},
		{"delays of both outputs: told once both reported, and again after",
		 true,
		 {true, true},
		 {true, true},
		 true,
		 {},
		 {{Event::DelayStarting, 0, 3, "", {}},
		  {Event::DelayStarting, 1, 7, "", {"StreamDelayStarting(3,7)"}},
		  {Event::DelayStarting, 1, 8, "", {"StreamDelayStarting(3,8)"}}}},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// New handlers for each case, so no half-merged start or stop carries over from the one
		// before.
		makeHandlers(c.dual);
		// Without dual output there is only the horizontal fake to script.
		for (int i = 0; i < (c.dual ? 2 : 1); i++) {
			fake(i)->startAnswer = c.startAnswers[i];
			// Given to both sides, but it shows only where one start call fails and the other
			// succeeds: then it is the text of the toast.
			fake(i)->startError = "no route";
		}
		// A failing side marks its platforms as failed, so the lists are given afresh for each
		// case.
		VTOPlatformApi::instance()->setActivePlatformsForTesting({&wide}, {&tall, &tallToo});
		// Only what the start call itself tells is to be compared below.
		window->calls.clear();

		// The fakes never read their service.
		auto *service = reinterpret_cast<obs_service_t *>(0x10);
		EXPECT_EQ(relay->StartStreaming(c.services[0] ? service : nullptr, c.services[1] ? service : nullptr),
			  c.started);
		EXPECT_EQ(window->calls, c.toldAtStart);
		for (size_t s = 0; s < c.steps.size(); s++) {
			// Emptied before each event, so a call made one step too early or too late fails at
			// that step.
			window->calls.clear();
			deliver(c.steps[s]);
			EXPECT_EQ(window->calls, c.steps[s].told) << "step " << s;
		}
	}
}

TEST_F(RelayScriptTest, AFailedSideMarksItsPlatformsFailed)
{
	makeHandlers(true);
	// A made-up address: the fakes do not read their service, it only has to be non-null.
	auto *service = reinterpret_cast<obs_service_t *>(0x10);
	ASSERT_TRUE(relay->StartStreaming(service, service));
	// The horizontal side is live by now, so the vertical failure ends the wait with one side up
	// and one lost.
	relay->StreamingStart(fake(0)->sender());
	relay->StreamingStop(fake(1)->sender(), OBS_OUTPUT_CONNECT_FAILED, "refused");
	// The list must match exactly, so the horizontal platform may not be in it.
	EXPECT_EQ(VTOPlatformApi::instance()->getFailedPlatforms(), (VTOPlatformList{&tall, &tallToo}));
}

// Merging is for stream events only. Here the vertical output alone reports, with the horizontal
// silent, and each call still reaches the window once and in order.
TEST_F(RelayScriptTest, OtherOutputsPassStraightOn)
{
	makeHandlers(true);
	const OutputEventSender vertical = fake(1)->sender();
	relay->RecordingStart(vertical);
	relay->RecordStopping(vertical);
	// The code for a full disk is -7 in libobs, as the expected call shows.
	relay->RecordingStop(vertical, OBS_OUTPUT_NO_SPACE, "disk full");
	relay->RecordingFileChanged(vertical, "/tmp/a.mkv");
	relay->ReplayBufferStart(vertical);
	relay->ReplayBufferSaved(vertical);
	relay->ReplayBufferStopping(vertical);
	relay->ReplayBufferStop(vertical, 0);
	relay->OnVirtualCamStart(vertical);
	relay->OnVirtualCamStop(vertical, 0);
	EXPECT_EQ(window->calls, (QStringList{"RecordingStart", "RecordStopping", "RecordingStop(-7,disk full)",
					      "RecordingFileChanged(/tmp/a.mkv)", "ReplayBufferStart",
					      "ReplayBufferSaved", "ReplayBufferStopping", "ReplayBufferStop(0)",
					      "OnVirtualCamStart", "OnVirtualCamStop(0)"}));
}

// For stopping, 0 asks for the horizontal canvas, 1 for the vertical and 2 for both. Without a
// vertical handler, 1 does nothing and 2 stops the horizontal one alone.
TEST_F(RelayScriptTest, StopAndActivityQueriesCoverTheAskedCanvases)
{
	struct StopCase {
		bool dual;
		int which;
		// "H." and "V." tell which handler was called; the order counts too.
		std::vector<std::string> calls;
	};
	const StopCase cases[] = {
		{false, 1, {}},
		{false, 2, {"H.StopStreaming(force)"}},
		{true, 0, {"H.StopStreaming(force)"}},
		{true, 1, {"V.StopStreaming(force)"}},
		{true, 2, {"H.StopStreaming(force)", "V.StopStreaming(force)"}},
	};
	for (const StopCase &c : cases) {
		SCOPED_TRACE(testing::Message() << "dual " << c.dual << " which " << c.which);
		makeHandlers(c.dual);
		// The list is shared by all handlers, so calls left from the previous case or from making
		// these handlers are dropped.
		handlerCalls().clear();
		relay->StopStreaming(true, c.which);
		EXPECT_EQ(handlerCalls(), c.calls);
	}

	makeHandlers(true);
	fake(0)->streamingActive = true;
	fake(1)->streamingActive = true;
	EXPECT_TRUE(relay->StreamingActiveOf(DualOutputHorizontal));
	EXPECT_TRUE(relay->StreamingActiveOf(DualOutputVertical));
	// The query is about one canvas: asking for both gives false even with both live, and so does
	// an unknown value such as -1.
	EXPECT_FALSE(relay->StreamingActiveOf(DualOutputBoth));
	EXPECT_FALSE(relay->StreamingActiveOf(-1));
	makeHandlers(false);
	// The flags set above went with the old handlers, so the new horizontal fake is made active
	// again. The vertical query then has a live stream beside it and must still say no.
	fake(0)->streamingActive = true;
	EXPECT_FALSE(relay->StreamingActiveOf(DualOutputVertical)) << "no vertical handler";
}

// The order is fixed for a start with both services: the vertical handler is set up, and answers,
// ahead of the horizontal one.
TEST_F(RelayScriptTest, SetupWithBothServicesSetsTheVerticalUpFirst)
{
	makeHandlers(true);
	handlerCalls().clear();
	auto *service = reinterpret_cast<obs_service_t *>(0x10);
	std::vector<std::string> answers;
	// The fakes answer before this returns, so the answers can be checked without waiting on the
	// futures.
	auto futures = relay->SetupStreaming(
		service, [&](bool ok) { answers.push_back(ok ? "H ok" : "H failed"); }, service,
		[&](bool ok) { answers.push_back(ok ? "V ok" : "V failed"); });
	EXPECT_EQ(handlerCalls(), (std::vector<std::string>{"V.SetupStreaming", "H.SetupStreaming"}));
	EXPECT_EQ(answers, (std::vector<std::string>{"V ok", "H ok"}));
	// Each side that was set up gives a future, in the order horizontal, vertical.
	EXPECT_TRUE(futures.first.valid() && futures.second.valid());

	handlerCalls().clear();
	// Without a vertical service only the horizontal handler is called, although a vertical one
	// exists; the callbacks may be empty here.
	futures = relay->SetupStreaming(service, {}, nullptr, {});
	EXPECT_EQ(handlerCalls(), (std::vector<std::string>{"H.SetupStreaming"}));
	EXPECT_FALSE(futures.second.valid()) << "no vertical service, no vertical future";
}

} // namespace
} // namespace relay_test
