/*
 * Turns mouse, pen, wheel and key input on the editing preview into selection, moves, handle
 * drags, scrolling, zoom and undo entries. A press records the start point, the grabbed handle and
 * a snapshot of the transforms; the moves that follow drag the handle, move the selection or pull
 * a selection box; the release applies the box, resets the press state and compares the snapshot
 * with the new state for undo. Hit tests walk the scene bottom first and multiply transforms on
 * the way down, so points are compared in canvas units. Hovered and saved items are shared under
 * selectMutex. Drawing reads item marks from a map that is rebuilt and swapped in whole.
 */
#include "window-basic-preview.hpp"
#include "app-access.hpp"
#include "window-basic-preview-layout.hpp"
#include "window-basic-preview-walk.hpp"

#include "draw-pen-control.hpp"
#include "locale.hpp"
#include "obs-app.hpp"
#include "scene-item-pairs.hpp"
#include "window-basic-main.hpp"

#include <graphics/matrix4.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTabletEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace preview_walk;

namespace {

// The first preview made is the editing one; a replacement takes over.
QPointer<OBSBasicPreview> &current_preview()
{
	static QPointer<OBSBasicPreview> preview;
	return preview;
}

// Only a value the user has set counts: a default registered in the config is passed over in
// favour of the fallback given here, which also serves when there is no config.
bool config_bool(const char *key, bool fallback)
{
	config_t *global = global_config();
	return global && config_has_user_value(global, "BasicWindow", key) ? config_get_bool(global, "BasicWindow", key)
									   : fallback;
}

double config_double(const char *key, double fallback)
{
	config_t *global = global_config();
	return global && config_has_user_value(global, "BasicWindow", key)
		       ? config_get_double(global, "BasicWindow", key)
		       : fallback;
}

// The point maps into the unit square of the box and back to itself.
bool point_in(const matrix4 &box, const vec2 &p, bool roundTrip)
{
	// A box that cannot be inverted, such as one with zero width, is never hit. Otherwise a
	// 200x100 box at (50, 50) maps the point (150, 100) to (0.5, 0.5), which is inside; points
	// exactly on an edge count too.
	matrix4 inverse;
	if (!matrix4_inv(&inverse, &box))
		return false;
	const vec3 pos = point3(p);
	vec3 q;
	vec3_transform(&q, &pos, &inverse);
	// A nearly flat box can still have an inverse, but one too imprecise to trust. Mapping the
	// point back and asking for it within 0.01 canvas units rejects such boxes.
	if (roundTrip) {
		vec3 back;
		vec3_transform(&back, &q, &box);
		if (std::fabs(pos.x - back.x) > 0.01f || std::fabs(pos.y - back.y) > 0.01f)
			return false;
	}
	return q.x >= 0.0f && q.x <= 1.0f && q.y >= 0.0f && q.y <= 1.0f;
}

bool ccw(const vec2 &p, const vec2 &q, const vec2 &r)
{
	return (q.x - p.x) * (r.y - p.y) > (r.x - p.x) * (q.y - p.y);
}

// Two segments cross when the ends of each lie on opposite sides of the other. For (0,0)-(2,2)
// against (0,2)-(2,0) both pairs of turns differ, so they cross. The comparison in ccw is strict,
// so three points on one line count as not turning.
bool crosses(const vec2 &a, const vec2 &b, const vec2 &c, const vec2 &d)
{
	return ccw(a, b, c) != ccw(a, b, d) && ccw(c, d, a) != ccw(c, d, b);
}

// The four corners of a box in canvas units.
void corners(const matrix4 &box, vec3 out[4])
{
	// The order is row by row, not around the outline, so the result suits a minimum and maximum
	// but not drawing a closed loop.
	const float unit[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
	for (int i = 0; i < 4; ++i) {
		vec3 p;
		vec3_set(&p, unit[i][0], unit[i][1], 0.0f);
		vec3_transform(&out[i], &p, &box);
	}
}

bool ctrl_held()
{
	return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
}

} // namespace

OBSBasicPreview::OBSBasicPreview(QWidget *parent, Qt::WindowFlags flags) : OBSQTDisplay(parent, flags)
{
	// The pointer is overwritten on each construction, so Instance() returns the preview built
	// last. When that one is destroyed the QPointer turns null; it does not fall back to an
	// earlier preview.
	current_preview() = this;
	setMouseTracking(true);
	// A pen hovering or lifted without a release still reaches tabletEvent.
	setTabletTracking(true);
	// Reference names change on items the drawing already knows.
	connect(SceneItemPairs::instance(), &SceneItemPairs::referenceNamesChanged, this,
		&OBSBasicPreview::PublishDrawMarks);
}

OBSBasicPreview::~OBSBasicPreview()
{
	ReleaseOverlayBuffers();
}

void OBSBasicPreview::SetMainWindow(OBSBasic *window)
{
	main = window;
	UpdateOverlayColors();
}

OBSBasic *OBSBasicPreview::MainWindow() const
{
	return main;
}

OBSBasicPreview *OBSBasicPreview::Instance()
{
	return current_preview().data();
}

void OBSBasicPreview::SetHoveredItems(std::vector<OBSSceneItem> items)
{
	std::vector<OBSSceneItem> old;
	{
		std::lock_guard lock(selectMutex);
		old.swap(hoveredPreviewItems);
		hoveredPreviewItems = std::move(items);
	}
	// The old references go outside the lock: a last release frees the item.
}

std::vector<OBSSceneItem> OBSBasicPreview::HoveredItems()
{
	// Returns a copy made under the lock, so the caller holds its own references and can go
	// through them while the mouse handlers replace the list.
	std::lock_guard lock(selectMutex);
	return hoveredPreviewItems;
}

// ---- zoom ----

void OBSBasicPreview::SetScalingLevel(int level)
{
	scalingLevel = preview_clamp_level(level);
	SetScalingAmount(preview_scaling_amount(scalingLevel));
}

// The scroll offset is in screen pixels and has to grow with the zoom: going from 1.0 to 2.0 turns
// an offset of (100, 50) into (200, 100). The old amount is needed for that ratio, so the new one
// is stored last; a zero old amount skips the division.
void OBSBasicPreview::SetScalingAmount(float amount)
{
	// The view stays centred on the same canvas point.
	if (scalingAmount != 0.0f)
		vec2_mulf(&scrollingOffset, &scrollingOffset, amount / scalingAmount);
	scalingAmount = amount;
}

void OBSBasicPreview::ClampScrollingOffsets()
{
	obs_video_info ovi = {};
	const bool have =
		obs_initialized() && (isVerticalPreview ? vto_get_vertical_video_info(&ovi) : obs_get_video_info(&ovi));
	if (!have)
		return;
	// The widget size is in logical pixels while the offset is in device pixels, hence the ratio.
	// Without video info the offset is left as it is.
	const double ratio = devicePixelRatioF();
	scrollingOffset.x = preview_clamp_scroll(scrollingOffset.x, ovi.base_width, scalingAmount, width() * ratio);
	scrollingOffset.y = preview_clamp_scroll(scrollingOffset.y, ovi.base_height, scalingAmount, height() * ratio);
}

void OBSBasicPreview::ResetScrollingOffset()
{
	vec2_zero(&scrollingOffset);
}

// ---- geometry ----

OBSSceneAutoRelease OBSBasicPreview::CurrentScene() const
{
	return main ? main->GetCurrentScene() : nullptr;
}

float OBSBasicPreview::Scale() const
{
	return main ? main->GetPreviewGeometry(isVerticalPreview).scale : 1.0f;
}

vec2 OBSBasicPreview::Origin() const
{
	if (!main)
		return {};
	const OBSBasic::PreviewGeometry g = main->GetPreviewGeometry(isVerticalPreview);
	return v2(float(g.x), float(g.y));
}

// The origin and the scale are in device pixels, the widget position in logical ones. With ratio
// 2, origin (100, 40) and scale 0.5, the widget point (150, 70) gives (150 - 50) * 2 / 0.5 = 400
// and (70 - 20) * 2 / 0.5 = 200. A scale of zero or less gives (0, 0) instead of dividing by it.
vec2 OBSBasicPreview::CanvasPos(QPointF widgetPos) const
{
	const float ratio = main ? main->GetDevicePixelRatio() : 1.0f;
	const float scale = Scale();
	const vec2 origin = Origin();
	if (scale <= 0.0f)
		return {};
	return v2((float(widgetPos.x()) - origin.x / ratio) * ratio / scale,
		  (float(widgetPos.y()) - origin.y / ratio) * ratio / scale);
}

vec2 OBSBasicPreview::GetMouseEventPos(QMouseEvent *event)
{
	// Mouse positions are rounded to whole widget pixels first; tabletEvent passes its fractional
	// position to CanvasPos directly.
	return CanvasPos(event->position().toPoint());
}

// ---- walks ----

OBSSceneItem OBSBasicPreview::GetItemAtPos(const vec2 &pos, bool selectBelow)
{
	// The walk runs bottom first and keeps overwriting the result, so the topmost hit wins. With
	// selectBelow, it ends at the first selected hit that has another hit beneath it and returns
	// that lower one. For A, B, C stacked upwards, a selected C gives B, B gives A, and a selected
	// A, with nothing beneath it, gives C, so repeated clicks cycle through the stack.
	OBSSceneAutoRelease scene = CurrentScene();
	if (!scene)
		return nullptr;
	OBSSceneItem found;
	bool below = selectBelow;
	// The walk is recursive, so a return leaves only the innermost level; this flag makes the
	// outer loops end as well.
	bool stop = false;
	const bool dual = vto_is_dual_output_on();
	std::function<void(obs_scene_t *, const matrix4 &)> walk = [&](obs_scene_t *s, const matrix4 &parent) {
		for (const OBSSceneItem &item : items_of(s)) {
			if (stop)
				return;
			if (obs_scene_t *ref = referenced_scene(item)) {
				// The reference item itself is never a hit. Its draw transform becomes the parent
				// of what is inside, so those boxes still come out in canvas units.
				if (vto_is_vertical_sceneitem(item) == isVerticalPreview)
					walk(ref, draw_in(item, parent));
				continue;
			}
			if (vto_is_vertical_sceneitem(item) != isVerticalPreview)
				continue;
			// With dual output on, a group is not a hit of its own and its children are tested one
			// by one. With it off, the group falls through to the test below and is hit as a
			// single item.
			if (dual && obs_sceneitem_is_group(item)) {
				const matrix4 group = draw_in(item, parent);
				for (const OBSSceneItem &child : children_of(item)) {
					if (stop)
						return;
					if (vto_is_vertical_sceneitem(child) != isVerticalPreview || !is_video(child) ||
					    obs_sceneitem_locked(child) || !point_in(box_in(child, group), pos, true))
						continue;
					if (below && obs_sceneitem_selected(child)) {
						if (found) {
							stop = true;
							return;
						}
						// The selected item is the lowest hit, so there is nothing below to
						// choose: the search goes on as a plain topmost one.
						below = false;
					}
					found = child;
				}
				continue;
			}
			if (!is_video(item) || obs_sceneitem_locked(item) || !point_in(box_in(item, parent), pos, true))
				continue;
			if (below && obs_sceneitem_selected(item)) {
				if (found) {
					stop = true;
					return;
				}
				below = false;
			}
			found = item;
		}
	};
	walk(scene, identity());
	return found;
}

bool OBSBasicPreview::SelectedAtPos(const vec2 &pos)
{
	OBSSceneAutoRelease scene = CurrentScene();
	if (!scene)
		return false;
	// Tells whether a press here would grab the current selection. Unlike GetItemAtPos it accepts
	// locked items, and it looks at a group's children as well as the group itself in both output
	// modes.
	std::function<bool(obs_scene_t *, const matrix4 &)> walk = [&](obs_scene_t *s, const matrix4 &parent) {
		for (const OBSSceneItem &item : items_of(s)) {
			if (obs_scene_t *ref = referenced_scene(item)) {
				if (vto_is_vertical_sceneitem(item) == isVerticalPreview &&
				    walk(ref, draw_in(item, parent)))
					return true;
				continue;
			}
			if (vto_is_vertical_sceneitem(item) != isVerticalPreview || !is_video(item))
				continue;
			if (obs_sceneitem_is_group(item)) {
				const matrix4 group = draw_in(item, parent);
				for (const OBSSceneItem &child : children_of(item))
					if (vto_is_vertical_sceneitem(child) == isVerticalPreview && is_video(child) &&
					    obs_sceneitem_selected(child) && point_in(box_in(child, group), pos, false))
						return true;
			}
			if (obs_sceneitem_selected(item) && point_in(box_in(item, parent), pos, false))
				return true;
		}
		return false;
	};
	return walk(scene, identity());
}

std::vector<OBSSceneItem> OBSBasicPreview::FindSelected()
{
	std::vector<OBSSceneItem> selected;
	OBSSceneAutoRelease scene = CurrentScene();
	const bool dual = vto_is_dual_output_on();
	std::function<void(obs_scene_t *)> walk = [&](obs_scene_t *s) {
		for (const OBSSceneItem &item : items_of(s)) {
			if (obs_scene_t *ref = referenced_scene(item)) {
				if (vto_is_vertical_sceneitem(item) == isVerticalPreview)
					walk(ref);
				continue;
			}
			if (vto_is_vertical_sceneitem(item) != isVerticalPreview)
				continue;
			// Matches how GetItemAtPos picks items: children with dual output on, the group as a
			// whole with it off.
			if (dual && obs_sceneitem_is_group(item)) {
				for (const OBSSceneItem &child : children_of(item))
					if (vto_is_vertical_sceneitem(child) == isVerticalPreview &&
					    obs_sceneitem_selected(child))
						selected.push_back(child);
				continue;
			}
			if (obs_sceneitem_selected(item))
				selected.push_back(item);
		}
	};
	if (scene)
		walk(scene);
	return selected;
}

void OBSBasicPreview::DoSelect(const vec2 &pos)
{
	OBSSceneAutoRelease scene = CurrentScene();
	if (!scene)
		return;
	// The hit has to be found before the loop changes any selection, because GetItemAtPos looks at
	// what is selected to cycle through stacked items. With no hit, the comparisons below are all
	// false and everything is deselected, which is how a click on empty canvas clears the
	// selection.
	OBSSceneItem hit = GetItemAtPos(pos, true);
	// Every item of both canvases, inside groups too: only the hit one stays selected.
	for (const OBSSceneItem &item : items_of(scene)) {
		if (obs_sceneitem_is_group(item))
			for (const OBSSceneItem &child : children_of(item))
				obs_sceneitem_select(child, child.Get() == hit.Get());
		obs_sceneitem_select(item, item.Get() == hit.Get());
	}
}

void OBSBasicPreview::DoCtrlSelect(const vec2 &pos)
{
	// Asks for the topmost item rather than the one below a selected one; otherwise a selected
	// item on top of another could not be toggled off. Other items keep their state.
	if (OBSSceneItem hit = GetItemAtPos(pos, false))
		obs_sceneitem_select(hit, !obs_sceneitem_selected(hit));
}

void OBSBasicPreview::ProcessClick(const vec2 &pos)
{
	if (main)
		main->ResetSourceTreeWidgets();
	if (ctrl_held())
		DoCtrlSelect(pos);
	else
		DoSelect(pos);
}

void OBSBasicPreview::BoxItems(const vec2 &start, const vec2 &pos)
{
	OBSSceneAutoRelease scene = CurrentScene();
	if (!scene)
		return;
	if (cursor().shape() != Qt::CrossCursor)
		setCursor(Qt::CrossCursor);
	// Sorting the coordinates lets the box be pulled in any direction from the start point.
	const float x1 = std::min(start.x, pos.x), x2 = std::max(start.x, pos.x);
	const float y1 = std::min(start.y, pos.y), y2 = std::max(start.y, pos.y);
	auto inside = [&](double x, double y) { return x > x1 && x < x2 && y > y1 && y < y2; };
	const vec2 boxCorners[4] = {v2(x1, y1), v2(x2, y1), v2(x2, y2), v2(x1, y2)};

	// Three tests from cheap to costly: the cursor is over the item, a corner or the centre of the
	// item is in the box, or an item edge crosses a box side. The last catches a strip from (0,
	// 100) to (1000, 110) under a box from (200, 50) to (300, 150): its corners and centre lie
	// outside, but its top edge crosses the box's left side.
	auto inBox = [&](obs_sceneitem_t *item, const matrix4 &parent) {
		const matrix4 box = box_in(item, parent);
		if (point_in(box, pos, true))
			return true;
		// The translation is the item's first corner, and the x and y rows are its width and
		// height as vectors. Adding them gives the other corners, also for a rotated item.
		const vec2 t = v2(box.t.x, box.t.y);
		const vec2 xa = v2(box.x.x, box.x.y);
		const vec2 ya = v2(box.y.x, box.y.y);
		if (inside(t.x, t.y) || inside(t.x + xa.x, t.y + xa.y) || inside(t.x + ya.x, t.y + ya.y) ||
		    inside(t.x + xa.x + ya.x, t.y + xa.y + ya.y) ||
		    inside(t.x + 0.5 * (double(xa.x) + ya.x), t.y + 0.5 * (double(xa.y) + ya.y)))
			return true;
		const vec2 tx = v2(t.x + xa.x, t.y + xa.y);
		const vec2 ty = v2(t.x + ya.x, t.y + ya.y);
		const vec2 txy = v2(t.x + xa.x + ya.x, t.y + xa.y + ya.y);
		const vec2 edges[4][2] = {{t, tx}, {t, ty}, {tx, txy}, {ty, txy}};
		// Box sides: left, top, right, bottom.
		const vec2 sides[4][2] = {{boxCorners[0], boxCorners[3]},
					  {boxCorners[0], boxCorners[1]},
					  {boxCorners[1], boxCorners[2]},
					  {boxCorners[3], boxCorners[2]}};
		for (const auto &edge : edges)
			for (const auto &side : sides)
				if (crosses(edge[0], edge[1], side[0], side[1]))
					return true;
		return false;
	};

	std::vector<OBSSceneItem> hits;
	const bool dual = vto_is_dual_output_on();
	auto eligible = [&](obs_sceneitem_t *item) {
		return vto_is_vertical_sceneitem(item) == isVerticalPreview && is_video(item) &&
		       !obs_sceneitem_locked(item) && vto_sceneitem_visible(item);
	};
	std::function<void(obs_scene_t *, const matrix4 &)> walk = [&](obs_scene_t *s, const matrix4 &parent) {
		for (const OBSSceneItem &item : items_of(s)) {
			if (obs_scene_t *ref = referenced_scene(item)) {
				if (vto_is_vertical_sceneitem(item) == isVerticalPreview)
					walk(ref, draw_in(item, parent));
				continue;
			}
			if (dual && obs_sceneitem_is_group(item) &&
			    vto_is_vertical_sceneitem(item) == isVerticalPreview) {
				const matrix4 group = draw_in(item, parent);
				for (const OBSSceneItem &child : children_of(item))
					if (eligible(child) && inBox(child, group))
						hits.push_back(child);
				continue;
			}
			if (eligible(item) && inBox(item, parent))
				hits.push_back(item);
		}
	};
	walk(scene, identity());
	// During a box drag the hover list holds the box's hits. mouseReleaseEvent reads it to decide
	// what to select, so the list has to be current after each move.
	SetHoveredItems(std::move(hits));
}

vec3 OBSBasicPreview::GetSnapOffset(const vec3 &tl, const vec3 &br)
{
	vec3 offset;
	vec3_zero(&offset);
	if (!config_bool("SnappingEnabled", true))
		return offset;
	const bool screen = config_bool("ScreenSnapping", true);
	const bool centre = config_bool("CenterSnapping", false);
	const float scale = Scale();
	// The setting is a distance on screen, so it is divided by the scale: 10 pixels at scale 0.5
	// allow a snap over 20 canvas units. A scale of zero leaves no snap distance.
	const float clampDist = scale > 0.0f ? float(config_double("SnapDistance", 10.0)) / scale : 0.0f;
	obs_video_info ovi = {};
	const bool have =
		obs_initialized() && (isVerticalPreview ? vto_get_vertical_video_info(&ovi) : obs_get_video_info(&ovi));
	const float W = have ? float(ovi.base_width) : 0.0f;
	const float H = have ? float(ovi.base_height) : 0.0f;

	offset.x = preview_snap_axis(tl.x, br.x, W, clampDist, screen, centre);
	offset.y = preview_snap_axis(tl.y, br.y, H, clampDist, screen, centre);
	return offset;
}

void OBSBasicPreview::SnapItemMovement(vec2 &offset)
{
	OBSSceneAutoRelease scene = CurrentScene();
	if (!scene)
		return;
	vec3 tl, br;
	// The bounds start inside out, so the first corner sets both ends. If nothing is selected they
	// stay infinite, which is why the any flag ends the method before they are used.
	vec3_set(&tl, M_INFINITE, M_INFINITE, 0.0f);
	vec3_set(&br, -M_INFINITE, -M_INFINITE, 0.0f);
	bool any = false;
	auto grow = [&](const vec3 &p) {
		vec3_min(&tl, &tl, &p);
		vec3_max(&br, &br, &p);
		any = true;
	};
	std::function<void(obs_scene_t *, const matrix4 &)> bounds = [&](obs_scene_t *s, const matrix4 &parent) {
		for (const OBSSceneItem &item : items_of(s)) {
			if (obs_scene_t *ref = referenced_scene(item)) {
				bounds(ref, draw_in(item, parent));
				continue;
			}
			if (obs_sceneitem_is_group(item))
				bounds(obs_sceneitem_group_get_scene(item), draw_in(item, parent));
			if (!obs_sceneitem_selected(item))
				continue;
			vec3 c[4];
			corners(box_in(item, parent), c);
			for (const vec3 &p : c)
				grow(p);
		}
	};
	bounds(scene, identity());
	if (!any)
		return;
	// Snapping is judged where the drag would put the selection, not where it is now, so the
	// bounds are shifted by the wanted offset first.
	vec3 move;
	vec3_set(&move, offset.x, offset.y, 0.0f);
	vec3_add(&tl, &tl, &move);
	vec3_add(&br, &br, &move);

	const vec3 snap = GetSnapOffset(tl, br);
	if (!config_bool("SnappingEnabled", true))
		return;
	if (!config_bool("SourceSnapping", true)) {
		offset.x += snap.x;
		offset.y += snap.y;
		return;
	}
	const float scale = Scale();
	const float clampDist = scale > 0.0f ? float(config_double("SnapDistance", 10.0)) / scale : 0.0f;
	// Starts from the canvas snap. An axis that already snapped to the canvas is left alone by the
	// rule below, and adding o at the end applies that snap just once.
	vec3 o = snap;
	for (const OBSSceneItem &item : items_of(scene)) {
		if (obs_sceneitem_selected(item))
			continue;
		vec3 c[4];
		corners(box_in(item, identity()), c);
		vec3 itl = c[0], ibr = c[0];
		for (const vec3 &p : c) {
			vec3_min(&itl, &itl, &p);
			vec3_max(&ibr, &ibr, &p);
		}
		// Edges attract only when the two boxes overlap on the other axis: an item far above the
		// selection does not pull it sideways.
		const bool overlapY = tl.y < ibr.y && br.y > itl.y;
		const bool overlapX = tl.x < ibr.x && br.x > itl.x;
		auto rule = [&](float &component, bool overlap, float target) {
			const float d = std::fabs(target);
			if (std::fabs(component) < 0.0001f && overlap && d < clampDist &&
			    (std::fabs(component) > d || component < 0.0001f))
				component = target;
		};
		// The selection's right edge goes to the item's left edge, and further down its left edge
		// to the item's right edge. With a right edge at 195, an item starting at 200 and a snap
		// distance of 10, the target is +5. Once an axis has such a value, later items do not
		// replace it.
		rule(o.x, overlapY, itl.x - br.x);
		rule(o.y, overlapX, itl.y - br.y);
		rule(o.x, overlapY, ibr.x - tl.x);
		rule(o.y, overlapX, ibr.y - tl.y);
	}
	if (std::fabs(o.x) > 0.0001f || std::fabs(o.y) > 0.0001f) {
		offset.x += o.x;
		offset.y += o.y;
	} else {
		offset.x += snap.x;
		offset.y += snap.y;
	}
}

void OBSBasicPreview::MoveItems(const vec2 &pos)
{
	OBSSceneAutoRelease scene = CurrentScene();
	if (!scene)
		return;
	vec2 offset, moveOffset;
	// The offset is measured from the press, and what was already applied, snaps included, is
	// taken off. If the cursor is 7 units along and a snap adds 3, the items move 10 and 10 is
	// remembered. At 8 units the next step is -2, which the snap can cancel again, so items stay
	// on the edge and do not drift from the cursor.
	vec2_sub(&offset, &pos, &startPos);
	vec2_sub(&moveOffset, &offset, &lastMoveOffset);
	if (!ctrl_held())
		SnapItemMovement(moveOffset);
	vec2_add(&lastMoveOffset, &lastMoveOffset, &moveOffset);

	std::function<void(obs_scene_t *, const vec2 &)> move = [&](obs_scene_t *s, const vec2 &by) {
		for (const OBSSceneItem &item : items_of(s)) {
			// A selected group moves as one and its children are not visited, since they would
			// otherwise move twice. In an unselected group the selected children are moved on
			// their own.
			if (!obs_sceneitem_selected(item) && obs_sceneitem_is_group(item)) {
				// The offset in the group's own space: its transform without translation, inverted.
				matrix4 draw;
				obs_sceneitem_get_draw_transform(item, &draw);
				// An offset is a direction, so the group's position must not enter into it. In a
				// group scaled by 2, a canvas offset of (10, 0) becomes (5, 0).
				vec4_set(&draw.t, 0.0f, 0.0f, 0.0f, 1.0f);
				matrix4 inverse;
				matrix4_inv(&inverse, &draw);
				vec3 v = point3(by), inGroup;
				vec3_transform(&inGroup, &v, &inverse);
				move(obs_sceneitem_group_get_scene(item), v2(inGroup.x, inGroup.y));
				continue;
			}
			if (obs_sceneitem_locked(item) || !obs_sceneitem_selected(item))
				continue;
			vec2 p;
			obs_sceneitem_get_pos(item, &p);
			vec2_add(&p, &p, &by);
			obs_sceneitem_set_pos(item, &p);
		}
	};
	move(scene, moveOffset);
}

// ---- mouse ----

void OBSBasicPreview::ResetPressState()
{
	// Leaves wrapper and changed alone: mouseReleaseEvent calls this before RecordTransformUndo,
	// which needs both.
	stretchItem = nullptr;
	stretchGroup = nullptr;
	stretchHandle = ItemHandle::None;
	mouseDown = false;
	mouseMoved = false;
	cropping = false;
	selectionBox = false;
}

void OBSBasicPreview::mousePressEvent(QMouseEvent *event)
{
	// Returns before mouseDown is set, so dragging the view is not taken for an edit by
	// mouseMoveEvent.
	if (scrollMode && fixedScaling && event->button() == Qt::LeftButton) {
		setCursor(Qt::ClosedHandCursor);
		scrollingFrom = v2(float(event->position().x()), float(event->position().y()));
		return;
	}
	if (event->button() == Qt::RightButton && scrollMode) {
		scrollMode = false;
		setCursor(Qt::ArrowCursor);
	}
	// Set ahead of the pen and locked branches because pen strokes in mouseMoveEvent depend on it
	// too.
	if (event->button() == Qt::LeftButton)
		mouseDown = true;
	if (IsPenMode() && event->button() == Qt::LeftButton) {
		if (OBSDrawPenControl *pens = draw_pen_control())
			pens->mousePress(GetMouseEventPos(event));
		return;
	}
	if (locked) {
		OBSQTDisplay::mousePressEvent(event);
		return;
	}
	const float ratio = main ? main->GetDevicePixelRatio() : 1.0f;
	const vec2 origin = Origin();
	const float x = float(event->position().x()) - origin.x / ratio;
	const float y = float(event->position().y()) - origin.y / ratio;
	const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
	OBSQTDisplay::mousePressEvent(event);
	if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
		return;

	{
		std::lock_guard lock(selectMutex);
		selectedItems.clear();
	}
	cropping = modifiers & Qt::AltModifier;
	if (modifiers & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier)) {
		// Kept for a selection box: its first step clears the selection, and the release restores
		// these items if a modifier is held then.
		std::vector<OBSSceneItem> selected = FindSelected();
		std::lock_guard lock(selectMutex);
		selectedItems = std::move(selected);
	}
	const float scale = Scale();
	startPos = v2(x, y);
	// The handle lookup takes startPos in logical pixels from the preview's origin, so it has to
	// run before the conversion to canvas units below. With ratio 2 and scale 0.5 the divisor is
	// 0.25, and 100 becomes 400.
	GetStretchHandleData(startPos, false);
	if (scale > 0.0f) {
		startPos.x = std::round(startPos.x / (scale / ratio));
		startPos.y = std::round(startPos.y / (scale / ratio));
	}
	// Decides what a drag does when no handle was grabbed: move the selection, or start a
	// selection box.
	mouseOverItems = SelectedAtPos(startPos);
	vec2_zero(&lastMoveOffset);
	mousePos = startPos;
	OBSSceneAutoRelease scene = CurrentScene();
	// The state before the drag, which RecordTransformUndo compares with the state after the
	// release.
	wrapper = scene ? vto_scene_save_transform_states_all(scene, true) : nullptr;
	changed = false;
}

