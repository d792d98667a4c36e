/*
 * Keeps a private copy of a canvas texture for each scene and draws it over the program output.
 * vto_scene_update_canvas copies the caller's texture and makes sure that one shared overlay
 * source sits on its output channel; libobs then calls renderOverlay, which draws the copies of
 * the scenes now active. The map and the overlay pointer are guarded by one mutex. Where both are
 * held, the graphics context is entered before the mutex, and new code must keep that order or
 * risk a deadlock with rendering. An entry goes when its scene is destroyed or when
 * vto_scene_canvas_release empties the map.
 */
#include "libobs-vto/scene-canvas.h"

#include <obs.hpp>

#include <map>
#include <mutex>

namespace {

// Above the scene (0) and the audio devices (1 to 6); the last channel is
// the vertical canvas's activity source.
constexpr uint32_t kOverlayChannel = MAX_CHANNELS - 2;
constexpr const char *kOverlayId = "vto_scene_canvas_overlay";

// Hiding a canvas only clears shown; the texture stays for the next update of the same size.
struct Picture {
	gs_texture_t *texture = nullptr;
	bool shown = false;
	bool committed = false;
};

// The keys are plain pointers without a reference, so a picture does not keep its scene alive.
// overlay is an owned reference.
struct Canvases {
	std::mutex mutex;
	// By scene source; an entry leaves with its scene ("destroy").
	std::map<obs_source_t *, Picture> pictures;
	obs_source_t *overlay = nullptr;
};

Canvases &canvases()
{
	static Canvases all;
	return all;
}

// Call it without the mutex held: it enters the graphics context, and the rendering thread takes
// the mutex while already inside that context.
void destroyTextures(std::map<obs_source_t *, Picture> &gone)
{
	if (gone.empty())
		return;
	obs_enter_graphics();
	for (auto &[source, picture] : gone)
		gs_texture_destroy(picture.texture);
	obs_leave_graphics();
}

// A draw rather than gs_copy_texture, which on the OpenGL renderer could
// hand back the texture's pixels from before its last render.
void copyPicture(gs_texture_t *destination, gs_texture_t *source)
{
	const uint32_t cx = gs_texture_get_width(destination);
	const uint32_t cy = gs_texture_get_height(destination);
	gs_texture_t *previous = gs_get_render_target();
	gs_zstencil_t *previousZ = gs_get_zstencil_target();
	gs_set_render_target(destination, nullptr);
	gs_viewport_push();
	gs_projection_push();
	gs_matrix_push();
	gs_matrix_identity();
	gs_blend_state_push();
	// With blending off the pixels replace the old ones, alpha included; blending would mix in the
	// previous picture.
	gs_enable_blending(false);
	gs_set_cull_mode(GS_NEITHER);
	gs_ortho(0.0f, float(cx), 0.0f, float(cy), -100.0f, 100.0f);
	gs_set_viewport(0, 0, int(cx), int(cy));
	gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
	gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), source);
	while (gs_effect_loop(effect, "Draw"))
		gs_draw_sprite(source, 0, 0, 0);
	gs_blend_state_pop();
	gs_viewport_pop();
	gs_projection_pop();
	gs_matrix_pop();
	gs_set_render_target(previous, previousZ);
}

// Takes the entry out under the mutex and frees its texture after letting go, which keeps the lock
// order.
void sceneDestroyed(void *, calldata_t *data)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(data, "source"));
	std::map<obs_source_t *, Picture> gone;
	{
		std::lock_guard lock(canvases().mutex);
		auto it = canvases().pictures.find(source);
		if (it == canvases().pictures.end())
			return;
		gone.insert(canvases().pictures.extract(it));
	}
	destroyTextures(gone);
}

uint32_t baseWidth(void *)
{
	obs_video_info ovi;
	return obs_get_video_info(&ovi) ? ovi.base_width : 0;
}

uint32_t baseHeight(void *)
{
	obs_video_info ovi;
	return obs_get_video_info(&ovi) ? ovi.base_height : 0;
}

// On the graphics thread: the picture of each shown scene that is on the
// output now (during a transition, both).
void renderOverlay(void *, gs_effect_t *)
{
	std::lock_guard lock(canvases().mutex);
	gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
	gs_eparam_t *image = gs_effect_get_param_by_name(effect, "image");
	for (const auto &[source, picture] : canvases().pictures) {
		if (!picture.shown || !picture.texture || !obs_source_active(source))
			continue;
		// The strokes are painted with premultiplied alpha.
		gs_blend_state_push();
		// The colour already contains its alpha, so it is added as it is: a stroke value of 0.5 at
		// alpha 0.5 over 0.2 gives 0.5 + 0.2 * 0.5 = 0.6. The usual source-alpha factor would
		// darken it to 0.35.
		gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
		gs_effect_set_texture(image, picture.texture);
		while (gs_effect_loop(effect, "Draw"))
			gs_draw_sprite(picture.texture, 0, 0, 0);
		gs_blend_state_pop();
	}
}

