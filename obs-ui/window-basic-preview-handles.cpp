// The handles of a selected item in the editing preview: which one is under
// the cursor, the cursor that announces it, and stretching, cropping and
// rotating by them.

#include "window-basic-preview-walk.hpp"
#include "window-basic-preview.hpp"

#include "window-basic-main.hpp"

#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

using namespace preview_walk;

namespace {

constexpr uint32_t k_left = 0x1;
constexpr uint32_t k_right = 0x2;
constexpr uint32_t k_top = 0x4;
constexpr uint32_t k_bottom = 0x8;
constexpr uint32_t k_rotate = 0x10;

constexpr float k_deg_to_rad = 0.017453292f;

uint32_t bits(ItemHandle handle)
{
	return static_cast<uint32_t>(handle);
}

bool is_corner(uint32_t flags)
{
	return (flags & (k_left | k_right)) && (flags & (k_top | k_bottom));
}

Qt::KeyboardModifiers modifiers()
{
	return QGuiApplication::keyboardModifiers();
}

vec3 transformed(float x, float y, const matrix4 &m)
{
	vec3 p, out;
	vec3_set(&p, x, y, 0.0f);
	vec3_transform(&out, &p, &m);
	return out;
}

vec2 rotated(const vec2 &v, float radians)
{
	const float c = std::cos(radians), s = std::sin(radians);
	return v2(v.x * c - v.y * s, v.y * c + v.x * s);
}

bool has_bounds(obs_sceneitem_t *item)
{
	return obs_sceneitem_get_bounds_type(item) != OBS_BOUNDS_NONE;
}

// A vertical item of a scene is as big as the vertical canvas.
vec2 source_size(obs_sceneitem_t *item)
{
	obs_source_t *source = obs_sceneitem_get_source(item);
	const char *id = obs_source_get_id(source);
	if (vto_is_vertical_sceneitem(item) && id && std::strcmp(id, "scene") == 0)
		return v2(float(vto_source_get_vertical_width(source)), float(vto_source_get_vertical_height(source)));
	return v2(float(obs_source_get_width(source)), float(obs_source_get_height(source)));
}

// What the item shows on the canvas before its rotation: its bounds, or its
// cropped source scaled, never less than 2 source pixels a side.
vec2 item_size(obs_sceneitem_t *item)
{
	if (has_bounds(item)) {
		vec2 bounds;
		obs_sceneitem_get_bounds(item, &bounds);
		return bounds;
	}
	const vec2 size = source_size(item);
	obs_sceneitem_crop crop;
	obs_sceneitem_get_crop(item, &crop);
	vec2 scale;
	obs_sceneitem_get_scale(item, &scale);
	const float cx = std::max(size.x - float(crop.left + crop.right), 2.0f);
	const float cy = std::max(size.y - float(crop.top + crop.bottom), 2.0f);
	return v2(cx * scale.x, cy * scale.y);
}

struct HandleSearch {
	vec2 pos = {};
	float radius = 0.0f;
	OBSSceneItem item;
	ItemHandle handle = ItemHandle::None;
	float angle = 0.0f;
	vec2 rotatePoint = {};
	vec2 offsetPoint = {};
	// Where the item found sits: the draw transform of what encloses it.
	matrix4 foundParent = identity();
	float angleOffset = 0.0f;
	matrix4 parent = identity();
};

struct HandlePoint {
	float x, y;
	ItemHandle handle;
};

constexpr HandlePoint k_handles[] = {
	{0.0f, 0.0f, ItemHandle::TopLeft},      {0.5f, 0.0f, ItemHandle::TopCenter},
	{1.0f, 0.0f, ItemHandle::TopRight},     {0.0f, 0.5f, ItemHandle::CenterLeft},
	{1.0f, 0.5f, ItemHandle::CenterRight},  {0.0f, 1.0f, ItemHandle::BottomLeft},
	{0.5f, 1.0f, ItemHandle::BottomCenter}, {1.0f, 1.0f, ItemHandle::BottomRight},
};

float distance(const vec3 &a, const vec2 &b)
{
	return std::hypot(a.x - b.x, a.y - b.y);
}

// A selected item's handles against the search; a hit replaces the findings,
// so the upper item of two wins.
void test_handles(HandleSearch &search, obs_sceneitem_t *item)
{
	matrix4 box;
	obs_sceneitem_get_box_transform(item, &box);
	matrix4 full;
	matrix4_mul(&full, &box, &search.parent);

	float closest = search.radius;
	for (const HandlePoint &h : k_handles) {
		const float d = distance(transformed(h.x, h.y, full), search.pos);
		if (d < search.radius && d < closest) {
			closest = d;
			search.item = item;
			search.handle = h.handle;
			search.foundParent = search.parent;
		}
	}

	vec2 scale;
	obs_sceneitem_get_scale(item, &scale);
	const bool bounded = has_bounds(item);
	const bool flipX = scale.x < 0.0f && !bounded;
	const bool flipY = scale.y < 0.0f && !bounded;
	const float axisAngle = flipX ? std::atan2(-box.x.y, -box.x.x) : std::atan2(box.x.y, box.x.x);
	vec2 offset = v2(0.0f, 12.0f * search.radius - search.radius);
	offset = rotated(offset, axisAngle);
	offset = rotated(offset, search.angleOffset * k_deg_to_rad);
	const vec3 edge = transformed(0.5f, flipY ? 1.0f : 0.0f, full);
	vec3 point;
	vec3_set(&point, edge.x - offset.x, edge.y - offset.y, 0.0f);
	const float d = distance(point, search.pos);
	if (d < search.radius && d < closest) {
		search.item = item;
		search.handle = ItemHandle::Rotate;
		search.foundParent = search.parent;
		search.angle = obs_sceneitem_get_rot(item);
		search.rotatePoint =
			v2(box.t.x + box.x.x / 2.0f + box.y.x / 2.0f, box.t.y + box.x.y / 2.0f + box.y.y / 2.0f);
		vec2 pos;
		obs_sceneitem_get_pos(item, &pos);
		const vec2 rel = v2(pos.x - search.rotatePoint.x, pos.y - search.rotatePoint.y);
		search.offsetPoint = rotated(rel, -search.angle * k_deg_to_rad);
	}
}

void copy_findings(HandleSearch &to, const HandleSearch &from)
{
	to.item = from.item;
	to.handle = from.handle;
	to.angle = from.angle;
	to.rotatePoint = from.rotatePoint;
	to.offsetPoint = from.offsetPoint;
	to.foundParent = from.foundParent;
}

// The vertical group item that shows the item's group on the vertical canvas.
OBSSceneItem vertical_parent_group(obs_sceneitem_t *item)
{
	struct Query {
		obs_sceneitem_t *item;
		OBSSceneItem group;
	} query{item, nullptr};
	vto_enum_vertical_scenes(
		[](void *param, obs_source_t *source) {
			auto *q = static_cast<Query *>(param);
			q->group = vto_vertical_sceneitem_get_parent_group(obs_scene_from_source(source), q->item);
			return !q->group;
		},
		&query);
	return query.group;
}

} // namespace

