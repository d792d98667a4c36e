// The editing overlay: frames, handles, crop edges and the selection
// rectangle, drawn on the graphics thread.

#include "window-basic-preview-walk.hpp"
#include "window-basic-preview.hpp"

#include "obs-app.hpp"
#include "platform-helpers.hpp"
#include "window-basic-main.hpp"

#include <graphics/matrix4.h>
#include <graphics/vec4.h>
#include <libobs-vto/vertical-canvas.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

using namespace preview_walk;

namespace {

// Packs red into the lowest byte and alpha into the highest, the order vec4_from_rgba unpacks in
// set_colour.
uint32_t abgr_of(const QColor &c)
{
	return (uint32_t(c.alpha()) << 24) | (uint32_t(c.blue()) << 16) | (uint32_t(c.green()) << 8) |
	       uint32_t(c.red());
}

void set_colour(gs_eparam_t *param, uint32_t abgr)
{
	vec4 c;
	vec4_from_rgba(&c, abgr);
	gs_effect_set_vec4(param, &c);
}

void set_colour(gs_eparam_t *param, float r, float g, float b, float a)
{
	vec4 c;
	vec4_set(&c, r, g, b, a);
	gs_effect_set_vec4(param, &c);
}

// Groups and scene references draw their items under their own transform.
void with_draw_transform(obs_sceneitem_t *item, const std::function<void()> &draw)
{
	matrix4 transform;
	obs_sceneitem_get_draw_transform(item, &transform);
	// The push and pop enclose the whole callback, so nested walks multiply their transforms and
	// the caller gets its own matrix back.
	gs_matrix_push();
	gs_matrix_mul(&transform);
	draw();
	gs_matrix_pop();
}

// A vertical item standing for a horizontal scene is drawn as that scene's
// items; answers whether the item was one.
bool walked_reference(obs_sceneitem_t *item, bool standsForScene, const std::function<void(obs_scene_t *)> &walk)
{
	if (!standsForScene)
		return false;
	// Without a scene behind the source nothing is drawn, yet the answer is still true, so the
	// caller does not frame the reference itself.
	if (obs_scene_t *ref = obs_scene_from_source(obs_sceneitem_get_source(item)))
		with_draw_transform(item, [&] { walk(ref); });
	return true;
}

// A box whose transform cannot be undone (a zero scale) is not drawn.
bool box_visible(const matrix4 &box)
{
	matrix4 inverse;
	matrix4_inv(&inverse, &box);
	// A box transform maps the unit square onto the item, so its four corners stand for the whole
	// box.
	const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
	for (const auto &corner : corners) {
		vec3 p, back;
		vec3_set(&p, corner[0], corner[1], 0.0f);
		vec3_transform(&back, &p, &box);
		vec3_transform(&back, &back, &inverse);
		if (std::fabs(back.x - p.x) > 0.01f || std::fabs(back.y - p.y) > 0.01f)
			return false;
	}
	return true;
}

// Gives the direction into the box for a line lying along an axis: a top side (both y 0) yields 1,
// a bottom side (both y 1) yields -1. The axis along which the line runs yields 0, so it gets no
// thickness that way.
float side_of(float a, float b, float at)
{
	return a == b ? (at < 0.5f ? 1.0f : -1.0f) : 0.0f;
}

// Draws in box units, where 1 is the whole side, so the pixel thickness is divided by the side's
// pixel length. A 2 pixel line on a 200 pixel side is 0.01 wide, half of it on each side of the
// line. A slanted line would get no width, as side_of then yields 0 for both axes.
void draw_line(float x1, float y1, float x2, float y2, float thickness, const vec2 &scale)
{
	const float ySide = side_of(y1, y2, y1);
	const float xSide = side_of(x1, x2, x1);
	const float dx = thickness / scale.x * xSide * 0.5f;
	const float dy = thickness / scale.y * ySide * 0.5f;
	gs_render_start(true);
	gs_vertex2f(x1 - dx, y1 + dy);
	gs_vertex2f(x1 + dx, y1 - dy);
	gs_vertex2f(x2 + dx, y2 + dy);
	gs_vertex2f(x2 - dx, y2 - dy);
	gs_vertex2f(x1 - dx, y1 + dy);
	// The saved buffer belongs to this function and is destroyed after the draw; without that each
	// line of each frame would leak one.
	gs_vertbuffer_t *line = gs_render_save();
	gs_load_vertexbuffer(line);
	gs_draw(GS_TRISTRIP, 0, 0);
	gs_vertexbuffer_destroy(line);
}

void draw_rect(float thickness, const vec2 &scale)
{
	const float a = thickness / scale.x;
	const float b = thickness / scale.y;
	gs_render_start(true);
	// One strip runs down the left side, along the bottom, up the right side and back along the
	// top. The points stay within 0..1, so the frame's thickness lies inside the box.
	const float points[][2] = {{0, 0},     {a, 0}, {0, 1},     {a, 1}, {0, 1 - b}, {1, 1}, {1, 1 - b},
				   {1 - a, 1}, {1, 0}, {1 - a, 0}, {1, b}, {0, 0},     {0, b}};
	for (const auto &p : points)
		gs_vertex2f(p[0], p[1]);
	gs_vertbuffer_t *rect = gs_render_save();
	gs_load_vertexbuffer(rect);
	gs_draw(GS_TRISTRIP, 0, 0);
	gs_vertexbuffer_destroy(rect);
}

void draw_striped_line(float x1, float y1, float x2, float y2, float thickness, const vec2 &scale)
{
	const float ySide = side_of(y1, y2, y1);
	const float xSide = side_of(x1, x2, x1);
	const float length = std::hypot((x2 - x1) * scale.x, (y2 - y1) * scale.y);
	// A line without length has no dashes and would be a divisor of zero below.
	if (length <= 0.0f)
		return;
	// A dash of 7.5 pixels starts every 15 pixels. A length of 35 gives three: 0 to 7.5, 15 to
	// 22.5, and 30 to 35, the last cut short by the clamp to 1. Unlike draw_line, the whole
	// thickness goes to the inner side.
	const int dashes = int(std::ceil(length / 15.0f));
	const float ox = thickness / scale.x * xSide;
	const float oy = thickness / scale.y * ySide;
	gs_render_start(true);
	for (int i = 0; i < dashes; ++i) {
		const float from = std::min(15.0f * float(i) / length, 1.0f);
		const float to = std::min((15.0f * float(i) + 7.5f) / length, 1.0f);
		const float ax = x1 + (x2 - x1) * from, ay = y1 + (y2 - y1) * from;
		const float bx = x1 + (x2 - x1) * to, by = y1 + (y2 - y1) * to;
		gs_vertex2f(ax, ay);
		gs_vertex2f(ax + ox, ay + oy);
		gs_vertex2f(bx, by);
		gs_vertex2f(bx, by);
		gs_vertex2f(ax + ox, ay + oy);
		gs_vertex2f(bx + ox, by + oy);
	}
	gs_vertbuffer_t *stripes = gs_render_save();
	gs_load_vertexbuffer(stripes);
	gs_draw(GS_TRIS, 0, 0);
	gs_vertexbuffer_destroy(stripes);
}

// Takes a point through the current matrix. The handles need this before they reset the matrix to
// identity, since they keep their pixel size however the item is scaled.
vec3 on_screen(float x, float y)
{
	matrix4 m;
	gs_matrix_get(&m);
	vec3 p;
	vec3_set(&p, x, y, 0.0f);
	vec3_transform(&p, &p, &m);
	return p;
}

// The unit square must be loaded.
void draw_square_at(float x, float y, float r)
{
	const vec3 p = on_screen(x, y);
	const float k = 7.0f * r;
	// Centres the square on its point, moved half a pixel towards the inside of a near side or the
	// other way elsewhere. With r 1 the square is 7 wide and starts at -3 for coordinate 0 and at
	// -4 for 0.5 and 1.
	auto shift = [k](float at) { return -(k + (at == 0.0f ? -1.0f : 1.0f)) / 2.0f; };
	gs_matrix_push();
	gs_matrix_identity();
	gs_matrix_translate(&p);
	gs_matrix_translate3f(shift(x), shift(y), 0.0f);
	gs_matrix_scale3f(k, k, 1.0f);
	gs_draw(GS_TRISTRIP, 0, 0);
	gs_matrix_pop();
}

void draw_rotation_handle(gs_vertbuffer_t *disc, float rotation, float r, bool flipped)
{
	// A vertically mirrored item shows its box's bottom side on top, so the handle is anchored
	// there.
	const vec3 p = on_screen(0.5f, flipped ? 1.0f : 0.0f);
	gs_render_start(true);
	gs_vertex2f(0.4575f, 0.5f);
	gs_vertex2f(0.4575f, -2.0f);
	gs_vertex2f(0.5425f, -2.0f);
	gs_vertex2f(0.5425f, 0.5f);
	gs_vertex2f(0.4575f, 0.5f);
	gs_vertbuffer_t *stalk = gs_render_save();
	gs_matrix_push();
	gs_matrix_identity();
	gs_matrix_translate(&p);
	// The steps act on the vertices in reverse: scale to 12r, shift by -6r to centre the unit
	// square on the origin, rotate, then move to the anchor. The stalk thus reaches 2.5 x 12 = 30
	// pixels from the anchor for r 1, and the later shift puts the disc's centre 2.6667 x 12 = 32
	// pixels away.
	gs_matrix_rotaa4f(0.0f, 0.0f, 1.0f, rotation * 0.017453292f);
	gs_matrix_translate3f(-6.0f * r, -6.0f * r, 0.0f);
	gs_matrix_scale3f(12.0f * r, 12.0f * r, 1.0f);
	gs_load_vertexbuffer(stalk);
	gs_draw(GS_TRISTRIP, 0, 0);
	gs_matrix_translate3f(0.0f, -2.6666667f, 0.0f);
	gs_load_vertexbuffer(disc);
	gs_draw(GS_TRIS, 0, 0);
	gs_matrix_pop();
	gs_vertexbuffer_destroy(stalk);
}

} // namespace

