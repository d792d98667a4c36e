// The handles of selected items in the editing preview, driven by the
// pointer: where they are found, the cursor each shows, and stretching,
// cropping and rotating by them with the modifiers held.

#include "preview-fixture.hpp"

#include "scene-collection/VTOSceneitemMapManager.h"

#include <graphics/matrix4.h>

#include <cmath>
#include <string>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

constexpr double k_pi = 3.14159265358979323846;

// A point of the item's unit square on the canvas, as libobs places it.
vec2 unitPoint(obs_sceneitem_t *item, float ux, float uy)
{
	matrix4 box;
	obs_sceneitem_get_box_transform(item, &box);
	vec3 p, out;
	vec3_set(&p, ux, uy, 0.0f);
	vec3_transform(&out, &p, &box);
	return v(out.x, out.y);
}

// The cursor a handle should show, from where it sits seen from the item's
// centre: along the axes a straight arrow, between them a diagonal.
Qt::CursorShape cursorFacing(vec2 handle, vec2 centre)
{
	double degrees = std::atan2(handle.y - centre.y, handle.x - centre.x) * 180.0 / k_pi;
	degrees = std::fmod(degrees + 360.0, 180.0);
	const int step = int(std::lround(degrees / 45.0)) % 4;
	const Qt::CursorShape shapes[] = {Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
					  Qt::SizeBDiagCursor};
	return shapes[step];
}

class HandlesTest : public EditingTest {
protected:
	void SetUp() override
	{
		EditingTest::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		zoom(0.5f);
		ASSERT_FLOAT_EQ(window().GetPreviewGeometry(false).scale, 0.5f);
	}

	// An item of a colour source of that size, at scale 1 and no bounds.
	obs_sceneitem_t *addSized(const char *name, float x, float y, int cx, int cy)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", 0xFF0000FF);
		obs_data_set_int(settings, "width", cx);
		obs_data_set_int(settings, "height", cy);
		OBSSourceAutoRelease source = obs_source_create("color_source", name, settings, nullptr);
		obs_sceneitem_t *item = obs_scene_add(scene, source);
		vec2 pos;
		vec2_set(&pos, x, y);
		obs_sceneitem_set_pos(item, &pos);
		return item;
	}
	Qt::CursorShape hoverCursor(vec2 canvasPoint, QPointF widgetOffset = {})
	{
		// Over empty canvas first: a handle's cursor stays while the pointer
		// goes straight on to another handle.
		hover(preview, atF(preview, 4, 4));
		hover(preview, atF(preview, canvasPoint.x, canvasPoint.y) + widgetOffset);
		return preview->cursor().shape();
	}
	// A press, one move carrying the modifiers, a release.
	void dragFrom(vec2 from, vec2 to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
	{
		drag(preview, from, to, modifiers);
	}
};

vec2 boundsOf(obs_sceneitem_t *item)
{
	vec2 b;
	obs_sceneitem_get_bounds(item, &b);
	return b;
}

vec2 scaleOf(obs_sceneitem_t *item)
{
	vec2 s;
	obs_sceneitem_get_scale(item, &s);
	return s;
}

TEST_F(HandlesTest, AHandleIsFoundWithinThreePixelsAtAnyZoomAndTheUpperItemWins)
{
	obs_sceneitem_t *item = add("Item", 600, 330, 100, 60);
	obs_sceneitem_select(item, true);
	for (float scale : {0.5f, 1.0f, 2.0f}) {
		SCOPED_TRACE("zoom " + std::to_string(scale));
		zoom(scale);
		ASSERT_TRUE(settle());
		const vec2 corner = unitPoint(item, 0.0f, 0.0f);
		EXPECT_EQ(hoverCursor(corner, QPointF(2.9, 0.0)), Qt::SizeFDiagCursor);
		EXPECT_EQ(hoverCursor(corner, QPointF(-2.0, -2.0)), Qt::SizeFDiagCursor);
		EXPECT_EQ(hoverCursor(corner, QPointF(0.0, 3.1)), Qt::ArrowCursor) << "3 widget pixels is the reach";
		EXPECT_EQ(hoverCursor(unitPoint(item, 1.0f, 0.5f), QPointF(0.0, -2.5)), Qt::SizeHorCursor);
	}

	// Two selected items whose top-left handles are both within reach: the
	// upper one takes the drag, although the lower one's handle is nearer.
	zoom(0.5f);
	obs_sceneitem_t *upper = add("Upper", 606, 330, 100, 60);
	obs_sceneitem_select(upper, true);
	ASSERT_TRUE(settle());
	// 1 widget pixel from the lower item's corner, 2 from the upper's.
	dragFrom(v(602, 330), v(502, 330));
	EXPECT_FLOAT_EQ(boundsOf(item).x, 100.0f) << "the lower item stayed";
	EXPECT_FLOAT_EQ(boundsOf(upper).x, 204.0f);
	EXPECT_FLOAT_EQ(posOf(upper).x, 502.0f);
	EXPECT_TRUE(canUndo()) << "a handle drag is an undo entry";
}

