// Simple-mode recording, replay buffer and the vertical handler's limits,
// with the real encoders and muxer.

#include "outputs-fixture.hpp"

#include "audio-encoders.hpp"

#include <harness/ffprobe.h>
#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>

#include <QFileInfo>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

class OutputsRecordingTest : public OutputsEngineTest {
protected:
	BasicOutputHandler *resetHandlers()
	{
		window->ResetOutputs();
		EXPECT_NE(window->OutputHandler(), nullptr);
		return window->OutputHandler() ? window->OutputHandler()->horizontalHandler() : nullptr;
	}

	// Records `length` of pictures; returns the seconds of pictures the
	// output wrote (a clock around the signals runs late on a busy machine).
	double record(BasicOutputHandler *handler, std::chrono::seconds length)
	{
		EXPECT_TRUE(handler->StartRecording());
		EXPECT_TRUE(waitFor("RecordingStart", 5s));
		EXPECT_TRUE(
			waitForOutputFrames(handler->fileOutput, static_cast<int>(length.count()) * framesPerSecond()));
		handler->StopRecording(false);
		EXPECT_TRUE(waitFor("RecordingStop", 10s));
		obs_video_info ovi = {};
		EXPECT_TRUE(obs_get_video_info(&ovi));
		return obs_output_get_total_frames(handler->fileOutput) * double(ovi.fps_den) / ovi.fps_num;
	}
};

TEST_F(OutputsRecordingTest, RecordsEachContainerInTheFolderWithTheFileNameFormat)
{
	struct Case {
		const char *format;
		const char *extension;
	};
	for (const Case &c : {Case{"mkv", ".mkv"}, Case{"mp4", ".mp4"}}) {
		SCOPED_TRACE(c.format);
		set("SimpleOutput", "RecFormat2", c.format);
		window->events.clear();
		BasicOutputHandler *handler = resetHandlers();
		ASSERT_NE(handler, nullptr);

		const double seconds = record(handler, 3s);
		const QString path = QString::fromStdString(handler->lastRecordingPath);
		const QFileInfo file(path);
		EXPECT_EQ(file.absolutePath(), QFileInfo(recordFolder).absoluteFilePath());
		EXPECT_TRUE(file.fileName().startsWith("rec ")) << path.toStdString();
		EXPECT_TRUE(file.fileName().endsWith(c.extension)) << path.toStdString();

		auto probe = vto::test::ffprobe(path);
		ASSERT_TRUE(probe) << path.toStdString();
		const auto *video = probe->firstOf("video");
		const auto *audio = probe->firstOf("audio");
		ASSERT_NE(video, nullptr);
		ASSERT_NE(audio, nullptr);
		EXPECT_EQ(video->codec, "h264");
		EXPECT_EQ(video->width, int(kCx));
		EXPECT_EQ(video->height, int(kCy));
		EXPECT_EQ(audio->codec, "aac");
		EXPECT_NEAR(probe->duration, seconds, seconds * 0.1);

		EXPECT_FALSE(handler->recordingActive);
		EXPECT_FALSE(output_activity().recording.load());
		EXPECT_EQ(window->outputCount(), 0);
	}
}

TEST_F(OutputsRecordingTest, RecordingFlagsAndCountFollowTheSignals)
{
	BasicOutputHandler *handler = resetHandlers();
	ASSERT_NE(handler, nullptr);
	std::vector<bool> activeChanges;
	// Raised on libobs threads; the window's context brings it to this one.
	QObject::connect(window.get(), &VTOBasic::sigOutputActiveChanged, window.get(),
			 [&](bool active) { activeChanges.push_back(active); });

	ASSERT_TRUE(handler->StartRecording());
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	EXPECT_TRUE(handler->recordingActive);
	EXPECT_TRUE(handler->RecordingActive());
	EXPECT_TRUE(output_activity().recording.load());
	EXPECT_TRUE(window->OutputsActive());
	EXPECT_EQ(window->outputCount(), 1);
	output_activity().recordingPaused = true;

	handler->StopRecording(false);
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
	EXPECT_EQ(window->last("RecordingStop")->args.value(0).toInt(), 0);
	EXPECT_FALSE(output_activity().recordingPaused.load()) << "a stop clears the pause";
	EXPECT_EQ(window->outputCount(), 0);
	EXPECT_EQ(activeChanges, (std::vector<bool>{true, false}));
	EXPECT_TRUE(window->events.front().onUiThread);
	EXPECT_EQ(window->eventNames(), (QStringList{"RecordingStart", "RecordStopping", "RecordingStop"}));
}

