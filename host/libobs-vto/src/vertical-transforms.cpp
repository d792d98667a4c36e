// Transform states over both canvases, for undo: libobs finds a scene of a
// state by name, and vertical scenes have no public name.

#include "libobs-vto/vertical-canvas.h"

#include <obs-compat/obs-compat.h>
#include <obs.hpp>

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr const char *kReferenceScenes = "vto_reference_scenes";

// Puts a group ahead of its children and calls itself for them through the group enumeration. The
// references in the vector keep the items valid after the walk.
bool collect_items(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
	if (obs_sceneitem_is_group(item))
		vto_sceneitem_group_enum_items_all(item, collect_items, param);
	return true;
}

bool collect_top(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
	return true;
}

// A vertical scene's group item shares its children with the horizontal
// group, whose parent's state carries them already: top level only there.
std::vector<OBSSceneItem> items_of(obs_scene_t *scene, bool descend = true)
{
	std::vector<OBSSceneItem> items;
	vto_scene_enum_items_all(scene, descend ? collect_items : collect_top, &items);
	return items;
}

void save_vec2(obs_data_t *data, const char *name, const vec2 &value)
{
	OBSDataAutoRelease v = obs_data_create();
	obs_data_set_double(v, "x", value.x);
	obs_data_set_double(v, "y", value.y);
	// The parent object takes its own reference, so releasing v at the end of the scope is right.
	obs_data_set_obj(data, name, v);
}

vec2 load_vec2(obs_data_t *data, const char *name)
{
	// A missing entry gives a null object, from which both coordinates read as 0.
	OBSDataAutoRelease v = obs_data_get_obj(data, name);
	vec2 value;
	vec2_set(&value, static_cast<float>(obs_data_get_double(v, "x")),
		 static_cast<float>(obs_data_get_double(v, "y")));
	return value;
}

// The caller owns the returned data. The keys must stay in step with load_item, which reads each
// of them back; the id is used only to find the item again.
obs_data_t *save_item(obs_sceneitem_t *item)
{
	obs_data_t *data = obs_data_create();
	obs_data_set_int(data, "id", obs_sceneitem_get_id(item));
	vec2 v;
	obs_sceneitem_get_pos(item, &v);
	save_vec2(data, "pos", v);
	obs_sceneitem_get_scale(item, &v);
	save_vec2(data, "scale", v);
	obs_sceneitem_get_bounds(item, &v);
	save_vec2(data, "bounds", v);
	obs_data_set_double(data, "rot", obs_sceneitem_get_rot(item));
	obs_data_set_int(data, "alignment", obs_sceneitem_get_alignment(item));
	obs_data_set_int(data, "bounds_type", obs_sceneitem_get_bounds_type(item));
	obs_data_set_int(data, "bounds_alignment", obs_sceneitem_get_bounds_alignment(item));
	obs_sceneitem_crop crop;
	obs_sceneitem_get_crop(item, &crop);
	obs_data_set_int(data, "crop_left", crop.left);
	obs_data_set_int(data, "crop_top", crop.top);
	obs_data_set_int(data, "crop_right", crop.right);
	obs_data_set_int(data, "crop_bottom", crop.bottom);
	return data;
}

void load_item(obs_sceneitem_t *item, obs_data_t *data)
{
	// Without the deferral each setter below could recompute the item's transform from a mix of
	// old and new values. Begin and end must stay paired, so nothing may return between them.
	obs_sceneitem_defer_update_begin(item);
	vec2 v = load_vec2(data, "pos");
	obs_sceneitem_set_pos(item, &v);
	v = load_vec2(data, "scale");
	obs_sceneitem_set_scale(item, &v);
	v = load_vec2(data, "bounds");
	obs_sceneitem_set_bounds(item, &v);
	obs_sceneitem_set_rot(item, static_cast<float>(obs_data_get_double(data, "rot")));
	obs_sceneitem_set_alignment(item, static_cast<uint32_t>(obs_data_get_int(data, "alignment")));
	obs_sceneitem_set_bounds_type(item, static_cast<obs_bounds_type>(obs_data_get_int(data, "bounds_type")));
	obs_sceneitem_set_bounds_alignment(item, static_cast<uint32_t>(obs_data_get_int(data, "bounds_alignment")));
	obs_sceneitem_crop crop;
	crop.left = static_cast<int>(obs_data_get_int(data, "crop_left"));
	crop.top = static_cast<int>(obs_data_get_int(data, "crop_top"));
	crop.right = static_cast<int>(obs_data_get_int(data, "crop_right"));
	crop.bottom = static_cast<int>(obs_data_get_int(data, "crop_bottom"));
	obs_sceneitem_set_crop(item, &crop);
	obs_sceneitem_defer_update_end(item);
}

// Compares the text of the names exactly and stops at the first match, so if two living vertical
// scenes share a name, the one listed first is taken.
obs_scene_t *vertical_scene_named(const std::string &name)
{
	struct Find {
		const std::string &name;
		obs_scene_t *scene = nullptr;
	} find{name};
	vto_enum_vertical_scenes(
		[](void *param, obs_source_t *source) {
			auto *f = static_cast<Find *>(param);
			if (f->name != obs_source_get_name(source))
				return true;
			f->scene = obs_scene_from_source(source);
			return false;
		},
		&find);
	return find.scene;
}

} // namespace