// Copies the three colours in packed form for the drawing code. When the application or its
// settings are not there, the former values stay.
void OBSBasicPreview::UpdateOverlayColors()
{
	// The colours live in the application's global settings.
	if (!main || !App() || !App()->GlobalConfig())
		return;
	selectionColor = abgr_of(main->GetSelectionColor());
	cropColor = abgr_of(main->GetSelectGreenColor());
	hoverColor = abgr_of(main->GetSelectBlueColor());
}

void OBSBasicPreview::ReleaseOverlayBuffers()
{
	if (!rectFill && !circleFill && !overflow)
		return;
	// Once libobs is shut down there is no graphics context to enter, so the pointers are left
	// alone.
	if (!obs_initialized())
		return;
	obs_enter_graphics();
	gs_vertexbuffer_destroy(rectFill);
	gs_vertexbuffer_destroy(circleFill);
	gs_texture_destroy(overflow);
	obs_leave_graphics();
	// Cleared pointers make the next draw build the square and the disc again instead of loading
	// destroyed buffers.
	rectFill = circleFill = nullptr;
	overflow = nullptr;
}

// Draws the frame of a hovered or selected item, and for a selected one also the eight square
// handles and the rotation handle. It expects the Solid technique's pass to be open and the matrix
// to be that of the item's parent; every way out after the push pops it again.
void OBSBasicPreview::DrawEditedItem(obs_sceneitem_t *item, const std::vector<OBSSceneItem> &hovered,
				     gs_eparam_t *colour)
{
	const bool isHovered = std::find(hovered.begin(), hovered.end(), OBSSceneItem(item)) != hovered.end();
	const bool selected = obs_sceneitem_selected(item);
	if (!isHovered && !selected)
		return;
	matrix4 box;
	obs_sceneitem_get_box_transform(item, &box);
	matrix4 current;
	gs_matrix_get(&current);
	matrix4 onScreen;
	matrix4_mul(&onScreen, &box, &current);
	if (!box_visible(box))
		return;

	// The box's size times the lengths of the current matrix's axes gives its size on screen,
	// which the draw functions need to turn pixels into box units. A 400 wide box under a scale of
	// 0.5 counts as 200.
	vec2 boxScale;
	obs_sceneitem_get_box_scale(item, &boxScale);
	boxScale.x *= std::hypot(current.x.x, current.x.y, current.x.z);
	boxScale.y *= std::hypot(current.y.x, current.y.y, current.y.z);
	obs_transform_info info;
	obs_sceneitem_get_info(item, &info);
	const float t = main ? main->GetDevicePixelRatio() : 1.0f;
	const uint32_t selection = selectionColor;

	gs_matrix_push();
	gs_matrix_mul(&box);
	set_colour(colour, selection);
	obs_sceneitem_crop crop;
	obs_sceneitem_get_crop(item, &crop);
	const bool cropped = crop.left > 0 || crop.top > 0 || crop.right > 0 || crop.bottom > 0;
	// Crop edges are shown only for items without bounds; a cropped item with bounds gets the
	// plain frame.
	if (info.bounds_type != OBS_BOUNDS_NONE || !cropped) {
		if (isHovered && !selected) {
			set_colour(colour, hoverColor);
			draw_rect(t, boxScale);
			set_colour(colour, selection);
			gs_matrix_pop();
			return;
		}
		draw_rect(t, boxScale);
	} else {
		struct Side {
			float x1, y1, x2, y2;
			int cut;
		};
		// The sides in box coordinates, each with the crop that cuts there. A selected item with a
		// left crop of 30 and no other gets a striped left side and three solid ones.
		const Side sides[4] = {{0, 0, 0, 1, crop.left},
				       {0, 0, 1, 0, crop.top},
				       {1, 0, 1, 1, crop.right},
				       {0, 1, 1, 1, crop.bottom}};
		for (const Side &side : sides) {
			// Hovering alone outranks the crop, so an unselected item shows all four sides solid
			// in the hover colour.
			if (isHovered && !selected) {
				set_colour(colour, hoverColor);
				draw_line(side.x1, side.y1, side.x2, side.y2, t, boxScale);
			} else if (side.cut > 0) {
				set_colour(colour, cropColor);
				draw_striped_line(side.x1, side.y1, side.x2, side.y2, t, boxScale);
			} else {
				draw_line(side.x1, side.y1, side.x2, side.y2, t, boxScale);
			}
			set_colour(colour, selection);
		}
		if (!selected) {
			gs_matrix_pop();
			return;
		}
	}

	// Loaded once for all the handles, because draw_square_at only moves the matrix and draws what
	// is loaded.
	gs_load_vertexbuffer(rectFill);
	for (const auto &[x, y] : {std::pair{0.0f, 0.0f},
				   {0.0f, 1.0f},
				   {1.0f, 0.0f},
				   {1.0f, 1.0f},
				   {0.5f, 0.0f},
				   {0.0f, 0.5f},
				   {0.5f, 1.0f},
				   {1.0f, 0.5f}})
		draw_square_at(x, y, t);
	// The disc is built at the first selected item and kept for later frames. Its 40 triangles
	// cover 9 degrees each and share the rim point (0.5, 1), which fills the circle as well as its
	// centre would.
	if (!circleFill) {
		gs_render_start(true);
		float angle = 180.0f;
		for (int i = 0; i < 40; ++i) {
			const float a = angle * 0.017453292f;
			gs_vertex2f(std::sin(a) / 2.0f + 0.5f, std::cos(a) / 2.0f + 0.5f);
			angle += 9.0f;
			const float b = angle * 0.017453292f;
			gs_vertex2f(std::sin(b) / 2.0f + 0.5f, std::cos(b) / 2.0f + 0.5f);
			gs_vertex2f(0.5f, 1.0f);
		}
		circleFill = gs_render_save();
	}
	const bool flipped = info.scale.y < 0.0f && info.bounds_type == OBS_BOUNDS_NONE;
	// The handle is drawn without the parent's matrix, so the group's rotation has to be added by
	// hand.
	draw_rotation_handle(circleFill, info.rot + groupRot, t, flipped);
	gs_matrix_pop();
}