TEST_F(HandlesTest, TheRotationHandleSitsElevenReachesOutsideTheTopEdge)
{
	// 3 widget pixels are 6 canvas units at this zoom: 66 units out.
	struct Case {
		float rot;
		bool flippedY;
	};
	for (const Case &k : {Case{0.0f, false}, Case{90.0f, false}, Case{30.0f, false}, Case{0.0f, true}}) {
		SCOPED_TRACE("rotation " + std::to_string(k.rot) + (k.flippedY ? ", flipped" : ""));
		obs_sceneitem_t *item = addSized("Turned", 500, 300, 200, 100);
		obs_sceneitem_set_alignment(item, 0); // centred on its position
		obs_sceneitem_set_rot(item, k.rot);
		if (k.flippedY) {
			vec2 s;
			vec2_set(&s, 1.0f, -1.0f);
			obs_sceneitem_set_scale(item, &s);
		}
		obs_sceneitem_select(item, true);
		ASSERT_TRUE(settle());
		// The top edge on screen, whichever unit edge draws there, and its outward normal.
		const double r = k.rot * k_pi / 180.0;
		const vec2 centre = unitPoint(item, 0.5f, 0.5f);
		const vec2 normal = v(float(std::sin(r)), float(-std::cos(r)));
		const vec2 handle = v(centre.x + normal.x * (50.0f + 66.0f), centre.y + normal.y * (50.0f + 66.0f));
		EXPECT_EQ(hoverCursor(handle), Qt::OpenHandCursor);
		const vec2 short_ = v(centre.x + normal.x * (50.0f + 50.0f), centre.y + normal.y * (50.0f + 50.0f));
		EXPECT_NE(hoverCursor(short_), Qt::OpenHandCursor);
		obs_sceneitem_remove(item);
	}
}

TEST_F(HandlesTest, EachHandleShowsTheCursorOfItsDirectionTurnedOrMirrored)
{
	const struct {
		float x, y;
	} handles[] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};
	for (float rot : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 270.0f, -45.0f}) {
		for (bool mirrored : {false, true}) {
			obs_sceneitem_t *item = addSized("Square", 640, 360, 100, 100);
			obs_sceneitem_set_alignment(item, 0);
			obs_sceneitem_set_rot(item, rot);
			if (mirrored) {
				vec2 s;
				vec2_set(&s, -1.0f, 1.0f);
				obs_sceneitem_set_scale(item, &s);
			}
			obs_sceneitem_select(item, true);
			ASSERT_TRUE(settle());
			const vec2 centre = unitPoint(item, 0.5f, 0.5f);
			for (const auto &h : handles) {
				const vec2 point = unitPoint(item, h.x, h.y);
				EXPECT_EQ(hoverCursor(point), cursorFacing(point, centre))
					<< "rotation " << rot << (mirrored ? " mirrored" : "") << ", handle " << h.x
					<< "," << h.y;
			}
			obs_sceneitem_remove(item);
		}
	}

	// A locked item shows no handle cursor.
	obs_sceneitem_t *locked = addSized("Locked", 640, 360, 100, 100);
	obs_sceneitem_select(locked, true);
	obs_sceneitem_set_locked(locked, true);
	ASSERT_TRUE(settle());
	EXPECT_EQ(hoverCursor(unitPoint(locked, 0, 0)), Qt::ArrowCursor);
	dragFrom(unitPoint(locked, 0, 0), v(500, 300));
	EXPECT_FLOAT_EQ(posOf(locked).x, 640.0f) << "nor drags by one";
	EXPECT_FLOAT_EQ(scaleOf(locked).x, 1.0f);
}

