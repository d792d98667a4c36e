// The vertical canvas feeds encoders: both canvases recorded at once, each at
// its own size, and the vertical mix's frames show only the vertical items.

#include "vertical-fixture.h"

#include <libobs-vto/vertical-canvas.h>

#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <gmock/gmock.h>

#include <media-io/audio-io.h>
#include <media-io/video-io.h>

#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>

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

// A stop waits for each encoder to reach the stop time. On a starved machine
// the vertical canvas's encoder runs many seconds behind, so its stop takes
// that long.
constexpr std::chrono::seconds kStopBound{60};

// Connected while it lives: a failed assertion must not leave the video
// thread calling into a watcher that is gone.
class VideoConnection {
public:
	using Callback = void (*)(void *, video_data *);

	VideoConnection(video_t *video, const video_scale_info &info, Callback callback, void *param)
		: VideoConnection(video, &info, callback, param)
	{
	}
	// No conversion: frames in the video's own format.
	VideoConnection(video_t *video, const video_scale_info *info, Callback callback, void *param)
		: video(video), callback(callback), param(param),
		  connected(video_output_connect(video, info, callback, param))
	{
	}
	~VideoConnection()
	{
		if (connected)
			video_output_disconnect(video, callback, param);
	}
	VideoConnection(const VideoConnection &) = delete;
	VideoConnection &operator=(const VideoConnection &) = delete;

	video_t *const video;
	const Callback callback;
	void *const param;
	const bool connected;
};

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
	// The vertical mix's frames are counted as they come, in its own format;
	// only the picture read back at the end is converted to RGBA.
	std::atomic<int> frames{0};
	std::optional<VideoConnection> counted(
		std::in_place, vertical, nullptr,
		[](void *data, video_data *) { ++*static_cast<std::atomic<int> *>(data); }, &frames);
	ASSERT_TRUE(counted->connected);
	FrameTap tap;
	tap.width = kVerticalCx;
	tap.height = kVerticalCy;
	video_scale_info rgba = {VIDEO_FORMAT_RGBA, kVerticalCx, kVerticalCy, VIDEO_RANGE_FULL, VIDEO_CS_709};
	std::optional<VideoConnection> tapped;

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

		ASSERT_TRUE(waitUntil([&] { return frames >= 45; }, std::chrono::seconds(20)))
			<< "the vertical mix sent " << frames << " frames";
		tapped.emplace(vertical, rgba, FrameTap::onFrame, &tap);
		ASSERT_TRUE(tapped->connected);
		ASSERT_TRUE(waitUntil([&] { return tap.frames >= 1; }, std::chrono::seconds(10)));
		EXPECT_PRED2(near, tap.rgb(600, 1600), kRedRgb);
		EXPECT_PRED2(near, tap.rgb(150, 150), kNothing);

		horizontal.stop();
		verticalRecording.stop();
		ASSERT_TRUE(waitUntil([&] { return horizontal.stopped && verticalRecording.stopped; }, kStopBound));
		EXPECT_EQ(horizontal.code, OBS_OUTPUT_SUCCESS);
		EXPECT_EQ(verticalRecording.code, OBS_OUTPUT_SUCCESS);
	}
	tapped.reset();
	counted.reset();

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

// A media file with a moving picture and a steady tone, played by libobs'
// media source.
class VerticalMediaTest : public VerticalEngineTest {
protected:
	std::vector<std::string> extraModules() const override { return {"obs-x264", "obs-ffmpeg"}; }
	video_format outputFormat() const override { return VIDEO_FORMAT_NV12; }

	void SetUp() override
	{
		VerticalEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		const QString path = QDir(makeTempDir("media")).filePath("pattern.mkv");
		// The same file for every case: ffmpeg makes it once a process.
		static QByteArray pattern;
		if (pattern.isEmpty()) {
			const ProcessResult made =
				runProcess("ffmpeg",
					   {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-f",
					    "lavfi", "-i", "sine=frequency=1000:sample_rate=48000", "-t", "3", "-c:v",
					    "mpeg4", "-q:v", "5", "-c:a", "aac", path},
					   std::chrono::seconds(30));
			ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
			pattern = readFile(path);
			ASSERT_FALSE(pattern.isEmpty());
		} else {
			ASSERT_TRUE(writeFile(path, pattern));
		}
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "local_file", path.toUtf8().constData());
		obs_data_set_bool(settings, "looping", true);
		media = obs_source_create("ffmpeg_source", "media", settings, nullptr);
		ASSERT_NE(media.Get(), nullptr);
		ASSERT_TRUE(vto_set_dual_output_on(true, kVerticalCx, kVerticalCy));
		scene = obs_scene_create("main");
	}

	void TearDown() override
	{
		obs_set_output_source(0, nullptr);
		media = nullptr;
		scene = nullptr;
		VerticalEngineTest::TearDown();
	}

	OBSSourceAutoRelease media;
	OBSSceneAutoRelease scene;
};

