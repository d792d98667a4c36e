// The outputs as plug-ins query them through the C front-end API, with the
// real encoders and muxer, a local RTMP server and a local back end.

#include "outputs-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"

#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libobs-vto/vertical-canvas.h>
#include <obs-host-api/frontend-api-additions.h>
#include <velto-backend/backend.h>

#include <obs-frontend-api.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// Runs real streams and a recording through the main window and checks what the C front-end
// functions answer before, during and after them. The fixture starts the back end, writes its
// service settings to a temporary file and resets both lives, because that state sits in
// singletons that outlive a test. Each test then calls ResetOutputs, sets up its services or the
// muxer, starts, and waits on events or the output_activity flags, since outputs start and stop
// asynchronously.
class FrontendOutputsTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		OutputsEngineTest::SetUp();
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		// Not through the environment: the engine's threads read it.
		vto::settings::useFile(settings);
		// Answers each alert with Ok at once, so no dialog waits for a user.
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); });
		window->DeferSaveEnd();
		VTOPlatformVelto::instance()->setLiveSeq(false, 0);
		VTOPlatformVelto::instance()->setLiveSeq(true, 0);
		VTOPlatformApi::instance()->setLiveStatusForTesting(3);
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		// The base tears down while the settings file is still selected; the path is reset only
		// once that is done.
		OutputsEngineTest::TearDown();
		vto::settings::useFile({});
	}

	// Looked up on each call, so a call after ResetOutputs gets the handler in use then. The
	// pointer is borrowed.
	BasicOutputHandler *handler() const { return window->OutputHandler()->horizontalHandler(); }

	vto::backend::Backend backend;
	vto::test::RtmpServer server;
};

TEST_F(FrontendOutputsTest, OnlyTheVerticalStreamLiveIsStreamingWithoutAStreamingOutput)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	window->ResetOutputs();
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	OBSServiceAutoRelease wide = customService(server.url(), "wide");
	window->SetService(wide);
	OBSServiceAutoRelease tall = customService(server.url("live"), "tall");
	window->SetVerticalService(tall);
	// Only the vertical output has a live.
	VTOPlatformVelto::instance()->setLiveSeq(true, 42);
	EXPECT_FALSE(obs_frontend_streaming_active());

	window->StartStreaming();
	ASSERT_TRUE(vto::test::waitUntil([] { return output_activity().streaming[1].load(); }, 15s));
	// Index 1 is the vertical canvas and 0 the horizontal one, which has live 0 and must stay off.
	ASSERT_FALSE(output_activity().streaming[0].load());
	OBSOutputAutoRelease vertical = vertical_output_set().Get(OutputSlot::Stream);
	ASSERT_NE(vertical.Get(), nullptr) << "the vertical stream has an output";

	// The active flag covers either canvas, the output getter only the main one, so true and null
	// belong together here.
	EXPECT_TRUE(obs_frontend_streaming_active());
	OBSOutputAutoRelease streaming = obs_frontend_get_streaming_output();
	EXPECT_EQ(streaming.Get(), nullptr) << "the vertical canvas's stream is not the main stream";

	window->StopStreaming(true);
	ASSERT_TRUE(vto::test::waitUntil([] { return !output_activity().streaming[1].load(); }, 15s));
	EXPECT_FALSE(obs_frontend_streaming_active());
}

TEST_F(FrontendOutputsTest, SplitAndChapterAnswerOnlyWhileASplitEnabledRecordingRuns)
{
	window->ResetOutputs();
	// A keyframe each second, not x264's every 250 frames: the split below
	// waits for the next one.
	auto *simple = dynamic_cast<SimpleOutput *>(handler());
	// videoRecording below belongs to SimpleOutput, so another kind of handler must end the test
	// here.
	ASSERT_NE(simple, nullptr);
	OBSDataAutoRelease keyframes = obs_data_create();
	obs_data_set_int(keyframes, "keyint_sec", 1);
	// libobs merges these settings into the encoder's own, so only the keyframe interval changes.
	obs_encoder_update(simple->videoRecording, keyframes);
	EXPECT_FALSE(obs_frontend_recording_split_file()) << "stopped";
	EXPECT_FALSE(obs_frontend_recording_add_chapter("Intro")) << "stopped";
	// The muxer keeps what it was given before the recording's own settings;
	// it names the files after a split itself, from these.
	OBSDataAutoRelease split = obs_data_create();
	obs_data_set_bool(split, "split_file", true);
	obs_data_set_string(split, "directory", recordFolder.toUtf8().constData());
	obs_data_set_string(split, "format", "split %hh-%mm-%ss");
	obs_data_set_string(split, "extension", "mkv");
	obs_data_set_bool(split, "allow_spaces", true);
	obs_output_update(handler()->fileOutput, split);

	window->StartRecording();
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	// Lets one second of video through before the split, so the first file has content to close.
	ASSERT_TRUE(waitForOutputFrames(handler()->fileOutput, framesPerSecond()));
	{
		OBSOutputAutoRelease recording = obs_frontend_get_recording_output();
		EXPECT_EQ(recording.Get(), handler()->fileOutput.get());
	}
	// Counts afresh on each call; the folder must hold nothing but recordings for the counts 1 and
	// 2 to mean anything.
	auto files = [this] { return QDir(recordFolder).entryList(QDir::Files).size(); };
	ASSERT_EQ(files(), 1);

	EXPECT_TRUE(obs_frontend_recording_split_file());
	// libobs 29's muxer has no chapters.
	EXPECT_FALSE(obs_frontend_recording_add_chapter("Intro"));
	// The muxer changes files at the next keyframe.
	ASSERT_TRUE(vto::test::waitUntil([&] { return files() == 2; }, 20s)) << "the split never made a second file";

	window->PauseRecording();
	ASSERT_TRUE(obs_frontend_recording_paused());
	EXPECT_FALSE(obs_frontend_recording_split_file()) << "paused";
	EXPECT_FALSE(obs_frontend_recording_add_chapter("Paused")) << "paused";
	window->UnpauseRecording();

	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
	ASSERT_TRUE(vto::test::waitUntil([] { return !output_activity().recording.load(); }, 5s));
	EXPECT_FALSE(obs_frontend_recording_split_file()) << "stopped";

	// The caller owns this string: it is copied into a QString, then released with bfree.
	char *last = obs_frontend_get_last_recording();
	ASSERT_NE(last, nullptr);
	const QFileInfo lastFile(QString::fromUtf8(last));
	bfree(last);
	EXPECT_TRUE(lastFile.exists());
	EXPECT_EQ(lastFile.absolutePath(), QDir(recordFolder).absolutePath());
	EXPECT_EQ(files(), 2) << "no split while paused or stopped";
}

} // namespace
} // namespace outputs_test