TEST_F(OutputsRecordingTest, ReplayBufferSavesAFileOfTheConfiguredLength)
{
	// The stream encoders (keyframe each second) let the buffer trim to length.
	set("SimpleOutput", "RecQuality", "Stream");
	set("SimpleOutput", "RecRB", 1);
	set("SimpleOutput", "RecRBTime", 3);
	set("SimpleOutput", "RecRBSize", 512);
	set("SimpleOutput", "RecRBPrefix", "Replay");
	BasicOutputHandler *handler = resetHandlers();
	ASSERT_NE(handler, nullptr);
	ASSERT_TRUE(handler->replayBuffer);

	ASSERT_TRUE(handler->StartReplayBuffer());
	ASSERT_TRUE(waitFor("ReplayBufferStart", 5s));
	// More than the three seconds the buffer keeps.
	ASSERT_TRUE(waitForOutputFrames(handler->replayBuffer, 4 * framesPerSecond()));

	proc_handler_t *proc = obs_output_get_proc_handler(handler->replayBuffer);
	calldata_t cd = {};
	proc_handler_call(proc, "save", &cd);
	ASSERT_TRUE(waitFor("ReplayBufferSaved", 10s));
	proc_handler_call(proc, "get_last_replay", &cd);
	const QString path = QString::fromUtf8(calldata_string(&cd, "path"));
	calldata_free(&cd);

	EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Replay ")) << path.toStdString();
	auto probe = vto::test::ffprobe(path);
	ASSERT_TRUE(probe) << path.toStdString();
	// The buffer drops whole keyframe intervals (one a second here) from its
	// start, so it holds between one interval less and the configured time.
	EXPECT_GE(probe->duration, 1.9);
	EXPECT_LE(probe->duration, 3.3);

	handler->StopReplayBuffer(false);
	ASSERT_TRUE(waitFor("ReplayBufferStop", 10s));
	EXPECT_FALSE(output_activity().replayBuffer.load());
	EXPECT_EQ(window->outputCount(), 0);
}

// A stop raises "stop" at once and leaves the end of the output to a thread
// of libobs: released, or stopped by force, before that end, the output is
// stopped again by libobs with nothing left to end it, and its release hangs.
TEST_F(OutputsRecordingTest, AFileOutputReleasedRightAfterItsStopWaitsUntilLibobsHasEndedIt)
{
	set("SimpleOutput", "RecQuality", "Stream");
	set("SimpleOutput", "RecRB", 1);
	set("SimpleOutput", "RecRBTime", 3);
	set("SimpleOutput", "RecRBSize", 512);
	for (const bool replay : {false, true}) {
		SCOPED_TRACE(replay ? "replay buffer" : "recording");
		BasicOutputHandler *handler = resetHandlers();
		ASSERT_NE(handler, nullptr);
		window->events.clear();
		obs_output_t *output = replay ? handler->replayBuffer.get() : handler->fileOutput.get();
		ASSERT_TRUE(output);
		ASSERT_TRUE(replay ? handler->StartReplayBuffer() : handler->StartRecording());
		ASSERT_TRUE(waitFor(replay ? "ReplayBufferStart" : "RecordingStart", 5s));
		ASSERT_TRUE(waitForOutputFrames(output, framesPerSecond()));

		EndWatch &watch = EndWatch::on(output);
		if (replay)
			handler->StopReplayBuffer(false);
		else
			handler->StopRecording(false);
		ASSERT_TRUE(waitFor(replay ? "ReplayBufferStop" : "RecordingStop", 10s));
		// A forced stop of the shutdown, while libobs is still ending it.
		if (replay)
			handler->StopReplayBuffer(true);
		else
			handler->StopRecording(true);
		window->ResetOutputs();
		watch.finish();
		ASSERT_TRUE(watch.deactivated) << "libobs raised no deactivate before the release returned";
		EXPECT_FALSE(watch.releasedBeforeEnd) << "the output was released while libobs was still ending it";
	}
}