void OBSBasicPreview::mouseMoveEvent(QMouseEvent *event)
{
	if (vto_get_app_exiting())
		return;
	UpdatePenCursor(GetMouseEventPos(event));
	if (scrollMode && event->buttons() == Qt::LeftButton) {
		const float ratio = main ? main->GetDevicePixelRatio() : float(devicePixelRatioF());
		const vec2 at = v2(float(event->position().x()), float(event->position().y()));
		// The start point moves along with the cursor, so each event adds only its own step. The
		// ratio turns logical pixels into the device pixels of the offset.
		scrollingOffset.x += (at.x - scrollingFrom.x) * ratio;
		scrollingOffset.y += (at.y - scrollingFrom.y) * ratio;
		scrollingFrom = at;
		emit DisplayResized();
		return;
	}
	if (IsPenMode()) {
		if (!mouseDown)
			return;
		if (event->buttons() != Qt::LeftButton)
			// The button was let go outside the widget.
			mouseReleaseEvent(event);
		else if (OBSDrawPenControl *pens = draw_pen_control())
			pens->mouseMove(GetMouseEventPos(event));
		return;
	}
	// Says only that the mouse moved. Whether a transform really differs is settled in
	// RecordTransformUndo.
	changed = true;
	if (locked) {
		OBSQTDisplay::mouseMoveEvent(event);
		return;
	}
	vec2 pos = GetMouseEventPos(event);
	if (!mouseDown) {
		OBSSceneItem item = GetItemAtPos(pos, true);
		std::vector<OBSSceneItem> hovered;
		if (item)
			hovered.push_back(item);
		SetHoveredItems(std::move(hovered));
		if (!mouseMoved) {
			mousePos = pos;
			const float ratio = main ? main->GetDevicePixelRatio() : 1.0f;
			const vec2 origin = Origin();
			startPos = v2(float(event->position().x()) - origin.x / ratio,
				      float(event->position().y()) - origin.y / ratio);
			// Looked up while hovering so the cursor can show the handle before a press. As in
			// mousePressEvent, startPos is in logical pixels here.
			GetStretchHandleData(startPos, true);
			uint32_t flags = static_cast<uint32_t>(stretchHandle);
			UpdateCursor(flags);
		}
		return;
	}
	// First move of a press that grabbed neither a handle nor a selected item. Selecting what lies
	// under the start point lets one press and drag move an unselected item; if nothing is there,
	// mouseOverItems stays false and a selection box begins.
	if (!mouseMoved && !mouseOverItems && stretchHandle == ItemHandle::None) {
		ProcessClick(startPos);
		mouseOverItems = SelectedAtPos(startPos);
	}
	pos.x = std::round(pos.x);
	pos.y = std::round(pos.y);
	if (stretchHandle != ItemHandle::None) {
		// A locked item's handles do not drag.
		if (obs_sceneitem_locked(stretchItem))
			return;
		selectionBox = false;
		// The item sits in a group, so the cursor is brought into the group's own space before the
		// handle code uses it.
		if (stretchGroup) {
			vec3 inGroup = point3(pos);
			vec3_transform(&inGroup, &inGroup, &invGroupTransform);
			pos = v2(inGroup.x, inGroup.y);
		}
		// Tested before cropping, so holding Alt on the rotate handle still rotates.
		if (stretchHandle == ItemHandle::Rotate) {
			setCursor(Qt::ClosedHandCursor);
			RotateItem(pos);
		} else if (cropping) {
			CropItem(pos);
		} else {
			StretchItem(pos);
		}
	} else if (mouseOverItems) {
		if (cursor().shape() != Qt::SizeAllCursor)
			setCursor(Qt::SizeAllCursor);
		selectionBox = false;
		MoveItems(pos);
	} else {
		if (!selectionBox)
			DoSelect(startPos);
		selectionBox = true;
		BoxItems(startPos, pos);
	}
	mouseMoved = true;
	mousePos = pos;
}