void OBSBasicPreview::EndStretchGroupResize()
{
	if (stretchGroup)
		obs_sceneitem_defer_group_resize_end(stretchGroup);
	stretchGroup = nullptr;
}

void OBSBasicPreview::GetStretchHandleData(const vec2 &widgetPos, bool ignoreGroup)
{
	OBSSceneAutoRelease scene = CurrentScene();
	if (!scene)
		return;
	const float ratio = main ? main->GetDevicePixelRatio() : 1.0f;
	const float f = Scale() / ratio;
	if (f <= 0.0f)
		return;

	HandleSearch search;
	search.pos = v2(widgetPos.x / f, widgetPos.y / f);
	search.radius = 3.0f / f;
	const bool dual = vto_is_dual_output_on();
	std::function<void(obs_scene_t *, HandleSearch &)> walk = [&](obs_scene_t *s, HandleSearch &record) {
		for (const OBSSceneItem &item : items_of(s)) {
			if (vto_is_vertical_sceneitem(item) != isVerticalPreview)
				continue;
			if (obs_sceneitem_selected(item)) {
				test_handles(record, item);
				continue;
			}
			obs_scene_t *inner = nullptr;
			if (obs_sceneitem_is_group(item))
				inner = obs_sceneitem_group_get_scene(item);
			else if (dual)
				inner = referenced_scene(item);
			if (!inner)
				continue;
			// The enclosing item's place goes with the search into its items.
			HandleSearch nested = record;
			nested.angleOffset = record.angleOffset + obs_sceneitem_get_rot(item);
			nested.parent = draw_in(item, record.parent);
			walk(inner, nested);
			copy_findings(record, nested);
		}
	};
	walk(scene, search);

	stretchItem = search.item;
	stretchHandle = search.handle;
	rotateAngle = search.angle;
	rotatePoint = search.rotatePoint;
	offsetPoint = search.offsetPoint;
	if (stretchHandle == ItemHandle::None)
		return;

	stretchItemSize = item_size(stretchItem);
	matrix4 box;
	obs_sceneitem_get_box_transform(stretchItem, &box);
	const float rot = obs_sceneitem_get_rot(stretchItem) * k_deg_to_rad;
	matrix4_identity(&itemToScreen);
	matrix4_rotate_aa4f(&itemToScreen, &itemToScreen, 0.0f, 0.0f, 1.0f, rot);
	matrix4_translate3f(&itemToScreen, &itemToScreen, box.t.x, box.t.y, 0.0f);
	matrix4_identity(&screenToItem);
	matrix4_translate3f(&screenToItem, &screenToItem, -box.t.x, -box.t.y, 0.0f);
	matrix4_rotate_aa4f(&screenToItem, &screenToItem, 0.0f, 0.0f, 1.0f, -rot);
	obs_sceneitem_get_crop(stretchItem, &startCrop);

	EndStretchGroupResize();
	if (ignoreGroup)
		return;
	OBSSceneItem group = dual && isVerticalPreview ? vertical_parent_group(stretchItem)
						       : OBSSceneItem(obs_sceneitem_get_group(scene, stretchItem));
	if (!group)
		return;
	stretchGroup = group;
	// The whole way from the canvas into the item's space: the group's draw
	// transform, and the item that shows the group on the vertical canvas.
	matrix4_inv(&invGroupTransform, &search.foundParent);
	obs_sceneitem_defer_group_resize_begin(stretchGroup);
}

