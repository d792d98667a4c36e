// Hand-run (under xvfb-run): from the live-state request of one custom RTMP
// channel, through the back end's start request on the local back end, to
// the first bytes nginx records; against the floor measured in the same
// run, the main window's own StartStreaming to the same server. Prints the
// mean of each over the rounds and the ratio.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-ci/tests/bin/platform-backend-live-bench [rounds]

#include "outputs-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <velto-backend/backend.h>

#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

using namespace std::chrono_literals;
using namespace channel_data;

namespace {

int g_rounds = 5;

class LiveBench : public outputs_test::OutputsEngineTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settings, 5000));
		vto::settings::useFile(settings);
		ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
		OutputsEngineTest::SetUp();
		// Start-up done: the window's front-end events reach their listeners.
		window->DeferSaveEnd();
		window->ResetOutputs();
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &request) {
			std::fprintf(stderr, "alert: %s\n", request.message.toUtf8().constData());
			return int(QDialogButtonBox::Ok);
		});
		api = VTOPlatformApi::instance();
		store = VTOChannelDataAPI::instance();
		// The store's own state requests, as the channels area wires them at start-up.
		static bool wired = false;
		if (!wired) {
			wired = true;
			store->connectUIsignals();
		}
		// The requests the go-live panel and the exit send, as the window wires them.
		followOutputEventsWhile(window.get());
		ASSERT_TRUE(api->initialize());
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		OutputsEngineTest::TearDown();
		vto::settings::useFile({});
	}

	// Milliseconds until nginx has bytes of the stream key, or -1.
	qint64 untilFirstBytes(const QString &key, const QElapsedTimer &clock)
	{
		const QString path = server.recordingPath(key, "live");
		if (!vto::test::waitUntil([&] { return QFileInfo(path).size() > 0; }, 30s))
			return -1;
		return clock.elapsed();
	}
	// Stopped, and the stopped output no longer counts as alive (300 ms after its stop).
	bool idle()
	{
		return vto::test::waitUntil(
			[&] {
				BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
				return !window->StreamingActive() && api->getLiveStatus() == VTOPlatformApi::Normal &&
				       store->currentBroadcastState() == LiveReady &&
				       !(handler && window->hasStreamOutput(handler->streamOutput));
			},
			30s);
	}

	vto::backend::Backend backend;
	vto::test::RtmpServer server;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
};

TEST_F(LiveBench, LiveStateRequestToFirstBytesAgainstStartStreaming)
{
	qint64 floorTotal = 0;
	for (int round = 0; round < g_rounds; ++round) {
		const QString key = QStringLiteral("floor%1").arg(round);
		window->SetService(customService(server.url("live"), key));
		QElapsedTimer clock;
		clock.start();
		window->StartStreaming();
		const qint64 ms = untilFirstBytes(key, clock);
		ASSERT_GE(ms, 0) << "the floor's stream never arrived, round " << round;
		floorTotal += ms;
		window->StopStreaming();
		ASSERT_TRUE(idle());
	}

	store->addChannelInfo(QVariantMap{{g_channelUUID, "{bench}"},
					  {g_data_type, RTMPType},
					  {"channel_name", "Bench"},
					  {g_channelStatus, Valid},
					  {g_channelUserStatus, Enabled},
					  {g_channelRtmpUrl, server.url("live")},
					  {g_streamKey, "live0"}},
			      false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists("{bench}"); }, 5s));
	api->onActive("{bench}");
	qint64 liveTotal = 0;
	for (int round = 0; round < g_rounds; ++round) {
		const QString key = QStringLiteral("live%1").arg(round);
		store->setChannelInfoValue<QString>("{bench}", g_streamKey, key);
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return store->getChannelInfo("{bench}").value(g_streamKey) == key; }, 5s));
		QElapsedTimer clock;
		clock.start();
		emit store->sigTrySetBroadcastState(LiveGo);
		const qint64 ms = untilFirstBytes(key, clock);
		ASSERT_GE(ms, 0) << "the live's stream never arrived, round " << round;
		liveTotal += ms;
		ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Living; }, 10s));
		emit store->sigTrySetBroadcastState(LiveStopGo);
		ASSERT_TRUE(idle());
	}
	EXPECT_EQ(backend.requestsTo("/live/direct/v2/start").size(), g_rounds);

	const double floor = double(floorTotal) / g_rounds;
	const double live = double(liveTotal) / g_rounds;
	std::printf("rounds: %d\n", g_rounds);
	std::printf("StartStreaming to first bytes (floor): %.1f ms\n", floor);
	std::printf("live-state request to first bytes:     %.1f ms\n", live);
	std::printf("ratio live / floor: %.2f\n", floor > 0 ? live / floor : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (argc > 1)
		g_rounds = std::max(1, std::atoi(argv[1]));
	return RUN_ALL_TESTS();
}