void OBSBasicPreview::mouseReleaseEvent(QMouseEvent *event)
{
	const vec2 pos = GetMouseEventPos(event);
	if (scrollMode)
		setCursor(Qt::OpenHandCursor);
	if (IsPenMode()) {
		if (OBSDrawPenControl *pens = draw_pen_control())
			pens->mouseRelease(pos);
		ResetPressState();
		EndPressAt(pos);
		return;
	}
	if (locked) {
		ResetPressState();
		OBSQTDisplay::mouseReleaseEvent(event);
		return;
	}
	if (mouseDown) {
		// A press without a move is a click, and the selection changes only now.
		if (!mouseMoved)
			ProcessClick(pos);
		if (selectionBox) {
			const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
			const bool alt = modifiers & Qt::AltModifier;
			const bool ctrl = modifiers & Qt::ControlModifier;
			const bool shift = modifiers & Qt::ShiftModifier;
			// Held just to the end of this block: EndPressAt below takes the same mutex.
			std::lock_guard lock(selectMutex);
			if (alt || ctrl || shift)
				for (const OBSSceneItem &item : selectedItems)
					obs_sceneitem_select(item, true);
			// Alt removes the box's hits, Ctrl toggles them, Shift or no modifier adds them; Alt
			// wins over Ctrl. With A and B selected at a press with the modifier held, and a box
			// over B and C, Alt leaves A, Ctrl leaves A and C, and Shift gives all three. This has
			// to come before EndPressAt, which replaces the hover list.
			for (const OBSSceneItem &item : hoveredPreviewItems) {
				if (alt)
					obs_sceneitem_select(item, false);
				else if (ctrl)
					obs_sceneitem_select(item, !obs_sceneitem_selected(item));
				else
					obs_sceneitem_select(item, true);
			}
		}
		EndStretchGroupResize();
		ResetPressState();
		unsetCursor();
		EndPressAt(pos);
	}
	RecordTransformUndo();
}