const char *overlayName(void *)
{
	return "Scene canvas";
}

// The instance data is the shared static state, so destroyOverlay has nothing to free.
void *createOverlay(obs_data_t *, obs_source_t *)
{
	return &canvases();
}

void destroyOverlay(void *) {}

void registerOverlay()
{
	// libobs answers 0 for an unknown id, and this source has flags set, so any other value means
	// it is registered already.
	if (obs_get_source_output_flags(kOverlayId) != 0)
		return;
	obs_source_info info = {};
	info.id = kOverlayId;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_CAP_DISABLED;
	info.get_name = overlayName;
	info.create = createOverlay;
	info.destroy = destroyOverlay;
	info.get_width = baseWidth;
	info.get_height = baseHeight;
	info.video_render = renderOverlay;
	obs_register_source(&info);
}

// The overlay on its channel; a collection clear takes every channel's
// source off, so it is put back on each update.
void attachOverlay()
{
	Canvases &all = canvases();
	obs_source_t *overlay = nullptr;
	{
		std::lock_guard lock(all.mutex);
		if (!all.overlay) {
			registerOverlay();
			all.overlay = obs_source_create_private(kOverlayId, "vto scene canvas", nullptr);
		}
		overlay = all.overlay;
	}
	if (!overlay)
		return;
	// The channel is changed outside the mutex, since libobs may call into sources while it does
	// so.
	OBSSourceAutoRelease on = obs_get_output_source(kOverlayChannel);
	if (on.Get() != overlay)
		obs_set_output_source(kOverlayChannel, overlay);
}

} // namespace

void vto_scene_update_canvas(obs_scene_t *scene, gs_texture_t *texture, bool committed)
{
	obs_source_t *source = obs_scene_get_source(scene);
	if (!source)
		return;
	if (texture)
		attachOverlay();
	Canvases &all = canvases();
	bool fresh = false;
	obs_enter_graphics();
	{
		std::lock_guard lock(all.mutex);
		// Adds an entry even for a null texture, which then just counts as hidden. added is true
		// once per entry, so the destroy handler is connected once.
		auto [it, added] = all.pictures.try_emplace(source);
		fresh = added;
		Picture &picture = it->second;
		picture.shown = texture != nullptr;
		picture.committed = committed;
		if (texture) {
			const uint32_t cx = gs_texture_get_width(texture);
			const uint32_t cy = gs_texture_get_height(texture);
			// The copy is made anew only when the size changes; otherwise the same texture is
			// drawn over.
			if (!picture.texture || gs_texture_get_width(picture.texture) != cx ||
			    gs_texture_get_height(picture.texture) != cy) {
				gs_texture_destroy(picture.texture);
				picture.texture = gs_texture_create(cx, cy, GS_BGRA, 1, nullptr, GS_RENDER_TARGET);
			}
			if (picture.texture)
				copyPicture(picture.texture, texture);
		}
	}
	obs_leave_graphics();
	if (fresh)
		signal_handler_connect(obs_source_get_signal_handler(source), "destroy", sceneDestroyed, nullptr);
}

// Null for an unknown or hidden scene. The texture still belongs to the map: a resize, the scene's
// end or a release destroys it.
gs_texture_t *vto_scene_get_canvas(obs_scene_t *scene)
{
	obs_source_t *source = obs_scene_get_source(scene);
	std::lock_guard lock(canvases().mutex);
	auto it = canvases().pictures.find(source);
	if (it == canvases().pictures.end() || !it->second.shown)
		return nullptr;
	return it->second.texture;
}

void vto_scene_canvas_release(void)
{
	Canvases &all = canvases();
	std::map<obs_source_t *, Picture> gone;
	obs_source_t *overlay = nullptr;
	{
		std::lock_guard lock(all.mutex);
		// Emptying the shared state first means that rendering finds nothing to draw while the
		// handlers and textures are taken down.
		gone.swap(all.pictures);
		overlay = std::exchange(all.overlay, nullptr);
	}
	for (auto &[source, picture] : gone)
		signal_handler_disconnect(obs_source_get_signal_handler(source), "destroy", sceneDestroyed, nullptr);
	destroyTextures(gone);
	if (overlay) {
		OBSSourceAutoRelease on = obs_get_output_source(kOverlayChannel);
		// Clears the channel only if the overlay is still there, so another source put on it
		// stays.
		if (on.Get() == overlay)
			obs_set_output_source(kOverlayChannel, nullptr);
		obs_source_release(overlay);
	}
}