// Where the media shows on the vertical canvas.
constexpr uint32_t kMediaX = 100, kMediaY = 400, kMediaCx = 640, kMediaCy = 480;

// Fingerprints of the media's part of each frame a video sends.
struct PictureWatch {
	std::mutex mutex;
	std::set<uint64_t> seen;
	uint64_t brightness = 0;
	std::atomic<int> frames{0};

	static void onFrame(void *data, video_data *frame)
	{
		auto *watch = static_cast<PictureWatch *>(data);
		uint64_t hash = 1469598103934665603ull, sum = 0;
		for (uint32_t y = kMediaY; y < kMediaY + kMediaCy; y += 4) {
			const uint8_t *row = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0];
			for (uint32_t x = kMediaX; x < kMediaX + kMediaCx; x += 4) {
				for (int c = 0; c < 3; c++) {
					hash = (hash ^ row[x * 4 + c]) * 1099511628211ull;
					sum += row[x * 4 + c];
				}
			}
		}
		std::lock_guard lock(watch->mutex);
		watch->seen.insert(hash);
		watch->brightness = std::max(watch->brightness, sum);
		watch->frames++;
	}

	size_t distinct()
	{
		std::lock_guard lock(mutex);
		return seen.size();
	}
};

// Root mean square of the first audio track, decoded by ffmpeg.
std::optional<double> audioLevel(const QString &path)
{
	const ProcessResult decoded = runProcess(
		"ffmpeg", {"-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar", "48000", "-f", "f32le", "-"},
		std::chrono::seconds(30));
	if (decoded.exitCode != 0 || decoded.out.size() < 4)
		return std::nullopt;
	const auto *samples = reinterpret_cast<const float *>(decoded.out.constData());
	const size_t count = static_cast<size_t>(decoded.out.size()) / sizeof(float);
	double sum = 0.0;
	for (size_t i = 0; i < count; i++)
		sum += double(samples[i]) * samples[i];
	return std::sqrt(sum / double(count));
}

TEST_F(VerticalMediaTest, MediaOnlyOnTheVerticalCanvasPlaysIntoItsRecordingWithItsSound)
{
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, media);
	ASSERT_NE(twin, nullptr);
	vec2 pos = at(kMediaX, kMediaY), scale = at(2, 2);
	obs_sceneitem_set_pos(twin, &pos);
	obs_sceneitem_set_scale(twin, &scale);
	showScene(scene);

	video_t *vertical = vto_get_vertical_video_t();
	ASSERT_NE(vertical, nullptr);
	PictureWatch watch;
	video_scale_info rgba = {VIDEO_FORMAT_RGBA, kVerticalCx, kVerticalCy, VIDEO_RANGE_FULL, VIDEO_CS_709};
	std::optional<VideoConnection> watched(std::in_place, vertical, rgba, PictureWatch::onFrame, &watch);
	ASSERT_TRUE(watched->connected);

	OBSEncoderAutoRelease aac = obs_audio_encoder_create("ffmpeg_aac", "aac", nullptr, 0, nullptr);
	ASSERT_NE(aac.Get(), nullptr);
	obs_encoder_set_audio(aac, obs_get_audio());
	const QString path = QDir(makeTempDir("recordings")).filePath("vertical.mkv");
	{
		Recording recording;
		ASSERT_TRUE(recording.start("vertical", vertical, aac, path));
		// The picture moves: a frozen one gives one fingerprint. A loaded
		// machine decodes and draws few of the file's frames, so a handful
		// is the mark.
		EXPECT_TRUE(waitUntil([&] { return watch.distinct() >= 6; }, std::chrono::seconds(30)))
			<< watch.distinct() << " different pictures in " << watch.frames << " frames";
		recording.stop();
		ASSERT_TRUE(waitUntil([&] { return recording.stopped.load(); }, kStopBound));
		EXPECT_EQ(recording.code, OBS_OUTPUT_SUCCESS);
	}
	watched.reset();
	EXPECT_GT(watch.brightness, 0u) << "the media's part stayed black";

	const std::optional<ProbeResult> probe = ffprobe(path);
	ASSERT_TRUE(probe.has_value());
	const ProbedStream *audio = probe->firstOf("audio");
	ASSERT_NE(audio, nullptr);
	EXPECT_EQ(audio->codec, "aac");
	const std::optional<double> level = audioLevel(path);
	ASSERT_TRUE(level.has_value());
	// The tone is at an eighth of full scale, an RMS of about 0.088.
	EXPECT_GT(*level, 0.03) << "the vertical recording carries no sound of the media";
}