void OBSBasicPreview::EndPressAt(const vec2 &pos)
{
	// The box's hits give way to the one item under the cursor. SetHoveredItems locks selectMutex
	// itself, so the lock here is taken only after it has returned.
	OBSSceneItem item = GetItemAtPos(pos, true);
	std::vector<OBSSceneItem> hovered;
	if (item)
		hovered.push_back(item);
	SetHoveredItems(std::move(hovered));
	std::lock_guard lock(selectMutex);
	selectedItems.clear();
}

bool OBSBasicPreview::IsPenMode() const
{
	// The vertical preview never draws with the pen, not even with the override set; elsewhere the
	// override wins over the main window.
	if (isVerticalPreview)
		return false;
	if (penModeOverride)
		return *penModeOverride;
	return main && main->IsDrawPenMode();
}

void OBSBasicPreview::SetPenModeForTesting(std::optional<bool> on)
{
	penModeOverride = on;
}

void OBSBasicPreview::UpdatePenCursor(const vec2 &pos)
{
	OBSDrawPenControl *pens = draw_pen_control();
	if (!IsPenMode() || !pens || !pens->isVisible()) {
		unsetCursor();
		return;
	}
	bool inside = pens->isInsideCanvasPoint(pos);
	if (mouseDown)
		inside = inside && pens->isPressInside();
	if (!inside) {
		setCursor(Qt::ArrowCursor);
		return;
	}
	QPixmap pixmap = pens->cursorPixmap();
	if (pens->smoothCursor())
		pixmap = pixmap.scaled(pixmap.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
	// A hot spot of -1, -1 makes Qt use the centre of the pixmap, so the stroke runs under the
	// middle of the cursor.
	setCursor(QCursor(pixmap, -1, -1));
}

void OBSBasicPreview::keyPressEvent(QKeyEvent *event)
{
	// A held key sends repeated events; skipping them here and in keyReleaseEvent keeps scroll
	// mode steady until the real release.
	if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && fixedScaling) {
		setCursor(Qt::OpenHandCursor);
		scrollMode = true;
	}
	OBSQTDisplay::keyPressEvent(event);
}