TEST_F(HandlesTest, StretchingMirrorsPastTheFarEdgeAndShiftRulesTheAspect)
{
	// A 200x100 source at (400, 300), scale 1 or bounds 200x100.
	struct Case {
		const char *what;
		bool bounded;
		vec2 from, to;
		Qt::KeyboardModifiers modifiers;
		vec2 size; // scale without bounds, else bounds
		vec2 pos;
	};
	const Case cases[] = {
		// The left edge dragged 100 past the right one: a mirror half as wide,
		// and as high as the aspect keeps it, or unchanged with Shift.
		{"left past right", false, v(400, 350), v(700, 350), Qt::NoModifier, v(-0.5f, 0.5f), v(700, 300)},
		{"left past right, Shift", false, v(400, 350), v(700, 350), Qt::ShiftModifier, v(-0.5f, 1.0f),
		 v(700, 300)},
		// The corner to (800, 450): 400 wide keeps its 2:1 as 200 high.
		{"corner", false, v(600, 400), v(800, 450), Qt::NoModifier, v(2.0f, 2.0f), v(400, 300)},
		{"corner, Shift", false, v(600, 400), v(800, 450), Qt::ShiftModifier, v(2.0f, 1.5f), v(400, 300)},
		{"top up", false, v(500, 300), v(500, 200), Qt::NoModifier, v(2.0f, 2.0f), v(400, 200)},
		// Bounds are free unless Shift keeps the source's aspect.
		{"bounded corner", true, v(600, 400), v(800, 450), Qt::NoModifier, v(400, 150), v(400, 300)},
		{"bounded corner, Shift", true, v(600, 400), v(800, 450), Qt::ShiftModifier, v(400, 200), v(400, 300)},
		{"bounded left past right", true, v(400, 350), v(700, 350), Qt::NoModifier, v(100, 100), v(600, 300)},
		// 10 units from the canvas's right side (1280) is within the 20 of the
		// snap distance at this zoom; Ctrl stretches without snapping.
		{"snapped", true, v(600, 350), v(1270, 350), Qt::NoModifier, v(880, 100), v(400, 300)},
		{"unsnapped, Ctrl", true, v(600, 350), v(1270, 350), Qt::ControlModifier, v(870, 100), v(400, 300)},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		obs_sceneitem_t *item = addSized("Stretched", 400, 300, 200, 100);
		if (k.bounded) {
			obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_STRETCH);
			vec2 b = v(200, 100);
			obs_sceneitem_set_bounds(item, &b);
		}
		obs_sceneitem_select(item, true);
		ASSERT_TRUE(settle());
		dragFrom(k.from, k.to, k.modifiers);
		const vec2 size = k.bounded ? boundsOf(item) : scaleOf(item);
		EXPECT_FLOAT_EQ(size.x, k.size.x);
		EXPECT_FLOAT_EQ(size.y, k.size.y);
		EXPECT_FLOAT_EQ(posOf(item).x, k.pos.x);
		EXPECT_FLOAT_EQ(posOf(item).y, k.pos.y);
		obs_sceneitem_remove(item);
	}
}