void OBSBasicPreview::UpdateCursor(uint32_t &flags)
{
	// Scroll mode keeps its open hand.
	if (scrollMode)
		return;
	if (!stretchItem || obs_sceneitem_locked(stretchItem)) {
		unsetCursor();
		return;
	}
	if (!flags)
		unsetCursor();
	if (cursor().shape() != Qt::ArrowCursor || !flags)
		return;
	if (flags & k_rotate) {
		setCursor(Qt::OpenHandCursor);
		return;
	}

	float rot = obs_sceneitem_get_rot(stretchItem);
	if (rot < 0.0f)
		rot += 360.0f;
	const int octant = int(std::lround(rot / 45.0f));
	const bool corner = is_corner(flags);
	vec2 scale;
	obs_sceneitem_get_scale(stretchItem, &scale);
	if (scale.x < 0.0f && corner)
		flags ^= k_left | k_right;
	if (scale.y < 0.0f && corner)
		flags ^= k_top | k_bottom;
	// A quarter turn swaps the axes, an eighth turns corners into sides.
	if (octant % 4 >= 2) {
		if (corner)
			flags ^= k_top | k_bottom;
		else
			flags = ((flags >> 2) | (flags << 2)) & 0xF;
	}
	if (octant % 2 == 1) {
		if (corner) {
			flags &= (flags % 3 == 0) ? ~(k_top | k_bottom) : ~(k_left | k_right);
		} else if (flags & (k_left | k_right)) {
			flags |= ((flags >> 2) | (flags << 2)) & 0xF;
		} else {
			flags |= flags >> (flags / 2 - 1);
		}
	}

	if ((flags & 0x5) == 0x5 || (flags & 0xA) == 0xA)
		setCursor(Qt::SizeFDiagCursor);
	else if ((flags & 0x9) == 0x9 || (flags & 0x6) == 0x6)
		setCursor(Qt::SizeBDiagCursor);
	else if (flags & (k_left | k_right))
		setCursor(Qt::SizeHorCursor);
	else if (flags & (k_top | k_bottom))
		setCursor(Qt::SizeVerCursor);
}