void OBSBasicPreview::keyReleaseEvent(QKeyEvent *event)
{
	if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
		scrollMode = false;
		setCursor(Qt::ArrowCursor);
	}
	OBSQTDisplay::keyReleaseEvent(event);
}

void OBSBasicPreview::wheelEvent(QWheelEvent *event)
{
	if (scrollMode && fixedScaling) {
		const int delta = event->angleDelta().y();
		if (delta != 0) {
			// One level for each wheel event, whatever the size of the delta; SetScalingLevel
			// keeps the level in range.
			SetScalingLevel(scalingLevel + (delta > 0 ? 1 : -1));
			emit DisplayResized();
		}
	}
	OBSQTDisplay::wheelEvent(event);
}

void OBSBasicPreview::tabletEvent(QTabletEvent *event)
{
	if (vto_get_app_exiting())
		return;
	if (OBSDrawPenControl *pens = IsPenMode() ? draw_pen_control() : nullptr) {
		const vec2 pos = CanvasPos(event->position());
		switch (event->type()) {
		case QEvent::TabletPress:
			if (event->button() == Qt::LeftButton)
				tabletPressed = true;
			if (tabletPressed)
				pens->mousePress(pos);
			break;
		case QEvent::TabletMove:
			// Either a stroke with the tip down or a pen that is only hovering. Hovering updates
			// the cursor but draws nothing.
			if ((event->buttons() & Qt::LeftButton) || !tabletPressed) {
				UpdatePenCursor(pos);
				if (tabletPressed)
					pens->mouseMove(pos);
			} else {
				// The pen was lifted without a release.
				pens->mouseRelease(pos);
				tabletPressed = false;
			}
			break;
		case QEvent::TabletRelease:
			if (tabletPressed) {
				pens->mouseRelease(pos);
				tabletPressed = false;
			}
			break;
		default:
			break;
		}
	}
	OBSQTDisplay::tabletEvent(event);
}

