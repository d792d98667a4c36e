/*
 * Construction stores the video settings, adds the noise renderer and empties the output channels.
 * Destruction undoes this, and resize() tries other sizes in between, each starting from the
 * stored settings so that trials do not add up.
 */
#include "window-basic-auto-config-scope.hpp"

#include <graphics/graphics.h>
#include <graphics/math-extra.h>
#include <graphics/vec4.h>

namespace auto_config {

VideoTestScope::VideoTestScope()
{
	hadVideo = obs_get_video_info(&saved);
	obs_add_main_render_callback(DrawNoise, this);
	for (uint32_t i = 0; i < channels.size(); ++i) {
		channels[i] = obs_get_output_source(i);
		obs_set_output_source(i, nullptr);
	}
}

VideoTestScope::~VideoTestScope()
{
	for (uint32_t i = 0; i < channels.size(); ++i)
		obs_set_output_source(i, channels[i]);
	obs_remove_main_render_callback(DrawNoise, this);
	if (hadVideo)
		obs_reset_video(&saved);
	// obs_get_output_source() handed over one reference per channel and obs_set_output_source()
	// takes its own, so the kept ones are dropped here.
	for (obs_source_t *source : channels)
		obs_source_release(source);
}

bool VideoTestScope::resize(uint32_t width, uint32_t height, uint32_t fpsNum, uint32_t fpsDen)
{
	if (!hadVideo)
		return false;
	obs_video_info ovi = saved;
	ovi.output_width = width;
	ovi.output_height = height;
	ovi.fps_num = fpsNum;
	ovi.fps_den = fpsDen;
	return obs_reset_video(&ovi) == OBS_VIDEO_SUCCESS;
}

void VideoTestScope::DrawNoise(void *, uint32_t width, uint32_t height)
{
	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	if (!solid)
		return;
	gs_technique_t *tech = gs_effect_get_technique(solid, "Random");
	if (!tech)
		return;
	for (const char *name : {"randomvals1", "randomvals2", "randomvals3"}) {
		vec4 values;
		// rand_float(1) gives 0 to 1, so the first two values run from 0 to 100 and the third from
		// 10000 to 60000.
		vec4_set(&values, rand_float(1) * 100.0f, rand_float(1) * 100.0f, rand_float(1) * 50000.0f + 10000.0f,
			 0.0f);
		gs_effect_set_vec4(gs_effect_get_param_by_name(solid, name), &values);
	}
	while (gs_effect_loop(solid, "Random"))
		gs_draw_sprite(nullptr, 0, width, height);
}

} // namespace auto_config
