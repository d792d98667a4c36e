// The region capture source on the test's X server, read back from the GPU:
// a window of known pixels under the region, regions on and off the
// monitors, the texture limit, the cursor and the one-time load warning.

#include "region-fixture.h"

#include <screen-capture.h>

#include <libobs-vto/property-kinds.h>
#include <libobs-vto/vertical-canvas.h>

#include <harness/engine.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace std::chrono_literals;
using namespace vto::test::monitor_capture;

// Creates region sources through the fixture, renders them into an offscreen target and compares
// each pixel with the colour the pattern window has at that screen position. The pattern must be
// on screen before a picture is compared, so those cases assert shown() first. Live sources are
// polled until the picture matches, because a capture may take some frames to arrive; checks for
// an empty picture wait a few frames and read once. The last case drives screen_capture directly,
// without a source around it.
TEST_F(RegionSourceTest, ReadsTheRegionBackExactly)
{
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	OBSSourceAutoRelease source = createRegion(100, 50, 320, 240, false);
	ASSERT_NE(source.Get(), nullptr);
	EXPECT_EQ(obs_source_get_width(source), 320u);
	EXPECT_EQ(obs_source_get_height(source), 240u);
	std::string why;
	EXPECT_TRUE(showsScreen(source, 100, 50, 320, 240, why)) << why;

	// A move takes the new place, at the new size.
	moveRegion(source, 1500, 800, 400, 280);
	// libobs hands a video source its new settings at its next tick.
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(source) == 400u; }, 5s));
	EXPECT_TRUE(showsScreen(source, 1500, 800, 400, 280, why)) << why;
}

// The monitors only divide one X screen, so the pattern runs on across their border and the
// expected pixels need no offset per monitor. Spanning runs from 800 to 1200 over the border at
// 960; the edge case ends exactly there, 660 + 300.
TEST_F(RegionSourceTest, RegionsOnTwoMonitorsReadBackFromTheirPlace)
{
	splitScreen();
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	struct Case {
		const char *what;
		int left, top, width, height;
	};
	const Case cases[] = {
		{"on the second monitor", 1000, 100, 300, 200},
		{"spanning both", 800, 300, 400, 200},
		{"right edge on the second monitor's left edge", 660, 0, 300, 100},
		{"bottom right corner of the second monitor", 1700, 880, 220, 200},
	};
	for (const Case &c : cases) {
		OBSSourceAutoRelease source = createRegion(c.left, c.top, c.width, c.height, false, c.what);
		std::string why;
		EXPECT_TRUE(showsScreen(source, c.left, c.top, c.width, c.height, why)) << c.what << ": " << why;
	}
}

TEST_F(RegionSourceTest, TouchingAMonitorIsActiveOffEveryMonitorDrawsNothing)
{
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	struct Case {
		const char *what;
		int left, top;
		// An active region with no pixel on the screen must still draw opaque black, while an
		// inactive one leaves the cleared target transparent. Alpha alone tells -100 (right edge
		// at 0, touching) from -101 (right edge at -1).
		bool active;
	};
	// 100 x 60 regions around the one 1920 x 1080 monitor.
	const Case cases[] = {
		{"right edge on the monitor's left edge", -100, 10, true},
		{"half left of the screen", -50, 10, true},
		{"one pixel left of touching", -101, 10, false},
		{"bottom edge on the monitor's top edge", 10, -60, true},
		{"left edge on the monitor's right edge", 1920, 10, true},
		{"far off", 5000, 5000, false},
	};
	for (const Case &c : cases) {
		OBSSourceAutoRelease source = createRegion(c.left, c.top, 100, 60, false, c.what);
		// The transparent check below reads only once, and a source that has not ticked yet could
		// pass it for the wrong reason.
		ASSERT_TRUE(waitFrames(4));
		if (c.active) {
			std::string why;
			EXPECT_TRUE(showsScreen(source, c.left, c.top, 100, 60, why)) << c.what << ": " << why;
		} else {
			EXPECT_TRUE(allTransparent(readBack(source, 100, 60))) << c.what;
			EXPECT_EQ(obs_source_get_width(source), 100u) << "an inactive region keeps its size";
		}
	}

	// An inactive region moved onto the screen draws again.
	OBSSourceAutoRelease source = createRegion(5000, 5000, 100, 60, false);
	// Confirms the source is idle first, so that the picture after the move shows it waking up.
	ASSERT_TRUE(waitFrames(4));
	EXPECT_TRUE(allTransparent(readBack(source, 100, 60)));
	moveRegion(source, 200, 200, 100, 60);
	std::string why;
	EXPECT_TRUE(showsScreen(source, 200, 200, 100, 60, why)) << why;
}