// The peak of libobs' audio mix, which the outputs of both canvases encode.
// A peak, not a mean: a loaded machine leaves gaps in the sound, which lower
// a mean but not the tone's height, and a second copy doubles that height.
class MixPeak {
public:
	MixPeak()
	{
		audio_convert_info planar = {48000, AUDIO_FORMAT_FLOAT_PLANAR, SPEAKERS_STEREO};
		audio_output_connect(obs_get_audio(), 0, &planar, onAudio, this);
	}
	~MixPeak() { audio_output_disconnect(obs_get_audio(), 0, onAudio, this); }

	// The peak of the next second of sound, after a second for a change to
	// pass through libobs' buffering. Negative when the sound stops coming.
	double next()
	{
		for (bool settled : {false, true}) {
			{
				std::lock_guard lock(mutex_);
				peak_ = 0.0;
				count_ = 0;
			}
			if (!waitUntil([&] { return samples() >= 48000; }, std::chrono::seconds(10)))
				return -1.0;
			if (settled)
				break;
		}
		std::lock_guard lock(mutex_);
		return peak_;
	}

private:
	static void onAudio(void *data, size_t, audio_data *audio)
	{
		auto *mix = static_cast<MixPeak *>(data);
		const auto *left = reinterpret_cast<const float *>(audio->data[0]);
		std::lock_guard lock(mix->mutex_);
		for (uint32_t i = 0; i < audio->frames; i++)
			mix->peak_ = std::max(mix->peak_, double(std::fabs(left[i])));
		mix->count_ += audio->frames;
	}

	size_t samples()
	{
		std::lock_guard lock(mutex_);
		return count_;
	}

	std::mutex mutex_;
	double peak_ = 0.0;
	size_t count_ = 0;
};

TEST_F(VerticalMediaTest, MediaOnBothCanvasesIsHeardOnceAndOnlyOnTheVerticalOneAsLoud)
{
	obs_sceneitem_t *item = obs_scene_add(scene, media);
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, media, item);
	ASSERT_NE(twin, nullptr);
	showScene(scene);
	MixPeak mix;
	struct Case {
		const char *what;
		bool horizontal, vertical;
	};
	std::vector<double> peaks;
	for (const Case &c : {Case{"horizontal only", true, false}, Case{"both canvases", true, true},
			      Case{"vertical only", false, true}}) {
		SCOPED_TRACE(c.what);
		vto_sceneitem_set_visible(item, c.horizontal);
		vto_sceneitem_set_visible(twin, c.vertical);
		peaks.push_back(mix.next());
		// The tone's height is an eighth of full scale.
		EXPECT_GT(peaks.back(), 0.06);
	}
	// A twin adds no second copy of the sound, and alone it is as loud.
	EXPECT_NEAR(peaks[1] / peaks[0], 1.0, 0.25);
	EXPECT_NEAR(peaks[2] / peaks[0], 1.0, 0.25);

	vto_sceneitem_set_visible(twin, false);
	EXPECT_LT(mix.next(), 0.005) << "hidden everywhere, it is silent";
}

INSTANTIATE_TEST_SUITE_P(MainFormats, VerticalRecordingTest, testing::Values(VIDEO_FORMAT_NV12, VIDEO_FORMAT_RGBA),
			 [](const testing::TestParamInfo<video_format> &info) {
				 return std::string(get_video_format_name(info.param));
			 });

} // namespace
