// Streaming through the simple mode to a local RTMP server: one canvas,
// both canvases at once, a refused connection and a server that goes away.

#include "outputs-fixture.hpp"

#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>

#include <QFileInfo>

#include <atomic>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

class OutputsStreamTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		OutputsEngineTest::SetUp();
		set("Output", "Reconnect", 1);
		set("Output", "RetryDelay", 1);
		set("Output", "MaxRetries", 1);
	}

	// Sets the stream up and starts it through the pair of handlers.
	bool startStreams(obs_service_t *horizontal, obs_service_t *vertical = nullptr)
	{
		int answers = 0;
		bool ready[2] = {false, false};
		auto futures = window->OutputHandler()->SetupStreaming(
			horizontal, [&](bool ok) { ready[0] = ok, answers++; }, vertical,
			[&](bool ok) { ready[1] = ok, answers++; });
		const int expected = (horizontal ? 1 : 0) + (vertical ? 1 : 0);
		if (!vto::test::waitUntil([&] { return answers == expected; }, 5s))
			return false;
		if ((horizontal && !ready[0]) || (vertical && !ready[1]))
			return false;
		return window->OutputHandler()->StartStreaming(horizontal, vertical);
	}

	vto::test::RtmpServer server;
};

TEST_F(OutputsStreamTest, StreamsToTheServerWithEventsInOrderOnTheUiThread)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	OBSServiceAutoRelease service = customService(server.url(), "one");
	ASSERT_TRUE(startStreams(service));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));

	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	EXPECT_TRUE(handler->streamingActive);
	EXPECT_TRUE(output_activity().streaming[0].load());
	EXPECT_FALSE(output_activity().streaming[1].load());
	EXPECT_EQ(window->outputCount(), 1);
	EXPECT_STREQ(obs_output_get_name(handler->streamOutput), "simple_stream");
	OBSOutputAutoRelease published = horizontal_output_set().Get(OutputSlot::Stream);
	EXPECT_EQ(published.Get(), handler->streamOutput.get());

	// Enough of the stream for the server's recording to hold both tracks.
	ASSERT_TRUE(waitForOutputFrames(handler->streamOutput, 3 * framesPerSecond()));
	window->OutputHandler()->StopStreaming(false, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));

	EXPECT_EQ(window->eventNames(), (QStringList{"StreamingStart", "StreamStopping", "StreamingStop"}));
	for (const auto &event : window->events)
		EXPECT_TRUE(event.onUiThread) << event.name.toStdString();
	EXPECT_EQ(window->last("StreamingStop")->args.value(0).toInt(), 0);
	EXPECT_FALSE(handler->streamingActive);
	EXPECT_FALSE(output_activity().streaming[0].load());
	EXPECT_EQ(window->outputCount(), 0);

	const QString recording = server.recordingPath("one");
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(recording); }, 5s));
	auto probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe);
	ASSERT_NE(probe->firstOf("video"), nullptr);
	EXPECT_EQ(probe->firstOf("video")->codec, "h264");
	EXPECT_EQ(probe->firstOf("video")->width, int(kCx));
	ASSERT_NE(probe->firstOf("audio"), nullptr);
	EXPECT_EQ(probe->firstOf("audio")->codec, "aac");
}

TEST_F(OutputsStreamTest, DualOutputStreamsBothCanvasesAtOnce)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	// A small tall canvas: encoding it at full size took two cores.
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	window->ResetOutputs();
	ASSERT_TRUE(*window->OutputHandler());
	OBSServiceAutoRelease horizontal = customService(server.url("live"), "wide");
	OBSServiceAutoRelease vertical = customService(server.url("vertical"), "tall");
	ASSERT_TRUE(startStreams(horizontal, vertical));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));
	ASSERT_TRUE(vto::test::waitUntil(
		[] { return output_activity().streaming[0].load() && output_activity().streaming[1].load(); }, 10s));
	EXPECT_EQ(window->outputCount(), 2);
	EXPECT_STREQ(obs_output_get_name(window->OutputHandler()->verticalHandler()->streamOutput), "simple_stream_1");

	ASSERT_TRUE(
		waitForOutputFrames(window->OutputHandler()->horizontalHandler()->streamOutput, 3 * framesPerSecond()));
	ASSERT_TRUE(
		waitForOutputFrames(window->OutputHandler()->verticalHandler()->streamOutput, 3 * framesPerSecond()));
	window->OutputHandler()->StopStreaming(false, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	EXPECT_EQ(window->eventNames().count("StreamingStart"), 1) << "one start per stream round";
	EXPECT_EQ(window->eventNames().count("StreamingStop"), 1);
	EXPECT_EQ(window->outputCount(), 0);

	const QString tall = server.recordingPath("tall", "vertical");
	const QString wide = server.recordingPath("wide", "live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(tall) && QFileInfo::exists(wide); }, 5s));
	auto tallProbe = vto::test::ffprobe(tall);
	auto wideProbe = vto::test::ffprobe(wide);
	ASSERT_TRUE(tallProbe && tallProbe->firstOf("video"));
	ASSERT_TRUE(wideProbe && wideProbe->firstOf("video"));
	EXPECT_EQ(tallProbe->firstOf("video")->width, 180);
	EXPECT_EQ(tallProbe->firstOf("video")->height, 320);
	EXPECT_EQ(wideProbe->firstOf("video")->width, int(kCx));
	EXPECT_EQ(wideProbe->firstOf("video")->height, int(kCy));
}

TEST_F(OutputsStreamTest, RefusedConnectionStopsWithConnectFailed)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	window->ResetOutputs();
	const int port = refusing.port();
	OBSServiceAutoRelease service = customService(QString("rtmp://127.0.0.1:%1/live").arg(port), "nobody");
	ASSERT_TRUE(startStreams(service));
	ASSERT_TRUE(waitFor("StreamingStop", 15s));
	EXPECT_FALSE(window->has("StreamingStart"));
	EXPECT_EQ(window->last("StreamingStop")->args.value(0).toInt(), OBS_OUTPUT_CONNECT_FAILED);
	EXPECT_FALSE(output_activity().streaming[0].load());
	EXPECT_EQ(window->outputCount(), 0) << "a failed start leaves no running output";
	EXPECT_FALSE(window->OutputsActive());
}

