// The vertical canvas feeds encoders: both canvases recorded at once, each at
// its own size, and the vertical mix's frames show only the vertical items.

#include "vertical-fixture.h"

#include <libobs-vto/vertical-canvas.h>

#include <harness/ffprobe.h>
#include <harness/test-env.h>

#include <gmock/gmock.h>

#include <media-io/video-io.h>

#include <QDir>


#include <atomic>
#include <cstdlib>
#include <mutex>

using namespace vto::test;

namespace {

// The main canvas's output format; the vertical view is asked for the same.
class VerticalRecordingTest : public VerticalEngineTest, public testing::WithParamInterface<video_format> {
protected:
	std::vector<std::string> extraModules() const override { return {"obs-x264", "obs-ffmpeg"}; }
	video_format outputFormat() const override { return GetParam(); }
};

// Colours come back through YUV: a channel may be off by a few steps.
bool near(uint32_t rgb, uint32_t expected)
{
	for (int shift : {0, 8, 16}) {
		const int a = int((rgb >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
		if (std::abs(a - b) > 6)
			return false;
	}
	return true;
}

// One recording: an x264 encoder on a video, into an mkv file.
struct Recording {
	OBSEncoderAutoRelease encoder;
	OBSOutputAutoRelease output;
	std::atomic<bool> stopped{false};
	int code = -1;

	static void onStop(void *data, calldata_t *cd)
	{
		auto *r = static_cast<Recording *>(data);
		r->code = static_cast<int>(calldata_int(cd, "code"));
		r->stopped = true;
	}

	bool start(const char *name, video_t *video, obs_encoder_t *audio, const QString &path)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "preset", "ultrafast");
		obs_data_set_int(settings, "bitrate", 1500);
		encoder = obs_video_encoder_create("obs_x264", name, settings, nullptr);
		if (!encoder)
			return false;
		obs_encoder_set_video(encoder, video);
		OBSDataAutoRelease outSettings = obs_data_create();
		obs_data_set_string(outSettings, "path", path.toUtf8().constData());
		output = obs_output_create("ffmpeg_muxer", name, outSettings, nullptr);
		if (!output)
			return false;
		obs_output_set_video_encoder(output, encoder);
		obs_output_set_audio_encoder(output, audio, 0);
		signal_handler_connect(obs_output_get_signal_handler(output), "stop", onStop, this);
		return obs_output_start(output);
	}

	void stop() { obs_output_stop(output); }

	~Recording()
	{
		if (output)
			signal_handler_disconnect(obs_output_get_signal_handler(output), "stop", onStop, this);
	}
};

// Frames of a video as it sends them, RGBA.
struct FrameTap {
	std::mutex mutex;
	std::vector<uint8_t> last;
	uint32_t width = 0, height = 0, line = 0;
	std::atomic<int> frames{0};

	static void onFrame(void *data, video_data *frame)
	{
		auto *tap = static_cast<FrameTap *>(data);
		std::lock_guard lock(tap->mutex);
		tap->line = frame->linesize[0];
		tap->last.assign(frame->data[0], frame->data[0] + static_cast<size_t>(tap->line) * tap->height);
		tap->frames++;
	}

	uint32_t rgb(uint32_t x, uint32_t y)
	{
		std::lock_guard lock(mutex);
		const uint8_t *p = &last[static_cast<size_t>(y) * line + static_cast<size_t>(x) * 4];
		return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
	}
};

TEST_P(VerticalRecordingTest, BothCanvasesRecordAtOnceEachAtItsOwnSize)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
	OBSSceneAutoRelease scene = obs_scene_create("main");
	OBSSourceAutoRelease red = colorSource(kRed, 200, 200, "red");
	obs_sceneitem_t *item = obs_scene_add(scene, red);
	vec2 pos = at(100, 100);
	obs_sceneitem_set_pos(item, &pos);
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, red, item);
	pos = at(500, 1500);
	obs_sceneitem_set_pos(twin, &pos);
	vec2 unscaled = at(1, 1);
	obs_sceneitem_set_scale(twin, &unscaled);
	showScene(scene);

	video_t *vertical = vto_get_vertical_video_t();
	ASSERT_NE(vertical, nullptr);
	FrameTap tap;
	tap.width = kVerticalCx;
	tap.height = kVerticalCy;
	video_scale_info rgba = {VIDEO_FORMAT_RGBA, kVerticalCx, kVerticalCy, VIDEO_RANGE_FULL, VIDEO_CS_709};
	ASSERT_TRUE(video_output_connect(vertical, &rgba, FrameTap::onFrame, &tap));

	OBSEncoderAutoRelease aac = obs_audio_encoder_create("ffmpeg_aac", "aac", nullptr, 0, nullptr);
	ASSERT_NE(aac.Get(), nullptr);
	obs_encoder_set_audio(aac, obs_get_audio());

	const QString dir = makeTempDir("recordings");
	const QString horizontalPath = QDir(dir).filePath("horizontal.mkv");
	const QString verticalPath = QDir(dir).filePath("vertical.mkv");
	{
		Recording horizontal, verticalRecording;
		ASSERT_TRUE(horizontal.start("horizontal", obs_get_video(), aac, horizontalPath));
		ASSERT_TRUE(verticalRecording.start("vertical", vertical, aac, verticalPath));
		EXPECT_TRUE(obs_output_active(horizontal.output));
		EXPECT_TRUE(obs_output_active(verticalRecording.output));

		ASSERT_TRUE(waitUntil([&] { return tap.frames >= 45; }, std::chrono::seconds(20)))
			<< "the vertical mix sent " << tap.frames << " frames";
		EXPECT_PRED2(near, tap.rgb(600, 1600), kRedRgb);
		EXPECT_PRED2(near, tap.rgb(150, 150), kNothing);

		horizontal.stop();
		verticalRecording.stop();
		ASSERT_TRUE(waitUntil([&] { return horizontal.stopped && verticalRecording.stopped; },
				      std::chrono::seconds(20)));
		EXPECT_EQ(horizontal.code, OBS_OUTPUT_SUCCESS);
		EXPECT_EQ(verticalRecording.code, OBS_OUTPUT_SUCCESS);
	}
	video_output_disconnect(vertical, FrameTap::onFrame, &tap);

	struct Expected {
		QString path;
		int width, height;
	};
	for (const Expected &e : {Expected{horizontalPath, int(kMainCx), int(kMainCy)},
				  Expected{verticalPath, int(kVerticalCx), int(kVerticalCy)}}) {
		SCOPED_TRACE(e.path.toStdString());
		const std::optional<ProbeResult> probe = ffprobe(e.path);
		ASSERT_TRUE(probe.has_value());
		const ProbedStream *video = probe->firstOf("video");
		ASSERT_NE(video, nullptr);
		EXPECT_EQ(video->codec, "h264");
		EXPECT_EQ(video->width, e.width);
		EXPECT_EQ(video->height, e.height);
		EXPECT_GT(probe->duration, 0.5);
	}
	obs_set_output_source(0, nullptr);
}

INSTANTIATE_TEST_SUITE_P(MainFormats, VerticalRecordingTest, testing::Values(VIDEO_FORMAT_NV12, VIDEO_FORMAT_RGBA),
			 [](const testing::TestParamInfo<video_format> &info) {
				 return std::string(get_video_format_name(info.param));
			 });

} // namespace
