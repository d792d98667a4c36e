// A live's end with dual output streaming both canvases to a local RTMP
// server: the output count it lowers, and the Twitch audio check that waits
// for the last stream to stop before it resets the outputs.

#include "dual-output-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "main/VTOOutputHandler.h"

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>

#include <QAbstractButton>
#include <QFileInfo>

namespace dual_output_test {
namespace {

class DualLiveEndTest : public DualOutputTest {
protected:
	OBSServiceAutoRelease rtmpService(const QString &url, const char *key)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "server", url.toUtf8().constData());
		obs_data_set_string(settings, "key", key);
		return obs_service_create("rtmp_custom", key, settings, nullptr);
	}
	bool startStreams(obs_service_t *horizontal, obs_service_t *vertical)
	{
		int answers = 0;
		bool ready[2] = {false, false};
		VTOOutputHandler *outputs = window->OutputHandler();
		auto futures = outputs->SetupStreaming(
			horizontal, [&](bool ok) { ready[0] = ok, answers++; }, vertical,
			[&](bool ok) { ready[1] = ok, answers++; });
		if (!vto::test::waitUntil([&] { return answers == 2; }, 5s) || !ready[0] || !ready[1])
			return false;
		return outputs->StartStreaming(horizontal, vertical);
	}
	std::string streamAudioEncoder()
	{
		const char *encoder = config_get_string(window->ProfileConfig(), "SimpleOutput", "StreamAudioEncoder");
		return encoder ? encoder : "";
	}
	// Queued calls run, then those they queued.
	static void settle()
	{
		for (int i = 0; i < 3; ++i)
			QCoreApplication::sendPostedEvents();
	}
};

TEST_F(DualLiveEndTest, TheTwitchAudioCheckWaitsForTheLastStreamAndTheLiveLowersTheCountOnce)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	// Twice, as a second start-up restore would: still one decrement a live.
	window->InitDualOutputEnabled();
	window->InitDualOutputEnabled();
	ASSERT_TRUE(window->setDualOutputEnabled(true));
	VTOOutputHandler *outputs = window->OutputHandler();
	ASSERT_TRUE(outputs->verticalHandler());
	OBSServiceAutoRelease wide = rtmpService(server.url("live"), "wide");
	OBSServiceAutoRelease tall = rtmpService(server.url("vertical"), "tall");
	ASSERT_TRUE(startStreams(wide, tall));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return outputs->StreamingActiveOf(0) && outputs->StreamingActiveOf(1) &&
			       window->countedOutputCount() == 2;
		},
		10s));
	// The live's prepare raised the count by one.
	window->changeOutputCount(1);
	QAbstractButton *button = frame->sideBarButton(k_dual);
	ASSERT_TRUE(button);
	EXPECT_FALSE(button->isEnabled());
	// Opus does not suit Twitch over RTMP: the check writes AAC.
	config_set_string(window->ProfileConfig(), "SimpleOutput", "StreamAudioEncoder", "opus");

	// The registry's end of the live, while both streams still run.
	VTOPlatformApi *platforms = VTOPlatformApi::instance();
	emit platforms->liveEnded(true, true);
	emit platforms->liveEndedForUi();
	settle();
	EXPECT_EQ(window->countedOutputCount(), 2) << "one decrement for the live";
	EXPECT_EQ(streamAudioEncoder(), "opus") << "no check while the streams run";

	outputs->StopStreaming(false, DualOutputHorizontal);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return !outputs->StreamingActiveOf(0) && window->countedOutputCount() == 1; }, 10s));
	settle();
	EXPECT_EQ(streamAudioEncoder(), "opus") << "no check while the vertical stream runs";
	EXPECT_TRUE(outputs->StreamingActiveOf(1));
	EXPECT_FALSE(button->isEnabled());

	outputs->StopStreaming(false, DualOutputVertical);
	EXPECT_TRUE(vto::test::waitUntil([&] { return streamAudioEncoder() == "aac"; }, 10s))
		<< "the check ran after the last stop";
	EXPECT_EQ(window->countedOutputCount(), 0);
	EXPECT_FALSE(window->isOutputActive());
	EXPECT_TRUE(button->isEnabled());
	EXPECT_TRUE(outputs->verticalHandler()) << "the reset kept both canvases' handlers";

	// The vertical stream ended whole: the server holds all of it.
	const QString recording = server.recordingPath("tall", "vertical");
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(recording); }, 5s));
	auto probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe && probe->firstOf("video"));
	EXPECT_EQ(probe->firstOf("video")->width, int(k_cy));
	EXPECT_EQ(probe->firstOf("video")->height, int(k_cx));
}

TEST_F(DualLiveEndTest, WithNothingRunningAChannelSwitchChecksTheAudioAtOnce)
{
	config_set_string(window->ProfileConfig(), "SimpleOutput", "StreamAudioEncoder", "opus");
	emit VTOPlatformApi::instance()->platformActiveDone();
	settle();
	EXPECT_EQ(streamAudioEncoder(), "aac");
}

} // namespace
} // namespace dual_output_test