// libobs raises "starting" on the thread that starts a stream and "stop" on
// the stream's own thread, so a refused connection can bring the stop first.
TEST_F(OutputsStreamTest, RunningOutputCountEndsAtZeroInEitherSignalOrder)
{
	window->ResetOutputs();
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	OBSOutputAutoRelease output = obs_output_create("rtmp_output", "order test", nullptr, nullptr);
	OBSOutputAutoRelease other = obs_output_create("rtmp_output", "order test other", nullptr, nullptr);
	ASSERT_TRUE(output && other);

	using SignalHandler = void (*)(void *, calldata_t *);
	auto raise = [&](SignalHandler signal, obs_output_t *from, int code) {
		calldata_t params = {};
		calldata_set_ptr(&params, "output", from);
		calldata_set_int(&params, "code", code);
		signal(handler, &params);
		calldata_free(&params);
		EXPECT_EQ(window->runningOutputs().checkConsistency(), "");
	};

	struct Case {
		const char *name;
		SignalHandler start;
		SignalHandler stop;
		int failure;
	};
	const Case cases[] = {
		{"stream", OBSStreamStarting, OBSStopStreaming, OBS_OUTPUT_CONNECT_FAILED},
		{"recording", OBSStartRecording, OBSStopRecording, OBS_OUTPUT_ERROR},
		{"replay buffer", OBSStartReplayBuffer, OBSStopReplayBuffer, OBS_OUTPUT_ERROR},
		{"virtual camera", OBSStartVirtualCam, OBSStopVirtualCam, OBS_OUTPUT_ERROR},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		raise(c.stop, output, c.failure);
		EXPECT_EQ(window->outputCount(), 0);
		raise(c.start, output, 0);
		EXPECT_EQ(window->outputCount(), 0) << "the stop came first: that session is over";

		raise(c.start, output, 0);
		EXPECT_EQ(window->outputCount(), 1) << "the next session runs";
		raise(c.stop, output, 0);
		EXPECT_EQ(window->outputCount(), 0);
	}

	// Counted per output: one stopping out of order leaves the other counted.
	raise(OBSStreamStarting, other, 0);
	raise(OBSStopStreaming, output, OBS_OUTPUT_CONNECT_FAILED);
	raise(OBSStreamStarting, output, 0);
	EXPECT_EQ(window->outputCount(), 1);
	raise(OBSStopStreaming, other, 0);
	EXPECT_EQ(window->outputCount(), 0);
	EXPECT_FALSE(window->OutputsActive());
}

TEST_F(OutputsStreamTest, SetupWithoutTheVerticalHandlerAnswersThatItCannotStart)
{
	window->ResetOutputs();
	// Dual output switched on without a reset of the outputs.
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	ASSERT_EQ(window->OutputHandler()->verticalHandler(), nullptr);
	OBSServiceAutoRelease horizontal = customService("rtmp://127.0.0.1:1/live", "wide");
	OBSServiceAutoRelease vertical = customService("rtmp://127.0.0.1:1/vertical", "tall");

	std::optional<bool> answers[2];
	auto futures = window->OutputHandler()->SetupStreaming(
		horizontal, [&](bool ok) { answers[0] = ok; }, vertical, [&](bool ok) { answers[1] = ok; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers[0] && answers[1]; }, 5s))
		<< "an output was left without an answer";
	EXPECT_TRUE(*answers[0]);
	EXPECT_FALSE(*answers[1]);
	ASSERT_TRUE(futures.second.valid());
	EXPECT_EQ(futures.second.wait_for(0s), std::future_status::ready);
}

