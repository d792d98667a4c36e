/*
 * Runs a libobs engine for each overlay test, supplies pictures and a grey program to lay overlays
 * on, and copies a composed canvas into memory so that single pixels can be compared. The canvas
 * readers all end in read_overlay_canvas and differ in size, draw call and whether the event loop
 * turns while they wait. They need the engine that SetUp starts, and the started flag tells
 * TearDown whether there is one to shut down. A read that fails gives an empty Pixels, whose
 * colours match nothing.
 */
#include "overlay-fixture.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libobs-vto/vertical-canvas.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace overlay_test {
namespace {

// Initialises the module only when opening it succeeded, so a null module is never passed on. The
// paths are those of a Debian-style x86_64 install.
bool load_overlay_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Polls with a sleep and leaves the event loop alone, so Qt timers of this thread stay pending.
// Gives up after ten seconds without a new frame.
bool next_frame_without_events(uint32_t seen)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (obs_get_total_frames() == seen) {
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return true;
}

void wait_overlay_frames(int n, bool turnEvents = true)
{
	for (int i = 0; i < n; ++i) {
		// The count is read afresh in each round, so at least n new frames are drawn. Frames that
		// pass between two polls count as one.
		const uint32_t seen = obs_get_total_frames();
		ASSERT_TRUE(turnEvents ? vto::test::waitUntil([&] { return obs_get_total_frames() != seen; },
							      std::chrono::seconds(10))
				       : next_frame_without_events(seen))
			<< "the engine drew no frames";
	}
}

Pixels read_overlay_canvas(uint32_t cx, uint32_t cy, const std::function<void()> &draw, bool turnEvents = true)
{
	// The engine draws on its own thread, and a frame already under way may not show a change the
	// test has just made. Waiting for several frames lets the change reach the canvas texture
	// first.
	wait_overlay_frames(3, turnEvents);
	Pixels pixels;
	// The gs_ calls need the graphics context, so everything created below is also destroyed
	// before the context is left.
	obs_enter_graphics();
	gs_texrender_t *texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_stagesurf_t *stage = gs_stagesurface_create(cx, cy, GS_RGBA);
	if (gs_texrender_begin(texrender, cx, cy)) {
		vec4 clear;
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		gs_ortho(0.0f, float(cx), 0.0f, float(cy), -100.0f, 100.0f);
		draw();
		gs_texrender_end(texrender);
		gs_stage_texture(stage, gs_texrender_get_texture(texrender));
		uint8_t *data = nullptr;
		uint32_t line = 0;
		if (gs_stagesurface_map(stage, &data, &line)) {
			pixels.width = cx;
			pixels.height = cy;
			pixels.line = line;
			// A mapped row can be longer than cx * 4 bytes, so the rows are copied with their
			// padding and the row length is kept. With rows of 4352 bytes, pixel (2, 1) starts at
			// 4352 + 8 = 4360.
			pixels.bytes.assign(data, data + size_t(line) * cy);
			gs_stagesurface_unmap(stage);
		}
	}
	gs_stagesurface_destroy(stage);
	gs_texrender_destroy(texrender);
	obs_leave_graphics();
	return pixels;
}

} // namespace

QColor Pixels::at(uint32_t x, uint32_t y) const
{
	if (x >= width || y >= height)
		return {};
	const uint8_t *p = &bytes[size_t(y) * line + size_t(x) * 4];
	return QColor(p[0], p[1], p[2]);
}

bool near(const QColor &seen, const QColor &expected)
{
	// An invalid colour reports 0 in its channels and would pass for black without the first
	// check. The tolerance of 6 accepts 122 to 134 for a grey of 128.
	return seen.isValid() && std::abs(seen.red() - expected.red()) <= 6 &&
	       std::abs(seen.green() - expected.green()) <= 6 && std::abs(seen.blue() - expected.blue()) <= 6;
}

void OverlayEngineTest::SetUp()
{
	vto::test::app();
	// The resource library (the outro's text image) lies in the case's home.
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		const QByteArray base = (vto::test::tempHome() + QStringLiteral("/.config/")).toUtf8();
		return std::snprintf(buffer, size, "%s%s", base.constData(), name);
	});
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	// Set before the remaining assertions, so that TearDown still shuts the engine down when one
	// of them ends SetUp early.
	started = true;
	ASSERT_TRUE(vto::test::resetVideo(kCx, kCy));
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	ASSERT_TRUE(obs_reset_audio(&oai));
	// image-source brings the picture and colour sources, obs-ffmpeg the ffmpeg_source of the mute
	// test.
	for (const char *name : {"image-source", "obs-ffmpeg"})
		ASSERT_TRUE(load_overlay_module(name)) << name;
	obs_post_load_modules();
	folder = vto::test::makeTempDir("overlay");
}

void OverlayEngineTest::TearDown()
{
	if (!started)
		return;
	vto_set_dual_output_on(false);
	obs_set_output_source(0, nullptr);
	// The scene reference has to go while the engine is still running.
	program = nullptr;
	vto::test::shutdownEngine();
}

QString OverlayEngineTest::picture(int width, int height, const QColor &colour)
{
	// The name holds the size but not the colour, so a second picture of the same size in one test
	// replaces the first.
	const QString path = QStringLiteral("%1/picture-%2x%3.png").arg(folder).arg(width).arg(height);
	QImage image(width, height, QImage::Format_ARGB32);
	image.fill(colour);
	EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
	return path;
}

void OverlayEngineTest::showProgram()
{
	program = obs_scene_create("program");
	for (bool vertical : {false, true}) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", 0xFF808080);
		obs_data_set_int(settings, "width", vertical ? kVerticalCx : kCx);
		obs_data_set_int(settings, "height", vertical ? kVerticalCy : kCy);
		OBSSourceAutoRelease grey =
			obs_source_create("color_source", vertical ? "grey vertical" : "grey", settings, nullptr);
		// The vertical grey is added only when dual output is already on, so dualOutputOn() has to
		// be called before showProgram().
		if (!vertical)
			obs_scene_add(program, grey);
		else if (vto_is_dual_output_on())
			vto_vertical_scene_add(program, grey);
	}
	obs_set_output_source(0, obs_scene_get_source(program));
}

bool OverlayEngineTest::dualOutputOn()
{
	return vto_set_dual_output_on(true, kVerticalCx, kVerticalCy);
}

Pixels OverlayEngineTest::readProgram()
{
	return readMainCanvas(kCx, kCy);
}

Pixels OverlayEngineTest::readProgramHoldingTimers()
{
	return read_overlay_canvas(
		kCx, kCy, [] { obs_render_main_texture(); }, false);
}

Pixels OverlayEngineTest::readVertical()
{
	return read_overlay_canvas(kVerticalCx, kVerticalCy, [] { vto_render_vertical_main_texture(); });
}

Pixels readMainCanvas(uint32_t cx, uint32_t cy)
{
	return read_overlay_canvas(cx, cy, [] { obs_render_main_texture(); });
}

vec2 bounds_of(obs_sceneitem_t *item)
{
	vec2 bounds = {};
	obs_sceneitem_get_bounds(item, &bounds);
	return bounds;
}

vec2 pos_of(obs_sceneitem_t *item)
{
	vec2 pos = {};
	obs_sceneitem_get_pos(item, &pos);
	return pos;
}

} // namespace overlay_test
