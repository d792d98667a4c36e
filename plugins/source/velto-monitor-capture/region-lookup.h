#pragma once
// Which monitor a region of the desktop lies on.

#include "monitor-list.h"

#include <cstdint>
#include <vector>

struct region_rect {
	int32_t left, top, width, height;
};

struct monitor_lookup_result {
	bool found = false;
	int touching = 0;
	uintptr_t monitor = 0; // set only when exactly one monitor touches
	int32_t origin_x = 0;
	int32_t origin_y = 0;
};

// Which monitor a region lies on; edges that only meet count as touching.
monitor_lookup_result lookup_monitor(const region_rect &region, const std::vector<monitor_info> &monitors);
