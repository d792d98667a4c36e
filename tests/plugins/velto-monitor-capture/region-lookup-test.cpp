// Which monitor a region lies on, over the layouts of a desktop.

#include <region-lookup.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks lookup_monitor as plain data in and out, with no display or engine involved. Each layout
// is a vector built with this helper, and a table pairs a region with the result expected for it.
// Edges count as touching, so a region can touch a monitor without sharing a pixel with it. The
// handle names a monitor only when exactly one is touched.
monitor_info monitor(uintptr_t handle, int32_t left, int32_t top, int32_t width, int32_t height)
{
	monitor_info m;
	m.handle = handle;
	m.left = left;
	m.top = top;
	m.width = width;
	m.height = height;
	return m;
}

} // namespace

TEST(RegionLookup, PicksTheOneTouchedMonitorOrTheLayoutOrigin)
{
	// Primary 1920 x 1080 at the origin, a second one to its right, lower.
	const std::vector<monitor_info> sideBySide = {monitor(1, 0, 0, 1920, 1080), monitor(2, 1920, 200, 1280, 1024)};
	// A third left of and above the primary.
	const std::vector<monitor_info> withLeft = {monitor(1, 0, 0, 1920, 1080), monitor(3, -1280, -300, 1280, 1024)};
	struct Case {
		const char *what;
		// A reference, so the cases share the two layouts above. The empty list of the last case
		// binds to a temporary, which aggregate initialisation keeps alive as long as the table.
		const std::vector<monitor_info> &monitors;
		region_rect region;
		bool found;
		int touching;
		uintptr_t handle;
		// The touched monitor's corner when there is exactly one, otherwise the smallest left and
		// top of the layout: -1280, -300 with the third monitor, even when the region is found
		// nowhere.
		int32_t originX, originY;
	};
	const Case cases[] = {
		{"inside the primary", sideBySide, {100, 100, 300, 200}, true, 1, 1, 0, 0},
		{"inside the second", sideBySide, {2000, 300, 300, 200}, true, 1, 2, 1920, 200},
		{"spanning both", sideBySide, {1800, 300, 300, 200}, true, 2, 0, 0, 0},
		{"right edge on the second's left edge", sideBySide, {1620, 300, 300, 200}, true, 2, 0, 0, 0},
		{"left edge on the primary's right edge, above the second",
		 sideBySide,
		 {1920, 0, 100, 100},
		 true,
		 1,
		 1,
		 0,
		 0},
		{"bottom edge on the second's top edge", sideBySide, {2000, 100, 100, 100}, true, 1, 2, 1920, 200},
		{"off every monitor", sideBySide, {5000, 5000, 100, 100}, false, 0, 0, 0, 0},
		{"one pixel short of touching", sideBySide, {-101, 0, 100, 100}, false, 0, 0, 0, 0},
		{"on the monitor left of the primary", withLeft, {-1000, 0, 200, 200}, true, 1, 3, -1280, -300},
		{"across the primary and the left one", withLeft, {-100, 0, 200, 200}, true, 2, 0, -1280, -300},
		{"off everything, origin still tracked", withLeft, {5000, 0, 10, 10}, false, 0, 0, -1280, -300},
		{"no monitors", {}, {0, 0, 10, 10}, false, 0, 0, 0, 0},
	};
	for (const Case &c : cases) {
		const monitor_lookup_result r = lookup_monitor(c.region, c.monitors);
		EXPECT_EQ(r.found, c.found) << c.what;
		EXPECT_EQ(r.touching, c.touching) << c.what;
		EXPECT_EQ(r.monitor, c.handle) << c.what;
		EXPECT_EQ(r.origin_x, c.originX) << c.what;
		EXPECT_EQ(r.origin_y, c.originY) << c.what;
	}
}
