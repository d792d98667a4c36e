// Drawing of the vertical canvas. libobs draws the horizontal one by itself,
// since it never sees the vertical items as visible.

#include "vertical-internal.h"

#include "libobs-vto/vertical-canvas.h"

#include <graphics/matrix4.h>

namespace vto::vertical {
namespace {

// Scenes nest; a scene that shows itself through another must end somewhere.
constexpr int kMaxDepth = 16;

// OBSSceneItem holds a reference to each item, so an item removed from its scene between the
// enumeration and the drawing stays valid until the list goes.
struct DrawList {
	Engine *engine;
	std::vector<OBSSceneItem> items;
};

// Both ways of drawing an item pass through here, and only here does the depth grow. From a start
// at 0, depth 16 is still drawn and 17 is refused by render_vertical.
void draw_uncropped(Engine &e, obs_source_t *source, int depth)
{
	render_vertical(e, source, depth + 1);
}

// libobs draws a cropped item from a texture of the cropped size; its draw
// transform expects that size.
void draw_cropped(Engine &e, obs_sceneitem_t *item, const obs_sceneitem_crop &crop, int depth)
{
	obs_source_t *source = obs_sceneitem_get_source(item);
	const bool scene = obs_scene_from_source(source) || obs_group_from_source(source);
	// A nested scene or group is laid out on the vertical canvas, so its extent is the canvas size
	// and not the size libobs reports for it.
	const uint32_t width = scene ? e.base_cx.load() : obs_source_get_width(source);
	const uint32_t height = scene ? e.base_cy.load() : obs_source_get_height(source);
	const int cx = static_cast<int>(width) - crop.left - crop.right;
	const int cy = static_cast<int>(height) - crop.top - crop.bottom;
	// Crops can exceed the source: 600 left and 500 right of a 1080 wide source leave -20.
	// Returning before the texrender exists leaves nothing to free.
	if (cx <= 0 || cy <= 0)
		return;
	gs_texrender_t *texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	if (gs_texrender_begin(texrender, cx, cy)) {
		vec4 clear;
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		// The projection is shifted by the crop instead of moving the source. With 100 cropped on
		// the left and cx at 800, source columns 100 to 900 fill the texture and the rest falls
		// outside it.
		gs_ortho(static_cast<float>(crop.left), static_cast<float>(crop.left + cx),
			 static_cast<float>(crop.top), static_cast<float>(crop.top + cy), -100.0f, 100.0f);
		gs_blend_state_push();
		gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
		draw_uncropped(e, source, depth);
		gs_blend_state_pop();
		gs_texrender_end(texrender);

		gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
		gs_eparam_t *image = gs_effect_get_param_by_name(effect, "image");
		gs_effect_set_texture(image, gs_texrender_get_texture(texrender));
		gs_blend_state_push();
		// Adds the texture's colour unscaled and dims what lies below by one minus the texture's
		// alpha, so the canvas shows through where the texture stayed clear.
		gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
		while (gs_effect_loop(effect, "Draw"))
			gs_draw_sprite(gs_texrender_get_texture(texrender), 0, 0, 0);
		gs_blend_state_pop();
	}
	gs_texrender_destroy(texrender);
}

// Transforms accumulate on the matrix stack, which places the items of a nested scene inside the
// item that shows it. For a cropped item, gs_texrender_begin starts from an identity matrix, so
// the transform applies only to the finished sprite.
void draw_item(Engine &e, obs_sceneitem_t *item, int depth)
{
	matrix4 transform;
	obs_sceneitem_get_draw_transform(item, &transform);
	obs_sceneitem_crop crop;
	obs_sceneitem_get_crop(item, &crop);
	gs_matrix_push();
	gs_matrix_mul(&transform);
	if (crop.left || crop.top || crop.right || crop.bottom)
		draw_cropped(e, item, crop, depth);
	else
		draw_uncropped(e, obs_sceneitem_get_source(item), depth);
	gs_matrix_pop();
}

} // namespace

// An item the registry does not know counts as hidden. render_vertical calls this while libobs
// holds the scene's lock, so items_mutex comes second: locking a scene while holding items_mutex
// would reverse that order and could deadlock.
bool visible_on_vertical(Engine &e, obs_sceneitem_t *item)
{
	std::lock_guard lock(e.items_mutex);
	auto found = e.items.find(item);
	return found != e.items.end() && found->second.visible;
}

// Recurses through draw_item and draw_uncropped for as long as items show scenes; any other source
// ends the descent with libobs' own rendering. Needs the graphics context.
void render_vertical(Engine &e, obs_source_t *source, int depth)
{
	if (!source || depth > kMaxDepth)
		return;
	obs_scene_t *scene = scene_of(source);
	if (!scene) {
		obs_source_video_render(source);
		return;
	}
	// Collected first: drawing a nested scene locks that scene, and the
	// enumeration keeps this one locked.
	DrawList list{&e, {}};
	// libobs enumerates from the bottom item up, so drawing the list in order lets later items
	// cover earlier ones.
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			auto *l = static_cast<DrawList *>(param);
			if (visible_on_vertical(*l->engine, item))
				l->items.emplace_back(item);
			return true;
		},
		&list);
	// The caller's blend function, such as the plain copy set by draw_cropped, must not reach the
	// items of this scene, and it has to be back once they are drawn.
	gs_blend_state_push();
	gs_reset_blend_state();
	for (const OBSSceneItem &item : list.items)
		draw_item(e, item, depth);
	gs_blend_state_pop();
}