TEST_F(HandlesTest, CroppingKeepsTwoSourcePixelsAndNeverUncropsPastTheSource)
{
	// A 200x100 source at (400, 300) with Alt held at the press.
	struct Case {
		const char *what;
		float scale;
		obs_sceneitem_crop start;
		vec2 from, to;
		obs_sceneitem_crop crop;
		vec2 pos;
	};
	const Case cases[] = {
		{"right in by 100", 1.0f, {0, 0, 0, 0}, v(600, 350), v(500, 350), {0, 0, 100, 0}, v(400, 300)},
		{"right past the left edge", 1.0f, {0, 0, 0, 0}, v(600, 350), v(100, 350), {0, 0, 198, 0}, v(400, 300)},
		{"top past the bottom", 1.0f, {0, 0, 0, 0}, v(500, 300), v(500, 700), {0, 98, 0, 0}, v(400, 398)},
		// Uncropping stops at the source's edge.
		{"left out past the source", 1.0f, {20, 0, 0, 0}, v(400, 350), v(200, 350), {0, 0, 0, 0}, v(380, 300)},
		{"bottom out past the source",
		 1.0f,
		 {0, 0, 0, 10},
		 v(500, 390),
		 v(500, 600),
		 {0, 0, 0, 0},
		 v(400, 300)},
		// At scale 2 a canvas unit is half a source pixel.
		{"right in at scale 2", 2.0f, {0, 0, 0, 0}, v(800, 400), v(700, 400), {0, 0, 50, 0}, v(400, 300)},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		obs_sceneitem_t *item = addSized("Cropped", 400, 300, 200, 100);
		vec2 s = v(k.scale, k.scale);
		obs_sceneitem_set_scale(item, &s);
		// libobs takes a crop into the item's box at its next update.
		obs_sceneitem_defer_update_begin(item);
		obs_sceneitem_set_crop(item, &k.start);
		obs_sceneitem_defer_update_end(item);
		obs_sceneitem_select(item, true);
		ASSERT_TRUE(settle());
		dragFrom(k.from, k.to, Qt::AltModifier);
		obs_sceneitem_crop crop;
		obs_sceneitem_get_crop(item, &crop);
		EXPECT_EQ(crop.left, k.crop.left);
		EXPECT_EQ(crop.top, k.crop.top);
		EXPECT_EQ(crop.right, k.crop.right);
		EXPECT_EQ(crop.bottom, k.crop.bottom);
		EXPECT_FLOAT_EQ(posOf(item).x, k.pos.x);
		EXPECT_FLOAT_EQ(posOf(item).y, k.pos.y);
		obs_sceneitem_remove(item);
	}
}

// The top-left corner of a 200x100 box turned by degrees about (500, 300).
vec2 fromCentre(float degrees)
{
	const double r = degrees * k_pi / 180.0;
	return v(float(500 - (100 * std::cos(r) - 50 * std::sin(r))),
		 float(300 - (100 * std::sin(r) + 50 * std::cos(r))));
}

TEST_F(HandlesTest, RotatingSnapsToFifteenDegreesWithShiftAndBackToTheStart)
{
	struct Case {
		float start;
		double to; // degrees of the pointer around the centre, 0 up
		Qt::KeyboardModifiers modifiers;
		double expected;
		bool exact;
	};
	const Case cases[] = {
		{0, 33, Qt::NoModifier, 33, false},     {0, 33, Qt::ShiftModifier, 30, true},
		{0, 42, Qt::NoModifier, 45, true},      {0, 42, Qt::ControlModifier, 42, false},
		{20, 23, Qt::NoModifier, 20, true},     {20, 23, Qt::ControlModifier, 23, false},
		{0, 100, Qt::ShiftModifier, 105, true}, {0, 265, Qt::ShiftModifier, 270, true},
		{0, 262, Qt::ShiftModifier, 255, true},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(std::to_string(k.start) + " to " + std::to_string(k.to));
		// Aligned at its top left, its centre at (500, 300).
		obs_sceneitem_t *item = add("Rotated", 0, 0, 200, 100);
		vec2 start = fromCentre(k.start);
		obs_sceneitem_set_pos(item, &start);
		obs_sceneitem_set_rot(item, k.start);
		obs_sceneitem_select(item, true);
		ASSERT_TRUE(settle());
		const double r = k.start * k_pi / 180.0;
		const vec2 handle = v(float(500 + std::sin(r) * (50 + 66)), float(300 - std::cos(r) * (50 + 66)));
		const double a = k.to * k_pi / 180.0;
		const vec2 target = v(float(500 + std::sin(a) * 250), float(300 - std::cos(a) * 250));
		dragFrom(handle, target, k.modifiers);

		const double rot = obs_sceneitem_get_rot(item);
		if (k.exact)
			EXPECT_NEAR(rot, k.expected, 1e-3);
		else
			EXPECT_NEAR(rot, k.expected, 0.6);
		// It turns about its centre.
		const vec2 pos = posOf(item);
		const vec2 expected = fromCentre(float(rot));
		EXPECT_NEAR(pos.x, expected.x, 0.01f);
		EXPECT_NEAR(pos.y, expected.y, 0.01f);
		obs_sceneitem_remove(item);
	}
}