// Locking the preview gives no scene here, which turns off both DrawSceneEditing and
// DrawSpacingHelpers, as they begin with this call.
OBSSceneAutoRelease OBSBasicPreview::EditedScene() const
{
	if (!main || locked)
		return nullptr;
	return main->GetCurrentScene();
}

// Opens the Solid pass, walks the scene's items and draws their frames, then the selection
// rectangle on top. DrawEditedItem and the rectangle rely on rectFill, so it is built before the
// walk.
void OBSBasicPreview::DrawSceneEditing()
{
	OBSSceneAutoRelease scene = EditedScene();
	if (!scene)
		return;
	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	gs_technique_t *tech = gs_effect_get_technique(solid, "Solid");
	gs_eparam_t *colour = gs_effect_get_param_by_name(solid, "color");
	if (!rectFill) {
		gs_render_start(true);
		gs_vertex2f(0.0f, 0.0f);
		gs_vertex2f(1.0f, 0.0f);
		gs_vertex2f(0.0f, 1.0f);
		gs_vertex2f(1.0f, 1.0f);
		rectFill = gs_render_save();
	}
	const std::vector<OBSSceneItem> hovered = HoveredItems();

	gs_technique_begin(tech);
	gs_technique_begin_pass(tech, 0);
	// The marks the main thread read; an item without one is left out of
	// this frame and asked for.
	const std::shared_ptr<const DrawMarks> marks = std::atomic_load(&drawMarks);
	const bool dualOutput = vto_is_dual_output_on();
	uint64_t selected = 0;
	// A std::function, so that the lambda can call itself for groups and referenced scenes.
	std::function<void(obs_scene_t *)> walk = [&](obs_scene_t *s) {
		for (const OBSSceneItem &item : items_of(s)) {
			const DrawMark *mark = DrawableMark(*marks, item);
			if (!mark)
				continue;
			if (obs_sceneitem_is_group(item)) {
				// DrawEditedItem reads groupRot for the children's rotation handles. It goes back
				// to zero before the group's own frame is drawn, whose rotation is already in its
				// own info.
				groupRot = obs_sceneitem_get_rot(item);
				with_draw_transform(item, [&] { walk(obs_sceneitem_group_get_scene(item)); });
				groupRot = 0.0f;
			}
			if (walked_reference(item, dualOutput && mark->vertical && mark->referencesScene, walk))
				continue;
			if (obs_sceneitem_selected(item))
				++selected;
			DrawEditedItem(item, hovered, colour);
		}
	};
	walk(scene);

	if (selectionBox) {
		const float s = Scale();
		const float r = main->GetDevicePixelRatio();
		// Both corners are scaled and rounded to whole pixels, as the matrix is reset to identity
		// below.
		float x1 = std::round(startPos.x * s), y1 = std::round(startPos.y * s);
		float x2 = std::round(mousePos.x * s), y2 = std::round(mousePos.y * s);
		gs_matrix_push();
		gs_matrix_identity();
		gs_matrix_translate3f(x1, y1, 0.0f);
		// Dragging up or left gives negative factors, which mirror the unit square. From (50, 50)
		// to (20, 30) the factors are -30 and -20, while draw_rect gets the absolute size 30 x 20
		// for its thickness.
		gs_matrix_scale3f(x2 - x1, y2 - y1, 1.0f);
		set_colour(colour, 0.7f, 0.7f, 0.7f, 0.5f);
		gs_load_vertexbuffer(rectFill);
		gs_draw(GS_TRISTRIP, 0, 0);
		set_colour(colour, 1.0f, 1.0f, 1.0f, 1.0f);
		vec2 size;
		vec2_set(&size, std::fabs(x2 - x1), std::fabs(y2 - y1));
		// A drag along one axis only has a side of zero, by which draw_rect would divide.
		if (size.x > 0.0f && size.y > 0.0f)
			draw_rect(r, size);
		gs_matrix_pop();
	}
	gs_load_vertexbuffer(nullptr);
	gs_technique_end_pass(tech);
	gs_technique_end(tech);
	// The hover entries this frame held (and so kept alive) while drawing.
	hoverBoxesDrawn += hovered.size();
	selectionBoxesDrawn += selected;
}