TEST_F(OutputsRecordingTest, VerticalHandlerOnlyStreamsAndCarriesTheSuffix)
{
	set("SimpleOutput", "RecRB", 1);
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	window->ResetOutputs();
	ASSERT_TRUE(*window->OutputHandler());
	BasicOutputHandler *vertical = window->OutputHandler()->verticalHandler();
	ASSERT_NE(vertical, nullptr);

	EXPECT_STREQ(obs_output_get_name(vertical->fileOutput), "simple_file_output_1");
	EXPECT_FALSE(vertical->replayBuffer);
	EXPECT_FALSE(vertical->virtualCam);
	EXPECT_FALSE(vertical->StartRecording());
	EXPECT_FALSE(vertical->StartReplayBuffer());
	EXPECT_FALSE(vertical->RecordingActive());
	EXPECT_FALSE(vertical->StartVirtualCam());

	auto *simple = static_cast<SimpleOutput *>(vertical);
	vertical->SetupOutputs();
	EXPECT_EQ(obs_encoder_video(simple->videoStreaming), vto_get_vertical_video_t());
	EXPECT_STREQ(obs_encoder_get_name(simple->videoStreaming), "simple_video_stream");
	OBSOutputAutoRelease published = vertical_output_set().Get(OutputSlot::Record);
	EXPECT_EQ(published.Get(), vertical->fileOutput.get());
}

TEST_F(OutputsRecordingTest, VirtualCameraIsUnavailableWithoutALoopbackDevice)
{
	BasicOutputHandler *handler = resetHandlers();
	ASSERT_NE(handler, nullptr);
	EXPECT_FALSE(window->vcamEnabled);
	EXPECT_FALSE(handler->virtualCam);
	EXPECT_FALSE(handler->StartVirtualCam());
	EXPECT_FALSE(handler->VirtualCamActive());
	handler->StopVirtualCam();
	EXPECT_FALSE(output_activity().virtualCam.load());
}

TEST_F(OutputsRecordingTest, ReleasedOutputsLeaveTheRegistry)
{
	BasicOutputHandler *handler = resetHandlers();
	ASSERT_NE(handler, nullptr);
	OBSWeakOutputAutoRelease weak = obs_output_get_weak_output(handler->fileOutput);
	{
		OBSOutputAutoRelease published = horizontal_output_set().Get(OutputSlot::Record);
		EXPECT_EQ(published.Get(), handler->fileOutput.get());
	}
	window->OutputHandler()->reset(window.get());
	OBSOutputAutoRelease after = horizontal_output_set().Get(OutputSlot::Record);
	EXPECT_EQ(after.Get(), nullptr);
	OBSOutputAutoRelease alive = obs_weak_output_get_output(weak);
	EXPECT_EQ(alive.Get(), nullptr) << "no reference is left behind";
}

TEST_F(OutputsRecordingTest, CrfFollowsTheOutputSizeAndEncoder)
{
	set("SimpleOutput", "RecQuality", "HQ");
	set("SimpleOutput", "RecEncoder", "x264_lowcpu");
	set("Video", "OutputCX", 1280);
	set("Video", "OutputCY", 720);
	BasicOutputHandler *handler = resetHandlers();
	ASSERT_NE(handler, nullptr);
	auto *simple = static_cast<SimpleOutput *>(handler);
	EXPECT_EQ(simple->CalcCRF(16), 12);
	simple->UpdateRecordingSettings();
	OBSDataAutoRelease settings = obs_encoder_get_settings(simple->videoRecording);
	EXPECT_EQ(obs_data_get_int(settings, "crf"), 12);
	EXPECT_STREQ(obs_data_get_string(settings, "preset"), "ultrafast");

	set("Video", "OutputCX", 1920);
	set("Video", "OutputCY", 1080);
	simple->lowCPUx264 = false;
	EXPECT_EQ(simple->CalcCRF(23), 23);
}

} // namespace
} // namespace outputs_test
