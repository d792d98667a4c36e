#include "window-basic-main.hpp"

#include <graphics/graphics.h>

namespace {

// The other view drew the program this frame or the one before: a view
// that stopped (studio mode off, the preview back to its scene) no longer
// makes the one left pay for a copy.
bool drew_of_late(uint64_t drawnAt, uint64_t now)
{
	return drawnAt && now >= drawnAt && now - drawnAt <= 2 * obs_get_frame_interval_ns();
}

// The scaled picture, byte for byte: no filtering at one texel a pixel, no
// blending, no sRGB decode or encode on the way.
void copy_picture(gs_texture_t *picture, gs_samplerstate_t *point, int cx, int cy)
{
	gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
	gs_eparam_t *image = gs_effect_get_param_by_name(effect, "image");
	const bool srgb = gs_framebuffer_srgb_enabled();
	gs_enable_framebuffer_srgb(false);
	gs_blend_state_push();
	gs_enable_blending(false);
	gs_projection_push();
	gs_ortho(0.0f, float(cx), 0.0f, float(cy), -100.0f, 100.0f);
	gs_effect_set_texture(image, picture);
	gs_effect_set_next_sampler(image, point);
	while (gs_effect_loop(effect, "Draw"))
		gs_draw_sprite(picture, 0, uint32_t(cx), uint32_t(cy));
	gs_projection_pop();
	gs_blend_state_pop();
	gs_enable_framebuffer_srgb(srgb);
}

} // namespace

// Both studio mode views show the program at one size by default; scaling
// the whole canvas for each was a second full pass over it a frame, on a
// software renderer the studio's largest cost while live. The first view to
// draw in a frame scales it once and both copy that.
void OBSBasic::DrawProgramPicture(int view, const obs_video_info &ovi, int cx, int cy)
{
	ProgramPicture &p = programPicture;
	const uint64_t now = obs_get_video_frame_time();
	p.drawnAt[view] = now;
	p.cx[view] = cx;
	p.cy[view] = cy;
	const int other = 1 - view;
	const bool shared = cx > 0 && cy > 0 && drew_of_late(p.drawnAt[other], now) && p.cx[other] == cx &&
			    p.cy[other] == cy && obs_get_main_texture();
	if (!shared) {
		obs_render_main_texture_src_color_only();
		return;
	}
	if (!p.texture)
		p.texture = gs_texrender_create(GS_BGRA, GS_ZS_NONE);
	if (!p.point) {
		gs_sampler_info info = {};
		info.filter = GS_FILTER_POINT;
		info.address_u = GS_ADDRESS_CLAMP;
		info.address_v = GS_ADDRESS_CLAMP;
		info.address_w = GS_ADDRESS_CLAMP;
		p.point = gs_samplerstate_create(&info);
	}
	if (!p.texture || !p.point) {
		obs_render_main_texture_src_color_only();
		return;
	}
	if (p.scaledAt != now) {
		gs_texrender_reset(p.texture);
		if (!gs_texrender_begin_with_color_space(p.texture, uint32_t(cx), uint32_t(cy), gs_get_color_space())) {
			obs_render_main_texture_src_color_only();
			return;
		}
		gs_ortho(0.0f, float(ovi.base_width), 0.0f, float(ovi.base_height), -100.0f, 100.0f);
		obs_render_main_texture_src_color_only();
		gs_texrender_end(p.texture);
		p.scaledAt = now;
		programPicturesShared.fetch_add(1, std::memory_order_relaxed);
	}
	copy_picture(gs_texrender_get_texture(p.texture), p.point, cx, cy);
}