vec3 OBSBasicPreview::CalculateStretchPos(const vec3 &tl, const vec3 &br)
{
	const uint32_t align = obs_sceneitem_get_alignment(stretchItem);
	vec3 pos;
	vec3_zero(&pos);
	if (align & OBS_ALIGN_LEFT)
		pos.x = tl.x;
	else if (align & OBS_ALIGN_RIGHT)
		pos.x = br.x;
	else
		pos.x = (br.x - tl.x) / 2.0f + tl.x;
	if (align & OBS_ALIGN_TOP)
		pos.y = tl.y;
	else if (align & OBS_ALIGN_BOTTOM)
		pos.y = br.y;
	else
		pos.y = (br.y - tl.y) / 2.0f + tl.y;
	return pos;
}

void OBSBasicPreview::ClampAspect(vec3 &tl, vec3 &br, vec2 &size, const vec2 &baseSize)
{
	const float baseAspect = baseSize.x / baseSize.y;
	const float aspect = size.x / size.y;
	const uint32_t flags = bits(stretchHandle);
	// Past the opposite edge on one axis only: the computed side keeps the
	// mirror of the other's sign.
	const float sign = (size.x >= 0.0f && size.y >= 0.0f) || (size.x <= 0.0f && size.y <= 0.0f) ? 1.0f : -1.0f;

	if (is_corner(flags)) {
		if (aspect < baseAspect)
			size.x = size.y * baseAspect * sign;
		else
			size.y = size.x / baseAspect * sign;
	} else if (stretchHandle == ItemHandle::TopCenter || stretchHandle == ItemHandle::BottomCenter) {
		size.x = size.y * baseAspect * sign;
	} else if (stretchHandle == ItemHandle::CenterLeft || stretchHandle == ItemHandle::CenterRight) {
		size.y = size.x / baseAspect * sign;
	}
	size.x = std::round(size.x);
	size.y = std::round(size.y);

	if (flags & k_left)
		tl.x = br.x - size.x;
	else if (flags & k_right)
		br.x = tl.x + size.x;
	if (flags & k_top)
		tl.y = br.y - size.y;
	else if (flags & k_bottom)
		br.y = tl.y + size.y;
}

void OBSBasicPreview::SnapStretchingToScreen(vec3 &tl, vec3 &br)
{
	const uint32_t flags = bits(stretchHandle);
	vec3 corners[4] = {transformed(tl.x, tl.y, itemToScreen), transformed(br.x, tl.y, itemToScreen),
			   transformed(tl.x, br.y, itemToScreen), transformed(br.x, br.y, itemToScreen)};
	vec3 lo = corners[0], hi = corners[0];
	for (const vec3 &c : corners) {
		vec3_min(&lo, &lo, &c);
		vec3_max(&hi, &hi, &c);
	}
	const vec3 snap = GetSnapOffset(lo, hi);
	const vec3 moved = transformed(snap.x + corners[0].x, snap.y + corners[0].y, screenToItem);
	const float ox = moved.x - tl.x;
	const float oy = moved.y - tl.y;
	if (flags & k_left)
		tl.x += ox;
	else if (flags & k_right)
		br.x += ox;
	if (flags & k_top)
		tl.y += oy;
	else if (flags & k_bottom)
		br.y += oy;
}

