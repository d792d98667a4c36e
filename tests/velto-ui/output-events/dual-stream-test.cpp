// Both canvases streaming to local RTMP servers through the relay, with
// reconnecting off: a side that cannot connect, a side whose server goes
// away, and the refusal to start while a stream output is still live.

#include "outputs-fixture.hpp"

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/rtmp/VTOPlatformRtmp.h"

#include <harness/process.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/host-api.h>
#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>

#include <QFileInfo>

#include <thread>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// Starts both sides against servers on this machine and compares the relay's events, toasts and
// handler states. The wide platform stands for the horizontal side and the tall one for the
// vertical, so a toast's prefix tells which side it is about.
class DualStreamTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		// Before the base set-up, so that what the engine start writes is in the journal as well.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		OutputsEngineTest::SetUp();
		set("Output", "Reconnect", int64_t(0));
		vto::toasts::setPresenter(
			{[this](const vto::toasts::ToastRequest &request) { toasts << request.message; }, {}, {}});
		VTOPlatformApi::instance()->setActivePlatformsForTesting({&wide}, {&tall});
	}
	void TearDown() override
	{
		// The presenter captures this fixture and the platform lists point at its members, so both
		// are emptied while the fixture still exists.
		vto::toasts::clearPresenter();
		VTOPlatformApi::instance()->setActivePlatformsForTesting({}, {});
		// Services are engine objects; left to the member destructors, they would be released only
		// after the base had torn the engine down.
		horizontal = nullptr;
		vertical = nullptr;
		OutputsEngineTest::TearDown();
		vto_set_dual_output_on(false);
	}

	// Takes the steps in the order they depend on each other: dual output on, outputs made anew,
	// both services set up, then the start. False means that a step failed, not which one.
	bool startBoth(const QString &horizontalUrl, const QString &verticalUrl)
	{
		if (!vto_set_dual_output_on(true, 180, 320))
			return false;
		// Comes after the switch, so the handler is built with dual output already on.
		window->ResetOutputs();
		if (!*window->OutputHandler())
			return false;
		horizontal = customService(horizontalUrl, "wide");
		vertical = customService(verticalUrl, "tall");
		int answers = 0;
		bool ready = true;
		// Both sides share this callback. One refusal keeps `ready` false whichever side answers
		// last, and the count tells when both have spoken.
		auto done = [&](bool ok) { ready = ready && ok, answers++; };
		window->OutputHandler()->SetupStreaming(horizontal, done, vertical, done);
		if (!vto::test::waitUntil([&] { return answers == 2; }, 5s) || !ready)
			return false;
		return window->OutputHandler()->StartStreaming(horizontal, vertical);
	}

	// Asks the error handler for the expected wording, so the test holds in whatever language the
	// texts are loaded.
	QString connectText(int code) const
	{
		return VTOErrorHandler::instance()
			->getAlertStringByErrCode(QString::number(code), VTOErrApiKey_OutputStream, {}, {})
			.alertMsg;
	}

	VTOPlatformRtmp wide{{{"channel_name", "Wide"}}};
	VTOPlatformRtmp tall{{{"channel_name", "Tall"}}};
	OBSServiceAutoRelease horizontal;
	OBSServiceAutoRelease vertical;
	QStringList toasts;
};

TEST_F(DualStreamTest, ASideThatCannotConnectIsToastedAndTheOtherStreamsOn)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	const int nobody = refusing.port();
	// Only the vertical side is pointed at the refusing port; the horizontal one gets a working
	// server.
	ASSERT_TRUE(startBoth(server.url("live"), QString("rtmp://127.0.0.1:%1/vertical").arg(nobody)));

	ASSERT_TRUE(waitFor("StreamingStart", 15s)) << window->eventNames().join(",").toStdString();
	// Exactly one toast, made of the channel name, a colon and the text for the code.
	// StreamingStart still comes, as one side is up.
	EXPECT_EQ(toasts, QStringList{"Tall: " + connectText(OBS_OUTPUT_CONNECT_FAILED)});
	EXPECT_EQ(VTOPlatformApi::instance()->getFailedPlatforms(), VTOPlatformList{&tall});
	BasicOutputHandler *wideHandler = window->OutputHandler()->horizontalHandler();
	EXPECT_TRUE(wideHandler->streamingActive);
	EXPECT_FALSE(window->OutputHandler()->verticalHandler()->streamingActive);
	const QString recording = server.recordingPath("wide", "live");
	// A growing file on the server proves that data arrives, which the handler's own flag does
	// not.
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 0; }, 10s))
		<< "the horizontal side did not stream on";
	EXPECT_FALSE(window->has("StreamingStop"));

	window->OutputHandler()->StopStreaming(false, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	EXPECT_EQ(window->eventNames().count("StreamingStart"), 1);
	EXPECT_EQ(window->eventNames().count("StreamingStop"), 1);
	// Code and text of the horizontal side, then code and text of the vertical one. The vertical
	// code is 0 although that side failed: its failure was told by toast and is not told again.
	EXPECT_EQ(window->last("StreamingStop")->args, (QVariantList{0, QString(), 0, QString()}));
	EXPECT_TRUE(window->last("StreamingStop")->onUiThread);
	EXPECT_EQ(toasts.size(), 1) << "a second report of the failed side";
}