// Extends the state libobs writes with the scene's uuid and one record for each vertical item that
// shows a vertical scene. The caller releases the result, and its JSON text is what
// vto_scene_load_transform_states_all expects.
obs_data_t *vto_scene_save_transform_states_all(obs_scene_t *scene, bool all_items)
{
	if (!scene)
		return nullptr;
	obs_data_t *state = obs_scene_save_transform_states(scene, all_items);
	if (!state)
		return nullptr;
	const char *uuid = obs_source_get_uuid(obs_scene_get_source(scene));
	obs_data_set_string(state, "scene_uuid", uuid ? uuid : "");

	OBSDataArrayAutoRelease references = obs_data_array_create();
	// Descends into groups, so a vertical scene shown from inside a group is recorded too.
	for (const OBSSceneItem &item : items_of(scene)) {
		if (!vto_is_vertical_sceneitem(item))
			continue;
		obs_scene_t *shown = obs_scene_from_source(obs_sceneitem_get_source(item));
		if (!shown || !vto_is_vertical_scene(shown))
			continue;
		OBSDataAutoRelease record = obs_data_create();
		obs_data_set_string(record, "scene_name", obs_source_get_name(obs_scene_get_source(shown)));
		OBSDataArrayAutoRelease states = obs_data_array_create();
		for (const OBSSceneItem &inner : items_of(shown, false)) {
			// The selection is that of the items inside the shown scene. If none is selected, the
			// record is still written, with an empty list that changes nothing on load.
			if (!all_items && !obs_sceneitem_selected(inner))
				continue;
			OBSDataAutoRelease one = save_item(inner);
			obs_data_array_push_back(states, one);
		}
		obs_data_set_array(record, "items", states);
		obs_data_array_push_back(references, record);
	}
	obs_data_set_array(state, kReferenceScenes, references);
	return state;
}

void vto_scene_load_transform_states_all(const char *text)
{
	if (!text || !*text)
		return;
	// libobs restores the part it knows first and ignores the added key.
	obs_scene_load_transform_states(text);
	// Text that does not parse gives null, and a state without the added key gives a null array;
	// both count 0 records, so the loop does not run.
	OBSDataAutoRelease state = obs_data_create_from_json(text);
	OBSDataArrayAutoRelease references = obs_data_get_array(state, kReferenceScenes);
	const size_t count = obs_data_array_count(references);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease record = obs_data_array_item(references, i);
		// The scene may have ended since the state was saved; its record is then passed over and
		// the others still load.
		obs_scene_t *scene = vertical_scene_named(obs_data_get_string(record, "scene_name"));
		if (!scene)
			continue;
		OBSDataArrayAutoRelease states = obs_data_get_array(record, "items");
		const size_t n = obs_data_array_count(states);
		for (size_t j = 0; j < n; ++j) {
			OBSDataAutoRelease one = obs_data_array_item(states, j);
			// Ids are unique only within a scene, so the lookup has to use the scene of this
			// record. It searches the top level alone, which matches what was saved, and an item
			// deleted since is skipped.
			if (obs_sceneitem_t *item = obs_scene_find_sceneitem_by_id(scene, obs_data_get_int(one, "id")))
				load_item(item, one);
		}
	}
}

// Returns 0 while the limit cannot be read. Only a positive answer ends the querying: a stored 0
// makes the next call try again.
uint32_t vto_texture_get_max_size()
{
	// libobs 29 does not say; the OpenGL device's context does.
	static std::atomic<uint32_t> known{0};
	if (const uint32_t size = known.load())
		return size;
	// RTLD_NOLOAD yields a handle only if the process has already loaded EGL, so asking never
	// brings the library in. On null, the lookups below are skipped and size stays 0.
	void *egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
	using proc_t = void *(*)(const char *);
	auto proc = egl ? reinterpret_cast<proc_t>(dlsym(egl, "eglGetProcAddress")) : nullptr;
	using get_t = void (*)(unsigned, int *);
	auto get = proc ? reinterpret_cast<get_t>(proc("glGetIntegerv")) : nullptr;
	int size = 0;
	// Not obs_get_video(): with no video reset yet libobs 29 has no main mix to read.
	obs_video_info ovi = {};
	if (get && obs_initialized() && obs_get_video_info(&ovi)) {
		// glGetIntegerv answers for the context current on the calling thread, which entering
		// graphics provides.
		obs_enter_graphics();
		if (gs_get_context() && gs_get_device_type() == GS_DEVICE_OPENGL)
			get(0x0D33 /* GL_MAX_TEXTURE_SIZE */, &size);
		obs_leave_graphics();
	}
	// Gives back only the reference dlopen added; the library stays loaded for its other users.
	if (egl)
		dlclose(egl);
	// Threads that arrive here together may each run the query, but they store the same limit, so
	// no lock is needed.
	known = size > 0 ? uint32_t(size) : 0;
	return known.load();
}