TEST_F(OutputsStreamTest, ServerGoneMidStreamReconnectsThenStopsOnce)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	window->ResetOutputs();
	OBSServiceAutoRelease service = customService(server.url(), "first");

	// A first round, so that a second start would show doubled connections.
	ASSERT_TRUE(startStreams(service));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));
	window->OutputHandler()->StopStreaming(false, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	window->events.clear();

	ASSERT_TRUE(startStreams(service));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));
	// The server goes while the stream is sending, not while it connects.
	ASSERT_TRUE(waitForOutputFrames(window->OutputHandler()->horizontalHandler()->streamOutput, framesPerSecond()));
	server.stop();

	ASSERT_TRUE(waitFor("StreamingStop", 20s)) << window->eventNames().join(",").toStdString();
	EXPECT_EQ(window->eventNames().count("StreamReconnecting"), 1) << "one retry, one notice";
	EXPECT_EQ(window->eventNames().count("StreamingStop"), 1);
	EXPECT_EQ(window->last("StreamingStop")->args.value(0).toInt(), OBS_OUTPUT_DISCONNECTED);
	EXPECT_FALSE(output_activity().streaming[0].load());
	EXPECT_EQ(window->outputCount(), 0) << "counted down once";
}

TEST_F(OutputsStreamTest, DelayedStreamAnnouncesItsDelayAndAsksForKeyframes)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	set("Output", "DelayEnable", 1);
	set("Output", "DelaySec", 2);
	window->ResetOutputs();
	OBSServiceAutoRelease service = customService(server.url(), "delayed");
	ASSERT_TRUE(startStreams(service));
	ASSERT_TRUE(waitFor("StreamDelayStarting", 10s));
	EXPECT_EQ(window->last("StreamDelayStarting")->args.value(0).toInt(), 2);
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	EXPECT_TRUE(handler->delayActive);
	EXPECT_EQ(window->outputCount(), 1) << "counted at \"starting\"";
	ASSERT_TRUE(vto::test::waitUntil([&] { return handler->keyframeTimer.isActive(); }, 2s));
	EXPECT_EQ(handler->keyframeTimer.interval(), 2000);

	ASSERT_TRUE(waitFor("StreamingStart", 10s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return !handler->keyframeTimer.isActive(); }, 2s))
		<< "the start ends the keyframe requests";
	window->OutputHandler()->StopStreaming(true, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	EXPECT_FALSE(handler->delayActive);
	EXPECT_EQ(window->outputCount(), 0);
}

// A forced stop of a delayed stream raises "stop" at once and leaves the
// end of the output to a thread of libobs.
TEST_F(OutputsStreamTest, AStreamStoppedByForceIsNotStoppedAgainWhileLibobsEndsIt)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	set("Output", "DelayEnable", 1);
	set("Output", "DelaySec", 2);
	window->ResetOutputs();
	OBSServiceAutoRelease service = customService(server.url(), "twice");
	ASSERT_TRUE(startStreams(service));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));
	const auto stoppings = [this] {
		const QStringList names = window->eventNames();
		return names.count("StreamStopping") + names.count("StreamDelayStopping");
	};

	window->OutputHandler()->StopStreaming(true, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	window->OutputHandler()->StopStreaming(true, 2);
	QCoreApplication::processEvents();
	EXPECT_EQ(stoppings(), 1) << window->eventNames().join(",").toStdString();
}

TEST_F(OutputsStreamTest, OutputsReleasedRightAfterAForcedStopWaitUntilLibobsHasEndedIt)
{
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	set("Output", "DelayEnable", 1);
	set("Output", "DelaySec", 2);
	window->ResetOutputs();
	OBSServiceAutoRelease service = customService(server.url(), "released");
	ASSERT_TRUE(startStreams(service));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));

	EndWatch &watch = EndWatch::on(window->OutputHandler()->horizontalHandler()->streamOutput);
	window->OutputHandler()->StopStreaming(true, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	window->ResetOutputs();
	watch.finish();
	ASSERT_TRUE(watch.deactivated) << "libobs raised no deactivate before the release returned";
	EXPECT_FALSE(watch.releasedBeforeEnd) << "the old output was released while libobs was still ending it";
}

TEST_F(OutputsStreamTest, ServiceWithoutProtocolCannotBeSetUp)
{
	window->ResetOutputs();
	OBSServiceAutoRelease service = customService("", "key");
	bool answer = true;
	auto future =
		window->OutputHandler()->horizontalHandler()->SetupStreaming(service, [&](bool ok) { answer = ok; });
	EXPECT_FALSE(answer);
	ASSERT_TRUE(future.valid());
	EXPECT_EQ(future.wait_for(0s), std::future_status::ready);
	EXPECT_FALSE(window->OutputHandler()->horizontalHandler()->streamOutput);
}

} // namespace
} // namespace outputs_test
