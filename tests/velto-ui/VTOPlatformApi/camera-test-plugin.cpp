// A camera as the engine sees one: a source type with a "device_id" list of
// two devices, each drawing its own colour once its first frame is due. The
// tests steer it through the functions at the end.
#include <obs-module.h>
#include <util/platform.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

OBS_DECLARE_MODULE()

namespace {

constexpr uint32_t k_camWidth = 160;
constexpr uint32_t k_camHeight = 90;

struct CamDevice {
	const char *name;
	const char *id;
	float r, g, b;
};
// The colours, as 0-255 values, are what the tests expect in the pictures.
const CamDevice k_devices[] = {
	{"Test Camera A", "cam-a", 224 / 255.0f, 64 / 255.0f, 32 / 255.0f},
	{"Test Camera B", "cam-b", 32 / 255.0f, 128 / 255.0f, 224 / 255.0f},
};

std::atomic<int> g_deviceCount = 2;
std::atomic<int64_t> g_firstFrameDelayNs = 0;
std::atomic<int> g_created = 0;
std::mutex g_mutex;
std::string g_blackDevice;
std::condition_variable g_propsGate;
bool g_propsBlocked = false;

struct CamSource {
	obs_source_t *source;
	std::string device;
	uint64_t frameDueNs;
};

const CamDevice *find_device(const std::string &id)
{
	for (int i = 0; i < g_deviceCount && i < 2; ++i)
		if (id == k_devices[i].id)
			return &k_devices[i];
	return nullptr;
}

bool cam_has_picture(const CamSource *cam)
{
	if (!find_device(cam->device) || os_gettime_ns() < cam->frameDueNs)
		return false;
	std::lock_guard lock(g_mutex);
	return cam->device != g_blackDevice;
}

const char *cam_name(void *)
{
	return "Test Camera";
}

void cam_update(void *data, obs_data_t *settings)
{
	auto *cam = static_cast<CamSource *>(data);
	cam->device = obs_data_get_string(settings, "device_id");
}

void *cam_create(obs_data_t *settings, obs_source_t *source)
{
	auto *cam = new CamSource{source, {}, os_gettime_ns() + uint64_t(g_firstFrameDelayNs.load())};
	cam_update(cam, settings);
	++g_created;
	return cam;
}

void cam_destroy(void *data)
{
	delete static_cast<CamSource *>(data);
}

uint32_t cam_width(void *data)
{
	return cam_has_picture(static_cast<CamSource *>(data)) ? k_camWidth : 0;
}

uint32_t cam_height(void *data)
{
	return cam_has_picture(static_cast<CamSource *>(data)) ? k_camHeight : 0;
}

void cam_render(void *data, gs_effect_t *)
{
	auto *cam = static_cast<CamSource *>(data);
	const CamDevice *device = find_device(cam->device);
	if (!device || !cam_has_picture(cam))
		return;
	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	struct vec4 colour;
	vec4_set(&colour, device->r, device->g, device->b, 1.0f);
	gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
	while (gs_effect_loop(solid, "Solid"))
		gs_draw_sprite(nullptr, 0, k_camWidth, k_camHeight);
}

// Properties made and not yet destroyed.
std::atomic<int> g_liveProperties{0};

obs_properties_t *cam_properties(void *)
{
	{
		std::unique_lock lock(g_mutex);
		g_propsGate.wait(lock, [] { return !g_propsBlocked; });
	}
	obs_properties_t *props = obs_properties_create();
	obs_property_t *list =
		obs_properties_add_list(props, "device_id", "Device", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
	for (int i = 0; i < g_deviceCount && i < 2; ++i)
		obs_property_list_add_string(list, k_devices[i].name, k_devices[i].id);
	++g_liveProperties;
	// The engine calls the destroy hook only for a non-null param.
	obs_properties_set_param(props, &g_liveProperties, [](void *) { --g_liveProperties; });
	return props;
}

} // namespace

bool obs_module_load(void)
{
	obs_source_info info = {};
	info.id = "vto_test_camera";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW;
	info.get_name = cam_name;
	info.create = cam_create;
	info.destroy = cam_destroy;
	info.update = cam_update;
	info.get_width = cam_width;
	info.get_height = cam_height;
	info.video_render = cam_render;
	info.get_properties = cam_properties;
	obs_register_source(&info);
	return true;
}

// ---- Steering, for the tests (looked up with dlsym) ----

// Sources made from now on show nothing for this long.
extern "C" __attribute__((visibility("default"))) void vtocam_set_first_frame_delay_ms(int ms)
{
	g_firstFrameDelayNs = int64_t(ms) * 1000000;
}

// The device that never delivers a picture ("" for none).
extern "C" __attribute__((visibility("default"))) void vtocam_set_black_device(const char *id)
{
	std::lock_guard lock(g_mutex);
	g_blackDevice = id ? id : "";
}

// How many devices are plugged in (0 to 2).
extern "C" __attribute__((visibility("default"))) void vtocam_set_device_count(int count)
{
	g_deviceCount = count;
}

// While blocked, a properties call waits (a device listing that hangs).
extern "C" __attribute__((visibility("default"))) void vtocam_block_properties(bool blocked)
{
	{
		std::lock_guard lock(g_mutex);
		g_propsBlocked = blocked;
	}
	g_propsGate.notify_all();
}

// Properties of the type not destroyed yet.
extern "C" __attribute__((visibility("default"))) int vtocam_live_properties()
{
	return g_liveProperties;
}

// Sources of the type made so far.
extern "C" __attribute__((visibility("default"))) int vtocam_created_count()
{
	return g_created;
}

// As freshly loaded: the engine's shutdown may leave the module in memory.
extern "C" __attribute__((visibility("default"))) void vtocam_reset()
{
	g_deviceCount = 2;
	g_firstFrameDelayNs = 0;
	g_created = 0;
	vtocam_set_black_device("");
	vtocam_block_properties(false);
}