// Lays the repeating overflow image over the boxes of the items the settings let through. It walks
// groups and referenced scenes like DrawSceneEditing, but checks the lock itself and opens its own
// effect.
void OBSBasicPreview::DrawOverflow()
{
	if (!main || locked || overflowHidden)
		return;
	if (!overflowLoaded) {
		// Set before the attempt, so a missing image is looked for once and not in every frame.
		overflowLoaded = true;
		std::string path;
		if (get_data_file_path("images/overflow.png", path))
			overflow = gs_texture_create_from_file(path.c_str());
	}
	OBSSceneAutoRelease scene = main->GetCurrentScene();
	if (!scene || !overflow)
		return;
	gs_effect_t *repeat = obs_get_base_effect(OBS_EFFECT_REPEAT);
	gs_eparam_t *image = gs_effect_get_param_by_name(repeat, "image");
	gs_eparam_t *scale = gs_effect_get_param_by_name(repeat, "scale");
	const std::shared_ptr<const DrawMarks> marks = std::atomic_load(&drawMarks);
	const bool dualOutput = vto_is_dual_output_on();
	std::function<void(obs_scene_t *)> walk = [&](obs_scene_t *s) {
		for (const OBSSceneItem &item : items_of(s)) {
			const DrawMark *mark = DrawableMark(*marks, item);
			if (!mark)
				continue;
			// Hidden items are passed over unless the setting asks for them; for a hidden group
			// this leaves out its children too.
			if (!overflowSelectionHidden && !obs_sceneitem_visible(item))
				continue;
			if (obs_sceneitem_is_group(item))
				with_draw_transform(item, [&] { walk(obs_sceneitem_group_get_scene(item)); });
			if (walked_reference(item, dualOutput && mark->vertical && mark->referencesScene, walk))
				continue;
			if (!overflowAlwaysVisible && !obs_sceneitem_selected(item))
				continue;
			matrix4 box;
			obs_sceneitem_get_box_transform(item, &box);
			if (!box_visible(box))
				continue;
			// The hatch repeats every 96 canvas units.
			vec2 repeatEvery;
			// The length of the box's axes is the item's size, so a 480 wide item gets 480 / 96 =
			// 5 repeats however it is rotated.
			vec2_set(&repeatEvery, std::hypot(box.x.x, box.x.y, box.x.z) / 96.0f,
				 std::hypot(box.y.x, box.y.y, box.y.z) / 96.0f);
			gs_effect_set_texture(image, overflow);
			gs_effect_set_vec2(scale, &repeatEvery);
			gs_matrix_push();
			gs_matrix_mul(&box);
			// The sprite is 1 by 1, and the box transform stretches it over the item.
			while (gs_effect_loop(repeat, "Draw"))
				gs_draw_sprite(overflow, 0, 1, 1);
			gs_matrix_pop();
		}
	};
	walk(scene);
	gs_load_vertexbuffer(nullptr);
}