TEST_F(HandlesTest, AnItemInAGroupStretchesInTheGroupsSpace)
{
	obs_sceneitem_t *item = addSized("Inside", 400, 300, 200, 100);
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	obs_sceneitem_group_add_item(group, item);
	// The group moved: its children's places are in its own space.
	vec2 groupPos = posOf(group);
	groupPos.x += 100;
	groupPos.y += 50;
	obs_sceneitem_set_pos(group, &groupPos);
	obs_sceneitem_select(item, true);
	ASSERT_TRUE(settle());
	const vec2 right = unitPoint(item, 1.0f, 0.5f);
	matrix4 draw;
	obs_sceneitem_get_draw_transform(group, &draw);
	vec3 inner, onCanvas;
	vec3_set(&inner, right.x, right.y, 0.0f);
	vec3_transform(&onCanvas, &inner, &draw);
	ASSERT_NEAR(onCanvas.x, 700.0f, 0.5f);
	ASSERT_NEAR(onCanvas.y, 400.0f, 0.5f);

	dragFrom(v(700, 400), v(900, 400), Qt::ShiftModifier);
	EXPECT_FLOAT_EQ(scaleOf(item).x, 2.0f);
	EXPECT_FLOAT_EQ(scaleOf(item).y, 1.0f);
	EXPECT_FLOAT_EQ(posOf(item).x, 0.0f) << "its place in the group stays";
}

TEST_F(HandlesTest, TheVerticalPreviewFindsTheHandleOfATwinInsideAGroupsTwin)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	window().CreateVerticalDisplay();
	OBSBasicPreview *vertical = window().VerticalDisplay();
	ASSERT_TRUE(vertical);
	vertical->resize(400, 700);
	vertical->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return vertical->GetDisplay() != nullptr; }, 10s));
	vertical->fixedScaling = true;
	vertical->scalingAmount = 0.25f;
	emit vertical->DisplayResized();
	ASSERT_FLOAT_EQ(window().GetPreviewGeometry(true).scale, 0.25f);
	// libobs places a group's items when it draws the scene: the program shows it.
	obs_set_output_source(0, obs_scene_get_source(scene));

	obs_sceneitem_t *child = addSized("Child", 400, 300, 200, 100);
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	obs_sceneitem_group_add_item(group, child);
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	pairs->refreshAllScenesMapping();
	ASSERT_EQ(pairs->checkConsistency().toStdString(), "");
	OBSSceneItem outer = pairs->getTwinSceneItem(group);
	OBSSceneItem inner = pairs->getMappedSceneItem(group);
	OBSSceneItem twin = pairs->getMappedSceneItem(child);
	ASSERT_TRUE(outer && inner && twin);
	vec2 at = v(200, 400);
	obs_sceneitem_set_pos(outer, &at);
	obs_sceneitem_select(twin, true);
	ASSERT_TRUE(settle());

	// The twin's right handle on the vertical canvas, through both enclosing items.
	matrix4 innerDraw, outerDraw;
	obs_sceneitem_get_draw_transform(inner, &innerDraw);
	obs_sceneitem_get_draw_transform(outer, &outerDraw);
	const vec2 local = unitPoint(twin, 1.0f, 0.5f);
	ASSERT_GT(local.x, 100.0f) << "libobs placed the twin";
	vec3 p, inGroup, onCanvas;
	vec3_set(&p, local.x, local.y, 0.0f);
	vec3_transform(&inGroup, &p, &innerDraw);
	vec3_transform(&onCanvas, &inGroup, &outerDraw);
	hover(vertical, atF(vertical, 4, 4));
	hover(vertical, atF(vertical, onCanvas.x, onCanvas.y));
	EXPECT_EQ(vertical->cursor().shape(), Qt::SizeHorCursor);

	const vec2 scaleBefore = scaleOf(twin);
	// 40 canvas units (10 pixels) outward; Shift frees the aspect, Ctrl the snapping.
	drag(vertical, v(onCanvas.x, onCanvas.y), v(onCanvas.x + 40.0f, onCanvas.y),
	     Qt::ShiftModifier | Qt::ControlModifier);
	EXPECT_GT(scaleOf(twin).x, scaleBefore.x) << "the twin stretched";
	EXPECT_FLOAT_EQ(scaleOf(twin).y, scaleBefore.y);
	EXPECT_FLOAT_EQ(scaleOf(child).x, 1.0f) << "the horizontal item stayed";
	obs_set_output_source(0, nullptr);
}

} // namespace
} // namespace obsui_test
