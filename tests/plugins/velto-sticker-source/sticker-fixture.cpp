/*
 * Runs the engine for each case, makes media files with ffmpeg and turns what a source draws into
 * a colour a test can compare. SetUp starts the engine, makes sure there is a canvas and loads the
 * modules before a case can create sources. The drawing helpers work in the graphics context and
 * render off screen, and centreHue() reduces the pixel read back to a Hue. The log capture stands
 * apart and keeps records under a mutex for as long as it lives.
 */
#include "sticker-fixture.h"

#include "plugin-modules.h"

#include <harness/engine.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <libjournal/journal.h>

#include <graphics/vec4.h>

#include <QDir>

#include <chrono>

namespace vto::test {

using namespace std::chrono_literals;

Hue hueOf(const Rgba &p)
{
	// A pixel under half opacity counts as nothing drawn, whatever its colour. Channels from 90 to
	// 160 are neither high nor low, so they match no named hue: ffmpeg's "lime" (0, 255, 0) gives
	// Green, while its "green" (0, 128, 0) gives Other.
	if (p.a < 128)
		return Hue::None;
	const bool r = p.r > 160, g = p.g > 160, b = p.b > 160;
	const bool lowR = p.r < 90, lowG = p.g < 90, lowB = p.b < 90;
	if (r && lowG && lowB)
		return Hue::Red;
	if (g && lowR && lowB)
		return Hue::Green;
	if (b && lowR && lowG)
		return Hue::Blue;
	if (r && g && lowB)
		return Hue::Yellow;
	return Hue::Other;
}

const char *hueName(Hue hue)
{
	switch (hue) {
	case Hue::None:
		return "none";
	case Hue::Red:
		return "red";
	case Hue::Green:
		return "green";
	case Hue::Blue:
		return "blue";
	case Hue::Yellow:
		return "yellow";
	case Hue::Other:
		break;
	}
	return "other";
}

void StickerTest::SetUp()
{
	ASSERT_TRUE(startEngineOnX11()) << "needs the X server";
	// An engine that already has video keeps its canvas, which is saved for TearDown. Without one,
	// 160x90 is set up and there is nothing to restore.
	canvasSaved = obs_get_video_info(&savedCanvas);
	if (!canvasSaved) {
		ASSERT_TRUE(resetVideo(160, 90));
	}
	for (const char *engine : {"image-source", "obs-ffmpeg"})
		ASSERT_NE(loadEngineModule(engine), nullptr) << engine;
	ASSERT_NE(loadStudioModule("velto-sticker-source"), nullptr);
	dir = makeTempDir("stickers");
}

void StickerTest::TearDown()
{
	if (canvasSaved && canvasChanged) {
		// The saved struct holds this name as a bare pointer, so it is set anew instead of relying
		// on the old string.
		savedCanvas.graphics_module = "libobs-opengl";
		EXPECT_EQ(obs_reset_video(&savedCanvas), OBS_VIDEO_SUCCESS) << "the canvas did not come back";
	}
	shutdownEngine();
}

bool StickerTest::setCanvas(uint32_t width, uint32_t height)
{
	// Set before the reset, so that TearDown restores the canvas even when the reset fails.
	canvasChanged = true;
	return resetVideo(width, height);
}

namespace {

bool ffmpeg(const QStringList &args)
{
	// "-y" overwrites without asking, as a prompt would stall the run, and "error" keeps stderr
	// short enough for the failure message.
	QStringList all = {"-v", "error", "-y"};
	all << args;
	const ProcessResult made = runProcess("ffmpeg", all, 60s);
	EXPECT_EQ(made.exitCode, 0) << made.err.constData();
	return made.exitCode == 0;
}

} // namespace

QString StickerTest::makeClip(const QString &name, const QString &colour, const QString &size, double seconds)
{
	const QString path = QDir(dir).filePath(name);
	// With "-g 1" each frame is a keyframe, so playback can start anywhere. The yuv420p format
	// needs an even width and height.
	const bool made = ffmpeg({"-f", "lavfi", "-i", QString("color=c=%1:s=%2:r=30").arg(colour, size), "-t",
				  QString::number(seconds), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-g", "1", path});
	return made ? path : QString();
}

QString StickerTest::makeStill(const QString &name, const QString &colour, const QString &size)
{
	const QString path = QDir(dir).filePath(name);
	const bool made =
		ffmpeg({"-f", "lavfi", "-i", QString("color=c=%1:s=%2").arg(colour, size), "-frames:v", "1", path});
	return made ? path : QString();
}

QString StickerTest::makeGif(const QString &name, const QString &first, const QString &second, const QString &size,
			     double frameSeconds)
{
	const QString path = QDir(dir).filePath(name);
	// Rate and length are chosen to give one frame per colour: 0.2 seconds means 5 frames a second
	// for 0.2 seconds. The joined pair is split because the palette must be built from both
	// colours before it is applied.
	const QString rate = QString::number(1.0 / frameSeconds);
	const QString length = QString::number(frameSeconds);
	const bool made = ffmpeg(
		{"-f", "lavfi", "-i", QString("color=c=%1:s=%2:r=%3:d=%4").arg(first, size, rate, length), "-f",
		 "lavfi", "-i", QString("color=c=%1:s=%2:r=%3:d=%4").arg(second, size, rate, length), "-filter_complex",
		 "[0][1]concat=n=2:v=1,split[a][b];[a]palettegen=max_colors=4:reserve_transparent=0[p];[b][p]"
		 "paletteuse",
		 "-loop", "0", path});
	return made ? path : QString();
}

std::optional<Rgba> StickerTest::centrePixel(obs_source_t *source)
{
	const uint32_t width = obs_source_get_width(source);
	const uint32_t height = obs_source_get_height(source);
	if (!width || !height)
		return std::nullopt;
	std::optional<Rgba> pixel;
	obs_enter_graphics();
	gs_texrender_t *render = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_stagesurf_t *stage = gs_stagesurface_create(width, height, GS_RGBA);
	if (render && stage && gs_texrender_begin(render, width, height)) {
		vec4 clear;
		// Cleared to transparent, so a source that draws nothing reads as Hue::None.
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		gs_ortho(0.0f, float(width), 0.0f, float(height), -100.0f, 100.0f);
		gs_blend_state_push();
		// One and zero copy the source's output unblended, so the alpha read back is its own.
		gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
		obs_source_video_render(source);
		gs_blend_state_pop();
		gs_texrender_end(render);
		gs_stage_texture(stage, gs_texrender_get_texture(render));
		uint8_t *data = nullptr;
		uint32_t linesize = 0;
		if (gs_stagesurface_map(stage, &data, &linesize)) {
			// Rows are linesize bytes apart, which may exceed width * 4. For 320x180 this is row
			// 90, byte 640.
			const uint8_t *p = data + (height / 2) * linesize + (width / 2) * 4;
			pixel = Rgba{p[0], p[1], p[2], p[3]};
			gs_stagesurface_unmap(stage);
		}
	}
	gs_stagesurface_destroy(stage);
	gs_texrender_destroy(render);
	obs_leave_graphics();
	return pixel;
}

Hue StickerTest::centreHue(obs_source_t *source)
{
	const std::optional<Rgba> pixel = centrePixel(source);
	return pixel ? hueOf(*pixel) : Hue::None;
}

void StickerTest::drawOnce(obs_source_t *source)
{
	obs_enter_graphics();
	gs_texrender_t *render = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	if (render && gs_texrender_begin(render, 16, 16)) {
		gs_ortho(0.0f, 16.0f, 0.0f, 16.0f, -100.0f, 100.0f);
		obs_source_video_render(source);
		gs_texrender_end(render);
	}
	gs_texrender_destroy(render);
	obs_leave_graphics();
}

bool StickerTest::waitFrames(int frames)
{
	obs_video_info ovi = {};
	if (!obs_get_video_info(&ovi))
		return false;
	// Frame length in nanoseconds: at 30/1 it is 33333333, so ten frames wait about a third of a
	// second. The 5s limit bounds how many frames can be asked for.
	const uint64_t frame = 1000000000ull * ovi.fps_den / ovi.fps_num;
	const uint64_t target = obs_get_video_frame_time() + frame * uint64_t(frames);
	return waitUntil([&] { return obs_get_video_frame_time() >= target; }, 5s);
}

JournalCapture::JournalCapture()
{
	vto_set_log_handler([](bool personal, vto_log_level_t level, const char *module, const vto_datetime_t &,
			       unsigned, const char *, int, const char *message,
			       void *param) { return handle(personal, level, module, message, param); },
			    this);
}

JournalCapture::~JournalCapture()
{
	// Must come before the members go, as the handler holds a pointer to this object.
	vto_reset_log_handler();
}

bool JournalCapture::handle(bool, int level, const char *module, const char *message, void *param)
{
	auto *self = static_cast<JournalCapture *>(param);
	// Records may arrive from engine threads while the test reads them.
	std::lock_guard lock(self->mutex);
	self->kept.push_back({level, module ? module : "", message ? message : ""});
	return true;
}

int JournalCapture::count(const std::string &module, const std::string &message) const
{
	std::lock_guard lock(mutex);
	int n = 0;
	for (const Record &r : kept)
		n += r.module == module && r.message == message;
	return n;
}

std::vector<JournalCapture::Record> JournalCapture::records() const
{
	std::lock_guard lock(mutex);
	return kept;
}

} // namespace vto::test