TEST_F(RegionSourceTest, SizesAreClampedToTheTextureLimitAndZero)
{
	const uint32_t limit = vto_texture_get_max_size();
	ASSERT_GT(limit, 0u) << "the OpenGL device told no texture limit";
	ModuleRecords records;
	struct Case {
		int width, height;
		// The size expected after clamping, which the source must both report and log: a width of
		// -20 becomes 0 and is logged as size:0x50.
		uint32_t cx, cy;
	};
	const Case cases[] = {
		{int(limit) + 1000, 50, limit, 50},
		{50, int(limit) + 1, 50, limit},
		{-20, 50, 0, 50},
		{300, 0, 300, 0},
	};
	for (const Case &c : cases) {
		// Drops the lines of the case before, so that the count of one below belongs to this
		// source's creation alone.
		records.clear();
		OBSSourceAutoRelease source = createRegion(0, 0, c.width, c.height, false);
		EXPECT_EQ(obs_source_get_width(source), c.cx) << c.width;
		EXPECT_EQ(obs_source_get_height(source), c.cy) << c.height;
		const std::string logged = "region updated. offset:0,0  size:" + std::to_string(c.cx) + "x" +
					   std::to_string(c.cy) + "  cursor:0";
		EXPECT_EQ(records.containing(logged).size(), 1u) << logged;
	}

	// An empty region draws nothing, even on the screen.
	OBSSourceAutoRelease empty = createRegion(0, 0, 300, 0, false);
	ASSERT_TRUE(waitFrames(4));
	// The target is 10 high although the source is 0 high, because allTransparent rejects a
	// picture without bytes.
	EXPECT_TRUE(allTransparent(readBack(empty, 300, 10)));
}

TEST_F(RegionSourceTest, TheCursorIsDrawnOnlyWhenAsked)
{
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	Display *display = pattern.display();
	const int left = 400, top = 300, cx = 200, cy = 200;
	// Puts the pointer at 500, 400, the middle of the region, so that the cursor image has room on
	// all sides.
	XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, left + 100, top + 100);
	XSync(display, False);
	XFixesCursorImage *cursor = XFixesGetCursorImage(display);
	ASSERT_NE(cursor, nullptr);
	ASSERT_EQ(cursor->x, left + 100) << "the pointer did not move";

	OBSSourceAutoRelease without = createRegion(left, top, cx, cy, false, "without cursor");
	std::string why;
	EXPECT_TRUE(showsScreen(without, left, top, cx, cy, why)) << why;

	// Where the cursor image is opaque the capture shows it; elsewhere the
	// screen.
	OBSSourceAutoRelease with = createRegion(left, top, cx, cy, true, "with cursor");
	// The image starts at the pointer less its hotspot, here made relative to the region. A
	// hotspot of 4 gives 500 - 4 - 400 = 96 as the left column.
	const int cursorLeft = cursor->x - cursor->xhot - left, cursorTop = cursor->y - cursor->yhot - top;
	int opaque = 0, shown = 0, screenElsewhere = 0, elsewhere = 0;
	// The result is not used: the counters keep the last attempt's values, and the expectations
	// below report them.
	vto::test::waitUntil(
		[&] {
			const Picture picture = readBack(with, cx, cy);
			// The lambda runs once per attempt, so counts left from an earlier picture would add
			// up.
			opaque = shown = screenElsewhere = elsewhere = 0;
			for (int y = 0; y < cy; ++y)
				for (int x = 0; x < cx; ++x) {
					const int col = x - cursorLeft, row = y - cursorTop;
					const bool inside =
						col >= 0 && row >= 0 && col < cursor->width && row < cursor->height;
					// XFixes gives each pixel as an unsigned long with ARGB in the low 32 bits,
					// row after row without padding.
					const uint32_t argb =
						inside ? uint32_t(cursor->pixels[row * cursor->width + col]) : 0;
					// Partly transparent pixels fall in neither group, since their blended colour
					// is not compared exactly.
					if (argb >> 24 == 0xFF) {
						++opaque;
						shown += picture.rgb(x, y) == (argb & 0xFFFFFF);
					} else if (argb >> 24 == 0) {
						++elsewhere;
						screenElsewhere += picture.rgb(x, y) == patternAt(left + x, top + y);
					}
				}
			// Without an opaque pixel the two comparisons could hold with no cursor drawn at all.
			return opaque > 0 && shown == opaque && screenElsewhere == elsewhere;
		},
		5s);
	XFree(cursor);
	EXPECT_GT(opaque, 0) << "the X cursor has no opaque pixel";
	EXPECT_EQ(shown, opaque);
	EXPECT_EQ(screenElsewhere, elsewhere);
}

