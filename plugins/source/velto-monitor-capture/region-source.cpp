/*
 * Captures a chosen rectangle of the desktop as a libobs source. A video tick looks up the monitor
 * under the rectangle, then either keeps a capture of the optional libobs-winrt module running or
 * copies the screen into a texture through screen_capture. Rendering draws whichever of the two is
 * live. New settings or a changed monitor layout drop a running capture, and a following tick
 * builds another. Teardown is queued to the graphics thread.
 */
#include "region-source.h"
#include "screen-capture.h"

#include <libjournal/journal.h>
#include <libobs-vto/property-kinds.h>
#include <libobs-vto/vertical-canvas.h>

#include <obs-module.h>
#include <obs.hpp>
#include <util/platform.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <memory>

namespace {

constexpr const char *kWinrtModule = "libobs-winrt";

// Desktop capture of libobs' graphics-capture module, where it exists.
struct winrt_crop {
	int32_t left, top, right, bottom;
};
using winrt_capture_t = void *;
using winrt_init_desktop_t = winrt_capture_t (*)(bool cursor, void *monitor, uint32_t flags, winrt_crop crop);
using winrt_free_t = void (*)(winrt_capture_t);
using winrt_active_t = bool (*)(const winrt_capture_t);
using winrt_render_t = void (*)(winrt_capture_t);

// The enum below indexes this table by position: entry 3 is winrt_capture_init_desktop and entry 8
// winrt_capture_render. Reordering names without changing the enum would call the wrong function.
constexpr const char *kWinrtFunctions[] = {
	"winrt_capture_supported",   "winrt_capture_cursor_toggle_supported",
	"winrt_capture_init_window", "winrt_capture_init_desktop",
	"winrt_capture_free",        "winrt_capture_active",
	"winrt_capture_show_cursor", "winrt_capture_get_color_space",
	"winrt_capture_render",      "winrt_capture_width",
	"winrt_capture_height",
};
constexpr size_t kWinrtFunctionCount = sizeof(kWinrtFunctions) / sizeof(kWinrtFunctions[0]);
enum { WINRT_INIT_DESKTOP = 3, WINRT_FREE = 4, WINRT_ACTIVE = 5, WINRT_RENDER = 8 };

// Shared by all region sources, so a missing module is warned about once per process and not for
// each source.
std::atomic<bool> g_winrt_load_warned{false};

void log_source(vto_log_level_t level, int argument_count, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vto_logvaex(false, level, MONITOR_LOG_MODULE, __FILE__, __LINE__, {}, argument_count, format, args);
	va_end(args);
}

// Libobs counts nested entries by one thread, so a guard may be taken while another is held, as
// render does.
class VTOAutoLockRender {
public:
	VTOAutoLockRender() { obs_enter_graphics(); }
	virtual ~VTOAutoLockRender() { obs_leave_graphics(); }
	VTOAutoLockRender(const VTOAutoLockRender &) = delete;
	VTOAutoLockRender &operator=(const VTOAutoLockRender &) = delete;
};

struct velto_region_source {
	obs_source_t *source = nullptr;
	int32_t left = 0, top = 0, width = 0, height = 0;
	bool capture_cursor = true;
	bool active = false;
	bool winrt_failed = false;
	void *winrt_module = nullptr;
	void *winrt_functions[kWinrtFunctionCount] = {};
	winrt_capture_t winrt_capture = nullptr;
	std::unique_ptr<screen_capture> capture = std::make_unique<screen_capture>();
	int32_t last_origin_y = 0, last_origin_x = 0;
	uintptr_t last_monitor = 0;
	bool last_found = false;

	explicit velto_region_source(obs_source_t *s);
	virtual ~velto_region_source();