void OBSBasicPreview::RecordTransformUndo()
{
	OBSSceneAutoRelease scene = CurrentScene();
	OBSDataAutoRelease redo = scene ? vto_scene_save_transform_states_all(scene, true) : nullptr;
	// Takes the snapshot out of the member even if nothing is recorded below, so a later release
	// without a new press cannot use it again.
	OBSDataAutoRelease before = std::move(wrapper);
	if (!main || !before || !redo || !changed)
		return;
	const std::string undoJson = obs_data_get_json(before);
	const std::string redoJson = obs_data_get_json(redo);
	// A drag that ends where it began leaves the same JSON and adds no undo step.
	if (undoJson == redoJson)
		return;
	// The undo entry keeps this callback, possibly longer than the window lives; the QPointer
	// turns the call into nothing once the window is gone.
	QPointer<OBSBasic> window = main;
	auto restore = [window](const std::string &data) {
		if (window)
			window->RestoreSceneTransforms(data);
	};
	const QString name = lookup_text("Undo.Transform").arg(obs_source_get_name(obs_scene_get_source(scene)));
	main->UndoStack().add_action(name, restore, restore, undoJson, redoJson);
}

void OBSBasicPreview::leaveEvent(QEvent *event)
{
	// During a box drag the hover list holds the box's hits, so clearing it when the cursor leaves
	// the widget would lose them before the release.
	if (!selectionBox)
		SetHoveredItems({});
	OBSQTDisplay::leaveEvent(event);
}