// Returns a reference the caller must release, or null when channel 0 is empty. For a transition,
// the reference to it is traded for one to its active source, so the canvas shows that source
// without the transition's effect.
obs_source_t *program_source()
{
	obs_source_t *output = obs_get_output_source(0);
	if (output && obs_source_get_type(output) == OBS_SOURCE_TYPE_TRANSITION) {
		obs_source_t *active = obs_transition_get_active_source(output);
		obs_source_release(output);
		return active;
	}
	return output;
}

namespace {

// The canvas belongs to the engine that made it, on whichever thread it draws.
uint32_t canvas_width(void *data)
{
	return static_cast<Engine *>(data)->base_cx.load();
}

uint32_t canvas_height(void *data)
{
	return static_cast<Engine *>(data)->base_cy.load();
}

void canvas_render(void *data, gs_effect_t *)
{
	Engine &e = *static_cast<Engine *>(data);
	OBSSourceAutoRelease program = program_source();
	render_vertical(e, program, 0);
	// Overlays above the program (a live's watermark and outro) are scenes on
	// the main view's higher channels: their vertical items show here, in
	// libobs' channel order.
	for (uint32_t channel = 1; channel < MAX_CHANNELS; ++channel) {
		// Empty channels give null and are passed over, as are sources that are not scenes, for
		// instance audio devices.
		OBSSourceAutoRelease overlay = obs_get_output_source(channel);
		if (overlay && obs_scene_from_source(overlay))
			render_vertical(e, overlay, 0);
	}
}

} // namespace

void register_canvas_source(void *engine_type_data, void (*on_shutdown)(void *))
{
	obs_source_info info = {};
	info.type_data = engine_type_data;
	info.free_type_data = on_shutdown;
	info.id = kCanvasSourceId;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_CAP_DISABLED;
	info.get_name = [](void *) { return "Vertical canvas"; };
	// Each instance gets the one engine as its data, so destroy has nothing to free.
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return &engine(); };
	info.destroy = [](void *) {};
	info.get_width = canvas_width;
	info.get_height = canvas_height;
	info.video_render = canvas_render;
	obs_register_source(&info);
}

} // namespace vto::vertical

void vto_source_video_render_vertical(obs_source_t *source)
{
	if (vto::vertical::Engine *e = vto::vertical::running_engine())
		vto::vertical::render_vertical(*e, source, 0);
}

void vto_source_video_render_landscape(obs_source_t *source)
{
	obs_source_video_render(source);
}

void vto_render_vertical_main_texture()
{
	vto::vertical::Engine *e = vto::vertical::running_engine();
	if (!e)
		return;
	// Held through the whole render, so code that takes the same mutex to change the view waits
	// until the frame is done.
	std::lock_guard lock(e->view_mutex);
	if (e->view)
		obs_view_render(e->view);
}

void vto_render_vertical_main_texture_src_color_only()
{
	vto::vertical::Engine *e = vto::vertical::running_engine();
	if (!e)
		return;
	std::lock_guard lock(e->view_mutex);
	if (!e->view)
		return;
	gs_blend_state_push();
	gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
	obs_view_render(e->view);
	gs_blend_state_pop();
}

uint32_t vto_source_get_vertical_width(obs_source_t *source)
{
	if (!source)
		return 0;
	// obs_scene_from_source does not accept groups, so a group reports its own width like any
	// plain source.
	if (obs_scene_from_source(source))
		return vto::vertical::engine().base_cx.load();
	return obs_source_get_width(source);
}

uint32_t vto_source_get_vertical_height(obs_source_t *source)
{
	if (!source)
		return 0;
	if (obs_scene_from_source(source))
		return vto::vertical::engine().base_cy.load();
	return obs_source_get_height(source);
}
