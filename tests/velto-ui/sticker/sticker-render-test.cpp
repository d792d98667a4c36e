// A video made from frames with see-through pixels, drawn by the studio's
// reaction-sticker source in real libobs: the see-through band stays
// see-through, the rest is opaque.

#include "plugin-modules.h"
#include "sticker-test-support.hpp"
#include "sticker/VTOStickerDataHandler.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libobs-vto/private-data.h>

#include <obs.hpp>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

// The alpha of two pixels of what the source draws at its own size.
std::optional<std::array<uint8_t, 2>> sticker_alpha_at(obs_source_t *source, int x1, int x2, int y)
{
	const uint32_t width = obs_source_get_width(source);
	const uint32_t height = obs_source_get_height(source);
	// A source that has no size yet gives no value, which the caller's wait takes as a reason to
	// try again.
	if (!width || !height)
		return std::nullopt;
	std::optional<std::array<uint8_t, 2>> alpha;
	// Graphics calls need this context, and it must be left on every path. That is why a failed
	// step skips ahead to the clean-up and does not return from the middle.
	obs_enter_graphics();
	gs_texrender_t *render = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_stagesurf_t *stage = gs_stagesurface_create(width, height, GS_RGBA);
	if (render && stage && gs_texrender_begin(render, width, height)) {
		vec4 clear;
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		gs_ortho(0.0f, float(width), 0.0f, float(height), -100.0f, 100.0f);
		gs_blend_state_push();
		// One and zero write the source's pixels unchanged over the cleared target, so the alpha
		// read back is what the source drew and not a mix.
		gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
		obs_source_video_render(source);
		gs_blend_state_pop();
		gs_texrender_end(render);
		gs_stage_texture(stage, gs_texrender_get_texture(render));
		uint8_t *data = nullptr;
		uint32_t linesize = 0;
		if (gs_stagesurface_map(stage, &data, &linesize)) {
			// A mapped row can be longer than width * 4, so rows are stepped by linesize. A pixel
			// has four bytes with alpha last: x 40 is read at byte 163. The caller must keep x and
			// y inside the source's size.
			const uint8_t *row = data + y * linesize;
			alpha = std::array<uint8_t, 2>{row[x1 * 4 + 3], row[x2 * 4 + 3]};
			gs_stagesurface_unmap(stage);
		}
	}
	gs_stagesurface_destroy(stage);
	gs_texrender_destroy(render);
	obs_leave_graphics();
	return alpha;
}

TEST(StickerRender, TheSeeThroughBandOfTheFramesStaysSeeThroughInTheScene)
{
	vto::test::app();
	ASSERT_TRUE(vto::test::startEngineOnX11());
	obs_video_info ovi = {};
	if (!obs_get_video_info(&ovi)) {
		ASSERT_TRUE(vto::test::resetVideo(160, 90));
	}
	for (const char *engine : {"image-source", "obs-ffmpeg"})
		ASSERT_NE(vto::test::loadEngineModule(engine), nullptr) << engine;
	ASSERT_NE(vto::test::loadStudioModule("velto-sticker-source"), nullptr);
	const QString dir = vto::test::makeTempDir("render");
	ASSERT_TRUE(vto::test::makeStickerFrames(dir + "/frames", 10, "64x48", true));
	const QString video = dir + "/frames.mp4";
	ASSERT_TRUE(VTOStickerDataHandler::RemuxFrames(dir + "/frames", video, 10));

	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_bool(settings, "loop", true);
	OBSSourceAutoRelease sticker = obs_source_create_private("velto_sticker_reaction", "reaction", settings);
	ASSERT_TRUE(sticker);
	OBSDataAutoRelease paths = obs_source_get_private_settings(sticker);
	// Both keys name the same video, so the result does not depend on which one the source picks.
	// The settings object is the source's own, held by a counted reference, so the paths reach it
	// before the message is sent.
	for (const char *key : {"landscapeVideo", "portraitVideo"})
		obs_data_set_string(paths, key, video.toUtf8().constData());
	OBSDataAutoRelease message = obs_data_create();
	vto_source_set_private_data(sticker, message);

	std::optional<std::array<uint8_t, 2>> alpha;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// In the 64x48 frames, x 2 lies in the see-through band and x 40 in the opaque part.
			// The wait is for 255 at x 40, because a source that has drawn nothing also gives 0 at
			// x 2.
			alpha = sticker_alpha_at(sticker, 2, 40, 24);
			return alpha && (*alpha)[1] == 255;
		},
		15s))
		<< "the opaque part was never drawn: " << (alpha ? int((*alpha)[1]) : -1) << " size "
		<< obs_source_get_width(sticker);
	EXPECT_EQ(obs_source_get_width(sticker), 64u);
	EXPECT_EQ((*alpha)[0], 0) << "the see-through band";
}

} // namespace
