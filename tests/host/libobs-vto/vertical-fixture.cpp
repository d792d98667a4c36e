/*
 * Runs a real libobs on OpenGL for the tests and reads back what each canvas draws. SetUp starts
 * the engine and notes whether libobs came up, and TearDown shuts it down only in that case. A
 * picture is taken by waiting for new frames, drawing the canvas into an off-screen texture inside
 * the graphics context, and copying the pixels to plain memory, so they can be checked after the
 * context is left. The key helpers work through libobs' own bindings and injected events, so no
 * keyboard is needed.
 */
#include "vertical-fixture.h"

#include <libobs-vto/vertical-canvas.h>

#include <harness/engine.h>
#include <harness/test-env.h>

#include <QGuiApplication>

#include <chrono>

namespace vto::test {
namespace {

constexpr const char *kPluginBin = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
constexpr const char *kPluginData = "/usr/share/obs/obs-plugins/";

// Opening only loads the library; its sources are registered when it is initialised, so both steps
// must succeed.
bool loadModule(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = kPluginBin + name + ".so";
	const std::string data = kPluginData + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Returns an empty picture if the target cannot be drawn to or mapped. All of it runs inside the
// graphics context, which the gs_ calls need.
Picture readBack(uint32_t cx, uint32_t cy, const std::function<void()> &draw)
{
	Picture picture;
	obs_enter_graphics();
	gs_texrender_t *texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_stagesurf_t *stage = gs_stagesurface_create(cx, cy, GS_RGBA);
	if (gs_texrender_begin(texrender, cx, cy)) {
		vec4 clear;
		vec4_zero(&clear);
		// The target is cleared to zero first, so a place where nothing is drawn reads as 0 and
		// not as leftover memory.
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		gs_ortho(0.0f, static_cast<float>(cx), 0.0f, static_cast<float>(cy), -100.0f, 100.0f);
		draw();
		gs_texrender_end(texrender);
		gs_stage_texture(stage, gs_texrender_get_texture(texrender));
		uint8_t *data = nullptr;
		uint32_t line = 0;
		if (gs_stagesurface_map(stage, &data, &line)) {
			picture.width = cx;
			picture.height = cy;
			picture.line = line;
			// Copies whole rows with their padding, as a mapped row may be longer than cx * 4
			// bytes; the row length is kept for finding pixels later.
			picture.bytes.assign(data, data + static_cast<size_t>(line) * cy);
			gs_stagesurface_unmap(stage);
		}
	}
	gs_stagesurface_destroy(stage);
	gs_texrender_destroy(texrender);
	obs_leave_graphics();
	return picture;
}

} // namespace

uint32_t Picture::rgb(uint32_t x, uint32_t y) const
{
	// Outside the picture, or in an empty one, the answer has its top byte set, which no real
	// pixel has. Inside, with rows of 4320 bytes, pixel (2, 1) starts at byte 4328, and the bytes
	// FF 00 00 give 0xFF0000.
	if (x >= width || y >= height)
		return 0xFFFFFFFF;
	const uint8_t *p = &bytes[static_cast<size_t>(y) * line + static_cast<size_t>(x) * 4];
	return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

vec2 at(float x, float y)
{
	vec2 v;
	vec2_set(&v, x, y);
	return v;
}

void bindKey(obs_hotkey_id id, obs_key_t key)
{
	OBSDataArrayAutoRelease bindings = obs_data_array_create();
	OBSDataAutoRelease binding = obs_data_create();
	obs_data_set_string(binding, "key", obs_key_to_name(key));
	obs_data_array_push_back(bindings, binding);
	obs_hotkey_load(id, bindings);
}

// Looks through the bindings of every hotkey, as libobs lists them all together; a hotkey without
// keys gives an empty list.
std::vector<obs_key_t> keysOf(obs_hotkey_id id)
{
	struct Query {
		obs_hotkey_id id;
		std::vector<obs_key_t> keys;
	} query{id, {}};
	obs_enum_hotkey_bindings(
		[](void *param, size_t, obs_hotkey_binding_t *binding) {
			auto *q = static_cast<Query *>(param);
			if (obs_hotkey_binding_get_hotkey_id(binding) == q->id)
				q->keys.push_back(obs_hotkey_binding_get_key_combination(binding).key);
			return true;
		},
		&query);
	return query.keys;
}

void pressKey(obs_key_t key)
{
	obs_hotkey_enable_background_press(true);
	const obs_key_combination_t combo = {0, key};
	obs_hotkey_inject_event(combo, true);
	obs_hotkey_inject_event(combo, false);
}

// Its assertions return only from this function, so a caller has to check for a fatal failure or
// ask whether the engine is up. Video and audio are set before the modules load.
void startVideoEngine(video_format format, const std::vector<std::string> &modules)
{
	app();
	ASSERT_TRUE(vto::test::selectX11EnginePlatform()) << "needs the X server";
	const std::string config = makeTempDir("obs_config").toStdString();
	ASSERT_TRUE(obs_startup("en-US", config.c_str(), nullptr));

	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = VerticalEngineTest::kMainCx;
	ovi.base_height = ovi.output_height = VerticalEngineTest::kMainCy;
	ovi.output_format = format;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_FULL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	ASSERT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	ASSERT_TRUE(obs_reset_audio(&oai));

	ASSERT_TRUE(loadModule("image-source"));
	for (const std::string &name : modules)
		ASSERT_TRUE(loadModule(name)) << name;
	obs_post_load_modules();
}

void VerticalEngineTest::SetUp()
{
	startVideoEngine(outputFormat(), extraModules());
	// Shut down in TearDown even when a later step of the start failed.
	started_ = obs_initialized();
}

void VerticalEngineTest::TearDown()
{
	// After a failed start there is no engine to shut down.
	if (!started_)
		return;
	vto_set_dual_output_on(false);
	obs_set_output_source(0, nullptr);
	vto::test::shutdownEngine();
}

// The colour is given as ABGR but read back as RGB: 0xFF0000FF is opaque red and comes back as
// 0xFF0000.
OBSSourceAutoRelease VerticalEngineTest::colorSource(uint32_t abgr, uint32_t cx, uint32_t cy, const char *name)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "color", abgr);
	obs_data_set_int(settings, "width", cx);
	obs_data_set_int(settings, "height", cy);
	return obs_source_create("color_source", name, settings, nullptr);
}

void VerticalEngineTest::showScene(obs_scene_t *scene)
{
	obs_set_output_source(0, obs_scene_get_source(scene));
}

void VerticalEngineTest::waitFrames(int n)
{
	// Counted as separate steps: a lagging engine adds its skipped frames in
	// one step, and that step may be the render already under way.
	for (int i = 0; i < n; ++i) {
		const uint32_t seen = obs_get_total_frames();
		ASSERT_TRUE(waitUntil([&] { return obs_get_total_frames() != seen; }, std::chrono::seconds(10)))
			<< "the engine drew no frames";
	}
}

Picture VerticalEngineTest::readHorizontal()
{
	// The first new frame may have been under way when the test made its change; the second was
	// begun after it.
	waitFrames(2);
	return readBack(kMainCx, kMainCy, [] { obs_render_main_texture(); });
}

Picture VerticalEngineTest::readVertical()
{
	waitFrames(2);
	return readBack(kVerticalCx, kVerticalCy, [] { vto_render_vertical_main_texture(); });
}

} // namespace vto::test