	// Only these four are called here, so a module lacking one of the other names is still used.
	bool winrt_available() const
	{
		return winrt_functions[WINRT_INIT_DESKTOP] && winrt_functions[WINRT_FREE] &&
		       winrt_functions[WINRT_ACTIVE] && winrt_functions[WINRT_RENDER];
	}
	// Calls through the table unchecked: winrt_capture is non-null only after tick found the
	// functions present, so callers test it first.
	void free_winrt()
	{
		reinterpret_cast<winrt_free_t>(winrt_functions[WINRT_FREE])(winrt_capture);
		winrt_capture = nullptr;
	}
	void update(obs_data_t *settings);
	void tick();
	void render();
};

velto_region_source::velto_region_source(obs_source_t *s) : source(s)
{
	winrt_module = os_dlopen(kWinrtModule);
	if (winrt_module) {
		for (size_t i = 0; i < kWinrtFunctionCount; ++i) {
			winrt_functions[i] = os_dlsym(winrt_module, kWinrtFunctions[i]);
			if (!winrt_functions[i])
				blog(LOG_ERROR, "Could not load function '%s' from module '%s'", kWinrtFunctions[i],
				     kWinrtModule);
		}
	} else if (!g_winrt_load_warned.exchange(true)) {
		log_source(VTO_LOG_WARN, 3, "[monitor(region) '%s' %p] load %s failed", obs_source_get_name(source),
			   static_cast<void *>(source), kWinrtModule);
	}
}

velto_region_source::~velto_region_source()
{
	VTOAutoLockRender guard; // the texture goes inside the graphics context
	// Reset by hand because members are destroyed after the body, when the guard has already left
	// the graphics context.
	capture.reset();
}

void velto_region_source::update(obs_data_t *settings)
{
	OBSDataAutoRelease region = obs_data_get_obj(settings, "region_select");
	// Without a region object every value reads as 0, which gives an empty rectangle and an idle
	// source.
	const auto read = [&](const char *key) { return region ? int32_t(obs_data_get_int(region, key)) : 0; };
	int32_t new_left = read("left"), new_top = read("top"), new_width = read("width"), new_height = read("height");
	const bool cursor = obs_data_get_bool(settings, "capture_cursor");
	const bool changed = new_left != left || new_top != top || new_width != width || new_height != height ||
			     cursor != capture_cursor;
	if (const uint32_t limit = vto_texture_get_max_size()) {
		new_width = int32_t(std::min<int64_t>(new_width, limit));
		new_height = int32_t(std::min<int64_t>(new_height, limit));
	}
	left = new_left;
	top = new_top;
	// A negative size becomes 0, since the size callbacks cast to uint32_t and -1 would turn into
	// 4294967295.
	width = std::max(new_width, 0);
	height = std::max(new_height, 0);
	capture_cursor = cursor;
	winrt_failed = false;
	if (changed && winrt_capture)
		free_winrt();
	log_source(VTO_LOG_INFO, 7, "[monitor(region) '%s' %p] region updated. offset:%d,%d  size:%dx%d  cursor:%d",
		   obs_source_get_name(source), static_cast<void *>(source), left, top, width, height,
		   capture_cursor ? 1 : 0);
}

void velto_region_source::tick()
{
	if (width <= 0 || height <= 0)
		return;
	// Runs before the snapshot, so a rebuild of the list done here already counts in this lookup.
	refresh_if_display_changed();
	const monitor_lookup_result hit =
		lookup_monitor({left, top, width, height}, monitor_list::instance().snapshot());
	// Cleared when no monitor touches the region, so render does not show the picture left in the
	// texture.
	active = hit.found;
	if (!hit.found)
		return;

	VTOAutoLockRender guard;
	// The crop is relative to the origin and the capture tied to one monitor handle, so a change
	// of either makes the running capture useless.
	if (hit.found != last_found || hit.origin_x != last_origin_x || hit.origin_y != last_origin_y ||
	    hit.monitor != last_monitor) {
		last_found = hit.found;
		last_origin_x = hit.origin_x;
		last_origin_y = hit.origin_y;
		last_monitor = hit.monitor;
		if (winrt_capture)
			free_winrt();
	}
	if (winrt_capture)
		return;
	if (!winrt_failed && winrt_available()) {
		// The crop holds edges relative to the origin. With a monitor at (1920, 0), a region at
		// (2000, 100) of 300x200 gives left 80, top 100, right 380, bottom 300. Left and top are
		// cut at 0.
		const winrt_crop crop = {std::max(left - hit.origin_x, 0), std::max(top - hit.origin_y, 0),
					 left + width - hit.origin_x, top + height - hit.origin_y};
		winrt_capture = reinterpret_cast<winrt_init_desktop_t>(winrt_functions[WINRT_INIT_DESKTOP])(
			capture_cursor, reinterpret_cast<void *>(hit.monitor), 0, crop);
		if (winrt_capture) {
			log_source(VTO_LOG_INFO, 6,
				   "[monitor(region) '%s' %p] winrt_capture_init_desktop: %d,%d  %dx%d",
				   obs_source_get_name(source), static_cast<void *>(source), crop.left, crop.top,
				   crop.right, crop.bottom);
			return;
		}
		// Remembered so that a failed start is not repeated on every tick; update clears it.
		winrt_failed = true;
	}
	// prepare sets the size that capture copies, so it comes first and a false return skips the
	// copy.
	if (capture->prepare(width, height))
		capture->capture(left, top, capture_cursor, left, top, 1.0f);
}

void velto_region_source::render()
{
	if (!active)
		return;
	VTOAutoLockRender guard;
	if (width <= 0 || height <= 0)
		return;
	if (winrt_capture) {
		VTOAutoLockRender winrt_guard;
		if (reinterpret_cast<winrt_active_t>(winrt_functions[WINRT_ACTIVE])(winrt_capture)) {
			reinterpret_cast<winrt_render_t>(winrt_functions[WINRT_RENDER])(winrt_capture);
			return;
		}
		// A capture that stopped is dropped, and this frame falls through to the copied texture,
		// if there is one. The next tick tries to start another.
		free_winrt();
	}
	gs_texture_t *texture = capture->texture();
	if (!texture)
		return;
	gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_OPAQUE);
	gs_eparam_t *image = gs_effect_get_param_by_name(effect, "image");
	gs_effect_set_texture(image, texture);
	while (gs_effect_loop(effect, "Draw"))
		obs_source_draw(texture, 0, 0, gs_texture_get_width(texture), gs_texture_get_height(texture), false);
}

