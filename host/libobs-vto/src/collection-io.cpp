#include "libobs-vto/collection-io.h"

#include <obs.hpp>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct LoadCallbacks {
	vto_load_source_cb loaded;
	vto_load_source_cb finished;
	void *param;
};

void on_source_loaded(void *param, obs_source_t *source)
{
	auto *callbacks = static_cast<LoadCallbacks *>(param);
	if (callbacks->loaded)
		callbacks->loaded(callbacks->param, source);
	if (callbacks->finished)
		callbacks->finished(callbacks->param, source);
}

bool is_scene_data(obs_data_t *data)
{
	const char *id = obs_data_get_string(data, "id");
	return std::strcmp(id, "scene") == 0 || std::strcmp(id, "group") == 0;
}

// libobs loads every source, then each scene finds its items' sources by name
// in a list of all of them: the load grows with the square of the sources. A
// scene is loaded here as soon as it and its items exist, so its lookups meet
// the few sources made since; every other source still loads once all exist,
// in the file's order, as with libobs. Files this cannot keep the same for
// (names twice, transitions, whose data only libobs reads) return false.
bool load_scenes_early(obs_data_array_t *array, LoadCallbacks &callbacks)
{
	std::set<std::string> transitionTypes;
	const char *type = nullptr;
	for (size_t i = 0; obs_enum_transition_types(i, &type); ++i)
		transitionTypes.emplace(type ? type : "");

	const size_t count = obs_data_array_count(array);
	std::vector<OBSDataAutoRelease> entries(count);
	std::unordered_map<std::string, size_t> indexOf;
	indexOf.reserve(count);
	for (size_t i = 0; i < count; ++i) {
		entries[i] = obs_data_array_item(array, i);
		if (!indexOf.emplace(obs_data_get_string(entries[i], "name"), i).second ||
		    transitionTypes.count(obs_data_get_string(entries[i], "id")) ||
		    transitionTypes.count(obs_data_get_string(entries[i], "versioned_id")))
			return false;
	}

	// A scene waits for itself and for each of its items that the file holds;
	// an item it does not hold is either made already or found by no one.
	std::vector<std::vector<size_t>> waiting(count);
	std::vector<size_t> pending(count, 0);
	for (size_t s = 0; s < count; ++s) {
		if (!is_scene_data(entries[s]))
			continue;
		OBSDataAutoRelease settings = obs_data_get_obj(entries[s], "settings");
		OBSDataArrayAutoRelease items = obs_data_get_array(settings, "items");
		std::vector<size_t> needs{s};
		const size_t itemCount = obs_data_array_count(items);
		for (size_t i = 0; i < itemCount; ++i) {
			OBSDataAutoRelease item = obs_data_array_item(items, i);
			const auto found = indexOf.find(obs_data_get_string(item, "name"));
			if (found != indexOf.end())
				needs.push_back(found->second);
		}
		std::sort(needs.begin(), needs.end());
		needs.erase(std::unique(needs.begin(), needs.end()), needs.end());
		pending[s] = needs.size();
		for (const size_t need : needs)
			waiting[need].push_back(s);
	}

	std::vector<OBSSourceAutoRelease> sources(count);
	std::vector<bool> done(count, false);
	auto load = [&](size_t i) {
		done[i] = true;
		if (!sources[i])
			return;
		obs_source_load2(sources[i]);
		on_source_loaded(&callbacks, sources[i]);
	};
	for (size_t i = 0; i < count; ++i) {
		sources[i] = obs_load_source(entries[i]);
		for (const size_t scene : waiting[i])
			if (--pending[scene] == 0)
				load(scene);
	}
	for (size_t i = 0; i < count; ++i)
		if (!done[i])
			load(i);
	return true;
}

} // namespace

void vto_load_sources(obs_data_array_t *array, vto_load_source_cb loaded, vto_load_source_cb finished, void *param)
{
	if (!array)
		return;
	LoadCallbacks callbacks{loaded, finished, param};
	if (!load_scenes_early(array, callbacks))
		obs_load_sources(array, on_source_loaded, &callbacks);
}

obs_data_array_t *vto_save_sources_filtered_all(bool (*filter)(void *param, obs_source_t *source), void *param)
{
	return obs_save_sources_filtered(filter, param);
}

obs_data_t *vto_save_source_smart(obs_source_t *source, bool)
{
	return source ? obs_save_source(source) : nullptr;
}
