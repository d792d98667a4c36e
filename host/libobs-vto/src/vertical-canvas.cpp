// Dual output and the vertical view: a libobs view with a video of its own,
// whose only channel is the layer's canvas source.

#include "vertical-internal.h"

#include "libobs-vto/vertical-canvas.h"

#include <media-io/video-io.h>
#include <util/base.h>

#include <utility>

namespace {

using vto::vertical::Engine;
using vto::vertical::running_engine;

void signal_dual_output(Engine &e, bool on)
{
	uint8_t stack[128];
	calldata_t cd;
	calldata_init_fixed(&cd, stack, sizeof(stack));
	calldata_set_bool(&cd, "on", on);
	signal_handler_signal(e.core, "vto_dual_output", &cd);
}

} // namespace

// Without an engine there is no vertical canvas, and libobs' getters would
// crash: every call answers as if there were none.

bool vto_is_dual_output_on()
{
	Engine *e = running_engine();
	return e && e->dual_output.load();
}

bool vto_set_dual_output_on(bool on, uint32_t vertical_cx, uint32_t vertical_cy)
{
	Engine *running = running_engine();
	if (!running)
		return false;
	Engine &e = *running;
	if (on && vertical_cx && vertical_cy) {
		obs_video_info ovi;
		if (!obs_get_video_info(&ovi))
			return false;
		ovi.base_width = ovi.output_width = vertical_cx;
		ovi.base_height = ovi.output_height = vertical_cy;
		if (!vto_vertical_view_add(&ovi))
			return false;
	} else if (!on) {
		vto_vertical_view_remove();
	}
	if (e.dual_output.exchange(on) != on) {
		blog(LOG_INFO, "[vertical canvas] dual output %s", on ? "on" : "off");
		signal_dual_output(e, on);
	}
	return true;
}

obs_view_t *vto_vertical_view_add(const obs_video_info *ovi)
{
	Engine *running = running_engine();
	if (!running || !ovi || !ovi->base_width || !ovi->base_height || !ovi->output_width || !ovi->output_height)
		return nullptr;
	vto_vertical_view_remove();
	Engine &e = *running;

	obs_video_info main;
	if (!obs_get_video_info(&main))
		return nullptr;
	obs_video_info info = *ovi;
	// libobs 29 renders every view in the main loop: one frame rate for all.
	info.fps_num = main.fps_num;
	info.fps_den = main.fps_den;
	if (!info.graphics_module)
		info.graphics_module = main.graphics_module;
	// libobs 29 sends empty frames from a view's own video in an RGB format.
	if (!format_is_yuv(info.output_format)) {
		blog(LOG_INFO, "[vertical canvas] %s output is sent as NV12",
		     get_video_format_name(info.output_format));
		info.output_format = VIDEO_FORMAT_NV12;
	}

	OBSSourceAutoRelease canvas =
		obs_source_create_private(vto::vertical::kCanvasSourceId, "vertical canvas", nullptr);
	obs_view_t *view = obs_view_create();
	if (!canvas || !view) {
		obs_view_destroy(view);
		return nullptr;
	}
	e.base_cx = info.base_width;
	e.base_cy = info.base_height;
	obs_view_set_source(view, 0, canvas);
	video_t *video = obs_view_add2(view, &info);
	if (!video) {
		blog(LOG_WARNING, "[vertical canvas] no video for %ux%u", info.base_width, info.base_height);
		obs_view_set_source(view, 0, nullptr);
		obs_view_destroy(view);
		e.base_cx = 0;
		e.base_cy = 0;
		return nullptr;
	}
	{
		std::lock_guard lock(e.view_mutex);
		e.view = view;
		e.canvas = std::move(canvas);
	}
	{
		std::lock_guard lock(e.info_mutex);
		e.video = video;
		e.video_info = info;
		e.has_view = true;
	}
	vto::vertical::attach_activity(e);
	blog(LOG_INFO, "[vertical canvas] view %ux%u -> %ux%u", info.base_width, info.base_height, info.output_width,
	     info.output_height);
	return view;
}

bool vto_vertical_view_remove()
{
	Engine *running = running_engine();
	if (!running)
		return false;
	Engine &e = *running;
	obs_view_t *view;
	{
		std::lock_guard lock(e.view_mutex);
		view = e.view;
	}
	if (!view)
		return false;
	vto::vertical::detach_activity(e);
	{
		std::lock_guard lock(e.info_mutex);
		e.video = nullptr;
		e.has_view = false;
	}
	// Waits for the graphics thread to finish with the view's mix.
	obs_view_remove(view);
	obs_view_set_source(view, 0, nullptr);
	OBSSourceAutoRelease canvas;
	{
		std::lock_guard lock(e.view_mutex);
		e.view = nullptr;
		canvas = std::move(e.canvas);
		e.base_cx = 0;
		e.base_cy = 0;
	}
	obs_view_destroy(view);
	return true;
}

video_t *vto_get_vertical_video_t()
{
	Engine *e = running_engine();
	if (!e)
		return nullptr;
	std::lock_guard lock(e->info_mutex);
	return e->video;
}

bool vto_get_vertical_video_info(obs_video_info *ovi)
{
	Engine *e = running_engine();
	if (!e || !ovi)
		return false;
	std::lock_guard lock(e->info_mutex);
	if (!e->has_view)
		return false;
	*ovi = e->video_info;
	return true;
}