const char *region_get_name(void *)
{
	return obs_module_text("RegionSourceName");
}

void *region_create(obs_data_t *settings, obs_source_t *source)
{
	monitor_list::instance().refresh(false);
	auto *region = new velto_region_source(source);
	region->update(settings);
	return region;
}

// Queued without waiting, so the object can outlive this call until the graphics thread runs the
// task. The capture is freed before the module closes, because the freeing function lives in it.
void region_destroy(void *data)
{
	obs_queue_task(
		OBS_TASK_GRAPHICS,
		[](void *param) {
			auto *region = static_cast<velto_region_source *>(param);
			if (region->winrt_capture)
				region->free_winrt();
			if (region->winrt_module)
				os_dlclose(region->winrt_module);
			delete region;
		},
		data, false);
}

uint32_t region_get_width(void *data)
{
	return uint32_t(static_cast<velto_region_source *>(data)->width);
}

uint32_t region_get_height(void *data)
{
	return uint32_t(static_cast<velto_region_source *>(data)->height);
}

void region_get_defaults(obs_data_t *settings)
{
	obs_data_set_default_bool(settings, "noLabelHeader", true);
	OBSDataAutoRelease region = obs_data_create();
	// All zeros make an empty region, so a new source captures nothing until a rectangle is
	// chosen.
	for (const char *key : {"left", "top", "width", "height"})
		obs_data_set_default_int(region, key, 0);
	obs_data_set_default_obj(settings, "region_select", region);
	obs_data_set_default_bool(settings, "capture_cursor", true);
}

obs_properties_t *region_get_properties(void *)
{
	obs_properties_t *props = obs_properties_create();
	// Its row's button lets the user draw the rectangle on the screen.
	vto_properties_add_region_select(props, "region_select", "");
	obs_properties_add_bool(props, "capture_cursor", obs_module_text("CaptureCursor"));
	return props;
}

} // namespace

void register_region_source()
{
	obs_source_info info = {};
	info.id = "velto_region_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_DO_NOT_DUPLICATE;
	info.icon_type = static_cast<obs_icon_type>(0x38AF0005);
	info.get_name = region_get_name;
	info.create = region_create;
	info.destroy = region_destroy;
	info.get_width = region_get_width;
	info.get_height = region_get_height;
	info.get_defaults = region_get_defaults;
	info.get_properties = region_get_properties;
	info.update = [](void *data, obs_data_t *settings) {
		static_cast<velto_region_source *>(data)->update(settings);
	};
	info.video_tick = [](void *data, float) { static_cast<velto_region_source *>(data)->tick(); };
	info.video_render = [](void *data, gs_effect_t *) { static_cast<velto_region_source *>(data)->render(); };
	obs_register_source(&info);
}
