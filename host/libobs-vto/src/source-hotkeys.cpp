#include "libobs-vto/vto-obs.h"

#include <obs.h>

#include <algorithm>
#include <vector>

namespace {

struct Walk {
	std::vector<obs_weak_source_t *> sources; // sorted
	std::vector<obs_hotkey_id> found;
};

} // namespace

void vto_unregister_hotkeys_of(obs_source_t *const *sources, size_t count)
{
	if (!obs_initialized() || !sources || count == 0)
		return;
	Walk walk;
	walk.sources.reserve(count);
	for (size_t i = 0; i < count; ++i)
		if (sources[i])
			walk.sources.push_back(obs_source_get_weak_source(sources[i]));
	std::sort(walk.sources.begin(), walk.sources.end());
	// libobs holds its hotkey lock through the walk: nothing is unregistered
	// inside it.
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *key) {
			auto *w = static_cast<Walk *>(param);
			if (obs_hotkey_get_registerer_type(key) != OBS_HOTKEY_REGISTERER_SOURCE)
				return true;
			auto *registerer = static_cast<obs_weak_source_t *>(obs_hotkey_get_registerer(key));
			if (std::binary_search(w->sources.begin(), w->sources.end(), registerer))
				w->found.push_back(id);
			return true;
		},
		&walk);
	// From the end of libobs' list, where taking one out moves the fewest.
	for (auto id = walk.found.rbegin(); id != walk.found.rend(); ++id)
		obs_hotkey_unregister(*id);
	for (obs_weak_source_t *weak : walk.sources)
		obs_weak_source_release(weak);
}