// Reads the text back from the label's settings. An index outside 0..3 or a label not yet made
// gives an empty string.
QString OBSBasicPreview::SpacingLabelText(int index) const
{
	if (index < 0 || index >= 4 || !spacerLabel[index])
		return {};
	OBSDataAutoRelease settings = obs_source_get_settings(spacerLabel[index]);
	return QString::fromUtf8(obs_data_get_string(settings, "text"));
}

// Draws one distance line and its label. Start and end are fractions of the canvas, viewport is
// the canvas in preview pixels, and cx and cy are its real size. Indexes 0 and 1 are the vertical
// lines above and below the item, 2 and 3 the horizontal ones left and right of it.
void OBSBasicPreview::RenderSpacingHelper(int index, vec3 start, vec3 end, const vec3 &viewport, float r, uint32_t cx,
					  uint32_t cy, gs_eparam_t *colour)
{
	const bool horizontal = index == 2 || index == 3;
	// An item reaching past that edge has no helper there.
	if (horizontal ? end.x < start.x : end.y < start.y)
		return;
	// Measured on the canvas, not the screen: a quarter of a 1920 wide canvas reads 480px at any
	// zoom.
	const float length =
		horizontal ? std::fabs(end.x - start.x) * float(cx) : std::fabs(end.y - start.y) * float(cy);
	if (length <= 0.0f)
		return;

	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	gs_technique_t *tech = gs_effect_get_technique(solid, "Solid");
	set_colour(colour, selectionColor);
	gs_technique_begin(tech);
	gs_technique_begin_pass(tech, 0);
	gs_matrix_push();
	gs_matrix_scale3f(viewport.x, viewport.y, 1.0f);
	vec2 scale;
	vec2_set(&scale, viewport.x, viewport.y);
	draw_line(start.x, start.y, end.x, end.y, r, scale);
	gs_matrix_pop();
	gs_load_vertexbuffer(nullptr);
	// The pass ends before the label is rendered, because that source draws with an effect of its
	// own.
	gs_technique_end_pass(tech);
	gs_technique_end(tech);

	obs_source_t *label = spacerLabel[index];
	const int px = int(length);
	// The text source is updated only when the whole pixel count changes, which spares rebuilding
	// the text in every frame.
	if (px != spacerPx[index]) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "text", (std::to_string(px) + "px").c_str());
		obs_source_update(label, settings);
		spacerPx[index] = px;
		++spacerUpdates;
	}
	const float labelCx = float(obs_source_get_width(label)) / viewport.x;
	const float labelCy = float(obs_source_get_height(label)) / viewport.y;
	const float marginX = 10.0f * r / viewport.x, marginY = 10.0f * r / viewport.y;
	vec3 at;
	if (horizontal) {
		// Centred on the line and above it. For r 1 a label 16 pixels high starts 10 + 8 + 2 = 20
		// pixels above the line and ends 4 above it.
		at.x = end.x - (end.x - start.x) / 2.0f - labelCx / 2.0f;
		at.y = end.y - marginY - labelCy / 2.0f - 2.0f / viewport.y;
	} else {
		at.y = end.y - (end.y - start.y) / 2.0f - labelCy / 2.0f;
		at.x = end.x + marginX;
	}
	at.z = 0.0f;
	gs_matrix_push();
	gs_matrix_identity();
	gs_matrix_translate3f(at.x * viewport.x, at.y * viewport.y, 0.0f);
	obs_source_video_render(label);
	gs_matrix_pop();
}

