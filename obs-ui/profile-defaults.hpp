#pragma once
// The computed parts of a profile's defaults and its one-time migrations.

#include <util/config-file.h>

#include <cstddef>
#include <cstdint>

struct canvas_size {
	uint32_t cx = 0;
	uint32_t cy = 0;
};

// The primary screen in device pixels; above 1920x1080 it becomes 1920x1080
// unless the installation predates that rule.
canvas_size default_canvas_size(int screen_cx, int screen_cy, double pixel_ratio, bool pre19_defaults);
// Scaled down by the first common factor that brings it to 1280x720 pixels
// or fewer.
canvas_size default_output_size(canvas_size canvas);
// The canvas, output and engine defaults of a profile (video and audio).
void register_engine_defaults(config_t *profile, canvas_size canvas);
// The current profile's folder, or a file in it, from the global settings;
// the length written, or 0 or less when there is none or it does not fit.
int profile_file_path(config_t *global, char *path, size_t size, const char *file);
// Old recording format names of one output section; true when written.
bool upgrade_recording_format(config_t *profile, const char *section);
// The migrations of older profiles; true when the file should be saved.
bool migrate_profile_values(config_t *profile, config_t *global);
