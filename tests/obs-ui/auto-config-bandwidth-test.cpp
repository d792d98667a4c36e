// The bandwidth test's attempt for real: libobs streams to a local nginx,
// to a closed port, to a listener that never answers, and is cancelled in
// the middle of its measure; the user's video and channels come back.
#include "outputs-fixture.hpp"
#include "window-basic-auto-config-bandwidth.hpp"

#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace auto_config_bandwidth_test {
namespace {

using namespace std::chrono_literals;
using namespace auto_config;

// Remembers the video settings and the source on channel 0 before an attempt, so that each test
// can check that both came back.
class BandwidthAttemptTest : public outputs_test::OutputsEngineTest {
protected:
	void SetUp() override
	{
		// The base fixture goes first, and the scene is shown before channel 0 is read. The source
		// fetched there carries a reference, which TearDown() gives back.
		OutputsEngineTest::SetUp();
		showColorScene();
		channel0 = obs_get_output_source(0);
		ASSERT_TRUE(obs_get_video_info(&before));
	}
	void TearDown() override
	{
		// The scale is static and would otherwise shorten the waits of the next test too.
		TestWaiter::setTimeScaleForTesting(1.0);
		obs_source_release(channel0);
		OutputsEngineTest::TearDown();
	}
	// Runs the attempt on a worker, as the page does.
	std::future<BandwidthAttempt> start(const BandwidthSetup &setup)
	{
		// The setup is captured by value, as callers pass a temporary that is gone before the
		// worker may have read it.
		return std::async(std::launch::async, [this, setup] { return RunBandwidthAttempt(setup, waiter); });
	}
	static BandwidthAttempt finish(std::future<BandwidthAttempt> &attempt, std::chrono::seconds bound)
	{
		// A missed bound is recorded but does not return. get() then still waits for the worker,
		// so none is left running with the fixture's waiter.
		EXPECT_TRUE(vto::test::waitUntil([&] { return attempt.wait_for(0ms) == std::future_status::ready; },
						 std::chrono::duration_cast<std::chrono::milliseconds>(bound)));
		return attempt.get();
	}
	void expectRestored()
	{
		obs_video_info now = {};
		ASSERT_TRUE(obs_get_video_info(&now));
		EXPECT_EQ(now.output_width, before.output_width);
		EXPECT_EQ(now.output_height, before.output_height);
		EXPECT_EQ(now.fps_num, before.fps_num);
		// The pointers are compared, so a different source of the same kind would not pass.
		OBSSourceAutoRelease back = obs_get_output_source(0);
		EXPECT_EQ(back.Get(), channel0);
	}

	// Shared by the test and the worker: the worker waits on it, and the test can look at its
	// flags or raise one.
	TestWaiter waiter;
	obs_video_info before = {};
	obs_source_t *channel0 = nullptr;
};

TEST_F(BandwidthAttemptTest, ALocalServerIsMeasured)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	// Scaled by 0.2, waits of 12.5 s in all take 2.5 s.
	TestWaiter::setTimeScaleForTesting(0.2);
	auto attempt = start({server.url(), QStringLiteral("bandwidth"), 2500});
	const BandwidthAttempt result = finish(attempt, 30s);
	EXPECT_TRUE(result.connected);
	EXPECT_TRUE(result.measured);
	EXPECT_GT(result.kbps, 0);
	EXPECT_GE(result.connectMs, 0);
	expectRestored();
}

TEST_F(BandwidthAttemptTest, AClosedPortDoesNotConnect)
{
	const vto::test::RefusingPort refusing;
	const quint16 port = refusing.port();
	ASSERT_NE(port, 0);
	TestWaiter::setTimeScaleForTesting(0.2);
	auto attempt = start({QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port), QStringLiteral("k"), 2500});
	const BandwidthAttempt result = finish(attempt, 20s);
	EXPECT_FALSE(result.connected);
	EXPECT_FALSE(result.measured);
	expectRestored();
}

TEST_F(BandwidthAttemptTest, AListenerThatNeverAnswersEndsAtTheBound)
{
	// The system accepts the TCP connection for a listening socket, but nothing answers the RTMP
	// handshake, so only the wait's own bound can end the attempt.
	QTcpServer silent;
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	TestWaiter::setTimeScaleForTesting(0.1);
	const auto begun = std::chrono::steady_clock::now();
	auto attempt =
		start({QStringLiteral("rtmp://127.0.0.1:%1/live").arg(silent.serverPort()), QStringLiteral("k"), 2500});
	// Our wait ends at its bound (1 s here); the engine's handshake with the
	// silent peer, which gives up only after 30 s, is ended with it.
	const BandwidthAttempt result = finish(attempt, 50s);
	EXPECT_FALSE(result.connected);
	// This leaves 1 s beyond the scaled bound and is far below the engine's 30 s.
	EXPECT_LT(std::chrono::steady_clock::now() - begun, 2s);
	expectRestored();
}

TEST_F(BandwidthAttemptTest, GoingBackMidMeasureEndsTheAttempt)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	auto attempt = start({server.url(), QStringLiteral("cancelled"), 2500});
	// Cancelling only after the connection is up puts it within the measure. The waits are not
	// scaled here, so there is enough of the measure left to cut short.
	ASSERT_TRUE(vto::test::waitUntil([&] { return waiter.has(TestWaiter::Connected); }, 15s));
	const auto cancelled = std::chrono::steady_clock::now();
	waiter.raise(TestWaiter::Cancelled);
	const BandwidthAttempt result = finish(attempt, 15s);
	EXPECT_FALSE(result.measured);
	EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 6s) << "not the whole 12.5 s of waits";
	expectRestored();
}

TEST_F(BandwidthAttemptTest, TheServiceChoosesTheOutputType)
{
	struct Case {
		const char *server;
		const char *type;
	};
	for (const Case &c :
	     {Case{"rtmp://127.0.0.1/live", "rtmp_output"}, Case{"rtmps://127.0.0.1/live", "rtmp_output"},
	      Case{"srt://127.0.0.1:9000", "ffmpeg_mpegts_muxer"},
	      Case{"rist://127.0.0.1:9000", "ffmpeg_mpegts_muxer"}}) {
		SCOPED_TRACE(c.server);
		OBSServiceAutoRelease service = customService(c.server, "k");
		ASSERT_TRUE(service);
		// The service alone is enough for the choice; no output is made and no server is needed.
		EXPECT_EQ(BandwidthOutputType(service), c.type);
	}
}

} // namespace
} // namespace auto_config_bandwidth_test