// Shows how far the single selected item lies from the four canvas edges. It finds the middle of
// each side of the item, sorts them by the direction they face after mirroring and rotation, turns
// them into canvas fractions and hands each pair of ends to RenderSpacingHelper.
void OBSBasicPreview::DrawSpacingHelpers()
{
	OBSSceneAutoRelease scene = EditedScene();
	if (!scene)
		return;
	// The selected items of this canvas, from the marks the main thread read.
	const std::shared_ptr<const DrawMarks> marks = std::atomic_load(&drawMarks);
	std::vector<OBSSceneItem> selected;
	std::function<void(obs_scene_t *)> walk = [&](obs_scene_t *s) {
		for (const OBSSceneItem &item : items_of(s)) {
			const auto found = marks->find(item.Get());
			if (found == marks->end() || found->second.vertical != isVerticalPreview)
				continue;
			if (obs_sceneitem_is_group(item))
				walk(obs_sceneitem_group_get_scene(item));
			if (obs_sceneitem_selected(item))
				selected.push_back(item);
		}
	};
	walk(scene);
	// With several items selected, such as a group together with its child, there is no single box
	// to measure from.
	if (selected.size() != 1 || obs_sceneitem_locked(selected.front()))
		return;
	obs_sceneitem_t *item = selected.front();
	obs_transform_info info;
	obs_sceneitem_get_info(item, &info);
	obs_sceneitem_crop crop;
	obs_sceneitem_get_crop(item, &crop);
	obs_source_t *source = obs_sceneitem_get_source(item);
	vec2 size;
	if (info.bounds_type != OBS_BOUNDS_NONE)
		size = info.bounds;
	else
		vec2_set(&size, float(int(obs_source_get_width(source)) - crop.left - crop.right) * info.scale.x,
			 float(int(obs_source_get_height(source)) - crop.top - crop.bottom) * info.scale.y);
	// An item without an area, for example one whose source has no size yet, has no sides to
	// measure from.
	if (size.x == 0.0f || size.y == 0.0f)
		return;
	obs_sceneitem_t *group = obs_sceneitem_get_group(scene, item);
	if (group && obs_sceneitem_locked(group))
		return;

	matrix4 box;
	obs_sceneitem_get_box_transform(item, &box);
	obs_video_info ovi = {};
	if (!(isVerticalPreview ? vto_get_vertical_video_info(&ovi) : obs_get_video_info(&ovi)))
		return;
	const float cx = float(ovi.base_width), cy = float(ovi.base_height);
	auto anchor = [](float x, float y) {
		vec3 v;
		vec3_set(&v, x, y, 0.0f);
		return v;
	};
	vec3 left = anchor(0.0f, 0.5f), right = anchor(1.0f, 0.5f), top = anchor(0.5f, 0.0f),
	     bottom = anchor(0.5f, 1.0f);
	float rot = info.rot;
	// The child's box is relative to its group, so the group's scale, rotation and position are
	// applied in that order to reach canvas coordinates.
	if (group) {
		obs_transform_info groupInfo;
		obs_sceneitem_get_info(group, &groupInfo);
		rot += groupInfo.rot;
		matrix4_scale3f(&box, &box, groupInfo.scale.x, groupInfo.scale.y, 1.0f);
		matrix4_rotate_aa4f(&box, &box, 0.0f, 0.0f, 1.0f, RAD(groupInfo.rot));
		matrix4_translate3f(&box, &box, groupInfo.pos.x, groupInfo.pos.y, 0.0f);
	}
	if (info.scale.x < 0.0f && info.bounds_type == OBS_BOUNDS_NONE)
		std::swap(left, right);
	if (info.scale.y < 0.0f && info.bounds_type == OBS_BOUNDS_NONE)
		std::swap(top, bottom);
	// The sides a turned item shows on each side of the canvas.
	if (rot >= 45.0f) {
		// Each threshold passed moves the sides on by a quarter turn. At 200 degrees 45 and 135
		// are passed but 225 is not, so two steps make the item's bottom its top; at 90 degrees
		// one step puts its left side on top.
		for (float i = 45.0f; i <= 315.0f && rot >= i; i += 90.0f) {
			const vec3 t = top, r = right, b = bottom, l = left;
			top = l;
			right = t;
			bottom = r;
			left = b;
		}
	} else if (rot <= -45.0f) {
		for (float i = -45.0f; i >= -315.0f && rot <= i; i -= 90.0f) {
			const vec3 t = top, r = right, b = bottom, l = left;
			top = r;
			right = b;
			bottom = l;
			left = t;
		}
	}
	for (vec3 *v : {&left, &right, &top, &bottom})
		vec3_transform(v, v, &box);
	// From here on these two hold distances to the far edges: a right side at 1700 on a 1920 wide
	// canvas becomes 220.
	bottom.y = cy - bottom.y;
	right.x = cx - right.x;

	const float s = Scale();
	vec3 viewport;
	vec3_set(&viewport, cx * s, cy * s, 1.0f);
	for (vec3 *v : {&left, &right, &top, &bottom}) {
		// The scale cancels out and leaves a fraction of the canvas: 480 on a 1920 wide canvas at
		// scale 0.5 is 480 / 960 x 0.5 = 0.25.
		v->x = v->x / viewport.x * s;
		v->y = v->y / viewport.y * s;
	}
	const float r = main->GetDevicePixelRatio();
	for (int i = 0; i < 4; ++i) {
		if (spacerLabel[i])
			continue;
		OBSDataAutoRelease settings = obs_data_create();
		OBSDataAutoRelease font = obs_data_create();
		obs_data_set_string(font, "face", "DejaVu Sans");
		obs_data_set_int(font, "flags", 1);
		obs_data_set_int(font, "size", int(16.0f * r));
		obs_data_set_obj(settings, "font", font);
		obs_data_set_bool(settings, "outline", false);
		const std::string name = "Preview spacing label " + std::to_string(i);
		OBSSourceAutoRelease made = obs_source_create_private("text_ft2_source_v2", name.c_str(), settings);
		spacerLabel[i] = made.Get();
		// A label that cannot be made ends this call before any line is drawn; the next call tries
		// again.
		if (!spacerLabel[i])
			return;
	}
	gs_eparam_t *colour = gs_effect_get_param_by_name(obs_get_base_effect(OBS_EFFECT_SOLID), "color");
	// Each pair runs in the direction of growing coordinates. A side beyond its canvas edge
	// reverses the pair, such as a top of -0.1 with start 0, and RenderSpacingHelper then draws
	// nothing.
	RenderSpacingHelper(0, anchor(top.x, 0.0f), anchor(top.x, top.y), viewport, r, ovi.base_width, ovi.base_height,
			    colour);
	RenderSpacingHelper(1, anchor(bottom.x, 1.0f - bottom.y), anchor(bottom.x, 1.0f), viewport, r, ovi.base_width,
			    ovi.base_height, colour);
	RenderSpacingHelper(2, anchor(0.0f, left.y), anchor(left.x, left.y), viewport, r, ovi.base_width,
			    ovi.base_height, colour);
	RenderSpacingHelper(3, anchor(1.0f - right.x, right.y), anchor(1.0f, right.y), viewport, r, ovi.base_width,
			    ovi.base_height, colour);
}