void OBSBasicPreview::StretchItem(const vec2 &pos)
{
	const Qt::KeyboardModifiers held = modifiers();
	const uint32_t flags = bits(stretchHandle);
	vec3 tl, br;
	vec3_zero(&tl);
	vec3_set(&br, stretchItemSize.x, stretchItemSize.y, 0.0f);
	const vec3 p = transformed(pos.x, pos.y, screenToItem);
	if (flags & k_left)
		tl.x = p.x;
	else if (flags & k_right)
		br.x = p.x;
	if (flags & k_top)
		tl.y = p.y;
	else if (flags & k_bottom)
		br.y = p.y;
	if (!(held & Qt::ControlModifier))
		SnapStretchingToScreen(tl, br);

	const vec2 sourceSize = source_size(stretchItem);
	// A source without size would take an endless scale.
	if (sourceSize.x == 0.0f || sourceSize.y == 0.0f)
		return;
	vec2 size = v2(br.x - tl.x, br.y - tl.y);
	const bool shift = held & Qt::ShiftModifier;

	if (has_bounds(stretchItem)) {
		if (shift)
			ClampAspect(tl, br, size, sourceSize);
		if (tl.x > br.x)
			std::swap(tl.x, br.x);
		if (tl.y > br.y)
			std::swap(tl.y, br.y);
		const vec2 bounds = v2(std::fabs(size.x), std::fabs(size.y));
		obs_sceneitem_set_bounds(stretchItem, &bounds);
	} else {
		obs_sceneitem_crop crop;
		obs_sceneitem_get_crop(stretchItem, &crop);
		const vec2 base =
			v2(sourceSize.x - float(crop.left + crop.right), sourceSize.y - float(crop.top + crop.bottom));
		if (base.x == 0.0f || base.y == 0.0f)
			return;
		if (!shift)
			ClampAspect(tl, br, size, base);
		const vec2 scale = v2(size.x / base.x, size.y / base.y);
		obs_sceneitem_set_scale(stretchItem, &scale);
	}

	const vec3 anchor = CalculateStretchPos(tl, br);
	const vec3 at = transformed(anchor.x, anchor.y, itemToScreen);
	const vec2 newPos = v2(std::round(at.x), std::round(at.y));
	obs_sceneitem_set_pos(stretchItem, &newPos);
}