// ---- drawing (graphics thread) ----

void OBSBasicPreview::PublishDrawMarks()
{
	// Cleared first: an item met while this walk runs asks again.
	drawMarksRequested = false;
	UpdateOverlayColors();
	// A new map is filled and then swapped in, never changed after that, so a reader holding the
	// old one can finish with it.
	auto marks = std::make_shared<DrawMarks>();
	std::function<void(obs_scene_t *)> walk = [&](obs_scene_t *s) {
		for (const OBSSceneItem &item : items_of(s)) {
			// Besides skipping duplicates, this ends the recursion when a scene is reached again
			// through a reference.
			if (marks->count(item.Get()))
				continue;
			DrawMark mark;
			// Kept with the pointer because an address can be reused after an item is freed.
			// DrawableMark compares both the id and the scene before it believes a mark.
			mark.id = obs_sceneitem_get_id(item);
			mark.scene = obs_sceneitem_get_scene(item);
			mark.vertical = vto_is_vertical_sceneitem(item);
			mark.referencesScene = SceneItemPairs::instance()->hasReferenceSceneName(item);
			marks->emplace(item.Get(), mark);
			if (mark.referencesScene) {
				if (obs_scene_t *ref = obs_scene_from_source(obs_sceneitem_get_source(item)))
					walk(ref);
			}
			if (obs_sceneitem_is_group(item))
				walk(obs_sceneitem_group_get_scene(item));
		}
	};
	if (OBSSceneAutoRelease scene = main ? main->GetCurrentScene() : nullptr)
		walk(scene);
	std::atomic_store(&drawMarks, std::shared_ptr<const DrawMarks>(std::move(marks)));
}

void OBSBasicPreview::RequestDrawMarks()
{
	// Only the first request queues a rebuild; further ones return until PublishDrawMarks clears
	// the flag. The queued call runs on this widget's own thread, not on the one that asks.
	if (drawMarksRequested.exchange(true))
		return;
	QMetaObject::invokeMethod(
		this, [this] { PublishDrawMarks(); }, Qt::QueuedConnection);
}

// Null has two meanings for the caller, both of them "do not draw": the item is unknown or its
// mark is outdated, which also requests new marks, or it is locked, has no video or belongs to the
// other canvas. A returned pointer points into marks, so the caller has to keep that map alive
// while using it.
const OBSBasicPreview::DrawMark *OBSBasicPreview::DrawableMark(const DrawMarks &marks, obs_sceneitem_t *item)
{
	const auto found = marks.find(item);
	if (found == marks.end() || found->second.id != obs_sceneitem_get_id(item) ||
	    found->second.scene != obs_sceneitem_get_scene(item)) {
		RequestDrawMarks();
		return nullptr;
	}
	if (obs_sceneitem_locked(item) || !is_video(item) || found->second.vertical != isVerticalPreview)
		return nullptr;
	return &found->second;
}
