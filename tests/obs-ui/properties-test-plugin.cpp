// A libobs module for the properties tests: a source whose property list
// holds every standard type and every one of the studio's kinds, unless the
// test hands it a list builder of its own; the same source under the mobile
// camera's id; a source with the defer-update flag; and one with 300 number
// properties for the benchmark.

#include <libobs-vto/private-data.h>
#include <libobs-vto/property-kinds.h>

#include <obs-module.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

OBS_DECLARE_MODULE()

namespace {

using Builder = obs_properties_t *(*)(void *param);

// Guards the builder with its parameter, g_last_update and g_private_method. The update count is
// atomic, so it can be polled without this lock.
std::mutex g_mutex;
Builder g_builder = nullptr;
void *g_builder_param = nullptr;
std::atomic<int> g_updates{0};
std::string g_last_update;
// The "method" of the last private data object the timer stand-in was given.
std::string g_private_method;

obs_properties_t *every_type_and_kind()
{
	obs_properties_t *props = obs_properties_create();
	obs_properties_add_bool(props, "bool", "Bool");
	obs_properties_add_int(props, "int", "Int", 0, 100, 1);
	obs_properties_add_float(props, "float", "Float", 0.0, 1.0, 0.01);
	obs_properties_add_text(props, "text", "Text", OBS_TEXT_DEFAULT);
	obs_properties_add_path(props, "path", "Path", OBS_PATH_FILE, "*.*", nullptr);
	obs_property_t *list =
		obs_properties_add_list(props, "list", "List", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
	obs_property_list_add_string(list, "One", "one");
	obs_properties_add_color(props, "color", "Color");
	// Returning false tells the caller that the click changed no property, so it asks for no
	// refresh.
	obs_properties_add_button(props, "button", "Button",
				  [](obs_properties_t *, obs_property_t *, void *) { return false; });
	obs_properties_add_font(props, "font", "Font");
	obs_properties_add_editable_list(props, "editable", "Editable", OBS_EDITABLE_LIST_TYPE_STRINGS, nullptr,
					 nullptr);
	obs_properties_add_frame_rate(props, "fps", "Frame rate");
	// Adding the group hands this inner list to props, so it isn't destroyed separately.
	obs_properties_t *group = obs_properties_create();
	obs_properties_add_bool(group, "inner", "Inner");
	obs_properties_add_group(props, "group", "Group", OBS_GROUP_NORMAL, group);
	obs_properties_add_color_alpha(props, "color_alpha", "Color alpha");
	// Names come from the kind's number, not from its place in the table: a kind numbered 12 would
	// be "kind_12" wherever it stands.
	for (int i = 0; i < vto_property_kind_count; ++i) {
		const int kind = vto_property_kinds[i];
		const std::string name = std::string("kind_") + std::to_string(kind);
		vto_properties_add_kind(props, name.c_str(), vto_property_kind_name(kind), kind);
	}
	return props;
}

obs_properties_t *fake_properties(void *)
{
	Builder builder;
	void *param;
	{
		// Copies the pair and unlocks before the builder runs. The mutex isn't recursive, so a
		// builder that called vpt_set_builder under the lock would deadlock. The copy may still be
		// in use after the builder is replaced, so param must outlive builds already running.
		std::lock_guard lock(g_mutex);
		builder = g_builder;
		param = g_builder_param;
	}
	return builder ? builder(param) : every_type_and_kind();
}

obs_properties_t *deferred_properties(void *data)
{
	obs_properties_t *props = fake_properties(data);
	// Set on the finished list, so a list from the test's builder is deferred too without setting
	// the flag itself.
	obs_properties_set_flags(props, OBS_PROPERTIES_DEFER_UPDATE);
	return props;
}

obs_properties_t *bench_properties(void *)
{
	obs_properties_t *props = obs_properties_create();
	for (int i = 0; i < 300; ++i) {
		const std::string name = "value_" + std::to_string(i);
		obs_properties_add_int(props, name.c_str(), name.c_str(), 0, 1000, 1);
	}
	return props;
}

// 5,000 items, every other one disabled.
obs_properties_t *bench_list_properties(void *)
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *list =
		obs_properties_add_list(props, "device", "Device", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
	for (int i = 0; i < 5000; ++i) {
		const std::string name = "Device " + std::to_string(i);
		// The returned index is what the disable call needs. Item 0 stays enabled, item 1 is
		// disabled, and so on up to item 4999, which is disabled.
		const size_t index = obs_property_list_add_string(list, name.c_str(), name.c_str());
		if (i % 2 == 1)
			obs_property_list_item_disable(list, index, true);
	}
	return props;
}

// The camera stand-in ("v4l2_input"): its list takes a set time, hangs
// until released, or is null.
std::mutex g_camera_mutex;
// Waiting on it gives up g_camera_mutex, so vpt_set_camera can change the state while a build
// sleeps.
std::condition_variable g_camera_released;
int g_camera_delay_ms = 0;
bool g_camera_hang = false;
bool g_camera_null = false;
std::atomic<int> g_camera_builds{0};

obs_properties_t *camera_properties(void *)
{
	// Counted on entry, so a test can see that a build has begun while it is still delayed or
	// hanging.
	++g_camera_builds;
	bool null = false;
	{
		std::unique_lock lock(g_camera_mutex);
		// The predicate is never true, so a notify can't cut the delay short. The delay is read
		// once here; a later vpt_set_camera changes only later builds.
		g_camera_released.wait_for(lock, std::chrono::milliseconds(g_camera_delay_ms), [] { return false; });
		// Returns at once unless hang is set. The null flag is read afterwards under the same
		// lock, so the call that releases a hanging build also decides whether that build answers
		// null.
		g_camera_released.wait(lock, [] { return !g_camera_hang; });
		null = g_camera_null;
	}
	if (null)
		return nullptr;
	obs_properties_t *props = obs_properties_create();
	obs_property_t *list =
		obs_properties_add_list(props, "device_id", "Device", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
	obs_property_list_add_string(list, "Camera A", "/dev/video-a");
	obs_properties_add_int(props, "camera_number", "Number", 0, 10, 1);
	return props;
}

void *fake_create(obs_data_t *, obs_source_t *)
{
	// libobs takes a null result as a failed create, so all sources share the address of this
	// static. Nothing is stored behind it, which is why destroy has nothing to free.
	static int marker;
	return &marker;
}

void fake_update(void *, obs_data_t *settings)
{
	std::lock_guard lock(g_mutex);
	// The JSON text belongs to the settings object, so it is copied. The count rises only after
	// the copy: a test that sees a new count finds that update's text or a later one.
	g_last_update = obs_data_get_json(settings);
	++g_updates;
}

obs_source_info fake_info(const char *id, obs_properties_t *(*properties)(void *))
{
	// Zeroed first, so callbacks not set below stay null. Returned by value, so obs_module_load
	// can add flags and callbacks before it registers the source.
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = 0;
	info.get_name = [](void *) { return "Properties test source"; };
	info.create = fake_create;
	info.destroy = [](void *) {};
	info.update = fake_update;
	info.get_properties = properties;
	return info;
}

} // namespace

extern "C" {

bool obs_module_load(void)
{
	obs_source_info test = fake_info("vto_props_test_source", fake_properties);
	obs_register_source(&test);
	obs_source_info mobile = fake_info("velto_mobile", fake_properties);
	obs_register_source(&mobile);
	obs_source_info deferred = fake_info("vto_props_defer_source", deferred_properties);
	obs_register_source(&deferred);
	obs_source_info bench = fake_info("vto_props_bench_source", bench_properties);
	obs_register_source(&bench);
	for (const char *id : {"velto_lens", "velto_bgm_source", "velto_viewer_count_source", "velto_lens_mobile",
			       "velto_background_template_source", "velto_chatv2_source", "velto_timer_source"}) {
		obs_source_info other = fake_info(id, fake_properties);
		// Compared as a std::string, since == on two char pointers would compare addresses. Only
		// this id gets the private data callback, so g_private_method can come from no other
		// source.
		if (std::string(id) == "velto_timer_source") {
			vto_source_info_ext ext = {};
			ext.set_private_data = [](void *, obs_data_t *priv) {
				std::lock_guard lock(g_mutex);
				g_private_method = obs_data_get_string(priv, "method");
			};
			register_vto_source_info(&other, &ext);
		}
		obs_register_source(&other);
	}
	// Output flags for the filters window's panes.
	obs_source_info av = fake_info("vto_props_av_source", fake_properties);
	// libobs wants a size from a synchronous video input, hence the fixed 64 by 64. Rendering
	// draws nothing.
	av.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_AUDIO;
	av.get_width = [](void *) { return 64u; };
	av.get_height = [](void *) { return 64u; };
	av.video_render = [](void *, gs_effect_t *) {};
	obs_register_source(&av);
	obs_source_info audio = fake_info("vto_props_audio_source", fake_properties);
	audio.output_flags = OBS_SOURCE_AUDIO;
	obs_register_source(&audio);
	obs_source_info list = fake_info("vto_props_bench_list_source", bench_list_properties);
	obs_register_source(&list);
	obs_source_info camera = fake_info("v4l2_input", camera_properties);
	obs_register_source(&camera);
	return true;
}

// How the camera stand-in builds its list from now on.
void vpt_set_camera(int delayMs, bool hang, bool null)
{
	{
		// All three change under one lock, so a build can't see half of a new setup.
		std::lock_guard lock(g_camera_mutex);
		g_camera_delay_ms = delayMs;
		g_camera_hang = hang;
		g_camera_null = null;
	}
	// Wakes hanging builds, which check the flag again: with hang still true they go back to
	// waiting.
	g_camera_released.notify_all();
}

int vpt_camera_builds(void)
{
	return g_camera_builds.load();
}

// The list the test sources publish from now on; null for the default.
void vpt_set_builder(Builder builder, void *param)
{
	std::lock_guard lock(g_mutex);
	g_builder = builder;
	g_builder_param = param;
}

int vpt_update_count(void)
{
	return g_updates.load();
}

// Valid until the next update.
const char *vpt_last_update(void)
{
	std::lock_guard lock(g_mutex);
	return g_last_update.c_str();
}

// Taken: the next call answers what came after this one.
const char *vpt_take_private_method(void)
{
	// Static, so the returned pointer stays valid after the lock is gone, until the next call
	// overwrites it.
	static std::string taken;
	std::lock_guard lock(g_mutex);
	taken = std::move(g_private_method);
	// A moved-from string has no guaranteed content; clearing it makes the next call answer an
	// empty text unless new data has arrived.
	g_private_method.clear();
	return taken.c_str();
}

obs_properties_t *vpt_every_type_and_kind(void)
{
	return every_type_and_kind();
}
}