void OBSBasicPreview::CropItem(const vec2 &pos)
{
	const bool bounded = has_bounds(stretchItem);
	const uint32_t flags = bits(stretchHandle);
	const uint32_t align = obs_sceneitem_get_alignment(stretchItem);
	vec3 tl, br;
	vec3_zero(&tl);
	vec3_set(&br, stretchItemSize.x, stretchItemSize.y, 0.0f);
	vec3 p = transformed(pos.x, pos.y, screenToItem);
	const obs_sceneitem_crop crop0 = startCrop;
	vec2 s;
	obs_sceneitem_get_scale(stretchItem, &s);
	if (bounded) {
		s.x = std::fabs(s.x);
		s.y = std::fabs(s.y);
	}

	// A mirrored axis swaps which side is the far one.
	using Pick = float (*)(float, float);
	const Pick lesser = [](float a, float b) { return std::min(a, b); };
	const Pick greater = [](float a, float b) { return std::max(a, b); };
	const Pick minX = s.x < 0.0f && !bounded ? greater : lesser;
	const Pick maxX = minX == lesser ? greater : lesser;
	const Pick minY = s.y < 0.0f && !bounded ? greater : lesser;
	const Pick maxY = minY == lesser ? greater : lesser;

	// A crop can be undone only up to the source's edge.
	p.x = maxX(minX(p.x, stretchItemSize.x + float(crop0.right) * s.x), -float(crop0.left) * s.x);
	p.y = maxY(minY(p.y, stretchItemSize.y + float(crop0.bottom) * s.y), -float(crop0.top) * s.y);
	// Two source pixels always stay.
	if (flags & k_left)
		tl.x = p.x = minX(p.x, stretchItemSize.x - 2.0f * s.x);
	else if (flags & k_right)
		br.x = p.x = maxX(p.x, 2.0f * s.x);
	if (flags & k_top)
		tl.y = p.y = minY(p.y, stretchItemSize.y - 2.0f * s.y);
	else if (flags & k_bottom)
		br.y = p.y = maxY(p.y, 2.0f * s.y);

	auto anchor = [&](uint32_t alignBits, uint32_t flagBits, float moved, float side, uint32_t farBit,
			  uint32_t nearBit) {
		if ((align & alignBits) == (flags & flagBits) && (align & alignBits))
			return moved;
		if (align & farBit)
			return side;
		if (!(align & nearBit))
			return side / 2.0f;
		return 0.0f;
	};
	const float nx = anchor(OBS_ALIGN_LEFT | OBS_ALIGN_RIGHT, k_left | k_right, p.x, stretchItemSize.x,
				OBS_ALIGN_RIGHT, OBS_ALIGN_LEFT);
	const float ny = anchor(OBS_ALIGN_TOP | OBS_ALIGN_BOTTOM, k_top | k_bottom, p.y, stretchItemSize.y,
				OBS_ALIGN_BOTTOM, OBS_ALIGN_TOP);

	obs_sceneitem_crop crop = crop0;
	if (flags & k_left)
		crop.left += int(std::round(tl.x / s.x));
	else if (flags & k_right)
		crop.right += int(std::round((stretchItemSize.x - br.x) / s.x));
	if (flags & k_top)
		crop.top += int(std::round(tl.y / s.y));
	else if (flags & k_bottom)
		crop.bottom += int(std::round((stretchItemSize.y - br.y) / s.y));

	const vec3 n = transformed(nx, ny, itemToScreen);
	const vec2 newPos = v2(std::round(n.x), std::round(n.y));
	obs_sceneitem_defer_update_begin(stretchItem);
	obs_sceneitem_set_crop(stretchItem, &crop);
	if (!bounded)
		obs_sceneitem_set_pos(stretchItem, &newPos);
	obs_sceneitem_defer_update_end(stretchItem);
}

void OBSBasicPreview::RotateItem(const vec2 &pos)
{
	const Qt::KeyboardModifiers held = modifiers();
	const bool shift = held & Qt::ShiftModifier;
	const bool ctrl = held & Qt::ControlModifier;
	double angle = std::atan2(double(pos.y) - rotatePoint.y, double(pos.x) - rotatePoint.x) + M_PI_2;

	if (shift) {
		for (int degrees = -90; degrees <= 270; degrees += 15) {
			const double a = degrees * M_PI / 180.0;
			if (std::fabs(angle - a) < 0.13089969288557768)
				angle = a;
		}
	} else if (!ctrl) {
		const double starts[] = {rotateAngle, -90, -45, 0, 45, 90, 135, 180, 225, 270, 315};
		for (double degrees : starts) {
			const double a = degrees * M_PI / 180.0;
			if (std::fabs(angle - a) < 0.0872664600610733)
				angle = a;
		}
	}

	const vec2 turned = rotated(offsetPoint, float(angle));
	const vec2 newPos = v2(turned.x + rotatePoint.x, turned.y + rotatePoint.y);
	obs_sceneitem_set_rot(stretchItem, float(angle) * 57.29578f);
	obs_sceneitem_set_pos(stretchItem, &newPos);
}