// Outputs reset after the engine stopped the stream and before its stop
// reached the studio (a change of the audio encoder does that): the stop of
// the replaced handler is dropped, and the studio still hears it once.
TEST_F(DualStreamTest, AResetBeforeTheStopArrivesStillEndsTheStreamOnce)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	const int nobody = refusing.port();
	ASSERT_TRUE(startBoth(server.url("live"), QString("rtmp://127.0.0.1:%1/vertical").arg(nobody)));
	ASSERT_TRUE(waitFor("StreamingStart", 15s));
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return QFileInfo(server.recordingPath("wide", "live")).size() > 0; }, 10s));

	window->OutputHandler()->StopStreaming(false, 2);
	// Until the engine has stopped it, handling nothing that was queued.
	const auto until = std::chrono::steady_clock::now() + 10s;
	while (window->OutputHandler()->StreamingActive() && std::chrono::steady_clock::now() < until)
		std::this_thread::sleep_for(10ms);
	ASSERT_FALSE(window->OutputHandler()->StreamingActive());
	// Makes sure that the stop is still waiting in the queue; otherwise the reset below would come
	// too late to test anything.
	ASSERT_FALSE(window->has("StreamingStop"));
	window->ResetOutputs();

	// The old handler's stop is dropped, so this one event has to come by way of the reset.
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	// A second stop would come in the meantime.
	vto::test::waitUntil([] { return false; }, 300ms);
	EXPECT_EQ(window->eventNames().count("StreamingStop"), 1);
	EXPECT_EQ(window->last("StreamingStop")->args, (QVariantList{0, QString(), 0, QString()}));
}

TEST_F(DualStreamTest, ASideWhoseServerGoesAwayIsReportedInTheCombinedStop)
{
	vto::test::RtmpServer wideServer;
	vto::test::RtmpServer tallServer;
	ASSERT_TRUE(wideServer.start()) << wideServer.errorLog().toStdString();
	ASSERT_TRUE(tallServer.start()) << tallServer.errorLog().toStdString();
	ASSERT_TRUE(startBoth(wideServer.url("live"), tallServer.url("vertical")));
	ASSERT_TRUE(waitFor("StreamingStart", 15s));
	BasicOutputHandler *tallHandler = window->OutputHandler()->verticalHandler();
	// Waits for data on the vertical server first, so that stopping it is a lost connection and
	// not a failed connect.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return QFileInfo(tallServer.recordingPath("tall", "vertical")).size() > 0; }, 10s));

	tallServer.stop();
	// With reconnecting off the side ends for good instead of trying again, so the flag stays
	// down.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !tallHandler->streamingActive; }, 20s));
	EXPECT_FALSE(window->has("StreamingStop")) << "the horizontal side still streams";
	EXPECT_TRUE(window->OutputHandler()->horizontalHandler()->streamingActive);

	window->OutputHandler()->StopStreaming(false, 0);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	const QVariantList args = window->last("StreamingStop")->args;
	ASSERT_EQ(args.size(), 4);
	// The horizontal side was stopped on request and reports 0. The vertical side's code has been
	// kept since it was lost and comes only now, without a toast, unlike a failed connect.
	EXPECT_EQ(args[0].toInt(), 0);
	EXPECT_EQ(args[1].toString(), QString());
	EXPECT_NE(args[2].toInt(), 0) << "the lost side's code";
	EXPECT_TRUE(toasts.isEmpty());
	EXPECT_EQ(window->eventNames().count("StreamingStart"), 1);
	EXPECT_EQ(window->eventNames().count("StreamingStop"), 1);
}

TEST_F(DualStreamTest, StartIsRefusedWhileAStreamOutputIsStillLive)
{
	window->ResetOutputs();
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	// The handler makes its stream output at the first start.
	handler->streamOutput.reset(obs_output_create("rtmp_output", "live test", nullptr, nullptr));
	obs_output_t *output = handler->streamOutput.get();
	ASSERT_NE(output, nullptr);

	// The output's own signals, as libobs raises them.
	calldata_t params = {};
	calldata_set_ptr(&params, "output", output);
	// The callbacks are called by hand with the output under the key they read, so the output
	// counts as live without a server or a connection.
	OBSStreamStarting(handler, &params);
	EXPECT_TRUE(window->hasStreamOutput(output));
	window->StartStreaming();
	// The refusal shows in the journal; findMessage gives null when no record matches.
	EXPECT_NE(vto::test::findMessage(
			  vto::test::journalRecords(),
			  "One or more outputs alive, this call will be returned OBSBasic::StartStreaming"),
		  nullptr);
	EXPECT_FALSE(handler->streamingActive);

	// Code 0 is an ordinary stop.
	calldata_set_int(&params, "code", 0);
	OBSStopStreaming(handler, &params);
	// Frees the memory that the setters took for the parameters; both callbacks are done with it
	// by now.
	calldata_free(&params);
	EXPECT_TRUE(window->hasStreamOutput(output)) << "removed only after 300 ms";
	// The output leaves the list some time after the stop, so its going is polled for and not
	// checked at once.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->hasStreamOutput(output); }, 3s));
}

} // namespace
} // namespace outputs_test