TEST_F(RegionSourceTest, OffersTheRegionRowAndTheCursorSwitch)
{
	OBSSourceAutoRelease source = createRegion(0, 0, 10, 10, true);
	obs_properties_t *props = obs_source_properties(source);
	ASSERT_NE(props, nullptr);
	obs_property_t *region = obs_properties_get(props, "region_select");
	ASSERT_NE(region, nullptr);
	EXPECT_EQ(vto_property_get_type(region), VTO_PROPERTY_REGION_SELECT);
	EXPECT_STREQ(obs_property_description(region), "");
	obs_property_t *cursor = obs_properties_get(props, "capture_cursor");
	ASSERT_NE(cursor, nullptr);
	EXPECT_EQ(obs_property_get_type(cursor), OBS_PROPERTY_BOOL);
	EXPECT_STREQ(obs_property_description(cursor), "Capture Cursor");
	obs_properties_destroy(props);

	// Asked by source id, so the settings given to createRegion above have no part in these
	// values.
	OBSDataAutoRelease defaults = obs_get_source_defaults("velto_region_source");
	EXPECT_TRUE(obs_data_get_bool(defaults, "noLabelHeader"));
	EXPECT_TRUE(obs_data_get_bool(defaults, "capture_cursor"));
	OBSDataAutoRelease rect = obs_data_get_obj(defaults, "region_select");
	ASSERT_NE(rect.Get(), nullptr);
	for (const char *key : {"left", "top", "width", "height"}) {
		// obs_data_get_int also returns 0 for a key that is absent; this check tells a real
		// default of 0 from a missing one.
		EXPECT_TRUE(obs_data_has_default_value(rect, key)) << key;
		EXPECT_EQ(obs_data_get_int(rect, key), 0) << key;
	}
	EXPECT_EQ(obs_source_get_output_flags(source), 0x89u);
	EXPECT_EQ(obs_source_get_icon_type("velto_region_source"), obs_icon_type(0x38AF0005));
}

TEST_F(RegionSourceTest, WithoutTheWinrtModuleTwoSourcesWarnOnce)
{
	// Must exist before the first source, as the warning is looked for right after creation, with
	// no frame waited for. It has to carry the first source's name; the second adds none.
	ModuleRecords records;
	OBSSourceAutoRelease first = createRegion(0, 0, 10, 10, false, "first");
	OBSSourceAutoRelease second = createRegion(0, 0, 10, 10, false, "second");
	const auto warnings = records.containing("load libobs-winrt failed");
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_NE(warnings[0].find("[monitor(region) 'first' "), std::string::npos) << warnings[0];
}

TEST_F(RegionSourceTest, TheScreenCopyWorksWithAndWithoutSharedMemory)
{
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	struct Case {
		bool sharedMemory;
		int left, top, width, height;
	};
	// The last two reach off the screen, where black is expected: 1800 + 200 passes 1920 by 80
	// columns, and a start at -60, -20 leaves 60 columns and 20 rows before the corner.
	const Case cases[] = {
		{true, 30, 40, 250, 120},
		{false, 30, 40, 250, 120},
		{true, 1800, 1000, 200, 150}, // past the bottom right corner
		{false, -60, -20, 200, 150},  // before the top left corner
	};
	for (const Case &c : cases) {
		const std::string what = std::string(c.sharedMemory ? "shared memory " : "X connection ") +
					 std::to_string(c.left) + "," + std::to_string(c.top);
		auto capture = std::make_unique<screen_capture>(c.sharedMemory);
		obs_enter_graphics();
		ASSERT_TRUE(capture->prepare(c.width, c.height)) << what;
		capture->capture(c.left, c.top, false, c.left, c.top, 1.0f);
		obs_leave_graphics();
		// Shows which path really ran; the pixels alone would match either way.
		EXPECT_EQ(capture->uses_shm(), c.sharedMemory) << what;
		gs_texture_t *texture = capture->texture();
		ASSERT_NE(texture, nullptr) << what;
		const Picture picture = readBack(
			[texture] {
				// The opaque effect writes full alpha itself, so the alpha of 255 that mismatches
				// wants says nothing about the texture's own alpha.
				gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_OPAQUE);
				gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), texture);
				while (gs_effect_loop(effect, "Draw"))
					obs_source_draw(texture, 0, 0, 0, 0, false);
			},
			uint32_t(c.width), uint32_t(c.height));
		std::string why;
		EXPECT_EQ(mismatches(picture, c.left, c.top, &why), 0) << what << ": " << why;
		// The capture holds a texture, so it is destroyed inside the graphics context; the
		// temporary below likewise dies before the context is left.
		obs_enter_graphics();
		capture.reset();
		obs_leave_graphics();
	}
	obs_enter_graphics();
	EXPECT_FALSE(screen_capture().prepare(0, 10)) << "an empty size was prepared";
	obs_leave_graphics();
}
