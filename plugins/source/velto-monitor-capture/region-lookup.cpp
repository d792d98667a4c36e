/*
 * Counts the monitors whose rectangles meet the region's, shared edges included: one hit returns
 * that monitor and its corner, while none or several return the smallest left and top, capped at
 * 0.
 */
#include "region-lookup.h"

#include <algorithm>

monitor_lookup_result lookup_monitor(const region_rect &region, const std::vector<monitor_info> &monitors)
{
	monitor_lookup_result result;
	int32_t min_x = 0, min_y = 0, last_x = 0, last_y = 0;
	uintptr_t last = 0;
	// Summed in 64 bits, since left plus width can pass the int32_t range.
	const int64_t right = int64_t(region.left) + region.width, bottom = int64_t(region.top) + region.height;
	for (const monitor_info &m : monitors) {
		min_x = std::min(min_x, m.left);
		min_y = std::min(min_y, m.top);
		if (region.left <= int64_t(m.left) + m.width && region.top <= int64_t(m.top) + m.height &&
		    right >= m.left && bottom >= m.top) {
			++result.touching;
			last = m.handle;
			last_x = m.left;
			last_y = m.top;
		}
	}
	result.found = result.touching > 0;
	if (result.touching == 1) {
		result.monitor = last;
		result.origin_x = last_x;
		result.origin_y = last_y;
	} else {
		result.origin_x = min_x;
		result.origin_y = min_y;
	}
	return result;
}
